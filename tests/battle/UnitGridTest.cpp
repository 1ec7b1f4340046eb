/*
 * Checks the unit grid's nearest and within queries against a brute-force scan of every item, on
 * random armies that are queried, moved and partly removed over two rounds, and checks that
 * non-finite positions stay out of the cells. The brute versions set the expected answer: side
 * mask, accept filter, a distance cap and, on equal distance, the lower order wins.
 */
#include "battle/UnitGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace banneret {
namespace {

// The answers every grid query must equal: a walk over all items in order.
GridItem* BruteNearest(const std::vector<std::unique_ptr<GridItem>>& items, glm::vec2 p, uint32_t mask,
                       float maxDist, const UnitGrid::Accept& accept) {
    // bestD2 is only read once best is set, so its starting value never matters.
    GridItem* best = nullptr;
    float bestD2 = 0;
    for (const auto& item : items) {
        if (!(mask & (1u << item->side)) || !accept(*item))
            continue;
        const float d2 = UnitGrid::DistanceSq(p, *item);
        // An item exactly at maxDist still counts, and with an infinite maxDist every accepted
        // item passes.
        if (d2 > maxDist * maxDist)
            continue;
        // Equal squared distances keep the lower order, so two items both 100 away give order 3
        // over order 7 whatever the scan order.
        if (!best || d2 < bestD2 || (d2 == bestD2 && item->order < best->order)) {
            best = item.get();
            bestD2 = d2;
        }
    }
    return best;
}

std::vector<GridItem*> BruteWithin(const std::vector<std::unique_ptr<GridItem>>& items, glm::vec2 p, float r,
                                   uint32_t mask, const UnitGrid::Accept& accept) {
    std::vector<GridItem*> out;
    // Pushing in vector order sorts the result by insertion order, which the grid's Within output
    // must match element for element.
    for (const auto& item : items) // items are kept in order
        if ((mask & (1u << item->side)) && accept(*item) && UnitGrid::DistanceSq(p, *item) <= r * r)
            out.push_back(item.get());
    return out;
}

TEST(UnitGridTest, AnswersWhatABruteForceSearchAnswersOnRandomArmies) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> coord(-200.0f, 1400.0f); // some outside the bounds
        std::uniform_int_distribution<int> side(0, 2);
        std::uniform_int_distribution<int> snap(0, 3);
        UnitGrid grid;
        grid.Reset(0, 0, 1200, 1000, 64);
        std::vector<std::unique_ptr<GridItem>> items;
        // Between 1 and 300 items, so an army is never empty.
        const int count = 1 + static_cast<int>(rng() % 300);
        for (int i = 0; i < count; ++i) {
            auto item = std::make_unique<GridItem>();
            // A quarter stand on a coarse lattice, so equal distances (and their tie-break) occur.
            item->x = snap(rng) == 0 ? std::round(coord(rng) / 100) * 100 : coord(rng);
            item->y = snap(rng) == 0 ? std::round(coord(rng) / 100) * 100 : coord(rng);
            item->side = side(rng);
            item->order = i;
            grid.Insert(*item);
            items.push_back(std::move(item));
        }
        // Rejects orders 1, 4, 7 and so on, so queries must skip filtered items.
        const UnitGrid::Accept odd = [](const GridItem& item) { return item.order % 3 != 1; };
        for (int round = 0; round < 2; ++round) {
            for (int q = 0; q < 60; ++q) {
                const glm::vec2 p = q % 4 == 0 ? glm::vec2(std::round(coord(rng) / 100) * 100,
                                                           std::round(coord(rng) / 100) * 100)
                                               : glm::vec2(coord(rng), coord(rng));
                // Masks 1 to 7 cover every non-empty mix of the three sides 0 to 2.
                const uint32_t mask = 1 + rng() % 7;
                const float maxDist = q % 2 ? std::numeric_limits<float>::infinity() : 50.0f + rng() % 400;
                const UnitGrid::Accept& accept =
                    q % 3 ? odd : UnitGrid::Accept([](const GridItem&) { return true; });
                EXPECT_EQ(grid.Nearest(p, mask, maxDist, accept),
                          BruteNearest(items, p, mask, maxDist, accept))
                    << "seed " << seed << " query " << q;
                std::vector<GridItem*> within;
                const float r = static_cast<float>(rng() % 300);
                grid.Within(p, r, mask, accept, within);
                EXPECT_EQ(within, BruteWithin(items, p, r, mask, accept))
                    << "seed " << seed << " query " << q;
            }
            // Everybody moves (across cells and out of and into the bounds), some leave.
            for (auto& item : items) {
                // Each coordinate shifts by -150 to 150, enough to cross 64-wide cells and leave
                // the 0 to 1200 bounds.
                item->x += static_cast<float>(static_cast<int>(rng() % 301) - 150);
                item->y += static_cast<float>(static_cast<int>(rng() % 301) - 150);
                grid.Moved(*item);
            }
            // Removes every fifth item: indices 0, 5, 10 and so on.
            for (size_t i = 0; i < items.size(); i += 5)
                grid.Remove(*items[i]);
            // Relies on Remove marking cell -2, so the brute scan drops exactly the removed items.
            std::erase_if(items, [](const auto& item) { return item->cell == -2; });
        }
    }
}

TEST(UnitGridTest, NonFiniteQueriesAndItemsStayOutOfTheCells) {
    UnitGrid grid;
    grid.Reset(0, 0, 100, 100, 10);
    GridItem lost;
    lost.x = std::numeric_limits<float>::quiet_NaN();
    grid.Insert(lost);
    // A NaN position is given cell -1 instead of a cell index.
    EXPECT_EQ(lost.cell, -1);
    GridItem item;
    item.x = 5;
    item.y = 5;
    grid.Insert(item);
    // An infinite query point finds nothing, even with an unbounded distance.
    EXPECT_EQ(grid.Nearest({std::numeric_limits<float>::infinity(), 0}, 1,
                           std::numeric_limits<float>::infinity(), {}),
              nullptr);
    // From the origin the item at (5, 5) is found and the NaN item is not.
    EXPECT_EQ(grid.Nearest({0, 0}, 1, std::numeric_limits<float>::infinity(), {}), &item);
}

} // namespace
} // namespace banneret
