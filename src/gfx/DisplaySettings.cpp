/*
 * Reads the Display section: the camera numbers with their lower bounds, and the model and
 * billboard materials, each built from optional colour children by ReadMaterial.
 */
#include "gfx/DisplaySettings.h"

#include "data/XmlNode.h"

namespace banneret {

namespace {

// The colour comes from the r, g, b and a attributes of the named child; pow is read only when a
// power slot is passed, which the specular colour does.
bool ReadColor(const XmlNode& parent, const char* name, Color4& out, float* power = nullptr) {
    XmlNode child;
    if (Failed(parent.SelectNode(name, child)))
        return false;
    out = Color4{child.GetAttrFloat("r"), child.GetAttrFloat("g"), child.GetAttrFloat("b"),
                 child.GetAttrFloat("a")};
    if (power)
        *power = child.GetAttrFloat("pow");
    return true;
}

} // namespace

bool ReadMaterial(const XmlNode& node, Material& out) {
    Material m; // colours not given keep the defaults, not the previous values
    bool any = false;
    // Uses |= rather than || so that every colour child is read even after one has been found.
    any |= ReadColor(node, "Diffuse", m.diffuse);
    any |= ReadColor(node, "Ambient", m.ambient);
    any |= ReadColor(node, "Emissive", m.emissive);
    any |= ReadColor(node, "Specular", m.specular, &m.power);
    if (any)
        out = m;
    return any;
}

void DisplaySettings::Read(const XmlNode& section) {
    float v = section.GetAttrFloat("scale");
    if (v > 0)
        scale = v;
    v = section.GetAttrFloat("angle");
    if (v > 0)
        angle = v;
    fisheye = section.GetAttrFloat("fisheye");
    // Written as a negated comparison so that a NaN also falls back to 10 degrees.
    if (!(fisheye >= 10.0f))
        fisheye = 10.0f;
    backColor = static_cast<uint32_t>(section.GetAttrIntHex("backcolor"));
    ReadMaterial(section, material);
    XmlNode bill;
    // The billboard material comes from the BillBord child, and the model material from the
    // section itself.
    if (Succeeded(section.SelectNode("BillBord", bill)))
        ReadMaterial(bill, billboard);
}

} // namespace banneret
