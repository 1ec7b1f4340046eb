/*
 * Checks a game folder's data without running the game. Run walks every XML file; the system,
 * config, label, flag and splash files; the database; every event file through the event language;
 * and the lands, attacks, skill rates, logic files, character sets and models. While it does so, a
 * scoped collecting sink gathers every diagnostic that is reported. Many checks go through the
 * game's own readers, so each problem is reported in the same words the game would use. The
 * members database, language, soundEffects and musicPlayer point at objects that exist only during
 * one step, and they are set back to null once that step ends. Most Has* lookups answer true when
 * their source is missing, so one absent definitions file does not flag every name.
 */
#include "app/DataChecker.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>

#include "app/GameApp.h"
#include "app/GameDatabase.h"
#include "app/Subsystems.h"
#include "app/SystemConfig.h"
#include "battle/BattleField.h"
#include "core/Number.h"
#include "core/Paths.h"
#include "core/SlashList.h"
#include "data/DataFile.h"
#include "data/Labels.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "event/CommandString.h"
#include "event/EventManager.h"
#include "event/KeyEventTable.h"
#include "event/StandardCommands.h"
#include "game/ChangeCounter.h"
#include "game/GameFlags.h"
#include "gfx/CharaActionTable.h"
#include "gfx/CharaSet.h"
#include "gfx/FaceCache.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/PolyModel.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureCache.h"
#include "land/EditableLand.h"
#include "logic/LogicNode.h"
#include "sound/BgmPlayer.h"
#include "sound/SoundEffects.h"
#include "ui/WindowDef.h"
#include "ui/WindowManager.h"
#include "ui/WindowSkin.h"

