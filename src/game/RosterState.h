#pragma once
// The player's roster and everything done to it: the owned persons, the hidden persons, the parties,
// the stock (party index -5), the inventory, the money, and the settings of the "GameData" section
// that bound them. Every roster operation lives here: moving persons between parties, taking persons
// on, hiding, bringing back, deleting and discharging them, items in and out of the inventory, using
// and equipping items, hiring, recruiting and automatic buying. The operations that need the
// catalogues (persons, items, shop) take them as a RosterCatalogue.
//
// Every successful change counts one change of the store; every refusal leaves the roster as it was
// (refusals the player caused show their keyed system messages).
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "game/Pason.h"
#include "game/Paty.h"

namespace banneret {

class ChangeCounter;
class ItemRegistry;
class Shop;
class XmlNode;
struct PasonRules;

// The catalogues the rules of play read.
struct RosterCatalogue {
    const PasonRules& rules;
    const ItemRegistry& items;
    const Shop& shop;
};

class RosterState {
public:
    static constexpr int32_t StockIndex = -5;
    static constexpr int32_t MaxMoney = 99999999;
    static constexpr int32_t MaxItemCount = 99;

    explicit RosterState(ChangeCounter& changes) : changes(changes) {}
    RosterState(const RosterState&) = delete;
    RosterState& operator=(const RosterState&) = delete;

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

    // --- Money -------------------------------------------------------------------------------------

    int32_t Money() const { return money; }
    // Adds (computed in 64 bits), clamps to 0 .. 99,999,999, counts a change; returns the new money.
    int32_t AddMoney(int64_t delta);
    // Takes `amount` when there is enough money; otherwise shows "poormoney" and changes nothing.
    bool Pay(int64_t amount);

    // --- Inventory ---------------------------------------------------------------------------------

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

    // --- Persons and parties -----------------------------------------------------------------------
    // Code that changes these through the accessors calls CountChange() afterwards.

    std::map<int32_t, Pason>& Members() { return members; }
    const std::map<int32_t, Pason>& Members() const { return members; }
    std::map<int32_t, Pason>& HiddenMembers() { return hiddenMembers; }
    const std::map<int32_t, Pason>& HiddenMembers() const { return hiddenMembers; }
    std::vector<Paty>& Parties() { return parties; }
    const std::vector<Paty>& Parties() const { return parties; }
    Paty& Stock() { return stock; }
    const Paty& Stock() const { return stock; }
    void CountChange();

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

    // The changes only the event language makes. Scripts are not bound by the lock on members: the
    // lock keeps the player from moving a person, not the story.
    // The owned person leaves every party and the stock and is kept among the hidden persons
    // (replacing an older hidden record of the same person). False when the person is not owned.
    bool HideMember(std::string_view personName);
    // The hidden person becomes owned again, in no party. False when no hidden person has that name
    // or the same person is owned already (the owned record is kept and the hidden one stays hidden).
    bool ReviewMember(std::string_view personName);
    // The owned person leaves every party and the stock, and the roster, with no refund (unlike a
    // discharge). False when not owned.
    bool DeleteMember(std::string_view personName);

    // --- Rules of play with the catalogues ---------------------------------------------------------

    // The reach of the person's weapon (0 without one).
    static float WeaponLen(const Pason& person, const ItemRegistry& items);
    // Puts a person into the stock (StockIndex) or party `index`, moving it out of its old party.
    // An index equal to the number of parties (below "maxpaty") appends a new party.
    bool AddToParty(const Pason& person, int32_t index, int32_t position, const RosterCatalogue& catalogue);
    // Takes a person on (its id from its name); with `place`, also into the stock and the first
    // party with room. "memberover" shows only when neither the stock nor a party took the person;
    // the person is owned either way.
    bool AddPerson(const Pason& person, bool place, const RosterCatalogue& catalogue);
    // Sends an owned person away: a main person ("dontdischage") and, without `force`, a locked one
    // ("lockmember") are refused before anything changes; the refund runs, then the person leaves
    // every party and the roster.
    bool Discharge(int32_t personId, bool force, const RosterCatalogue& catalogue);
    // Uses or equips an item from the inventory (id 0 with a kind of 1 .. 3 empties that slot and
    // takes nothing from the inventory).
    bool UseItem(std::string_view personName, uint32_t itemKey, const RosterCatalogue& catalogue);
    // Hires a candidate for its hire price ("stockover", "poormoney").
    bool Hire(const Pason& candidate, const RosterCatalogue& catalogue);
    // Makes the candidate the hiring window offers at `level` (0 or less: the monster level of the
    // rules' store, 1 without one).
    bool Recruit(Pason& out, int32_t level, const RosterCatalogue& catalogue) const;
    // Automatic buying for one person and for every party member in the designed order (member 0 of
    // every party, then member 1 ...); `budget` is what may be spent and what is left.
    int32_t AutoBuy(std::string_view personName, int64_t& budget, bool commit,
                    const RosterCatalogue& catalogue);
    int32_t AutoBuyAll(int64_t& budget, bool commit, const RosterCatalogue& catalogue);

    // --- The whole roster --------------------------------------------------------------------------

    // A new game: money, inventory, stock, parties and owned persons emptied. The settings, the
    // locked members and the hidden persons are kept. Counted by the owner of the store.
    void ClearGame();
    // Loading a saved game: money, inventory, stock, parties, owned and hidden persons of `loaded`
    // replace these; `loaded` is left emptied.
    void TakeSavedGame(RosterState& loaded);
    // Money as a saved game holds it: clamped into 0 .. 99,999,999, not counted.
    void RestoreMoney(int32_t value);

private:
    friend class SaveFile; // reads a saved game straight into a fresh store

    void LeaveParties(std::string_view personName);

    ChangeCounter& changes;
    int32_t money = 0;
    std::map<int32_t, int32_t> inventory;
    Paty stock;
    std::vector<Paty> parties;
    std::map<int32_t, Pason> members;
    std::map<int32_t, Pason> hiddenMembers;
    std::string moneyLabel = "E";
    int32_t maxMember = 8;
    int32_t maxPaty = 8;
    int32_t maxStock = 20;
    int32_t empPrice = 1000;
    std::set<std::string, std::less<>> locked;
};

} // namespace banneret
