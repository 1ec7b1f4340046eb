#pragma once
// The user's settings of "system/config.xml": window size, zoom, volumes, device emulation. Read
// once at start; changed while running only by control messages; never written.
#include <cstdint>
#include <string>

#include "core/Result.h"

namespace banneret {

class XmlNode;

struct SystemConfig {
    // The player's settings file.
    static constexpr const char* Path = "system/config.xml";

    int32_t windowRect[4] = {0, 0, 640, 480}; // x, y, width, height
    float scale = 0.0f;                       // 0 = not set; at least 0.5 when read
    bool emulateReference = false;
    bool emulateSoftwareVertex = false;
    float adjust = 0.0f;
    int32_t bgmVolume = 0;
    std::string soundFont; // "BGM" "soundfont": the General MIDI soundfont; "" = the system's default
    int32_t soundVolume = 0;
    int32_t windowTexture = 0;
    bool noCache = false;
    bool manageTextures = false;

    // Reads the file; a missing or unreadable file keeps every default and returns the failure.
    Result Load(const std::string& path);
    // Reads an already parsed document root.
    void Read(const XmlNode& root);
    // Remembers where the window returns when it leaves full screen, unless it covers the desktop.
    void RememberWindow(const int32_t window[4], const int32_t desktop[4]);
    // The zoom the scale setting gives: 1 / scale, or 1.0 when not set.
    float Zoom() const { return scale > 0 ? 1.0f / scale : 1.0f; }
};

} // namespace banneret