namespace banneret {

namespace {

namespace fs = std::filesystem;

// A value written "=name" is read from a variable when the game runs: it cannot be checked.
bool IsReference(std::string_view text) {
    // Needs at least one character after '=', so a lone "=" is checked as a literal value.
    return text.size() > 1 && text[0] == '=';
}

} // namespace

void DataChecker::Report(const XmlNode& at, const std::string& what) {
    ReportAt(at, what);
}

bool DataChecker::Load(const std::string& path, XmlNode& root, bool required) {
    // The `required` flag is passed on to LoadDataFile; the caller only learns whether the load
    // succeeded.
    return Succeeded(LoadDataFile(path, root, required));
}

void DataChecker::Run() {
    // Clearing first means a second Run does not keep the problems of the first.
    problems.clear();
    CollectingSink sink;
    {
        // While this scope lasts, every diagnostic from the readers called below goes into `sink`;
        // it is taken only after the scope closes.
        ScopedDiagnosticSink collect(&sink);
        CheckEveryXmlFile();
        CheckSystemFile();
        CheckConfig();
        // The labels are loaded only so their reader can report problems; the overrides are
        // cleared straight away so the check leaves no labels in place.
        LoadLabelOverrides("system/Labels.xml");
        ClearLabelOverrides();
        {
            // The flags are read with a throwaway change counter, in their own scope, only so that
            // the reader reports its problems.
            ChangeCounter changes;
            GameFlags flags(changes);
            flags.LoadGlobalFlags("System/GlobalFlg.xml");
        }
        CheckSplash();
        // The database lives only in this block. `database` points at it until the reset below,
        // which happens before `db` is destroyed.
        GameDatabase db;
        LoadDatabase(db);
        database = &db;
        planeSources = db.Sources();
        // A language set on the checker beforehand is used as it is; otherwise a full language is
        // built, with the event manager and every subsystem's commands.
        if (events) {
            CheckEvents(*events);
        } else {
            // The language of a game: the event manager's own commands and every subsystem's.
            EventManager language;
            Subsystems subsystems;
            subsystems.RegisterEvents(language);
            CheckEvents(language);
        }
        CheckLands();
        CheckAttacks(db);
        CheckSkillRates(db);
        CheckLogic(db);
        database = nullptr;
        CheckSprites();
        CheckModels();
    }
    problems = sink.Take();
    // Stable sorting by path and then by line brings repeats of the same report next to each
    // other, and std::unique can only remove repeats that are adjacent.
    std::stable_sort(problems.begin(), problems.end(), [](const CheckProblem& a, const CheckProblem& b) {
        return a.path != b.path ? a.path < b.path : a.line < b.line;
    });
    // A file that does not parse is met by the sweep over every file and by its own reader: say it once.
    problems.erase(std::unique(problems.begin(), problems.end(),
                               [](const CheckProblem& a, const CheckProblem& b) {
                                   return a.path == b.path && a.line == b.line && a.what == b.what;
                               }),
                   problems.end());
}

void DataChecker::LoadDatabase(GameDatabase& db) {
    // Static, so one device serves every call and outlives the database textures that keep a
    // pointer to it.
    static RenderDevice device; // pictures are decoded, never drawn
    db.Textures().SetDevice(&device);
    db.LoadStartupFiles(false);
}

// The XML files below `folder` of the game (game paths, in name order), leaving out the folder
// `skip`. A folder that cannot be read is reported and skipped; links to folders are not followed.
static std::vector<std::string> XmlFilesBelow(const std::string& folder, const std::string& skip) {
    std::vector<std::string> files;
    const fs::path root(GameRoot());
    // Folders are explored depth first from a stack, so the files are sorted at the end to put
    // them in name order.
    std::vector<fs::path> folders{folder.empty() ? root : root / folder};
    while (!folders.empty()) {
        const fs::path dir = std::move(folders.back());
        folders.pop_back();
        std::error_code ec;
        const std::string rel = fs::relative(dir, root, ec).generic_string();
        fs::directory_iterator it(dir, ec);
        if (ec) {
            // A folder that does not exist, such as a game with no Event folder, gives an empty
            // list and no report.
            if (fs::exists(dir))
                ReportProblem(rel, 0, "the folder cannot be read: " + ec.message());
            continue;
        }
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::error_code kind;
            const fs::path path = it->path();
            const std::string name = fs::relative(path, root, kind).generic_string();
            if (it->is_directory(kind)) {
                // `skip` is compared with the path relative to the game root, so "Save" matches
                // only the top-level Save folder and not, for example, Event/Save.
                if (name != skip && !it->is_symlink(kind))
                    folders.push_back(path);
                continue;
            }
            // The extension is lowercased so that ".XML" counts as well.
            std::string ext = path.extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (it->is_regular_file(kind) && ext == ".xml")
                files.push_back(name);
        }
        if (ec)
            ReportProblem(rel, 0, "the folder cannot be read to its end: " + ec.message());
    }
    std::sort(files.begin(), files.end());
    return files;
}

void DataChecker::CheckEveryXmlFile() {
    // The Save folder is written by the game and read by the save windows.
    std::vector<std::string> files = XmlFilesBelow("", "Save");
    for (const std::string& file : files) {
        XmlNode doc;
        // Each file is loaded only so that a parse failure is reported; the loaded document is
        // discarded.
        Load(file, doc, true);
    }
}

void DataChecker::CheckSystemFile() {
    XmlNode root;
    if (!Load("System/System.xml", root, true))
        return;
    SystemFileTitle(root);
    // The window skins, their frame pieces and the window definitions, through the windows' readers.
    WindowSkin skin;
    XmlNode section;
    if (Succeeded(root.SelectNode("Window", section)))
        skin.Configure(section);
    if (FileExists(WindowSkin::PiecesPath))
        skin.LoadPieces();
    // If the definition file is missing or fails to load, haveWindows becomes false, and
    // HasWindowDefinition then accepts any name.
    windowDefinitions.clear();
    haveWindows = FileExists(WindowManager::DefinitionPath) &&
                  Succeeded(WindowDef::LoadFile(WindowManager::DefinitionPath, windowDefinitions));
}

void DataChecker::CheckConfig() {
    SystemConfig config;
    config.Load(SystemConfig::Path); // a missing file is fine; anything else there is reported
}

