// Links found in text, their types, and the link list used without a
// window.
#include "ToolkitFixtures.h"
#include "forms/toolkit/HyperLink.h"
#include "platform/testing.h"
#include "support/CStringText.h"

namespace {

struct FoundLink {
    int start, end, type;
    std::u16string address, text;
    bool operator==(const FoundLink &) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison shows the fields. The
// UTF-16 strings go through PrintToString because the narrow stream cannot insert them as text.
void PrintTo(const FoundLink &l, std::ostream *os)
{
    *os << "{" << l.start << ".." << l.end << " type " << l.type << " " << testing::PrintToString(l.address) << " "
        << testing::PrintToString(l.text) << "}";
}

std::vector<FoundLink> LinksOf(const CHyperLinkList &list)
{
    std::vector<FoundLink> links;
    for (LIST_NODE *node = list.GetHead(); node; node = node->pNext) {
        auto *link = static_cast<CHyperLink *>(node->data);
        links.push_back(FoundLink{link->start, link->end, link->type, S(link->address), S(link->text)});
        EXPECT_EQ(link->state, 0);
    }
    return links;
}

class HyperLinks : public ToolkitTest {
protected:
    void TearDown() override
    {
        Test_HideModule(nullptr);
        ToolkitTest::TearDown();
    }
};

TEST_F(HyperLinks, DetectionFindsAndClassifiesLinks)
{
    const struct {
        std::u16string text;
        std::vector<FoundLink> links;
    } cases[] = {
        {u"see www.example.com now", {{4, 18, 4, u"http://www.example.com", u"www.example.com"}}},
        {u"(http://a.example/x)", {{1, 18, 4, u"http://a.example/x", u"http://a.example/x"}}},
        {u"mailto:someone@example.com", {{0, 25, 10, u"mailto:someone@example.com", u"mailto:someone@example.com"}}},
        {u"mail me@example.org", {{5, 18, 10, u"me@example.org", u"me@example.org"}}},
        {u"rtsp://h/s", {{0, 9, 2, u"rtsp://h/s", u"rtsp://h/s"}}},
        {u"wsp://h", {{0, 6, 8, u"wsp://h", u"wsp://h"}}},
        {u"telnet:x", {}},
        {u"call 5551234 or 12", {{5, 11, 11, u"5551234", u"5551234"}}},
        {u"", {}},
    };
    for (const auto &c : cases) {
        CHyperLinkList list;
        list.SetText(CString(c.text.c_str()), TRUE);
        EXPECT_EQ(S(list.GetText()), c.text);
        EXPECT_EQ(LinksOf(list), c.links) << testing::PrintToString(c.text);
    }
    CHyperLinkList undetected;
    undetected.SetText(u"www.example.com", FALSE);
    EXPECT_EQ(undetected.GetCount(), 0);
}

TEST_F(HyperLinks, ClassificationAndRtspAddresses)
{
    LINK_LIMITS limits = Link_GetLimits();
    EXPECT_EQ(limits.phoneMin, 3);
    EXPECT_FALSE(Link_IsRtspUrl(u"rtsp://"));
    EXPECT_TRUE(Link_IsRtspUrl(u"see RTSP://h/s"));
    EXPECT_FALSE(Link_IsRtspUrl(u"http://h"));
    EXPECT_EQ(Link_Classify(u"", 3, 20, 5, 48), LINK_TYPE_NONE);
    EXPECT_EQ(Link_Classify(u"12", 3, 20, 5, 48), LINK_TYPE_NONE);
    // Only the second argument differs from the call above: two digits fail a minimum of 3 and
    // pass a minimum of 2.
    EXPECT_EQ(Link_Classify(u"12", 2, 20, 5, 48), LINK_TYPE_PHONE);
    EXPECT_EQ(Link_Classify(u"a@example.com", 3, 20, 5, 48), LINK_TYPE_EMAIL);
}

TEST_F(HyperLinks, WithoutTheUrlModuleNoLinksAreFound)
{
    Test_HideModule(u"Wininet.Dll");
    CHyperLinkList list;
    list.SetText(u"www.example.com a@example.com 5551234", TRUE);
    EXPECT_EQ(list.GetCount(), 0);
    // The text is kept whole, 15 + 1 + 13 + 1 + 7 characters, though even the mail address and the
    // phone number are not found.
    EXPECT_EQ(list.GetText().GetLength(), 37);
}

TEST_F(HyperLinks, TheListBuildsTextAndLinksWithoutAWindow)
{
    CHyperLinkList list;
    list.SetText(u"abcdefghij", TRUE);
    // The link's type follows its address, since "Call" holds no digits. Its position follows the
    // text already there: ten characters put it at 10 to 13.
    ASSERT_TRUE(list.AppendLink(u"5551234", u"Call", 0));
    EXPECT_EQ(LinksOf(list), (std::vector<FoundLink>{{10, 13, 11, u"5551234", u"Call"}}));
    list.AppendText(u" www.example.com");
    EXPECT_EQ(S(list.GetText()), u"abcdefghijCall www.example.com");
    EXPECT_EQ(LinksOf(list), (std::vector<FoundLink>{{10, 13, 11, u"5551234", u"Call"},
                                                     {15, 29, 4, u"http://www.example.com", u"www.example.com"}}));
    CHyperLinkList copy(list);
    EXPECT_EQ(S(copy.GetText()), S(list.GetText()));
    EXPECT_EQ(LinksOf(copy), LinksOf(list));
    EXPECT_EQ(copy.IndexOf(static_cast<CHyperLink *>(copy.GetHead()->pNext->data)), 1);
    // IndexOf compares records by identity, so an equal link of the original list is not found in
    // the copy. This also shows that the copy owns separate records.
    EXPECT_EQ(copy.IndexOf(static_cast<CHyperLink *>(list.GetHead()->data)), -1);
    CHyperLinkList parsed(CString(u"a@example.com"));
    EXPECT_EQ(LinksOf(parsed), (std::vector<FoundLink>{{0, 12, 10, u"a@example.com", u"a@example.com"}}));
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.GetText().IsEmpty());
}

}  // namespace
