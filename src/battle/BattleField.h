#pragma once
// The battle field: the battle (mode 1) and the event stage (mode 2), a battle field used for
// scripted scenes. It holds its land, the side records, the parties and units, the effect layer and
// the battle clock, and advances them in fixed 20 ms steps. The model needs no window, GL context or
// sound device: the land draws only once a device is given, and units are drawn from beside it.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "battle/BattleParty.h"
#include "battle/BattleReward.h"
#include "battle/BattleSeams.h"
#include "battle/BattleUnit.h"
#include "battle/MoveOrders.h"
#include "battle/RouteSearch.h"
#include "battle/SideRecord.h"
#include "battle/UnitGrid.h"
#include "battle/UnitPainter.h"
#include "core/RefCounted.h"
#include "gfx/GraphicsDevice.h"
#include "land/EditableLand.h"
#include "ui/GameMode.h"

namespace banneret {

class AttackRegistry;
class BaseWindow;
class CharaCache;
class EventManager;
class FormationTable;
class GameClock;
class GameVariables;
class ItemRegistry;
class SkillRegistry;
class XmlNode;
struct BattleSettings;
struct PasonRules;

// The tables and services a battle reads. Every pointer must be set before armies are built, except
// `events` (no event objects are ticked) and `clock` (Update does nothing; AdvanceTo still runs).
struct BattleTables {
    const PasonRules* rules = nullptr; // persons, jobs, the Battle settings and the roster
    const ItemRegistry* items = nullptr;
    const SkillRegistry* skills = nullptr;
    const FormationTable* formations = nullptr;
    EventManager* events = nullptr;
    const GameClock* clock = nullptr;
    // The Battle settings to read and change ("maxlev"); null: the rules' own (read only).
    BattleSettings* settings = nullptr;
    // The character sprites units are drawn with; null: units are not drawn.
    CharaCache* charas = nullptr;
    // The attack catalogue; null: no attack fires an attack object.
    const AttackRegistry* attacks = nullptr;
    // The system planes the units' hit-point bars and the move orders ("line", "cursor") are drawn
    // from; null: neither is drawn.
    const PlaneList* systemPlanes = nullptr;
};

// The tactics code of a tactics keyword: "attack" 1, "flying" 2, "help" 3, "walking" -1, else 0.
int32_t TacticsFromText(std::string_view text);
// The camera scale after one wheel notch from `current`: 1 / current plus or minus a fifth of the
// scale range, kept within the range.
float WheelScale(float current, bool up, const BattleSettings& settings);

// The battle's land as the ground units stand on: its height, and its walkable area where it has one
// (an empty land is flat and free everywhere).
class LandGround final : public BattleGround {
public:
    explicit LandGround(const Land& l) : land(l) {}
    float HeightAt(float x, float y) const override;
    bool IsFree(float x, float y) const override;

private:
    const Land& land;
};

class BattleField final : public GameMode {
public:
    static constexpr float CellSize = 64.0f;     // of the unit grid
    static constexpr int32_t NoRosterParty = -1; // an army element without "no"
    static constexpr int32_t StockParty = -5;
    static constexpr double StepMs = 20.0;    // battle time of one step
    static constexpr double FastStepMs = 5.0; // real time of one step with the speed flag
    static constexpr double LagMs = 500.0;    // a longer gap runs one step and counts a lag

    BattleField();
    ~BattleField() override;
    BattleField(const BattleField&) = delete;
    BattleField& operator=(const BattleField&) = delete;

    void Connect(const BattleTables& t);
    const BattleTables& Tables() const { return tables; }
    const BattleSettings& Settings() const;
    void SetSeams(BattleSeams s);
    const BattleSeams& Seams() const { return seams; }
    // Replaces only the maker of the units' logic scripts.
    void SetLogicMaker(std::function<std::unique_ptr<UnitLogic>(BattleUnit&)> maker) {
        seams.logic = std::move(maker);
    }
    // The ground units stand on: the battle's land unless another is set; null: flat and free.
    void SetGround(const BattleGround* g);
    const BattleGround* Ground() const { return ground; }
    float GroundHeight(float x, float y) const;
    // The land's objects and walkable rectangle as routes see them (flat and open when the ground is
    // not the battle's land).
    const RouteMap& Routes() const;
    // The area the unit grid covers (the land's extent); units outside it still count.
    void SetExtent(float x0, float y0, float x1, float y1);

