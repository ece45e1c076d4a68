/*
 * Each case starts from one protected picture and one plain file, and checks the FileDrm calls
 * against the counts kept for play, display and forward. Verifying only asks whether a right is
 * left, while committing spends one use through a handle opened by FileDrmCreateFile;
 * Test_GetDrmCount reads the result back. Errors go to a journal that is measured from its size at
 * the start of a case, and message boxes to another that the fixture clears. The last case repeats
 * the main calls through the shell module's ordinals.
 */
#include <gtest/gtest.h>

#include "DrmFixtures.h"
#include "platform/files/Handles.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

using namespace drmtest;

class FileDrmTest : public DeviceTest {
protected:
    void SetUp() override
    {
        device.WriteFile("My Documents/Pic.jpg", "picture");
        device.WriteFile("My Documents/plain.jpg", "plain");
        // The counts are for play, display and forward, in that order: no use, two uses, and -1
        // for unlimited.
        Test_MarkDrmFile(u"\\My Documents\\Pic.jpg", 0, 2, -1);
        // The error test expects exactly one box in the journal, so boxes from earlier tests must
        // be gone.
        Test_ClearMessageBoxJournal();
    }
};

// Letter case, slash direction, doubled separators and a missing leading separator must not matter
// in finding the file's record.
TEST_F(FileDrmTest, ProtectedFilesAreFoundInAnyPathForm)
{
    struct Case {
        LPCWSTR path;
        BOOL protectedFile;
    } cases[] = {
        {u"\\My Documents\\Pic.jpg", TRUE},
        {u"\\my documents\\PIC.JPG", TRUE},
        {u"my documents//pic.jpg", TRUE},
        {u"\\My Documents\\plain.jpg", FALSE},
    };
    for (const Case &c : cases) {
        // 7 is neither TRUE nor FALSE, so a call that left the result unwritten would fail both
        // kinds of row.
        BOOL isDrm = 7;
        EXPECT_EQ(FileDrmIsDRM(c.path, &isDrm), S_OK) << Narrow(c.path);
        EXPECT_EQ(isDrm, c.protectedFile) << Narrow(c.path);
    }
    // Starts as TRUE to show that the failing call itself resets the answer to FALSE.
    BOOL isDrm = TRUE;
    EXPECT_TRUE(FAILED(FileDrmIsDRM(u"\\My Documents\\missing.jpg", &isDrm)));
    EXPECT_EQ(isDrm, FALSE);
}

TEST_F(FileDrmTest, VerifyAnswersByTheRemainingCount)
{
    struct Case {
        LPCWSTR path;
        DWORD right;
        bool granted;
    } cases[] = {
        {u"\\My Documents\\Pic.jpg", FDRRF_PLAY, false},     // 0: none
        {u"\\My Documents\\Pic.jpg", FDRRF_DISPLAY, true},   // 2 uses left
        {u"\\My Documents\\Pic.jpg", FDRRF_FORWARD, true},   // unlimited
        {u"\\My Documents\\plain.jpg", FDRRF_PLAY, true},    // not protected
    };
    for (const Case &c : cases) {
        DWORD status = 99;
        HRESULT hr = FileDrmVerifyRights(nullptr, c.path, c.right, 1, &status);
        EXPECT_EQ(SUCCEEDED(hr), c.granted) << Narrow(c.path) << " right " << c.right;
        if (!c.granted) {
            EXPECT_EQ(hr, E_DRM_NO_RIGHTS);
        }
    }
    EXPECT_TRUE(FAILED(FileDrmVerifyRights(nullptr, u"\\My Documents\\Pic.jpg", 0x40, 1, nullptr)));
}

