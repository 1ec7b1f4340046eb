/*
 * Tests the single-instance guard. The first game copy takes a lock in a private directory and
 * listens on a Unix socket there, while a later copy fails CheckFirstInstance and sends the first
 * a Front message instead. The socket also carries eight-byte control messages from
 * SendControlMessage and the banneret-ctl tool, each answered with one byte. The listener
 * validates them and queues accepted ones for TakeMessages. Helpers here connect to the socket
 * directly, poll for queued messages and spawn the tool. Other cases cover stale sockets, senders
 * that leave early, and directories too open to use, where the guard falls back to a lock without
 * the channel.
 */
#include "platform/SingleInstanceGuard.h"

#include "TestPaths.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>

// The test process's environment, passed to posix_spawn so banneret-ctl inherits the same
// variables.
extern char** environ;

namespace banneret {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Collects messages until `count` arrived or a generous deadline passed (the deadline only keeps a
// broken build from hanging; nothing here measures speed).
std::vector<ControlMessage> WaitForMessages(SingleInstanceGuard& guard, size_t count) {
    std::vector<ControlMessage> all;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (all.size() < count && std::chrono::steady_clock::now() < deadline) {
        for (const ControlMessage& m : guard.TakeMessages())
            all.push_back(m);
        // Sleeps only while more messages are expected, so a complete batch returns at once.
        if (all.size() < count)
            std::this_thread::sleep_for(5ms);
    }
    return all;
}

// Polls until the counter reaches atLeast or ten seconds pass, and reports whether it got there.
bool WaitFor(const std::atomic<int>& counter, int atLeast) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (counter.load() < atLeast && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    return counter.load() >= atLeast;
}

// The guard's socket address, reached through an open descriptor of the directory so that the long
// scratch paths fit into sockaddr_un.
class SocketAddress {
public:
    // O_PATH opens the directory only as a handle, and /proc/self/fd/N names it, so the socket
    // path has a short fixed prefix however deep the scratch directory lies. The copy includes the
    // terminating zero.
    explicit SocketAddress(const std::string& dir)
        : dirFd(::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {
        const std::string path =
            "/proc/self/fd/" + std::to_string(dirFd) + "/" + SingleInstanceGuard::kSocketFileName;
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    }
    // The descriptor must stay open as long as the address is used, because the path resolves
    // through it.
    ~SocketAddress() { ::close(dirFd); }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&addr); }
    // The full structure size is passed, and the zero-terminated path inside marks where the name
    // ends.
    socklen_t Size() const { return sizeof addr; }

private:
    int dirFd;
    sockaddr_un addr{};
};

// Connects to the guard's socket and writes `bytes` as they are, closing the writing side when
// `finish` is set. Returns the game's answer byte, or -1 when the connection ended without one.
int SendRaw(const std::string& dir, const std::vector<uint8_t>& bytes, bool finish = true) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -2;
    // The ten-second receive timeout keeps an unanswered sender from blocking the test forever; a
    // timed-out recv also counts as no answer.
    const timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const SocketAddress addr(dir);
    // -2 marks a failure to create the socket, connect or send, as distinct from -1 for a
    // connection that ended without an answer.
    int result = -2;
    if (::connect(fd, addr.Get(), addr.Size()) == 0 &&
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size())) {
        // Closing the writing side marks the message as finished; the cases that skip this step
        // expect no answer.
        if (finish)
            ::shutdown(fd, SHUT_WR);
        uint8_t answer = 0;
        result = ::recv(fd, &answer, 1, 0) == 1 ? answer : -1;
    }
    ::close(fd);
    return result;
}

// Encodes a message into the vector form that SendRaw takes.
std::vector<uint8_t> Bytes(ControlMessage message) {
    const auto a = EncodeControlMessage(message);
    return {a.begin(), a.end()};
}

