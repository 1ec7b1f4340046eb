/*
 * Resolves a face name to a texture region, loading the plane file of each face set the first time
 * the set is named.
 */
#include "gfx/FaceCache.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "core/Diagnostics.h"
#include "core/SlashList.h"

namespace banneret {

TextureRegion FaceCache::Get(const std::string& face) {
    if (face.empty())
        return TextureRegion{};
    const std::vector<std::string_view> pieces = SplitSlash(face);
    // Any pieces after the second are not used.
    const std::string set(pieces[0]);
    const std::string expression = pieces.size() >= 2 ? std::string(pieces[1]) : std::string();
    auto it = sets.find(set);
    if (it == sets.end()) {
        // The set is entered before loading, so a failed load leaves an empty list that later
        // calls reuse without reading the file again.
        it = sets.emplace(set, RegionList{}).first;
        const std::string path = SetPath(set);
        if (Failed(it->second.LoadFile(sources, path, false)))
            ReportProblem(path, 0, "the face set \"" + set + "\" could not be read");
    }
    const RegionList& faces = it->second;
    if (!expression.empty()) {
        TextureRegion face = faces.Find(expression);
        if (!face.Empty())
            return face;
    }
    return faces.Find("default");
}

} // namespace banneret
