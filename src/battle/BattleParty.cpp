/*
 * Builds and runs one party of battle units. AddMember makes each unit from the field's factories,
 * places it near its formation slot and registers it with the field and the side record; the first
 * member becomes leader. The party keeps its brave, engagement mode and alive count, and mirrors
 * the counts and money into the field's record for its side as members fall or withdraw. Dissolve
 * cuts the links from both ends when the field lets the party go.
 */
#include "battle/BattleParty.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/BattleField.h"
#include "game/AbilitySet.h"
#include "game/BattleSettings.h"
#include "game/ItemRegistry.h"

namespace banneret {

BattleParty::BattleParty(int32_t serialNumber, std::string name, int32_t sideIndex)
    : serial(serialNumber), sideName(std::move(name)), side(sideIndex) {}

BattleUnit* BattleParty::AddMember(BattleField& field, const Pason& person, float slotX, float slotY) {
    const BattleTables& t = field.Tables();
    Ref<BattleUnit> unit = MakeRef<BattleUnit>(field.NextUnitId(), person, this, *t.skills);
    unit->SetMover(field.MakeMover());
    unit->Mover().Attach(*unit, field);
    unit->SetAttack(field.MakeAttack());
    unit->SetEngagement(mode);
    members.push_back(unit);
    slots.emplace_back(slotX, slotY);
    // The leader is set before Refresh so that the first unit refreshes as its own leader and each
    // later unit takes the leader's skills.
    if (!leader)
        leader = unit.Get();
    unit->Refresh(field);
    unit->SetLogic(field.MakeLogic(*unit));
    if (leader == unit.Get())
        AddBrave(unit->Abilities().braveup * 10.0f);
    weaponLen = std::max(weaponLen, unit->WeaponLen());
    // The slot in world units, turned with the party; followers keep it relative to the leader's.
    const glm::vec2 offset = glm::vec2(slotX, slotY) * formation;
    // Followers store their offset from the leader's slot: with formation 48, slot (1, 0) and
    // leader slot (0, 0), the stored offset is (48, 0).
    const glm::vec2 leaderOffset = slots.front() * formation;
    unit->SetFacing(direction);
    // Placed as near its slot as the way from the party's position allows.
    const glm::vec2 slot = position + TurnVector(offset, direction);
    // The unit goes to the nearest point on the way from the party's position toward the slot that
    // fits its radius.
    unit->SetPosition(field, field.Routes().ReachablePoint(slot, position, unit->Radius()));
    unit->Mover().SetPlace(position, offset - leaderOffset, direction);
    field.InsertUnit(unit);
    SideRecord& record = field.Side(sideName);
    ++record.total;
    ++record.alive;
    ++alive;
    if (!field.Focus() && unit->IsUser())
        field.Select(unit.Get());
    return unit.Get();
}

BattleUnit* BattleParty::MemberAt(int32_t index) const {
    // A negative or too large index gives null.
    if (index < 0 || index >= static_cast<int32_t>(members.size()))
        return nullptr;
    return members[static_cast<size_t>(index)].Get();
}

float BattleParty::AddBrave(float delta) {
    // A NaN or infinite change is ignored and the current brave is returned.
    if (!std::isfinite(delta))
        return brave;
    if (leader) {
        const float up = leader->Abilities().braveup;
        // Gains are multiplied by 1 + braveup and losses by (2 - braveup) / 2, floored at 0. With
        // braveup 0.5 a loss of 10 becomes 7.5, and a braveup of 2 or more cancels losses.
        delta *= delta > 0 ? 1.0f + up : std::max(0.0f, (2.0f - up) * 0.5f);
    }
    brave = std::clamp(brave + delta, MinBrave, MaxBrave);
    return brave;
}

bool BattleParty::SetEngagement(Engagement m) {
    // Once engaged, the party can leave combat only through Free or Kept, not straight onto a
    // route.
    if (mode == Engagement::Engaged && m == Engagement::Route)
        return false;
    mode = m;
    for (const Ref<BattleUnit>& unit : members)
        unit->SetEngagement(m);
    return true;
}

void BattleParty::MemberFell(BattleField& field, BattleUnit& unit) {
    const BattleSettings& s = field.Settings();
    if (&unit == leader)
        AddBrave(s.braveLeader);
    alive = std::max(0, alive - 1);
    SideRecord& record = field.Side(sideName);
    record.alive = std::max(0, record.alive - 1);
    ++record.defeated;
    // The side's money per fallen unit, times this party's factor, truncated per unit.
    const int32_t index = std::clamp(record.side, 0, 2);
    // With side money 30 and factor 0.33 the gain is 9.9, truncated to 9. The sum is clamped in
    // double so the record cannot wrap past the int32 range.
    const double gain = std::trunc(static_cast<double>(s.money[static_cast<size_t>(index)]) * moneyFactor);
    const double sum = std::clamp(static_cast<double>(record.money) + (std::isfinite(gain) ? gain : 0.0),
                                  static_cast<double>(std::numeric_limits<int32_t>::min()),
                                  static_cast<double>(std::numeric_limits<int32_t>::max()));
    record.money = static_cast<int32_t>(sum);
}

int32_t BattleParty::WithdrawAll(BattleField& field) {
    int32_t count = 0;
    SideRecord& record = field.Side(sideName);
    for (const Ref<BattleUnit>& unit : members) {
        // Dead members are skipped, so the side's alive count drops only for units that actually
        // leave.
        if (!unit->Alive())
            continue;
        unit->Withdraw();
        record.alive = std::max(0, record.alive - 1);
        ++count;
    }
    alive = 0;
    mode = Engagement::Kept;
    return count;
}

void BattleParty::RecountAlive() {
    alive = static_cast<int32_t>(
        std::count_if(members.begin(), members.end(), [](const Ref<BattleUnit>& u) { return u->Alive(); }));
}

void BattleParty::Dissolve() {
    std::vector<Ref<BattleUnit>> gone;
    // The member list is emptied by the swap before any unit detaches, so the party holds no
    // members while they let go of it.
    gone.swap(members);
    leader = nullptr;
    for (const Ref<BattleUnit>& unit : gone)
        unit->DetachParty();
}

} // namespace banneret
