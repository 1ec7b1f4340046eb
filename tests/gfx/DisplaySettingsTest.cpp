/*
 * Tests reading display settings from an XML section: the values a fresh object holds, the
 * per-attribute fallbacks once a section is read, and how colour children replace a material as a
 * whole. Each case goes through the Read helper, which parses the text and hands the node to a
 * default-constructed DisplaySettings.
 */
#include <gtest/gtest.h>

#include "data/XmlNode.h"
#include "gfx/DisplaySettings.h"

namespace banneret {
namespace {

// A parse failure is reported along with the text, but the read still runs on the empty node, so
// the later expectations also fail visibly.
DisplaySettings Read(const char* xml) {
    XmlNode section;
    EXPECT_TRUE(Succeeded(section.LoadText(xml))) << xml;
    DisplaySettings d;
    d.Read(section);
    return d;
}

TEST(DisplaySettings, DefaultsWithoutTheSection) {
    DisplaySettings d;
    EXPECT_FLOAT_EQ(d.scale, 1.0f);
    EXPECT_FLOAT_EQ(d.angle, 30.0f);
    EXPECT_FLOAT_EQ(d.fisheye, 60.0f);
    EXPECT_EQ(d.backColor, 0xFFDFFFDFu);
}

TEST(DisplaySettings, SectionValues) {
    struct Case {
        const char* xml;
        float scale, angle, fisheye;
        uint32_t back;
    };
    const Case cases[] = {
        // A section without fisheye gives 10 degrees; without backcolor it clears to 0.
        {"<Display/>", 1.0f, 30.0f, 10.0f, 0u},
        {R"(<Display scale="0" angle="-5" fisheye="9.5"/>)", 1.0f, 30.0f, 10.0f, 0u},
        {R"(<Display scale="2" angle="45" fisheye="50" backcolor="0xFF102030"/>)", 2.0f, 45.0f, 50.0f,
         0xFF102030u},
        {R"(<Display backcolor="255"/>)", 1.0f, 30.0f, 10.0f, 255u},
    };
    for (const Case& c : cases) {
        DisplaySettings d = Read(c.xml);
        EXPECT_FLOAT_EQ(d.scale, c.scale) << c.xml;
        EXPECT_FLOAT_EQ(d.angle, c.angle) << c.xml;
        EXPECT_FLOAT_EQ(d.fisheye, c.fisheye) << c.xml;
        EXPECT_EQ(d.backColor, c.back) << c.xml;
    }
}

TEST(DisplaySettings, MaterialsReplacedWholeWhenAColourIsGiven) {
    // Only a specular child: white diffuse and ambient, the given specular and power.
    DisplaySettings d = Read(R"(<Display><Specular r="0.5" g="0.25" b="1" a="1" pow="20"/></Display>)");
    EXPECT_EQ(d.material.diffuse, (Color4{1, 1, 1, 1}));
    EXPECT_EQ(d.material.ambient, (Color4{1, 1, 1, 1}));
    EXPECT_EQ(d.material.specular, (Color4{0.5f, 0.25f, 1, 1}));
    // Emissive is expected to be all zeros even though only specular was given.
    EXPECT_EQ(d.material.emissive, (Color4{0, 0, 0, 0}));
    EXPECT_FLOAT_EQ(d.material.power, 20.0f);

    // A missing component reads 0; the billboard material has its own children.
    d = Read(R"(<Display><Diffuse r="0.5" g="0.5"/>
                 <BillBord><Emissive r="1" g="1" b="1" a="1"/></BillBord></Display>)");
    EXPECT_EQ(d.material.diffuse, (Color4{0.5f, 0.5f, 0, 0}));
    // The billboard follows the same whole-replacement rule, so naming only emissive still leaves
    // its diffuse at opaque white.
    EXPECT_EQ(d.billboard.diffuse, (Color4{1, 1, 1, 1}));
    EXPECT_EQ(d.billboard.emissive, (Color4{1, 1, 1, 1}));

    // Without colour children the material stays as it was.
    Material before = d.material;
    XmlNode empty;
    ASSERT_TRUE(Succeeded(empty.LoadText("<Display><Other/></Display>")));
    // ReadMaterial reports false when the node has no colour child and leaves the passed material
    // untouched.
    EXPECT_FALSE(ReadMaterial(empty, d.material));
    EXPECT_EQ(d.material, before);
}

} // namespace
} // namespace banneret