void DataChecker::CheckChildren(const XmlNode& element) {
    // Used while `language` is set, which happens only during CheckEvents; every child element
    // goes back through the language.
    XmlNodeList children;
    if (Failed(children.SelectNodes(element, "*")))
        return;
    for (int32_t i = 0; i < children.Count(); ++i)
        language->CheckElement(children.Item(i), *this);
}

void DataChecker::CheckCommandString(const XmlNode& at, const std::string& text) {
    if (!text.empty())
        language->CheckCommandString(SplitCommandString(text), text, at, *this);
}

void DataChecker::CheckEventFile(const XmlNode& at, const char* attribute) {
    const std::string path = at.GetAttrString(attribute);
    // Empty paths and "=name" references are skipped.
    if (!path.empty() && !IsReference(path) && !FileExists(path))
        Report(at, "event file \"" + path + "\" not found");
}

void DataChecker::CheckFace(const XmlNode& at) {
    const std::string face = at.GetAttrString("face");
    if (face.empty() || IsReference(face))
        return;
    // The text before the first '/' is the set and the rest is the expression. For example,
    // "Knight/smile" gives the set "Knight" and the expression "smile"; "Knight" alone gives an
    // empty expression.
    const size_t slash = face.find('/');
    const std::string set = face.substr(0, slash);
    const std::string expression = slash == std::string::npos ? "" : face.substr(slash + 1);
    auto it = faceSets.find(set);
    // Each set's names are read once per checker and then cached in faceSets, including an empty
    // result.
    if (it == faceSets.end()) {
        // The set through the plane-file reader the faces use (includes and all).
        RegionList planes;
        std::set<std::string> names;
        const std::string path = FaceCache::SetPath(set);
        // A set file that does not exist leaves `names` empty without a report here; the branch
        // below then reports it as not found.
        if (FileExists(path) && Failed(planes.LoadFile(planeSources, path, false)))
            Report(at, "face set \"" + set + "\" cannot be read: " + planes.LastError());
        for (const auto& [name, region] : planes.Entries())
            names.insert(name);
        it = faceSets.emplace(set, std::move(names)).first;
    }
    if (it->second.empty()) {
        if (!FileExists(FaceCache::SetPath(set)))
            Report(at, "face set \"" + set + "\" not found (" + FaceCache::SetPath(set) + ")");
    } else if (!expression.empty() && !it->second.count(expression)) {
        Report(at, "face set \"" + set + "\" has no \"" + expression + "\"; its default is shown");
    } else if (!it->second.count("default")) {
        Report(at, "face set \"" + set + "\" has no \"default\"");
    }
}

bool DataChecker::HasSound(std::string_view name) {
    return !haveSounds || !soundEffects || soundEffects->IsDefined(std::string(name));
}

bool DataChecker::HasMusic(std::string_view name) {
    return !haveMusic || !musicPlayer || musicPlayer->Tracks().count(std::string(name)) > 0;
}

bool DataChecker::HasWindowDefinition(std::string_view name) {
    return !haveWindows || windowDefinitions.count(std::string(name)) > 0;
}

bool DataChecker::HasPerson(std::string_view name) {
    // Person ids start at 1, so any id below 1 means the name is unknown.
    return !database || database->Pasons().IdOf(name) >= 1;
}

bool DataChecker::HasJob(std::string_view name) {
    return !database || database->Jobs().Contains(name);
}

bool DataChecker::HasPicture(std::string_view name) {
    const std::string text(name);
    // A picture is accepted when it is a system plane entry or a file path that exists.
    return (database && database->SystemPlanes().Entries().count(text) > 0) || FileExists(text);
}