    // GameMode
    const char* SectionName() const override { return "Battle"; }
    void Enter(int32_t mode) override;
    void Leave() override;
    void Update() override;
    void WriteDump(JsonWriter& json) const override;
    Result Init(GraphicsDevice& d) override {
        device = &d;
        return S_FALSE;
    }
    // The land, then its objects.
    Result Render(InputState& input) override;
    // The move orders, a right press on a unit (its status opens; the press still drags the view),
    // the map editor, a left press on one of the player's units (it takes command), then the wheel
    // zoom (within minscale .. maxscale).
    bool Mouse(InputState& input) override;
    // M switches the move-order mode in battle.
    bool KeyDown(int32_t key, bool repeat) override;
    // The mode the field serves now (1 or 2), or -1 while another mode runs.
    int32_t CurrentMode() const { return current; }
    // The land the battle stands on (and the map editor edits).
    EditableLand& BattleLand() { return land; }
    const EditableLand& BattleLand() const { return land; }

    // Clears the effects, counters, parties and units.
    void Reset();
    // The persons of the player's units of this battle (fallen ones too) go back to the roster: their
    // experience, levels and kills. Leaving the mode does it before the reset.
    void WriteBackPersons();
    // Runs the steps due at game time `now` (ms): the frame update.
    void AdvanceTo(double now);
    // One step of 20 ms of battle time (while the pause counter is 0).
    void Step();

    // Builds the army or party an element describes ("Paty" elements); null when nothing was built.
    Ref<BattleParty> CreateArmy(const XmlNode& element);
    // Enters a party with its members into the party map.
    void Register(const Ref<BattleParty>& party);

    SideRecord& Side(std::string_view name);
    const std::map<std::string, SideRecord, std::less<>>& Sides() const { return sides; }
    BattleParty* Party(int32_t serial) const;
    const std::map<int32_t, Ref<BattleParty>>& Parties() const { return parties; }
    BattleUnit* Unit(int32_t id) const;
    // The first unit in list order with that person name that has not been removed.
    BattleUnit* UnitByName(std::string_view name) const;
    // Units in list order (y descending).
    const std::vector<Ref<BattleUnit>>& Units() const { return units; }
    int32_t AliveCount(int32_t serial) const;
    // Every party of a side leaves the battle; how many parties did.
    int32_t WithdrawSide(int32_t side);
    // A random free point for an army of `side`.
    glm::vec2 RandomPoint(int32_t side, float radius);

    // A unit of a side other than the first on ground that hides it is still seen this close.
    static constexpr float HiddenSeenWithin = 64.0f;
    // The nearest living enemy of `unit` (ties: the first in list order), or null; units of the
    // other sides on hiding ground count only within HiddenSeenWithin, unless they gave themselves
    // away by attacking (BattleUnit::Revealed).
    BattleUnit* NearestEnemy(const BattleUnit& unit, float maxDist = -1) const;
    // The living units of the sides in `sideMask` within r of p, in list order.
    void UnitsWithin(glm::vec2 p, float r, uint32_t sideMask, std::vector<BattleUnit*>& out) const;

    // The unit a message points at: the first unit named `name`, else the unit `id`.
    Ref<Speaker> FindSpeaker(const std::string& name, int32_t id, bool hasId) const;
    BattleUnit* Focus() const { return focus.Get(); }
    // The living unit of the player's side nearest to the ground point `p` within its height (or its
    // radius, when larger): what a click there points at. Null when none.
    BattleUnit* UserUnitNear(glm::vec2 p) const;
    // The same among the living units of every side (userOnly false) or the player's (true).
    BattleUnit* UnitNear(glm::vec2 p, bool userOnly) const;
    // Shows the status of the unit a click at the ground point `p` points at, through the windows of
    // the event side; the window, or null when the click points at no unit or there are no windows.
    BaseWindow* ShowStatusAt(glm::vec2 p);
    void Select(BattleUnit* unit);
    bool ToggleMoveOrder();
    bool MoveOrder() const { return moveOrders.On(); }
    MoveOrderMode& MoveOrders() { return moveOrders; }
    bool ToggleStop();
    // The stop hold (one count of the pause counter) is taken.
    bool StopHeld() const { return stopHeld; }
    bool ToggleSpeed();
    bool Speed() const { return speed; }
    // The pause counter: the field only steps while it is 0.
    void HoldPause() { ++pause; }
    void ReleasePause() { pause = pause > 0 ? pause - 1 : 0; }
    int32_t PauseCount() const { return pause; }
    bool Blackout() const { return blackout; }
    void SetBlackout(bool on) { blackout = on; }
    // A marker placed in the battle by name (the "setbord" word).
    bool SetBoard(const std::string& name, glm::vec3 at);
    const std::map<std::string, glm::vec3, std::less<>>& Boards() const { return boards; }

