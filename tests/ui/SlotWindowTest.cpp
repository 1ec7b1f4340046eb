#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "core/Paths.h"
#include "data/Labels.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "game/SaveFile.h"
#include "game/SystemMessageSink.h"
#include "ui/GameWindowManager.h"
#include "ui/SlotWindow.h"
#include "ui/WindowTypeRegistry.h"

namespace banneret {
namespace {

class Messages : public SystemMessageSink {
public:
    explicit Messages(std::vector<std::string>& log) : log(log) {}
    bool ShowSystemMessage(const std::string& key) override {
        log.push_back("message " + key);
        return true;
    }
    std::vector<std::string>& log;
};

constexpr const char* Definitions = R"(<WindowDefine>
  <Window name="Load" x="50" y="50" w="300" h="120" count="3">
    <Plane name="list" x="10" y="20" w="280" h="90"/>
    <Plane name="file" x="10" y="20" w="280" h="30"/>
    <Plane name="name" x="6" y="4" w="260" h="22"/>
  </Window>
  <Window name="Save" base="Load" x="50" y="50" w="300" h="340" count="10">
    <Plane name="list" x="10" y="20" w="280" h="300"/>
  </Window>
</WindowDefine>)";

// The slot windows on an 800 x 600 screen without a device, over a scratch game folder; the host
// records sounds, event files, saves and loads in one log.
class SlotWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameRoot.Set(dir.Path().string());
        SetSystemMessageSink(&messages);
        manager.SetScreenSize(800, 600);
        XmlNode root;
        ASSERT_EQ(S_OK, root.LoadText(Definitions));
        WindowDef::ReadAll(root, manager.Definitions());
        WindowHost host;
        host.playSound = [this](const std::string& name) { log.push_back("sound " + name); };
        host.runEventFile = [this](const std::string& path) {
            log.push_back("event " + path);
            return S_OK;
        };
        host.saveGame = [this](const std::string& path) {
            log.push_back("save " + path);
            return saveResult;
        };
        host.loadGame = [this](const std::string& path) {
            log.push_back("load " + path);
            return loadResult;
        };
        manager.SetHost(host);
    }
    void TearDown() override {
        manager.ClearAll();
        SetSystemMessageSink(nullptr);
    }

    SlotWindow* Open(const std::string& type) {
        if (!manager.OpenWindowByType(type, "", false))
            return nullptr;
        return dynamic_cast<SlotWindow*>(manager.FindOpenWindow(type));
    }
    // A left press in the middle of a row, through the manager.
    bool ClickRow(const SlotWindow& window, int32_t row) {
        const Rect r = window.RowRect(row);
        InputState in;
        in.kind = InputKind::LeftPress;
        in.x = window.x + (r.left + r.right) / 2;
        in.y = window.y + (r.top + r.bottom) / 2;
        return manager.HandleMouse(in);
    }
    void WriteSave(int32_t slot, const std::string& stage) {
        GameVariables v;
        v.SetStage(stage);
        ASSERT_EQ(S_OK, SaveFile::Save(v, SaveFile::SlotPath(slot)));
    }

    test::ScratchDir dir;
    std::vector<std::string> log;
    Messages messages{log};
    GameWindowManager manager;
    Result saveResult = S_OK;
    Result loadResult = S_OK;
    test::ScopedGameRoot gameRoot;
};

