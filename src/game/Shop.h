#pragma once
// Items on sale and persons for hire, with the rules that pick equipment: compatibility, the
// automatic weapon of a person put into service, automatic buying of better equipment, refunds on
// discharge and buying into the inventory. The lists of the "Item" section of the system file give
// the default weapons ("wepon") and the power items used for refunds ("pow").
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace banneret {

class RosterState;
class ItemRegistry;
class XmlNode;
struct ItemDef;
struct Pason;
struct PasonRules;

class Shop {
public:
    // "Item" section of the system file: each present list attribute replaces its whole list.
    void ReadSection(const XmlNode& section);
    void SetDefaultWeapons(std::vector<int32_t> ids) { weapons = std::move(ids); }
    void SetRefundItems(std::vector<int32_t> ids) { refundItems = std::move(ids); }
    const std::vector<int32_t>& DefaultWeapons() const { return weapons; }
    const std::vector<int32_t>& RefundItems() const { return refundItems; }

    // The items on sale, in order. Ids the catalogue does not know are reported and left out.
    void SetForSale(const std::vector<int32_t>& ids, const ItemRegistry& items);
    const std::vector<int32_t>& ForSale() const { return forSale; }
    void SetForHire(std::set<int32_t> personIds) { forHire = std::move(personIds); }
    const std::set<int32_t>& ForHire() const { return forHire; }
    // "/"-separated jobs for recruits whose definition names none; initially "default".
    void SetFallbackJobs(std::string jobs) { fallbackJobs = std::move(jobs); }
    const std::string& FallbackJobs() const { return fallbackJobs; }

    // Some item on sale has that kind.
    bool HasKind(int32_t kind, const ItemRegistry& items) const;

    // An item with an empty type fits everybody; otherwise its type must be one of the
    // "/"-separated parts of the sprite key.
    static bool Compatible(const ItemDef& item, std::string_view spriteKey);
    static bool Compatible(const ItemDef& item, const Pason& person, const PasonRules& rules);

    // Equips the first compatible weapon of the default weapons when the weapon slot is empty.
    bool AutoWeapon(Pason& person, const ItemRegistry& items, const PasonRules& rules) const;
    // Replaces the body armour, then the weapon, by the dearest better item on sale the money
    // pays for (half the price of the worn piece is taken back). 0 nothing bought, 1 one, 2 both.
    int32_t AutoBuy(Pason& person, int64_t& money, const ItemRegistry& items, const PasonRules& rules) const;
    // The worn items go back to the inventory and the power bonuses come back as power items; the
    // slots, the lowered-levels counter and the bonuses are cleared.
    void Refund(Pason& person, RosterState& roster, const ItemRegistry& items) const;
    // Buys up to `count` pieces: only the pieces the inventory can take are paid for ("poormoney"
    // when short). Returns the pieces bought.
    int32_t Buy(RosterState& roster, const ItemRegistry& items, int32_t itemId, int32_t count) const;
    // Sells every piece of the item held, each for half its price (rounded down). Returns the pieces
    // sold (0 when none are held).
    int32_t Sell(RosterState& roster, const ItemRegistry& items, int32_t itemId) const;

private:
    std::vector<int32_t> forSale;
    std::set<int32_t> forHire;
    std::string fallbackJobs = "default";
    std::vector<int32_t> weapons;
    std::vector<int32_t> refundItems;
};

} // namespace banneret
