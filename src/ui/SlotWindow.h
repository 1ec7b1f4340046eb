#pragma once
// The save slots: one window kind under two type names, "Load" and "Save". It lists "count" slots
// (an attribute of its window definition), each the file "Save/File%02d.Dat" with a label that
// starts as "File %02d" and becomes the stage text stored in the file (else the place of the
// marker) once a reader thread of the window has read the file's header; the date and time of the
// save and the time in play show at the row's right. A click on a row plays "click" and commits
// the slot: "Load" loads the game and runs "Event/LoadGame.xml" (an empty slot shows the system
// message "emptyslot" instead); "Save" runs "Event/SaveGame.xml", writes the game and shows the
// system message "save". A slot that holds a game asks first: its row shows the question
// ("save.overwrite") with the answers "save.yes" and "save.no", and only "save.yes" saves over it.
// The window closes when the commit succeeds.
//
//   <Window name="Load" x="50" y="50" w="300" h="300" count="5">
//     <Plane name="list" x="10" y="24" w="280" h="260"/>   the clickable list area
//     <Plane name="file" x="10" y="24" w="280" h="26"/>    the first row; rows stack downwards
//     <Plane name="name" x="8" y="3" w="264" h="20"/>      the label, inside a row
//   </Window>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "data/LoaderThread.h"
#include "ui/BaseWindow.h"

namespace banneret {

class SlotWindow : public BaseWindow {
public:
    static constexpr const char* LoadTypeName = "Load";
    static constexpr const char* SaveTypeName = "Save";
    static constexpr const char* LoadEventPath = "Event/LoadGame.xml";
    static constexpr const char* SaveEventPath = "Event/SaveGame.xml";
    static constexpr const char* LabelFont = "default";
    static constexpr const char* TagFont = "wnd_tag";
    static constexpr const char* DetailFont = "wnd_tag";
    static constexpr int32_t AnswerWidth = 64, AnswerGap = 8;
    static constexpr int32_t MaxSlots = 100; // "%02d" names at most two digits

    explicit SlotWindow(bool saving);
    ~SlotWindow() override;

    std::string TypeName() const override { return saving ? SaveTypeName : LoadTypeName; }
    // The slots and the layout from the definition of the type, the place, and every slot queued on
    // the reader. False without a definition.
    bool InitByType(WindowManager& manager) override;
    // Renders again when a label has arrived since the last render.
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    Rect GetHotRect(WindowManager& manager, int32_t localX, int32_t localY) override;
    // The slots, top to bottom.
    std::vector<Rect> KeyTargets(WindowManager& manager) override;
    // A row: "click", then Commit; the window closes when it succeeded.
    bool OnLeftPress(int32_t localX, int32_t localY) override;

    // Saves to or loads from the slot's file as the type says; whether it succeeded.
    bool Commit(int32_t slot);

    // The number of slots the definition of `typeName` gives ("count", 0 .. MaxSlots).
    static int32_t SlotCount(const WindowManager& manager, const std::string& typeName);
    // Whether the file of any slot of the "Load" definition exists.
    static bool AnySaveExists(const WindowManager& manager);

    int32_t Count() const { return static_cast<int32_t>(paths.size()); }
    const std::string& SlotFile(int32_t slot) const { return paths[static_cast<size_t>(slot)]; }
    // The row's label: the stage or place of the saved game, or "File %02d".
    std::string Label(int32_t slot) const;
    // The date and time of the save and the time in play; "" for an empty slot.
    std::string Detail(int32_t slot) const;
    // Whether the slot's file was there when the window opened.
    bool Filled(int32_t slot) const;
    // The slot whose row asks whether to save over it, or -1.
    int32_t AskingSlot() const { return asking; }
    // Window-local rectangles of the answers of the asking row (empty when none asks).
    Rect YesRect() const;
    Rect NoRect() const;
    // "YYYY-MM-DD HH:MM" in local time, two spaces, then "save.played" and the hours and minutes.
    static std::string DetailText(std::chrono::system_clock::time_point saved, uint32_t playSeconds);
    // Counts every label the reader has set.
    uint32_t LabelChanges() const { return labelChanges.load(); }
    // The row under a window-local point inside the list area, or -1.
    int32_t RowAt(int32_t localX, int32_t localY) const;
    // The window-local rectangle of a row.
    Rect RowRect(int32_t slot) const;

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    void Ask(int32_t slot);

    struct SlotRequest {
        int32_t slot;
        std::string path;
    };
    // Reads the headers of queued slot files one at a time and hands their stage texts over.
    class Reader final : public LoaderThread<SlotRequest> {
    public:
        explicit Reader(SlotWindow& window) : LoaderThread(LoaderPriority::Normal), window(window) {}
        ~Reader() override { Stop(); }

    protected:
        bool Process(const SlotRequest& request) override;

    private:
        SlotWindow& window;
    };

    const bool saving;
    WindowManager* owner = nullptr;
    std::vector<std::string> paths; // set up once, before the reader starts
    Rect listRect, rowRect, nameRect;
    mutable std::mutex labelLock;
    std::vector<std::string> labels;  // under labelLock
    std::vector<std::string> details; // under labelLock
    std::vector<bool> filled;         // set up with the paths
    int32_t asking = -1;
    std::atomic<uint32_t> labelChanges{0};
    uint32_t shownChanges = 0;
    Reader reader{*this}; // last: stopped before the labels go
};

class LoadWindow final : public SlotWindow {
public:
    LoadWindow() : SlotWindow(false) {}
};

class SaveWindow final : public SlotWindow {
public:
    SaveWindow() : SlotWindow(true) {}
};

} // namespace banneret
