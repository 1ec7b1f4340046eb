/*
 * Reads plane XML into a name-keyed map of texture regions or plane definitions. LoadDocument
 * walks each File element. It either copies every plane of an included plane file fetched through
 * the PlaneFileCache, or reads the Plane children against one image from the TextureCache.
 * Coordinates pass through a clamp, and messages carry a path:line prefix built by Where.
 */
#include "gfx/PlaneList.h"

#include <algorithm>

#include "core/Paths.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/Texture.h"
#include "gfx/TextureCache.h"

namespace banneret {

namespace {

// An included file's planes arrive as PlaneDef; a TextureRegion list keeps only the rectangle and
// texture, dropping px, py and a.
void FromPlane(const PlaneDef& def, TextureRegion& out) {
    out = TextureRegion{def.x, def.y, def.w, def.h, def.texture};
}
void FromPlane(const PlaneDef& def, PlaneDef& out) {
    out = def;
}

// Positions and sizes of planes lie within this, far beyond any texture, so that x + w cannot overflow.
constexpr int32_t MaxPlaneCoordinate = 1 << 20;

// An out-of-range value is reported and clamped rather than failing the load: x = 2000000 becomes
// 1048576.
int32_t Coordinate(const XmlNode& plane, const char* attr) {
    const int32_t v = plane.GetAttrInt(attr);
    if (v >= -MaxPlaneCoordinate && v <= MaxPlaneCoordinate)
        return v;
    ReportAt(plane, "the plane \"" + plane.GetAttrString("name") + "\" has " + attr + " = " +
                        std::to_string(v) + "; cut to " + std::to_string(MaxPlaneCoordinate));
    return std::clamp(v, -MaxPlaneCoordinate, MaxPlaneCoordinate);
}

void ReadPlane(const XmlNode& plane, const Ref<DeviceTexture>& texture, TextureRegion& out) {
    out = TextureRegion{Coordinate(plane, "x"), Coordinate(plane, "y"), Coordinate(plane, "w"),
                        Coordinate(plane, "h"), texture};
}
void ReadPlane(const XmlNode& plane, const Ref<DeviceTexture>& texture, PlaneDef& out) {
    out = PlaneDef{
        Coordinate(plane, "x"),  Coordinate(plane, "y"),  Coordinate(plane, "w"),  Coordinate(plane, "h"),
        Coordinate(plane, "px"), Coordinate(plane, "py"), plane.GetAttrFloat("a"), texture};
}

// "path:line: " of an element, for messages; the path below the game folder when it lies there.
std::string Where(const XmlNode& node) {
    std::string path = node.DocumentPath();
    const std::string& root = GameRoot();
    // Only a path under the game root followed by a slash is shortened, so a sibling folder whose
    // name merely starts with the root's name is left whole.
    if (path.rfind(root + "/", 0) == 0)
        path = path.substr(root.size() + 1);
    return (path.empty() ? std::string("(text)") : path) + ":" + std::to_string(node.GetLine()) + ": ";
}

} // namespace

template <class Entry>
Result PlaneMap<Entry>::LoadDocument(const PlaneSources& sources, const XmlNode& document, bool keep) {
    lastError.clear();
    if (document.IsEmpty()) {
        lastError = "no plane document";
        return E_POINTER;
    }
    // Read into a copy: a failed load leaves the list as it was.
    std::map<std::string, Entry> read;
    // Without `keep`, the names present before the load are discarded once the load succeeds.
    if (keep)
        read = entries;
    // Success needs the map to grow. With `keep` and 3 entries, a document that only redefines
    // those 3 leaves 3 <= 3 and fails, and its redefinitions are discarded with the copy.
    const size_t before = read.size();
    XmlNodeList files;
    files.SelectNodes(document, "File");
    for (int32_t i = 0; i < files.Count(); ++i) {
        XmlNode file = files.Item(i);
        std::string src = file.GetAttrString("src");
        if (!src.empty()) {
            std::string why, cycle;
            Ref<SharedPlaneList> other;
            // The cycle is checked before Get, because Get would load the included file on this
            // thread and so recurse into the file that is including it.
            if (!sources.planeFiles)
                why = "no plane files can be included here";
            else if (PlaneFileCache::IncludeCycle(src, cycle))
                why = "the plane files include each other: " + cycle;
            else
                other = sources.planeFiles->Get(src, &why);
            if (!other) {
                lastError = Where(file) + "\"" + src + "\" cannot be included: " + why;
                return E_FAIL;
            }
            // Included planes replace same-named entries already read, and later planes replace
            // these in turn.
            for (const auto& [name, def] : other->Entries())
                FromPlane(def, read[name]);
            continue;
        }
        const std::string imagePath = file.GetAttrString("path");
        TextureRegion image = sources.textures ? sources.textures->Get(imagePath) : TextureRegion{};
        Texture texture;
        if (Result r = texture.Adopt(image.texture); Failed(r)) {
            lastError = Where(file) + "the image \"" + imagePath + "\" cannot be loaded";
            return r;
        }
        XmlNodeList planes;
        planes.SelectNodes(file, "Plane");
        for (int32_t p = 0; p < planes.Count(); ++p) {
            XmlNode plane = planes.Item(p);
            std::string name = plane.GetAttrString("name");
            // A plane without a name could never be found by Find, so it is skipped.
            if (name.empty())
                continue;
            ReadPlane(plane, texture.Get(), read[name]);
        }
    }
    if (read.size() <= before) {
        lastError = Where(document) + "no new named planes";
        return E_FAIL;
    }
    // Only now does the list change; every earlier return leaves the entries untouched.
    entries.swap(read);
    return S_OK;
}

template <class Entry>
Result PlaneMap<Entry>::LoadFile(const PlaneSources& sources, const std::string& path, bool keep) {
    XmlNode document;
    if (Result r = document.Load(path); Failed(r)) {
        // Tells a missing file apart from one that exists but cannot be parsed.
        lastError = path + (FileExists(path) ? ": cannot be read: " + XmlNode::LastError() : ": missing");
        return r;
    }
    return LoadDocument(sources, document, keep);
}

template <class Entry> Entry PlaneMap<Entry>::Find(const std::string& name) const {
    auto it = entries.find(name);
    // An unknown name gives a default-constructed Entry.
    return it == entries.end() ? Entry{} : it->second;
}

// The member definitions live only in this file. These two instantiations, matched by the extern
// template declarations in the header, are the only entry types other files can use.
template class PlaneMap<TextureRegion>;
template class PlaneMap<PlaneDef>;

} // namespace banneret
