#pragma once
// The canvas for window textures on devices whose render targets have no alpha (the texture format
// rule's colour-keyed windows). It draws into an opaque intermediate target cleared to white and, at
// End, copies the picture into the final texture with white keyed out to transparent black. Its
// colours are scaled by 0.9375 so that nothing drawn is pure white, and the default text colour is
// 0xFFF0F0F0 for the same reason. Without the colour-key rule a plain Canvas is used instead.
#include <string>

#include "gfx/Canvas.h"

namespace banneret {

class TextureCache;

class ColorKeyCanvas : public Canvas {
public:
    static constexpr float ColorScale = 0.9375f;
    static constexpr const char* ClearImage = "Tex/System/Clear.png";

    // `textures` provides the clear image; without it Clear leaves the final texture transparent.
    explicit ColorKeyCanvas(TextureCache* textures = nullptr);
    ~ColorKeyCanvas() override;

    // Ends drawing and copies the intermediate into the final texture with white keyed out.
    Result End() override;
    // The final texture takes the clear image; the intermediate becomes opaque white.
    Result Clear() override;
    // Passes (r, g, b) x 0.9375 and a on.
    Color4 SetColor(float r, float g, float b, float a) override;
    // Makes the intermediate at the final texture's size (discarding managed textures and trying once
    // more when memory runs out), begins on it and sets the colour to white. E_POINTER without a
    // final texture.
    Result Begin(RenderDevice* device, DeviceTexture* target) override;

    DeviceTexture* FinalTarget() const { return finalTarget.Get(); }
    DeviceTexture* Intermediate() const { return intermediate.Get(); }

private:
    TextureCache* textures;
    Ref<DeviceTexture> intermediate;
    Ref<DeviceTexture> finalTarget;
};

// Writes rows of RGBA from the top into the texture's GL object (device thread, with a context).
// Managed textures keep their own memory copy, which this does not change.
Result WriteTexturePixels(DeviceTexture& texture, const std::vector<uint8_t>& rgba);
// Reads a texture's GL object as rows of RGBA from the top (device thread, with a context).
Result ReadTexturePixels(DeviceTexture& texture, std::vector<uint8_t>& rgba);

} // namespace banneret
