// Turns a land layout into a ".lnd" file through the engine's own land writer, so the files of the
// game are made the same way every time.
//
//   banneret-landmaker LAYOUT OUT.lnd
//
// A layout is a text file of lines ("#" starts a comment):
//   cell 48                     cell size (default 48)
//   type . 1 grass              a map character, its land type number and name
//   hstep 12                    height of one step of the height grid (default 12)
//   map                         then one line per row of cells, one character per cell
//   heights                     then (rows + 1) lines of (cells + 1) characters, one per vertex:
//                               '0'..'9' steps up, 'a'..'e' 1..5 steps down, '.' 0 (optional)
// Both triangles of a cell take the cell's land type.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "land/EditableLand.h"

namespace {

struct Layout {
    float cell = 48.0f;
    float heightStep = 12.0f;
    std::map<char, std::pair<int16_t, std::string>> types;
    std::vector<std::string> map;
    std::vector<std::string> heights;
};

// Says what is wrong; false (for the readers) or 1 (the exit status) through its callers.
bool Fail(const std::string& path, int line, const std::string& what) {
    std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), line, what.c_str());
    return false;
}

int FailExit(const std::string& path, const std::string& what) {
    Fail(path, 0, what);
    return 1;
}

bool ReadLayout(const std::string& path, Layout& out) {
    std::ifstream in(path);
    if (!in)
        return Fail(path, 0, "cannot be read");
    std::string text;
    int line = 0;
    std::vector<std::string>* block = nullptr;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (text.empty() || text[0] == '#')
            continue;
        std::istringstream words(text);
        std::string word;
        words >> word;
        if (word == "cell") {
            words >> out.cell;
        } else if (word == "hstep") {
            words >> out.heightStep;
        } else if (word == "type") {
            std::string key, name;
            int number = 0;
            words >> key >> number >> name;
            if (key.size() != 1 || number < 1 || number > 255 || name.empty())
                return Fail(path, line, "a type needs one character, a number 1..255 and a name");
            out.types[key[0]] = {static_cast<int16_t>(number), name};
        } else if (word == "map") {
            block = &out.map;
        } else if (word == "heights") {
            block = &out.heights;
        } else if (block) {
            block->push_back(text);
        } else {
            return Fail(path, line, "unknown line \"" + text + "\"");
        }
    }
    if (out.map.empty())
        return Fail(path, line, "no map");
    for (size_t r = 0; r < out.map.size(); ++r)
        if (out.map[r].size() != out.map[0].size())
            return Fail(path, 0, "map row " + std::to_string(r + 1) + " is not as long as the first");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace banneret;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LAYOUT OUT.lnd\n", argv[0]);
        return 2;
    }
    const std::string layoutPath = argv[1];
    Layout layout;
    if (!ReadLayout(layoutPath, layout))
        return 1;
    const auto cells = static_cast<int32_t>(layout.map[0].size());
    const auto rows = static_cast<int32_t>(layout.map.size());
    EditableLand land;
    land.Initialise(nullptr);
    if (Failed(land.CreateFlat(cells, rows, layout.cell, layout.cell)))
        return FailExit(layoutPath, "a land of that size cannot be made");

    std::map<char, std::vector<int32_t>> byType;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < cells; ++c) {
            const char key = layout.map[static_cast<size_t>(r)][static_cast<size_t>(c)];
            if (!layout.types.count(key))
                return FailExit(layoutPath, std::string("map character '") + key + "' has no type");
            const int32_t t = r * 2 * cells + 2 * c;
            byType[key].push_back(t);
            byType[key].push_back(t + 1);
        }
    }
    for (const auto& [key, triangles] : byType)
        land.ChangeTypes(triangles, layout.types[key].first, layout.types[key].second);

    if (!layout.heights.empty()) {
        if (layout.heights.size() != static_cast<size_t>(rows + 1))
            return FailExit(layoutPath, "the height grid needs " + std::to_string(rows + 1) + " lines");
        std::vector<float> heights;
        for (const std::string& lineText : layout.heights) {
            if (lineText.size() != static_cast<size_t>(cells + 1))
                return FailExit(layoutPath,
                                "each height line needs " + std::to_string(cells + 1) + " characters");
            for (char h : lineText) {
                float steps = 0;
                if (h >= '0' && h <= '9')
                    steps = static_cast<float>(h - '0');
                else if (h >= 'a' && h <= 'e')
                    steps = -static_cast<float>(h - 'a' + 1);
                heights.push_back(steps * layout.heightStep);
            }
        }
        land.SetHeights(heights);
    }
    if (Result r = land.WriteFile(argv[2]); Failed(r)) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
