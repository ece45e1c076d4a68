/*
 * Checks how registry keys are named, opened, deleted, listed and measured, through handles that
 * one process holds. Tests build their own small trees under a root and read them back with the
 * RegKey helpers, and call the registry functions directly where buffer sizes or handle ownership
 * matter. RegistryKeys is a plain alias of DeviceTest, so no state is added here. The last test
 * differs in creating nothing: it looks at the keys a new device already has.
 */
#include <algorithm>
#include <cstring>

#include "platform/registry.h"
#include "platform/shell.h"
#include "RegKey.h"
#include "support/TestDevice.h"

using RegistryKeys = DeviceTest;

TEST_F(RegistryKeys, NamesMatchInAnyCaseAndPathForm)
{
    RegKey made;
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Vendor\\Tessaly\\Settings", &made, &disposition));
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    ASSERT_EQ(ERROR_SUCCESS, SetDword(made, u"Count", 7));

    // These vary letter case and add leading, trailing and doubled backslashes; each one must
    // reach the key created above.
    const char16_t *spellings[] = {
        u"VENDOR\\tessaly\\SETTINGS", u"\\Vendor\\Tessaly\\Settings", u"Vendor\\Tessaly\\Settings\\",
        u"\\vendor\\TESSALY\\settings\\", u"Vendor\\\\Tessaly\\Settings",
    };
    for (const char16_t *path : spellings) {
        // Narrowing each character to a char is enough because the paths are plain ASCII; the
        // trace tells which spelling failed.
        SCOPED_TRACE(std::string(path, path + std::char_traits<char16_t>::length(path)));
        RegKey key;
        ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, path, &key));
        // Value names ignore case too: the value was stored as Count.
        ReadValue v = QueryValue(key, u"cOUNT");
        ASSERT_EQ(ERROR_SUCCESS, v.error);
        DWORD count = 0;
        std::memcpy(&count, v.data.data(), sizeof(count));
        EXPECT_EQ(7u, count);
    }

    // Creating under another letter case opens the key and keeps its first spelling.
    RegKey again;
    // This path stops one level above the first one, so the handle is for Tessaly, and its only
    // subkey is Settings.
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"VENDOR\\TESSALY", &again, &disposition));
    EXPECT_EQ(REG_OPENED_EXISTING_KEY, disposition);
    RegKey vendor;
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"vendor", &vendor));
    EXPECT_EQ(std::vector<std::u16string>{u"Tessaly"}, SubkeyNames(vendor));
    EXPECT_EQ(std::vector<std::u16string>{u"Settings"}, SubkeyNames(again));
    EXPECT_EQ(std::vector<std::u16string>{u"Count"}, ValueNames(made));
}

TEST_F(RegistryKeys, RootsAreSeparate)
{
    RegKey user;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"Shared", &user));
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS}) {
        RegKey key;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(root, u"Shared", &key));
    }
}

TEST_F(RegistryKeys, OpenAndHandleRules)
{
    RegKey missing;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(HKEY_LOCAL_MACHINE, u"Nowhere\\Deeper", &missing));
    // A failed open leaves the handle null, so the RegKey destructor has nothing to close.
    EXPECT_EQ(nullptr, missing.get());

    RegKey key;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"A", &key));
    // A null or empty subkey opens the same key as a handle of its own.
    for (LPCWSTR self : {static_cast<LPCWSTR>(nullptr), u"", u"\\"}) {
        // A bare HKEY is used because the loop closes it by hand and then uses it again; a RegKey
        // would close it once more at scope end.
        HKEY same = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(key, self, 0, KEY_READ, &same));
        EXPECT_NE(key.get(), same);
        EXPECT_EQ(ERROR_SUCCESS, SetDword(same, u"Through", 1));
        EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(same));
        // Once closed, the handle is refused both by a second close and by a write, while the
        // first handle to the same key goes on working.
        EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(same));
        EXPECT_EQ(ERROR_INVALID_HANDLE, SetDword(same, u"After", 1));
    }
    // The value was written through the other handles, so finding it here shows that they all led
    // to this key.
    EXPECT_EQ(ERROR_SUCCESS, QueryValue(key, u"Through").error);

    // The roots are never closed.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(HKEY_LOCAL_MACHINE));
    // Closing a root answers success but has no effect, so the root can still be used to open
    // keys.
    RegKey stillThere;
    EXPECT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"A", &stillThere));

    // None of these was handed out by the registry: null, a number that is not accepted as a root,
    // and the address of a local object. Each call must answer with an error and not follow the
    // pointer.
    const HKEY bad[] = {nullptr, reinterpret_cast<HKEY>(uintptr_t(0x80000004u)), reinterpret_cast<HKEY>(&key)};
    for (HKEY h : bad) {
        RegKey k;
        DWORD size = 0;
        EXPECT_EQ(ERROR_INVALID_HANDLE, OpenKey(h, u"A", &k));
        EXPECT_EQ(ERROR_INVALID_HANDLE, CreateKey(h, u"A", &k));
        EXPECT_EQ(ERROR_INVALID_HANDLE, RegQueryValueExW(h, u"x", nullptr, nullptr, nullptr, &size));
        EXPECT_EQ(ERROR_INVALID_HANDLE, RegDeleteKeyW(h, u"A"));
        EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(h));
    }

    RegKey tooLong;
    // Key names may have at most 255 characters, so 256 is the shortest length that is refused.
    std::u16string longName(256, u'k');
    EXPECT_EQ(ERROR_INVALID_PARAMETER, CreateKey(HKEY_LOCAL_MACHINE, longName.c_str(), &tooLong));
}

