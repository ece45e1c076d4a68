// The forms' own settings: last-used and default media folders, icon
// customisations, the send-option defaults with absolute expiry times on a
// driven clock, content class limits, the camera's limits and the reply
// marker.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "ToolkitFixtures.h"
#include "core/settings/ConfigMarkers.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FormSettings.h"
#include "platform/testing.h"
#include "store/MsgProps.h"
#include "store/OperatorProfile.h"
#include "support/CStringText.h"

namespace form_settings_tests {

// These tests write raw values to the registry or the numbered settings, call the forms' settings
// functions and compare what comes back, including defaults, fallbacks and refused arguments. Most
// are tables of cases run in a loop within one test, so a value written by one case stays in force
// for the next unless that case writes it again. The tests of send options run on a driven clock,
// since their absolute expiry times are computed from the current time.
constexpr char16_t kFolderKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\Folder";
constexpr char16_t kCustomKey[] = u"\\Software\\Velmora\\Tessaly\\Config\\UI\\Customization\\Picker\\CapturePicture";
constexpr char16_t kVideoProfileKey[] = u"\\Software\\Microsoft\\Pictures\\Camera\\OEM\\VideoProfile\\1";

// 2026-01-01 12:00 UTC, the driven clock's start.
constexpr SYSTEMTIME kClockStart = {2026, 1, 4, 1, 12, 0, 0, 0};
// The same instant as kClockStart in Unix seconds: midnight is 1767225600, plus 12 * 3600 = 43200.
// The two constants have to change together.
constexpr DWORD kClockStartSeconds = 1767268800;

// The string starts out as "stale" so that a call which leaves it untouched shows up. For a
// refused index the tests expect it to come back empty.
std::u16string CurrentFolder(int index)
{
    CString out(u"stale");
    Config_GetCurrentFolder(index, &out);
    return S(out);
}

// The string goes both ways: some kinds replace what was passed, others keep it and only complete
// its backslash.
std::u16string MediaFolder(int kind, LPCWSTR passed = u"")
{
    CString out(passed);
    EXPECT_TRUE(Config_GetMediaFolder(&out, kind));
    return S(out);
}

class FormSettings : public ToolkitTest {};

TEST_F(FormSettings, CurrentFolderFallsBackWhenItsFolderIsGone)
{
    // Indexes 0 and 3 share a fallback but are set to different folders, so mixing up their stored
    // values would show.
    const struct {
        int index;
        const char *folder;
        std::u16string fallback;
    } cases[] = {
        {0, "My Documents/Trip", u"\\My Documents\\My Pictures\\"},
        {1, "My Documents/Clips", u"\\My Documents\\My Videos\\"},
        {2, "My Documents/Tunes", u"\\My Documents\\My Sounds\\"},
        {3, "My Documents/Visuals", u"\\My Documents\\My Pictures\\"},
        {4, "My Documents/Things", u"\\My Documents\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        // Nothing has been stored for this index yet, so the fallback is expected. It ends in a
        // backslash, whereas a stored folder comes back exactly as it was set.
        EXPECT_EQ(CurrentFolder(c.index), c.fallback);

        // Turns the host's spelling into the device's: "My Documents/Trip" becomes "\My
        // Documents\Trip". Widening char by char works because the names are plain ASCII.
        std::u16string path = u"\\" + std::u16string(c.folder, c.folder + strlen(c.folder));
        std::replace(path.begin(), path.end(), u'/', u'\\');
        std::filesystem::create_directories(device.Host(c.folder));
        ASSERT_TRUE(Config_SetCurrentFolder(c.index, path.c_str(), TRUE));
        EXPECT_EQ(CurrentFolder(c.index), path);

        // The stored setting stays as it is and only the directory goes, which shows that the
        // folder's existence is checked on reading. The call removes a directory only when it is
        // empty.
        std::filesystem::remove(device.Host(c.folder));
        EXPECT_EQ(CurrentFolder(c.index), c.fallback);
    }
}

TEST_F(FormSettings, CurrentFolderRefusesIndexesOutsideTheTable)
{
    // The values just outside the valid range 0 to 4.
    for (int index : {-1, 5}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(Config_SetCurrentFolder(index, u"\\My Documents\\", TRUE));
        EXPECT_EQ(CurrentFolder(index), u"");
    }
    // The index is valid here, so the refusal comes from the null path alone.
    EXPECT_FALSE(Config_SetCurrentFolder(0, nullptr, TRUE));
}

TEST_F(FormSettings, MediaFolderByKind)
{
    // The video path is stored without its final backslash, which the result must gain. The
    // quick-text entry names a file, so it must come back with nothing appended.
    ASSERT_TRUE(Reg_WriteString(kFolderKey, u"VideoPath", u"\\My Documents\\Clips", FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(Reg_WriteString(kFolderKey, u"CannedtextFile", u"\\My Documents\\Quick.bin", FALSE,
                                HKEY_LOCAL_MACHINE));
    const struct {
        const char *name;
        int kind;
        const char16_t *passed;
        std::u16string expected;
    } cases[] = {
        {"picture", MEDIA_KIND_PICTURE, u"x", u"\\My Documents\\My Pictures\\"},
        {"sound", MEDIA_KIND_SOUND, u"", u"\\My Documents\\My Sounds\\"},
        {"video without its backslash", MEDIA_KIND_VIDEO, u"", u"\\My Documents\\Clips\\"},
        {"other attachment", MEDIA_KIND_OTHER, u"", u"\\My Documents\\"},
        {"unknown", MEDIA_KIND_UNKNOWN, u"", u"\\My Documents\\"},
        {"text: the quick-text file unchanged", MEDIA_KIND_TEXT, u"", u"\\My Documents\\Quick.bin"},
        {"another kind keeps what was passed", MEDIA_KIND_PIM, u"\\Mine", u"\\Mine\\"},
        {"another kind with its backslash", 9, u"\\Mine\\", u"\\Mine\\"},
        {"another kind passed empty", 0, u"", u"\\"},
    };
    // Kinds without a folder of their own work on the passed string: "\Mine" gains a backslash,
    // "\Mine\" stays as it is and an empty string becomes a lone backslash. The "x" passed for
    // pictures must vanish.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MediaFolder(c.kind, c.passed), c.expected);
    }
    EXPECT_FALSE(Config_GetMediaFolder(nullptr, MEDIA_KIND_PICTURE));
}

TEST_F(FormSettings, UiCustomizationNeedsALibraryAndAnIcon)
{
    CString library;
    UINT icon = 7;
    POINT position{};
    EXPECT_FALSE(Config_GetUiCustomization(3, &library, &icon, &position));

    ASSERT_TRUE(Reg_WriteString(kCustomKey, u"ResDll", u"\\Windows\\Custom.dll", FALSE, HKEY_LOCAL_MACHINE));
    // An icon id of 0 counts as no icon, so the library alone is not enough.
    ASSERT_TRUE(Reg_WriteDword(kCustomKey, u"ResID", 0, FALSE, HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(Config_GetUiCustomization(3, &library, &icon, &position));

    ASSERT_TRUE(Reg_WriteDword(kCustomKey, u"ResID", 301, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(Reg_WriteDword(kCustomKey, u"positionX", 4, FALSE, HKEY_LOCAL_MACHINE));
    // The registry holds unsigned values: -2 is stored as 0xFFFFFFFE and has to come back as a
    // signed position.
    ASSERT_TRUE(Reg_WriteDword(kCustomKey, u"positionY", DWORD(-2), FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(Config_GetUiCustomization(3, &library, &icon, &position));
    EXPECT_EQ(S(library), u"\\Windows\\Custom.dll");
    EXPECT_EQ(icon, 301u);
    EXPECT_EQ(position.x, 4);
    EXPECT_EQ(position.y, -2);

    // Another element's key is its own.
    EXPECT_FALSE(Config_GetUiCustomization(4, &library, &icon, &position));
    EXPECT_FALSE(Config_GetUiCustomization(11, &library, &icon, &position));
}

class SendOptionDefaults : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        // Fixes the current time before the test body runs, so that expiry times can be compared
        // exactly.
        Test_DriveClock(kClockStart);
    }
};

TEST_F(SendOptionDefaults, SavedExpiryIsTheTimeLeftWithAbsoluteTimes)
{
    // With absolute times the stored value is the expiry minus the current time: 1767272400 -
    // 1767268800 = 3600. A time 60 seconds past must give 0, not the 4294967236 that unsigned
    // subtraction would wrap to. An expiry of 0 means none and is stored unchanged.
    const struct {
        const char *name;
        DWORD absolute;
        DWORD expiry;
        DWORD stored;
    } cases[] = {
        {"absolute: no expiry", 1, 0, 0},
        {"absolute: an hour ahead", 1, kClockStartSeconds + 3600, 3600},
        {"absolute: now", 1, kClockStartSeconds, 0},
        {"absolute: already past", 1, kClockStartSeconds - 60, 0},
        {"relative: as it is", 0, 86400, 86400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE, c.absolute, FALSE));
        MMS_SEND_OPTIONS options{};
        options.expiry = c.expiry;
        ASSERT_TRUE(Config_SaveSendOptions(&options));
        EXPECT_EQ(Config_GetDword(SETTING_DWORD_EXPIRY_TIME), c.stored);
    }
}

TEST_F(SendOptionDefaults, SaveWritesEveryOption)
{
    MMS_SEND_OPTIONS options{};
    options.deliveryReport = 1;
    options.readReport = 0;
    options.priority = 130;
    options.mmsClass = 129;
    options.senderVisibility = 128;
    ASSERT_TRUE(Config_SaveSendOptions(&options));
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_NEED_DELIVERY_REPORT), 1u);
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_NEED_READ_REPORT), 0u);
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_PRIORITY), 130u);
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_MESSAGE_CLASS), 129u);
    // The visibility is stored as a flag of the opposite sense: 128 sets send-anonymously to 1,
    // and 129, saved below, sets it to 0.
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_SEND_ANONYMOUSLY), 1u);

    // Saving again with both fields flipped shows that a save overwrites earlier values in either
    // direction.
    options.senderVisibility = 129;
    options.readReport = 1;
    ASSERT_TRUE(Config_SaveSendOptions(&options));
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_SEND_ANONYMOUSLY), 0u);
    EXPECT_EQ(Config_GetDword(SETTING_DWORD_NEED_READ_REPORT), 1u);

    EXPECT_FALSE(Config_SaveSendOptions(nullptr));
}

