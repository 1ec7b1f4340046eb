/*
 * Reads job definitions into a map by name, with a default job that answers for unknown names and
 * supplies growth and sprite type to jobs parsed after it. Loads add to what is already stored
 * rather than clearing it. CheckReferences is meant to run once every job is loaded, since
 * class-change targets may name jobs defined later in the file.
 */
#include "game/JobRegistry.h"

#include <cstdio>

#include "core/Diagnostics.h"
#include "core/SlashList.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"

namespace banneret {

BattleBehaviour BattleBehaviourFromName(std::string_view keyword) {
    if (keyword == "nomove")
        return BattleBehaviour::NoMove;
    if (keyword == "nobat")
        return BattleBehaviour::NoBat;
    if (keyword == "raging")
        return BattleBehaviour::Raging;
    if (keyword == "escape")
        return BattleBehaviour::Escape;
    if (keyword == "block")
        return BattleBehaviour::Block;
    return BattleBehaviour::Normal;
}

Result JobRegistry::Load(const std::string& path) {
    XmlNode root;
    if (Result r = root.Load(path); Failed(r))
        return r;
    // Set only after a successful read; CheckReferences names this path in its reports.
    sourcePath = path;
    LoadFrom(root);
    return S_OK;
}

void JobRegistry::LoadFrom(const XmlNode& root) {
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Job")))
        return;
    for (int32_t i = 0; i < list.Count(); ++i)
        ParseJob(list.Item(i));
}

void JobRegistry::ParseJob(const XmlNode& element) {
    JobDef job;
    job.name = element.GetAttrString("name");
    job.sourceLine = element.GetLine();
    if (job.name.empty()) {
        DefinitionReader::Report(element, "a Job without \"name\" is skipped");
        return;
    }
    job.str = element.GetAttrString("str");
    job.help = element.GetAttrString("help");
    // Growth falls back to the default job as parsed so far. A "default" element placed after
    // other jobs does not reach them.
    job.grow = DefinitionReader::ReadPercentBlock(element, "Grow", defaultJob.grow);

    XmlNode battle;
    if (Succeeded(element.SelectNode("Battle", battle))) {
        std::string type = battle.GetAttrString("type");
        job.behaviour = BattleBehaviourFromName(type);
        if (!type.empty() && job.behaviour == BattleBehaviour::Normal)
            DefinitionReader::Report(battle, "unknown battle type \"" + type + "\"; the job fights normally");
        job.tex = battle.GetAttrString("tex");
        job.mov = battle.GetAttrString("mov");
        DefinitionReader::ReadInt(battle, "weprnd", job.weprnd);
    }
    XmlNode ex;
    if (Succeeded(element.SelectNode("Ex", ex))) {
        job.type = ex.GetAttrString("type");
        job.next = ex.GetAttrString("next");
        job.logic = ex.GetAttrString("logic");
        job.defwep = DefinitionReader::ReadIdList(ex, "defwep");
        DefinitionReader::CheckItemIds(ex, "defwep", job.defwep, catalogues);
    }
    job.skills = DefinitionReader::ReadSkills(element);
    DefinitionReader::CheckSkillNames(element, catalogues);

    // The default job is copied before the type fallback and also stays in the map under
    // "default". Redefining it later changes only jobs parsed afterwards.
    if (job.name == "default")
        defaultJob = job;
    else if (job.type.empty())
        job.type = defaultJob.type;
    jobs[job.name] = std::move(job);
}

const JobDef& JobRegistry::ByName(std::string_view name) const {
    auto it = jobs.find(name);
    // The transparent comparator lets the string_view be looked up without building a string.
    return it == jobs.end() ? defaultJob : it->second;
}

void JobRegistry::CheckReferences() const {
    for (const auto& [name, job] : jobs) {
        for (std::string_view piece : SplitSlash(job.next)) {
            const std::string target(piece);
            // Empty pieces, as in "a//b" or a trailing slash, are skipped rather than reported.
            if (!target.empty() && !Contains(target))
                ReportProblem(sourcePath, job.sourceLine,
                              "job \"" + name + "\" changes class to \"" + target + "\", which is no job");
        }
    }
}

} // namespace banneret
