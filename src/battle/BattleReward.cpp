/*
 * Computes and pays a battle's rewards. Set gathers rates, bonus money and item ids from "Result"
 * elements. KoBonus and Medical scale the money summed from the side records by a rate and the
 * monster level, and Figures gathers these into one snapshot. Pay moves one snapshot into the game
 * variables and sets a paid latch, so later calls do nothing until Reset and Figures keeps
 * returning what was paid. ResultText walks the "Result" children and turns each into a display
 * line through ResultLine.
 */
#include "battle/BattleReward.h"

#include <cmath>

#include "core/Diagnostics.h"
#include "core/Math.h"
#include "data/Labels.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/GameVariables.h"
#include "game/ItemRegistry.h"
#include "ui/AutoBuyWindow.h"

namespace banneret {

namespace {

int32_t Level(int32_t monlev) {
    // A level of 0 or below counts as 1, so it never zeroes or flips the sign of a reward.
    return monlev < 1 ? 1 : monlev;
}

// The money of the sides with these side indexes, in 64 bits.
int64_t MoneyOf(const SideMap& sides, bool user) {
    int64_t sum = 0;
    for (const auto& [name, record] : sides)
        if ((record.side == 0) == user)
            sum += record.money;
    return sum;
}

int32_t Share(int64_t money, double rate, int32_t monlev) {
    // Money 250 at rate 1.5 and level 3 gives 1125. Fractions are truncated toward zero, and the
    // result is saturated to the int32 range.
    return SaturateToInt32(std::trunc(static_cast<double>(money) * rate * Level(monlev)));
}

// A rate attribute; false when it is missing or not a usable number.
bool ReadRate(const XmlNode& element, const char* name, double& rate) {
    if (!element.HasAttr(name))
        return false;
    const double value = element.GetAttrFloat(name);
    // A value that is not finite, or whose magnitude is above 1e6, is reported and leaves the rate
    // as it was.
    if (!std::isfinite(value) || std::fabs(value) > 1e6) {
        ReportProblem(element.DocumentPath(), element.GetLine(),
                      std::string("\"") + name + "\" of a Result is not a usable rate");
        return false;
    }
    rate = static_cast<float>(value);
    return true;
}

std::string MoneyLine(const std::string& label, int32_t value, const std::string& unit) {
    return FillLabel(Label("result.money"), {value}, {label, unit});
}

} // namespace

void BattleReward::Reset() {
    koRate = 1;
    medicalRate = -1;
    bonus = 0;
    won.clear();
    paid = false;
    paidFigures = {};
}

void BattleReward::Set(const XmlNode& element, const ItemRegistry* items) {
    ReadRate(element, "ko", koRate);
    ReadRate(element, "medical", medicalRate);
    // The bonus accumulates over several Result elements; it is added in 64 bits and then clamped.
    bonus = ClampToInt32(static_cast<int64_t>(bonus) + element.GetAttrInt("bonus"));
    const int32_t item = element.GetAttrInt("item");
    // A missing attribute or an id of 0 or below adds no item.
    if (item <= 0)
        return;
    // Without a catalogue, every positive id is accepted.
    if (items && !items->Contains(item)) {
        ReportProblem(element.DocumentPath(), element.GetLine(),
                      "the reward item " + std::to_string(item) + " is not in the item catalogue; skipped");
        return;
    }
    won.push_back(item);
}

int32_t BattleReward::KoBonus(const SideMap& sides, int32_t monlev) const {
    return Share(MoneyOf(sides, false), koRate, monlev);
}

int32_t BattleReward::Medical(const SideMap& sides, int32_t monlev) const {
    return Share(MoneyOf(sides, true), medicalRate, monlev);
}

ResultFigures BattleReward::Figures(const SideMap& sides, int32_t bestCombo, int32_t monlev) const {
    // After payment the snapshot that was paid is returned, whatever the side records hold now.
    if (paid)
        return paidFigures;
    ResultFigures f;
    f.medical = Medical(sides, monlev);
    f.ko = KoBonus(sides, monlev);
    f.bonus = bonus;
    f.combo = bestCombo;
    f.items = won;
    return f;
}

bool BattleReward::Pay(GameVariables& vars, const SideMap& sides, int32_t bestCombo, double battleMs) {
    if (paid)
        return false;
    const ResultFigures figures = Figures(sides, bestCombo, vars.MonsterLevel());
    // The three int32 figures are summed in 64 bits, so the total cannot overflow before it
    // reaches AddMoney.
    vars.Roster().AddMoney(static_cast<int64_t>(figures.bonus) + figures.ko + figures.medical);
    vars.RaiseBestCombo(bestCombo);
    vars.AddBattleTime(battleMs);
    for (int32_t item : won)
        vars.Roster().AddItem(item, 1);
    // Reset clears the rates, the bonus and the won items. The paid latch and its snapshot are set
    // after it so they survive.
    Reset();
    paid = true;
    paidFigures = figures;
    return true;
}

std::string ResultLine(const XmlNode& child, const ResultFigures& figures, const std::string& moneyUnit,
                       const ItemRegistry* items) {
    const std::string type = child.GetAttrString("type");
    const std::string msg = child.GetAttrString("msg");
    // A non-empty "msg" replaces the default label from the labels table.
    auto label = [&](const char* key) { return msg.empty() ? Label(key) : msg; };
    if (type == "medical")
        return MoneyLine(label("result.medical"), figures.medical, moneyUnit);
    if (type == "ko")
        return MoneyLine(label("result.ko"), figures.ko, moneyUnit);
    // A bonus of 0 produces no line at all.
    if (type == "bonus")
        return figures.bonus == 0 ? std::string()
                                  : MoneyLine(label("result.bonus"), figures.bonus, moneyUnit);
    if (type == "combo")
        return FillLabel(Label("result.count"), {figures.combo}, {label("result.combo")});
    if (type == "msg")
        return msg;
    if (type == "items") {
        std::string lines;
        for (int32_t id : figures.items) {
            // Ids the catalogue lacks are skipped, and so is every id when no catalogue is given.
            if (!items || !items->Contains(id))
                continue;
            if (!lines.empty())
                lines += '\n';
            lines += items->ById(id).str + " ";
        }
        return lines;
    }
    return {};
}

std::string ResultText(const XmlNode& element, const ResultFigures& figures, const std::string& moneyUnit,
                       const ItemRegistry* items) {
    std::string text;
    XmlNodeList children;
    // If the selection fails, the text is empty.
    if (Failed(children.SelectNodes(element, "Result")))
        return text;
    for (int32_t i = 0; i < children.Count(); ++i) {
        const std::string line = ResultLine(children.Item(i), figures, moneyUnit, items);
        // Empty lines are dropped, so newlines appear only between lines that have text.
        if (line.empty())
            continue;
        if (!text.empty())
            text += '\n';
        text += line;
    }
    return text;
}

} // namespace banneret
