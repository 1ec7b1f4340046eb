/*
 * Draws a person on a card and carries out the dismissal or hiring behind its button. Command and
 * NextCandidate replace the shown person and release the texture, and Render rebuilds only while
 * the texture is empty, so each change costs one redraw through RenderContents and DrawCard. A
 * left press on "accept" calls the virtual Accept and, when it succeeds, removes the window
 * through Notify. The hiring card draws its candidate lazily: a flag command that arrives before
 * the window has an owner only sets wantsCandidate, and the next RenderContents draws the
 * candidate.
 */
#include "ui/PersonCardWindow.h"

#include <cstdio>
#include <cstring>

#include "data/Labels.h"
#include "game/GameVariables.h"
#include "game/JobDef.h"
#include "game/PasonDef.h"
#include "game/PasonEditor.h"
#include "game/PasonRegistry.h"
#include "game/SystemMessageSink.h"
#include "gfx/FontTable.h"
#include "ui/OpenWindow.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

// Looks up a plane of the definition; a null definition leaves the default-constructed Rect, so
// callers then draw into an empty rectangle instead of failing.
Rect PlaneOf(const WindowDef* def, const char* name) {
    Rect r;
    if (def)
        def->FindPlane(name, r);
    return r;
}

} // namespace

// Starts with the empty person, so HasPerson stays false until Command or a drawn candidate fills
// it.
PersonCardWindow::PersonCardWindow() : person(EmptyPason()), acceptLabel(Label("discharge.accept")) {}

bool PersonCardWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    acceptRect = PlaneOf(manager.FindDefinition(TypeName()), "accept");
    return BaseWindow::InitByType(manager);
}

bool PersonCardWindow::Command(const WindowArgument& argument) {
    const std::string* text = argument.Text();
    Pason found;
    // The person is found by name in the roster; a non-text argument, a window not yet initialised
    // (no owner) or an unknown name refuses and leaves the card as it was.
    if (!text || !owner || !RosterAccess(*owner).Person(*text, found))
        return false;
    person = found;
    // Releasing the texture makes the next Render rebuild the card for the new person.
    texture.Release();
    return true;
}

bool PersonCardWindow::MatchArgument(const WindowArgument& argument) const {
    const std::string* text = argument.Text();
    // Matches only a text equal to the shown person's name, so a second request for the same
    // person finds this window; an empty card matches nothing.
    return text && HasPerson() && *text == person.Name();
}

Result PersonCardWindow::Render(RenderDevice* device, WindowManager& manager) {
    // A built texture means the card is current, so the redraw is skipped with S_FALSE.
    if (!texture.Empty())
        return S_FALSE;
    owner = &manager;
    if (!manager.FindDefinition(TypeName()))
        return E_FAIL;
    return BaseWindow::Render(device, manager);
}

Result PersonCardWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    DrawCard(canvas, manager);
    return S_OK;
}

void PersonCardWindow::DrawCard(Canvas& canvas, WindowManager& manager) {
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    fonts.DrawTextAt("wnd_tag", Caption(manager).c_str(), 8, 1, colour);
    const WindowDef* def = manager.FindDefinition(TypeName());
    // Re-read at every drawing so that the button and its hot rectangle follow the definition.
    acceptRect = PlaneOf(def, "accept");
    if (!HasPerson())
        return;
    RosterAccess roster(manager);
    DrawPersonFigure(canvas, manager, person, PlaneOf(def, "img"), false);
    char level[32];
    // The width of two pads single digits: level 7 gives "Level  7".
    std::snprintf(level, sizeof level, "Level %2d", person.level);
    fonts.DrawText("wnd_tag", level, PlaneOf(def, "level"), TextFormat::Center, colour);
    fonts.DrawDefault(roster.DisplayName(person).c_str(), PlaneOf(def, "name"), TextFormat::Center, colour);
    const JobDef* job = roster.Job(person);
    // The job definition's text when there is one and it is not empty, else the person's own job
    // name.
    fonts.DrawDefault(job && !job->str.empty() ? job->str.c_str() : person.JobName().c_str(),
                      PlaneOf(def, "job"), TextFormat::Center, colour);
    fonts.DrawDefault(acceptLabel.c_str(), acceptRect, TextFormat::Center | TextFormat::VCenter, colour);
}

