/*
 * Draws a tutorial balloon that explains a subject window, or one plane of it, with a guide
 * character and a tail. InitFromElement resolves the "taget" plane path into window-local pixels.
 * Each Draw shifts that area by the subject's position, runs Place to put the balloon, guide and
 * tail on screen, and retries any tail piece or guide set still missing. The balloon removes
 * itself once its subject is no longer open. OpenTutorial builds it for the manager's help target
 * and registers it as a waiting window.
 */
#include "ui/TutorialWindow.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "core/SlashList.h"
#include "data/XmlNode.h"
#include "gfx/CharaCache.h"
#include "ui/GameWindowManager.h"
#include "ui/WindowDef.h"

namespace banneret {

namespace {

// The plane as (x, y, x + |w|, y + |h|); empty when the definition has none of that name.
Rect PlaneRect(const WindowDef& definition, const std::string& name) {
    Rect r;
    if (!definition.FindPlane(name, r))
        return Rect{};
    // Negative sizes are taken as their absolute value, so a plane with w = -30 still spans 30
    // pixels to the right of its x.
    return Rect::FromXYWH(r.left, r.top, std::abs(r.Width()), std::abs(r.Height()));
}

} // namespace

TutorialWindow::TutorialWindow(WindowManager& manager) : SelectMsg(manager) {
    relX = manager.tutorialX;
    relY = manager.tutorialY;
}

TutorialWindow::~TutorialWindow() = default;

void TutorialWindow::SetSubject(BaseWindow* window) {
    subject = Ref<BaseWindow>(window);
    subjectRect = Rect{};
}

Rect TutorialWindow::ResolvePlanePath(const WindowDef& definition, const std::string& path) {
    std::vector<std::string_view> names = SplitSlash(path);
    if (!names.empty() && names.back().empty())
        names.pop_back(); // a trailing "/" adds no name
    if (names.empty())
        return Rect{};
    Rect result = PlaneRect(definition, std::string(names[0]));
    for (size_t i = 1; i < names.size(); ++i) {
        const Rect r = PlaneRect(definition, std::string(names[i]));
        // Each plane is shifted by the left-top of the result so far: "com/exit", with com at (10,
        // 20) and exit at (5, 5) sized 30 x 10, gives (15, 25)-(45, 35).
        result = Rect{r.left + result.left, r.top + result.top, r.right + result.left, r.bottom + result.top};
    }
    return result;
}

bool TutorialWindow::InitFromElement(const XmlNode& element) {
    if (!SelectMsg::InitFromElement(element))
        return false;
    const std::string taget = element.GetAttrString("taget");
    if (!subject)
        return true;
    // The whole subject is the default area; a resolved path replaces it only when it has a
    // nonzero width or height.
    subjectRect = Rect{0, 0, subject->w, subject->h};
    if (!taget.empty()) {
        if (const WindowDef* def = Manager()->FindDefinition(subject->TypeName())) {
            const Rect r = ResolvePlanePath(*def, taget);
            if (r.Width() != 0 || r.Height() != 0)
                subjectRect = r;
        }
    }
    return true;
}

TutorialWindow::Placement TutorialWindow::Place(const Rect& area, int32_t w, int32_t h, float size,
                                                float hight, int32_t screenW, int32_t screenH) {
    // Example: area (100, 50)-(200, 150), guide 40 x 80, balloon 150 x 60 on a 640 x 480 screen.
    // Since 100 - 40 is not below 0, the guide stands on the left with its feet at (80, 140). The
    // balloon goes to (60, 0), its left edge at the guide's left side and its bottom at the
    // guide's head.
    Placement p;
    const int32_t cy = (area.top + area.bottom) / 2;
    // The guide moves right of the area only when one guide width to the left of it would cross x
    // = 0.
    p.guideRight = area.left - size < 0;
    p.gy = static_cast<int32_t>(cy + hight * 0.5f);
    if (p.guideRight) {
        p.gx = static_cast<int32_t>(area.right + size * 0.5f);
        p.x = static_cast<int32_t>(p.gx - w + size * 0.5f);
    } else {
        p.gx = static_cast<int32_t>(area.left - size * 0.5f);
        p.x = static_cast<int32_t>(p.gx - size * 0.5f);
    }
    p.y = static_cast<int32_t>(p.gy - h - hight);
    if (p.y < 0) {
        // Flipped below: the balloon's top moves down to the guide's feet (gy).
        p.y = static_cast<int32_t>(p.y + h + hight);
        p.below = true;
    }
    // Kept on the screen.
    if (p.x + w > screenW)
        p.x = screenW - w;
    if (p.x < 0)
        p.x = 0;
    if (p.y + h > screenH)
        p.y = screenH - h;
    if (p.y < 0)
        p.y = 0;
    return p;
}

void TutorialWindow::FetchGuide(WindowManager& manager) {
    if (guide)
        return;
    CharaCache* charas = manager.Host().charas;
    // Without a character cache the guide stays absent and its size stays zero; Draw calls this
    // again on every draw.
    if (!charas)
        return;
    guide = charas->Get(GuideSet);
    if (guide) {
        guideSize = guide->Size();
        guideHight = guide->Hight();
    }
}

void TutorialWindow::DrawGuide(Canvas& canvas, WindowManager& manager, float angle, float gx, float gy) {
    if (!guide || !manager.Host().charas)
        return;
    const int32_t action = manager.Host().charas->Actions().Find(GuideAction);
    if (action < 0 || !guide->FindAction(action))
        return; // a set without the action draws nothing rather than its default frame
    CharaSet::DrawFrame(canvas, guide->GetFrame(action, angle, 0), gx, gy, 1.0f);
}

Result TutorialWindow::Draw(Canvas& canvas, WindowManager& manager) {
    if (hidden)
        return S_FALSE;
    // A balloon about a window that has closed explains nothing any more: it goes with its subject.
    if (subject && !manager.IsOpen(subject.Get())) {
        Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return S_FALSE;
    }
    if (texture.Empty()) {
        Result r = Render(canvas.Device(), manager);
        // A render that fails or leaves no texture ends the draw with its result.
        if (Failed(r) || texture.Empty())
            return r;
    }
    // Missing pieces are looked for again at the next draw.
    const RegionList& planes = manager.MessagePlanes();
    if (tailLeft.Empty())
        tailLeft = planes.Find("fuki_l");
    FetchGuide(manager);
    if (!subject) {
        Result r = MsgBase::Draw(canvas, manager);
        if (Failed(r))
            return r;
        // The guide stands left of the balloon, its feet half its height below the balloon's middle;
        // the tail points left, at it.
        const float bx = static_cast<float>(x - tailLeft.w + 1), by = static_cast<float>(y + h / 2);
        DrawGuide(canvas, manager, 1.0f, bx - guideSize * 0.5f, by + guideHight * 0.5f);
        if (!tailLeft.Empty())
            canvas.DrawAt(tailLeft, bx, by);
        return r;
    }
    Rect area = subjectRect;
    // subjectRect is window-local, so the subject's current position is added on each draw and the
    // balloon follows a moved subject.
    area = Rect{area.left + subject->x, area.top + subject->y, area.right + subject->x,
                area.bottom + subject->y};
    const Placement p = Place(area, w, h, guideSize, guideHight, canvas.Width(), canvas.Height());
    x = p.x;
    y = p.y;
    const float gx = static_cast<float>(p.gx), gy = static_cast<float>(p.gy);
    DrawGuide(canvas, manager, p.guideRight ? 1.5f : 0.5f, gx, gy);
    Result r = canvas.DrawAt(texture, static_cast<float>(x), static_cast<float>(y));
    if (Failed(r))
        return r;
    if (tailDown.Empty())
        tailDown = planes.Find("fuki");
    if (tailUp.Empty())
        tailUp = planes.Find("fuki_t");
    // The upward tail is drawn with its bottom one pixel below the guide's feet; the downward one
    // starts one pixel above the guide's head.
    if (p.below) {
        if (!tailUp.Empty())
            canvas.DrawAt(tailUp, gx, gy + 1 - static_cast<float>(tailUp.h));
    } else if (!tailDown.Empty()) {
        canvas.DrawAt(tailDown, gx, gy - (guideHight + 1));
    }
    return r;
}

bool TutorialWindow::OnMouse(WindowManager& manager, InputState& input) {
    if (input.kind == InputKind::RightDouble && !hidden) {
        Notify(manager.Device(), manager, static_cast<int32_t>(WindowNotice::Remove));
        return true;
    }
    return SelectMsg::OnMouse(manager, input);
}

void GameWindowManager::OpenTutorial(const XmlNode& element) {
    Ref<BaseWindow> target = helpTarget;
    // An open help target goes through AddWindow before the balloon is added. A closed target
    // still becomes the subject, and the balloon then removes itself at its first draw.
    if (target && IsOpen(target.Get()))
        AddWindow(target.Get());
    Ref<TutorialWindow> tutorial = MakeRef<TutorialWindow>(*this);
    tutorial->SetSubject(target.Get());
    // The balloon opens even when the element gives it nothing to say: it then waits for a click.
    tutorial->InitFromElement(element);
    AddWindow(tutorial.Get());
    AddWaitingWindow(tutorial.Get());
}

} // namespace banneret
