#pragma once
// The attack catalogue: every attack a unit can fire, by name. Built-in attacks come first; the
// attacks of "System/AttackObj.xml" follow, each an `Ex` element built on one of the generic kinds,
// with optional follow-ups (an `Ex` child). The `Obj` elements give the MP bases of names.
//
//   <AttackObj>
//     <Obj name="fire" mp="10"/>
//     <Ex name="fire" type="simple" speed="300" range="24" mag="1" knock="2" shake="300">
//       <Ex name="fire_burst" type="burst" range="40"/>
//     </Ex>
//   </AttackObj>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Result.h"

namespace banneret {

class XmlNode;

// One `Ex` element.
struct AttackDef {
    static constexpr float DefaultRange = 8.0f;
    static constexpr float DefaultStepSpeed = 9.0f; // per 20 ms step, for a speed of 0 or less

    std::string name;
    std::string type; // the generic kind
    std::string poly;
    std::string wave;
    std::string ex;
    int32_t count = 0;
    float speed = DefaultStepSpeed; // world units per 20 ms step
    float range = DefaultRange;     // hit radius
    float mp = 0;                   // MP base
    bool mag = false;               // a magic attack
    bool failhit = false;           // also strikes the attacker's own side
    float knock = 0;
    float shake = 0;
    std::unique_ptr<AttackDef> follow; // fired where this one strikes (a different name)
};

// Makes the attacks of one name and prices them.
class AttackMaker {
public:
    static constexpr float LevelFactor = 0.05f;

    // `def` is null for a built-in attack; it outlives the maker (the registry owns both).
    AttackMaker(std::string name, float mpBase, const AttackDef* def)
        : name(std::move(name)), mpBase(mpBase), def(def) {}

    const std::string& Name() const { return name; }
    float MpBase() const { return mpBase; }
    const AttackDef* Def() const { return def; }
    bool BuiltIn() const { return def == nullptr; }
    // The MP a person of `level` pays: (level x 0.05 + 1) x the MP base; never negative or infinite.
    float MpCost(int32_t level) const;

private:
    std::string name;
    float mpBase;
    const AttackDef* def;
};

// The MP cost of an optional maker (none: 0).
float MpCostOf(const AttackMaker* maker, int32_t level);

class AttackRegistry {
public:
    static constexpr const char* DefaultPath = "System/AttackObj.xml";

    // Holds the built-in attacks only.
    AttackRegistry();

    // Reads the file: the MP bases, the definitions, then the built-in attacks and the definitions
    // are registered. A file that cannot be read leaves the built-in attacks only (with MP base 0)
    // and returns the failure. Problems go to the diagnostics sink.
    Result Load(const std::string& path = DefaultPath);
    void LoadFrom(const XmlNode& root);

    // The maker of a name, or null.
    const AttackMaker* Maker(std::string_view name) const;
    // The MP base an `Obj` element gives a name (0 when none does).
    float MpBase(std::string_view name) const;
    size_t Count() const { return makers.size(); }
    const std::vector<std::unique_ptr<AttackDef>>& Definitions() const { return defs; }

    // The built-in attack names, in registration order.
    static const std::vector<std::string_view>& BuiltInNames();
    // Whether `type` names one of the generic kinds.
    static bool IsKind(std::string_view type);

private:
    void Reset();
    void RegisterBuiltIns();
    void RegisterDef(const AttackDef& def, int32_t depth);

    std::map<std::string, float, std::less<>> mpBases;
    std::vector<std::unique_ptr<AttackDef>> defs;
    std::map<std::string, std::unique_ptr<AttackMaker>, std::less<>> makers;
};

} // namespace banneret
