/*
 * Implements the purchase window. An item id from Command or SelectItem is looked up in the host's
 * item catalogue for its name and price, and selecting the same item again adds pieces up to
 * MaxCount. The manager is known only after InitByType, which Render also runs while owner is
 * unset, so an id chosen earlier is kept and resolved then. Each change to the item or count
 * releases the texture, because Render rebuilds only an empty one. Accept calls the virtual Trade
 * and closes the window on success.
 */
#include "ui/TradeWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Number.h"
#include "data/Labels.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "game/Shop.h"
#include "gfx/FontTable.h"
#include "ui/RectMath.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

constexpr const char* TagFont = "wnd_tag";
constexpr int32_t TagX = 8, TagY = 1;

// Any argument read as a 16-bit item id (0 when it is not a number).
int32_t AsItemId(const WindowArgument& argument) {
    // Each alternative is narrowed to 16 bits by a cast, so 70000 becomes 4464 and 40000 becomes
    // -25536, which SelectItem refuses as below 1. Floats are first reduced modulo 65536, so
    // 65537.5 gives 1, and infinities or NaN give 0. Unit references and the empty value give 0.
    return std::visit(
        [](const auto& v) -> int32_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int16_t> || std::is_same_v<T, int32_t>)
                return static_cast<int16_t>(v);
            else if constexpr (std::is_same_v<T, bool>)
                return v ? 1 : 0;
            else if constexpr (std::is_same_v<T, float>)
                return std::isfinite(v) ? static_cast<int16_t>(static_cast<int32_t>(std::fmod(v, 65536.0f)))
                                        : 0;
            else if constexpr (std::is_same_v<T, std::string>) {
                int32_t n = 0;
                return ParseInt32(v, n) ? static_cast<int16_t>(n) : 0;
            } else
                return 0;
        },
        argument.value);
}

} // namespace

GameVariables* TradeWindow::Variables() const {
    return owner ? owner->Host().variables : nullptr;
}
const ItemRegistry* TradeWindow::Items() const {
    return owner ? owner->Host().items : nullptr;
}

bool TradeWindow::Command(const WindowArgument& argument) {
    // Integer arguments are passed whole, without the 16-bit narrowing that AsItemId applies to
    // the other kinds.
    if (const int16_t* n = std::get_if<int16_t>(&argument.value))
        return SelectItem(*n);
    if (const int32_t* n = std::get_if<int32_t>(&argument.value))
        return SelectItem(*n);
    // Only true adds a piece; false falls through to AsItemId, becomes 0 and is refused.
    if (const bool* add = std::get_if<bool>(&argument.value); add && *add)
        return AddPiece();
    return SelectItem(AsItemId(argument));
}

bool TradeWindow::MatchArgument(const WindowArgument& argument) const {
    return std::holds_alternative<int16_t>(argument.value) || std::holds_alternative<int32_t>(argument.value);
}

bool TradeWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    ReadPlanes(manager);
    // An item chosen before the window knew the catalogue (the opener's argument) is looked up now.
    if (itemId > 0 && itemName.empty()) {
        // itemId is cleared before the call, because otherwise SelectItem would see the same id
        // and only add a piece instead of looking the item up.
        const int32_t id = itemId;
        itemId = 0;
        SelectItem(id);
    }
    if (!PlaceFromDefinition(manager))
        return false;
    StepAsideFromLists(manager);
    return true;
}

void TradeWindow::StepAsideFromLists(WindowManager& manager) {
    std::vector<Rect> lists;
    for (const char* type : {"ShopList", "ItemList"})
        for (const Ref<BaseWindow>& window : manager.Windows())
            if (window && window.Get() != this && window->TypeName() == type)
                lists.push_back(Rect{window->x, window->y, window->x + window->w, window->y + window->h});
    if (lists.empty())
        return;
    int32_t sw = 0, sh = 0;
    manager.ScreenSize(sw, sh);
    // Candidate corners: the defined place, and beside each list on every side, kept on screen.
    std::vector<int32_t> xs{x}, ys{y};
    for (const Rect& r : lists) {
        xs.insert(xs.end(), {r.left - w, r.right});
        ys.insert(ys.end(), {r.top - h, r.bottom});
    }
    // Sums the window's overlap with each list separately, so a spot where two lists overlap each
    // other counts twice.
    auto covered = [&](int32_t px, int32_t py) {
        int64_t area = 0;
        for (const Rect& r : lists) {
            const int64_t ow = std::min(px + w, r.right) - std::max(px, r.left);
            const int64_t oh = std::min(py + h, r.bottom) - std::max(py, r.top);
            if (ow > 0 && oh > 0)
                area += ow * oh;
        }
        return area;
    };
    const int32_t homeX = x, homeY = y;
    // The defined place starts as the best at distance 0, so it is kept unless some candidate
    // covers strictly less.
    int64_t bestArea = covered(x, y), bestDistance = 0;
    for (int32_t cx : xs)
        for (int32_t cy : ys) {
            // The upper bound is max(0, sw - w), so a window wider than the screen is pinned at 0
            // rather than given an inverted clamp range.
            const int32_t px = std::clamp(cx, 0, std::max(0, sw - w));
            const int32_t py = std::clamp(cy, 0, std::max(0, sh - h));
            const int64_t area = covered(px, py);
            const int64_t distance = int64_t{px - homeX} * (px - homeX) + int64_t{py - homeY} * (py - homeY);
            // The least covered area wins, then the smallest squared distance from the defined
            // place; on a tie in both, the earlier candidate (x outer, y inner) stays. Example on
            // an 800 x 600 screen: a 200 x 100 window at (300, 150) over a list (250, 100)-(450,
            // 400) covers 15000. Both (450, 150) and (300, 0) cover 0 at distance 22500, and (300,
            // 0) is tried first, so it wins.
            if (area < bestArea || (area == bestArea && distance < bestDistance)) {
                bestArea = area;
                bestDistance = distance;
                x = px;
                y = py;
            }
        }
}

