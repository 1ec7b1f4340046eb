/*
 * Loads the two formation tables from one XML root. LoadFrom empties both maps and then rebuilds
 * them, so a second load replaces everything. Army and Party look up by name through the
 * transparent comparator, so a string_view needs no copy.
 */
#include "game/FormationTable.h"

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"

namespace banneret {

Result FormationTable::Load(const std::string& path) {
    XmlNode root;
    // On a load failure nothing is cleared, so the tables from an earlier load stay.
    if (Result r = root.Load(path); Failed(r))
        return r;
    LoadFrom(root);
    return S_OK;
}

void FormationTable::LoadFrom(const XmlNode& root) {
    armies.clear();
    parties.clear();
    XmlNodeList list, children;
    if (Succeeded(list.SelectNodes(root, "Formation")))
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode formation = list.Item(i);
            std::string name = formation.GetAttrString("name");
            if (name.empty()) {
                DefinitionReader::Report(formation, "a Formation without \"name\" is skipped");
                continue;
            }
            std::vector<ArmySlot> slots;
            if (Succeeded(children.SelectNodes(formation, "Paty")))
                for (int32_t j = 0; j < children.Count(); ++j) {
                    XmlNode paty = children.Item(j);
                    ArmySlot slot;
                    // Missing slot attributes keep the ArmySlot defaults of 0, and bad ones are
                    // reported by ReadInt and ReadFloat.
                    DefinitionReader::ReadInt(paty, "id", slot.id);
                    DefinitionReader::ReadFloat(paty, "x", slot.x);
                    DefinitionReader::ReadFloat(paty, "y", slot.y);
                    DefinitionReader::ReadFloat(paty, "dir", slot.dir);
                    slots.push_back(slot);
                }
            // A repeated name replaces the earlier entry, so the last Formation of a name wins.
            armies[name] = std::move(slots);
        }
    if (Succeeded(list.SelectNodes(root, "Paty")))
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode paty = list.Item(i);
            std::string name = paty.GetAttrString("name");
            if (name.empty()) {
                DefinitionReader::Report(paty, "a Paty formation without \"name\" is skipped");
                continue;
            }
            std::vector<MemberPosition> positions;
            if (Succeeded(children.SelectNodes(paty, "Member")))
                for (int32_t j = 0; j < children.Count(); ++j) {
                    XmlNode member = children.Item(j);
                    MemberPosition pos;
                    DefinitionReader::ReadFloat(member, "x", pos.x);
                    DefinitionReader::ReadFloat(member, "y", pos.y);
                    positions.push_back(pos);
                }
            // As with armies, a later Paty with the same name overwrites the earlier one.
            parties[name] = std::move(positions);
        }
}

const std::vector<ArmySlot>* FormationTable::Army(std::string_view name) const {
    auto it = armies.find(name);
    if (it != armies.end())
        return &it->second;
    // The fallback is begin() of the sorted map, so it is the name that sorts first, not the first
    // in the file.
    return armies.empty() ? nullptr : &armies.begin()->second;
}

const std::vector<MemberPosition>* FormationTable::Party(std::string_view name) const {
    auto it = parties.find(name);
    return it == parties.end() ? nullptr : &it->second;
}

} // namespace banneret
