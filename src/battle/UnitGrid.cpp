/*
 * Buckets grid items into square cells, one set of cell lists per side layer, plus one list per
 * layer for items outside the bounds or at non-finite positions. Each item stores its cell (-2
 * when not inserted, -1 outside) and its slot in that list, so Remove takes it out in constant
 * time. Per layer, a box of used cells limits the searches. Nearest walks rings of cells outward
 * from the point. Within scans the cells covering a square around the point. Both break ties and
 * order results by the items' order field.
 */
#include "battle/UnitGrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace banneret {

namespace {

// Sides below 0 go to the first layer, and sides past the last layer share the last one.
int32_t ClampLayer(int32_t side) {
    return std::clamp(side, 0, UnitGrid::Layers - 1);
}

// The closer item wins, and at equal distance the lower order wins. Results therefore do not
// depend on the list order, which swap-removal changes.
bool Better(float d2, const GridItem* item, float bestD2, const GridItem* best) {
    return !best || d2 < bestD2 || (d2 == bestD2 && item->order < best->order);
}

} // namespace

void UnitGrid::Reset(float x0, float y0, float x1, float y1, float cellSize) {
    // Cells are at least 1 wide. Example: extent 1000 with cell 64 gives ceil(15.6) = 16 columns.
    // The count is clamped to 1..4096, so a zero or negative extent still gives one column.
    cell = cellSize > 1 ? cellSize : 1;
    originX = x0;
    originY = y0;
    auto count = [&](float extent) {
        const double n = std::ceil(std::max(0.0, static_cast<double>(extent)) / cell);
        return static_cast<int32_t>(std::clamp(n, 1.0, 4096.0));
    };
    columns = count(x1 - x0);
    rows = count(y1 - y0);
    // The cells are made at the first insertion: a field that never holds a unit (the menus, the
    // world) keeps no table.
    std::vector<std::vector<GridItem*>>().swap(cells);
    for (auto& list : outside)
        list.clear();
    for (Box& box : used)
        box = Box{};
}

// Keeps the table and bounds but empties every list and box. Items still hold their old cell and
// slot; Remove's check that the slot holds the item makes a later Insert on them harmless.
void UnitGrid::Clear() {
    for (auto& list : cells)
        list.clear();
    for (auto& list : outside)
        list.clear();
    for (Box& box : used)
        box = Box{};
}

int32_t UnitGrid::CellOf(float x, float y) const {
    if (!std::isfinite(x) || !std::isfinite(y))
        return -1;
    // Uses double floors. Example: origin 0, cell 64: x 130 is column 2, and x -1 is column -1,
    // which is outside.
    const double cx = std::floor((static_cast<double>(x) - originX) / cell);
    const double cy = std::floor((static_cast<double>(y) - originY) / cell);
    if (cx < 0 || cy < 0 || cx >= columns || cy >= rows)
        return -1;
    return static_cast<int32_t>(cy) * columns + static_cast<int32_t>(cx);
}

std::vector<GridItem*>& UnitGrid::ListOf(int32_t layer, int32_t c) {
    if (c < 0)
        return outside[layer];
    if (cells.empty())
        cells.resize(static_cast<size_t>(Layers) * columns * rows);
    return cells[static_cast<size_t>(layer) * columns * rows + c];
}

const std::vector<GridItem*>& UnitGrid::ListOf(int32_t layer, int32_t c) const {
    static const std::vector<GridItem*> none;
    if (c < 0)
        return outside[layer];
    if (cells.empty())
        return none; // nothing was ever inserted
    return cells[static_cast<size_t>(layer) * columns * rows + c];
}

