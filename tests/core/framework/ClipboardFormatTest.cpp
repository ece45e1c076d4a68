/*
 * Checks RegisterClipboardFormatW by the values it returns: names map to numbers from 0xC000 to
 * 0xFFFF, equal names ignoring case share one, and bad names or a full table give 0 with an error
 * code.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/windows.h"

TEST(ClipboardFormat, OneValuePerNameWhateverItsCase)
{
    UINT first = RegisterClipboardFormatW(u"Tessaly Format A");
    UINT second = RegisterClipboardFormatW(u"Tessaly Format B");
    EXPECT_GE(first, 0xC000u);
    EXPECT_GE(second, 0xC000u);
    EXPECT_LE(second, 0xFFFFu);
    EXPECT_NE(first, second);
    EXPECT_EQ(RegisterClipboardFormatW(u"TESSALY format a"), first);
    EXPECT_EQ(RegisterClipboardFormatW(u"Tessaly Format B"), second);
    EXPECT_EQ(RegisterClipboardFormatW(u"\u00C4rger"), RegisterClipboardFormatW(u"\u00E4RGER"));
}

TEST(ClipboardFormat, RefusesMissingEmptyAndOverlongNames)
{
    // The limit lies between these two: 255 characters are accepted, 256 are refused.
    const std::u16string longest(255, u'x');
    const std::u16string tooLong(256, u'y');
    EXPECT_NE(RegisterClipboardFormatW(longest.c_str()), 0u);
    for (LPCWSTR name : {static_cast<LPCWSTR>(nullptr), u"", tooLong.c_str()}) {
        // Cleared on each pass, so an error left by the previous name cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(RegisterClipboardFormatW(name), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

// In a child process, so that the full table does not reach the other tests.
TEST(ClipboardFormat, RangeEndsAt0xFFFF)
{
    EXPECT_EXIT(
        {
            UINT last = 0;
            for (int i = 0; i < 0x4000; ++i) {
                // One differing character makes each name new. The range holds 0xFFFF - 0xC000 + 1
                // = 0x4000 values, so 0x4000 names are enough to reach its end.
                std::u16string name = u"format " + std::u16string(1, char16_t(0x4E00 + i));
                UINT format = RegisterClipboardFormatW(name.c_str());
                if (format == 0)
                    break;
                last = format;
            }
            SetLastError(0);
            bool full = RegisterClipboardFormatW(u"one more") == 0 && GetLastError() == ERROR_NOT_ENOUGH_MEMORY;
            std::exit(last == 0xFFFF && full ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
