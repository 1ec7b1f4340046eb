/*
 * Reads a line-based replay script into timed ReplayEvent records and plays them back against game
 * time. Each line holds a millisecond time, absolute or '+' relative to the previous line, then a
 * case-insensitive verb and its arguments. Button state carries across lines, and KEY, LCLICK and
 * RCLICK expand into a press and a release. Any bad line rejects the whole script. TakeDue hands
 * out events as their time passes, and Wait events delay every later event until their condition
 * holds.
 */
#include "platform/Replay.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Number.h"

namespace banneret {

namespace {

// Splits on spaces, tabs and carriage returns, so CRLF files parse like LF files. Runs of
// separators produce no empty words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
            ++i;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

// ASCII-only upper-casing, so verbs, key names and wait kinds match in any case without depending
// on the locale.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

} // namespace

// Accepts a decimal code of two or more characters, a single letter or digit, a name from the
// table, or F1 to F12. Anything else gives 0, which callers treat as no key.
int32_t ReplayKeyCode(std::string_view name) {
    int32_t number = 0;
    // Numbers must lie between 1 and 255: '65' gives 65 and '300' gives 0. A single character
    // never takes this path, so '7' is the digit key 55, not code 7.
    if (name.size() > 1 && ParseInt32(name, number))
        return number > 0 && number < 256 ? number : 0;
    std::string n = Upper(name);
    if (n.size() == 1 && ((n[0] >= 'A' && n[0] <= 'Z') || (n[0] >= '0' && n[0] <= '9')))
        return n[0];
    struct Named {
        const char* name;
        int32_t code;
    };
    static constexpr Named names[] = {
        {"ESC", 27},  {"ESCAPE", 27}, {"SPACE", 32}, {"RETURN", 13}, {"ENTER", 13}, {"TAB", 9},
        {"BACK", 8},  {"LEFT", 37},   {"UP", 38},    {"RIGHT", 39},  {"DOWN", 40},  {"SHIFT", 16},
        {"CTRL", 17}, {"PGUP", 33},   {"PGDN", 34},  {"HOME", 36},   {"END", 35},   {"DELETE", 46},
    };
    for (const Named& k : names)
        if (n == k.name)
            return k.code;
    // F keys count from F1 = 112, so 'F5' gives 116 and 'F13' gives 0.
    if (n.size() >= 2 && n[0] == 'F') {
        int32_t f = 0;
        if (ParseInt32(std::string_view(n).substr(1), f) && f >= 1 && f <= 12)
            return 111 + f;
    }
    return 0;
}

namespace {

// A word of the file as an error message shows it: printable ASCII as it is, every other byte as
// \xNN (a replay file may hold anything), at most 40 bytes of it.
std::string ShownWord(std::string_view word) {
    constexpr size_t MaxShown = 40;
    std::string shown;
    for (size_t i = 0; i < word.size() && i < MaxShown; ++i) {
        const unsigned char ch = static_cast<unsigned char>(word[i]);
        // The backslash is escaped too, so a literal backslash cannot be mistaken for an escape.
        if (ch >= 0x20 && ch < 0x7F && ch != '\\') {
            shown += static_cast<char>(ch);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", ch);
            shown += escaped;
        }
    }
    if (word.size() > MaxShown)
        shown += "...";
    return shown;
}

} // namespace

// Builds into a local list and moves it into out only once the whole text has parsed. On failure
// out is cleared and error names the line. Button state and the last time run across lines, so a
// relative time or a release depends on the lines before it.
bool ParseReplay(std::string_view text, std::vector<ReplayEvent>& out, std::string& error) {
    std::vector<ReplayEvent> events;
    bool left = false, right = false;
    double lastTime = 0.0;
    int lineNo = 0;
    size_t pos = 0;
    // The <= also visits the text after the last newline, including an empty final piece, which is
    // skipped below.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        auto fail = [&](const std::string& what) {
            error = "line " + std::to_string(lineNo) + ": " + what;
            out.clear();
            return false;
        };
        auto words = Words(line);
        // Words are never empty, so words[0][0] exists. A line whose first word starts with '#' is
        // a comment.
        if (words.empty() || words[0][0] == '#')
            continue;
        if (words.size() < 2)
            return fail("expected a time and an event");
        double t = 0.0;
        // With lastTime 1000, '+250' gives 1250 and '900' fails as going backwards. '+-5' fails
        // the negative check.
        const bool relative = words[0][0] == '+';
        const std::string_view timeWord = relative ? words[0].substr(1) : words[0];
        if (!ParseDouble(timeWord, t) || !std::isfinite(t) || t < 0.0)
            return fail("bad time '" + ShownWord(words[0]) + "'");
        if (relative)
            t += lastTime;
        if (t < lastTime)
            return fail("time goes backwards");
        lastTime = t;
        std::string verb = Upper(words[1]);

