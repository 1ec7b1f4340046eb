#pragma once
// The "Display" section of the game's system file: camera base scale and pitch, field of view,
// clear and fog colour, and the two materials (3D models and billboards).
#include <cstdint>

namespace banneret {

class XmlNode;

struct Color4 {
    float r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Color4&) const = default;
};

struct Material {
    Color4 diffuse{1, 1, 1, 1};
    Color4 ambient{1, 1, 1, 1};
    Color4 specular{0, 0, 0, 0};
    Color4 emissive{0, 0, 0, 0};
    float power = 0.0f;
    bool operator==(const Material&) const = default;
};

struct DisplaySettings {
    float scale = 1.0f;              // base camera scale
    float angle = 30.0f;             // base camera pitch, degrees
    float fisheye = 60.0f;           // vertical field of view, degrees
    uint32_t backColor = 0xFFDFFFDF; // ARGB clear and fog colour
    Material material;               // 3D models
    Material billboard;              // sprites

    // Reads the section. Optional numbers replace the defaults only when greater than 0; the field
    // of view is at least 10 degrees; a material is replaced only if one of its colour children exists.
    void Read(const XmlNode& section);
};

// Reads a material from the colour children of `node`; false (and `out` unchanged) when it has none.
bool ReadMaterial(const XmlNode& node, Material& out);

} // namespace banneret