TEST_F(SendOptionDefaults, FactoryOptionsWithTheirExpiryFromNow)
{
    // Factory settings 25-30: priority, expiry, class, delivery, read, anonymous.
    ASSERT_TRUE(Config_SetDword(25, 128, FALSE));
    ASSERT_TRUE(Config_SetDword(27, 130, FALSE));
    ASSERT_TRUE(Config_SetDword(28, 1, FALSE));
    ASSERT_TRUE(Config_SetDword(29, 1, FALSE));
    // Loading does the reverse of saving: with absolute times the factory's 600 becomes 1767268800
    // + 600, while 0 stays 0 instead of turning into the current time. A nonzero anonymous value,
    // such as 5, gives visibility 128, and zero gives 129.
    const struct {
        const char *name;
        DWORD absolute;
        DWORD factoryExpiry;
        DWORD anonymous;
        DWORD expiry;
        BYTE visibility;
    } cases[] = {
        {"absolute: from now", 1, 600, 0, kClockStartSeconds + 600, 129},
        {"absolute: no expiry", 1, 0, 1, 0, 128},
        {"relative: as it is", 0, 600, 5, 600, 128},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE, c.absolute, FALSE));
        ASSERT_TRUE(Config_SetDword(26, c.factoryExpiry, FALSE));
        ASSERT_TRUE(Config_SetDword(30, c.anonymous, FALSE));
        MMS_SEND_OPTIONS options{};
        // A marker in a field that loading must leave alone; it is expected to be 77 afterwards.
        options.optionValue1 = 77;
        ASSERT_TRUE(Config_LoadFactorySendOptions(&options));
        EXPECT_EQ(options.expiry, c.expiry);
        EXPECT_EQ(options.senderVisibility, c.visibility);
        EXPECT_EQ(options.priority, 128);
        EXPECT_EQ(options.mmsClass, 130);
        EXPECT_EQ(options.deliveryReport, 1u);
        EXPECT_EQ(options.readReport, 1u);
        EXPECT_EQ(options.optionValue1, 77u);
    }
    // The clock moves on: an absolute factory expiry moves with it.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE, 1, FALSE));
    // The clock advances in milliseconds, so this is 10 seconds. The factory expiry is still the
    // 600 of the loop's last case, giving 1767268800 + 10 + 600 = 1767269410.
    Test_AdvanceClock(10000);
    MMS_SEND_OPTIONS options{};
    ASSERT_TRUE(Config_LoadFactorySendOptions(&options));
    EXPECT_EQ(options.expiry, kClockStartSeconds + 10 + 600);
    EXPECT_FALSE(Config_LoadFactorySendOptions(nullptr));
}

