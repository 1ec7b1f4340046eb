#pragma once
// The world map shown in mode 0. It holds its land, but no houses or roads yet: it draws the land and
// hands it the mouse; entering, leaving and stepping it change nothing.
#include "gfx/GraphicsDevice.h"
#include "land/Land.h"
#include "ui/GameMode.h"

namespace banneret {

class WorldView final : public GameMode {
public:
    const char* SectionName() const override { return "World"; }
    // The land of the world map.
    Land& WorldLand() { return land; }
    const Land& WorldLand() const { return land; }

    Result Init(GraphicsDevice& d) override {
        device = &d;
        return S_FALSE;
    }
    // The land, then its objects.
    Result Render(InputState& input) override {
        (void)input;
        if (!device)
            return S_FALSE;
        const Result r = land.Render(*device);
        const Result o = land.RenderObjects(*device);
        return Failed(r) ? r : o;
    }
    // The camera drag.
    bool Mouse(InputState& input) override { return device && land.HandleMouse(*device, input); }

private:
    GraphicsDevice* device = nullptr;
    Land land;
};

} // namespace banneret
