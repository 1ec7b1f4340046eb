/*
 * Runs the news list and article windows. NewsListWindow loads its list file when pane 0 first
 * renders, puts unread entries first and hands each to a TitleReader worker. The worker stores
 * titles under entryLock and bumps changeCount, which Draw compares to decide on a redraw. A row
 * click opens a NewsWindow through OpenWindow and sets the entry's flag. NewsWindow loads the
 * named article at once or, before it has a manager, at InitByType; LoadArticle lays out title,
 * picture and body and derives `w` and `h` from the definition.
 */
#include "ui/NewsWindow.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/GameVariables.h"
#include "gfx/FaceCache.h"
#include "gfx/FontTable.h"
#include "ui/OpenWindow.h"
#include "ui/RectMath.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

// Edge-by-edge bounding rectangle of both.
Rect Union(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// Whether a News element of a list is listed now.
bool Listed(const XmlNode& element, const GameVariables& vars) {
    const std::string on = element.GetAttrString("on");
    const std::string off = element.GetAttrString("off");
    // Both sides must hold; an empty "on" or "off" sets no condition.
    return (on.empty() || vars.Flags().TestFlags(on, true)) &&
           (off.empty() || vars.Flags().TestFlags(off, false));
}

std::string FlagOf(const XmlNode& element, const std::string& name) {
    const std::string flg = element.GetAttrString("flg");
    // Example: name "war1" without "flg" gives "n_war1".
    return flg.empty() ? "n_" + name : flg;
}

} // namespace

// --- NewsListWindow ---------------------------------------------------------------------------------

NewsListWindow::NewsListWindow() {
    panes.emplace_back();
}

NewsListWindow::~NewsListWindow() {
    loader.Stop();
}

bool NewsListWindow::TitleReader::Process(const Ref<NewsEntry>& entry) {
    XmlNode root;
    std::string title;
    // A failed load or a missing "title" leaves title empty, which is stored as NoFile.
    if (Succeeded(root.Load("Data/News/" + entry->name + ".xml")))
        title = root.GetAttrString("title");
    {
        // Runs on the worker; the UI thread reads title through Title() under the same lock.
        std::lock_guard hold(list.entryLock);
        entry->title = title.empty() ? NoFile : title;
    }
    // changeCount rises after the title is stored so Draw sees it; pending falls last so
    // WaitForTitles returns only when this entry is done.
    ++list.changeCount;
    --list.pending;
    return true;
}