TEST_F(SlotWindowTest, ListsTheSlotsOfTheDefinitionWithTheStageTextsOfTheirFiles) {
    const std::vector<std::string> types = WindowTypeNames();
    EXPECT_EQ(std::count(types.begin(), types.end(), "Load") + std::count(types.begin(), types.end(), "Save"),
              2);
    EXPECT_FALSE(SlotWindow::AnySaveExists(manager));
    WriteSave(0, "Millbrook at dawn");
    WriteSave(1, ""); // no stage: keeps its label
    dir.Write("Save/File02.Dat", "not a save");
    WriteSave(3, "Beyond the list"); // slot 3 is not one of the three
    EXPECT_TRUE(SlotWindow::AnySaveExists(manager));

    SlotWindow* load = Open("Load");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->TypeName(), "Load");
    EXPECT_EQ(load->w, 300);
    ASSERT_EQ(load->Count(), 3);
    EXPECT_EQ(load->SlotFile(2), "Save/File02.Dat");
    // The reader thread reads the two saves (the one without a stage or place keeps its label, and
    // gains the date); the file that is no save stays as it began.
    for (int i = 0; i < 500 && load->LabelChanges() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(load->LabelChanges(), 2u);
    EXPECT_EQ(load->Label(0), "Millbrook at dawn");
    EXPECT_EQ(load->Label(1), "File 01");
    EXPECT_NE(load->Detail(1), "");
    EXPECT_EQ(load->Label(2), "File 02");
    EXPECT_EQ(load->Detail(2), "");

    // Rows stack downwards from the "file" plane inside the "list" area.
    EXPECT_EQ(load->RowAt(15, 25), 0);
    EXPECT_EQ(load->RowAt(15, 55), 1);
    EXPECT_EQ(load->RowAt(15, 109), 2);
    EXPECT_EQ(load->RowAt(15, 112), -1);
    EXPECT_EQ(load->RowAt(5, 25), -1);

    // "Save" is the same window under its own name, with its own count.
    SlotWindow* save = Open("Save");
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->Count(), 10);
    EXPECT_EQ(save->SlotFile(9), "Save/File09.Dat");
    EXPECT_EQ(save->Label(9), "File 09");
    EXPECT_EQ(manager.WindowCount(), 2);
}

TEST_F(SlotWindowTest, SavingRunsTheSaveEventFirstThenWritesShowsTheMessageAndCloses) {
    SlotWindow* save = Open("Save");
    ASSERT_NE(save, nullptr);
    saveResult = E_FAIL;
    EXPECT_TRUE(ClickRow(*save, 1));
    EXPECT_EQ(log,
              (std::vector<std::string>{"sound click", "event Event/SaveGame.xml", "save Save/File01.Dat"}));
    EXPECT_EQ(manager.FindOpenWindow("Save"), save); // a failed save keeps the window

    log.clear();
    saveResult = S_OK;
    EXPECT_TRUE(ClickRow(*save, 4));
    EXPECT_EQ(log, (std::vector<std::string>{"sound click", "event Event/SaveGame.xml",
                                             "save Save/File04.Dat", "message save"}));
    EXPECT_EQ(manager.FindOpenWindow("Save"), nullptr);
}

TEST_F(SlotWindowTest, LoadingNeedsTheFileThenRunsTheLoadEventAndCloses) {
    WriteSave(2, "Chapter 2");
    SlotWindow* load = Open("Load");
    ASSERT_NE(load, nullptr);
    EXPECT_TRUE(ClickRow(*load, 0)); // no file: nothing is loaded, and the player is told why
    EXPECT_EQ(log, (std::vector<std::string>{"sound click", "message emptyslot"}));
    log.clear();
    loadResult = E_FAIL;
    EXPECT_TRUE(ClickRow(*load, 2));
    EXPECT_EQ(log, (std::vector<std::string>{"sound click", "load Save/File02.Dat"}));
    EXPECT_EQ(manager.FindOpenWindow("Load"), load);

    log.clear();
    loadResult = S_OK;
    EXPECT_TRUE(ClickRow(*load, 2));
    EXPECT_EQ(log,
              (std::vector<std::string>{"sound click", "load Save/File02.Dat", "event Event/LoadGame.xml"}));
    EXPECT_EQ(manager.FindOpenWindow("Load"), nullptr);
}

