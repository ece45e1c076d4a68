// The offer to shrink a picture that does not fit the message: when it is
// made at all, what the dialog lists, re-encoding the working copy (never
// the picked file), the size line's colour, and the copy kept whole when a
// re-encoding fails.
#include <filesystem>
#include <string>

#include "ComposeModelFixture.h"
#include "SlideHostWindow.h"
#include "core/files/FileUtils.h"
#include "forms/compose/ImageResizeDlg.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"

namespace image_resize_test {

using slide_host::AddDialogSteps;
using slide_host::CSlideHostWindow;
using slide_host::ComboChoiceSteps;
using slide_host::DialogStep;

// Runs ImageResize_Offer against pictures made on the test device and plays the user through
// scripted dialog steps. PickJpeg leaves two equal files, the picked m_source and the working
// m_copy; LimitToHalfTheCopy then takes the send limit from the copy's size, so it has to come
// second. The steps are queued before the offer, because they run while its dialog is open. They
// store what they see in locals of the test, and the checks follow once the offer has returned.
std::string HostOf(const TestDevice &device, const std::u16string &path)
{
    std::string relative;
    for (char16_t c : path.substr(1))
        relative += c == u'\\' ? '/' : char(c);
    return device.Host(relative);
}

// The sides ImageMagick reads, "WxH".
std::string Identify(const TestDevice &device, const std::u16string &path)
{
    return HostOutput("/usr/bin/identify -format '%wx%h' '" + HostOf(device, path) + "'");
}

// CB_GETLBTEXT takes no buffer length, so an entry has to fit 63 characters and the terminator.
// The zeroed buffer makes a failed read come back as an empty text.
std::u16string ComboText(HWND combo, int index)
{
    WCHAR text[64] = {};
    SendMessageW(combo, CB_GETLBTEXT, WPARAM(index), LPARAM(text));
    return std::u16string(text);
}

std::vector<std::u16string> ComboItems(HWND combo)
{
    std::vector<std::u16string> items;
    const int count = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        items.push_back(ComboText(combo, i));
    return items;
}

// Pixels of the colour inside a window, as the screen shows them.
int PixelsOf(HWND hwnd, COLORREF colour)
{
    // Right and bottom lie just outside the window, hence the strict comparisons. A pixel counts
    // on an exact match, so blended letter edges add nothing and tests ask for more than zero, not
    // for a number.
    const RECT r = Auto_GetRect(hwnd);
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += Auto_GetScreenPixel(x, y) == colour;
    return count;
}

// False stands for two cases, a greyed key and a dialog without a key for the command.
bool SoftKeyEnabled(HWND dialog, int command)
{
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(dialog))
        if (key.command == command)
            return key.enabled;
    return false;
}

constexpr COLORREF kRed = RGB(0xFF, 0, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

}  // namespace image_resize_test

using namespace image_resize_test;

class ImageResize : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        m_host = std::make_unique<CSlideHostWindow>();
    }
    void TearDown() override
    {
        m_host.reset();
        ComposeModelTest::TearDown();
    }

    // The picked JPEG and its working copy in the part folder.
    void PickJpeg(int width, int height)
    {
        m_source = Jpeg("picked.jpg", width, height);
        m_copy = std::u16string(m_folder) + u"copy.jpg";
        ASSERT_TRUE(CopyFileW(m_source.c_str(), m_copy.c_str(), FALSE));
    }
    // The send limit at half the copy's size, so that it does not fit an
    // empty message.
    void LimitToHalfTheCopy()
    {
        const DWORD bytes = File_GetSize(m_copy.c_str());
        // More than 4096 bytes keeps copy and limit apart after rounding to whole kilobytes: 4097
        // bytes count as 5 KB, their half, 2048, as 2 KB. With a tiny file both could round to the
        // same number and the copy would fit.
        ASSERT_GT(bytes, 4096u);
        SaveGsmMaxSendSize(bytes / 2);
        ASSERT_EQ(Config_GetMaxSendSize(), bytes / 2);
    }
    std::string DeviceBytes(const std::u16string &path) const { return device.ReadFile(HostRelative(path)); }
    // Gives the form the device's ReadFile and WriteFile take: the leading backslash goes, the
    // others become slashes, so \Temp\copy.jpg turns into Temp/copy.jpg. Characters are cut to one
    // byte, which is enough for ASCII names.
    static std::string HostRelative(const std::u16string &path)
    {
        std::string relative;
        for (char16_t c : path.substr(1))
            relative += c == u'\\' ? '/' : char(c);
        return relative;
    }
    // messageBytes is what the message already holds and is taken off the send limit; zero stands
    // for an empty message. TRUE means the copy is to be inserted, FALSE that the dialog was
    // cancelled or closed, or the call refused.
    BOOL Offer(DWORD messageBytes = 0)
    {
        return ImageResize_Offer(m_host->Hwnd(), m_source.c_str(), m_copy.c_str(), messageBytes);
    }

    std::unique_ptr<CSlideHostWindow> m_host;
    std::u16string m_source;
    std::u16string m_copy;
};

