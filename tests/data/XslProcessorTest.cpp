/*
 * Exercises XslTemplate, which compiles a parsed stylesheet, and XslProcessor, which runs a
 * compiled template with named parameters on an input node and parses the output into an XmlNode.
 * Each test checks result codes and that failures leave the output as it was or empty, print
 * nothing and set XmlNode::LastError. Cases cover parameters arriving as values, output forms,
 * failed compiles, refused writes, fetches and imports, and local includes and documents loading
 * without external entities.
 */
#include "data/XslProcessor.h"
#include "data/XslTemplate.h"

#include "data/XmlNode.h"
#include "data/XmlNodeList.h"

#include "LocalListener.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

namespace banneret {
namespace {

using test::ScratchDir;

// The XSLT namespace; Stylesheet binds the xsl prefix to it.
constexpr const char* kXslNs = "http://www.w3.org/1999/XSL/Transform";

XmlNode Parsed(const std::string& xml) {
    XmlNode node;
    EXPECT_EQ(node.LoadText(xml), S_OK) << XmlNode::LastError();
    return node;
}

// Wraps body in an xsl:stylesheet root. extra adds namespace declarations or attributes to that
// root, and version lets a test use 1.1 elements such as xsl:document.
std::string Stylesheet(const std::string& body, const std::string& extra = "", const char* version = "1.0") {
    return std::string("<xsl:stylesheet version='") + version + "' xmlns:xsl='" + kXslNs + "' " + extra +
           ">" + body + "</xsl:stylesheet>";
}

// Three Item elements, one nested in Inner, so count(//Item) over the whole document is 3.
const char* kInput = "<Data><Item id='1'/><Item id='2'/><Inner><Item id='3'/></Inner></Data>";

TEST(XslProcessorTest, ParametersAreValuesNeverExpressions) {
    XslTemplate xsl;
    ASSERT_EQ(xsl.Create(Parsed(Stylesheet(R"(
        <xsl:param name="who" select="'nobody'"/>
        <xsl:param name="n" select="0"/>
        <xsl:variable name="frag"><a/><a/></xsl:variable>
        <xsl:template match="/">
            <Out who="{$who}" next="{$n + 1}" numeric="{$n = '41.0'}" items="{count(//Item)}"
                 frag="{count(msxsl:node-set($frag)/a)}"/>
        </xsl:template>)",
                                           "xmlns:msxsl='urn:schemas-microsoft-com:xslt'"))),
              S_OK)
        << XmlNode::LastError();

    const XmlNode input = Parsed(kInput);
    // Each who value, whether it holds quotes, a path, a variable name or nothing, must come back
    // as written in the who attribute, never evaluated.
    for (const std::string& who :
         {std::string("plain"), std::string("it's \"quoted\""), std::string("'] | //*[ concat('x', \"y\")"),
          std::string("$n"), std::string("count(//Item)"), std::string("")}) {
        SCOPED_TRACE(who);
        XslProcessor proc(xsl);
        ASSERT_EQ(proc.AddParameter("who", "replaced"), S_OK);
        ASSERT_EQ(proc.AddParameter("who", who), S_OK); // the last value counts
        // A numeric parameter stays a number: $n + 1 gives 42, and $n = '41.0' compares
        // numerically and is true.
        ASSERT_EQ(proc.AddParameter("n", 41.0), S_OK);
        XmlNode out;
        ASSERT_EQ(proc.Transform(input, out), S_OK) << XmlNode::LastError();
        EXPECT_EQ(out.GetName(), "Out");
        EXPECT_EQ(out.GetAttrString("who"), who);
        EXPECT_EQ(out.GetAttrString("next"), "42");
        EXPECT_EQ(out.GetAttrString("numeric"), "true"); // a number, not the text "41"
        EXPECT_EQ(out.GetAttrInt("items"), 3);
        // msxsl:node-set turns the variable's result-tree fragment into a node set holding two a
        // elements.
        EXPECT_EQ(out.GetAttrInt("frag"), 2);
    }

