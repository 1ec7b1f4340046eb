/*
 * Builds a unit's list of attack entries from its items. The list starts with the worn weapon. It
 * then adds body and accessory items and the definition's and job's default weapons, each only
 * when it exists and is a weapon or carries an "sw" ex. Items named by "ch/<id>" chains follow,
 * and a sort by reach band comes last. Each entry takes its maker, action id, reach and power from
 * its item.
 */
#include "battle/AttackList.h"

#include <algorithm>
#include <cmath>

#include "battle/AttackRegistry.h"
#include "battle/BattleField.h"
#include "battle/BattleUnit.h"
#include "core/Number.h"
#include "game/ItemRegistry.h"
#include "game/PasonEditor.h"
#include "gfx/CharaCache.h"

namespace banneret {

namespace {

constexpr int32_t WeaponKind = 1;

// The "/"-separated token `index` of `text` (empty when missing).
std::string Token(const std::string& text, size_t index) {
    // Each pass skips past one "/". For example, Token("sw/slash/x", 1) gives "slash", and an
    // index past the last "/" gives an empty string.
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = text.find('/', start);
        if (start == std::string::npos)
            return {};
        ++start;
    }
    const size_t end = text.find('/', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

int32_t ActionIdOf(const ItemDef& item, const BattleUnit& unit, const BattleTables& tables) {
    if (!tables.charas)
        return 0;
    // An "sw" item names its action in its second token, any other item by its type.
    const std::string name = StartsWith(item.ex, "sw") ? Token(item.ex, 1) : item.type;
    if (name.empty())
        return 0;
    const int32_t id = tables.charas->Actions().Id(name);
    const Ref<CharaSet> set = tables.charas->Get(unit.SpriteName());
    // The id counts only when the unit's sprite set has that action, else the entry has action 0.
    return set && set->FindAction(id) ? id : 0;
}

} // namespace

AttackEntry MakeAttackEntry(const ItemDef& item, const BattleUnit& unit, const BattleTables& tables) {
    const float rangeup = unit.Abilities().rangeup;
    const float half = unit.Radius() * 0.5f;
    AttackEntry e;
    e.itemId = item.id;
    e.maker = tables.attacks && !item.mtype.empty() ? tables.attacks->Maker(item.mtype) : nullptr;
    e.actionId = ActionIdOf(item, unit, tables);
    e.icon = item.tex;
    // Reach starts at half the unit's radius and adds the item length scaled by rangeup. With
    // radius 20, len 100 and rangeup 1, the reach is 110 and the minimum reach is 10 + 66 = 76.
    e.reach = half + item.len * rangeup;
    e.minReach = half + item.len * rangeup * 0.66f;
    e.power = item.pow;
    e.count = item.count;
    return e;
}

float AttackEntry::MpCost(int32_t level) const {
    return MpCostOf(maker, level);
}

std::vector<AttackEntry> BuildAttackList(const BattleUnit& unit, const BattleTables& tables) {
    std::vector<AttackEntry> out;
    if (!tables.items || !tables.rules)
        return out;
    const ItemRegistry& items = *tables.items;
    auto add = [&](const ItemDef& item) { out.push_back(MakeAttackEntry(item, unit, tables)); };
    const Pason& person = unit.Person();
    add(items.ById(ItemKeyId(person.wep)));
    std::vector<int32_t> others;
    // A zero key means no item in that slot.
    for (uint32_t key : {person.body, person.acs})
        if (key != 0)
            others.push_back(ItemKeyId(key));
    Pason copy = person;
    const PasonEditor editor(copy, *tables.rules);
    for (const std::vector<int16_t>* list : {&editor.Def().defwep, &editor.Job().defwep})
        for (int16_t id : *list)
            others.push_back(id);
    for (int32_t id : others) {
        if (!items.Contains(id))
            continue;
        const ItemDef& item = items.ById(id);
        if (item.kind == WeaponKind || StartsWith(item.ex, "sw"))
            add(item);
    }
    // Chains: each entry's "ch/<id>" adds that item, up to the chain limit.
    int32_t chained = 0;
    // The loop also walks the entries that chains append, so a chained item can chain again until
    // MaxChainedEntries have been added. The test next != item.id keeps an item from chaining to
    // itself.
    for (size_t i = 0; i < out.size() && chained < MaxChainedEntries; ++i) {
        const ItemDef& item = items.ById(out[i].itemId);
        if (!StartsWith(item.ex, "ch"))
            continue;
        const int32_t next = LeadingInt(Token(item.ex, 1));
        if (next > 0 && next != item.id && items.Contains(next)) {
            add(items.ById(next));
            ++chained;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const AttackEntry& a, const AttackEntry& b) {
        // Reaches are grouped in bands of 10, so 110 and 118 tie. Within a band the higher MP cost
        // at level 10 comes first, and the stable sort keeps list order on full ties.
        const float ta = std::trunc(a.reach / 10.0f), tb = std::trunc(b.reach / 10.0f);
        if (ta != tb)
            return ta < tb;
        return a.MpCost(10) > b.MpCost(10);
    });
    return out;
}

} // namespace banneret
