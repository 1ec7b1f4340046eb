#pragma once
// The drawing device: the GL context of the main window, the scene clear and present, screenshots,
// and the camera state it inherits.
#include <cstdint>
#include <string>
#include <vector>

#include "core/Result.h"
#include "gfx/CameraDevice.h"
#include "gfx/DisplaySettings.h"

struct SDL_Window;

namespace banneret {

class DisplayAdapter;
class XmlNode;

class GraphicsDevice : public CameraDevice {
public:
    GraphicsDevice() = default;
    ~GraphicsDevice() override;
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // Makes the GL context for the window: hardware first, the software rasteriser when the adapter
    // asks for it or hardware fails.
    Result Create(SDL_Window* window, const DisplayAdapter& adapter);
    void Destroy();
    bool HasDevice() const { return context != nullptr; }
    // A GL context is not lost the way the original device was; the check says whether drawing can go on.
    Result CheckDevice() const { return context ? S_OK : E_PENDING; }

    void Resize(int32_t width, int32_t height);
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }

    // "Display" section of the system file.
    void ReadDisplay(const XmlNode& section) { display.Read(section); }
    const DisplaySettings& Display() const { return display; }

    // Clears colour and depth to the clear colour and depth 1.0.
    Result BeginScene();
    Result EndScene();
    void Present();

    // The translation that screen shake adds in front of the view for this frame; cleared again after.
    void SetShakeOffset(float x, float y, float z);
    const float* ShakeOffset() const { return shakeOffset; }

    // Reads the back buffer as rows of RGBA from the top; false without a device.
    bool ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& w, int32_t& h) const;
    // Writes the back buffer as a PNG file (before Present).
    Result SaveScreenshot(const std::string& path) const;

private:
    SDL_Window* window = nullptr;
    void* context = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    DisplaySettings display;
    float shakeOffset[3] = {0, 0, 0};
};

} // namespace banneret
