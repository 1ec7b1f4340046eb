#pragma once
// Makes sure only one copy of the game runs per user, and lets a second copy or the outside settings
// tool send control messages to the copy that runs.
//
// Everything lives in a private instance directory (mode 0700, owned by the user):
// - "Banneret_System.lock": held with an exclusive flock for the guard's lifetime by the first copy;
// - "Banneret_System_Wnd.sock": a Unix stream socket the first copy listens on.
// One connection carries one message: the sender writes the 8 bytes of a ControlMessage and shuts
// down its writing side; the game answers with one byte, 1 when the message is taken, 0 when it
// was refused, and closes. A taken message is queued only once its answer has gone out: a sender
// that gave up waiting before then (and reported no answer) never sees its change applied. Connections from
// other users, with any other length, or too slow, are dropped without an answer.
#include "core/Result.h"
#include "platform/ControlMessage.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace banneret {

// $XDG_RUNTIME_DIR/banneret when that variable holds an absolute path, else /tmp/banneret-<uid>.
std::string DefaultInstanceDir();

class SingleInstanceGuard {
public:
    static constexpr const char* kLockFileName = "Banneret_System.lock";
    static constexpr const char* kSocketFileName = "Banneret_System_Wnd.sock";

    // Prepares the instance directory (created with mode 0700 when missing) and tries to take the
    // lock. A directory that is not a directory of ours, or that other users can reach, is not used
    // (nor one whose lock file cannot be taken): the guard then takes a fallback lock outside the
    // file system, an abstract socket named after the user and the directory, which still refuses a
    // second copy, runs without the channel, and says so once on stderr.
    explicit SingleInstanceGuard(std::string dir = DefaultInstanceDir());
    ~SingleInstanceGuard();

    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True for the first copy: the lock is ours, and from now on control messages are received.
    // Also true when the instance directory could not be used and no copy of ours holds the
    // fallback lock (the game runs without the channel rather than not at all). Otherwise asks the
    // running copy to come to the front (when it has a channel) and returns false.
    bool CheckFirstInstance();

    // The valid messages received since the last call, oldest first.
    std::vector<ControlMessage> TakeMessages();

    // Called on the listener thread after each message was queued, so that the main loop can wake.
    // Once this returns, the previous callback is not running and will not be called again. The
    // callback must not call SetWakeCallback itself.
    void SetWakeCallback(std::function<void()> callback);

    const std::string& Dir() const { return dir; }
    // The instance directory passed the ownership and permission checks.
    bool DirUsable() const { return dirFd >= 0; }
    bool HoldsLock() const { return lockFd >= 0; }
    bool HoldsFallbackLock() const { return fallbackFd >= 0; }
    bool IsListening() const { return listenFd >= 0; }

private:
    void UseFallbackLock(const std::string& problem);
    void StartListening();
    void ListenLoop();
    void ServeConnection(int fd);
    bool Queue(const ControlMessage& message);

    std::string dir;
    int dirFd = -1; // the instance directory, open for as long as it is used
    int lockFd = -1;
    int listenFd = -1;
    int stopFd = -1;        // eventfd that ends the listener thread
    int fallbackFd = -1;    // the abstract socket bound as the lock when the directory is not used
    bool otherCopy = false; // another copy of ours holds the fallback lock
    std::thread listener;

    std::mutex queueLock;
    std::vector<ControlMessage> queue;

    std::mutex callbackLock;
    std::function<void()> wakeCallback;
};

// Sends one message to the copy of the game that runs with instance directory `dir`.
// S_OK: it was delivered and queued. E_INVALIDARG: the message is invalid (checked here first) or
// the game refused it. E_FAIL: no game runs there, the directory is unusable, or delivery failed.
// On failure `error`, when given, receives a short reason.
Result SendControlMessage(const std::string& dir, ControlMessage message, std::string* error = nullptr);

} // namespace banneret
