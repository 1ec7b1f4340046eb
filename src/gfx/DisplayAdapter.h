#pragma once
// The display side before a device exists: the desktop mode, the emulation flags of the user
// settings, and making the GL context with its fall-backs.
#include <cstdint>
#include <vector>

#include "core/Result.h"
#include "gfx/DeviceTexture.h"

struct SDL_Window;

namespace banneret {

enum class DeviceType { Hardware, Reference };
enum class VertexProcessing { Hardware, Mixed, Software };

struct DeviceAttempt {
    DeviceType type;
    VertexProcessing vertex;
    bool operator==(const DeviceAttempt&) const = default;
};

struct DisplayMode {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
    TextureFormat format = TextureFormat::Unknown;
};

class DisplayAdapter {
public:
    // Starts the display side (SDL video) and reads the desktop mode of the first display. S_OK when
    // it was already done; E_FAIL with a message box when there is no display at all.
    Result Create();
    bool Exists() const { return created; }
    const DisplayMode& DesktopMode() const { return desktop; }

    // Emulation flags of the user settings: "d" asks for the reference (software) rasteriser only,
    // "v" for software vertex processing only.
    void SetEmulation(bool reference, bool softwareVertex) {
        emulateReference = reference;
        emulateSoftwareVertex = softwareVertex;
    }
    bool EmulateReference() const { return emulateReference; }
    bool EmulateSoftwareVertex() const { return emulateSoftwareVertex; }

    // The (device type, vertex processing) pairs tried in order: hardware before reference, and
    // hardware, mixed, software vertex processing within each; reference-only emulation drops the
    // hardware device, software-vertex emulation the hardware and mixed processing.
    std::vector<DeviceAttempt> DeviceAttempts() const;

    // Makes a GL 3.3 core context for `window` through the attempts. On GL a hardware device is the
    // driver's own context and a reference device Mesa's software rasteriser; vertex processing
    // always runs in the shader, so attempts that ask GL for the same context are not repeated.
    // E_PENDING before Create, E_FAIL when no attempt succeeds.
    Result CreateDevice(SDL_Window* window, bool fullScreen, void*& context);
    // The attempt that made the last context.
    DeviceAttempt LastAttempt() const { return lastAttempt; }

    // The first of A8R8G8B8, A4R4G4B4, A1R5G5B5, A8R3G3B2 that GL holds as a texture (as a render
    // target when asked); the desktop format when none.
    TextureFormat ChooseTextureFormat(bool renderTarget) const;

private:
    bool created = false;
    bool emulateReference = false;
    bool emulateSoftwareVertex = false;
    DisplayMode desktop;
    DeviceAttempt lastAttempt{DeviceType::Hardware, VertexProcessing::Hardware};
};

} // namespace banneret
