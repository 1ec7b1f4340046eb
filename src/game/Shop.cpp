/*
 * Keeps the shop's id lists and applies the equipment rules to a person's slots and to the
 * roster's inventory and money. ReadSection fills the default weapons and the refund items from
 * "/"-separated attributes, and SetForSale keeps only ids the item registry knows. Compatibility
 * compares an item's type with the parts of a sprite key; the Pason overload builds that key from
 * a copy of the person. AutoWeapon, AutoBuy, Refund, Buy and Sell read these lists and the
 * registry and write the wep/body/acs slots, the money or the roster.
 */
#include "game/Shop.h"

#include <algorithm>
#include <cstdio>

#include "core/Math.h"
#include "core/Number.h"
#include "core/SlashList.h"
#include "data/XmlNode.h"
#include "game/DefinitionReader.h"
#include "game/ItemRegistry.h"
#include "game/Pason.h"
#include "game/PasonEditor.h"
#include "game/RosterState.h"

namespace banneret {

namespace {

// A "/"-separated id list where 0 entries stay; pieces that are not numbers are reported and dropped.
std::vector<int32_t> ReadList(const XmlNode& node, const char* attr) {
    std::vector<int32_t> ids;
    std::string text = node.GetAttrString(attr);
    // An empty attribute gives an empty list, so ReadSection then empties that list.
    if (text.empty())
        return ids;
    // Example: "3/x/0" keeps 3 and 0 and reports "x".
    for (std::string_view piece : SplitSlash(text)) {
        int32_t id = 0;
        if (ParseInt32(piece, id))
            ids.push_back(id);
        else
            DefinitionReader::Report(node, std::string("\"") + attr + "\": \"" + std::string(piece) +
                                               "\" is not an item id; left out");
    }
    return ids;
}

} // namespace

void Shop::ReadSection(const XmlNode& section) {
    // An absent attribute leaves its list as it was.
    if (section.HasAttr("wepon"))
        weapons = ReadList(section, "wepon");
    if (section.HasAttr("pow"))
        refundItems = ReadList(section, "pow");
}

void Shop::SetForSale(const std::vector<int32_t>& ids, const ItemRegistry& items) {
    // Each call replaces the whole list; an id given twice stays on sale twice.
    forSale.clear();
    for (int32_t id : ids) {
        if (items.Contains(id))
            forSale.push_back(id);
        else
            std::fprintf(stderr, "shop: item %d is not registered; not put on sale\n", id);
    }
}

bool Shop::HasKind(int32_t kind, const ItemRegistry& items) const {
    return std::any_of(forSale.begin(), forSale.end(),
                       [&](int32_t id) { return items.ById(id).kind == kind; });
}

bool Shop::Compatible(const ItemDef& item, std::string_view spriteKey) {
    // An empty type matches before the key is split, so any key passes, the empty one included.
    if (item.type.empty())
        return true;
    // Parts must match exactly: type "sword" fits "axe/sword" but not "swords".
    for (std::string_view part : SplitSlash(spriteKey))
        if (part == item.type)
            return true;
    return false;
}

bool Shop::Compatible(const ItemDef& item, const Pason& person, const PasonRules& rules) {
    // PasonEditor is given a copy, so `person` is left untouched whatever the editor does.
    Pason copy = person;
    return Compatible(item, PasonEditor(copy, rules).SpriteKeyOf());
}

bool Shop::AutoWeapon(Pason& person, const ItemRegistry& items, const PasonRules& rules) const {
    // A weapon already worn counts as success and is kept.
    if (person.wep != 0)
        return true;
    for (int32_t id : weapons) {
        if (!items.Contains(id))
            continue;
        const ItemDef& item = items.ById(id);
        if (item.kind == ItemKindWeapon && Compatible(item, person, rules)) {
            // The slot holds the item's key, not its id; ItemKeyId reads the id back.
            person.wep = item.Key();
            return true;
        }
    }
    return false;
}

int32_t Shop::AutoBuy(Pason& person, int64_t& money, const ItemRegistry& items,
                      const PasonRules& rules) const {
    const ItemDef* weapon = &items.ById(ItemKeyId(person.wep));
    const ItemDef* body = &items.ById(ItemKeyId(person.body));
    // The worn pieces are remembered so that `buy` can tell whether a better candidate was found.
    const ItemDef* wornWeapon = weapon;
    const ItemDef* wornBody = body;
    for (int32_t id : forSale) {
        if (!items.Contains(id))
            continue;
        const ItemDef& item = items.ById(id);
        // `weapon` moves as the loop goes, so each later item must beat the best so far: the
        // dearest wins, the first one among equal prices. A rare weapon or body piece is never
        // replaced.
        if (weapon->price < item.price && !weapon->rare && item.type == weapon->type &&
            item.mtype == weapon->mtype)
            weapon = &item;
        if (body->price < item.price && !body->rare && item.kind == ItemKindBody &&
            Compatible(item, person, rules))
            body = &item;
    }
    int32_t bought = 0;
    auto buy = [&](const ItemDef* candidate, const ItemDef* worn, uint32_t& slot) {
        if (candidate == worn)
            return;
        // Half the worn price is rounded down: a candidate at 300 over a worn piece at 101 costs
        // 300 - 50 = 250.
        int64_t cost = int64_t{candidate->price} - int64_t{worn->price} / 2;
        // Too little money leaves both the slot and the money unchanged.
        if (money < cost)
            return;
        money -= cost;
        slot = candidate->Key();
        ++bought;
    };
    // Body armour is paid first, so it can leave too little for the weapon.
    buy(body, wornBody, person.body);
    buy(weapon, wornWeapon, person.wep);
    return bought;
}

void Shop::Refund(Pason& person, RosterState& roster, const ItemRegistry& items) const {
    // Each filled slot returns one piece to the inventory; every slot ends at 0.
    for (uint32_t* slot : {&person.wep, &person.body, &person.acs}) {
        if (*slot != 0 && ItemKeyId(*slot) != 0)
            roster.AddItem(ItemKeyId(*slot), 1);
        *slot = 0;
    }
    // The first refund item whose ex text reads "pow/<name>" gets the pieces; a third token is the
    // amount per piece (1 when missing or below 1). Example: "pow/str/5" with amount 12 gives 2
    // pieces, with amount 3 still 1.
    auto refund = [&](std::string_view name, int64_t amount) {
        if (amount <= 0)
            return;
        for (int32_t id : refundItems) {
            if (!items.Contains(id))
                continue;
            std::vector<std::string_view> tokens = SplitSlash(items.ById(id).ex);
            if (tokens.size() < 2 || tokens[0] != "pow" || tokens[1] != name)
                continue;
            int32_t per = 1;
            if (tokens.size() < 3 || !ParseInt32(tokens[2], per) || per < 1)
                per = 1;
            roster.AddItem(id, std::max<int64_t>(1, amount / per));
            return;
        }
    };
    refund("lev", person.lowered);
    for (size_t i = 0; i < StatBlock::Count; ++i)
        refund(StatBlock::Names[i], SaturateToInt64(person.power[i]));
    // Cleared only after every refund has read them.
    person.lowered = 0;
    person.power = StatBlock();
}

int32_t Shop::Buy(RosterState& roster, const ItemRegistry& items, int32_t itemId, int32_t count) const {
    if (!items.Contains(itemId) || count < 1)
        return 0;
    // Example: count 5 with room for 3 buys 3 pieces; at price 40 that costs 120, computed in 64
    // bits.
    int32_t pieces = std::min(count, roster.ItemRoom(itemId));
    if (pieces < 1)
        return 0; // a full stack costs nothing
    int64_t cost = int64_t{items.ById(itemId).price} * pieces;
    // A failed payment adds nothing.
    if (!roster.Pay(cost))
        return 0;
    return roster.AddItem(itemId, pieces);
}

int32_t Shop::Sell(RosterState& roster, const ItemRegistry& items, int32_t itemId) const {
    const int32_t pieces = roster.ItemCount(itemId);
    if (pieces < 1)
        return 0;
    // The half price is rounded per piece: price 75 times 3 pieces gives 37 * 3 = 111.
    const int64_t total = int64_t{items.ById(itemId).price / 2} * pieces;
    roster.SetItemCount(itemId, 0);
    roster.AddMoney(total);
    return pieces;
}

} // namespace banneret
