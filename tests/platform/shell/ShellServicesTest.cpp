// The shell's services without their programs: opening files records the
// request and starts nothing, the camera copies a configured file, and the
// rights view lists what a protected file may still do.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/files.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "support/ClassWindow.h"
#include "support/DeviceHosts.h"
#include "support/TestDevice.h"

namespace {

// Value-initialising the record zeroes the members that are not set here, so a test adds just the
// ones it is about, such as the directory or the mask. The record keeps the caller's pointers and
// copies no text, so the strings must outlive it; the tests pass literals.
SHELLEXECUTEINFOW OpenRequest(LPCWSTR file, LPCWSTR parameters = nullptr)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.lpVerb = u"open";
    info.lpFile = file;
    info.lpParameters = parameters;
    info.nShow = SW_SHOWNORMAL;
    return info;
}

// Points the camera at the file it is to copy: the value `Still` serves still mode and `Video`
// serves video mode. The ASSERT macros return from this helper alone, so after a failure the
// calling test carries on with its own checks.
void SetCameraFile(LPCWSTR value, const std::u16string &path)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, CAMERA_STATE_KEY, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // REG_SZ data is sized in bytes and includes the terminator. The path
    // \Windows\Camera\still.jpg has 25 characters, so (25 + 1) * 2 gives 52 bytes.
    ASSERT_EQ(RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE *>(path.c_str()),
                             DWORD((path.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Members not set here stay zero, which is why an untouched request is journalled with quality,
// types, sizes, limit and budget as 0. A null name leaves the choice of file name to the camera,
// which then takes that of the configured file.
SHCAMERACAPTURE CaptureRequest(CAMERACAPTURE_MODE mode, LPCWSTR folder, LPCWSTR name = nullptr)
{
    SHCAMERACAPTURE capture{};
    capture.cbSize = sizeof(capture);
    capture.pszInitialDir = folder;
    capture.pszDefaultFileName = name;
    capture.Mode = mode;
    return capture;
}

using ShellServicesTest = DeviceTest;

}  // namespace

TEST_F(ShellServicesTest, OpeningAReceivedProgramStartsNothing)
{
    // The messaging host stands behind this program: a real start would
    // bring it up.
    device.WriteFile("Windows/tmail.exe", "MZ received");
    SHELLEXECUTEINFOW info = OpenRequest(u"\\Windows\\tmail.exe", u"-run");
    // The directory is an optional field; it is set here so that the journal line below has
    // something to show for it.
    info.lpDirectory = u"\\Windows";
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    // A stale value is planted in hProcess so that the null check after the call proves the field
    // was cleared, even though the mask asks for a process handle.
    info.hProcess = reinterpret_cast<HANDLE>(uintptr_t(0x1234));
    ASSERT_TRUE(ShellExecuteExW(&info));
    // hInstApp carries a status number here and no module, so it is compared as an integer.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(info.hInstApp), uintptr_t(SHELLEXECUTE_DONE));
    EXPECT_EQ(info.hProcess, nullptr);

    std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].program, "\\Windows\\tmail.exe");
    // The whole line is compared, which pins the order of the fields as well as their values;
    // show=1 is SW_SHOWNORMAL from OpenRequest.
    EXPECT_EQ(journal[0].args, "verb=open; show=1; directory=\\Windows; parameters=-run");
    EXPECT_EQ(journal[0].outcome, "shell");
    // This has to be asked before the hosts are killed on the next line, or it would hold even if
    // a host had been started. The kill then keeps a host from outliving a failed test.
    EXPECT_TRUE(device_hosts::HostsOfDevice(device.Root(), device_hosts::kMessagingHostProgram).empty());
    device_hosts::KillHostsOfDevice(device.Root());
}

