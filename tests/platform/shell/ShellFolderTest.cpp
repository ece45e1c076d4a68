// The shell namespace as the favourites walk uses it: the allocator, the
// desktop, a special folder's item list, binding, listing and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/comref.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "support/TestDevice.h"

namespace {

// An item list the test owns, freed through the shell's allocator.
class ItemList {
public:
    ItemList() = default;
    explicit ItemList(LPITEMIDLIST list) : m_list(list) {}
    // Moving nulls the source, so a list has one owner and is freed once. List needs this because
    // its vector moves items as it grows and copying is deleted.
    ItemList(ItemList &&other) noexcept : m_list(other.m_list) { other.m_list = nullptr; }
    ItemList(const ItemList &) = delete;
    ItemList &operator=(const ItemList &) = delete;
    ~ItemList()
    {
        LPMALLOC malloc = nullptr;
        // A default-built or moved-from object holds null and skips the allocator altogether.
        if (m_list && SUCCEEDED(SHGetMalloc(&malloc)))
            malloc->Free(m_list);
    }
    LPITEMIDLIST Get() const { return m_list; }
    // Gives a call the raw slot to fill. Nothing frees a list already held there, so pass it only
    // from an empty object.
    LPITEMIDLIST *Out() { return &m_list; }

private:
    LPITEMIDLIST m_list = nullptr;
};

class ShellFolderTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // The names differ on purpose: the extension in both cases, .url in the middle of a name,
        // and files one and two levels further down that must stay out of the Favorites listing.
        for (const char *file : {"b.URL", "a.url", "notes.txt", "x.url.txt", "hidden.url", "Zeta/inner.url",
                                 "Zeta/Deeper/deep.url"})
            device.WriteFile(std::string("Windows/Favorites/") + file, "[InternetShortcut]\r\n");
        // link.url is a folder in spite of its name, so a listing that judged by extension alone
        // would put it among the files.
        for (LPCWSTR folder : {u"\\Windows\\Favorites\\alpha", u"\\Windows\\Favorites\\Hidden folder",
                               u"\\Windows\\Favorites\\link.url"})
            ASSERT_TRUE(CreateDirectoryW(folder, nullptr));
        // Attributes can only be set on entries that exist, so this follows the creation of both
        // the file and the folder.
        for (LPCWSTR hidden : {u"\\Windows\\Favorites\\hidden.url", u"\\Windows\\Favorites\\Hidden folder"})
            ASSERT_TRUE(SetFileAttributesW(hidden, FILE_ATTRIBUTE_HIDDEN));
        // Each step feeds the next: the desktop turns the Favorites list into a folder object, and
        // Name needs the allocator to free its texts.
        ASSERT_EQ(SHGetMalloc(&malloc), S_OK);
        ASSERT_EQ(SHGetDesktopFolder(desktop.Out()), S_OK);
        ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_FAVORITES, favoritesList.Out()), S_OK);
        ASSERT_EQ(desktop->BindToObject(favoritesList.Get(), nullptr, IID_IShellFolder, favorites.OutVoid()), S_OK);
    }

    // The name of an item, its text freed through the allocator.
    std::u16string Name(IShellFolder *folder, LPCITEMIDLIST item, SHGDNF flags = SHGDN_NORMAL)
    {
        STRRET name;
        // Zeroed so that the checks below read defined values even when the call fails.
        std::memset(&name, 0, sizeof name);
        HRESULT hr = folder->GetDisplayNameOf(item, flags, &name);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(name.uType, STRRET_WSTR);
        // EXPECT does not leave the function, so this test keeps a failed call from reaching
        // pOleStr. The text returned instead matches none of the expected names.
        if (FAILED(hr) || name.uType != STRRET_WSTR)
            return u"(none)";
        // Copied before the shell's buffer is freed on the next line.
        std::u16string text = name.pOleStr;
        malloc->Free(name.pOleStr);
        return text;
    }

    std::vector<ItemList> List(IShellFolder *folder, SHCONTF flags)
    {
        std::vector<ItemList> items;
        ComRef<IEnumIDList> listing;
        EXPECT_EQ(folder->EnumObjects(nullptr, flags, listing.Out()), S_OK);
        // A failed EnumObjects has already been reported; the empty result lets the caller's own
        // checks fail without a null call here.
        if (!listing)
            return items;
        LPITEMIDLIST item = nullptr;
        // With one item asked for, S_OK means one was delivered and S_FALSE means the end, so the
        // count may be null. Each list passes straight to an ItemList, which frees it.
        while (listing->Next(1, &item, nullptr) == S_OK)
            items.emplace_back(item);
        return items;
    }

    std::vector<std::u16string> Names(IShellFolder *folder, SHCONTF flags)
    {
        std::vector<std::u16string> names;
        // The temporary vector lives until the loop ends, so every item stays valid while it is
        // named; the names kept are copies.
        for (const ItemList &item : List(folder, flags))
            names.push_back(Name(folder, item.Get()));
        return names;
    }

    LPMALLOC malloc = nullptr;
    ComRef<IShellFolder> desktop;
    ItemList favoritesList;
    ComRef<IShellFolder> favorites;
};

