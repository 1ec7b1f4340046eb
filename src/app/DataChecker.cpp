#include "app/DataChecker.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "core/Number.h"
#include "core/Paths.h"
#include "core/SlashList.h"
#include "data/Labels.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "gfx/CharaActionTable.h"
#include "gfx/CharaSet.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/PolyModel.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureCache.h"

namespace banneret {

namespace {

namespace fs = std::filesystem;

// "line 12: message" from the XML layer becomes line 12 and "message".
void SplitParserMessage(const std::string& message, int32_t& line, std::string& what) {
    line = 0;
    what = message.empty() ? std::string("not well-formed XML") : message;
    if (message.rfind("line ", 0) != 0)
        return;
    size_t colon = message.find(": ");
    if (colon == std::string::npos)
        return;
    int32_t n = 0;
    if (ParseInt32(std::string_view(message).substr(5, colon - 5), n) && n > 0) {
        line = n;
        what = message.substr(colon + 2);
    }
}

} // namespace

std::string CheckProblem::Text() const {
    return line > 0 ? path + ":" + std::to_string(line) + ": " + what : path + ": " + what;
}

void DataChecker::Report(const std::string& path, int32_t line, const std::string& what) {
    problems.push_back({path, line, what});
}

void DataChecker::Report(const XmlNode& node, const std::string& what) {
    std::string path = node.DocumentPath();
    const std::string& root = GameRoot();
    if (path.rfind(root + "/", 0) == 0)
        path = path.substr(root.size() + 1);
    Report(path, node.GetLine(), what);
}

bool DataChecker::Load(const std::string& path, XmlNode& root, bool required) {
    if (!FileExists(path)) {
        if (required)
            Report(path, 0, "missing");
        return false;
    }
    if (Failed(root.Load(path))) {
        int32_t line = 0;
        std::string what;
        SplitParserMessage(XmlNode::LastError(), line, what);
        Report(path, line, what);
        return false;
    }
    return true;
}

void DataChecker::Run() {
    problems.clear();
    CheckEveryXmlFile();
    CheckSystemFile();
    CheckConfig();
    CheckSystemMessages();
    CheckLabels();
    CheckGlobalFlags();
    CheckSplash();
    CheckItems();
    CheckEvents();
    CheckSprites();
    CheckModels();
    std::stable_sort(problems.begin(), problems.end(), [](const CheckProblem& a, const CheckProblem& b) {
        return a.path != b.path ? a.path < b.path : a.line < b.line;
    });
    // A file that does not parse is met by the sweep over every file and by its own check: say it once.
    problems.erase(std::unique(problems.begin(), problems.end(),
                               [](const CheckProblem& a, const CheckProblem& b) {
                                   return a.path == b.path && a.line == b.line && a.what == b.what;
                               }),
                   problems.end());
}

void DataChecker::CheckEveryXmlFile() {
    const fs::path root(GameRoot());
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::path rel = fs::relative(it->path(), root, ec);
        if (it->is_directory() && rel == "Save") {
            it.disable_recursion_pending(); // written by the game, read by the save windows
            continue;
        }
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (it->is_regular_file() && ext == ".xml")
            files.push_back(rel.generic_string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        XmlNode doc;
        Load(file, doc, true);
    }
}

void DataChecker::CheckSystemFile() {
    XmlNode root;
    if (!Load("System/System.xml", root, true))
        return;
    if (root.GetAttrString("name").empty())
        Report(root, "the root element needs a \"name\": the game's title");

    // The window skins the "Window" section lists, and the window files that go with them.
    XmlNode section;
    XmlNodeList list;
    if (Succeeded(root.SelectNode("Window", section)) && Succeeded(list.SelectNodes(section, "File"))) {
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode file = list.Item(i);
            std::string path = file.GetAttrString("path");
            if (path.empty() || !FileExists(path))
                Report(file, "skin image \"" + path + "\" not found");
        }
    }
    XmlNode pieces;
    if (Load("System/WindowTexture.xml", pieces, false)) {
        std::set<std::string> named;
        if (Succeeded(list.SelectNodes(pieces, "Plane")))
            for (int32_t i = 0; i < list.Count(); ++i)
                named.insert(list.Item(i).GetAttrString("name"));
        for (const char* piece : {"lt", "t", "rt", "l", "c", "r", "lb", "b", "rb"})
            if (!named.count(piece))
                Report(pieces, std::string("frame piece \"") + piece + "\" missing");
    }
    XmlNode defines;
    if (Load("System/WindowDefine.xml", defines, false) && Succeeded(list.SelectNodes(defines, "Window"))) {
        std::set<std::string> earlier;
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode window = list.Item(i);
            std::string name = window.GetAttrString("name");
            if (name.empty()) {
                Report(window, "a Window without \"name\" is skipped");
                continue;
            }
            std::string base = window.GetAttrString("base");
            if (!base.empty() && !earlier.count(base))
                Report(window, "base \"" + base + "\" is not defined before \"" + name + "\": no base");
            earlier.insert(name);
        }
    }
}

