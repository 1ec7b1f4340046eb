/*
 * Reads the Battle section into the defaults that BattleSettings already holds, one attribute at a
 * time. The two Positive overloads wrap DefinitionReader's numeric reads with a range check, so a
 * value is either taken or left at its default with a report. Values under Range and BraveRate
 * come from child elements, and Money entries are matched to a side by name.
 */
#include "game/BattleSettings.h"

#include <cmath>

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"
#include "game/Paty.h"

namespace banneret {

namespace {

// Used only for a value that did parse as a number but is out of range; a value that does not
// parse is already reported by DefinitionReader.
void Ignored(const XmlNode& node, std::string_view attr, std::string_view rule) {
    DefinitionReader::Report(node, "\"" + std::string(attr) + "\" of " + node.GetName() + " must be " +
                                       std::string(rule) + "; the default stays");
}

// A float taken when it is present, finite and greater than 0.
void Positive(const XmlNode& node, std::string_view attr, float& out) {
    float v = 0;
    if (!DefinitionReader::ReadFloat(node, attr, v))
        return;
    // isfinite rejects NaN and infinities, which the v > 0 test alone would let through for +inf;
    // 0 and negatives are reported.
    if (std::isfinite(v) && v > 0)
        out = v;
    else
        Ignored(node, attr, "greater than 0");
}

// An integer taken when it is present and greater than 0.
void Positive(const XmlNode& node, std::string_view attr, int32_t& out) {
    int32_t v = 0;
    if (!DefinitionReader::ReadInt(node, attr, v))
        return;
    if (v > 0)
        out = v;
    else
        Ignored(node, attr, "greater than 0");
}

} // namespace

void BattleSettings::Read(const XmlNode& section) {
    Positive(section, "maxlev", maxlev);
    Positive(section, "nextexp", nextexp);
    Positive(section, "combo", combo);
    Positive(section, "soul", soul);
    Positive(section, "skilllev", skilllev);
    Positive(section, "minscale", minscale);
    Positive(section, "maxscale", maxscale);
    // Unlike the Positive fields, patymove takes any integer, including 0 and negatives.
    int32_t move = 0;
    if (DefinitionReader::ReadInt(section, "patymove", move))
        patymove = move;

    // A missing Range element is silent and leaves all six ranges at their defaults.
    XmlNode range;
    if (Succeeded(section.SelectNode("Range", range))) {
        Positive(range, "batin", batin);
        Positive(range, "batkeep", batkeep);
        Positive(range, "formation", formation);
        Positive(range, "tactics", tactics);
        Positive(range, "escape", escape);
        Positive(range, "runmax", runmax);
    }
    XmlNode brave;
    if (Succeeded(section.SelectNode("BraveRate", brave))) {
        float v = 0;
        if (DefinitionReader::ReadFloat(brave, "up", v)) {
            // Each BraveRate bound has its own sign rule, so "up" of 3 is taken but "down" of 3 is
            // reported and braveDown stays -5.
            if (std::isfinite(v) && v >= 0)
                braveUp = v;
            else
                Ignored(brave, "up", "0 or more");
        }
        if (DefinitionReader::ReadFloat(brave, "down", v)) {
            if (std::isfinite(v) && v <= 0)
                braveDown = v;
            else
                Ignored(brave, "down", "0 or less");
        }
        // dleader only has to be finite; any sign is taken.
        if (DefinitionReader::ReadFloat(brave, "dleader", v)) {
            if (std::isfinite(v))
                braveLeader = v;
            else
                Ignored(brave, "dleader", "a finite number");
        }
    }
    XmlNodeList moneyList;
    if (Succeeded(moneyList.SelectNodes(section, "Money"))) {
        for (int32_t i = 0; i < moneyList.Count(); ++i) {
            XmlNode m = moneyList.Item(i);
            // A name that SideFromName does not map into 0..money.size()-1 is skipped without a
            // report; for a known side, val must be greater than 0.
            int32_t side = static_cast<int32_t>(SideFromName(m.GetAttrString("name")));
            if (side >= 0 && side < static_cast<int32_t>(money.size()))
                Positive(m, "val", money[static_cast<size_t>(side)]);
        }
    }
}

} // namespace banneret