TEST_F(RegistryKeys, DeleteRemovesTheSubtreeAndOrphansHandlesBelow)
{
    RegKey leaf, sibling;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Top\\Mid\\Leaf", &leaf));
    // This name begins with the deleted key's name but is not below it. A delete that matched
    // paths by bare text prefix would take it away as well.
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"TopSibling", &sibling));
    ASSERT_EQ(ERROR_SUCCESS, SetDword(leaf, u"V", 1));

    // The key still has subkeys and is named in another letter case. Unlike desktop Windows, where
    // RegDeleteKeyW refuses a key with subkeys, the call here removes the whole subtree.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"top"));

    for (LPCWSTR gone : {u"Top", u"Top\\Mid", u"Top\\Mid\\Leaf"}) {
        RegKey k;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(HKEY_LOCAL_MACHINE, gone, &k));
    }
    RegKey kept;
    EXPECT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"TopSibling", &kept));

    // Every use of the orphaned handle answers that its key is gone, even
    // once a key of the same path exists again.
    RegKey reborn;
    // With the path in place again, a handle that was looked up by path would silently move to the
    // new key. The calls below show that it stays tied to the deleted one.
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Top\\Mid\\Leaf", &reborn));
    DWORD size = 0;
    WCHAR name[16];
    DWORD nameSize = 16;
    RegKey child;
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryValueExW(leaf, u"V", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_KEY_DELETED, SetDword(leaf, u"V", 2));
    EXPECT_EQ(ERROR_KEY_DELETED, RegDeleteValueW(leaf, u"V"));
    EXPECT_EQ(ERROR_KEY_DELETED, RegEnumKeyExW(leaf, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(ERROR_KEY_DELETED, CreateKey(leaf, u"Child", &child));
    EXPECT_EQ(ERROR_KEY_DELETED, OpenKey(leaf, u"", &child));
    EXPECT_EQ(ERROR_KEY_DELETED, RegQueryInfoKeyW(leaf, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                  nullptr, nullptr, nullptr, nullptr, nullptr));
    // The new key starts empty; the value of the deleted key does not come back with the path.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, QueryValue(reborn, u"V").error);
    // An orphaned handle still has to be closed, and closing it succeeds. The RegKey is then set
    // to null so that its destructor does not close the handle a second time.
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(leaf.get()));
    *leaf.put() = nullptr;

    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Top\\Nothing"));
    // An empty path under a root means the root itself, which cannot be deleted.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKeyW(HKEY_LOCAL_MACHINE, u""));
    // An empty path deletes the handle's own key.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyW(kept, u""));
    EXPECT_EQ(ERROR_KEY_DELETED, SetDword(kept, u"V", 1));
}

TEST_F(RegistryKeys, EnumerationFollowsCreationOrder)
{
    RegKey parent;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"Order", &parent));
    // The order is neither alphabetical nor its reverse, so a sorted listing would fail. Each name
    // is used for both a subkey and a value, to check the two lists separately.
    for (LPCWSTR name : {u"zeta", u"Alpha", u"mid"}) {
        RegKey k;
        ASSERT_EQ(ERROR_SUCCESS, CreateKey(parent, name, &k));
        ASSERT_EQ(ERROR_SUCCESS, SetDword(parent, name, 0));
    }
    EXPECT_EQ((std::vector<std::u16string>{u"zeta", u"Alpha", u"mid"}), SubkeyNames(parent));

    // Rewriting a value keeps its place; a deleted one comes back last.
    ASSERT_EQ(ERROR_SUCCESS, SetDword(parent, u"ZETA", 5));
    // The values go from zeta, Alpha, mid to zeta, mid and then to zeta, mid, alpha. The new entry
    // takes its new spelling, whereas rewriting zeta as ZETA kept the old one.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(parent, u"Alpha"));
    ASSERT_EQ(ERROR_SUCCESS, SetDword(parent, u"alpha", 1));
    EXPECT_EQ((std::vector<std::u16string>{u"zeta", u"mid", u"alpha"}), ValueNames(parent));
    // Subkeys follow the same rule: a key deleted and created again moves to the end under its new
    // spelling.
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteKeyW(parent, u"zeta"));
    RegKey again;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(parent, u"Zeta", &again));
    EXPECT_EQ((std::vector<std::u16string>{u"Alpha", u"mid", u"Zeta"}), SubkeyNames(parent));
}

