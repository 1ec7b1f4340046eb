/*
 * Reads the Window elements of a definition document into a name-keyed map of WindowDef entries
 * and answers plane lookups along each entry's base chain. ReadAll builds each entry with its
 * base, a size cut to what a texture can hold, and its named planes, then stores it under its
 * name. LoadFile loads a file and feeds its root to ReadAll.
 */
#include "ui/WindowDef.h"

#include <algorithm>

#include "data/DataFile.h"
#include "data/XmlNodeList.h"
#include "gfx/ImageLimits.h"

namespace banneret {

namespace {
constexpr int32_t MaxPlaneCoordinate = 1 << 20;
} // namespace

bool WindowDef::FindPlane(const std::string& plane, Rect& out) const {
    // The chain cannot loop: a base is always defined before the definition that names it.
    for (const WindowDef* d = this; d; d = d->base.Get()) {
        // The nearest definition that has the name wins, so a derived window overrides a base
        // plane of the same name.
        auto it = d->planes.find(plane);
        if (it != d->planes.end()) {
            out = it->second;
            return true;
        }
    }
    out = Rect{};
    return false;
}

int32_t WindowDef::ReadAll(const XmlNode& root, Map& definitions) {
    XmlNodeList list;
    // When selecting the Window children fails, nothing is read and the map is left as it was.
    if (Failed(list.SelectNodes(root, "Window")))
        return 0;
    int32_t read = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        XmlNode e = list.Item(i);
        std::string name = e.GetAttrString("name");
        if (name.empty()) {
            ReportAt(e, "a Window without \"name\" is skipped");
            continue;
        }
        Ref<WindowDef> def = MakeRef<WindowDef>();
        def->name = name;
        // Only definitions already read can be a base, so a later name gives none.
        std::string baseName = e.GetAttrString("base");
        if (!baseName.empty()) {
            // The map may already hold entries from an earlier call, and those can serve as a base
            // too.
            auto it = definitions.find(baseName);
            if (it != definitions.end())
                def->base = it->second;
            else
                ReportAt(e, "base \"" + baseName + "\" is not defined before \"" + name + "\": no base");
        }
        def->node = e;
        def->x = e.GetAttrInt("x");
        def->y = e.GetAttrInt("y");
        // A window becomes a texture of its size: one the device cannot hold is cut to what it can.
        def->w = e.GetAttrInt("w");
        def->h = e.GetAttrInt("h");
        const int32_t side = MaxTextureSide();
        // Example: with a side limit of 4096, w = 5000 becomes 4096 and h = -3 becomes 0, with one
        // report for the window.
        if (def->w < 0 || def->h < 0 || def->w > side || def->h > side) {
            ReportAt(e, "the window \"" + name + "\" of " + std::to_string(def->w) + " x " +
                            std::to_string(def->h) + " pixels is cut to 0 .. " + std::to_string(side));
            def->w = std::clamp(def->w, 0, side);
            def->h = std::clamp(def->h, 0, side);
        }
        XmlNodeList planes;
        if (Succeeded(planes.SelectNodes(e, "Plane"))) {
            for (int32_t p = 0; p < planes.Count(); ++p) {
                XmlNode pe = planes.Item(p);
                std::string planeName = pe.GetAttrString("name");
                // Unnamed planes are skipped without a report.
                if (planeName.empty())
                    continue;
                // Far beyond any window, and small enough that x + w cannot overflow.
                auto coordinate = [&](const char* attr) {
                    const int32_t v = pe.GetAttrInt(attr);
                    // The limit is 2^20, so x + w stays within 2^21, far inside the int32 range.
                    if (v >= -MaxPlaneCoordinate && v <= MaxPlaneCoordinate)
                        return v;
                    ReportAt(pe, std::string("the plane \"") + planeName + "\" has " + attr + " = " +
                                     std::to_string(v) + "; cut to " + std::to_string(MaxPlaneCoordinate));
                    return std::clamp(v, -MaxPlaneCoordinate, MaxPlaneCoordinate);
                };
                def->planes[planeName] =
                    Rect::FromXYWH(coordinate("x"), coordinate("y"), coordinate("w"), coordinate("h"));
            }
        }
        // An existing entry of that name is replaced, and read counts every stored definition,
        // replacements included.
        definitions[name] = def;
        ++read;
    }
    return read;
}

Result WindowDef::LoadFile(const std::string& path, Map& definitions) {
    XmlNode root;
    if (Result r = LoadDataFile(path, root, true); Failed(r))
        return r;
    // The count is not used, so a file that yields no windows still gives S_OK.
    ReadAll(root, definitions);
    return S_OK;
}

} // namespace banneret
