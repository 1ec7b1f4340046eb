/*
 * Controls a unit's attacks. Refresh builds the entry list and reads the job's weprnd. Swing,
 * called while the unit is in the Attack state, chooses an entry and sweeps a melee arc. Release
 * either finishes the swing or launches an attack object and pays its MP. An item's extra attack
 * or an active skill takes over the next Release through extraPending or skillPending. Objects
 * launched stay in inFlight until they finish, and Pending reports on them.
 */
#include "battle/UnitAttacks.h"

#include <algorithm>
#include <cmath>

#include "battle/AttackRegistry.h"
#include "battle/BattleField.h"
#include "battle/BattleUnit.h"
#include "battle/Interaction.h"
#include "core/Random.h"
#include "game/ItemRegistry.h"
#include "game/PasonEditor.h"
#include "game/SkillRegistry.h"
#include "gfx/CharaCache.h"

namespace banneret {

// Choosing: a unit with a single attack uses it. Otherwise, when the default (first) attack is
// affordable and the last choice lies at least ChoiceGapMs back, the job's "weprnd" % picks one of the
// other affordable attacks that reach the target; else the first affordable attack that reaches it.

namespace {

// The centre of the swing's hit area: the unit's ground position, lifted to half its height.
glm::vec3 Chest(const BattleUnit& unit) {
    return {unit.Position().x, unit.Position().y, unit.Z() + unit.Height() * 0.5f};
}

// Whether `angle` lies on the arc from `from` turning by `span` half-turns (either way).
bool OnArc(float angle, float from, float span) {
    // The facing difference, normalized, is compared with the span's size. A span of two
    // half-turns or more covers the whole circle. A negative span measures the difference the
    // other way round.
    if (span >= 0)
        return NormalizeFacing(angle - from) <= span || span >= 2.0f;
    return NormalizeFacing(from - angle) <= -span || span <= -2.0f;
}

} // namespace

void InstallUnitAttacks(BattleField& field) {
    // Copies the seams, replaces only the attack factory, and sets them back.
    BattleSeams seams = field.Seams();
    seams.attack = [] { return std::make_unique<UnitAttacks>(); };
    field.SetSeams(std::move(seams));
}

float UnitAttacks::MpCostAt(int32_t entry, int32_t level) const {
    if (entry < 0 || entry >= static_cast<int32_t>(entries.size()))
        return 0;
    return entries[static_cast<size_t>(entry)].MpCost(level);
}

bool UnitAttacks::Affordable(const BattleUnit& self, const AttackEntry& entry) const {
    // Compares the entry's cost at the person's level, without magForce, against current MP.
    // Release and the skills multiply the cost by magForce.
    return entry.MpCost(self.Person().level) <= self.Current().mp;
}

bool UnitAttacks::Reaches(const BattleUnit& self, const AttackEntry& entry, const BattleUnit& target) const {
    // Compared as squares to avoid a root. Example: reach 3 and target radius 2 give 4, so a
    // target 4 away is reached.
    const float r = entry.reach + target.Radius() * 0.5f;
    const glm::vec2 d = target.Position() - self.Position();
    return glm::dot(d, d) <= r * r;
}

bool UnitAttacks::CanHit(const BattleUnit& self, const BattleUnit& target) const {
    if (!target.Alive())
        return false;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const AttackEntry& e) { return Affordable(self, e) && Reaches(self, e, target); });
}

bool UnitAttacks::HasUsableAttack(const BattleUnit& self) const {
    if (self.Current().hp <= 0)
        return false;
    return std::any_of(entries.begin(), entries.end(),
                       [&](const AttackEntry& e) { return Affordable(self, e); });
}

// Uses the minReach of the first affordable entry. With none affordable, only half the target's
// radius is left.
float UnitAttacks::Reach(const BattleUnit& self, const BattleUnit& target) const {
    for (const AttackEntry& e : entries)
        if (Affordable(self, e))
            return e.minReach + target.Radius() * 0.5f;
    return target.Radius() * 0.5f;
}

bool UnitAttacks::Pending() const {
    return std::any_of(inFlight.begin(), inFlight.end(),
                       [](const Ref<AttackObject>& o) { return !o->Finished(); });
}

void UnitAttacks::Stop() {
    swing = SwingState{};
    extraPending = false;
    skillPending = false;
    skillMaker = nullptr;
}