// A started kilobyte counts as a whole one. The last case guards the rounding itself: adding 1023
// to 0xFFFFFFFF in 32 bits wraps to 1022 and would give 0 instead of 0x400000.
TEST_F(ImageResize, SizesCountInWholeKilobytesRoundedUp)
{
    const struct {
        DWORD bytes;
        DWORD kb;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {2048, 2}, {0xFFFFFFFF, 0x400000}};
    for (const auto &c : cases)
        EXPECT_EQ(ImageResize_SizeKB(c.bytes), c.kb) << c.bytes;

    // The message is rounded up before it is taken off: 1025 bytes are 2 KB, and 100 less 2 leaves
    // 98. Past the limit, a plain unsigned subtraction would wrap to a huge room.
    SaveGsmMaxSendSize(100 * 1024);
    EXPECT_EQ(ImageResize_RoomKB(1025), 98u);
    EXPECT_EQ(ImageResize_RoomKB(100 * 1024), 0u) << "the message fills the limit";
    EXPECT_EQ(ImageResize_RoomKB(200 * 1024), 0u) << "never negative";
}

// The class is the index of the largest box, with 160x120 as 0, that the picture sticks out of on
// either side; -1 means it fits the smallest. 321 x 10 passes 320x240 by its longer side alone and
// gets 1, while 320 x 240 fits that box and gets 0. Turning a picture changes nothing: 960 x 1280
// and 1280 x 960 both get 3.
TEST_F(ImageResize, ClassesFollowTheLongerAndTheShorterSide)
{
    const struct {
        int width, height, resolution;
    } cases[] = {
        {2048, 1536, 4}, {1281, 100, 4},  {1025, 1025, 4},   {1280, 1024, 3}, {1280, 960, 3},
        {960, 1280, 3},  {1024, 768, 2},  {641, 100, 2},    {640, 480, 1},   {321, 10, 1},
        {320, 240, 0},   {161, 120, 0},   {160, 121, 0},    {160, 120, -1},  {150, 100, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ImageResize_ClassOfSize(c.width, c.height), c.resolution) << c.width << " x " << c.height;
}

TEST_F(ImageResize, FittingOrUnresizablePicturesAreTakenWithoutTheDialog)
{
    int dialogs = 0;
    Auto_AddResponder([&dialogs](const AUTO_MODAL &) {
        ++dialogs;
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    });
    PickJpeg(800, 600);
    const DWORD copyBytes = File_GetSize(m_copy.c_str());

    SaveGsmMaxSendSize(copyBytes / 2);
    EXPECT_EQ(Offer(copyBytes / 2), TRUE) << "no room left: the later size checks decide";
    // The limit is the copy's size in whole kilobytes, so room and copy are equal, the edge that
    // still counts as fitting.
    SaveGsmMaxSendSize(DWORD(ImageResize_SizeKB(copyBytes)) * 1024);
    EXPECT_EQ(Offer(0), TRUE) << "the copy fits the room exactly";

    // A small GIF too large for the room is still taken as it is.
    SaveGsmMaxSendSize(2048);
    const std::u16string gif = std::u16string(m_folder) + u"small.gif";
    // At 150 x 100 the class is -1, so there is no box to shrink it to. A JPEG of this size would
    // still be offered its own size.
    EncodePicture(gif, 150, 100, MEDIA_TYPE_GIF, 90, [](int64_t i) { return BYTE((i * 7919) >> 3); });
    ASSERT_GT(ImageResize_SizeKB(File_GetSize(gif.c_str())), 2u);
    EXPECT_EQ(ImageResize_Offer(m_host->Hwnd(), gif.c_str(), gif.c_str(), 0), TRUE);

    // 8192 bytes are 8 KB against a limit of 2 KB, so it is the file's type and not its size that
    // lets it through.
    const std::u16string svg = PartFile("drawing.svg", std::string(8192, ' '));
    EXPECT_EQ(ImageResize_Offer(m_host->Hwnd(), svg.c_str(), svg.c_str(), 0), TRUE) << "no subtype 1-5";

    EXPECT_EQ(ImageResize_Offer(nullptr, m_source.c_str(), m_copy.c_str(), 0), FALSE);
    EXPECT_EQ(ImageResize_Offer(m_host->Hwnd(), m_source.c_str(), u"", 0), FALSE);
    EXPECT_EQ(dialogs, 0);
}

// The boxes run from 160x120 up to the index ImageResize_ClassOfSize gives, and that one is
// selected at first. A JPEG gets its own size as a further last entry. 2048 x 1536 has class 4:
// five boxes and own size, entry 4 selected. 150 x 100 has class -1: own size alone, entry 0. 700
// x 500 has class 2 and, as a PNG, three boxes without own size.
TEST_F(ImageResize, ListsTheBoxesUpToThePicturesClassAndItsOwnSize)
{
    const struct {
        int width, height;
        MEDIA_TYPE type;
        std::vector<UINT> items;
        int selected;
    } cases[] = {
        {2048, 1536, MEDIA_TYPE_JPEG,
         {IDS_RESIZE_160X120, IDS_RESIZE_320X240, IDS_RESIZE_640X480, IDS_RESIZE_1024X768, IDS_RESIZE_1280X1024,
          IDS_RESIZE_OWN_SIZE},
         4},
        {150, 100, MEDIA_TYPE_JPEG, {IDS_RESIZE_OWN_SIZE}, 0},
        {700, 500, MEDIA_TYPE_PNG, {IDS_RESIZE_160X120, IDS_RESIZE_320X240, IDS_RESIZE_640X480}, 2},
    };
    for (const auto &c : cases) {
        const bool jpeg = c.type == MEDIA_TYPE_JPEG;
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (jpeg ? " JPEG" : " PNG"));
        m_copy = std::u16string(m_folder) + (jpeg ? u"copy.jpg" : u"copy.png");
        // One file can serve as picked file and copy here, because the dialog is cancelled before
        // anything is written.
        m_source = m_copy;
        // Noise, so that even the small picture does not fit.
        EncodePicture(m_copy, c.width, c.height, c.type, 90, [](int64_t i) { return BYTE((i * 7919) >> 5); });
        SaveGsmMaxSendSize(std::max<DWORD>(File_GetSize(m_copy.c_str()) / 2, 1024));
        const std::string before = DeviceBytes(m_copy);

        std::vector<std::u16string> items;
        // -2 is neither an index nor CB_ERR, so a step that did not run cannot pass for a real
        // selection.
        int selected = -2;
        bool qualityShown = false;
        std::u16string kind;
        // Drops the steps of the previous case, which refer to locals that no longer exist.
        Auto_ClearResponders();
        AddDialogSteps({[&](const AUTO_MODAL &modal) {
            HWND resolutions = GetDlgItem(modal.hwnd, IDC_RESIZE_RESOLUTION);
            items = ComboItems(resolutions);
            selected = int(SendMessageW(resolutions, CB_GETCURSEL, 0, 0));
            qualityShown = IsWindowVisible(GetDlgItem(modal.hwnd, IDC_RESIZE_QUALITY));
            kind = Auto_GetText(GetDlgItem(modal.hwnd, IDC_RESIZE_KIND));
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_RESIZE_CANCEL));
            return Wait();
        }});
        EXPECT_EQ(Offer(), FALSE) << "cancelled";
        std::vector<std::u16string> expected;
        for (UINT id : c.items)
            expected.push_back(Text(id));
        EXPECT_EQ(items, expected);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(qualityShown, jpeg) << "only a JPEG has a quality";
        EXPECT_EQ(kind, Text(jpeg ? IDS_RESIZE_KIND_JPEG : IDS_RESIZE_KIND_OTHER));
        EXPECT_EQ(DeviceBytes(m_copy), before) << "nothing re-encoded";
    }
}