class SingleInstanceGuardTest : public ::testing::Test {
protected:
    // The inst subdirectory does not exist yet, so the guard has to create it itself.
    std::string Dir() const { return (scratch / "inst").string(); }
    fs::path SocketPath() const { return scratch / "inst" / SingleInstanceGuard::kSocketFileName; }

    test::ScratchDir scratch;
};

TEST_F(SingleInstanceGuardTest, SecondGuardAsksTheFirstToComeForward) {
    SingleInstanceGuard first(Dir());
    std::atomic<int> wakeups{0};
    // The counter is atomic and waited on with WaitFor, because the wake-up is not tied to any
    // call the test makes.
    first.SetWakeCallback([&wakeups] { ++wakeups; });
    ASSERT_TRUE(first.CheckFirstInstance());
    EXPECT_TRUE(first.HoldsLock());
    EXPECT_TRUE(first.IsListening());

    struct stat st {};
    ASSERT_EQ(::lstat(Dir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the guard creates a private directory";
    EXPECT_TRUE(fs::is_socket(SocketPath()));

    {
        // In this scope the second guard finds the lock taken and does not listen. Its attempt
        // reaches the first guard as a queued Front 1 followed by a wake-up.
        SingleInstanceGuard second(Dir());
        EXPECT_TRUE(second.DirUsable());
        EXPECT_FALSE(second.HoldsLock());
        EXPECT_FALSE(second.CheckFirstInstance());
        EXPECT_FALSE(second.IsListening());
        EXPECT_TRUE(second.TakeMessages().empty());
    }

    const auto messages = WaitForMessages(first, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (ControlMessage{ControlKind::Front, 1}));
    EXPECT_TRUE(WaitFor(wakeups, 1));
    EXPECT_TRUE(first.TakeMessages().empty()) << "taken messages are gone";
    // The second guard's end must not have disturbed the first one's channel.
    EXPECT_EQ(SendControlMessage(Dir(), {ControlKind::Skin, 4}), S_OK);
    EXPECT_EQ(WaitForMessages(first, 1), (std::vector<ControlMessage>{{ControlKind::Skin, 4}}));
}

TEST_F(SingleInstanceGuardTest, LockAndSocketAreReleasedAndStaleSocketsReplaced) {
    {
        SingleInstanceGuard first(Dir());
        ASSERT_TRUE(first.CheckFirstInstance());
    }
    EXPECT_FALSE(fs::exists(SocketPath())) << "the socket is removed with its guard";
    EXPECT_EQ(SendControlMessage(Dir(), {ControlKind::Front, 1}), E_FAIL) << "nobody listens";

    // A copy that crashed leaves its socket file behind: it refuses connections.
    {
        // Binding without listening leaves a socket file that refuses connections, just like one
        // left by a crashed copy.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const SocketAddress addr(Dir());
        ASSERT_EQ(::bind(fd, addr.Get(), addr.Size()), 0);
        ::close(fd);
    }
    ASSERT_TRUE(fs::is_socket(SocketPath()));
    EXPECT_EQ(SendControlMessage(Dir(), {ControlKind::Front, 1}), E_FAIL);

    // The new guard must notice that nobody answers on the old file and replace it rather than
    // give up.
    SingleInstanceGuard again(Dir());
    ASSERT_TRUE(again.CheckFirstInstance()) << "the next copy is first again";
    ASSERT_TRUE(again.IsListening());
    EXPECT_EQ(SendControlMessage(Dir(), {ControlKind::BgmVolume, -300}), S_OK);
    EXPECT_EQ(WaitForMessages(again, 1), (std::vector<ControlMessage>{{ControlKind::BgmVolume, -300}}));
}

TEST_F(SingleInstanceGuardTest, ChannelQueuesOnlyWholeValidMessages) {
    SingleInstanceGuard guard(Dir());
    ASSERT_TRUE(guard.CheckFirstInstance());
    const auto bits = FloatToControlBits;

    // Refused by the game: answered 0, nothing queued.
    EXPECT_EQ(SendRaw(Dir(), Bytes({ControlKind::Scale, bits(0.0f)})), 0);
    EXPECT_EQ(SendRaw(Dir(), Bytes({ControlKind::Adjust, bits(std::numeric_limits<float>::quiet_NaN())})), 0);
    // Wrong lengths and a sender that never finishes: dropped without an answer.
    EXPECT_EQ(SendRaw(Dir(), {}), -1);
    // Seven bytes and nine bytes are both dropped, because only exactly eight bytes before the end
    // form a message.
    EXPECT_EQ(SendRaw(Dir(), {3, 0, 0, 0, 0, 0, 0}), -1);
    EXPECT_EQ(SendRaw(Dir(), {1, 0, 0, 0, 1, 0, 0, 0, 0}), -1);
    // Without the end of writing the message is not taken, even though all eight bytes arrived.
    EXPECT_EQ(SendRaw(Dir(), Bytes({ControlKind::Front, 1}), /*finish=*/false), -1);
    EXPECT_TRUE(guard.TakeMessages().empty());

    // Accepted, with the volume clamped on the way in.
    EXPECT_EQ(SendRaw(Dir(), Bytes({ControlKind::SoundVolume, -20000})), 1);
    EXPECT_EQ(SendRaw(Dir(), Bytes({ControlKind::Scale, bits(2.0f)})), 1);
    // Kind 42 is unknown, and validation lets unknown kinds through unchanged.
    EXPECT_EQ(SendRaw(Dir(), Bytes({42, 7})), 1);
    // Messages come out in the order they were accepted, with the clamped -10000 in place of the
    // -20000 that was sent.
    EXPECT_EQ(WaitForMessages(guard, 3),
              (std::vector<ControlMessage>{
                  {ControlKind::SoundVolume, -10000}, {ControlKind::Scale, bits(2.0f)}, {42, 7}}));

    // The sending side checks before it connects.
    std::string why;
    EXPECT_EQ(SendControlMessage(Dir(), {ControlKind::Scale, bits(-1.0f)}, &why), E_INVALIDARG);
    EXPECT_FALSE(why.empty());
}

// A sender that gave up before its turn came (it reports "no answer") must not see the change
// applied afterwards: a silent sender keeps the listener busy, and meanwhile another one sends a
// whole message and leaves.
TEST_F(SingleInstanceGuardTest, AMessageWhoseSenderLeftBeforeTheAnswerIsDropped) {
    SingleInstanceGuard guard(Dir());
    ASSERT_TRUE(guard.CheckFirstInstance());
    const SocketAddress addr(Dir());
    // silent connects and sends nothing, which keeps the listener waiting on it while gone
    // connects behind it.
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(silent, addr.Get(), addr.Size()), 0);
    const int gone = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(gone, addr.Get(), addr.Size()), 0);
    const auto bytes = Bytes({ControlKind::Skin, 2});
    // gone sends a whole message, ends and closes before any answer could come. Closing silent
    // afterwards lets the listener reach gone only after its sender has left, so that message must
    // be dropped.
    ASSERT_EQ(::send(gone, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    ::shutdown(gone, SHUT_WR);
    ::close(gone);
    ::close(silent);

    // The next sender is served after both: only its message arrives.
    EXPECT_EQ(SendRaw(Dir(), Bytes({ControlKind::Skin, 1})), 1);
    EXPECT_EQ(WaitForMessages(guard, 1), (std::vector<ControlMessage>{{ControlKind::Skin, 1}}));
    // A short pause gives any late message from gone a chance to show up before the queue is
    // checked again.
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(guard.TakeMessages().empty());
}

TEST_F(SingleInstanceGuardTest, UnsafeDirectoriesAreNotUsed) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Each case builds the path in a way the guard must refuse: permission bits for group or
    // others, something that is not a directory, or a symbolic link even when it points to a
    // private directory.
    std::vector<Case> cases = {
        {"mode 0777",
         [](const fs::path& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0777);
         }},
        {"mode 0750",
         [](const fs::path& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0750);
         }},
        {"mode 0701",
         [](const fs::path& p) {
             fs::create_directory(p);
             ::chmod(p.c_str(), 0701);
         }},
        {"regular file", [](const fs::path& p) { std::ofstream(p) << "x"; }},
        {"link to a private directory",
         [this](const fs::path& p) {
             const fs::path target = scratch / "target";
             fs::create_directory(target);
             ::chmod(target.c_str(), 0700);
             fs::create_directory_symlink(target, p);
         }},
    };
    if (::geteuid() == 0) {
        // Only root can make a directory that belongs to somebody else.
        cases.push_back({"owned by another user", [](const fs::path& p) {
                             fs::create_directory(p);
                             ::chmod(p.c_str(), 0700);
                             ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
                         }});
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own path inside the scratch directory, named after the case.
        const fs::path dir = scratch / c.name;
        c.make(dir);

        ::testing::internal::CaptureStderr();
        // stderr is captured around construction and the check so the test can confirm that the
        // guard names the refused path.
        SingleInstanceGuard guard(dir.string());
        const bool first = guard.CheckFirstInstance();
        const std::string said = ::testing::internal::GetCapturedStderr();

        EXPECT_FALSE(guard.DirUsable());
        EXPECT_TRUE(first) << "the game still runs, without the channel";
        EXPECT_FALSE(guard.HoldsLock());
        EXPECT_FALSE(guard.IsListening());
        EXPECT_NE(said.find(dir.string()), std::string::npos) << said;
        // The guard writes nothing into a refused directory.
        EXPECT_FALSE(fs::exists(dir / SingleInstanceGuard::kSocketFileName));
        EXPECT_FALSE(fs::exists(dir / SingleInstanceGuard::kLockFileName));
        // With no listener there, sending fails.
        EXPECT_EQ(SendControlMessage(dir.string(), {ControlKind::Front, 1}), E_FAIL);

        // A second copy is still refused, through the fallback lock, and said so once; once the
        // first has gone, a copy runs again.
        EXPECT_TRUE(guard.HoldsFallbackLock());
        ::testing::internal::CaptureStderr();
        {
            // second lives in its own scope, so its one line of output is captured and the guard
            // is gone before the next case starts.
            SingleInstanceGuard second(dir.string());
            EXPECT_FALSE(second.CheckFirstInstance());
            EXPECT_FALSE(second.HoldsFallbackLock());
        }
        const std::string secondSaid = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(secondSaid.begin(), secondSaid.end(), '\n'), 1) << secondSaid;
        EXPECT_NE(secondSaid.find("another copy"), std::string::npos) << secondSaid;
    }
    // Every guard from the loop has gone out of scope, so a new copy in one of those refused
    // directories is first again, still through the fallback lock.
    const fs::path again = scratch / "mode 0777";
    ::testing::internal::CaptureStderr();
    SingleInstanceGuard third(again.string());
    EXPECT_TRUE(third.CheckFirstInstance());
    EXPECT_TRUE(third.HoldsFallbackLock());
    ::testing::internal::GetCapturedStderr();
}

