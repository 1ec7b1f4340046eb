#pragma once
// UTF-8 is the program's text everywhere. Fixed-size byte fields are cut only at a character
// boundary and read bounded.
#include <cstddef>
#include <string>
#include <string_view>

namespace banneret {

// The longest prefix of `text` that fits in `maxBytes` bytes without splitting a character.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes);

// Copies `text` into a fixed field of `fieldSize` bytes: at most fieldSize - 1 bytes of text (cut at a
// character boundary), the rest filled with zero bytes. Nothing is written when fieldSize is 0.
void Utf8CopyToField(std::string_view text, char* field, size_t fieldSize);

// Reads a zero-terminated text from a fixed field without reading past it; a character cut off at the
// end of the field is dropped.
std::string Utf8FromField(const char* field, size_t fieldSize);

// True when `text` is well-formed UTF-8.
bool Utf8Valid(std::string_view text);

} // namespace banneret
