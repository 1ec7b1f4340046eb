#pragma once
// The single store of the player's game state that event scripts test and change: global and local
// flag bits, script variables and temporaries, the read-only system variables, money and counters,
// the "GameData" settings, and the roster (owned persons, hidden persons, parties, stock) with the
// inventory. Persons, items and parties are kept here and change it; the interpreter uses it from
// above. Everything but the local flag numbering is touched only by the main thread.
//
// Global flags are numbered by "System/GlobalFlg.xml" and last until the store is cleared (they are
// saved with the game); local flags are numbered on first use and cleared on every mode change.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "game/GameValue.h"
#include "game/Pason.h"
#include "game/Paty.h"

namespace banneret {

class JsonWriter;
class XmlNode;

// The part of the store that save files write whole, 296 bytes.
struct PersistentBlock {
    static constexpr size_t PositionSize = 20;
    static constexpr size_t FlagBytes = 256;

    char position[PositionSize]; // name of the place the marker last reached; at most 15 bytes + NUL
    int32_t money;               // always 0 .. 99,999,999
    double battleTime;           // accumulated at the end of every battle
    int32_t bestCombo;           // only ever raised
    uint8_t globalFlags[FlagBytes];
    uint8_t reserved[4]; // always 0
};

static_assert(std::is_trivially_copyable_v<PersistentBlock> && std::is_standard_layout_v<PersistentBlock>);
static_assert(sizeof(PersistentBlock) == 296);
static_assert(offsetof(PersistentBlock, position) == 0);
static_assert(offsetof(PersistentBlock, money) == 20);
static_assert(offsetof(PersistentBlock, battleTime) == 24);
static_assert(offsetof(PersistentBlock, bestCombo) == 32);
static_assert(offsetof(PersistentBlock, globalFlags) == 36);
static_assert(offsetof(PersistentBlock, reserved) == 292);

class GameVariables {
public:
    static constexpr int32_t FlagBytes = 256; // 2048 bits each for global and local flags
    static constexpr int32_t MaxMoney = 99999999;
    static constexpr int32_t StockIndex = -5;
    static constexpr int32_t MaxItemCount = 99;
    static constexpr uint8_t VersionMajor = 1;
    static constexpr uint8_t VersionMinor = 1;

    using ValueMap = std::map<std::string, GameValue, std::less<>>;

    GameVariables();
    GameVariables(const GameVariables&) = delete;
    GameVariables& operator=(const GameVariables&) = delete;

    // --- Flags -----------------------------------------------------------------------------------

    // Reads "System/GlobalFlg.xml": Flg elements with "no" and "name"; the first entry of a name wins,
    // "no" 0 or an empty name is no entry. A missing file leaves the table empty (every flag local).
    // The table is never cleared.
    void LoadGlobalFlags(const std::string& path = "System/GlobalFlg.xml");
    // Sets or clears a flag by name; false when its bit number is 2048 or more. A local name gets the
    // next local number on first use.
    bool SetFlag(std::string_view name, bool on);
    // Reads a flag; an unknown local name reads false without being numbered.
    bool TestFlag(std::string_view name) const;
    // True when every "/"-separated flag of the list has the state `on` (true for an empty list).
    bool TestFlags(std::string_view list, bool on) const;
    // Clears every local flag bit (the mode flags included).
    void ClearLocalFlags();
    // The names of the flags that are set, global and local, sorted.
    std::vector<std::string> SetFlagNames() const;

    // --- Variables -------------------------------------------------------------------------------

    // A variable, temporary or system variable by name. Reading a temporary creates it empty.
    GameValue GetValue(std::string_view name);
    // Applies an operator ("", "+", "-", "*", "/", "=", "ld", "rd") with an operand text to the named
    // value; see the operator table in GameVariables.cpp for the results. Names beginning with "_"
    // (other than temporaries) are worked on a copy: only comparisons mean anything for them.
    bool Apply(std::string_view name, std::string_view op, std::string_view operand);
    // "=" followed by a name becomes the text form of that name's value (empty when it has none);
    // any other text, "=" alone included, comes back unchanged.
    std::string ResolveReference(std::string_view text);
    // The operator on a value, as Apply does it: `operand` is the text as it arrives (already
    // resolved). Returns the operator's result; `target` changes only as the operator says.
    static bool ApplyOperator(GameValue& target, std::string_view op, std::string_view operand);