// Runs the built banneret-ctl with `args`; returns its exit code, or -1 when it did not exit normally.
int RunCtl(const std::vector<std::string>& args) {
    // BANNERET_BINARY_DIR points to the built tool; without it the current directory is tried.
    const char* binDir = std::getenv("BANNERET_BINARY_DIR");
    const std::string exe = std::string(binDir ? binDir : ".") + "/banneret-ctl";
    if (!fs::exists(exe)) {
        ADD_FAILURE() << exe << " is missing: build the banneret-ctl target";
        return -1;
    }
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    // argv points into the strings held by all, so all must outlive the spawn. The list ends with
    // a null pointer, as exec requires.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both output streams go to /dev/null so the tool's messages do not mix into the test output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return -1;

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Polls without blocking so that a hung tool can be killed and reaped after 60 seconds instead
    // of stalling the test run.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ADD_FAILURE() << "banneret-ctl did not finish";
            return -1;
        }
        std::this_thread::sleep_for(5ms);
    }
    // A normal exit gives its exit code, and death by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(SingleInstanceGuardTest, OutsideToolDeliversSettings) {
    SingleInstanceGuard guard(Dir());
    ASSERT_TRUE(guard.CheckFirstInstance());
    const std::vector<std::string> opt{"--instance-dir", Dir()};
    // Puts the --instance-dir option ahead of the command words.
    auto with = [&opt](std::vector<std::string> words) {
        std::vector<std::string> all = opt;
        all.insert(all.end(), words.begin(), words.end());
        return all;
    };

    // Each command sends one kind: zoom sends Scale, bgm BgmVolume, sound SoundVolume, skin Skin
    // and adjust Adjust, and front sends Front with value 1. zoom and adjust send their number as
    // float bits.
    EXPECT_EQ(RunCtl(with({"zoom", "2"})), 0);
    EXPECT_EQ(RunCtl(with({"bgm", "-500"})), 0);
    EXPECT_EQ(RunCtl(with({"sound", "0"})), 0);
    EXPECT_EQ(RunCtl(with({"skin", "3"})), 0);
    EXPECT_EQ(RunCtl(with({"adjust", "-0.5"})), 0);
    // The option is also accepted in the --instance-dir=DIR form.
    EXPECT_EQ(RunCtl({"--instance-dir=" + Dir(), "front"}), 0);
    EXPECT_EQ(WaitForMessages(guard, 6), (std::vector<ControlMessage>{
                                             {ControlKind::Scale, FloatToControlBits(2.0f)},
                                             {ControlKind::BgmVolume, -500},
                                             {ControlKind::SoundVolume, 0},
                                             {ControlKind::Skin, 3},
                                             {ControlKind::Adjust, FloatToControlBits(-0.5f)},
                                             {ControlKind::Front, 1},
                                         }));

    // Bad arguments: exit 2, nothing sent.
    for (const auto& words : std::vector<std::vector<std::string>>{{"bgm", "abc"},
                                                                   {"bgm", "12x"},
                                                                   {"bgm"},
                                                                   {"bgm", "-20000"},
                                                                   {"sound", "1"},
                                                                   {"skin", "2.5"},
                                                                   {"skin", "-1"},
                                                                   {"skin", "100"},
                                                                   {"zoom", "0"},
                                                                   {"zoom", "-1"},
                                                                   {"zoom", "nan"},
                                                                   {"adjust", "inf"},
                                                                   {"front", "1"},
                                                                   {"skin", "99999999999"},
                                                                   {"volume", "3"},
                                                                   {},
                                                                   {"--bogus", "front"}}) {
        // The guard clamps out-of-range values, but the tool refuses them, for example bgm -20000,
        // sound 1, skin 100 or a skin too large for an int. It also refuses non-numbers, partial
        // numbers, missing or extra words, unknown commands and unknown options.
        std::string joined;
        for (const auto& w : words)
            joined += w + " ";
        EXPECT_EQ(RunCtl(with(words)), 2) << joined;
    }
    // An option with no directory after it is a usage error too, while --help succeeds without
    // sending anything.
    EXPECT_EQ(RunCtl({"--instance-dir"}), 2);
    EXPECT_EQ(RunCtl({"--help"}), 0);
    // Neither the refused runs nor --help may have queued a message.
    EXPECT_TRUE(guard.TakeMessages().empty());

    // No game running in that directory: exit 1.
    const fs::path empty = scratch / "empty";
    // A private, empty directory is usable but has no game listening, which the tool reports with
    // exit 1 rather than the 2 used for bad arguments.
    fs::create_directory(empty);
    ::chmod(empty.c_str(), 0700);
    EXPECT_EQ(RunCtl({"--instance-dir", empty.string(), "front"}), 1);
}

} // namespace
} // namespace banneret
