#pragma once
// Lists inside attribute values are separated by "/" throughout the data (flag lists, item ids, job
// lists, command strings, positions). One splitter serves them all.
#include <string_view>
#include <vector>

namespace banneret {

// The pieces between the separators, empty ones included ("a//b" gives "a", "", "b"). An empty text
// gives one empty piece; callers for which an empty attribute is an empty list test for it first.
// The pieces point into `text`.
std::vector<std::string_view> SplitSlash(std::string_view text);

} // namespace banneret