    XslProcessor proc(xsl);
    // -2.5 + 1 gives -1.5, so negative and fractional numbers pass through. A processor given no
    // who falls back to the stylesheet default nobody.
    EXPECT_EQ(proc.AddParameter("n", -2.5), S_OK);
    XmlNode out;
    ASSERT_EQ(proc.Transform(input, out), S_OK) << XmlNode::LastError();
    EXPECT_EQ(out.GetAttrString("next"), "-1.5");
    EXPECT_EQ(out.GetAttrString("who"), "nobody");
    // Infinite numbers and empty names are refused with E_INVALIDARG.
    EXPECT_EQ(proc.AddParameter("n", std::numeric_limits<double>::infinity()), E_INVALIDARG);
    EXPECT_EQ(proc.AddParameter("", "x"), E_INVALIDARG);
}

TEST(XslProcessorTest, OutputForms) {
    const XmlNode root = Parsed(kInput);
    XmlNode inner;
    ASSERT_EQ(root.SelectNode("Inner", inner), S_OK);

    // An element result, from a subtree as input: the subtree is the whole source document.
    XslTemplate copy;
    ASSERT_EQ(copy.Create(Parsed(Stylesheet(
                  "<xsl:template match='/*'><Root from='{name()}' n='{count(//Item)}'/></xsl:template>"))),
              S_OK);
    XmlNode out;
    // Given a subtree, the transform treats Inner as the document element. name() is Inner, and
    // count(//Item) sees only the nested Item.
    ASSERT_EQ(XslProcessor(copy).Transform(inner, out), S_OK) << XmlNode::LastError();
    EXPECT_EQ(out.GetAttrString("from"), "Inner");
    EXPECT_EQ(out.GetAttrInt("n"), 1);

    // Text output holding markup is read as a document.
    XslTemplate text;
    // With method text the output is a string. Here it spells an element, so Transform parses it
    // into out, giving Made with count 3.
    ASSERT_EQ(text.Create(Parsed(Stylesheet("<xsl:output method='text'/><xsl:template match='/'>"
                                            "&lt;Made count=\"<xsl:value-of select='count(//Item)'/>\"/&gt;"
                                            "</xsl:template>"))),
              S_OK);
    ASSERT_EQ(XslProcessor(text).Transform(root, out), S_OK) << XmlNode::LastError();
    EXPECT_EQ(out.GetName(), "Made");
    EXPECT_EQ(out.GetAttrInt("count"), 3);

    // Text that is not a document fails and leaves `out` alone.
    XslTemplate plain;
    ASSERT_EQ(plain.Create(Parsed(Stylesheet("<xsl:output method='text'/><xsl:template match='/'>just "
                                             "words</xsl:template>"))),
              S_OK);
    const XmlNode before = out;
    EXPECT_EQ(XslProcessor(plain).Transform(root, out), E_FAIL);
    EXPECT_TRUE(out.IsSameNode(before));

    // Missing pieces.
    EXPECT_EQ(XslProcessor(XslTemplate()).Transform(root, out), E_PENDING);
    // An empty template gives E_PENDING to both calls, and an empty input gives E_POINTER; out is
    // still before afterwards.
    EXPECT_EQ(XslProcessor(XslTemplate()).AddParameter("a", "b"), E_PENDING);
    EXPECT_EQ(XslProcessor(copy).Transform(XmlNode(), out), E_POINTER);
    EXPECT_TRUE(out.IsSameNode(before));
}

TEST(XslProcessorTest, BadStylesheetFailsQuietlyAndKeepsThePreviousOne) {
    XslTemplate xsl;
    EXPECT_EQ(xsl.Create(XmlNode()), E_POINTER);
    EXPECT_TRUE(xsl.IsEmpty());
    ASSERT_EQ(xsl.Create(Parsed(Stylesheet("<xsl:template match='/'><Good/></xsl:template>"))), S_OK);

    // Three ways to fail compiling: an unparseable expression, an unknown XSLT instruction, and a
    // root that is not a stylesheet.
    for (const std::string& bad :
         {Stylesheet("<xsl:template match='/'><xsl:value-of select='(('/></xsl:template>"),
          Stylesheet("<xsl:no-such-instruction/>"), std::string("<NotXslt/>")}) {
        SCOPED_TRACE(bad);
        testing::internal::CaptureStderr();
        EXPECT_EQ(xsl.Create(Parsed(bad)), E_FAIL);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(XmlNode::LastError().empty());
    }
    XmlNode out;
    // The template still holds the first, good stylesheet, so its Good element comes out.
    ASSERT_EQ(XslProcessor(xsl).Transform(Parsed("<In/>"), out), S_OK);
    EXPECT_EQ(out.GetName(), "Good");
}

// Stylesheets cannot write files, create folders or reach the network.
TEST(XslProcessorTest, WritesAndNetworkAccessAreRefused) {
    ScratchDir dir;
    const std::string target = (dir / "written.xml").string();
    const std::string nested = (dir / "newdir" / "written.xml").string();
    test::LocalListener listener;
    ASSERT_TRUE(listener.Ok());
    const std::string exsl = "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'";

    // Five attempts: exsl:document to a file and to a file in a new folder, XSLT 1.1 xsl:document,
    // document() on a listener URL, and exsl:document to a listener URL.
    const std::string stylesheets[] = {
        Stylesheet("<xsl:template match='/'><exsl:document href='" + target +
                       "'><x/></exsl:document><R/>"
                       "</xsl:template>",
                   exsl),
        Stylesheet("<xsl:template match='/'><exsl:document href='" + nested +
                       "'><x/></exsl:document><R/>"
                       "</xsl:template>",
                   exsl),
        Stylesheet("<xsl:template match='/'><xsl:document href='" + target +
                       "'><x/></xsl:document><R/>"
                       "</xsl:template>",
                   "", "1.1"),
        Stylesheet("<xsl:template match='/'><R n='{count(document(\"" + listener.Url("doc.xml") +
                   "\")/*)}'/></xsl:template>"),
        Stylesheet("<xsl:template match='/'><exsl:document href='" + listener.Url("up.xml") +
                       "' method='xml'><x/></exsl:document><R/></xsl:template>",
                   exsl),
    };
    const XmlNode input = Parsed(kInput);
    for (const std::string& text : stylesheets) {
        SCOPED_TRACE(text);
        XslTemplate xsl;
        // Each stylesheet compiles; the refusal comes only when the transform runs, and it fails
        // the whole transform with out left empty.
        ASSERT_EQ(xsl.Create(Parsed(text)), S_OK) << XmlNode::LastError();
        XmlNode out;
        testing::internal::CaptureStderr();
        EXPECT_EQ(XslProcessor(xsl).Transform(input, out), E_FAIL);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(out.IsEmpty());
        EXPECT_FALSE(XmlNode::LastError().empty());
    }
    // Neither the file nor the new folder exists afterwards, so nothing reached the disk.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(dir / "newdir"));

    // Imports from the network are refused when the stylesheet is compiled.
    XslTemplate imported;
    EXPECT_EQ(imported.Create(Parsed(Stylesheet("<xsl:import href='" + listener.Url("a.xsl") + "'/>"))),
              E_FAIL);
    // A zero count covers the import and every transform above.
    EXPECT_EQ(listener.Contacts(), 0);
}

// Local files named by the stylesheet are read through the same safe parser.
TEST(XslProcessorTest, LocalIncludesAndDocumentsAreReadSafely) {
    ScratchDir dir;
    dir.Write("secret.txt", "SECRET");
    // Names.xml declares an external entity naming secret.txt and is read through document() from
    // the included part, so both include and document() go through this loader.
    dir.Write("Tables/Names.xml", "<!DOCTYPE N [<!ENTITY s SYSTEM '../secret.txt'>]><N><Name>Ann</Name>"
                                  "<Name>Bo&s;b</Name></N>");
    // The relative path is resolved from the part's own folder, so ../Tables reaches the table
    // from Parts.
    dir.Write("Parts/part.xsl", Stylesheet("<xsl:template name='names'>"
                                           "<xsl:for-each select=\"document('../Tables/Names.xml')//Name\">"
                                           "<Name><xsl:value-of select='.'/></Name></xsl:for-each>"
                                           "</xsl:template>"));
    const auto main = dir.Write("main.xsl", Stylesheet("<xsl:include href='Parts/part.xsl'/>"
                                                       "<xsl:template match='/'><List><xsl:call-template "
                                                       "name='names'/></List></xsl:template>"));
    XmlNode sheet;
    // The sheet is loaded from a file so the relative include has a base path to resolve against.
    ASSERT_EQ(sheet.Load(main.string()), S_OK) << XmlNode::LastError();
    XslTemplate xsl;
    ASSERT_EQ(xsl.Create(sheet), S_OK) << XmlNode::LastError();
    XmlNode out;
    ASSERT_EQ(XslProcessor(xsl).Transform(Parsed("<In/>"), out), S_OK) << XmlNode::LastError();
    XmlNodeList names;
    ASSERT_EQ(names.SelectNodes(out, "Name"), S_OK);
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.Item(0).GetText(), "Ann");
    // The second name must not carry the file's text; any other handling of the entity reference
    // is accepted.
    EXPECT_EQ(names.Item(1).GetText().find("SECRET"), std::string::npos) << names.Item(1).GetText();
}

} // namespace
} // namespace banneret