        ReplayEvent ev;
        ev.timeMs = t;
        ev.line = lineNo;
        // Counts the arguments after the time and the verb, so needArgs(2) means exactly four
        // words.
        auto needArgs = [&](size_t n) { return words.size() == n + 2; };
        auto coords = [&](int32_t& x, int32_t& y) {
            return ParseInt32(words[2], x) && ParseInt32(words[3], y);
        };
        // Updates the held flags before building the message, so a press line records its own
        // button as down and a release as up, matching PollMessages. The double-click verbs also
        // mark their button as held.
        auto mouse = [&](MouseMessage kind, int32_t x, int32_t y, int32_t wheel = 0) {
            switch (kind) {
            case MouseMessage::LeftDown:
            case MouseMessage::LeftDouble:
                left = true;
                break;
            case MouseMessage::LeftUp:
                left = false;
                break;
            case MouseMessage::RightDown:
            case MouseMessage::RightDouble:
                right = true;
                break;
            case MouseMessage::RightUp:
                right = false;
                break;
            default:
                break;
            }
            ReplayEvent m = ev;
            m.message.type = MessageType::Mouse;
            m.message.mouse = kind;
            m.message.x = x;
            m.message.y = y;
            m.message.leftDown = left;
            m.message.rightDown = right;
            m.message.wheelDelta = wheel;
            events.push_back(m);
        };

        struct MouseVerb {
            const char* name;
            MouseMessage first;
            MouseMessage second; // for clicks; Move = none
        };
        static constexpr MouseVerb mouseVerbs[] = {
            {"MOVE", MouseMessage::Move, MouseMessage::Move},
            {"LDOWN", MouseMessage::LeftDown, MouseMessage::Move},
            {"LUP", MouseMessage::LeftUp, MouseMessage::Move},
            {"LDBL", MouseMessage::LeftDouble, MouseMessage::Move},
            {"RDOWN", MouseMessage::RightDown, MouseMessage::Move},
            {"RUP", MouseMessage::RightUp, MouseMessage::Move},
            {"RDBL", MouseMessage::RightDouble, MouseMessage::Move},
            {"LCLICK", MouseMessage::LeftDown, MouseMessage::LeftUp},
            {"RCLICK", MouseMessage::RightDown, MouseMessage::RightUp},
        };
        bool handled = false;
        for (const MouseVerb& v : mouseVerbs) {
            if (verb != v.name)
                continue;
            int32_t x = 0, y = 0;
            if (!needArgs(2) || !coords(x, y))
                return fail("expected X Y after " + ShownWord(words[1]));
            mouse(v.first, x, y);
            // Move in the second column means no second event; the click verbs add the release at
            // the same point and time.
            if (v.second != MouseMessage::Move)
                mouse(v.second, x, y);
            handled = true;
            break;
        }
        if (handled)
            continue;

