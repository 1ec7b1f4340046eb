#pragma once
// Plane files: named rectangles of textures.
//
//   <Planes>
//     <File path="Tex/System/system.png">          the image; its texture comes from the TextureCache
//       <Plane name="cursor" x="0" y="0" w="32" h="16" px="0" py="0" a="0"/>
//     </File>
//     <File src="System/Other.xml"/>               every plane of another plane file (its path and
//   </Planes>                                       Plane children are then ignored)
//
// A later plane of the same name replaces an earlier one. A load succeeds only when it adds at least
// one new name; a failed load leaves the list as it was and LastError() says why ("path:line: what is
// wrong"). A file that includes itself, directly or through others, fails, naming the files of the
// cycle.
#include <map>
#include <string>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/TextureRegion.h"

namespace banneret {

class PlaneFileCache;
class TextureCache;
class XmlNode;

// Where plane files find their images and the plane files they include.
struct PlaneSources {
    TextureCache* textures = nullptr;
    PlaneFileCache* planeFiles = nullptr;
};

// Reads plane files into a map of `Entry` (TextureRegion or PlaneDef).
template <class Entry> class PlaneMap {
public:
    virtual ~PlaneMap() = default;

    // The planes of the document's File elements; `keep` merges into the present entries, otherwise
    // they are replaced. S_OK when new names came in; E_FAIL when none did or an included file cannot
    // be loaded; the texture's error when an image cannot.
    virtual Result LoadDocument(const PlaneSources& sources, const XmlNode& document, bool keep);
    // The same for the file at `path`; the file's own failure when it cannot be read.
    virtual Result LoadFile(const PlaneSources& sources, const std::string& path, bool keep);

    // Why the last load failed ("" after a success).
    const std::string& LastError() const { return lastError; }

    // A copy with its own texture reference; empty when absent.
    Entry Find(const std::string& name) const;
    const std::map<std::string, Entry>& Entries() const { return entries; }
    size_t Count() const { return entries.size(); }
    void Clear() { entries.clear(); }

protected:
    std::map<std::string, Entry> entries;
    std::string lastError;
};

using RegionList = PlaneMap<TextureRegion>;
using PlaneList = PlaneMap<PlaneDef>;

// A plane list shared between holders through the PlaneFileCache.
class SharedPlaneList final : public RefCounted, public PlaneList {};

extern template class PlaneMap<TextureRegion>;
extern template class PlaneMap<PlaneDef>;

} // namespace banneret
