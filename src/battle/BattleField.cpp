/*
 * Runs the battle field as a game mode: it owns the land, a unit list kept in descending y order,
 * a spatial grid over the units, parties keyed by serial, side records and the reward. Update
 * passes the clock time to AdvanceTo, which runs zero or more fixed Steps; each Step updates a
 * snapshot of the units, drops finished ones and updates the effects, and afterwards empty parties
 * are erased. Armies come in through CreateArmy, which builds parties with BuildParty from roster
 * entries or XML members and registers them, while units join the list and grid through
 * InsertUnit. Mouse and KeyDown select units, toggle move orders and zoom the device, and Reset
 * clears all battle state between battles.
 */
#include "battle/BattleField.h"

#include <algorithm>
#include <cmath>

#include "battle/PlainParts.h"
#include "battle/UnitMoverImpl.h"
#include "core/JsonWriter.h"
#include "core/Number.h"
#include "core/Random.h"
#include "data/XmlNodeList.h"
#include "event/EventManager.h"
#include "game/BattleSettings.h"
#include "game/FormationTable.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/PasonEditor.h"
#include "game/Paty.h"
#include "game/ResolvingNode.h"
#include "game/SlotPicker.h"
#include "gfx/CharaCache.h"
#include "gfx/CharaSet.h"
#include "platform/GameClock.h"
#include "platform/InputState.h"
#include "ui/GameWindowManager.h"
#include "ui/StatusWindow.h"

