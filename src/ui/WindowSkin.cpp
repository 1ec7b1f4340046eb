/*
 * Holds the skin images by number and the frame-piece rectangles. Configure fills the image list,
 * LoadPieces fills the pieces, and Select loads one listed image into the texture. Select fails
 * until Configure has listed at least one image.
 */
#include "ui/WindowSkin.h"

#include "core/Diagnostics.h"
#include "core/Paths.h"
#include "data/DataFile.h"
#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

namespace banneret {

void WindowSkin::Configure(const XmlNode& section) {
    images.clear();
    XmlNodeList files;
    if (Failed(files.SelectNodes(section, "File")))
        return;
    for (int32_t i = 0; i < files.Count(); ++i) {
        const XmlNode file = files.Item(i);
        // Numbered by position among the File children, the first being 0. A missing or empty path
        // is reported but kept, and Select fails when it picks that image.
        images[i] = file.GetAttrString("path");
        if (images[i].empty() || !FileExists(images[i]))
            ReportAt(file, "skin image \"" + images[i] + "\" not found");
    }
}

Result WindowSkin::Select(const RenderDevice* device, int32_t number) {
    if (images.empty())
        return E_FAIL;
    auto it = images.find(number);
    if (it == images.end())
        it = images.begin();
    Texture loaded;
    if (Result r = loaded.LoadFromFile(device, it->second); Failed(r)) {
        ReportProblem(it->second, 0, loaded.LastError());
        return r;
    }
    // The old texture is released only after the new image has loaded, so a failed load leaves the
    // current skin in place.
    texture.Release();
    if (Result r = texture.Adopt(loaded.Get()); Failed(r))
        return r;
    selected = it->first;
    return S_OK;
}

Result WindowSkin::LoadPieces(const std::string& path) {
    pieces.clear();
    XmlNode root;
    if (Result r = root.Load(path); Failed(r))
        return r;
    XmlNodeList list;
    if (Succeeded(list.SelectNodes(root, "Plane"))) {
        for (int32_t i = 0; i < list.Count(); ++i) {
            XmlNode e = list.Item(i);
            std::string name = e.GetAttrString("name");
            if (name.empty())
                continue;
            pieces[name] =
                Rect::FromXYWH(e.GetAttrInt("x"), e.GetAttrInt("y"), e.GetAttrInt("w"), e.GetAttrInt("h"));
        }
    }
    // A missing piece is only reported; the load still succeeds.
    for (const char* piece : {"lt", "t", "rt", "l", "c", "r", "lb", "b", "rb"})
        if (!pieces.count(piece))
            ReportAt(root, std::string("frame piece \"") + piece + "\" missing");
    return S_OK;
}

Rect WindowSkin::Find(const std::string& name) const {
    auto it = pieces.find(name);
    return it == pieces.end() ? Rect{} : it->second;
}

} // namespace banneret
