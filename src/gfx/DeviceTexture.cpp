/*
 * Keeps every live DeviceTexture in one mutex-guarded registry, together with the thread whose GL
 * context is current. GL textures and framebuffers are made lazily, on first request, and only on
 * that thread. Names released on another thread are queued in the registry's dead lists until
 * DeleteDeadObjects deletes them on the GL thread. ContextCreated must come first: it records the
 * thread and the maximum texture side. DiscardAllManaged releases managed objects so that the next
 * GLTexture uploads them again. ForgetAllGL drops every name without deleting it, for a context
 * that is going away.
 */
#include "gfx/DeviceTexture.h"

#include <glad/gl.h>

#include "gfx/ImageLimits.h"
#include "gfx/Texture.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <thread>

namespace banneret {

namespace {

// Every texture alive, so that a discard or a lost context reaches them all. Textures are made on
// loader threads and released anywhere, while GL names may only be touched on the device thread.
struct Registry {
    // Guards the texture list and both dead lists. ReleaseGL relies on its callers already holding
    // it.
    std::mutex lock;
    std::vector<DeviceTexture*> textures;
    std::vector<uint32_t> deadTextures;
    std::vector<uint32_t> deadFramebuffers;
    // While this is the default id, OnGLThread is false everywhere and no GL call is made.
    std::thread::id glThread; // default id: no context
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

bool OnGLThread(const Registry& r) {
    return r.glThread != std::thread::id() && r.glThread == std::this_thread::get_id();
}

GLenum InternalFormat(TextureFormat f) {
    switch (f) {
    case TextureFormat::A8R8G8B8:
        return GL_RGBA8;
    case TextureFormat::X8R8G8B8:
        return GL_RGB8;
    case TextureFormat::A4R4G4B4:
        return GL_RGBA4;
    case TextureFormat::A1R5G5B5:
        return GL_RGB5_A1;
    default:
        // Unknown also lands here, so it counts as unsupported.
        return 0; // 3-3-2 with alpha has no GL counterpart
    }
}

} // namespace

bool TextureFormatSupported(TextureFormat format, bool renderTarget) {
    // GL 3.3 requires each of these to be texturable and colour-renderable.
    (void)renderTarget;
    return InternalFormat(format) != 0;
}

Ref<DeviceTexture> DeviceTexture::Create(const SurfaceDesc& desc, std::vector<uint8_t> pixels) {
    // No size reaches the driver or the allocator unchecked.
    if (!TextureSizeProblem(desc.width, desc.height).empty() || !TextureFormatSupported(desc.format, false))
        return nullptr;
    // Always 4 bytes per pixel: input is RGBA regardless of the texture's format.
    size_t bytes = static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height) * 4;
    if (!pixels.empty() && pixels.size() != bytes)
        return nullptr;
    // A render target never holds memory pixels. A managed texture without pixels starts as
    // transparent black.
    if (desc.usage & TextureUsage::RenderTarget)
        pixels.clear();
    else if (pixels.empty())
        pixels.assign(bytes, 0);
    return Ref<DeviceTexture>(new DeviceTexture(desc, std::move(pixels)));
}

DeviceTexture::DeviceTexture(const SurfaceDesc& d, std::vector<uint8_t> p) : desc(d), pixels(std::move(p)) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.textures.push_back(this);
}

DeviceTexture::~DeviceTexture() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    // The lock is taken first because ReleaseGL may push onto the shared dead lists.
    r.textures.erase(std::find(r.textures.begin(), r.textures.end(), this));
    ReleaseGL();
}

void DeviceTexture::ReleaseGL() {
    Registry& r = TheRegistry();
    if (glTexture == 0 && glFramebuffer == 0)
        return;
    // The framebuffer is deleted before the texture attached to it.
    if (OnGLThread(r)) {
        if (glFramebuffer)
            glDeleteFramebuffers(1, &glFramebuffer);
        if (glTexture)
            glDeleteTextures(1, &glTexture);
    } else {
        if (glFramebuffer)
            r.deadFramebuffers.push_back(glFramebuffer);
        if (glTexture)
            r.deadTextures.push_back(glTexture);
    }
    // Zeroed either way, so the next GLTexture call makes a fresh object.
    glTexture = 0;
    glFramebuffer = 0;
}

