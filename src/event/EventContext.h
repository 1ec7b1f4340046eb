#pragma once
// What event commands reach: the game's subsystems and the application's own operations. The
// application fills one context and hands it to its event manager; tests fill one with their own
// objects. Every pointer may be null where a test does not need the subsystem: a command that needs
// a missing one reports false.
#include <cstdint>
#include <string>

#include "core/RefCounted.h"
#include "ui/Speaker.h"

namespace banneret {

class BgmPlayer;
class CharaCache;
class PolyModelCache;
class EventManager;
class GameClock;
class GameVariables;
class GameWindowManager;
class GraphicsDevice;
class ItemRegistry;
class PasonRegistry;
class Shop;
class SoundEffects;
class XmlNode;
struct PasonRules;
template <class Value> class ResourceCache;
using XmlDocumentCache = ResourceCache<XmlNode>;

// The application's operations that commands and command strings call.
class AppControl {
public:
    virtual ~AppControl() = default;
    virtual int32_t Mode() const = 0;
    // false when the mode was already the requested one.
    virtual bool SetMode(int32_t mode) = 0;
    // Clears the game variables, switches to mode -1 and runs the start event again.
    virtual bool ResetToTitle() = 0;
    // Ends the game at the end of the frame; false where nothing can end.
    virtual bool Quit() { return false; }
    // A player's setting changed from the game's menus ("ex/setting/<name>/<value>"): applied at once
    // and kept in the settings file. False for an unknown name or value, or where nothing applies.
    virtual bool ChangeSetting(const std::string& /*name*/, const std::string& /*value*/) { return false; }
    // A right double click to the waiting message window; false when none waits.
    virtual bool PostNextMessage() = 0;
    // The "noCache" setting: the "Cache" command then does nothing.
    virtual bool NoCache() const = 0;
    // The "clear" word of "Cache" ("vram", "bgm", "tex", "wave", "xml", "all"); other words clear
    // nothing.
    virtual void ClearCache(const std::string& word) = 0;
    // Background loading requests of "Cache": "texpath" (textures), "xml" (documents).
    virtual void PreloadTexture(const std::string& path) = 0;
    // The unit a message points at: the first unit named `name`, else the unit `id`; none while no
    // battle units exist.
    virtual Ref<Speaker> FindSpeaker(const std::string& name, int32_t id, bool hasId) = 0;
    // The same unit, which the camera then keeps in view as it moves, until it leaves the battle,
    // the player moves the camera, the camera is sent elsewhere (StopFollowing, another unit) or the
    // battle ends. Where nothing can be followed, only the look-up.
    virtual Ref<Speaker> FollowSpeaker(const std::string& name, int32_t id, bool hasId) {
        return FindSpeaker(name, id, hasId);
    }
    // The camera stops following a unit.
    virtual void StopFollowing() {}
};

struct EventContext {
    EventManager* events = nullptr;
    GameVariables* variables = nullptr;
    GameWindowManager* windows = nullptr;
    XmlDocumentCache* documents = nullptr;
    GameClock* clock = nullptr;
    Shop* shop = nullptr;
    const PasonRegistry* pasons = nullptr;
    // The tables a person record is built and edited with ("UserData" members, "data" verbs).
    const PasonRules* rules = nullptr;
    const ItemRegistry* items = nullptr;
    BgmPlayer* music = nullptr;
    SoundEffects* sounds = nullptr;
    GraphicsDevice* graphics = nullptr;
    // The character animation and poly model caches the "Cache" command loads ahead into.
    CharaCache* charas = nullptr;
    PolyModelCache* models = nullptr;
    AppControl* app = nullptr;
};

} // namespace banneret