TEST_F(ImageResize, ResizingWritesTheCopyAndTheSizeLineTurnsBlackOnceItFits)
{
    PickJpeg(2048, 1536);
    LimitToHalfTheCopy();
    const std::string picked = DeviceBytes(m_source);

    int redBefore = 0, blackBefore = 0, redAfter = 0, blackAfter = 0, resolution = -1, quality = -1;
    std::u16string sizeBefore, sizeAfter;
    std::vector<DialogStep> steps = {[&](const AUTO_MODAL &modal) {
        HWND line = GetDlgItem(modal.hwnd, IDC_RESIZE_PICTURE_SIZE);
        sizeBefore = Auto_GetText(line);
        redBefore = PixelsOf(line, kRed);
        blackBefore = PixelsOf(line, kBlack);
        return Wait();
    }};
    // The choices become steps of their own, after the first reading and before Resize. Entry 1 of
    // the resolutions is 320x240, counted from 160x120 as 0.
    for (auto choice : {ComboChoiceSteps(IDC_RESIZE_RESOLUTION, 1), ComboChoiceSteps(IDC_RESIZE_QUALITY, 1)})
        steps.insert(steps.end(), choice.begin(), choice.end());
    steps.push_back([&](const AUTO_MODAL &modal) {
        resolution = int(SendMessageW(GetDlgItem(modal.hwnd, IDC_RESIZE_RESOLUTION), CB_GETCURSEL, 0, 0));
        quality = int(SendMessageW(GetDlgItem(modal.hwnd, IDC_RESIZE_QUALITY), CB_GETCURSEL, 0, 0));
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_RESIZE_RESIZE));
        return Wait();
    });
    steps.push_back([&](const AUTO_MODAL &modal) {
        HWND line = GetDlgItem(modal.hwnd, IDC_RESIZE_PICTURE_SIZE);
        sizeAfter = Auto_GetText(line);
        redAfter = PixelsOf(line, kRed);
        blackAfter = PixelsOf(line, kBlack);
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_RESIZE_INSERT));
        return Wait();
    });
    AddDialogSteps(std::move(steps));
    EXPECT_EQ(Offer(), TRUE) << "inserted";

    EXPECT_EQ(resolution, 1);
    EXPECT_EQ(quality, 1);
    // Both shapes are 4 to 3, so the result fills the box exactly: 2048 and 1536 are each divided
    // by 6.4.
    EXPECT_EQ(Identify(device, m_copy), "320x240");
    EXPECT_EQ(DeviceBytes(m_source), picked) << "the picked file never changes";
    CString expected;
    expected.Format(Text(IDS_SIZE_KB).c_str(), int(ImageResize_SizeKB(File_GetSize(m_copy.c_str()))));
    EXPECT_EQ(sizeAfter, std::u16string(expected));
    EXPECT_NE(sizeBefore, sizeAfter);
    EXPECT_GT(redBefore, 0);
    EXPECT_EQ(blackBefore, 0);
    EXPECT_EQ(redAfter, 0);
    EXPECT_GT(blackAfter, 0);
}

