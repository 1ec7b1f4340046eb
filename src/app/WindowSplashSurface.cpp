// The splash surface drawn in a borderless window of its own.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

#include "app/SplashWindow.h"
#include "core/Paths.h"
#include "gfx/FontLocator.h"

namespace banneret {

namespace {

// The picture shown when the game has no "System/NowLoading.bmp": a dark panel with a thin frame.
SDL_Surface* BuiltinPicture() {
    const int w = 400, h = 120;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!s)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < w; ++x) {
            bool frame = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            Uint8 v = static_cast<Uint8>(24 + 40 * y / h);
            row[x] = frame ? SDL_MapRGB(s->format, 200, 170, 90) : SDL_MapRGB(s->format, v / 2, v / 2, v);
        }
    }
    return s;
}

class WindowSplashSurface final : public SplashSurface {
public:
    ~WindowSplashSurface() override {
        Close();
        if (picture)
            SDL_FreeSurface(picture);
        if (font)
            TTF_CloseFont(font);
        if (ttfStarted)
            TTF_Quit();
    }

    void Open() override {
        if (window)
            return;
        if (!picture) {
            picture = SDL_LoadBMP(ResolvePath("System/NowLoading.bmp").c_str());
            if (!picture)
                picture = BuiltinPicture();
        }
        if (!picture)
            return;
        // A plain software surface: the picture is a few kilobytes, and an accelerated one would make a
        // GL renderer (a context, compiled shaders) for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window = SDL_CreateWindow("NowLoading", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, picture->w,
                                  picture->h, SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP);
        if (!window)
            return;
        SDL_ShowWindow(window);
        SDL_RaiseWindow(window);
        if (!font) {
            if (!ttfStarted && TTF_Init() == 0)
                ttfStarted = true;
            std::string file = FindFontFile("IPAGothic");
            if (ttfStarted && !file.empty())
                font = TTF_OpenFont(file.c_str(), 14);
        }
    }

    void Paint(const std::string& text) override {
        if (!window)
            return;
        SDL_Surface* target = SDL_GetWindowSurface(window);
        if (!target)
            return;
        SDL_BlitSurface(picture, nullptr, target, nullptr);
        if (font && !text.empty()) {
            SDL_Surface* line = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
            if (line) {
                SDL_Rect at{4, 4, line->w, line->h};
                SDL_BlitSurface(line, nullptr, target, &at);
                SDL_FreeSurface(line);
            }
        }
        SDL_UpdateWindowSurface(window);
        SDL_PumpEvents(); // let the window system show it while start-up keeps the thread busy
    }

    void Close() override {
        if (window) {
            SDL_DestroyWindow(window);
            window = nullptr;
        }
    }

private:
    SDL_Window* window = nullptr;
    SDL_Surface* picture = nullptr;
    TTF_Font* font = nullptr;
    bool ttfStarted = false;
};

} // namespace

std::unique_ptr<SplashSurface> MakeWindowSplashSurface() {
    return std::make_unique<WindowSplashSurface>();
}

} // namespace banneret
