#include "platform/SingleInstanceGuard.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace banneret {

namespace {

// How long a sender may take to deliver its 8 bytes and close its side.
constexpr int kServeTimeoutMs = 500;
// How long SendControlMessage waits for the connection and the answer.
constexpr int kSendTimeoutMs = 2000;
// Messages beyond this many, not yet taken by the main thread, are refused.
constexpr size_t kMaxQueued = 1024;

void Report(const std::string& text) {
    std::fprintf(stderr, "banneret: %s\n", text.c_str());
}

std::string ErrnoText(int err) {
    return std::strerror(err);
}

std::string JoinPath(const std::string& dir, const char* name) {
    std::string path = dir;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + name;
}

// Opens `dir` (creating it first when `create` is set and it is missing) and checks that it is a
// directory, not a link to one, owned by the effective user, that no other user can reach. Returns the
// directory's descriptor (an O_PATH one; everything inside is reached through it), or -1 with `why`
// (and `missing` set when the directory does not exist).
int OpenInstanceDir(const std::string& dir, bool create, std::string& why, bool* missing = nullptr) {
    if (dir.empty()) {
        why = "no directory given";
        return -1;
    }
    if (create) {
        if (::mkdir(dir.c_str(), 0700) == 0) {
            // The umask may have taken the owner's bits; the directory is ours, so set them again.
            ::chmod(dir.c_str(), 0700);
        } else if (errno != EEXIST) {
            why = "cannot create it: " + ErrnoText(errno);
            return -1;
        }
    }
    const int fd = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (missing)
            *missing = err == ENOENT;
        struct stat st {};
        if (err == ELOOP || (err == ENOTDIR && ::lstat(dir.c_str(), &st) == 0 && S_ISLNK(st.st_mode)))
            why = "a symbolic link";
        else if (err == ENOTDIR)
            why = "not a directory";
        else
            why = ErrnoText(err);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = ErrnoText(errno);
    } else if (!S_ISDIR(st.st_mode)) {
        why = "not a directory";
    } else if (st.st_uid != ::geteuid()) {
        why = "owned by another user";
    } else if ((st.st_mode & 077) != 0) {
        char mode[16];
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
        why = std::string("other users can reach it (mode ") + mode + ")";
    } else {
        return fd;
    }
    ::close(fd);
    return -1;
}

// The socket's address. A path too long for sockaddr_un is reached through the open directory
// descriptor instead ("/proc/self/fd/N/...", always short).
bool MakeAddress(const std::string& dir, int dirFd, sockaddr_un& addr, std::string& why) {
    std::string path = JoinPath(dir, SingleInstanceGuard::kSocketFileName);
    if (path.size() >= sizeof addr.sun_path)
        path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + SingleInstanceGuard::kSocketFileName;
    addr = {};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        why = "socket path too long: " + path;
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred)
        return false;
    return cred.uid == ::geteuid();
}

// The name of the fallback lock of an instance directory: an abstract Unix socket (no file, gone with
// the process that bound it) named after the user and the directory's path.
sockaddr_un FallbackAddress(const std::string& dir, socklen_t& length) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (unsigned char ch : dir)
        hash = (hash ^ ch) * 1099511628211ull;
    char name[80];
    const int n = std::snprintf(name, sizeof name, "banneret-%u-%016llx", static_cast<unsigned>(::geteuid()),
                                static_cast<unsigned long long>(hash));
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path + 1, name, static_cast<size_t>(n)); // sun_path[0] stays 0: abstract
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
    return addr;
}

} // namespace

std::string DefaultInstanceDir() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        return JoinPath(runtime, "banneret");
    return "/tmp/banneret-" + std::to_string(::geteuid());
}

SingleInstanceGuard::SingleInstanceGuard(std::string dirIn) : dir(std::move(dirIn)) {
    std::string why;
    dirFd = OpenInstanceDir(dir, true, why);
    if (dirFd < 0) {
        UseFallbackLock("instance directory " + dir + " not used (" + why + ")");
        return;
    }
    const std::string lockPath = JoinPath(dir, kLockFileName);
    const int fd = ::openat(dirFd, kLockFileName, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        const std::string text = "cannot open " + lockPath + " (" + ErrnoText(errno) + ")";
        ::close(dirFd);
        dirFd = -1;
        UseFallbackLock(text);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        lockFd = fd;
    } else if (errno == EWOULDBLOCK) {
        ::close(fd); // another copy holds it
    } else {
        const std::string text = "cannot lock " + lockPath + " (" + ErrnoText(errno) + ")";
        ::close(fd);
        ::close(dirFd);
        dirFd = -1;
        UseFallbackLock(text);
        return;
    }
}

