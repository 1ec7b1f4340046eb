#pragma once
// The battle's land, with the built-in map editor.
//
// Tools: 0 off, 1 edit (the cursor only), 2 chip (sets the land type of the triangle under the
// cursor), 3 height (drags the nearest vertex; with Shift the remembered height is written as is),
// 4 paint (fills the connected triangles of the same land type). With the editor on, Shift + wheel
// raises or lowers the nearest vertex by the height step. A raised vertex drags its neighbours along
// so that no edge climbs more than the slope limit.
#include <cstdint>
#include <string>
#include <vector>

#include "land/Land.h"

namespace banneret {

class EditableLand : public Land {
public:
    enum Tool : int32_t { Off = 0, Edit = 1, Chip = 2, Height = 3, Paint = 4 };
    static constexpr float HeightStep = 6.0f;
    static constexpr float MaxSlope = 48.0f;
    static constexpr const char* CursorTexture = "Tex/Poly/cursor.png";

    void Reset() override;
    // A text holding ".lnd" is a land file; anything else a creation spec "name/cells/rows[/w[/h]]"
    // that builds a flat land and sets the path "Land/<name>.lnd" (written by Save). A spec of fewer
    // than three parts gives E_INVALIDARG.
    Result Open(const std::string& text) override;
    // The editor tools; with the editor off, the camera drag.
    bool HandleMouse(CameraDevice& device, InputState& input) override;
    // + the cursor over the picked triangle while the editor is on.
    Result Render(RenderDevice& device) override;

    // Writes the land file, then shows the system message "save".
    Result Save(const std::string& path);

    // --- The editor's words ------------------------------------------------------------------

    void SetTool(Tool t) { tool = t; }
    // Tool 2 with a land type; an empty name takes the land type table's name of the number.
    void SelectChip(int32_t type, const std::string& name);
    // Tool 3, the remembered height cleared.
    void SelectHeight();
    // Raises random vertices: n, plus up to m - n more when m > n, each by 0..4 height steps.
    void RandomHeights(int32_t n, int32_t m);

    // --- The tools on a triangle (the mouse calls these) ---------------------------------------

    // Gives triangle t the chip type; false while the chip type is 0 or t is no triangle.
    bool ApplyChip(int32_t t);
    // Fills from t over edge neighbours of the same land type; the count changed.
    int32_t PaintFill(int32_t t);
    // Adds `delta` to vertex v's height, then moves neighbours so that no edge rises or falls by more
    // than the slope limit, spreading outwards.
    void RaiseVertex(int32_t v, float delta);
    // The vertex of triangle t nearest to (x, y); -1 for no triangle.
    int32_t NearestVertex(int32_t t, float x, float y) const;
    // The triangles that share an edge with triangle t.
    std::vector<int32_t> Neighbours(int32_t t) const;

    // Gives the triangles land type `type` in the group `name` (map makers and the tools).
    void ChangeTypes(const std::vector<int32_t>& triangles, int16_t type, const std::string& name);
    // Sets every vertex height (one per vertex, in vertex order) and recomputes planes and normals;
    // E_INVALIDARG for another count or a height that is not finite.
    Result SetHeights(const std::vector<float>& heights);

    Tool CurrentTool() const { return tool; }
    int16_t ChipType() const { return chipType; }
    const std::string& ChipName() const { return chipName; }
    int32_t PickedTriangle() const { return picked; }
    void SetPickedTriangle(int32_t t) { picked = t; }
    bool EditorOn() const { return tool != Off; }

private:
    // Planes of the triangles around v and the normals of their vertices.
    void RecomputeAround(int32_t v);
    const std::vector<std::vector<int32_t>>& VertexTriangles();
    // Applies the current tool at the pick; true when it did something.
    bool ApplyTool(const glm::vec3& pick, bool press, bool shift);

    Tool tool = Off;
    int16_t chipType = 0;
    std::string chipName;
    float rememberedHeight = 0.0f;
    bool heightRemembered = false;
    int32_t picked = -1;
    Ref<DeviceTexture> cursor;
    bool cursorLoaded = false;
    std::vector<std::vector<int32_t>> vertexTriangles; // triangles around each vertex, made on demand
};

} // namespace banneret
