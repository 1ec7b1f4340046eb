#pragma once
// What the world map adds to the event language: the command "AddLine" (a road between two houses),
// the event object "House" (something happens where the marker stands), the command-string verb
// "world" (stop, locale, move, stay, zoom, main, land), and "Rnd" with its "monster" test of the
// arrival roll.
namespace banneret {

class EventManager;
class WorldView;

// Registers them; `world` must outlive the manager's use of them. Attaches the world view to the
// manager.
void RegisterWorldEvents(EventManager& events, WorldView& world);

} // namespace banneret