void NewsListWindow::WaitForTitles() const {
    // Polls every millisecond until the worker has processed every counted entry.
    while (pending.load() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

std::string NewsListWindow::Title(const NewsEntry& entry) const {
    std::lock_guard hold(entryLock);
    return entry.title;
}

bool NewsListWindow::Command(const WindowArgument& argument) {
    const std::string* text = argument.Text();
    if (!text)
        return false;
    const std::string path = ListPathFor(*text);
    // The same list keeps its entries and titles.
    if (path == listPath)
        return true;
    listPath = path;
    // Emptied entries make the next RenderPane load the new path.
    entries.clear();
    Invalidate();
    return true;
}

bool NewsListWindow::MatchArgument(const WindowArgument& argument) const {
    if (const std::string* text = argument.Text())
        return ListPathFor(*text) == listPath;
    // A bool argument of either value asks whether this list still has an unread article; it needs
    // a manager with game variables.
    if (std::holds_alternative<bool>(argument.value))
        return owner && owner->Host().variables && HasUnread(listPath, *owner->Host().variables);
    return false;
}

bool NewsListWindow::HasUnread(const std::string& path, const GameVariables& vars) {
    XmlNode root;
    XmlNodeList items;
    // Reads the file afresh instead of using entries, so flags set since loading count.
    if (path.empty() || Failed(root.Load(path)) || Failed(items.SelectNodes(root, "News")))
        return false;
    for (int32_t i = 0; i < items.Count(); ++i) {
        const XmlNode element = items.Item(i);
        const std::string name = element.GetAttrString("name");
        if (!name.empty() && Listed(element, vars) && !vars.Flags().TestFlag(FlagOf(element, name)))
            return true;
    }
    return false;
}

void NewsListWindow::LoadList(const std::string& path, const GameVariables& vars) {
    XmlNode root;
    XmlNodeList items;
    if (path.empty() || Failed(root.Load(path)) || Failed(items.SelectNodes(root, "News")))
        return;
    for (int32_t i = 0; i < items.Count(); ++i) {
        const XmlNode element = items.Item(i);
        if (!Listed(element, vars))
            continue;
        Ref<NewsEntry> entry = MakeRef<NewsEntry>();
        entry->name = element.GetAttrString("name");
        if (entry->name.empty())
            continue;
        entry->flag = FlagOf(element, entry->name);
        entry->unread = !vars.Flags().TestFlag(entry->flag);
        entry->title = Reading;
        if (entry->unread) {
            // Inserting before the first read entry keeps both groups in file order: U1, R1, U2
            // becomes U1, U2, R1.
            const auto at = std::find_if(entries.begin(), entries.end(),
                                         [](const Ref<NewsEntry>& e) { return !e->unread; });
            entries.insert(at, entry);
        } else {
            entries.push_back(entry);
        }
        // Counted before the request so the worker cannot decrement first.
        ++pending;
        loader.Request(entry);
    }
}

void NewsListWindow::ReadPlanes(WindowManager& manager) {
    owner = &manager;
    const WindowDef* def = manager.FindDefinition(Type);
    if (!def)
        return;
    // Reset so a plane the definition lacks does not keep an old rectangle.
    list = news = newMark = title = Rect{};
    def->FindPlane("list", list);
    def->FindPlane("news", news);
    def->FindPlane("new", newMark);
    def->FindPlane("title", title);
    // "path" is only a default; a list chosen by Command stays.
    if (listPath.empty())
        listPath = def->node.GetAttrString("path");
}

bool NewsListWindow::InitByType(WindowManager& manager) {
    ReadPlanes(manager);
    return ListWindow::InitByType(manager);
}

Result NewsListWindow::Draw(Canvas& canvas, WindowManager& manager) {
    owner = &manager;
    // Any number of bumps since the last Draw cause one Invalidate.
    const int32_t seen = changeCount.load();
    if (seen != shownChangeCount) {
        Invalidate();
        shownChangeCount = seen;
    }
    return ListWindow::Draw(canvas, manager);
}

Result NewsListWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    if (!manager.FindDefinition(Type))
        return E_FAIL;
    ReadPlanes(manager);
    return ListWindow::Render(device, manager);
}

Result NewsListWindow::RenderPane(RenderDevice* device, WindowManager& manager, size_t index) {
    if (index != 0)
        return ListWindow::RenderPane(device, manager, index);
    owner = &manager;
    const GameVariables* vars = manager.Host().variables;
    // Lazy load, repeated after Command clears entries.
    if (entries.empty() && vars)
        LoadList(listPath, *vars);
    // The offset is kept across Init so a redraw does not scroll back to the top.
    const int32_t kept = panes[0].Offset();
    // One row height per entry plus the first row's top margin twice, computed in 64 bits and
    // clamped to 0..2^20. Example: rows 24 high at top 4 with 10 entries give 248.
    const int64_t height =
        int64_t{news.Height()} * static_cast<int64_t>(entries.size()) + 2 * int64_t{news.top};
    if (!panes[0].Init(list, static_cast<int32_t>(std::clamp<int64_t>(height, 0, 1 << 20))))
        return S_FALSE;
    panes[0].ScrollBy(kept);
    const PlaneDef mark = manager.SystemPlanes().Find("new");
    return RenderPaneWith(device, manager, 0, [&](Canvas& canvas) {
        FontTable& fonts = manager.Fonts();
        Rect row = news;
        for (const Ref<NewsEntry>& entry : entries) {
            // Tests the flag live, not entry->unread, so an article opened since loading loses its
            // mark but keeps its place.
            if (vars && !vars->Flags().TestFlag(entry->flag) && !mark.Empty())
                canvas.DrawAt(mark.texture.Get(), static_cast<float>(row.left + newMark.left),
                              static_cast<float>(row.top + newMark.top),
                              Rect::FromXYWH(mark.x, mark.y, mark.w, mark.h));
            fonts.DrawDefault(Title(*entry).c_str(), Moved(title, row.left, row.top),
                              TextFormat::Center | TextFormat::VCenter, FontTable::DefaultTextColor());
            row = Moved(row, 0, news.Height());
        }
        return S_OK;
    });
}

Result NewsListWindow::RenderContents(Canvas&, WindowManager& manager) {
    return manager.Fonts().DrawTextAt("wnd_tag", Caption(manager).c_str(), 8, 1,
                                      FontTable::DefaultTextColor());
}

int32_t NewsListWindow::RowAt(int32_t localX, int32_t localY) const {
    if (entries.empty() || !Inside(list, localX, localY) || news.Height() <= 0)
        return -1;
    // First row in window coordinates, moved up by the scroll offset; rows scrolled out still fail
    // the Inside(list) test above.
    const Rect first = Moved(news, list.left, list.top - panes[0].Offset());
    for (size_t i = 0; i < entries.size(); ++i)
        if (Inside(Moved(first, 0, static_cast<int32_t>(i) * news.Height()), localX, localY))
            return static_cast<int32_t>(i);
    return -1;
}

Rect NewsListWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    const int32_t row = RowAt(localX, localY);
    if (row < 0)
        return Rect{};
    const Rect r = Moved(news, list.left, list.top - panes[0].Offset() + row * news.Height());
    // Clipped to the list plane so a partly scrolled-out row highlights only its visible part.
    return Rect{std::max(r.left, list.left), std::max(r.top, list.top), std::min(r.right, list.right),
                std::min(r.bottom, list.bottom)};
}