namespace banneret {

namespace {

// Fallback for Settings() when neither a settings table nor rules are connected; being static, the
// returned reference stays valid.
const BattleSettings DefaultSettings{};

} // namespace

// Matches case-sensitively and in full, so "Attack", "attack " and an empty string all fall
// through to 0.
int32_t TacticsFromText(std::string_view text) {
    if (text == "attack")
        return 1;
    if (text == "flying")
        return 2;
    if (text == "help")
        return 3;
    if (text == "walking")
        return -1;
    return 0;
}

float WheelScale(float current, bool up, const BattleSettings& s) {
    // A non-positive or non-finite zoom counts as 1, so the reciprocal never divides by zero.
    const float inverse = current > 0 && std::isfinite(current) ? 1.0f / current : 1.0f;
    const float step = (s.maxscale - s.minscale) * 0.2f;
    // std::clamp needs minscale not above maxscale. Example: minscale 0.5, maxscale 2.5, current
    // 0.5 gives inverse 2 and step 0.4, so up gives 2.4 and down 1.6; from current 0.4, up would
    // give 2.9 and is clamped to 2.5.
    return std::clamp(inverse + (up ? step : -step), s.minscale, s.maxscale);
}

float LandGround::HeightAt(float x, float y) const {
    return land.HeightAt(x, y);
}

bool LandGround::IsFree(float x, float y) const {
    // An empty land, or one without a positive cell size, has no walkable map to consult, so every
    // point counts as free.
    if (land.Empty() || land.Attributes().cellSize <= 0)
        return true;
    return land.IsFree({x, y, land.HeightAt(x, y)}, 0.0f, 0.0f);
}

// The ground starts as the battle's own land and the effects as a do-nothing layer, so effects is
// never null; the grid is sized to the default extent.
BattleField::BattleField() : ground(&landGround), effects(std::make_unique<NoEffects>()) {
    grid.Reset(extent[0], extent[1], extent[2], extent[3], CellSize);
}

BattleField::~BattleField() {
    // Reset dissolves the parties and detaches every unit from its party and target before the
    // members are destroyed.
    Reset();
}

void BattleField::Connect(const BattleTables& t) {
    // Copies the table pointers, not what they point to, and hands the sprite cache and bar planes
    // to the painter; call it again when any of them changes.
    tables = t;
    painter.SetCache(t.charas);
    painter.SetBarPlanes(t.systemPlanes);
}

const BattleSettings& BattleField::Settings() const {
    // Priority: the explicit writable settings, then the rules' battle block, then the static
    // defaults.
    if (tables.settings)
        return *tables.settings;
    return tables.rules ? tables.rules->battle : DefaultSettings;
}

void BattleField::SetSeams(BattleSeams s) {
    seams = std::move(s);
    // A missing factory, or one that returns null, falls back to NoEffects, because Reset, Render
    // and Step dereference effects without checking it.
    effects = seams.effects ? seams.effects() : nullptr;
    if (!effects)
        effects = std::make_unique<NoEffects>();
}

void BattleField::SetGround(const BattleGround* g) {
    ground = g;
}

float BattleField::GroundHeight(float x, float y) const {
    // A null ground is flat at height 0.
    return ground ? ground->HeightAt(x, y) : 0.0f;
}

const RouteMap& BattleField::Routes() const {
    // Resyncs on every call (routes is mutable so const callers can do this); passing null while
    // another ground is set keeps routes away from a land the units are not standing on.
    routes.Sync(ground == &landGround ? &land : nullptr);
    return routes;
}

void BattleField::SetExtent(float x0, float y0, float x1, float y1) {
    extent[0] = x0;
    extent[1] = y0;
    extent[2] = x1;
    extent[3] = y1;
    grid.Reset(x0, y0, x1, y1, CellSize);
    // Rebuilding the grid empties it, so every current unit is inserted again; without this loop,
    // units would drop out of every neighbour search.
    for (const Ref<BattleUnit>& unit : units)
        grid.Insert(unit->GridEntry());
}

std::unique_ptr<UnitMover> BattleField::MakeMover() {
    std::unique_ptr<UnitMover> m = seams.mover ? seams.mover() : nullptr;
    // With no factory or a null product, movement falls back to a StraightMover.
    return m ? std::move(m) : std::make_unique<StraightMover>();
}

std::unique_ptr<AttackController> BattleField::MakeAttack() {
    std::unique_ptr<AttackController> a = seams.attack ? seams.attack() : nullptr;
    // The same fallback as the mover: PlainAttack when the seam gives nothing.
    return a ? std::move(a) : std::make_unique<PlainAttack>();
}

std::unique_ptr<UnitLogic> BattleField::MakeLogic(BattleUnit& unit) {
    // Unlike the mover and attack there is no default, so this returns null when no logic maker is
    // set or the maker returns null.
    return seams.logic ? seams.logic(unit) : nullptr;
}

void BattleField::Enter(int32_t mode) {
    current = mode;
    // Forgetting the last step time makes the first AdvanceTo count from that moment, so no steps
    // run for time spent in another mode.
    lastStep = -1;
}

void BattleField::Leave() {
    // Order matters: persons are written back before Reset clears userUnits, or the roster would
    // lose this battle's changes.
    WriteBackPersons();
    current = -1;
    Reset();
}

void BattleField::WriteBackPersons() {
    GameVariables* variables = tables.rules ? tables.rules->variables : nullptr;
    // Without rules or game variables, nothing is written back.
    if (variables)
        for (const Ref<BattleUnit>& unit : userUnits)
            variables->Roster().UpdatePerson(unit->Person());
}

void BattleField::Reset() {
    effects->Clear();
    // Parties are dissolved and units detached before the containers are cleared, so no cleared
    // unit still points at a party or target.
    for (auto& [serial, party] : parties)
        party->Dissolve();
    for (const Ref<BattleUnit>& unit : units) {
        unit->DetachParty();
        unit->ClearTarget();
    }
    parties.clear();
    units.clear();
    userUnits.clear();
    grid.Clear();
    sides.clear();
    boards.clear();
    bodies.clear(); // sprites may have changed between battles
    focus = nullptr;
    followed = nullptr;
    total = 0;
    steps = 0;
    lags = 0;
    lastStep = -1;
    speed = false;
    moveOrders.SwitchOff(*this);
    // Only the hold taken by ToggleStop is returned; holds taken by others through HoldPause stay
    // counted, because pause itself is not zeroed.
    if (stopHeld)
        ReleasePause();
    stopHeld = false;
    blackout = false;
    maxRadius = 1;
    bestCombo = 0;
    reward.Reset();
    partyCounter = 0;
    unitCounter = 0;
}

int32_t BattleField::MonsterLevel() const {
    const GameVariables* variables = tables.rules ? tables.rules->variables : nullptr;
    return variables ? variables->MonsterLevel() : 1;
}

void BattleField::SetReward(const XmlNode& element) {
    reward.Set(element, tables.items);
}

bool BattleField::PayReward() {
    GameVariables* variables = tables.rules ? tables.rules->variables : nullptr;
    // Short-circuits: without variables nothing is paid and false is returned; otherwise the
    // reward's own Pay decides.
    return variables && reward.Pay(*variables, sides, bestCombo, total);
}

Result BattleField::Render(InputState& input) {
    (void)input;
    // Without a device from Init nothing can be drawn; S_FALSE reports this without failing.
    if (!device)
        return S_FALSE;
    // Every layer is drawn even when an earlier one fails, so one broken layer does not blank the
    // others.
    const Result r = land.Render(*device);
    const Result o = land.RenderObjects(*device);
    const Result u = painter.Draw(*device, units);
    if (tables.systemPlanes)
        moveOrders.Draw(*device, *this, *tables.systemPlanes, tables.clock ? tables.clock->Now() : total);
    const Result e = effects->Draw(*device);
    // Reports the first failure in draw order (land, objects, units, effects); with none it
    // returns the units' result, so an S_FALSE from the painter passes through.
    return Failed(r) ? r : Failed(o) ? o : Failed(u) ? u : Failed(e) ? e : u;
}

bool BattleField::Mouse(InputState& input) {
    // Move orders see every event first, even without a device, and consume it when they act.
    if (moveOrders.Mouse(*this, input, tables.clock ? tables.clock->Now() : total))
        return true;
    if (!device)
        return false;
    if (input.kind == InputKind::RightPress && current == 1)
        ShowStatusAt(glm::vec2(input.pick[0], input.pick[1])); // the land still takes the press (a drag)
    if (input.kind == InputKind::Move && input.captured)
        followed = nullptr; // the player drags the view: the camera is theirs again
    // The land gets the event before unit picking, so a left press it consumes never selects a
    // unit.
    if (land.HandleMouse(*device, input))
        return true;
    // Returns true only when a player unit lies under the point; a press on empty ground falls
    // through as unhandled.
    if (input.kind == InputKind::LeftPress && current == 1) {
        BattleUnit* unit = UserUnitNear(glm::vec2(input.pick[0], input.pick[1]));
        if (unit)
            Select(unit);
        return unit != nullptr;
    }
    if (input.kind != InputKind::WheelForward && input.kind != InputKind::WheelBackward)
        return false;
    // The device's current zoom goes through WheelScale; a forward notch moves the scale up.
    device->ZoomTo(WheelScale(device->Zoom(), input.kind == InputKind::WheelForward, Settings()), 0);
    return true;
}

bool BattleField::KeyDown(int32_t key, bool repeat) {
    // Only a fresh M press in battle mode counts; auto-repeat is ignored so holding the key does
    // not flip the mode back and forth.
    if (key != 'M' || repeat || current != 1)
        return false;
    ToggleMoveOrder();
    return true;
}

void BattleField::Update() {
    // Without a clock no steps run here, but the camera still follows its unit.
    if (tables.clock)
        AdvanceTo(tables.clock->Now());
    MoveCameraWithFollowed();
}

Ref<Speaker> BattleField::Follow(const std::string& name, int32_t id, bool hasId) {
    // The same lookup as FindSpeaker: a non-empty name is tried first, and the id only when no
    // unit of that name remains in the battle.
    BattleUnit* unit = name.empty() ? nullptr : UnitByName(name);
    if (!unit && hasId)
        unit = Unit(id);
    // A unit that is not found clears any earlier follow.
    followed = Ref<BattleUnit>(unit);
    // Recording the start point makes the first camera move a delta from here rather than from a
    // stale point.
    if (unit)
        followedAt = unit->FocusPoint();
    return Ref<Speaker>(unit);
}

void BattleField::MoveCameraWithFollowed() {
    if (!followed)
        return;
    if (followed->Removed()) {
        followed = nullptr; // it left the battle
        return;
    }
    const glm::vec3 p = followed->FocusPoint();
    // By the way it went, so a camera move under way (the one that brought the camera here) ends on
    // the unit.
    if (device && p != followedAt)
        device->MoveTarget(p.x - followedAt.x, p.y - followedAt.y, p.z - followedAt.z);
    // Stored even without a device, so a device given later does not see one large jump.
    followedAt = p;
}

void BattleField::AdvanceTo(double now) {
    // A NaN or infinite time is ignored, leaving lastStep unchanged.
    if (!std::isfinite(now))
        return;
    if (lastStep < 0 || now < lastStep)
        lastStep = now;
    // With speed on, a step comes every 5 ms of real time but Step still adds 20 ms of battle
    // time, so the battle runs four times as fast.
    const double stepLen = speed ? FastStepMs : StepMs;
    double elapsed = now - lastStep;
    // A gap over 500 ms is not caught up: exactly one step runs and the lag count grows. Example:
    // normal speed and a gap of 1200 ms set lastStep to now - 20, one step runs, and lastStep ends
    // at now.
    if (elapsed > LagMs) {
        lastStep = now - stepLen;
        elapsed = stepLen;
        ++lags;
    }
    // Example: normal speed and elapsed 47 ms run two steps, lastStep moves on 40 ms, and 7 ms
    // carry over to the next frame.
    while (elapsed >= stepLen) {
        elapsed -= stepLen;
        lastStep += stepLen;
        // While paused, time still passes and event objects still tick; only the battle step is
        // skipped.
        if (pause == 0)
            Step();
        if (tables.events)
            tables.events->TickObjects();
    }
    // Parties with nobody alive and nobody left in the list go.
    for (auto it = parties.begin(); it != parties.end();) {
        BattleParty& party = *it->second;
        const bool inList = std::any_of(party.Members().begin(), party.Members().end(),
                                        [](const Ref<BattleUnit>& u) { return !u->Removed(); });
        if (party.AliveCount() == 0 && !inList) {
            // Held in a local ref so the party outlives its erasure from the map while it
            // dissolves.
            Ref<BattleParty> gone = it->second;
            it = parties.erase(it);
            gone->Dissolve();
        } else {
            ++it;
        }
    }
}

void BattleField::Step() {
    // Battle time always grows by 20 ms per step, whatever the speed flag.
    total += StepMs;
    ++steps;
    // Over a snapshot: a handler may add units (or drop the whole battle).
    const std::vector<Ref<BattleUnit>> snapshot = units;
    for (const Ref<BattleUnit>& unit : snapshot)
        unit->Update(*this);
    // Removal comes after every unit has updated, so a unit downed by one later in the list leaves
    // in the same step.
    RemoveFinished();
    effects->Update(*this);
}

void BattleField::RemoveFinished() {
    bool changed = false;
    for (auto it = units.begin(); it != units.end();) {
        BattleUnit& unit = **it;
        BattleParty* party = unit.Party();
        // A fallen leader stays while its party fights on: it still drives the engagement.
        const bool keep = !unit.Removed() || (party && party->Leader() == &unit && party->AliveCount() > 0);
        if (keep) {
            ++it;
            continue;
        }
        // Before erasing, the unit's grid entry, target, focus and any move order on it are
        // released, so nothing keeps pointing at a unit that has left the list.
        grid.Remove(unit.GridEntry());
        unit.ClearTarget();
        if (focus.Get() == &unit)
            focus = nullptr;
        if (moveOrders.Ordered() == &unit)
            moveOrders.SwitchOff(*this);
        it = units.erase(it);
        changed = true;
    }
    if (changed)
        Renumber();
}

void BattleField::Renumber() {
    // Stores each unit's list index in its grid entry; this must rerun after any insert or erase,
    // because indices shift.
    for (size_t i = 0; i < units.size(); ++i)
        units[i]->GridEntry().order = static_cast<int32_t>(i);
}

void BattleField::InsertUnit(const Ref<BattleUnit>& unit) {
    const float y = unit->Position().y;
    // Finds the first unit whose y is not greater. Example: with ys 300, 200, 100, a new unit at
    // 200 goes before the existing 200, giving 300, 200 (new), 200, 100.
    auto at = std::find_if(units.begin(), units.end(),
                           [&](const Ref<BattleUnit>& u) { return !(u->Position().y > y); });
    units.insert(at, unit);
    // userUnits only grows until Reset, so units already gone from the list still have their
    // persons written back.
    if (unit->IsUser())
        userUnits.push_back(unit);
    maxRadius = std::max(maxRadius, unit->Radius());
    // Renumbering before the grid insert means the new entry already holds its index.
    Renumber();
    grid.Insert(unit->GridEntry());
}

void BattleField::UnitMoved(BattleUnit& unit) {
    // maxRadius only grows; a unit shrinking never lowers it.
    maxRadius = std::max(maxRadius, unit.Radius());
    grid.Moved(unit.GridEntry());
}

SideRecord& BattleField::Side(std::string_view name) {
    auto it = sides.find(name);
    // The record is created on first use; the std::less<> map allows lookup by string_view without
    // building a string.
    if (it == sides.end()) {
        SideRecord record;
        record.name = std::string(name);
        record.side = static_cast<int32_t>(SideFromName(name));
        it = sides.emplace(record.name, record).first;
    }
    return it->second;
}

BattleParty* BattleField::Party(int32_t serial) const {
    auto it = parties.find(serial);
    return it == parties.end() ? nullptr : it->second.Get();
}

BattleUnit* BattleField::Unit(int32_t id) const {
    // A linear search over the list; removed units still in it, such as a fallen leader kept by
    // RemoveFinished, are found too.
    for (const Ref<BattleUnit>& unit : units)
        if (unit->Id() == id)
            return unit.Get();
    return nullptr;
}

BattleUnit* BattleField::UnitByName(std::string_view name) const {
    for (const Ref<BattleUnit>& unit : units)
        if (!unit->Removed() && unit->Name() == name)
            return unit.Get();
    return nullptr;
}

int32_t BattleField::AliveCount(int32_t serial) const {
    const BattleParty* party = Party(serial);
    return party ? party->AliveCount() : 0;
}

int32_t BattleField::WithdrawSide(int32_t side) {
    int32_t count = 0;
    for (auto& [serial, party] : parties)
        if (party->Side() == side && party->AliveCount() > 0) {
            party->WithdrawAll(*this);
            ++count;
        }
    return count;
}

glm::vec2 BattleField::RandomPoint(int32_t side, float radius) {
    const RouteMap& map = Routes();
    // Samples within the route map's rectangle when it has a land source, else within the grid
    // extent.
    const glm::vec4 rect = map.Source() ? map.Rect() : glm::vec4(extent[0], extent[1], extent[2], extent[3]);
    // A NaN, infinite or negative radius becomes 0, so the margin d never turns the sampling range
    // inside out.
    const float d = std::isfinite(radius) ? std::max(radius, 0.0f) : 0.0f;
    const float batin = Settings().batin;
    // The mask of the sides other than `side`, clamped to 0..2; for example, side 1 gives 0x7 &
    // ~0x2 = 0x5.
    const uint32_t others = 0x7u & ~(1u << std::clamp(side, 0, 2));
    std::vector<GridItem*> near;
    // Each try picks a point d inside every edge, skips it if the route map says it is not free,
    // then keeps it only when no living unit of another side is within batin.
    for (int32_t tries = 0; tries < 511; ++tries) {
        // A Rand() of 0 gives rect.x + d and one of 32767 gives rect.z - d.
        const float x = rect.x + d + static_cast<float>(Rand()) * (rect.z - rect.x - 2 * d) / 32767.0f;
        const float y = rect.y + d + static_cast<float>(Rand()) * (rect.w - rect.y - 2 * d) / 32767.0f;
        if (!map.IsFree({x, y}, d, 48.0f))
            continue;
        grid.Within(
            {x, y}, batin, others, [](const GridItem& item) { return UnitOf(item).Alive(); }, near);
        if (near.empty())
            return {x, y};
    }
    // If every try fails, the rectangle's centre is used, even when blocked or occupied.
    return {(rect.x + rect.z) * 0.5f, (rect.y + rect.w) * 0.5f};
}

BattleUnit* BattleField::NearestEnemy(const BattleUnit& unit, float maxDist) const {
    const uint32_t mask = 0x7u & ~(1u << std::clamp(unit.Side(), 0, 2));
    const glm::vec2 at = unit.Position();
    const double now = total;
    GridItem* found =
        grid.Nearest(at, mask, maxDist < 0 ? INFINITY : maxDist, [at, now](const GridItem& item) {
            BattleUnit& other = UnitOf(item);
            // Cover hides a unit from afar, never at arm's length, and not while its shots give it away.
            const bool hidden = other.Side() != 0 && other.Mover().OnUnradar() && !other.Revealed(now) &&
                                glm::length(other.Position() - at) > HiddenSeenWithin;
            return other.Alive() && !hidden;
        });
    return found ? &UnitOf(*found) : nullptr;
}

void BattleField::UnitsWithin(glm::vec2 p, float r, uint32_t sideMask, std::vector<BattleUnit*>& out) const {
    std::vector<GridItem*> items;
    grid.Within(
        p, r, sideMask, [](const GridItem& item) { return UnitOf(item).Alive(); }, items);
    // Any earlier contents of out are discarded; the units follow the order of the grid's result.
    out.clear();
    for (GridItem* item : items)
        out.push_back(&UnitOf(*item));
}

BattleUnit* BattleField::UserUnitNear(glm::vec2 p) const {
    return UnitNear(p, true);
}

BaseWindow* BattleField::ShowStatusAt(glm::vec2 p) {
    BattleUnit* unit = UnitNear(p, false);
    GameWindowManager* windows = tables.events ? tables.events->Context().windows : nullptr;
    if (!unit || !windows)
        return nullptr;
    return ShowUnitStatus(*windows, Ref<RefCounted>(unit));
}

BattleUnit* BattleField::UnitNear(glm::vec2 p, bool userOnly) const {
    // A non-finite point finds nothing.
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return nullptr;
    BattleUnit* best = nullptr;
    float bestDistance = 0;
    for (const Ref<BattleUnit>& unit : units) {
        if ((userOnly && !unit->IsUser()) || !unit->Alive())
            continue;
        const float d = glm::length(unit->Position() - p);
        // The ground behind a standing figure lies under its body on the screen.
        if (d <= std::max(unit->Radius(), unit->Height()) && (!best || d < bestDistance)) {
            best = unit.Get();
            bestDistance = d;
        }
    }
    return best;
}

BattleUnit& BattleField::UnitOf(const GridItem& item) {
    // Every grid item's owner must be a BattleUnit; static_cast does not check this.
    return *static_cast<BattleUnit*>(item.owner);
}

Ref<Speaker> BattleField::FindSpeaker(const std::string& name, int32_t id, bool hasId) const {
    BattleUnit* unit = name.empty() ? nullptr : UnitByName(name);
    if (!unit && hasId)
        unit = Unit(id);
    return Ref<Speaker>(unit);
}

void BattleField::Select(BattleUnit* unit) {
    // Picking a different unit ends a move order given to another unit; reselecting the ordered
    // unit keeps it. A null unit clears the focus.
    if (moveOrders.On() && moveOrders.Ordered() != unit)
        moveOrders.SwitchOff(*this);
    focus = Ref<BattleUnit>(unit);
}

bool BattleField::ToggleMoveOrder() {
    return moveOrders.Toggle(*this);
}

bool BattleField::ToggleStop() {
    // The stop hold is one pause count, taken and returned in step with stopHeld, so toggling
    // never leaks a hold or releases one twice.
    stopHeld = !stopHeld;
    if (stopHeld)
        HoldPause();
    else
        ReleasePause();
    return stopHeld;
}

bool BattleField::ToggleSpeed() {
    speed = !speed;
    return speed;
}

glm::vec2 BattleField::BodyOf(const std::string& sprite) {
    // Cached per sprite name until Reset, failures included, so each set is looked up only once
    // per battle.
    if (auto it = bodies.find(sprite); it != bodies.end())
        return it->second;
    float size = 0, hight = 0;
    // With a cache, an empty name or a set that cannot be loaded leaves both sizes 0.
    if (const Ref<CharaSet> set = tables.charas && !sprite.empty() ? tables.charas->Get(sprite) : nullptr) {
        size = set->Size();
        hight = set->Hight();
    } else if (!tables.charas) {
        CharaSet::ReadSize(sprite, size, hight); // without sprites (a simulation) only the sizes
    }
    // Example: size 0 and hight 40 give (DefaultRadius, 40).
    const glm::vec2 body(size > 0 ? size : BattleUnit::DefaultRadius,
                         hight > 0 ? hight : BattleUnit::DefaultHeight);
    bodies.emplace(sprite, body);
    return body;
}

bool BattleField::SetBoard(const std::string& name, glm::vec3 at) {
    // An empty name or non-finite coordinates are refused; an existing board of the same name is
    // moved.
    if (name.empty() || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z))
        return false;
    boards[name] = at;
    return true;
}

