/*
 * Applies the person rules to one bound record, looking up its definition and job through the
 * names stored in the record on every call. Create resets the record, seeds parameters from the
 * definition, grows two levels and then levels up; LevelUp, ChangeClass and the skill items all
 * pass new skills through LearnSkill, which keeps occupied slots packed. ReadFromXml either copies
 * an owned person or creates one, then sets equipment and applies a Status child. Because Def and
 * Job look up by stored names, changing the job name changes the growth and grants that later
 * calls use.
 */
#include "game/PasonEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/Math.h"
#include "core/Number.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "core/Utf8.h"
#include "data/XmlNode.h"
#include "game/BattleSettings.h"
#include "game/DefinitionReader.h"
#include "game/GameVariables.h"
#include "game/ItemLookup.h"
#include "game/JobRegistry.h"
#include "game/PasonRegistry.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"

namespace banneret {

namespace {

constexpr int32_t MaxSkillLevel = 255; // a skill level is one byte

// Widens to 64 bits before adding, so the sum itself cannot overflow before ClampToInt32 takes it;
// used for levels, total levels, kills and lowered levels.
int32_t AddSaturated(int32_t a, int64_t b) {
    return ClampToInt32(static_cast<int64_t>(a) + b);
}

} // namespace

const PasonDef& PasonEditor::Def() const {
    // A name the registry lacks gives its default definition, since IdOf returns -1 and ById falls
    // back for unknown ids.
    return rules.pasons.ByName(p.Name());
}

const JobDef& PasonEditor::Job() const {
    return rules.jobs.ByName(p.JobName());
}

// --- Creation and growth ----------------------------------------------------------------------------

bool PasonEditor::Create(int32_t personId, std::string_view jobName, int32_t level) {
    // Every field starts zero, so level, alllevel, exp, power, equipment and skills begin empty.
    p = EmptyPason();
    const PasonDef& def = rules.pasons.ById(personId);
    const JobDef& job = rules.jobs.ByName(jobName);
    p.SetName(def.name);
    // An unregistered job is the default job, under the default job's name.
    p.SetJobName(rules.jobs.Contains(jobName) ? jobName : std::string_view(job.name));
    // The last parameter is left out here and set from mov below; the others scale by 40, so a
    // definition fraction of 0.25 becomes 10.
    for (size_t i = 0; i + 1 < StatBlock::Count; ++i)
        p.param[i] = def.param[i] * 40.0f;
    p.param.mov = def.param.mov;
    // Two levels of growth seed the record; Grow changes neither level nor alllevel, so no skills
    // are learned here.
    Grow(2);
    // With level starting at 0, LevelUp(5) leaves level and alllevel at 5 and learns every grant
    // with lev 1 to 5; a level of 0 or less returns true with no levels.
    return LevelUp(level);
}

bool PasonEditor::CreateByName(std::string_view personName, std::string_view jobName, int32_t level) {
    if (jobName.empty() || level <= 0)
        return false;
    int32_t id = rules.pasons.IdOf(personName);
    // IdOf gives -1 for an unknown name, and registered ids start at 1.
    if (id <= 0)
        return false;
    return Create(id, jobName, level);
}

void PasonEditor::Grow(int32_t levels) {
    const StatBlock& personGrow = Def().grow;
    const StatBlock& jobGrow = Job().grow;
    // hp and mp grow twice as fast as the others; mov never grows.
    for (size_t i = 0; i + 1 < StatBlock::Count; ++i) {
        // Drawn once per parameter for the whole call, so growing 3 levels at once differs from
        // three single-level calls.
        double r = RandomFactor(0.995, 0.055);
        // Example for a scale-3 parameter: r 1, person grow 0.5, job grow 1, power 0 and 2 levels
        // add 2 x (3 x 0.5 x 1) = 3.
        double scale = i < 2 ? 6.0 : 3.0;
        double gain = static_cast<double>(levels) *
                      (0.5 * p.power[i] + r * scale * personGrow[i] * static_cast<double>(jobGrow[i]));
        p.param[i] = static_cast<float>(p.param[i] + gain);
    }
}

bool PasonEditor::LevelUp(int32_t levels) {
    if (levels <= 0)
        return true;
    // Only the level before the gain is checked against maxlev; GainExperience limits its count to
    // maxlev minus level before calling.
    if (p.level >= rules.battle.maxlev)
        return false;
    // A grant is learned when old < lev <= the new total, so each threshold fires once as alllevel
    // only rises: old 3 plus 2 levels learns grants at 4 and 5.
    int32_t old = p.alllevel;
    p.level = AddSaturated(p.level, levels);
    p.alllevel = AddSaturated(p.alllevel, levels);
    Grow(levels);
    // A full slot list only skips the skill; the level-up stands.
    for (const std::vector<SkillGrant>* list : {&Def().skills, &Job().skills})
        for (const SkillGrant& grant : *list)
            if (old < grant.lev && grant.lev <= p.alllevel)
                LearnSkill(grant.name, 1);
    return true;
}

bool PasonEditor::GainExperience(const Pason& defeated, float factor, bool triple) {
    const BattleSettings& battle = rules.battle;
    if (p.level >= battle.maxlev)
        return false;
    int64_t own = p.level;
    int64_t other = defeated.level;
    // An equal or higher foe gives its level plus 4 (6 beats 7: 11); a lower one divides, the
    // divisor being at least 15: 6 beats 5 gives 90 / 15 = 6, 10 beats 5 gives 90 / 87 = 1.
    int64_t base = own <= other ? other + 4 : (other * 10 + 40) / (18 * (own - other) - 3);
    // The factor scales in double before SaturateToInt64 converts back to an integer.
    int64_t gain = SaturateToInt64(static_cast<double>(base) * static_cast<double>(factor));
    if (triple)
        gain = SaturateToInt64(static_cast<double>(gain) * 3.0);
    // The gain is clamped to int32 before the add and the sum is clamped again, so the result fits
    // p.exp.
    int64_t exp = std::clamp<int64_t>(
        static_cast<int64_t>(p.exp) + std::clamp<int64_t>(gain, INT32_MIN, INT32_MAX), INT32_MIN, INT32_MAX);
    // Every level takes the same step (the level held before the gain times "nextexp"); a level of 0
    // or less makes no step and gains no level.
    int64_t step = own * static_cast<int64_t>(battle.nextexp);
    int64_t count = 0;
    if (step > 0 && exp > step) {
        // (exp - 1) / step leaves exp in 1..step rather than 0: step 50 and exp 120 give 2 levels
        // and 20 left, exp 100 gives 1 level and 50 left, and exactly 50 gains nothing yet.
        count = (exp - 1) / step;
        exp -= count * step;
    }
    p.exp = static_cast<int32_t>(exp);
    // Levels past maxlev are dropped, but the experience already taken off for them stays taken.
    count = std::min<int64_t>(count, static_cast<int64_t>(battle.maxlev) - p.level);
    if (count <= 0)
        return false;
    // The level is still below maxlev as checked on entry, so LevelUp takes this path and
    // succeeds.
    LevelUp(static_cast<int32_t>(count));
    PlayGameSound("levup");
    return true;
}

// --- Skills -----------------------------------------------------------------------------------------

bool PasonEditor::LearnSkill(std::string_view name, int32_t delta) {
    // Cut to at most 15 bytes so the terminator fits the 16-byte field; FindSkill compares the
    // same cut key, so a longer name matches its stored prefix.
    std::string_view key = Utf8Prefix(name, PasonSkill::NameSize - 1);
    if (key.empty())
        return false;
    // skilllev is forced into 1..255 so the cap always fits the one-byte level.
    int32_t cap = std::clamp(rules.battle.skilllev, 1, MaxSkillLevel);
    int32_t slot = p.FindSkill(key);
    if (slot < 0) {
        // An unknown skill with delta 0 or less is not added.
        if (delta < 1)
            return false;
        // Because occupied slots are packed, the count is also the index of the first free slot.
        int32_t free = p.SkillCount();
        if (free >= Pason::SkillSlots)
            return false;
        Utf8CopyToField(key, p.skills[free].name, PasonSkill::NameSize);
        // A new skill starts at delta capped by the limit: delta 5 with skilllev 3 stores 3.
        p.skills[free].level = static_cast<uint8_t>(std::min(delta, cap));
        return true;
    }
    // Computed in 64 bits so a large delta cannot overflow; level 3 with delta -3 gives 0 and
    // removes the skill.
    int64_t level = p.skills[slot].level;
    int64_t next = level + delta;
    if (next < 1)
        return ForgetSkill(slot);
    if (level >= cap)
        return false;
    p.skills[slot].level = static_cast<uint8_t>(std::min<int64_t>(next, cap));
    return true;
}

bool PasonEditor::ForgetSkill(int32_t slot) {
    if (slot < 0 || slot >= Pason::SkillSlots)
        return false;
    // Shifting each later slot up keeps the occupied slots packed, which SkillCount and LearnSkill
    // depend on; the last slot is then zeroed as free.
    for (int32_t i = slot; i + 1 < Pason::SkillSlots; ++i)
        p.skills[i] = p.skills[i + 1];
    std::memset(&p.skills[Pason::SkillSlots - 1], 0, sizeof(PasonSkill));
    return true;
}

bool PasonEditor::ChangeClass(std::string_view jobName) {
    std::string_view stored = Utf8Prefix(jobName, Pason::NameSize - 1);
    // The cut form is compared, so a name equal to the current job after cutting counts as no
    // change and fails.
    if (stored.empty() || stored == p.JobName())
        return false;
    p.SetJobName(stored);
    // Every grant already due under the total of levels is offered; a skill already known is
    // raised by 1 through LearnSkill unless it is at the cap.
    for (const SkillGrant& grant : rules.jobs.ByName(jobName).skills)
        if (grant.lev <= p.alllevel)
            LearnSkill(grant.name, 1);
    return true;
}

// --- Items ------------------------------------------------------------------------------------------

bool PasonEditor::ApplyItem(int32_t kind, std::string_view effect) {
    if (kind != ItemKindPower)
        return false;
    std::vector<std::string_view> tokens = SplitSlash(effect);
    // Extra tokens are dropped and missing ones become empty views, so "pow/str" reads an empty
    // amount.
    tokens.resize(3);
    std::string_view verb = tokens[0], what = tokens[1], amount = tokens[2];

    if (verb == "pow") {
        float value = 0;
        // A missing, unparsable, zero, negative or NaN amount counts as 1.
        if (!ParseFloat(amount, value) || !(value > 0))
            value = 1;
        if (int i = StatBlock::IndexOf(what); i >= 0) {
            p.power[static_cast<size_t>(i)] += value;
        } else if (what == "lev") {
            if (p.level <= 1)
                return false;
            // Never goes below 1: level 3 with value 5 gives 1, while lowered still grows by the
            // full 5.
            p.level = std::max(1, SaturateToInt32(static_cast<double>(p.level) - value));
            p.lowered = AddSaturated(p.lowered, SaturateToInt32(value));
        }
        return true; // any other parameter name: used up without effect
    }
    if (verb == "skill") {
        int32_t delta = 0;
        ParseInt32(amount, delta);
        return LearnSkill(what, delta);
    }
    if (verb == "class") {
        int32_t minimum = 0;
        ParseInt32(what, minimum);
        if (p.level < minimum) {
            ShowSystemMessage("lowlevel");
            return false;
        }
        // The choices come from the current job's next list.
        std::vector<std::string_view> next = SplitSlash(Job().next);
        std::string target;
        int32_t choice = 0;
        if (amount.empty()) {
            // With no amount the first job of the list is taken; an empty target fails below.
            target = std::string(next.front());
        } else if (ParseInt32(amount, choice)) {
            // A number picks from the list (from 1); 0, negative and out-of-range numbers fail.
            if (choice < 1 || choice > static_cast<int32_t>(next.size()))
                return false;
            target = std::string(next[static_cast<size_t>(choice - 1)]);
        } else {
            // Text that is not a number is taken as the job name itself.
            target = std::string(amount);
        }
        if (target.empty())
            return false;
        return ChangeClass(target);
    }
    return false;
}

// --- XML --------------------------------------------------------------------------------------------

int32_t PasonEditor::LevelValue(int32_t lev) const {
    if (lev > 0)
        return lev;
    int32_t monlev = rules.variables ? rules.variables->MonsterLevel() : 1;
    // A lev of 0 or less counts up from the monster level: monster level 10 with lev -3 gives 13,
    // and lev 0 gives 10.
    return AddSaturated(monlev, -static_cast<int64_t>(lev));
}

bool PasonEditor::ReadFromXml(const XmlNode& element) {
    std::string person = element.GetAttrString("pason");
    std::string job = element.GetAttrString("job");
    int32_t lev = 0;
    DefinitionReader::ReadInt(element, "lev", lev);
    lev = LevelValue(lev);

    // Without a job the record is copied whole from the player's roster, so lev, equipment and
    // Status are not applied.
    if (job.empty()) {
        int32_t id = rules.pasons.IdOf(person);
        if (id <= 0 || !rules.variables) {
            DefinitionReader::Report(element, "person \"" + person + "\" is not registered");
            return false;
        }
        const auto& owned = rules.variables->Roster().Members();
        auto it = owned.find(id);
        if (it == owned.end()) {
            DefinitionReader::Report(element, "person \"" + person +
                                                  "\" is not one of the player's persons (a member without "
                                                  "\"job\" is taken from them)");
            return false;
        }
        p = it->second;
        return true;
    }
    // CreateByName fails without a report, so an unknown person is reported here first.
    if (rules.pasons.IdOf(person) <= 0) {
        DefinitionReader::Report(element, "person \"" + person + "\" is not registered");
        return false;
    }
    if (!rules.jobs.Contains(job))
        DefinitionReader::Report(element, "job \"" + job + "\" is not registered; the default job is used");
    if (!CreateByName(person, job, lev))
        return false;

    const char* slots[] = {"wep", "body", "acs"};
    uint32_t* keys[] = {&p.wep, &p.body, &p.acs};
    for (size_t i = 0; i < 3; ++i) {
        int32_t id = 0;
        // A missing attribute or id 0 leaves the slot as Create left it, empty.
        if (!DefinitionReader::ReadInt(element, slots[i], id) || id == 0)
            continue;
        // Without the items table every key is 0, so each given id is reported and nothing is
        // equipped.
        uint32_t key = rules.items ? rules.items->ItemKeyOf(id) : 0;
        if (key == 0)
            DefinitionReader::Report(element, std::string(slots[i]) + " item " + std::to_string(id) +
                                                  " is not registered; nothing is equipped");
        *keys[i] = key;
    }
    XmlNode status;
    // Status comes last so its values override the created ones.
    if (Succeeded(element.SelectNode("Status", status)))
        ApplyStatus(status);
    return true;
}

void PasonEditor::ApplyStatus(const XmlNode& element) {
    int32_t lev = 0;
    // Setting the level here changes neither alllevel nor parameters, and no skills are learned.
    if (DefinitionReader::ReadInt(element, "lev", lev))
        p.level = LevelValue(lev);
    std::string job = element.GetAttrString("job");
    if (!job.empty()) {
        if (!rules.jobs.Contains(job))
            DefinitionReader::Report(element, "job \"" + job + "\" is not registered");
        // ChangeClass fails without a report when the job is already held.
        ChangeClass(job);
    }
    int32_t addlev = 0;
    // addlev goes through LevelUp, so it grows the person and can teach skills; it does nothing at
    // maxlev.
    if (DefinitionReader::ReadInt(element, "addlev", addlev) && addlev > 0)
        LevelUp(addlev);
    int32_t kill = 0;
    if (DefinitionReader::ReadInt(element, "kill", kill))
        p.kill = AddSaturated(p.kill, kill);
    // All parameters including mov are read, and a present value replaces the current one rather
    // than adding to it.
    for (size_t i = 0; i < StatBlock::Count; ++i) {
        float v = 0;
        if (DefinitionReader::ReadFloat(element, StatBlock::Names[i], v))
            p.param[i] = v;
    }
}

// --- Properties -------------------------------------------------------------------------------------

GameValue PasonEditor::Property(std::string_view name) const {
    if (name == "pason")
        return GameValue::Text(p.Name());
    if (name == "job")
        return GameValue::Text(p.JobName());
    // pason and job give the names stored in the record; name and jobname give the definitions'
    // display strings.
    if (name == "name")
        return GameValue::Text(Def().str);
    if (name == "jobname")
        return GameValue::Text(Job().str);
    if (name == "level")
        return GameValue::Integer(p.level);
    if (name == "alllevel")
        return GameValue::Integer(p.alllevel);
    if (name == "kill")
        return GameValue::Integer(p.kill);
    if (name == "wep")
        return GameValue::Integer(ItemKeyId(p.wep));
    if (name == "body")
        return GameValue::Integer(ItemKeyId(p.body));
    if (name == "acs")
        return GameValue::Integer(ItemKeyId(p.acs));
    return GameValue();
}

std::string PasonEditor::TextureOf() const {
    const PasonDef& def = Def();
    // An empty tex in the definition falls back to the job's sprite, as an empty logic does below.
    return def.tex.empty() ? Job().tex : def.tex;
}

std::string PasonEditor::LogicOf() const {
    const PasonDef& def = Def();
    return def.logic.empty() ? Job().logic : def.logic;
}

std::string PasonEditor::MovementTypeOf() const {
    return Job().mov;
}

std::string PasonEditor::SpriteKeyOf() const {
    // Job type "knight" with equip "b" gives "knight/b"; a type already ending in '/' gets no
    // second one.
    std::string key = Job().type;
    const std::string& equip = Def().equip;
    if (equip.empty())
        return key;
    if (key.empty())
        return equip;
    if (key.back() != '/')
        key += '/';
    return key + equip;
}

int32_t PasonEditor::HirePrice() const {
    // Example: base 1000, level 12 and emprate 1.5 give 18000.
    int32_t base = rules.variables ? rules.variables->Roster().EmpPrice() : 1000;
    double price =
        static_cast<double>(base) * static_cast<double>(p.level) * static_cast<double>(Def().emprate);
    return SaturateToInt32(price);
}

} // namespace banneret
