#include "game/GameVariables.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/JsonWriter.h"
#include "core/Number.h"
#include "core/Random.h"
#include "core/SlashList.h"
#include "core/Utf8.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"
#include "game/SystemMessageSink.h"

namespace banneret {

namespace {

bool WriteBit(uint8_t* bytes, int32_t n, bool on) {
    if (n < 0 || n / 8 >= GameVariables::FlagBytes)
        return false;
    uint8_t mask = static_cast<uint8_t>(1u << (n % 8));
    if (on)
        bytes[n / 8] |= mask;
    else
        bytes[n / 8] &= static_cast<uint8_t>(~mask);
    return true;
}

bool ReadBit(const uint8_t* bytes, int32_t n) {
    if (n < 0 || n / 8 >= GameVariables::FlagBytes)
        return false;
    return (bytes[n / 8] >> (n % 8)) & 1u;
}

constexpr std::string_view TempPrefix = "_temp";
// "_temp", one separator character of the script's choice, then the key.
constexpr size_t TempKeyStart = 6;

bool IsTemporaryName(std::string_view name) {
    return name.substr(0, TempPrefix.size()) == TempPrefix;
}

std::string_view TemporaryKey(std::string_view name) {
    return name.size() <= TempKeyStart ? std::string_view() : name.substr(TempKeyStart);
}

// Three decimals: the value times 1000, plus 0.5, truncated toward zero. Done in double precision so
// that no float value overflows; NaN never equals anything.
bool EqualToThreeDecimals(float a, float b) {
    if (std::isnan(a) || std::isnan(b))
        return false;
    double sa = std::trunc(static_cast<double>(a) * 1000.0 + 0.5);
    double sb = std::trunc(static_cast<double>(b) * 1000.0 + 0.5);
    return sa == sb;
}

} // namespace

GameVariables::GameVariables() {
    Clear();
}

// --- Flags ------------------------------------------------------------------------------------------

void GameVariables::LoadGlobalFlags(const std::string& path) {
    XmlNode root;
    if (Failed(root.Load(path)))
        return;
    XmlNodeList list;
    if (Failed(list.SelectNodes(root, "Flg")))
        return;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode flg = list.Item(i);
        int32_t no = 0;
        DefinitionReader::ReadInt(flg, "no", no);
        std::string name = flg.GetAttrString("name");
        if (no != 0 && !name.empty())
            globalNumbers.emplace(std::move(name), no); // the first entry for a name wins
    }
}

bool GameVariables::SetFlag(std::string_view name, bool on) {
    bool done;
    if (auto g = globalNumbers.find(name); g != globalNumbers.end() && g->second > 0) {
        done = WriteBit(block.globalFlags, g->second, on);
    } else {
        std::lock_guard guard(lock);
        auto l = localNumbers.find(name);
        if (l == localNumbers.end())
            l = localNumbers.emplace(std::string(name), nextLocal++).first;
        done = WriteBit(localFlags, l->second, on);
    }
    if (done)
        CountChange();
    return done;
}

bool GameVariables::TestFlag(std::string_view name) const {
    if (auto g = globalNumbers.find(name); g != globalNumbers.end() && g->second > 0)
        return ReadBit(block.globalFlags, g->second);
    std::lock_guard guard(lock);
    auto l = localNumbers.find(name);
    return l != localNumbers.end() && ReadBit(localFlags, l->second);
}

bool GameVariables::TestFlags(std::string_view list, bool on) const {
    if (list.empty())
        return true;
    for (std::string_view name : SplitSlash(list))
        if (TestFlag(name) != on)
            return false;
    return true;
}

void GameVariables::ClearLocalFlags() {
    std::memset(localFlags, 0, sizeof localFlags);
    CountChange();
}

