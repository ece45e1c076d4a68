// A contact's picture to and from files, its ring tone, and single string
// properties of an item.
#include "PoomTestSupport.h"

#include <filesystem>
#include <string>

namespace {

// Builds test bytes that show which block they came from. The step of 7 repeats every 256 bytes,
// so without the i / 4096 term all 4096-byte blocks would be equal and a block copied twice or out
// of order would go unnoticed. With it, byte 0 is 0 and byte 4096 is 1 (4096 * 7 is a multiple of
// 256, plus 1).
std::string Pattern(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
    return bytes;
}

class PoomPictureTest : public PoomStoreTest {
protected:
    void SetUp() override
    {
        oid = seed.AddContact([](IContact *c) { c->put_FileAs(Bstr(u"Lind, Ann")); });
        // The seeder logs off before the object under test starts. Close can run here because the
        // seeder's destructor calls it again without effect.
        seed.Close();
        // Add gives 0 on failure. Stopping here keeps the refusal tests from passing merely
        // because no contact exists.
        ASSERT_NE(0, oid);
        ASSERT_EQ(1, contacts.Initialize());
    }

    std::u16string RingTone()
    {
        ComRef<IItem> item;
        *item.Out() = contacts.GetItemFromOid(oid);
        CString text;
        if (!item || FAILED(contacts.GetItemProps(item.Get(), PIMPROP_RINGTONE, text)))
            return u"<none>";
        return S(text);
    }

    LONG oid = 0;
    QVR_Poom contacts{POOM_CONTACTS};
};

}  // namespace

TEST_F(PoomPictureTest, PictureRoundTripsThroughFilesOfEverySize)
{
    // Sizes around the 4096-byte blocks: a picture ending on a block boundary
    // is copied whole and reported as copied.
    for (size_t size : {size_t{1}, size_t{4095}, size_t{4096}, size_t{5000}, size_t{8192}, size_t{12289}}) {
        SCOPED_TRACE(size);
        std::string picture = Pattern(size);
        device.WriteFile("in.jpg", picture);
        ASSERT_EQ(1, contacts.SavePhotoToContact(oid, CString(u"in.jpg")));
        EXPECT_EQ(1, contacts.GetPhotoByContact(oid, u"\\out.jpg"));
        // Compared inside EXPECT_TRUE so that a mismatch prints the size and not thousands of
        // binary bytes.
        EXPECT_TRUE(device.ReadFile("out.jpg") == picture) << device.ReadFile("out.jpg").size() << " bytes";
    }
}

TEST_F(PoomPictureTest, NoPictureIsNoCopy)
{
    device.WriteFile("My Documents/out.jpg", "old");
    EXPECT_EQ(0, contacts.GetPhotoByContact(oid, u"\\My Documents\\out.jpg")) << "never had a picture";

    device.WriteFile("empty.jpg", "");
    // Saving an empty file succeeds, but reading it back then counts as having no picture.
    EXPECT_EQ(1, contacts.SavePhotoToContact(oid, CString(u"empty.jpg")));
    EXPECT_EQ(0, contacts.GetPhotoByContact(oid, u"\\My Documents\\out.jpg")) << "an empty picture";
}

TEST_F(PoomPictureTest, RefusedRequestsChangeNothing)
{
    device.WriteFile("in.jpg", Pattern(100));
    // A known picture goes in first, so the read after the refusals can show that none of them
    // replaced it.
    ASSERT_EQ(1, contacts.SavePhotoToContact(oid, CString(u"in.jpg")));

    EXPECT_EQ(0, contacts.SavePhotoToContact(oid, CString(u"missing.jpg")));
    EXPECT_EQ(0, contacts.SavePhotoToContact(oid, CString()));
    // Only one contact was seeded, so oid + 100 names no item.
    EXPECT_EQ(0, contacts.SavePhotoToContact(oid + 100, CString(u"in.jpg")));
    EXPECT_EQ(0, contacts.GetPhotoByContact(oid + 100, u"out.jpg"));
    EXPECT_EQ(0, contacts.GetPhotoByContact(oid, u""));
    EXPECT_EQ(0, contacts.GetPhotoByContact(oid, nullptr));
    EXPECT_FALSE(std::filesystem::exists(device.Host("out.jpg"))) << "no file for an unknown contact";

    EXPECT_EQ(1, contacts.GetPhotoByContact(oid, u"out.jpg"));
    EXPECT_TRUE(device.ReadFile("out.jpg") == Pattern(100));

    // Without the application nothing is looked up.
    contacts.UnInitialize();
    EXPECT_EQ(0, contacts.GetPhotoByContact(oid, u"again.jpg"));
    EXPECT_EQ(0, contacts.SavePhotoToContact(oid, CString(u"in.jpg")));
    EXPECT_EQ(0, contacts.SaveRingToneToContact(oid, CString(u"in.jpg")));
    EXPECT_EQ(nullptr, contacts.GetItemFromOid(oid));
    EXPECT_FALSE(std::filesystem::exists(device.Host("again.jpg")));
}

