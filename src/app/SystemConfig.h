#pragma once
// The user's settings of "system/config.xml": window size and full screen, zoom, volumes, the window
// frame set, device emulation. Read once at start; changed while running by the settings menu and
// control messages; written back whole (atomically) when the settings menu changes them.
#include <cstdint>
#include <string>

#include "core/Result.h"

namespace banneret {

class XmlNode;

struct SystemConfig {
    // The player's settings file.
    static constexpr const char* Path = "system/config.xml";

    int32_t windowRect[4] = {0, 0, 640, 480}; // x, y, width, height
    int32_t displaySize[2] = {640, 480};      // "display" width and height as read (and written)
    float scale = 0.0f;                       // 0 = not set; at least 0.5 when read
    bool emulateReference = false;
    bool emulateSoftwareVertex = false;
    float adjust = 0.0f;
    int32_t bgmVolume = 0;
    std::string soundFont; // "BGM" "soundfont": the General MIDI soundfont; "" = the system's default
    int32_t soundVolume = 0;
    int32_t windowTexture = 0; // 0 .. kMaxSkinNumber
    bool fullScreen = false;   // "display" "full": start in full screen
    bool noCache = false;
    bool manageTextures = false;

    // Reads the file; a missing or unreadable file keeps every default and returns the failure (a
    // file that is there but cannot be read or parsed is reported with the reason).
    Result Load(const std::string& path);
    // The settings as the text of a config file.
    std::string ToXml() const;
    // Writes ToXml to `path` (resolved in the game folder) through the atomic writer: the old file
    // stays whole on any failure, which is reported with its reason and returned.
    Result Save(const std::string& path) const;
    // Reads an already parsed document root.
    void Read(const XmlNode& root);
    // Remembers where the window returns when it leaves full screen, unless it covers the desktop.
    void RememberWindow(const int32_t window[4], const int32_t desktop[4]);
    // The zoom the scale setting gives: 1 / scale, or 1.0 when not set.
    float Zoom() const { return scale > 0 ? 1.0f / scale : 1.0f; }
};

} // namespace banneret