// The display count goes from 2 to 1 to 0, and the third commit fails and leaves it at 0. Going
// one lower would give -1, which means unlimited.
TEST_F(FileDrmTest, CommitSpendsCountedRightsDownToNone)
{
    HANDLE raw = INVALID_HANDLE_VALUE;
    ASSERT_EQ(FileDrmCreateFile(u"\\my documents\\pic.jpg", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr,
                                &raw),
              S_OK);
    ScopedHandle file(raw);
    EXPECT_EQ(ReadAll(file.Get()), "picture");

    EXPECT_EQ(FileDrmCommitRights(file.Get(), FDRRF_DISPLAY, 1), S_OK);
    EXPECT_EQ(Test_GetDrmCount(u"\\My Documents\\Pic.jpg", FDRRF_DISPLAY), 1);
    EXPECT_EQ(FileDrmCommitRights(file.Get(), FDRRF_DISPLAY, 1), S_OK);
    EXPECT_EQ(Test_GetDrmCount(u"\\My Documents\\Pic.jpg", FDRRF_DISPLAY), 0);
    // A count that was spent down to 0 gives this code, while the play right, 0 from the start,
    // gives E_DRM_NO_RIGHTS below.
    EXPECT_EQ(FileDrmCommitRights(file.Get(), FDRRF_DISPLAY, 1), E_DRM_RIGHTS_USED_UP);
    EXPECT_EQ(Test_GetDrmCount(u"\\My Documents\\Pic.jpg", FDRRF_DISPLAY), 0);
    EXPECT_EQ(FileDrmVerifyRights(nullptr, u"\\My Documents\\Pic.jpg", FDRRF_DISPLAY, 1, nullptr),
              E_DRM_RIGHTS_USED_UP);

    EXPECT_EQ(FileDrmCommitRights(file.Get(), FDRRF_FORWARD, 1), S_OK);
    // Committing an unlimited right succeeds and takes nothing off: -1 stays -1.
    EXPECT_EQ(Test_GetDrmCount(u"\\My Documents\\Pic.jpg", FDRRF_FORWARD), -1);
    EXPECT_EQ(FileDrmCommitRights(file.Get(), FDRRF_PLAY, 1), E_DRM_NO_RIGHTS);
    // -2 is the answer for an unprotected file, distinct from both "none" and "unlimited".
    EXPECT_EQ(Test_GetDrmCount(u"\\My Documents\\plain.jpg", FDRRF_PLAY), -2);
    EXPECT_TRUE(FAILED(FileDrmCommitRights(nullptr, FDRRF_DISPLAY, 1)));
}

TEST_F(FileDrmTest, CreateOpensForReadingOnly)
{
    // Starts as null, so INVALID_HANDLE_VALUE afterwards shows that the failing call stored it.
    HANDLE file = nullptr;
    EXPECT_TRUE(FAILED(FileDrmCreateFile(u"\\My Documents\\Pic.jpg", GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         OPEN_EXISTING, 0, nullptr, &file)));
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(FileDrmCreateFile(u"\\My Documents\\gone.jpg", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr,
                                &file),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(file, INVALID_HANDLE_VALUE);
}

TEST_F(FileDrmTest, ErrorsAreJournalledAndShownOnlyWithAnOwner)
{
    size_t before = Test_ReadDrmErrorJournal().size();
    DWORD status = 5;
    EXPECT_EQ(FileDrmHandleError(nullptr, E_DRM_NO_RIGHTS, u"\\My Documents\\Pic.jpg", 0, &status), S_OK);
    // A flag other than 0 keeps the handler quiet even with an owner.
    EXPECT_EQ(FileDrmHandleError(Owner(), E_DRM_NO_RIGHTS, u"\\My Documents\\Pic.jpg", 2, nullptr), S_OK);
    // Looked at before the third call, so the single box found later must come from that call.
    EXPECT_TRUE(Test_ReadMessageBoxJournal().empty());
    EXPECT_EQ(FileDrmHandleError(Owner(), E_DRM_NO_RIGHTS, u"\\My Documents\\Pic.jpg", 0, nullptr), S_OK);

    std::vector<TEST_DRM_ERROR> errors = Test_ReadDrmErrorJournal();
    // All three calls are journalled, including the two that showed no box.
    ASSERT_EQ(errors.size(), before + 3);
    EXPECT_EQ(errors[before].owner, nullptr);
    EXPECT_EQ(errors[before + 1].flags, 2u);
    EXPECT_EQ(errors[before + 2].owner, Owner());
    EXPECT_EQ(errors[before + 2].code, E_DRM_NO_RIGHTS);
    EXPECT_EQ(errors[before + 2].path, u"\\My Documents\\Pic.jpg");
    EXPECT_EQ(errors[before + 2].flags, 0u);

    std::vector<TEST_MESSAGE_BOX> boxes = Test_ReadMessageBoxJournal();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, Owner());
    // The message names the right that is missing: play has no uses. Display still has two, so it
    // must not be mentioned.
    EXPECT_NE(boxes[0].text.find(u"play"), std::u16string::npos) << Narrow(boxes[0].text);
    EXPECT_EQ(boxes[0].text.find(u"display"), std::u16string::npos) << Narrow(boxes[0].text);
    EXPECT_NE(boxes[0].text.find(u"Pic.jpg"), std::u16string::npos) << Narrow(boxes[0].text);
    EXPECT_FALSE(boxes[0].caption.empty());
}