void DataChecker::CheckConfig() {
    XmlNode root;
    if (!Load("system/config.xml", root, false))
        return;
    XmlNode e;
    if (Succeeded(root.SelectNode("display", e))) {
        for (const char* key : {"width", "height"}) {
            int32_t v = e.GetAttrInt(key);
            if (e.HasAttr(key) && (v < 320 || v > 16384))
                Report(e, std::string("\"") + key + "\" " + std::to_string(v) + " is outside 320..16384");
        }
    }
    for (const char* section : {"BGM", "Sound"}) {
        if (Succeeded(root.SelectNode(section, e))) {
            int32_t v = e.GetAttrInt("vol");
            if (v < -10000 || v > 0)
                Report(e, std::string(section) + " \"vol\" " + std::to_string(v) + " is outside -10000..0");
        }
    }
}

void DataChecker::CheckSystemMessages() {
    XmlNode root;
    if (!Load("system/SystemMsg.xml", root, true))
        return;
    XmlNodeList list;
    list.SelectNodes(root, "Msg");
    std::set<std::string> seen;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode msg = list.Item(i);
        std::string name = msg.GetAttrString("name");
        if (name.empty() || msg.GetAttrString("str").empty())
            Report(msg, "a Msg needs both \"name\" and \"str\"; this one is skipped");
        else if (!seen.insert(name).second)
            Report(msg, "Msg \"" + name + "\" is defined again and replaces the earlier text");
    }
}

void DataChecker::CheckLabels() {
    XmlNode root;
    if (!Load("system/Labels.xml", root, false))
        return;
    XmlNodeList list;
    list.SelectNodes(root, "Label");
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode label = list.Item(i);
        std::string key = label.GetAttrString("key");
        if (key.empty())
            Report(label, "a Label needs a \"key\"");
        else if (!IsKnownLabel(key))
            Report(label, "no fixed text has the key \"" + key + "\"");
    }
}

void DataChecker::CheckGlobalFlags() {
    XmlNode root;
    if (!Load("System/GlobalFlg.xml", root, false))
        return;
    XmlNodeList list;
    list.SelectNodes(root, "Flg");
    std::map<std::string, int32_t> names;
    std::map<int32_t, std::string> numbers;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode flg = list.Item(i);
        int32_t no = flg.GetAttrInt("no");
        std::string name = flg.GetAttrString("name");
        if (name.empty() || no == 0) {
            Report(flg, "a Flg needs a \"name\" and a \"no\" other than 0");
            continue;
        }
        if (no < 1 || no > 2047)
            Report(flg, "flag \"" + name + "\" has number " + std::to_string(no) + ", outside 1..2047");
        if (!names.emplace(name, no).second)
            Report(flg, "flag \"" + name + "\" is numbered again; the first number wins");
        else if (auto other = numbers.find(no); other != numbers.end())
            Report(flg, "flag \"" + name + "\" shares number " + std::to_string(no) + " with \"" +
                            other->second + "\"");
        else
            numbers.emplace(no, name);
    }
}

