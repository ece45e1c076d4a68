/*
 * Tests how the setting accessors behave at their edges: refused ids, missing keys, values of the
 * wrong size, and folders that do not exist yet. Most tests put values into the registry directly,
 * call an accessor, and compare both the result and what the call left behind in the registry or
 * file system. The Get calls may create keys and folders, whereas the Peek calls must not, so
 * existence is checked before and after. Output strings are often filled with "stale" first, to
 * show that a call really empties them.
 */
#include <gtest/gtest.h>

#include <string>

#include "SettingsTestUtil.h"
#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"
#include "support/TestDevice.h"

namespace {

class SettingsTest : public DeviceTest {};

constexpr WCHAR kMm1[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
constexpr WCHAR kFolder[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\Folder";
constexpr WCHAR kVoiceMailType[] = u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail";

TEST_F(SettingsTest, IdsOutsideTheTablesAreRefused)
{
    // Gives the UI key a nonzero value, so that the zeros below are not just the result of an
    // empty registry.
    SetDword(HKEY_LOCAL_MACHINE, kUiKey, u"Anything", 5);
    // The integer ids run from 0 to 213, so 214 is the first one past the end.
    EXPECT_EQ(Config_GetDword(214), 0u);
    EXPECT_EQ(Config_GetDword(-1), 0u);
    EXPECT_FALSE(Config_SetDword(214, 1, FALSE));
    EXPECT_FALSE(Config_SetDword(-1, 1, FALSE));
    EXPECT_FALSE(Config_SetString(55, u"x", FALSE));

    // The out string is emptied even when the id is refused.
    CString out(u"stale");
    EXPECT_EQ(Config_GetString(55, &out, 260), &out);
    EXPECT_TRUE(out.IsEmpty());
    out = u"stale";
    EXPECT_TRUE(Config_GetString(-1, &out, 260)->IsEmpty());
    out = u"stale";
    EXPECT_EQ(Config_GetFolder(19, &out), &out);
    EXPECT_TRUE(out.IsEmpty());
    out = u"stale";
    EXPECT_TRUE(Config_GetFolder(-1, &out)->IsEmpty());
}

TEST_F(SettingsTest, ReadsCreateMissingKeysPlatformKeysToo)
{
    // Checked first, because only then does finding the key afterwards prove that the read made
    // it.
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kMm1));
    EXPECT_EQ(Config_GetDword(39), 4u);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kMm1));

    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, u"\\ControlPanel\\Home"));
    CString out;
    EXPECT_TRUE(Config_GetString(35, &out, 260)->IsEmpty());
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, u"\\ControlPanel\\Home"));

    // Peeking gives the same values and leaves the registry as it was.
    ASSERT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"\\Drivers\\BuiltIn\\Camera"));
    // An equal counter after the peeks shows that they changed nothing anywhere in the registry,
    // not just in the key checked below.
    ULONGLONG before = Reg_GetChangeCounter();
    EXPECT_EQ(Config_PeekDword(213), 1u);
    EXPECT_TRUE(Config_PeekString(30, &out, 260)->IsEmpty());
    EXPECT_EQ(Reg_GetChangeCounter(), before);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, u"\\Drivers\\BuiltIn\\Camera"));
}

TEST_F(SettingsTest, DwordReadsTheFirstFourBytesOfAnyType)
{
    const BYTE two[] = {0x34, 0x12};
    const char16_t text[] = u"long text";
    // Two bytes are fewer than a DWORD holds: 34 12 is read low byte first and the rest counts as
    // zero, giving 0x1234. The text takes 20 bytes with its terminator, and such a longer value is
    // not cut to four bytes but gives way to the default.
    SetRaw(HKEY_LOCAL_MACHINE, kUiKey, u"MaxSlides", REG_BINARY, two, sizeof(two));
    SetRaw(HKEY_LOCAL_MACHINE, kUiKey, u"MaxSubject", REG_SZ, text, sizeof(text));
    EXPECT_EQ(Config_GetDword(82), 0x1234u);
    EXPECT_EQ(Config_GetDword(139), 40u);  // too long: the built-in default
}