TEST_F(PoomPictureTest, FailedFileReadKeepsTheOldPicture)
{
    device.WriteFile("in.jpg", Pattern(5000));
    ASSERT_EQ(1, contacts.SavePhotoToContact(oid, CString(u"in.jpg")));

    // The host's /proc/self/mem is a regular file whose first read fails
    // (address 0 is never mapped); it stands in for a failing medium.
    namespace fs = std::filesystem;
    // The device's files live in this host directory. While the link stands in its place, the
    // device file "mem" is /proc/self/mem.
    const fs::path files = device.Root() + "/fs";
    const fs::path kept = device.Root() + "/fs.kept";
    fs::rename(files, kept);
    fs::create_directory_symlink("/proc/self", files);
    int result = contacts.SavePhotoToContact(oid, CString(u"mem"));
    // Removes the link itself, not what it points to. It has to go before the rename, which cannot
    // put a directory over a link.
    fs::remove(files);
    fs::rename(kept, files);

    EXPECT_EQ(0, result);
    // The real directory must be back by now, because out.jpg is written to it and read from it.
    EXPECT_EQ(1, contacts.GetPhotoByContact(oid, u"out.jpg"));
    EXPECT_TRUE(device.ReadFile("out.jpg") == Pattern(5000)) << device.ReadFile("out.jpg").size() << " bytes";
}

TEST_F(PoomPictureTest, RingToneIsStoredOnlyForAnExistingFile)
{
    device.WriteFile("Windows/Rings/bell.wav", "RIFF");
    ASSERT_EQ(1, contacts.SaveRingToneToContact(oid, CString(u"\\Windows\\Rings\\bell.wav")));
    EXPECT_EQ(u"\\Windows\\Rings\\bell.wav", RingTone());

    EXPECT_EQ(0, contacts.SaveRingToneToContact(oid, CString(u"\\Windows\\Rings\\gone.wav")));
    // A directory exists too, but it does not count as a file.
    EXPECT_EQ(0, contacts.SaveRingToneToContact(oid, CString(u"\\Windows\\Rings")));
    EXPECT_EQ(0, contacts.SaveRingToneToContact(oid, CString()));
    EXPECT_EQ(0, contacts.SaveRingToneToContact(oid + 100, CString(u"\\Windows\\Rings\\bell.wav")));
    EXPECT_EQ(u"\\Windows\\Rings\\bell.wav", RingTone());
}

TEST_F(PoomPictureTest, StringPropertiesOfAnItem)
{
    ComRef<IItem> item;
    *item.Out() = contacts.GetItemFromOid(oid);
    ASSERT_TRUE(item);

    // The old text makes it visible that a failed read empties the string and does not leave it as
    // it was.
    CString text(u"stale");
    EXPECT_EQ(E_FAIL, contacts.GetItemProps(item.Get(), PIMPROP_NICKNAME, text)) << "never set";
    EXPECT_EQ(u"", S(text));
    text = u"stale";
    EXPECT_EQ(E_FAIL, contacts.GetItemProps(nullptr, PIMPROP_NICKNAME, text));
    EXPECT_EQ(u"", S(text));

    WCHAR nickname[] = u"Annie";
    // A null item is E_INVALIDARG when setting, but E_FAIL when getting.
    EXPECT_EQ(E_INVALIDARG, contacts.SetItemProps(nullptr, PIMPROP_NICKNAME, nickname));
    EXPECT_EQ(E_INVALIDARG, contacts.SetItemProps(item.Get(), PIMPROP_NICKNAME, nullptr));
    EXPECT_EQ(S_OK, contacts.SetItemProps(item.Get(), PIMPROP_NICKNAME, nickname));
    ASSERT_EQ(S_OK, item->Save());
    // Letting go of the saved item and fetching it again makes the last read come from the store.
    item.Reset();

    *item.Out() = contacts.GetItemFromOid(oid);
    ASSERT_TRUE(item);
    EXPECT_EQ(S_OK, contacts.GetItemProps(item.Get(), PIMPROP_NICKNAME, text));
    EXPECT_EQ(u"Annie", S(text));
}