TEST_F(RegistryKeys, EnumerationNameBuffers)
{
    RegKey parent, child;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_CURRENT_USER, u"P", &parent));
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(parent, u"Child", &child));
    ASSERT_EQ(ERROR_SUCCESS, SetDword(parent, u"Value", 9));

    WCHAR name[8];
    // The filler makes it visible whether a refused call wrote into the buffer.
    std::fill(std::begin(name), std::end(name), u'#');
    DWORD size = 5;  // "Child" needs 6 with its terminator
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumKeyExW(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
    // The size has two meanings: when the buffer is too small it comes back as the room needed
    // with the terminator, 6 for Child, and on success as the length without it, 5.
    EXPECT_EQ(6u, size);
    EXPECT_EQ(u'#', name[0]);
    size = 6;
    // The class buffer starts with a letter and a size of 4, so the empty string and the zero
    // length checked below must have been written by the call.
    WCHAR cls[4] = {u'x'};
    DWORD clsSize = 4;
    FILETIME written = {1, 1};
    ASSERT_EQ(ERROR_SUCCESS, RegEnumKeyExW(parent, 0, name, &size, nullptr, cls, &clsSize, &written));
    EXPECT_EQ(5u, size);
    EXPECT_EQ(std::u16string(u"Child"), std::u16string(name));
    EXPECT_EQ(0u, clsSize);
    EXPECT_EQ(u'\0', cls[0]);
    size = 8;
    // The parent has one subkey, so index 1 is already past the end.
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumKeyExW(parent, 1, name, &size, nullptr, nullptr, nullptr, nullptr));

    // A value whose name fits but whose data does not: name given, data left alone.
    size = 8;
    DWORD type = 0;
    // Two bytes cannot hold a DWORD. The call reports the 4 bytes needed through dataSize and
    // leaves the 0xEE filler in place.
    BYTE data[2] = {0xEE, 0xEE};
    DWORD dataSize = sizeof(data);
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueW(parent, 0, name, &size, nullptr, &type, data, &dataSize));
    EXPECT_EQ(std::u16string(u"Value"), std::u16string(name));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(4u, dataSize);
    EXPECT_EQ(0xEE, data[0]);
    // Value also has five letters, so a size of 5 lacks room for the terminator, just as it did
    // for the subkey.
    size = 5;
    EXPECT_EQ(ERROR_MORE_DATA, RegEnumValueW(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(6u, size);
    size = 8;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueW(parent, 1, name, &size, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(RegistryKeys, QueryInfoGivesCountsAndLongestEntries)
{
    RegKey parent;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(HKEY_LOCAL_MACHINE, u"Info", &parent));
    // The longest name is in the middle, so taking the first or the last length would give the
    // wrong maximum.
    for (LPCWSTR name : {u"ab", u"abcdefg", u"abc"}) {
        RegKey k;
        ASSERT_EQ(ERROR_SUCCESS, CreateKey(parent, name, &k));
    }
    BYTE blob[300] = {};
    // The largest data belongs to the shorter name: Blob has 300 bytes, LongerName only 4. The two
    // maxima must therefore be worked out independently.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(parent, u"Blob", 0, REG_BINARY, blob, sizeof(blob)));
    ASSERT_EQ(ERROR_SUCCESS, SetDword(parent, u"LongerName", 1));

    // maxClass starts at 9 so that the zero expected below has to come from the call.
    DWORD subKeys = 0, maxSub = 0, maxClass = 9, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(parent, nullptr, nullptr, nullptr, &subKeys, &maxSub, &maxClass,
                                              &values, &maxName, &maxData, nullptr, nullptr));
    EXPECT_EQ(3u, subKeys);
    EXPECT_EQ(7u, maxSub);
    EXPECT_EQ(0u, maxClass);
    EXPECT_EQ(2u, values);
    // Name lengths leave out the terminator: LongerName counts as 10 and abcdefg as 7.
    EXPECT_EQ(10u, maxName);
    EXPECT_EQ(300u, maxData);

    RegKey empty;
    ASSERT_EQ(ERROR_SUCCESS, CreateKey(parent, u"ab", &empty));
    ASSERT_EQ(ERROR_SUCCESS, RegQueryInfoKeyW(empty, nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, &values,
                                              &maxName, &maxData, nullptr, nullptr));
    // The variables still hold the parent's figures before this query, so a sum of zero shows that
    // each was overwritten.
    EXPECT_EQ(0u, subKeys + maxSub + values + maxName + maxData);
}

// The platform's own keys a new device holds before any seed: the sound
// formats the shell plays as event and ring tones, each a subkey named by
// its extension.
TEST_F(RegistryKeys, ANewDeviceListsTheEventSoundTypes)
{
    RegKey sounds;
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"\\Software\\Microsoft\\Shell\\Extensions\\EventSounds",
                                     &sounds));
    // The list is compared in enumeration order, so a change in the order in which a new device
    // creates these keys fails here too.
    EXPECT_EQ((std::vector<std::u16string>{u"wav", u"mid", u"midi", u"wma", u"mp3"}), SubkeyNames(sounds));
    EXPECT_TRUE(ValueNames(sounds).empty());
    RegKey user;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(HKEY_CURRENT_USER, EVENT_SOUNDS_KEY, &user));
}
