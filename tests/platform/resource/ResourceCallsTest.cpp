/*
 * Checks the resource calls from lookup to bytes: how names and types are matched, which image a
 * module name leads to, and which module a resource handle is valid for. Most tests open a module
 * through DataFile, read a resource with ResourceData and compare it with the art file or text it
 * should hold. ResourceData answers "<missing>" for a failed lookup, so a miss shows up as a plain
 * text mismatch.
 */
#include <string>
#include <vector>

#include "ResourceFixture.h"
#include "TestImage.h"

namespace {

constexpr size_t kBitmapFileHeader = 14;

}  // namespace

TEST_F(ResourceTest, FindsByOrdinalOrTextTypeAndName)
{
    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        const char *data;
    };
    // "#300" and "#10" are ids written as text, and reach the same resource as the numeric forms
    // above them. Text names and types match in any case.
    const std::vector<Case> cases = {
        {MAKEINTRESOURCEW(IDR_TEST_DATA), RT_RCDATA, "payload"},
        {u"#300", u"#10", "payload"},
        {u"Sample", u"TextData", "named"},
        {u"SAMPLE", u"textdata", "named"},
    };
    for (const Case &c : cases) {
        // A null module stands for the program itself, so both lines must read the same bytes.
        EXPECT_EQ(ResourceData(nullptr, c.name, c.type), c.data);
        EXPECT_EQ(ResourceData(GetModuleHandleW(nullptr), c.name, c.type), c.data);
    }

    struct Miss {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    };
    // The error tells which half failed. A type the image lacks is reported as such even when the
    // name exists under another type; "#300x" is not read as 300, and a name must match whole.
    const std::vector<Miss> misses = {
        {MAKEINTRESOURCEW(IDR_TEST_DATA + 1), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(IDR_TEST_DATA), RT_ACCELERATOR, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"Sampl", u"TextData", ERROR_RESOURCE_NAME_NOT_FOUND},
        {u"#300x", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {nullptr, RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(IDR_TEST_DATA), nullptr, ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Miss &m : misses) {
        SetLastError(0);
        EXPECT_EQ(FindResourceW(nullptr, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
}

TEST_F(ResourceTest, ModuleNamesResolveToTheBuildsImages)
{
    struct Case {
        LPCWSTR name;
        const char *bitmap;
    };
    // Bare names, a device path and different case must all work, and the 480x640 module must hold
    // the larger bitmap.
    const std::vector<Case> cases = {
        {u"Holmet.dll", "test_bitmap.bmp"},
        {u"\\Windows\\HOLMET.DLL", "test_bitmap.bmp"},
        {u"Holmet_480x640.dll", "test_bitmap_2x.bmp"},
        {u"Corvane.dll.0409.mui", "test_bitmap.bmp"},
    };
    for (const Case &c : cases) {
        DataFile module(c.name);
        ASSERT_NE(module.Get(), nullptr) << c.bitmap;
        // An RT_BITMAP is the file without its BITMAPFILEHEADER.
        EXPECT_EQ(ResourceData(module.Get(), MAKEINTRESOURCEW(IDB_TEST), RT_BITMAP),
                  ArtFile(c.bitmap).substr(kBitmapFileHeader));
    }
}

TEST_F(ResourceTest, IconEntriesAreReachableThroughTheirGroup)
{
    const std::string icon = ArtFile("test_icon.ico");
    for (LPCWSTR name : {u"Holmet.dll", u"Holmet_480x640.dll", u"Corvane.dll.0409.mui"}) {
        DataFile module(name);
        std::string group = ResourceData(module.Get(), MAKEINTRESOURCEW(IDI_TEST), RT_GROUP_ICON);
        // {reserved, type 1, count} and 14-byte entries, each naming an RT_ICON.
        ASSERT_EQ(group.size(), 6u + 3 * 14);
        EXPECT_EQ(FieldAt(group, 2, 2), 1u);
        // Fatal, because the loop reads three entries from fixed offsets.
        ASSERT_EQ(FieldAt(group, 4, 2), 3u);
        for (size_t i = 0; i < 3; ++i) {
            // Group entries are 14 bytes and file entries 16, so the offsets drift apart: for i =
            // 2 they are 34 and 38.
            size_t entry = 6 + 14 * i;
            // Both layouts keep the image size at +8. At +12 the group has a 2-byte id where the
            // file has a 4-byte offset.
            DWORD size = FieldAt(group, entry + 8, 4);
            WORD id = WORD(FieldAt(group, entry + 12, 2));
            // The icon file's own directory entry of that image: 16 bytes, with its offset.
            size_t fileEntry = 6 + 16 * i;
            EXPECT_EQ(FieldAt(group, entry, 1), FieldAt(icon, fileEntry, 1));
            std::string image = icon.substr(FieldAt(icon, fileEntry + 12, 4), FieldAt(icon, fileEntry + 8, 4));
            EXPECT_EQ(ResourceData(module.Get(), MAKEINTRESOURCEW(id), RT_ICON), image);
            EXPECT_EQ(size, image.size());
        }
    }
}

TEST_F(ResourceTest, ImagesOfTheModulePathComeFirstAndDevicePathsWork)
{
    // Opened before the module path is set and kept open, so that the two handles can be compared
    // below.
    DataFile holmet(u"Holmet.dll");
    std::string image = LibImage("holmet.dll.res");
    // An empty image would make the device file written further down useless.
    ASSERT_FALSE(image.empty());

    // Another image under holmet's name: the program's own.
    std::string folder = Folder("modules");
    // The image is stored under the lower-case module name with ".res" added, while the load below
    // asks for "Holmet.dll".
    WriteHostFile(folder + "/holmet.dll.res", ReadHostFile(std::string(TESSALY_BIN_DIR) + "/test_platform.res"));
    UseModulePath(folder);
    DataFile first(u"Holmet.dll");
    ASSERT_NE(first.Get(), nullptr);
    EXPECT_NE(first.Get(), holmet.Get());
    EXPECT_EQ(ResourceData(first.Get(), MAKEINTRESOURCEW(IDR_TEST_DATA), RT_RCDATA), "payload");

    // On the device the image is the file itself, with no ".res" added. The module path is still
    // set, but its folder has no such name.
    device.WriteFile("Windows/Custom.dll", image);
    DataFile custom(u"\\Windows\\Custom.dll");
    ASSERT_NE(custom.Get(), nullptr);
    EXPECT_EQ(ResourceData(custom.Get(), MAKEINTRESOURCEW(IDB_TEST), RT_BITMAP),
              ArtFile("test_bitmap.bmp").substr(kBitmapFileHeader));
}

TEST_F(ResourceTest, ResourceHandlesAnswerOnlyForTheirModule)
{
    DataFile mui(u"Corvane.dll.0409.mui");
    HRSRC menu = FindResourceW(mui.Get(), MAKEINTRESOURCEW(IDM_TEST), RT_MENU);
    ASSERT_NE(menu, nullptr);
    HGLOBAL data = LoadResource(mui.Get(), menu);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(LockResource(data), data);
    EXPECT_GT(SizeofResource(mui.Get(), menu), 4u);
    // FALSE is the success answer of FreeResource.
    EXPECT_FALSE(FreeResource(data));

    HRSRC own = FindResourceW(nullptr, MAKEINTRESOURCEW(IDR_TEST_DATA), RT_RCDATA);
    ASSERT_NE(own, nullptr);
    // Two kinds of wrong handle: a genuine one from another module, and one that points a byte
    // past a genuine entry.
    for (HRSRC foreign : {own, reinterpret_cast<HRSRC>(reinterpret_cast<char *>(menu) + 1)}) {
        SetLastError(0);
        EXPECT_EQ(LoadResource(mui.Get(), foreign), nullptr);
        EXPECT_EQ(SizeofResource(mui.Get(), foreign), 0u);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    }
    // The other direction: the program must refuse the handle of the data file too.
    EXPECT_EQ(LoadResource(nullptr, menu), nullptr);
}
