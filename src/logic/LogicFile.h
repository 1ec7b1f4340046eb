#pragma once
// One parsed logic file ("Logic/<name>.xml"), shared by every unit that uses it, and the cache that
// loads each name once.
#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "logic/LogicNode.h"

namespace banneret {

// The logic version of a file: this program reads 1.0 and older.
struct LogicVersion {
    int32_t major = 0;
    int32_t minor = 0;
    uint16_t build = 0;
    // "major.minor.build", missing parts 0.
    static LogicVersion Parse(const std::string& text);
    bool Readable() const { return major < 1 || (major == 1 && minor <= 0); }
};

struct LogicTrigger {
    uint8_t flag = 0;
    Ref<LogicNode> node;
};
using LogicTriggers = std::array<LogicTrigger, 8>;

class LogicFile final : public RefCounted {
public:
    // Reads a document root: the version check, then the root made into a node. E_INVALIDARG for a
    // newer version (`why` says so); S_OK otherwise, with HasLogic() when the root is a node kind.
    Result LoadRoot(const LogicServices& services, const XmlNode& root, std::string& why);

    const LogicVersion& Version() const { return version; }
    bool HasLogic() const { return hasLogic; }
    const std::vector<Ref<LogicNode>>& Pending() const { return pending; }
    const std::vector<Ref<LogicNode>>& Always() const { return always; }
    const LogicTriggers& Triggers() const { return triggers; }
    const Ref<ScriptHost>& Engine() const { return engine; }

private:
    LogicVersion version;
    std::vector<Ref<LogicNode>> pending;
    std::vector<Ref<LogicNode>> always;
    LogicTriggers triggers;
    Ref<ScriptHost> engine;
    bool hasLogic = false;
};

class LogicCache {
public:
    explicit LogicCache(LogicServices services = {}) : services(services) {}
    void SetServices(const LogicServices& s) { services = s; }
    const LogicServices& Services() const { return services; }

    // "Logic/" + name + ".xml", loaded on first use; null when it cannot be read, is malformed or is
    // of a newer version (said once per name as "path: what is wrong"; a failed name is tried again
    // on the next request).
    Ref<LogicFile> Get(const std::string& name);
    // The path a logic name is read from.
    static std::string PathOf(const std::string& name) { return "Logic/" + name + ".xml"; }
    size_t Size() const { return files.size(); }
    void Clear();

private:
    LogicServices services;
    std::map<std::string, Ref<LogicFile>, std::less<>> files;
    std::set<std::string, std::less<>> reported;
};

} // namespace banneret
