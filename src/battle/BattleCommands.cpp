/*
 * Adds the battle's commands, the "battle" verb and the battle "param" values to an EventManager,
 * all bound to one BattleField. Each XML command first picks units with SelectUnits, then acts on
 * them or on their parties (PartiesOf), and returns false when nothing was acted on. The verb and
 * the param readers split their text into CommandTokens and read them through Token, so a missing
 * token reads as an empty string. Every handler captures the field by reference, so the field must
 * outlive the manager's use of these handlers.
 */
#include "battle/BattleCommands.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/BattleField.h"
#include "battle/ResultCommand.h"
#include "core/Number.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "event/EventCheck.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "game/BattleSettings.h"
#include "game/GameValue.h"
#include "game/PasonEditor.h"

namespace banneret {

namespace {

// The units an element selects: by "name" (every unit of that person name still in the battle) and
// by "id"; with both, a unit must match both.
std::vector<BattleUnit*> SelectUnits(const BattleField& field, const XmlNode& element) {
    std::vector<BattleUnit*> out;
    const std::string name = element.GetAttrString("name");
    // An empty "name" counts as no name filter, while "id" counts even when its value is 0, since
    // only its presence is tested.
    const bool byName = !name.empty();
    const bool byId = element.HasAttr("id");
    // With neither filter nothing is selected, so an element that names no one never acts on every
    // unit.
    if (!byName && !byId)
        return out;
    const int32_t id = element.GetAttrInt("id");
    for (const Ref<BattleUnit>& unit : field.Units()) {
        // Removed units are still listed by the field but must never be chosen again.
        if (unit->Removed())
            continue;
        if (byName && unit->Name() != name)
            continue;
        if (byId && unit->Id() != id)
            continue;
        out.push_back(unit.Get());
    }
    return out;
}

// The distinct parties of some units, in the order met.
std::vector<BattleParty*> PartiesOf(const std::vector<BattleUnit*>& units) {
    // A linear search keeps the first-met order; unit lists are short, so the quadratic cost is
    // small.
    std::vector<BattleParty*> out;
    for (BattleUnit* unit : units)
        if (BattleParty* party = unit->Party();
            party && std::find(out.begin(), out.end(), party) == out.end())
            out.push_back(party);
    return out;
}

class PatyCommand final : public EventCommand {
public:
    explicit PatyCommand(BattleField& f) : field(f) {}
    const char* Name() const override { return "Paty"; }
    bool Execute(const XmlNode& element, EventContext& c) override {
        (void)c;
        field.CreateArmy(element);
        return true;
    }
    // The "Member" children are persons, not commands. A member without "job" is one of the player's
    // persons, which only a party of the player's side can take.
    void Check(const XmlNode& element, EventCheck& check) const override {
        check.CheckMembers(element);
        // Parties on the player's side, marked by "user", "no" or army "user", may take members
        // without "job", so they are not checked further.
        if (element.HasAttr("user") || element.HasAttr("no") || element.GetAttrString("army") == "user")
            return;
        XmlNodeList members;
        // A failed query is not reported again here; CheckMembers above has already looked at the
        // same element.
        if (Failed(members.SelectNodes(element, "Member")))
            return;
        for (int32_t i = 0; i < members.Count(); ++i)
            if (!members.Item(i).HasAttr("job"))
                check.Report(members.Item(i),
                             "a member of a party not on the player's side needs \"job\" (one "
                             "without is taken from the player's persons)");
    }

private:
    BattleField& field;
};

class MoveCommand final : public EventCommand {
public:
    explicit MoveCommand(BattleField& f) : field(f) {}
    const char* Name() const override { return "Move"; }
    bool Execute(const XmlNode& element, EventContext& c) override {
        (void)c;
        const std::vector<BattleUnit*> units = SelectUnits(field, element);
        if (units.empty())
            return false;
        // Without "taget" the goal is the point (x, y); with "shift" it is an offset instead, so
        // x=5, y=-3 moves a unit at (10,20) to (15,17).
        glm::vec2 goal(element.GetAttrFloat("x"), element.GetAttrFloat("y"));
        const std::string taget = element.GetAttrString("taget");
        if (!taget.empty()) {
            const BattleUnit* target = field.UnitByName(taget);
            if (!target)
                return false;
            // The target's position replaces x and y, and "shift" still applies, so a shifted move
            // adds the target's position to each unit's own.
            goal = target->Position();
        }
        const bool shift = element.GetAttrInt("shift") != 0;
        for (BattleUnit* unit : units) {
            // Engaged or dead units are left alone, yet the command still returns true, because it
            // found units.
            if (unit->Mode() == Engagement::Engaged || !unit->Alive())
                continue;
            unit->Mover().MoveTo(shift ? unit->Position() + goal : goal);
            if (!unit->Mover().HasRoute())
                continue; // already there
            // Only a party's leader switches the whole party to Route; the other members just
            // walk.
            if (BattleParty* party = unit->Party(); party && party->Leader() == unit)
                party->SetEngagement(Engagement::Route);
            unit->SetState(UnitState::Move);
        }
        return true;
    }

private:
    BattleField& field;
};

class BatCommand final : public EventCommand {
public:
    explicit BatCommand(BattleField& f) : field(f) {}
    const char* Name() const override { return "Bat"; }
    bool Execute(const XmlNode& element, EventContext& c) override {
        (void)c;
        const std::vector<BattleUnit*> units = SelectUnits(field, element);
        // The attributes are tried in this order and the first non-empty one decides, so an
        // element with both "tactics" and "waza" only sets tactics.
        if (const std::string tactics = element.GetAttrString("tactics"); !tactics.empty()) {
            const std::vector<BattleParty*> parties = PartiesOf(units);
            for (BattleParty* party : parties)
                party->tactics = TacticsFromText(tactics);
            return !parties.empty();
        }
        if (const std::string waza = element.GetAttrString("waza"); !waza.empty()) {
            bool any = false;
            for (BattleUnit* unit : units) {
                const int32_t slot = unit->Person().FindSkill(waza);
                // A unit is skipped if it is dead, being hit, already using a skill, or lacks the
                // skill at level 1 or above.
                if (!unit->Alive() || unit->State() == UnitState::Dead || unit->State() == UnitState::Hit ||
                    unit->State() == UnitState::Skill || slot < 0 || unit->Person().skills[slot].level < 1)
                    continue;
                // StartSkill is called before `|| any`, so every eligible unit tries the skill
                // even after another has succeeded.
                any = unit->Attack().StartSkill(*unit, field, waza) || any;
            }
            return any;
        }
        if (const std::string brave = element.GetAttrString("brave"); !brave.empty()) {
            const float delta = element.GetAttrFloat("brave");
            // A zero or non-finite "brave" changes nothing and counts as failure.
            if (delta == 0 || !std::isfinite(delta))
                return false;
            const std::vector<BattleParty*> parties = PartiesOf(units);
            for (BattleParty* party : parties)
                party->AddBrave(delta);
            return !parties.empty();
        }
        if (const std::string escape = element.GetAttrString("escape"); !escape.empty()) {
            std::vector<BattleParty*> parties = PartiesOf(units);
            // "army" widens the set to every party of the field whose side name matches one of the
            // selected parties; "paty" keeps only the selected ones; any other value fails.
            if (escape == "army") {
                std::set<std::string> armies;
                for (BattleParty* party : parties)
                    armies.insert(party->SideName());
                parties.clear();
                for (const auto& [serial, party] : field.Parties())
                    if (armies.count(party->SideName()))
                        parties.push_back(party.Get());
            } else if (escape != "paty") {
                return false;
            }
            int32_t left = 0;
            for (BattleParty* party : parties)
                left += party->WithdrawAll(field);
            // True only when at least one unit actually withdrew.
            return left > 0;
        }
        return false;
    }

private:
    BattleField& field;
};

const std::string& Token(const CommandTokens& t, size_t i) {
    // A static empty string lets callers compare a missing token by reference without checking the
    // count first.
    static const std::string empty;
    return i < t.size() ? t[i] : empty;
}

bool BattleVerb(BattleField& field, const CommandTokens& t) {
    // Token 0 is the verb itself; the sub-command is at 1.
    const std::string& sub = Token(t, 1);
    if (sub == "blackout") {
        field.SetBlackout(true);
        return true;
    }
    if (sub == "setbord") {
        const std::string& name = Token(t, 2);
        if (name.empty())
            return false;
        // With x and y given, the height is the ground at that point plus token 5, so the board
        // sits relative to the terrain.
        if (t.size() >= 5) {
            const float x = LeadingFloat(Token(t, 3)), y = LeadingFloat(Token(t, 4));
            return field.SetBoard(name, {x, y, field.GroundHeight(x, y) + LeadingFloat(Token(t, 5))});
        }
        // Otherwise token 3 names a unit and the board goes where it stands, at its Z; failing
        // that, token 3 is read as a position.
        if (const BattleUnit* unit = field.UnitByName(Token(t, 3)))
            return field.SetBoard(name, {unit->Position().x, unit->Position().y, unit->Z()});
        return field.SetBoard(name, LeadingPosition(Token(t, 3)));
    }
    if (sub == "maxlev") {
        BattleSettings* settings = field.Tables().settings;
        const int32_t level = LeadingInt(Token(t, 2));
        // Levels below 1 and a field without settings tables are refused, and the old limit is
        // kept.
        if (!settings || level < 1)
            return false;
        settings->maxlev = level;
        return true;
    }
    return false;
}

std::string PositionText(const BattleUnit& unit) {
    char text[96];
    // Gives three decimals, separated by slashes, such as "12.500/3.000/0.250"; the buffer leaves
    // ample room for large coordinates.
    std::snprintf(text, sizeof text, "%.3f/%.3f/%.3f", unit.Position().x, unit.Position().y, unit.Z());
    return text;
}

} // namespace

void RegisterBattleEvents(EventManager& events, BattleField& field) {
    events.Register(std::make_unique<PatyCommand>(field));
    events.Register(std::make_unique<MoveCommand>(field));
    events.Register(std::make_unique<BatCommand>(field));
    RegisterResultCommand(events, field);
    events.RegisterVerb(
        "battle",
        {[&field](const CommandTokens& t, EventContext&) { return BattleVerb(field, t); }, nullptr});
    events.RegisterParamValue("selchar", [&field](const CommandTokens&, EventContext&, GameValue& out) {
        const BattleUnit* unit = field.Focus();
        if (!unit)
            return false;
        out = GameValue::Text(unit->Name());
        return true;
    });
    events.RegisterParamValue("batpos", [&field](const CommandTokens& t, EventContext&, GameValue& out) {
        const BattleUnit* unit = field.UnitByName(Token(t, 3));
        if (!unit)
            return false;
        out = GameValue::Text(PositionText(*unit));
        return true;
    });
    events.RegisterParamValue("batcount", [&field](const CommandTokens& t, EventContext&, GameValue& out) {
        const auto& sides = field.Sides();
        auto it = sides.find(Token(t, 3));
        // An unknown side reads from a default SideRecord, so "batcount" still answers for a side
        // that never fought.
        const SideRecord none;
        const SideRecord& record = it == sides.end() ? none : it->second;
        const std::string& what = Token(t, 4);
        if (what == "dead")
            out = GameValue::Integer(record.defeated);
        else if (what == "entry")
            out = GameValue::Integer(record.total);
        else if (what == "live")
            out = GameValue::Integer(record.alive);
        else
            return false;
        return true;
    });
    events.RegisterParamValue("batresult", [&field](const CommandTokens& t, EventContext&, GameValue& out) {
        // The figures of this battle; healing and bonus are the ones paid once the rewards are.
        const std::string& what = Token(t, 3);
        if (what == "medical") {
            out = GameValue::Integer(field.ResultNow().medical);
        } else if (what == "bonus") {
            out = GameValue::Integer(field.ResultNow().bonus);
        } else if (what == "time") {
            out = GameValue::Double(field.Total());
        } else if (what == "combo") {
            out = GameValue::Integer(field.BestCombo());
        } else if (what == "ko") {
            int32_t ko = 0;
            // The sum skips side records whose side is 0.
            for (const auto& [name, record] : field.Sides())
                if (record.side != 0)
                    ko += record.defeated;
            out = GameValue::Integer(ko);
        } else {
            return false;
        }
        return true;
    });
    events.RegisterParamValue("member", [&field](const CommandTokens& t, EventContext& c, GameValue& out) {
        // In battle the person comes from the first unit of that name; elsewhere from the roster.
        if (field.CurrentMode() != 1 || !c.rules)
            return false;
        const BattleUnit* unit = field.UnitByName(Token(t, 3));
        if (!unit)
            return false;
        // The person is copied, so the editor reads the copy and never touches the unit.
        Pason person = unit->Person();
        out = PasonEditor(person, *c.rules).Property(Token(t, 4));
        return true;
    });
}

} // namespace banneret
