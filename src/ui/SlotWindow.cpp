/*
 * Lists the save slots of a "Load" or "Save" window and commits a clicked slot. InitByType reads
 * the layout planes and the slot count from the window definition. It fills each slot's path,
 * default label and existence flag, then queues every slot on the Reader thread. The Reader reads
 * each file's summary and, under labelLock, replaces that slot's label and detail, then bumps
 * labelChanges. Draw compares that counter with shownChanges to force a re-render. Clicks go
 * through RowAt and the `asking` overwrite question before Commit calls the host's save or load
 * callbacks, and the window then schedules its own removal.
 */
#include "ui/SlotWindow.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/Paths.h"
#include "data/Labels.h"
#include "game/SaveFile.h"
#include "game/SystemMessageSink.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

// Zero-pads to two digits, so slot 3 gives "File 03". The 24-byte buffer fits "File " plus any
// int32 with its sign, so snprintf never truncates.
std::string DefaultLabel(int32_t slot) {
    char text[24];
    std::snprintf(text, sizeof text, "File %02d", slot);
    return text;
}

// Half-open test: a point on the right or bottom edge is outside, so two stacked rows that share
// an edge never both contain it.
bool Contains(const Rect& r, int32_t px, int32_t py) {
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

} // namespace

SlotWindow::SlotWindow(bool saving) : saving(saving) {}

SlotWindow::~SlotWindow() {
    // Stopping in the destructor body finishes any running Process before a member is destroyed,
    // since Process writes labels, details and labelChanges.
    reader.Stop(); // the worker may be setting a label
}

int32_t SlotWindow::SlotCount(const WindowManager& manager, const std::string& typeName) {
    const WindowDef* def = manager.FindDefinition(typeName);
    // A missing definition or an empty node gives zero slots, and then InitByType creates and
    // queues none.
    if (!def || def->node.IsEmpty())
        return 0;
    // The attribute is clamped, so count="150" gives 100 and a negative count gives 0.
    return std::clamp(def->node.GetAttrInt("count"), 0, MaxSlots);
}

bool SlotWindow::AnySaveExists(const WindowManager& manager) {
    // Always uses the "Load" definition's count, whichever window asks.
    const int32_t count = SlotCount(manager, LoadTypeName);
    for (int32_t i = 0; i < count; ++i)
        if (FileExists(SaveFile::SlotPath(i)))
            return true;
    return false;
}

bool SlotWindow::InitByType(WindowManager& manager) {
    const WindowDef* def = manager.FindDefinition(TypeName());
    if (!def)
        return false;
    owner = &manager;
    def->FindPlane("list", listRect);
    def->FindPlane("file", rowRect);
    def->FindPlane("name", nameRect);
    // InitByType runs once, before the window is added: the reader has nothing queued yet.
    if (paths.empty()) {
        // The paths.empty() guard makes a second InitByType keep the existing slots and queue
        // nothing again.
        const int32_t count = SlotCount(manager, TypeName());
        {
            // The lock is held because Process, Label and Detail read these vectors from the
            // reader thread and from drawing.
            std::lock_guard guard(labelLock);
            for (int32_t i = 0; i < count; ++i) {
                paths.push_back(SaveFile::SlotPath(i));
                labels.push_back(DefaultLabel(i));
                details.emplace_back();
                // Recorded once here and never updated, so a save made while the window is open
                // does not change this slot's Filled state.
                filled.push_back(FileExists(paths.back()));
            }
        }
        // Requests are queued only after every vector is complete and the lock is released, so
        // each queued slot index passes Process's range check.
        for (int32_t i = 0; i < count; ++i)
            reader.Request(SlotRequest{i, paths[static_cast<size_t>(i)]});
    }
    return PlaceFromDefinition(manager);
}

bool SlotWindow::Reader::Process(const SlotRequest& request) {
    SaveFile::Summary summary;
    // The file is read outside the lock, so disk access never blocks Label or Detail during
    // drawing.
    if (!SaveFile::ReadSummary(request.path, summary))
        return false; // a missing or unreadable file keeps "File %02d"
    std::string detail = DetailText(summary.saved, summary.playSeconds);
    {
        std::lock_guard guard(window.labelLock);
        if (request.slot < 0 || request.slot >= static_cast<int32_t>(window.labels.size()))
            return false;
        const size_t i = static_cast<size_t>(request.slot);
        // Label preference: the stage text first, else the position, else the default "File %02d"
        // stays. The detail is set in every case.
        if (!summary.stage.empty())
            window.labels[i] = std::move(summary.stage);
        else if (!summary.position.empty())
            window.labels[i] = std::move(summary.position);
        window.details[i] = std::move(detail);
    }
    // Bumped after the lock is released; the next Draw sees the new value and re-renders.
    window.labelChanges.fetch_add(1);
    return true;
}

