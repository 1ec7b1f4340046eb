#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "ShippedWindowsTest.h"
#include "TestPaths.h"
#include "core/Paths.h"
#include "data/XmlNode.h"
#include "game/GameVariables.h"
#include "gfx/ColorKeyCanvas.h"
#include "gfx/DisplayAdapter.h"
#include "gfx/FaceCache.h"
#include "gfx/GraphicsDevice.h"
#include "gfx/TextureFormatRule.h"
#include "platform/PlatformWindow.h"
#include "ui/GameWindowManager.h"
#include "ui/SelectMsg.h"

namespace banneret {
namespace {

class TestSpeaker : public Speaker {
public:
    TestSpeaker(float sx, float sy) : sx(sx), sy(sy) {}
    glm::vec3 FocusPoint() const override { return {100, 200, 0}; }
    bool ScreenPoint(float& x, float& y) const override {
        x = sx;
        y = sy;
        return onScreen;
    }
    float sx, sy;
    bool onScreen = true;
};

// Message windows of the shipped game (balloon, fonts, faces) on a hidden 640 x 480 window, with a
// host whose clock, pause counter and event queue the tests watch.
class MessageWindowTest : public ShippedWindowsTest {
protected:
    void SetUp() override {
        SetMessageWait(0);
        OpenDevice(640, 480, false);
        ASSERT_FALSE(HasFatalFailure());
        faces.SetSources(manager.Sources());

        WindowHost host;
        host.playSound = [this](const std::string& name) { sounds.push_back(name); };
        host.now = [this] { return clock; };
        host.mode = [this] { return mode; };
        host.battlePause = [this](bool hold) { (hold ? holds : releases)++; };
        host.queueChildren = [this](const XmlNode& element) {
            // What the chosen script would see when it runs.
            queued.push_back(element.GetAttrString("msg") +
                             (variables.Flags().TestFlag("joined") ? " +joined" : ""));
            return 0;
        };
        host.landPoint = [](const std::string& text, glm::vec3& point) {
            if (text != "10/20/5")
                return false;
            point = {10, 20, 5};
            return true;
        };
        host.variables = &variables;
        host.camera = &device;
        host.faces = &faces;
        manager.SetHost(host);
        MsgWindow::SetLastClosedAt(0);
    }
    void TearDown() override {
        manager.ClearAll();
        SetMessageWait(0);
        MsgWindow::SetLastClosedAt(0);
        CloseDevice();
    }
    void SetMessageWait(float ms) {
        XmlNode section;
        ASSERT_EQ(section.LoadText("<Window msgwait=\"" + std::to_string(ms) +
                                   "\"><File path=\"Tex/Window/skin0.png\"/></Window>"),
                  S_OK);
        manager.Configure(section);
    }
    // Opens the message of `xml` (a Msg element); the window, or none when it did not open.
    SelectMsg* Open(const std::string& xml, Speaker* speaker = nullptr) {
        XmlNode element;
        EXPECT_EQ(element.LoadText(xml), S_OK);
        if (!manager.OpenMessage(speaker, element))
            return nullptr;
        return dynamic_cast<SelectMsg*>(manager.WaitingWindows().back().Get());
    }
    bool Click(InputKind kind, int32_t px = 5, int32_t py = 5) {
        InputState in;
        in.kind = kind;
        in.x = px;
        in.y = py;
        return manager.HandleMouse(in);
    }
    std::vector<uint8_t> Frame(int32_t& w, int32_t& h) {
        InputState input;
        input.x = 639;
        input.y = 479;
        return ShippedWindowsTest::Frame(input, w, h);
    }
    static bool Near(const Pixel& a, const Pixel& b) {
        for (int i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > 2)
                return false;
        return true;
    }

