#pragma once
// What the window manager and its windows need from the application above them: sound effects, the
// mouse capture, the event scripts, the game variables, the game clock, the camera, the face pictures
// and the battle's pause. The application installs it; every entry may be left empty (tests, tools),
// and then the call does nothing (a test answers false, a clock reads 0).
#include <cstdint>
#include <functional>
#include <string>

#include "core/Math.h"
#include "core/Result.h"

namespace banneret {

class CharaCache;
class FaceCache;
class GameVariables;
class GraphicsDevice;
class ItemRegistry;
class Shop;
class SkillRegistry;
struct PasonRules;
class XmlNode;

struct WindowHost {
    std::function<void(const std::string& name)> playSound;
    // Holds (true) or releases (false) the mouse for the window being dragged.
    std::function<void(bool hold)> captureMouse;
    std::function<Result(const std::string& path)> runEventFile;
    // Runs a command string (menu items); its result.
    std::function<bool(const std::string& text)> runCommand;
    // Puts the children of an element in front of the pending event queue and drains it (a chosen
    // answer's script); the number of children.
    std::function<int32_t(const XmlNode& element)> queueChildren;
    // The event side holds all input (its lock count is above 0).
    std::function<bool()> eventsLocked;
    // The last waiting window closed: the event script goes on.
    std::function<void()> resumeEvents;
    // Asks for the input to be serviced again at once (a window that closed itself while drawing
    // lets the waiting event script go on without waiting for the next mouse message).
    std::function<void()> requestRefresh;
    // The text of a keyed system message (button help of the party windows); empty when unknown.
    std::function<std::string(const std::string& key)> systemText;
    // Game-clock milliseconds.
    std::function<double()> now;
    // The game mode (0 world, 1 battle, 2 event stage, -1 none).
    std::function<int32_t()> mode;
    // Takes (true) or gives back (false) one hold on the battle's pause counter.
    std::function<void(bool hold)> battlePause;
    // A position text ("x/y/dz") as a point on the current land (terrain height plus dz); false when
    // the text is not a position.
    std::function<bool(const std::string& text, glm::vec3& point)> landPoint;
    // The save slots: writes the game to a slot file, or replaces the game with the one a slot file
    // holds (the game is left as it was when the file is bad). 0 or the error.
    std::function<Result(const std::string& path)> saveGame;
    // Whether a save to that slot can start (the save event runs only then); none: always.
    std::function<Result(const std::string& path)> checkSaveSlot;
    std::function<Result(const std::string& path)> loadGame;

    // Flags and variables that menus and messages test and expand; none in tests that do not need them.
    GameVariables* variables = nullptr;
    // The camera that messages move to their speaker or view point.
    GraphicsDevice* camera = nullptr;
    // The face pictures of message windows.
    FaceCache* faces = nullptr;
    // The item catalogue and the goods on sale of the item and shop windows.
    const ItemRegistry* items = nullptr;
    const Shop* shop = nullptr;
    // The person rules (persons, jobs, battle settings) of the party, status and hiring windows, the
    // skill catalogue of the skill icons and the character sets of the portraits.
    const PasonRules* rules = nullptr;
    const SkillRegistry* skills = nullptr;
    CharaCache* charas = nullptr;
};

} // namespace banneret
