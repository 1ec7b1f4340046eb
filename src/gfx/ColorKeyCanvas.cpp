/*
 * Draws a window texture through an opaque intermediate render target and keys the result into the
 * final texture. Begin makes the intermediate at the final texture's size and starts the base
 * Canvas on it. Clear fills the final texture with a nearest-neighbour copy of the clear image and
 * the intermediate with opaque white. End reads the intermediate back, turns each white pixel
 * transparent, writes the picture into the final texture and releases both references. The two
 * free functions move RGBA rows between memory and a texture's GL object, and both work only on
 * the device thread.
 */
#include "gfx/ColorKeyCanvas.h"

#include <glad/gl.h>

#include <cstdio>

#include "gfx/TextureCache.h"
#include "gfx/TextureFormatRule.h"

namespace banneret {

Result WriteTexturePixels(DeviceTexture& texture, const std::vector<uint8_t>& rgba) {
    const size_t size = static_cast<size_t>(texture.Width()) * static_cast<size_t>(texture.Height()) * 4;
    // The length must be exactly width x height x 4; for a 64x32 texture that is 8192 bytes.
    if (rgba.size() != size)
        return E_INVALIDARG;
    GLuint name = texture.GLTexture();
    // GLTexture gives 0 off the device thread as well as on a failed upload, so both cases return
    // E_OUTOFMEMORY.
    if (!name)
        return E_OUTOFMEMORY;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture.Width(), texture.Height(), GL_RGBA, GL_UNSIGNED_BYTE,
                    rgba.data());
    return S_OK;
}

Result ReadTexturePixels(DeviceTexture& texture, std::vector<uint8_t>& rgba) {
    // The buffer is sized and zeroed before any failure, so a caller that ignores the result still
    // sees the right length.
    rgba.assign(static_cast<size_t>(texture.Width()) * static_cast<size_t>(texture.Height()) * 4, 0);
    if (!texture.IsRenderTarget()) {
        GLuint name = texture.GLTexture();
        if (!name)
            return E_OUTOFMEMORY;
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        return S_OK;
    }
    // A render target lives only in GL, so it is read through its framebuffer rather than as a
    // texture.
    GLuint fb = texture.GLFramebuffer();
    if (!fb)
        return E_OUTOFMEMORY;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fb);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Render targets are drawn upside down, so their first row is the picture's top.
    glReadPixels(0, 0, texture.Width(), texture.Height(), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Restores the caller's read framebuffer so that canvas drawing state is not disturbed.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    return S_OK;
}

ColorKeyCanvas::ColorKeyCanvas(TextureCache* textures) : textures(textures) {}

ColorKeyCanvas::~ColorKeyCanvas() {
    if (IsBegun())
        ColorKeyCanvas::End();
}

Result ColorKeyCanvas::Begin(RenderDevice* device, DeviceTexture* target) {
    if (IsBegun())
        End();
    if (!device)
        return E_POINTER;
    if (!target)
        return E_POINTER;
    finalTarget = Ref<DeviceTexture>(target);
    const SurfaceDesc desc{TextureFormatRule::Current().targetFormat, TextureUsage::RenderTarget,
                           TexturePool::Default, target->Width(), target->Height()};
    intermediate = DeviceTexture::Create(desc);
    if (!intermediate) {
        finalTarget = nullptr;
        return E_INVALIDARG;
    }
    // Off the device thread the framebuffer is made later at first use, so only the device thread
    // can find out now that memory has run out.
    if (device->OnDeviceThread() && !intermediate->GLFramebuffer()) {
        device->DiscardManaged();
        if (!intermediate->GLFramebuffer()) {
            intermediate = nullptr;
            finalTarget = nullptr;
            return E_OUTOFMEMORY;
        }
    }
    if (Result r = Canvas::Begin(device, intermediate.Get()); Failed(r)) {
        intermediate = nullptr;
        finalTarget = nullptr;
        return r;
    }
    // Goes through this class's SetColor, so the starting colour is 0.9375 white, not pure white.
    SetColor(1, 1, 1, 1);
    return S_OK;
}

Color4 ColorKeyCanvas::SetColor(float r, float g, float b, float a) {
    return Canvas::SetColor(r * ColorScale, g * ColorScale, b * ColorScale, a);
}

Result ColorKeyCanvas::Clear() {
    if (!IsBegun())
        return E_POINTER;
    Flush();
    // The final texture takes the clear image, scaled to its size without filtering.
    const int32_t w = finalTarget->Width(), h = finalTarget->Height();
    std::vector<uint8_t> picture(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    TextureRegion clear = textures ? textures->Get(ClearImage) : TextureRegion{};
    std::vector<uint8_t> src;
    std::string why;
    if (clear.texture && clear.texture->IsManaged() && clear.w > 0 && clear.h > 0 &&
        Failed(clear.texture->ReadPixels(src, &why)))
        std::fprintf(stderr, "%s: %s\n", clear.texture->SourceFile().c_str(), why.c_str());
    if (!src.empty()) {
        const int32_t sw = clear.texture->Width(), sh = clear.texture->Height();
        // A clear image whose pixel count does not match its size is ignored, and the final
        // texture stays transparent black.
        if (src.size() == static_cast<size_t>(sw) * static_cast<size_t>(sh) * 4) {
            for (int32_t y = 0; y < h; ++y) {
                const int32_t sy = static_cast<int32_t>(static_cast<int64_t>(y) * sh / h);
                for (int32_t x = 0; x < w; ++x) {
                    // Nearest-neighbour scaling: with sw = 128 and w = 256, x = 3 gives sx = 3 *
                    // 128 / 256 = 1. The 64-bit product avoids overflow on large sizes.
                    const int32_t sx = static_cast<int32_t>(static_cast<int64_t>(x) * sw / w);
                    const uint8_t* s = &src[(static_cast<size_t>(sy) * sw + sx) * 4];
                    uint8_t* d = &picture[(static_cast<size_t>(y) * w + x) * 4];
                    d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = s[3];
                }
            }
        }
    }
    // Off the device thread the copy cannot happen, and E_PENDING is returned in preference to the
    // clear's own result.
    Result copied = Device()->OnDeviceThread() ? WriteTexturePixels(*finalTarget, picture) : E_PENDING;
    Result cleared = ClearTo(0xFFFFFFFF);
    return Failed(copied) ? copied : cleared;
}

Result ColorKeyCanvas::End() {
    if (!IsBegun())
        return S_FALSE;
    // The device is taken before Canvas::End ends the drawing on it.
    RenderDevice* device = Device();
    Result r = Canvas::End();
    if (device->OnDeviceThread() && intermediate && finalTarget) {
        std::vector<uint8_t> rgba;
        Result read = ReadTexturePixels(*intermediate, rgba);
        if (Succeeded(read)) {
            // Opaque white becomes transparent black; everything else is opaque.
            for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
                // Only the colour channels are compared, so white with any alpha becomes
                // transparent. Colours set to white arrive at about 239 of 255 and stay opaque.
                if (rgba[i] == 0xFF && rgba[i + 1] == 0xFF && rgba[i + 2] == 0xFF)
                    rgba[i] = rgba[i + 1] = rgba[i + 2] = rgba[i + 3] = 0;
                else
                    rgba[i + 3] = 0xFF;
            }
            read = WriteTexturePixels(*finalTarget, rgba);
        }
        // A failed read or write is reported only when Canvas::End itself succeeded.
        if (Failed(read) && Succeeded(r))
            r = read;
    }
    intermediate = nullptr;
    finalTarget = nullptr;
    return r;
}

} // namespace banneret
