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
//
// <ms> is game time in milliseconds, never decreasing. Button flags of each mouse event follow the
// presses and releases before it, as the window system reports them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformMessage.h"

namespace banneret {

struct ReplayEvent {
    enum class Action { Message, Screenshot, Dump, Quit };
    double timeMs = 0.0;
    Action action = Action::Message;
    PlatformMessage message;
    std::string file; // screenshot or dump name
    int line = 0;
};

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
    ReplayPlayer() = default;
    explicit ReplayPlayer(std::vector<ReplayEvent> events) : events(std::move(events)) {}
    // Appends the events whose time is at most `nowMs` to `due`.
    void TakeDue(double nowMs, std::vector<ReplayEvent>& due);
    bool Finished() const { return next >= events.size(); }
    bool Empty() const { return events.empty(); }

private:
    std::vector<ReplayEvent> events;
    size_t next = 0;
};

} // namespace banneret