TEST_F(ShellServicesTest, FilesMustExistWhereUrlsNeedNot)
{
    device.WriteFile("My Documents/photo.jpg", "jpeg");
    struct Case {
        LPCWSTR file;
        bool taken;
    };
    // Paths are matched without regard to case and must name a file in the device. An http or
    // mailto address is taken without any such lookup. The last two look like schemes but are
    // treated as paths that do not exist.
    const Case cases[] = {
        {u"\\My Documents\\photo.jpg", true},
        {u"\\MY DOCUMENTS\\Photo.JPG", true},
        {u"http://example.com/page.html", true},
        {u"mailto:ann@example.com", true},
        {u"\\My Documents\\missing.jpg", false},
        {u"c:\\My Documents\\photo.jpg", false},  // a drive is no scheme
        {u"1http:x", false},
    };
    // Counts the requests taken so far, since the journal is not emptied between cases. It should
    // read 1, 2, 3, 4 and then stay at 4 through the three refusals.
    size_t journalled = 0;
    for (const Case &c : cases) {
        // Narrows the UTF-16 text one unit at a time for the trace message, which is lossless
        // because the paths are plain ASCII.
        SCOPED_TRACE(std::string(c.file, c.file + std::char_traits<char16_t>::length(c.file)));
        SHELLEXECUTEINFOW info = OpenRequest(c.file);
        // Cleared so that an error code left by an earlier case cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(ShellExecuteExW(&info), c.taken ? TRUE : FALSE);
        if (c.taken)
            ++journalled;
        else
            EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
        EXPECT_EQ(Test_ReadLaunchJournal().size(), journalled);
    }
}

TEST_F(ShellServicesTest, MalformedRequestsAreRefused)
{
    SHELLEXECUTEINFOW wrongSize = OpenRequest(u"http://example.com");
    // Off by one byte, so the size has to match exactly; a check for a minimum of some smaller
    // size would let this through.
    wrongSize.cbSize = sizeof(wrongSize) - 1;
    SHELLEXECUTEINFOW noFile = OpenRequest(nullptr);
    // The cast gives the null entry the same type as the other two; a bare nullptr in the braces
    // would leave the list without a common element type and fail to compile.
    for (SHELLEXECUTEINFOW *info : {static_cast<SHELLEXECUTEINFOW *>(nullptr), &wrongSize, &noFile}) {
        SetLastError(0);
        EXPECT_FALSE(ShellExecuteExW(info));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());

    // A program may look the function up by name at run time, so the export has to resolve to the
    // very function the test links against.
    HMODULE core = LoadLibraryW(u"coredll.dll");
    EXPECT_EQ(reinterpret_cast<void *>(GetProcAddressW(core, u"ShellExecuteExW")),
              reinterpret_cast<void *>(&ShellExecuteExW));
    FreeLibrary(core);
}