    GameVariables variables;
    FaceCache faces;
    std::vector<std::string> sounds, queued;
    double clock = 0;
    int32_t mode = 0;
    int holds = 0, releases = 0;
};

TEST_F(MessageWindowTest, MsgwaitGuardsOnlyMessagesThatOpenAfterAPause) {
    SetMessageWait(500);
    MsgWindow::SetLastClosedAt(1000);
    // Opened 2 s after the last message closed: clicks in its first 500 ms are ignored.
    clock = 3000;
    SelectMsg* late = Open(R"(<Msg msg="Later that day"/>)");
    ASSERT_NE(late, nullptr);
    EXPECT_DOUBLE_EQ(late->CreatedAt(), 3000);
    for (InputKind kind : {InputKind::LeftPress, InputKind::LeftDouble, InputKind::RightDouble}) {
        clock = 3400;
        EXPECT_TRUE(Click(kind)); // swallowed, not passed on
        EXPECT_TRUE(manager.HasMessageWindow());
    }
    clock = 3501;
    Click(InputKind::LeftPress);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_DOUBLE_EQ(MsgWindow::LastClosedAt(), 3501);

    // Opened 100 ms after that: the first click closes it.
    clock = 3601;
    ASSERT_NE(Open(R"(<Msg msg="Quickly"/>)"), nullptr);
    Click(InputKind::RightDouble);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "msg"), 2);
}

TEST_F(MessageWindowTest, RightDoubleClickClosesAMessageButNotAQuestion) {
    SelectMsg* question = Open(R"(<Msg msg="Join us?"><Com msg="Yes"/><Com msg="No"/></Msg>)");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->Choices().size(), 2u);
    EXPECT_EQ(sounds, std::vector<std::string>{"question"});
    Click(InputKind::RightDouble);
    EXPECT_TRUE(manager.HasMessageWindow());
    // A click beside the choices chooses nothing and keeps it.
    Click(InputKind::LeftPress, question->x + 1, question->y + 1);
    EXPECT_TRUE(manager.HasMessageWindow());
    EXPECT_TRUE(queued.empty());
    manager.ClearAll();

    ASSERT_NE(Open(R"(<Msg msg="Just talk."/>)"), nullptr);
    Click(InputKind::RightDouble);
    EXPECT_FALSE(manager.HasMessageWindow());
}

TEST_F(MessageWindowTest, ChoosingSetsTheFlagBeforeTheChoiceRuns) {
    variables.Flags().SetFlag("met", true);
    variables.Flags().SetFlag("angry", true);
    SelectMsg* question = Open(R"(<Msg msg="Join us?">
        <Com msg="Not offered: not met" on="stranger"/>
        <Com msg="Yes" flg="joined" on="met"><Set/></Com>
        <Com msg="Not offered: angry" off="angry"/>
        <Com msg=""/>
        <Com msg="No"/>
      </Msg>)");
    ASSERT_NE(question, nullptr);
    ASSERT_EQ(question->Choices().size(), 2u);
    EXPECT_EQ(question->Choices()[0].caption, "Yes");
    EXPECT_EQ(question->Choices()[1].caption, "No");
    // The choices stack under the text, as wide as the widest line.
    const Rect text = question->TextRect(), yes = question->Choices()[0].rect,
               no = question->Choices()[1].rect;
    EXPECT_GE(yes.top, text.bottom);
    EXPECT_EQ(no.top, yes.bottom);
    EXPECT_EQ(yes.Width(), text.Width());
    EXPECT_GT(yes.Height(), 0);
    EXPECT_EQ(question->h, 2 * MsgBase::Margin + no.bottom - text.top);

    int32_t w = 0, h = 0;
    Frame(w, h); // placed on the screen
    EXPECT_EQ(question->GetHotRect(manager, yes.left + 1, yes.top + 1), yes);
    EXPECT_TRUE(question->GetHotRect(manager, text.left + 1, text.top + 1).IsEmpty());
    EXPECT_TRUE(Click(InputKind::LeftPress, question->x + yes.left + 2, question->y + yes.top + 2));
    EXPECT_EQ(queued, std::vector<std::string>{"Yes +joined"});
    EXPECT_TRUE(variables.Flags().TestFlag("joined"));
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(manager.WindowCount(), 0);
}

TEST_F(MessageWindowTest, AQuestionWithEveryChoiceExcludedIsAPlainMessage) {
    SelectMsg* msg = Open(R"(<Msg msg="Anyone?"><Com msg="Me" on="nobody"/></Msg>)");
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->Choices().empty());
    Click(InputKind::RightDouble);
    EXPECT_FALSE(manager.HasMessageWindow());
}