void UnitAttacks::Refresh(BattleUnit& self, BattleField& field) {
    // Rebuilding may shorten the list, so an index now out of range falls back to entry 0.
    entries = BuildAttackList(self, field.Tables());
    if (chosen >= static_cast<int32_t>(entries.size()))
        chosen = 0;
    weprnd = 0;
    if (const PasonRules* rules = field.Tables().rules) {
        // The editor works on a local copy of the person and is used only to read the job's
        // weprnd.
        Pason copy = self.Person();
        weprnd = PasonEditor(copy, *rules).Job().weprnd;
    }
}

int32_t UnitAttacks::ChooseAttack(const BattleUnit& self, const BattleField& field,
                                  const BattleUnit* target) {
    const double now = field.Total();
    // Entry 0 is the answer when the list has one entry, when there is no target, or when nothing
    // affordable reaches the target.
    chosen = 0;
    if (entries.size() > 1) {
        const bool gap = now - lastChoice >= ChoiceGapMs;
        bool picked = false;
        // A special pick needs all of these: the first entry is affordable, ChoiceGapMs has passed
        // since the last choice, and the weprnd roll succeeds. Example: weprnd 25 succeeds when
        // Rand() % 100 is 0..24.
        if (Affordable(self, entries[0]) && gap && weprnd > 0 && Rand() % 100 < weprnd) {
            std::vector<int32_t> special;
            for (size_t i = 1; i < entries.size(); ++i)
                if (Affordable(self, entries[i]) && (!target || Reaches(self, entries[i], *target)))
                    special.push_back(static_cast<int32_t>(i));
            if (!special.empty()) {
                chosen =
                    special.size() == 1 ? special[0] : special[static_cast<size_t>(Rand()) % special.size()];
                picked = true;
            }
        }
        // The fallback takes the lowest-indexed entry that is both affordable and in reach. If
        // none qualifies, chosen stays 0, and Swing then checks whether entry 0 is affordable.
        if (!picked && target)
            for (size_t i = 0; i < entries.size(); ++i)
                if (Affordable(self, entries[i]) && Reaches(self, entries[i], *target)) {
                    chosen = static_cast<int32_t>(i);
                    break;
                }
    }
    // Set on every call, so the gap is measured from the last choice of any kind.
    lastChoice = now;
    return chosen;
}

void UnitAttacks::StartSwing(const BattleUnit& self, const BattleField& field, const AttackEntry& entry) {
    swing = SwingState{};
    swing.active = true;
    swing.radius = entry.reach;
    swing.power = entry.power;
    // The default sweep: 0.3 half-turns to each side of the facing, over 300 ms.
    swing.start = self.Facing() - DefaultSweep;
    swing.end = self.Facing() + DefaultSweep;
    swing.length = DefaultSwingMs;
    swing.sweep = true;
    // The sprite's attack direction for the unit's facing, when it has one.
    CharaCache* charas = field.Tables().charas;
    const Ref<CharaSet> set = charas ? charas->Get(self.SpriteName()) : Ref<CharaSet>();
    if (!set)
        return;
    const int32_t actionId =
        entry.actionId > 0 ? entry.actionId : set->PoseAction(static_cast<int32_t>(CharaPose::Attack));
    const CharaAction* action = set->FindAction(actionId);
    if (!action)
        return;
    // Takes the first direction whose [min, max) range holds the facing. With no match, the
    // default sweep is kept.
    for (const CharaDirection& d : action->directions)
        if (self.Facing() >= d.min && self.Facing() < d.max) {
            swing.start = d.sweepStart;
            swing.end = d.sweepEnd;
            swing.sweep = d.hasSweep;
            swing.length = static_cast<float>(d.length);
            // The swing is left inactive, so SwingTo strikes nothing for this entry.
            if (swing.length <= 0) // no swing
                swing.active = false;
            return;
        }
}

