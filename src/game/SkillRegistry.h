#pragma once
// The skills of "Data/Skill.xml". Skill names and effect keys share one name -> id table (ids from
// 1), so an ability key ("hp_up") has an id even when no skill bears that name. The table is
// guarded by a lock; the skills themselves are filled at start-up and then only read.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "game/SkillDef.h"

namespace banneret {

class XmlNode;

class SkillRegistry {
public:
    // A missing or broken file returns the XML layer's error and changes nothing.
    Result Load(const std::string& path = "Data/Skill.xml");
    void LoadFrom(const XmlNode& root);

    // The id of a skill name or effect key, or -1.
    int32_t IdOf(std::string_view name) const;
    // The name (skill or effect key) of an id, or the empty text.
    std::string NameOf(int32_t id) const;
    // The id of a name, registered with the next free id when new.
    int32_t Register(std::string_view name);
    const SkillDef* ById(int32_t id) const;
    const SkillDef* ByName(std::string_view name) const { return ById(IdOf(name)); }
    // The values of exactly that level; zeros when the skill or the level is not defined.
    SkillLevelValue LevelValue(int32_t id, int32_t level) const;

    const std::string& IconTexture() const { return iconTexture; }
    // The level mark planes by level.
    const std::map<int32_t, SkillPlane>& LevelPlanes() const { return levelPlanes; }
    const std::map<int32_t, SkillDef>& All() const { return skills; }

private:
    void ParseSkill(const XmlNode& element, const std::map<std::string, SkillPlane, std::less<>>& base);

    mutable std::mutex lock; // guards `ids` and `nextId`
    std::map<std::string, int32_t, std::less<>> ids;
    int32_t nextId = 1;
    std::map<int32_t, SkillDef> skills;
    std::map<int32_t, SkillPlane> levelPlanes;
    std::string iconTexture;
};

} // namespace banneret
