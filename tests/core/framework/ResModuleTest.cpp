// The resource module: lazy loads, ownership, the voice-mail caption, the
// library per screen size, the date and time texts and the help test.
#include <filesystem>
#include <fstream>

#include "TestImage.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

namespace {

constexpr UINT kAppName = 40269;
constexpr UINT kVoiceMailCaption = 40253;
constexpr int kVoiceMailTypeSetting = 167;
// The message class IPM.VoiceMail appears here as two nested keys, IPM and then VoiceMail.
constexpr WCHAR kVoiceMailTypeKey[] = u"Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail";

class ResModule : public DeviceTest {
protected:
    // Library names depend on the screen size, so each test starts from the same 240x320 screen.
    void SetUp() override
    {
        unsetenv("TESSALY_MODULE_PATH");
        Auto_SetScreen(240, 320, 96);
    }
    void TearDown() override { Auto_SetScreen(240, 320, 96); }

    static CString Text(CResModule &res, UINT id)
    {
        // A fresh string for each load, so text from an earlier call cannot pass for a result.
        CString text;
        res.LoadString(&text, id);
        return text;
    }

    // Width of the test bitmap of a resource library: the double-size
    // library's is twice as wide.
    static LONG BitmapWidth(HMODULE module)
    {
        // A result of 0 means that no bitmap could be read, which keeps a failed load apart from a
        // real width.
        HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(IDB_TEST));
        BITMAP info{};
        if (!bitmap || !GetObjectW(bitmap, sizeof info, &info))
            return 0;
        DeleteObject(bitmap);
        return info.bmWidth;
    }

    // Resolves the library anew on each call and frees it before returning, so the result reflects
    // the screen size set at that moment. The width has to be read while the module is still
    // loaded.
    static LONG LibraryWidth(LPCWSTR path)
    {
        HMODULE module = Res_LoadResolutionLibrary(path);
        LONG width = BitmapWidth(module);
        if (module)
            FreeLibrary(module);
        return width;
    }

