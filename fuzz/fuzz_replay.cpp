// Replay files: any text is either refused with a line number or becomes events that the game can
// play: times in order, known keys, plain screenshot names.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace banneret::fuzz::replay {

int FuzzOne(const uint8_t* data, size_t size) {
    const std::string_view text = AsText(data, size);
    std::vector<ReplayEvent> events{ReplayEvent{}};
    std::string error = "previous";
    if (!ParseReplay(text, events, error)) {
        FUZZ_CHECK(events.empty(), "a refused replay leaves no events");
        FUZZ_CHECK(error.rfind("line ", 0) == 0, error);
        // The file's bytes are shown escaped: an error is printable text of bounded length.
        FUZZ_CHECK(std::all_of(error.begin(), error.end(), [](char c) { return c >= 0x20 && c < 0x7F; }),
                   "an error echoes raw bytes");
        FUZZ_CHECK(error.size() < 400, "an error echoes a whole word");
        return 0;
    }
    FUZZ_CHECK(error.empty(), error);

    double last = 0.0;
    int lastLine = 0;
    for (const ReplayEvent& e : events) {
        FUZZ_CHECK(std::isfinite(e.timeMs) && e.timeMs >= last, std::to_string(e.timeMs));
        FUZZ_CHECK(e.line >= lastLine && e.line >= 1, std::to_string(e.line));
        last = e.timeMs;
        lastLine = e.line;
        switch (e.action) {
        case ReplayEvent::Action::Screenshot:
        case ReplayEvent::Action::Dump:
            FUZZ_CHECK(!e.file.empty() && e.file.find('/') == std::string::npos &&
                           e.file.find('\\') == std::string::npos && e.file != "." && e.file != "..",
                       e.file);
            break;
        case ReplayEvent::Action::Quit:
            break;
        case ReplayEvent::Action::Wait:
            FUZZ_CHECK(std::isfinite(e.wait.timeoutMs) && e.wait.timeoutMs > 0.0, "a wait's limit");
            FUZZ_CHECK(e.wait.kind == ReplayWait::Kind::Mode ? e.wait.mode >= -1 && e.wait.mode <= 2
                                                             : !e.wait.name.empty(),
                       DescribeReplayWait(e.wait));
            break;
        case ReplayEvent::Action::Message:
            if (e.message.type == MessageType::KeyDown || e.message.type == MessageType::KeyUp)
                FUZZ_CHECK(e.message.key > 0 && e.message.key < 256, std::to_string(e.message.key));
            else
                FUZZ_CHECK(e.message.type == MessageType::Mouse, "only mouse and key messages");
            if (e.message.type == MessageType::Mouse && e.message.mouse == MouseMessage::Wheel)
                FUZZ_CHECK(e.message.wheelDelta != 0 && e.message.wheelDelta % 120 == 0 &&
                               std::abs(e.message.wheelDelta) <= 100 * 120,
                           std::to_string(e.message.wheelDelta));
            break;
        }
    }

    // Played back in steps, every event comes out once and in order (waits with no condition to test
    // hold at once and are passed over).
    const size_t waits =
        static_cast<size_t>(std::count_if(events.begin(), events.end(), [](const ReplayEvent& e) {
            return e.action == ReplayEvent::Action::Wait;
        }));
    ReplayPlayer player(events);
    std::vector<ReplayEvent> due;
    for (double now = 0.0; !player.Finished() && now <= last + 20.0; now += std::max(20.0, last / 64))
        player.TakeDue(now, due);
    player.TakeDue(last, due);
    FUZZ_CHECK(player.Finished() && due.size() + waits == events.size(), std::to_string(due.size()));
    return 0;
}

} // namespace banneret::fuzz::replay
