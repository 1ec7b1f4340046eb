#pragma once
// A worker thread with a first-in, first-out queue of requests. The worker sleeps until a request
// arrives, then works through the whole queue, including requests added meanwhile; Process runs with
// no lock held. The thread starts with the first request, so it never sees a half-built object.
//
// A class that overrides Process must call Stop() first thing in its destructor: the worker may be
// inside Process, and the derived part must outlive it.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace banneret {

enum class LoaderPriority { BelowNormal, Normal };

// Lowers the calling thread's scheduling priority one step below the process's (no effect for Normal).
void SetCurrentThreadPriority(LoaderPriority priority);

template <class Item> class LoaderThread {
public:
    explicit LoaderThread(LoaderPriority priority = LoaderPriority::BelowNormal) : priority(priority) {}
    virtual ~LoaderThread() {
        Stop();
        std::lock_guard lock(queueLock);
        queue.clear(); // requests still queued are dropped
    }
    LoaderThread(const LoaderThread&) = delete;
    LoaderThread& operator=(const LoaderThread&) = delete;

    // Appends a request and wakes the worker. Nothing is checked: Process skips what is loaded.
    // Ignored once stopping.
    void Request(Item request) {
        {
            std::lock_guard lock(queueLock);
            if (stopping)
                return;
            queue.push_back(std::move(request));
            if (!thread.joinable())
                thread = std::thread([this] { Run(); });
            signalled = true;
        }
        wake.notify_one();
    }

    // Ends the worker: a load in progress finishes, then the thread ends. Safe to call twice.
    void Stop() {
        std::thread worker;
        {
            std::lock_guard lock(queueLock);
            stopping = true;
            signalled = true;
            worker = std::move(thread);
        }
        wake.notify_one();
        if (worker.joinable())
            worker.join();
    }

    size_t QueuedCount() const {
        std::lock_guard lock(queueLock);
        return queue.size();
    }
    bool WorkerStarted() const {
        std::lock_guard lock(queueLock);
        return thread.joinable();
    }

protected:
    // Loads one item and stores it; false when nothing was stored.
    virtual bool Process(const Item& request) = 0;

private:
    void Run() {
        SetCurrentThreadPriority(priority);
        std::unique_lock lock(queueLock);
        for (;;) {
            wake.wait(lock, [this] { return signalled; });
            signalled = false;
            // One wake drains the queue.
            while (!stopping && !queue.empty()) {
                Item next = std::move(queue.front());
                queue.pop_front();
                lock.unlock();
                Process(next);
                lock.lock();
            }
            if (stopping)
                return;
        }
    }

    LoaderPriority priority;
    mutable std::mutex queueLock; // held only to push or pop one request
    std::condition_variable wake;
    bool signalled = false;
    bool stopping = false;
    std::deque<Item> queue;
    std::thread thread;
};

} // namespace banneret
