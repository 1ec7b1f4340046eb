#pragma once
// The value of a script variable or temporary: empty, a 32-bit float or a text. System variables
// also yield 32-bit integers and 64-bit floats; Normalised() turns those into the stored kinds.
#include <cstdint>
#include <string>
#include <string_view>

namespace banneret {

class GameValue {
public:
    enum class Kind : uint8_t { Empty, Number, Text, Integer, Double };

    GameValue() = default;
    static GameValue Number(float v);
    static GameValue Text(std::string text);
    static GameValue Integer(int32_t v);
    static GameValue Double(double v);
    // An operand text: a number when the whole text reads as one, else the text itself.
    static GameValue FromOperand(std::string_view text);

    Kind GetKind() const { return kind; }
    bool IsEmpty() const { return kind == Kind::Empty; }
    bool IsNumber() const { return kind == Kind::Number; }
    bool IsText() const { return kind == Kind::Text; }
    float AsNumber() const { return number; }
    int32_t AsInteger() const { return integer; }
    double AsDouble() const { return dbl; }
    const std::string& AsText() const { return text; }

    // The text form: numbers through the one number formatter, integers in decimal, texts as they
    // are. False (and an empty text) for an empty value, which has no text form.
    bool ToText(std::string& out) const;
    // Converted to text, then to a float when that text is a number: the form an operation sees.
    GameValue Normalised() const;

    bool operator==(const GameValue&) const = default;

private:
    Kind kind = Kind::Empty;
    float number = 0;
    int32_t integer = 0;
    double dbl = 0;
    std::string text;
};

} // namespace banneret
