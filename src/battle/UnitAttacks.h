#pragma once
// The attack controller of a unit: its attack list, the choice of an attack for a target, melee
// swings, the release of attack objects (paying their MP) and the active skills, each usable once per
// battle.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "battle/AttackList.h"
#include "battle/AttackObject.h"
#include "battle/BattleSeams.h"

namespace banneret {

class UnitAttacks final : public AttackController {
public:
    static constexpr double ChoiceGapMs = 500; // battle time between two special picks
    static constexpr float SwingKnock = 2.5f;  // length of a swing's knock-back vector
    static constexpr float SwingStun = 500.0f; // stun of a swing's hit
    // A swing for a sprite without attack directions: a sweep across the facing.
    static constexpr float DefaultSweep = 0.3f; // half-turns to each side
    static constexpr float DefaultSwingMs = 300.0f;
    // How long the camera shakes when a skill with a "shake" goes off: the frame it goes off in.
    static constexpr double SkillShakeMs = 4.0;

    bool CanHit(const BattleUnit& self, const BattleUnit& target) const override;
    bool HasUsableAttack(const BattleUnit& self) const override;
    float Reach(const BattleUnit& self, const BattleUnit& target) const override;
    bool Pending() const override;
    void Release(BattleUnit& self, BattleField& field) override;
    void Stop() override;
    bool StartSkill(BattleUnit& self, BattleField& field, const std::string& name) override;
    void Refresh(BattleUnit& self, BattleField& field) override;
    void Swing(BattleUnit& self, BattleField& field, float elapsedMs) override;
    std::string SkillInUse() const override { return skillPending ? skillName : std::string(); }
    bool StartExtraAttack(BattleUnit& self, BattleField& field, int32_t itemId) override;

    // Picks the entry for an attack on `target` (see the class notes in the source); its index.
    int32_t ChooseAttack(const BattleUnit& self, const BattleField& field, const BattleUnit* target);
    const std::vector<AttackEntry>& Entries() const { return entries; }
    int32_t Chosen() const { return chosen; }
    // The MP cost of an entry for a person of `level` (0 for an index out of range).
    float MpCostAt(int32_t entry, int32_t level) const;
    // Whether the unit still has an active skill it has not used in this battle.
    bool SkillsLeft(const BattleUnit& self) const override;
    bool SkillUsed(int32_t skillId) const override { return usedSkills.count(skillId) != 0; }
    float SkillCost(const BattleUnit& self, const BattleField& field, int32_t skillId) const override;

private:
    struct SwingState {
        bool active = false;
        bool done = false;
        float start = 0, end = 0; // half-turns
        float length = 0;         // ms
        bool sweep = true;
        float radius = 0;
        float power = 1;
        std::vector<const BattleUnit*> struck;
    };
    bool Affordable(const BattleUnit& self, const AttackEntry& entry) const;
    // What the active skill `skillId` of the unit fires, or null.
    static const AttackMaker* SkillMaker(const BattleField& field, const BattleUnit& self, int32_t skillId);
    bool Reaches(const BattleUnit& self, const AttackEntry& entry, const BattleUnit& target) const;
    void StartSwing(const BattleUnit& self, const BattleField& field, const AttackEntry& entry);
    void SwingTo(BattleUnit& self, BattleField& field, float progress);
    void ReleaseSkill(BattleUnit& self, BattleField& field);

    // The entry of the attack under way: the extra attack when one was started, else the chosen one.
    const AttackEntry& InUse() const;

    std::vector<AttackEntry> entries;
    int32_t chosen = 0;
    // An extra attack started and not yet released.
    bool extraPending = false;
    AttackEntry extra;
    double lastChoice = -1e18;
    int32_t weprnd = 0;
    SwingState swing;
    std::vector<Ref<AttackObject>> inFlight;
    std::set<int32_t> usedSkills;
    // The skill started and not yet released.
    bool skillPending = false;
    const AttackMaker* skillMaker = nullptr;
    AttackAction skillAction;
    std::string skillName;
    float skillShake = 0;
};

// Installs the unit attack controller as the field's attack seam (the other seams stay).
void InstallUnitAttacks(BattleField& field);

} // namespace banneret