TEST_F(MessageWindowTest, TextComesFromMsgOrTheElementAndIsRequiredWithoutChoices) {
    variables.Scripts().Apply("who", "", "Edith");
    SelectMsg* a = Open(R"(<Msg msg="=who" face="=nobody"/>)");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Text(), "Edith");
    SelectMsg* b = Open("<Msg>\n    Two\n    lines\n  </Msg>");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Text(), "Two\n    lines");
    EXPECT_GT(b->TextRect().Height(), a->TextRect().Height()); // drawn on two lines
    manager.ClearAll();
    sounds.clear();
    const int holdsBefore = holds;

    // Neither text nor choices: nothing opens, nothing is held, nothing plays.
    EXPECT_EQ(Open(R"(<Msg msg="" face="Aldous"/>)"), nullptr);
    EXPECT_EQ(Open("<Msg>  </Msg>"), nullptr);
    EXPECT_EQ(manager.WindowCount(), 0);
    EXPECT_FALSE(manager.HasMessageWindow());
    EXPECT_EQ(holds, holdsBefore);
    EXPECT_TRUE(sounds.empty());
    // Choices without a text open.
    SelectMsg* c = Open(R"(<Msg><Com msg="Go"/></Msg>)");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->TextRect().Height(), SelectMsg::ChoiceGap);
}

TEST_F(MessageWindowTest, TheFaceColumnComesFromTheSetOrIsLeftOut) {
    const std::string text = R"(msg="The road north is closed.")";
    SelectMsg* plain = Open("<Msg " + text + R"( face="Nobody/smile"/>)");
    SelectMsg* set = Open("<Msg " + text + R"( face="Aldous"/>)");
    SelectMsg* smile = Open("<Msg " + text + R"( face="Aldous/smile"/>)");
    SelectMsg* wink = Open("<Msg " + text + R"( face="Aldous/wink"/>)");
    ASSERT_TRUE(plain && set && smile && wink);
    for (SelectMsg* m : {plain, set, smile, wink})
        m->LayOut();
    const TextureRegion defaultFace = faces.Get("Aldous"), smileFace = faces.Get("Aldous/smile");
    ASSERT_FALSE(defaultFace.Empty());
    EXPECT_NE(defaultFace.x, smileFace.x);
    EXPECT_EQ(set->Face().x, defaultFace.x);
    EXPECT_EQ(smile->Face().x, smileFace.x);
    EXPECT_EQ(wink->Face().x, defaultFace.x);

    // A missing set: no face column, the text at the margin and the window narrower by the column.
    EXPECT_TRUE(plain->Face().Empty());
    EXPECT_EQ(plain->TextRect().left, MsgBase::Margin);
    EXPECT_EQ(set->TextRect().left, MsgBase::Margin + defaultFace.w + MsgBase::FaceGap);
    EXPECT_EQ(set->w - plain->w, defaultFace.w + MsgBase::FaceGap);
    // The face is taller than one line: the window takes its height, the text is centred against it.
    EXPECT_EQ(set->h, 2 * MsgBase::Margin + defaultFace.h);
    EXPECT_NEAR(set->TextRect().top - MsgBase::Margin,
                MsgBase::Margin + defaultFace.h - set->TextRect().bottom, 1);
}

