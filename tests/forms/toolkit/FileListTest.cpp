// The media file list: owning items, thumbnails decoded once per size.
#include <string>

#include "ToolkitFixtures.h"
#include "core/framework/Global.h"
#include "forms/toolkit/FileList.h"
#include "support/CStringText.h"

using namespace toolkit_fixtures;

namespace filelist_test {

// Counts the decodes a thumbnail asks for and answers what the test chose.
struct DecodeProbe {
    static inline int calls = 0;
    static inline PACKED_DIB *answer = nullptr;
    static inline SIZE lastBox{};

    static PACKED_DIB *Load(LPCWSTR, SIZE *size, MEDIA_TYPE)
    {
        ++calls;
        lastBox = *size;
        if (answer == PACKED_DIB_MARKER_1 || answer == PACKED_DIB_MARKER_2 || !answer)
            return answer;
        return Image_AllocDib(size->cx, size->cy, 24);
    }
};

// Installs the probe as the process's picture loader for one test.
class ThumbnailLoader {
public:
    explicit ThumbnailLoader(PACKED_DIB *answer)
    {
        DecodeProbe::calls = 0;
        DecodeProbe::answer = answer;
        QVR_Global::GetGlobal()->m_pfnLoadDib = reinterpret_cast<FARPROC>(reinterpret_cast<void *>(&DecodeProbe::Load));
    }
    ~ThumbnailLoader() { QVR_Global::GetGlobal()->m_pfnLoadDib = nullptr; }
};

// A live picture the probe stands for.
PACKED_DIB *const kDecodes = reinterpret_cast<PACKED_DIB *>(uintptr_t(1));

CFileItem *NewItem(LPCWSTR path, DWORD kind = FILE_ENTRY_FILE)
{
    auto *item = new CFileItem;
    item->m_strPath = path;
    item->m_nEntryKind = kind;
    return item;
}

}  // namespace filelist_test

using namespace filelist_test;

class FileListContainer : public ToolkitTest {};

TEST_F(FileListContainer, ItemsAreOwnedInOrderAndRemovedByIndex)
{
    CFileList list;
    for (LPCWSTR path : {u"\\a", u"\\b", u"\\c", u"\\d"})
        ASSERT_TRUE(list.Append(NewItem(path)));
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);

    EXPECT_TRUE(list.RemoveAt(1));
    EXPECT_FALSE(list.RemoveAt(3));
    std::u16string order;
    for (int i = 0; i < list.GetCount(); ++i) {
        CString path;
        ASSERT_TRUE(CFileItem::GetPath(&list, &path, list.GetItem(i)));
        order += S(path);
    }
    EXPECT_EQ(order, u"\\a\\c\\d");
    CString untouched(u"x");
    EXPECT_FALSE(CFileItem::GetPath(&list, &untouched, nullptr));

    list.m_nSubFolders = 2;
    list.RemoveAll();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_nSubFolders, 0u);
    // Thumbnails held by items go with them (the sanitizer sees a leak).
    auto *thumb = new CThumbItem;
    thumb->m_pThumbnail = Image_AllocDib(4, 4, 24);
    list.Append(thumb);
}

TEST_F(FileListContainer, AThumbnailIsDecodedOncePerSize)
{
    ThumbnailLoader loader(kDecodes);
    CThumbItem item;
    item.m_strPath = u"\\My Documents\\a.jpg";
    PACKED_DIB *first = item.GetThumbnail(40, 30);
    ASSERT_TRUE(Dib_IsUsable(first));
    EXPECT_EQ(item.GetThumbnail(40, 30), first);
    EXPECT_EQ(DecodeProbe::calls, 1);
    EXPECT_EQ(DecodeProbe::lastBox.cx, 40);
    EXPECT_EQ(DecodeProbe::lastBox.cy, 30);

    PACKED_DIB *second = item.GetThumbnail(20, 10);
    ASSERT_TRUE(Dib_IsUsable(second));
    EXPECT_EQ(DecodeProbe::calls, 2);
    EXPECT_EQ(item.m_nThumbWidth, 20u);
    EXPECT_EQ(item.m_nThumbHeight, 10u);
}

TEST_F(FileListContainer, AFailedDecodeIsNotTriedAgainAtAnySize)
{
    for (PACKED_DIB *failure : {static_cast<PACKED_DIB *>(nullptr), PACKED_DIB_MARKER_1, PACKED_DIB_MARKER_2}) {
        SCOPED_TRACE(uintptr_t(failure));
        ThumbnailLoader loader(failure);
        CThumbItem item;
        item.m_strPath = u"\\My Documents\\broken.jpg";
        EXPECT_EQ(item.GetThumbnail(40, 30), failure);
        EXPECT_EQ(item.GetThumbnail(40, 30), failure);
        EXPECT_EQ(item.GetThumbnail(60, 60), failure);
        EXPECT_EQ(DecodeProbe::calls, 1);
    }
}

TEST_F(FileListContainer, WithoutALoaderTheFileItselfIsDecodedAndMeasured)
{
    device.WriteFile("My Documents/red.gif", SolidGif(64, 32, 0xFF0000));
    CThumbItem item;
    item.m_strPath = u"\\My Documents\\red.gif";
    item.m_nType = MEDIA_TYPE_GIF;
    ASSERT_TRUE(item.ReadInfo());
    EXPECT_EQ(item.m_nWidth, 64u);
    EXPECT_EQ(item.m_nHeight, 32u);
    EXPECT_NE(item.m_nFormat, 0u);

    PACKED_DIB *thumb = item.GetThumbnail(32, 32);
    ASSERT_TRUE(Dib_IsUsable(thumb));
    EXPECT_EQ(thumb->header.biWidth, 32);
    EXPECT_EQ(thumb->header.biHeight, 16);

    CThumbItem missing;
    missing.m_strPath = u"\\My Documents\\none.gif";
    missing.m_nWidth = 5;
    EXPECT_FALSE(missing.ReadInfo());
    EXPECT_EQ(missing.m_nWidth, 0u);
    EXPECT_EQ(missing.GetThumbnail(32, 32), nullptr);
}