    // A host copy of one of the build's images as a device file.
    void CopyImage(const char *image, const std::string &devicePath)
    {
        std::ifstream in(std::string(TESSALY_LIB_DIR) + "/" + image, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // A fatal assertion returns from this helper only, not from the test, and it needs the
        // void return type. After a failure the caller goes on and its width checks fail too.
        ASSERT_FALSE(bytes.empty()) << image;
        device.WriteFile(devicePath, bytes);
    }
};

TEST_F(ResModule, LoadsOnTheFirstStringAndFreesWhatItOwns)
{
    CResModule res;
    EXPECT_TRUE(res.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll"));
    // SetFiles only records the names. The first string request loads the string module, and the
    // resource module stays null because no resource was asked for.
    EXPECT_EQ(res.stringModule, nullptr);
    EXPECT_FALSE(Text(res, kAppName).IsEmpty());
    ASSERT_NE(res.stringModule, nullptr);
    EXPECT_TRUE(res.ownsStringModule);
    EXPECT_EQ(res.resourceModule, nullptr);

    // Extra modules go with the object's modules.
    auto *extra = new RES_EXTRA_MODULE{7, LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE)};
    ASSERT_NE(extra->module, nullptr);
    // Copied out first, because the record belongs to the list after the insertion and must not be
    // read once Unload has emptied it.
    HMODULE extraModule = extra->module;
    res.extraModules.InsertAfter(nullptr, extra);
    EXPECT_TRUE(res.Unload());
    EXPECT_EQ(res.extraModules.m_nCount, 0);
    EXPECT_EQ(res.stringModule, nullptr);
    EXPECT_TRUE(res.stringFile.IsEmpty());
    // FreeLibrary fails only when no reference is left, so a FALSE here shows that Unload released
    // the module.
    EXPECT_FALSE(FreeLibrary(extraModule)) << "the extra module was already freed";
}

TEST_F(ResModule, AnAttachedModuleIsNotOwned)
{
    HMODULE strings = LoadLibraryExW(u"Corvane.dll.0409.mui", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(strings, nullptr);
    {
        // The inner scope makes the destructor run before the handle is used again, so neither
        // Unload nor destruction may free an attached module.
        CResModule res;
        res.Attach(strings, u"Holmet.dll");
        EXPECT_EQ(res.GetStringModule(), strings);
        EXPECT_FALSE(res.ownsStringModule);
        EXPECT_FALSE(Text(res, kAppName).IsEmpty());
        res.Unload();
        EXPECT_EQ(res.stringModule, nullptr);
    }
    CString text;
    EXPECT_GT(text.LoadString(strings, kAppName), 0) << "the attached module outlives the object";
    // This gives back the test's own reference from LoadLibraryExW. It would fail if the object
    // had already released it.
    EXPECT_TRUE(FreeLibrary(strings));
}

TEST_F(ResModule, TheApplicationNameBecomesTheVoiceMailCaptionWhileTheTypeIsRegistered)
{
    CResModule res;
    res.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    CString appName = Text(res, kAppName);
    CString voiceMail = Text(res, kVoiceMailCaption);
    ASSERT_FALSE(appName.IsEmpty());
    // If the two texts were equal, the comparisons below would pass without showing any switch.
    ASSERT_NE(S(appName), S(voiceMail));

    // Registering the voice-mail message type makes integer 167 non-zero.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, CString(u"IPM.VoiceMail"), TRUE));
    HKEY type = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kVoiceMailTypeKey, 0, nullptr, 0, 0, nullptr, &type, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(type);
    ASSERT_NE(Config_GetDword(kVoiceMailTypeSetting), 0u);
    // The same string id now yields the other text. The object is not reloaded in between, so the
    // registration has to be looked up at each load of the application name.
    EXPECT_EQ(S(Text(res, kAppName)), S(voiceMail));
    // Removing the key brings the old name back on the very next load.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, kVoiceMailTypeKey), ERROR_SUCCESS);
    EXPECT_EQ(S(Text(res, kAppName)), S(appName));
}

TEST_F(ResModule, TheResolutionLibraryFollowsTheScreen)
{
    Auto_SetScreen(240, 320, 96);
    LONG normal = LibraryWidth(u"Holmet.dll");
    // Guards the table below: with a width of 0, normal * 2 would be 0 as well and failed loads
    // would match.
    ASSERT_GT(normal, 0);
    struct Case {
        int width, height;
        LONG expected;
    } cases[] = {
        {480, 640, normal * 2},
        {640, 480, normal * 2},
        {240, 320, normal},  // no 240x320 library: the name as given
        {320, 320, normal},
    };
    // Both orientations of 480x640 find the double-size library. Sizes without a library of their
    // own fall back to the plain name and the normal width.
    for (const Case &c : cases) {
        Auto_SetScreen(c.width, c.height, 96);
        EXPECT_EQ(LibraryWidth(u"Holmet.dll"), c.expected) << c.width << "x" << c.height;
    }

    // The size goes in at the first '.', even in a folder name.
    Auto_SetScreen(480, 640, 96);
    // A name the build has no image of, so the device files are what load.
    CopyImage("holmet.dll.res", "Res.dir/Custom.dll");
    // At 480x640 the first '.' of \Res.dir\Custom.dll is the one in the folder name, so the path
    // becomes \Res_480x640.dir\Custom.dll and the file keeps its name.
    CopyImage("holmet_480x640.dll.res", "Res_480x640.dir/Custom.dll");
    EXPECT_EQ(LibraryWidth(u"\\Res.dir\\Custom.dll"), normal * 2);
    std::filesystem::remove_all(device.Host("Res_480x640.dir"));
    // The screen is still 480x640, but with the sized folder gone the name is used as given.
    EXPECT_EQ(LibraryWidth(u"\\Res.dir\\Custom.dll"), normal);
}

TEST_F(ResModule, IconsComeFromTheResolutionLibrary)
{
    CResModule res;
    res.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    // The resource module loads on this first request. The returned icon belongs to the caller,
    // hence the DestroyIcon below.
    HICON icon = res.LoadIcon(IDI_TEST);
    EXPECT_NE(icon, nullptr);
    EXPECT_NE(res.resourceModule, nullptr);
    if (icon)
        DestroyIcon(icon);
    EXPECT_NE(res.LoadMenu(IDM_TEST), nullptr);
}

TEST_F(ResModule, DateAndTimeTextsFallBackWhenTheLocaleFails)
{
    WCHAR buffer[20];
    // The failure switch stays on until it is cleared further down. The checks in between are
    // non-fatal, so that the clearing line is always reached.
    Test_SetLocaleFormatFailure(true);
    struct TimeCase {
        int hour, minute;
        const char16_t *expected;
    } times[] = {
        {12, 0, u"12:00 PM"}, {0, 0, u"0:00 AM"}, {0, 5, u"0:05 AM"}, {13, 7, u"1:07 PM"}, {11, 59, u"11:59 AM"},
    };
    // In the fallback, hour 0 stays "0" with AM, 12 is PM, and 13:07 becomes 1:07 PM. Minutes have
    // two digits, and the 30 seconds passed in do not appear. The result is the length without the
    // terminator, 8 for "12:00 PM".
    for (const TimeCase &c : times) {
        EXPECT_EQ(Time_FormatTime(buffer, c.hour, c.minute, 30), int(std::char_traits<char16_t>::length(c.expected)));
        EXPECT_EQ(std::u16string(buffer), c.expected) << c.hour;
    }
    // The arguments are year, month, day, while the text is month/day/year with a two-digit year:
    // "12/4/26", 7 characters.
    EXPECT_EQ(Time_FormatDate(buffer, 2026, 12, 4), 7);
    EXPECT_EQ(std::u16string(buffer), u"12/4/26");
    CResModule res;
    CString text;
    EXPECT_EQ(res.FormatTime(&text, 12, 0, 0), 8);
    EXPECT_EQ(S(text), u"12:00 PM");
    Test_SetLocaleFormatFailure(false);

    // The locale's own texts otherwise.
    EXPECT_GT(Time_FormatDate(buffer, 2026, 12, 4), 0);
    // The buffer still holds the Time_FormatDate text for the same date, and the member has to
    // produce exactly that.
    int length = res.FormatDate(&text, 2026, 12, 4);
    EXPECT_EQ(length, text.GetLength());
    EXPECT_EQ(S(text), std::u16string(buffer));
    EXPECT_EQ(Time_FormatTime(nullptr, 1, 2, 3), 0);
}

TEST_F(ResModule, FormatFromStringsGivesItsThreeResults)
{
    HMODULE own = nullptr;  // the test program's image
    CString out(u"unchanged");
    EXPECT_TRUE(Res_FormatFromStrings(own, IDS_TEST_FORMAT, IDS_TEST_ARGUMENT, &out));
    EXPECT_EQ(S(out), u"Corvane.dll.0407.mui");
    // FALSE does not mean that the output is untouched. When only the argument is missing, a
    // different text is written; when the format itself is missing, as in the last call, the
    // output keeps its old value.
    EXPECT_FALSE(Res_FormatFromStrings(own, IDS_TEST_FORMAT, IDS_TEST_MISSING, &out));
    EXPECT_EQ(S(out), u"Corvane.dll.0409.mui");
    out = u"unchanged";
    EXPECT_FALSE(Res_FormatFromStrings(own, IDS_TEST_MISSING, IDS_TEST_ARGUMENT, &out));
    EXPECT_EQ(S(out), u"unchanged");
}

TEST_F(ResModule, HelpFileExistsLooksInWindows)
{
    device.WriteFile("Windows/Tessaly.htm", "<html></html>");
    // A reference needs the "file:" prefix, a name, and a '#' after it. The name is matched
    // without regard to case, and an empty name counts as not found.
    struct Case {
        const char16_t *reference;
        BOOL expected;
    } cases[] = {
        {u"file:Tessaly.htm#main", TRUE},
        {u"file:tessaly.htm#other", TRUE},
        {u"file:#main", FALSE},
        {u"file:Missing.htm#main", FALSE},
        {u"Tessaly.htm#main", FALSE},
        {u"file:Tessaly.htm", FALSE},
    };
    // The failure message narrows the first five characters of the reference, so each entry must
    // be at least that long.
    for (const Case &c : cases)
        EXPECT_EQ(Help_FileExists(CString(c.reference)), c.expected) << std::string(c.reference, c.reference + 5);
}

}  // namespace