std::string SlotWindow::Label(int32_t slot) const {
    // Returns a copy taken under the lock, because the reader may replace the string at any time.
    // An out-of-range slot gives "".
    std::lock_guard guard(labelLock);
    if (slot < 0 || slot >= static_cast<int32_t>(labels.size()))
        return {};
    return labels[static_cast<size_t>(slot)];
}

std::string SlotWindow::Detail(int32_t slot) const {
    std::lock_guard guard(labelLock);
    if (slot < 0 || slot >= static_cast<int32_t>(details.size()))
        return {};
    return details[static_cast<size_t>(slot)];
}

bool SlotWindow::Filled(int32_t slot) const {
    // Read without the lock: filled is written only in InitByType, before any request is queued.
    return slot >= 0 && slot < static_cast<int32_t>(filled.size()) && filled[static_cast<size_t>(slot)];
}

std::string SlotWindow::DetailText(std::chrono::system_clock::time_point saved, uint32_t playSeconds) {
    const std::time_t t = std::chrono::system_clock::to_time_t(saved);
    std::tm local{};
    char when[32] = "";
    // If localtime_r fails, `when` stays "", and the text then starts with the two spaces.
    if (localtime_r(&t, &local))
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    char played[32];
    // Hours are unpadded and minutes are two digits: 7384 seconds gives 7384/3600 = 2 and 7384/60
    // % 60 = 3, so "2:03".
    std::snprintf(played, sizeof played, "%u:%02u", playSeconds / 3600, playSeconds / 60 % 60);
    return std::string(when) + "  " + banneret::Label("save.played") + played;
}

Rect SlotWindow::NoRect() const {
    if (asking < 0)
        return {};
    const Rect row = RowRect(asking);
    // "No" is right-aligned to the name plane inside the asking row. With row.left 10 and
    // nameRect.right 272, it spans x 218..282, and YesRect then spans 146..210.
    const int32_t right = row.left + nameRect.right;
    return Rect{right - AnswerWidth, row.top + nameRect.top, right, row.top + nameRect.bottom};
}

Rect SlotWindow::YesRect() const {
    const Rect no = NoRect();
    if (no.IsEmpty())
        return {};
    return Rect{no.left - AnswerGap - AnswerWidth, no.top, no.left - AnswerGap, no.bottom};
}

Rect SlotWindow::RowRect(int32_t slot) const {
    // Rows stack by the first row's height. With rowRect top 24 and height 26, slot 2 spans y
    // 76..102. The slot is not range-checked here.
    const int32_t step = rowRect.Height();
    return Rect{rowRect.left, rowRect.top + slot * step, rowRect.right, rowRect.bottom + slot * step};
}

int32_t SlotWindow::RowAt(int32_t localX, int32_t localY) const {
    // A height of zero or less would make every row the same rectangle, so no row is reported.
    if (!Contains(listRect, localX, localY) || rowRect.Height() <= 0)
        return -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (Contains(RowRect(i), localX, localY))
            return i;
    return -1;
}

Result SlotWindow::Draw(Canvas& canvas, WindowManager& manager) {
    const uint32_t changes = labelChanges.load();
    // Releasing the texture makes BaseWindow::Draw render the contents again with the reader's new
    // labels.
    if (changes != shownChanges) {
        shownChanges = changes;
        texture.Release();
    }
    return BaseWindow::Draw(canvas, manager);
}

