#pragma once
// The script variables of the game state: named variables (saved with the game), temporaries
// ("_temp" and a key; kept across games, never saved) and the operators of the event language on
// them. The read-only system values ("_money", "_monlev", ...) come from a source the owner of the
// store gives; "_last" names the variable assigned last.
#include <map>
#include <string>
#include <string_view>

#include "game/GameValue.h"

namespace banneret {

class ChangeCounter;

// Answers the read-only system values by name ("_money", "_rnd", ...); false for any other name.
class SystemValueSource {
public:
    virtual bool SystemValue(std::string_view name, GameValue& out) const = 0;

protected:
    ~SystemValueSource() = default;
};

class ScriptVariables {
public:
    using ValueMap = std::map<std::string, GameValue, std::less<>>;

    ScriptVariables(ChangeCounter& changes, const SystemValueSource& system)
        : changes(changes), system(system) {}
    ScriptVariables(const ScriptVariables&) = delete;
    ScriptVariables& operator=(const ScriptVariables&) = delete;

    // A variable, temporary or system variable by name. Reading a temporary creates it empty.
    GameValue GetValue(std::string_view name);
    // Applies an operator ("", "+", "-", "*", "/", "=", "ld", "rd") with an operand text to the named
    // value; see the operator table in ScriptVariables.cpp for the results. Names beginning with "_"
    // (other than temporaries) are worked on a copy: only comparisons mean anything for them.
    bool Apply(std::string_view name, std::string_view op, std::string_view operand);
    // The longest text "+" builds (a save holds texts up to this too).
    static constexpr size_t MaxTextBytes = size_t{1} << 20;
    // "=" followed by a name becomes the text form of that name's value (empty when it has none);
    // any other text, "=" alone included, comes back unchanged.
    std::string ResolveReference(std::string_view text);
    // The operator on a value, as Apply does it: `operand` is the text as it arrives (already
    // resolved). Returns the operator's result; `target` changes only as the operator says.
    static bool ApplyOperator(GameValue& target, std::string_view op, std::string_view operand);

    // The "param" assignment: the value's text form, resolved once more, is assigned to the variable
    // with the empty operator. An empty variable name fails.
    bool AssignParam(std::string_view variable, const GameValue& value);

    const ValueMap& Variables() const { return variables; }
    const ValueMap& Temporaries() const { return temporaries; }
    const std::string& LastVariableName() const { return lastName; }

    // A new game: the variables emptied; the temporaries and the last name are kept. Counted by the
    // owner of the store.
    void ClearVariables() { variables.clear(); }
    // Loading a saved game: the variables of `loaded` replace these; `loaded` is left without any.
    void TakeVariables(ScriptVariables& loaded);

private:
    friend class SaveFile; // reads a saved game straight into a fresh store

    GameValue* Temporary(std::string_view name);

    ChangeCounter& changes;
    const SystemValueSource& system;
    ValueMap variables;
    ValueMap temporaries;
    std::string lastName;
};

} // namespace banneret
