#include "app/SystemConfig.h"

#include <algorithm>

#include "data/DataFile.h"
#include "data/XmlNode.h"

namespace banneret {

Result SystemConfig::Load(const std::string& path) {
    XmlNode root;
    Result r = root.Load(path);
    if (Failed(r))
        return r;
    Read(root);
    return S_OK;
}

void SystemConfig::Read(const XmlNode& root) {
    XmlNode e;
    if (Succeeded(root.SelectNode("display", e))) {
        windowRect[2] = e.GetAttrInt("width");
        windowRect[3] = e.GetAttrInt("height");
        for (const char* key : {"width", "height"})
            if (const int32_t v = e.GetAttrInt(key); e.HasAttr(key) && (v < 320 || v > 16384))
                ReportAt(e, std::string("\"") + key + "\" " + std::to_string(v) + " is outside 320..16384");
        scale = e.GetAttrFloat("scale");
        if (!(scale >= 0.5f))
            scale = 0.5f;
        adjust = e.GetAttrFloat("adjust");
        std::string emulation = e.GetAttrString("emulation");
        emulateSoftwareVertex = emulation.find('v') != std::string::npos;
        emulateReference = emulation.find('d') != std::string::npos;
    }
    // Volumes are hundredths of a decibel, -10000 (silent) to 0 (loudest); others are kept inside.
    auto readVolume = [](const XmlNode& element, const char* section) {
        const int32_t v = element.GetAttrInt("vol");
        if (v < -10000 || v > 0)
            ReportAt(element, std::string(section) + " \"vol\" " + std::to_string(v) +
                                  " is outside -10000..0; " + (v > 0 ? "0" : "-10000") + " is used");
        return std::clamp(v, -10000, 0);
    };
    if (Succeeded(root.SelectNode("BGM", e))) {
        bgmVolume = readVolume(e, "BGM");
        soundFont = e.GetAttrString("soundfont");
    }
    if (Succeeded(root.SelectNode("Sound", e)))
        soundVolume = readVolume(e, "Sound");
    if (Succeeded(root.SelectNode("Window", e)))
        windowTexture = e.GetAttrInt("texno");
    if (Succeeded(root.SelectNode("System", e))) {
        noCache = e.GetAttrInt("nocache") != 0;
        manageTextures = e.GetAttrInt("managetex") != 0;
    }
}

void SystemConfig::RememberWindow(const int32_t window[4], const int32_t desktop[4]) {
    if (window[0] == desktop[0] && window[1] == desktop[1] && window[2] == desktop[2] &&
        window[3] == desktop[3])
        return;
    for (int i = 0; i < 4; ++i)
        windowRect[i] = window[i];
}

} // namespace banneret