TEST_F(FormSettings, ContentClassLimitsAreSettingsFrom125)
{
    // Class n is read from setting 124 + n, so class 2 is setting 126. These first values are the
    // defaults of 30, 100 and 300 KB, as nothing has been written yet.
    EXPECT_EQ(Config_GetContentClassLimit(1), 30720u);
    EXPECT_EQ(Config_GetContentClassLimit(2), 102400u);
    EXPECT_EQ(Config_GetContentClassLimit(3), 307200u);
    ASSERT_TRUE(Config_SetDword(126, 51200, FALSE));
    EXPECT_EQ(Config_GetContentClassLimit(2), 51200u);
}

TEST_F(FormSettings, VideoSecondsFromTheSizeBudgetAndTheProfilesRate)
{
    const DWORD maxSend = Config_GetMaxSendSize();
    ASSERT_GT(maxSend, 0u);
    // No rate in the camera's profile: no time limit.
    EXPECT_EQ(Camera_GetMaxVideoSeconds(), 0u);

    const DWORD rate = 1000;
    ASSERT_TRUE(Reg_WriteDword(kVideoProfileKey, u"VideoAudioFileSizePerSecond", rate, FALSE, HKEY_LOCAL_MACHINE));
    // The expected time is the send limit times the ratio, divided by 100 and by the bytes per
    // second, rounded down. With a limit of 307200 and 95 percent that would be 307200 * 95 /
    // 100000 = 291 seconds. The product is taken in 64 bits because 32 would overflow for limits
    // above some 45 million bytes.
    const struct {
        const char *name;
        DWORD ratio;
        DWORD expected;
    } cases[] = {
        {"unset: 95 percent", DWORD(-1), DWORD(uint64_t(maxSend) * 95 / (rate * 100))},
        {"50 halves the budget", 50, maxSend / 2 / rate},
        {"200 is held at 95 percent", 200, DWORD(uint64_t(maxSend) * 95 / (rate * 100))},
        {"95 as it is", 95, DWORD(uint64_t(maxSend) * 95 / (rate * 100))},
        {"0 leaves no time", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(13, c.ratio, FALSE));
        EXPECT_EQ(Camera_GetMaxVideoSeconds(), c.expected);
    }

    // The profile named by OptionNum (148) holds the rate.
    ASSERT_TRUE(Config_SetDword(13, 50, FALSE));
    // Only profile 1 was given a rate, so selecting profile 2 leaves no limit to compute. The
    // ratio had to be put back to 50 first: the loop left it at 0, which yields 0 seconds by
    // itself and would hide the effect of the profile.
    ASSERT_TRUE(Config_SetDword(148, 2, FALSE));
    EXPECT_EQ(Camera_GetMaxVideoSeconds(), 0u);
}