void DataChecker::CheckItems() {
    XmlNode root;
    XmlNodeList list;
    auto names = [&](const XmlNode& context, const char* xpath) {
        std::set<std::string> found;
        list.SelectNodes(context, xpath);
        for (int32_t i = 0; i < list.Count(); ++i)
            found.insert(list.Item(i).GetAttrString("name"));
        return found;
    };
    const bool haveSkills = Load("Data/Skill.xml", root, false);
    const std::set<std::string> skills = haveSkills ? names(root, "Skill") : std::set<std::string>();
    const bool haveTypes = Load("Data/TypeName.xml", root, false);
    const std::set<std::string> types = haveTypes ? names(root, "*/*") : std::set<std::string>();
    auto checkSkills = [&](const XmlNode& owner) {
        XmlNodeList grants;
        grants.SelectNodes(owner, "Skill");
        for (int32_t i = 0; haveSkills && i < grants.Count(); ++i)
            if (!skills.count(grants.Item(i).GetAttrString("name")))
                Report(grants.Item(i),
                       "skill \"" + grants.Item(i).GetAttrString("name") + "\" is not in Data/Skill.xml");
    };

    // The item list, its item files first.
    std::set<int32_t> ids;
    XmlNode itemList;
    const bool haveItems = Load("Data/Item.xml", itemList, false);
    if (haveItems) {
        std::vector<XmlNode> files;
        list.SelectNodes(itemList, "ItemFile");
        for (int32_t i = 0; i < list.Count(); ++i) {
            std::string path = list.Item(i).GetAttrString("path");
            XmlNode file;
            if (!path.empty() && Load(path, file, false))
                files.push_back(file);
            else if (path.empty() || !FileExists(path))
                Report(list.Item(i), "item file \"" + path + "\" is missing");
        }
        files.push_back(itemList);
        for (const XmlNode& file : files) {
            XmlNodeList entries;
            entries.SelectNodes(file, "Item");
            for (int32_t i = 0; i < entries.Count(); ++i) {
                XmlNode item = entries.Item(i);
                int32_t id = 0;
                if (!ParseInt32(item.GetAttrString("id"), id) || id < -32768 || id > 32767) {
                    Report(item, "an Item needs an \"id\" of 16 bits");
                    continue;
                }
                ids.insert(id);
                std::string type = item.GetAttrString("type");
                if (haveTypes && !type.empty() && !types.count(type))
                    Report(item, "item " + std::to_string(id) + ": type \"" + type +
                                     "\" is not in Data/TypeName.xml");
                XmlNode data;
                if (Succeeded(item.SelectNode("Data", data)) && data.GetAttrInt("price") < 0)
                    Report(data, "item " + std::to_string(id) + ": a negative price");
                checkSkills(item);
            }
        }
    }
    auto checkIds = [&](const XmlNode& node, const char* attr) {
        std::string text = node.GetAttrString(attr);
        size_t start = 0;
        while (haveItems && !text.empty() && start <= text.size()) {
            size_t end = std::min(text.find('/', start), text.size());
            int32_t id = 0;
            std::string piece = text.substr(start, end - start);
            if (!ParseInt32(piece, id) || (id != 0 && !ids.count(id)))
                Report(node, std::string("\"") + attr + "\": item \"" + piece + "\" is not in the item list");
            start = end + 1;
        }
    };

    int32_t maxPaty = 8, maxMember = 8;
    if (Load("System/System.xml", root, false)) {
        XmlNode section;
        if (Succeeded(root.SelectNode("Item", section))) {
            checkIds(section, "wepon");
            checkIds(section, "pow");
        }
        if (Succeeded(root.SelectNode("GameData", section))) {
            maxPaty = section.GetAttrInt("maxpaty") > 0 ? section.GetAttrInt("maxpaty") : maxPaty;
            maxMember = section.GetAttrInt("maxmember") > 0 ? section.GetAttrInt("maxmember") : maxMember;
        }
    }
    if (Load("Data/Job.xml", root, false)) {
        XmlNodeList jobs;
        jobs.SelectNodes(root, "Job");
        for (int32_t i = 0; i < jobs.Count(); ++i) {
            checkSkills(jobs.Item(i));
            XmlNode ex;
            if (Succeeded(jobs.Item(i).SelectNode("Ex", ex)))
                checkIds(ex, "defwep");
        }
    }
    if (Load("Data/PasonFiles.xml", root, false)) {
        XmlNodeList files;
        files.SelectNodes(root, "File");
        for (int32_t f = 0; f < files.Count(); ++f) {
            XmlNode file;
            if (!Load(files.Item(f).GetAttrString("path"), file, false))
                continue;
            XmlNodeList persons;
            persons.SelectNodes(file, "Pason");
            for (int32_t i = 0; i < persons.Count(); ++i) {
                checkSkills(persons.Item(i));
                XmlNode ex;
                if (Succeeded(persons.Item(i).SelectNode("Ex", ex))) {
                    checkIds(ex, "empeq");
                    checkIds(ex, "defwep");
                }
            }
        }
    }
    if (Load("Data/ArmyFormation.xml", root, false)) {
        XmlNodeList children;
        list.SelectNodes(root, "Formation");
        for (int32_t i = 0; i < list.Count(); ++i)
            if (children.SelectNodes(list.Item(i), "Paty"); children.Count() < maxPaty)
                Report(list.Item(i), "formation \"" + list.Item(i).GetAttrString("name") + "\" places " +
                                         std::to_string(children.Count()) + " of " + std::to_string(maxPaty) +
                                         " parties (\"maxpaty\")");
        list.SelectNodes(root, "Paty");
        for (int32_t i = 0; i < list.Count(); ++i)
            if (children.SelectNodes(list.Item(i), "Member"); children.Count() < maxMember)
                Report(list.Item(i), "party formation \"" + list.Item(i).GetAttrString("name") +
                                         "\" places " + std::to_string(children.Count()) + " of " +
                                         std::to_string(maxMember) + " members (\"maxmember\")");
    }
}