std::vector<std::string> GameVariables::SetFlagNames() const {
    std::vector<std::string> names;
    for (const auto& [name, n] : globalNumbers)
        if (n > 0 && ReadBit(block.globalFlags, n))
            names.push_back(name);
    {
        std::lock_guard guard(lock);
        for (const auto& [name, n] : localNumbers) {
            auto g = globalNumbers.find(name);
            if ((g == globalNumbers.end() || g->second <= 0) && ReadBit(localFlags, n))
                names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// --- Variables --------------------------------------------------------------------------------------

GameValue* GameVariables::Temporary(std::string_view name) {
    std::string_view key = TemporaryKey(name);
    auto it = temporaries.find(key);
    if (it == temporaries.end())
        it = temporaries.emplace(std::string(key), GameValue()).first;
    return &it->second;
}

GameValue GameVariables::GetValue(std::string_view name) {
    if (name.empty())
        return GameValue();
    if (name[0] != '_') {
        auto it = variables.find(name);
        return it == variables.end() ? GameValue() : it->second;
    }
    if (name == "_last") {
        auto it = variables.find(lastName);
        return it == variables.end() ? GameValue() : it->second;
    }
    if (IsTemporaryName(name))
        return *Temporary(name);
    if (name == "_money")
        return GameValue::Integer(block.money);
    if (name == "_rnd")
        return GameValue::Number(static_cast<float>(Rand()) / static_cast<float>(Random::kMax));
    if (name == "_monlev")
        return GameValue::Integer(monsterLevel);
    if (name == "_battime")
        return GameValue::Double(block.battleTime);
    if (name == "_nowpos")
        return GameValue::Text(Position());
    if (name == "_maxcombo")
        return GameValue::Integer(block.bestCombo);
    if (name == "_stage")
        return GameValue::Text(stage);
    return GameValue();
}

std::string GameVariables::ResolveReference(std::string_view text) {
    if (text.size() > 1 && text[0] == '=') {
        std::string out;
        GetValue(text.substr(1)).ToText(out);
        return out;
    }
    return std::string(text);
}

// Operator table (target = the stored or copied value, operand = the text converted to a float when
// it is a number, else kept as text):
//   ""   target = operand                                              -> true
//   "+"  an empty target first takes the operand's type (0 or "");
//        float + float adds, text + text appends                        -> true when the types match
//   "-"  likewise; float - float subtracts                              -> true for two floats
//   "*"  float * float multiplies                                       -> false
//        a target that is not a float works as "+"                      -> the result of "+"
//   "/"  float / float divides; a divisor of 0 changes nothing          -> false
//   "="  float target: equal to three decimals; text target: the operand text as written
//                                                                       -> the comparison
//   "ld" target < operand, "rd" target > operand (numbers or bytes)     -> the comparison
// Mismatched types change nothing and give false; an empty target compares false.
bool GameVariables::ApplyOperator(GameValue& target, std::string_view op, std::string_view operand) {
    GameValue value = GameValue::FromOperand(operand);
    auto add = [&](bool subtract) {
        GameValue t = target;
        if (t.IsEmpty())
            t = value.IsNumber() ? GameValue::Number(0) : GameValue::Text({});
        if (t.IsNumber() && value.IsNumber()) {
            target = GameValue::Number(subtract ? t.AsNumber() - value.AsNumber()
                                                : t.AsNumber() + value.AsNumber());
            return true;
        }
        if (!subtract && t.IsText() && value.IsText()) {
            target = GameValue::Text(t.AsText() + value.AsText());
            return true;
        }
        return false;
    };
    if (op.empty()) {
        target = value;
        return true;
    }
    if (op == "+")
        return add(false);
    if (op == "-")
        return add(true);
    if (op == "*") {
        if (target.IsNumber()) {
            if (value.IsNumber())
                target = GameValue::Number(target.AsNumber() * value.AsNumber());
            return false;
        }
        return add(false);
    }
    if (op == "/") {
        if (target.IsNumber() && value.IsNumber() && value.AsNumber() != 0)
            target = GameValue::Number(target.AsNumber() / value.AsNumber());
        return false;
    }
    if (op == "=") {
        if (target.IsNumber())
            return value.IsNumber() && EqualToThreeDecimals(target.AsNumber(), value.AsNumber());
        if (target.IsText())
            return target.AsText() == operand;
        return false;
    }
    if (op == "ld" || op == "rd") {
        bool less = op == "ld";
        if (target.IsNumber() && value.IsNumber())
            return less ? target.AsNumber() < value.AsNumber() : target.AsNumber() > value.AsNumber();
        if (target.IsText() && value.IsText())
            return less ? target.AsText() < value.AsText() : target.AsText() > value.AsText();
        return false;
    }
    return false;
}

bool GameVariables::Apply(std::string_view name, std::string_view op, std::string_view operand) {
    if (name.empty())
        return false;
    std::string resolved;
    if (op == "+" || op == "-" || op == "*" || op == "/") {
        resolved = ResolveReference(operand);
        operand = resolved;
    }
    if (IsTemporaryName(name)) {
        GameValue* target = Temporary(name);
        GameValue before = *target;
        bool result = ApplyOperator(*target, op, operand);
        if (!(before == *target))
            CountChange();
        return result;
    }
    if (name[0] == '_') {
        GameValue copy = GetValue(name).Normalised();
        return ApplyOperator(copy, op, operand);
    }
    lastName = std::string(name);
    auto it = variables.find(name);
    bool created = it == variables.end();
    if (created)
        it = variables.emplace(std::string(name), GameValue()).first;
    GameValue before = it->second;
    bool result = ApplyOperator(it->second, op, operand);
    if (created || !(before == it->second))
        CountChange();
    return result;
}

bool GameVariables::AssignParam(std::string_view variable, const GameValue& value) {
    if (variable.empty())
        return false;
    std::string text;
    value.ToText(text);
    return Apply(variable, "", ResolveReference(text));
}

bool GameVariables::ParamValue(const std::vector<std::string>& tokens, GameValue& out) const {
    if (tokens.size() < 2)
        return false;
    const std::string& what = tokens[1];
    const std::string none;
    const std::string& arg = tokens.size() > 3 ? tokens[3] : none;
    if (what == "rnd") {
        if (tokens.size() < 4)
            return false;
        size_t choices = tokens.size() - 3;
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
        if (!ParseInt32(arg, place) || place < 1 || place > static_cast<int32_t>(members.size()))
            return false;
        std::vector<const Pason*> ranked;
        for (const auto& entry : members)
            ranked.push_back(&entry.second); // ascending person id
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Pason* a, const Pason* b) { return a->kill > b->kill; });
        out = GameValue::Text(ranked[static_cast<size_t>(place - 1)]->Name());
        return true;
    }
    if (what == "leader") {
        const Paty* paty = nullptr;
        int32_t index = 0;
        if (arg == "ex")
            paty = &stock;
        else if (ParseInt32(arg, index) && index >= 0 && index < static_cast<int32_t>(parties.size()))
            paty = &parties[static_cast<size_t>(index)];
        if (!paty || paty->Count() == 0)
            return false;
        out = GameValue::Text(paty->members[0].Name());
        return true;
    }
    return false;
}

// --- Money and counters -----------------------------------------------------------------------------

int32_t GameVariables::AddMoney(int64_t delta) {
    int64_t sum = static_cast<int64_t>(block.money) +
                  std::clamp<int64_t>(delta, -int64_t{MaxMoney} * 2, int64_t{MaxMoney} * 2);
    block.money = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, MaxMoney));
    CountChange();
    return block.money;
}