TEST_F(MessageWindowTest, TheSpeakersNameStandsAboveTheText) {
    SelectMsg* plain = Open(R"(<Msg msg="Hold the bridge." face="Aldous"/>)");
    SelectMsg* named = Open(R"(<Msg name="Aldous" msg="Hold the bridge." face="Aldous"/>)");
    SelectMsg* told = Open(R"(<Msg name="Aldous" speaker="Sir Aldous of the Long Watch" msg="Go."/>)");
    variables.Scripts().Apply("who", "", "Hedda");
    SelectMsg* asked =
        Open(R"(<Msg name="=who" msg="Which?"><Com msg="This one"/><Com msg="That one"/></Msg>)");
    ASSERT_TRUE(plain && named && told && asked);
    for (SelectMsg* m : {plain, named, told, asked})
        m->LayOut();
    EXPECT_TRUE(plain->SpeakerName().empty());
    EXPECT_TRUE(plain->NameRect().IsEmpty());
    EXPECT_EQ(named->SpeakerName(), "Aldous");
    EXPECT_EQ(told->SpeakerName(), "Sir Aldous of the Long Watch"); // "speaker" wins over the person
    EXPECT_EQ(asked->SpeakerName(), "Hedda");

    // Beside the face, the name's line sits on top of the text: same left edge, the text below it.
    EXPECT_EQ(named->NameRect().left, named->TextRect().left);
    EXPECT_EQ(named->TextRect().top, named->NameRect().bottom + MsgBase::NameGap);
    // A name wider than the text widens the balloon.
    EXPECT_GE(told->w, 2 * MsgBase::Margin + told->NameRect().Width());
    EXPECT_GT(told->NameRect().Width(), told->TextRect().Width());
    // Answers stay under the text, and the balloon grows by the name's line.
    ASSERT_EQ(asked->Choices().size(), 2u);
    EXPECT_GE(asked->Choices()[0].rect.top, asked->TextRect().bottom);
    EXPECT_EQ(asked->h, 2 * MsgBase::Margin + asked->NameRect().Height() + MsgBase::NameGap +
                            (asked->Choices()[1].rect.bottom - asked->TextRect().top));
}

TEST_F(MessageWindowTest, ThePauseHoldIsGivenBackOnce) {
    ASSERT_NE(Open(R"(<Msg msg="One"/>)"), nullptr);
    Ref<BaseWindow> kept(manager.WaitingWindows().back());
    EXPECT_EQ(holds, 1);
    Click(InputKind::LeftPress);
    EXPECT_EQ(releases, 1);
    // Closing again and destroying it give nothing back twice.
    kept->Notify(&device, manager, static_cast<int32_t>(WindowNotice::Remove));
    kept = nullptr;
    EXPECT_EQ(releases, 1);

    // A window cleared away without closing gives it back when it goes.
    ASSERT_NE(Open(R"(<Msg msg="Two"/>)"), nullptr);
    EXPECT_EQ(holds, 2);
    manager.ClearAll();
    EXPECT_EQ(releases, 2);
}

TEST_F(MessageWindowTest, TheCameraMovesOncePerMessageAndReturnsWhenItCloses) {
    Ref<TestSpeaker> speaker = MakeRef<TestSpeaker>(320.0f, 300.0f);
    mode = 1;
    SelectMsg* msg = Open(R"(<Msg msg="Over here!" view="10/20/5"/>)", speaker.Get());
    ASSERT_NE(msg, nullptr);
    EXPECT_TRUE(msg->CameraMoved());
    EXPECT_EQ(device.PushDepth(), 1); // the view, not the speaker as well
    EXPECT_EQ(device.MoveTargetPoint(), glm::vec3(10, 20, 5));
    Click(InputKind::LeftPress);
    EXPECT_EQ(device.PushDepth(), 0);

    // In battle the speaker draws the camera; on the world map it does not.
    ASSERT_NE(Open(R"(<Msg msg="Follow me"/>)", speaker.Get()), nullptr);
    EXPECT_EQ(device.PushDepth(), 1);
    Click(InputKind::LeftPress);
    mode = 0;
    ASSERT_NE(Open(R"(<Msg msg="Follow me" view="not a place"/>)", speaker.Get()), nullptr);
    EXPECT_EQ(device.PushDepth(), 0);
    // A message that does not open moves nothing.
    EXPECT_EQ(Open(R"(<Msg view="10/20/5"/>)"), nullptr);
    EXPECT_EQ(device.PushDepth(), 0);
}

