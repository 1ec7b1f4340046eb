#pragma once
// A uniform grid over the battle ground that answers the nearest-unit, within-range and hit-area
// queries without looking at every unit. Items live in one layer per side, so a search for enemies
// never walks its own army. Items outside the grid's bounds are kept in a list that every query
// checks, so the answers equal a search over all items. Ties go to the lower `order` (the position
// in the battle's unit list): the first unit in list order wins.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Math.h"

namespace banneret {

// What the grid knows of one item; battle units carry one.
struct GridItem {
    float x = 0;
    float y = 0;
    int32_t side = 0;      // 0 .. UnitGrid::Layers - 1
    int32_t order = 0;     // tie-break: lower first
    void* owner = nullptr; // what the item stands for
    // Kept by the grid.
    int32_t cell = -2; // -2: not in the grid; -1: outside the bounds
    int32_t slot = 0;
};

class UnitGrid {
public:
    static constexpr int32_t Layers = 3;
    using Accept = std::function<bool(const GridItem&)>;

    // Covers [x0, x1) x [y0, y1) with square cells of `cellSize`; drops every item.
    void Reset(float x0, float y0, float x1, float y1, float cellSize);
    void Clear();
    void Insert(GridItem& item);
    void Remove(GridItem& item);
    // Call after the item's position changed; moves it to its new cell when needed.
    void Moved(GridItem& item);

    // The accepted item of a side in `sideMask` (bit n = side n) nearest to p and at most `maxDist`
    // away, or null. Equal distances go to the lower order.
    GridItem* Nearest(glm::vec2 p, uint32_t sideMask, float maxDist, const Accept& accept) const;
    // The accepted items of the sides in `sideMask` whose distance to p is at most r, in order.
    void Within(glm::vec2 p, float r, uint32_t sideMask, const Accept& accept,
                std::vector<GridItem*>& out) const;

    // The squared distance every query compares (also the reference of brute-force checks).
    static float DistanceSq(glm::vec2 p, const GridItem& item) {
        const float dx = item.x - p.x;
        const float dy = item.y - p.y;
        return dx * dx + dy * dy;
    }

private:
    int32_t CellOf(float x, float y) const;
    std::vector<GridItem*>& ListOf(int32_t layer, int32_t cell);
    const std::vector<GridItem*>& ListOf(int32_t layer, int32_t cell) const;

    float originX = 0;
    float originY = 0;
    float cell = 64;
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<std::vector<GridItem*>> cells; // layer-major
    std::vector<GridItem*> outside[Layers];
    // The cells each layer has used since the last reset (it only grows): searches skip the rest.
    struct Box {
        int32_t x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool Empty() const { return x1 < x0; }
    };
    Box used[Layers];
};

} // namespace banneret
