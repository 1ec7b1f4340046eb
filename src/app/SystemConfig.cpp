#include "app/SystemConfig.h"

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
        scale = e.GetAttrFloat("scale");
        if (!(scale >= 0.5f))
            scale = 0.5f;
        adjust = e.GetAttrFloat("adjust");
        std::string emulation = e.GetAttrString("emulation");
        emulateSoftwareVertex = emulation.find('v') != std::string::npos;
        emulateReference = emulation.find('d') != std::string::npos;
    }
    if (Succeeded(root.SelectNode("BGM", e))) {
        bgmVolume = e.GetAttrInt("vol");
        soundFont = e.GetAttrString("soundfont");
    }
    if (Succeeded(root.SelectNode("Sound", e)))
        soundVolume = e.GetAttrInt("vol");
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
