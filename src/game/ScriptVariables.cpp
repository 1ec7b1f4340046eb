#include "game/ScriptVariables.h"

#include <cmath>

#include "core/Diagnostics.h"
#include "game/ChangeCounter.h"

namespace banneret {

namespace {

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

GameValue* ScriptVariables::Temporary(std::string_view name) {
    std::string_view key = TemporaryKey(name);
    auto it = temporaries.find(key);
    if (it == temporaries.end())
        it = temporaries.emplace(std::string(key), GameValue()).first;
    return &it->second;
}

GameValue ScriptVariables::GetValue(std::string_view name) {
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
    GameValue value;
    return system.SystemValue(name, value) ? value : GameValue();
}

std::string ScriptVariables::ResolveReference(std::string_view text) {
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
bool ScriptVariables::ApplyOperator(GameValue& target, std::string_view op, std::string_view operand) {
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
            // A text doubled again and again would ask for gigabytes: past the bound it stays as it was.
            if (t.AsText().size() + value.AsText().size() > MaxTextBytes) {
                ReportProblem("(script)", 0,
                              "a text would grow past " + std::to_string(MaxTextBytes) +
                                  " bytes; it is left as it was");
                return false;
            }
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

bool ScriptVariables::Apply(std::string_view name, std::string_view op, std::string_view operand) {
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
            changes.Count();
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
        changes.Count();
    return result;
}

bool ScriptVariables::AssignParam(std::string_view variable, const GameValue& value) {
    if (variable.empty())
        return false;
    std::string text;
    value.ToText(text);
    return Apply(variable, "", ResolveReference(text));
}

void ScriptVariables::TakeVariables(ScriptVariables& loaded) {
    variables = std::move(loaded.variables);
    loaded.variables.clear();
}

} // namespace banneret
