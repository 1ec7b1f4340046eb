/*
 * Exercises XmlNode and XmlNodeList on documents parsed from text and from files. It covers
 * attribute conversions, selection result codes, nodes and lists keeping their document after the
 * root is reloaded or cleared, path lookup under the game root, Shift_JIS decoding, and the
 * refusal of external entities, DTDs, network fetches and oversized expansions. Failures must
 * leave outputs as they were, print nothing to stderr and leave a message in XmlNode::LastError; a
 * later success clears it. LocalListener counts connection attempts, so a zero count shows nothing
 * went to the network.
 */
#include "data/XmlNode.h"
#include "data/XmlLibrary.h"
#include "data/XmlNodeList.h"

#include "LocalListener.h"
#include "TestPaths.h"
#include "core/Paths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace banneret {
namespace {

using test::FixtureDir;
using test::ScratchDir;

// Parses text into a fresh root. A parse failure is recorded as a non-fatal test failure with the
// parser's message, and the empty node is still returned.
XmlNode LoadedText(const std::string& xml) {
    XmlNode root;
    EXPECT_EQ(root.LoadText(xml), S_OK) << XmlNode::LastError();
    return root;
}

TEST(XmlNodeTest, AttributeGettersTable) {
    const XmlNode root = LoadedText(R"(<Row i="12" blank=" 7 " word="abc" half="2.5" neg="-3.5" frac="1.5"
        hex="0xff" HEX="0XFF" hexTail="0xff:rest" hexBare="0x" argb="0xFF102030" dec="255"
        empty="" big="99999999999" xml:lang="ja"/>)");
    // One row per attribute: whether it exists, its raw text, and the value each numeric getter
    // must return.
    struct Case {
        const char* name;
        bool has;
        const char* text;
        int32_t asInt;
        int32_t asHex;
        float asFloat;
    };
    // The rows pin the conversion rules. Integers round halves to even: 2.5 gives 2, 1.5 gives 2
    // and -3.5 gives -4. Surrounding blanks are accepted. GetAttrInt reads 0x text as 0, while
    // GetAttrIntHex reads it and still accepts plain decimals. Hex text after the digits is
    // ignored, and 0xFF102030 keeps its bit pattern as a negative int32. A value too big for int32
    // reads as 0 but survives as a float. Qualified names such as xml:lang must be given in full.
    const Case cases[] = {
        {"i", true, "12", 12, 12, 12.0f},
        {"blank", true, " 7 ", 7, 7, 7.0f},
        {"word", true, "abc", 0, 0, 0.0f},
        {"half", true, "2.5", 2, 2, 2.5f},
        {"neg", true, "-3.5", -4, -4, -3.5f},
        {"frac", true, "1.5", 2, 2, 1.5f},
        {"hex", true, "0xff", 0, 255, 0.0f},
        {"HEX", true, "0XFF", 0, 255, 0.0f},
        {"hexTail", true, "0xff:rest", 0, 255, 0.0f},
        {"hexBare", true, "0x", 0, 0, 0.0f},
        {"argb", true, "0xFF102030", 0, static_cast<int32_t>(0xFF102030u), 0.0f},
        {"dec", true, "255", 255, 255, 255.0f},
        {"empty", true, "", 0, 0, 0.0f},
        {"big", true, "99999999999", 0, 0, 99999999999.0f},
        {"xml:lang", true, "ja", 0, 0, 0.0f},
        {"missing", false, "", 0, 0, 0.0f},
        {"I", false, "", 0, 0, 0.0f}, // names are case-sensitive
        {"lang", false, "", 0, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(root.HasAttr(c.name), c.has);
        EXPECT_EQ(root.GetAttrString(c.name), c.text);
        EXPECT_EQ(root.GetAttrInt(c.name), c.asInt);
        EXPECT_EQ(root.GetAttrIntHex(c.name), c.asHex);
        EXPECT_EQ(root.GetAttrFloat(c.name), c.asFloat);
    }
    EXPECT_EQ(root.GetName(), "Row");

    // Nodes without attributes and empty nodes read every attribute as missing.
    XmlNode empty;
    EXPECT_FALSE(empty.HasAttr("i"));
    EXPECT_EQ(empty.GetAttrInt("i"), 0);
    EXPECT_EQ(empty.GetText(), "");
    EXPECT_EQ(empty.GetName(), "");
}

TEST(XmlNodeTest, NodesKeepTheirDocumentAlive) {
    XmlNode child;
    XmlNodeList list;
    {
        XmlNode root = LoadedText("<Data><Item name='a'>first</Item><Item name='b'>second</Item></Data>");
        // XPath positions are one-based, so Item[2] is the Item whose text is second.
        ASSERT_EQ(root.SelectNode("Item[2]", child), S_OK);
        ASSERT_EQ(list.SelectNodes(root, "Item"), S_OK);
        // Reloading the root replaces its document; the old one must stay for `child` and `list`.
        ASSERT_EQ(root.LoadText("<Other/>"), S_OK);
        EXPECT_EQ(root.GetName(), "Other");
    }
    // The first document is no longer reachable from root, yet child and list still read it, so
    // each node and list holds its own share of its document.
    EXPECT_EQ(child.GetText(), "second");
    EXPECT_EQ(child.GetAttrString("name"), "b");
    ASSERT_EQ(list.Count(), 2);
    // copy is taken before list.Clear(), so afterwards copy alone keeps the first document alive.
    const XmlNode copy = list.Item(0);
    list.Clear();
    EXPECT_EQ(copy.GetText(), "first");

    XmlNode parent;
    EXPECT_EQ(child.SelectNode("..", parent), S_OK);
    EXPECT_EQ(parent.GetName(), "Data");
    // Clearing child drops only its own share. parent, reached through child, still reads the
    // document, and GetText joins all descendant text in order.
    child.Clear();
    EXPECT_TRUE(child.IsEmpty());
    EXPECT_EQ(parent.GetText(), "firstsecond");
}

TEST(XmlNodeTest, SelectNodeResults) {
    const XmlNode root = LoadedText("<Sys><Display w='1'/><Window><Msg>hi</Msg></Window></Sys>");
    XmlNode out;
    ASSERT_EQ(root.SelectNode("Display", out), S_OK);
    // before refers to the same node as out, so IsSameNode below can show that failed selections
    // left out untouched.
    const XmlNode before = out;

    // No match and invalid expressions leave `out` as it was.
    EXPECT_EQ(root.SelectNode("Missing", out), E_POINTER);
    EXPECT_TRUE(out.IsSameNode(before));
    EXPECT_EQ(out.GetAttrInt("w"), 1);
    EXPECT_EQ(root.SelectNode("Display[", out), E_FAIL);
    EXPECT_FALSE(XmlNode::LastError().empty());
    EXPECT_TRUE(out.IsSameNode(before));
    EXPECT_EQ(root.SelectNode("count(Display)", out), E_FAIL); // a number, not a node
    EXPECT_TRUE(out.IsSameNode(before));

    XmlNode empty;
    // An empty receiver has no document to search. It reports E_PENDING, distinct from the
    // E_POINTER of a search that found nothing.
    EXPECT_EQ(empty.SelectNode("Display", out), E_PENDING);
    EXPECT_TRUE(out.IsSameNode(before));

    // Child paths, and selecting into the node that asks.
    XmlNode walker = root;
    // The receiver may also be the output; walker must end up on Msg.
    ASSERT_EQ(walker.SelectNode("Window/Msg", walker), S_OK);
    EXPECT_EQ(walker.GetText(), "hi");
    // Text and attribute nodes are returned too. A text node is named #text, and an attribute node
    // carries the attribute's name with its value as text.
    ASSERT_EQ(root.SelectNode("//Msg/text()", out), S_OK);
    EXPECT_EQ(out.GetName(), "#text");
    ASSERT_EQ(root.SelectNode("Display/@w", out), S_OK);
    EXPECT_EQ(out.GetName(), "w");
    EXPECT_EQ(out.GetText(), "1");
    // Namespace nodes are never handed out.
    EXPECT_EQ(root.SelectNode("namespace::*", out), E_POINTER);
}

TEST(XmlNodeTest, NodeListsAndChildren) {
    const XmlNode root = LoadedText(R"(<List>
        <!-- heading -->
        <Row key="a"/>
        loose text
        <Row key="b"/>
        <Other key="c"/>
    </List>)");

    XmlNodeList rows;
    ASSERT_EQ(rows.SelectNodes(root, "Row"), S_OK);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(rows.Item(1).GetAttrString("key"), "b");

    XmlNodeList none;
    // Unlike SelectNode, a query with no match still succeeds and gives an empty list. Reading
    // past its end gives an empty node.
    EXPECT_EQ(none.SelectNodes(root, "Nothing"), S_OK);
    EXPECT_EQ(none.Count(), 0);
    EXPECT_TRUE(none.Item(0).IsEmpty());
    // An empty source gives E_POINTER and a malformed expression gives E_FAIL. Neither replaces
    // the two rows already held.
    EXPECT_EQ(rows.SelectNodes(XmlNode(), "Row"), E_POINTER);
    EXPECT_EQ(rows.SelectNodes(root, "Row[@key='a'"), E_FAIL);
    EXPECT_EQ(rows.Count(), 2); // unchanged after a failure

    XmlNode out = root;
    // Index 2 is past Count (2). The out-parameter form clears out on failure instead of leaving
    // it as it was.
    EXPECT_EQ(rows.Item(2, out), E_INVALIDARG);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_TRUE(rows.Item(-1).IsEmpty());

    // Children: the comment, the elements and the non-blank text, but no layout whitespace.
    XmlNodeList children;
    ASSERT_EQ(children.ChildNodes(root), S_OK);
    std::vector<std::string> names;
    std::vector<std::string> keys;
    for (int32_t i = 0; i < children.Count(); ++i) {
        names.push_back(children.Item(i).GetName());
        keys.push_back(children.Item(i).GetAttrString("key"));
    }
    // Nodes that have no key attribute, such as the comment and the text, read it as an empty
    // string.
    EXPECT_EQ(names, (std::vector<std::string>{"#comment", "Row", "#text", "Row", "Other"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"", "a", "", "b", "c"}));
    EXPECT_EQ(children.ChildNodes(XmlNode()), E_POINTER);

    XmlNodeList unset;
    EXPECT_EQ(unset.Count(), 0);
}

TEST(XmlNodeTest, LoadSkipsPrologAndResolvesThePath) {
    XmlNode root;
    ASSERT_EQ(root.Load((FixtureDir() / "xml" / "pi_comments.xml").string()), S_OK) << XmlNode::LastError();
    EXPECT_EQ(root.GetName(), "System");
    EXPECT_EQ(root.GetAttrInt("version"), 3);
    XmlNode display;
    ASSERT_EQ(root.SelectNode("Display", display), S_OK);
    EXPECT_EQ(display.GetAttrInt("width"), 640);
    // GetLine gives the element's line in the source file, 7 in this fixture.
    EXPECT_EQ(display.GetLine(), 7);

    // Relative paths start at the game folder and match components regardless of case.
    ScratchDir dir;
    dir.Write("System/Table.xml", "<Table><Row id='1'/></Table>");
    test::ScopedGameRoot scopedRoot(dir.Path());
    XmlNode table;
    // Backslashes and different letter case in each component still find System/Table.xml.
    // DocumentPath reports the spelling found on disk.
    ASSERT_EQ(table.Load("system\\TABLE.xml"), S_OK) << XmlNode::LastError();
    EXPECT_EQ(table.GetName(), "Table");
    EXPECT_NE(table.DocumentPath().find("System/Table.xml"), std::string::npos) << table.DocumentPath();
}

TEST(XmlNodeTest, FailedLoadReportsWithoutPrinting) {
    ScratchDir dir;
    const auto broken = dir.Write("broken.xml", "<A>\n<B>\n</A>\n");
    const auto noElement = dir.Write("empty.xml", "<?xml version='1.0'?>\n<!-- nothing -->\n");
    const auto good = dir.Write("good.xml", "<Good/>");

    struct Case {
        std::string path;
        const char* expectInError;
    };
    const Case cases[] = {
        {broken.string(), "line 3"},
        {noElement.string(), ""},
        {(dir / "missing.xml").string(), "cannot read"},
        {dir.Path().string(), "cannot read"}, // a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        XmlNode node;
        // Loading a good file first gives each case a document to lose, so the IsEmpty check shows
        // that a failed Load releases it.
        ASSERT_EQ(node.Load(good.string()), S_OK);
        testing::internal::CaptureStderr();
        EXPECT_EQ(node.Load(c.path), E_FAIL);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // The previous document is released: the node is empty now.
        EXPECT_TRUE(node.IsEmpty());
        EXPECT_NE(XmlNode::LastError(), "");
        EXPECT_NE(XmlNode::LastError().find(c.expectInError), std::string::npos) << XmlNode::LastError();
    }

    XmlNode text;
    testing::internal::CaptureStderr();
    EXPECT_EQ(text.LoadText("<a><b></a>"), E_FAIL);
    // Empty text is a failure, not an empty document.
    EXPECT_EQ(text.LoadText(""), E_FAIL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // A success clears the message.
    EXPECT_EQ(text.LoadText("<a/>"), S_OK);
    EXPECT_EQ(XmlNode::LastError(), "");
}

TEST(XmlNodeTest, ShiftJisFilesDecodeWithWindowsExtensions) {
    XmlNode msg;
    ASSERT_EQ(msg.Load((FixtureDir() / "xml" / "shift_jis_cp932.xml").string()), S_OK)
        << XmlNode::LastError();
    EXPECT_EQ(msg.GetAttrString("name"), "\u2460\u2170"); // circled digit one, small roman numeral one
    EXPECT_EQ(msg.GetAttrString("alt"), "\u7e8a");        // NEC-selected IBM extension row
    EXPECT_EQ(msg.GetText(), "\u65e5\u672c\u8a9e\u2461");

    // Other spellings of the same declaration.
    ScratchDir dir;
    // Every spelling of the declared name must select the same decoding, so the same raw bytes
    // give the same characters each time.
    for (const char* name : {"shift_jis", "SHIFT_JIS", "Shift-JIS", "SJIS", "Windows-31J"}) {
        SCOPED_TRACE(name);
        // The file is rewritten under one name each turn, so each Load sees only the current
        // declaration.
        const auto path = dir.Write("sjis.xml", std::string("<?xml version='1.0' encoding='") + name +
                                                    "'?><T v='\x87\x40'>\x93\xfa</T>");
        XmlNode node;
        ASSERT_EQ(node.Load(path.string()), S_OK) << XmlNode::LastError();
        EXPECT_EQ(node.GetAttrString("v"), "\u2460");
        EXPECT_EQ(node.GetText(), "\u65e5");
    }

    // LoadText takes program text (UTF-8) whatever the declaration claims.
    XmlNode text;
    ASSERT_EQ(text.LoadText("<?xml version='1.0' encoding='Shift_JIS'?><T>\u2460</T>"), S_OK)
        << XmlNode::LastError();
    EXPECT_EQ(text.GetText(), "\u2460");
}

TEST(XmlNodeTest, ExternalEntitiesAndDtdsAreNotLoaded) {
    ScratchDir dir;
    dir.Write("secret.txt", "SECRET");
    // The external DTD would add a default attribute and define an entity. Neither may take
    // effect; the missing injected attribute checks the first.
    dir.Write("defaults.dtd", "<!ATTLIST Doc injected CDATA 'yes'>\n<!ENTITY ext 'SECRET'>");
    const auto doc = dir.Write("doc.xml", R"(<?xml version="1.0"?>
<!DOCTYPE Doc SYSTEM "defaults.dtd" [
  <!ENTITY inner "kept">
  <!ENTITY file SYSTEM "secret.txt">
  <!ENTITY % remote SYSTEM "defaults.dtd">
  %remote;
]>
<Doc>[&file;][&inner;]</Doc>)");

    XmlNode root;
    testing::internal::CaptureStderr();
    const Result hr = root.Load(doc.string());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Loading still succeeds. The file entity contributes no text, while the internal entity inner
    // expands to kept.
    ASSERT_EQ(hr, S_OK) << XmlNode::LastError();
    EXPECT_EQ(root.GetText().find("SECRET"), std::string::npos) << root.GetText();
    EXPECT_NE(root.GetText().find("[kept]"), std::string::npos) << root.GetText();
    EXPECT_FALSE(root.HasAttr("injected"));

    // Nor over the network.
    test::LocalListener listener;
    ASSERT_TRUE(listener.Ok());
    XmlNode net;
    // The LoadText result is not checked, only the listener's count. Zero contacts means neither
    // the DTD URL nor the entity URL was fetched.
    net.LoadText("<!DOCTYPE D SYSTEM '" + listener.Url("x.dtd") + "' [<!ENTITY e SYSTEM '" +
                 listener.Url("e.txt") + "'>]><D>&e;</D>");
    EXPECT_EQ(listener.Contacts(), 0);
}

// A document of some hundred kilobytes cannot hang the parser: entity references that expand past the
// bound, and elements with more attributes than the bound, refuse the document and say why. Entities
// and attributes within the bounds still read.
TEST(XmlNodeTest, HostileDocumentsAreRefusedWithinTheBounds) {
    // 5000 references to a 20000-character entity would expand to 100 million characters. This is
    // tried both inside an attribute and in element content.
    const std::string longText(20000, 'x');
    std::string manyRefs;
    for (int i = 0; i < 5000; ++i)
        manyRefs += "&e;";
    // Each of the 12 levels refers ten times to the one below, so l12 would expand to 10^12 copies
    // of the 20-character base text.
    std::string laughs = "<!DOCTYPE D [<!ENTITY l0 'hahahahahahahahahaha'>";
    for (int i = 1; i <= 12; ++i)
        laughs += "<!ENTITY l" + std::to_string(i) + " '" + [&] {
            std::string ten;
            for (int k = 0; k < 10; ++k)
                ten += "&l" + std::to_string(i - 1) + ";";
            return ten;
        }() + "'>";
    laughs += "]><D a='&l12;'/>";
    std::string attributes = "<D";
    // The loop writes MaxAttributes + 1 attributes, one past the bound.
    for (size_t i = 0; i <= XmlLibrary::MaxAttributes; ++i)
        attributes += " a" + std::to_string(i) + "='1'";
    attributes += "/>";
    const std::pair<std::string, const char*> refused[] = {
        {"<!DOCTYPE D [<!ENTITY e '" + longText + "'>]><D a='" + manyRefs + "'/>",
         "entity references expand"},
        {"<!DOCTYPE D [<!ENTITY e '" + longText + "'>]><D>" + manyRefs + "</D>", "entity references expand"},
        {laughs, ""}, // libxml2 may stop this one first, with its own words
        {attributes, "more than 1000 attributes"},
    };
    for (const auto& [text, why] : refused) {
        XmlNode doc;
        // Failed accepts any failure code, since libxml2 may stop a document before the bound
        // check does. The empty why of the laughs case matches any message.
        EXPECT_TRUE(Failed(doc.LoadText(text))) << why;
        EXPECT_FALSE(XmlNode::LastError().empty());
        EXPECT_NE(XmlNode::LastError().find(why), std::string::npos) << XmlNode::LastError();
    }
    // Within the bounds: attributes in comments, quotes and declarations do not count.
    std::string fine = "<!-- " + attributes + " --><D t='a=b=c' ";
    for (int i = 0; i < 999; ++i)
        fine += " a" + std::to_string(i) + "='1'";
    fine += "><E x='&e;'/></D>";
    XmlNode doc;
    ASSERT_EQ(doc.LoadText("<!DOCTYPE D [<!ENTITY e 'entity text'>]>" + fine), S_OK) << XmlNode::LastError();
    XmlNode e;
    ASSERT_EQ(doc.SelectNode("E", e), S_OK);
    // An entity used once still expands, so the expansion bound leaves ordinary documents
    // readable.
    EXPECT_EQ(e.GetAttrString("x"), "entity text");
}

TEST(XmlNodeTest, OneDocumentReadFromSeveralThreads) {
    std::string xml = "<Table>";
    for (int i = 0; i < 80; ++i)
        xml += "<Row id='" + std::to_string(i) + "' v='" + std::to_string(i * 3) + "'>r" + std::to_string(i) +
               "</Row>";
    xml += "</Table>";
    XmlNode root = LoadedText(xml);

    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        // Each thread captures its own copy of root, which shares the document. That lets root be
        // cleared while the threads still read.
        readers.emplace_back([node = root, t, &mismatches] {
            for (int round = 0; round < 3; ++round) {
                XmlNodeList rows;
                // v is 3 times id, so both have the same parity. Each row found is looked up again
                // by id, and its v and text must agree.
                if (rows.SelectNodes(node, "Row[@v mod 2 = " + std::to_string((t + round) % 2) + "]") != S_OK)
                    ++mismatches;
                for (int32_t i = 0; i < rows.Count(); ++i) {
                    const XmlNode row = rows.Item(i);
                    XmlNode same;
                    if (node.SelectNode("Row[@id='" + row.GetAttrString("id") + "']", same) != S_OK ||
                        same.GetAttrInt("v") != row.GetAttrInt("id") * 3 ||
                        same.GetText() != "r" + row.GetAttrString("id"))
                        ++mismatches;
                }
            }
        });
    }
    root.Clear(); // the readers' copies keep the document
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
} // namespace banneret
