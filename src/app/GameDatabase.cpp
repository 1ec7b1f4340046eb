/*
 * Loads the game's start-up data tables and empties its caches on request. StartupFiles lists each
 * file with its reader, whether start-up needs it, and whether the reader reports its own errors.
 * LoadStartupFiles wires the catalogues between tables, runs the list in order and reports each
 * failure, then has the jobs and persons check their references. ClearCaches maps a "clear" word
 * to a list of ClearSteps. It empties the database's own caches directly and runs the others
 * through functions installed with SetClearStep.
 */
#include "app/GameDatabase.h"

#include <vector>

#include "core/Diagnostics.h"
#include "core/Paths.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

Result SystemMessages::Load(const std::string& path) {
    // Cleared first, so a reload or a failed load never keeps texts from an earlier file.
    table.clear();
    XmlNode root;
    Result r = root.Load(path);
    if (Failed(r))
        return r;
    XmlNodeList list;
    // A document with no Msg element is not an error: the table stays empty and S_OK is returned.
    if (Failed(list.SelectNodes(root, "Msg")))
        return S_OK;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode msg = list.Item(i);
        std::string name = msg.GetAttrString("name");
        std::string text = msg.GetAttrString("str");
        if (name.empty() || text.empty()) {
            ReportAt(msg, "a Msg needs both \"name\" and \"str\"; this one is skipped");
            continue;
        }
        // A duplicate is reported but still stored, so the last definition in the file wins.
        if (table.count(name))
            ReportAt(msg, "Msg \"" + name + "\" is defined again and replaces the earlier text");
        table[std::move(name)] = std::move(text);
    }
    return S_OK;
}

const std::vector<GameDatabase::DataFile>& GameDatabase::StartupFiles() {
    // Built once on first use; the order matters because a table's names are checked against
    // tables loaded before it. For example, skills come before items, jobs and persons.
    static const std::vector<DataFile> files = {
        {"system/SystemMsg.xml", [](GameDatabase& db, const std::string& p) { return db.messages.Load(p); },
         false},
        {"Data/Skill.xml", [](GameDatabase& db, const std::string& p) { return db.skills.Load(p); }, true},
        {"Data/TypeName.xml",
         [](GameDatabase& db, const std::string& p) { return db.itemRegistry.Types().Load(p); }, true},
        {"Data/Item.xml", [](GameDatabase& db, const std::string& p) { return db.itemRegistry.LoadItems(p); },
         true},
        {"Data/Job.xml", [](GameDatabase& db, const std::string& p) { return db.jobs.Load(p); }, true},
        {"Data/PasonFiles.xml", [](GameDatabase& db, const std::string& p) { return db.pasons.Load(p); },
         true},
        // The cursor, gauges and digits: the windows cannot draw without them.
        {"System/SystemPlane.xml",
         [](GameDatabase& db, const std::string& p) {
             const Result r = db.systemPlanes.LoadFile(db.Sources(), p, false);
             // A missing file is left for LoadStartupFiles to name; only an existing file that
             // fails has the reader's own error reported.
             if (Failed(r) && FileExists(p))
                 ReportProblemText(db.systemPlanes.LastError()); // names the file at fault (an include)
             return r;
         },
         true, true},
        // Without formations, armies stand where they are put.
        {"Data/ArmyFormation.xml",
         [](GameDatabase& db, const std::string& p) { return db.formations.Load(p); }, false},
        // Without land types, lands draw nothing and every move type is the default one.
        {LandTypeTable::LandTypePath,
         [](GameDatabase& db, const std::string& p) { return db.landTypes.LoadLandTypes(p); }, false, true},
        {LandTypeTable::MoveTypePath,
         [](GameDatabase& db, const std::string& p) { return db.landTypes.LoadMoveTypes(p); }, false, true},
        // Without it only the built-in attacks fire, at no MP cost.
        {AttackRegistry::DefaultPath,
         [](GameDatabase& db, const std::string& p) { return db.attacks.Load(p); }, false},
    };
    return files;
}

Result GameDatabase::LoadStartupFiles(bool stopAtRequired) {
    // Names in the definitions are checked against the tables read before them.
    itemRegistry.SetCatalogues({&skills, nullptr});
    jobs.SetCatalogues({&skills, &itemRegistry});
    pasons.SetCatalogues({&skills, &itemRegistry});
    Result failure = S_OK;
    for (const DataFile& file : StartupFiles()) {
        const std::string path = file.path;
        const Result r = file.load(*this, path);
        // Only S_OK skips the reporting below. Another success code is reported only when the file
        // is missing, and it never counts as a failure.
        if (r == S_OK)
            continue;
        // The reader names what it found wrong; a file it could not open is named here.
        const std::string reason = XmlNode::LastError();
        // A missing file is named even when its reader reports for itself.
        if (!FileExists(path))
            ReportProblem(path, 0, file.required ? "missing" : "missing; its table stays empty");
        else if (Failed(r) && !file.reportsItself)
            ReportProblem(path, 0,
                          "cannot be read" + (reason.empty() ? std::string() : ": " + reason) +
                              (file.required ? "" : "; its table stays empty"));
        // With stopAtRequired, a missing "Data/Skill.xml" returns at once and the reference checks
        // never run. Without it, each later required failure replaces the one held in failure.
        if (file.required && Failed(r)) {
            if (stopAtRequired)
                return r;
            failure = r;
        }
    }
    // Runs after every file, so references are checked even against tables left empty by optional
    // files.
    jobs.CheckReferences();
    pasons.CheckReferences(jobs);
    return failure;
}

bool GameDatabase::ClearCaches(std::string_view word) {
    using S = ClearStep;
    struct Word {
        std::string_view word;
        std::vector<ClearStep> steps;
    };
    static const Word words[] = {
        {"vram", {S::DeviceResources}},
        {"bgm", {S::Music}},
        {"tex", {S::Models, S::Charas, S::Faces, S::PlaneFiles, S::Textures}},
        {"wave", {S::Waves}},
        {"xml", {S::Documents}},
        {"all",
         {S::WindowReset, S::Music, S::DeviceResources, S::Faces, S::Models, S::Documents, S::Charas,
          S::PlaneFiles, S::Textures, S::Waves}},
    };
    const Word* found = nullptr;
    for (const Word& w : words)
        if (w.word == word)
            found = &w;
    if (!found)
        return false;
    // Steps run in list order. For "all", the window reset comes first and the wave cache last.
    for (ClearStep step : found->steps) {
        switch (step) {
        case S::Faces:
            faces.Clear();
            break;
        case S::Models:
            models.Clear();
            break;
        case S::Documents:
            documents.Clear();
            break;
        case S::Charas:
            charas.Clear();
            break;
        case S::PlaneFiles:
            planeFiles.Clear();
            break;
        case S::Textures:
            textures.Clear();
            break;
        default:
            // A step whose function was never installed, or was installed empty, does nothing.
            if (const auto& clear = clearSteps[static_cast<size_t>(step)])
                clear();
            break;
        }
    }
    return true;
}

void GameDatabase::SetClearStep(ClearStep step, std::function<void()> clear) {
    // ClearStep::Count itself is ignored, so it never indexes past the array.
    if (step < ClearStep::Count)
        clearSteps[static_cast<size_t>(step)] = std::move(clear);
}

std::string SystemMessages::Find(std::string_view name) const {
    // The transparent comparator lets a string_view be looked up without building a string; the
    // text is returned as a copy.
    auto it = table.find(name);
    return it == table.end() ? std::string() : it->second;
}

} // namespace banneret