namespace {

// Element names the event language knows: commands, watchers, and the children they read.
const std::set<std::string> EventElements = {
    "Event",    "Bat",    "Move",    "Sound",   "Paty",   "Land",     "Msg",   "Cache",   "LoadEvent",
    "List",     "ZoomIn", "Mode",    "AddLine", "Choice", "Tutorial", "Rnd",   "Command", "ChkFlg",
    "UserData", "Title",  "Powered", "Poly",    "Shop",   "Result",   "Popup", "Param",   "CallTrans",
    "Window",   "Timer",  "House",   "State",   "Act",    "MAct",     "Delay", "Count",   "Range",
    "Tres",     "Com",    "Plane",   "Member",  "Get"};
// Elements whose children are data for another reader, not commands.
const std::set<std::string> OpaqueElements = {"Paty", "Land", "Poly", "CallTrans", "Bat", "Move"};
const std::set<std::string> CommandVerbs = {"window", "world", "battle", "tutorial",
                                            "data",   "ex",    "param",  "landedit"};
const std::set<std::string> Modes = {"world", "battle", "event", "none"};

std::set<std::string> NamesOf(const XmlNode& root, const char* xpath, const char* attr) {
    std::set<std::string> out;
    XmlNodeList list;
    if (Succeeded(list.SelectNodes(root, xpath)))
        for (int32_t i = 0; i < list.Count(); ++i)
            out.insert(list.Item(i).GetAttrString(attr));
    return out;
}

} // namespace

