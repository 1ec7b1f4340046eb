/*
 * Registers seven kinds of battle event elements that each build a watcher and keep it until a
 * condition is met or its work is done. Executing an element calls the kind's Init, which reads
 * the element's attributes and looks up units on the field; a null result makes the execution
 * fail, otherwise the watcher is passed to Start. From then on each Check call tests the condition
 * or moves units a step. It returns true to end the watch, usually after the element's children
 * have run through the context's event manager. Every watcher holds the field by reference and its
 * units by Ref, so the field must outlive them.
 */
#include "battle/BattleWatchers.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "battle/BattleField.h"
#include "battle/BattleParty.h"
#include "battle/BattleUnit.h"
#include "battle/Traps.h"
#include "core/Math.h"
#include "core/Number.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "data/XmlNode.h"
#include "event/EventCheck.h"
#include "event/EventCommand.h"
#include "event/EventContext.h"
#include "event/EventManager.h"
#include "game/BattleSettings.h"
#include "game/Paty.h"
#include "game/SoundSink.h"
#include "game/SystemMessageSink.h"
#include "gfx/CharaCache.h"
#include "gfx/PolyModelCache.h"
#include "logic/LogicNode.h"
#include "platform/GameClock.h"

namespace banneret {

namespace {

// Real clock time used by Act and MAct for elapsed time. Without a clock it stays 0, so no time
// passes: an Act with a time above 0 then never finishes.
double ClockNow(const EventContext& context) {
    return context.clock ? context.clock->Now() : 0.0;
}

// NaN and infinite attribute values become the fallback, so a bad number never reaches a position,
// a time or a facing.
float Finite(float v, float fallback = 0.0f) {
    return std::isfinite(v) ? v : fallback;
}

// The unit an element names: "name" (a person name) first, then "id".
BattleUnit* NamedUnit(const BattleField& field, const XmlNode& element) {
    BattleUnit* unit = nullptr;
    if (const std::string name = element.GetAttrString("name"); !name.empty())
        unit = field.UnitByName(name);
    // The id is tried only when the name is empty or names no unit; with neither found the result
    // is null and the watcher's Init fails.
    if (!unit && element.HasAttr("id"))
        unit = field.Unit(element.GetAttrInt("id"));
    return unit;
}

bool InBattle(const BattleField& field, const BattleUnit& unit) {
    // A Ref can keep a unit object alive after the field has dropped it. The pointer comparison
    // also rejects a different unit that now holds the same id.
    return !unit.Removed() && field.Unit(unit.Id()) == &unit;
}

// The unit's place with its height, for the 3D distances that Range and Tres measure.
glm::vec3 Point3(const BattleUnit& unit) {
    return {unit.Position().x, unit.Position().y, unit.Z()};
}

// The action id of the element's "action" name: -1 when it names none or no sprite has used it.
int32_t ActionOf(const BattleField& field, const XmlNode& element, const EventContext& context) {
    const std::string name = element.GetAttrString("action");
    // The field's sprite tables come first, then the context's. Callers play an action only when
    // it is above 0, so -1 here means nothing is played.
    CharaCache* charas = field.Tables().charas ? field.Tables().charas : context.charas;
    return name.empty() || !charas ? -1 : charas->Actions().Find(name);
}

void ReportNeeds(const XmlNode& element, EventCheck& check, const char* what) {
    // For example, a Timer element without a time reports "a Timer needs a "time" above 0".
    check.Report(element, std::string("a ") + element.GetName() + " needs " + what);
}

// The base of the battle's watchers: the element (its children run later) and the field.
class Watch : public EventObjectInstance {
public:
    Watch(BattleField& field, const XmlNode& element) : field(field), element(element) {}

protected:
    // With no event manager in the context the children are skipped, but the watcher still ends as
    // its Check decides.
    void RunChildren(EventContext& context) {
        if (context.events)
            context.events->ExecuteChildren(element);
    }