void DataChecker::CheckEvents(const EventManager& eventLanguage) {
    // `language` and the sound and music pointers refer to objects of this call only; all three
    // are set back to null before it returns.
    language = &eventLanguage;
    // The sound and music names, through their own readers.
    SoundEffects effects;
    // If the definitions are missing or unreadable, haveSounds is false and HasSound accepts every
    // name; music works the same way.
    haveSounds =
        FileExists("System/WaveDefine.xml") && Succeeded(effects.LoadDefinitions("System/WaveDefine.xml"));
    soundEffects = &effects;
    BgmPlayer player;
    haveMusic = FileExists("System/BGMDefine.xml") && Succeeded(player.LoadTracks("System/BGMDefine.xml"));
    musicPlayer = &player;

    // Every event file: its root element is the first command.
    std::vector<std::string> files = XmlFilesBelow("Event", "");
    for (const std::string& file : files) {
        XmlNode event;
        // Event files are loaded with required set to false, and the root element is checked as
        // the first command.
        if (Load(file, event, false))
            language->CheckElement(event, *this);
    }
    // The items of the menus the window definitions hold.
    for (const auto& [name, definition] : windowDefinitions) {
        XmlNodeList items;
        // Only the menu items that carry a command, an event or a texture are checked.
        if (Succeeded(items.SelectNodes(definition->node, "Plane[@com or @event or @tex]")))
            for (int32_t i = 0; i < items.Count(); ++i)
                CheckMenuItem(items.Item(i), *this);
    }
    // The key bindings, through their own reader.
    KeyEventTable keys;
    // Loaded only so that the key table's own reader reports its problems.
    keys.Load("System/KeyEvents.xml");
    language = nullptr;
    soundEffects = nullptr;
    musicPlayer = nullptr;
}

void DataChecker::CheckSplash() {
    const std::string path = "System/NowLoading.bmp";
    // A missing file is not a problem here, because the game then shows its built-in picture.
    if (!FileExists(path))
        return; // the built-in picture is shown
    // The picture is decoded only to check that it is a readable BMP, and is freed straight away.
    SDL_Surface* picture = SDL_LoadBMP(ResolvePath(path).c_str());
    if (!picture) {
        ReportProblem(path, 0, std::string("not a readable BMP picture: ") + SDL_GetError());
        return;
    }
    SDL_FreeSurface(picture);
}

