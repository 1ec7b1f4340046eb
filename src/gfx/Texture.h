#pragma once
// The owner of one device texture with its image information. File images are decoded on any thread
// (PNG, JPEG, BMP); the GL texture is made on the device thread at first use. Transparency comes from
// the image's alpha channel.
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"
#include "gfx/DeviceTexture.h"

namespace banneret {

class RenderDevice;

// The image as loaded: after a plain file load, the file's own size; after the other ways of making a
// texture, as each one says.
struct ImageInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t mipLevels = 0;
    TextureFormat format = TextureFormat::Unknown;
};

// Decodes an image file (through ResolvePath) into rows of RGBA from the top. The header is read first:
// a size past the device's texture limit or the memory bound is refused before any pixel is decoded.
// E_FAIL when the file is missing, not a regular file, not an image this program reads or too large,
// with the reason in `error`; `hasAlpha` tells whether the file had an alpha channel.
Result DecodeImageFile(const std::string& path, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height,
                       bool* hasAlpha = nullptr, std::string* error = nullptr);

// The size the device can hold for a request of w x h: each side clamped to 1 .. the largest texture
// size (GL holds any other size as it is).
void CheckTextureRequirements(const RenderDevice& device, int32_t& width, int32_t& height);

class Texture {
public:
    Texture() = default;
    virtual ~Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // The image at its own size, one level, managed. E_POINTER without a device or path.
    Result LoadFromFile(const RenderDevice* device, const std::string& path);
    // As LoadFromFile, or, when the format rule asks for square textures, padded to a square of the
    // larger side (the image unscaled in the top-left corner, the rest transparent); `info` then
    // reports the padded size.
    Result LoadFromFileSquare(const RenderDevice* device, const std::string& path);
    // A blank texture: managed in the rule's managed format, or a render target in its target format.
    // `info` keeps the requested size and the format. A size that is not positive gives E_INVALIDARG.
    // On the device thread the GL object is made at once: when memory runs out, managed textures are
    // discarded and the creation tried once more, then once more at the size the device can hold.
    Result CreateBlank(RenderDevice* device, int32_t width, int32_t height);
    // Shares a texture another owner holds; `info` takes its size and format. E_POINTER for none.
    Result Adopt(const Ref<DeviceTexture>& texture);
    // The texture as a surface to draw into or read; E_PENDING when none is held.
    Result GetSurface(Ref<DeviceTexture>& surface) const;
    // Drops the texture; the object stays usable.
    void Release();

    const Ref<DeviceTexture>& Get() const { return texture; }
    bool Empty() const { return !texture; }
    const ImageInfo& Info() const { return info; }
    // The real size of the texture, which may exceed the image's.
    const SurfaceDesc& Desc() const { return desc; }
    // Why the last load from a file failed ("" after a success).
    const std::string& LastError() const { return lastError; }

private:
    void ReadDesc();

    Ref<DeviceTexture> texture;
    ImageInfo info;
    SurfaceDesc desc;
    std::string lastError;
};

} // namespace banneret
