#include "gfx/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/FileBytes.h"
#include "core/Paths.h"
#include "gfx/ImageLimits.h"
#include "gfx/RenderDevice.h"
#include "gfx/TextureFormatRule.h"

namespace banneret {

namespace {

void StartImageLoaders() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

// Makes the GL object now when this is the device thread; false when GL ran out of memory or failed.
bool Realise(RenderDevice* device, DeviceTexture& t) {
    if (!device || !device->OnDeviceThread())
        return true; // made at first use
    device->MakeCurrent();
    return t.IsRenderTarget() ? t.GLFramebuffer() != 0 : t.GLTexture() != 0;
}

} // namespace

Result DecodeImageFile(const std::string& path, std::vector<uint8_t>& rgba, int32_t& width, int32_t& height,
                       bool* hasAlpha, std::string* error) {
    auto fail = [error](std::string what) {
        if (error)
            *error = std::move(what);
        return E_FAIL;
    };
    StartImageLoaders();
    // The header first: a size the device cannot hold is refused before anything is decoded.
    std::vector<uint8_t> bytes;
    std::string why;
    if (Failed(ReadFileBytes(path, kMaxImageFileBytes, bytes, &why)))
        return fail(why);
    ImageHeader header;
    if (!ReadImageHeader(bytes.data(), bytes.size(), header, why))
        return fail(why);
    if (std::string problem = TextureSizeProblem(header.width, header.height); !problem.empty())
        return fail(problem);
    // Decoded as the type the header named, never guessed again from the contents.
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = stream ? IMG_LoadTyped_RW(stream, 1, header.type) : nullptr;
    if (!loaded)
        return fail(std::string("not a readable ") + header.type + " picture: " + IMG_GetError());
    if (loaded->w != header.width || loaded->h != header.height) {
        SDL_FreeSurface(loaded);
        return fail(std::string("the ") + header.type + " decoder disagrees with the header about the size");
    }
    if (hasAlpha)
        *hasAlpha = SDL_ISPIXELFORMAT_ALPHA(loaded->format->format) || loaded->format->Amask != 0;
    // Into `rgba` as ABGR8888 (R, G, B, A byte by byte on this little-endian platform). The decoders'
    // usual outputs, RGBA and RGB bytes without a colour key, are copied straight in; anything else
    // (palettes, colour keys, other layouts) goes through SDL's converter and a copy.
    const Uint32 format = loaded->format->format;
    const bool direct =
        (format == SDL_PIXELFORMAT_ABGR8888 || format == SDL_PIXELFORMAT_RGB24) && !SDL_HasColorKey(loaded);
    SDL_Surface* source = direct ? loaded : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!source) {
        SDL_FreeSurface(loaded);
        return fail(std::string("cannot be converted to RGBA: ") + SDL_GetError());
    }
    width = source->w;
    height = source->h;
    const size_t row = static_cast<size_t>(width) * 4;
    rgba.resize(row * static_cast<size_t>(height));
    SDL_LockSurface(source);
    const auto* pixels = static_cast<const uint8_t*>(source->pixels);
    const size_t pitch = static_cast<size_t>(source->pitch);
    const bool rgb = source->format->format == SDL_PIXELFORMAT_RGB24;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = pixels + pitch * static_cast<size_t>(y);
        uint8_t* out = rgba.data() + row * static_cast<size_t>(y);
        if (!rgb) {
            std::memcpy(out, in, row);
            continue;
        }
        for (int32_t x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0xFF;
        }
    }
    SDL_UnlockSurface(source);
    if (source != loaded)
        SDL_FreeSurface(source);
    SDL_FreeSurface(loaded);
    return S_OK;
}

void CheckTextureRequirements(const RenderDevice& device, int32_t& width, int32_t& height) {
    int32_t limit = device.Caps().maxTextureSize;
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (limit > 0) {
        width = std::min(width, limit);
        height = std::min(height, limit);
    }
}

void Texture::ReadDesc() {
    desc = texture ? texture->Desc() : SurfaceDesc{};
}

void Texture::Release() {
    texture = nullptr;
}

