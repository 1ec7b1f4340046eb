/*
 * Checks that XPathLiteral turns any string into an XPath 1.0 string literal, and that
 * XPathAttrEquals builds a predicate matching an exact attribute value. The first test pins the
 * literal forms. The second loads a document whose names hold quotes and XPath syntax. It then
 * feeds each Plane's own name back through both XmlNodeList::SelectNodes and XmlNode::SelectNode.
 */
#include "data/XPath.h"

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

#include <gtest/gtest.h>

#include <string>

namespace banneret {
namespace {

// XPath 1.0 literals have no escape character. The expected forms use single quotes, switch to
// double quotes when the text holds an apostrophe, and split into concat() pieces when both kinds
// appear.
TEST(XPathTest, LiteralForms) {
    EXPECT_EQ(XPathLiteral("plain"), "'plain'");
    EXPECT_EQ(XPathLiteral(""), "''");
    EXPECT_EQ(XPathLiteral("it's"), "\"it's\"");
    EXPECT_EQ(XPathLiteral("say \"hi\""), "'say \"hi\"'");
    EXPECT_EQ(XPathLiteral("a'b\"c"), "concat('a', \"'\", 'b\"c')");
    EXPECT_EQ(XPathLiteral("''\""), "concat(\"''\", '\"')");
    EXPECT_EQ(XPathAttrEquals("Plane", "name", "x"), "Plane[@name='x']");
}

// A name from data selects exactly the element carrying it, whatever quotes or XPath syntax it
// holds, and never anything else.
TEST(XPathTest, NamesFromDataCannotChangeTheQuery) {
    XmlNode root;
    ASSERT_EQ(root.LoadText(R"(<Planes>
        <Plane name="plain" id="1"/>
        <Plane name="it's" id="2"/>
        <Plane name='say "hi"' id="3"/>
        <Plane name="both ' and &quot;" id="4"/>
        <Plane name="'] | //*[" id="5"/>
        <Plane name="&quot;] | //*[&quot;" id="6"/>
        <Plane name="x' or '1'='1" id="7"/>
        <Plane name="" id="8"/>
        <Secret name="'] | //*[" id="99"/>
    </Planes>)"),
              S_OK);

    XmlNodeList planes;
    ASSERT_EQ(planes.SelectNodes(root, "Plane"), S_OK);
    ASSERT_EQ(planes.Count(), 8);
    // Plane i carries id i+1. The id check proves the query found that very element and not a
    // neighbour with a similar name.
    for (int32_t i = 0; i < planes.Count(); ++i) {
        const std::string name = planes.Item(i).GetAttrString("name");
        SCOPED_TRACE(name);
        XmlNodeList found;
        ASSERT_EQ(found.SelectNodes(root, XPathAttrEquals("Plane", "name", name)), S_OK)
            << XmlNode::LastError();
        ASSERT_EQ(found.Count(), 1);
        EXPECT_EQ(found.Item(0).GetAttrInt("id"), i + 1);
        XmlNode one;
        ASSERT_EQ(root.SelectNode(XPathAttrEquals("Plane", "name", name), one), S_OK);
        EXPECT_TRUE(one.IsSameNode(planes.Item(i)));
    }

    // Names that match nothing select nothing.
    for (const char* name : {"x' or '1'='1' or 'a", "\"] | //*[\"x", "') or ('"}) {
        XmlNodeList found;
        ASSERT_EQ(found.SelectNodes(root, XPathAttrEquals("Plane", "name", name)), S_OK) << name;
        EXPECT_EQ(found.Count(), 0) << name;
    }
}

} // namespace
} // namespace banneret