void UnitGrid::Insert(GridItem& item) {
    // A second Insert first removes the item from its old list.
    if (item.cell != -2)
        Remove(item);
    item.cell = CellOf(item.x, item.y);
    const int32_t layer = ClampLayer(item.side);
    if (item.cell >= 0) {
        Box& box = used[layer];
        // Used boxes only grow; removals never shrink them before Clear or Reset. They bound where
        // items may be, not where they are.
        const int32_t cx = item.cell % columns, cy = item.cell / columns;
        if (box.Empty()) {
            box = {cx, cy, cx, cy};
        } else {
            box.x0 = std::min(box.x0, cx);
            box.y0 = std::min(box.y0, cy);
            box.x1 = std::max(box.x1, cx);
            box.y1 = std::max(box.y1, cy);
        }
    }
    std::vector<GridItem*>& list = ListOf(layer, item.cell);
    item.slot = static_cast<int32_t>(list.size());
    list.push_back(&item);
}

void UnitGrid::Remove(GridItem& item) {
    if (item.cell == -2)
        return;
    std::vector<GridItem*>& list = ListOf(ClampLayer(item.side), item.cell);
    const size_t slot = static_cast<size_t>(item.slot);
    // Removes only when the recorded slot still holds this item. The last entry moves into the gap
    // and takes the slot number. When the item is last, it overwrites itself and is popped.
    if (slot < list.size() && list[slot] == &item) {
        list[slot] = list.back();
        list[slot]->slot = static_cast<int32_t>(slot);
        list.pop_back();
    }
    item.cell = -2;
}

void UnitGrid::Moved(GridItem& item) {
    // A move within the same cell changes nothing in the lists.
    if (item.cell == -2 || CellOf(item.x, item.y) == item.cell)
        return;
    Remove(item);
    Insert(item);
}

GridItem* UnitGrid::Nearest(glm::vec2 p, uint32_t sideMask, float maxDist, const Accept& accept) const {
    GridItem* best = nullptr;
    float bestD2 = 0;
    // A non-finite maxDist sets no limit.
    const float limitD2 = std::isfinite(maxDist) ? maxDist * maxDist : std::numeric_limits<float>::infinity();
    auto consider = [&](const std::vector<GridItem*>& list) {
        for (GridItem* item : list) {
            const float d2 = DistanceSq(p, *item);
            if (d2 <= limitD2 && Better(d2, item, bestD2, best) && (!accept || accept(*item))) {
                best = item;
                bestD2 = d2;
            }
        }
    };
    // Outside items have no cell to search from, so they are all checked first.
    for (int32_t layer = 0; layer < Layers; ++layer)
        if (sideMask & (1u << layer))
            consider(outside[layer]);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return best;
    // Rings of cells around p's cell (p itself may lie outside the bounds), clipped to the cells the
    // searched layers have used.
    Box box;
    for (int32_t layer = 0; layer < Layers; ++layer) {
        const Box& b = used[layer];
        if (!(sideMask & (1u << layer)) || b.Empty())
            continue;
        if (box.Empty()) {
            box = b;
        } else {
            box.x0 = std::min(box.x0, b.x0);
            box.y0 = std::min(box.y0, b.y0);
            box.x1 = std::max(box.x1, b.x1);
            box.y1 = std::max(box.y1, b.y1);
        }
    }
    if (box.Empty())
        return best;
    const double fx = std::floor((static_cast<double>(p.x) - originX) / cell);
    const double fy = std::floor((static_cast<double>(p.y) - originY) / cell);
    // The point's cell may lie far outside the grid. It is clamped to ±1e6 to keep the ring
    // arithmetic in range.
    const int64_t pcx = static_cast<int64_t>(std::clamp(fx, -1e6, 1e6));
    const int64_t pcy = static_cast<int64_t>(std::clamp(fy, -1e6, 1e6));
    // Rings closer than the box hold nothing; rings beyond its far corner neither.
    const int64_t firstRing = std::max({box.x0 - pcx, pcx - box.x1, box.y0 - pcy, pcy - box.y1, int64_t{0}});
    const int64_t lastRing = std::max({pcx - box.x0, box.x1 - pcx, pcy - box.y0, box.y1 - pcy, int64_t{0}});
    auto visit = [&](int64_t cx, int64_t cy) {
        // visit is called only with cells inside the box, so the index is always in the table.
        const int32_t c = static_cast<int32_t>(cy * columns + cx);
        for (int32_t layer = 0; layer < Layers; ++layer)
            if (sideMask & (1u << layer))
                consider(ListOf(layer, c));
    };
    for (int64_t k = firstRing; k <= lastRing; ++k) {
        // Every point of ring k is at least (k - 1) cells away from p.
        if (k > 0) {
            // The point may lie anywhere within its own cell, hence k - 1. The walk stops once
            // that bound exceeds the limit or the best distance found so far.
            const double ringMin = static_cast<double>(k - 1) * cell;
            if (ringMin * ringMin > limitD2 || (best && static_cast<double>(bestD2) < ringMin * ringMin))
                break;
        }
        const int64_t x0 = std::max<int64_t>(pcx - k, box.x0), x1 = std::min<int64_t>(pcx + k, box.x1);
        const int64_t y0 = std::max<int64_t>(pcy - k, box.y0), y1 = std::min<int64_t>(pcy + k, box.y1);
        for (int64_t cy = y0; cy <= y1; ++cy) {
            // The ring's top and bottom rows are walked whole; the rows between only at the two
            // side columns. At k 0 the test k > 0 keeps the single cell from being visited twice.
            if (cy == pcy - k || cy == pcy + k) {
                for (int64_t cx = x0; cx <= x1; ++cx)
                    visit(cx, cy);
            } else {
                if (pcx - k >= box.x0 && pcx - k <= box.x1)
                    visit(pcx - k, cy);
                if (k > 0 && pcx + k >= box.x0 && pcx + k <= box.x1)
                    visit(pcx + k, cy);
            }
        }
    }
    return best;
}