TEST_F(MessageWindowTest, ABalloonStandsOnItsSpeakerWithTheTailUnderIt) {
    std::vector<uint8_t> balloon;
    int32_t bw = 0, bh = 0;
    ASSERT_EQ(DecodeImageFile("Tex/Window/balloon.png", balloon, bw, bh), S_OK);
    Ref<TestSpeaker> speaker = MakeRef<TestSpeaker>(300.0f, 260.0f);
    SelectMsg* msg = Open(R"(<Msg msg="Hold the bridge!"/>)", speaker.Get());
    ASSERT_NE(msg, nullptr);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> px = Frame(w, h);
    EXPECT_EQ(msg->x, 300 - msg->w / 2);
    EXPECT_EQ(msg->y, 260 - msg->h);
    // The tail "fuki" at (sx, sy - 1), each opaque texel where it belongs.
    const TextureRegion tail = msg->Tail();
    ASSERT_FALSE(tail.Empty());
    int checked = 0;
    for (int ty = 0; ty < tail.h; ++ty)
        for (int tx = 0; tx < tail.w; ++tx) {
            Pixel texel = At(balloon, bw, tail.x + tx, tail.y + ty);
            if (texel[3] != 255)
                continue;
            EXPECT_TRUE(Near(At(px, w, 300 + tx, 259 + ty), texel)) << tx << "," << ty;
            ++checked;
        }
    EXPECT_GT(checked, 10);

    // The speaker walks: the balloon follows. Off the screen it stands at the default place.
    speaker->sx = 200;
    Frame(w, h);
    EXPECT_EQ(msg->x, 200 - msg->w / 2);
    speaker->onScreen = false;
    Frame(w, h);
    EXPECT_EQ(msg->x, static_cast<int32_t>(manager.messageX * static_cast<float>(640 - msg->w)));
    EXPECT_EQ(msg->y, static_cast<int32_t>(manager.messageY * static_cast<float>(480 - msg->h)));
}

TEST_F(MessageWindowTest, TheBalloonShowsFrameFaceAndBlackText) {
    std::vector<uint8_t> balloon, faceImage;
    int32_t bw = 0, bh = 0, fw = 0, fh = 0;
    ASSERT_EQ(DecodeImageFile("Tex/Window/balloon.png", balloon, bw, bh), S_OK);
    ASSERT_EQ(DecodeImageFile("Tex/Face/Aldous.png", faceImage, fw, fh), S_OK);
    SelectMsg* msg = Open(R"(<Msg msg="Well met." face="Aldous/smile"/>)");
    ASSERT_NE(msg, nullptr);
    ASSERT_EQ(msg->Render(&device, manager), S_OK);
    std::vector<uint8_t> rgba;
    ASSERT_EQ(ReadTexturePixels(*msg->texture.Get(), rgba), S_OK);
    const int32_t w = msg->w;

    // The top-left corner piece, unscaled at (0, 0) (its opaque texels; the rounded edge blends).
    const TextureRegion lt = manager.MessagePlanes().Find("lt");
    int opaque = 0;
    for (int y = 0; y < lt.h; ++y)
        for (int x = 0; x < lt.w; ++x) {
            Pixel texel = At(balloon, bw, lt.x + x, lt.y + y);
            if (texel[3] == 255) {
                ++opaque;
                ASSERT_TRUE(Near(At(rgba, w, x, y), texel)) << x << "," << y;
            }
        }
    EXPECT_GT(opaque, lt.w * lt.h / 2);
    // The smiling face, unscaled at the face column, vertically centred.
    const TextureRegion face = msg->Face();
    const int32_t top = msg->h / 2 - face.h / 2;
    for (int y = 0; y < face.h; ++y)
        for (int x = 0; x < face.w; ++x) {
            Pixel texel = At(faceImage, fw, face.x + x, face.y + y);
            if (texel[3] == 255) {
                ASSERT_TRUE(Near(At(rgba, w, msg->FaceRect().left + x, top + y), texel)) << x << "," << y;
            }
        }
    // Black text inside the text rectangle.
    const Rect text = msg->TextRect();
    auto dark = [&](int x, int y) {
        Pixel p = At(rgba, w, x, y);
        return p[3] == 255 && p[0] < 40 && p[1] < 40 && p[2] < 40;
    };
    int inside = 0;
    for (int y = text.top; y < text.bottom; ++y)
        for (int x = text.left; x < text.right; ++x)
            inside += dark(x, y);
    EXPECT_GT(inside, 20);
    EXPECT_LT(inside, text.Width() * text.Height() / 2);
}

} // namespace
} // namespace banneret