    double Total() const { return total; }
    // The longest combo of this battle.
    int32_t BestCombo() const { return bestCombo; }
    void RaiseBestCombo(int32_t n) { bestCombo = std::max(bestCombo, n); }
    int64_t Steps() const { return steps; }
    // The rewards of this battle (reset with the field).
    BattleReward& Reward() { return reward; }
    const BattleReward& Reward() const { return reward; }
    // The figures of the result now.
    ResultFigures ResultNow() const { return reward.Figures(sides, bestCombo, MonsterLevel()); }
    // A "Result" element's settings into the rewards.
    void SetReward(const XmlNode& element);
    // Pays the rewards into the game variables once; false when they were paid already or there are
    // no game variables.
    bool PayReward();
    // The monster level of the game variables (1 without them).
    int32_t MonsterLevel() const;
    int64_t Lags() const { return lags; }
    EffectLayer& Effects() { return *effects; }
    // The camera keeps the unit FindSpeaker gives in view, moving with it every frame, until the unit
    // leaves the battle, the player drags the view, StopFollowing or the battle's end. Returns the
    // unit (null: none found; nothing is followed then).
    Ref<Speaker> Follow(const std::string& name, int32_t id, bool hasId);
    void StopFollowing() { followed = nullptr; }
    const BattleUnit* Followed() const { return followed.Get(); }
    // Shakes the camera the battle is drawn with by `amplitude` world units for `ms` (nothing while
    // the battle runs without one).
    void ShakeCamera(float amplitude, double ms) {
        if (device)
            device->Shake(amplitude, ms);
    }
    // The body of units drawn with the character set `sprite`: its radius and height, the set's
    // nominal size ("size", "hight"; each read once per battle); a set that cannot be read, or a
    // value that is not positive, gives the default body.
    glm::vec2 BodyOf(const std::string& sprite);
    // The largest body radius met (push-out searches reach this far).
    float MaxRadius() const { return maxRadius; }

    // Called by units.
    void UnitMoved(BattleUnit& unit);
    int32_t NextUnitId() { return ++unitCounter; }
    // Inserts a unit into the list before the first unit whose y is not greater.
    void InsertUnit(const Ref<BattleUnit>& unit);
    std::unique_ptr<UnitMover> MakeMover();
    std::unique_ptr<AttackController> MakeAttack();
    std::unique_ptr<UnitLogic> MakeLogic(BattleUnit& unit);

private:
    // One party at `place` (x, y and the direction): from the roster's party `partyNo` (or the stock),
    // or, with NoRosterParty, from the element's Member children.
    Ref<BattleParty> BuildParty(const XmlNode& element, const std::string& sideName, glm::vec3 place,
                                int32_t partyNo);
    glm::vec3 ReadPlace(const XmlNode& element, int32_t side);
    static BattleUnit& UnitOf(const GridItem& item);
    void Renumber();
    void RemoveFinished();

    BattleTables tables;
    BattleSeams seams;
    const BattleGround* ground = nullptr;
    mutable RouteMap routes;
    std::unique_ptr<EffectLayer> effects;
    std::map<std::string, SideRecord, std::less<>> sides;
    std::map<int32_t, Ref<BattleParty>> parties;
    std::vector<Ref<BattleUnit>> units;
    std::vector<Ref<BattleUnit>> userUnits; // every unit of the player's side since the reset
    UnitGrid grid;
    float extent[4] = {-4096, -4096, 4096, 4096};
    Ref<BattleUnit> focus;
    std::map<std::string, glm::vec3, std::less<>> boards;
    int32_t current = -1;
    double total = 0;
    double lastStep = -1;
    int64_t steps = 0;
    int64_t lags = 0;
    bool speed = false;
    MoveOrderMode moveOrders;
    bool stopHeld = false;
    bool blackout = false;
    int32_t pause = 0;
    float maxRadius = 1;
    std::map<std::string, glm::vec2, std::less<>> bodies; // by character set
    int32_t bestCombo = 0;
    BattleReward reward;
    int32_t partyCounter = 0;
    int32_t unitCounter = 0;
    GraphicsDevice* device = nullptr;
    Ref<BattleUnit> followed;      // the unit the camera follows
    glm::vec3 followedAt{0, 0, 0}; // its point when the camera last moved with it
    void MoveCameraWithFollowed();
    EditableLand land;
    LandGround landGround{land};
    UnitPainter painter;
};

} // namespace banneret