// --- Armies ---------------------------------------------------------------------------------------

glm::vec3 BattleField::ReadPlace(const XmlNode& element, int32_t side) {
    // Three forms: no parampos reads x, y and dir; "rnd" picks a free random point; any other text
    // goes to LeadingPosition.
    const std::string text = element.GetAttrString("parampos");
    if (text.empty())
        return {element.GetAttrFloat("x"), element.GetAttrFloat("y"), element.GetAttrFloat("dir")};
    if (text == "rnd") {
        // The margin keeps the point three formation spacings from each edge of the sampled
        // rectangle.
        const glm::vec2 p = RandomPoint(side, 3.0f * Settings().formation);
        // The facing is Rand() scaled into 0..2.
        return {p.x, p.y, static_cast<float>(Rand()) * 2.0f / 32767.0f};
    }
    return LeadingPosition(text);
}

Ref<BattleParty> BattleField::CreateArmy(const XmlNode& element) {
    // Without rules, items or skills, nothing is built.
    if (!tables.rules || !tables.items || !tables.skills)
        return nullptr;
    // The unit grid covers the land the armies stand on.
    if (!land.Empty()) {
        // The grid extent follows the land's full size and is rebuilt only when it differs,
        // because SetExtent reinserts every unit.
        const float w = static_cast<float>(land.CellsPerRow()) * land.CellWidth();
        const float h = static_cast<float>(land.Rows()) * land.CellHeight();
        if (extent[2] != w || extent[3] != h || extent[0] != 0 || extent[1] != 0)
            SetExtent(0, 0, w, h);
    }
    const std::string formation = element.GetAttrString("user");
    // A "user" attribute names a formation of several parties; each slot becomes a party of the
    // player's side.
    if (!formation.empty()) {
        const glm::vec3 army = ReadPlace(element, 0);
        const std::vector<ArmySlot>* slots = tables.formations ? tables.formations->Army(formation) : nullptr;
        Ref<BattleParty> first;
        // An unknown formation builds nothing and returns null.
        if (!slots)
            return first;
        const float unit = Settings().formation;
        for (const ArmySlot& slot : *slots) {
            // Example: formation spacing 30 and slot (1, 0) give an offset of 30, turned by the
            // army's facing and added to the army's point.
            const glm::vec2 at = glm::vec2(army) + TurnVector(glm::vec2(slot.x, slot.y) * unit, army.z);
            Ref<BattleParty> party = BuildParty(element, "user", {at.x, at.y, army.z + slot.dir}, slot.id);
            if (party && !first)
                first = party;
        }
        // Returns the first party built; the others are reachable only through the party map.
        return first;
    }
    const std::string sideName = element.GetAttrString("army");
    const int32_t side = static_cast<int32_t>(SideFromName(sideName));
    const glm::vec3 place = ReadPlace(element, side);
    int32_t partyNo = NoRosterParty;
    if (element.HasAttr("no")) {
        const std::string no = element.GetAttrString("no");
        // no="ex" selects the stock; any other value is read as a roster party number, and an army
        // with a roster party joins the player's side.
        partyNo = no == "ex" ? StockParty : element.GetAttrInt("no");
    }
    return BuildParty(element, partyNo == NoRosterParty ? sideName : "user", place, partyNo);
}

