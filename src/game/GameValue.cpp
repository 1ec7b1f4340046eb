/*
 * Builds GameValue instances through named constructors that each set the kind and one payload
 * field. ToText is the single text conversion, and Normalised chains it into FromOperand. Any
 * non-empty value therefore reaches an operation as either a float or a text.
 */
#include "game/GameValue.h"

#include "core/Number.h"

namespace banneret {

GameValue GameValue::Number(float v) {
    GameValue g;
    g.kind = Kind::Number;
    g.number = v;
    return g;
}

GameValue GameValue::Text(std::string t) {
    GameValue g;
    g.kind = Kind::Text;
    g.text = std::move(t);
    return g;
}

GameValue GameValue::Integer(int32_t v) {
    GameValue g;
    g.kind = Kind::Integer;
    g.integer = v;
    return g;
}

GameValue GameValue::Double(double v) {
    GameValue g;
    g.kind = Kind::Double;
    g.dbl = v;
    return g;
}

GameValue GameValue::FromOperand(std::string_view t) {
    float v = 0;
    // The number or text decision rests wholly on ParseFloat, so "12" becomes Number 12 and "12a"
    // stays text.
    if (ParseFloat(t, v))
        return Number(v);
    return Text(std::string(t));
}

bool GameValue::ToText(std::string& out) const {
    switch (kind) {
    case Kind::Number:
        out = FormatNumber(number);
        return true;
    case Kind::Integer:
        out = std::to_string(integer);
        return true;
    case Kind::Double:
        out = FormatNumber(dbl);
        return true;
    case Kind::Text:
        out = text;
        return true;
    case Kind::Empty:
        break;
    }
    out.clear();
    return false;
}

GameValue GameValue::Normalised() const {
    std::string t;
    if (!ToText(t))
        return GameValue();
    // For example, Integer 5 becomes "5" and then Number 5.0f, and Text "3.5" becomes Number 3.5f.
    return FromOperand(t);
}

} // namespace banneret
