#pragma once
// One of the game's modes: the menus (-1), the world map (0), the battle (1) and the event stage (2).
// The application keeps the rules of switching between them in one place and calls the current mode
// each frame; windows are drawn in every mode on top of what the mode draws. A mode object may serve
// more than one mode number (the battle field is also the event stage): it hears the number on entry.
#include <cstdint>

#include "core/Result.h"

namespace banneret {

class GraphicsDevice;
struct InputState;
class JsonWriter;
class XmlNode;

class GameMode {
public:
    virtual ~GameMode() = default;

    // The section of "System/System.xml" the mode reads ("World", "Battle"), or null for none.
    virtual const char* SectionName() const { return nullptr; }
    virtual void ReadSection(const XmlNode& section) { (void)section; }
    // Once, at start-up, with the device; a negative result stops start-up.
    virtual Result Init(GraphicsDevice& device) {
        (void)device;
        return S_FALSE;
    }
    // The mode `mode` begins (after the windows and the local flags were cleared). The application
    // opens the field window for the mode's input before this.
    virtual void Enter(int32_t mode) { (void)mode; }
    // The mode ends (the next one is entered right after).
    virtual void Leave() {}
    // One frame of the simulation.
    virtual void Update() {}
    // Draws the scene under the windows; the result is the device's.
    virtual Result Render(InputState& input) {
        (void)input;
        return S_FALSE;
    }
    // Mouse input the field window behind all windows hands over; true when taken.
    virtual bool Mouse(InputState& input) {
        (void)input;
        return false;
    }
    // A key before the windows get it; true when taken.
    virtual bool KeyDown(int32_t key, bool repeat) {
        (void)key;
        (void)repeat;
        return false;
    }
    // Writes the mode's own keys into the state dump (an open JSON object).
    virtual void WriteDump(JsonWriter& json) const { (void)json; }
};

} // namespace banneret
