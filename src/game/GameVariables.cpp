/*
 * Holds the game counters and the save block, and reads system variables and roster queries for
 * scripts. Money comes from the roster, and flags and script variables come from their own
 * members, so Clear, SetPersistent and TakeSavedGame fan out to those parts. Every change goes
 * through CountChange, so one number tells a watcher that something moved. TakeSavedGame moves a
 * loaded store into this one and leaves the source cleared.
 */
#include "game/GameVariables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/JsonWriter.h"
#include "core/Number.h"
#include "core/Random.h"
#include "core/Utf8.h"
#include "game/ItemLookup.h"

namespace banneret {

GameVariables::GameVariables() {
    Clear();
}

// Names that are not listed return false with `out` untouched, so the caller can try other
// sources.
bool GameVariables::SystemValue(std::string_view name, GameValue& out) const {
    if (name == "_money")
        out = GameValue::Integer(roster.Money());
    else if (name == "_rnd")
        out = GameValue::Number(static_cast<float>(Rand()) / static_cast<float>(Random::kMax));
    else if (name == "_monlev")
        out = GameValue::Integer(monsterLevel);
    else if (name == "_battime")
        out = GameValue::Double(battleTime);
    else if (name == "_nowpos")
        out = GameValue::Text(Position());
    else if (name == "_maxcombo")
        out = GameValue::Integer(bestCombo);
    else if (name == "_stage")
        out = GameValue::Text(stage);
    else
        return false;
    return true;
}

bool GameVariables::ParamValue(const std::vector<std::string>& tokens, GameValue& out) const {
    // tokens[1] selects the query, and tokens[3] onward are its arguments; a missing argument
    // reads as an empty text.
    if (tokens.size() < 2)
        return false;
    const std::string& what = tokens[1];
    const std::string none;
    const std::string& arg = tokens.size() > 3 ? tokens[3] : none;
    const auto& parties = roster.Parties();
    const auto& members = roster.Members();
    if (what == "rnd") {
        if (tokens.size() < 4)
            return false;
        size_t choices = tokens.size() - 3;
        // The choice index is Rand scaled into 0..choices-1. With three choices it is 0, 1 or 2,
        // and min keeps it at the last choice at most.
        size_t pick = std::min(choices - 1, static_cast<size_t>(Rand()) * choices / (Random::kMax + 1));
        out = GameValue::Text(tokens[3 + pick]);
        return true;
    }
    if (what == "patycount") {
        out = GameValue::Integer(static_cast<int32_t>(parties.size()));
        return true;
    }
    if (what == "korank") {
        int32_t place = 0;
        // The place is 1-based, so 1 is the person with the most kills, and it must not exceed the
        // member count.
        if (!ParseInt32(arg, place) || place < 1 || place > static_cast<int32_t>(members.size()))
            return false;
        std::vector<const Pason*> ranked;
        for (const auto& entry : members)
            ranked.push_back(&entry.second); // ascending person id
        // stable_sort keeps equal kill counts in member order, so the lower person id ranks
        // higher.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Pason* a, const Pason* b) { return a->kill > b->kill; });
        out = GameValue::Text(ranked[static_cast<size_t>(place - 1)]->Name());
        return true;
    }
    if (what == "leader") {
        const Paty* paty = nullptr;
        int32_t index = 0;
        // "ex" selects the stock list; otherwise the argument is a party index from 0, and an
        // empty party gives false.
        if (arg == "ex")
            paty = &roster.Stock();
        else if (ParseInt32(arg, index) && index >= 0 && index < static_cast<int32_t>(parties.size()))
            paty = &parties[static_cast<size_t>(index)];
        if (!paty || paty->Count() == 0)
            return false;
        out = GameValue::Text(paty->members[0].Name());
        return true;
    }
    return false;
}

// --- Counters of the game ---------------------------------------------------------------------------

int32_t GameVariables::RaiseBestCombo(int32_t count) {
    // Only a new best is stored and counted, and the best so far is returned either way.
    if (count > bestCombo) {
        bestCombo = count;
        CountChange();
    }
    return bestCombo;
}

void GameVariables::AddBattleTime(double delta) {
    // A non-finite delta is dropped so it cannot make the total NaN or infinite.
    if (!std::isfinite(delta))
        return;
    battleTime += delta;
    CountChange();
}

void GameVariables::SetPosition(std::string_view name) {
    // The field is zeroed first so that a shorter name leaves no bytes of the old one.
    std::memset(position, 0, sizeof position);
    Utf8CopyToField(name, position, 16);
    CountChange();
}

std::string GameVariables::Position() const {
    return Utf8FromField(position, sizeof position);
}

void GameVariables::SetStage(std::string_view text) {
    stage = std::string(text);
    CountChange();
}

bool GameVariables::SetMonsterLevel(int32_t level) {
    // Levels of 0 or below are refused and leave the old level.
    if (level <= 0)
        return false;
    monsterLevel = level;
    CountChange();
    return true;
}

// --- The store --------------------------------------------------------------------------------------

void GameVariables::AddPlayTime(double seconds) {
    if (std::isfinite(seconds) && seconds > 0)
        playTime = std::min(playTime + seconds, 4294967295.0);
}

PersistentBlock GameVariables::Persistent() const {
    PersistentBlock block{};
    std::memcpy(block.position, position, sizeof block.position);
    block.money = roster.Money();
    block.battleTime = battleTime;
    block.bestCombo = bestCombo;
    // The clamp is repeated here so that the cast is in range even if playTime was set another
    // way.
    block.playSeconds = static_cast<uint32_t>(std::min(playTime, 4294967295.0));
    std::memcpy(block.globalFlags, flags.GlobalBits(), sizeof block.globalFlags);
    return block;
}

void GameVariables::SetPersistent(const PersistentBlock& block) {
    std::memset(position, 0, sizeof position);
    // The saved position is read as text and copied back through the same 16-byte copy that
    // SetPosition uses.
    Utf8CopyToField(Utf8FromField(block.position, sizeof block.position), position, 16);
    // The stage text and monster level are not part of the block and keep their current values.
    roster.RestoreMoney(block.money);
    battleTime = block.battleTime;
    bestCombo = block.bestCombo;
    playTime = block.playSeconds;
    flags.SetGlobalBits(block.globalFlags);
    CountChange();
}

void GameVariables::Clear() {
    // The flag numbering survives, because ClearBits only zeroes the bits.
    flags.ClearBits();
    std::memset(position, 0, sizeof position);
    battleTime = 0;
    playTime = 0;
    bestCombo = 0;
    roster.ClearGame();
    scripts.ClearVariables();
    // The time stamp is reset to now; TakeSavedGame replaces it with the loaded one afterwards.
    timeStamp = std::chrono::system_clock::now();
    CountChange();
}

void GameVariables::TakeSavedGame(GameVariables& loaded, bool withStage) {
    // Clearing first keeps nothing from the current game that the block or the moved parts do not
    // overwrite.
    Clear();
    SetPersistent(loaded.Persistent());
    timeStamp = loaded.timeStamp;
    scripts.TakeVariables(loaded.scripts);
    roster.TakeSavedGame(loaded.roster);
    if (withStage)
        stage = std::move(loaded.stage);
    // After its parts have been taken, the source is cleared so it cannot be mistaken for a live
    // game.
    loaded.Clear();
    CountChange();
}

void GameVariables::WriteDump(JsonWriter& json) const {
    json.Key("flags");
    json.BeginArray();
    for (const std::string& name : flags.SetFlagNames())
        json.String(name);
    json.EndArray();

    json.Key("vars");
    json.BeginObject();
    for (const auto& [name, value] : scripts.Variables()) {
        json.Key(name);
        if (value.IsNumber())
            json.Number(value.AsNumber());
        else if (value.IsText())
            json.String(value.AsText());
        else
            json.Null();
    }
    json.EndObject();

    json.Key("money");
    json.Int(roster.Money());

    json.Key("inventory");
    json.BeginArray();
    for (const auto& [id, count] : roster.Inventory()) {
        json.BeginObject();
        json.Key("id");
        json.Int(id);
        json.Key("count");
        json.Int(count);
        json.EndObject();
    }
    json.EndArray();

    json.Key("persons");
    json.BeginArray();
    for (const auto& [id, p] : roster.Members()) {
        json.BeginObject();
        json.Key("id");
        json.Int(id);
        json.Key("name");
        json.String(p.Name());
        json.Key("job");
        json.String(p.JobName());
        json.Key("level");
        json.Int(p.level);
        json.Key("exp");
        json.Int(p.exp);
        // The ids of the worn weapon, body armour and accessory (0: nothing).
        json.Key("wep");
        // ItemKeyId turns the worn item key into its id.
        json.Int(ItemKeyId(p.wep));
        json.Key("body");
        json.Int(ItemKeyId(p.body));
        json.Key("acs");
        json.Int(ItemKeyId(p.acs));
        json.EndObject();
    }
    json.EndArray();

    auto writeParty = [&json](const Paty& paty) {
        json.BeginObject();
        json.Key("tactics");
        json.Int(paty.tactics);
        json.Key("escape");
        json.Number(paty.escape);
        json.Key("members");
        json.BeginArray();
        for (int32_t i = 0; i < paty.Count(); ++i) {
            const PatyMember& m = paty.members[static_cast<size_t>(i)];
            json.BeginObject();
            json.Key("name");
            json.String(m.Name());
            json.Key("x");
            json.Number(m.x);
            json.Key("y");
            json.Number(m.y);
            json.EndObject();
        }
        json.EndArray();
        json.EndObject();
    };
    json.Key("parties");
    json.BeginArray();
    for (const Paty& paty : roster.Parties())
        writeParty(paty);
    json.EndArray();
    // The stock list as the roster keeps it: a person placed in a party may be in it as well.
    json.Key("stock");
    writeParty(roster.Stock());
    // The persons owned and in no party, by name.
    json.Key("reserve");
    json.BeginArray();
    for (const auto& member : roster.Members()) {
        const std::string name = member.second.Name();
        // Membership is tested by name through IndexOf, so the stock list does not count as a
        // party here.
        const bool inParty = std::any_of(roster.Parties().begin(), roster.Parties().end(),
                                         [&](const Paty& paty) { return paty.IndexOf(name) >= 0; });
        if (!inParty)
            json.String(name);
    }
    json.EndArray();
}

} // namespace banneret