void TradeWindow::ReadPlanes(WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(TypeName());
    if (!def)
        return;
    def->FindPlane("name", name);
    def->FindPlane("count", countRect);
    def->FindPlane("money", money);
    def->FindPlane("accept", accept);
}

bool TradeWindow::AddPiece() {
    // Needs a selected item, and the count stops at MaxCount (99); a refused call changes nothing.
    if (itemId < 1 || count >= MaxCount)
        return false;
    ++count;
    texture.Release();
    return true;
}

bool TradeWindow::SelectItem(int32_t id) {
    if (id < 1)
        return false;
    if (id == itemId)
        return AddPiece();
    const ItemRegistry* items = Items();
    // Before InitByType there is no catalogue, so the id is stored with an empty name, and
    // InitByType looks it up later.
    if (!items) {
        // Not set up yet: remembered until the window is.
        itemId = id;
        return true;
    }
    const ItemDef& def = items->ById(id);
    if (def.id < 1)
        return false;
    itemId = id;
    itemName = def.str;
    price = def.price;
    count = StartCount(id);
    texture.Release();
    return true;
}

int32_t TradeWindow::StartCount(int32_t) const {
    return 1;
}

int64_t TradeWindow::Total() const {
    // Widened to 64 bits before multiplying, so 99 pieces at a price near 2^31 cannot overflow.
    return int64_t{count} * price;
}

std::string TradeWindow::AcceptLabel() const {
    return Label("shop.buy");
}

bool TradeWindow::Trade() {
    GameVariables* vars = Variables();
    const ItemRegistry* items = Items();
    const Shop* shop = owner ? owner->Host().shop : nullptr;
    if (!vars || !items || !shop || itemId < 1 || count < 1)
        return false;
    return shop->Buy(vars->Roster(), *items, itemId, count) > 0;
}

bool TradeWindow::Accept() {
    if (!Trade())
        return false;
    if (owner) {
        Notify(owner->Device(), *owner, static_cast<int32_t>(WindowNotice::Remove));
        owner->PlaySound("money");
    }
    return true;
}

bool TradeWindow::OnLeftPress(int32_t localX, int32_t localY) {
    // Always answers true; only a press inside the accept plane attempts a purchase, and its
    // result is ignored here.
    if (Inside(accept, localX, localY))
        Accept();
    return true;
}

Rect TradeWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    return Inside(accept, localX, localY) ? accept : Rect{};
}

Result TradeWindow::Render(RenderDevice* device, WindowManager& manager) {
    // An existing texture means nothing changed since the last build, so nothing is redrawn
    // (S_FALSE).
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(TypeName()))
        return E_FAIL;
    if (!owner)
        InitByType(manager);
    return BaseWindow::Render(device, manager);
}

Result TradeWindow::RenderContents(Canvas&, WindowManager& manager) {
    FontTable& fonts = manager.Fonts();
    const uint32_t color = FontTable::DefaultTextColor();
    const GameVariables* vars = manager.Host().variables;
    const std::string unit = vars ? vars->Roster().MoneyLabel() : std::string();
    fonts.DrawTextAt(TagFont, Caption(manager).c_str(), TagX, TagY, color);
    const uint32_t centred = TextFormat::Center | TextFormat::VCenter;
    fonts.DrawDefault(itemName.c_str(), name, centred, color);
    // The count line uses shop.piece for exactly 1 and shop.pieces for any other count, including
    // 0.
    fonts.DrawDefault((std::to_string(count) + Label(count == 1 ? "shop.piece" : "shop.pieces")).c_str(),
                      countRect, centred, color);
    fonts.DrawDefault((std::to_string(Total()) + " " + unit).c_str(), money, centred, color);
    fonts.DrawDefault(AcceptLabel().c_str(), accept, centred, color);
    return S_OK;
}

} // namespace banneret
