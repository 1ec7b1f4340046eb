#pragma once
// The battle's focus unit ("SelectCharactor"): its sprite, moving as the unit moves, in the plane
// "image" and its name centred in the plane "name" (font "funcy"). The name renders again when the
// focus changes; the sprite is drawn over the window every frame. A press turns the camera to the
// unit; a double click shows the unit's status (ShowUnitStatus, as a right click on the unit in the
// field does). Without a focus unit the window shows its frame alone.
#include <cstdint>
#include <string>

#include "core/RefCounted.h"
#include "ui/BaseWindow.h"

namespace banneret {

class BattleField;
class BattleUnit;

class SelectCharactorWindow final : public BaseWindow {
public:
    static constexpr const char* Type = "SelectCharactor";

    explicit SelectCharactorWindow(BattleField& field);
    std::string TypeName() const override { return Type; }
    bool InitByType(WindowManager& manager) override;
    Result Draw(Canvas& canvas, WindowManager& manager) override;
    // E_FAIL without the definition.
    Result Render(RenderDevice* device, WindowManager& manager) override;
    // A left double click opens the status window; everything else as any window.
    bool OnMouse(WindowManager& manager, InputState& input) override;
    bool OnLeftPress(int32_t localX, int32_t localY) override;

    BattleUnit* Shown() const { return unit.Get(); }

protected:
    Result RenderContents(Canvas& canvas, WindowManager& manager) override;

private:
    BattleField& field;
    WindowManager* owner = nullptr;
    Ref<BattleUnit> unit;
};

} // namespace banneret
