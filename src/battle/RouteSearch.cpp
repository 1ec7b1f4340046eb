/*
 * RouteMap copies a land's block and then glass objects into items. Objects turned only about z
 * get a precomputed 2D frame, and all items are indexed in a coarse and a fine grid. Sync rebuilds
 * this only when the land pointer or its revision changes. Blocker scans the cell of the finest
 * grid whose pad covers the radius, or every item. Scan rejects by bounding circle, then by the 2D
 * footprint, before the object's own Contains test with the ground height. ProbeStraight samples a
 * line in half-radius steps. SearchRoute probes straight, then expands nodes breadth-first over
 * widened corners, and finally walks parent links back from the node nearest the target.
 */
#include "battle/RouteSearch.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "land/Land.h"
#include "land/LandTypeTable.h"

namespace banneret {

namespace {

constexpr float FlatExtent = 4096.0f;

float DistXY(glm::vec2 a, glm::vec2 b) {
    return glm::length(b - a);
}

float DistSqXY(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = b - a;
    return d.x * d.x + d.y * d.y;
}

} // namespace

// --- RouteMap ---------------------------------------------------------------------------------------

void RouteMap::Sync(const Land* l) {
    // Same land at the same revision: nothing to do. A null land followed by null also returns,
    // keeping the flat defaults.
    if (l == land && (!l || l->Revision() == revision))
        return;
    land = l;
    // A null land stores the all-ones revision.
    revision = l ? l->Revision() : ~uint64_t{0};
    Rebuild();
}

void RouteMap::Grid::Build(const std::vector<Item>& items, glm::vec4 rect, float cellSize, float padding) {
    cell = cellSize;
    pad = padding;
    cells.clear();
    // The grid reaches one cell past each side. For a rect 0..1000 with cell 128, ceil(7.8125) + 2
    // gives 10 columns from -128, covering up to 1152.
    originX = rect.x - cell;
    originY = rect.y - cell;
    columns = static_cast<int32_t>(std::ceil((rect.z - rect.x) / cell)) + 2;
    rows = static_cast<int32_t>(std::ceil((rect.w - rect.y) / cell)) + 2;
    // Past 1 << 20 cells no grid is kept; with zero columns At returns null, so Blocker scans
    // every item.
    if (columns <= 0 || rows <= 0 || static_cast<int64_t>(columns) * rows > 1 << 20) {
        columns = rows = 0; // an absurd land: every question scans the list
        return;
    }
    cells.resize(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    for (size_t i = 0; i < items.size(); ++i) {
        const glm::vec3 at = items[i].object->Position();
        const float reach = items[i].reach + pad;
        // An item goes into each cell its circle, widened by pad, touches, clamped to the grid. A
        // circle wholly off one side gives an empty range and enters no cell.
        const int32_t cx0 = std::max(0, static_cast<int32_t>(std::floor((at.x - reach - originX) / cell)));
        const int32_t cy0 = std::max(0, static_cast<int32_t>(std::floor((at.y - reach - originY) / cell)));
        const int32_t cx1 =
            std::min(columns - 1, static_cast<int32_t>(std::floor((at.x + reach - originX) / cell)));
        const int32_t cy1 =
            std::min(rows - 1, static_cast<int32_t>(std::floor((at.y + reach - originY) / cell)));
        for (int32_t cy = cy0; cy <= cy1; ++cy)
            for (int32_t cx = cx0; cx <= cx1; ++cx)
                cells[static_cast<size_t>(cy * columns + cx)].push_back(static_cast<int32_t>(i));
    }
}

const std::vector<int32_t>* RouteMap::Grid::At(glm::vec2 p) const {
    if (columns <= 0)
        return nullptr;
    // Flooring before the range test sends a point at -0.5 cells to -1, so it is rejected rather
    // than truncated to cell 0. The negated test also rejects NaN.
    const float fx = std::floor((p.x - originX) / cell), fy = std::floor((p.y - originY) / cell);
    if (!(fx >= 0 && fy >= 0 && fx < static_cast<float>(columns) && fy < static_cast<float>(rows)))
        return nullptr;
    return &cells[static_cast<size_t>(static_cast<int32_t>(fy) * columns + static_cast<int32_t>(fx))];
}

void RouteMap::Rebuild() {
    items.clear();
    all.clear();
    coarse = Grid{};
    fine = Grid{};
    // A land that is empty or has no positive cell size is flat, yet its objects are still
    // gathered below; they are only ever scanned through `all`.
    flat = !land || land->Empty() || land->Attributes().cellSize <= 0;
    if (!land)
        return;
    for (ObjectLayer layer : {ObjectLayer::Block, ObjectLayer::Glass})
        for (const Ref<PlacedObject>& object : land->Layer(layer)) {
            // Bounding radius is model radius times scale. Without a model, or with a non-finite
            // product, it is 0.
            const float reach = object->Model() ? object->Model()->Radius() * object->Scale() : 0.0f;
            Item item{object.Get(), std::isfinite(reach) ? reach : 0.0f};
            const Matrix inverse = MatrixInverse(object->World());
            // Only when these inverse entries are zero and [3][3] is one do local x and y follow
            // from world x and y alone. Then six coefficients and the bounds are copied so Scan
            // can often reject a point without the height.
            if (object->Model() && inverse[2][0] == 0.0f && inverse[2][1] == 0.0f && inverse[0][3] == 0.0f &&
                inverse[1][3] == 0.0f && inverse[2][3] == 0.0f && inverse[3][3] == 1.0f) {
                const std::array<float, 4> bounds = object->Model()->Bounds2D();
                item.plane = true;
                item.a = inverse[0][0];
                item.b = inverse[1][0];
                item.c = inverse[3][0];
                item.d = inverse[0][1];
                item.e = inverse[1][1];
                item.f = inverse[3][1];
                item.x0 = bounds[0];
                item.y0 = bounds[1];
                item.x1 = bounds[2];
                item.y1 = bounds[3];
                item.scale = object->Scale();
            }
            items.push_back(item);
        }
    // `all` lists every item in order, for questions no grid cell answers.
    for (size_t i = 0; i < items.size(); ++i)
        all.push_back(static_cast<int32_t>(i));
    if (flat || items.empty())
        return;
    coarse.Build(items, Rect(), CellSize, Pad);
    fine.Build(items, Rect(), FineCellSize, FinePad);
}

const PlacedObject* RouteMap::Scan(const std::vector<int32_t>& list, glm::vec2 p, float r) const {
    // The height is looked up at most once per scan, and only once some item survives the cheap
    // tests.
    bool height = false; // the ground's height is looked up only for an object near enough
    glm::vec3 at(p.x, p.y, 0.0f);
    for (int32_t i : list) {
        const Item& item = items[static_cast<size_t>(i)];
        const float dx = p.x - item.object->Position().x, dy = p.y - item.object->Position().y;
        const float reach = item.reach + r;
        // With reach 50 and r 10, any point more than 60 from the centre is skipped.
        if (dx * dx + dy * dy > reach * reach)
            continue; // cannot be inside: the footprint lies within the bounding radius
        if (item.plane) {
            // Clearly outside the widened footprint (the slack covers rounding): the object's own
            // test, which also needs the height, would say no.
            const float lx = item.a * p.x + item.b * p.y + item.c;
            const float ly = item.d * p.x + item.e * p.y + item.f;
            // Widening is in model units: r 10 at scale 2 widens the footprint by 5.
            const float widen = r / item.scale;
            const float slack = 1e-3f * (1.0f + std::fabs(lx) + std::fabs(ly) + widen);
            if (lx < item.x0 - widen - slack || lx > item.x1 + widen + slack ||
                ly < item.y0 - widen - slack || ly > item.y1 + widen + slack)
                continue;
        }
        if (!height) {
            at.z = HeightAt(p);
            height = true;
        }
        if (item.object->Contains(at, r))
            return item.object;
    }
    return nullptr;
}

const PlacedObject* RouteMap::Blocker(glm::vec2 p, float r) const {
    if (items.empty() || !std::isfinite(p.x) || !std::isfinite(p.y))
        return nullptr;
    // The fine grid is tried first, for r up to 32; the coarse grid covers r up to 96. A point
    // outside the fine grid's one-cell border of 48 can still fall in the coarse grid's border of
    // 128.
    for (const Grid* grid : {&fine, &coarse})
        if (r <= grid->pad)
            if (const std::vector<int32_t>* list = grid->At(p))
                return Scan(*list, p, r);
    return Scan(all, p, r);
}

bool RouteMap::Inside(glm::vec2 p, float margin) const {
    if (flat)
        return std::isfinite(p.x) && std::isfinite(p.y);
    const AttributeGrid& a = land->Attributes();
    // Edges are half-open: x0 is allowed, and x1 is not.
    return a.x0 <= p.x - margin && a.y0 <= p.y - margin && p.x + margin < a.x1 && p.y + margin < a.y1;
}

glm::vec2 RouteMap::ReachablePoint(glm::vec2 target, glm::vec2 start, float r) const {
    const glm::vec2 d = target - start;
    const float length = glm::length(d);
    // A zero or non-finite distance returns the target without testing it.
    if (!(length > 0) || !std::isfinite(length))
        return target;
    const glm::vec2 step = d * (ReachStep / length);
    glm::vec2 current = start;
    // The start is never tested. For length 40, points at 16 and 32 are tested, and then the
    // target is returned without testing the last 8 units.
    for (float walked = 0; walked + ReachStep <= length; walked += ReachStep) {
        const glm::vec2 next = current + step;
        if (!IsFree(next, r, ReachMargin))
            return current;
        current = next;
    }
    return target;
}

float RouteMap::HeightAt(glm::vec2 p) const {
    return flat ? 0.0f : land->HeightAt(p.x, p.y);
}

int32_t RouteMap::TypeAt(glm::vec2 p) const {
    return flat ? 0 : land->TypeAt(p.x, p.y);
}

glm::vec4 RouteMap::Rect() const {
    if (flat)
        return {-FlatExtent, -FlatExtent, FlatExtent, FlatExtent};
    const AttributeGrid& a = land->Attributes();
    return {a.x0, a.y0, a.x1, a.y1};
}

glm::vec2 RouteMap::Centre() const {
    const glm::vec4 r = Rect();
    return {(r.x + r.z) * 0.5f, (r.y + r.w) * 0.5f};
}

// --- The search -------------------------------------------------------------------------------------

ProbeResult ProbeStraight(const RouteMap& map, float r, glm::vec2 a, glm::vec2 b) {
    const float length = DistXY(a, b);
    if (!(length > 0) || !std::isfinite(length))
        return {b, nullptr};
    // r 10 samples every 5 units; the first sample is one step past a, not a itself.
    const float stepLen = 0.5f * r;
    const glm::vec2 step = (b - a) * (stepLen / length);
    glm::vec2 last = a;
    int32_t k = 0;
    for (float covered = 0; covered < length; covered += stepLen) {
        const glm::vec2 p = a + step * static_cast<float>(++k);
        if (const PlacedObject* blocker = map.Blocker(p, r)) {
            // When the last free sample still lies within 1.2 r of a blocker, it backs off half a
            // step. This does not happen while it is still a.
            if (last != a && map.Blocker(last, 1.2f * r))
                last -= step * 0.5f;
            return {last, blocker};
        }
        last = p;
    }
    return {b, nullptr};
}

namespace {

struct Node {
    glm::vec2 p;
    int32_t parent;
    float cost;
    const PlacedObject* obstacle;
};

class NodeSet {
public:
    // r 21 makes nodes within 10 of each other on one obstacle count as one.
    NodeSet(float radius, int32_t limit) : near(radius / 2.1f), cap(limit) {}

    // Whether a node of the same obstacle within r / 2.1 costs no more than `cost`.
    bool Covered(const Node& n) const {
        for (const Node& m : nodes)
            if (m.obstacle == n.obstacle && DistXY(m.p, n.p) <= near && !(m.cost > n.cost))
                return true;
        return false;
    }
    // The index the node took (in place of a dearer close node of its obstacle, else at the end), or
    // -1 when refused.
    int32_t Offer(const Node& n) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            Node& m = nodes[i];
            if (m.obstacle != n.obstacle || DistXY(m.p, n.p) > near)
                continue;
            // Replacing in place keeps the index, so nodes whose parent is i now lead back through
            // the replacement's parent chain.
            if (!(m.cost > n.cost))
                return -1;
            m = n;
            return static_cast<int32_t>(i);
        }
        // The cap counts every node, including the two appended without it.
        if (static_cast<int32_t>(nodes.size()) >= cap)
            return -1;
        nodes.push_back(n);
        return static_cast<int32_t>(nodes.size()) - 1;
    }
    // Appending skips both the merge and the cap; it is used only for the start and first points.
    void Append(const Node& n) { nodes.push_back(n); }
    std::vector<Node> nodes;

private:
    float near;
    int32_t cap;
};

// The corners of an object's footprint widened by w (world units), in world space, in the order
// (x0, y0), (x0, y1), (x1, y0), (x1, y1).
std::array<glm::vec2, 4> Corners(const PlacedObject& o, float w) {
    // Without a model, the footprint is the point at the object's origin, widened to a square.
    const std::array<float, 4> b = o.Model() ? o.Model()->Bounds2D() : std::array<float, 4>{0, 0, 0, 0};
    // The widening is divided by scale so that it measures w in world units after the transform.
    const float widen = w / o.Scale();
    const float x0 = b[0] - widen, y0 = b[1] - widen, x1 = b[2] + widen, y1 = b[3] + widen;
    std::array<glm::vec2, 4> out;
    const glm::vec2 local[4] = {{x0, y0}, {x0, y1}, {x1, y0}, {x1, y1}};
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec3 w3 = TransformCoord(glm::vec3(local[i], 0.0f), o.World());
        out[i] = {w3.x, w3.y};
    }
    return out;
}

} // namespace