TEST_F(ShellServicesTest, CameraCopiesTheConfiguredStillUnderAFreeName)
{
    device.WriteFile("Windows/Camera/still.jpg", "still bytes");
    SetCameraFile(u"Still", u"\\Windows\\Camera\\still.jpg");
    // CreateDirectoryW makes one level at a time, so the outer folder has to come first.
    ASSERT_TRUE(CreateDirectoryW(u"\\My Documents", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\My Documents\\My Pictures", nullptr));

    // Both rounds send the same request. The first copy takes still.jpg, so the second must move
    // on to still(2).jpg and leave the first in place.
    const char *const expected[] = {"\\My Documents\\My Pictures\\still.jpg",
                                    "\\My Documents\\My Pictures\\still(2).jpg"};
    for (const char *path : expected) {
        // The folder ends in a backslash here, and the expected paths show that no second one is
        // added. The journal, in contrast, keeps the folder as it was passed.
        SHCAMERACAPTURE capture = CaptureRequest(CAMERACAPTURE_MODE_STILL, u"\\My Documents\\My Pictures\\");
        ASSERT_EQ(SHCameraCapture(&capture), S_OK);
        EXPECT_EQ(std::u16string(capture.szFile), std::u16string(path, path + std::strlen(path)));
        EXPECT_EQ(device.ReadFile(path), "still bytes");
    }
    std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[1].program, "camera");
    EXPECT_EQ(journal[1].args, "mode=0; quality=0; types=0; width=0; height=0; limit=0; budget=0; "
                               "folder=\\My Documents\\My Pictures\\; title=; "
                               "file=\\My Documents\\My Pictures\\still(2).jpg");
    EXPECT_EQ(journal[1].outcome, "camera");
}

TEST_F(ShellServicesTest, CameraJournalsEveryFieldOfTheRequestWithTheFileLast)
{
    device.WriteFile("Windows/Camera/clip.3gp", "video bytes");
    SetCameraFile(u"Video", u"\\Windows\\Camera\\clip.3gp");
    // Text that looks like the line's own fields stays in its field.
    SHCAMERACAPTURE capture = CaptureRequest(CAMERACAPTURE_MODE_VIDEOWITHAUDIO, u"\\Windows");
    // The title holds the marker of the file field. Because the real file comes last, cutting the
    // line at its last "; file=" still gives the title "Clip; file=x" and the file
    // \Windows\clip.3gp.
    capture.pszTitle = u"Clip; file=x";
    capture.StillQuality = CAMERACAPTURE_STILLQUALITY_HIGH;
    capture.VideoTypes = CAMERACAPTURE_VIDEOTYPE_ALL;
    capture.nResolutionWidth = 176;
    capture.nResolutionHeight = 144;
    capture.nVideoTimeLimit = 15;
    // The largest 32-bit value shows that the budget is printed unsigned, as 4294967295 and not as
    // -1.
    capture.dwSizeBudget = 0xFFFFFFFF;
    ASSERT_EQ(SHCameraCapture(&capture), S_OK);
    // Cancelled: the same line without a file.
    capture.Mode = CAMERACAPTURE_MODE_STILL;
    // Only the Video value was configured, so still mode finds nothing to copy and returns
    // S_FALSE. The null folder and title must come back from the camera journal as empty strings.
    capture.pszInitialDir = nullptr;
    capture.pszTitle = nullptr;
    ASSERT_EQ(SHCameraCapture(&capture), S_FALSE);

    std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), 2u);
    EXPECT_EQ(journal[0].args, "mode=2; quality=3; types=65535; width=176; height=144; limit=15; budget=4294967295; "
                               "folder=\\Windows; title=Clip; file=x; file=\\Windows\\clip.3gp");
    // The camera journal holds the same calls as separate fields, so a reader need not parse the
    // line. The equal time stamps tie an entry here to its line in the launch journal.
    std::vector<TEST_CAMERA_CALL> calls = Test_ReadCameraJournal();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].time, journal[0].time);
    EXPECT_EQ(calls[0].mode, 2u);
    EXPECT_EQ(calls[0].quality, 3u);
    EXPECT_EQ(calls[0].types, 0xFFFFu);
    EXPECT_EQ(calls[0].width, 176u);
    EXPECT_EQ(calls[0].height, 144u);
    EXPECT_EQ(calls[0].limit, 15u);
    EXPECT_EQ(calls[0].budget, 0xFFFFFFFFu);
    EXPECT_EQ(calls[0].folder, u"\\Windows");
    EXPECT_EQ(calls[0].title, u"Clip; file=x");
    EXPECT_EQ(calls[0].file, u"\\Windows\\clip.3gp");
    EXPECT_EQ(calls[1].mode, 0u);
    EXPECT_EQ(calls[1].folder, u"");
    EXPECT_EQ(calls[1].title, u"");
    EXPECT_EQ(calls[1].file, u"");
}

TEST_F(ShellServicesTest, CameraVideoTakesTheVideoFileAndTheGivenName)
{
    device.WriteFile("Windows/Camera/clip.3gp", "video bytes");
    SetCameraFile(u"Video", u"\\Windows\\Camera\\clip.3gp");
    SHCAMERACAPTURE capture = CaptureRequest(CAMERACAPTURE_MODE_VIDEOWITHAUDIO, u"\\Windows", u"mine.3gp");
    ASSERT_EQ(SHCameraCapture(&capture), S_OK);
    // The given name replaces clip.3gp altogether, and the separator missing from the folder is
    // supplied.
    EXPECT_EQ(std::u16string(capture.szFile), u"\\Windows\\mine.3gp");
    EXPECT_EQ(device.ReadFile("Windows/mine.3gp"), "video bytes");
}

