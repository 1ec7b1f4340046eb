#pragma once
// The rules of play on the player's roster that need the catalogues: putting persons into parties
// with their slots, taking persons on and discharging them, using and equipping items, hiring,
// recruiting and automatic buying. A roster is a short-lived view over the game variables with
// the person rules, the item catalogue and the shop; refusals show their keyed system messages and
// leave the roster as it was.
#include <cstdint>
#include <string_view>

#include "game/PasonEditor.h"

namespace banneret {

class GameVariables;
class ItemRegistry;
class Shop;
struct Pason;

class Roster {
public:
    Roster(GameVariables& variables, const PasonRules& rules, const ItemRegistry& items, const Shop& shop)
        : vars(variables), rules(rules), items(items), shop(shop) {}

    // The reach of the person's weapon (0 without one).
    float WeaponLen(const Pason& person) const;
    // Puts a person into the stock (StockIndex) or party `index`, moving it out of its old party.
    // An index equal to the number of parties (below "maxpaty") appends a new party.
    bool AddToParty(const Pason& person, int32_t index, int32_t position);
    // Takes a person on (its id from its name); with `place`, also into the stock and the first
    // party with room.
    bool AddPerson(const Pason& person, bool place);
    // Sends an owned person away: a main person ("dontdischage") and, without `force`, a locked one
    // ("lockmember") are refused before anything changes; the refund runs, then the person leaves
    // every party and the roster.
    bool Discharge(int32_t personId, bool force);
    // Uses or equips an item from the inventory (id 0 with a kind of 1 .. 3 empties that slot and
    // takes nothing from the inventory).
    bool UseItem(std::string_view personName, uint32_t itemKey);
    // Hires a candidate for its hire price ("stockover", "poormoney").
    bool Hire(const Pason& candidate);
    // Makes the candidate the hiring window offers at `level` (0 or less: the monster level).
    bool Recruit(Pason& out, int32_t level) const;
    // Automatic buying for one person and for every party member, in this order (member 0 of
    // every party, then member 1 ...); `money` is what may be spent and what is left.
    int32_t AutoBuy(std::string_view personName, int64_t& money, bool commit);
    int32_t AutoBuyAll(int64_t& money, bool commit);

private:
    GameVariables& vars;
    PasonRules rules;
    const ItemRegistry& items;
    const Shop& shop;
};

} // namespace banneret
