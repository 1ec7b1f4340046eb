#include "gfx/PlaneList.h"

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"
#include "gfx/PlaneFileCache.h"
#include "gfx/Texture.h"
#include "gfx/TextureCache.h"

namespace banneret {

namespace {

void FromPlane(const PlaneDef& def, TextureRegion& out) {
    out = TextureRegion{def.x, def.y, def.w, def.h, def.texture};
}
void FromPlane(const PlaneDef& def, PlaneDef& out) {
    out = def;
}

void ReadPlane(const XmlNode& plane, const Ref<DeviceTexture>& texture, TextureRegion& out) {
    out = TextureRegion{plane.GetAttrInt("x"), plane.GetAttrInt("y"), plane.GetAttrInt("w"),
                        plane.GetAttrInt("h"), texture};
}
void ReadPlane(const XmlNode& plane, const Ref<DeviceTexture>& texture, PlaneDef& out) {
    out = PlaneDef{
        plane.GetAttrInt("x"),  plane.GetAttrInt("y"),  plane.GetAttrInt("w"),   plane.GetAttrInt("h"),
        plane.GetAttrInt("px"), plane.GetAttrInt("py"), plane.GetAttrFloat("a"), texture};
}

} // namespace

template <class Entry>
Result PlaneMap<Entry>::LoadDocument(const PlaneSources& sources, const XmlNode& document, bool keep) {
    if (document.IsEmpty())
        return E_POINTER;
    // Read into a copy: a failed load leaves the list as it was.
    std::map<std::string, Entry> read;
    if (keep)
        read = entries;
    const size_t before = read.size();
    XmlNodeList files;
    files.SelectNodes(document, "File");
    for (int32_t i = 0; i < files.Count(); ++i) {
        XmlNode file = files.Item(i);
        std::string src = file.GetAttrString("src");
        if (!src.empty()) {
            Ref<SharedPlaneList> other = sources.planeFiles ? sources.planeFiles->Get(src) : nullptr;
            if (!other)
                return E_FAIL;
            for (const auto& [name, def] : other->Entries())
                FromPlane(def, read[name]);
            continue;
        }
        TextureRegion image =
            sources.textures ? sources.textures->Get(file.GetAttrString("path")) : TextureRegion{};
        Texture texture;
        if (Result r = texture.Adopt(image.texture); Failed(r))
            return r;
        XmlNodeList planes;
        planes.SelectNodes(file, "Plane");
        for (int32_t p = 0; p < planes.Count(); ++p) {
            XmlNode plane = planes.Item(p);
            std::string name = plane.GetAttrString("name");
            if (name.empty())
                continue;
            ReadPlane(plane, texture.Get(), read[name]);
        }
    }
    if (read.size() <= before)
        return E_FAIL;
    entries.swap(read);
    return S_OK;
}

template <class Entry>
Result PlaneMap<Entry>::LoadFile(const PlaneSources& sources, const std::string& path, bool keep) {
    XmlNode document;
    if (Result r = document.Load(path); Failed(r))
        return r;
    return LoadDocument(sources, document, keep);
}

template <class Entry> Entry PlaneMap<Entry>::Find(const std::string& name) const {
    auto it = entries.find(name);
    return it == entries.end() ? Entry{} : it->second;
}

template class PlaneMap<TextureRegion>;
template class PlaneMap<PlaneDef>;

} // namespace banneret
