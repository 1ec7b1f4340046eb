#pragma once
// The display side before a device exists: the desktop mode and how a device may be created.
#include <cstdint>

namespace banneret {

class DisplayAdapter {
public:
    // Emulation flags of the user settings: "d" asks for the software rasteriser only, "v" for
    // software vertex processing (on this platform both mean the software rasteriser).
    void SetEmulation(bool reference, bool softwareVertex) {
        emulateReference = reference;
        emulateSoftwareVertex = softwareVertex;
    }
    bool SoftwareOnly() const { return emulateReference || emulateSoftwareVertex; }
    bool EmulateReference() const { return emulateReference; }
    bool EmulateSoftwareVertex() const { return emulateSoftwareVertex; }

private:
    bool emulateReference = false;
    bool emulateSoftwareVertex = false;
};

} // namespace banneret