    // The "param" assignment: the value's text form, resolved once more, is assigned to the variable
    // with the empty operator. An empty variable name fails.
    bool AssignParam(std::string_view variable, const GameValue& value);
    // The "param" values the store answers itself, by the tokens of the verb (token 1 the value name,
    // tokens 3 and on its arguments): "rnd" (one of the choices), "patycount", "korank" (the owned
    // person with the n-th most kills, ties to the lower person id) and "leader" (party number or
    // "ex" for the stock). False for a failing value and for every other value name, which the
    // callers that know battles, items and persons answer.
    bool ParamValue(const std::vector<std::string>& tokens, GameValue& out) const;

    const ValueMap& Variables() const { return variables; }
    const ValueMap& Temporaries() const { return temporaries; }
    const std::string& LastVariableName() const { return lastName; }

    // --- Money and counters ----------------------------------------------------------------------

    int32_t Money() const { return block.money; }
    // Adds (computed in 64 bits), clamps to 0 .. 99,999,999, counts a change; returns the new money.
    int32_t AddMoney(int64_t delta);
    // Takes `amount` when there is enough money; otherwise shows "poormoney" and changes nothing.
    bool Pay(int64_t amount);
    int32_t RaiseBestCombo(int32_t count);
    int32_t BestCombo() const { return block.bestCombo; }
    void AddBattleTime(double delta);
    double BattleTime() const { return block.battleTime; }
    // Stores at most 15 bytes of the name, cut at a character boundary.
    void SetPosition(std::string_view name);
    std::string Position() const;
    void SetStage(std::string_view text);
    const std::string& Stage() const { return stage; }
    // Levels of 0 or less are refused.
    bool SetMonsterLevel(int32_t level);
    int32_t MonsterLevel() const { return monsterLevel; }

    // --- Settings of the "GameData" section ---------------------------------------------------------

    // "money" (unit label, default "E"), "maxpaty" and "maxmember" (default 8), "maxstock" (20),
    // "empprice" (1000): values of 0 or less keep the default; "lock": "/"-separated person names
    // that cannot leave their party. Bad values are reported on stderr.
    void ReadSettings(const XmlNode& section);
    const std::string& MoneyLabel() const { return moneyLabel; }
    int32_t MaxMember() const { return maxMember; }
    int32_t MaxPaty() const { return maxPaty; }
    int32_t MaxStock() const { return maxStock; }
    int32_t EmpPrice() const { return empPrice; }
    // Run-time changes ("data" verb); values below 1 are refused.
    bool SetMaxMember(int32_t n);
    bool SetMaxPaty(int32_t n);
    bool IsLocked(std::string_view personName) const { return locked.find(personName) != locked.end(); }
    const std::set<std::string, std::less<>>& LockedMembers() const { return locked; }

    // --- Roster and inventory ----------------------------------------------------------------------
    // The party rules change these through the accessors and call CountChange() after a change.