TEST_F(ShellFolderTest, ListsFoldersAndOtherItemsApartAndHiddenOnlyWhenAsked)
{
    struct Case {
        SHCONTF flags;
        std::vector<std::u16string> names;
    };
    // Order ignores case and mixes folders with files, so Zeta comes last and alpha falls between
    // a and b. A file loses a final .url in either case, while the folder link.url and the file
    // x.url.txt keep their full names. Asking for hidden items without folders or non-folders
    // selects nothing.
    const Case cases[] = {
        {SHCONTF_FOLDERS, {u"alpha", u"link.url", u"Zeta"}},
        {SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN, {u"alpha", u"Hidden folder", u"link.url", u"Zeta"}},
        {SHCONTF_NONFOLDERS, {u"a", u"b", u"notes.txt", u"x.url.txt"}},
        {SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN, {u"a", u"b", u"hidden", u"notes.txt", u"x.url.txt"}},
        {SHCONTF_FOLDERS | SHCONTF_NONFOLDERS,
         {u"a", u"alpha", u"b", u"link.url", u"notes.txt", u"x.url.txt", u"Zeta"}},
        {SHCONTF_INCLUDEHIDDEN, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Names(favorites.Get(), c.flags), c.names);
    }
}

TEST_F(ShellFolderTest, NamesOfTheFolderAndItsItems)
{
    EXPECT_EQ(Name(desktop.Get(), favoritesList.Get()), u"Favorites");
    EXPECT_EQ(Name(desktop.Get(), favoritesList.Get(), SHGDN_FORPARSING), u"\\Windows\\Favorites");

    std::vector<ItemList> files = List(favorites.Get(), SHCONTF_NONFOLDERS);
    // The visible files are a.url, b.URL, notes.txt and x.url.txt, so index 1 below is b.URL.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(Name(favorites.Get(), files[1].Get()), u"b");
    // The parsing name brings the extension back in its stored case. With the in-folder flag it is
    // the bare file name; without it, the full path.
    EXPECT_EQ(Name(favorites.Get(), files[1].Get(), SHGDN_FORPARSING | SHGDN_INFOLDER), u"b.URL");
    EXPECT_EQ(Name(favorites.Get(), files[1].Get(), SHGDN_FORPARSING), u"\\Windows\\Favorites\\b.URL");
}

TEST_F(ShellFolderTest, ABoundSubfolderListsItsOwnItems)
{
    std::vector<ItemList> folders = List(favorites.Get(), SHCONTF_FOLDERS);
    // In order these are alpha, link.url and Zeta, so index 2 is Zeta and index 0 the empty alpha.
    ASSERT_EQ(folders.size(), 3u);
    ComRef<IShellFolder> zeta;
    ASSERT_EQ(favorites->BindToObject(folders[2].Get(), nullptr, IID_IShellFolder, zeta.OutVoid()), S_OK);
    // A listing goes one level deep: deep.url lies in Deeper and must not appear here.
    EXPECT_EQ(Names(zeta.Get(), SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN), std::vector<std::u16string>{u"inner"});
    EXPECT_EQ(Names(zeta.Get(), SHCONTF_FOLDERS), std::vector<std::u16string>{u"Deeper"});

    ComRef<IShellFolder> empty;
    ASSERT_EQ(favorites->BindToObject(folders[0].Get(), nullptr, IID_IUnknown, empty.OutVoid()), S_OK);
    // An empty folder still gives an enumerator with S_OK, which List checks, and that enumerator
    // ends at once.
    EXPECT_EQ(Names(empty.Get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS), std::vector<std::u16string>{});

    // The desktop reaches the same folder by the whole list.
    ComRef<IShellFolder> again;
    ASSERT_EQ(desktop->BindToObject(favoritesList.Get(), nullptr, IID_IShellFolder, again.OutVoid()), S_OK);
    EXPECT_EQ(Names(again.Get(), SHCONTF_FOLDERS), Names(favorites.Get(), SHCONTF_FOLDERS));
}

