// Attachments added and removed as files: the name a copy gets in the part
// folder, the text rewrite, the byte total and a failed copy.
#include "SlideFixture.h"

#include "core/files/RegUtils.h"

namespace slide_test {
namespace {

// The plain name is tried first, then _0, _1 and so on. With photo.jpg and photo_0.jpg taken, the
// copy becomes photo_1.jpg.
TEST_F(SlideTest, AsciiNamesTakeTheFirstFreeNumberedName)
{
    InPartFolder("photo.jpg", "a");
    InPartFolder("photo_0.jpg", "b");
    const std::u16string source = Source("photo.jpg", "new picture");
    CString out;
    // The call returns a full path and doesn't reserve it: AddFile afterwards arrives at the same
    // photo_1.jpg.
    ASSERT_TRUE(Part_MakeUniqueName(source.c_str(), m_folder.c_str(), out));
    EXPECT_EQ(m_folder + u"photo_1.jpg", S(out));

    LIST_NODE *node = m_model->AddFile(source.c_str(), MEDIA_TYPE_JPEG);
    ASSERT_NE(nullptr, node);
    const MMS_PART *part = static_cast<MMS_PART *>(node->data);
    EXPECT_EQ(u"photo_1.jpg", S(part->fileName));
    EXPECT_EQ(MEDIA_TYPE_JPEG, part->type);
    EXPECT_EQ("new picture", PartFileBytes("photo_1.jpg"));
    EXPECT_EQ(1, m_model->GetPartCount());
}

// A name with characters outside ASCII is replaced by a number and keeps its extension. Adding the
// same source twice gives two parts, 0.jpg and 1.jpg.
TEST_F(SlideTest, NonAsciiNamesAreNumberedFromZero)
{
    // The host file takes the name as UTF-8 bytes; the next line spells the same four letters in
    // UTF-16.
    device.WriteFile("Src/\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.jpg", "picture");
    const std::u16string source = u"\\Src\\\u0444\u043E\u0442\u043E.jpg";
    LIST_NODE *first = m_model->AddFile(source.c_str(), MEDIA_TYPE_JPEG);
    LIST_NODE *second = m_model->AddFile(source.c_str(), MEDIA_TYPE_JPEG);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(u"0.jpg", S(static_cast<MMS_PART *>(first->data)->fileName));
    EXPECT_EQ(u"1.jpg", S(static_cast<MMS_PART *>(second->data)->fileName));
    EXPECT_EQ(2, m_model->GetPartCount());
}

TEST_F(SlideTest, AnAttachedTextBecomesUtf16AndTheTotalFollowsAddAndRemove)
{
    // The source is UTF-8 with a byte order mark. The part gets a UTF-16 mark of 2 bytes and two
    // characters of 2 bytes, 6 in all, and the total counts that rewritten size.
    const std::u16string text = Source("note.txt", "\xEF\xBB\xBFH\xC3\xA9");
    const std::u16string data = Source("data.bin", std::string(100, 'd'));
    LIST_NODE *textNode = m_model->AddFile(text.c_str(), MEDIA_TYPE_TEXT);
    ASSERT_NE(nullptr, textNode);
    EXPECT_EQ(std::string("\xFF\xFEH\x00\xE9\x00", 6), PartFileBytes("note.txt"));
    EXPECT_EQ(6, m_model->GetTotalBytes());
    LIST_NODE *dataNode = m_model->AddFile(data.c_str(), MEDIA_TYPE_ATTACHMENT);
    ASSERT_NE(nullptr, dataNode);
    EXPECT_EQ(106, m_model->GetTotalBytes());
    EXPECT_EQ(CountedBytes(), m_model->GetTotalBytes());

    // Removal deletes the file and takes its size off the total: 106 - 6 leaves 100.
    EXPECT_EQ(1, m_model->RemovePart(textNode));
    EXPECT_FALSE(PartFileExists(u"note.txt"));
    EXPECT_EQ(100, m_model->GetTotalBytes());
    EXPECT_EQ(1, m_model->GetPartCount());
    EXPECT_EQ(CountedBytes(), m_model->GetTotalBytes());
}

TEST_F(SlideTest, AddFileRefusesMissingSourcesAndUndoesAFailedCopy)
{
    EXPECT_EQ(nullptr, m_model->AddFile(u"\\Src\\missing.jpg", MEDIA_TYPE_JPEG));

    const std::u16string big = Source("big.bin", std::string(4096, 'b'));
    // With 2 KB reported free, the 4096-byte file can't be copied.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 2, FALSE, HKEY_LOCAL_MACHINE));
    // Cleared first, so the error read later comes from AddFile. The clean-up after the failed
    // copy must not overwrite it.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(nullptr, m_model->AddFile(big.c_str(), MEDIA_TYPE_ATTACHMENT));
    EXPECT_EQ(DWORD(ERROR_DISK_FULL), GetLastError());
    EXPECT_EQ(0, m_model->GetPartCount());
    // The part must be gone from the content's own list too, as a leftover entry would name a file
    // that doesn't exist.
    EXPECT_EQ(0, m_model->GetContent()->m_parts.m_nCount);
    EXPECT_FALSE(PartFileExists(u"big.bin"));
    EXPECT_EQ(0, m_model->GetTotalBytes());
}

TEST_F(SlideTest, RemovePartNeverDeletesOutsideThePartFolder)
{
    device.WriteFile("Src/keep.txt", "keep");
    // The part is added directly to the content, because AddFile would give the copy a name inside
    // the part folder.
    MMS_PART *part = m_model->GetContent()->AddPart(u"..\\..\\..\\Src\\keep.txt", MEDIA_TYPE_TEXT);
    ASSERT_NE(nullptr, part);
    // The result 0 reports that no file was deleted. The part still leaves the list, so a bad name
    // can't keep it in the message.
    EXPECT_EQ(0, m_model->RemovePart(m_model->GetContent()->m_parts.m_pTail));
    EXPECT_EQ("keep", device.ReadFile("Src/keep.txt"));
    EXPECT_EQ(0, m_model->GetContent()->m_parts.m_nCount);
}

}  // namespace
}  // namespace slide_test
