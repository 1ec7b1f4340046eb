/*
 * Builds JSON text in out while a stack of Levels tracks each open container: whether it is an
 * object, whether it has members yet, and whether a key awaits its value. Every value goes through
 * BeginValue, which writes the comma and indentation or rejects the call by clearing ok. Key
 * writes its separator itself and leaves keyPending for the value that must follow it. done marks
 * a finished top-level value, so a second one is refused.
 */
#include "core/JsonWriter.h"

#include "core/Utf8.h"

#include <charconv>
#include <cmath>

namespace banneret {

namespace {

// Length of the character that starts with `lead`, from its lead byte alone (0 for a byte that cannot
// start one).
size_t LeadLength(unsigned char lead) {
    // Example: 0xC3 gives 2 and 0xE2 gives 3, while a continuation byte such as 0x80 gives 0.
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

} // namespace

void JsonWriter::NewLine() {
    if (compact)
        return;
    out += '\n';
    // The indent is two spaces per open container; Close pops before calling this, so a closing
    // bracket gets the indent of the line that opened its container.
    out.append(stack.size() * 2, ' ');
}

// Places the separator and indentation for a value; false when a value may not go here.
bool JsonWriter::BeginValue() {
    if (stack.empty()) {
        // At top level a value is allowed only until one has been written.
        if (done) {
            ok = false;
            return false;
        }
        return true;
    }
    Level& level = stack.back();
    if (level.object) {
        // In an object, a value needs the key written just before it.
        if (!level.keyPending) {
            ok = false;
            return false;
        }
        level.keyPending = false; // Key() already wrote the separator and indentation.
        return true;
    }
    if (!level.empty)
        out += ',';
    level.empty = false;
    NewLine();
    return true;
}

void JsonWriter::Open(bool object) {
    // BeginValue runs before the push, so the separator and indent belong to the enclosing level.
    if (!BeginValue())
        return;
    out += object ? '{' : '[';
    stack.push_back(Level{object});
}

void JsonWriter::Close(bool object) {
    // A key still waiting for its value also makes the close fail.
    if (stack.empty() || stack.back().object != object || stack.back().keyPending) {
        ok = false;
        return;
    }
    bool empty = stack.back().empty;
    stack.pop_back();
    // An empty container closes on its own line as "{}" or "[]".
    if (!empty)
        NewLine();
    out += object ? '}' : ']';
    if (stack.empty())
        done = true;
}

void JsonWriter::BeginObject() {
    Open(true);
}
void JsonWriter::EndObject() {
    Close(true);
}
void JsonWriter::BeginArray() {
    Open(false);
}
void JsonWriter::EndArray() {
    Close(false);
}

void JsonWriter::Key(std::string_view name) {
    if (stack.empty() || !stack.back().object || stack.back().keyPending) {
        ok = false;
        return;
    }
    Level& level = stack.back();
    if (!level.empty)
        out += ',';
    level.empty = false;
    level.keyPending = true;
    NewLine();
    WriteQuoted(name);
    // No newline follows the colon, so the value goes on the key's line.
    out += compact ? ":" : ": ";
}

void JsonWriter::String(std::string_view text) {
    if (!BeginValue())
        return;
    WriteQuoted(text);
    if (stack.empty())
        done = true;
}

void JsonWriter::Number(double value) {
    if (!BeginValue())
        return;
    if (!std::isfinite(value)) {
        out += "null";
    } else {
        // Shortest text that reads back as the same double.
        char buffer[32];
        // Without a format, to_chars gives the shortest text that reads back as the same double,
        // which fits in 32 characters; 0.1 is written as "0.1".
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }
    if (stack.empty())
        done = true;
}

void JsonWriter::Int(int64_t value) {
    if (!BeginValue())
        return;
    out += std::to_string(value);
    if (stack.empty())
        done = true;
}

void JsonWriter::Bool(bool value) {
    if (!BeginValue())
        return;
    out += value ? "true" : "false";
    if (stack.empty())
        done = true;
}

void JsonWriter::Null() {
    if (!BeginValue())
        return;
    out += "null";
    if (stack.empty())
        done = true;
}

void JsonWriter::WriteQuoted(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            size_t len = LeadLength(c);
            // Utf8Valid checks exactly the len bytes, so a sequence that runs past the end or
            // fails the check is replaced; each rejected byte becomes one U+FFFD and the next byte
            // is tried as a new start, as with a lone 0xC3 at the end.
            if (len > 0 && i + len <= text.size() && Utf8Valid(text.substr(i, len))) {
                out.append(text.substr(i, len));
                i += len;
            } else {
                out += "\\ufffd";
                ++i;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
}

} // namespace banneret