// The data files of one folder of the game with the given extension, as game paths in name order.
static std::vector<std::string> FilesOf(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    std::error_code ec;
    // Only the folder itself is read, not its subfolders. The extension must equal `extension`
    // once lowercased. A folder that is missing or unreadable gives an empty list without a
    // report.
    for (auto it = fs::directory_iterator(ResolvePath(folder), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        std::error_code kind;
        if (it->is_regular_file(kind) && ext == extension)
            files.push_back(folder + "/" + it->path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Indexed by pose number and used only to name a pose in messages.
static const char* const kPoseNames[CharaSet::PoseCount] = {"stop",   "wait",           "attack",  "move",
                                                            "damage", "special attack", "recover", "dead"};

// Elements of a logic file that are not node kinds are dropped with everything below them when the
// file loads; "Event" children are event commands.
static void CheckLogicNodes(const XmlNode& element, DataChecker& checker) {
    XmlNodeList children;
    if (Failed(children.ChildNodes(element)))
        return;
    for (int32_t i = 0; i < children.Count(); ++i) {
        XmlNode child;
        // Text, comments and other nodes that are not elements are passed over.
        if (Failed(children.Item(i, child)) || !child.IsElement())
            continue;
        if (!IsLogicNodeKind(child.GetName()))
            checker.Report(child, "\"" + child.GetName() +
                                      "\" is not a logic node; it is skipped with its children");
        else if (child.GetName() != "Event")
            CheckLogicNodes(child, checker);
    }
}

void DataChecker::CheckLogic(GameDatabase& db) {
    for (const std::string& path : FilesOf("Logic", ".xml")) {
        // The cache key is the file's stem; for example, "Logic/Guard.xml" gives "Guard".
        const std::string name = fs::path(path).stem().string();
        if (!db.LogicFiles().Get(name))
            continue; // reported by the cache
        XmlNode root;
        if (Succeeded(root.Load(path))) {
            if (!IsLogicNodeKind(root.GetName()))
                Report(root, "the root <" + root.GetName() + "> is not a logic node: the file does nothing");
            CheckLogicNodes(root, *this);
        }
    }
    // Reports a person or job whose named logic the cache cannot provide; an empty name means no
    // logic and is not reported.
    auto need = [&](const std::string& logic, const std::string& who) {
        if (!logic.empty() && !db.LogicFiles().Get(logic))
            ReportProblem("Data", 0, who + " fights by the logic \"" + logic + "\", which cannot be used");
    };
    // Ids run from 1 to Count, the same range HasPerson accepts.
    for (int32_t id = 1; id <= static_cast<int32_t>(db.Pasons().Count()); ++id)
        need(db.Pasons().ById(id).logic, "the person \"" + db.Pasons().ById(id).name + "\"");
    for (const auto& [name, job] : db.Jobs().All())
        need(job.logic, "the job \"" + name + "\"");
}

void DataChecker::CheckSprites() {
    // Sprites are read with their own device and caches, which are local to this call.
    RenderDevice device;
    TextureCache textures{&device};
    PlaneFileCache planeFiles{&textures};
    CharaActionTable actions;
    for (const std::string& file : FilesOf("Tex/Chara", ".xml")) {
        XmlNode root;
        if (Failed(root.Load(file)))
            continue; // reported with every file that does not parse
        Ref<CharaSet> set = MakeRef<CharaSet>();
        const Result loaded = set->LoadDocument(PlaneSources{&textures, &planeFiles}, actions, root);
        for (const std::string& problem : set->Problems())
            ReportProblemText(problem);
        if (Failed(loaded)) {
            if (set->Problems().empty())
                ReportProblem(file, 0, "the character set cannot be loaded");
            continue;
        }
        set->ResolvePoses(actions);
        // Each pose must resolve to an action index of 0 or more; the message lists the chain of
        // action names that were tried.
        for (int32_t pose = 0; pose < CharaSet::PoseCount; ++pose)
            if (set->PoseAction(pose) < 0)
                ReportProblem(file, 0,
                              std::string("no action for the ") + kPoseNames[pose] + " pose (one of \"" +
                                  CharaSet::PoseChain(pose) + "\")");
    }
}

void DataChecker::CheckModels() {
    RenderDevice device;
    TextureCache textures{&device};
    for (const std::string& file : FilesOf("Poly", ".xml")) {
        // The XML is what an author edits: it is checked without reading or writing the cache.
        XmlNode root;
        if (Failed(root.Load(file)))
            continue; // reported with every file that does not parse
        Ref<PolyModel> model = MakeRef<PolyModel>();
        std::string error;
        if (Failed(model->ReadXml(&textures, root, &error))) {
            ReportProblemText(error.empty() ? file + ": the model cannot be loaded" : error);
            continue;
        }
        for (size_t i = 0; i < model->Parts().size(); ++i)
            if (model->Parts()[i].PrimitiveCount() == 0)
                ReportProblem(file, 0, "part " + std::to_string(i + 1) + " has nothing to draw");
    }
}

void DataChecker::CheckAttacks(const GameDatabase& db) {
    const AttackRegistry& attacks = db.Attacks();
    const std::string catalogue = AttackRegistry::DefaultPath;
    for (const auto& [id, item] : db.Items().All())
        if (!item.mtype.empty() && !attacks.Maker(item.mtype))
            ReportProblem("Data/Item.xml", 0,
                          "item " + std::to_string(id) + " (" + item.str + "): its attack \"" + item.mtype +
                              "\" is not in " + catalogue + "; it strikes in melee");
    for (const auto& [id, skill] : db.Skills().All()) {
        // Only skills of type "a" name an attack; the attack is the skill name that `effect`
        // refers to.
        if (skill.type != "a")
            continue;
        const std::string attack = db.Skills().NameOf(skill.effect);
        if (!attacks.Maker(attack))
            ReportProblem("Data/Skill.xml", 0,
                          "skill \"" + skill.name + "\": its attack \"" + attack + "\" is not in " +
                              catalogue + "; the skill cannot be used");
    }
    for (const std::unique_ptr<AttackDef>& top : attacks.Definitions())
        for (const AttackDef* def = top.get(); def; def = def->follow.get()) {
            if (!def->poly.empty() && !FileExists("Poly/" + def->poly + ".xml"))
                ReportProblem(catalogue, 0,
                              "Ex \"" + def->name + "\": model \"" + def->poly + "\" is missing");
            if (!def->wave.empty() && !HasSound(def->wave))
                ReportProblem(catalogue, 0,
                              "Ex \"" + def->name + "\": sound \"" + def->wave + "\" is not defined");
        }
}

void DataChecker::CheckSkillRates(const GameDatabase& db) {
    // "regene" adds its pow times the maximum hp on every battle step: a twentieth already heals a unit
    // from nothing in a second, so anything that high is a slip for a per-step fraction.
    constexpr float MostPerStep = 0.05f;
    const int32_t regene = db.Skills().IdOf("regene");
    for (const auto& [id, skill] : db.Skills().All()) {
        // When there is no "regene" skill, IdOf returns a negative id and nothing is checked.
        if (skill.type != "p" || regene < 0 || skill.effect != regene)
            continue;
        for (const auto& [level, value] : skill.levels)
            if (value.pow >= MostPerStep) {
                char rate[32];
                // The rate is shown as a percentage; for example, a pow of 0.05 is printed as "5".
                std::snprintf(rate, sizeof rate, "%g", value.pow * 100.0f);
                ReportProblem("Data/Skill.xml", 0,
                              "skill \"" + skill.name + "\" level " + std::to_string(level) +
                                  ": \"regene\" heals " + rate + " % of the maximum hp every " +
                                  std::to_string(static_cast<int>(BattleField::StepMs)) +
                                  " ms battle step (the unit cannot fall)");
                // Only the first level that is too high is reported for each skill.
                break;
            }
    }
}

void DataChecker::CheckLands() {
    // Needs `database` to be set, which Run guarantees by calling this before resetting it.
    const LandTypeTable& types = database->LandTypes();
    for (const auto& [name, path] : types.Textures())
        if (!path.empty() && !FileExists(path))
            ReportProblem(LandTypeTable::LandTypePath, 0,
                          "the texture \"" + path + "\" of land type \"" + name + "\" is missing");
    for (const std::string& file : FilesOf("Land", ".lnd")) {
        EditableLand land;
        land.Initialise(nullptr);
        LandServices services;
        services.types = &types;
        land.SetServices(services);
        if (Failed(land.Open(file)))
            continue; // the reader said why
        // Collecting the unknown type ids in a set reports each one once, in ascending order,
        // however many cells use it.
        std::set<int32_t> unknown;
        for (int16_t t : land.Types())
            if (!types.Names().count(t))
                unknown.insert(t);
        for (int32_t t : unknown)
            ReportProblem(file, 0,
                          "land type " + std::to_string(t) + " is not in " + LandTypeTable::LandTypePath);
        for (const auto& [name, group] : land.Groups())
            if (!types.Textures().count(name))
                ReportProblem(
                    file, 0, "the group \"" + name + "\" names no texture of " + LandTypeTable::LandTypePath);
    }
}

int RunDataCheck(const std::string& dir) {
    std::error_code ec;
    // Returns 2 when the folder is unusable, 1 when any problem was found, and 0 otherwise;
    // problems go to stderr and the count goes to stdout.
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "%s: no such game folder\n", dir.c_str());
        return 2;
    }
    // The root must be set before the checker runs, because every game path in the checks is
    // resolved against it.
    SetGameRoot(dir);
    DataChecker checker;
    checker.Run();
    for (const CheckProblem& p : checker.Problems())
        std::fprintf(stderr, "%s\n", p.Text().c_str());
    std::printf("%s: %zu problem%s\n", dir.c_str(), checker.Problems().size(),
                checker.Problems().size() == 1 ? "" : "s");
    return checker.Problems().empty() ? 0 : 1;
}

} // namespace banneret
