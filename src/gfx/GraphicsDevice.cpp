#include "gfx/GraphicsDevice.h"

#include <SDL.h>
#include <SDL_image.h>
#include <glad/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/DisplayAdapter.h"

namespace banneret {

namespace {

SDL_GLContext MakeContext(SDL_Window* window) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    return SDL_GL_CreateContext(window);
}

} // namespace

GraphicsDevice::~GraphicsDevice() { Destroy(); }

Result GraphicsDevice::Create(SDL_Window* win, const DisplayAdapter& adapter) {
    Destroy();
    if (!win)
        return E_POINTER;
    // The software rasteriser is chosen before the driver loads.
    if (adapter.SoftwareOnly())
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    SDL_GLContext ctx = MakeContext(win);
    if (!ctx && !adapter.SoftwareOnly()) {
        std::fprintf(stderr, "graphics: no hardware context (%s), trying the software rasteriser\n",
                     SDL_GetError());
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ctx = MakeContext(win);
    }
    if (!ctx) {
        std::fprintf(stderr, "graphics: cannot create an OpenGL 3.3 context: %s\n", SDL_GetError());
        return E_FAIL;
    }
    if (SDL_GL_MakeCurrent(win, ctx) != 0 || gladLoadGL(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress)) == 0) {
        std::fprintf(stderr, "graphics: cannot load OpenGL functions\n");
        SDL_GL_DeleteContext(ctx);
        return E_FAIL;
    }
    SDL_GL_SetSwapInterval(0); // frames are paced by the game loop
    window = win;
    context = ctx;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(win, &w, &h);
    Resize(w, h);
    return S_OK;
}

void GraphicsDevice::Destroy() {
    if (context) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
        context = nullptr;
    }
    window = nullptr;
}

void GraphicsDevice::Resize(int32_t w, int32_t h) {
    width = w > 0 ? w : 1;
    height = h > 0 ? h : 1;
    if (context)
        glViewport(0, 0, width, height);
    CameraChanged();
}

Result GraphicsDevice::BeginScene() {
    if (!context)
        return E_PENDING;
    uint32_t c = display.backColor;
    glClearColor(((c >> 16) & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, (c & 0xFF) / 255.0f,
                 ((c >> 24) & 0xFF) / 255.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return S_OK;
}

Result GraphicsDevice::EndScene() {
    if (!context)
        return E_PENDING;
    glFlush();
    return S_OK;
}

void GraphicsDevice::Present() {
    if (context && window)
        SDL_GL_SwapWindow(window);
}

void GraphicsDevice::SetShakeOffset(float x, float y, float z) {
    shakeOffset[0] = x;
    shakeOffset[1] = y;
    shakeOffset[2] = z;
}

bool GraphicsDevice::ReadBackBuffer(std::vector<uint8_t>& rgba, int32_t& w, int32_t& h) const {
    if (!context)
        return false;
    w = width;
    h = height;
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL rows run bottom-up; images run top-down.
    size_t row = static_cast<size_t>(w) * 4;
    std::vector<uint8_t> tmp(row);
    for (int32_t y = 0; y < h / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(h - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    return true;
}

Result GraphicsDevice::SaveScreenshot(const std::string& path) const {
    std::vector<uint8_t> pixels;
    int32_t w = 0, h = 0;
    if (!ReadBackBuffer(pixels, w, h))
        return E_PENDING;
    // The picture is opaque as shown on screen.
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 0xFF;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4,
                                                              SDL_PIXELFORMAT_ABGR8888);
    if (!surface)
        return E_OUTOFMEMORY;
    // Written beside the target and renamed over it, so a reader never sees half a picture.
    std::string temp = path + ".tmp";
    int rc = IMG_SavePNG(surface, temp.c_str());
    SDL_FreeSurface(surface);
    if (rc == 0 && std::rename(temp.c_str(), path.c_str()) != 0)
        rc = -1;
    if (rc != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "%s: cannot write screenshot: %s\n", path.c_str(), SDL_GetError());
        return E_FAIL;
    }
    return S_OK;
}

} // namespace banneret