TEST_F(FileDrmTest, MarkingReplacesTheCounts)
{
    // Replaces 0, 2, -1 with 3, 0, 1; adding them up would leave display at 2. The upper-case path
    // must reach the same record.
    Test_MarkDrmFile(u"\\MY DOCUMENTS\\PIC.JPG", 3, 0, 1);
    EXPECT_EQ(Test_GetDrmCount(u"\\My Documents\\Pic.jpg", FDRRF_PLAY), 3);
    EXPECT_EQ(Test_GetDrmCount(u"\\My Documents\\Pic.jpg", FDRRF_DISPLAY), 0);
    EXPECT_EQ(Test_GetDrmCount(u"\\My Documents\\Pic.jpg", FDRRF_FORWARD), 1);
}

TEST_F(FileDrmTest, TheShellModuleServesTheCallsByOrdinal)
{
    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    // GetProcAddress takes a small integer in place of the name pointer as an ordinal.
    auto proc = [&](int ordinal) { return GetProcAddressW(shell, reinterpret_cast<LPCWSTR>(uintptr_t(ordinal))); };
    auto isDrm = ProcAs<PFN_FileDrmIsDRM>(proc(FILEDRM_ORDINAL_ISDRM));
    auto verify = ProcAs<PFN_FileDrmVerifyRights>(proc(FILEDRM_ORDINAL_VERIFYRIGHTS));
    auto create = ProcAs<PFN_FileDrmCreateFile>(proc(FILEDRM_ORDINAL_CREATEFILE));
    auto commit = ProcAs<PFN_FileDrmCommitRights>(proc(FILEDRM_ORDINAL_COMMITRIGHTS));
    auto handleError = ProcAs<PFN_FileDrmHandleError>(proc(FILEDRM_ORDINAL_HANDLEERROR));
    ASSERT_TRUE(isDrm && verify && create && commit && handleError);

    LPCWSTR path = u"\\My Documents\\Pic.jpg";
    BOOL protectedFile = FALSE;
    EXPECT_EQ(isDrm(path, &protectedFile), S_OK);
    EXPECT_TRUE(protectedFile);
    EXPECT_EQ(verify(nullptr, path, FDRRF_DISPLAY, 1, nullptr), S_OK);
    HANDLE raw = INVALID_HANDLE_VALUE;
    ASSERT_EQ(create(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &raw), S_OK);
    ScopedHandle file(raw);
    EXPECT_EQ(commit(file.Get(), FDRRF_DISPLAY, 1), S_OK);
    // The verify call above spent nothing: of the two uses, only the commit has taken one.
    EXPECT_EQ(Test_GetDrmCount(path, FDRRF_DISPLAY), 1);
    size_t before = Test_ReadDrmErrorJournal().size();
    EXPECT_EQ(handleError(nullptr, E_DRM_NO_RIGHTS, path, 0, nullptr), S_OK);
    EXPECT_EQ(Test_ReadDrmErrorJournal().size(), before + 1);
    // Comes after the last call through the pointers, which must not be used once the module is
    // released.
    FreeLibrary(shell);
}