TEST_F(ShellFolderTest, CompareIDsOrdersAsTheListingAndAttributesTellItemsApart)
{
    std::vector<ItemList> all = List(favorites.Get(), SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
    // Four folders and five files, hidden ones included. The indexes used further down depend on
    // this count and order.
    ASSERT_EQ(all.size(), 9u);
    auto order = [&](const ItemList &a, const ItemList &b) {
        HRESULT hr = favorites->CompareIDs(0, a.Get(), b.Get());
        EXPECT_TRUE(SUCCEEDED(hr));
        // The order is the low 16 bits of the result, read as signed. A value of -1 arrives as
        // 0xFFFF, and without the cast to short it would be 65535 and look like "greater".
        return short(hr & 0xFFFF);
    };
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(order(all[i], all[i]), 0);
        // Takes each of the 36 pairs in both directions, so the comparison must agree with the
        // listing and also change sign when its arguments are swapped.
        for (size_t j = i + 1; j < all.size(); ++j) {
            EXPECT_LT(order(all[i], all[j]), 0) << i << " " << j;
            EXPECT_GT(order(all[j], all[i]), 0) << i << " " << j;
        }
    }

    struct Case {
        // Hidden folder comes before hidden because the order follows file names, not shown names:
        // in "hidden.url" the dot sorts after the space.
        std::vector<size_t> items;  // of a, alpha, b, Hidden folder, hidden, link.url, notes.txt, x.url.txt, Zeta
        SFGAOF attributes;
    };
    const SFGAOF asked = SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HIDDEN;
    // For several items the answer holds only what they all share: 3 and 4 are a hidden folder and
    // a hidden file, so the folder bit drops out, and 1 and 6 share only the file system bit.
    const Case cases[] = {
        {{0}, SFGAO_FILESYSTEM},
        {{1}, SFGAO_FOLDER | SFGAO_FILESYSTEM},
        {{3}, SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HIDDEN},
        {{4}, SFGAO_FILESYSTEM | SFGAO_HIDDEN},
        {{5, 8}, SFGAO_FOLDER | SFGAO_FILESYSTEM},
        {{3, 4}, SFGAO_FILESYSTEM | SFGAO_HIDDEN},
        {{1, 6}, SFGAO_FILESYSTEM},
    };
    for (const Case &c : cases) {
        std::vector<LPCITEMIDLIST> items;
        for (size_t i : c.items)
            items.push_back(all[i].Get());
        // Goes in as the question and comes back as the answer, so it is set afresh for each case;
        // a reused value would ask for less each time.
        SFGAOF attributes = asked;
        ASSERT_EQ(favorites->GetAttributesOf(UINT(items.size()), items.data(), &attributes), S_OK);
        EXPECT_EQ(attributes, c.attributes) << c.items[0];
    }
}