TEST_F(SettingsTest, StringFitsOnlyWithItsTerminator)
{
    // The limit counts the terminator. With a limit of 8, seven characters fit and eight do not,
    // and a text that does not fit is dropped whole rather than cut short.
    struct Case {
        std::u16string stored;
        bool terminated;
        int maxChars;
        std::u16string read;
    } cases[] = {
        {u"1234567", true, 8, u"1234567"},
        {u"12345678", true, 8, u""},
        // Another process may leave the terminator out; the text still has to
        // leave room for one.
        {u"1234567", false, 8, u"1234567"},
        {u"12345678", false, 8, u""},
        {u"12\0" u"45", true, 8, u"12"},
        {u"abc", true, 0, u""},
    };
    for (const Case &c : cases) {
        // The size is in bytes: "1234567" takes 16 with its terminator and 14 without. The extra
        // character may be read because c_str() ends in one.
        DWORD bytes = DWORD((c.stored.size() + (c.terminated ? 1 : 0)) * sizeof(char16_t));
        SetRaw(HKEY_LOCAL_MACHINE, kUiKey, u"Domain", REG_SZ, c.stored.c_str(), bytes);
        CString out(u"stale");
        EXPECT_EQ(S(*Config_GetString(20, &out, c.maxChars)), c.read) << c.stored.size() << " " << c.maxChars;
    }
    CString out;
    EXPECT_EQ(S(*Reg_ReadString(kUiKey, u"Missing", &out, 260, HKEY_LOCAL_MACHINE)), u"");
    // The function hands back the output pointer it was given, so null comes back even though
    // Domain is stored at this point.
    EXPECT_EQ(Reg_ReadString(kUiKey, u"Domain", nullptr, 260, HKEY_LOCAL_MACHINE), nullptr);
}

TEST_F(SettingsTest, WritesStoreDwordsAndTerminatedStrings)
{
    ASSERT_TRUE(Config_SetDword(60, 1234, TRUE));
    EXPECT_EQ(Config_GetDword(60), 1234u);

    ASSERT_TRUE(Config_SetString(25, u"Profile 7", TRUE));
    // The registry is opened directly here because the accessor's result would not show the stored
    // type or size.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMm1, 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"DefaultSetting", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, REG_SZ);
    // The size includes the terminator: nine characters and one more make 20 bytes.
    EXPECT_EQ(size, DWORD(sizeof(u"Profile 7")));
}

TEST_F(SettingsTest, FolderRowsAreCreatedAndEndWithABackslash)
{
    CString out;
    // The folder must be absent at first, or its presence after the call would prove nothing.
    ASSERT_FALSE(PathExists(u"\\My Documents\\UAContents"));
    EXPECT_EQ(S(*Config_GetFolder(6, &out)), u"\\My Documents\\UAContents\\");
    EXPECT_TRUE(PathExists(u"\\My Documents\\UAContents"));

    SetText(HKEY_LOCAL_MACHINE, kFolder, u"UAContentsPath", u"\\Data\\Mine");
    EXPECT_EQ(S(*Config_GetFolder(6, &out)), u"\\Data\\Mine\\");
    EXPECT_TRUE(PathExists(u"\\Data\\Mine"));

    // Peeking gives the path without making it.
    SetText(HKEY_LOCAL_MACHINE, kFolder, u"TemplatePath", u"\\Data\\Templates");
    EXPECT_EQ(S(*Config_PeekFolder(10, &out)), u"\\Data\\Templates\\");
    EXPECT_FALSE(PathExists(u"\\Data\\Templates"));
}

TEST_F(SettingsTest, FileRowsAreReturnedAsReadAndMakeNothing)
{
    CString out;
    EXPECT_EQ(S(*Config_GetFolder(8, &out)), u"\\My Documents\\UAContents\\Blacklist.txt");
    EXPECT_FALSE(PathExists(u"\\My Documents\\UAContents"));
    EXPECT_FALSE(PathExists(u"\\My Documents\\UAContents\\Blacklist.txt"));

    SetText(HKEY_LOCAL_MACHINE, kFolder, u"RecordPath", u"\\Records");
    // Row 9 counts as a file row even when its text looks like a folder: no backslash is added and
    // no directory is made.
    EXPECT_EQ(S(*Config_GetFolder(9, &out)), u"\\Records");
    EXPECT_FALSE(PathExists(u"\\Records"));
}