        if (verb == "WHEEL") {
            int32_t x = 0, y = 0, n = 0;
            // N is the notch count, from -100 to 100 and not 0. It is scaled by 120 like the wheel
            // delta in PollMessages.
            if (!needArgs(3) || !coords(x, y) || !ParseInt32(words[4], n) || n == 0 || n < -100 || n > 100)
                return fail("expected X Y N (N not 0) after wheel");
            mouse(MouseMessage::Wheel, x, y, n * 120);
        } else if (verb == "KEY" || verb == "KEYDOWN" || verb == "KEYUP") {
            // Missing or extra arguments also give code 0 and the same error. KEY emits a down and
            // then an up at the same time; KEYDOWN and KEYUP emit only one.
            int32_t code = needArgs(1) ? ReplayKeyCode(words[2]) : 0;
            if (code == 0)
                return fail("expected a key after " + ShownWord(words[1]));
            ev.message.key = code;
            if (verb != "KEYUP") {
                ev.message.type = MessageType::KeyDown;
                events.push_back(ev);
            }
            if (verb != "KEYDOWN") {
                ev.message.type = MessageType::KeyUp;
                events.push_back(ev);
            }
        } else if (verb == "SCREENSHOT" || verb == "DUMP") {
            const char* what = verb == "DUMP" ? "dump" : "screenshot";
            if (!needArgs(1))
                return fail(std::string("expected a file name after ") + what);
            std::string name(words[2]);
            // Only a bare file name is accepted, so slashes of either kind and the two dot names
            // are rejected.
            if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." ||
                name == "..")
                return fail(std::string("a ") + what + " name is a plain file name");
            ev.action = verb == "DUMP" ? ReplayEvent::Action::Dump : ReplayEvent::Action::Screenshot;
            ev.file = std::move(name);
            events.push_back(ev);
        } else if (verb == "WAIT") {
            if (words.size() != 4 && words.size() != 5)
                return fail("expected flag NAME, mode N or window TYPE (and seconds) after wait");
            const std::string kind = Upper(words[2]);
            ReplayWait& w = ev.wait;
            if (kind == "FLAG") {
                w.kind = ReplayWait::Kind::Flag;
                w.name = std::string(words[3]);
            } else if (kind == "MODE") {
                w.kind = ReplayWait::Kind::Mode;
                if (!ParseInt32(words[3], w.mode) || w.mode < -1 || w.mode > 2)
                    return fail("a mode is -1, 0, 1 or 2");
            } else if (kind == "WINDOW") {
                w.kind = ReplayWait::Kind::Window;
                w.name = std::string(words[3]);
            } else {
                return fail("unknown wait '" + ShownWord(words[2]) + "'");
            }
            if (words.size() == 5) {
                double seconds = 0.0;
                if (!ParseDouble(words[4], seconds) || !std::isfinite(seconds) || seconds <= 0.0 ||
                    seconds > 86400.0)
                    return fail("bad wait time '" + ShownWord(words[4]) + "'");
                // Seconds become milliseconds, so 2.5 gives 2500. Without this word the timeout
                // keeps ReplayWait's default.
                w.timeoutMs = seconds * 1000.0;
            }
            ev.action = ReplayEvent::Action::Wait;
            events.push_back(ev);
        } else if (verb == "QUIT") {
            if (!needArgs(0))
                return fail("quit takes no arguments");
            ev.action = ReplayEvent::Action::Quit;
            events.push_back(ev);
        } else {
            return fail("unknown event '" + ShownWord(words[1]) + "'");
        }
    }
    out = std::move(events);
    error.clear();
    return true;
}

// Renders a wait as its script kind followed by its name or mode number.
std::string DescribeReplayWait(const ReplayWait& wait) {
    switch (wait.kind) {
    case ReplayWait::Kind::Flag:
        return "flag " + wait.name;
    case ReplayWait::Kind::Mode:
        return "mode " + std::to_string(wait.mode);
    case ReplayWait::Kind::Window:
        return "window " + wait.name;
    }
    return {};
}

// Hands out, in order, every non-wait event whose time plus shiftMs has passed, and stops at a
// Wait. A Wait whose condition holds, or that has no condition callback, sets shiftMs so that its
// own time maps to now. This delays every later event by the time spent waiting.
void ReplayPlayer::TakeDue(double nowMs, std::vector<ReplayEvent>& due, const Condition& holds) {
    while (next < events.size() && events[next].timeMs + shiftMs <= nowMs) {
        const ReplayEvent& ev = events[next];
        if (ev.action != ReplayEvent::Action::Wait) {
            due.push_back(events[next++]);
            continue;
        }
        if (!holds || holds(ev.wait)) {
            // A wait at 5000 that first holds at 7300 makes shiftMs 2300, so an event at 6000
            // comes due at 8300.
            shiftMs = nowMs - ev.timeMs;
            ++next;
            continue;
        }
        // Past the timeout, the wait itself goes into due and next jumps to the end, so nothing
        // further plays. Otherwise the same wait is tried again on the next call.
        if (nowMs - (ev.timeMs + shiftMs) > ev.wait.timeoutMs) {
            due.push_back(ev);
            next = events.size();
        }
        return;
    }
}

// Checks existence, type and size before reading, each with its own error text, then parses the
// whole file. out is left empty on every failure.
bool LoadReplayFile(const std::string& path, std::vector<ReplayEvent>& out, std::string& error) {
    out.clear();
    constexpr uintmax_t MaxBytes = 64u << 20;
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "missing";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error =
            std::filesystem::is_directory(status) ? "is a folder, not a replay file" : "not a regular file";
        return false;
    }
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec || size > MaxBytes) {
        error = ec ? "cannot be read" : "larger than 64 MB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof along with fail, so a failure without eof means the read stopped
    // early.
    if (!in && !in.eof()) {
        error = "cannot be read";
        return false;
    }
    std::vector<ReplayEvent> events;
    if (!ParseReplay(text, events, error))
        return false;
    out = std::move(events);
    return true;
}

} // namespace banneret
