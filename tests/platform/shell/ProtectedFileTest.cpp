/*
 * Checks how protected files are opened, refused, forwarded, marked and recognised. Before each
 * test a forward-lock message is stored as \a.jpg, while the message itself stays behind as
 * \in.dm, which gives the tests a container and a file that is not one. ReadContent and content
 * handles show the plain content, whereas device.ReadFile shows the bytes on the device, and
 * comparing the two views tells what a call changed. The journals gather entries across calls, so
 * tests clear them or note their size before counting.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "DrmFixtures.h"

using namespace drmtest;

namespace {

class ProtectedFileTest : public DeviceTest {
protected:
    void SetUp() override
    {
        device.WriteFile("in.dm", ForwardLock("image/jpeg", kJpeg));
        // A fatal failure here keeps the test body from running, so the tests can count on \a.jpg
        // being there.
        ASSERT_EQ(FileDrmStoreContent(u"\\in.dm", u"\\a.jpg", nullptr, nullptr), S_OK);
        // Starts the test with an empty journal, whatever was shown before or during the store.
        Test_ClearMessageBoxJournal();
    }
};

TEST_F(ProtectedFileTest, TheContentHandleSeesOnlyThePlainContent)
{
    HANDLE file = INVALID_HANDLE_VALUE;
    // The file was stored as \a.jpg; the capitals check that the lookup ignores case.
    ASSERT_EQ(FileDrmCreateFile(u"\\A.JPG", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file), S_OK);
    // The size is that of the picture, without what the container adds around it.
    EXPECT_EQ(GetFileSize(file, nullptr), kJpeg.size());
    // An offset from FILE_END counts from the end of the content: -2 lands on its last two bytes,
    // not on those of the container.
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), kJpeg.size() - 2);
    char tail[8] = {};
    DWORD got = 0;
    // Eight bytes are asked for and two remain. A short read at the end succeeds and reports 2 in
    // `got`.
    EXPECT_TRUE(ReadFile(file, tail, sizeof(tail), &got, nullptr));
    EXPECT_EQ(std::string(tail, got), "\xFF\xD9");
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    char head[3] = {};
    EXPECT_TRUE(ReadFile(file, head, sizeof(head), &got, nullptr));
    EXPECT_EQ(std::string(head, got), kJpeg.substr(0, 3));
    DWORD written = 0;
    // The handle was opened with GENERIC_READ alone, so the write must fail and leave its reason
    // in GetLastError.
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(file));

    // The container on the device is untouched and stays protected after a rename.
    ASSERT_TRUE(MoveFileW(u"\\a.jpg", u"\\renamed.jpg"));
    // Starts as the opposite of the expected answer, so a call that wrote nothing would be
    // noticed.
    BOOL isDrm = FALSE;
    EXPECT_EQ(FileDrmIsDRM(u"\\renamed.jpg", &isDrm), S_OK);
    EXPECT_TRUE(isDrm);
    EXPECT_EQ(ReadContent(u"\\renamed.jpg"), kJpeg);
}

TEST_F(ProtectedFileTest, OpensForWritingOrMakingAreRefused)
{
    // Write access is refused with access denied even for an existing file. With read access
    // alone, the dispositions that could make a file are invalid arguments.
    struct Case {
        DWORD access;
        DWORD disposition;
        HRESULT result;
    } cases[] = {
        {GENERIC_WRITE, OPEN_EXISTING, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
        {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)},
        {GENERIC_READ, CREATE_ALWAYS, E_INVALIDARG},
        {GENERIC_READ, OPEN_ALWAYS, E_INVALIDARG},
    };
    for (const Case &c : cases) {
        // Starts as null because a failing call must set INVALID_HANDLE_VALUE itself.
        HANDLE file = nullptr;
        EXPECT_EQ(FileDrmCreateFile(u"\\a.jpg", c.access, 0, nullptr, c.disposition, 0, nullptr, &file), c.result);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    }
    // The CREATE_ALWAYS case in particular must not have emptied the file.
    EXPECT_EQ(ReadContent(u"\\a.jpg"), kJpeg);
}

TEST_F(ProtectedFileTest, ForwardingCopiesTheContainerWhenTheRightsAllowIt)
{
    // Forward-lock content never leaves the device.
    EXPECT_EQ(FileDrmCreateForwardableContent(u"\\a.jpg", FDCF_FORWARDABLE, u"\\fwd.dcf"), E_DRM_NO_RIGHTS);
    // A refusal must come before the target is made, so no partial or empty file is left.
    EXPECT_EQ(GetFileAttributesW(u"\\fwd.dcf"), INVALID_FILE_ATTRIBUTES);
    // The message that \a.jpg was stored from is not itself a container, which is a different
    // error from lacking the right.
    EXPECT_EQ(FileDrmCreateForwardableContent(u"\\in.dm", FDCF_FORWARDABLE, u"\\fwd.dcf"), E_DRM_NOT_DRM);

    // A counted forward right is spent by each copy.
    device.WriteFile("tone.amr", "#!AMR\n tone");
    // The numbers are the play, display and forward counts: unlimited play, no display and a
    // single forward.
    Test_MarkDrmFile(u"\\tone.amr", -1, 0, 1);
    // Read after the marking, so this is the wrapped form and not the plain text written above.
    std::string container = device.ReadFile("tone.amr");
    ASSERT_EQ(FileDrmCreateForwardableContent(u"\\tone.amr", FDCF_FORWARDABLE, u"\\fwd.dcf"), S_OK);
    // The copy is the container byte for byte, and so carries the same content URI.
    EXPECT_EQ(device.ReadFile("fwd.dcf"), container);
    EXPECT_EQ(Test_GetDrmContentUri(u"\\fwd.dcf"), Test_GetDrmContentUri(u"\\tone.amr"));
    // The first copy took the forward count from 1 to 0, so the second finds the right spent and
    // makes no file.
    EXPECT_EQ(FileDrmCreateForwardableContent(u"\\tone.amr", FDCF_FORWARDABLE, u"\\fwd2.dcf"),
              E_DRM_RIGHTS_USED_UP);
    EXPECT_EQ(GetFileAttributesW(u"\\fwd2.dcf"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(ProtectedFileTest, MarkingWrapsTheFileOnceAndKeepsItsUri)
{
    device.WriteFile("song.amr", "#!AMR\n song");
    Test_MarkDrmFile(u"\\song.amr", 2, 0, 0);
    std::string wrapped = device.ReadFile("song.amr");
    std::string uri = Test_GetDrmContentUri(u"\\song.amr");
    // An empty URI would make the comparison at the end of the test pass without proving anything.
    ASSERT_FALSE(uri.empty());
    EXPECT_EQ(ReadContent(u"\\song.amr"), "#!AMR\n song");

    // Marking a marked file replaces its counts but does not wrap it again: the bytes stay, and
    // play goes from 2 to 0.
    Test_MarkDrmFile(u"\\song.amr", 0, 1, -1);
    EXPECT_EQ(device.ReadFile("song.amr"), wrapped);
    EXPECT_EQ(Test_GetDrmCount(u"\\song.amr", FDRRF_PLAY), 0);
    EXPECT_EQ(Test_GetDrmCount(u"\\song.amr", FDRRF_DISPLAY), 1);
    EXPECT_EQ(Test_GetDrmCount(u"\\song.amr", FDRRF_FORWARD), -1);
    // The same bytes elsewhere are other content.
    device.WriteFile("copy.amr", "#!AMR\n song");
    Test_MarkDrmFile(u"\\copy.amr", 1, 1, 1);
    EXPECT_NE(Test_GetDrmContentUri(u"\\copy.amr"), uri);
}

TEST_F(ProtectedFileTest, TheMessageBoxTextFollowsTheCode)
{
    // `says` is only a part of the text. It holds the file name without the leading backslash of
    // the path.
    struct Case {
        HRESULT code;
        const char16_t *says;
    } cases[] = {
        {E_DRM_NO_RIGHTS, u"rights to forward a.jpg"},
        {E_DRM_RIGHTS_USED_UP, u"rights to forward a.jpg"},
        {E_DRM_DAMAGED_CONTENT, u"a.jpg is damaged"},
        {E_DRM_NO_KEY, u"a.jpg is locked"},
        {E_FAIL, u"a.jpg cannot be opened"},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the single box found afterwards belongs to this code.
        Test_ClearMessageBoxJournal();
        EXPECT_EQ(FileDrmHandleError(Owner(), c.code, u"\\a.jpg", 0, nullptr), S_OK);
        std::vector<TEST_MESSAGE_BOX> boxes = Test_ReadMessageBoxJournal();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, Owner());
        EXPECT_NE(boxes[0].text.find(c.says), std::u16string::npos) << Narrow(boxes[0].text);
    }
    // Without a window, or with flags, nothing shows; every call is journalled.
    Test_ClearMessageBoxJournal();
    // The error journal already holds the calls of the loop above, so the two new entries are
    // counted from here.
    size_t before = Test_ReadDrmErrorJournal().size();
    EXPECT_EQ(FileDrmHandleError(nullptr, E_DRM_NO_RIGHTS, u"\\a.jpg", 0, nullptr), S_OK);
    EXPECT_EQ(FileDrmHandleError(Owner(), E_DRM_NO_RIGHTS, u"\\a.jpg", 1, nullptr), S_OK);
    EXPECT_TRUE(Test_ReadMessageBoxJournal().empty());
    EXPECT_EQ(Test_ReadDrmErrorJournal().size(), before + 2);
}

TEST_F(ProtectedFileTest, TheShellModuleServesTheNewCallsByOrdinal)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    auto proc = [&](int ordinal) {
        return reinterpret_cast<void *>(GetProcAddressW(shell, reinterpret_cast<LPCWSTR>(uintptr_t(ordinal))));
    };
    auto forwardable = reinterpret_cast<PFN_FileDrmCreateForwardableContent>(proc(FILEDRM_ORDINAL_CREATEFORWARDABLE));
    auto store = reinterpret_cast<PFN_FileDrmStoreContent>(proc(FILEDRM_ORDINAL_STORECONTENT));
    // Checked before use, as calling a null pointer would crash the run instead of failing the
    // test.
    ASSERT_TRUE(forwardable && store);
    WCHAR type[FILEDRM_MAX_TYPE] = {};
    EXPECT_EQ(store(u"\\in.dm", u"\\b.jpg", nullptr, type), S_OK);
    EXPECT_EQ(std::u16string(type), u"image/jpeg");
    // The stored file is forward-locked, so reaching this error shows that the ordinal leads to a
    // working call.
    EXPECT_EQ(forwardable(u"\\b.jpg", FDCF_FORWARDABLE, u"\\fwd.dcf"), E_DRM_NO_RIGHTS);
    FreeLibrary(shell);
}

TEST_F(ProtectedFileTest, AFileIsToldFromItsFirstBytesWhateverItsSize)
{
    // Larger than any protected part: plain content of this size still opens.
    constexpr uintmax_t kBig = 100u << 20;
    device.WriteFile("big.jpg", kJpeg);
    // Grows the file to 100 MiB with zero bytes after the picture, without writing them out here.
    std::filesystem::resize_file(device.Host("big.jpg"), kBig);
    BOOL isDrm = TRUE;
    EXPECT_EQ(FileDrmIsDRM(u"\\big.jpg", &isDrm), S_OK);
    EXPECT_FALSE(isDrm);
    // A plain file has no rights to lack, so the check passes.
    EXPECT_EQ(FileDrmVerifyRights(nullptr, u"\\big.jpg", FDRRF_DISPLAY, 0, nullptr), S_OK);
    HANDLE file = INVALID_HANDLE_VALUE;
    ASSERT_EQ(FileDrmCreateFile(u"\\big.jpg", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file), S_OK);
    EXPECT_EQ(GetFileSize(file, nullptr), DWORD(kBig));
    EXPECT_TRUE(CloseHandle(file));

    // A container's first bytes on a file of another length are not a container.
    const std::string container = device.ReadFile("a.jpg");
    // One byte too few and one too many: both begin like a container, so only the length can tell
    // them apart.
    for (const std::string &bytes : {container.substr(0, container.size() - 1), container + "x"}) {
        device.WriteFile("cut.jpg", bytes);
        // Set again in each turn, because the turn before left it FALSE.
        isDrm = TRUE;
        EXPECT_EQ(FileDrmIsDRM(u"\\cut.jpg", &isDrm), S_OK);
        EXPECT_FALSE(isDrm) << bytes.size();
    }
}

}  // namespace
