#pragma once
// One party in a battle: its side, engagement mode, tactics, brave, money factor, the leader and the
// members with their slots. Shared by the field and its units.
#include <cstdint>
#include <string>
#include <vector>

#include "battle/BattleUnit.h"
#include "core/RefCounted.h"

namespace banneret {

class BattleParty final : public RefCounted {
public:
    static constexpr float MinBrave = 0.01f;
    static constexpr float MaxBrave = 100.0f;

    BattleParty(int32_t serial, std::string sideName, int32_t side);

    // Creates a unit of the person, refreshed with this party, inserted into the field; the first
    // member leads.
    BattleUnit* AddMember(BattleField& field, const Pason& person, float slotX, float slotY);
    BattleUnit* MemberAt(int32_t index) const;
    // The brave change after the leader's "braveup"; the new brave, clamped to 0.01 .. 100.
    float AddBrave(float delta);
    // False when the change is not allowed (an engaged party cannot be set to follow a route).
    bool SetEngagement(Engagement mode);
    void MemberFell(BattleField& field, BattleUnit& unit);
    // Every member leaves the battle (escape); how many did.
    int32_t WithdrawAll(BattleField& field);
    void RecountAlive();
    // Drops the links to the members (the field lets the party go).
    void Dissolve();

    int32_t Serial() const { return serial; }
    const std::string& SideName() const { return sideName; }
    int32_t Side() const { return side; }
    Engagement Mode() const { return mode; }
    int32_t tactics = 0;
    float escape = 0; // fraction of max hp
    float moneyFactor = 1.0f;
    float formation = 48; // grid unit of the member slots
    float radius = 48;
    float weaponLen = 24; // longest weapon of the members
    glm::vec2 position{0, 0};
    float direction = 0;
    float Brave() const { return brave; }
    BattleUnit* Leader() const { return leader; }
    const std::vector<Ref<BattleUnit>>& Members() const { return members; }
    int32_t AliveCount() const { return alive; }
    glm::vec2 SlotOf(int32_t index) const { return slots[static_cast<size_t>(index)]; }

private:
    int32_t serial;
    std::string sideName;
    int32_t side;
    Engagement mode = Engagement::Free;
    float brave = 0;              // raised by the army element and the leader; changed only by AddBrave
    BattleUnit* leader = nullptr; // one of `members`
    std::vector<Ref<BattleUnit>> members;
    std::vector<glm::vec2> slots;
    int32_t alive = 0;
};

} // namespace banneret