TEST_F(ShellServicesTest, CameraWithoutAConfiguredFileIsCancelled)
{
    SHCAMERACAPTURE capture = CaptureRequest(CAMERACAPTURE_MODE_STILL, u"\\Windows");
    // At this point the test has written no `Still` value at all.
    EXPECT_EQ(SHCameraCapture(&capture), S_FALSE);
    // Named but not in the device: the same.
    SetCameraFile(u"Still", u"\\Windows\\Camera\\gone.jpg");
    EXPECT_EQ(SHCameraCapture(&capture), S_FALSE);
    // A cancelled capture leaves the file name empty, so a caller cannot mistake it for a result.
    EXPECT_EQ(capture.szFile[0], u'\0');
    std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
    ASSERT_EQ(journal.size(), 2u);
    // rfind gives the last match, so 0 means that the line starts with the mode and does not
    // repeat it later.
    EXPECT_EQ(journal[0].args.rfind("mode=0; "), 0u) << journal[0].args;
    EXPECT_TRUE(journal[0].args.ends_with("; file=")) << journal[0].args;

    SHCAMERACAPTURE wrongSize = CaptureRequest(CAMERACAPTURE_MODE_STILL, u"\\Windows");
    wrongSize.cbSize = sizeof(wrongSize) - 1;
    // A malformed request is an error, unlike a cancelled one, which returns the success code
    // S_FALSE.
    EXPECT_EQ(SHCameraCapture(&wrongSize), E_INVALIDARG);
    EXPECT_EQ(SHCameraCapture(nullptr), E_INVALIDARG);
}

TEST_F(ShellServicesTest, RightsViewListsWhatIsLeft)
{
    device.WriteFile("My Documents/song.mid", "MThd");
    // The three numbers are the uses left to play, display and forward. The text checked below
    // shows how they read: 3 is a count, -1 is unlimited and 0 is not allowed.
    Test_MarkDrmFile(u"\\My Documents\\song.mid", 3, -1, 0);
    ClassWindow owner(u"RightsViewOwner");
    AUTO_MODAL shown{};
    HWND parent = nullptr;
    // The call below blocks until its dialog is answered, so the responder must be in place first.
    // It also reads the parent there and then, because the window no longer exists once the call
    // returns.
    DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
        shown = modal;
        parent = GetParent(modal.hwnd);
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
    });
    EXPECT_EQ(FileDrmShowLicenseInfo(owner.Get(), u"\\My Documents\\song.mid"), S_OK);
    // The responder refers to locals of this test, so it must not stay registered after they are
    // gone.
    Auto_RemoveResponder(responder);

    EXPECT_EQ(shown.kind, AUTO_MODAL_DIALOG);
    EXPECT_EQ(shown.caption, u"Properties");
    EXPECT_FALSE(IsWindow(shown.hwnd));  // gone once the call returned
    EXPECT_EQ(parent, owner.Get());
    EXPECT_EQ(shown.text, u"song.mid\nPlay: 3 uses left\nDisplay: unlimited\nForward: not allowed");
    ASSERT_EQ(shown.buttons.size(), 1u);
    EXPECT_EQ(shown.buttons[0].id, IDOK);
    std::vector<AUTO_MODAL_EVENT> events = Auto_ReadModalJournal();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().answer, IDOK);
    Auto_ClearModalJournal();
}

TEST_F(ShellServicesTest, RightsViewOfAPlainOrMissingFileShowsNothing)
{
    device.WriteFile("My Documents/plain.txt", "plain");
    // Emptied first so that the check at the end speaks for these two calls and not for an earlier
    // dialog.
    Auto_ClearModalJournal();
    EXPECT_EQ(FileDrmShowLicenseInfo(nullptr, u"\\My Documents\\plain.txt"), E_DRM_NOT_DRM);
    // Just a failure is required here, whereas a plain file has its own exact code, by which a
    // caller can tell that there are no rights to show.
    EXPECT_TRUE(FAILED(FileDrmShowLicenseInfo(nullptr, u"\\My Documents\\missing.txt")));
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}
