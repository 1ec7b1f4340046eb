#pragma once
// Routes around the placed objects of a land.
//
// RouteMap answers the land questions the walking of units asks many times a step: which block (else
// glass) object's footprint, widened by a body radius, holds a point; whether a point lies in the
// walkable rectangle shrunk by a margin; the reachable point toward a target. It keeps the objects in
// a coarse grid, rebuilt whenever the land's revision changes, so a land full of objects costs a
// handful of footprint tests per question. A land without a mesh is flat, open and free everywhere.
//
// SearchRoute plans a walk for a body of radius r: a straight probe first; when something is in the
// way, a breadth-first search over the corners of the blocking footprints (widened by 1.2 r), each
// node probing straight toward a corner or the target. Nodes of one obstacle within r / 2.1 of each
// other are one node (the cheaper wins); nodes dearer than the best arrival are not expanded; the
// node set is bounded, so a target that cannot be reached ends the search after a bounded amount of
// work with the route to the point nearest it.
#include <cstdint>
#include <vector>

#include "core/Math.h"

namespace banneret {

class Land;
class PlacedObject;

class RouteMap {
public:
    static constexpr float CellSize = 128.0f;
    // Objects are entered into every cell their bounding circle, widened by this, touches: questions
    // with a radius up to it look at one cell.
    static constexpr float Pad = 96.0f;
    // A finer grid serves the questions of ordinary bodies (a radius up to FinePad), which meet fewer
    // objects per cell.
    static constexpr float FineCellSize = 48.0f;
    static constexpr float FinePad = 32.0f;
    static constexpr float ReachStep = 16.0f;
    static constexpr float ReachMargin = 48.0f;

    // Follows `land` (null: flat and free); rebuilds the grid when the land changed since.
    void Sync(const Land* land);
    const Land* Source() const { return land; }

    // The first block object, else glass object, whose footprint widened by r holds p; null when none.
    const PlacedObject* Blocker(glm::vec2 p, float r) const;
    // Whether p lies in the walkable rectangle shrunk by `margin` on every side.
    bool Inside(glm::vec2 p, float margin) const;
    // No blocker for radius r, and inside with `margin`.
    bool IsFree(glm::vec2 p, float r, float margin) const { return Inside(p, margin) && !Blocker(p, r); }
    // From `start` toward `target` in steps of 16: the last point before one that is not free (radius
    // r, margin 48), or the target.
    glm::vec2 ReachablePoint(glm::vec2 target, glm::vec2 start, float r) const;
    float HeightAt(glm::vec2 p) const;
    // The land type under p (0 without a mesh).
    int32_t TypeAt(glm::vec2 p) const;
    // The walkable rectangle (x0, y0, x1, y1); a flat land reports a wide square around the origin.
    glm::vec4 Rect() const;
    glm::vec2 Centre() const;

private:
    struct Item {
        const PlacedObject* object;
        float reach; // bounding radius in world units
        // Objects turned about z only: the footprint's frame from x and y alone (x' = a x + b y + c,
        // y' = d x + e y + f), so most questions settle without the ground's height.
        bool plane = false;
        float a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // the model's footprint
        float scale = 1;
    };
    // Item indices by cell, each list in item order.
    struct Grid {
        float cell = 0, pad = 0;
        std::vector<std::vector<int32_t>> cells;
        float originX = 0, originY = 0;
        int32_t columns = 0, rows = 0;
        void Build(const std::vector<Item>& items, glm::vec4 rect, float cellSize, float padding);
        // The list of the cell holding p, or null outside the grid.
        const std::vector<int32_t>* At(glm::vec2 p) const;
    };
    void Rebuild();
    const PlacedObject* Scan(const std::vector<int32_t>& list, glm::vec2 p, float r) const;

    const Land* land = nullptr;
    uint64_t revision = ~uint64_t{0};
    bool flat = true;
    std::vector<Item> items; // block objects, then glass objects, in layer order
    std::vector<int32_t> all;
    Grid coarse, fine;
};

struct RouteResult {
    std::vector<glm::vec2> route; // without the start
    bool success = false;
    int32_t nodes = 0; // nodes the search held (0: no node search)
};

// The most nodes one search holds; past it the search stops with what it has.
constexpr int32_t RouteNodeLimit = 384;

// What the straight probe from a toward b found: the last free point and the object in the way.
struct ProbeResult {
    glm::vec2 point;
    const PlacedObject* blocker = nullptr;
};
ProbeResult ProbeStraight(const RouteMap& map, float r, glm::vec2 a, glm::vec2 b);

// A route from `start` to `target` for a body of radius r (at least 1).
RouteResult SearchRoute(const RouteMap& map, float r, glm::vec2 start, glm::vec2 target,
                        int32_t nodeLimit = RouteNodeLimit);

} // namespace banneret
