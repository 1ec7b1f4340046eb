#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "TestPaths.h"
#include "core/Paths.h"
#include "core/RefCounted.h"
#include "data/ResourceCache.h"

namespace banneret {
namespace {

using namespace std::chrono_literals;

struct Item final : RefCounted {
    explicit Item(std::string n, std::atomic<int>* alive) : name(std::move(n)), alive(alive) { ++*alive; }
    ~Item() override { --*alive; }
    std::string name;
    std::atomic<int>* alive;
};

// Loads an Item for every key except "missing", remembering which thread loaded it.
struct Fixture {
    std::atomic<int> alive{0};
    std::atomic<int> loads{0};
    std::thread::id lastThread;
    std::mutex lock;
    ResourceCache<Ref<Item>> cache{[this](const std::string& key, Ref<Item>& out) {
        ++loads;
        {
            std::lock_guard guard(lock);
            lastThread = std::this_thread::get_id();
        }
        if (key == "missing")
            return false;
        out = MakeRef<Item>(key, &alive);
        return true;
    }};
};

bool WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(ResourceCache, MissLoadsAtOnceAndHitsShareTheObject) {
    Fixture f;
    Ref<Item> first;
    ASSERT_TRUE(f.cache.Get("a", first));
    EXPECT_EQ(f.lastThread, std::this_thread::get_id()); // loaded on the calling thread
    EXPECT_FALSE(f.cache.WorkerStarted());
    EXPECT_EQ(f.cache.Get("a"), first);
    EXPECT_EQ(f.loads, 1);

    // An empty key gives nothing and loads nothing.
    Ref<Item> none;
    EXPECT_FALSE(f.cache.Get("", none));
    EXPECT_FALSE(none);
    // A missing item is tried again every time and leaves the cache as it was.
    EXPECT_FALSE(f.cache.Get("missing", none));
    EXPECT_FALSE(f.cache.Get("missing", none));
    EXPECT_EQ(f.loads, 3);
    EXPECT_EQ(f.cache.Count(), 1u);
    // Keys are exact: another spelling is another item.
    EXPECT_NE(f.cache.Get("A"), first);
}

TEST(ResourceCache, RequestsLoadOnTheWorkerOnce) {
    Fixture f;
    f.cache.Request("missing"); // a failure does not stop the worker
    f.cache.Request("b");
    f.cache.Request("b");
    ASSERT_TRUE(WaitUntil([&] { return f.cache.Contains("b") && f.cache.QueuedCount() == 0; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(f.loads, 2); // the second "b" found it present
    {
        std::lock_guard guard(f.lock);
        EXPECT_NE(f.lastThread, std::this_thread::get_id());
    }
    Ref<Item> b = f.cache.Get("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(f.loads, 2);
}

TEST(ResourceCache, ClearKeepsWhatCallersHold) {
    Fixture f;
    Ref<Item> held = f.cache.Get("a");
    f.cache.Get("b");
    EXPECT_EQ(f.alive, 2);
    f.cache.Clear();
    EXPECT_EQ(f.cache.Count(), 0u);
    EXPECT_EQ(f.alive, 1); // "b" went, "a" lives in the caller's hand
    EXPECT_EQ(held->name, "a");
    Ref<Item> fresh = f.cache.Get("a");
    EXPECT_NE(fresh, held);
    EXPECT_EQ(f.alive, 2);
}

TEST(ResourceCache, TheFirstInsertionWins) {
    // The worker starts loading "k" and is held; meanwhile the main thread misses and loads it
    // itself. When the worker finishes, its copy is dropped.
    std::promise<void> started, release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<int> alive{0};
    const std::thread::id mainThread = std::this_thread::get_id();
    ResourceCache<Ref<Item>> cache([&](const std::string& key, Ref<Item>& out) {
        bool worker = std::this_thread::get_id() != mainThread;
        out = MakeRef<Item>(key + (worker ? "-worker" : "-main"), &alive);
        if (worker) {
            started.set_value();
            go.wait();
        }
        return true;
    });
    cache.Request("k");
    ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
    Ref<Item> mine = cache.Get("k"); // not blocked by the worker's load
    EXPECT_EQ(mine->name, "k-main");
    release.set_value();
    ASSERT_TRUE(WaitUntil([&] { return alive.load() == 1; }));
    EXPECT_EQ(cache.Get("k"), mine);
}

TEST(ResourceCache, DestroyedWhileTheWorkerLoads) {
    std::promise<void> started, release;
    std::shared_future<void> go = release.get_future().share();
    std::atomic<int> loads{0};
    auto cache = std::make_unique<ResourceCache<int>>([&](const std::string&, int& out) {
        if (++loads == 1) {
            started.set_value();
            go.wait();
        }
        out = 1;
        return true;
    });
    cache->Request("first");
    ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
    cache->Request("second");
    cache->Request("third");
    auto destroyed = std::async(std::launch::async, [&] { cache.reset(); });
    EXPECT_EQ(destroyed.wait_for(100ms), std::future_status::timeout); // waits for the load
    release.set_value();
    ASSERT_EQ(destroyed.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(loads, 1); // the queued requests were dropped
}

TEST(ResourceCache, XmlDocuments) {
    test::ScratchDir dir;
    dir.Write("Data/a.xml", "<Root name='x'><Child/></Root>");
    test::ScopedGameRoot scopedRoot(dir.Path().string());
    XmlDocumentCache cache(LoadXmlDocument);
    XmlNode first, second;
    ASSERT_TRUE(cache.Get("Data/a.xml", first));
    EXPECT_EQ(first.GetAttrString("name"), "x");
    ASSERT_TRUE(cache.Get("Data/a.xml", second));
    EXPECT_TRUE(second.IsSameNode(first)); // the same parsed document
    EXPECT_FALSE(cache.Get("Data/none.xml", second));
}

} // namespace
} // namespace banneret
