/*
 * Checks VirtualKeyFromSdl, which turns an SDL keycode into the key number used elsewhere, or 0
 * when it has none.
 */
#include "platform/KeyCodes.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace banneret {
namespace {

TEST(KeyCodesTest, SdlKeycodesMapToVirtualKeys) {
    struct Case {
        int32_t sdl;
        int32_t vk;
    };
    // Letters, digits, F keys and keypad digits map to runs with steady steps, so each run is
    // checked at both ends and once inside. Left and right modifiers share one number, as do the
    // main and keypad Enter keys. -1 checks that a negative input also gives 0.
    const Case cases[] = {
        {SDLK_a, 65},
        {SDLK_m, 77},
        {SDLK_z, 90},
        {SDLK_0, 48},
        {SDLK_5, 53},
        {SDLK_9, 57},
        {SDLK_F1, 112},
        {SDLK_F2, 113},
        {SDLK_F5, 116},
        {SDLK_F12, 123},
        {SDLK_ESCAPE, 27},
        {SDLK_RETURN, 13},
        {SDLK_KP_ENTER, 13},
        {SDLK_SPACE, 32},
        {SDLK_TAB, 9},
        {SDLK_BACKSPACE, 8},
        {SDLK_LEFT, 37},
        {SDLK_UP, 38},
        {SDLK_RIGHT, 39},
        {SDLK_DOWN, 40},
        {SDLK_INSERT, 45},
        {SDLK_DELETE, 46},
        {SDLK_HOME, 36},
        {SDLK_END, 35},
        {SDLK_PAGEUP, 33},
        {SDLK_PAGEDOWN, 34},
        {SDLK_LSHIFT, 16},
        {SDLK_RSHIFT, 16},
        {SDLK_LCTRL, 17},
        {SDLK_RCTRL, 17},
        {SDLK_LALT, 18},
        {SDLK_RALT, 18},
        {SDLK_KP_0, 96},
        {SDLK_KP_1, 97},
        {SDLK_KP_9, 105},
        {SDLK_KP_MULTIPLY, 106},
        {SDLK_KP_PLUS, 107},
        {SDLK_KP_MINUS, 109},
        {SDLK_KP_PERIOD, 110},
        {SDLK_KP_DIVIDE, 111},
        {SDLK_PAUSE, 19},
        {SDLK_SEMICOLON, 186},
        {SDLK_EQUALS, 187},
        {SDLK_COMMA, 188},
        {SDLK_MINUS, 189},
        {SDLK_PERIOD, 190},
        {SDLK_SLASH, 191},
        {SDLK_BACKQUOTE, 192},
        {SDLK_LEFTBRACKET, 219},
        {SDLK_BACKSLASH, 220},
        {SDLK_RIGHTBRACKET, 221},
        {SDLK_QUOTE, 222},
        // Keys without a virtual-key number here, and values SDL never reports for letters.
        {SDLK_UNKNOWN, 0},
        {SDLK_MUTE, 0},
        {SDLK_AC_BACK, 0},
        {'A', 0},
        {-1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk) << "SDL keycode " << c.sdl;
}

} // namespace
} // namespace banneret
