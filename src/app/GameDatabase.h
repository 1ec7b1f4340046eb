#pragma once
// The data tables and resource caches of the game. So far: the system message table of
// "system/SystemMsg.xml", the skills, items, jobs and persons, the formations, and the "Battle"
// settings the person and item rules read; the other registries and caches join it as their
// subsystems arrive.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "battle/AttackRegistry.h"
#include "core/Result.h"
#include "data/ResourceCache.h"
#include "game/BattleSettings.h"
#include "game/FormationTable.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonRegistry.h"
#include "game/SkillRegistry.h"
#include "gfx/CharaCache.h"
#include "gfx/FaceCache.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/PlaneList.h"
#include "gfx/PolyModelCache.h"
#include "gfx/TextureCache.h"
#include "land/LandTypeTable.h"
#include "logic/LogicFile.h"

namespace banneret {

class SystemMessages {
public:
    // Reads Msg elements ("name", "str"); empty names or texts are skipped, a later name replaces
    // an earlier one. A missing or broken file leaves the table empty and returns the failure.
    Result Load(const std::string& path);
    // The text, or the empty text for an unknown name.
    std::string Find(std::string_view name) const;
    size_t Count() const { return table.size(); }

private:
    std::map<std::string, std::string, std::less<>> table;
};

// What one word of the "Cache" command's "clear" empties. The database runs its own caches; the
// others belong to other members of the application, which installs them (SetClearStep).
enum class ClearStep : int32_t {
    WindowReset,     // the windows' device-reset notice: fonts and window textures go
    Music,           // the music cache
    DeviceResources, // the device's managed resources
    Faces,
    Models,
    Documents,
    Charas,
    PlaneFiles,
    Textures,
    Waves, // the sound effects stop, then the wave cache empties (so edited files load again)
    Count
};

class GameDatabase {
public:
    // One data file the game loads at start-up: its path, its reader, and whether start-up stops
    // without it.
    struct DataFile {
        const char* path;
        Result (*load)(GameDatabase& database, const std::string& path);
        bool required;
        bool reportsItself = false; // its reader names what is wrong with a file that exists
    };
    // The start-up data files in loading order: system messages, skills, item types, items, jobs,
    // persons, system planes, formations, land types, move types, attacks.
    static const std::vector<DataFile>& StartupFiles();
    // Loads every start-up file, reporting each that fails (with its reason) into the diagnostics
    // sink, then checks the references between the tables. The first failure of a required file
    // stops the loading (`stopAtRequired`; the data checker reads on) and is returned; an optional
    // one leaves its table empty. The system planes need the texture cache's device (SetDevice).
    Result LoadStartupFiles(bool stopAtRequired = true);
    SystemMessages& Messages() { return messages; }
    const SystemMessages& Messages() const { return messages; }
    JobRegistry& Jobs() { return jobs; }
    const JobRegistry& Jobs() const { return jobs; }
    PasonRegistry& Pasons() { return pasons; }
    const PasonRegistry& Pasons() const { return pasons; }
    SkillRegistry& Skills() { return skills; }
    const SkillRegistry& Skills() const { return skills; }
    ItemRegistry& Items() { return itemRegistry; }
    const ItemRegistry& Items() const { return itemRegistry; }
    FormationTable& Formations() { return formations; }
    const FormationTable& Formations() const { return formations; }
    // The land types and move types ("Data/LandType.xml", "Data/MovType.xml").
    LandTypeTable& LandTypes() { return landTypes; }
    const LandTypeTable& LandTypes() const { return landTypes; }
    // The attack catalogue ("System/AttackObj.xml").
    AttackRegistry& Attacks() { return attacks; }
    const AttackRegistry& Attacks() const { return attacks; }
    BattleSettings& Battle() { return battle; }
    const BattleSettings& Battle() const { return battle; }
    // The unit logic files ("Logic/<name>.xml"), each parsed once and kept.
    LogicCache& LogicFiles() { return logicFiles; }
    // Parsed XML documents by path (event and window files), textures by path, plane files by path,
    // and the system planes of "System/SystemPlane.xml" (read once; the windows draw from them).
    XmlDocumentCache& Documents() { return documents; }
    TextureCache& Textures() { return textures; }
    PlaneFileCache& PlaneFiles() { return planeFiles; }
    PlaneList& SystemPlanes() { return systemPlanes; }
    const PlaneList& SystemPlanes() const { return systemPlanes; }
    PlaneSources Sources() { return PlaneSources{&textures, &planeFiles}; }
    // The face sets of message windows ("Tex/Face/<set>.xml"), over the texture and plane file caches.
    FaceCache& Faces() { return faces; }
    // The character sets ("Tex/Chara/<name>.xml") with the process-wide action-name table.
    CharaCache& Charas() { return charas; }
    // The poly models ("Poly/<name>.xml" and their ".poly" caches).
    PolyModelCache& Models() { return models; }
    // The "clear" words of the "Cache" command and the drop of every cache: "tex" empties the poly
    // models, the character sets, the faces, the plane files and the textures; "xml" the documents;
    // "vram", "bgm" and "wave" the installed steps of those names; "all" every step, in the order of
    // ClearStep. False for any other word, which clears nothing.
    bool ClearCaches(std::string_view word);
    // Installs what a step outside the database does (an empty function: nothing).
    void SetClearStep(ClearStep step, std::function<void()> clear);

private:
    SystemMessages messages;
    SkillRegistry skills;
    ItemRegistry itemRegistry;
    JobRegistry jobs;
    PasonRegistry pasons;
    FormationTable formations;
    BattleSettings battle;
    AttackRegistry attacks;
    LandTypeTable landTypes;
    PlaneList systemPlanes;
    LogicCache logicFiles{LogicServices{&skills}};
    std::array<std::function<void()>, static_cast<size_t>(ClearStep::Count)> clearSteps;
    // The background caches last: their loader threads stop before the tables above go.
    XmlDocumentCache documents{LoadXmlDocument};
    TextureCache textures;
    PlaneFileCache planeFiles{&textures};
    FaceCache faces{PlaneSources{&textures, &planeFiles}};   // goes before the caches it reads from
    CharaCache charas{PlaneSources{&textures, &planeFiles}}; // its worker stops first
    PolyModelCache models{&textures};
};

} // namespace banneret
