#pragma once
// Small rectangle helpers the windows share.
#include <cstdint>

#include "gfx/Canvas.h"

namespace banneret {

// `r` shifted by (dx, dy).
inline Rect Moved(const Rect& r, int32_t dx, int32_t dy) {
    return Rect{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Whether the point lies in `r` (its right and bottom edges outside).
inline bool Inside(const Rect& r, int32_t px, int32_t py) {
    return px >= r.left && px < r.right && py >= r.top && py < r.bottom;
}

} // namespace banneret
