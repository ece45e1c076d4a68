// GUID text both ways and generated GUIDs.
#include <gtest/gtest.h>

#include <string>

#include "platform/com.h"
#include "platform/testing.h"

namespace {

// GUID_STRING_CHARS counts the terminator, and so does the value StringFromGUID2 returns on
// success. The returned string is one shorter: 38 characters, braces and dashes included.
std::u16string Text(REFGUID guid)
{
    WCHAR out[GUID_STRING_CHARS];
    EXPECT_EQ(GUID_STRING_CHARS, StringFromGUID2(guid, out, GUID_STRING_CHARS));
    return out;
}

TEST(GuidText, WritesUpperCaseBracedForm)
{
    EXPECT_EQ(u"{FC4801A3-2BA9-11CF-A229-00AA003D7352}", Text(IID_IObjectWithSite));
    EXPECT_EQ(u"{00000000-0000-0000-C000-000000000046}", Text(IID_IUnknown));
    // A buffer one character short has no room for the terminator, and the call reports that with
    // 0 rather than with cut text.
    WCHAR small[GUID_STRING_CHARS - 1];
    EXPECT_EQ(0, StringFromGUID2(IID_IUnknown, small, GUID_STRING_CHARS - 1));
}

TEST(GuidText, ReadsEitherCaseAndRoundTrips)
{
    CLSID clsid = {};
    ASSERT_EQ(S_OK, CLSIDFromString(u"{fc4801a3-2bA9-11cf-A229-00aa003d7352}", &clsid));
    EXPECT_TRUE(IsEqualGUID(IID_IObjectWithSite, clsid));
    ASSERT_EQ(S_OK, CLSIDFromString(Text(IID_IStream).c_str(), &clsid));
    EXPECT_TRUE(IsEqualGUID(IID_IStream, clsid));
    // Null text is accepted and gives the null GUID. The variable still holds IID_IStream from the
    // step before, so the comparison proves that it was overwritten.
    ASSERT_EQ(S_OK, CLSIDFromString(nullptr, &clsid));
    EXPECT_TRUE(IsEqualGUID(CLSID_NULL, clsid));
}

TEST(GuidText, RefusesMalformedText)
{
    // The entries each depart from the braced form in one way. Those with a misplaced dash, a
    // space or a wrong digit keep the full length of 38, so a length check alone would not refuse
    // them.
    const char16_t *bad[] = {
        u"",
        u"FC4801A3-2BA9-11CF-A229-00AA003D7352",     // no braces
        u"{FC4801A3-2BA9-11CF-A229-00AA003D7352",    // no closing brace
        u"{FC4801A3-2BA9-11CF-A229-00AA003D7352}x",  // trailing text
        u"{FC4801A3-2BA9-11CF-A229-00AA003D735}",    // short
        u"{FC4801A3-2BA9-11CF-A229-00AA003D73520}",  // long
        u"{FC4801A3-2BA9-11CFA-229-00AA003D7352}",   // dash misplaced
        u"{FC4801G3-2BA9-11CF-A229-00AA003D7352}",   // not hex
        u"{ FC4801A-2BA9-11CF-A229-00AA003D7352}",   // space
        u"(FC4801A3-2BA9-11CF-A229-00AA003D7352)",   // wrong brackets
    };
    for (size_t i = 0; i < std::size(bad); ++i) {
        CLSID clsid = {};
        EXPECT_EQ(CO_E_CLASSSTRING, CLSIDFromString(bad[i], &clsid)) << "case " << i;
    }
}

TEST(CoCreateGuid, SeededSequenceRepeatsAndMarksVersionFour)
{
    auto draw = [](int count) {
        std::u16string all;
        for (int i = 0; i < count; ++i) {
            GUID g;
            EXPECT_EQ(S_OK, CoCreateGuid(&g));
            // The top four bits of Data3 hold the version, 4, and the top two bits of Data4[0]
            // hold the variant, binary 10. A byte of 0x9F, for example, gives 0x9F & 0xC0 = 0x80.
            EXPECT_EQ(0x4000, g.Data3 & 0xF000);
            EXPECT_EQ(0x80, g.Data4[0] & 0xC0);
            all += Text(g);
        }
        return all;
    };
    // Seeding restarts the sequence, so the same seed before each draw must give the same three
    // GUIDs.
    Test_SeedGuids(7);
    std::u16string first = draw(3);
    Test_SeedGuids(7);
    EXPECT_EQ(first, draw(3));
    // Each GUID takes 38 characters in the joined text, so these are the first and the second of
    // one draw.
    EXPECT_NE(first.substr(0, 38), first.substr(38, 38));
    Test_SeedGuids(8);
    EXPECT_NE(first, draw(3));
}

}  // namespace
