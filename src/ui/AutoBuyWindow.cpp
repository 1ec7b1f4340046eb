/*
 * Implements the auto-buy window, which keeps one person's name (or an empty name for the whole
 * party) and hands the buying to the roster reached through RosterAccess. Plan is a trial run with
 * commit false against a copy of the current money, and reads the cost as how far that copy fell.
 * Buy plans again, then commits only when something would change and the money covers it. The
 * texture is released when the target changes or when the game variables' change count differs
 * from the one recorded at the last render, so the count and cost are worked out again on the next
 * draw.
 */
#include "ui/AutoBuyWindow.h"

#include <cctype>
#include <vector>

#include "data/Labels.h"
#include "game/GameVariables.h"
#include "gfx/FontTable.h"
#include "ui/RectMath.h"
#include "ui/RosterAccess.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

// r starts as a default Rect, so a null definition gives that empty default.
Rect PlaneOf(const WindowDef* def, const char* name) {
    Rect r;
    if (def)
        def->FindPlane(name, r);
    return r;
}

} // namespace

// Walks the label one character at a time. For example, "%3d of %s" with numbers {7} and texts
// {"gold"} reads width 3 and pads "7" to "  7", copies " of ", then takes "gold", giving "  7 of
// gold".
std::string FillLabel(const std::string& label, std::initializer_list<int64_t> numbers,
                      std::initializer_list<std::string> texts) {
    std::string out;
    auto number = numbers.begin();
    auto text = texts.begin();
    for (size_t i = 0; i < label.size(); ++i) {
        // A '%' that ends the label is copied as it is.
        if (label[i] != '%' || i + 1 >= label.size()) {
            out += label[i];
            continue;
        }
        size_t j = i + 1;
        size_t width = 0;
        // Digits stop being read once the width reaches 100, so "%999d" reads 9, 99 and 999 and
        // then stops. With a fourth digit, the next character is not 'd' and the field is left
        // unfilled.
        while (j < label.size() && std::isdigit(static_cast<unsigned char>(label[j])) && width < 100)
            width = width * 10 + static_cast<size_t>(label[j++] - '0');
        if (j < label.size() && label[j] == 'd') {
            // A %d with no number left becomes an empty value, which is still padded to its width
            // with spaces.
            std::string value = number != numbers.end() ? std::to_string(*number++) : std::string();
            if (value.size() < width)
                value.insert(0, width - value.size(), ' ');
            out += value;
            // Setting i to j lets the loop's ++i step past the 'd'; the same holds for 's' below.
            i = j;
        } else if (j < label.size() && label[j] == 's') {
            if (text != texts.end())
                out += *text++;
            i = j;
        } else if (label[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            // Any other '%' is copied literally, and the characters after it, digits included, are
            // copied on the following passes.
            out += '%';
        }
    }
    return out;
}

// Any bool value selects the whole party. Releasing the texture makes the next Draw render again,
// so the count and cost follow the new target.
bool AutoBuyWindow::Command(const WindowArgument& argument) {
    if (std::holds_alternative<bool>(argument.value))
        personName.clear();
    else if (const std::string* text = argument.Text())
        personName = *text;
    else
        return false;
    texture.Release();
    return true;
}

// acceptRect is read here as well as in RenderContents, so a press can land on the button before
// the first render.
bool AutoBuyWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    acceptRect = PlaneOf(manager.FindDefinition(Type), "accept");
    return BaseWindow::InitByType(manager);
}

// Gives 0 changes when there is no manager or the roster is not ready. budget is passed by
// reference, and callers take what it lost as the spending.
int32_t AutoBuyWindow::Run(int64_t& budget, bool commit) const {
    if (!owner)
        return 0;
    RosterAccess access(*owner);
    if (!access.Ready())
        return 0;
    RosterState& roster = *access.Roster();
    return personName.empty() ? roster.AutoBuyAll(budget, commit, access.Catalogue())
                              : roster.AutoBuy(personName, budget, commit, access.Catalogue());
}

int32_t AutoBuyWindow::Plan(int64_t& cost) const {
    const RosterState* roster = owner ? RosterAccess(*owner).Roster() : nullptr;
    // cost is zeroed before any early return, so callers always read a defined value.
    cost = 0;
    if (!roster)
        return 0;
    int64_t budget = roster->Money();
    const int32_t n = Run(budget, false);
    // For example, money 500 with 320 left in budget gives a cost of 180.
    cost = roster->Money() - budget;
    return n;
}

bool AutoBuyWindow::Buy() {
    RosterState* roster = owner ? RosterAccess(*owner).Roster() : nullptr;
    if (!roster)
        return false;
    int64_t cost = 0;
    // Pay is called with an unaffordable cost only for its message; the method then returns false
    // without buying.
    if (Plan(cost) <= 0 || cost > roster->Money()) {
        if (cost > roster->Money())
            roster->Pay(cost); // shows "poormoney"
        return false;
    }
    // The real run starts again from the full money, and exactly what it used up is paid.
    int64_t budget = roster->Money();
    if (Run(budget, true) <= 0)
        return false;
    roster->Pay(roster->Money() - budget);
    owner->PlaySound("money");
    return true;
}

// owner is refreshed each frame.
Result AutoBuyWindow::Draw(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    if (const GameVariables* vars = manager.Host().variables; vars && vars->ChangeCount() != changeSeen)
        texture.Release();
    return BaseWindow::Draw(canvas, manager);
}

// A missing definition gives E_FAIL, which BaseWindow::Draw returns, so rendering is tried again
// on the next frame.
Result AutoBuyWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    owner = &manager;
    if (!manager.FindDefinition(Type))
        return E_FAIL;
    return BaseWindow::Render(device, manager);
}

Result AutoBuyWindow::RenderContents(Canvas&, WindowManager& manager) {
    const GameVariables* vars = manager.Host().variables;
    // changeSeen is recorded before planning, so Draw compares later changes against this render.
    if (vars)
        changeSeen = vars->ChangeCount();
    const WindowDef* def = manager.FindDefinition(Type);
    acceptRect = PlaneOf(def, "accept");
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    fonts.DrawTextAt("wnd_tag", Caption(manager).c_str(), 8, 1, colour);
    int64_t cost = 0;
    const int32_t n = Plan(cost);
    const uint32_t centred = TextFormat::Center | TextFormat::VCenter;
    fonts.DrawDefault(FillLabel(Label("autobuy.count"), {n}, {}).c_str(), PlaneOf(def, "count"), centred,
                      colour);
    // The cost label gets the cost as its number and the roster's money label as its text; without
    // variables the text field is empty.
    fonts.DrawDefault(
        FillLabel(Label("autobuy.cost"), {cost}, {vars ? vars->Roster().MoneyLabel() : std::string()})
            .c_str(),
        PlaneOf(def, "money"), centred, colour);
    fonts.DrawDefault(Label("autobuy.accept").c_str(), acceptRect, centred, colour);
    return S_OK;
}

// Presses outside the accept button, or when nothing would change, are swallowed with true. A
// failed Buy returns false. After a purchase, RequestClose removes the window only when closeNow
// is set.
bool AutoBuyWindow::OnLeftPress(int32_t localX, int32_t localY) {
    if (!owner || !Inside(acceptRect, localX, localY))
        return true;
    RosterState* roster = RosterAccess(*owner).Roster();
    int64_t cost = 0;
    if (!roster || Plan(cost) <= 0)
        return true;
    if (!Buy())
        return false;
    RequestClose(*owner);
    return true;
}

Rect AutoBuyWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    return Inside(acceptRect, localX, localY) ? acceptRect : Rect{};
}

} // namespace banneret
