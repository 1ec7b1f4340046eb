#pragma once
// A keyed cache of loaded resources with a background loader. Keys are compared byte by byte, as the
// caller wrote them. A miss loads the item at once on the calling thread; Request loads it ahead on
// the worker. Loading runs under no lock, so two threads may load one key at the same moment: the
// first insertion wins and the other result is dropped.
//
// Values are small handles that share what they refer to (a counted reference, an XmlNode, a region
// holding a counted texture): a caller's copy stays valid after Clear.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "data/LoaderThread.h"
#include "data/XmlNode.h"

namespace banneret {

template <class Value> class ResourceCache final : public LoaderThread<std::string> {
public:
    // Loads the item for `key` into `out`; false when it cannot be loaded. Runs on the worker or on
    // the caller of Get, never under a lock of the cache.
    using Loader = std::function<bool(const std::string& key, Value& out)>;

    explicit ResourceCache(Loader loader, LoaderPriority priority = LoaderPriority::BelowNormal)
        : LoaderThread<std::string>(priority), loader(std::move(loader)) {}
    ~ResourceCache() override { Stop(); }

    // The item for `key`, loaded now when missing. False (and `out` untouched) for an empty key or an
    // item that cannot be loaded; a failed load is not remembered, the next Get tries again.
    bool Get(const std::string& key, Value& out) {
        if (key.empty())
            return false;
        if (Find(key, out))
            return true;
        Process(key);
        return Find(key, out);
    }
    Value Get(const std::string& key) {
        Value v{};
        Get(key, v);
        return v;
    }

    // Empties the cache; items that callers hold live on.
    void Clear() {
        std::map<std::string, Value> gone;
        {
            std::lock_guard lock(cacheLock);
            gone.swap(entries);
        }
    }

    bool Contains(const std::string& key) const {
        std::lock_guard lock(cacheLock);
        return entries.count(key) != 0;
    }
    size_t Count() const {
        std::lock_guard lock(cacheLock);
        return entries.size();
    }
    // Loads run so far, successful or not (tests and measurements).
    int64_t LoadCount() const { return loads.load(); }

protected:
    bool Process(const std::string& key) override {
        if (Contains(key))
            return false;
        Value loaded{};
        ++loads;
        if (!loader(key, loaded))
            return false;
        std::lock_guard lock(cacheLock);
        // When another thread was first, its entry stays and `loaded` is dropped after the unlock.
        entries.try_emplace(key, std::move(loaded));
        return true;
    }

private:
    bool Find(const std::string& key, Value& out) const {
        std::lock_guard lock(cacheLock);
        auto it = entries.find(key);
        if (it == entries.end())
            return false;
        out = it->second;
        return true;
    }

    Loader loader;
    mutable std::mutex cacheLock; // look-up, insertion and clearing only, never a load
    std::map<std::string, Value> entries;
    std::atomic<int64_t> loads{0};
};

// The XML document cache: file path to the root of the parsed document.
using XmlDocumentCache = ResourceCache<XmlNode>;
// The loader of the XML document cache.
bool LoadXmlDocument(const std::string& path, XmlNode& root);

} // namespace banneret