void SingleInstanceGuard::UseFallbackLock(const std::string& problem) {
    // One socket name per user and directory: binding it is taking the lock, and a copy that holds
    // it listens, so that another copy can tell (by the peer's user) that it is a copy of ours.
    socklen_t length = 0;
    const sockaddr_un addr = FallbackAddress(dir, length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    std::string outcome;
    if (fd < 0) {
        outcome =
            "no fallback lock either (" + ErrnoText(errno) + "): running without the single-instance check";
    } else if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), length) == 0 && ::listen(fd, 4) == 0) {
        fallbackFd = fd;
        outcome = "a second copy is refused through a fallback lock; no control messages";
    } else if (errno == EADDRINUSE) {
        ::close(fd);
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&addr), length) == 0 &&
            PeerIsSameUser(probe)) {
            otherCopy = true;
            outcome = "another copy of the game holds the fallback lock";
        } else {
            outcome = "the fallback lock is held by another user: running without the single-instance check";
        }
        if (probe >= 0)
            ::close(probe);
    } else {
        outcome =
            "no fallback lock either (" + ErrnoText(errno) + "): running without the single-instance check";
        ::close(fd);
    }
    Report(problem + "; " + outcome);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    if (listener.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(stopFd, &one, sizeof one);
        listener.join();
    }
    if (listenFd >= 0) {
        ::close(listenFd);
        // Still under the lock: a copy that starts later binds a fresh socket only after taking it.
        ::unlinkat(dirFd, kSocketFileName, 0);
    }
    if (stopFd >= 0)
        ::close(stopFd);
    if (lockFd >= 0) {
        ::flock(lockFd, LOCK_UN);
        ::close(lockFd);
    }
    if (dirFd >= 0)
        ::close(dirFd);
    if (fallbackFd >= 0)
        ::close(fallbackFd);
    // The lock file stays: removing it could let two copies lock two different files.
}

bool SingleInstanceGuard::CheckFirstInstance() {
    if (dirFd < 0)
        return !otherCopy; // said when the guard was made; that copy cannot be asked to come forward
    if (lockFd >= 0) {
        if (listenFd < 0)
            StartListening();
        return true;
    }
    std::string why;
    if (Failed(SendControlMessage(dir, {ControlKind::Front, 1}, &why)))
        Report("the running copy did not answer: " + why);
    return false;
}

std::vector<ControlMessage> SingleInstanceGuard::TakeMessages() {
    std::vector<ControlMessage> taken;
    std::lock_guard lock(queueLock);
    taken.swap(queue);
    return taken;
}

void SingleInstanceGuard::SetWakeCallback(std::function<void()> callback) {
    std::lock_guard lock(callbackLock);
    wakeCallback = std::move(callback);
}

void SingleInstanceGuard::StartListening() {
    std::string why;
    sockaddr_un addr{};
    if (!MakeAddress(dir, dirFd, addr, why)) {
        Report(why + "; control messages are not received");
        return;
    }
    // We hold the lock, so a socket file left here belongs to a copy that has ended.
    ::unlinkat(dirFd, kSocketFileName, 0);

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Report("cannot create the control socket (" + ErrnoText(errno) + ")");
        return;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        Report(std::string("cannot listen on ") + addr.sun_path + " (" + ErrnoText(errno) + ")");
        ::close(fd);
        return;
    }
    const int efd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (efd < 0) {
        Report("cannot create the listener's stop event (" + ErrnoText(errno) + ")");
        ::close(fd);
        ::unlinkat(dirFd, kSocketFileName, 0);
        return;
    }
    listenFd = fd;
    stopFd = efd;
    try {
        listener = std::thread(&SingleInstanceGuard::ListenLoop, this);
    } catch (const std::exception& e) {
        Report(std::string("cannot start the control listener (") + e.what() + ")");
        ::close(listenFd);
        ::close(stopFd);
        ::unlinkat(dirFd, kSocketFileName, 0);
        listenFd = -1;
        stopFd = -1;
    }
}