Result Texture::LoadFromFile(const RenderDevice* device, const std::string& path) {
    Release();
    info = ImageInfo{};
    desc = SurfaceDesc{};
    lastError.clear();
    if (!device || path.empty())
        return E_POINTER;
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    bool alpha = false;
    if (Result r = DecodeImageFile(path, pixels, w, h, &alpha, &lastError); Failed(r))
        return r;
    SurfaceDesc d{TextureFormat::A8R8G8B8, TextureUsage::None, TexturePool::Managed, w, h};
    texture = DeviceTexture::Create(d, std::move(pixels));
    if (!texture) {
        lastError = "the texture cannot be made";
        return E_OUTOFMEMORY;
    }
    texture->SetSourceFile(ResolvePath(path));
    info = ImageInfo{w, h, 1, 1, alpha ? TextureFormat::A8R8G8B8 : TextureFormat::X8R8G8B8};
    ReadDesc();
    return S_OK;
}

Result Texture::LoadFromFileSquare(const RenderDevice* device, const std::string& path) {
    if (!TextureFormatRule::Current().squareTexturesOnly)
        return LoadFromFile(device, path);
    Texture plain;
    if (Result r = plain.LoadFromFile(device, path); Failed(r)) {
        Release();
        info = ImageInfo{};
        desc = SurfaceDesc{};
        lastError = plain.lastError;
        return r;
    }
    const int32_t wantW = plain.info.width, wantH = plain.info.height;
    // Both sides are checked against the square's side, so the texture stays square and at least as
    // large as the image in both directions.
    const int32_t side = std::max(wantW, wantH);
    int32_t w = side, h = side;
    CheckTextureRequirements(*device, w, h);
    if (w < side)
        w *= 2;
    if (h < side)
        h *= 2;
    if (std::string problem = TextureSizeProblem(w, h); !problem.empty()) {
        Release();
        info = ImageInfo{};
        desc = SurfaceDesc{};
        lastError = "as a square texture, " + problem;
        return E_INVALIDARG;
    }
    // The image lands unscaled in the top-left corner; the rest stays transparent. The pixels decoded
    // above are reused rather than reading the file a second time.
    const std::vector<uint8_t>& src = plain.texture->Pixels();
    std::vector<uint8_t> padded(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    const int32_t copyW = std::min(w, wantW), copyH = std::min(h, wantH);
    for (int32_t y = 0; y < copyH; ++y)
        std::memcpy(padded.data() + static_cast<size_t>(y) * w * 4,
                    src.data() + static_cast<size_t>(y) * wantW * 4, static_cast<size_t>(copyW) * 4);
    Ref<DeviceTexture> square = DeviceTexture::Create(
        SurfaceDesc{TextureFormat::A8R8G8B8, TextureUsage::None, TexturePool::Managed, w, h},
        std::move(padded));
    if (!square)
        return E_OUTOFMEMORY;
    texture = square;
    info = plain.info;
    ReadDesc();
    info.width = desc.width;
    info.height = desc.height;
    return S_OK;
}

Result Texture::CreateBlank(RenderDevice* device, int32_t width, int32_t height) {
    Release();
    info = ImageInfo{};
    desc = SurfaceDesc{};
    if (!device)
        return E_POINTER;
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    const TextureFormatRule rule = TextureFormatRule::Current();
    SurfaceDesc d =
        rule.blankTextureMode
            ? SurfaceDesc{rule.managedFormat, TextureUsage::None, TexturePool::Managed, width, height}
            : SurfaceDesc{rule.targetFormat, TextureUsage::RenderTarget, TexturePool::Default, width, height};
    Ref<DeviceTexture> t = DeviceTexture::Create(d);
    if (t && !Realise(device, *t)) {
        // Out of memory: evict what can come back from memory and try once more.
        device->DiscardManaged();
        if (!Realise(device, *t)) {
            // Then at a size the device can hold.
            int32_t w = width, h = height;
            if (rule.squareTexturesOnly)
                w = h = std::max(w, h);
            CheckTextureRequirements(*device, w, h);
            d.width = w;
            d.height = h;
            t = DeviceTexture::Create(d);
            if (t && !Realise(device, *t))
                return E_OUTOFMEMORY;
        }
    }
    if (!t)
        return E_INVALIDARG;
    texture = t;
    info = ImageInfo{width, height, 1, 1, d.format};
    ReadDesc();
    return S_OK;
}

Result Texture::Adopt(const Ref<DeviceTexture>& other) {
    if (!other)
        return E_POINTER;
    Ref<DeviceTexture> keep = other;
    Release();
    texture = keep;
    info = ImageInfo{};
    ReadDesc();
    info.width = desc.width;
    info.height = desc.height;
    info.format = desc.format;
    return S_OK;
}

Result Texture::GetSurface(Ref<DeviceTexture>& surface) const {
    if (!texture)
        return E_PENDING;
    surface = texture;
    return S_OK;
}

} // namespace banneret