Result SlotWindow::RenderContents(Canvas&, WindowManager& manager) {
    FontTable& fonts = manager.Fonts();
    const uint32_t color = FontTable::DefaultTextColor();
    fonts.DrawTextAt(TagFont, Caption(manager).c_str(), 8, 1, color);
    for (int32_t i = 0; i < Count(); ++i) {
        const Rect row = RowRect(i);
        // Stops at the first row that does not fit fully inside the list plane, so later rows are
        // neither drawn nor listed by KeyTargets.
        if (row.top < listRect.top || row.bottom > listRect.bottom)
            break; // rows beyond the list area are not shown
        const Rect name{row.left + nameRect.left, row.top + nameRect.top, row.left + nameRect.right,
                        row.top + nameRect.bottom};
        // The asking row shows only the question and the two answers; its label and detail are
        // hidden until the question is cleared.
        if (i == asking) {
            fonts.DrawText(LabelFont, banneret::Label("save.overwrite"), name, TextFormat::VCenter, color);
            const uint32_t centred = TextFormat::Center | TextFormat::VCenter;
            fonts.DrawText(LabelFont, banneret::Label("save.yes"), YesRect(), centred, color);
            fonts.DrawText(LabelFont, banneret::Label("save.no"), NoRect(), centred, color);
            continue;
        }
        fonts.DrawText(LabelFont, Label(i), name, TextFormat::VCenter, color);
        const std::string detail = Detail(i);
        // The detail is drawn right-aligned inside the same name plane as the label. It is empty
        // until the reader has filled the slot.
        if (!detail.empty())
            fonts.DrawText(DetailFont, detail, name, TextFormat::Right | TextFormat::VCenter, color);
    }
    return S_OK;
}

std::vector<Rect> SlotWindow::KeyTargets(WindowManager&) {
    std::vector<Rect> targets;
    for (int32_t i = 0; i < Count(); ++i) {
        const Rect row = RowRect(i);
        if (row.top < listRect.top || row.bottom > listRect.bottom)
            break;
        // The asking row contributes two targets, "yes" then "no", where every other row
        // contributes one.
        if (i == asking) {
            targets.push_back(YesRect());
            targets.push_back(NoRect());
        } else {
            targets.push_back(row);
        }
    }
    return targets;
}

Rect SlotWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    const int32_t row = RowAt(localX, localY);
    // On the asking row only the two answer rectangles are hot; the rest of that row yields an
    // empty rectangle.
    if (row >= 0 && row == asking) {
        if (Contains(YesRect(), localX, localY))
            return YesRect();
        return Contains(NoRect(), localX, localY) ? NoRect() : Rect{};
    }
    return row < 0 ? Rect{} : RowRect(row);
}

void SlotWindow::Ask(int32_t slot) {
    // The texture is released only on an actual change, so clearing an already clear question
    // costs no re-render.
    if (asking != slot) {
        asking = slot;
        texture.Release();
    }
}

bool SlotWindow::OnLeftPress(int32_t localX, int32_t localY) {
    const int32_t row = RowAt(localX, localY);
    // Returns false for a point outside every row or a window without a manager; every row click
    // returns true.
    if (row < 0 || !owner)
        return false;
    owner->PlaySound("click");
    if (row == asking) {
        // Only "yes" saves over the game in the slot; "no" and the rest of the row keep it.
        const bool yes = Contains(YesRect(), localX, localY);
        Ask(-1);
        if (!yes)
            return true;
    } else if (saving && Filled(row)) {
        Ask(row);
        return true;
    } else {
        // Clicking another row clears any question left open on a different row.
        Ask(-1);
    }
    // While saving, an empty slot falls through straight to Commit.
    if (!saving && !Filled(row)) {
        ShowSystemMessage("emptyslot"); // says why nothing is loaded
        return true;
    }
    // The commit may close every window (the load's event changes the mode): the manager holds this
    // one meanwhile, and it closes itself only afterwards.
    if (Commit(row))
        owner->ScheduleRemoval(this);
    return true;
}

bool SlotWindow::Commit(int32_t slot) {
    // The slot is range-checked here as well because Commit is public.
    if (!owner || slot < 0 || slot >= Count())
        return false;
    const WindowHost& host = owner->Host();
    // The path is taken as its own string before the host callbacks run.
    const std::string path = paths[static_cast<size_t>(slot)];
    if (saving) {
        // The event's first steps (a stage text, say) go into the file; what a List keeps waiting
        // behind a message runs after the file is written. A slot that cannot be written runs no event.
        if (host.checkSaveSlot && Failed(host.checkSaveSlot(path)))
            return false;
        if (host.runEventFile)
            host.runEventFile(SaveEventPath);
        // A host without a saveGame callback counts as a failed save, so the window stays open.
        if (!host.saveGame || Failed(host.saveGame(path)))
            return false;
        ShowSystemMessage("save");
        return true;
    }
    // File existence is checked again at commit time rather than trusting `filled`. Without a
    // runEventFile callback, the load still succeeds but no event runs.
    if (!FileExists(path) || !host.loadGame || Failed(host.loadGame(path)))
        return false;
    if (host.runEventFile)
        host.runEventFile(LoadEventPath);
    return true;
}

} // namespace banneret