RouteResult SearchRoute(const RouteMap& map, float r, glm::vec2 start, glm::vec2 target, int32_t nodeLimit) {
    RouteResult result;
    // The radius is at least 1, and a non-finite radius becomes 1.
    r = std::max(1.0f, std::isfinite(r) ? r : 1.0f);
    // A target outside the rectangle shrunk by r, or a non-finite start, gives an empty route with
    // success false and nodes 0.
    if (!map.Inside(target, r) || !std::isfinite(start.x) || !std::isfinite(start.y))
        return result;
    const ProbeResult first = ProbeStraight(map, r, start, target);
    // A clear straight line gives a route of just the target, with no node search.
    if (!first.blocker) {
        result.route.push_back(target);
        result.success = true;
        return result;
    }

    NodeSet set(r, std::max(2, nodeLimit));
    // Node 0 is the start, with no parent. Its obstacle is the first blocker.
    set.Append({start, -1, 0.0f, first.blocker});
    glm::vec2 firstPoint = first.point;
    // The probe was blocked at its very first sample, so it made no progress.
    if (firstPoint == start) {
        // No progress: step aside from the blocker, trying turns of 30 degrees either way.
        const glm::vec3 at = first.blocker->Position();
        const glm::vec2 toward = SafeNormalize(glm::vec2(at.x, at.y) - start, glm::vec2(0, -1)) * r;
        // Turns i = 1..5 are tried, each first with sign +1 and then -1, and the first free point
        // wins. If none is free, firstPoint stays the start.
        for (int32_t i = 1; i <= 5 && firstPoint == start; ++i)
            for (float sign : {1.0f, -1.0f}) {
                const glm::vec2 c = start + TurnVector(toward, sign * static_cast<float>(i) / 6.0f);
                if (!map.Blocker(c, r)) {
                    firstPoint = c;
                    break;
                }
            }
    }
    // Node 1 is the first stop, and the frontier begins with it.
    set.Append({firstPoint, 0, DistXY(start, firstPoint), first.blocker});

    // best starts at 2^30, so nothing is pruned until some node arrives.
    float best = static_cast<float>(1 << 30);
    // arrive is compared with squared distances: r 10 gives 5, that is, within about 2.24 of the
    // target.
    const float arrive = 0.5f * r;
    std::vector<int32_t> frontier{1}, next;
    // Each expansion tries five candidates; the passes end on their own, the budget only guards
    // against long chains of replacements.
    int32_t budget = std::max(2, nodeLimit) * 4;
    while (!frontier.empty() && budget > 0) {
        next.clear();
        for (int32_t index : frontier) {
            // The budget is shared across all passes: a limit of 384 allows 1536 expansions.
            if (--budget < 0)
                break;
            const Node n = set.nodes[static_cast<size_t>(index)];
            if (n.cost > best || !n.obstacle)
                continue;
            auto tryCandidate = [&](glm::vec2 c) -> int32_t {
                // Coverage is first tested at the unprobed candidate, which spares a probe for
                // places already held.
                Node cand{c, index, n.cost + DistXY(n.p, c), n.obstacle};
                if (set.Covered(cand))
                    return -1;
                const ProbeResult probe = ProbeStraight(map, r, n.p, c);
                // Candidates whose probe stops outside the shrunk rectangle are dropped.
                if (!map.Inside(probe.point, r))
                    return -1;
                cand.p = probe.point;
                cand.cost = n.cost + DistXY(n.p, cand.p);
                // A clear probe keeps the parent's obstacle, so the next pass goes around the same
                // footprint again.
                cand.obstacle = probe.blocker ? probe.blocker : n.obstacle;
                const int32_t taken = set.Offer(cand);
                // A node standing exactly on the target is kept but not expanded.
                if (taken >= 0 && cand.p != target)
                    next.push_back(taken);
                return taken;
            };
            for (glm::vec2 corner : Corners(*n.obstacle, 1.2f * r))
                tryCandidate(corner);
            const int32_t arrived = tryCandidate(target);
            if (arrived >= 0) {
                const Node& a = set.nodes[static_cast<size_t>(arrived)];
                // best falls only for a node close enough to count as arrived, and that is what
                // prunes dearer nodes.
                if (a.cost < best && DistSqXY(a.p, target) <= arrive)
                    best = a.cost;
            }
        }
        frontier.swap(next);
    }

    // The route ends at the node nearest the target, whether or not it arrived.
    size_t goal = 0;
    float nearest = INFINITY;
    for (size_t i = 0; i < set.nodes.size(); ++i) {
        const float d = DistSqXY(set.nodes[i].p, target);
        if (d < nearest) {
            nearest = d;
            goal = i;
        }
    }
    // The walk stops before index 0, so the start is never in the route; if the nearest node is
    // the start, the route is empty. The guard bounds the walk by the node count.
    for (int32_t i = static_cast<int32_t>(goal), guard = 0;
         i > 0 && guard <= static_cast<int32_t>(set.nodes.size());
         i = set.nodes[static_cast<size_t>(i)].parent, ++guard)
        result.route.push_back(set.nodes[static_cast<size_t>(i)].p);
    std::reverse(result.route.begin(), result.route.end());
    result.nodes = static_cast<int32_t>(set.nodes.size());
    // Success needs a non-empty route whose end lies within the arrival distance.
    result.success = !result.route.empty() && DistSqXY(result.route.back(), target) <= arrive;
    return result;
}

} // namespace banneret