void DataChecker::CheckEvents() {
    XmlNode root;
    const bool haveWaves = Load("System/WaveDefine.xml", root, false);
    const std::set<std::string> waves = haveWaves ? NamesOf(root, "File", "name") : std::set<std::string>();
    const bool haveBgm = Load("System/BGMDefine.xml", root, false);
    const std::set<std::string> bgms = haveBgm ? NamesOf(root, "File", "name") : std::set<std::string>();
    std::set<std::string> windows, planes, persons, jobs;
    XmlNode defines;
    const bool haveDefines = Load("System/WindowDefine.xml", defines, false);
    if (haveDefines)
        windows = NamesOf(defines, "Window", "name");
    if (Load("System/SystemPlane.xml", root, false))
        planes = NamesOf(root, "//Plane", "name");
    if (Load("Data/Job.xml", root, false))
        jobs = NamesOf(root, "Job", "name");
    if (Load("Data/PasonFiles.xml", root, false)) {
        XmlNodeList files;
        files.SelectNodes(root, "File");
        for (int32_t f = 0; f < files.Count(); ++f) {
            XmlNode file;
            if (file.Load(files.Item(f).GetAttrString("path")) == S_OK)
                for (const std::string& name : NamesOf(file, "Pason", "name"))
                    persons.insert(name);
        }
    }
    std::map<std::string, std::set<std::string>> faceSets; // set name -> expressions; loaded on use

    auto checkFile = [&](const XmlNode& at, const char* attr) {
        std::string path = at.GetAttrString(attr);
        if (!path.empty() && path[0] != '=' && !FileExists(path))
            Report(at, "event file \"" + path + "\" not found");
    };
    auto checkFace = [&](const XmlNode& at) {
        std::string spec = at.GetAttrString("face");
        if (spec.empty() || spec[0] == '=')
            return;
        std::string set = spec.substr(0, spec.find('/'));
        std::string expression = spec.find('/') == std::string::npos ? "" : spec.substr(spec.find('/') + 1);
        auto it = faceSets.find(set);
        if (it == faceSets.end()) {
            XmlNode file;
            std::set<std::string> names;
            if (file.Load("Tex/Face/" + set + ".xml") == S_OK)
                names = NamesOf(file, "//Plane", "name");
            it = faceSets.emplace(set, std::move(names)).first;
        }
        if (it->second.empty())
            Report(at, "face set \"" + set + "\" not found (Tex/Face/" + set + ".xml)");
        else if (!expression.empty() && !it->second.count(expression))
            Report(at, "face set \"" + set + "\" has no \"" + expression + "\"; its default is shown");
        else if (!it->second.count("default"))
            Report(at, "face set \"" + set + "\" has no \"default\"");
    };
    auto checkCommand = [&](const XmlNode& at) {
        std::string com = at.GetAttrString("com");
        if (com.empty())
            return;
        std::vector<std::string_view> tokens = SplitSlash(com);
        std::string verb(tokens[0]);
        if (verb.size() > 1 && verb[0] == '=')
            return;
        if (!CommandVerbs.count(verb)) {
            Report(at, "command \"" + com + "\": unknown verb \"" + verb + "\"");
            return;
        }
        if (verb == "window" && tokens.size() > 2 && tokens[1] == "comwnd" && haveDefines &&
            !windows.count(std::string(tokens[2])))
            Report(at, "command \"" + com + "\": no window definition \"" + std::string(tokens[2]) + "\"");
    };
    auto checkPlane = [&](const XmlNode& plane) {
        checkFile(plane, "event");
        checkCommand(plane);
        std::string tex = plane.GetAttrString("tex");
        if (!tex.empty() && !planes.count(tex) && !FileExists(tex))
            Report(plane, "picture \"" + tex + "\" is neither a system plane nor a file");
        if (tex.empty() && plane.GetAttrString("name").empty())
            Report(plane, "a menu item needs a \"name\" (its caption) or a \"tex\" (its picture)");
    };

    std::function<void(const XmlNode&)> walk = [&](const XmlNode& element) {
        const std::string name = element.GetName();
        if (!EventElements.count(name)) {
            Report(element, "unknown command \"" + name + "\" is skipped");
            return;
        }
        if (name == "LoadEvent" || name == "CallTrans")
            checkFile(element, "path");
        if (name == "Msg" || name == "Popup")
            checkFace(element);
        if (name == "Command")
            checkCommand(element);
        if (name == "Plane")
            checkPlane(element);
        if (name == "Sound") {
            std::string bgm = element.GetAttrString("bgm"), wave = element.GetAttrString("wave");
            if (haveBgm && !bgm.empty() && bgm[0] != '=' && !bgms.count(bgm))
                Report(element, "music \"" + bgm + "\" is not in System/BGMDefine.xml");
            if (haveWaves && !wave.empty() && wave[0] != '=' && !waves.count(wave))
                Report(element, "sound \"" + wave + "\" is not in System/WaveDefine.xml");
        }
        if (name == "Mode" && !Modes.count(element.GetAttrString("mode")))
            Report(element,
                   "mode \"" + element.GetAttrString("mode") + "\" is none of world, battle, event, none");
        if (name == "Member") {
            std::string who = element.GetAttrString("pason"), job = element.GetAttrString("job");
            if (!who.empty() && !persons.count(who))
                Report(element, "person \"" + who + "\" is not registered");
            if (!job.empty() && !jobs.count(job))
                Report(element, "job \"" + job + "\" is not registered");
        }
        if (name == "Shop") {
            std::string employ = element.GetAttrString("employ");
            if (!employ.empty())
                for (std::string_view piece : SplitSlash(employ))
                    if (!piece.empty() && !persons.count(std::string(piece)) &&
                        !jobs.count(std::string(piece)))
                        Report(element,
                               "\"" + std::string(piece) + "\" to hire is neither a person nor a job");
        }
        if (OpaqueElements.count(name))
            return;
        XmlNodeList children;
        children.SelectNodes(element, "*");
        for (int32_t i = 0; i < children.Count(); ++i)
            walk(children.Item(i));
    };

    // Every event file, and the command windows of the definitions (their Plane children are items).
    const fs::path base(GameRoot());
    std::error_code ec;
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(base / "Event", ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (it->is_regular_file() && ext == ".xml")
            files.push_back(fs::relative(it->path(), base, ec).generic_string());
    }
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        XmlNode event;
        if (Load(file, event, false))
            walk(event);
    }
    if (haveDefines) {
        XmlNodeList items;
        items.SelectNodes(defines, "Window/Plane[@com or @event or @tex]");
        for (int32_t i = 0; i < items.Count(); ++i)
            checkPlane(items.Item(i));
    }
    if (Load("System/KeyEvents.xml", root, false)) {
        XmlNodeList keys;
        keys.SelectNodes(root, "Event");
        for (int32_t i = 0; i < keys.Count(); ++i) {
            XmlNode key = keys.Item(i);
            if (key.GetAttrInt("key") <= 0 || key.GetAttrString("path").empty())
                Report(key, "a key binding needs a \"key\" above 0 and a \"path\"; this one is skipped");
            else
                checkFile(key, "path");
        }
    }
}