void SingleInstanceGuard::ListenLoop() {
    for (;;) {
        pollfd fds[2] = {{stopFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            Report("control listener stopped (" + ErrnoText(errno) + ")");
            return;
        }
        if (fds[0].revents != 0)
            return;
        if (fds[1].revents & POLLIN) {
            const int conn = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (conn >= 0) {
                ServeConnection(conn);
                ::close(conn);
            } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of resources: the pending connection stays readable, so back off instead of
                // spinning (still waking at once for the stop event).
                pollfd stop = {stopFd, POLLIN, 0};
                ::poll(&stop, 1, 100);
            }
        } else if (fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) {
            Report("control listener stopped (socket error)");
            return;
        }
    }
}

void SingleInstanceGuard::ServeConnection(int fd) {
    if (!PeerIsSameUser(fd))
        return;

    // Exactly 8 bytes followed by the end of the sender's data; one more byte is already too many.
    uint8_t bytes[kControlMessageSize + 1];
    size_t got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kServeTimeoutMs);
    for (;;) {
        const ssize_t n = ::recv(fd, bytes + got, sizeof bytes - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
            if (got > kControlMessageSize)
                return;
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return;
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR)
            return;
        if (fds[1].revents != 0)
            return; // shutting down
    }

    ControlMessage message;
    if (!DecodeControlMessage(std::span<const uint8_t>(bytes, got), message))
        return;
    // The answer goes first, and a message is queued only when it reached the sender: a sender that
    // gave up waiting (and reported that the game did not answer) must not see its change applied
    // later. This thread is the only one that adds to the queue, so the room seen here stays.
    bool room = false;
    {
        std::lock_guard lock(queueLock);
        room = queue.size() < kMaxQueued;
    }
    const uint8_t answer = (ValidateControlMessage(message) && room) ? 1 : 0;
    pollfd peer = {fd, POLLRDHUP, 0};
    if (::poll(&peer, 1, 0) == 1 && (peer.revents & (POLLHUP | POLLERR)) != 0)
        return; // the sender has closed its end: nobody hears the answer
    if (::send(fd, &answer, 1, MSG_NOSIGNAL) != 1 || answer != 1)
        return;
    Queue(message);
}

bool SingleInstanceGuard::Queue(const ControlMessage& message) {
    {
        std::lock_guard lock(queueLock);
        if (queue.size() >= kMaxQueued)
            return false;
        queue.push_back(message);
    }
    std::lock_guard lock(callbackLock);
    if (wakeCallback) {
        try {
            wakeCallback();
        } catch (...) {
            // The message is queued either way; the main loop will see it on its next pass.
        }
    }
    return true;
}

Result SendControlMessage(const std::string& dir, ControlMessage message, std::string* error) {
    auto fail = [error](Result code, std::string why) {
        if (error)
            *error = std::move(why);
        return code;
    };
    if (!ValidateControlMessage(message))
        return fail(E_INVALIDARG, "invalid value");
    struct Closer {
        int fd;
        ~Closer() {
            if (fd >= 0)
                ::close(fd);
        }
    };
    std::string why;
    bool missing = false;
    const Closer dirFd{OpenInstanceDir(dir, false, why, &missing)};
    if (dirFd.fd < 0) {
        if (missing)
            return fail(E_FAIL, "no running game (" + dir + " does not exist)");
        return fail(E_FAIL, "instance directory " + dir + " not used: " + why);
    }
    sockaddr_un addr{};
    if (!MakeAddress(dir, dirFd.fd, addr, why))
        return fail(E_FAIL, why);

    const Closer socket{::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    const int fd = socket.fd;
    if (fd < 0)
        return fail(E_FAIL, "cannot create a socket: " + ErrnoText(errno));

    // The send timeout also bounds connect() on a Unix socket whose backlog is full.
    const timeval timeout{kSendTimeoutMs / 1000, (kSendTimeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);

    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        if (err == ENOENT || err == ECONNREFUSED)
            return fail(E_FAIL, "no running game in " + dir);
        return fail(E_FAIL, "cannot connect: " + ErrnoText(err));
    }
    if (!PeerIsSameUser(fd))
        return fail(E_FAIL, "the socket belongs to another user");

    const auto bytes = EncodeControlMessage(message);
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(E_FAIL, "cannot send: " + ErrnoText(errno));
        }
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);

    uint8_t answer = 0;
    ssize_t n;
    do {
        n = ::recv(fd, &answer, 1, 0);
    } while (n < 0 && errno == EINTR);
    if (n != 1)
        return fail(E_FAIL, "no answer from the running game");
    if (answer != 1)
        return fail(E_INVALIDARG, "the running game refused the message");
    return S_OK;
}

} // namespace banneret