uint32_t DeviceTexture::GLTexture() {
    if (glTexture)
        return glTexture;
    Registry& r = TheRegistry();
    // Off the GL thread this returns 0 without setting lastError.
    if (!OnGLThread(r))
        return 0;
    // The size is checked again because the context's maximum side, recorded by ContextCreated,
    // may be smaller than when the texture was made.
    if (!TextureSizeProblem(desc.width, desc.height).empty()) {
        lastError = GL_INVALID_VALUE; // larger than this context can hold
        return 0;
    }
    // Drains older errors so that the check after glTexImage2D reflects only this upload.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (pixels.empty() && !sourceFile.empty()) {
        // Made again after a discard: the file is read once more. A file that changed its size or
        // cannot be read gives a transparent texture of the size the callers know.
        std::string why;
        if (Failed(ReadPixels(pixels, &why))) {
            std::fprintf(stderr, "%s: %s; the picture stays blank\n", sourceFile.c_str(), why.c_str());
            pixels.assign(static_cast<size_t>(desc.width) * static_cast<size_t>(desc.height) * 4, 0);
        }
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With a single level, the texture is complete without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0); // one level
    // For a render target, pixels is empty, so the storage is allocated uninitialised.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(InternalFormat(desc.format)), desc.width, desc.height,
                 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.empty() ? nullptr : pixels.data());
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        lastError = err;
        return 0;
    }
    glTexture = name;
    ++uploads;
    if (!sourceFile.empty())
        std::vector<uint8_t>().swap(pixels); // GL holds them now; the file gives them again
    return glTexture;
}

uint32_t DeviceTexture::GLFramebuffer() {
    if (!IsRenderTarget())
        return 0;
    if (glFramebuffer)
        return glFramebuffer;
    GLuint tex = GLTexture();
    if (!tex)
        return 0;
    // On success the new framebuffer is left bound to GL_FRAMEBUFFER.
    GLuint fb = 0;
    glGenFramebuffers(1, &fb);
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The texture itself is kept, and a later call tries the framebuffer again.
        glDeleteFramebuffers(1, &fb);
        lastError = GL_INVALID_FRAMEBUFFER_OPERATION;
        return 0;
    }
    // A new target starts transparent, as a new default-pool texture is undefined anyway.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glFramebuffer = fb;
    return glFramebuffer;
}

Result DeviceTexture::ReadPixels(std::vector<uint8_t>& out, std::string* error) const {
    if (IsRenderTarget())
        return E_PENDING;
    // Held pixels, or a texture with no file behind it, are copied out as they are.
    if (!pixels.empty() || sourceFile.empty()) {
        out = pixels;
        return S_OK;
    }
    std::vector<uint8_t> decoded;
    int32_t w = 0, h = 0;
    if (Result r = DecodeImageFile(sourceFile, decoded, w, h, nullptr, error); Failed(r))
        return r;
    // The texture's size is fixed, so a file that now decodes to another size cannot refill it.
    if (w != desc.width || h != desc.height) {
        if (error)
            *error = "the picture is now " + std::to_string(w) + "x" + std::to_string(h) + ", was " +
                     std::to_string(desc.width) + "x" + std::to_string(desc.height);
        return E_FAIL;
    }
    out = std::move(decoded);
    return S_OK;
}

void DeviceTexture::ContextCreated() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    r.glThread = std::this_thread::get_id();
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    // Records the context's limit for later texture size checks.
    SetMaxTextureSide(side);
}

void DeviceTexture::DiscardAllManaged() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    for (DeviceTexture* t : r.textures)
        if (t->IsManaged())
            t->ReleaseGL();
}

void DeviceTexture::ForgetAllGL() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    for (DeviceTexture* t : r.textures) {
        // The names are dropped without glDelete, since they die with the context.
        t->glTexture = 0;
        t->glFramebuffer = 0;
    }
    r.deadTextures.clear();
    r.deadFramebuffers.clear();
    // Until the next ContextCreated, no texture touches GL.
    r.glThread = std::thread::id();
}

void DeviceTexture::DeleteDeadObjects() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    // Called off the GL thread, this does nothing and the queued names stay for a later call.
    if (!OnGLThread(r))
        return;
    if (!r.deadFramebuffers.empty())
        glDeleteFramebuffers(static_cast<GLsizei>(r.deadFramebuffers.size()), r.deadFramebuffers.data());
    if (!r.deadTextures.empty())
        glDeleteTextures(static_cast<GLsizei>(r.deadTextures.size()), r.deadTextures.data());
    r.deadFramebuffers.clear();
    r.deadTextures.clear();
}

size_t DeviceTexture::LiveCount() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.lock);
    return r.textures.size();
}

} // namespace banneret
