#pragma once
// The person definitions of "Data/PasonFiles.xml" and the person files it lists. Ids are given from
// 1 in order of first appearance; the definition named "default" supplies what later definitions
// leave out. Lookups by name and the handing out of ids take the registry's lock, because loading
// may run on a loader thread while the main thread reads.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "game/DefinitionReader.h"
#include "game/PasonDef.h"

namespace banneret {

class JobRegistry;
class XmlNode;

class PasonRegistry {
public:
    // Reads the File elements of the list file and loads each person file named by their "path".
    // A missing or malformed list file returns the XML layer's error and loads nothing; a person file
    // that cannot be read is reported on stderr and skipped.
    Result Load(const std::string& path = "Data/PasonFiles.xml");
    // Loads one person file: the root's "main" and "employ" attributes, then its Pason elements.
    Result LoadPersonFile(const std::string& path);
    // The same from a parsed root element.
    void LoadPersons(const XmlNode& root);

    // The id of a name, or -1 when it is not registered.
    int32_t IdOf(std::string_view name) const;
    // The definition of an id (or name); unregistered ones yield the default definition.
    const PasonDef& ById(int32_t id) const;
    const PasonDef& ByName(std::string_view name) const { return ById(IdOf(name)); }
    bool IsMain(int32_t id) const { return ById(id).main; }
    const PasonDef& Default() const { return defaultDef; }
    // The ids of the persons that can be hired, ascending.
    std::set<int32_t> Employable() const;
    size_t Count() const;

    // Reports (on stderr) start jobs that name no registered job.
    void CheckReferences(const JobRegistry& jobs) const;

    // The catalogues whose names the definitions are checked against while they are read.
    void SetCatalogues(const DefinitionCatalogues& c) { catalogues = c; }

private:
    void ParsePason(const XmlNode& element, bool main, bool employ);

    mutable std::mutex lock;
    std::map<std::string, int32_t, std::less<>> ids;
    std::map<int32_t, PasonDef> defs;
    int32_t nextId = 1;
    std::set<int32_t> employable;
    PasonDef defaultDef;
    DefinitionCatalogues catalogues;
};

} // namespace banneret