bool GameVariables::Pay(int64_t amount) {
    if (block.money < amount) {
        ShowSystemMessage("poormoney");
        return false;
    }
    AddMoney(-amount);
    return true;
}

int32_t GameVariables::RaiseBestCombo(int32_t count) {
    if (count > block.bestCombo) {
        block.bestCombo = count;
        CountChange();
    }
    return block.bestCombo;
}

void GameVariables::AddBattleTime(double delta) {
    if (!std::isfinite(delta))
        return;
    block.battleTime += delta;
    CountChange();
}

void GameVariables::SetPosition(std::string_view name) {
    std::memset(block.position, 0, sizeof block.position);
    Utf8CopyToField(name, block.position, 16);
    CountChange();
}

std::string GameVariables::Position() const {
    return Utf8FromField(block.position, sizeof block.position);
}

void GameVariables::SetStage(std::string_view text) {
    stage = std::string(text);
    CountChange();
}

bool GameVariables::SetMonsterLevel(int32_t level) {
    if (level <= 0)
        return false;
    monsterLevel = level;
    CountChange();
    return true;
}

// --- Settings ---------------------------------------------------------------------------------------

namespace {

void ReadPositiveSetting(const XmlNode& section, const char* attr, int32_t& out) {
    int32_t v = 0;
    if (!DefinitionReader::ReadInt(section, attr, v))
        return;
    if (v > 0)
        out = v;
    else
        DefinitionReader::Report(section, std::string("\"") + attr +
                                              "\" of GameData must be greater than 0; "
                                              "the default " +
                                              std::to_string(out) + " stays");
}

} // namespace