// Re-encoding reads the picked file and not the copy: once m_source is spoiled it fails, although
// m_copy is still a whole JPEG. The dialog stays open after the failure, and the old copy can
// still be inserted.
TEST_F(ImageResize, AFailedReencodingKeepsTheCopyAndAGoneCopyCannotBeInserted)
{
    PickJpeg(1600, 1200);
    LimitToHalfTheCopy();
    const std::string copy = DeviceBytes(m_copy);
    // The picked file no longer decodes.
    device.WriteFile(HostRelative(m_source), "not a picture any more");

    bool insertAfterFailure = false;
    AddDialogSteps({
        [&](const AUTO_MODAL &modal) {
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_RESIZE_RESIZE));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            insertAfterFailure = SoftKeyEnabled(modal.hwnd, IDM_RESIZE_INSERT);
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_RESIZE_INSERT));
            return Wait();
        },
    });
    EXPECT_EQ(Offer(), TRUE);
    EXPECT_EQ(DeviceBytes(m_copy), copy) << "kept byte for byte";
    EXPECT_TRUE(insertAfterFailure);
    EXPECT_FALSE(File_Exists((std::u16string(m_folder) + u"copy~resize.jpg").c_str())) << "no leftover";

    // The copy vanishes while the dialog is open: insert is grey and does
    // nothing, only cancel ends the dialog.
    bool insertGone = true, openAfterInsert = false;
    Auto_ClearResponders();
    AddDialogSteps({
        [&](const AUTO_MODAL &modal) {
            // The picked file is still spoiled, so Resize cannot make a new copy and this delete
            // leaves nothing to insert.
            DeleteFileW(m_copy.c_str());
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_RESIZE_RESIZE));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            insertGone = SoftKeyEnabled(modal.hwnd, IDM_RESIZE_INSERT);
            // Even a command that reaches the dialog does not end it.
            SendMessageW(modal.hwnd, WM_COMMAND, IDM_RESIZE_INSERT, 0);
            // The command was sent, not posted, so it has been handled by the time this asks.
            openAfterInsert = IsWindow(modal.hwnd);
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_RESIZE_CANCEL));
            return Wait();
        },
    });
    // The copy is back for the sizes to be offered; deleted in the dialog.
    device.WriteFile(HostRelative(m_copy), copy);
    EXPECT_EQ(Offer(), FALSE);
    EXPECT_FALSE(insertGone);
    EXPECT_TRUE(openAfterInsert);
}

