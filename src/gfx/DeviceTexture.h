#pragma once
// One texture of the device, shared by counted references (what a cache entry, a plane and a window
// hold). Made on any thread from decoded pixels or blank; its GL object is made on the device thread
// at first use.
//
// A managed texture can be made again when GL objects are discarded (a lost device, the "all" cache
// flush): one that came from an image file drops its pixels once they are in GL and reads the file
// again at its next upload; any other keeps its pixels in memory. A render target lives only in GL,
// with its own framebuffer; its owner draws it again after a device loss.
#include <cstdint>
#include <string>
#include <vector>

#include "core/RefCounted.h"
#include "core/Result.h"

namespace banneret {

enum class TextureFormat : uint32_t { Unknown = 0, A8R8G8B8, X8R8G8B8, A4R4G4B4, A1R5G5B5, A8R3G3B2 };
enum class TexturePool : uint32_t { Managed, Default };
namespace TextureUsage {
inline constexpr uint32_t None = 0, RenderTarget = 1;
}

// The description of the texture's top level: its real size, which may exceed the image's.
struct SurfaceDesc {
    TextureFormat format = TextureFormat::Unknown;
    uint32_t usage = TextureUsage::None;
    TexturePool pool = TexturePool::Managed;
    int32_t width = 0;
    int32_t height = 0;
};

// True when GL 3.3 can hold the format as a texture (and as a render target when asked).
bool TextureFormatSupported(TextureFormat format, bool renderTarget);

class DeviceTexture final : public RefCounted {
public:
    // A texture of `desc`. `pixels` holds rows of RGBA from the top, width x height x 4 bytes, for a
    // managed texture (empty: transparent black); render targets take none. Null for a size that is
    // not positive or past the device's limits (ImageLimits), a format GL cannot hold, or pixels of
    // the wrong length.
    static Ref<DeviceTexture> Create(const SurfaceDesc& desc, std::vector<uint8_t> pixels = {});

    const SurfaceDesc& Desc() const { return desc; }
    int32_t Width() const { return desc.width; }
    int32_t Height() const { return desc.height; }
    bool IsRenderTarget() const { return (desc.usage & TextureUsage::RenderTarget) != 0; }
    bool IsManaged() const { return desc.pool == TexturePool::Managed; }
    // The pixels held in memory: empty for a render target, and for a texture from a file once GL holds
    // them (ReadPixels reads such a file again).
    const std::vector<uint8_t>& Pixels() const { return pixels; }
    // Marks the texture as the image of `path` (before it is shared): its pixels are dropped after each
    // upload and the file decoded again when they are needed.
    void SetSourceFile(std::string path) { sourceFile = std::move(path); }
    const std::string& SourceFile() const { return sourceFile; }
    // The texture's pixels, rows of RGBA from the top: the ones held, or the source file decoded again.
    // E_FAIL when the file no longer gives an image of this size (the reason in `error`); E_PENDING for
    // a render target.
    Result ReadPixels(std::vector<uint8_t>& out, std::string* error = nullptr) const;

    // Device thread only, with a current context. The GL texture, made and filled first when needed;
    // 0 on failure (GL's error is kept in LastGLError).
    uint32_t GLTexture();
    // The framebuffer drawing into a render target; 0 for other textures or on failure.
    uint32_t GLFramebuffer();
    bool HasGLObject() const { return glTexture != 0; }
    // How often the GL object was made: once, and once more after each discard.
    int32_t UploadCount() const { return uploads; }
    uint32_t LastGLError() const { return lastError; }

    // A context became current on this thread: GL objects are made and deleted here from now on.
    static void ContextCreated();
    // Every managed texture releases its GL object and keeps its pixels (device thread).
    static void DiscardAllManaged();
    // The context is going: every GL name dies with it (device thread, before the context goes).
    static void ForgetAllGL();
    // Deletes the GL objects of textures that were released on another thread (device thread).
    static void DeleteDeadObjects();
    // Number of textures alive (tests).
    static size_t LiveCount();

private:
    DeviceTexture(const SurfaceDesc& desc, std::vector<uint8_t> pixels);
    ~DeviceTexture() override;
    void ReleaseGL(); // registry lock held

    SurfaceDesc desc;
    std::vector<uint8_t> pixels;
    std::string sourceFile;
    uint32_t glTexture = 0;
    uint32_t glFramebuffer = 0;
    int32_t uploads = 0;
    uint32_t lastError = 0;
};

} // namespace banneret
