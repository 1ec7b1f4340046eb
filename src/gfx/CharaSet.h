#pragma once
// Character sets: the sprite animations of persons, monsters and portraits, read from
// "Tex/Chara/<name>.xml".
//
//   <Chara size="24" hight="44">                        nominal width and height (portrait fitting)
//     <File path="Tex/Chara/Hero.png">                  the planes (plane file format)
//       <Plane name="stand" x="0" y="0" w="48" h="48"/>
//     </File>
//     <Action name="move" src="stop" sound="step">      src: an action read earlier, copied first
//       <Direction min="0" max="1" as="0" ae="0">       facing range [min, max); sweep angles as, ae
//         <Time min="0" max="150">                      shown from min to max ms
//           <Plane name="walk1" px="0" py="0" a="0"/>   a named plane, offsets added to its own
//           <Plane x="0" y="0" w="8" h="8"/>            no name: where the caller's own quad goes
//         </Time>
//         <Time min="400" max="550" sweep="100">...     frames filling the gap from the previous one
//       </Direction>
//       <Direction rev="0.5" min="1" max="2"/>          the mirror image of the direction holding 0.5
//     </Action>
//   </Chara>
//
// Angles are half turns (0 up the screen, 0.5 right); times are milliseconds of the game clock.
// The game asks for eight poses; each resolves to the first action of its chain that the set has.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Math.h"
#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/BillboardQuad.h"
#include "gfx/PlaneList.h"

namespace banneret {

class Canvas;
class CharaActionTable;
class RenderDevice;
class XmlNode;
struct Rect;

// One plane of a frame: a named plane of the set (offsets already added), or an inline placeholder
// for the caller's picture.
struct CharaPlane {
    PlaneDef plane;
    bool isInline = false;
};

struct CharaFrame {
    int32_t min = 0, max = 0; // shown for min <= time < max
    std::vector<CharaPlane> planes;
};

struct CharaDirection {
    float min = 0, max = 0;             // the facing angles [min, max) it serves
    float sweepStart = 0, sweepEnd = 0; // "as", "ae"; min and max when the direction has no sweep
    bool hasSweep = false;
    int32_t length = 0;             // the loop length: the largest frame end
    std::vector<CharaFrame> frames; // in time order
};

struct CharaAction {
    std::string name;
    std::string sound;
    std::vector<CharaDirection> directions;
};

enum class CharaPose : int32_t { Stop, Wait, Attack, Move, Damage, Special, Recover, Dead };

class CharaSet final : public RefCounted {
public:
    static constexpr int32_t PoseCount = 8;
    // Interpolated frames a sweep may insert between two frames; a longer gap takes coarser steps.
    static constexpr int64_t MaxSweepFrames = 1000;

    // Plays a sound effect by name at a position; false when it could not.
    using SoundPlayer = std::function<bool(const std::string& sound, const glm::vec3& position)>;

    static std::string SetPath(const std::string& name) { return "Tex/Chara/" + name + ".xml"; }

    // Reads "Tex/Chara/<name>.xml": the planes (their failure is returned), then every action; an
    // action or direction that cannot be read is skipped and noted in Problems(). Action names get
    // their ids from `actions`.
    Result Load(const PlaneSources& sources, CharaActionTable& actions, const std::string& name);
    // The same from a document already read.
    Result LoadDocument(const PlaneSources& sources, CharaActionTable& actions, const XmlNode& root);
    // Resolves the eight poses through their chains (after a successful load).
    void ResolvePoses(const CharaActionTable& actions);

    // The action id of a pose; -1 for an unresolved pose or an index outside 0..7.
    int32_t PoseAction(int32_t pose) const;
    // The frame of an action at a facing and a time (looping over the direction's length); the
    // default frame when the action, the direction or any frame is missing.
    const CharaFrame& GetFrame(int32_t actionId, float angle, int64_t time) const;
    // The same for an action by name.
    const CharaFrame& GetFrame(const CharaActionTable& actions, const std::string& action, float angle,
                               int64_t time) const;
    const CharaAction* FindAction(int32_t actionId) const;
    // The sound of a pose's action through `play`; false when the action, its sound or the player is
    // missing or the player fails.
    bool PlayPoseSound(int32_t pose, const glm::vec3& position, const SoundPlayer& play) const;

    // Draws a frame on a canvas, its planes standing on their bottom centre at (x, y), scaled by
    // `scale`; inline planes draw `callerQuad` (its vertices around its origin, with its texture) or
    // nothing without one.
    static Result DrawFrame(Canvas& canvas, const CharaFrame& frame, float x, float y, float scale,
                            const BillboardQuad* callerQuad = nullptr);
    // Draws a frame in the scene: each plane as a billboard quad with the device's current world
    // transform (the caller places the sprite), scaled by `scale`.
    static Result DrawBillboard(RenderDevice& device, const CharaFrame& frame, float scale,
                                const BillboardQuad* callerQuad = nullptr);
    // The scale of a portrait in `rect`: 1, or with `fit` reduced so that `size` and `hight` fit.
    float PortraitScale(const Rect& rect, bool fit) const;
    // The "image" frame at angle 1.25, time 0, at the bottom centre of `rect`.
    Result DrawPortrait(Canvas& canvas, const CharaActionTable& actions, const Rect& rect, bool fit) const;

    const std::string& Name() const { return name; }
    float Size() const { return size; }
    float Hight() const { return hight; }
    // The nominal size of the set `setName` ("size" and "hight" of its file) without loading its
    // planes or pictures; false (both 0) when the file cannot be read. Values that are not finite
    // read as 0.
    static bool ReadSize(const std::string& setName, float& size, float& hight);
    const PlaneList& Planes() const { return planes; }
    const std::map<int32_t, CharaAction>& Actions() const { return actions; }
    const CharaFrame& DefaultFrame() const { return defaultFrame; }
    // What was skipped while loading, as "path:line: what".
    const std::vector<std::string>& Problems() const { return problems; }

    // The pose chains: "stop/image/move", "wait/stop/move", ...
    static const char* PoseChain(int32_t pose);

private:
    bool ReadAction(CharaActionTable& table, const XmlNode& element);
    bool ReadDirection(const XmlNode& element, CharaAction& action);
    bool ReadFrame(const XmlNode& element, CharaDirection& direction);
    void Problem(const XmlNode& at, const std::string& what);
    // The frame GetFrame finds, or null where it would fall back to the default frame.
    const CharaFrame* FindFrame(int32_t actionId, float angle, int64_t time) const;

    std::string name;
    float size = 0, hight = 0;
    PlaneList planes;
    std::map<int32_t, CharaAction> actions;
    std::array<int32_t, PoseCount> poses{-1, -1, -1, -1, -1, -1, -1, -1};
    CharaFrame defaultFrame;
    std::vector<std::string> problems;
};

} // namespace banneret
