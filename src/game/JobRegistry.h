#pragma once
// The jobs of "Data/Job.xml", by name. Filled once at start-up, then only read.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"
#include "game/DefinitionReader.h"
#include "game/JobDef.h"

namespace banneret {

class XmlNode;

class JobRegistry {
public:
    // Reads the Job elements of the file. A missing or malformed file returns the XML layer's error
    // and loads nothing; an element without a name is reported and skipped; a later job of the same
    // name replaces the earlier one; a job named "default" also becomes the default job.
    Result Load(const std::string& path = "Data/Job.xml");
    // The same from a parsed root element (for tests and for files already in memory).
    void LoadFrom(const XmlNode& root);

    // The job of that name, or the default job when it is not registered.
    const JobDef& ByName(std::string_view name) const;
    bool Contains(std::string_view name) const { return jobs.find(name) != jobs.end(); }
    const JobDef& Default() const { return defaultJob; }
    size_t Count() const { return jobs.size(); }
    const std::map<std::string, JobDef, std::less<>>& All() const { return jobs; }

    // Reports (on stderr) class-change targets that name no registered job.
    void CheckReferences() const;

    // The catalogues whose names the definitions are checked against while they are read.
    void SetCatalogues(const DefinitionCatalogues& c) { catalogues = c; }

private:
    void ParseJob(const XmlNode& element);

    std::map<std::string, JobDef, std::less<>> jobs;
    JobDef defaultJob;
    std::string sourcePath = "Data/Job.xml";
    DefinitionCatalogues catalogues;
};

} // namespace banneret