TEST_F(FormSettings, CameraSensorBySettings212And213)
{
    // All four combinations of the two settings: the sensor is reported missing only when setting
    // 212 is 1 and setting 213 is 0. With 212 at 0 the sensor type makes no difference.
    const struct {
        DWORD needJudge;
        DWORD sensorType;
        BOOL expected;
    } cases[] = {
        {0, 0, TRUE}, {1, 0, FALSE}, {1, 2, TRUE}, {0, 2, TRUE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.needJudge << "/" << c.sensorType);
        ASSERT_TRUE(Config_SetDword(212, c.needJudge, FALSE));
        ASSERT_TRUE(Config_SetDword(213, c.sensorType, FALSE));
        EXPECT_EQ(Camera_HasSensor(), c.expected);
    }
}

TEST_F(FormSettings, IpcMarkerReadsAndGoes)
{
    EXPECT_EQ(Config_ReadIpcMarker(), CONFIG_NO_IPC_MARKER);
    Config_SetIpcMarker();
    EXPECT_EQ(Config_ReadIpcMarker(), 4096u);
    EXPECT_TRUE(Config_DeleteIpcMarker());
    EXPECT_EQ(Config_ReadIpcMarker(), CONFIG_NO_IPC_MARKER);
    // Deleting succeeds even when the marker is already gone, so a caller need not read it first.
    EXPECT_TRUE(Config_DeleteIpcMarker());
}

}  // namespace form_settings_tests
