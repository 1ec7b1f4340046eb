/*
 * Tests the replay script. ParseReplay turns text lines of a time and an event into ReplayEvents,
 * and ReplayPlayer hands them out as the clock passes their times. Parsing tracks which buttons
 * are held so each event carries the full button state, and it expands click and key lines into a
 * press and a release. On any bad line it fails with the line number and leaves the event list
 * empty. Wait events hold back everything after them until a condition reported by the caller
 * holds or their time limit passes, and they shift later times by however long they held.
 */
#include <gtest/gtest.h>

#include "platform/Replay.h"

namespace banneret {
namespace {

TEST(Replay, ParsesEveryEventWithButtonFlags) {
    std::vector<ReplayEvent> ev;
    std::string error;
    // Comment and blank lines produce no events, and a line ending in CRLF parses like one ending
    // in LF. rclick and key each produce two events, so eleven event lines give thirteen events.
    ASSERT_TRUE(ParseReplay("# a comment\n\n"
                            "0 move 10 20\n"
                            "100 ldown 10 20\n"
                            "120 rdown 10 20\n"
                            "140 lup 10 20\r\n"
                            "160 rclick 30 40\n"
                            "200 wheel 1 2 -2\n"
                            "300 key esc\n"
                            "310 keydown F5\n"
                            "400 screenshot title.png\n"
                            "450 dump title.json\n"
                            "500 quit\n",
                            ev, error))
        << error;
    ASSERT_EQ(ev.size(), 13u);
    EXPECT_EQ(ev[0].message.mouse, MouseMessage::Move);
    EXPECT_EQ(ev[2].message.mouse, MouseMessage::RightDown);
    EXPECT_TRUE(ev[2].message.leftDown); // the left button is still held
    EXPECT_TRUE(ev[2].message.rightDown);
    EXPECT_FALSE(ev[3].message.leftDown);
    EXPECT_TRUE(ev[3].message.rightDown);
    EXPECT_EQ(ev[4].message.mouse, MouseMessage::RightDown); // rclick: press and release
    EXPECT_EQ(ev[5].message.mouse, MouseMessage::RightUp);
    EXPECT_FALSE(ev[5].message.rightDown);
    // The wheel count is in notches of 120, so -2 gives -240.
    EXPECT_EQ(ev[6].message.wheelDelta, -240);
    EXPECT_EQ(ev[7].message.type, MessageType::KeyDown);
    EXPECT_EQ(ev[7].message.key, 27);
    // key esc gave the press in ev[7] and its release here, while keydown F5 gives only the press.
    EXPECT_EQ(ev[8].message.type, MessageType::KeyUp);
    EXPECT_EQ(ev[9].message.key, 116);
    EXPECT_EQ(ev[10].action, ReplayEvent::Action::Screenshot);
    EXPECT_EQ(ev[10].file, "title.png");
    EXPECT_EQ(ev[11].action, ReplayEvent::Action::Dump);
    EXPECT_EQ(ev[11].file, "title.json");
    EXPECT_EQ(ev[12].action, ReplayEvent::Action::Quit);
    EXPECT_DOUBLE_EQ(ev[12].timeMs, 500.0);
}

TEST(Replay, RefusesBadLinesWithTheirNumber) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Each case names the exact message expected. Bad times include negatives, nan, and a sign
    // after the plus of a relative time. Screenshot and dump names may have no directory part. A
    // wait needs a known condition, a mode from -1 to 2, and a limit that is positive and finite.
    // Unprintable bytes and backslashes are shown as upper-case \xHH, and an overlong word is cut
    // and followed by "...".
    const Case cases[] = {
        {"100 move 1\n", "line 1: expected X Y after move"},
        {"0 move 1 2\nabc move 1 2\n", "line 2: bad time 'abc'"},
        {"50 move 1 2\n40 move 1 2\n", "line 2: time goes backwards"},
        {"-1 quit\n", "line 1: bad time '-1'"},
        {"nan quit\n", "line 1: bad time 'nan'"},
        {"0 key NOSUCH\n", "line 1: expected a key after key"},
        {"0 wheel 1 2 0\n", "line 1: expected X Y N (N not 0) after wheel"},
        {"0 screenshot ../up.png\n", "line 1: a screenshot name is a plain file name"},
        {"0 dump a/b.json\n", "line 1: a dump name is a plain file name"},
        {"0 dump\n", "line 1: expected a file name after dump"},
        {"0 jump\n", "line 1: unknown event 'jump'"},
        {"5\n", "line 1: expected a time and an event"},
        // Bytes of a binary file are shown escaped, and a long word only in part.
        {"0 \x1b[2J\xff\n", "line 1: unknown event '\\x1B[2J\\xFF'"},
        {"\x01\\x quit\n", "line 1: bad time '\\x01\\x5Cx'"},
        {"0 aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n",
         "line 1: unknown event 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...'"},
        {"0 \x7f\n", "line 1: unknown event '\\x7F'"},
        {"100 quit\n+-5 quit\n", "line 2: bad time '+-5'"},
        {"0 wait flag\n", "line 1: expected flag NAME, mode N or window TYPE (and seconds) after wait"},
        {"0 wait mode 3\n", "line 1: a mode is -1, 0, 1 or 2"},
        {"0 wait moon x\n", "line 1: unknown wait 'moon'"},
        {"0 wait flag a 0\n", "line 1: bad wait time '0'"},
        {"0 wait flag a inf\n", "line 1: bad wait time 'inf'"},
    };
    for (const Case& c : cases) {
        // The list starts with one element so the test can see that a failed parse clears it.
        std::vector<ReplayEvent> ev(1);
        std::string error;
        EXPECT_FALSE(ParseReplay(c.text, ev, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        EXPECT_TRUE(ev.empty());
    }
}

TEST(Replay, PlayerHandsOutDueEventsOnce) {
    std::vector<ReplayEvent> ev;
    std::string error;
    // Two events share time 40, and both must come out in the same call.
    ASSERT_TRUE(ParseReplay("0 move 1 1\n40 move 2 2\n40 move 3 3\n100 quit\n", ev, error));
    ReplayPlayer player(ev);
    std::vector<ReplayEvent> due;
    // TakeDue appends to due rather than replacing it, so the sizes below are running totals. An
    // event at exactly the asked time is due, so 40.0 hands out both, and asking again for the
    // same time adds nothing.
    player.TakeDue(39.9, due);
    EXPECT_EQ(due.size(), 1u);
    player.TakeDue(40.0, due);
    EXPECT_EQ(due.size(), 3u);
    player.TakeDue(40.0, due);
    EXPECT_EQ(due.size(), 3u);
    EXPECT_FALSE(player.Finished());
    // Once the quit at 100 has been taken nothing is left, and Finished turns true.
    player.TakeDue(1e9, due);
    EXPECT_TRUE(player.Finished());
}

TEST(Replay, RelativeTimesCountFromTheLineBefore) {
    std::vector<ReplayEvent> ev;
    std::string error;
    // +50 after 100 gives 150, and +0 stays at 150.
    ASSERT_TRUE(ParseReplay("100 move 1 1\n+50 move 2 2\n+0 quit\n", ev, error)) << error;
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_DOUBLE_EQ(ev[1].timeMs, 150.0);
    EXPECT_DOUBLE_EQ(ev[2].timeMs, 150.0);
}

// A wait holds everything after it until its condition holds; the later lines count from then.
TEST(Replay, WaitsShiftTheLinesAfterThem) {
    std::vector<ReplayEvent> ev;
    std::string error;
    ASSERT_TRUE(ParseReplay("0 move 1 1\n"
                            "100 wait flag won 5\n"
                            "+40 move 2 2\n"
                            "200 wait mode -1\n"
                            "+10 quit\n",
                            ev, error))
        << error;
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[1].wait.kind, ReplayWait::Kind::Flag);
    EXPECT_EQ(ev[1].wait.name, "won");
    // The limit is written in seconds and stored in milliseconds, so 5 becomes 5000.
    EXPECT_DOUBLE_EQ(ev[1].wait.timeoutMs, 5000.0);
    EXPECT_EQ(DescribeReplayWait(ev[3].wait), "mode -1");

    // holds tells the player whether a wait's condition is met: the flag wait follows won and the
    // mode wait follows menus.
    bool won = false;
    bool menus = true;
    std::vector<std::string> seen;
    auto holds = [&](const ReplayWait& w) { return w.kind == ReplayWait::Kind::Flag ? won : menus; };
    ReplayPlayer player(ev);
    std::vector<ReplayEvent> due;
    player.TakeDue(1000.0, due, holds); // the flag is not set: only the first move
    ASSERT_EQ(due.size(), 1u);
    won = true;
    player.TakeDue(3000.0, due, holds); // held 2.9 s: the next move is due at 3040
    EXPECT_EQ(due.size(), 1u);
    player.TakeDue(3039.0, due, holds);
    EXPECT_EQ(due.size(), 1u);
    player.TakeDue(3040.0, due, holds);
    ASSERT_EQ(due.size(), 2u);
    // The second wait (at 200 + 2900) holds when first asked and shifts nothing more.
    player.TakeDue(3100.0, due, holds);
    player.TakeDue(3109.0, due, holds);
    EXPECT_EQ(due.size(), 2u);
    player.TakeDue(3110.0, due, holds);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[2].action, ReplayEvent::Action::Quit);
    EXPECT_TRUE(player.Finished());
}

TEST(Replay, AWaitPastItsLimitEndsTheReplay) {
    std::vector<ReplayEvent> ev;
    std::string error;
    ASSERT_TRUE(ParseReplay("100 wait window Result 2\n+10 quit\n", ev, error)) << error;
    ReplayPlayer player(ev);
    std::vector<ReplayEvent> due;
    auto never = [](const ReplayWait&) { return false; };
    player.TakeDue(2100.0, due, never); // exactly at the limit: still waiting
    EXPECT_TRUE(due.empty());
    // At 2120 the 2000 ms limit counted from the wait's time of 100 is 20 ms past. The wait itself
    // is handed out, the quit after it never is, and the player is finished.
    player.TakeDue(2120.0, due, never);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].action, ReplayEvent::Action::Wait);
    EXPECT_EQ(DescribeReplayWait(due[0].wait), "window Result");
    EXPECT_TRUE(player.Finished());
    // A finished player adds nothing more, however late the time asked.
    player.TakeDue(1e9, due, never);
    EXPECT_EQ(due.size(), 1u);
}

TEST(Replay, KeyNames) {
    // F1 to F12 match in either case, and F13 has no code so it gives 0. A single letter gives its
    // upper-case code and a single digit its own character. A longer number is taken as the code
    // itself, while 300 is out of range and gives 0.
    EXPECT_EQ(ReplayKeyCode("F1"), 112);
    EXPECT_EQ(ReplayKeyCode("f12"), 123);
    EXPECT_EQ(ReplayKeyCode("F13"), 0);
    EXPECT_EQ(ReplayKeyCode("space"), 32);
    EXPECT_EQ(ReplayKeyCode("a"), 'A');
    EXPECT_EQ(ReplayKeyCode("7"), '7');
    EXPECT_EQ(ReplayKeyCode("65"), 65);
    EXPECT_EQ(ReplayKeyCode("300"), 0);
}

} // namespace
} // namespace banneret
