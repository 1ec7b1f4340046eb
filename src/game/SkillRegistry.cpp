/*
 * Builds the skill table from a parsed skill file: the icon texture path, named base planes, level
 * mark planes, then each Skill element. The base planes live only while LoadFrom runs and give a
 * skill its icon by name. ParseSkill registers the skill name and then its effect key in the
 * shared name -> id table. Only IdOf, NameOf and Register take the lock; the skills map is read
 * without it.
 */
#include "game/SkillRegistry.h"

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"

namespace banneret {

namespace {

SkillPlane ReadPlane(const XmlNode& node) {
    return SkillPlane{node.GetAttrInt("x"), node.GetAttrInt("y"), node.GetAttrInt("w"), node.GetAttrInt("h")};
}

} // namespace

Result SkillRegistry::Load(const std::string& path) {
    XmlNode root;
    // A load failure returns before LoadFrom, so the current skills and planes stay.
    if (Result r = root.Load(path); Failed(r))
        return r;
    LoadFrom(root);
    return S_OK;
}

void SkillRegistry::LoadFrom(const XmlNode& root) {
    XmlNode file;
    // Without AddTex/File the previous icon texture path is kept.
    if (Succeeded(root.SelectNode("AddTex/File", file)))
        iconTexture = file.GetAttrString("path");

    std::map<std::string, SkillPlane, std::less<>> base;
    XmlNodeList list;
    if (Succeeded(list.SelectNodes(root, "BasePlane")))
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode plane = list.Item(i);
            std::string name = plane.GetAttrString("name");
            if (name.empty())
                DefinitionReader::Report(plane, "a BasePlane without \"name\" is skipped");
            else
                base[name] = ReadPlane(plane);
        }
    // Planes and skills are emptied before refilling, but the id table and `nextId` are not, so on
    // a reload each known name keeps its id.
    levelPlanes.clear();
    if (Succeeded(list.SelectNodes(root, "LevelPlane")))
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode plane = list.Item(i);
            // Keyed by "lev"; a repeated level overwrites the earlier plane.
            levelPlanes[plane.GetAttrInt("lev")] = ReadPlane(plane);
        }

    skills.clear();
    if (Succeeded(list.SelectNodes(root, "Skill")))
        for (int32_t i = 0; i < list.Count(); ++i)
            ParseSkill(list.Item(i), base);
}

void SkillRegistry::ParseSkill(const XmlNode& element,
                               const std::map<std::string, SkillPlane, std::less<>>& base) {
    SkillDef skill;
    skill.name = element.GetAttrString("name");
    if (skill.name.empty()) {
        DefinitionReader::Report(element, "a Skill without \"name\" is skipped");
        return;
    }
    // The name is registered before the effect key, so in a fresh table a first skill "fire" with
    // effect "burn" gets 1 and "burn" gets 2.
    skill.id = Register(skill.name);
    skill.str = element.GetAttrString("str");
    skill.type = element.GetAttrString("type");
    skill.help = element.GetAttrString("help");
    skill.act = element.GetAttrString("act");
    DefinitionReader::ReadFloat(element, "shake", skill.shake);
    std::string effect = element.GetAttrString("effect");
    skill.effect = effect.empty() ? skill.id : Register(effect);
    auto plane = base.find(skill.name);
    // A base plane of the same name overrides the element's own x/y/w/h.
    skill.icon = plane != base.end() ? plane->second : ReadPlane(element);

    XmlNodeList levels;
    if (Succeeded(levels.SelectNodes(element, "Level")))
        for (int32_t i = 0; i < levels.Count(); ++i) {
            XmlNode level = levels.Item(i);
            SkillLevelValue value;
            DefinitionReader::ReadFloat(level, "pow", value.pow);
            DefinitionReader::ReadFloat(level, "range", value.range);
            DefinitionReader::ReadInt(level, "count", value.count);
            // A repeated "lev" overwrites the earlier values of that level.
            skill.levels[level.GetAttrInt("lev")] = value;
        }
    // The id is read before the move; a second Skill of the same name replaces the first under the
    // same id.
    int32_t id = skill.id;
    skills[id] = std::move(skill);
}

int32_t SkillRegistry::IdOf(std::string_view name) const {
    std::lock_guard guard(lock);
    auto it = ids.find(name);
    // Ids start at 1, so -1 never finds a skill and ByName of an unknown name gives null.
    return it == ids.end() ? -1 : it->second;
}

std::string SkillRegistry::NameOf(int32_t id) const {
    std::lock_guard guard(lock);
    // A linear scan: the table is keyed by name, and each id is handed out once.
    for (const auto& [name, value] : ids)
        if (value == id)
            return name;
    return {};
}

int32_t SkillRegistry::Register(std::string_view name) {
    std::lock_guard guard(lock);
    auto it = ids.find(name);
    if (it != ids.end())
        return it->second;
    // Ids count up from 1 and are never reused.
    int32_t id = nextId++;
    ids.emplace(std::string(name), id);
    return id;
}

const SkillDef* SkillRegistry::ById(int32_t id) const {
    auto it = skills.find(id);
    return it == skills.end() ? nullptr : &it->second;
}

SkillLevelValue SkillRegistry::LevelValue(int32_t id, int32_t level) const {
    const SkillDef* skill = ById(id);
    if (!skill)
        return {};
    auto it = skill->levels.find(level);
    return it == skill->levels.end() ? SkillLevelValue{} : it->second;
}

} // namespace banneret
