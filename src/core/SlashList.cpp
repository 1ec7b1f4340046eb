/*
 * Walks the text from separator to separator, pushing each piece as a view; the piece after the
 * last '/' is pushed before the loop returns.
 */
#include "core/SlashList.h"

namespace banneret {

std::vector<std::string_view> SplitSlash(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find('/', start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace banneret