TEST_F(SettingsTest, VoiceMailTypeIsWorkedOutFromItsClassName)
{
    // The first four characters of the class name are dropped and the rest is looked for as a
    // subkey of MsgTypes\IPM. "IPM.VoiceMail" leaves "VoiceMail", which is found only if the type
    // key was made, and "IPM." leaves nothing to look for, which gives 0.
    struct Case {
        LPCWSTR className;  // null: no value
        bool typeKey;
        DWORD registered;
    } cases[] = {
        {nullptr, true, 0},
        {u"", true, 0},
        {u"IPM.", true, 0},
        {u"IPM.VoiceMail", false, 0},
        {u"IPM.VoiceMail", true, 1},
        {u"XYZ.VoiceMail", true, 1},   // the first four characters go, whatever they are
        {u"IPM.voicemail", true, 0},   // subkey names are matched in their own letter case
        {u"IPM.Voice", true, 0},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh start. The type key made for the third case would otherwise
        // still be there in the fourth, which expects 0 because the key is missing.
        RegDeleteKeyW(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\Inbox\\MsgTypes");
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUiKey);
        if (c.className)
            SetText(HKEY_LOCAL_MACHINE, kUiKey, u"VoiceMailClassName", c.className);
        if (c.typeKey)
            SetText(HKEY_CURRENT_USER, kVoiceMailType, u"Name", u"Voice Mail");
        EXPECT_EQ(Config_GetDword(167), c.registered) << (c.className ? S(c.className).size() : 0);
    }

    // The name is read under the type's key, whatever the row's own key.
    CString out;
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"VoiceMailClassName", u"IPM.Visual");
    SetText(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\Visual", u"Name", u"Visual VM");
    EXPECT_EQ(S(*Config_GetString(39, &out, 260)), u"Visual VM");
    // "Visual VM" needs ten characters with its terminator, so a limit of 5 gives an empty text.
    EXPECT_EQ(S(*Config_GetString(39, &out, 5)), u"");

    // Reading the name of a type that is not registered leaves it unregistered.
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"VoiceMailClassName", u"IPM.Unregistered");
    // The name has to be read before the integer: if that read created the type's key, setting 167
    // would find it and answer 1.
    EXPECT_EQ(S(*Config_GetString(39, &out, 260)), u"");
    EXPECT_EQ(Config_GetDword(167), 0u);
}

TEST_F(SettingsTest, SubKeyExistsCreatesNothing)
{
    // Creates both \A and \A\B. The probes then vary one thing at a time: the leading backslash
    // may be left out, but the letter case and the root must match, and a trailing backslash or an
    // empty path is refused.
    SetDword(HKEY_CURRENT_USER, u"\\A\\B", u"V", 1);
    EXPECT_TRUE(Reg_SubKeyExists(u"\\A\\B", HKEY_CURRENT_USER));
    EXPECT_TRUE(Reg_SubKeyExists(u"A\\B", HKEY_CURRENT_USER));
    EXPECT_FALSE(Reg_SubKeyExists(u"\\A\\b", HKEY_CURRENT_USER));
    EXPECT_FALSE(Reg_SubKeyExists(u"\\A\\B", HKEY_LOCAL_MACHINE));
    EXPECT_FALSE(Reg_SubKeyExists(u"\\A\\", HKEY_CURRENT_USER));
    EXPECT_FALSE(Reg_SubKeyExists(u"AB", HKEY_CURRENT_USER));
    EXPECT_FALSE(Reg_SubKeyExists(u"", HKEY_CURRENT_USER));
    EXPECT_FALSE(Reg_SubKeyExists(u"\\X\\Y\\Z", HKEY_CURRENT_USER));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, u"\\X"));
}