Ref<BattleParty> BattleField::BuildParty(const XmlNode& element, const std::string& sideName, glm::vec3 place,
                                         int32_t partyNo) {
    const BattleSettings& s = Settings();
    const PasonRules& rules = *tables.rules;
    auto party =
        MakeRef<BattleParty>(partyCounter + 1, sideName, static_cast<int32_t>(SideFromName(sideName)));
    party->formation = s.formation;
    party->radius = s.formation;
    party->weaponLen = 24;
    party->position = glm::vec2(place);
    party->direction = NormalizeFacing(place.z);
    // Bravery defaults to 50 when not given.
    party->AddBrave(element.HasAttr("brave") ? element.GetAttrFloat("brave") : 50.0f);
    if (element.HasAttr("escape"))
        party->escape = element.GetAttrFloat("escape") * 0.01f;
    if (element.HasAttr("money")) {
        const float factor = element.GetAttrFloat("money");
        // A non-finite money factor falls back to 1.
        party->moneyFactor = std::isfinite(factor) ? factor : 1.0f;
    }
    party->tactics = TacticsFromText(element.GetAttrString("tactics"));

    // The persons and their slots first: a member that cannot be made leaves no unit behind.
    struct Entry {
        Pason person;
        glm::vec2 slot;
    };
    std::vector<Entry> entries;
    const bool user = sideName == "user";
    // A person of the player's is on the field once; a foe of the same name is someone else.
    auto onField = [this](std::string_view name) {
        return std::any_of(units.begin(), units.end(), [&](const Ref<BattleUnit>& u) {
            return !u->Removed() && u->IsUser() && u->Name() == name;
        });
    };
    if (partyNo != NoRosterParty) {
        Paty roster;
        if (!rules.variables || !rules.variables->Roster().PartyAt(partyNo, roster))
            return nullptr;
        // A roster party overrides the element's tactics and escape.
        party->tactics = roster.tactics;
        party->escape = roster.escape * 0.01f;
        for (int32_t i = 0; i < roster.Count(); ++i) {
            const PatyMember& member = roster.members[static_cast<size_t>(i)];
            Pason person;
            // Persons missing from the roster or already on the field are skipped, without failing
            // the party.
            if (!rules.variables->Roster().Person(member.Name(), person) || onField(person.Name()))
                continue;
            entries.push_back({person, {member.x, member.y}});
        }
    } else {
        XmlNodeList list;
        list.SelectNodes(element, "Member");
        const std::vector<MemberPosition>* form =
            tables.formations ? tables.formations->Party(element.GetAttrString("form")) : nullptr;
        SlotPicker picker;
        for (int32_t i = 0; i < list.Count(); ++i) {
            Pason person = EmptyPason();
            const ResolvingNode member(list.Item(i), rules.variables);
            // Unlike roster members, one unreadable Member element aborts the whole party.
            if (!PasonEditor(person, rules).ReadFromXml(member))
                return nullptr;
            if (user && onField(person.Name()))
                continue;
            glm::vec2 slot;
            const size_t index = entries.size();
            // The form's slots are used in order and marked taken in the picker; members beyond
            // the form get a slot picked by their weapon's length.
            if (form && index < form->size()) {
                slot = {(*form)[index].x, (*form)[index].y};
                picker.Use({slot.x, slot.y});
            } else {
                const SlotPicker::Slot picked = picker.Pick(tables.items->ById(ItemKeyId(person.wep)).len);
                slot = {picked.first, picked.second};
            }
            entries.push_back({person, slot});
        }
    }
    // With no usable member the result is null and partyCounter is unchanged.
    if (entries.empty())
        return nullptr;
    ++partyCounter;
    for (const Entry& entry : entries)
        party->AddMember(*this, entry.person, entry.slot.x, entry.slot.y);
    party->RecountAlive();
    for (const Ref<BattleUnit>& unit : party->Members()) {
        // The member's index comes from its place in the Members array. Example: slot length 2,
        // spacing 30 and radius 10 make the party radius at least 65.
        const glm::vec2 slot = party->SlotOf(static_cast<int32_t>(&unit - party->Members().data()));
        party->radius = std::max(party->radius, glm::length(slot) * party->formation + unit->Radius() * 0.5f);
    }
    Register(party);
    return party;
}

