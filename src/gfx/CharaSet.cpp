/*
 * Reads a character set from its XML document and answers which frame to draw for an action id, a
 * facing angle and a time. Loading reads the size, then the set's planes, then each Action in
 * document order, each with Direction elements of angle ranges holding Time frames of planes; an
 * action can copy an earlier one and a direction can mirror another of the same action.
 * ResolvePoses runs after loading and maps each pose to an action this set has. Frames are drawn
 * as canvas quads or as billboards, with inline planes taking the caller's quad.
 */
#include "gfx/CharaSet.h"

#include <algorithm>
#include <cstdlib>

#include "core/SlashList.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "gfx/Canvas.h"
#include "gfx/CharaActionTable.h"
#include "gfx/RenderDevice.h"

namespace banneret {

namespace {

// Each entry lists, separated by slashes, the action names a pose tries in order; ResolvePoses
// takes the first one this set defines, and PoseChain returns the entry.
constexpr const char* kPoseChains[CharaSet::PoseCount] = {
    "stop/image/move",   "wait/stop/move",   "attack/move",  "move",
    "damege/image/move", "waza/attack/move", "recover/move", "dead/damege/image/move",
};

// Flips a copied direction left to right: a negative width makes DrawFrame scale x by -1 about the
// plane's anchor, and the x pivot, the angle and the sweep angles change sign to match.
void Mirror(CharaDirection& d) {
    for (CharaFrame& f : d.frames)
        for (CharaPlane& p : f.planes) {
            p.plane.w = -p.plane.w;
            p.plane.px = -p.plane.px;
            p.plane.a = -p.plane.a;
        }
    d.sweepStart = -d.sweepStart;
    d.sweepEnd = -d.sweepEnd;
}

// Half-open range, so an angle on a shared boundary belongs to the direction that starts there.
bool Contains(const CharaDirection& d, float angle) {
    return angle >= d.min && angle < d.max;
}

// The planes of `from` moved toward those of `to` (matched by position) by `fraction`.
std::vector<CharaPlane> Interpolate(const std::vector<CharaPlane>& from, const std::vector<CharaPlane>& to,
                                    double fraction) {
    // Planes past the shorter list are copied from `from` unchanged; only pivot and angle move, so
    // texture, rectangle and size stay those of `from`. Example: px 0 toward 10 at fraction 0.3
    // gives 3.
    std::vector<CharaPlane> planes = from;
    const size_t n = std::min(from.size(), to.size());
    for (size_t i = 0; i < n; ++i) {
        PlaneDef& p = planes[i].plane;
        const PlaneDef& a = from[i].plane;
        const PlaneDef& b = to[i].plane;
        p.px = SaturateToInt32(a.px + (static_cast<double>(b.px) - a.px) * fraction);
        p.py = SaturateToInt32(a.py + (static_cast<double>(b.py) - a.py) * fraction);
        p.a = static_cast<float>(a.a + (static_cast<double>(b.a) - a.a) * fraction);
    }
    return planes;
}

} // namespace

const char* CharaSet::PoseChain(int32_t pose) {
    return pose >= 0 && pose < PoseCount ? kPoseChains[pose] : "";
}

// A document that fails to parse leaves a problem naming its path and the parser's error, and the
// set's name stays unset.
Result CharaSet::Load(const PlaneSources& sources, CharaActionTable& table, const std::string& setName) {
    XmlNode root;
    if (Result r = root.Load(SetPath(setName)); Failed(r)) {
        problems.push_back(SetPath(setName) + ": " + XmlNode::LastError());
        return r;
    }
    name = setName;
    return LoadDocument(sources, table, root);
}

namespace {

// Non-finite values become 0, which the positive checks in PortraitScale then ignore.
void ReadSizeOf(const XmlNode& root, float& size, float& hight) {
    size = root.GetAttrFloat("size");
    hight = root.GetAttrFloat("hight");
    if (!IsFinite(size))
        size = 0;
    if (!IsFinite(hight))
        hight = 0;
}

} // namespace

// Reads only the two size attributes, without planes or actions; false, with both sizes 0, for an
// empty name or a file that cannot be loaded.
bool CharaSet::ReadSize(const std::string& setName, float& size, float& hight) {
    size = hight = 0;
    XmlNode root;
    if (setName.empty() || Failed(root.Load(SetPath(setName))))
        return false;
    ReadSizeOf(root, size, hight);
    return true;
}

Result CharaSet::LoadDocument(const PlaneSources& sources, CharaActionTable& table, const XmlNode& root) {
    if (root.IsEmpty())
        return E_POINTER;
    ReadSizeOf(root, size, hight);
    // Planes load before actions because ReadFrame looks named planes up in them; a failure here
    // stops the whole load.
    if (Result r = planes.LoadDocument(sources, root, false); Failed(r)) {
        Problem(root, "the planes of the set cannot be read");
        return r;
    }
    XmlNodeList list;
    list.SelectNodes(root, "Action");
    // Actions are read in document order, so a "src" can only name an action that appears earlier.
    for (int32_t i = 0; i < list.Count(); ++i)
        ReadAction(table, list.Item(i));

    // The fallback is the first of image, stop and move that this set defines with a frame at
    // angle 1.25 and time 0, or else an empty frame; GetFrame returns it when nothing matches.
    const CharaFrame* frame = nullptr;
    for (const char* fallback : {"image", "stop", "move"}) {
        const int32_t id = table.Find(fallback);
        if (id > 0 && (frame = FindFrame(id, 1.25f, 0)) != nullptr)
            break;
    }
    defaultFrame = frame ? *frame : CharaFrame{};
    return S_OK;
}

// Messages read "path:line: text" and are collected for the cache to report.
void CharaSet::Problem(const XmlNode& at, const std::string& what) {
    problems.push_back(at.DocumentPath() + ":" + std::to_string(at.GetLine()) + ": " + what);
}

// A "src" action is copied whole, directions and sound included, and this element's directions are
// appended after the copied ones, so a copied direction wins an angle both hold. The id is entered
// only on success, and a later action of the same name replaces the earlier one.
bool CharaSet::ReadAction(CharaActionTable& table, const XmlNode& element) {
    const std::string actionName = element.GetAttrString("name");
    if (actionName.empty()) {
        Problem(element, "an action without a name is skipped");
        return false;
    }
    CharaAction action;
    const std::string src = element.GetAttrString("src");
    if (!src.empty()) {
        const int32_t srcId = table.Find(src);
        auto it = srcId > 0 ? actions.find(srcId) : actions.end();
        if (it == actions.end()) {
            Problem(element, "action \"" + actionName + "\": no earlier action \"" + src + "\" to copy");
            return false;
        }
        action = it->second;
    }
    action.name = actionName;
    // Without a "sound" attribute a copied action keeps its source's sound.
    if (element.HasAttr("sound"))
        action.sound = element.GetAttrString("sound");
    XmlNodeList list;
    list.SelectNodes(element, "Direction");
    for (int32_t i = 0; i < list.Count(); ++i)
        ReadDirection(list.Item(i), action);
    actions[table.Id(actionName)] = std::move(action);
    return true;
}

bool CharaSet::ReadDirection(const XmlNode& element, CharaAction& action) {
    CharaDirection direction;
    // The loop keeps the last direction holding the angle, counting only directions already read
    // for this action, copied ones included.
    if (element.HasAttr("rev")) {
        const float rev = element.GetAttrFloat("rev");
        const CharaDirection* source = nullptr;
        for (const CharaDirection& d : action.directions)
            if (Contains(d, rev))
                source = &d;
        if (source) {
            direction.frames = source->frames;
            direction.length = source->length;
            direction.sweepStart = source->sweepStart;
            direction.sweepEnd = source->sweepEnd;
            direction.hasSweep = source->hasSweep;
            Mirror(direction);
        } else {
            Problem(element, "action \"" + action.name + "\": no direction holds the angle of \"rev\"");
        }
    }
    // The element's own angles replace copied ones; an absent "as" or "ae" reads 0, so a mirrored
    // direction without them has no sweep.
    direction.min = element.GetAttrFloat("min");
    direction.max = element.GetAttrFloat("max");
    direction.sweepStart = element.GetAttrFloat("as");
    direction.sweepEnd = element.GetAttrFloat("ae");
    // Equal start and end mean no sweep; the sweep then spans the direction's own range, so min 0
    // and max 0.5 give 0 to 0.5.
    direction.hasSweep = direction.sweepStart != direction.sweepEnd;
    if (!direction.hasSweep) {
        direction.sweepStart = direction.min;
        direction.sweepEnd = direction.max;
    }
    XmlNodeList list;
    list.SelectNodes(element, "Time");
    // One frame that fails drops the whole direction, not only that frame.
    for (int32_t i = 0; i < list.Count(); ++i)
        if (!ReadFrame(list.Item(i), direction))
            return false;
    action.directions.push_back(std::move(direction));
    return true;
}

bool CharaSet::ReadFrame(const XmlNode& element, CharaDirection& direction) {
    CharaFrame frame;
    frame.min = element.GetAttrInt("min");
    frame.max = element.GetAttrInt("max");
    XmlNodeList list;
    list.SelectNodes(element, "Plane");
    for (int32_t i = 0; i < list.Count(); ++i) {
        const XmlNode p = list.Item(i);
        CharaPlane plane;
        // A named plane starts from the set's plane of that name and adds this element's px, py
        // and a as offsets; the pivot sums are taken in 64 bits before ClampToInt32.
        if (p.HasAttr("name")) {
            const std::string planeName = p.GetAttrString("name");
            plane.plane = planes.Find(planeName);
            // An unknown plane keeps its place in the frame (sweeps match planes by position) and
            // draws nothing; the frame's other planes stay.
            if (plane.plane.Empty())
                Problem(p, "no plane \"" + planeName + "\" in the set; it draws nothing");
            plane.plane.px = ClampToInt32(int64_t{plane.plane.px} + p.GetAttrInt("px"));
            plane.plane.py = ClampToInt32(int64_t{plane.plane.py} + p.GetAttrInt("py"));
            plane.plane.a += p.GetAttrFloat("a");
        } else {
            // An inline plane has only a rectangle, pivot and angle and no texture; DrawFrame and
            // DrawBillboard draw it with the caller's quad instead.
            plane.isInline = true;
            plane.plane.x = p.GetAttrInt("x");
            plane.plane.y = p.GetAttrInt("y");
            plane.plane.w = p.GetAttrInt("w");
            plane.plane.h = p.GetAttrInt("h");
            plane.plane.px = p.GetAttrInt("px");
            plane.plane.py = p.GetAttrInt("py");
            plane.plane.a = p.GetAttrFloat("a");
        }
        // A non-finite angle would carry into every rotation built from it, so it falls back to 0.
        if (!IsFinite(plane.plane.a))
            plane.plane.a = 0;
        frame.planes.push_back(std::move(plane));
    }
    // The direction's length is the latest frame end, and FindFrame wraps time there.
    direction.length = std::max(direction.length, frame.max);

    // With a positive sweep and an earlier frame, the gap between that frame's end and this
    // frame's start is filled with frames whose pivots and angles move toward this frame's; a
    // sweep at least as long as the gap adds none. Example: previous max 10, this min 40 and sweep
    // 10 give gap 30 and, when MaxSweepFrames is 3 or more, step 10 with fractions 0, 1/3 and 2/3.
    const int32_t sweep = element.GetAttrInt("sweep");
    if (sweep > 0 && !direction.frames.empty()) {
        const CharaFrame previous = direction.frames.back();
        const int64_t gap = int64_t{frame.min} - previous.max;
        if (sweep < gap) {
            // At most MaxSweepFrames frames: a longer gap is covered in coarser steps.
            const int64_t step = std::max<int64_t>(sweep, (gap + MaxSweepFrames - 1) / MaxSweepFrames);
            for (int64_t k = 0; k * step < gap; ++k) {
                CharaFrame between;
                between.min = ClampToInt32(previous.min + k * step);
                between.max = ClampToInt32(std::min<int64_t>(previous.max + (k + 1) * step, frame.min));
                between.planes = Interpolate(previous.planes, frame.planes,
                                             static_cast<double>(k * step) / static_cast<double>(gap));
                direction.frames.push_back(std::move(between));
            }
        }
    }
    // Filler frames come before the frame they lead into.
    direction.frames.push_back(std::move(frame));
    return true;
}

// Needs the set's actions and the shared table already filled; a pose whose whole chain is missing
// from this set gets -1, which FindAction never finds since entered ids start at 1.
void CharaSet::ResolvePoses(const CharaActionTable& table) {
    for (int32_t pose = 0; pose < PoseCount; ++pose) {
        poses[pose] = -1;
        for (std::string_view candidate : SplitSlash(kPoseChains[pose])) {
            const int32_t id = table.Find(std::string(candidate));
            if (id > 0 && actions.count(id)) {
                poses[pose] = id;
                break;
            }
        }
    }
}

int32_t CharaSet::PoseAction(int32_t pose) const {
    return pose >= 0 && pose < PoseCount ? poses[pose] : -1;
}

const CharaAction* CharaSet::FindAction(int32_t actionId) const {
    auto it = actions.find(actionId);
    return it == actions.end() ? nullptr : &it->second;
}

const CharaFrame* CharaSet::FindFrame(int32_t actionId, float angle, int64_t time) const {
    const CharaAction* action = FindAction(actionId);
    if (!action)
        return nullptr;
    const CharaDirection* direction = nullptr;
    // The raw angle is tried before its normalized form, and the first direction in document order
    // holding it wins.
    for (float a : {angle, NormalizeFacing(angle)}) {
        for (const CharaDirection& d : action->directions)
            if (Contains(d, a)) {
                direction = &d;
                break;
            }
        if (direction)
            break;
    }
    if (!direction || direction->frames.empty())
        return nullptr;
    // Time wraps into [0, length): length 100 and time -30 give -30 % 100 = -30, then 70. With
    // length 0 time stays as given.
    if (direction->length > 0) {
        time %= direction->length;
        if (time < 0)
            time += direction->length;
    }
    for (const CharaFrame& f : direction->frames)
        if (f.min <= time && time < f.max)
            return &f;
    // A time no frame holds, such as one in a gap between frames, gets the first frame.
    return &direction->frames.front();
}

// Falls back to defaultFrame, so callers always get a frame; the reference lives as long as the
// set.
const CharaFrame& CharaSet::GetFrame(int32_t actionId, float angle, int64_t time) const {
    const CharaFrame* frame = FindFrame(actionId, angle, time);
    return frame ? *frame : defaultFrame;
}

const CharaFrame& CharaSet::GetFrame(const CharaActionTable& table, const std::string& action, float angle,
                                     int64_t time) const {
    // An action name the table has never seen gives -1, and so the default frame.
    return GetFrame(table.Find(action), angle, time);
}

// False when the pose has no action here, the action has no sound or no player is given; otherwise
// the player's own answer.
bool CharaSet::PlayPoseSound(int32_t pose, const glm::vec3& position, const SoundPlayer& play) const {
    const CharaAction* action = FindAction(PoseAction(pose));
    if (!action || action->sound.empty() || !play)
        return false;
    return play(action->sound, position);
}

Result CharaSet::DrawFrame(Canvas& canvas, const CharaFrame& frame, float x, float y, float scale,
                           const BillboardQuad* callerQuad) {
    Result result = S_OK;
    for (const CharaPlane& p : frame.planes) {
        const PlaneDef& def = p.plane;
        // Angles are in half-turns: an a of 0.5 turns the plane by 90 degrees.
        const Matrix turn = MatrixRotationZ(static_cast<float>(def.a * kPi));
        if (!p.isInline) {
            const int32_t w = std::abs(def.w), h = std::abs(def.h);
            // The plane's bottom middle becomes the origin: w 31 and h 20 move it by (-15, -20),
            // integer halving dropping the odd pixel.
            Matrix m = MatrixTranslation(static_cast<float>(-(w / 2)), static_cast<float>(-h), 0);
            // A negative size mirrors the quad about that bottom middle instead of moving it.
            if (def.w < 0 || def.h < 0)
                m = MatrixMultiply(m, MatrixScaling(def.w < 0 ? -1.0f : 1.0f, def.h < 0 ? -1.0f : 1.0f, 1));
            if (def.a != 0)
                m = MatrixMultiply(m, turn);
            m = MatrixMultiply(m,
                               MatrixTranslation(static_cast<float>(def.px), static_cast<float>(def.py), 0));
            // Scaling follows the pivot offset, so px and py shrink or grow with the plane.
            if (scale != 1.0f)
                m = MatrixMultiply(m, MatrixScaling(scale, scale, 1));
            m = MatrixMultiply(m, MatrixTranslation(x, y, 0));
            const Result r = canvas.DrawTextureRect(def.texture.Get(), m, Rect::FromXYWH(def.x, def.y, w, h));
            // A failed plane does not stop the rest; the last failure is returned.
            if (Failed(r))
                result = r;
            continue;
        }
        // Inline planes need the caller's quad and are skipped without one; its vertices go
        // through scale, turn and the scaled pivot, then draw in opaque white with their own
        // texture coordinates.
        if (!callerQuad || !callerQuad->texture)
            continue;
        Matrix m = MatrixMultiply(MatrixScaling(scale, scale, 1), turn);
        m = MatrixMultiply(m, MatrixTranslation(x + scale * def.px, y + scale * def.py, 0));
        std::array<ColorQuadVertex, 4> quad{};
        for (size_t i = 0; i < 4; ++i) {
            const QuadVertex& v = callerQuad->vertices[i];
            const glm::vec3 at = TransformCoord(glm::vec3(v.x, v.y, 0), m);
            quad[i] = ColorQuadVertex{at.x, at.y, 0, 0xFFFFFFFFu, v.u, v.v};
        }
        const Result r = canvas.DrawColorQuads(callerQuad->texture.Get(), quad.data(), 1);
        if (Failed(r))
            result = r;
    }
    return result;
}

// Inline planes take the caller's quad turned and offset by the plane; every quad, inline or built
// from its plane, is then scaled about the origin in x, y and z. Failures are kept as in
// DrawFrame.
Result CharaSet::DrawBillboard(RenderDevice& device, const CharaFrame& frame, float scale,
                               const BillboardQuad* callerQuad) {
    Result result = S_OK;
    for (const CharaPlane& p : frame.planes) {
        BillboardQuad quad;
        if (!p.isInline) {
            quad.Build(p.plane);
        } else {
            if (!callerQuad)
                continue;
            quad = *callerQuad;
            const Matrix m = MatrixMultiply(
                MatrixRotationZ(static_cast<float>(p.plane.a * kPi)),
                MatrixTranslation(static_cast<float>(p.plane.px), static_cast<float>(p.plane.py), 0));
            for (QuadVertex& v : quad.vertices) {
                const glm::vec3 at = TransformCoord(glm::vec3(v.x, v.y, v.z), m);
                v.x = at.x;
                v.y = at.y;
                v.z = at.z;
            }
        }
        if (scale != 1.0f)
            for (QuadVertex& v : quad.vertices) {
                v.x *= scale;
                v.y *= scale;
                v.z *= scale;
            }
        const Result r = quad.Draw(device);
        if (Failed(r))
            result = r;
    }
    return result;
}

// Only shrinks: 1 without fit or when the set fits, else the smaller of width/size and
// height/hight. Example: a 100 by 50 rectangle with size 200 and hight 80 gives 0.5, since 50/80 =
// 0.625 is larger.
float CharaSet::PortraitScale(const Rect& rect, bool fit) const {
    float f = 1.0f;
    if (!fit)
        return f;
    const float width = static_cast<float>(rect.Width()), height = static_cast<float>(rect.Height());
    if (size > 0 && size > width)
        f = width / size;
    if (hight > 0 && hight > height && height / hight < f)
        f = height / hight;
    return f;
}

Result CharaSet::DrawPortrait(Canvas& canvas, const CharaActionTable& table, const Rect& rect,
                              bool fit) const {
    // The image action at the default frame's angle and time 0, falling back to the default frame
    // when this set lacks it.
    const CharaFrame& frame = GetFrame(table, "image", 1.25f, 0);
    // The portrait stands on the rectangle's bottom middle, the edge sum taken in 64 bits so it
    // cannot overflow: left 10 and right 21 give x 15.
    const float x = static_cast<float>((int64_t{rect.left} + rect.right) / 2);
    return DrawFrame(canvas, frame, x, static_cast<float>(rect.bottom), PortraitScale(rect, fit));
}

} // namespace banneret
