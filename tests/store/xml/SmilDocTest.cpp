/*
 * Checks how presentation text becomes a CSmilDoc, a model with head records and a tree of time
 * containers holding media. Text goes in through Parse or, from a device file, through
 * Smil_ParseFile; the results come out through getters by index on the document and static
 * functions on its nodes. The node pointers are used only while their document lives. Separate
 * tests cover the converters for times, lengths and names, and the limits on attribute length,
 * record count and nesting. Three tests share one sample text, so a change to it must be followed
 * in all of them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "store/SmilDoc.h"
#include "support/TestDevice.h"

namespace {

// The irregular spots are there on purpose: a meta without content, "0" beside "0px", "Meet" with
// a capital, a region with both spellings of the background, a par without timing and an element
// the parser does not know. Each has its check in the tests for head and body.
const char kPresentation[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<smil>\r\n"
    "<head>\r\n"
    "<meta name=\"X-Tprn.Message-Ident\" content=\"KXPushMail\"/>\r\n"
    "<meta name=\"author\"/>\r\n"
    "<layout>\r\n"
    "<root-layout width=\"176\" height=\"144\" background-color=\"#ffffff\"/>\r\n"
    "<region id=\"Image\" width=\"100%\" height=\"66%\" left=\"0\" top=\"0px\" fit=\"Meet\" z-index=\"2\"/>\r\n"
    "<region id=\"Text\" width=\"100%\" height=\"34%\" left=\"0%\" top=\"66%\" fit=\"scroll\" "
    "backgroundColor=\"red\" background-color=\"blue\"/>\r\n"
    "</layout>\r\n"
    "<transition id=\"fade\" type=\"fade\" subtype=\"crossfade\" dur=\"1.5s\" startProgress=\"0.5\" "
    "endProgress=\"1\" direction=\"reverse\" fadeColor=\"black\"/>\r\n"
    "</head>\r\n"
    "<body>\r\n"
    "<par dur=\"5000ms\">\r\n"
    "<img src=\"a.jpg\" region=\"Image\" alt=\"a.txt\" begin=\"1s\" end=\"4s\"/>\r\n"
    "<text src=\"cid:t1\" region=\"Text\" fontcolor=\"#ff0000\" background-color=\"#00ff00\" fontsize=\"12\" "
    "fill=\"freeze\"/>\r\n"
    "<audio src=\"s.amr\" dur=\"2.25s\" clipBegin=\"500ms\"/>\r\n"
    "</par>\r\n"
    "<par>\r\n"
    "<video src=\"v.3gp\" region=\"Image\"/>\r\n"
    "<unknown/>\r\n"
    "</par>\r\n"
    "</body>\r\n"
    "</smil>\r\n";

// Returns null when the text is refused, and the document is then freed on return. Callers must
// check the result before they use it.
std::unique_ptr<CSmilDoc> ParseText(const std::string &text)
{
    auto doc = std::make_unique<CSmilDoc>();
    return doc->Parse(text.c_str()) ? std::move(doc) : nullptr;
}

class SmilFileTest : public DeviceTest {};

}  // namespace

TEST(SmilUnits, Times)
{
    // Digits past the millisecond are cut, not rounded: "2.3456s" gives 2345. Without a unit the
    // number means seconds and its fraction is lost, so "2.5" gives 2000. A clock form or a
    // negative time gives 0, and a time too large for 32 bits stops at 0xFFFFFFFF.
    struct Case {
        const char *text;
        DWORD ms;
    } cases[] = {
        {"500ms", 500}, {"1.5s", 1500}, {"0.25s", 250}, {"2.3456s", 2345}, {"5s", 5000},
        {"5", 5000},    {"2.5", 2000},  {"0:05", 0},    {"ms", 0},          {"", 0},
        {nullptr, 0},   {".5s", 500},   {"-3s", 0},     {"99999999999s", 0xFFFFFFFF},
    };
    // Streaming a null char pointer is not allowed, so the null case gets a name of its own.
    for (const Case &c : cases)
        EXPECT_EQ(Smil_ParseTime(c.text), c.ms) << (c.text ? c.text : "(null)");
}

TEST(SmilUnits, LengthsAndResolving)
{
    // A percentage is stored as the bare number, a pixel length with 0x4000 added, so "50%" is 50
    // and "120" is 0x4078. That leaves 14 bits for the number, at most 0x3FFF. Empty text counts
    // as zero pixels.
    struct Case {
        const char *text;
        WORD code;
    } cases[] = {
        {"50%", 50}, {"120", 0x4000 + 120}, {"120px", 0x4000 + 120}, {"0%", 0}, {"", 0x4000},
        {"99999", 0x4000 + 0x3FFF},   // clamped, never spills into the unit bit
    };
    for (const Case &c : cases)
        EXPECT_EQ(Smil_ParseLength(c.text), c.code) << c.text;

    // A percentage is taken of the second argument: 50 of 176 gives 88. A pixel length only loses
    // its unit bit.
    EXPECT_EQ(Smil_ResolveLength(50, 176), 88);
    EXPECT_EQ(Smil_ResolveLength(0x4000 + 120, 176), 120);
    // With the top bit set nothing is scaled: the 0x4000 bit is turned over and the rest stays, in
    // both directions.
    EXPECT_EQ(Smil_ResolveLength(0xC000 + 7, 176), 0x8000 + 7);
    EXPECT_EQ(Smil_ResolveLength(0x8000 + 7, 176), 0xC000 + 7);
    // 66 * 144 / 100 is 95.04, and the fraction is dropped.
    EXPECT_EQ(Smil_ResolveLength(66, 144), 95);
}

TEST(SmilUnits, Names)
{
    EXPECT_EQ(Smil_FitFromName("Meet"), SMIL_FIT_MEET);
    EXPECT_EQ(Smil_FitFromName("scroll"), SMIL_FIT_SCROLL);
    EXPECT_EQ(Smil_FitFromName("hidden"), SMIL_FIT_HIDDEN);
    // An unknown or missing fit name falls back to SMIL_FIT_MEET, so a region has a usable fit in
    // any case. Fill names have a separate value for unknown ones, SMIL_FILL_NONE.
    EXPECT_EQ(Smil_FitFromName("Fill"), SMIL_FIT_MEET);
    EXPECT_EQ(Smil_FitFromName(nullptr), SMIL_FIT_MEET);

    EXPECT_EQ(Smil_FillFromName("default"), (DWORD)SMIL_FILL_DEFAULT);
    EXPECT_EQ(Smil_FillFromName("transition"), (DWORD)SMIL_FILL_TRANSITION);
    EXPECT_EQ(Smil_FillFromName("never"), (DWORD)SMIL_FILL_NONE);

    EXPECT_EQ(Smil_ElementTypeFromName("textstream"), SMIL_ELEM_TEXTSTREAM);
    EXPECT_EQ(Smil_ElementTypeFromName("ref"), SMIL_ELEM_REF);
    // Element names are matched with their case, and media and containers are looked up
    // separately: "par" is no medium and "img" no container, and -1 says so.
    EXPECT_EQ(Smil_ElementTypeFromName("IMG"), -1);
    EXPECT_EQ(Smil_ElementTypeFromName("par"), -1);
    EXPECT_EQ(Smil_ContainerTypeFromName("par"), SMIL_CONTAINER_PAR);
    EXPECT_EQ(Smil_ContainerTypeFromName("img"), -1);
}

TEST(SmilDoc, ReadsTheHead)
{
    auto doc = ParseText(kPresentation);
    ASSERT_TRUE(doc);

    ASSERT_EQ(doc->GetMetaCount(), 2);
    SMIL_META meta;
    ASSERT_TRUE(doc->GetMeta(0, &meta));
    EXPECT_STREQ(meta.name, "X-Tprn.Message-Ident");
    EXPECT_STREQ(meta.content, "KXPushMail");
    ASSERT_TRUE(doc->GetMeta(1, &meta));
    // A missing attribute is a null pointer, not empty text, so callers must test it before
    // reading.
    EXPECT_EQ(meta.content, nullptr);
    // An index outside the list, above or below, gives FALSE.
    EXPECT_FALSE(doc->GetMeta(2, &meta));
    EXPECT_FALSE(doc->GetMeta(-1, &meta));

    SMIL_ROOT_LAYOUT root;
    ASSERT_TRUE(doc->GetRootLayout(&root));
    EXPECT_EQ(root.width, 176);
    EXPECT_EQ(root.height, 144);
    EXPECT_STREQ(root.background, "#ffffff");

    ASSERT_EQ(doc->GetRegionCount(), 2);
    SMIL_REGION region;
    ASSERT_TRUE(doc->GetRegion(0, &region));
    EXPECT_STREQ(region.id, "Image");
    EXPECT_EQ(region.width, 100);
    EXPECT_EQ(region.height, 66);
    // "0" and "0px" both mean zero pixels and carry the unit bit, unlike the percentages above,
    // which are bare numbers.
    EXPECT_EQ(region.left, 0x4000);
    EXPECT_EQ(region.top, 0x4000);
    EXPECT_EQ(region.fit, SMIL_FIT_MEET);
    EXPECT_EQ(region.zIndex, 2);
    EXPECT_EQ(region.background, nullptr);
    ASSERT_TRUE(doc->GetRegion(1, &region));
    EXPECT_EQ(region.top, 66);
    EXPECT_EQ(region.fit, SMIL_FIT_SCROLL);
    EXPECT_STREQ(region.background, "red");   // backgroundColor comes first
    EXPECT_FALSE(doc->GetRegion(2, &region));

    ASSERT_EQ(doc->GetTransitionCount(), 1);
    SMIL_TRANSITION transition;
    ASSERT_TRUE(doc->GetTransition(0, &transition));
    EXPECT_STREQ(transition.subtype, "crossfade");
    EXPECT_EQ(transition.dur, 1500u);
    EXPECT_EQ(transition.startProgress, 5);
    EXPECT_EQ(transition.endProgress, 1);
    EXPECT_EQ(transition.reverse, 1);
    EXPECT_STREQ(transition.fadeColor, "black");
}

TEST(SmilDoc, ReadsTheBody)
{
    auto doc = ParseText(kPresentation);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetBodyItemCount(), 2);
    const CSmilNode *first = doc->GetBodyItem(0);
    const CSmilNode *second = doc->GetBodyItem(1);
    // One past the last item gives null rather than a bad pointer.
    EXPECT_EQ(doc->GetBodyItem(2), nullptr);
    EXPECT_EQ(CSmilDoc::GetContainerType(first), SMIL_CONTAINER_PAR);
    EXPECT_EQ(CSmilDoc::GetContainerType(second), SMIL_CONTAINER_PAR);

    SMIL_TIMING timing;
    ASSERT_TRUE(CSmilDoc::GetTiming(first, &timing));
    EXPECT_EQ(timing.dur, 5000u);
    ASSERT_TRUE(CSmilDoc::GetTiming(second, &timing));
    EXPECT_EQ(timing.dur, 0u);   // no timing: zeros

    ASSERT_EQ(CSmilDoc::GetChildCount(first), 3);
    int type = 0;
    SMIL_MEDIA_ATTRS attrs;
    ASSERT_TRUE(CSmilDoc::GetMediaChild(first, &type, &attrs, 0));
    EXPECT_EQ(type, SMIL_ELEM_IMG);
    EXPECT_STREQ(attrs.src, "a.jpg");
    EXPECT_STREQ(attrs.region, "Image");
    EXPECT_STREQ(attrs.alt, "a.txt");
    EXPECT_EQ(attrs.begin, 1000u);
    EXPECT_EQ(attrs.end, 4000u);
    // The picture has no fontcolor, so the field is null, as with a missing attribute in the head.
    EXPECT_EQ(attrs.fontColor, nullptr);

    ASSERT_TRUE(CSmilDoc::GetMediaChild(first, &type, &attrs, 1));
    EXPECT_EQ(type, SMIL_ELEM_TEXT);
    EXPECT_STREQ(attrs.src, "cid:t1");
    EXPECT_STREQ(attrs.fontColor, "#ff0000");
    EXPECT_STREQ(attrs.backgroundColor, "#00ff00");
    EXPECT_EQ(attrs.fontSize, 12);
    EXPECT_EQ(attrs.fill, (DWORD)SMIL_FILL_FREEZE);

    ASSERT_TRUE(CSmilDoc::GetMediaChild(first, &type, &attrs, 2));
    EXPECT_EQ(type, SMIL_ELEM_AUDIO);
    // 2.25 seconds become 2250 milliseconds; clipBegin goes by the same rules for times.
    EXPECT_EQ(attrs.dur, 2250u);
    EXPECT_EQ(attrs.clipBegin, 500u);
    EXPECT_FALSE(CSmilDoc::GetMediaChild(first, &type, &attrs, 3));

    // Unknown elements are passed over.
    ASSERT_EQ(CSmilDoc::GetChildCount(second), 1);
    ASSERT_TRUE(CSmilDoc::GetMediaChild(second, &type, &attrs, 0));
    EXPECT_EQ(type, SMIL_ELEM_VIDEO);
    // Items directly in the body have no container above them, so a walk upwards ends at null.
    EXPECT_EQ(first->parentNode, nullptr);
}

// One medium directly in the body is enough for everything there, the par included, to be put into
// a single seq in document order. Three body elements therefore give one body item with three
// children.
TEST(SmilDoc, LooseMediaAreWrappedInOneSeq)
{
    auto doc = ParseText("<smil><body><img src=\"a\"/><par><text src=\"t\"/></par><audio src=\"s\"/></body></smil>");
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetBodyItemCount(), 1);
    const CSmilNode *seq = doc->GetBodyItem(0);
    EXPECT_EQ(CSmilDoc::GetContainerType(seq), SMIL_CONTAINER_SEQ);
    ASSERT_EQ(CSmilDoc::GetChildCount(seq), 3);
    EXPECT_EQ(CSmilDoc::GetChildKind(seq, 0), SMIL_NODE_MEDIA);
    EXPECT_EQ(CSmilDoc::GetChildKind(seq, 1), SMIL_NODE_CONTAINER);
    EXPECT_EQ(CSmilDoc::GetChildKind(seq, 2), SMIL_NODE_MEDIA);
    EXPECT_EQ(CSmilDoc::GetChildKind(seq, 3), -1);

    // Every node knows its container.
    const CSmilTimeContainer *container = static_cast<const CSmilTimeContainer *>(seq);
    const CSmilNode *par = container->children->At(1);
    EXPECT_EQ(par->parentNode, seq);
    EXPECT_EQ(container->children->At(0)->parentNode, seq);
    const CSmilNode *text = static_cast<const CSmilTimeContainer *>(par)->children->At(0);
    EXPECT_EQ(text->parentNode, par);
}

TEST(SmilDoc, WithoutDocumentOrNode)
{
    // Nothing has been parsed yet. The counts are then -1, while a parsed document without such
    // records gives 0, as the end of this test shows.
    CSmilDoc doc;
    EXPECT_EQ(doc.GetMetaCount(), -1);
    EXPECT_EQ(doc.GetRegionCount(), -1);
    EXPECT_EQ(doc.GetBodyItemCount(), -1);
    // Filled with ones, so that the zero read back shows that the call clears the structure. It
    // returns TRUE even with no document.
    SMIL_ROOT_LAYOUT root{1, 1, nullptr};
    EXPECT_TRUE(doc.GetRootLayout(&root));
    EXPECT_EQ(root.width, 0);

    SMIL_TIMING timing;
    EXPECT_EQ(CSmilDoc::GetContainerType(nullptr), -1);
    EXPECT_FALSE(CSmilDoc::GetTiming(nullptr, &timing));
    EXPECT_EQ(CSmilDoc::GetChildCount(nullptr), -1);
    EXPECT_EQ(CSmilDoc::GetChildKind(nullptr, 0), -1);
    EXPECT_FALSE(CSmilDoc::GetMediaChild(nullptr, nullptr, nullptr, 0));

    // An empty body, a root of any name.
    ASSERT_TRUE(doc.Parse("<anything><head/><body><!-- nothing --></body></anything>"));
    EXPECT_EQ(doc.GetBodyItemCount(), 0);
    EXPECT_EQ(doc.GetMetaCount(), 0);
    EXPECT_EQ(doc.GetRegionCount(), 0);
}

TEST(SmilDoc, MalformedTextLeavesTheModel)
{
    CSmilDoc doc;
    ASSERT_TRUE(doc.Parse(kPresentation));
    // The head is never closed, so the parse fails. The two regions and two body items of the
    // first text must still be there, which means that a new model may replace the old one only
    // after a parse has succeeded.
    EXPECT_FALSE(doc.Parse("<smil><head></smil>"));
    EXPECT_FALSE(doc.Parse(nullptr));
    EXPECT_EQ(doc.GetRegionCount(), 2);
    EXPECT_EQ(doc.GetBodyItemCount(), 2);

    // A valid text replaces everything.
    ASSERT_TRUE(doc.Parse("<smil/>"));
    EXPECT_EQ(doc.GetRegionCount(), 0);
    EXPECT_EQ(doc.GetBodyItemCount(), 0);
    SMIL_ROOT_LAYOUT root;
    // Without a root-layout element the call still succeeds, with a null background.
    ASSERT_TRUE(doc.GetRootLayout(&root));
    EXPECT_EQ(root.background, nullptr);
}

TEST(SmilDoc, LongAttributesAreCut)
{
    std::string src(300, 'x');
    auto doc = ParseText("<smil><body><par><img src=\"" + src + "\"/></par></body></smil>");
    ASSERT_TRUE(doc);
    SMIL_MEDIA_ATTRS attrs;
    // The type may be passed as null when only the attributes are wanted.
    ASSERT_TRUE(CSmilDoc::GetMediaChild(doc->GetBodyItem(0), nullptr, &attrs, 0));
    // Of 300 characters the first 255 are kept. The element stays and the parse succeeds.
    EXPECT_EQ(std::string(attrs.src), src.substr(0, 255));
}

TEST(SmilDoc, CountsStopAtTheirLimit)
{
    // One past what a 16-bit count holds: the extra records are dropped and
    // the parse goes on.
    constexpr int kOver = 0x10000;
    std::string text = "<smil><head>";
    for (int i = 0; i < kOver; ++i)
        text += "<meta name=\"m\"/>";
    text += "</head><body>";
    for (int i = 0; i < kOver; ++i)
        text += "<par/>";
    text += "</body></smil>";
    auto doc = ParseText(text);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetMetaCount(), 0xFFFF);
    EXPECT_EQ(doc->GetBodyItemCount(), 0xFFFF);

    // The same limit on the list itself, without the parser: 0xFFFF nodes go in, the next is
    // refused.
    CSmilNodeList list;
    for (int i = 0; i < 0xFFFF; ++i)
        ASSERT_TRUE(list.Add(new CSmilTimeContainer(SMIL_CONTAINER_PAR, nullptr)));
    // A refused node remains the caller's. The unique_ptr frees it, so the list must not keep the
    // pointer.
    auto extra = std::make_unique<CSmilTimeContainer>(SMIL_CONTAINER_SEQ, nullptr);
    EXPECT_FALSE(list.Add(extra.get()));
    EXPECT_EQ(list.Count(), 0xFFFF);
    // The room for nodes must end exactly at the limit; growing past 0xFFFF would not fit a 16-bit
    // number.
    EXPECT_EQ(list.capacity, 0xFFFF);
}

// The blanks push the body to offset 3006, so the parser must carry its state from one piece to
// the next.
TEST_F(SmilFileTest, ParsesAFileInPieces)
{
    // Longer than one read piece, with UTF-8 passing through.
    std::string text = std::string("<smil>") + std::string(3000, ' ') +
                       "<body><par><img src=\"caf\xC3\xA9.jpg\"/></par></body></smil>";
    device.WriteFile("My Documents/m/mms.smil", text);
    // Smil_ParseFile hands over a bare pointer that the caller must delete, hence the unique_ptr.
    std::unique_ptr<CSmilDoc> doc(Smil_ParseFile(u"\\My Documents\\m\\mms.smil"));
    ASSERT_TRUE(doc);
    SMIL_MEDIA_ATTRS attrs;
    ASSERT_TRUE(CSmilDoc::GetMediaChild(doc->GetBodyItem(0), nullptr, &attrs, 0));
    EXPECT_STREQ(attrs.src, "caf\xC3\xA9.jpg");
}

TEST_F(SmilFileTest, RefusesMissingMalformedAndDeepFiles)
{
    EXPECT_EQ(Smil_ParseFile(u"\\My Documents\\none.smil"), nullptr);

    // The par is still open when the body closes, so this file is there but is not well formed.
    // The result is null, the same as for a missing file.
    device.WriteFile("bad.smil", "<smil><body><par></body></smil>");
    EXPECT_EQ(Smil_ParseFile(u"\\bad.smil"), nullptr);

    // Every one of the 10000 containers is closed properly, so only the depth can be the reason
    // for the refusal.
    std::string deep = "<smil><body>";
    for (int i = 0; i < 10000; ++i)
        deep += "<par>";
    for (int i = 0; i < 10000; ++i)
        deep += "</par>";
    deep += "</body></smil>";
    device.WriteFile("deep.smil", deep);
    EXPECT_EQ(Smil_ParseFile(u"\\deep.smil"), nullptr);

    // Nesting within the cap still reads, down to the innermost container.
    std::string nested = "<smil><body>";
    const int depth = 60;
    for (int i = 0; i < depth; ++i)
        nested += "<seq>";
    nested += "<img src=\"x\"/>";
    for (int i = 0; i < depth; ++i)
        nested += "</seq>";
    nested += "</body></smil>";
    device.WriteFile("nested.smil", nested);
    std::unique_ptr<CSmilDoc> doc(Smil_ParseFile(u"\\nested.smil"));
    ASSERT_TRUE(doc);
    // The body item is already the outermost of the 60 containers. The loop starts at 1 and goes
    // down 59 times to reach the innermost, whose only child is the picture.
    const CSmilNode *node = doc->GetBodyItem(0);
    for (int i = 1; i < depth; ++i)
        node = static_cast<const CSmilTimeContainer *>(node)->children->At(0);
    EXPECT_EQ(CSmilDoc::GetChildKind(node, 0), SMIL_NODE_MEDIA);
}