void BattleField::Register(const Ref<BattleParty>& party) {
    // A party whose serial is already in the map replaces the one there.
    parties[party->Serial()] = party;
}

// --- Dump -----------------------------------------------------------------------------------------

void BattleField::WriteDump(JsonWriter& json) const {
    json.Key("battle");
    json.BeginObject();
    json.Key("clock_ms");
    // clock_ms is battle time, not the game clock.
    json.Number(total);
    json.Key("steps");
    json.Int(steps);
    json.Key("lags");
    json.Int(lags);
    json.Key("speed");
    json.Bool(speed);
    json.Key("move_order");
    json.Bool(moveOrders.On());
    json.Key("pause");
    json.Int(pause);
    json.Key("focus");
    // 0 stands for no focus or no followed unit; ids from NextUnitId start at 1.
    json.Int(focus ? focus->Id() : 0);
    json.Key("follow");
    json.Int(followed ? followed->Id() : 0);
    json.Key("sides");
    json.BeginObject();
    for (const auto& [name, record] : sides) {
        json.Key(name);
        json.BeginObject();
        record.WriteCounts(json);
        json.Key("money");
        json.Int(record.money);
        json.EndObject();
    }
    json.EndObject();
    json.Key("units");
    json.BeginArray();
    for (const Ref<BattleUnit>& unit : units) {
        const BattleParty* party = unit->Party();
        json.BeginObject();
        json.Key("id");
        json.Int(unit->Id());
        json.Key("name");
        json.String(unit->Name());
        json.Key("side");
        json.String(party ? party->SideName() : std::string());
        json.Key("party");
        json.Int(party ? party->Serial() : 0);
        json.Key("leader");
        json.Bool(party && party->Leader() == unit.Get());
        json.Key("hp");
        json.Number(unit->Current().hp);
        json.Key("mp");
        json.Number(unit->Current().mp);
        json.Key("max_mp");
        json.Number(unit->Max().mp);
        json.Key("state");
        json.Int(static_cast<int32_t>(unit->State()));
        json.Key("x");
        json.Number(unit->Position().x);
        json.Key("y");
        json.Number(unit->Position().y);
        // Only movers of the UnitMoverImpl kind that have a route report walk_to.
        if (const auto* mover = dynamic_cast<const UnitMoverImpl*>(&unit->Mover());
            mover && mover->HasRoute()) {
            // Where the walk ends.
            const glm::vec2 end = mover->Route().empty() ? mover->Waypoint() : mover->Route().back();
            json.Key("walk_to");
            json.BeginArray();
            json.Number(end.x);
            json.Number(end.y);
            json.EndArray();
        }
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}

} // namespace banneret
