// Character set documents read by CharaSet::LoadDocument: the input is the text after the set's plane
// file (its actions), over two planes of a small picture. Reading never fails once the planes are
// read; every pose resolves to -1 or an action the set has; every frame handed out is the default
// frame or one of the set's own; every angle stays finite.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "core/Math.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "gfx/CharaActionTable.h"
#include "gfx/CharaSet.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureCache.h"

#include <string>

namespace banneret::fuzz::chara {

namespace {

// A 2 x 2 red PNG.
constexpr uint8_t kPicture[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                                0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x14, 0x49, 0x44,
                                0x41, 0x54, 0x78, 0x9c, 0x63, 0xfc, 0xcf, 0xc0, 0xf0, 0x9f, 0x81, 0x81, 0x81,
                                0x81, 0x89, 0x01, 0x0a, 0x00, 0x1f, 0x17, 0x02, 0x02, 0x4f, 0x94, 0xce, 0xbe,
                                0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

struct Setting {
    Setting() {
        WriteScratchFile("chara.png", kPicture, sizeof kPicture);
        SetGameRoot(ScratchDir());
    }
    RenderDevice device;
    TextureCache textures{&device};
    PlaneFileCache planeFiles{&textures};
    CharaActionTable actions;
};

bool Owned(const CharaSet& set, const CharaFrame* frame) {
    if (frame == &set.DefaultFrame())
        return true;
    for (const auto& [id, action] : set.Actions())
        for (const CharaDirection& d : action.directions)
            for (const CharaFrame& f : d.frames)
                if (&f == frame)
                    return true;
    return false;
}

} // namespace

int FuzzOne(const uint8_t* data, size_t size) {
    // Never destroyed: its textures must not outlive the texture registry at exit.
    static Setting& setting = *new Setting;
    const std::string text = "<Chara size=\"2\" hight=\"2\"><File path=\"chara.png\">"
                             "<Plane name=\"a\" x=\"0\" y=\"0\" w=\"1\" h=\"2\"/>"
                             "<Plane name=\"b\" x=\"1\" y=\"0\" w=\"1\" h=\"2\" px=\"3\" a=\"0.5\"/></File>" +
                             std::string(AsText(data, size)) + "</Chara>";
    XmlNode root;
    if (Failed(root.LoadText(text)))
        return 0;
    Ref<CharaSet> set = MakeRef<CharaSet>();
    FUZZ_CHECK(Succeeded(set->LoadDocument(PlaneSources{&setting.textures, &setting.planeFiles},
                                           setting.actions, root)),
               "a set with good planes failed to load");
    set->ResolvePoses(setting.actions);
    for (int32_t pose = -1; pose <= CharaSet::PoseCount; ++pose) {
        const int32_t id = set->PoseAction(pose);
        FUZZ_CHECK(id == -1 || set->FindAction(id) != nullptr, "a pose resolved to a missing action");
    }
    for (const auto& [id, action] : set->Actions()) {
        for (const CharaDirection& d : action.directions) {
            for (const CharaFrame& f : d.frames)
                for (const CharaPlane& p : f.planes)
                    FUZZ_CHECK(IsFinite(p.plane.a), "a non-finite angle");
            for (float angle : {d.min, d.max, 0.5f, 1.5f, -0.25f, 7.0f})
                for (int64_t time : {int64_t{0}, int64_t{-1}, int64_t{d.length}, int64_t{1} << 40})
                    FUZZ_CHECK(Owned(*set, &set->GetFrame(id, angle, time)), "a frame from nowhere");
        }
    }
    FUZZ_CHECK(Owned(*set, &set->GetFrame(-1, 0.0f, 0)), "the default frame from nowhere");
    return 0;
}

} // namespace banneret::fuzz::chara