    BattleField& field;
    XmlNode element;
};

// The kinds share one shape: Init makes the watcher (null: Init failed), Start checks it once.
template <class W> class WatchObject final : public EventObject {
public:
    // `name` is kept as a pointer, so it must outlive the object; registration passes string
    // literals.
    WatchObject(BattleField& field, const char* name) : field(field), name(name) {}
    const char* Name() const override { return name; }
    bool Execute(const XmlNode& element, EventContext& context) override {
        // A watcher whose Init failed is never started, and Execute reports false.
        Ref<W> watch = W::Init(field, element, context);
        return watch && Start(watch, context);
    }
    void Check(const XmlNode& element, EventCheck& check) const override {
        // The element's own attributes are checked first, then its children as ordinary event
        // elements.
        W::CheckElement(element, check);
        check.CheckChildren(element);
    }

private:
    BattleField& field;
    const char* name;
};

// --- Timer ----------------------------------------------------------------------------------------

class TimerWatch final : public Watch {
public:
    using Watch::Watch;
    // mark starts at the field's total time, so the first run comes one period after the element
    // executes.
    static Ref<TimerWatch> Init(BattleField& field, const XmlNode& element, EventContext&) {
        auto w = MakeRef<TimerWatch>(field, element);
        // A period below 1 ms is 1 ms: no data value makes the timer spin.
        w->period = std::max(1.0, static_cast<double>(Finite(element.GetAttrFloat("time"))));
        // A cycle of 0 counts as one run. A negative cycle is never decremented, so that timer
        // repeats for as long as it is checked.
        w->cycle = element.GetAttrInt("cycle");
        if (w->cycle == 0)
            w->cycle = 1;
        w->mark = field.Total();
        return w;
    }
    static void CheckElement(const XmlNode& element, EventCheck& check) {
        if (!(element.GetAttrFloat("time") > 0))
            ReportNeeds(element, check, "a \"time\" above 0");
    }
    // With time 500 and cycle 3 the children run at 500, 1000 and 1500 ms of field time, and the
    // third run ends the watch.
    bool Check(EventContext& context) override {
        // At most one run per check, however far the clock went.
        if (field.Total() - mark < period)
            return false;
        // mark advances by one period rather than to now. After a 1200 ms jump with a 500 ms
        // period, one run happens now and the next check runs again at once until mark catches up.
        mark += period;
        RunChildren(context);
        if (cycle > 0)
            --cycle;
        return cycle == 0;
    }
    // Pending means runs to come: it is dropped after its last.
    const XmlNode* TimedChildren() const override { return &element; }

private:
    double period = 1;
    int32_t cycle = 1;
    double mark = 0;
};

// --- State ----------------------------------------------------------------------------------------

class StateWatch final : public Watch {
public:
    static constexpr int32_t DeadPose = static_cast<int32_t>(UnitState::Dead);
    using Watch::Watch;
    // Each condition the element gives must hold in the same check; a missing one matches
    // anything.
    static Ref<StateWatch> Init(BattleField& field, const XmlNode& element, EventContext&) {
        BattleUnit* unit = NamedUnit(field, element);
        if (!unit)
            return nullptr;
        auto w = MakeRef<StateWatch>(field, element);
        w->unit = Ref<BattleUnit>(unit);
        w->hp = Finite(element.GetAttrFloat("hp"));
        w->mp = Finite(element.GetAttrFloat("mp"));
        // A pose name that LogicPose does not know gives a negative value, which disables the pose
        // test just as a missing act does.
        w->pose = element.HasAttr("act") ? LogicPose(element.GetAttrString("act")) : -1;
        if (const std::string special = element.GetAttrString("special"); !special.empty()) {
            w->skill = special;
            // 5 is UnitState::Skill: a special watch waits for that skill while the unit is in its
            // skill state, overriding any act.
            w->pose = 5;
        }
        return w;
    }
    static void CheckElement(const XmlNode& element, EventCheck& check) {
        if (element.GetAttrString("name").empty() && !element.HasAttr("id"))
            ReportNeeds(element, check, "a unit (\"name\" or \"id\")");
        if (element.HasAttr("act") && LogicPose(element.GetAttrString("act")) < 0)
            check.Report(element, "\"" + element.GetAttrString("act") + "\" is not a pose");
    }
    bool Check(EventContext& context) override {
        // This also ends the watch when the unit was withdrawn rather than killed.
        if (!InBattle(field, *unit)) {
            // A unit that fell and was taken off the field between two checks (a short fall on a
            // fast step) was dead all the same: a watch for its fall runs; one for anything else ends.
            if (pose == DeadPose && skill.empty() && unit->Current().hp <= 0)
                RunChildren(context);
            return true;
        }
        if (pose >= 0 && pose != static_cast<int32_t>(unit->State()))
            return false;
        if (!skill.empty() && skill != unit->Attack().SkillInUse())
            return false;
        // hp and mp are percentages of the maximum, and 0 turns the test off. For example, hp 30
        // on a unit with 200 maximum hp passes once current hp is 60 or less.
        if (hp != 0 && unit->Current().hp > hp * 0.01f * unit->Max().hp)
            return false;
        if (mp != 0 && unit->Current().mp > mp * 0.01f * unit->Max().mp)
            return false;
        RunChildren(context);
        return true;
    }

private:
    Ref<BattleUnit> unit;
    float hp = 0, mp = 0;
    int32_t pose = -1;
    std::string skill;
};

// --- Act ------------------------------------------------------------------------------------------

class ActWatch final : public Watch {
public:
    using Watch::Watch;
    static Ref<ActWatch> Init(BattleField& field, const XmlNode& element, EventContext& context) {
        BattleUnit* unit = NamedUnit(field, element);
        if (!unit)
            return nullptr;
        auto w = MakeRef<ActWatch>(field, element);
        w->unit = Ref<BattleUnit>(unit);
        // Without a move the goal is the current place, so the unit only turns and plays its
        // action for the time given.
        w->goal = unit->Position();
        float facing = unit->Facing();
        // Facing is decided in this order, each later source replacing the earlier: the move's
        // direction, then "angle", then the unit named by "look". A move that does not parse fails
        // Init.
        if (const std::string move = element.GetAttrString("move"); !move.empty()) {
            glm::vec3 at;
            if (!ParsePosition(move, at))
                return nullptr;
            w->goal = {at.x, at.y};
            const glm::vec2 d = w->goal - unit->Position();
            facing = DirectionToFacing(d.x, d.y, facing);
        }
        if (element.HasAttr("angle"))
            facing = Finite(element.GetAttrFloat("angle"), facing);
        if (const std::string look = element.GetAttrString("look"); !look.empty())
            if (const BattleUnit* other = field.UnitByName(look)) {
                const glm::vec2 d = other->Position() - unit->Position();
                facing = DirectionToFacing(d.x, d.y, facing);
            }
        // The facing is applied at once, before any time passes.
        unit->SetFacing(facing);
        w->time = std::max(0.0f, Finite(element.GetAttrFloat("time")));
        w->action = ActionOf(field, element, context);
        w->start = Finite(element.GetAttrFloat("start"));
        if (w->action > 0)
            unit->PlayAction(w->action, w->start);
        w->last = ClockNow(context);
        return w;
    }
    static void CheckElement(const XmlNode& element, EventCheck& check) {
        if (element.GetAttrString("name").empty() && !element.HasAttr("id"))
            ReportNeeds(element, check, "a unit (\"name\" or \"id\")");
    }
    // Each check moves the unit the share step/left of the distance still to go. For example, with
    // time 1000, progress 400 and 200 ms elapsed, left is 600 and the unit covers a third of the
    // remaining way. It lands exactly on the goal once the step reaches what is left.
    bool Check(EventContext& context) override {
        const double now = ClockNow(context);
        const float e = static_cast<float>(std::max(0.0, now - last));
        const float left = time - progress;
        const float step = std::min(e, left);
        // The unit keeps moving even when it has left the battle, until the time is used up.
        if (unit->Position() != goal) {
            if (left <= 0 || step >= left)
                unit->SetPosition(field, goal);
            else if (step > 0)
                unit->SetPosition(field, unit->Position() + (goal - unit->Position()) * (step / left));
        }
        // progress is capped at time, so the played action never runs past start + time.
        progress = std::min(time, progress + e);
        if (action > 0)
            unit->PlayAction(action, start + progress);
        if (progress >= time) {
            RunChildren(context);
            return true;
        }
        // last is updated only while the watch goes on; a finished watcher is dropped.
        last = now;
        return false;
    }

private:
    Ref<BattleUnit> unit;
    glm::vec2 goal{0, 0};
    float time = 0;
    float progress = 0;
    int32_t action = -1;
    float start = 0;
    double last = 0;
};

// --- MAct -----------------------------------------------------------------------------------------

class MActWatch final : public Watch {
public:
    using Watch::Watch;
    // Every unit on the field with this person name that is not removed joins. Without any such
    // unit Init fails.
    static Ref<MActWatch> Init(BattleField& field, const XmlNode& element, EventContext& context) {
        const std::string name = element.GetAttrString("name");
        auto w = MakeRef<MActWatch>(field, element);
        const float delay = Finite(element.GetAttrFloat("delay"));
        for (const Ref<BattleUnit>& unit : field.Units())
            if (!unit->Removed() && unit->Name() == name)
                w->members.push_back(
                    {unit, delay > 0 ? -static_cast<float>(Rand()) * delay / 32767.0f : 0.0f});
        if (w->members.empty())
            return nullptr;
        w->time = Finite(element.GetAttrFloat("time"));
        glm::vec2 move{Finite(element.GetAttrFloat("x")), Finite(element.GetAttrFloat("y"))};
        const BattleUnit* look = nullptr;
        if (const std::string l = element.GetAttrString("look"); !l.empty())
            look = field.UnitByName(l);
        for (Member& m : w->members) {
            float facing = m.unit->Facing();
            if (look) {
                const glm::vec2 d = look->Position() - m.unit->Position();
                facing = DirectionToFacing(d.x, d.y, facing);
            } else if (element.HasAttr("angle")) {
                facing = Finite(element.GetAttrFloat("angle"), facing);
            } else if (move.x != 0 && move.y != 0) {
                facing = DirectionToFacing(move.x, move.y, facing);
            }
            m.unit->SetFacing(facing);
        }
        // The units are moved only when both x and y are nonzero.
        w->moves = move.x != 0 && move.y != 0;
        // speed is the distance per ms when a time is given. For example, x 100, y 50 and time
        // 1000 give (0.1, 0.05) per ms; with no time the whole move is applied at each moving
        // step.
        w->speed = w->time > 0 ? move / w->time : move;
        w->action = ActionOf(field, element, context);
        w->start = Finite(element.GetAttrFloat("start"));
        w->last = ClockNow(context);
        return w;
    }
    static void CheckElement(const XmlNode& element, EventCheck& check) {
        if (element.GetAttrString("name").empty())
            ReportNeeds(element, check, "the \"name\" of the units it moves");
    }
    // Each member keeps its own clock t. The watch ends, running its children, in the first check
    // where no member is both in battle and short of the time.
    bool Check(EventContext& context) override {
        const double now = ClockNow(context);
        const float e = static_cast<float>(std::max(0.0, now - last));
        bool progressed = false;
        for (Member& m : members) {
            // A member with t at or past the time is done and is skipped. With a time of 0 that
            // holds from the start for members without a delay.
            if (!InBattle(field, *m.unit) || m.t >= time)
                continue;
            progressed = true;
            const float before = m.t;
            m.t += e;
            if (m.t < 0)
                continue;
            // A unit that starts within this check moves only for the part after its start.
            float step = before < 0 ? m.t : e;
            // The overshoot past the time is taken off the step, so each unit covers exactly speed
            // × time in all.
            if (m.t > time) {
                step -= m.t - time;
                m.t = time;
            }
            if (moves)
                m.unit->SetPosition(field, m.unit->Position() + (time > 0 ? speed * step : speed));
            if (action > 0)
                m.unit->PlayAction(action, m.t + start);
        }
        if (!progressed) {
            RunChildren(context);
            return true;
        }
        last = now;
        return false;
    }

private:
    struct Member {
        Ref<BattleUnit> unit;
        float t = 0;
    };
    std::vector<Member> members;
    float time = 0;
    glm::vec2 speed{0, 0};
    bool moves = false;
    int32_t action = -1;
    float start = 0;
    double last = 0;
};

// --- Count ----------------------------------------------------------------------------------------

class CountWatch final : public Watch {
public:
    using Watch::Watch;
    // The children run once every test the element gives has fallen to count or below. A negative
    // count never passes, and an element giving neither test passes at once.
    static Ref<CountWatch> Init(BattleField& field, const XmlNode& element, EventContext&) {
        auto w = MakeRef<CountWatch>(field, element);
        w->army = element.GetAttrString("name");
        w->count = element.GetAttrInt("count");
        if (element.HasAttr("leader"))
            w->side = static_cast<int32_t>(SideFromName(element.GetAttrString("leader")));
        return w;
    }
    static void CheckElement(const XmlNode& element, EventCheck& check) {
        if (element.GetAttrString("name").empty() && !element.HasAttr("leader"))
            ReportNeeds(element, check, "an army \"name\" or a \"leader\" side");
    }
    bool Check(EventContext& context) override {
        // Counts the parties of that side whose leader is still alive.
        if (side >= 0) {
            int32_t standing = 0;
            for (const auto& [serial, party] : field.Parties())
                if (party->Side() == side && party->Leader() && party->Leader()->Alive())
                    ++standing;
            if (standing > count)
                return false;
        }
        if (!army.empty()) {
            // An army name that the field's sides do not list counts as none left standing.
            auto it = field.Sides().find(army);
            if (it != field.Sides().end() && it->second.alive > count)
                return false;
        }
        RunChildren(context);
        return true;
    }

private:
    std::string army;
    int32_t count = 0;
    int32_t side = -1;
};

// --- Range ----------------------------------------------------------------------------------------

class RangeWatch final : public Watch {
public:
    using Watch::Watch;
    static Ref<RangeWatch> Init(BattleField& field, const XmlNode& element, EventContext&) {
        auto w = MakeRef<RangeWatch>(field, element);
        w->length = std::max(0.0f, Finite(element.GetAttrFloat("length")));
        // Naming a unit that cannot be found fails Init, rather than falling back to watching only
        // a point.
        const bool namesUnit = !element.GetAttrString("name").empty() || element.HasAttr("id");
        if (BattleUnit* unit = NamedUnit(field, element))
            w->unit = Ref<BattleUnit>(unit);
        else if (namesUnit)
            return nullptr;
        // The second unit is looked up by name only and needs a first unit to measure from;
        // without either, Init fails.
        if (const std::string taget = element.GetAttrString("taget"); !taget.empty()) {
            BattleUnit* other = field.UnitByName(taget);
            if (!other || !w->unit)
                return nullptr;
            w->target = Ref<BattleUnit>(other);
        }
        if (const std::string pos = element.GetAttrString("pos"); !pos.empty()) {
            if (!ParsePosition(pos, w->point))
                return nullptr;
            w->hasPoint = true;
        }
        // A watcher needs something to measure from: a unit or a point.
        if (!w->unit && !w->hasPoint)
            return nullptr;
        w->count = element.GetAttrInt("count");
        return w;
    }
    static void CheckElement(const XmlNode& element, EventCheck& check) {
        if (element.GetAttrString("name").empty() && !element.HasAttr("id") &&
            element.GetAttrString("pos").empty())
            ReportNeeds(element, check, "a unit (\"name\" or \"id\") or a \"pos\"");
        glm::vec3 p;
        if (const std::string pos = element.GetAttrString("pos"); !pos.empty() && !ParsePosition(pos, p))
            check.Report(element, "\"" + pos + "\" is not a position (x/y/z)");
    }
    bool Check(EventContext& context) override {
        // The watch ends without running its children when the watched unit or its second unit has
        // fallen. Every distance test must pass in the same check.
        if (unit) {
            if (unit->Current().hp <= 0)
                return true;
            if (target) {
                if (target->Current().hp <= 0)
                    return true;
                if (glm::length(Point3(*target) - Point3(*unit)) > length)
                    return false;
            }
            if (hasPoint && glm::length(point - Point3(*unit)) > length)
                return false;
        }
        // With a count, at least that many units must stand within length of the unit, or of the
        // point when no unit is named.
        if (count > 0) {
            const glm::vec3 centre = unit ? Point3(*unit) : point;
            // The mask has one bit per side, 0 to 2, and the unit's own side is cleared. For
            // example, a unit on side 1 gives 0x7 & ~0x2 = 0x5, which counts sides 0 and 2.
            // Without a unit only side 0 is counted.
            const uint32_t sides = unit ? 0x7u & ~(1u << std::clamp(unit->Side(), 0, 2)) : 0x1u;
            std::vector<BattleUnit*> near;
            field.UnitsWithin({centre.x, centre.y}, length, sides, near);
            // The field's query works on the flat plane, and this narrows it to units within the
            // 3D distance.
            const auto within = std::count_if(near.begin(), near.end(), [&](const BattleUnit* u) {
                return glm::length(Point3(*u) - centre) <= length;
            });
            if (within < count)
                return false;
        }
        RunChildren(context);
        return true;
    }

private:
    Ref<BattleUnit> unit;
    Ref<BattleUnit> target;
    glm::vec3 point{0, 0, 0};
    bool hasPoint = false;
    float length = 0;
    int32_t count = 0;
};

// --- Tres -----------------------------------------------------------------------------------------

class TresWatch final : public Watch {
public:
    using Watch::Watch;
    static Ref<TresWatch> Init(BattleField& field, const XmlNode& element, EventContext& context) {
        glm::vec3 at;
        if (!ParsePosition(element.GetAttrString("pos"), at))
            return nullptr;
        auto w = MakeRef<TresWatch>(field, element);
        // The "pos" z is an offset above the ground height at that place.
        w->point = {at.x, at.y, field.GroundHeight(at.x, at.y) + at.z};
        // The trigger radius is the formation setting unless the model has a radius of its own.
        w->radius = field.Settings().formation;
        if (const std::string poly = element.GetAttrString("poly"); !poly.empty() && context.models)
            if (Ref<PolyModel> model = context.models->Get(poly)) {
                w->placed =
                    field.BattleLand().AddObject(model, w->point, 1.0f, Finite(element.GetAttrFloat("dir")));
                if (model->Radius() > 0)
                    w->radius = model->Radius();
            }
        w->per = element.GetAttrInt("per");
        w->traps = element.GetAttrString("traps");
        w->mons = element.GetAttrString("mons");
        return w;
    }
    static void CheckElement(const XmlNode& element, EventCheck& check) {
        glm::vec3 p;
        if (!ParsePosition(element.GetAttrString("pos"), p))
            ReportNeeds(element, check, "a \"pos\" (x/y/z)");
    }
    // Units of every side can set it off: the nearest living unit to the point, once it is within
    // the radius.
    bool Check(EventContext& context) override {
        BattleUnit* nearest = nullptr;
        float best = INFINITY;
        for (const Ref<BattleUnit>& u : field.Units()) {
            if (!u->Alive())
                continue;
            const float d = glm::length(Point3(*u) - point);
            if (d < best) {
                best = d;
                nearest = u.Get();
            }
        }
        if (!nearest || best > radius)
            return false;
        // The placed model is taken off the land as soon as it is triggered.
        if (placed) {
            field.BattleLand().RemoveObject(placed.Get());
            placed = nullptr;
        }
        // per is a percentage: with per 30, 30 of the 100 values of Rand() % 100 spring the trap
        // on that unit. Otherwise the children run instead, so exactly one of the two happens.
        if (Rand() % 100 < per) {
            SpringTrap(field, *nearest, traps, mons);
        } else {
            RunChildren(context);
        }
        return true;
    }

private:
    glm::vec3 point{0, 0, 0};
    float radius = 48;
    Ref<PlacedObject> placed;
    int32_t per = 0;
    std::string traps;
    std::string mons;
};

} // namespace

// The names given here are the element names the event manager matches, and each kind is bound to
// this field.
void RegisterBattleWatchers(EventManager& events, BattleField& field) {
    events.RegisterObject(std::make_unique<WatchObject<TimerWatch>>(field, "Timer"));
    events.RegisterObject(std::make_unique<WatchObject<StateWatch>>(field, "State"));
    events.RegisterObject(std::make_unique<WatchObject<ActWatch>>(field, "Act"));
    events.RegisterObject(std::make_unique<WatchObject<MActWatch>>(field, "MAct"));
    events.RegisterObject(std::make_unique<WatchObject<CountWatch>>(field, "Count"));
    events.RegisterObject(std::make_unique<WatchObject<RangeWatch>>(field, "Range"));
    events.RegisterObject(std::make_unique<WatchObject<TresWatch>>(field, "Tres"));
}

} // namespace banneret
