#pragma once
// The effect layer of the battle field: the attack objects in flight, the floating numbers of hp and
// mp, the pop-up words ("levup", "miss") and the short glows of heals and deaths. It steps with the
// field and draws after the units, without depth test or culling: an object whose look is a poly
// model ("Poly/<look>") as that model, all models in one batch; the others, and the glows, as
// billboards of the effect planes, one draw per texture; then the numbers and words on the screen in
// one batch. Without planes (the simulator, tests) everything runs and nothing is drawn.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle/AttackObject.h"
#include "battle/AttackRegistry.h"
#include "battle/BattleSeams.h"
#include "gfx/ModelBatch.h"
#include "gfx/PlaneList.h"

namespace banneret {

class CameraDevice;
class PolyModelCache;

struct FloatingNumber {
    static constexpr int64_t Cap = 9999999;
    static constexpr int32_t Lifetime = 100; // steps

    int32_t type = 0;   // 0 hp lost (white), 1 hp gained (green), 2 mp lost (red), 3 mp gained (purple)
    std::string digits; // of the absolute value, capped
    float offset = 0;   // screen pixels above the anchor (negative is up); rises 1 a step
    int32_t life = Lifetime;
    glm::vec3 anchor{0, 0, 0};
};

struct EffectPopup {
    std::string plane;
    glm::vec3 at{0, 0, 0};
    int32_t life = 0;
};

// A short picture that only shows: a heal's sparkle, a fallen unit's puff.
struct EffectGlow {
    std::string look;
    glm::vec3 at{0, 0, 0};
    float size = 16;
    float rise = 0; // world units a step
    int32_t life = 0, length = 1;
    uint32_t argb = 0xFFFFFFFF;
};

class BattleEffects final : public EffectLayer {
public:
    static constexpr int32_t LevelUpSteps = 100;
    static constexpr int32_t MissSteps = 40;
    static constexpr int32_t DigitHeight = 14; // without planes
    static constexpr size_t MaxNumbers = 512;  // the oldest go first

    // `planes`: the system planes, with the digits, colour rows, words and effect pictures; null
    // draws nothing. `models`: where the attack models come from; null draws every attack as a
    // picture.
    explicit BattleEffects(const PlaneList* planes = nullptr, PolyModelCache* models = nullptr);
    ~BattleEffects() override;

    void Update(BattleField& field) override;
    void Clear() override;
    void StartDeath(BattleUnit& unit, float selfbomb) override;
    void Launch(const Ref<AttackObject>& object) override;
    void ShowNumber(const BattleUnit& unit, int64_t value, int32_t type, bool flag = false) override;
    void ShowMiss(const BattleUnit& unit) override;
    void ShowText(const BattleUnit& unit, const std::string& text) override;
    void StartHeal(const BattleUnit& unit) override;
    Result Draw(CameraDevice& device) override;

    // Where the attack models come from from now on (null: every attack is a picture).
    void SetModels(PolyModelCache* m) {
        models = m;
        modelOf.clear();
    }

    // A number at a point; how many numbers are shown now.
    size_t ShowNumberAt(int64_t value, glm::vec3 at, int32_t type, bool flag);
    // A plane of the system set at a point for `steps`; false when the plane does not exist.
    bool ShowPopup(const std::string& plane, glm::vec3 at, int32_t steps);

    const std::vector<FloatingNumber>& Numbers() const { return numbers; }
    const std::vector<EffectPopup>& Popups() const { return popups; }
    const std::vector<EffectGlow>& Glows() const { return glows; }
    const AttackFlights& Flights() const { return flights; }

private:
    const PlaneDef* Plane(const std::string& name);
    // The model of a look; null when there is none (the look is a picture).
    const PolyModel* Model(const std::string& name);
    Result DrawModels(CameraDevice& device);
    Result DrawSprites(CameraDevice& device);
    Result DrawScreen(CameraDevice& device);

    const PlaneList* planes;
    PolyModelCache* models;
    AttackMaker blastMaker{"burst", 0, nullptr}; // the blast of units that burst when they fall
    AttackFlights flights;
    std::vector<FloatingNumber> numbers;
    std::vector<EffectPopup> popups;
    std::vector<EffectGlow> glows;
    std::map<std::string, PlaneDef, std::less<>> found;         // looked-up planes (empty: missing)
    std::map<std::string, Ref<PolyModel>, std::less<>> modelOf; // looked-up models (null: none)
    std::vector<EffectSprite> sprites;                          // reused every frame
    std::vector<EffectModel> placed;
    ModelBatch batch;
};

} // namespace banneret