void UnitAttacks::SwingTo(BattleUnit& self, BattleField& field, float progress) {
    if (!swing.active)
        return;
    const float p = std::clamp(progress, 0.0f, 1.0f);
    // A sweep keeps its full radius and widens its arc with progress. Otherwise the full arc is
    // used and the radius grows. Example: start -0.3, end 0.3 and p 0.5 give a sweep covering -0.3
    // to 0.0.
    const float radius = swing.sweep ? swing.radius : swing.radius * p;
    const float span = swing.sweep ? (swing.end - swing.start) * p : swing.end - swing.start;
    std::vector<BattleUnit*> near;
    HitArea(field, Chest(self), radius, self.Side(), AreaSides::Enemies, near);
    // The hits may change the unit list: the candidates are chosen first.
    std::vector<Ref<BattleUnit>> hits;
    for (BattleUnit* unit : near) {
        // The struck list lasts across calls, so a unit is hit at most once per swing however many
        // steps the swing takes.
        if (std::find(swing.struck.begin(), swing.struck.end(), unit) != swing.struck.end())
            continue;
        const glm::vec2 d = unit->Position() - self.Position();
        if (!OnArc(DirectionToFacing(d.x, d.y, self.Facing()), swing.start, span))
            continue;
        swing.struck.push_back(unit);
        hits.emplace_back(unit);
    }
    for (const Ref<BattleUnit>& unit : hits) {
        // The knock-back points from the attacker to the unit hit, with a length of SwingKnock.
        const glm::vec2 d = SafeNormalize(unit->Position() - self.Position()) * SwingKnock;
        Interaction(field, self, *unit).PhysicalWithCounter(swing.power, SwingStun, d);
    }
    // done stays set until Stop, StartExtraAttack or StartSwing resets the swing state, so Swing
    // starts no new swing before then.
    if (p >= 1.0f) {
        swing.active = false;
        swing.done = true;
    }
}

const AttackEntry& UnitAttacks::InUse() const {
    // The chosen index is clamped to the last entry. Swing and Release call this only when there
    // are entries or an extra attack.
    return extraPending ? extra : entries[static_cast<size_t>(std::min<size_t>(chosen, entries.size() - 1))];
}

bool UnitAttacks::StartExtraAttack(BattleUnit& self, BattleField& field, int32_t itemId) {
    const BattleTables& t = field.Tables();
    if (!self.Alive() || !t.items || !t.items->Contains(itemId))
        return false;
    BattleUnit* target = self.SeekTarget(field);
    if (!target)
        return false;
    // The item's entry is checked against the target the unit seeks now. It must be both
    // affordable and in reach, or nothing changes.
    const AttackEntry entry = MakeAttackEntry(t.items->ById(itemId), self, t);
    if (!Affordable(self, entry) || !Reaches(self, entry, *target))
        return false;
    const glm::vec2 d = target->Position() - self.Position();
    self.SetFacing(DirectionToFacing(d.x, d.y, self.Facing()));
    self.Mover().Stop();
    self.SetState(UnitState::Attack); // stops what the controller had under way
    // Clears the swing so that the next Swing starts the extra attack instead of a chosen one.
    swing = SwingState{};
    extra = entry;
    extraPending = true;
    return true;
}

void UnitAttacks::Swing(BattleUnit& self, BattleField& field, float elapsedMs) {
    if (self.State() != UnitState::Attack || (entries.empty() && !extraPending))
        return;
    if (!swing.active && !swing.done) {
        if (!extraPending)
            ChooseAttack(self, field, self.SeekTarget(field));
        const AttackEntry& entry = InUse();
        // Entries with a maker are launched as objects by Release rather than swung. Unaffordable
        // entries do nothing.
        if (entry.maker || !Affordable(self, entry)) {
            swing.done = true; // nothing to swing
            return;
        }
        StartSwing(self, field, entry);
    }
    if (swing.active)
        SwingTo(self, field, swing.length > 0 ? elapsedMs / swing.length : 1.0f);
}