TEST_F(ImageResize, LandscapeScrollsByScaledLinesAndACloseRequestEndsIt)
{
    PickJpeg(2048, 1536);
    LimitToHalfTheCopy();
    const std::string copy = DeviceBytes(m_copy);
    Auto_Rotate();
    ASSERT_FALSE(Ui_IsPortrait());

    bool scrolls = false;
    int moved = 0, clamped = 0, headingTop = 0, headingTopTurned = 0;
    AddDialogSteps({
        [&](const AUTO_MODAL &modal) {
            scrolls = (Auto_GetStyle(modal.hwnd) & WS_VSCROLL) != 0;
            HWND quality = GetDlgItem(modal.hwnd, IDC_RESIZE_QUALITY);
            // Taken before the first scroll, as the position to find again after the turn to
            // portrait.
            headingTop = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_RESIZE_PICTURE_LABEL)).top;
            const int top = Auto_GetRect(quality).top;
            SendMessageW(modal.hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
            moved = top - Auto_GetRect(quality).top;
            // At 10 pixels a line these ask for 500 more, past the end, so the position has to
            // stop at the last valid one. That is nMax - nPage + 1: with nMax 299 and nPage 200 it
            // would be 100.
            for (int i = 0; i < 50; ++i)
                SendMessageW(modal.hwnd, WM_VSCROLL, SB_LINEDOWN, 0);
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            info.fMask = SIF_ALL;
            GetScrollInfo(modal.hwnd, SB_VERT, &info);
            clamped = info.nPos == info.nMax - int(info.nPage) + 1;
            // Turned back to portrait: the controls from the top again.
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            headingTopTurned = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_RESIZE_PICTURE_LABEL)).top;
            // The compose window closes while the dialog is open.
            PostMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
            return Wait();
        },
    });
    EXPECT_EQ(Offer(), FALSE) << "closed, not inserted";
    EXPECT_TRUE(scrolls);
    EXPECT_EQ(moved, 10);
    EXPECT_TRUE(clamped);
    EXPECT_EQ(headingTopTurned, headingTop);
    EXPECT_EQ(DeviceBytes(m_copy), copy);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hFormWnd, m_host->Hwnd());
    EXPECT_FALSE(m_host->Heard(WM_MMS_DIALOG_ACTIVE).empty()) << "the dialog told the host";
}

TEST_F(ImageResize, ScreenshotsShowTheRedSizeLine)
{
    PickJpeg(2048, 1536);
    LimitToHalfTheCopy();
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    // One screenshot for each orientation; the second rotation brings the screen back to where it
    // started. Cancel leaves the copy as it was, so the limit of half its size opens the dialog in
    // the second turn too.
    for (int turn = 0; turn < 2; ++turn) {
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        const std::string png =
            folder + "/image_resize_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        int red = 0;
        Auto_ClearResponders();
        AddDialogSteps({[&](const AUTO_MODAL &modal) {
            red = PixelsOf(GetDlgItem(modal.hwnd, IDC_RESIZE_PICTURE_SIZE), kRed);
            EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
            return Press(IDM_RESIZE_CANCEL);
        }});
        EXPECT_EQ(Offer(), FALSE);
        EXPECT_GT(red, 0);
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
        Auto_Rotate();
    }
}

