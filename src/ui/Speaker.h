#pragma once
// The thing a message balloon points at (a battle unit or the world-map marker): its place in the
// world and on the screen. The world view and the battle provide speakers; a message without one
// stands at its default place.
#include "core/Math.h"
#include "core/RefCounted.h"

namespace banneret {

class Speaker : public RefCounted {
public:
    // The point the camera looks at when the speaker talks (its height already taken off).
    virtual glm::vec3 FocusPoint() const = 0;
    // The screen point the balloon tail touches; false when the speaker is not on the screen.
    virtual bool ScreenPoint(float& sx, float& sy) const = 0;
};

} // namespace banneret
