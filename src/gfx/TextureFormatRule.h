#pragma once
// The texture formats of the whole program, decided once right after the device is made and read by
// every texture made afterwards.
#include "gfx/DeviceTexture.h"

namespace banneret {

class DisplayAdapter;
struct DeviceCaps;

struct TextureFormatRule {
    TextureFormat managedFormat = TextureFormat::A8R8G8B8; // blank textures kept in memory
    TextureFormat targetFormat = TextureFormat::A8R8G8B8;  // blank textures drawn into
    bool blankTextureMode = false;   // blank textures are managed ones instead of render targets
    bool squareTexturesOnly = false; // file textures are padded to a square
    bool colorKeyWindows = false;    // no render-target format with alpha: windows use a colour key

    // The rule: `renderTarget` is the first candidate usable as a render target (or the desktop
    // format), `plain` the first usable as a texture (or the desktop format).
    //  - equal formats, "noex", or a render-target candidate: both formats are it, render targets;
    //  - otherwise managed textures of `plain`, targets of `renderTarget`, and colour-keyed windows;
    //  - "managetex" makes both formats `plain` and blank textures managed;
    //  - square textures when "mirror" is set or the device can only hold square ones.
    static TextureFormatRule Decide(TextureFormat renderTarget, TextureFormat plain, bool noEx,
                                    bool manageTex, bool mirror, bool squareOnlyDevice);
    // Decides from the adapter's format checks and makes the result current.
    static void Apply(const DisplayAdapter& adapter, const DeviceCaps& caps, bool noEx, bool manageTex,
                      bool mirror);

    // The rule in force (defaults until Apply or Set).
    static TextureFormatRule Current();
    static void Set(const TextureFormatRule& rule);
};

} // namespace banneret
