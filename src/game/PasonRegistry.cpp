/*
 * Loads person definitions from a list file whose File elements each name a person file; that
 * file's Pason elements become PasonDef entries keyed by id. Control runs Load, LoadPersonFile,
 * LoadPersons, ParsePason; ParsePason builds each definition without the lock and takes it only to
 * merge into ids, defs and employable. The definition named "default" has to be read before the
 * others for its grow, param and help to fill theirs, since fallbacks copy whatever defaultDef
 * holds at that moment. A repeated name keeps its first id and replaces the stored definition.
 */
#include "game/PasonRegistry.h"

#include <cstdio>

#include "core/Diagnostics.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"
#include "game/JobRegistry.h"

namespace banneret {

Result PasonRegistry::Load(const std::string& path) {
    XmlNode root;
    if (Result r = root.Load(path); Failed(r))
        return r;
    XmlNodeList files;
    // When File elements cannot be selected, nothing loads and the call still succeeds.
    if (Failed(files.SelectNodes(root, "File")))
        return S_OK;
    for (int32_t i = 0; i < files.Count(); ++i) {
        XmlNode file = files.Item(i);
        std::string personFile = file.GetAttrString("path");
        if (personFile.empty()) {
            DefinitionReader::Report(file, "a File without \"path\" is skipped");
            continue;
        }
        if (Failed(LoadPersonFile(personFile))) {
            // The XML layer's last error text is added to the report when non-empty.
            std::string error = XmlNode::LastError();
            DefinitionReader::Report(file, "person file \"" + personFile + "\" cannot be read" +
                                               (error.empty() ? std::string() : ": " + error) +
                                               "; it is skipped");
        }
    }
    return S_OK;
}

Result PasonRegistry::LoadPersonFile(const std::string& path) {
    XmlNode root;
    if (Result r = root.Load(path); Failed(r))
        return r;
    LoadPersons(root);
    return S_OK;
}

void PasonRegistry::LoadPersons(const XmlNode& root) {
    int32_t main = 0, employ = 0;
    // Both start at 0; any nonzero value marks every Pason of the file.
    DefinitionReader::ReadInt(root, "main", main);
    DefinitionReader::ReadInt(root, "employ", employ);
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Pason")))
        return;
    for (int32_t i = 0; i < list.Count(); ++i)
        ParsePason(list.Item(i), main != 0, employ != 0);
}

void PasonRegistry::ParsePason(const XmlNode& element, bool main, bool employ) {
    PasonDef def;
    def.name = element.GetAttrString("name");
    // Kept so CheckReferences can report against the file and line later.
    def.sourcePath = element.DocumentPath();
    def.sourceLine = element.GetLine();
    if (def.name.empty()) {
        DefinitionReader::Report(element, "a Pason without \"name\" is skipped");
        return;
    }
    // The whole name is kept here, but records store only a cut prefix, so two names sharing their
    // first 15 bytes give the same record text.
    if (def.name.size() > 15)
        DefinitionReader::Report(element, "person name \"" + def.name +
                                              "\" is longer than 15 bytes; records keep only its start");
    def.str = element.GetAttrString("str");
    def.help = element.GetAttrString("help");
    def.main = main;
    // Absent blocks take the default definition's values as read so far; a definition read before
    // default gets whatever defaultDef held then.
    def.grow = DefinitionReader::ReadPercentBlock(element, "Grow", defaultDef.grow);
    def.param = DefinitionReader::ReadPercentBlock(element, "Param", defaultDef.param);

    XmlNode ex;
    if (Succeeded(element.SelectNode("Ex", ex))) {
        def.job = ex.GetAttrString("job");
        def.tex = ex.GetAttrString("tex");
        def.news = ex.GetAttrString("news");
        def.equip = ex.GetAttrString("equip");
        // With Ex present, an absent, zero or negative emprate all end at 1 through the check
        // below.
        def.emprate = 0;
        DefinitionReader::ReadFloat(ex, "emprate", def.emprate);
        def.logic = ex.GetAttrString("logic");
        def.empeq = DefinitionReader::ReadIdList(ex, "empeq");
        def.defwep = DefinitionReader::ReadIdList(ex, "defwep");
        DefinitionReader::CheckItemIds(ex, "empeq", def.empeq, catalogues);
        DefinitionReader::CheckItemIds(ex, "defwep", def.defwep, catalogues);
    }
    def.skills = DefinitionReader::ReadSkills(element);
    DefinitionReader::CheckSkillNames(element, catalogues);
    // The negated test also turns NaN into 1.
    if (!(def.emprate > 0))
        def.emprate = 1.0f;

    std::lock_guard guard(lock);
    // default is kept as defaultDef and is also registered with an id like any other name.
    if (def.name == "default")
        defaultDef = def;
    else if (def.help.empty())
        def.help = defaultDef.help;
    auto found = ids.find(def.name);
    // A repeated name reuses its id, so a later definition replaces the earlier one whole; nextId
    // advances only for new names, and an id once employable stays so.
    int32_t id = found != ids.end() ? found->second : nextId++;
    if (found == ids.end())
        ids.emplace(def.name, id);
    def.id = id;
    if (employ)
        employable.insert(id);
    defs[id] = std::move(def);
}

int32_t PasonRegistry::IdOf(std::string_view name) const {
    std::lock_guard guard(lock);
    auto it = ids.find(name);
    return it == ids.end() ? -1 : it->second;
}

const PasonDef& PasonRegistry::ById(int32_t id) const {
    std::lock_guard guard(lock);
    auto it = defs.find(id);
    // Unknown ids, including the -1 of IdOf, fall back to the default definition.
    return it == defs.end() ? defaultDef : it->second;
}

std::set<int32_t> PasonRegistry::Employable() const {
    std::lock_guard guard(lock);
    // Returned by value, so callers read the set without holding the lock.
    return employable;
}

size_t PasonRegistry::Count() const {
    std::lock_guard guard(lock);
    return defs.size();
}

void PasonRegistry::CheckReferences(const JobRegistry& jobs) const {
    std::lock_guard guard(lock);
    for (const auto& [id, def] : defs) {
        if (def.name == "default")
            continue;
        if (def.job.empty())
            ReportProblem(def.sourcePath, def.sourceLine, "person \"" + def.name + "\" has no start job");
        else if (!jobs.Contains(def.job))
            ReportProblem(def.sourcePath, def.sourceLine,
                          "person \"" + def.name + "\" starts as \"" + def.job +
                              "\", which is no job; the default job is used");
    }
}

} // namespace banneret