void GameVariables::ReadSettings(const XmlNode& section) {
    std::string label = section.GetAttrString("money");
    if (!label.empty())
        moneyLabel = label;
    ReadPositiveSetting(section, "maxpaty", maxPaty);
    ReadPositiveSetting(section, "maxmember", maxMember);
    ReadPositiveSetting(section, "maxstock", maxStock);
    ReadPositiveSetting(section, "empprice", empPrice);
    const std::string lockList = section.GetAttrString("lock");
    for (std::string_view name : SplitSlash(lockList))
        if (!name.empty())
            locked.insert(std::string(name));
    CountChange();
}

bool GameVariables::SetMaxMember(int32_t n) {
    if (n < 1)
        return false;
    maxMember = n;
    CountChange();
    return true;
}

bool GameVariables::SetMaxPaty(int32_t n) {
    if (n < 1)
        return false;
    maxPaty = n;
    CountChange();
    return true;
}

// --- Roster and inventory ---------------------------------------------------------------------------

int32_t GameVariables::ItemCount(int32_t itemId) const {
    auto it = inventory.find(itemId);
    return it == inventory.end() ? 0 : it->second;
}

void GameVariables::SetItemCount(int32_t itemId, int32_t count) {
    if (count < 1)
        inventory.erase(itemId);
    else
        inventory[itemId] = std::min(count, MaxItemCount);
    CountChange();
}

int32_t GameVariables::ItemRoom(int32_t itemId) const {
    if (itemId == 0)
        return 0;
    return std::max(0, MaxItemCount - ItemCount(itemId));
}

int32_t GameVariables::AddItem(int32_t itemId, int64_t count) {
    int32_t added = static_cast<int32_t>(std::clamp<int64_t>(count, 0, ItemRoom(itemId)));
    if (added == 0)
        return 0;
    inventory[itemId] = ItemCount(itemId) + added;
    CountChange();
    return added;
}

bool GameVariables::TakeItem(int32_t itemId) {
    auto it = inventory.find(itemId);
    if (it == inventory.end() || it->second < 1)
        return false;
    if (--it->second < 1)
        inventory.erase(it);
    CountChange();
    return true;
}

// --- Roster operations ------------------------------------------------------------------------------

bool GameVariables::PartyAt(int32_t index, Paty& out) const {
    if (index == StockIndex) {
        out = stock;
        return true;
    }
    if (index < 0 || index >= static_cast<int32_t>(parties.size()))
        return false;
    out = parties[static_cast<size_t>(index)];
    return true;
}

bool GameVariables::SetPartyAt(int32_t index, const Paty& party) {
    if (index == StockIndex)
        stock = party;
    else if (index >= 0 && index < static_cast<int32_t>(parties.size()))
        parties[static_cast<size_t>(index)] = party;
    else
        return false;
    CountChange();
    return true;
}