TEST_F(SettingsTest, NumberedListsReadStemAndNumber)
{
    DWORD values[3] = {1, 2, 3};
    EXPECT_TRUE(Config_GetNumberedDwords(values, 3, 6));
    EXPECT_EQ(std::vector<DWORD>(values, values + 3), (std::vector<DWORD>{60, 60, 60}));

    // The numbers in the value names start at 1, so Interval2 fills the second element while its
    // neighbours keep the default of 60.
    SetDword(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI\\TryLimit", u"Interval2", 30);
    SetDword(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI\\SizeLimit", u"Wap2RecvLimit1", 99);
    EXPECT_TRUE(Config_GetNumberedDwords(values, 3, 6));
    EXPECT_EQ(std::vector<DWORD>(values, values + 3), (std::vector<DWORD>{60, 30, 60}));
    // The second receive limit comes from the seed: 50 KB.
    EXPECT_TRUE(Config_GetNumberedDwords(values, 2, 3));
    // Only two elements were asked for, so the third still holds the 60 from the call before. 50
    // KB is 50 * 1024 = 51200.
    EXPECT_EQ(std::vector<DWORD>(values, values + 3), (std::vector<DWORD>{99, 51200, 60}));

    // List ids run from 0 to 6. A refused call must leave the caller's array alone, which the two
    // odd starting values make visible.
    DWORD untouched[2] = {7, 8};
    EXPECT_FALSE(Config_GetNumberedDwords(untouched, 2, 7));
    EXPECT_FALSE(Config_GetNumberedDwords(untouched, 2, -1));
    EXPECT_FALSE(Config_GetNumberedDwords(untouched, 0, 6));
    EXPECT_FALSE(Config_GetNumberedDwords(nullptr, 2, 6));
    EXPECT_EQ(untouched[0], 7u);
    EXPECT_EQ(untouched[1], 8u);
}

TEST_F(SettingsTest, SettingBitsByGroup)
{
    SetDword(HKEY_LOCAL_MACHINE, kUiKey, u"HideDlgControl", 0x11);
    SetDword(HKEY_LOCAL_MACHINE, kUiKey, u"CaptureEnable", 0x22);
    SetDword(HKEY_LOCAL_MACHINE, kUiKey, u"CreateMessageFolder", 0x06);
    // The result is the stored value masked, not a plain yes or no: 0x22 with mask 0x0F gives
    // 0x02, and 0x06 with mask 0x01 gives 0.
    EXPECT_EQ(Config_TestSettingBits(1, 0xFF), 0x11u);
    EXPECT_EQ(Config_TestSettingBits(1, 0x10), 0x10u);
    EXPECT_EQ(Config_TestSettingBits(2, 0x0F), 0x02u);
    EXPECT_EQ(Config_TestSettingBits(3, 0x04), 0x04u);
    EXPECT_EQ(Config_TestSettingBits(3, 0x01), 0u);
    // Groups other than 1 to 3 give 0 even with every mask bit set.
    for (int group : {0, 4, -1})
        EXPECT_EQ(Config_TestSettingBits(group, 0xFFFFFFFFu), 0u) << group;
}

TEST_F(SettingsTest, MediaFiltersAndFdnNumbers)
{
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"ImageFilter", u".jpg;");
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"AudioFilter", u".amr;");
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"VideoFilter", u".3gp;");
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"MediaPlayerSupportFilter", u".mp3;");
    SetText(HKEY_LOCAL_MACHINE, kUiKey, u"PIMFilter", u"");
    CString out(u"stale");
    // The texts are joined in a fixed order, media player, video, audio, image, and nothing is put
    // between them, so each filter has to bring its own semicolon. The empty PIM filter adds
    // nothing.
    EXPECT_EQ(S(*Config_GetAllMediaFilters(&out)), u".mp3;.3gp;.amr;.jpg;");

    SetText(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\FdnTest", u"FdnNum2", u"+4412345");
    EXPECT_EQ(S(*Config_GetFdnTestNumber(2, &out)), u"+4412345");
    EXPECT_EQ(S(*Config_GetFdnTestNumber(1, &out)), u"");
    out = u"stale";
    // Number 0 gives an empty text and also clears what the string held before.
    EXPECT_EQ(S(*Config_GetFdnTestNumber(0, &out)), u"");
}

}  // namespace
