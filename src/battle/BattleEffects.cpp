/*
 * Holds the battle's short-lived visuals: attack objects in flight, floating numbers, pop-up words
 * and fading glows. Update advances them one step and drops those whose life has run out; Draw
 * then renders models, billboards and screen text in that order. Planes and models are looked up
 * by name once and cached, and misses are cached too, so a missing look costs one lookup. Drawing
 * goes through a CameraDevice and runs with depth test, culling and fog switched off.
 */
#include "battle/BattleEffects.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "battle/AttackKinds.h"
#include "battle/BattleUnit.h"
#include "core/Paths.h"
#include "gfx/BillboardQuad.h"
#include "gfx/CameraDevice.h"
#include "gfx/Canvas.h"
#include "gfx/PolyModelCache.h"

namespace banneret {

namespace {

// The planes of the four colour rows, by number type.
constexpr const char* ColourRows[4] = {"whitenum", "greennum", "rednum", "purplenum"};

glm::vec3 Head(const BattleUnit& unit) {
    // The top of the unit, where numbers and words are anchored.
    return {unit.Position().x, unit.Position().y, unit.Z() + unit.Height()};
}

} // namespace

BattleEffects::BattleEffects(const PlaneList* p, PolyModelCache* m) : planes(p), models(m) {}

BattleEffects::~BattleEffects() {
    flights.Clear();
}

void BattleEffects::Update(BattleField& field) {
    flights.Step(field);
    for (FloatingNumber& n : numbers) {
        // The offset falls by one pixel a step, so a number climbs 100 pixels over its lifetime.
        n.offset -= 1;
        --n.life;
    }
    // Entries are removed once their life reaches zero, so an entry made with zero life lasts one
    // step.
    std::erase_if(numbers, [](const FloatingNumber& n) { return n.life <= 0; });
    for (EffectPopup& p : popups)
        --p.life;
    std::erase_if(popups, [](const EffectPopup& p) { return p.life <= 0; });
    for (EffectGlow& g : glows) {
        --g.life;
        // Glows drift upward in world units, not pixels, each step.
        g.at.z += g.rise;
    }
    std::erase_if(glows, [](const EffectGlow& g) { return g.life <= 0; });
}

void BattleEffects::Clear() {
    flights.Clear();
    numbers.clear();
    popups.clear();
    glows.clear();
}

void BattleEffects::Launch(const Ref<AttackObject>& object) {
    flights.Add(object);
}

void BattleEffects::StartDeath(BattleUnit& unit, float selfbomb) {
    EffectGlow puff;
    puff.look = "puff";
    puff.at = {unit.Position().x, unit.Position().y, unit.Z() + unit.Height() * 0.5f};
    puff.size = std::max(16.0f, unit.Height());
    puff.rise = 0.5f;
    // The puff is always shown; the blast below is added only when the unit bursts.
    puff.life = puff.length = 25;
    puff.argb = 0xC0FFFFFF;
    glows.push_back(puff);
    // Written as `!(selfbomb > 0)` so a NaN also returns here.
    if (!(selfbomb > 0) || !std::isfinite(selfbomb))
        return;
    // The unit bursts: a blast grows where it fell, up to the skill's range, and strikes the other
    // sides around it.
    const SkillLevelValue& bomb = unit.Abilities().selfbomb;
    Ref<AttackObject> blast = CreateGrowingObject(blastMaker, bomb.range);
    if (!blast)
        return;
    // The hit count is at least 1, even when the skill's count is 0 or negative.
    blast->SetAction({selfbomb, bomb.range, std::max(1, bomb.count)});
    // The blast starts and ends at the unit's chest and is only kept in flight when Launch accepts
    // it.
    if (blast->Launch(unit, ChestOf(unit), ChestOf(unit)))
        flights.Add(blast);
}

void BattleEffects::StartHeal(const BattleUnit& unit) {
    EffectGlow glow;
    glow.look = "heal";
    // Unlike the puff, the heal glow starts at the unit's feet and rises faster, 0.8 a step for 30
    // steps.
    glow.at = {unit.Position().x, unit.Position().y, unit.Z()};
    glow.size = std::max(16.0f, unit.Height());
    glow.rise = 0.8f;
    glow.life = glow.length = 30;
    glow.argb = 0xE0FFFFFF;
    glows.push_back(glow);
}

size_t BattleEffects::ShowNumberAt(int64_t value, glm::vec3 at, int32_t type, bool flag) {
    FloatingNumber n;
    // Types outside 0..3 fall back to the nearest colour row instead of reading past it.
    n.type = std::clamp(type, 0, 3);
    // The lowest int64 value has no positive counterpart, so it goes straight to the cap; for
    // example, -1234 shows "1234" and 12345678 shows "9999999".
    const int64_t size = value == std::numeric_limits<int64_t>::min()
                             ? FloatingNumber::Cap
                             : std::min(std::abs(value), FloatingNumber::Cap);
    n.digits = std::to_string(size);
    int32_t height = DigitHeight;
    if (const PlaneDef* zero = Plane("N0"))
        height = std::abs(zero->h);
    // The number starts one digit height above the anchor, and `flag` adds a second: with 14-pixel
    // digits, a flagged number starts at -28.
    n.offset = -static_cast<float>(height * (flag ? 1 : 0)) - static_cast<float>(height);
    n.anchor = at;
    if (numbers.size() >= MaxNumbers)
        numbers.erase(numbers.begin());
    numbers.push_back(std::move(n));
    // The count includes the number just added.
    return numbers.size();
}

void BattleEffects::ShowNumber(const BattleUnit& unit, int64_t value, int32_t type, bool flag) {
    ShowNumberAt(value, Head(unit), type, flag);
}

bool BattleEffects::ShowPopup(const std::string& plane, glm::vec3 at, int32_t steps) {
    if (steps <= 0 || !Plane(plane))
        return false;
    popups.push_back({plane, at, steps});
    return true;
}

void BattleEffects::ShowMiss(const BattleUnit& unit) {
    ShowPopup("miss", Head(unit), MissSteps);
}

void BattleEffects::ShowText(const BattleUnit& unit, const std::string& text) {
    // "levup" stays up for 100 steps; every other word stays for the 40 of a miss.
    ShowPopup(text, Head(unit), text == "levup" ? LevelUpSteps : MissSteps);
}

const PlaneDef* BattleEffects::Plane(const std::string& name) {
    if (!planes || name.empty())
        return nullptr;
    auto it = found.find(name);
    // A miss is stored as an empty PlaneDef, so later calls do not search the list again; the
    // pointer returned stays valid because map nodes do not move.
    if (it == found.end())
        it = found.emplace(name, planes->Find(name)).first;
    return it->second.Empty() ? nullptr : &it->second;
}

const PolyModel* BattleEffects::Model(const std::string& name) {
    if (!models || name.empty())
        return nullptr;
    auto it = modelOf.find(name);
    if (it == modelOf.end()) {
        // Only a look with a model file is asked for: the others are pictures, not missing models.
        const std::string xml = PolyModel::XmlPath(name);
        Ref<PolyModel> model;
        // A null model is cached when neither the XML nor its cache file exists, so that look is
        // drawn as a picture from then on.
        if (FileExists(xml) || FileExists(PolyModel::CachePath(xml)))
            model = models->Get(name);
        it = modelOf.emplace(name, std::move(model)).first;
    }
    return it->second.Get();
}

Result BattleEffects::Draw(CameraDevice& device) {
    // Without planes nothing is drawn at all, models included.
    if (!planes)
        return S_FALSE;
    const Result m = DrawModels(device);
    const Result s = DrawSprites(device);
    const Result n = DrawScreen(device);
    // All three passes run even if one fails; the first failure, in the order models, sprites,
    // screen, is returned.
    for (Result r : {m, s, n})
        if (Failed(r))
            return r;
    // S_OK when any pass drew something, S_FALSE when all were empty.
    return m == S_OK || s == S_OK || n == S_OK ? S_OK : S_FALSE;
}

Result BattleEffects::DrawModels(CameraDevice& device) {
    placed.clear();
    // Only objects whose look has a model give placements here; the rest go to DrawSprites.
    for (const Ref<AttackObject>& object : flights.Objects())
        if (Model(object->Look()))
            object->Models(placed);
    if (placed.empty())
        return S_FALSE;
    batch.Clear();
    const ViewVolume view(MatrixMultiply(device.GetTransform(TransformState::View),
                                         device.GetTransform(TransformState::Projection)));
    for (const EffectModel& m : placed) {
        const PolyModel* model = m.look ? Model(*m.look) : nullptr;
        // Placements with non-finite values, or whose scaled radius lies wholly outside the view,
        // are skipped.
        if (!model || !IsFinite(m.at) || !std::isfinite(m.scale) || !std::isfinite(m.turn) ||
            view.Outside(m.at, model->Radius() * m.scale))
            continue;
        // The nose (-y) along the heading: tipped up by the climb, then turned to the heading's facing.
        float facing = m.turn, climb = 0;
        // The heading's horizontal length; for a heading of (0,0,1) it is 0, so the facing stays
        // `turn` and the climb is a quarter turn upward.
        const float across = std::hypot(m.heading.x, m.heading.y);
        if (across > 0 || m.heading.z != 0) {
            if (across > 0)
                facing = DirectionToFacing(m.heading.x / across, m.heading.y / across, m.turn);
            climb = std::atan2(m.heading.z, across);
        }
        // Scale first, then the tilt about X, then the turn about Z, and last the move to the
        // point; facing is in half-turns, hence the factor kPi.
        Matrix world = MatrixScaling(m.scale, m.scale, m.scale);
        if (climb != 0)
            world = MatrixMultiply(world, MatrixRotationX(-climb));
        world = MatrixMultiply(world, MatrixRotationZ(facing * static_cast<float>(kPi)));
        world = MatrixMultiply(world, MatrixTranslation(m.at.x, m.at.y, m.at.z));
        batch.Add(*model, world);
    }
    // The savers stay alive until the batch has been drawn.
    RenderStateSaver z(device, RenderState::ZEnable, 0);
    RenderStateSaver zw(device, RenderState::ZWriteEnable, 0);
    RenderStateSaver cull(device, RenderState::CullMode, CullMode::None);
    RenderStateSaver fog(device, RenderState::FogEnable, 0);
    return batch.Draw(device);
}

Result BattleEffects::DrawSprites(CameraDevice& device) {
    sprites.clear();
    // The reverse of the model test, so each object is drawn exactly one way.
    for (const Ref<AttackObject>& object : flights.Objects())
        if (!Model(object->Look()))
            object->Sprites(sprites);
    for (const EffectGlow& g : glows) {
        EffectSprite s;
        s.look = &g.look;
        s.at = g.at;
        s.size = g.size;
        // Alpha fades with remaining life: an alpha byte of 0xE0 (224) at 15 of 30 steps gives
        // 112.
        const uint32_t alpha = static_cast<uint32_t>((g.argb >> 24) * g.life / std::max(1, g.length));
        s.argb = (g.argb & 0x00FFFFFFu) | (alpha << 24);
        sprites.push_back(s);
    }
    if (sprites.empty())
        return S_FALSE;

    // One list of triangles per texture, in the order the textures are first met.
    struct Batch {
        DeviceTexture* texture;
        std::vector<ColorQuadVertex> vertices;
    };
    std::vector<Batch> batches;
    const Viewport& view = device.GetViewport();
    const float margin = 64;
    const Matrix& turnToScreen = device.BillboardRotation();
    for (const EffectSprite& s : sprites) {
        const PlaneDef* plane = s.look ? Plane(*s.look) : nullptr;
        if (!plane || plane->w == 0 || plane->h == 0 || !IsFinite(s.at))
            continue;
        const glm::vec3 screen = device.WorldToScreen(s.at);
        // Points behind the camera, beyond the far plane, or more than 64 pixels outside the
        // viewport are dropped.
        if (screen.z < 0 || screen.z > 1 || screen.x < view.x - margin || screen.y < view.y - margin ||
            screen.x > view.x + view.width + margin || screen.y > view.y + view.height + margin)
            continue;
        BillboardQuad quad;
        quad.Build(*plane);
        float turnBy = s.turn;
        // A sprite with a heading is turned so its top points along the heading's direction on the
        // screen; atan2(dx, -dy) measures from screen-up, in half-turns after dividing by kPi.
        if (glm::dot(s.heading, s.heading) > 0) {
            const glm::vec3 ahead = device.WorldToScreen(s.at + s.heading);
            const float dx = ahead.x - screen.x, dy = ahead.y - screen.y;
            if (dx != 0 || dy != 0)
                turnBy += static_cast<float>(std::atan2(dx, -dy) / kPi); // the picture's top is up
        }
        const float h = s.size;
        // The width keeps the plane's aspect ratio; sign bits in w and h are ignored.
        const float w = h * std::abs(static_cast<float>(plane->w)) / std::abs(static_cast<float>(plane->h));
        const glm::vec2 turn = {std::cos(turnBy * static_cast<float>(kPi)),
                                std::sin(turnBy * static_cast<float>(kPi))};
        // Corners about the centre (y down in the picture), turned, then stood up facing the camera.
        const glm::vec2 corners[4] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
        ColorQuadVertex v[4];
        for (int32_t i = 0; i < 4; ++i) {
            const glm::vec2 c = corners[i];
            const glm::vec3 local(c.x * turn.x - c.y * turn.y, c.x * turn.y + c.y * turn.x, 0);
            // The corners are built in the picture's plane and carried into world space by the
            // camera's billboard rotation, so the quad always faces the viewer.
            const glm::vec3 p = s.at + TransformNormal(local, turnToScreen);
            v[i] = {p.x,
                    p.y,
                    p.z,
                    s.argb,
                    quad.vertices[static_cast<size_t>(i)].u,
                    quad.vertices[static_cast<size_t>(i)].v};
        }
        DeviceTexture* texture = plane->texture.Get();
        auto it = std::find_if(batches.begin(), batches.end(),
                               [&](const Batch& b) { return b.texture == texture; });
        if (it == batches.end()) {
            batches.push_back({texture, {}});
            it = batches.end() - 1;
        }
        // Two triangles per quad, 0-1-2 and 0-2-3, share the diagonal.
        for (int32_t i : {0, 1, 2, 0, 2, 3})
            it->vertices.push_back(v[i]);
    }
    if (batches.empty())
        return S_FALSE;
    TransformSaver world(device, TransformState::World);
    // Vertices are already in world space, so the world transform is set to identity while these
    // batches draw.
    device.SetTransform(TransformState::World, MatrixIdentity());
    RenderStateSaver z(device, RenderState::ZEnable, 0);
    RenderStateSaver zw(device, RenderState::ZWriteEnable, 0);
    RenderStateSaver cull(device, RenderState::CullMode, CullMode::None);
    RenderStateSaver light(device, RenderState::Lighting, 0);
    RenderStateSaver fog(device, RenderState::FogEnable, 0);
    Result result = S_OK;
    for (const Batch& b : batches) {
        device.SetTexture(b.texture);
        device.SetVertexFormat(VertexFormat::Xyz | VertexFormat::Diffuse | VertexFormat::Tex1);
        const auto triangles = static_cast<uint32_t>(b.vertices.size() / 3);
        if (const Result r = device.DrawPrimitiveUP(PrimitiveType::TriangleList, triangles, b.vertices.data(),
                                                    sizeof(ColorQuadVertex));
            Failed(r))
            result = r;
    }
    // The texture is unbound so later drawing does not inherit the last one.
    device.SetTexture(nullptr);
    return result;
}

Result BattleEffects::DrawScreen(CameraDevice& device) {
    if (numbers.empty() && popups.empty())
        return S_FALSE;
    // The digit planes and the colour rows: a row's offset from the white one moves the digit.
    const PlaneDef* digits[10] = {};
    bool haveDigits = true;
    for (int32_t d = 0; d < 10; ++d) {
        digits[d] = Plane("N" + std::to_string(d));
        // All ten digits and all four colour rows must exist; otherwise numbers are skipped while
        // words are still drawn.
        haveDigits = haveDigits && digits[d];
    }
    glm::ivec2 rows[4] = {};
    bool haveRows = true;
    const PlaneDef* white = Plane(ColourRows[0]);
    for (int32_t t = 0; t < 4; ++t) {
        const PlaneDef* row = Plane(ColourRows[t]);
        haveRows = haveRows && row && white;
        if (row && white)
            rows[t] = {row->x - white->x, row->y - white->y};
    }
    Canvas canvas;
    if (const Result r = canvas.BeginBackBuffer(&device); Failed(r))
        return r;
    canvas.BeginBatch();
    Result result = S_OK;
    if (haveDigits && haveRows)
        for (const FloatingNumber& n : numbers) {
            const glm::vec3 at = device.WorldToScreen(n.anchor);
            if (at.z < 0 || at.z > 1)
                continue;
            int32_t width = 0;
            for (char c : n.digits)
                width += std::abs(digits[c - '0']->w);
            // The number is centred on its anchor and floored to whole pixels to keep the digits
            // sharp.
            float x = std::floor(at.x - static_cast<float>(width) / 2);
            const float y = std::floor(at.y + n.offset);
            for (char c : n.digits) {
                const PlaneDef& p = *digits[c - '0'];
                const glm::ivec2 shift = rows[n.type];
                // The colour row's offset from the white row shifts the source rectangle, so every
                // colour reuses the white digits' layout.
                const Rect src = Rect::FromXYWH(p.x + shift.x, p.y + shift.y, std::abs(p.w), std::abs(p.h));
                if (const Result r = canvas.DrawAt(p.texture.Get(), x, y, src); Failed(r))
                    result = r;
                x += static_cast<float>(std::abs(p.w));
            }
        }
    for (const EffectPopup& p : popups) {
        const PlaneDef* plane = Plane(p.plane);
        if (!plane)
            continue;
        const glm::vec3 at = device.WorldToScreen(p.at);
        if (at.z < 0 || at.z > 1)
            continue;
        const int32_t w = std::abs(plane->w), h = std::abs(plane->h);
        // A word is centred over its point, with its bottom edge resting on it.
        const float x = std::floor(at.x - static_cast<float>(w) / 2),
                    y = std::floor(at.y - static_cast<float>(h));
        if (const Result r =
                canvas.DrawAt(plane->texture.Get(), x, y, Rect::FromXYWH(plane->x, plane->y, w, h));
            Failed(r))
            result = r;
    }
    canvas.EndBatch();
    canvas.End();
    return result;
}

} // namespace banneret
