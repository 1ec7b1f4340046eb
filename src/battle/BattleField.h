#pragma once
// The battle field: the battle (mode 1) and the event stage (mode 2), a battle field used for
// scripted scenes. It holds its land, but no parties or units yet: it draws the land and hands it the
// mouse; entering, leaving and stepping it change nothing.
#include <cstdint>

#include "gfx/GraphicsDevice.h"
#include "land/EditableLand.h"
#include "ui/GameMode.h"

namespace banneret {

class BattleField final : public GameMode {
public:
    const char* SectionName() const override { return "Battle"; }
    void Enter(int32_t mode) override { current = mode; }
    void Leave() override { current = -1; }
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
    // The map editor, or the camera drag.
    bool Mouse(InputState& input) override { return device && land.HandleMouse(*device, input); }
    // The mode the field serves now (1 or 2), or -1 while another mode runs.
    int32_t CurrentMode() const { return current; }
    // The land the battle stands on (and the map editor edits).
    EditableLand& BattleLand() { return land; }
    const EditableLand& BattleLand() const { return land; }

private:
    int32_t current = -1;
    GraphicsDevice* device = nullptr;
    EditableLand land;
};

} // namespace banneret
