#pragma once
// A tutorial balloon: a message with choices (as a "Msg" element) about one window, the help
// subject, or about one plane of it ("taget": plane names joined by "/"). It stands beside the
// explained area with the guide character and a balloon tail; without a subject it stands at the
// default tutorial place with the guide on its left. A right double click dismisses it even when it
// offers choices.
//
//   <Tutorial taget="com/exit" msg="This leaves the town.">
//     <Com msg="More, please">...</Com>
//   </Tutorial>
#include <cstdint>
#include <string>

#include "core/RefCounted.h"
#include "gfx/CharaSet.h"
#include "gfx/TextureRegion.h"
#include "ui/SelectMsg.h"

namespace banneret {

class WindowDef;

class TutorialWindow : public SelectMsg {
public:
    // Where the balloon, the guide's feet and the tail go for an explained area (screen pixels).
    struct Placement {
        int32_t x = 0, y = 0;   // the balloon
        int32_t gx = 0, gy = 0; // the guide's feet
        bool guideRight = false;
        bool below = false; // the balloon hangs below the guide's feet (tail pointing up)
    };

    explicit TutorialWindow(WindowManager& manager);
    ~TutorialWindow() override;

    std::string TypeName() const override { return "Tutorial"; }
    // Beside the explained area with guide and tail, or at the default place without a subject.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // A right double click closes it at once; everything else as a question.
    bool OnMouse(WindowManager& manager, InputState& input) override;
    // The message and its choices, then the explained area from "taget".
    bool InitFromElement(const XmlNode& element) override;

    // The window explained (a counted reference), or none; the explained area becomes empty.
    void SetSubject(BaseWindow* window);
    BaseWindow* Subject() const { return subject.Get(); }
    // Window-local pixels of the subject.
    const Rect& SubjectRect() const { return subjectRect; }

    // The plane a "/" path names in `definition`: the first plane, then each further plane placed
    // relative to the one before. A missing plane gives an empty rectangle at that place.
    static Rect ResolvePlanePath(const WindowDef& definition, const std::string& path);
    // The balloon (w x h) beside `area` with a guide of `size` x `hight`: left of the area unless that
    // would leave the screen, above the guide unless that would leave the screen, kept on a screen of
    // `screenW` x `screenH`.
    static Placement Place(const Rect& area, int32_t w, int32_t h, float size, float hight, int32_t screenW,
                           int32_t screenH);

    // The guide character: the set "tutoria" and its action "tutorial". Its size is zero until the set
    // is had (the balloon then points straight at the area); a missing set is asked for again at the
    // next draw.
    static constexpr const char* GuideSet = "tutoria";
    static constexpr const char* GuideAction = "tutorial";
    float guideSize = 0, guideHight = 0;
    bool HasGuide() const { return guide.Get() != nullptr; }

private:
    // Gets the guide set from the host's character cache when it is not had yet.
    void FetchGuide(WindowManager& manager);
    void DrawGuide(Canvas& canvas, WindowManager& manager, float angle, float gx, float gy);

    Ref<CharaSet> guide;
    Ref<BaseWindow> subject;
    Rect subjectRect;
    TextureRegion tailLeft, tailDown, tailUp;
};

} // namespace banneret
