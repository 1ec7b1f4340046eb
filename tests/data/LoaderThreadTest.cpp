#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "data/LoaderThread.h"

namespace banneret {
namespace {

using namespace std::chrono_literals;

// Records what it processes; a request named "block" waits until the test opens the gate.
class RecordingLoader final : public LoaderThread<std::string> {
public:
    ~RecordingLoader() override { Stop(); }

    std::vector<std::string> Done() {
        std::lock_guard lock(mutex);
        return done;
    }
    bool WaitFor(size_t count) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 5s, [&] { return done.size() >= count; });
    }
    bool WaitUntilBlocked() { return blockedSignal.wait_for(5s) == std::future_status::ready; }
    void Open() { gate.set_value(); }
    int niceInWorker = 0;

protected:
    bool Process(const std::string& request) override {
        if (request == "block") {
            blocked.set_value();
            gate.get_future().wait();
        }
        errno = 0;
        niceInWorker = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        std::lock_guard lock(mutex);
        done.push_back(request);
        changed.notify_all();
        return request != "fail";
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> done;
    std::promise<void> blocked;
    std::future<void> blockedSignal = blocked.get_future();
    std::promise<void> gate;
};

TEST(LoaderThread, FirstInFirstOutAndOneWakeDrainsTheQueue) {
    RecordingLoader loader;
    EXPECT_FALSE(loader.WorkerStarted()); // no thread until there is work
    loader.Request("block");
    ASSERT_TRUE(loader.WaitUntilBlocked());
    // Requests made while the worker is busy, one of them failing, are all served in order.
    for (const char* name : {"a", "fail", "b", "a"})
        loader.Request(name);
    EXPECT_EQ(loader.QueuedCount(), 4u);
    loader.Open();
    ASSERT_TRUE(loader.WaitFor(5));
    EXPECT_EQ(loader.Done(), (std::vector<std::string>{"block", "a", "fail", "b", "a"}));
    // A request made while the worker sleeps wakes it.
    loader.Request("c");
    ASSERT_TRUE(loader.WaitFor(6));
    EXPECT_EQ(loader.Done().back(), "c");
    // The worker runs below the priority of the thread that made it.
    errno = 0;
    int mine = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    EXPECT_GT(loader.niceInWorker, mine);
}

TEST(LoaderThread, DestructionWaitsForTheLoadAndDropsTheQueue) {
    auto loader = std::make_unique<RecordingLoader>();
    RecordingLoader* raw = loader.get();
    raw->Request("block");
    ASSERT_TRUE(raw->WaitUntilBlocked());
    raw->Request("queued1");
    raw->Request("queued2");
    // Destroy on another thread: it must not finish while the load runs.
    std::vector<std::string> seen;
    auto destroyed = std::async(std::launch::async, [&] {
        raw->Stop(); // what the destructor does first; the object stays readable for the check
        seen = raw->Done();
        loader.reset();
    });
    EXPECT_EQ(destroyed.wait_for(100ms), std::future_status::timeout);
    raw->Open();
    ASSERT_EQ(destroyed.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(seen, (std::vector<std::string>{"block"}));
}

TEST(LoaderThread, RequestsAfterStopAreIgnored) {
    RecordingLoader loader;
    loader.Stop();
    loader.Request("late");
    EXPECT_EQ(loader.QueuedCount(), 0u);
    EXPECT_FALSE(loader.WorkerStarted());
}

} // namespace
} // namespace banneret
