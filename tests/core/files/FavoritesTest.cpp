// The Internet favourites as the browser keeps them: registry entries and
// shortcut files of the favourites folder and its direct subfolders, read
// into one store and written as new shortcut files. What a damaged file, a
// bad entry or an unreadable folder does to the others, and what a write
// that cannot be made leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/files/Favorites.h"
#include "platform/windows.h"
#include "support/AllocationPeak.h"
#include "support/CStringText.h"
#include "support/ClassWindow.h"
#include "support/TestDevice.h"

namespace {

namespace fs = std::filesystem;

// The folder as a path relative to the device's root on the host; the code under test sees it as
// \Windows\Favorites.
constexpr char kFolder[] = "Windows/Favorites";
// Written shortcuts must begin with exactly these bytes. Reading does not depend on them, as some
// cases below have a bare URL token.
constexpr char kShortcutHead[] = "[InternetShortcut]\r\n";

// A favourite as the store lists it: name and address.
using Listed = std::pair<std::u16string, std::u16string>;

// Encodes each UTF-16 unit by itself as one to three bytes and does not join surrogate pairs, so
// the texts passed in must stay within the basic plane.
std::string Utf8(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // The shift binds tighter than the OR: U+00E9 gives C0 | 3 = C3, then 80 | 29 = A9.
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else {
            // U+65E5 becomes E6 97 A5.
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Splits each unit into two bytes in the order asked for: U+65E5 gives 65 E5 in big-endian order
// and E5 65 otherwise. No byte order mark is added, so callers put U+FEFF in front.
std::string Utf16(const std::u16string &text, bool bigEndian)
{
    std::string out;
    for (char16_t c : text) {
        const char high = char(c >> 8), low = char(c & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

class FavoritesTest : public DeviceTest {
protected:
    FavoritesTest() : m_owner(u"FavoritesOwner") {}

    // A registry favourite; a null url leaves the entry without the value.
    static void AddRegistryEntry(LPCWSTR name, LPCWSTR url)
    {
        // A registry favourite is a subkey: its name is the favourite's name, and its URL value
        // holds the address.
        const std::u16string path = std::u16string(FAVORITES_REGISTRY_KEY) + u"\\" + name;
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        if (url)
            RegSetValueExW(key, u"URL", 0, REG_SZ, reinterpret_cast<const BYTE *>(url),
                           DWORD((lstrlenW(url) + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }

    // An empty url still writes the line "URL=", which makes a shortcut without an address.
    void WriteShortcut(const std::string &relative, const std::string &url) const
    {
        device.WriteFile(std::string(kFolder) + "/" + relative, kShortcutHead + ("URL=" + url) + "\r\n");
    }

    // Loads a fresh store and lists it.
    std::vector<Listed> LoadAll(int *result = nullptr, std::vector<std::u16string> *folders = nullptr,
                                BOOL *loaded = nullptr)
    {
        // Replaces any earlier store, so nothing carries over between loads. The new one stays in
        // m_store, and a test can go on to add favourites to it.
        m_store = std::make_unique<CFavorites>();
        const int loadResult = m_store->Load(m_owner.Get());
        if (result)
            *result = loadResult;
        if (loaded)
            *loaded = m_store->m_bLoaded;
        std::vector<Listed> listed;
        for (const auto &entry : m_store->m_entries)
            listed.emplace_back(S(entry->name), S(entry->url));
        if (folders) {
            folders->clear();
            for (const CString &folder : m_store->m_folders)
                folders->push_back(S(folder));
        }
        return listed;
    }

    // Takes a path relative to the device's root with forward slashes and turns it into a device
    // path: News/a.url becomes \News\a.url. The characters are widened one by one, so the path has
    // to be ASCII.
    std::u16string ReadUrl(const std::string &relative) const
    {
        CString url = u"stale";
        std::u16string path = u"\\" + std::u16string(relative.begin(), relative.end());
        std::replace(path.begin(), path.end(), u'/', u'\\');
        // Finding no address still counts as success, with an empty result. The stale text shows
        // that the call really sets the output.
        EXPECT_TRUE(Favorites_ReadUrlFile(path.c_str(), &url)) << relative;
        return S(url);
    }

    ClassWindow m_owner;
    std::unique_ptr<CFavorites> m_store;
};

// Two entries are bad in different ways: Broken has no URL value, and Number has one that is not a
// string. Both must still be listed, with an empty address, between the good ones.
TEST_F(FavoritesTest, RegistryFavouritesComeLastIndexFirstAndABadEntryKeepsTheOthers)
{
    AddRegistryEntry(u"Alpha", u"http://alpha.example/");
    AddRegistryEntry(u"Broken", nullptr);
    AddRegistryEntry(u"Gamma", u"http://gamma.example/");
    AddRegistryEntry(u"Number", nullptr);
    HKEY key = nullptr;
    const std::u16string numberKey = std::u16string(FAVORITES_REGISTRY_KEY) + u"\\Number";
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, numberKey.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetValueExW(key, u"URL", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number);
    RegCloseKey(key);

    // The order the registry enumerates them in, reversed.
    std::vector<std::u16string> indexOrder;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, FAVORITES_REGISTRY_KEY, 0, KEY_READ, &key), ERROR_SUCCESS);
    WCHAR name[MAX_PATH];
    for (DWORD i = 0;; ++i) {
        // The call overwrites the length with that of the name it found, so it is set anew on each
        // pass; otherwise a longer name after a short one would not fit.
        DWORD length = MAX_PATH;
        if (RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Inserting at the front leaves the highest index first, the order the store should have.
        indexOrder.insert(indexOrder.begin(), name);
    }
    RegCloseKey(key);
    // Stops here if the enumeration ended early, since the expected list is built from it.
    ASSERT_EQ(indexOrder.size(), 4u);

    // Starts at a value other than the expected 0, so the 0 must come from Load.
    int result = -2;
    BOOL loaded = FALSE;
    const std::vector<Listed> listed = LoadAll(&result, nullptr, &loaded);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(loaded);
    const std::map<std::u16string, std::u16string> urls = {{u"Alpha", u"http://alpha.example/"},
                                                           {u"Broken", u""},
                                                           {u"Gamma", u"http://gamma.example/"},
                                                           {u"Number", u""}};
    // The expected list follows the order just enumerated, so the test assumes nothing about how
    // the registry sorts its keys.
    std::vector<Listed> expected;
    for (const std::u16string &entry : indexOrder)
        expected.emplace_back(entry, urls.at(entry));
    EXPECT_EQ(listed, expected);
}

TEST_F(FavoritesTest, WrittenShortcutsAreUtf8WithCrLfAndAnAddressWithAScheme)
{
    // Makes sure the Windows folder exists before shortcuts are written into it.
    device.WriteFile("Windows/placeholder", "");
    const struct {
        LPCWSTR url;
        std::string line;
    } cases[] = {
        {u"example.com", "URL=http://example.com"},
        {u"example.com/a b", "URL=http://example.com/a%20b"},
        {u"HTTP://Example.com/Page", "URL=http://Example.com/Page"},
        {u"FiLe://\\Storage\\a.htm", "URL=file://\\Storage\\a.htm"},
        {u"https://secure.example/x y", "URL=https://secure.example/x%20y"},
        {u"ftp://files.example/f", "URL=ftp://files.example/f"},
        {u"", "URL=http:///"},
        {nullptr, "URL=http:///"},
        {u"http://\u00e9t\u00e9.example/\u65e5", "URL=http://" + Utf8(u"\u00e9t\u00e9.example/\u65e5")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Each case writes over the file of the one before, so replacing an existing shortcut is
        // covered too.
        ASSERT_TRUE(Favorites_WriteUrlFile(u"\\Windows\\a.url", c.url));
        EXPECT_EQ(device.ReadFile("Windows/a.url"), kShortcutHead + c.line + "\r\n");
        // What was written reads back as written.
        const std::string written = c.line.substr(4);
        CString url;
        ASSERT_TRUE(Favorites_ReadUrlFile(u"\\Windows\\a.url", &url));
        EXPECT_EQ(Utf8(S(url)), written);
    }
    EXPECT_FALSE(fs::exists(device.Host("Windows/a.url.new")));
}

TEST_F(FavoritesTest, ReadingTakesTheFirstUrlTokenAsTheRulesSay)
{
    // The key matches in any case, and the address ends at the first white space. A token that
    // begins with URL but lacks the equals sign ends the search, even with a good line after it. A
    // control character empties the whole address instead of cutting it short. Bytes that are not
    // valid UTF-8 are read in code page 1252, so E9 becomes U+00E9 and 80 the euro sign. Literals
    // are split after \x01 and \x85 because the b would otherwise be read as a further hex digit.
    const struct {
        const char *name;
        std::string bytes;
        std::u16string url;
    } cases[] = {
        {"lower case", "[InternetShortcut]\r\nurl=http://low.example/\r\n", u"http://low.example/"},
        {"last token without a line end", "[InternetShortcut]\r\nURL=http://end.example/", u"http://end.example/"},
        {"first of two", "URL=http://one/ URL=http://two/", u"http://one/"},
        {"after other lines", "[InternetShortcut]\r\nIconIndex=1\r\n  URL=http://x/\r\n", u"http://x/"},
        {"no url line", "[InternetShortcut]\r\nIconIndex=1\r\n", u""},
        {"no equals sign", "[InternetShortcut]\r\nURLS\r\nURL=http://later/\r\n", u""},
        {"empty file", "", u""},
        {"random bytes", std::string("\x93\x02\xff\xfe\x00\x41\x17\xe9\x80\x80\x01", 11), u""},
        {"UTF-16 LE", Utf16(u"\ufeff[InternetShortcut]\r\nURL=http://\u00e9/\r\n", false), u"http://\u00e9/"},
        {"UTF-16 BE", Utf16(u"\ufeffURL=a\u65e5", true), u"a\u65e5"},
        {"UTF-8 mark", "\xef\xbb\xbfURL=http://\xc3\xa9/", u"http://\u00e9/"},
        {"code page 1252", "URL=http://caf\xe9.example/\x80", u"http://caf\u00e9.example/\u20ac"},
        {"a control character", "URL=http://a\x01" "b/\r\n", u""},
        {"a C1 control character", "URL=http://a\xc2\x85" "b/\r\n", u""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.WriteFile("a.url", c.bytes);
        EXPECT_EQ(ReadUrl("a.url"), c.url);
    }
    CString url = u"stale";
    // Unlike a file without an address, a missing file makes the call fail; the output is cleared
    // all the same.
    EXPECT_FALSE(Favorites_ReadUrlFile(u"\\missing.url", &url));
    EXPECT_EQ(S(url), u"");
}

TEST_F(FavoritesTest, AHugeShortcutIsReadWithoutHoldingItWhole)
{
    std::string bytes = "[InternetShortcut]\r\nURL=http://big.example/\r\n";
    // Pads the file to 10 MiB after the address, so everything the reader needs lies at the very
    // start.
    bytes.resize(10 * 1024 * 1024, 'x');
    device.WriteFile("big.url", bytes);
    // Created after the 10 MiB string is built, so that the figure is about the read.
    AllocationPeak peak;
    EXPECT_EQ(ReadUrl("big.url"), u"http://big.example/");
    if (AllocationPeak::Available()) {
        // The limit of 1 MiB is a tenth of the file, so reading it whole would exceed it.
        EXPECT_LT(peak.Bytes(), 1024 * 1024);
    }
}

// Registry entries come first, then the shortcuts of the root, then those of its direct
// subfolders, sorted without regard to case within each folder and among the folders. The
// extension also matches in capitals and is cut from the name. notes.txt is no shortcut, and
// Deeper lies one level too far down.
TEST_F(FavoritesTest, TheWalkReadsTheRootThenEachSubfolderAndPassesOverWhatItCannotRead)
{
    WriteShortcut("Zeta.url", "http://zeta/");
    WriteShortcut("alpha.URL", "http://alpha/");
    WriteShortcut("Damaged.url", "");
    device.WriteFile(std::string(kFolder) + "/Empty.url", "");
    device.WriteFile(std::string(kFolder) + "/notes.txt", "URL=http://not-a-shortcut/");
    WriteShortcut("News/Daily.url", "http://daily/");
    WriteShortcut("News/Deeper/Lost.url", "http://lost/");
    WriteShortcut("banks/Bank.url", "http://bank/");
    // A subfolder the device cannot name: the shell lists it, but it cannot be
    // bound.
    const fs::path odd = fs::path(device.Host(kFolder)) / "Odd\\Name";
    // Relies on the host taking a backslash as an ordinary character in a file name, while in a
    // device path it separates folders.
    fs::create_directories(odd);
    WriteHostFile((odd / "Hidden.url").string(), std::string(kShortcutHead) + "URL=http://hidden/\r\n");
    WIN32_FIND_DATAW found{};
    // Proves first that the device does list the odd folder; otherwise its absence from the result
    // would show nothing.
    HANDLE find = FindFirstFileW(u"\\Windows\\Favorites\\Odd*", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    FindClose(find);
    ASSERT_EQ(std::u16string(found.cFileName), u"Odd\\Name");
    // A subfolder whose shortcut's path would reach MAX_PATH.
    const std::string longName(240, 'L');
    WriteShortcut(longName + "/Far.url", "http://far/");
    WriteShortcut("Zoo/Last.url", "http://last/");
    AddRegistryEntry(u"Registry", u"http://registry/");

    std::vector<std::u16string> folders;
    BOOL loaded = FALSE;
    const std::vector<Listed> listed = LoadAll(nullptr, &folders, &loaded);
    // Passing over two subfolders does not make the load count as failed.
    EXPECT_TRUE(loaded);
    EXPECT_EQ(listed, (std::vector<Listed>{{u"Registry", u"http://registry/"},
                                           {u"alpha", u"http://alpha/"},
                                           {u"Damaged", u""},
                                           {u"Empty", u""},
                                           {u"Zeta", u"http://zeta/"},
                                           {u"Bank", u"http://bank/"},
                                           {u"Daily", u"http://daily/"},
                                           {u"Last", u"http://last/"}}));
    const std::u16string wideLong(longName.begin(), longName.end());
    // The root is listed first, by its bare name. The long folder is listed although its shortcut
    // was not read; the odd one is missing altogether.
    EXPECT_EQ(folders, (std::vector<std::u16string>{u"Favorites", u"banks", wideLong, u"News", u"Zoo"}));
    EXPECT_EQ(S(m_store->m_strFolderPath), u"\\Windows\\Favorites");
}

TEST_F(FavoritesTest, AFreshDeviceGetsTheFolderAndAnEmptyStoreThatCanAdd)
{
    // The folder must be absent at first, so that the check below shows that Load created it.
    ASSERT_FALSE(fs::exists(device.Host(kFolder)));
    std::vector<std::u16string> folders;
    BOOL loaded = FALSE;
    int result = -2;
    EXPECT_TRUE(LoadAll(&result, &folders, &loaded).empty());
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(fs::is_directory(device.Host(kFolder)));
    EXPECT_EQ(folders, std::vector<std::u16string>{u"Favorites"});
    // Needs the load before it, which put Favorites into the list of folders even though no
    // favourite was found.
    EXPECT_TRUE(m_store->AddUrlFile(u"Favorites", u"first.example", u"First"));
    EXPECT_EQ(device.ReadFile(std::string(kFolder) + "/First.url"), std::string(kShortcutHead) +
                                                                        "URL=http://first.example\r\n");
}

TEST_F(FavoritesTest, AddingWritesIntoAListedFolderOnlyAndRefusesWhatCannotBeWritten)
{
    // Neither this folder nor a name of the greatest length is too long by itself; only the path
    // joined from both reaches the limit.
    const std::string longFolder(120, 'F');
    WriteShortcut("News/Old.url", "http://old/");
    WriteShortcut(longFolder + "/Keep.url", "http://keep/");
    // AddUrlFile looks the folder up among those the store has loaded, so the folders must exist
    // before this call.
    LoadAll();
    const std::u16string wideLong(longFolder.begin(), longFolder.end());

    EXPECT_TRUE(m_store->AddUrlFile(u"Favorites", u"http://root/", u"Root"));
    EXPECT_TRUE(m_store->AddUrlFile(u"News", u"http://news/", u"Headlines"));
    EXPECT_EQ(device.ReadFile(std::string(kFolder) + "/Root.url"), std::string(kShortcutHead) + "URL=http://root/\r\n");
    EXPECT_EQ(device.ReadFile(std::string(kFolder) + "/News/Headlines.url"),
              std::string(kShortcutHead) + "URL=http://news/\r\n");

    const std::u16string longName(FAVORITE_NAME_MAX, u'n');
    // Folder names are compared with regard to case, so news does not find News. A line break in
    // the address would start another line in the shortcut, and a name with path parts would lead
    // out of the chosen folder; both are refused before a file is made.
    const struct {
        const char *what;
        std::u16string folder;
        LPCWSTR url;
        std::u16string name;
        DWORD error;
    } refused[] = {
        {"unknown folder", u"Sports", u"http://x/", u"X", ERROR_PATH_NOT_FOUND},
        {"folder of another case", u"news", u"http://x/", u"X", ERROR_PATH_NOT_FOUND},
        {"path reaching MAX_PATH", wideLong, u"http://x/", longName, ERROR_FILENAME_EXCED_RANGE},
        {"a carriage return", u"News", u"http://x/\rURL=http://evil/", u"Evil", ERROR_INVALID_DATA},
        {"a line feed", u"News", u"http://x/\nIconFile=\\evil", u"Evil", ERROR_INVALID_DATA},
        {"a name with a colon", u"News", u"http://x/", u"a:b", ERROR_INVALID_NAME},
        {"a name going up", u"News", u"http://x/", u"..\\..\\up", ERROR_INVALID_NAME},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.what);
        // Cleared so that an error left by the previous case cannot pass for this one's.
        SetLastError(0);
        EXPECT_FALSE(m_store->AddUrlFile(c.folder.c_str(), c.url, c.name.c_str()));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(fs::exists(device.Host(std::string(kFolder) + "/News/Evil.url")));
    size_t files = 0;
    for (const auto &entry : fs::recursive_directory_iterator(device.Host(kFolder)))
        files += entry.is_regular_file();
    // The four are Old, Keep, Root and Headlines.
    EXPECT_EQ(files, 4u) << "nothing more was written";

    // A full store leaves the old favourite as it was.
    const std::string old = device.ReadFile(std::string(kFolder) + "/News/Old.url");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Platform\\Storage", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const DWORD none = 0;
    // No free space on the simulated device, so the next write has to fail.
    RegSetValueExW(key, u"FreeKB", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&none), sizeof none);
    RegCloseKey(key);
    SetLastError(0);
    // Uses the name of an existing shortcut, so the failed write is one that would have replaced
    // it. The old bytes must survive, and no half-made .new file may stay behind.
    EXPECT_FALSE(m_store->AddUrlFile(u"News", u"http://new/", u"Old"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DISK_FULL));
    EXPECT_EQ(device.ReadFile(std::string(kFolder) + "/News/Old.url"), old);
    EXPECT_FALSE(fs::exists(device.Host(std::string(kFolder) + "/News/Old.url.new")));
}

TEST_F(FavoritesTest, ANameIsCheckedForEmptinessItsCharactersAndItsLength)
{
    EXPECT_EQ(Favorites_CheckName(nullptr), FAVORITE_NAME_EMPTY);
    EXPECT_EQ(Favorites_CheckName(u""), FAVORITE_NAME_EMPTY);
    for (const WCHAR *c = FAVORITE_NAME_FORBIDDEN; *c; ++c) {
        // The forbidden character stands in the middle, so the check cannot pass by looking at the
        // ends of the name alone.
        const std::u16string name = std::u16string(u"a") + *c + u"b";
        EXPECT_EQ(Favorites_CheckName(name.c_str()), FAVORITE_NAME_BAD_CHARACTER) << char(*c);
    }
    // With an empty list the loop above would pass without testing anything.
    EXPECT_EQ(std::u16string(FAVORITE_NAME_FORBIDDEN).size(), 9u);
    // The limit itself is still allowed, and one character more is too long.
    EXPECT_EQ(Favorites_CheckName(std::u16string(FAVORITE_NAME_MAX, u'n').c_str()), FAVORITE_NAME_OK);
    EXPECT_EQ(Favorites_CheckName(std::u16string(FAVORITE_NAME_MAX + 1, u'n').c_str()), FAVORITE_NAME_TOO_LONG);
    // Blanks, digits and accented letters are accepted.
    EXPECT_EQ(Favorites_CheckName(u"News 2 \u00e9t\u00e9"), FAVORITE_NAME_OK);
}

}  // namespace
