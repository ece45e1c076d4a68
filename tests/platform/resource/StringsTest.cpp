#include <string>
#include <vector>

#include "ResourceFixture.h"
#include "TestImage.h"
#include "core/text/CString.h"

namespace {

std::u16string Digits(size_t count)
{
    std::u16string text;
    for (size_t i = 0; i < count; ++i)
        text.push_back(char16_t(u'0' + i % 10));
    return text;
}

}  // namespace

TEST_F(ResourceTest, StringsOfTheStringModuleArePresent)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    ASSERT_NE(mui.Get(), nullptr);
    EXPECT_EQ(LoadText(mui.Get(), IDS_APP_NAME), u"MMS");
    for (UINT id : {IDS_VOICEMAIL_NAME, IDS_CHOICE_EXPIRED, IDS_CHOICE_TOO_LARGE, IDS_CHOICE_TOO_LARGE_SWEEP})
        EXPECT_GT(LoadText(mui.Get(), id).size(), 1u) << id;
}

// A subject's head is its text up to the first ':', without leading blanks,
// so a prefix is recognised only when its one ':' ends it.
TEST_F(ResourceTest, ReplyAndForwardPrefixesAreSubjectHeads)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    ASSERT_NE(mui.Get(), nullptr);
    const std::u16string reply = LoadText(mui.Get(), IDS_REPLY_PREFIX);
    const std::u16string forward = LoadText(mui.Get(), IDS_FORWARD_PREFIX);
    for (const std::u16string &prefix : {reply, forward}) {
        ASSERT_GT(prefix.size(), 1u);
        EXPECT_EQ(prefix.find(u':'), prefix.size() - 1);
        EXPECT_NE(prefix.front(), u' ');
    }
    EXPECT_NE(reply, forward);
}

TEST_F(ResourceTest, ProgramStringsComeFromItsOwnImage)
{
    const std::vector<HMODULE> programs = {nullptr, GetModuleHandleW(nullptr)};
    for (HMODULE program : programs) {
        EXPECT_EQ(LoadText(program, IDS_TEST_AFTER_HOLE), u"after the hole");
        // UTF-8 in the script, UTF-16 in the image, a surrogate pair kept.
        EXPECT_EQ(LoadText(program, IDS_TEST_UNICODE), u"Grüße – 中文 – 😀");
    }
}

TEST_F(ResourceTest, MissingStringsGiveZeroAndAnEmptyBuffer)
{
    DataFile holmet(u"Holmet.dll");   // no string table at all
    struct Case {
        HMODULE module;
        UINT id;
    };
    const std::vector<Case> cases = {
        {nullptr, 203},                   // a hole in a block that exists
        {nullptr, 205},                   // after the last string of a block
        {nullptr, 4000},                  // no such block
        {nullptr, 0x10000 + IDS_TEST_AFTER_HOLE},   // beyond the ids a block can name
        {holmet.Get(), IDS_APP_NAME},
    };
    for (const Case &c : cases) {
        WCHAR buffer[16] = u"junk";
        SetLastError(0);
        EXPECT_EQ(LoadStringW(c.module, c.id, buffer, 16), 0) << c.id;
        EXPECT_EQ(buffer[0], 0) << c.id;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND)) << c.id;
    }

    WCHAR buffer[16] = u"junk";
    SetLastError(0);
    EXPECT_EQ(LoadStringW(reinterpret_cast<HINSTANCE>(0x1234), IDS_TEST_AFTER_HOLE, buffer, 16), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LoadStringW(nullptr, IDS_TEST_AFTER_HOLE, nullptr, 16), 0);
    // No room at all: nothing is written.
    buffer[0] = u'j';
    EXPECT_EQ(LoadStringW(nullptr, IDS_TEST_AFTER_HOLE, buffer, 0), 0);
    EXPECT_EQ(buffer[0], u'j');
}

TEST_F(ResourceTest, LoadStringCopiesAtMostOneLessThanTheBuffer)
{
    struct Case {
        int size;
        int expected;
    };
    const std::vector<Case> cases = {{256, 255}, {255, 254}, {300, 255}, {11, 10}, {2, 1}, {1, 0}};
    for (const Case &c : cases) {
        std::u16string buffer(size_t(c.size) + 1, u'#');
        EXPECT_EQ(LoadStringW(nullptr, IDS_TEST_255, buffer.data(), c.size), c.expected) << c.size;
        EXPECT_EQ(buffer.substr(0, size_t(c.expected)), Digits(size_t(c.expected))) << c.size;
        EXPECT_EQ(buffer[size_t(c.expected)], 0) << c.size;
        // Nothing is written past the buffer.
        EXPECT_EQ(buffer.back(), u'#') << c.size;
    }
}

TEST_F(ResourceTest, CStringLoadsTextsThatFillItsFirstBuffer)
{
    // 255 characters fill the first 256-character buffer, so CString asks
    // again with a larger one; 300 do not fit in it at all.
    for (size_t length : {size_t(255), size_t(300)}) {
        CString text;
        UINT id = length == 255 ? IDS_TEST_255 : IDS_TEST_300;
        EXPECT_TRUE(text.LoadString(nullptr, id));
        EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), Digits(length));
    }
    CString missing(u"before");
    EXPECT_FALSE(missing.LoadString(nullptr, 203));
    EXPECT_EQ(missing.GetLength(), 0);
}
