/*
 * Reads /proc/self/statm whole and hands its text to ParseStatmResidentKb, which takes the second
 * field as a count of pages and converts it to KiB with the process page size.
 */
#include "core/ResidentMemory.h"

#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace banneret {

namespace {

// Reads one unsigned decimal field after blanks; false when there is none.
bool NextField(std::string_view& text, int64_t& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const char* first = text.data() + i;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, out);
    if (ec != std::errc{} || end == first || out < 0)
        return false;
    if (end != last && *end != ' ' && *end != '\t' && *end != '\n')
        return false; // "12abc" is no number
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return true;
}

} // namespace

int64_t ParseStatmResidentKb(std::string_view statm, int64_t pageBytes) {
    int64_t size = 0, resident = 0;
    if (pageBytes <= 0 || !NextField(statm, size) || !NextField(statm, resident))
        return -1;
    // Dividing the page size first keeps resident * pageBytes from overflowing, and the remainder
    // term adds the part of a page below 1 KiB; with 4096-byte pages, 10 pages give 10 * 4 + 0 =
    // 40.
    return resident * (pageBytes / 1024) + resident * (pageBytes % 1024) / 1024;
}

int64_t ResidentKb() {
    std::ifstream in("/proc/self/statm");
    if (!in)
        return -1;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseStatmResidentKb(text, static_cast<int64_t>(sysconf(_SC_PAGESIZE)));
}

} // namespace banneret
