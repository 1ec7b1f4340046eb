#pragma once
// Checks a game folder the way the game will read it and reports every problem as
// "path:line: what is wrong". It runs the game's own loaders with a collecting diagnostics sink (the
// start-up data files, labels, key bindings, character sets, models), asks the event language's
// commands to check every event file and menu item, and adds the rules of files the game only reads
// in pieces (the system file's sections, the window frame pieces, the settings).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Diagnostics.h"
#include "event/EventCheck.h"
#include "gfx/PlaneList.h"
#include "ui/WindowDef.h"

namespace banneret {

class BgmPlayer;
class EventManager;
class SoundEffects;
class GameDatabase;
class XmlNode;

using CheckProblem = Diagnostic;

class DataChecker final : public EventCheck {
public:
    // Checks against the event language of `events`; without one, against the language of a game
    // (the event manager's own commands and every subsystem's).
    explicit DataChecker(const EventManager* events = nullptr) : events(events) {}

    // Checks the game folder set as game root (SetGameRoot).
    void Run();
    const std::vector<CheckProblem>& Problems() const { return problems; }

    // EventCheck: what the commands of the event language ask while they check their elements.
    void Report(const XmlNode& at, const std::string& what) override;
    void CheckChildren(const XmlNode& element) override;
    void CheckCommandString(const XmlNode& at, const std::string& text) override;
    void CheckEventFile(const XmlNode& at, const char* attribute) override;
    void CheckFace(const XmlNode& at) override;
    bool HasSound(std::string_view name) override;
    bool HasMusic(std::string_view name) override;
    bool HasWindowDefinition(std::string_view name) override;
    bool HasPerson(std::string_view name) override;
    bool HasJob(std::string_view name) override;
    bool HasPicture(std::string_view name) override;

private:
    // Loads a data file the checker reads itself; reports a missing (when required) or broken file.
    bool Load(const std::string& path, XmlNode& root, bool required);

    void CheckEveryXmlFile();
    void CheckSystemFile();
    void CheckConfig();
    void CheckSplash();
    // The start-up data files through the game database's loaders.
    void LoadDatabase(GameDatabase& database);
    // Every event file and the command windows of the window definitions.
    void CheckEvents(const EventManager& language);
    // Every character set of Tex/Chara and every model of Poly loads; each pose of a set resolves.
    void CheckSprites();
    void CheckModels();
    // Weapons and active skills name attacks of the catalogue; its attacks name models and sounds.
    void CheckAttacks(const GameDatabase& db);
    // Passive rates given per battle step that would make a unit all but unkillable.
    void CheckSkillRates(const GameDatabase& db);
    // Every land file through the land reader; its land types and their textures against
    // Data/LandType.xml.
    void CheckLands();
    // The unit logic files: each one loads, names only node kinds, and every logic a person or job
    // names exists.
    void CheckLogic(GameDatabase& db);

    const EventManager* events = nullptr;
    const EventManager* language = nullptr;     // while CheckEvents runs
    const GameDatabase* database = nullptr;     // while Run reads it
    const SoundEffects* soundEffects = nullptr; // while CheckEvents runs
    const BgmPlayer* musicPlayer = nullptr;
    WindowDef::Map windowDefinitions;
    PlaneSources planeSources; // the checker's texture and plane-file caches
    bool haveSounds = false, haveMusic = false, haveWindows = false;
    std::map<std::string, std::set<std::string>, std::less<>> faceSets; // set -> expressions, read on use
    std::vector<CheckProblem> problems;
};

// Runs the checker on `dir`, prints the problems on stderr and a summary on stdout; the exit status.
int RunDataCheck(const std::string& dir);

} // namespace banneret