    std::map<int32_t, Pason>& Members() { return members; }
    const std::map<int32_t, Pason>& Members() const { return members; }
    std::map<int32_t, Pason>& HiddenMembers() { return hiddenMembers; }
    const std::map<int32_t, Pason>& HiddenMembers() const { return hiddenMembers; }
    std::vector<Paty>& Parties() { return parties; }
    const std::vector<Paty>& Parties() const { return parties; }
    Paty& Stock() { return stock; }
    const Paty& Stock() const { return stock; }
    const std::map<int32_t, int32_t>& Inventory() const { return inventory; }
    int32_t ItemCount(int32_t itemId) const;
    // Sets the count of an item: below 1 removes it, above 99 keeps 99. Counts a change.
    void SetItemCount(int32_t itemId, int32_t count);
    // The one way pieces enter the inventory: adds up to `count` pieces, never beyond 99; returns
    // the pieces added (0 for id 0, a count of 0 or less, or a full stack).
    int32_t AddItem(int32_t itemId, int64_t count);
    // How many pieces AddItem would take now.
    int32_t ItemRoom(int32_t itemId) const;
    // Takes one piece; false when there is none.
    bool TakeItem(int32_t itemId);

    // --- Roster operations -------------------------------------------------------------------------
    // Every successful change counts one change; every refusal leaves the roster as it was.

    // A copy of party `index` (StockIndex: the stock); false for any index outside the parties.
    bool PartyAt(int32_t index, Paty& out) const;
    // Replaces party `index` (or the stock); false for an index outside the parties.
    bool SetPartyAt(int32_t index, const Paty& party);
    // The party (stock excluded) holding the name, or -1.
    int32_t PartyOf(std::string_view personName) const;
    // The owned person of that name; false when none is owned.
    bool Person(std::string_view personName, Pason& out) const;
    // The leader of the person's party, or the person itself when it is in no party.
    bool LeaderOrSelf(std::string_view personName, Pason& out) const;
    // Owned persons in no party (the stock is no party).
    int32_t UnassignedCount() const;
    // Replaces the owned record with the same name; false when none is owned.
    bool UpdatePerson(const Pason& person);
    // Removes a person from the stock (StockIndex), from party `index`, or (any other negative
    // index) from the party holding it. A locked person is refused with "lockmember" unless
    // `force`; an index beyond the parties or a person not in that party fails. A party left empty
    // is deleted and the later parties move up.
    bool RemoveFromParty(std::string_view personName, int32_t index, bool force);
    // From the stock, or else from its party.
    bool RemoveEverywhere(std::string_view personName, bool force);
    // The first party with room; when all are full, the next new index below "maxpaty"; else -1.
    int32_t FirstPartyWithRoom() const;

    // --- The store -------------------------------------------------------------------------------

    uint32_t ChangeCount() const { return changes.load(); }
    void CountChange() { changes.fetch_add(1); }
    PersistentBlock& Persistent() { return block; }
    const PersistentBlock& Persistent() const { return block; }
    std::chrono::system_clock::time_point TimeStamp() const { return timeStamp; }
    void SetTimeStamp(std::chrono::system_clock::time_point t) { timeStamp = t; }

    // Start of a game: the persistent block and the local bits to zero; stock, inventory, parties,
    // members and script variables emptied; the time stamp set to now; one change counted. The
    // global flag table, the local numbering, the settings, the locked members, the monster level,
    // the stage, the hidden members and the temporaries are kept.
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

    GameValue* Temporary(std::string_view name);

    std::atomic<uint32_t> changes{0};
    std::chrono::system_clock::time_point timeStamp{};
    uint8_t localFlags[FlagBytes] = {};
    mutable std::mutex lock; // guards the local numbering
    std::map<std::string, int32_t, std::less<>> localNumbers;
    int32_t nextLocal = 1;
    std::map<std::string, int32_t, std::less<>> globalNumbers;
    PersistentBlock block{};
    std::string stage;
    Paty stock;
    ValueMap variables;
    std::map<int32_t, int32_t> inventory;
    std::vector<Paty> parties;
    std::map<int32_t, Pason> members;
    std::map<int32_t, Pason> hiddenMembers;
    int32_t monsterLevel = 1;
    std::string moneyLabel = "E";
    int32_t maxMember = 8;
    int32_t maxPaty = 8;
    int32_t maxStock = 20;
    int32_t empPrice = 1000;
    std::string lastName;
    std::set<std::string, std::less<>> locked;
    ValueMap temporaries;
};

} // namespace banneret
