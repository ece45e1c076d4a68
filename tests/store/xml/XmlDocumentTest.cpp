/*
 * Tests the XML string class and an XML document that keeps its text together with an index of
 * element positions. Dump turns that index into a string, so a whole tree can be compared at once,
 * and ExpectIndexMatchesText uses it to hold an edited document against a fresh parse of the same
 * text. Elements are named by integer index, with 0 for none. The document also carries a cursor,
 * a current element and a current child, which the find, into, out and add calls read and move, so
 * the order of calls within a test matters.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/XmlDocument.h"

namespace {

// The indexed tree as text: name[tagStart,tagEnd,contentEnd,endTagEnd,nextStart]{children}.
std::string Dump(const CXmlDocument &xml, int index)
{
    std::string out;
    // Index 0 ends the sibling chain, so a document without an index dumps as an empty string.
    // Siblings are walked by the loop and children by recursion.
    for (int i = index; i; i = xml.GetPos(i)->nextSibling) {
        const XML_ELEMENT_POS *pos = xml.GetPos(i);
        out += xml.GetTagName(i).c_str();
        out += "[" + std::to_string(pos->tagStart) + "," + std::to_string(pos->tagEnd) + "," +
               std::to_string(pos->contentEnd) + "," + std::to_string(pos->endTagEnd) + "," +
               std::to_string(pos->nextStart) + "]";
        if (pos->firstChild) {
            // The dump leaves out parent links, so they are checked here on the first child of
            // each element.
            EXPECT_EQ(xml.GetPos(pos->firstChild)->parent, i);
            out += "{" + Dump(xml, pos->firstChild) + "}";
        }
    }
    return out;
}

// Selects the first top-level element and returns its index, or 0 when nothing is indexed. Any
// earlier cursor position and selected child are lost.
int Top(CXmlDocument &xml)
{
    xml.ResetPos();
    return xml.FindElem() ? xml.GetCurrentElem() : 0;
}

// An edited document must carry the same index as its text read afresh.
// Leaves the cursor on the top-level element.
void ExpectIndexMatchesText(CXmlDocument &edited)
{
    CXmlDocument fresh;
    // A fatal failure here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(fresh.SetDoc(edited.GetDoc().c_str())) << edited.GetDoc().c_str();
    EXPECT_EQ(Dump(edited, Top(edited)), Dump(fresh, Top(fresh)));
}

std::string Nested(int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "<e>";
    for (int i = 0; i < depth; ++i)
        text += "</e>";
    return text;
}

}  // namespace

TEST(XmlString, FindMidAndSetLength)
{
    CXmlString s("abcabc");
    EXPECT_EQ(s.Find('c'), 2);
    // The result counts from the start of the string, not from the search position, hence 5 and
    // not 2.
    EXPECT_EQ(s.Find('c', 3), 5);
    EXPECT_EQ(s.Find('c', 6), -1);   // past the end
    EXPECT_EQ(s.Find("bc", 2), 4);
    // The last "bc" begins at 4, so a search from 5 sees only its "c".
    EXPECT_EQ(s.Find("bc", 5), -1);
    EXPECT_EQ(s.Find("x"), -1);

    EXPECT_STREQ(s.Mid(1, 2).c_str(), "bc");
    EXPECT_STREQ(s.Mid(4).c_str(), "bc");
    EXPECT_STREQ(s.Mid(4, 10).c_str(), "bc");
    EXPECT_STREQ(s.Mid(2, 0).c_str(), "");
    EXPECT_STREQ(s.Mid(6, 1).c_str(), "");

    // Growing from 6 to 8 characters fills the two new places with the given character; the
    // shorter length below cuts the text.
    s.SetLength(8, '-');
    EXPECT_STREQ(s.c_str(), "abcabc--");
    s.SetLength(2);
    EXPECT_STREQ(s.c_str(), "ab");
    EXPECT_EQ(s.GetLength(), 2);

    CXmlString empty(nullptr);
    EXPECT_STREQ(empty.c_str(), "");
    // The copy must keep its own value: assigning to s afterwards leaves it at "ab".
    CXmlString copy = s;
    s = empty;
    EXPECT_STREQ(copy.c_str(), "ab");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(XmlDocument, IndexesElementsAndOffsets)
{
    // For the empty element b, contentEnd is the slash at 11 and endTagEnd equals tagEnd, 12. For
    // c, contentEnd is 17, where its end tag begins.
    const char *text = "<a><b x=\"1\"/><c>t</c></a>";
    CXmlDocument xml;
    ASSERT_TRUE(xml.SetDoc(text));
    int a = Top(xml);
    EXPECT_STREQ(xml.GetTagName(a).c_str(), "a");
    // With no child selected this takes the first one; each further call moves on to the next, and
    // it fails after the last.
    ASSERT_TRUE(xml.FindChildElem());
    int b = xml.GetCurrentChild();
    EXPECT_STREQ(xml.GetTagName(b).c_str(), "b");
    EXPECT_STREQ(xml.GetAttrib(b, "x").c_str(), "1");
    EXPECT_STREQ(xml.GetAttrib(b, "y").c_str(), "");
    ASSERT_TRUE(xml.FindChildElem());
    int c = xml.GetCurrentChild();
    EXPECT_STREQ(xml.GetTagName(c).c_str(), "c");
    EXPECT_FALSE(xml.FindChildElem());

    // <a>=0..2, <b x="1"/>=3..12, <c>=13..15, t=16, </c>=17..20, </a>=21..24
    EXPECT_EQ(Dump(xml, a), "a[0,2,21,24,25]{b[3,12,11,12,13]c[13,15,17,20,21]}");
    // Index 0 and an index past the last element are both tolerated, giving an empty name and a
    // null position.
    EXPECT_STREQ(xml.GetTagName(0).c_str(), "");
    EXPECT_EQ(xml.GetPos(99), nullptr);
}

TEST(XmlDocument, IndexingAcceptsOrRejects)
{
    struct Case {
        const char *text;
        BOOL indexed;
        // The top tag with its direct children's tags run together in braces, one level deep and
        // without offsets.
        const char *tree;   // of the indexed document
    } cases[] = {
        {"<?xml version=\"1.0\"?><!DOCTYPE smil PUBLIC \"x\"><!-- c --><r/>", TRUE, "r"},
        {"<r><![CDATA[<not/>]]><!-- <no/> --><?pi ?><k/></r>", TRUE, "r{k}"},
        {"<r/><second/>", TRUE, "r"},
        {"<r>  text <i>x</i> tail </r> trailing", TRUE, "r{i}"},
        {"<r></r >", TRUE, "r"},
        {"<a><b></a>", FALSE, nullptr},           // b never closed
        {"<a></b>", FALSE, nullptr},               // end tag does not match
        {"<a><b/></a", FALSE, nullptr},            // end tag without ">"
        {"<a x=\"1\"", FALSE, nullptr},            // start tag without ">"
        {"<a><!-- open </a>", FALSE, nullptr},     // comment never ends
        {"<\"a\"></a>", FALSE, nullptr},           // quoted name
        {"<=></=>", FALSE, nullptr},
        {"no markup", FALSE, nullptr},
        {"", FALSE, nullptr},
        {nullptr, FALSE, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        CXmlDocument xml;
        ASSERT_EQ(xml.SetDoc(c.text), c.indexed);
        if (!c.indexed) {
            // A refused text leaves no element to find, not even the ones read before the error.
            EXPECT_EQ(Top(xml), 0);
            EXPECT_EQ(xml.GetPos(1), nullptr);
            EXPECT_STREQ(xml.GetDoc().c_str(), c.text ? c.text : "");   // the text stays
            continue;
        }
        std::string tree;
        int top = Top(xml);
        tree = xml.GetTagName(top).c_str();
        // This call already selects the first child, so the loop below reads the name before it
        // advances.
        if (xml.FindChildElem()) {
            tree += "{";
            do
                tree += xml.GetTagName(xml.GetCurrentChild()).c_str();
            while (xml.FindChildElem());
            tree += "}";
        }
        EXPECT_EQ(tree, c.tree);
    }
}

TEST(XmlDocument, Attributes)
{
    CXmlDocument xml;
    ASSERT_TRUE(xml.SetDoc("<e q=1 s='2' v=\"a&amp;b&x;c\" ent=\"&lt;&gt;&apos;&quot;\" "
                           "sp = \"x y\" empty=\"\" />"));
    int e = Top(xml);
    struct Case {
        const char *name;
        const char *value;
    } cases[] = {
        {"q", ""},                 // unquoted value
        {"s", ""},                 // single quotes mean nothing
        {"v", "a&b&x;c"},
        {"ent", "<>'\""},
        {"sp", "x y"},
        {"empty", ""},
        {"V", ""},                 // names are case-sensitive
        {"", ""},                  // the first attribute, q, has no quoted value
    };
    for (const Case &c : cases)
        EXPECT_STREQ(xml.GetAttrib(e, c.name).c_str(), c.value) << c.name;

    // Loading a second text rebuilds the index, so the element has to be looked up again.
    ASSERT_TRUE(xml.SetDoc("<e first=\"1\" second=\"2\"><k hidden=\"no\"/></e>"));
    e = Top(xml);
    EXPECT_STREQ(xml.GetAttrib(e, "").c_str(), "1");
    EXPECT_STREQ(xml.GetAttrib(e, "hidden").c_str(), "");   // a child's attribute
}

TEST(XmlDocument, CursorWalksSiblingsAndLevels)
{
    CXmlDocument xml;
    ASSERT_TRUE(xml.SetDoc("<r><p><x/><y/></p><q/><p/></r>"));
    EXPECT_FALSE(xml.OutOfElem());   // depth 0

    // Without a current element the first top-level element is used.
    ASSERT_TRUE(xml.FindChildElem("q"));
    // The search for q also made r the current element and left q as its selected child.
    EXPECT_STREQ(xml.GetTagName(xml.GetCurrentElem()).c_str(), "r");
    EXPECT_FALSE(xml.FindChildElem("q"));   // only after the current child
    ASSERT_TRUE(xml.FindChildElem("p"));
    // The search went on from q, so it found the second p, the last child, and not the first.
    EXPECT_EQ(xml.GetPos(xml.GetCurrentChild())->nextSibling, 0);
    EXPECT_FALSE(xml.FindChildElem("x"));   // a grandchild

    xml.ResetPos();
    ASSERT_TRUE(xml.FindElem("r"));
    EXPECT_FALSE(xml.FindElem());   // no second top-level element
    ASSERT_TRUE(xml.IntoElem());     // the first child, since none is selected
    EXPECT_EQ(xml.GetDepth(), 1);
    int firstP = xml.GetCurrentElem();
    EXPECT_STREQ(xml.GetTagName(firstP).c_str(), "p");
    ASSERT_TRUE(xml.FindElem("p"));   // skips q
    int secondP = xml.GetCurrentElem();
    EXPECT_NE(secondP, firstP);
    EXPECT_FALSE(xml.FindChildElem());   // "<p/>" is empty
    EXPECT_FALSE(xml.IntoElem());
    ASSERT_TRUE(xml.OutOfElem());
    EXPECT_STREQ(xml.GetTagName(xml.GetCurrentElem()).c_str(), "r");
    // Going out makes the element just left the selected child of its parent.
    EXPECT_EQ(xml.GetCurrentChild(), secondP);
    EXPECT_EQ(xml.GetDepth(), 0);
}

TEST(XmlDocument, NestingIsCapped)
{
    CXmlDocument xml;
    EXPECT_TRUE(xml.SetDoc(Nested(CXmlDocument::kMaxDepth).c_str()));
    EXPECT_FALSE(xml.SetDoc(Nested(CXmlDocument::kMaxDepth + 1).c_str()));
    // Far past the cap, the text must be refused and leave no index, although the same object
    // indexed a document earlier.
    std::string deep = Nested(200000);
    EXPECT_FALSE(xml.SetDoc(deep.c_str()));
    EXPECT_EQ(Top(xml), 0);
    // Deep empty elements too.
    std::string empties;
    for (int i = 0; i < 100000; ++i)
        empties += "<e>";
    empties += "<e/>";
    EXPECT_FALSE(xml.SetDoc(empties.c_str()));
}

TEST(XmlDocument, AddingBuildsTheExactText)
{
    CXmlDocument xml;
    ASSERT_TRUE(xml.AddElem("smil"));
    ASSERT_TRUE(xml.AddChildElem("head"));
    // The new child goes after the selected one, and head stayed selected when it was added, so
    // body follows it.
    ASSERT_TRUE(xml.AddChildElem("body"));
    EXPECT_STREQ(xml.GetDoc().c_str(), "<smil>\r\n<head/>\r\n<body/>\r\n</smil>\r\n");
    ExpectIndexMatchesText(xml);
    EXPECT_FALSE(xml.AddElem("second"));   // one top-level element

    ASSERT_TRUE(xml.FindChildElem("body"));
    ASSERT_TRUE(xml.IntoElem());
    ASSERT_TRUE(xml.AddChildElem("text", "a<b & c>d"));
    ASSERT_TRUE(xml.IntoElem());   // text
    // Below the top level, AddElem inserts a sibling after the current element, so this lands
    // behind text and inside body.
    ASSERT_TRUE(xml.AddElem("after"));
    EXPECT_STREQ(xml.GetDoc().c_str(),
                 "<smil>\r\n<head/>\r\n<body>\r\n<text>a&lt;b &amp; c&gt;d</text>\r\n<after/>\r\n"
                 "</body>\r\n</smil>\r\n");
    ExpectIndexMatchesText(xml);

    EXPECT_FALSE(xml.AddChildElem("bad name"));
    EXPECT_FALSE(xml.AddChildElem(""));
    EXPECT_FALSE(xml.AddChildElem(nullptr));
}

TEST(XmlDocument, AddingKeepsTheIndexInStep)
{
    struct Case {
        const char *text;
        // One letter for each level: "ab" enters a, then b inside it. An empty path adds to the
        // top element.
        const char *path;   // children to go into before adding, by tag
        const char *expected;
    } cases[] = {
        // after the last child
        {"<r><a/><b>x</b></r>", "", "<r><a/><b>x</b><n/>\r\n</r>"},
        // into an element with text only
        {"<r><a>text</a></r>", "a", "<r><a>text<n/>\r\n</a></r>"},
        // into an empty element deeper down, followed by siblings
        {"<r><a><b/></a><c/></r>", "ab", "<r><a><b>\r\n<n/>\r\n</b></a><c/></r>"},
        // into an element whose children follow a comment
        {"<r><!--c--><a/></r>", "", "<r><!--c--><a/><n/>\r\n</r>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        CXmlDocument xml;
        ASSERT_TRUE(xml.SetDoc(c.text));
        ASSERT_TRUE(xml.FindElem());
        for (const char *tag = c.path; *tag; ++tag) {
            std::string name(1, *tag);
            ASSERT_TRUE(xml.FindChildElem(name.c_str()));
            ASSERT_TRUE(xml.IntoElem());
        }
        ASSERT_TRUE(xml.AddChildElem("n"));
        EXPECT_STREQ(xml.GetDoc().c_str(), c.expected);
        EXPECT_STREQ(xml.GetTagName(xml.GetCurrentChild()).c_str(), "n");
        ExpectIndexMatchesText(xml);
    }

    // Inserting after a selected child, in the middle of its siblings.
    CXmlDocument xml;
    // The insertion point lies past the line break after a. The new element takes 10 characters
    // with its own line break, so c moves from offset 8 to 18.
    ASSERT_TRUE(xml.SetDoc("<r><a/>\n<c k=\"v\"/></r>"));
    ASSERT_TRUE(xml.FindChildElem("a"));
    ASSERT_TRUE(xml.AddChildElem("b", "1"));
    EXPECT_STREQ(xml.GetDoc().c_str(), "<r><a/>\n<b>1</b>\r\n<c k=\"v\"/></r>");
    ExpectIndexMatchesText(xml);
    // Reading the attribute of c shows that the offsets behind the insertion were moved along.
    ASSERT_TRUE(xml.FindChildElem("c"));
    EXPECT_STREQ(xml.GetAttrib(xml.GetCurrentChild(), "k").c_str(), "v");
}

TEST(XmlDocument, AddElemReplacesTextThatDidNotIndex)
{
    CXmlDocument xml;
    // The refused text stays in the document but has no index, so AddElem starts over instead of
    // appending to it.
    ASSERT_FALSE(xml.SetDoc("<broken>"));
    ASSERT_TRUE(xml.AddElem("root", "v"));
    EXPECT_STREQ(xml.GetDoc().c_str(), "<root>v</root>\r\n");
    ExpectIndexMatchesText(xml);
}