bool NewsListWindow::OpenRow(int32_t row) {
    if (!owner || row < 0 || row >= static_cast<int32_t>(entries.size()))
        return false;
    const Ref<NewsEntry> entry = entries[static_cast<size_t>(row)];
    OpenWindow(*owner, NewsWindow::Type, WindowArgument(entry->name));
    if (GameVariables* vars = owner->Host().variables)
        vars->Flags().SetFlag(entry->flag, true);
    // Makes the next Draw invalidate so the row's mark goes.
    ++changeCount;
    return true;
}

bool NewsListWindow::OnLeftPress(int32_t localX, int32_t localY) {
    // The press is consumed even off a row.
    OpenRow(RowAt(localX, localY));
    return true;
}

// --- NewsWindow -------------------------------------------------------------------------------------

bool NewsWindow::Command(const WindowArgument& argument) {
    const std::string* text = argument.Text();
    if (!text || text->empty())
        return false;
    if (*text == articleName)
        return true;
    // Without a manager nothing can load; InitByType loads the kept name.
    if (!owner) {
        pendingName = *text;
        return true;
    }
    float fx = 0, fy = 0;
    // Read before LoadArticle recomputes `w` and `h`, then restored by PlaceRelative.
    CurrentRelativePosition(*owner, fx, fy);
    if (!LoadArticle("Data/News/" + *text + ".xml"))
        return false;
    PlaceRelative(*owner, fx, fy);
    articleName = *text;
    // Forces Render to draw the new article.
    texture.Release();
    return true;
}

bool NewsWindow::MatchArgument(const WindowArgument& argument) const {
    const std::string* text = argument.Text();
    return text && *text == articleName;
}

bool NewsWindow::InitByType(WindowManager& manager) {
    owner = &manager;
    if (!pendingName.empty()) {
        if (!LoadArticle("Data/News/" + pendingName + ".xml"))
            return false;
        articleName = pendingName;
        pendingName.clear();
    }
    return BaseWindow::InitByType(manager);
}

