#pragma once
// Small image files made by the tests themselves.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace banneret::test {

// Writes a w x h image whose pixel (x, y) is colour(x, y) as 0xRRGGBBAA; PNG, or BMP when the name
// ends in ".bmp". False on failure.
inline bool WriteImage(const std::filesystem::path& path, int w, int h,
                       const std::function<uint32_t(int, int)>& colour) {
    std::filesystem::create_directories(path.parent_path());
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t c = colour(x, y);
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = c >> 24;
            p[1] = (c >> 16) & 0xFF;
            p[2] = (c >> 8) & 0xFF;
            p[3] = c & 0xFF;
        }
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!s)
        return false;
    int rc = path.extension() == ".bmp" ? SDL_SaveBMP(s, path.string().c_str())
                                        : IMG_SavePNG(s, path.string().c_str());
    SDL_FreeSurface(s);
    return rc == 0;
}

} // namespace banneret::test
