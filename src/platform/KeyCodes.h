#pragma once
// Keys in data files and in the key handlers of the game are Windows virtual-key numbers
// (65 = 'A', 112 = F1, 27 = Escape). This maps the keycodes that SDL reports to them.
#include <cstdint>

namespace banneret {

// Common virtual-key numbers the game itself tests for.
namespace VirtualKey {
inline constexpr int32_t Back = 8;
inline constexpr int32_t Tab = 9;
inline constexpr int32_t Return = 13;
inline constexpr int32_t Shift = 16;
inline constexpr int32_t Control = 17;
inline constexpr int32_t Menu = 18; // Alt
inline constexpr int32_t Pause = 19;
inline constexpr int32_t Escape = 27;
inline constexpr int32_t Space = 32;
inline constexpr int32_t Left = 37;
inline constexpr int32_t Up = 38;
inline constexpr int32_t Right = 39;
inline constexpr int32_t Down = 40;
inline constexpr int32_t F1 = 112;
inline constexpr int32_t F2 = 113;
inline constexpr int32_t F5 = 116;
} // namespace VirtualKey

// The virtual-key number of an SDL keycode (SDL_Keycode); 0 for keys without one. Letters map
// from SDL's lower-case keycodes to 'A'..'Z'; punctuation maps as on a US keyboard; left and
// right modifier keys map to the generic Shift, Control and Alt numbers.
int32_t VirtualKeyFromSdl(int32_t sdlKeycode);

} // namespace banneret
