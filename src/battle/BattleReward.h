#pragma once
// What a battle pays out. Every fallen unit adds money to the record of its side while the battle
// runs; the "Result" command sets the rates and the extra rewards; paying moves them into the game
// variables once:
//
//   KO bonus = (money of the enemy and neutral sides) x ko x monlev           (ko 1 unless set)
//   medical  = (money of the player's side) x medical x monlev           (medical -1 unless set)
//   paid     = bonus money + KO bonus + medical, then the won items (one each)
//
// The result lines ("Result" children by their "type") are built from a snapshot of these figures.
// Their default labels and formats come from the labels table; a label or a "msg" from data is only
// ever copied into a line, never read as a format.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "battle/SideRecord.h"

namespace banneret {

class GameVariables;
class ItemRegistry;
class XmlNode;

using SideMap = std::map<std::string, SideRecord, std::less<>>;

// The figures a result shows, taken at one moment.
struct ResultFigures {
    int32_t medical = 0;
    int32_t ko = 0;
    int32_t bonus = 0;
    int32_t combo = 0;
    std::vector<int32_t> items;
};

class BattleReward {
public:
    // No rate set (KO 1, medical -1, each times the monster level when used), no bonus money, no won
    // items, not paid.
    void Reset();
    // The settings of a "Result" element: "ko" and "medical" replace their rates, "bonus" adds to
    // the bonus money, "item" above 0 joins the won items. An item the catalogue does not know is
    // reported and skipped (without a catalogue every id is taken); a rate that is not a usable
    // number is reported and ignored.
    void Set(const XmlNode& element, const ItemRegistry* items);

    // With the monster level `monlev` (below 1 counts as 1); truncated, computed in 64 bits and
    // saturated.
    int32_t KoBonus(const SideMap& sides, int32_t monlev) const;
    int32_t Medical(const SideMap& sides, int32_t monlev) const;
    int32_t BonusMoney() const { return bonus; }
    const std::vector<int32_t>& WonItems() const { return won; }
    bool Paid() const { return paid; }
    // The figures now, with the battle's best combo; once paid, the figures that were paid.
    ResultFigures Figures(const SideMap& sides, int32_t bestCombo, int32_t monlev) const;

    // Pays into `vars` (its monster level sets the rates): the money (clamped by the store), the
    // best combo and the battle time (`battleMs`), one piece of each won item; then resets and
    // marks itself paid. False, and nothing changes, when it was paid already (until the next Reset).
    bool Pay(GameVariables& vars, const SideMap& sides, int32_t bestCombo, double battleMs);

private:
    double koRate = 1;       // times the monster level
    double medicalRate = -1; // times the monster level
    int32_t bonus = 0;
    std::vector<int32_t> won;
    bool paid = false;
    ResultFigures paidFigures;
};

// The line of one "Result" child by its "type" ("medical", "ko", "bonus", "combo", "msg", "items");
// empty for no line (a bonus of 0, no won items, another type). `moneyUnit` follows money values;
// `items` names the won items (without it they are left out).
std::string ResultLine(const XmlNode& child, const ResultFigures& figures, const std::string& moneyUnit,
                       const ItemRegistry* items);
// The lines of the "Result" children of `element`, in order, joined with "\n".
std::string ResultText(const XmlNode& element, const ResultFigures& figures, const std::string& moneyUnit,
                       const ItemRegistry* items);

} // namespace banneret
