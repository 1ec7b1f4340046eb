#include "ui/WindowDef.h"

#include "data/DataFile.h"
#include "data/XmlNodeList.h"

namespace banneret {

bool WindowDef::FindPlane(const std::string& plane, Rect& out) const {
    // The chain cannot loop: a base is always defined before the definition that names it.
    for (const WindowDef* d = this; d; d = d->base.Get()) {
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
            auto it = definitions.find(baseName);
            if (it != definitions.end())
                def->base = it->second;
            else
                ReportAt(e, "base \"" + baseName + "\" is not defined before \"" + name + "\": no base");
        }
        def->node = e;
        def->x = e.GetAttrInt("x");
        def->y = e.GetAttrInt("y");
        def->w = e.GetAttrInt("w");
        def->h = e.GetAttrInt("h");
        XmlNodeList planes;
        if (Succeeded(planes.SelectNodes(e, "Plane"))) {
            for (int32_t p = 0; p < planes.Count(); ++p) {
                XmlNode pe = planes.Item(p);
                std::string planeName = pe.GetAttrString("name");
                if (planeName.empty())
                    continue;
                def->planes[planeName] = Rect::FromXYWH(pe.GetAttrInt("x"), pe.GetAttrInt("y"),
                                                        pe.GetAttrInt("w"), pe.GetAttrInt("h"));
            }
        }
        definitions[name] = def;
        ++read;
    }
    return read;
}

Result WindowDef::LoadFile(const std::string& path, Map& definitions) {
    XmlNode root;
    if (Result r = root.Load(path); Failed(r))
        return r;
    ReadAll(root, definitions);
    return S_OK;
}

} // namespace banneret