TEST_F(ShellFolderTest, TheEnumeratorTakesSeveralSkipsAndStartsAgain)
{
    ComRef<IEnumIDList> listing;
    ASSERT_EQ(favorites->EnumObjects(nullptr, SHCONTF_NONFOLDERS, listing.Out()), S_OK);
    ASSERT_EQ(listing->Skip(1), S_OK);
    ComRef<IEnumIDList> clone;
    // Cloned after the skip, so both enumerators now stand before b.
    ASSERT_EQ(listing->Clone(clone.Out()), S_OK);

    LPITEMIDLIST items[5] = {};
    ULONG fetched = 0;
    // Five are asked for and three remain, so the call reports S_FALSE yet still delivers b,
    // notes.txt and x.url.txt, which the caller must free.
    EXPECT_EQ(listing->Next(5, items, &fetched), S_FALSE);
    ASSERT_EQ(fetched, 3u);
    std::vector<ItemList> held;
    for (ULONG i = 0; i < fetched; ++i)
        held.emplace_back(items[i]);
    EXPECT_EQ(Name(favorites.Get(), held[0].Get()), u"b");
    EXPECT_EQ(Name(favorites.Get(), held[2].Get()), u"x.url.txt");
    // At the end nothing is fetched. The lists from the earlier call belong to held by now, so
    // whatever items contains is not freed again.
    EXPECT_EQ(listing->Next(1, items, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(listing->Skip(1), S_FALSE);

    // The clone kept its own place.
    LPITEMIDLIST item = nullptr;
    ASSERT_EQ(clone->Next(1, &item, nullptr), S_OK);
    ItemList fromClone(item);
    EXPECT_EQ(Name(favorites.Get(), fromClone.Get()), u"b");

    // Reset goes back to the true start, before the first Skip, so the next item is a and not b.
    ASSERT_EQ(listing->Reset(), S_OK);
    ASSERT_EQ(listing->Next(1, &item, nullptr), S_OK);
    ItemList first(item);
    EXPECT_EQ(Name(favorites.Get(), first.Get()), u"a");
}

TEST_F(ShellFolderTest, RefusesWhatItCannotServe)
{
    ItemList unknown;
    // An identifier this call does not serve must fail and leave the output null.
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x0005, unknown.Out()), E_INVALIDARG);
    EXPECT_EQ(unknown.Get(), nullptr);

    std::vector<ItemList> files = List(favorites.Get(), SHCONTF_NONFOLDERS);
    ASSERT_FALSE(files.empty());
    ComRef<IShellFolder> bound;
    // files[0] is a.url, a plain file, and only a folder can be bound.
    EXPECT_FALSE(SUCCEEDED(favorites->BindToObject(files[0].Get(), nullptr, IID_IShellFolder, bound.OutVoid())));
    EXPECT_EQ(favorites->BindToObject(favoritesList.Get(), nullptr, IID_IEnumIDList, bound.OutVoid()),
              E_NOINTERFACE);
    EXPECT_FALSE(bound);

    // A list made elsewhere is no item of these folders.
    const BYTE foreign[] = {6, 0, 'a', 0, 0, 0, 0, 0};
    auto *foreignList = reinterpret_cast<LPCITEMIDLIST>(foreign);
    STRRET name;
    EXPECT_EQ(favorites->GetDisplayNameOf(foreignList, SHGDN_NORMAL, &name), E_INVALIDARG);
    EXPECT_EQ(favorites->BindToObject(foreignList, nullptr, IID_IShellFolder, bound.OutVoid()), E_INVALIDARG);
    // One foreign list is enough for refusal, even when the other argument is a good item.
    EXPECT_EQ(favorites->CompareIDs(0, foreignList, files[0].Get()), E_INVALIDARG);

    void *object = nullptr;
    EXPECT_EQ(favorites->CreateViewObject(nullptr, IID_IUnknown, &object), E_NOTIMPL);
    EXPECT_EQ(favorites->BindToStorage(files[0].Get(), nullptr, IID_IUnknown, &object), E_NOTIMPL);
    EXPECT_EQ(object, nullptr);

    // A folder that went away no longer binds.
    std::vector<ItemList> folders = List(favorites.Get(), SHCONTF_FOLDERS);
    ASSERT_FALSE(folders.empty());
    // alpha is empty, as RemoveDirectoryW requires. Its item was listed beforehand and is still
    // well formed, so the failure below can only come from the folder being gone.
    ASSERT_TRUE(RemoveDirectoryW(u"\\Windows\\Favorites\\alpha"));
    EXPECT_FALSE(SUCCEEDED(favorites->BindToObject(folders[0].Get(), nullptr, IID_IShellFolder, bound.OutVoid())));
    EXPECT_FALSE(bound);
}

// The special folder's list needs the folder; the create flag of the path
// query makes it with every folder above it.
TEST(ShellFolderLocation, NeedsTheFolderThatThePathQueryMakes)
{
    // A bare device, since the ShellFolderTest fixture would already have made the Favorites
    // folder.
    TestDevice device;
    LPITEMIDLIST list = nullptr;
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_FAVORITES, &list), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(list, nullptr);

    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_FAVORITES, FALSE));
    EXPECT_EQ(std::u16string(path), u"\\Windows\\Favorites");
    // With the create flag off the path is answered but the folder is still absent.
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\Favorites"), INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_FAVORITES, TRUE));
    EXPECT_EQ(std::u16string(path), u"\\Windows\\Favorites");
    EXPECT_EQ(GetFileAttributesW(u"\\Windows\\Favorites"), DWORD(FILE_ATTRIBUTE_DIRECTORY));

    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_FAVORITES, &list), S_OK);
    ComRef<IShellFolder> desktop;
    ASSERT_EQ(SHGetDesktopFolder(desktop.Out()), S_OK);
    ComRef<IShellFolder> favorites;
    EXPECT_EQ(desktop->BindToObject(list, nullptr, IID_IShellFolder, favorites.OutVoid()), S_OK);
    // The list was kept as a raw pointer, so it is freed by hand; CoTaskMemFree uses the same task
    // allocator that SHGetMalloc hands out.
    CoTaskMemFree(list);
}

}  // namespace