bool PersonCardWindow::OnLeftPress(int32_t localX, int32_t localY) {
    if (owner && Inside(acceptRect, localX, localY)) {
        owner->PlaySound("click");
        if (Accept())
            Notify(owner->Device(), *owner, static_cast<int32_t>(WindowNotice::Remove));
    }
    // The press is consumed even outside the button.
    return true;
}

Rect PersonCardWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    return Inside(acceptRect, localX, localY) ? acceptRect : Rect{};
}

bool PersonCardWindow::Accept() {
    if (!owner || !HasPerson())
        return false;
    RosterAccess access(*owner);
    const PasonDef* def = access.Def(person);
    // A main person is never dismissed: the message is shown and Accept fails, so the window stays
    // open.
    if (def && def->main) {
        ShowSystemMessage("dontdischage");
        return false;
    }
    if (!access.Ready())
        return false;
    // The roster dismisses by id, which is looked up from the name in the rules' person table.
    const int32_t id = access.rules->pasons.IdOf(person.Name());
    return access.Roster()->Discharge(id, false, access.Catalogue());
}

// --- EmployWindow -----------------------------------------------------------------------------------

EmployWindow::EmployWindow() {
    acceptLabel = Label("hire.accept");
}

bool EmployWindow::Command(const WindowArgument& argument) {
    // Only a bool argument is accepted; its value is not read, so true and false both draw a
    // candidate.
    if (!std::holds_alternative<bool>(argument.value))
        return false;
    // Before the window is set up the candidate is drawn at its first rendering.
    if (!owner) {
        wantsCandidate = true;
        return true;
    }
    NextCandidate();
    return true;
}

bool EmployWindow::NextCandidate() {
    if (!DrawCandidate())
        return false;
    // Only a successful draw releases the texture; a failed recruit keeps the old candidate and
    // its picture.
    texture.Release();
    return true;
}

bool EmployWindow::DrawCandidate() {
    if (!owner)
        return false;
    RosterAccess access(*owner);
    if (!access.Ready())
        return false;
    Pason candidate = EmptyPason();
    if (!access.Roster()->Recruit(candidate, 0, access.Catalogue()))
        return false;
    owner->PlaySound("click");
    person = candidate;
    return true;
}

int32_t EmployWindow::Price() const {
    if (!owner || !HasPerson() || !owner->Host().rules)
        return 0;
    // The editor works on a copy, so pricing cannot change the shown person.
    Pason copy = person;
    return PasonEditor(copy, *owner->Host().rules).HirePrice();
}

Result EmployWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    // Covers both an empty card and a flag command that came before the owner was known;
    // DrawCandidate is used because this is already a rendering.
    if (!HasPerson() || wantsCandidate) {
        wantsCandidate = false;
        DrawCandidate();
    }
    DrawCard(canvas, manager);
    const WindowDef* def = manager.FindDefinition(TypeName());
    nextRect = PlaneOf(def, "next");
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    if (HasPerson()) {
        const GameVariables* vars = manager.Host().variables;
        const std::string price =
            std::to_string(Price()) + " " + (vars ? vars->Roster().MoneyLabel() : std::string());
        fonts.DrawDefault(price.c_str(), PlaneOf(def, "money"), TextFormat::Center | TextFormat::VCenter,
                          colour);
    }
    fonts.DrawDefault(Label("hire.next").c_str(), nextRect, TextFormat::Center | TextFormat::VCenter, colour);
    return S_OK;
}

bool EmployWindow::OnLeftPress(int32_t localX, int32_t localY) {
    // "next" is tested before the inherited button, so where the two overlap a press draws a
    // candidate.
    if (Inside(nextRect, localX, localY)) {
        NextCandidate();
        return true;
    }
    return PersonCardWindow::OnLeftPress(localX, localY);
}

Rect EmployWindow::GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) {
    if (Inside(nextRect, localX, localY))
        return nextRect;
    return PersonCardWindow::GetHotRect(manager, localX, localY);
}

bool EmployWindow::Accept() {
    if (!owner || !HasPerson())
        return false;
    // The reserve window opens before hiring and stays open whether or not Hire succeeds.
    OpenWindow(*owner, "StockMember");
    RosterAccess access(*owner);
    return access.Ready() && access.Roster()->Hire(person, access.Catalogue());
}

} // namespace banneret
