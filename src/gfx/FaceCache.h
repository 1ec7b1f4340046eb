#pragma once
// The face pictures of message windows, by face set. A set is the plane file "Tex/Face/<set>.xml",
// whose planes are the set's expressions; the one named "default" stands in for an expression the set
// lacks. Sets load on first use; a set whose file cannot be read stays entered empty, so it is not
// read again on every message.
//
// A face name is "<set>" or "<set>/<expression>".
#include <map>
#include <string>

#include "gfx/PlaneList.h"
#include "gfx/TextureRegion.h"

namespace banneret {

class FaceCache {
public:
    explicit FaceCache(PlaneSources sources = {}) : sources(sources) {}
    void SetSources(PlaneSources s) { sources = s; }

    // The picture of a face name: the expression when the set has it, else the set's
    // "default", else (no such set, or neither plane) the empty region. Empty for an empty
    // face.
    TextureRegion Get(const std::string& face);
    // Forgets every set (their textures stay in the texture cache as long as it keeps them); the next
    // Get reads the files again.
    void Clear() { sets.clear(); }
    size_t Count() const { return sets.size(); }
    // Whether the set has been entered (loaded, or tried and missing).
    bool Has(const std::string& set) const { return sets.count(set) != 0; }

    static std::string SetPath(const std::string& set) { return "Tex/Face/" + set + ".xml"; }

private:
    PlaneSources sources;
    std::map<std::string, RegionList> sets;
};

} // namespace banneret