TEST_F(SlotWindowTest, SavingOverAFilledSlotAsksFirst) {
    WriteSave(1, "Millbrook");
    SlotWindow* save = Open("Save");
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->Filled(1));
    ASSERT_FALSE(save->Filled(2));
    const auto clickAt = [&](const Rect& r) {
        InputState in;
        in.kind = InputKind::LeftPress;
        in.x = save->x + (r.left + r.right) / 2;
        in.y = save->y + (r.top + r.bottom) / 2;
        return manager.HandleMouse(in);
    };
    // The first click only asks; the row's answers are inside it, and the keyboard walks them.
    EXPECT_TRUE(ClickRow(*save, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"sound click"}));
    EXPECT_EQ(save->AskingSlot(), 1);
    const Rect row = save->RowRect(1), yes = save->YesRect(), no = save->NoRect();
    EXPECT_TRUE(yes.left >= row.left && no.right <= row.right && yes.right <= no.left);
    const std::vector<Rect> keys = save->KeyTargets(manager);
    EXPECT_EQ(keys[1], yes);
    EXPECT_EQ(keys[2], no);

    // "No" keeps the slot, and so does a click on another part of the asking row.
    log.clear();
    EXPECT_TRUE(clickAt(no));
    EXPECT_EQ(save->AskingSlot(), -1);
    ClickRow(*save, 1);
    EXPECT_TRUE(clickAt(Rect{row.left, row.top, row.left + 4, row.bottom}));
    EXPECT_EQ(save->AskingSlot(), -1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "save Save/File01.Dat"), 0);

    // Asking about one slot and choosing an empty one saves there at once.
    ClickRow(*save, 1);
    log.clear();
    saveResult = E_FAIL;
    ClickRow(*save, 2);
    EXPECT_EQ(log,
              (std::vector<std::string>{"sound click", "event Event/SaveGame.xml", "save Save/File02.Dat"}));
    EXPECT_EQ(save->AskingSlot(), -1);

    // "Yes" saves over it.
    saveResult = S_OK;
    ClickRow(*save, 1);
    log.clear();
    EXPECT_TRUE(clickAt(save->YesRect()));
    EXPECT_EQ(log, (std::vector<std::string>{"sound click", "event Event/SaveGame.xml",
                                             "save Save/File01.Dat", "message save"}));
    EXPECT_EQ(manager.FindOpenWindow("Save"), nullptr);
}

TEST_F(SlotWindowTest, RowsShowTheDateOfTheSaveAndTheTimeInPlay) {
    const char* oldZone = std::getenv("TZ");
    const std::string kept = oldZone ? oldZone : "";
    setenv("TZ", "UTC", 1);
    tzset();
    const auto at = std::chrono::system_clock::from_time_t(1'780'000'000); // 2026-05-28 20:26:40 UTC
    const std::pair<uint32_t, std::string> cases[] = {
        {0, "0:00"}, {59, "0:00"}, {61, "0:01"}, {3725, "1:02"}, {360000, "100:00"}};
    for (const auto& [seconds, played] : cases)
        EXPECT_EQ(SlotWindow::DetailText(at, seconds), "2026-05-28 20:26  " + Label("save.played") + played);
    if (oldZone)
        setenv("TZ", kept.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();

    // A file without a stage shows the place it was saved at; the slot's detail comes with it.
    GameVariables v;
    v.SetPosition("Ashford");
    ASSERT_EQ(S_OK, SaveFile::Save(v, SaveFile::SlotPath(0)));
    SlotWindow* load = Open("Load");
    ASSERT_NE(load, nullptr);
    for (int i = 0; i < 500 && load->LabelChanges() < 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(load->Label(0), "Ashford");
    EXPECT_NE(load->Detail(0).find(Label("save.played") + "0:00"), std::string::npos);
    EXPECT_EQ(load->Detail(1), "");
}

TEST_F(SlotWindowTest, WithoutADefinitionNoWindowOpens) {
    manager.Definitions().clear();
    EXPECT_FALSE(manager.OpenWindowByType("Load", "", false));
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_FALSE(SlotWindow::AnySaveExists(manager));
}

} // namespace
} // namespace banneret
