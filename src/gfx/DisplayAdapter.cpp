/*
 * Brings up SDL video, records the desktop mode and builds an OpenGL 3.3 core context by walking
 * the ordered device attempts. Create must have succeeded before CreateDevice, which otherwise
 * answers E_PENDING. CreateDevice reduces the attempt list to at most one hardware and one
 * software context try, and switches Mesa between them through an environment variable. The
 * attempt that worked is kept for LastAttempt, and the desktop format is the last resort of
 * ChooseTextureFormat.
 */
#include "gfx/DisplayAdapter.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "data/Labels.h"
#include "platform/PlatformWindow.h"

namespace banneret {

namespace {

// Any other SDL format, unknown ones included, is reported as X8R8G8B8.
TextureFormat FromSdlFormat(uint32_t f) {
    switch (f) {
    case SDL_PIXELFORMAT_ARGB8888:
        return TextureFormat::A8R8G8B8;
    case SDL_PIXELFORMAT_ARGB4444:
        return TextureFormat::A4R4G4B4;
    case SDL_PIXELFORMAT_ARGB1555:
        return TextureFormat::A1R5G5B5;
    default:
        return TextureFormat::X8R8G8B8;
    }
}

// Returns the SDL context handle, or null when SDL cannot make a 3.3 core context for the window.
void* MakeContext(SDL_Window* window, bool software) {
    // Mesa reads this when it picks its driver; the hardware attempt clears it again.
    if (software)
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    else
        unsetenv("LIBGL_ALWAYS_SOFTWARE");
    // These attributes only affect contexts created after them, so they are set right before
    // SDL_GL_CreateContext on every attempt.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    return SDL_GL_CreateContext(window);
}

} // namespace

Result DisplayAdapter::Create() {
    // A repeated call changes nothing, not even the recorded desktop mode.
    if (created)
        return S_OK;
    if (!InitVideo()) {
        ShowMessageBox(Label("message.graphics.caption"), Label("message.graphics.none"), MessageIcon::Error);
        return E_FAIL;
    }
    // Only display 0 is read; if SDL cannot report it, a 640x480 mode with refresh rate 0 stands
    // in so later code always has a size.
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        desktop.width = mode.w;
        desktop.height = mode.h;
        desktop.refreshRate = mode.refresh_rate;
        desktop.format = FromSdlFormat(mode.format);
    } else {
        desktop = DisplayMode{640, 480, 0, TextureFormat::X8R8G8B8};
    }
    created = true;
    return S_OK;
}

std::vector<DeviceAttempt> DisplayAdapter::DeviceAttempts() const {
    std::vector<DeviceAttempt> out;
    for (DeviceType type : {DeviceType::Hardware, DeviceType::Reference}) {
        if (type == DeviceType::Hardware && emulateReference)
            continue;
        for (VertexProcessing v :
             {VertexProcessing::Hardware, VertexProcessing::Mixed, VertexProcessing::Software}) {
            if (emulateSoftwareVertex && v != VertexProcessing::Software)
                continue;
            out.push_back({type, v});
        }
    }
    return out;
}

Result DisplayAdapter::CreateDevice(SDL_Window* window, bool fullScreen, void*& context) {
    context = nullptr;
    if (!created)
        return E_PENDING;
    if (!window)
        return E_POINTER;
    (void)fullScreen; // the window is made full screen by its owner; the context follows its size
    // Indexed by whether the attempt is a reference device. With no emulation the six attempts
    // collapse to (Hardware, Hardware) and then (Reference, Hardware); with software-vertex
    // emulation they collapse to (Hardware, Software) and then (Reference, Software).
    bool tried[2] = {false, false};
    for (const DeviceAttempt& attempt : DeviceAttempts()) {
        bool software = attempt.type == DeviceType::Reference;
        if (tried[software])
            continue;
        tried[software] = true;
        context = MakeContext(window, software);
        if (context) {
            // The first attempt of the type that worked is recorded, not every pair it stands for.
            lastAttempt = attempt;
            return S_OK;
        }
        // A failure is only logged, and the loop goes on to the other context type if that has not
        // been tried.
        std::fprintf(stderr, "graphics: no %s OpenGL 3.3 context: %s\n", software ? "software" : "hardware",
                     SDL_GetError());
    }
    return E_FAIL;
}

TextureFormat DisplayAdapter::ChooseTextureFormat(bool renderTarget) const {
    // TextureFormatSupported judges each candidate in this fixed order, and the first one it
    // accepts wins.
    for (TextureFormat f :
         {TextureFormat::A8R8G8B8, TextureFormat::A4R4G4B4, TextureFormat::A1R5G5B5, TextureFormat::A8R3G3B2})
        if (TextureFormatSupported(f, renderTarget))
            return f;
    return desktop.format;
}

} // namespace banneret