void DataChecker::CheckSplash() {
    const std::string path = "System/NowLoading.bmp";
    if (!FileExists(path))
        return; // the built-in picture is shown
    SDL_Surface* picture = SDL_LoadBMP(ResolvePath(path).c_str());
    if (!picture) {
        Report(path, 0, std::string("not a readable BMP picture: ") + SDL_GetError());
        return;
    }
    SDL_FreeSurface(picture);
}

void DataChecker::ReportMessage(const std::string& message) {
    std::string text = message;
    const std::string& root = GameRoot();
    if (text.rfind(root + "/", 0) == 0)
        text = text.substr(root.size() + 1);
    const size_t colon = text.find(": ");
    if (colon == std::string::npos) {
        Report(text, 0, "cannot be read");
        return;
    }
    std::string where = text.substr(0, colon);
    const std::string what = text.substr(colon + 2);
    int32_t line = 0;
    const size_t lineColon = where.rfind(':');
    if (lineColon != std::string::npos && ParseInt32(where.substr(lineColon + 1), line)) {
        where.resize(lineColon);
    } else {
        line = 0;
    }
    Report(where, line, what);
}

// The data files of one folder of the game with the given extension, as game paths in name order.
static std::vector<std::string> FilesOf(const std::string& folder, const std::string& extension) {
    std::vector<std::string> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(ResolvePath(folder), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (it->is_regular_file() && ext == extension)
            files.push_back(folder + "/" + it->path().filename().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

static const char* const kPoseNames[CharaSet::PoseCount] = {"stop",   "wait",           "attack",  "move",
                                                            "damage", "special attack", "recover", "dead"};

void DataChecker::CheckSprites() {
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
            ReportMessage(problem);
        if (Failed(loaded)) {
            if (set->Problems().empty())
                Report(file, 0, "the character set cannot be loaded");
            continue;
        }
        set->ResolvePoses(actions);
        for (int32_t pose = 0; pose < CharaSet::PoseCount; ++pose)
            if (set->PoseAction(pose) < 0)
                Report(file, 0,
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
            ReportMessage(error.empty() ? file + ": the model cannot be loaded" : error);
            continue;
        }
        for (size_t i = 0; i < model->Parts().size(); ++i)
            if (model->Parts()[i].PrimitiveCount() == 0)
                Report(file, 0, "part " + std::to_string(i + 1) + " has nothing to draw");
    }
}

int RunDataCheck(const std::string& dir) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "%s: no such game folder\n", dir.c_str());
        return 2;
    }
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