bool NewsWindow::LoadArticle(const std::string& path) {
    const WindowDef* def = owner ? owner->FindDefinition(Type) : nullptr;
    if (!def)
        return false;
    // A plane the definition lacks leaves its Area unchanged; a negative "w" or "h" counts by
    // absolute value.
    for (auto [name, area] : {std::pair{"msg", &msgArea}, std::pair{"title", &titleArea}}) {
        XmlNode plane;
        if (Failed(def->node.SelectNode(std::string("Plane[@name='") + name + "']", plane)))
            continue;
        const int32_t px = plane.GetAttrInt("x"), py = plane.GetAttrInt("y");
        area->area = Rect{px, py, px + std::abs(plane.GetAttrInt("w")), py + std::abs(plane.GetAttrInt("h"))};
        const std::string font = plane.GetAttrString("font");
        area->font = font.empty() ? "default" : font;
    }
    // Taken before measuring so the definition's size outside the planes can be kept below.
    const Rect whole = Union(titleArea.area, msgArea.area);
    XmlNode root;
    if (Failed(root.Load(path)))
        return false;
    FontTable& fonts = owner->Fonts();
    for (auto [text, area] :
         {std::pair{root.GetAttrString("title"), &titleArea}, std::pair{root.GetText(), &msgArea}}) {
        // An empty title or body keeps its previous text and shown rectangle.
        if (text.empty())
            continue;
        const Rect size = fonts.MeasureText(area->font, text);
        area->shown = Moved(size, area->area.left, area->area.top);
        area->text = text;
    }
    // Picture lookup order: the manager's images, then a system plane of that name, then the
    // host's face cache.
    image = TextureRegion{};
    const std::string img = root.GetAttrString("img");
    if (!img.empty()) {
        image = owner->Image(img);
        if (!image.texture) {
            const PlaneDef plane = owner->SystemPlanes().Find(img);
            if (!plane.Empty()) {
                image.texture = plane.texture;
                image.x = plane.x;
                image.y = plane.y;
                image.w = plane.w;
                image.h = plane.h;
            }
        }
        if (!image.texture && owner->Host().faces)
            image = owner->Host().faces->Get(img);
    }
    // Without a picture iw and ih are 0, so the title stays put and imageRect is empty.
    const int32_t iw = image.texture ? image.w : 0, ih = image.texture ? image.h : 0;
    imageRect = Rect::FromXYWH(titleArea.shown.left, titleArea.shown.top, iw, ih);
    titleArea.shown = Moved(titleArea.shown, iw, 0);
    Rect u = Union(titleArea.shown, imageRect);
    // Title and picture are centred on their union's middle: title 0..20 and picture 0..40 give cy
    // 20, moving the title to 10..30.
    const int32_t cy = (u.top + u.bottom) / 2;
    titleArea.shown = Moved(titleArea.shown, 0, cy - (titleArea.shown.top + titleArea.shown.bottom) / 2);
    imageRect = Moved(imageRect, 0, cy - (imageRect.top + imageRect.bottom) / 2);
    // The body moves down by however much the title row outgrew the title plane.
    msgArea.shown = Moved(msgArea.shown, 0, u.Height() - titleArea.area.Height());
    u = Union(u, msgArea.shown);
    titleArea.shown.right = titleArea.shown.left + (u.Width() - iw);
    // The definition's size with the planes' union swapped for the laid-out union: `w` 300, planes
    // 200 wide and a layout 260 wide give 360.
    w = def->w - whole.Width() + u.Width();
    h = def->h - whole.Height() + u.Height();
    return true;
}

Result NewsWindow::Render(RenderDevice* device, WindowManager& manager) {
    if (!texture.Empty())
        return S_FALSE;
    owner = &manager;
    // A loaded body means layout is done; otherwise the named article loads now, and with no name
    // or a failed load nothing is drawn.
    if (msgArea.text.empty() && (articleName.empty() || !LoadArticle("Data/News/" + articleName + ".xml")))
        return S_FALSE;
    return BaseWindow::Render(device, manager);
}

Result NewsWindow::RenderContents(Canvas& canvas, WindowManager& manager) {
    FontTable& fonts = manager.Fonts();
    const uint32_t colour = FontTable::DefaultTextColor();
    fonts.DrawTextAt("wnd_tag", Caption(manager).c_str(), 8, 1, colour);
    if (image.texture)
        canvas.DrawStretched(image.texture.Get(), Rect::FromXYWH(image.x, image.y, image.w, image.h),
                             imageRect);
    fonts.DrawText(titleArea.font, titleArea.text, titleArea.shown, TextFormat::Center, colour);
    fonts.DrawText(msgArea.font, msgArea.text, msgArea.shown, TextFormat::Left, colour);
    return S_OK;
}

} // namespace banneret
