#include "ui/SlotWindow.h"

#include <algorithm>
#include <cstdio>

#include "core/Paths.h"
#include "game/SaveFile.h"
#include "game/SystemMessageSink.h"
#include "ui/WindowManager.h"

namespace banneret {

namespace {

std::string DefaultLabel(int32_t slot) {
    char text[24];
    std::snprintf(text, sizeof text, "File %02d", slot);
    return text;
}

bool Contains(const Rect& r, int32_t px, int32_t py) {
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

} // namespace

SlotWindow::SlotWindow(bool saving) : saving(saving) {}

SlotWindow::~SlotWindow() {
    reader.Stop(); // the worker may be setting a label
}

int32_t SlotWindow::SlotCount(const WindowManager& manager, const std::string& typeName) {
    const WindowDef* def = manager.FindDefinition(typeName);
    if (!def || def->node.IsEmpty())
        return 0;
    return std::clamp(def->node.GetAttrInt("count"), 0, MaxSlots);
}

bool SlotWindow::AnySaveExists(const WindowManager& manager) {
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
        const int32_t count = SlotCount(manager, TypeName());
        {
            std::lock_guard guard(labelLock);
            for (int32_t i = 0; i < count; ++i) {
                paths.push_back(SaveFile::SlotPath(i));
                labels.push_back(DefaultLabel(i));
            }
        }
        for (int32_t i = 0; i < count; ++i)
            reader.Request(SlotRequest{i, paths[static_cast<size_t>(i)]});
    }
    return PlaceFromDefinition(manager);
}

bool SlotWindow::Reader::Process(const SlotRequest& request) {
    std::string label;
    if (!SaveFile::ReadStageLabel(request.path, label))
        return false; // a missing or unreadable file keeps "File %02d"
    {
        std::lock_guard guard(window.labelLock);
        if (request.slot < 0 || request.slot >= static_cast<int32_t>(window.labels.size()))
            return false;
        window.labels[static_cast<size_t>(request.slot)] = std::move(label);
    }
    window.labelChanges.fetch_add(1);
    return true;
}

std::string SlotWindow::Label(int32_t slot) const {
    std::lock_guard guard(labelLock);
    if (slot < 0 || slot >= static_cast<int32_t>(labels.size()))
        return {};
    return labels[static_cast<size_t>(slot)];
}

Rect SlotWindow::RowRect(int32_t slot) const {
    const int32_t step = rowRect.Height();
    return Rect{rowRect.left, rowRect.top + slot * step, rowRect.right, rowRect.bottom + slot * step};
}

int32_t SlotWindow::RowAt(int32_t localX, int32_t localY) const {
    if (!Contains(listRect, localX, localY) || rowRect.Height() <= 0)
        return -1;
    for (int32_t i = 0; i < Count(); ++i)
        if (Contains(RowRect(i), localX, localY))
            return i;
    return -1;
}

Result SlotWindow::Draw(Canvas& canvas, WindowManager& manager) {
    const uint32_t changes = labelChanges.load();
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
        if (row.top < listRect.top || row.bottom > listRect.bottom)
            break; // rows beyond the list area are not shown
        const Rect name{row.left + nameRect.left, row.top + nameRect.top, row.left + nameRect.right,
                        row.top + nameRect.bottom};
        fonts.DrawText(LabelFont, Label(i), name, TextFormat::VCenter, color);
    }
    return S_OK;
}

std::vector<Rect> SlotWindow::KeyTargets(WindowManager&) {
    std::vector<Rect> targets;
    for (int32_t i = 0; i < Count(); ++i) {
        const Rect row = RowRect(i);
        if (row.top < listRect.top || row.bottom > listRect.bottom)
            break;
        targets.push_back(row);
    }
    return targets;
}

Rect SlotWindow::GetHotRect(WindowManager&, int32_t localX, int32_t localY) {
    const int32_t row = RowAt(localX, localY);
    return row < 0 ? Rect{} : RowRect(row);
}

bool SlotWindow::OnLeftPress(int32_t localX, int32_t localY) {
    const int32_t row = RowAt(localX, localY);
    if (row < 0 || !owner)
        return false;
    // The commit may close every window (the load's event changes the mode): the manager holds this
    // one meanwhile, and it closes itself only afterwards.
    owner->PlaySound("click");
    if (Commit(row))
        owner->ScheduleRemoval(this);
    return true;
}

bool SlotWindow::Commit(int32_t slot) {
    if (!owner || slot < 0 || slot >= Count())
        return false;
    const WindowHost& host = owner->Host();
    const std::string path = paths[static_cast<size_t>(slot)];
    if (saving) {
        // The event's first steps (a stage text, say) go into the file; what a List keeps waiting
        // behind a message runs after the file is written. A slot that cannot be written runs no event.
        if (host.checkSaveSlot && Failed(host.checkSaveSlot(path)))
            return false;
        if (host.runEventFile)
            host.runEventFile(SaveEventPath);
        if (!host.saveGame || Failed(host.saveGame(path)))
            return false;
        ShowSystemMessage("save");
        return true;
    }
    if (!FileExists(path) || !host.loadGame || Failed(host.loadGame(path)))
        return false;
    if (host.runEventFile)
        host.runEventFile(LoadEventPath);
    return true;
}

} // namespace banneret
