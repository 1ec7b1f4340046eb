#pragma once
// The single store of the player's game state that event scripts test and change. It owns three
// parts and the few values that belong to the game as a whole:
//   Flags()   the global and local flag bits (GameFlags)
//   Scripts() the script variables and temporaries (ScriptVariables), which read the system
//             values ("_money", "_monlev", ...) from this store
//   Roster()  the owned and hidden persons, the parties, the stock, the inventory, the money and
//             the "GameData" settings, with every roster operation (RosterState)
// and the position, the battle time, the play time, the best combo, the stage, the monster level, the time
// stamp and the one change count all parts count into. The interpreter uses it from above.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/ChangeCounter.h"
#include "game/GameFlags.h"
#include "game/GameValue.h"
#include "game/RosterState.h"
#include "game/ScriptVariables.h"

namespace banneret {

class JsonWriter;

// The part of the store that save files write whole, 296 bytes.
struct PersistentBlock {
    static constexpr size_t PositionSize = 20;
    static constexpr size_t FlagBytes = 256;

    char position[PositionSize]; // name of the place the marker last reached; at most 15 bytes + NUL
    int32_t money;               // always 0 .. 99,999,999
    double battleTime;           // accumulated at the end of every battle
    int32_t bestCombo;           // only ever raised
    uint8_t globalFlags[FlagBytes];
    uint32_t playSeconds; // time in play, whole seconds (0 in files from before it was kept)
};

static_assert(std::is_trivially_copyable_v<PersistentBlock> && std::is_standard_layout_v<PersistentBlock>);
static_assert(sizeof(PersistentBlock) == 296);
static_assert(offsetof(PersistentBlock, position) == 0);
static_assert(offsetof(PersistentBlock, money) == 20);
static_assert(offsetof(PersistentBlock, battleTime) == 24);
static_assert(offsetof(PersistentBlock, bestCombo) == 32);
static_assert(offsetof(PersistentBlock, globalFlags) == 36);
static_assert(offsetof(PersistentBlock, playSeconds) == 292);
static_assert(PersistentBlock::FlagBytes == GameFlags::FlagBytes);

class GameVariables : private SystemValueSource {
public:
    static constexpr uint8_t VersionMajor = 1;
    static constexpr uint8_t VersionMinor = 1;

    GameVariables();
    GameVariables(const GameVariables&) = delete;
    GameVariables& operator=(const GameVariables&) = delete;

    GameFlags& Flags() { return flags; }
    const GameFlags& Flags() const { return flags; }
    ScriptVariables& Scripts() { return scripts; }
    const ScriptVariables& Scripts() const { return scripts; }
    RosterState& Roster() { return roster; }
    const RosterState& Roster() const { return roster; }

    // The "param" values the store answers itself, by the tokens of the verb (token 1 the value name,
    // tokens 3 and on its arguments): "rnd" (one of the choices), "patycount", "korank" (the owned
    // person with the n-th most kills, ties to the lower person id) and "leader" (party number or
    // "ex" for the stock). False for a failing value and for every other value name, which the
    // callers that know battles, items and persons answer.
    bool ParamValue(const std::vector<std::string>& tokens, GameValue& out) const;

    // --- Counters of the game ----------------------------------------------------------------------

    int32_t RaiseBestCombo(int32_t count);
    int32_t BestCombo() const { return bestCombo; }
    void AddBattleTime(double delta);
    double BattleTime() const { return battleTime; }
    // Time in play: the frames of a game in progress add their seconds (negative or non-finite
    // amounts are ignored); saved in whole seconds.
    void AddPlayTime(double seconds);
    double PlayTime() const { return playTime; }
    // Stores at most 15 bytes of the name, cut at a character boundary.
    void SetPosition(std::string_view name);
    std::string Position() const;
    void SetStage(std::string_view text);
    const std::string& Stage() const { return stage; }
    // Levels of 0 or less are refused.
    bool SetMonsterLevel(int32_t level);
    int32_t MonsterLevel() const { return monsterLevel; }

    // --- The store -------------------------------------------------------------------------------

    uint32_t ChangeCount() const { return changes.Value(); }
    void CountChange() { changes.Count(); }
    // The block as saved games hold it, gathered from the parts.
    PersistentBlock Persistent() const;
    // A saved block back into the parts: the position bounded to 15 bytes, the money clamped. Counts
    // one change.
    void SetPersistent(const PersistentBlock& block);
    std::chrono::system_clock::time_point TimeStamp() const { return timeStamp; }
    void SetTimeStamp(std::chrono::system_clock::time_point t) { timeStamp = t; }

    // Start of a game: the flag bits, position, money, battle time, play time and best combo to zero; stock,
    // inventory, parties, members and script variables emptied; the time stamp set to now; one
    // change counted. The global flag table, the local numbering, the settings, the locked members,
    // the monster level, the stage, the hidden members and the temporaries are kept.
    void Clear();
    // Loading a saved game: as Clear, then the persistent block, the time stamp, the script
    // variables, the inventory, the stock, the parties, the owned and the hidden persons of `loaded`
    // replace this store's (the stage too when `withStage`). `loaded` is left emptied.
    void TakeSavedGame(GameVariables& loaded, bool withStage);

    // Writes the keys "flags", "vars", "money", "inventory", "persons", "parties" and "stock" into the
    // open dump object.
    void WriteDump(JsonWriter& json) const;

private:
    friend class SaveFile; // reads a saved game straight into a fresh store

    bool SystemValue(std::string_view name, GameValue& out) const override;

    ChangeCounter changes;
    GameFlags flags{changes};
    ScriptVariables scripts{changes, *this};
    RosterState roster{changes};
    std::chrono::system_clock::time_point timeStamp{};
    char position[PersistentBlock::PositionSize] = {};
    double battleTime = 0;
    double playTime = 0;
    int32_t bestCombo = 0;
    std::string stage;
    int32_t monsterLevel = 1;
};

} // namespace banneret
