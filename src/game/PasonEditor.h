#pragma once
// The rules that change a person in play: creation from a definition and a job, growth, levels and
// experience, learning and forgetting skills, class change, the person side of power items, reading
// from XML, properties by name and the hire price. An editor is bound to one record and to the
// rules' tables; every operation reports failure by returning false.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/GameValue.h"
#include "game/Pason.h"

namespace banneret {

struct BattleSettings;
class GameVariables;
class ItemLookup;
class JobRegistry;
class PasonRegistry;
class XmlNode;
struct JobDef;
struct PasonDef;

// The tables the person rules read. `variables` (hire price base, monster level, the owned persons)
// and `items` (item keys for equipment read from XML) may be missing: then the hire price base is
// 1000, the monster level 1, and no equipment or owned person is found.
struct PasonRules {
    const PasonRegistry& pasons;
    const JobRegistry& jobs;
    const BattleSettings& battle;
    GameVariables* variables = nullptr;
    const ItemLookup* items = nullptr;
};

class PasonEditor {
public:
    PasonEditor(Pason& record, const PasonRules& rules) : p(record), rules(rules) {}

    // A fresh record of person `personId` in job `jobName` at `level`: parameters from the
    // definition, two levels of growth, then `level` levels up. An unregistered job stores and grows
    // with the default job.
    bool Create(int32_t personId, std::string_view jobName, int32_t level);
    // Fails when the job name is empty, the level is 0 or less, or the person is not registered.
    bool CreateByName(std::string_view personName, std::string_view jobName, int32_t level);

    // Experience for beating `defeated`, times `factor` (times 3 when `triple`); true when at least
    // one level was gained (then "levup" is played).
    bool GainExperience(const Pason& defeated, float factor, bool triple);
    // Raises level and total levels by n, grows, and learns the skills whose thresholds were passed.
    // n <= 0 succeeds without change; a person at the highest level fails.
    bool LevelUp(int32_t levels);
    // Growth for n levels, with one random factor per parameter for the whole call.
    void Grow(int32_t levels);
    // Learns a skill or changes its level by delta (down to removal); levels stop at "skilllev".
    bool LearnSkill(std::string_view name, int32_t delta);
    // Removes the skill of a slot (0 .. 7); the later slots move up.
    bool ForgetSkill(int32_t slot);
    // Changes to another job and learns its skills already due.
    bool ChangeClass(std::string_view jobName);
    // The person side of a used item: only power items (kind 4) have it. `effect` is the item's effect
    // text: "pow/<param>/<value>", "skill/<name>/<delta>" or "class/<min level>/<choice>".
    bool ApplyItem(int32_t kind, std::string_view effect);

    // A person element of an event or army: "pason", "job", "lev" (0 or less: the monster level minus
    // it), the equipment "wep", "body", "acs" and a Status child. Without "job" the owned person of
    // that name is copied. Unknown names are reported on stderr.
    bool ReadFromXml(const XmlNode& element);
    // Status: "lev", "job", "addlev", "kill" and the seven parameters, each when present.
    void ApplyStatus(const XmlNode& element);

    // "pason", "job", "name", "jobname", "level", "alllevel", "kill", "wep", "body", "acs"; any other
    // name gives the empty value.
    GameValue Property(std::string_view name) const;
    std::string TextureOf() const;
    std::string LogicOf() const;
    std::string MovementTypeOf() const;
    std::string SpriteKeyOf() const;
    // empprice x level x emprate, truncated (and saturated).
    int32_t HirePrice() const;

    const PasonDef& Def() const;
    const JobDef& Job() const;

private:
    int32_t LevelValue(int32_t lev) const;

    Pason& p;
    PasonRules rules;
};

} // namespace banneret