void UnitAttacks::Release(BattleUnit& self, BattleField& field) {
    // Finished objects are dropped first, so inFlight holds only objects still under way.
    inFlight.erase(std::remove_if(inFlight.begin(), inFlight.end(),
                                  [](const Ref<AttackObject>& o) { return o->Finished(); }),
                   inFlight.end());
    // A pending skill takes the release, and the attack is left as it is.
    if (skillPending) {
        ReleaseSkill(self, field);
        return;
    }
    if (entries.empty() && !extraPending)
        return;
    if (!swing.active && !swing.done)
        Swing(self, field, 0); // released before any step of the state
    const AttackEntry entry = InUse();
    // The extra attack is used up here, whether or not anything is launched.
    extraPending = false;
    const int32_t level = self.Person().level;
    if (entry.MpCost(level) > self.Current().mp)
        return;
    if (!entry.maker) {
        // A melee entry completes its swing, striking whatever remains on the arc.
        SwingTo(self, field, 1.0f);
        return;
    }
    // The second check includes magForce. Example: cost 10 with magForce 1.5 needs 15 MP, so this
    // can stop a launch the first check allowed.
    const float cost = entry.MpCost(level) * self.Abilities().magForce;
    if (!(cost <= self.Current().mp))
        return;
    BattleUnit* target = self.SeekTarget(field);
    if (!target)
        return;
    Ref<AttackObject> object = CreateAttackObject(*entry.maker);
    object->SetAction({entry.power, entry.reach, entry.count});
    if (!object->StartAt(self, *target))
        return;
    // MP is paid only after the object has started at the target.
    self.AddMp(-cost);
    inFlight.push_back(object);
    field.Effects().Launch(object);
}

const AttackMaker* UnitAttacks::SkillMaker(const BattleField& field, const BattleUnit& self,
                                           int32_t skillId) {
    const BattleTables& t = field.Tables();
    if (!t.skills || !t.attacks)
        return nullptr;
    const auto& active = self.Skills().Entries(SkillSet::Active);
    // The skill must be active with a level above 0. Its maker is looked up by the name of the
    // skill's effect.
    auto it = active.find(skillId);
    if (it == active.end() || it->second.level <= 0)
        return nullptr;
    return t.attacks->Maker(t.skills->NameOf(it->second.effect));
}

float UnitAttacks::SkillCost(const BattleUnit& self, const BattleField& field, int32_t skillId) const {
    const AttackMaker* maker = SkillMaker(field, self, skillId);
    // Returns -1 when the skill has no maker.
    return maker ? maker->MpCost(self.Person().level) * self.Abilities().magForce : -1.0f;
}

bool UnitAttacks::StartSkill(BattleUnit& self, BattleField& field, const std::string& name) {
    const BattleTables& t = field.Tables();
    if (!self.Alive() || self.State() == UnitState::Skill || self.State() == UnitState::Dead || !t.skills ||
        !t.attacks)
        return false;
    const int32_t id = t.skills->IdOf(name);
    const auto& active = self.Skills().Entries(SkillSet::Active);
    auto it = active.find(id);
    // Each skill id can start once; usedSkills records it.
    if (it == active.end() || it->second.level <= 0 || usedSkills.count(id))
        return false;
    const AttackMaker* maker = SkillMaker(field, self, id);
    if (!maker)
        return false;
    const float cost = maker->MpCost(self.Person().level) * self.Abilities().magForce;
    if (!(cost <= self.Current().mp))
        return false;
    const SkillLevelValue v = t.skills->LevelValue(id, it->second.level);
    // MP is paid and the skill marked used here, at start. Neither is undone if the object later
    // fails to start in ReleaseSkill.
    self.AddMp(-cost);
    usedSkills.insert(id);
    self.Mover().Stop();
    self.SetState(UnitState::Skill); // stops the current attack first
    skillPending = true;
    skillMaker = maker;
    // The count is at least 1.
    skillAction = {v.pow, v.range, std::max(1, v.count)};
    skillName = name;
    const SkillDef* def = t.skills->ById(id);
    // A missing definition or a non-finite shake gives 0, which means no camera shake.
    skillShake = def && std::isfinite(def->shake) ? def->shake : 0.0f;
    return true;
}

void UnitAttacks::ReleaseSkill(BattleUnit& self, BattleField& field) {
    // Pending state is cleared before the object starts, so the same skill is never released
    // twice.
    skillPending = false;
    const AttackMaker* maker = skillMaker;
    skillMaker = nullptr;
    if (!maker)
        return;
    Ref<AttackObject> object = CreateAttackObject(*maker);
    object->SetAction(skillAction);
    if (!object->Start(self, field))
        return;
    inFlight.push_back(object);
    field.Effects().Launch(object);
    if (skillShake > 0)
        field.ShakeCamera(skillShake, SkillShakeMs);
}

bool UnitAttacks::SkillsLeft(const BattleUnit& self) const {
    // True for the first active skill with a level above 0 that is not yet in usedSkills.
    for (const auto& [id, entry] : self.Skills().Entries(SkillSet::Active))
        if (entry.level > 0 && !usedSkills.count(id))
            return true;
    return false;
}

} // namespace banneret
