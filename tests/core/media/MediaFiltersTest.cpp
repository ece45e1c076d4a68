/*
 * Tests the semicolon-separated extension filters kept in the settings, and the capture size
 * derived from the default resolution. Each test writes the settings it needs and then calls the
 * function, or relies on the built-in values of a fresh device. One pair of strings says what the
 * object picker shows and hides; another group decides which files count as media.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/media/MediaFilters.h"
#include "core/settings/Settings.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

class MediaFilters : public DeviceTest {};

constexpr int kPickerShow = 13;
constexpr int kPickerHide = 14;
// The numbers 13 and 14 are left out because they are the picker's own lists.
constexpr int kMediaFilterIds[] = {10, 11, 12, 15, 16};

std::u16string PickerFilter()
{
    // The old text must be replaced, not appended to, even when the resulting filter is empty.
    CString out(u"left over");
    EXPECT_TRUE(Config_BuildObjectPickerFilter(&out));
    return S(out);
}

TEST_F(MediaFilters, PickerShowsEverythingOnAFreshDevice)
{
    EXPECT_EQ(PickerFilter(), u"*");
}

TEST_F(MediaFilters, PickerDropsHiddenItems)
{
    // Kept items are put in lower case and each ends in ';', while empty items are dropped.
    // "JPG;GIF" with "gif" hidden gives "jpg;". A lone "*" comes back without a semicolon, even
    // when "*" is hidden too.
    struct {
        LPCWSTR show, hide;
        std::u16string filter;
    } cases[] = {
        {u"JPG;GIF", u"gif", u"jpg;"},
        {u".JPG;.Gif;.exe;", u".exe;.dll;", u".jpg;.gif;"},
        {u".jpg;;.png", u"", u".jpg;.png;"},
        {u".jpg;.png;", u".JPG", u".png;"},
        {u"", u".exe;", u""},
        {u"*", u"*", u"*"},
        {u"gif;png", u".gif;", u"png;"},   // hidden when it occurs anywhere in the list
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        ASSERT_TRUE(Config_SetString(kPickerShow, c.show, TRUE));
        ASSERT_TRUE(Config_SetString(kPickerHide, c.hide, TRUE));
        EXPECT_EQ(PickerFilter(), c.filter);
    }
    EXPECT_FALSE(Config_BuildObjectPickerFilter(nullptr));
}

TEST_F(MediaFilters, MediaFilesByTheFiltersOfAFreshDevice)
{
    // Only a dot after the last backslash starts an extension, so photo.jpg as a folder name does
    // not count. A name ending in a dot has no extension to match.
    struct {
        LPCWSTR path;
        BOOL supported;
    } cases[] = {
        {u"\\My Documents\\photo.JPG", TRUE},
        {u"\\My Documents\\tune.mid", TRUE},
        {u"\\My Documents\\card.vcf", TRUE},
        {u"\\a.b\\clip.3gp", TRUE},
        {u"\\My Documents\\note.Txt", TRUE},
        {u"\\My Documents\\setup.exe", FALSE},
        {u"\\My Documents\\x.peg", FALSE},   // the dot belongs to the item: not ".jpeg"
        {u"\\My Documents\\README", FALSE},
        {u"\\My Documents\\photo.jpg\\README", FALSE},
        {u"\\My Documents\\photo.", FALSE},
        {u"photo.png", TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(File_IsSupportedMediaFile(c.path), c.supported);
    }
    EXPECT_FALSE(File_IsSupportedMediaFile(nullptr));
}

TEST_F(MediaFilters, TextIsSupportedWithoutAnyFilter)
{
    // With all five filters empty, .txt and .text still pass, so they do not depend on the
    // settings.
    for (int id : kMediaFilterIds)
        ASSERT_TRUE(Config_SetString(id, u"", TRUE));
    EXPECT_TRUE(File_IsSupportedMediaFile(u"\\a\\b.txt"));
    EXPECT_TRUE(File_IsSupportedMediaFile(u"\\a\\b.TEXT"));
    EXPECT_FALSE(File_IsSupportedMediaFile(u"\\a\\b.jpg"));

    // Filters written by others may use wildcards and capitals.
    ASSERT_TRUE(Config_SetString(10, u"*.XYZ;*.Abc;", TRUE));
    EXPECT_TRUE(File_IsSupportedMediaFile(u"\\a\\b.abc"));
    EXPECT_TRUE(File_IsSupportedMediaFile(u"\\a\\b.xyz"));
    // Extensions are compared whole: ".yz" is not accepted as the tail of ".xyz", and a file named
    // xyz without a dot does not match either.
    EXPECT_FALSE(File_IsSupportedMediaFile(u"\\a\\b.yz"));
    EXPECT_FALSE(File_IsSupportedMediaFile(u"\\a\\xyz"));
}

TEST_F(MediaFilters, CaptureSizeByDefaultResolution)
{
    // Starting at -1 shows that zeros are really written. The function returns the pointer it was
    // given.
    int size[2] = {-1, -1};
    EXPECT_EQ(Config_GetCaptureSize(size), size);
    EXPECT_EQ(size[0], 0);   // the built-in default, 5, has no size
    EXPECT_EQ(size[1], 0);

    // Values 0 to 4 have a size, and everything above gives 0 by 0. The largest DWORD is included
    // because it would be -1 in a signed comparison and could slip under an upper limit.
    struct {
        DWORD resolution;
        int width, height;
    } cases[] = {
        {0, 160, 120}, {1, 320, 240},  {2, 640, 480}, {3, 1024, 768},
        {4, 1280, 1024}, {5, 0, 0}, {6, 0, 0}, {0xFFFFFFFF, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "DefaultResolution " << c.resolution);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_RESOLUTION, c.resolution, TRUE));
        size[0] = size[1] = -1;
        Config_GetCaptureSize(size);
        EXPECT_EQ(size[0], c.width);
        EXPECT_EQ(size[1], c.height);
    }
    EXPECT_EQ(Config_GetCaptureSize(nullptr), nullptr);
}

}  // namespace