int32_t GameVariables::PartyOf(std::string_view personName) const {
    for (size_t i = 0; i < parties.size(); ++i)
        if (parties[i].IndexOf(personName) >= 0)
            return static_cast<int32_t>(i);
    return -1;
}

bool GameVariables::Person(std::string_view personName, Pason& out) const {
    if (personName.empty())
        return false;
    for (const auto& [id, p] : members)
        if (p.Name() == personName) {
            out = p;
            return true;
        }
    return false;
}

bool GameVariables::LeaderOrSelf(std::string_view personName, Pason& out) const {
    int32_t index = PartyOf(personName);
    if (index >= 0 && Person(parties[static_cast<size_t>(index)].members[0].Name(), out))
        return true;
    return Person(personName, out);
}

int32_t GameVariables::UnassignedCount() const {
    int32_t n = 0;
    for (const auto& [id, p] : members)
        if (PartyOf(p.Name()) < 0)
            ++n;
    return n;
}

bool GameVariables::UpdatePerson(const Pason& person) {
    std::string name = person.Name();
    for (auto& [id, p] : members)
        if (!name.empty() && p.Name() == name) {
            p = person;
            CountChange();
            return true;
        }
    return false;
}

bool GameVariables::RemoveFromParty(std::string_view personName, int32_t index, bool force) {
    if (!force && IsLocked(personName)) {
        ShowSystemMessage("lockmember");
        return false;
    }
    if (index == StockIndex) {
        if (!stock.Remove(personName))
            return false;
        CountChange();
        return true;
    }
    if (index < 0)
        index = PartyOf(personName);
    if (index < 0 || index >= static_cast<int32_t>(parties.size()))
        return false;
    Paty& party = parties[static_cast<size_t>(index)];
    if (!party.Remove(personName))
        return false;
    if (party.Count() == 0)
        parties.erase(parties.begin() + index);
    CountChange();
    return true;
}

bool GameVariables::RemoveEverywhere(std::string_view personName, bool force) {
    return RemoveFromParty(personName, StockIndex, force) || RemoveFromParty(personName, -1, force);
}

int32_t GameVariables::FirstPartyWithRoom() const {
    for (size_t i = 0; i < parties.size(); ++i)
        if (parties[i].HasRoom(maxMember))
            return static_cast<int32_t>(i);
    int32_t next = static_cast<int32_t>(parties.size());
    return next < maxPaty ? next : -1;
}

// --- The store --------------------------------------------------------------------------------------

void GameVariables::Clear() {
    std::memset(&block, 0, sizeof block);
    std::memset(localFlags, 0, sizeof localFlags);
    stock = Paty();
    inventory.clear();
    parties.clear();
    members.clear();
    variables.clear();
    timeStamp = std::chrono::system_clock::now();
    CountChange();
}

void GameVariables::TakeSavedGame(GameVariables& loaded, bool withStage) {
    Clear();
    block = loaded.block;
    timeStamp = loaded.timeStamp;
    variables = std::move(loaded.variables);
    inventory = std::move(loaded.inventory);
    stock = std::move(loaded.stock);
    parties = std::move(loaded.parties);
    members = std::move(loaded.members);
    hiddenMembers = std::move(loaded.hiddenMembers);
    if (withStage)
        stage = std::move(loaded.stage);
    loaded.Clear();
    CountChange();
}

void GameVariables::WriteDump(JsonWriter& json) const {
    json.Key("flags");
    json.BeginArray();
    for (const std::string& name : SetFlagNames())
        json.String(name);
    json.EndArray();

    json.Key("vars");
    json.BeginObject();
    for (const auto& [name, value] : variables) {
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
    json.Int(block.money);

    json.Key("inventory");
    json.BeginArray();
    for (const auto& [id, count] : inventory) {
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
    for (const auto& [id, p] : members) {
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
    for (const Paty& paty : parties)
        writeParty(paty);
    json.EndArray();
    json.Key("stock");
    writeParty(stock);
}

} // namespace banneret
