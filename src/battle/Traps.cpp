/*
 * Springs a trap on a unit's party, or on the unit alone when it has no party. The members are
 * gathered first, and each living member with an antitrap chance rolls to ward the trap off.
 * Otherwise one word is drawn from the slash list and its effect is applied to the members or the
 * party. A sound and a system message share the key of the outcome.
 */
#include "battle/Traps.h"

#include <vector>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "battle/Interaction.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "event/EventManager.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"

namespace banneret {

namespace {

constexpr float DamageShare = 0.75f;
constexpr float DamageStun = 500.0f;
constexpr float BraveShare = 0.75f;

void Notice(const std::string& key) {
    PlayGameSound(key);
    ShowSystemMessage(key);
}

} // namespace

TrapResult SpringTrap(BattleField& field, BattleUnit& unit, std::string_view traps,
                      const std::string& monsterEvent) {
    TrapResult result;
    // Holds the members in a local list before any effect, so the loops below walk a list that the
    // effects cannot change.
    std::vector<Ref<BattleUnit>> members;
    BattleParty* party = unit.Party();
    if (party)
        members.assign(party->Members().begin(), party->Members().end());
    else
        members.emplace_back(&unit);
    for (const Ref<BattleUnit>& member : members) {
        const int32_t ward = member->Abilities().antitrap;
        // Members roll one by one in list order, and the first success ends the call. Example:
        // ward 30 succeeds when Rand() % 100 is 0..29.
        if (member->Alive() && ward > 0 && Rand() % 100 < ward) {
            result.wardedBy = member->Name();
            Notice("trap_cancel");
            return result;
        }
    }
    std::vector<std::string_view> list = SplitSlash(traps);
    // Empty words are dropped, so "dmg//mind" offers two traps. A list with no words returns a
    // result whose trap and wardedBy are both empty.
    std::erase(list, std::string_view());
    if (list.empty())
        return result;
    result.trap = list.size() >= 2 ? list[static_cast<size_t>(Rand()) % list.size()] : list.front();
    if (result.trap == "dmg") {
        for (const Ref<BattleUnit>& member : members)
            if (member->Alive()) {
                // Example: max hp 200 gives a hit of 150, shown as the number 150.
                const float damage = DamageShare * member->Max().hp;
                member->TakeHit(field, damage, DamageStun, {0, 0});
                field.Effects().ShowNumber(*member, static_cast<int64_t>(damage + 0.5f), NumberType::HpLoss);
            }
        Notice("trap_dmg");
    } else if (result.trap == "mind") {
        for (const Ref<BattleUnit>& member : members)
            if (member->Alive())
                Interaction::DamageMp(field, *member, static_cast<int64_t>(member->Max().mp), false);
        Notice("trap_mind");
    } else if (result.trap == "down") {
        if (party)
            party->AddBrave(-(party->Brave() * BraveShare));
        Notice("trap_down");
    } else if (result.trap == "mons") {
        Notice("trap_mons");
        if (EventManager* events = field.Tables().events; events && !monsterEvent.empty())
            events->RunFile(monsterEvent);
    }
    return result;
}

} // namespace banneret
