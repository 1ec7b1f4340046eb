#pragma once
// The data tables and resource caches of the game. So far: the system message table of
// "system/SystemMsg.xml", the skills, items, jobs and persons, the formations, and the "Battle"
// settings the person and item rules read; the other registries and caches join it as their
// subsystems arrive.
#include <map>
#include <string>
#include <string_view>

#include "core/Result.h"
#include "data/ResourceCache.h"
#include "game/BattleSettings.h"
#include "game/FormationTable.h"
#include "game/ItemRegistry.h"
#include "game/JobRegistry.h"
#include "game/PasonRegistry.h"
#include "game/SkillRegistry.h"
#include "gfx/CharaCache.h"
#include "gfx/FaceCache.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/PlaneList.h"
#include "gfx/PolyModelCache.h"
#include "gfx/TextureCache.h"

namespace banneret {

class SystemMessages {
public:
    // Reads Msg elements ("name", "str"); empty names or texts are skipped, a later name replaces
    // an earlier one. A missing or broken file leaves the table empty and returns the failure.
    Result Load(const std::string& path);
    // The text, or the empty text for an unknown name.
    std::string Find(std::string_view name) const;
    size_t Count() const { return table.size(); }

private:
    std::map<std::string, std::string, std::less<>> table;
};

class GameDatabase {
public:
    SystemMessages& Messages() { return messages; }
    const SystemMessages& Messages() const { return messages; }
    JobRegistry& Jobs() { return jobs; }
    const JobRegistry& Jobs() const { return jobs; }
    PasonRegistry& Pasons() { return pasons; }
    const PasonRegistry& Pasons() const { return pasons; }
    SkillRegistry& Skills() { return skills; }
    const SkillRegistry& Skills() const { return skills; }
    ItemRegistry& Items() { return itemRegistry; }
    const ItemRegistry& Items() const { return itemRegistry; }
    FormationTable& Formations() { return formations; }
    const FormationTable& Formations() const { return formations; }
    BattleSettings& Battle() { return battle; }
    const BattleSettings& Battle() const { return battle; }
    // Parsed XML documents by path (event and window files), textures by path, plane files by path,
    // and the system planes of "System/SystemPlane.xml".
    XmlDocumentCache& Documents() { return documents; }
    TextureCache& Textures() { return textures; }
    PlaneFileCache& PlaneFiles() { return planeFiles; }
    RegionList& SystemPlanes() { return systemPlanes; }
    const RegionList& SystemPlanes() const { return systemPlanes; }
    PlaneSources Sources() { return PlaneSources{&textures, &planeFiles}; }
    // The face sets of message windows ("Tex/Face/<set>.xml"), over the texture and plane file caches.
    FaceCache& Faces() { return faces; }
    // The character sets ("Tex/Chara/<name>.xml") with the process-wide action-name table.
    CharaCache& Charas() { return charas; }
    // The poly models ("Poly/<name>.xml" and their ".poly" caches).
    PolyModelCache& Models() { return models; }

private:
    SystemMessages messages;
    SkillRegistry skills;
    ItemRegistry itemRegistry;
    JobRegistry jobs;
    PasonRegistry pasons;
    FormationTable formations;
    BattleSettings battle;
    RegionList systemPlanes;
    // The background caches last: their loader threads stop before the tables above go.
    XmlDocumentCache documents{LoadXmlDocument};
    TextureCache textures;
    PlaneFileCache planeFiles{&textures};
    FaceCache faces{PlaneSources{&textures, &planeFiles}}; // goes before the caches it reads from
    CharaCache charas{PlaneSources{&textures, &planeFiles}}; // its worker stops first
    PolyModelCache models{&textures};
};

} // namespace banneret
