/*
 * Builds the attack catalogue from an XML root. Obj elements fill a table of MP bases by name, and
 * Ex elements are read recursively into owned definitions with their follow-ups. After that, the
 * built-in makers and one maker per definition of a known kind are stored in a map keyed by name.
 * Definitions are registered after the built-ins, so a definition that shares a built-in name
 * replaces that maker. Makers point into the definitions held in defs, and Reset clears both
 * together.
 */
#include "battle/AttackRegistry.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "game/DefinitionReader.h"

namespace banneret {

namespace {

constexpr int32_t MaxFollowDepth = 16; // follow-ups nested deeper are dropped

// The types RegisterDef accepts. An Ex of any other type is kept in defs but gets no maker.
constexpr std::array<std::string_view, 15> Kinds = {"simple", "arrow",  "burst",  "chain", "homing",
                                                    "spread", "field",  "mow",    "liner", "circle",
                                                    "rndhit", "allhit", "around", "bit",   "memhit"};

// Returns null only for a missing name. Every other problem is corrected or reported, and the
// definition is kept.
std::unique_ptr<AttackDef> ReadDef(const XmlNode& element, int32_t depth) {
    auto def = std::make_unique<AttackDef>();
    def->name = element.GetAttrString("name");
    if (def->name.empty()) {
        DefinitionReader::Report(element, "an Ex without \"name\" is skipped");
        return nullptr;
    }
    def->type = element.GetAttrString("type");
    def->poly = element.GetAttrString("poly");
    def->wave = element.GetAttrString("wave");
    def->ex = element.GetAttrString("ex");
    DefinitionReader::ReadInt(element, "count", def->count);
    float speed = 0;
    DefinitionReader::ReadFloat(element, "speed", speed);
    // For example, speed 300 in the file becomes 6 per step. A zero, negative or non-finite result
    // becomes DefaultStepSpeed.
    def->speed = speed * 0.02f; // per second in the file, per 20 ms step here
    if (!(def->speed > 0) || !std::isfinite(def->speed))
        def->speed = AttackDef::DefaultStepSpeed;
    // A range that is read but not finite falls back to DefaultRange.
    if (DefinitionReader::ReadFloat(element, "range", def->range) && !std::isfinite(def->range))
        def->range = AttackDef::DefaultRange;
    DefinitionReader::ReadFloat(element, "mp", def->mp);
    int32_t mag = 0;
    DefinitionReader::ReadInt(element, "mag", mag);
    def->mag = mag != 0;
    // failhit starts from the mag value, so a magic attack strikes all sides unless the element
    // gives failhit="0".
    int32_t failhit = mag;
    DefinitionReader::ReadInt(element, "failhit", failhit);
    def->failhit = failhit != 0;
    DefinitionReader::ReadFloat(element, "knock", def->knock);
    DefinitionReader::ReadFloat(element, "shake", def->shake);
    for (float* v : {&def->mp, &def->knock, &def->shake})
        if (!std::isfinite(*v))
            *v = 0;
    XmlNode child;
    // A follow-up with its parent's own name is dropped, and nesting past MaxFollowDepth is cut,
    // so reading stops even on a self-referencing chain.
    if (Succeeded(element.SelectNode("Ex", child))) {
        if (depth >= MaxFollowDepth) {
            DefinitionReader::Report(child, "follow-ups nest too deep; this one is dropped");
        } else if (child.GetAttrString("name") == def->name) {
            DefinitionReader::Report(child, "a follow-up with its parent's name is dropped");
        } else {
            def->follow = ReadDef(child, depth + 1);
        }
    }
    return def;
}

} // namespace

float AttackMaker::MpCost(int32_t level) const {
    // Computed in double and capped at 1e9 so the float cast cannot overflow. A non-finite or
    // non-positive result gives 0. For example, level 10 with base 20 gives (10 × 0.05 + 1) × 20 =
    // 30.
    const double cost = (static_cast<double>(level) * LevelFactor + 1.0) * static_cast<double>(mpBase);
    if (!std::isfinite(cost) || cost <= 0)
        return 0;
    return static_cast<float>(std::min(cost, 1e9));
}

float MpCostOf(const AttackMaker* maker, int32_t level) {
    return maker ? maker->MpCost(level) : 0.0f;
}

AttackRegistry::AttackRegistry() {
    RegisterBuiltIns();
}

const std::vector<std::string_view>& AttackRegistry::BuiltInNames() {
    static const std::vector<std::string_view> names = {
        "k",         "a",         "ray",       "f",        "w",        "i",        "b",         "t",
        "s",         "d",         "hop",       "blow",     "rnd",      "dshot",    "blinkbit",  "wind",
        "burst",     "bwave",     "punish",    "fenix",    "ball",     "comet",    "feather",   "roket",
        "magswd",    "w_thrust",  "b_edge",    "halfmoon", "a_rain",   "b_flare",  "wnoise",    "splash",
        "shockwave", "lightning", "sickle",    "dslash",   "c_burst",  "c_flare",  "d_rain",    "wblow",
        "crimson",   "healmist",  "soulburst", "noah",     "hellfire", "fcircle",  "dblaze",    "waterbit",
        "beastshot", "hispirit",  "iwasi",     "slb",      "sdance",   "meteor",   "rndball",   "dblow",
        "adust",     "flamebird", "runcher",   "mdown",    "blink",    "genocide", "h_recover", "m_recover",
        "f_recover"};
    return names;
}

bool AttackRegistry::IsKind(std::string_view type) {
    return std::find(Kinds.begin(), Kinds.end(), type) != Kinds.end();
}

void AttackRegistry::Reset() {
    mpBases.clear();
    defs.clear();
    makers.clear();
}

// Built-ins look up their base in mpBases. After the Obj elements are read they get the file's
// prices; from the constructor or a failed Load the table is empty, so they get 0.
void AttackRegistry::RegisterBuiltIns() {
    for (std::string_view name : BuiltInNames()) {
        std::string key(name);
        makers[key] = std::make_unique<AttackMaker>(key, MpBase(name), nullptr);
    }
}

void AttackRegistry::RegisterDef(const AttackDef& def, int32_t depth) {
    // Only known kinds get a maker, and the map assignment replaces any earlier maker of that
    // name. The follow-up is visited whatever the parent's type.
    if (IsKind(def.type)) {
        // An Obj price wins; without one the definition's own "mp" stands.
        const float base = mpBases.count(def.name) ? MpBase(def.name) : def.mp;
        makers[def.name] = std::make_unique<AttackMaker>(def.name, base, &def);
    }
    if (def.follow && depth < MaxFollowDepth)
        RegisterDef(*def.follow, depth + 1);
}

Result AttackRegistry::Load(const std::string& path) {
    // Resetting first means a failed read keeps none of the previous file's makers or prices.
    Reset();
    XmlNode root;
    const Result r = root.Load(path);
    if (Failed(r)) {
        RegisterBuiltIns();
        return r;
    }
    LoadFrom(root);
    return S_OK;
}

void AttackRegistry::LoadFrom(const XmlNode& root) {
    Reset();
    XmlNodeList list;
    // Any Obj element sets anyObj, even one skipped for lacking a name.
    bool anyObj = false;
    if (Succeeded(list.SelectNodes(root, "Obj")))
        for (int32_t i = 0; i < list.Count(); ++i) {
            const XmlNode obj = list.Item(i);
            anyObj = true;
            const std::string name = obj.GetAttrString("name");
            if (name.empty()) {
                DefinitionReader::Report(obj, "an Obj without \"name\" is skipped");
                continue;
            }
            float mp = 0;
            DefinitionReader::ReadFloat(obj, "mp", mp);
            mpBases[name] = std::isfinite(mp) ? mp : 0.0f;
        }
    // Definitions count only in a file that prices its attacks.
    if (anyObj && Succeeded(list.SelectNodes(root, "Ex")))
        for (int32_t i = 0; i < list.Count(); ++i)
            if (std::unique_ptr<AttackDef> def = ReadDef(list.Item(i), 0)) {
                // An Ex of unknown type is still kept in defs, so Definitions lists it and
                // RegisterDef still reaches its follow-up.
                if (!IsKind(def->type))
                    DefinitionReader::Report(list.Item(i), "Ex \"" + def->name +
                                                               "\" has the unknown type \"" + def->type +
                                                               "\" and is not registered");
                defs.push_back(std::move(def));
            }
    // Built-ins are registered first, so a definition with a built-in name takes that map slot.
    RegisterBuiltIns();
    for (const std::unique_ptr<AttackDef>& def : defs)
        RegisterDef(*def, 0);
}

const AttackMaker* AttackRegistry::Maker(std::string_view name) const {
    auto it = makers.find(name);
    return it == makers.end() ? nullptr : it->second.get();
}

float AttackRegistry::MpBase(std::string_view name) const {
    auto it = mpBases.find(name);
    return it == mpBases.end() ? 0.0f : it->second;
}

} // namespace banneret
