#pragma once
// The mover of battle units: routes planned around the land's objects and walked leg by leg at the
// unit's pace over the terrain, knock-back that fades, and what the unit learns of the ground under
// it (its walking factor, damage factor and whether it hides there).
//
// Pace per 20 ms step: 2 x the leader's "spd_form" x the person's "mov" (1 is the normal pace) x
// the move type's speed, times the move type's walking factor of the land type underfoot. Units with
// the "fly" ability use the move type "fly"; others their job's. Units that hold their ground
// ("nomove", "nobat", "block") are not knocked back and refuse routes.
#include <cstdint>
#include <vector>

#include "battle/BattleSeams.h"
#include "land/LandTypeTable.h"

namespace banneret {

class RouteMap;

class UnitMoverImpl final : public UnitMover {
public:
    static constexpr float ArriveDistance = 3.0f; // a walk to a point this near (x and y) ends at once
    // A walk whose goal moved by no more than this keeps its route (only its end follows the goal)...
    static constexpr float KeepDistance = 8.0f;
    // ... or by this share of the way still to go, when that is more.
    static constexpr float KeepShare = 0.2f;
    // A walk asked for within this time, from within RepeatDistance of where the last search started,
    // toward a goal within RepeatDistance of its goal, takes the last search's route again.
    static constexpr double RepeatMs = 500.0;
    static constexpr float RepeatDistance = 2.0f;
    // After a search that found no way, the same unit standing where it was keeps that answer longer,
    // and for a goal that moved by up to FailedRepeatDistance: in a crowd the way stays shut for a
    // while, and searching it again every step only costs.
    static constexpr double FailedRepeatMs = 2000.0;
    static constexpr float FailedRepeatDistance = 32.0f;

    void Attach(BattleUnit& unit, BattleField& field) override;
    void SetPlace(glm::vec2 partyPos, glm::vec2 offset, float dir) override;
    glm::vec2 PlaceOffset() const override { return placeOffset; }
    // Plans a route from the unit to `goal` and walks it (see GiveRoute).
    void MoveTo(glm::vec2 goal) override;
    bool HasRoute() const override { return walking; }
    // Ends the walk where the unit stands.
    void Stop() override;
    void Knock(glm::vec2 direction, float distance) override;
    void Step(BattleUnit& unit, BattleField& field) override;
    bool OnUnradar() const override { return terrain.unradar; }
    bool CanStand(glm::vec2 p) override;

    // Replaces the route; the unit walks toward its first point, each leg planned anew when it
    // starts. An empty route ends the walk. Refused (false) by a unit that holds its ground.
    bool GiveRoute(std::vector<glm::vec2> route);
    // The points still ahead after the current waypoint.
    const std::vector<glm::vec2>& Route() const { return route; }
    glm::vec2 Waypoint() const { return waypoint; }
    // The full step lengths walked since the last reset (the retreat compares it with "runmax").
    float Walked() const { return walked; }
    void ResetWalked() { walked = 0; }
    glm::vec2 KnockVelocity() const { return knock; }
    const MoveEntry& Terrain() const { return terrain; }
    const MoveType& Type();
    // The pace per step before the terrain factor.
    float Pace();
    bool Fixed() const;
    // Whether the unit's move type crosses the ground at p (its factor there is above 0).
    bool Passable(glm::vec2 p);
    // The factor of a unit stranded on ground it cannot cross (thrown there): it wades out.
    static constexpr float StrandedMov = 0.25f;

    // Kept for the unit's automatic choices.
    glm::vec2 sideOffset{0, 0}; // leaders: the side offset of their attack point
    double sideTime = -1.0e9;   // battle time of its last computation
    double tacticsTime = 0;     // battle time of the next tactics evaluation
    int32_t potionsUsed = 0;
    int64_t retreatStep = -10; // the last step a retreat was considered
    // The route was given by the player to an engaged unit: attack points do not replace it.
    bool ordered = false;

private:
    void NextLeg();
    void EndWalk();
    void UpdateTerrain();
    const RouteMap& Map() const;

    BattleUnit* unit = nullptr;
    BattleField* field = nullptr;
    const MoveType* type = nullptr;
    MoveEntry terrain;
    glm::vec2 placeOffset{0, 0};
    glm::vec2 waypoint{0, 0};
    glm::vec2 goal{0, 0}; // where the last MoveTo aimed
    std::vector<glm::vec2> route;
    bool walking = false;
    bool terrainKnown = false;
    bool replanned = false; // a blocked step already planned the walk anew once
    float walked = 0;
    glm::vec2 knock{0, 0};
    // The last search MoveTo ran: from, toward, when (battle ms) and the route it gave.
    glm::vec2 searchFrom{0, 0};
    glm::vec2 searchGoal{0, 0};
    double searchTime = -1.0e18;
    std::vector<glm::vec2> searchRoute;
    bool searchFailed = false;
};

} // namespace banneret
