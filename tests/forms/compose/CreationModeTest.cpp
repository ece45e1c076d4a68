// What a message being composed may hold under each creation mode: files
// judged on their own, the whole message, and the room a capture has left.
// Pictures come from the project's own encoders; boxes are answered through
// the automation.
#include <string>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/CreationMode.h"
#include "platform/testing.h"
#include "support/ComposeFixtures.h"

namespace creation_mode_test {

// Under 0 the filter, the picture size and the protection of a file all count. Under 2 the same
// files pass without being looked at.
constexpr DWORD kRestricted = 0;
constexpr DWORD kFree = 2;

// A JPEG of the given sides under "\My Documents\in\".
std::u16string PutJpeg(const TestDevice &device, const std::string &name, int width, int height)
{
    // Creates the file empty just to get its path; the encoder then fills it. The sample values
    // are i * 7 cut to a byte, so i = 37 gives 259 and is stored as 3.
    const std::u16string path = PutInputFile(device, name, "");
    EncodePicture(path, width, height, MEDIA_TYPE_JPEG, 80, [](int64_t i) { return BYTE(i * 7); });
    return path;
}

// Each test starts in the restricted mode with a filter of three extensions. PNG is left out on
// purpose of the cases, and ".TXT;" is in capitals to test the comparison of letters.
class CoreContentTest : public DeviceTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, kRestricted, FALSE));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_CREATION_FILTER, CString(u".jpg;.gif;.TXT;"), FALSE));
    }
};

TEST_F(CoreContentTest, AnExtensionCountsOnlyAsAWholeEntryOfTheFilter)
{
    // A plain search for the extension inside the filter text would accept ".jp" or miss the
    // border between entries. A name without an extension, or with a bare dot, fails even when its
    // type is text.
    const struct {
        const char *name;
        MEDIA_TYPE type;
        BOOL core;
    } cases[] = {
        {"a.txt", MEDIA_TYPE_TEXT, TRUE},    // the filter's letters in any case
        {"b.TxT", MEDIA_TYPE_TEXT, TRUE},
        {"x.jp", MEDIA_TYPE_UNKNOWN, FALSE},  // the start of ".jpg;"
        {"y.t", MEDIA_TYPE_UNKNOWN, FALSE},
        {"z.xt", MEDIA_TYPE_UNKNOWN, FALSE},  // the end of ".txt;"
        {"c.png", MEDIA_TYPE_PNG, FALSE},
        {"noextension", MEDIA_TYPE_TEXT, FALSE},
        {"dot.", MEDIA_TYPE_TEXT, FALSE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The content is the same for all names, so only the name and the type passed in can
        // change the result.
        const std::u16string path = PutInputFile(device, c.name, "text");
        EXPECT_EQ(CreationMode_IsCoreContentFile(path.c_str(), c.type), c.core);
    }
}

TEST_F(CoreContentTest, APictureMustFit640By480EitherWayUp)
{
    // The longer side may reach 640 and the shorter 480, whichever way the picture is turned. 480
    // by 640 passes, while 641 by 480 and 640 by 481 are each one pixel too large.
    const struct {
        int width, height;
        BOOL core;
    } cases[] = {
        {640, 480, TRUE}, {480, 640, TRUE}, {800, 600, FALSE},
        {641, 480, FALSE}, {640, 481, FALSE}, {481, 641, FALSE}, {100, 100, TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const std::u16string path = PutJpeg(device, "p.jpg", c.width, c.height);
        EXPECT_EQ(CreationMode_IsCoreContentFile(path.c_str(), MEDIA_TYPE_JPEG), c.core);
    }
    const std::u16string z = PutJpeg(device, "z.jpg", 320, 240);
    EXPECT_TRUE(CreationMode_IsCoreContentFile(z.c_str(), MEDIA_TYPE_JPEG));
    const std::u16string broken = PutInputFile(device, "broken.jpg", "not a picture");
    EXPECT_FALSE(CreationMode_IsCoreContentFile(broken.c_str(), MEDIA_TYPE_JPEG)) << "a size that cannot be read";
}

TEST_F(CoreContentTest, AProtectedFileIsNotCoreContentAndFreeModeTakesEverything)
{
    const std::u16string jpeg = PutJpeg(device, "plain.jpg", 64, 48);
    // The container wraps the very bytes of the picture accepted below, so the refusal comes from
    // the protection and not from size or extension.
    std::string bytes = device.ReadFile("My Documents/in/plain.jpg");
    const std::u16string locked =
        PutInputFile(device, "locked.jpg", Test_BuildDrmContainer("image/jpeg", "cid:locked", "", bytes));
    EXPECT_TRUE(CreationMode_IsCoreContentFile(jpeg.c_str(), MEDIA_TYPE_JPEG));
    EXPECT_FALSE(CreationMode_IsCoreContentFile(locked.c_str(), MEDIA_TYPE_JPEG));

    // The mode is changed in the middle of the test, and the locked file refused just above is now
    // accepted.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, kFree, FALSE));
    EXPECT_TRUE(CreationMode_IsCoreContentFile(locked.c_str(), MEDIA_TYPE_JPEG));
    EXPECT_TRUE(CreationMode_IsCoreContentFile(u"\\missing.exe", MEDIA_TYPE_UNKNOWN)) << "nothing is read";
}

}  // namespace creation_mode_test
