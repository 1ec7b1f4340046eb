#pragma once
// The news: "NewsList" lists the articles of a list file ("Data/" + its argument; the definition's
// "path" until one is given), unread ones first with the "new" mark; a click opens the article and
// marks it read (a flag, "n_" + its name unless the entry names one in "flg"). Titles are read by a
// worker thread ("Reading..." until then, "No File" for an article that cannot be read). "News" shows
// one article ("Data/News/<name>.xml": "title", an optional picture "img" and the body text), sized to
// its contents.
//
// List file: News children with "name", optional "flg", and "on"/"off" flag lists ("/"-separated:
// the entry is listed only while every "on" flag is set and every "off" flag is clear).
// Definitions: "NewsList" with the planes "list", "news" (the first row), "new", "title" (inside a
// row) and the attribute "path"; "News" with the planes "title" and "msg" (each may name a "font").
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "data/LoaderThread.h"
#include "gfx/TextureRegion.h"
#include "ui/ListWindow.h"

namespace banneret {

class GameVariables;

struct NewsEntry : RefCounted {
    std::string name;
    std::string flag;
    std::string title; // under the list's lock
    bool unread = false;
};

class NewsListWindow : public ListWindow {
public:
    static constexpr const char* Type = "NewsList";
    static constexpr const char* Reading = "Reading...";
    static constexpr const char* NoFile = "No File";

    NewsListWindow();
    ~NewsListWindow() override;
    std::string TypeName() const override { return Type; }
    // A text names the list file (under "Data/"); another list drops the entries. Others: false.
    bool Command(const WindowArgument& argument) override;
    // A text naming the shown list; the flag asks whether the list has an unread article.
    bool MatchArgument(const WindowArgument& argument) const override;
    bool InitByType(WindowManager& manager) override;
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;
    Result RenderPane(RenderDevice* device, WindowManager& manager, size_t index) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;

    static std::string ListPathFor(const std::string& name) { return "Data/" + name; }
    // Reads the list file into the entries (unread first, each group in file order) and asks the
    // worker for their titles. A missing file gives no entries.
    void LoadList(const std::string& path, const GameVariables& flags);
    // Whether the list file has a listed article whose flag is not set.
    static bool HasUnread(const std::string& path, const GameVariables& flags);
    // The row under a window-local point, or -1.
    int32_t RowAt(int32_t localX, int32_t localY) const;
    // Opens the article of a row and marks it read.
    bool OpenRow(int32_t row);

    std::vector<Ref<NewsEntry>> Entries() const { return entries; }
    std::string Title(const NewsEntry& entry) const;
    const std::string& ListPath() const { return listPath; }
    // Blocks until the worker has read every requested title (tests).
    void WaitForTitles() const;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    class TitleReader : public LoaderThread<Ref<NewsEntry>> {
    public:
        explicit TitleReader(NewsListWindow& list) : LoaderThread(LoaderPriority::Normal), list(list) {}

    protected:
        bool Process(const Ref<NewsEntry>& entry) override;

    private:
        NewsListWindow& list;
    };

    void ReadPlanes(WindowManager& manager);

    WindowManager* owner = nullptr;
    std::string listPath;
    std::vector<Ref<NewsEntry>> entries;
    mutable std::mutex entryLock;
    std::atomic<int32_t> changeCount{0};
    std::atomic<int32_t> pending{0};
    int32_t shownChangeCount = 0;
    Rect list, news, newMark, title;
    TitleReader loader{*this}; // last: its worker stops before the members above go
};

class NewsWindow : public BaseWindow {
public:
    static constexpr const char* Type = "News";

    struct Area {
        Rect area;
        Rect shown;
        std::string text;
        std::string font = "default";
    };

    std::string TypeName() const override { return Type; }
    // A text names the article: the same one changes nothing, another is loaded and the window keeps
    // its relative place. False for an empty name, an article that cannot be loaded, or other kinds.
    bool Command(const WindowArgument& argument) override;
    bool MatchArgument(const WindowArgument& argument) const override;
    bool InitByType(WindowManager& manager) override;
    Result Render(RenderDevice* device, WindowManager& manager) override;

    // Reads an article and lays the window out; false without a "News" definition or the file.
    bool LoadArticle(const std::string& path);

    const std::string& ArticleName() const { return articleName; }
    const Area& TitleArea() const { return titleArea; }
    const Area& MsgArea() const { return msgArea; }
    const Rect& ImageRect() const { return imageRect; }

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    WindowManager* owner = nullptr;
    std::string articleName;
    std::string pendingName;
    Area titleArea, msgArea;
    TextureRegion image;
    Rect imageRect;
};

} // namespace banneret
