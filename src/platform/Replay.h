#pragma once
// Timed mouse and key input read from a text file, one event a line:
//
//   # comment
//   <ms> move X Y                  <ms> wheel X Y N   (N > 0 forward, N < 0 backward)
//   <ms> ldown|lup|ldbl X Y        <ms> rdown|rup|rdbl X Y
//   <ms> lclick X Y                <ms> rclick X Y    (press and release)
//   <ms> key K                     (key down and up; K a virtual-key number or a name: ESC, SPACE,
//   <ms> keydown K | keyup K        RETURN, TAB, F1..F12, LEFT, UP, RIGHT, DOWN, A..Z, 0..9)
//   <ms> screenshot NAME           (PNG of that frame into the screenshot folder)
//   <ms> dump NAME                 (the state dump, as --dump writes it, into the screenshot folder)
//   <ms> quit
//   <ms> wait flag NAME [S]        (hold the replay until the flag is set,
//   <ms> wait mode N [S]            the game is in that mode: -1 menus, 0 world, 1 battle, 2 stage,
//   <ms> wait window TYPE [S]       or a window of that type is open, a menu by its name; at most
//                                   S seconds, 600 unless given, after which the run stops with an
//                                   error)
//
// <ms> is game time in milliseconds, never decreasing; "+<ms>" counts from the line before. Button
// flags of each mouse event follow the presses and releases before it, as the window system reports
// them. A wait shifts every later line by the time it held the replay, so the lines after it count
// from the moment its condition was met.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformMessage.h"

namespace banneret {

// What a "wait" line waits for.
struct ReplayWait {
    enum class Kind { Flag, Mode, Window };
    Kind kind = Kind::Flag;
    std::string name; // flag name or window type
    int32_t mode = 0;
    double timeoutMs = 600000.0;
};

struct ReplayEvent {
    enum class Action { Message, Screenshot, Dump, Quit, Wait };
    double timeMs = 0.0;
    Action action = Action::Message;
    PlatformMessage message;
    std::string file; // screenshot or dump name
    ReplayWait wait;
    int line = 0;
};

// "flag NAME", "mode N" or "window TYPE": the condition of a wait as a replay line writes it.
std::string DescribeReplayWait(const ReplayWait& wait);

// Parses a replay; on failure `error` says "line N: what is wrong" and `out` is left empty.
bool ParseReplay(std::string_view text, std::vector<ReplayEvent>& out, std::string& error);

// Reads and parses a replay file; on failure `error` says what is wrong ("cannot be read", a folder,
// or the parse error) and `out` is left empty.
bool LoadReplayFile(const std::string& path, std::vector<ReplayEvent>& out, std::string& error);

// A key name or number of a replay line as a virtual-key number; 0 when unknown.
int32_t ReplayKeyCode(std::string_view name);

// Hands out the events that are due at a given game time.
class ReplayPlayer {
public:
    using Condition = std::function<bool(const ReplayWait&)>;

    ReplayPlayer() = default;
    explicit ReplayPlayer(std::vector<ReplayEvent> events) : events(std::move(events)) {}
    // Appends the events whose time (shifted by the waits so far) is at most `nowMs` to `due`. A due
    // wait whose condition `holds` is passed over, and the lines after it count from `nowMs`; one that
    // does not hold stops the handing out until it does. A wait held longer than its time limit is
    // appended itself (Action::Wait) and ends the replay: nothing after it is handed out.
    void TakeDue(double nowMs, std::vector<ReplayEvent>& due, const Condition& holds = {});
    bool Finished() const { return next >= events.size(); }
    bool Empty() const { return events.empty(); }

private:
    std::vector<ReplayEvent> events;
    size_t next = 0;
    double shiftMs = 0.0;
};

} // namespace banneret
