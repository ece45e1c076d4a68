// CXmlDom over the device's DOM: the custom-folder file read as the store
// and the transport read it, and the loads that must give nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/XmlDom.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

// Three names, one padded with spaces, and three folders: one with two filters around another
// element, one with a single filter, and one with no children.
const char kFolders[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<folders>\n"
                        "  <foldername>Clubs</foldername>\n"
                        "  <foldername> News </foldername>\n"
                        "  <foldername>Sports</foldername>\n"
                        "  <folder>\n"
                        "    <folderfilter>breaking</folderfilter>\n"
                        "    <note>not a filter</note>\n"
                        "    <folderfilter>headline</folderfilter>\n"
                        "  </folder>\n"
                        "  <folder>\n"
                        "    <folderfilter>score</folderfilter>\n"
                        "  </folder>\n"
                        "  <folder/>\n"
                        "</folders>\n";

class XmlDomWrapper : public DeviceTest {
protected:
    // Runs before each test, so every test starts with this file on the device.
    void SetUp() override { device.WriteFile("Application Data/folders.xml", kFolders); }

    // Built anew for each test and holding no document until a load, which the test of calls
    // without a document relies on.
    CXmlDom dom;
};

TEST_F(XmlDomWrapper, LoadAndSelectCountsFolderNamesAndReadsTheirTexts)
{
    IXMLDOMNodeList *list = nullptr;
    long count = -1;
    // The list comes back as a reference that the caller must release, as does each node from
    // GetItem.
    ASSERT_EQ(1, dom.LoadAndSelect(u"\\Application Data\\folders.xml", u"//foldername", &list, &count));
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(3, count);
    std::vector<std::u16string> texts;
    for (int i = 0; i < count; ++i) {
        IXMLDOMNode *node = nullptr;
        ASSERT_EQ(1, dom.GetItem(list, i, &node));
        CString text;
        EXPECT_EQ(1, dom.GetText(node, text));
        texts.push_back(S(text));
        node->Release();
    }
    // " News " comes back as "News": the text loses its outer spaces.
    EXPECT_EQ((std::vector<std::u16string>{u"Clubs", u"News", u"Sports"}), texts);
    IXMLDOMNode *past = nullptr;
    // Indexes start at 0, so count is the first one past the end.
    EXPECT_EQ(0, dom.GetItem(list, count, &past));
    EXPECT_EQ(nullptr, past);
    list->Release();
}

TEST_F(XmlDomWrapper, FolderFiltersFoundThroughChildNodesAndNames)
{
    IXMLDOMNodeList *folders = nullptr;
    long count = 0;
    // The path matches the whole element name, so the foldername elements are not among the three.
    ASSERT_EQ(1, dom.LoadAndSelect(u"\\Application Data\\folders.xml", u"//folder", &folders, &count));
    ASSERT_EQ(3, count);

    std::vector<std::vector<std::u16string>> filters;
    std::vector<int> childResults;
    for (int i = 0; i < count; ++i) {
        IXMLDOMNode *folder = nullptr;
        ASSERT_EQ(1, dom.GetItem(folders, i, &folder));
        IXMLDOMNodeList *children = nullptr;
        long childCount = -1;
        // The result is recorded, not asserted, because the folder without children answers 0 and
        // the loop must go on.
        childResults.push_back(dom.GetChildNodes(folder, &children, &childCount));
        // Added before the children are read, so a folder without filters still has its empty row
        // in the expected result.
        filters.emplace_back();
        for (int j = 0; j < childCount; ++j) {
            IXMLDOMNode *child = nullptr;
            ASSERT_EQ(1, dom.GetItem(children, j, &child));
            CString name;
            CString text;
            ASSERT_EQ(1, dom.GetNodeName(child, name));
            // The child list also holds the note element, so the name decides which texts are
            // kept.
            if (S(name) == u"folderfilter" && dom.GetText(child, text))
                filters.back().push_back(S(text));
            child->Release();
        }
        // The empty folder may leave no list to release.
        if (children)
            children->Release();
        folder->Release();
    }
    folders->Release();
    EXPECT_EQ((std::vector<int>{1, 1, 0}), childResults);
    EXPECT_EQ((std::vector<std::vector<std::u16string>>{{u"breaking", u"headline"}, {u"score"}, {}}), filters);
}

TEST_F(XmlDomWrapper, NothingSelectedGivesZero)
{
    // The foldername element is still open when folders closes, so the file is not well formed.
    device.WriteFile("bad.xml", "<folders><foldername>x</folders>");
    device.WriteFile("secret.txt", "SECRET");
    // The document type declares x as the content of another file, and the folder name consists of
    // nothing but that entity.
    device.WriteFile("entity.xml", "<!DOCTYPE folders [<!ENTITY x SYSTEM \"file://" + device.Host("secret.txt") +
                                       "\">]><folders><foldername>&x;</foldername></folders>");
    // These fail for different reasons: a path that matches nothing, an expression that yields a
    // number instead of nodes, a file that does not exist, one that does not parse, and a URL
    // where a device path is expected.
    struct Case {
        const char16_t *path;
        const char16_t *xpath;
    } cases[] = {
        {u"\\Application Data\\folders.xml", u"//nothing"},
        {u"\\Application Data\\folders.xml", u"count(//folder)"},
        {u"\\missing.xml", u"//foldername"},
        {u"\\bad.xml", u"//foldername"},
        {u"file:///Application Data/folders.xml", u"//foldername"},
    };
    for (const Case &c : cases) {
        // A pointer that is not null, and a count of -1, show that the failed call resets both
        // outputs.
        IXMLDOMNodeList *list = reinterpret_cast<IXMLDOMNodeList *>(1);
        long count = -1;
        // The difference is the index of the case, printed when a check fails.
        EXPECT_EQ(0, dom.LoadAndSelect(c.path, c.xpath, &list, &count)) << &c - cases;
        EXPECT_EQ(0, count) << &c - cases;
        EXPECT_EQ(nullptr, list) << &c - cases;
    }

    // The entity's file stays unread: the name is there, empty.
    IXMLDOMNodeList *list = nullptr;
    long count = 0;
    ASSERT_EQ(1, dom.LoadAndSelect(u"\\entity.xml", u"//foldername", &list, &count));
    EXPECT_EQ(1, count);
    IXMLDOMNode *node = nullptr;
    ASSERT_EQ(1, dom.GetItem(list, 0, &node));
    CString text;
    // Success with an empty text differs from the failure a null node gives.
    EXPECT_EQ(1, dom.GetText(node, text));
    EXPECT_EQ(u"", S(text));
    node->Release();
    list->Release();
}

TEST_F(XmlDomWrapper, MembersWithoutDocumentOrArgumentsFail)
{
    IXMLDOMElement *root = reinterpret_cast<IXMLDOMElement *>(1);
    EXPECT_EQ(0, dom.GetDocumentElement(&root));
    CString text;
    EXPECT_EQ(0, dom.GetText(nullptr, text));
    EXPECT_EQ(0, dom.GetNodeName(nullptr, text));
    IXMLDOMNodeList *list = nullptr;
    EXPECT_EQ(0, dom.SelectNodes(nullptr, u"//x", &list));
    long count = 0;
    // The path and the expression are good here, so the null list pointer alone makes the call
    // fail.
    EXPECT_EQ(0, dom.LoadAndSelect(u"\\Application Data\\folders.xml", u"//foldername", nullptr, &count));

    // With a document loaded, the next failure can only come from the null argument.
    ASSERT_EQ(1, dom.Load(u"\\Application Data\\folders.xml"));
    EXPECT_EQ(0, dom.GetDocumentElement(nullptr));
}

TEST_F(XmlDomWrapper, ASecondLoadReplacesTheFirstDocument)
{
    // The root has a different name from that of the first file, so it tells which document is
    // held.
    device.WriteFile("second.xml", "<second><item>only</item></second>");
    ASSERT_EQ(1, dom.Load(u"\\Application Data\\folders.xml"));
    ASSERT_EQ(1, dom.Load(u"\\second.xml"));
    IXMLDOMElement *root = nullptr;
    ASSERT_EQ(1, dom.GetDocumentElement(&root));
    CString name;
    // An element is also a node in the DOM interfaces, so the root can be passed where a node is
    // wanted.
    EXPECT_EQ(1, dom.GetNodeName(root, name));
    EXPECT_EQ(u"second", S(name));
    IXMLDOMNodeList *items = nullptr;
    // The expression is relative, so it selects children of the node passed in.
    ASSERT_EQ(1, dom.SelectNodes(root, u"item", &items));
    LONG length = 0;
    EXPECT_EQ(S_OK, items->get_length(&length));
    EXPECT_EQ(1, length);
    items->Release();
    root->Release();

    // A failed load does not bring back or keep the earlier document: afterwards there is no root
    // element to get.
    EXPECT_EQ(0, dom.Load(u"\\missing.xml"));
    EXPECT_EQ(0, dom.GetDocumentElement(&root));
}

}  // namespace