void UnitGrid::Within(glm::vec2 p, float r, uint32_t sideMask, const Accept& accept,
                      std::vector<GridItem*>& out) const {
    out.clear();
    // A negative or NaN radius finds nothing.
    if (!(r >= 0))
        return;
    const float r2 = r * r;
    auto take = [&](const std::vector<GridItem*>& list) {
        for (GridItem* item : list)
            if (DistanceSq(p, *item) <= r2 && (!accept || accept(*item)))
                out.push_back(item);
    };
    for (int32_t layer = 0; layer < Layers; ++layer)
        if (sideMask & (1u << layer))
            take(outside[layer]);
    if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(r)) {
        auto cellRange = [&](double lo, double hi, float origin, int32_t n, int32_t& a, int32_t& b) {
            // Example: origin 0, cell 64, p.x 100, r 50: x 50..150 gives columns 0..2, clamped to
            // the grid.
            a = static_cast<int32_t>(std::clamp(std::floor((lo - origin) / cell), 0.0, double(n - 1)));
            b = static_cast<int32_t>(std::clamp(std::floor((hi - origin) / cell), 0.0, double(n - 1)));
        };
        int32_t cx0, cx1, cy0, cy1;
        cellRange(double(p.x) - r, double(p.x) + r, originX, columns, cx0, cx1);
        cellRange(double(p.y) - r, double(p.y) + r, originY, rows, cy0, cy1);
        for (int32_t cy = cy0; cy <= cy1; ++cy)
            for (int32_t cx = cx0; cx <= cx1; ++cx)
                for (int32_t layer = 0; layer < Layers; ++layer)
                    if (sideMask & (1u << layer))
                        take(ListOf(layer, cy * columns + cx));
    } else {
        // Reached with an infinite radius or a non-finite point. Every cell is scanned, and the
        // distance test decides what is taken.
        for (int32_t layer = 0; layer < Layers; ++layer)
            if (sideMask & (1u << layer))
                for (int32_t c = 0; c < columns * rows; ++c)
                    take(ListOf(layer, c));
    }
    // Sorting by order gives the same result however the items are stored.
    std::sort(out.begin(), out.end(),
              [](const GridItem* a, const GridItem* b) { return a->order < b->order; });
}

} // namespace banneret
