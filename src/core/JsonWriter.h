#pragma once
// A small streaming JSON writer for state dumps: pretty-printed with a two-space indent (or compact, on
// one line), keys in the order written. Strings are escaped (quotes, backslashes, control characters);
// well-formed UTF-8 is written as it is and malformed bytes become U+FFFD, so the output is always valid
// UTF-8. Numbers that are not finite are written as null.
//
// A call that does not fit the structure (a value in an object without a key, a key in an array,
// an End that closes the wrong container, a second top-level value) is ignored and makes Ok() false.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace banneret {

class JsonWriter {
public:
    JsonWriter() = default;
    // A compact writer puts everything on one line, without spaces (one record per line).
    explicit JsonWriter(bool oneLine) : compact(oneLine) {}

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view name);
    void String(std::string_view text);
    void Number(double value);
    void Int(int64_t value);
    void Bool(bool value);
    void Null();

    // The text written so far.
    std::string Str() const { return out; }
    // No call so far was out of place.
    bool Ok() const { return ok; }
    // Ok, one whole top-level value written and every container closed.
    bool Complete() const { return ok && done && stack.empty(); }

private:
    struct Level {
        bool object;
        bool empty = true;
        bool keyPending = false;
    };

    bool BeginValue();
    void Open(bool object);
    void Close(bool object);
    void NewLine();
    void WriteQuoted(std::string_view text);

    std::string out;
    std::vector<Level> stack;
    bool ok = true;
    bool done = false;
    bool compact = false;
};

} // namespace banneret
