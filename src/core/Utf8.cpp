#include "core/Utf8.h"

#include <cstring>

namespace banneret {

namespace {

// Length of the well-formed sequence starting at s[i], or 0 when it is malformed or cut off.
size_t SequenceLength(std::string_view s, size_t i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    size_t len;
    uint32_t cp;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr uint32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// True when s[i] starts a character that needs more bytes than the text has left and every byte
// after it is a continuation byte: a character cut off by the end, not a malformed one.
bool CutOffAtEnd(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + len <= s.size())
        return false;
    for (size_t k = i + 1; k < s.size(); ++k)
        if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80)
            return false;
    return true;
}

} // namespace

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes)
        return text;
    size_t cut = maxBytes;
    // Step back over continuation bytes to the start of the character that straddles the limit.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut);
}

void Utf8CopyToField(std::string_view text, char* field, size_t fieldSize) {
    if (fieldSize == 0)
        return;
    std::string_view fit = Utf8Prefix(text, fieldSize - 1);
    std::memcpy(field, fit.data(), fit.size());
    std::memset(field + fit.size(), 0, fieldSize - fit.size());
}

std::string Utf8FromField(const char* field, size_t fieldSize) {
    size_t n = 0;
    while (n < fieldSize && field[n] != '\0')
        ++n;
    std::string_view raw(field, n);
    // Drop a trailing character that the field cut off.
    size_t i = 0;
    size_t good = 0;
    while (i < raw.size()) {
        size_t len = SequenceLength(raw, i);
        if (len == 0) {
            if (CutOffAtEnd(raw, i))
                break; // a lead byte whose continuation was cut off at the end of the field
            len = 1;   // keep other bytes as they are
        }
        i += len;
        good = i;
    }
    return std::string(raw.substr(0, good));
}

bool Utf8Valid(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t len = SequenceLength(text, i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

} // namespace banneret
