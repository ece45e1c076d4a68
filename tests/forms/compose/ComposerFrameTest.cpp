// The compose frame under a window standing for the messaging host's frame:
// its creation and what it leaves behind, the header area and the panels'
// rectangles at several screens and densities, the panel set of each mode,
// the toolbar tables with their tooltips, the slide counter and the next
// button, the size text, the soft keys, the scroll host and screenshots of
// a slide with a picture and a text. The stored draft and its slide model
// come from the fixture and are handed to the frame's fields, as loading a
// message does.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ComposeModelFixture.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/AudioItem.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/ComposerFrame.h"
#include "forms/compose/SimpleItem.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/VisualItem.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "platform/registry.h"
#include "platform/regnotify.h"
#include "resources/tessaly_res.h"
#include "store/MsgProps.h"
#include "store/OperatorProfile.h"
#include "forms/compose/VoiceMailItem.h"

namespace composer_frame_test {

constexpr LPCWSTR kHostClass = u"MessagingHostFrame";
constexpr LPCWSTR kHostTitle = u"Messaging";
// The host class paints its background with the stock white brush, so on a screenshot a pixel that
// differs from this value was drawn by something above the host.
constexpr COLORREF kWhite = 0xFFFFFF;

// What the host window heard, in order.
std::vector<UINT> g_hostHeard;

// Each message is noted before default processing acts on it. That order matters for WM_CLOSE:
// DefWindowProcW answers it by destroying the window, so the log has to hold it already. The
// creation test checks both the logged message and the vanished window.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_hostHeard.push_back(msg);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The frame with the messages that reach its default procedure noted: the
// window that derives from it handles them.
class CNotingFrame : public CComposerFrame {
public:
    // The text given here is the initial text that the creation test finds again in
    // m_strInitialText.
    CNotingFrame() : CComposerFrame(nullptr, u"Hello") {}
    // Only messages from WM_USER up are kept, which leaves the system's own traffic out of the
    // count. The message is still passed on, so noting it changes nothing in the frame's
    // behaviour.
    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg >= WM_USER)
            m_heard.push_back(msg);
        return CComposerFrame::DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // The count runs over the frame's whole life and is not cleared in between, so tests compare
    // it with a total, not with what came since the last step.
    int Heard(UINT msg) const { return int(std::count(m_heard.begin(), m_heard.end(), msg)); }
    std::vector<UINT> m_heard;
};

// A RECT is laid out as two POINTs, so mapping two points converts both corners at once. A null
// target window stands for the screen.
RECT ClientRectOnScreen(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// The reverse of the mapping above: a screen rectangle becomes one in the parent's client
// coordinates, the same system in which ComputeItemRects answers, so the two can be compared
// directly.
RECT RectInParent(HWND hwnd)
{
    RECT r = Auto_GetRect(hwnd);
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// RECT has no comparison of its own. As text, two rectangles compare in one EXPECT_EQ, and a
// failure prints all four edges, for example "8,39,222,175".
std::string Show(const RECT &r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The right and bottom edges are exclusive, as usual for a RECT: 0,0,2,2 reads four pixels. An
// empty or inverted rectangle reads none and gives 0.
int CountNot(const RECT &r, COLORREF colour)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += Auto_GetScreenPixel(x, y) != colour;
    return n;
}

// Copies the text so that EXPECT_EQ compares characters and not pointers.
std::u16string Str(const CString &text)
{
    return std::u16string(LPCWSTR(text));
}

// Each 16-bit unit is cut to one char, so this is right for ASCII only. It serves failure
// messages, not comparisons.
std::string Narrow(const std::u16string &text)
{
    return std::string(text.begin(), text.end());
}

// Spells the text as UTF-16 little-endian with its byte order mark, one byte per character of the
// result: "H" (0x0048) becomes 48 00 after the leading FF FE. TextPart then turns each unit into a
// real byte.
std::u16string Utf16Bytes(const std::u16string &text)
{
    std::u16string bytes = u"\xFF\xFE";
    for (char16_t c : text) {
        bytes += char16_t(c & 0xFF);
        bytes += char16_t(c >> 8);
    }
    return bytes;
}

// Fixture for the frame tests. Open makes the host and the frame and hands over the draft and
// model that the base fixture prepared; a test then fills slides and calls BuildPanels. Values
// that BuildPanels or Create reads, such as settings, recipients or the mode flags, must be set
// before that call.
class ComposerFrameTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        g_hostHeard.clear();
    }
    void TearDown() override
    {
        // The frame goes first because it holds a plain pointer to the message, which the base
        // fixture still owns and releases in its own TearDown.
        m_frame.reset();
        // Hosts close on the WM_CLOSE their frame posted; none stays on the
        // screen for the tests after these.
        Auto_RunUntilIdle();
        // A host that took its WM_CLOSE is already gone, hence the IsWindow check. The loop
        // catches those still standing, for example after a test that stopped early.
        for (HWND host : m_hosts)
            if (IsWindow(host))
                DestroyWindow(host);
        Auto_ClearResponders();
        ComposeModelTest::TearDown();
    }

    // The screen, with the densities read afresh.
    static void Screen(int width, int height, int dpi)
    {
        // Must be called before Open: MakeHost sizes the host from the system metrics, and the
        // frame is created under that host. Both density globals are zeroed so that the values of
        // the previous screen are not kept.
        Auto_SetScreen(width, height, dpi);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
    }

    // The class is registered again on each call. From the second call on, registration fails
    // because the class exists; the result is ignored on purpose and the first registration
    // serves. The window covers the whole screen set at that moment.
    HWND MakeHost()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &HostProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kHostClass;
        RegisterClassW(&wc);
        return CreateWindowExW(0, kHostClass, kHostTitle, WS_POPUP | WS_VISIBLE, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                               nullptr, nullptr);
    }

    // The frame created under a new host, with the draft and its model.
    void Open(BOOL editMode = TRUE, LPCWSTR messageClass = u"IPM.MMS", int state = 1)
    {
        // ASSERT in a helper leaves the helper alone, not the test, so callers wrap Open in
        // ASSERT_NO_FATAL_FAILURE. Otherwise they would go on with a frame that has no window.
        m_host = MakeHost();
        ASSERT_TRUE(m_host);
        m_hosts.push_back(m_host);
        m_frame = std::make_unique<CNotingFrame>();
        // A made-up non-null value, never used as a window. It shows that Create itself writes
        // null through the pointer; starting from null the check below would prove nothing.
        HWND body = reinterpret_cast<HWND>(1);
        ASSERT_TRUE(m_frame->Create(m_host, &body, state, editMode, -1, messageClass, FALSE));
        EXPECT_EQ(body, nullptr);
        // Ownership differs between the two. The message is lent and stays with the fixture, while
        // the model is released to the frame. GetContent has to be called before release(), which
        // empties m_model.
        m_frame->m_pMessage = m_message.get();
        m_frame->m_pContent = m_model->GetContent();
        m_frame->m_pSlideModel = m_model.release();
    }
    // After Open the fixture's m_model is null, so tests reach the model through the frame.
    CSlideModel *Model() const { return m_frame->m_pSlideModel; }
    HWND Frame() const { return m_frame->m_hWnd; }

    // InsertSlide reports success with 1. The check is an EXPECT, so after a failure the test goes
    // on and the caller may receive null.
    MMS_SLIDE *NewSlide()
    {
        MMS_SLIDE *slide = nullptr;
        EXPECT_EQ(Model()->InsertSlide(-1, 0, &slide), 1);
        return slide;
    }
    // No slot is named here; the model chooses it from the file. Other tests rely on this: the
    // .jpg is found in the image slot, the .txt in the text slot and the .amr in the audio slot.
    void PutOn(MMS_SLIDE *slide, const std::u16string &path)
    {
        ASSERT_EQ(Model()->AddMediaToSlide(slide, path.c_str(), 0, 0, 0xFFFFFF, 12, nullptr, 0, TRUE), 1);
    }
    std::u16string TextPart(const std::string &name, const std::u16string &text)
    {
        const std::u16string bytes = Utf16Bytes(text);
        // Each unit of bytes is at most 0xFF, so narrowing it to char loses nothing.
        return PartFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // One slide with a picture and a text.
    void PictureAndText()
    {
        MMS_SLIDE *slide = NewSlide();
        PutOn(slide, PartJpeg("sea.jpg", 160, 120));
        PutOn(slide, TextPart("hello.txt", u"Hello from the sea"));
        // Current slide numbers start at 0. The field is set by hand since these tests insert
        // slides directly into the model.
        Model()->m_nCurrentSlide = 0;
    }

    // Reads the native toolbar afresh on each call, so states and images changed by
    // UpdateSlideCounter are seen without keeping a copy.
    std::vector<AUTO_TOOLBAR_BUTTON> Buttons() const { return Auto_ToolbarGetButtons(m_frame->m_pToolbar->m_hToolbar); }
    // Gives the first entry with the command. If there is none, the failure is recorded and a
    // zeroed entry returned, which lets the remaining checks run. Asking for command 0 would find
    // a filler or separator, not a real button.
    AUTO_TOOLBAR_BUTTON ButtonOf(int command) const
    {
        for (const AUTO_TOOLBAR_BUTTON &button : Buttons())
            if (button.command == command)
                return button;
        ADD_FAILURE() << "no button " << command;
        return {};
    }
    static bool Enabled(const AUTO_TOOLBAR_BUTTON &button) { return button.state & TBSTATE_ENABLED; }
    // Reads the text the control holds, not what is painted, so it works without running the
    // message queue.
    std::u16string Counter() const { return std::u16string(LPCWSTR(m_frame->m_pSlideCounter->m_text)); }
    // Builds the expectation from the same string resource as the interface, so the tests do not
    // depend on the language or on the wording of the counter.
    static std::u16string CounterText(int current, int count)
    {
        CString text;
        text.Format(Res_LoadUiString(IDS_COMPOSE_SLIDE_COUNTER), current, count);
        return std::u16string(LPCWSTR(text));
    }
    // The pointer leads into m_keys and is good until m_keys is next filled. Filling m_keys is a
    // side effect tests use: after a call they also check the number of keys or the second key.
    // Null means the command has no soft key.
    const AUTO_SOFTKEY *SoftKey(int command)
    {
        m_keys = Auto_GetSoftKeys(Frame());
        for (const AUTO_SOFTKEY &key : m_keys)
            if (key.command == command)
                return &key;
        return nullptr;
    }

    HWND m_host = nullptr;
    // A test may call Open several times. m_host is the latest host, while this list keeps all of
    // them for TearDown.
    std::vector<HWND> m_hosts;
    std::unique_ptr<CNotingFrame> m_frame;
    std::vector<AUTO_SOFTKEY> m_keys;
};

// ---- Creation and destruction --------------------------------------------------------

TEST_F(ComposerFrameTest, CreatedHiddenBelowTheBarsAndGoneWithTheHostsTitleBack)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Auto_GetClass(Frame()), u"Ppc_WndCls_ComposerFrame");
    EXPECT_EQ(Auto_GetText(Frame()), u"ComposerFrame");
    // WS_VISIBLE is masked out since visibility has its own check on the next line; the remaining
    // bits must match exactly.
    EXPECT_EQ(DWORD(GetWindowLongW(Frame(), GWL_STYLE)) & ~DWORD(WS_VISIBLE), 0x80030000u);
    EXPECT_FALSE(IsWindowVisible(Frame())) << "hidden until the panels exist";
    // Bars of 26 at the top and the bottom leave a frame 320 - 26 - 26 = 268 high. The same 268
    // comes back as the lower limit of the scroll area in later tests.
    EXPECT_EQ(Show(Auto_GetRect(Frame())), Show(RECT{0, 26, 240, 320 - 26}));
    // For a popup GetParent answers with the owner. GW_OWNER is the second way to the same window
    // if GetParent gives null.
    EXPECT_EQ(GetParent(Frame()) ? GetParent(Frame()) : GetWindow(Frame(), GW_OWNER), m_host);
    EXPECT_EQ(Str(m_frame->m_strHostTitle), kHostTitle);
    EXPECT_EQ(Str(m_frame->m_strInitialText), u"Hello");
    EXPECT_EQ(m_frame->m_nScreenClass, 0);
    EXPECT_TRUE(m_frame->m_bPortrait);

    // A second Create makes no second window.
    HWND before = Frame();
    EXPECT_TRUE(m_frame->Create(m_host, nullptr, 1, TRUE, -1, u"IPM.MMS", FALSE));
    EXPECT_EQ(Frame(), before);

    // The handle is copied now because the field disappears with the frame, and the check after
    // the destruction still needs it.
    const HREGNOTIFY watch = m_frame->m_hPolicyNotify;
    ASSERT_NE(watch, nullptr);
    // Without this change the host would show its old title anyway, and the check below could not
    // tell a restored title from one never touched.
    SetWindowTextW(m_host, u"Changed meanwhile");
    // A real file is needed: its later absence shows that the destructor deleted it.
    const std::u16string copy = PartFile("startup.jpg", "x");
    m_frame->m_strStartupCopy = copy.c_str();
    // Clears what creation caused, so a WM_CLOSE found later must come from the destruction.
    g_hostHeard.clear();
    m_frame.reset();
    EXPECT_EQ(Auto_GetText(m_host), kHostTitle) << "the host's title is put back";
    EXPECT_EQ(GetFileAttributesW(copy.c_str()), INVALID_FILE_ATTRIBUTES) << "the start-up copy is deleted";
    // Closing the handle a second time is the probe. E_NOT_FOUND means the frame had already
    // closed it.
    EXPECT_EQ(RegistryCloseNotification(watch), E_NOT_FOUND) << "the policy watch is closed";
    // The close request is posted, not sent, so the host sees it only once the queue has run.
    Auto_RunUntilIdle();
    EXPECT_NE(std::find(g_hostHeard.begin(), g_hostHeard.end(), UINT(WM_CLOSE)), g_hostHeard.end());
    EXPECT_FALSE(IsWindow(m_host)) << "the host closed on the posted WM_CLOSE";
}

TEST_F(ComposerFrameTest, TheHostShowsTheInboxTitleWhileTheFormIsOpen)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = MAILHOST_WINDOW_CLASS;
    RegisterClassW(&wc);
    // Stands in for the inbox by its window class. It has to exist before Open, because the title
    // is compared right after creation.
    HWND inbox = CreateWindowExW(0, MAILHOST_WINDOW_CLASS, u"Inbox (3)", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(inbox);
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(Auto_GetText(m_host), u"Inbox (3)");
    // The frame must remember the host's own title, not the borrowed one, or the destructor would
    // put back the wrong text.
    EXPECT_EQ(Str(m_frame->m_strHostTitle), kHostTitle);
    m_frame.reset();
    EXPECT_EQ(Auto_GetText(m_host), kHostTitle);
    DestroyWindow(inbox);
}

TEST_F(ComposerFrameTest, ThePolicyValueTurnedOffReachesTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Security\\Policies\\Policies", 0, nullptr, 0, 0, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The value is written with bit 0 set first and cleared afterwards, so that one run covers a
    // change that must be ignored and one that must be reported.
    const DWORD on = 1, off = 0;
    RegSetValueExW(key, u"00001033", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&on), sizeof(on));
    // The condition is never true, so this uses up the whole time limit and gives a wrong
    // notification the chance to arrive. Checking at once would pass even if the message came a
    // moment later.
    Auto_WaitFor([] { return false; }, 200);
    EXPECT_EQ(m_frame->Heard(WM_MMS_POLICY_CHANGED), 0) << "bit 0 set: no change to report";
    RegSetValueExW(key, u"00001033", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&off), sizeof(off));
    EXPECT_TRUE(Auto_WaitFor([this] { return m_frame->Heard(WM_MMS_POLICY_CHANGED) == 1; }, 5000));
    RegCloseKey(key);
}

TEST_F(ComposerFrameTest, ClassSettingsChooseVoiceMailAndVideoMessage)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, u"IPM.MMS.Voice", TRUE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VIDRA_CLASS_NAME, u"IPM.MMS.Vidra", TRUE));
    struct CASE {
        LPCWSTR messageClass;
        DWORD cdma;
        BOOL voice;
        BOOL video;
    };
    // Row one differs from the setting in case and still matches, so class names are compared
    // without regard to case. Rows two and three name the same class: it counts as a video message
    // only when CDMA support is on. The last row shows that CDMA alone is not enough.
    const CASE cases[] = {
        {u"ipm.mms.voice", 0, TRUE, FALSE},
        {u"IPM.MMS.Vidra", 0, FALSE, FALSE},
        {u"IPM.MMS.VIDRA", 1, FALSE, TRUE},
        {u"IPM.MMS", 1, FALSE, FALSE},
    };
    for (const CASE &c : cases) {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, c.cdma, TRUE));
        // A new frame for each row, since the flags follow from the class and settings at
        // creation. It is made without a host, so no draft or panels are involved.
        CNotingFrame frame;
        ASSERT_TRUE(frame.Create(nullptr, nullptr, 1, TRUE, -1, c.messageClass, FALSE));
        EXPECT_EQ(frame.m_bVoiceMail, c.voice) << Narrow(c.messageClass);
        EXPECT_EQ(frame.m_bVideoMessage, c.video) << Narrow(c.messageClass);
    }
}

// ---- Header area and rectangles ----------------------------------------------------

struct LAYOUT_CASE {
    const char *name;
    int width, height, dpi;
    // All in the frame's client coordinates: the header area, then the picture, text and sound
    // panels in the order ComputeItemRects fills them.
    RECT header, r0, r1, r2;
};

class ComposerFrameLayout : public ComposerFrameTest, public testing::WithParamInterface<LAYOUT_CASE> {};

TEST_P(ComposerFrameLayout, HeaderAreaAndStandardRectangles)
{
    const LAYOUT_CASE &c = GetParam();
    Screen(c.width, c.height, c.dpi);
    ASSERT_NO_FATAL_FAILURE(Open());
    PictureAndText();
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    // Read after BuildPanels. Tests that call ComputeItemRects without building panels fill
    // m_rcHeader themselves.
    EXPECT_EQ(Show(m_frame->m_rcHeader), Show(c.header));
    RECT rects[3]{};
    // Traced for Portrait96: the picture starts 4 below the header at 35 + 4 = 39 and is 136 high,
    // to 175. The text follows at 179 with 36, to 215, and the sound panel at 219 with 19, to 238.
    // The right edge is 226 - 4 = 222. In Landscape96 text and sound stand beside the picture and
    // together fill its height: 96 + 4 + 19 = 119.
    ASSERT_TRUE(m_frame->ComputeItemRects(rects, 3));
    EXPECT_EQ(Show(rects[0]), Show(c.r0));
    EXPECT_EQ(Show(rects[1]), Show(c.r1));
    EXPECT_EQ(Show(rects[2]), Show(c.r2));
    // The panels stand where the rule puts them, the header pane on its area.
    EXPECT_EQ(Show(RectInParent(m_frame->m_pVisualItem->m_hWnd)), Show(c.r0));
    EXPECT_EQ(Show(RectInParent(m_frame->m_pTextItem->m_hWnd)), Show(c.r1));
    EXPECT_EQ(Show(RectInParent(m_frame->m_pAudioItem->m_hWnd)), Show(c.r2));
    EXPECT_EQ(RectInParent(m_frame->m_pHeader->m_hWnd).left, c.header.left);
    // The second argument is the number of rectangles the caller has room for. Too small a number
    // is refused instead of giving part of the set.
    EXPECT_FALSE(m_frame->ComputeItemRects(rects, 2)) << "the standard set needs three";
}

// 240 x 320 at 96 DPI: scroll bars 13 wide, so the header area ends at
// 240 - 1 - 13. At 192 DPI every length doubles; at 131 DPI lengths round
// up: y(19) = 26, y(35) = 48, y(4) = 6, x(8) = 11, the bar 18.
// Landscape 320 x 240: R0 takes 3/5 of the 306-wide header area, truncated
// (183.6 -> 183).
INSTANTIATE_TEST_SUITE_P(
    Screens, ComposerFrameLayout,
    testing::Values(LAYOUT_CASE{"Portrait96", 240, 320, 96, {0, 0, 226, 35}, {8, 39, 222, 175}, {8, 179, 222, 215},
                                {8, 219, 222, 238}},
                    LAYOUT_CASE{"Portrait192", 480, 640, 192, {0, 0, 452, 70}, {16, 78, 444, 350}, {16, 358, 444, 430},
                                {16, 438, 444, 476}},
                    LAYOUT_CASE{"Portrait131", 240, 320, 131, {0, 0, 220, 48}, {11, 54, 214, 240}, {11, 246, 214, 296},
                                {11, 302, 214, 328}},
                    LAYOUT_CASE{"Landscape96", 320, 240, 96, {0, 0, 306, 35}, {8, 39, 191, 158}, {195, 39, 302, 135},
                                {195, 139, 302, 158}}),
    [](const testing::TestParamInfo<LAYOUT_CASE> &info) { return std::string(info.param.name); });

TEST_F(ComposerFrameTest, OtherSetsRectangles)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The header area of the 240 x 320 screen at 96 DPI, set by hand because BuildPanels is not
    // called in this test.
    m_frame->m_rcHeader = RECT{0, 0, 226, 35};
    RECT r[3]{};
    // Video message: a taller picture, the text below it; two rectangles.
    m_frame->m_bVideoMessage = TRUE;
    ASSERT_TRUE(m_frame->ComputeItemRects(r, 2));
    // The picture takes over the room of the missing sound panel and its gap: 136 + 4 + 19 = 159,
    // so it ends at 39 + 159 = 198. The text keeps its height of 36 and ends at 238, where the
    // sound panel ends in the standard set.
    EXPECT_EQ(Show(r[0]), Show(RECT{8, 39, 222, 198}));
    EXPECT_EQ(Show(r[1]), Show(RECT{8, 202, 222, 238}));
    m_frame->m_bVideoMessage = FALSE;
    // Voice mail with its text: the text at the foot of the voice area.
    m_frame->m_bVoiceMail = TRUE;
    m_frame->m_bVoiceMailText = TRUE;
    ASSERT_TRUE(m_frame->ComputeItemRects(r, 2));
    // The whole voice area runs from 39 to 269, as the case without text below shows. With text
    // the voice panel stops at 159, and the text is 36 high, ends 4 above 269 and is inset by 6 on
    // both sides.
    EXPECT_EQ(Show(r[0]), Show(RECT{0, 39, 226, 159}));
    EXPECT_EQ(Show(r[1]), Show(RECT{6, 229, 220, 265}));
    EXPECT_FALSE(m_frame->ComputeItemRects(r, 1)) << "the text panel needs a second rectangle";
    m_frame->m_bVoiceMailText = FALSE;
    ASSERT_TRUE(m_frame->ComputeItemRects(r, 1));
    EXPECT_EQ(Show(r[0]), Show(RECT{0, 39, 226, 269}));
    m_frame->m_bVoiceMail = FALSE;
    // Start-up pick without a toolbar: the soft-key bar's height comes off.
    m_frame->m_bEditMode = FALSE;
    ASSERT_TRUE(m_frame->ComputeItemRects(r, 1));
    // The area would be 226 high. What comes off depends on the toolbar: here there is none and
    // the menu bar's height is taken, while the start-up pick test, which builds a toolbar,
    // expects the toolbar's height instead.
    EXPECT_EQ(Show(r[0]), Show(RECT{0, 39, 226, 39 + 226 - GetSystemMetrics(SM_CYMENU)}));

    // A frame that was never created must refuse both calls, even with room for three rectangles.
    CNotingFrame unmade;
    EXPECT_FALSE(unmade.ComputeItemRects(r, 3)) << "no window";
    EXPECT_FALSE(unmade.PlaceItems(r, 3));
}

TEST_F(ComposerFrameTest, LandscapeVideoTextIsAsTallAsThePicture)
{
    Screen(320, 240, 96);
    ASSERT_NO_FATAL_FAILURE(Open());
    // The width 301 is chosen because 3/5 of it is not whole: 180.6 must become 180. The picture
    // then ends at 8 + 180 = 188, and the text starts 4 further on at 192 and ends at 301 - 4 =
    // 297.
    m_frame->m_rcHeader = RECT{0, 0, 301, 35};
    m_frame->m_bVideoMessage = TRUE;
    RECT r[2]{};
    ASSERT_TRUE(m_frame->ComputeItemRects(r, 2));
    EXPECT_EQ(r[0].right - r[0].left, 180) << "3/5 of 301, truncated";
    EXPECT_EQ(Show(r[1]), Show(RECT{192, 39, 297, 158}));
}

// ---- Panel sets ------------------------------------------------------------------------

TEST_F(ComposerFrameTest, StandardSetShownWithTheFirstSlideAndTheStartupAttachmentAsked)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    PictureAndText();
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    EXPECT_TRUE(IsWindowVisible(Frame()));
    EXPECT_TRUE(m_frame->m_bChildrenCreated);
    EXPECT_EQ(Auto_GetClass(m_frame->m_pVisualItem->m_hWnd), u"VisaulItem");
    EXPECT_EQ(Auto_GetClass(m_frame->m_pTextItem->m_hWnd), u"TextItem");
    EXPECT_EQ(Auto_GetClass(m_frame->m_pAudioItem->m_hWnd), u"AudioItem");
    EXPECT_EQ(m_frame->m_pVoiceMailItem, nullptr);
    EXPECT_EQ(m_frame->m_pSimpleItem, nullptr);
    // The panels have different types. The explicit vector type converts them to their common
    // base, which a plain braced list could not do.
    for (CSlideItem *panel : std::vector<CSlideItem *>{m_frame->m_pVisualItem, m_frame->m_pTextItem})
        EXPECT_FALSE(panel->IsDisabled());
    EXPECT_EQ(m_frame->m_pVisualItem->m_nMenuIndex, SLIDEITEM_MENU_VISUAL);
    EXPECT_EQ(m_frame->m_pTextItem->m_nMenuIndex, SLIDEITEM_MENU_TEXT);
    EXPECT_EQ(m_frame->m_pAudioItem->m_nMenuIndex, SLIDEITEM_MENU_SOUND);

    // The panels show the slide: paths in the part folder, the sound panel
    // empty and enabled.
    CString folder;
    // The panels hold full paths, whereas the slide's parts hold bare file names; the expected
    // path is the folder and the name joined as they are.
    m_message->GetPartFolder(&folder);
    const MMS_SLIDE *slide = Model()->GetSlide(0);
    EXPECT_EQ(Str(m_frame->m_pVisualItem->GetPath()),
              Str(folder) + Str(slide->media[SLIDE_SLOT_IMAGE]->part->fileName));
    EXPECT_EQ(m_frame->m_pVisualItem->GetMediaType(), MEDIA_TYPE_JPEG);
    EXPECT_EQ(Str(m_frame->m_pTextItem->GetPath()), Str(folder) + Str(slide->media[SLIDE_SLOT_TEXT]->part->fileName));
    EXPECT_NE(Str(m_frame->m_pTextItem->GetPath()).find(u"hello"), std::u16string::npos);
    EXPECT_TRUE(m_frame->m_pAudioItem->GetPath().IsEmpty());
    EXPECT_FALSE(m_frame->m_pAudioItem->IsDisabled());

    // The frame remembers which control is to have the focus. With a new message this is the
    // recipient field in the header pane.
    EXPECT_EQ(m_frame->m_hFocusWnd, GetDlgItem(m_frame->m_pHeader->m_hWnd, IDC_HEADER_TO));
    // The request for the start-up attachment is counted after the queue has run. The read-only
    // build further down must not make this request at all.
    Auto_RunUntilIdle();
    EXPECT_EQ(m_frame->Heard(WM_MMS_STARTUP_ATTACHMENT), 1);
    EXPECT_EQ(Auto_GetShellState().titleButton, IDOK);
}

// The frame's children of a class, its grandchildren (the header pane's
// controls) among them.
int ChildrenOfClass(HWND parent, const std::u16string &className)
{
    struct SEARCH {
        std::u16string name;
        int found;
    } search{className, 0};
    // The callback is a lambda without captures, as a plain function pointer is needed, so the
    // search state travels through lParam. It may live on the stack because EnumChildWindows
    // returns only when the enumeration is over.
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM lParam) -> BOOL {
            auto *s = reinterpret_cast<SEARCH *>(lParam);
            s->found += Auto_GetClass(child) == s->name;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(ComposerFrameTest, BuildingAgainReplacesThePanels)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    NewSlide();
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    // Exactly one window of each class afterwards means that the second build destroyed the first
    // set. Leftover windows would be counted even if hidden, since the enumeration does not look
    // at visibility.
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    for (const char16_t *name : {u"VisaulItem", u"TextItem", u"AudioItem", u"COMPOSER_SCROLL_WND"})
        EXPECT_EQ(ChildrenOfClass(Frame(), name), 1) << Narrow(name);
}

TEST_F(ComposerFrameTest, VideoMessageSetHasNoSoundPanel)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    // The flag and the mode are set directly, without the class settings that Create would read.
    // Both must be in place before BuildPanels, which chooses the panel set.
    m_frame->m_bVideoMessage = TRUE;
    m_frame->m_nMessageMode = MESSAGE_MODE_VIDEO;
    NewSlide();
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    EXPECT_NE(m_frame->m_pVisualItem, nullptr);
    EXPECT_NE(m_frame->m_pTextItem, nullptr);
    EXPECT_EQ(m_frame->m_pAudioItem, nullptr);
    EXPECT_EQ(m_frame->m_pVisualItem->m_nComposeKind, MESSAGE_MODE_VIDEO);
}

TEST_F(ComposerFrameTest, VoiceMailSetWithItsTextAndNoToolbar)
{
    // Set before Open, because Create compares the message class with this setting.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, u"IPM.MMS.Voice", TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 1, TRUE));
    ASSERT_NO_FATAL_FAILURE(Open(TRUE, u"IPM.MMS.Voice"));
    ASSERT_TRUE(m_frame->m_bVoiceMail);
    // The file holds just the AMR signature and no sound frames, which is enough for the model to
    // put it into the audio slot.
    PutOn(NewSlide(), PartFile("voice.amr", "#!AMR\n"));
    Model()->m_nCurrentSlide = 0;
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    ASSERT_NE(m_frame->m_pVoiceMailItem, nullptr);
    ASSERT_NE(m_frame->m_pTextItem, nullptr);
    EXPECT_EQ(m_frame->m_pVisualItem, nullptr);
    EXPECT_EQ(m_frame->m_pAudioItem, nullptr);
    EXPECT_EQ(m_frame->m_pToolbar, nullptr);
    EXPECT_EQ(Auto_GetClass(m_frame->m_pVoiceMailItem->m_hWnd), u"VoiceMailItem");
    EXPECT_EQ(m_frame->m_pVoiceMailItem->m_nMenuIndex, SLIDEITEM_MENU_NONE);
    EXPECT_TRUE(m_frame->m_pTextItem->m_nRendererFlag);
    // The same two rectangles that OtherSetsRectangles computes, here measured on the real
    // windows.
    EXPECT_EQ(Show(RectInParent(m_frame->m_pVoiceMailItem->m_hWnd)), Show(RECT{0, 39, 226, 159}));
    EXPECT_EQ(Show(RectInParent(m_frame->m_pTextItem->m_hWnd)), Show(RECT{6, 229, 220, 265}));
    CString folder;
    m_message->GetPartFolder(&folder);
    CString file;
    ASSERT_TRUE(m_frame->m_pVoiceMailItem->GetFilePath(&file));
    EXPECT_EQ(Str(file), Str(folder) + Str(Model()->GetSlide(0)->media[SLIDE_SLOT_AUDIO]->part->fileName));
    m_keys = Auto_GetSoftKeys(Frame());
    ASSERT_FALSE(m_keys.empty());
    EXPECT_EQ(m_keys[0].command, IDM_COMPOSE_SEND);
    // Without a toolbar the scroll area reaches the frame's bottom.
    EXPECT_EQ(m_frame->m_rcScrollArea.bottom, 268);
    // The panel's file plays on the process's audio instance.
    m_frame.reset();
    // Follows the frame's destruction on purpose: the panel must be gone before the audio instance
    // it plays on is shut down.
    QVR_Global::UninitAudioInstance();
}

TEST_F(ComposerFrameTest, StartupPickShowsThePlaceholderAndAShortToolbar)
{
    ASSERT_NO_FATAL_FAILURE(Open(FALSE));
    NewSlide();
    // While the picker stands in front nothing is built.
    auto picker = std::make_unique<CBaseWnd>();
    // The object has no window of its own; a non-null pointer is enough to hold the build back.
    m_frame->m_pPicker = picker.get();
    // TRUE here means that nothing went wrong, not that panels exist. Code after a successful
    // BuildPanels must not take the toolbar or the panels for granted while a picker is open.
    EXPECT_TRUE(m_frame->BuildPanels(FALSE));
    EXPECT_FALSE(IsWindowVisible(Frame()));
    EXPECT_EQ(m_frame->m_pToolbar, nullptr);
    // Cleared so that the next build goes through, and so that the frame keeps no pointer to an
    // object that ends with this test body.
    m_frame->m_pPicker = nullptr;

    const std::u16string picked = PartJpeg("picked.jpg", 64, 48);
    m_frame->m_strPickedPath = picked.c_str();
    m_frame->m_nPickedType = MEDIA_TYPE_JPEG;
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    ASSERT_NE(m_frame->m_pSimpleItem, nullptr);
    EXPECT_EQ(Auto_GetClass(m_frame->m_pSimpleItem->m_hWnd), u"SimpleItem");
    EXPECT_EQ(m_frame->m_pVisualItem, nullptr);
    EXPECT_EQ(std::u16string(LPCWSTR(m_frame->m_pSimpleItem->GetPath())), picked);

    const std::vector<AUTO_TOOLBAR_BUTTON> buttons = Buttons();
    // One real button and two fillers. The fillers have no command but are plain buttons, not
    // separators.
    ASSERT_EQ(buttons.size(), 3u);
    EXPECT_EQ(buttons[0].command, IDM_COMPOSE_PREVIEW);
    for (int i : {1, 2}) {
        EXPECT_EQ(buttons[i].command, 0);
        EXPECT_EQ(buttons[i].style, TBSTYLE_BUTTON);
    }
    EXPECT_TRUE(Counter().empty()) << "the counter is never updated";
    EXPECT_FALSE(m_frame->UpdateSlideCounter(FALSE));
    // The counterpart of the case without a toolbar: from the area of 226 the toolbar's own height
    // comes off here.
    EXPECT_EQ(Show(RectInParent(m_frame->m_pSimpleItem->m_hWnd)),
              Show(RECT{0, 39, 226, 39 + 226 - m_frame->m_pToolbar->GetHeight()}));
    // Menu 263: Send on the left, the edit choice in the menu.
    ASSERT_NE(SoftKey(IDM_COMPOSE_SEND), nullptr);
    // m_keys was filled by the SoftKey call just above, so this line must stay after it.
    EXPECT_TRUE(m_keys.at(1).popup);
}

TEST_F(ComposerFrameTest, ForwardWithoutDownloadIsReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(Open(TRUE, u"IPM.MMS", 6));
    // The draft does have a slide with contents. That makes the empty paths and the counter of 0
    // of 0 below meaningful: the read-only build leaves them out although there is something to
    // show.
    PictureAndText();
    ASSERT_TRUE(m_frame->BuildPanels(TRUE));
    for (CSlideItem *panel :
         std::vector<CSlideItem *>{m_frame->m_pVisualItem, m_frame->m_pTextItem, m_frame->m_pAudioItem}) {
        EXPECT_TRUE(panel->IsDisabled());
        EXPECT_TRUE(panel->GetPath().IsEmpty()) << "no refresh";
    }
    EXPECT_EQ(Counter(), CounterText(0, 0));
    for (int command : {IDM_COMPOSE_PREVIEW, IDM_COMPOSE_PREVIOUS_SLIDE, IDM_COMPOSE_NEXT_SLIDE})
        EXPECT_FALSE(Enabled(ButtonOf(command))) << command;
    // Menu 262: Send and Cancel, nothing else.
    m_keys = Auto_GetSoftKeys(Frame());
    ASSERT_EQ(m_keys.size(), 2u);
    EXPECT_EQ(m_keys[0].command, IDM_COMPOSE_SEND);
    EXPECT_EQ(m_keys[1].command, IDM_COMPOSE_CANCEL);
    Auto_RunUntilIdle();
    // Counted after the queue has run, since a posted request would not be seen earlier.
    EXPECT_EQ(m_frame->Heard(WM_MMS_STARTUP_ATTACHMENT), 0);
}

TEST_F(ComposerFrameTest, NothingIsBuiltWhileSomethingElseStandsInFront)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    NewSlide();
    CBaseWnd chooser;
    // A second pointer that holds the build back in the same way as the picker. The chooser lives
    // on the stack and the frame outlives it, so the pointer is cleared before the test ends.
    m_frame->m_pTemplateChooser = &chooser;
    EXPECT_TRUE(m_frame->BuildPanels(FALSE));
    EXPECT_EQ(m_frame->m_pToolbar, nullptr);
    EXPECT_FALSE(IsWindowVisible(Frame()));
    m_frame->m_pTemplateChooser = nullptr;

}

// ---- Toolbar ---------------------------------------------------------------------------

struct TOOLBAR_CASE {
    const char *name;
    int width, height;
    // All entries of the toolbar, separators included, unlike the positions below, which count
    // only entries that are not separators.
    size_t count;
    int previous, next;  // tooltip positions
    // In pixels at 96 DPI, relative to the counter's parent window.
    int counterX, counterWidth;
};

class ComposerFrameToolbar : public ComposerFrameTest, public testing::WithParamInterface<TOOLBAR_CASE> {};

TEST_P(ComposerFrameToolbar, TableTooltipsAndCounterPlace)
{
    const TOOLBAR_CASE &c = GetParam();
    Screen(c.width, c.height, 96);
    ASSERT_NO_FATAL_FAILURE(Open());
    NewSlide();
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    const std::vector<AUTO_TOOLBAR_BUTTON> buttons = Buttons();
    ASSERT_EQ(buttons.size(), c.count);
    const std::u16string preview(Res_LoadUiString(IDS_TIP_PREVIEW));
    const std::u16string previous(Res_LoadUiString(IDS_TIP_PREVIOUS));
    const std::u16string next(Res_LoadUiString(IDS_TIP_NEXT));
    ASSERT_FALSE(preview.empty());
    // Numbers the entries that can carry a tooltip. Separators are skipped without counting, so
    // tip falls behind the entry's index as soon as one is passed.
    int tip = 0;
    for (const AUTO_TOOLBAR_BUTTON &button : buttons) {
        if (button.style & TBSTYLE_SEP)
            continue;
        // The defaults describe a filler: no tooltip, command 0 and image -1. Entries that are
        // neither preview, previous nor next must match them.
        std::u16string expected;
        int command = 0, image = -1;
        if (tip == 0) {
            expected = preview, command = IDM_COMPOSE_PREVIEW, image = COMPOSE_IMAGE_PREVIEW;
        } else if (tip == c.previous) {
            expected = previous, command = IDM_COMPOSE_PREVIOUS_SLIDE, image = COMPOSE_IMAGE_PREVIOUS_SLIDE;
        } else if (tip == c.next) {
            expected = next, command = IDM_COMPOSE_NEXT_SLIDE;
            // The picture of the next button changes with the slides, so any image is accepted
            // here; CounterAndNextButtonFollowTheSlides checks it.
            image = button.image;
        }
        EXPECT_EQ(button.command, command) << "entry " << button.index;
        EXPECT_EQ(button.tooltip, expected) << "entry " << button.index;
        EXPECT_EQ(button.image, image) << "entry " << button.index;
        ++tip;
    }
    // Guards against a table that ends too early. For PortraitA, 7 + 1 + 3 gives 11 entries with a
    // position, so 9 of its 20 are separators; for LandscapeD, 11 + 1 gives 12, and 6 of its 18
    // are separators.
    EXPECT_EQ(tip, c.next + 1 + (c.count == 20 ? 3 : 0)) << "three fillers end table A";
    // The toolbar lies along the bottom, 2 above the frame's edge; the
    // texts stand on it.
    const RECT frame = ClientRectOnScreen(Frame());
    const RECT bar = Auto_GetRect(m_frame->m_pToolbar->m_hToolbar);
    EXPECT_EQ(bar.bottom, frame.bottom - 2);
    EXPECT_EQ(bar.right - bar.left, frame.right - frame.left);
    const RECT counter = RectInParent(m_frame->m_pSlideCounter->m_hWnd);
    EXPECT_EQ(counter.left, c.counterX);
    EXPECT_EQ(counter.right - counter.left, c.counterWidth);
    const RECT size = RectInParent(m_frame->m_pSizeText->m_hWnd);
    EXPECT_EQ(size.left, 30);
    EXPECT_EQ(size.right - size.left, 125);
}

INSTANTIATE_TEST_SUITE_P(Screens, ComposerFrameToolbar,
                         testing::Values(TOOLBAR_CASE{"PortraitA", 240, 320, 20, 6, 7, 180, 35},
                                         TOOLBAR_CASE{"SquareClass2A", 240, 240, 20, 6, 7, 180, 35},
                                         TOOLBAR_CASE{"SquareClass3B", 320, 320, 28, 2, 3, 180, 34},
                                         TOOLBAR_CASE{"WideClass5C", 800, 480, 21, 13, 14, 322, 35},
                                         TOOLBAR_CASE{"LandscapeD", 320, 240, 18, 10, 11, 254, 35}),
                         [](const testing::TestParamInfo<TOOLBAR_CASE> &info) { return std::string(info.param.name); });

TEST_F(ComposerFrameTest, CounterAndNextButtonFollowTheSlides)
{
    // A limit of 3 lets a few slides reach every state of the next button, including the disabled
    // one.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_SLIDES, 3, TRUE));
    ASSERT_NO_FATAL_FAILURE(Open());
    const std::u16string picture = PartJpeg("p.jpg", 32, 24);
    PutOn(NewSlide(), picture);
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    EXPECT_EQ(m_frame->m_pSlideCounter->m_format, UINT(DT_CENTER | DT_VCENTER | DT_SINGLELINE));

    struct STEP {
        const char *what;
        int slides;   // slides with a picture
        int current;
        bool previous;
        int nextImage;
        bool next;
    };
    // The rows must stay in order of rising slide count: the loop adds slides to one model and
    // never removes any. With the limit of 3, the last of two slides may still add one, while the
    // last of three can go neither on nor add, so next is disabled and shows its ordinary image.
    const STEP steps[] = {
        {"one slide: next adds one", 1, 0, false, COMPOSE_IMAGE_ADD_SLIDE, true},
        {"first of two", 2, 0, false, COMPOSE_IMAGE_NEXT_SLIDE, true},
        {"last of two", 2, 1, true, COMPOSE_IMAGE_ADD_SLIDE, true},
        {"first of three, full", 3, 0, false, COMPOSE_IMAGE_NEXT_SLIDE, true},
        {"last of three, full", 3, 2, true, COMPOSE_IMAGE_NEXT_SLIDE, false},
    };
    for (const STEP &step : steps) {
        while (Model()->GetSlideCount() < step.slides)
            PutOn(NewSlide(), picture);
        Model()->m_nCurrentSlide = step.current;
        // Changing the model's current slide does not touch the toolbar; this call brings the
        // counter and both buttons up to date.
        ASSERT_TRUE(m_frame->UpdateSlideCounter(FALSE));
        // The model counts slides from 0 and the display from 1, so current 2 of 3 slides reads as
        // 3 of 3.
        EXPECT_EQ(Counter(), CounterText(step.current + 1, step.slides)) << step.what;
        EXPECT_EQ(Enabled(ButtonOf(IDM_COMPOSE_PREVIOUS_SLIDE)), step.previous) << step.what;
        EXPECT_EQ(ButtonOf(IDM_COMPOSE_NEXT_SLIDE).image, step.nextImage) << step.what;
        EXPECT_EQ(Enabled(ButtonOf(IDM_COMPOSE_NEXT_SLIDE)), step.next) << step.what;
    }

    // A CDMA video message stops at its own slide limit.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_SLIDES, 9, TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 1, TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT, 3, TRUE));
    // The model still stands on the last of three slides. As a video message it has reached its
    // limit of 3, though the general limit is now 9. With the flag off again, 3 is below 9 and the
    // button offers to add a slide.
    m_frame->m_bVideoMessage = TRUE;
    ASSERT_TRUE(m_frame->UpdateSlideCounter(FALSE));
    EXPECT_EQ(ButtonOf(IDM_COMPOSE_NEXT_SLIDE).image, COMPOSE_IMAGE_NEXT_SLIDE);
    EXPECT_FALSE(Enabled(ButtonOf(IDM_COMPOSE_NEXT_SLIDE)));
    m_frame->m_bVideoMessage = FALSE;
    ASSERT_TRUE(m_frame->UpdateSlideCounter(FALSE));
    EXPECT_EQ(ButtonOf(IDM_COMPOSE_NEXT_SLIDE).image, COMPOSE_IMAGE_ADD_SLIDE);
}

TEST_F(ComposerFrameTest, SizeTextShowsTheEstimateAgainstTheLimit)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    PictureAndText();
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    CString size, limit, expected;
    Ui_FormatSizeText(Model()->GetMessageSize(), &size);
    Ui_FormatSizeText(int(Config_GetMaxSendSize()), &limit);
    // The short text alone takes well under 1024 bytes, so a larger size shows that the picture is
    // part of the estimate.
    ASSERT_GT(Model()->GetMessageSize(), 1024) << "the picture counts";
    expected.Format(Res_LoadUiString(IDS_COMPOSE_SIZE), LPCWSTR(size), LPCWSTR(limit));
    EXPECT_EQ(Str(m_frame->m_pSizeText->m_text), Str(expected));
    EXPECT_EQ(m_frame->m_pSizeText->m_format, UINT(DT_VCENTER | DT_SINGLELINE));
    EXPECT_NE(std::u16string(LPCWSTR(expected)).find(u"/"), std::u16string::npos);

    // 40,000 bytes more of text: the size follows the model.
    PutOn(NewSlide(), TextPart("long.txt", std::u16string(20000, u'a')));
    // The text control does not follow the model by itself; it is rewritten by this call. The
    // limit stays as computed above, and only the first number changes.
    ASSERT_TRUE(m_frame->UpdateSizeText());
    Ui_FormatSizeText(Model()->GetMessageSize(), &size);
    expected.Format(Res_LoadUiString(IDS_COMPOSE_SIZE), LPCWSTR(size), LPCWSTR(limit));
    EXPECT_EQ(Str(m_frame->m_pSizeText->m_text), Str(expected));
    EXPECT_EQ(Str(expected).find(u"3 KB/"), std::u16string::npos) << Narrow(Str(expected));
}

// ---- Soft keys -------------------------------------------------------------------------

TEST_F(ComposerFrameTest, SendIsEnabledOnlyWithRecipients)
{
    // One recipient in any of the three lists is enough to enable Send, so each list is filled
    // alone once, and one row leaves all three empty.
    struct CASE {
        LPCWSTR to, cc, bcc;
        bool enabled;
    };
    for (const CASE &c : {CASE{u"", u"", u"", false}, CASE{u"+15550001", u"", u"", true},
                          CASE{u"", u"", u"+15550002", true}, CASE{u"", u"ann@example.com", u"", true}}) {
        // Each case on a new draft: the frame took the last one's model.
        m_frame.reset();
        // The first round finds the model from SetUp and uses its draft. Open then gives that
        // model away, so later rounds make a new draft and model. The old frame must be gone by
        // then, because assigning m_message destroys the message it points to.
        if (!m_model) {
            m_message = NewDraft();
            ASSERT_TRUE(m_message);
            m_model = std::make_unique<CSlideModel>(m_message.get(), FALSE);
        }
        // Set before the panels are built, as the soft key's state is read right after BuildPanels
        // with no further update.
        ASSERT_TRUE(m_message->GetProps()->SetRecipients(c.to, c.cc, c.bcc));
        ASSERT_NO_FATAL_FAILURE(Open());
        NewSlide();
        ASSERT_TRUE(m_frame->BuildPanels(FALSE));
        const AUTO_SOFTKEY *send = SoftKey(IDM_COMPOSE_SEND);
        ASSERT_NE(send, nullptr);
        EXPECT_EQ(send->enabled, c.enabled) << Narrow(c.to) << Narrow(c.cc) << Narrow(c.bcc);
        EXPECT_EQ(m_keys.size(), 2u);
        EXPECT_TRUE(m_keys[1].popup) << "menu 257: the rest under Menu";
    }
}

TEST_F(ComposerFrameTest, EditMenuKeepsThePositionsTheWindowRemovesBy)
{
    // Checks the menu resource alone, without a frame. The positions are part of the contract
    // here: moving an entry in the resource changes what removal by position hits.
    HMENU menu = LoadMenuW(Res_GetStringModule(), MAKEINTRESOURCEW(IDM_COMPOSE_EDIT));
    ASSERT_TRUE(menu);
    HMENU popup = GetSubMenu(menu, 1);
    ASSERT_TRUE(popup);
    EXPECT_EQ(GetMenuItemID(popup, 9), UINT(IDM_COMPOSE_CANCEL));
    HMENU capture = GetSubMenu(popup, 5);
    ASSERT_TRUE(capture);
    EXPECT_EQ(GetMenuItemID(capture, 0), UINT(IDM_COMPOSE_CAPTURE_PHOTO));
    EXPECT_EQ(GetMenuItemID(capture, 1), UINT(IDM_COMPOSE_CAPTURE_VIDEO));
    HMENU options = nullptr;
    // The options submenu is found by its contents, not its place, so it may move within the
    // popup. GetSubMenu gives null for an ordinary entry, which the condition skips.
    for (int i = 0; i < GetMenuItemCount(popup); ++i)
        if (HMENU sub = GetSubMenu(popup, i); sub && GetMenuItemCount(sub) > 4 &&
                                               GetMenuItemID(sub, 4) == UINT(IDM_COMPOSE_MESSAGE_OPTIONS))
            options = sub;
    ASSERT_TRUE(options);
    HMENU colours = GetSubMenu(options, 0);
    ASSERT_TRUE(colours);
    ASSERT_EQ(GetMenuItemCount(colours), 12);
    // The commands of the twelve colours must follow one another without gaps and in menu order,
    // so that a command less the first one gives the colour's index.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(GetMenuItemID(colours, i), UINT(IDM_COMPOSE_BACKGROUND_FIRST + i));
    // Frees the submenus as well; popup, capture, options and colours are not valid after it.
    DestroyMenu(menu);
}

// ---- Scroll host -----------------------------------------------------------------------

std::vector<LPARAM> g_scrolled;

LRESULT ScrollParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_VSCROLL) {
        EXPECT_EQ(wParam, 1u);
        // lParam is the signed distance the bar moved, negative towards the top.
        g_scrolled.push_back(lParam);
        // An arbitrary mark. The host hands the parent's answer back to whoever sent WM_VSCROLL,
        // so 7 in the cases below shows that the parent was asked.
        return 7;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(ComposerFrameTest, ScrollHostMovesItsBarAndTellsTheParent)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ScrollParentProc;
    wc.lpszClassName = u"ScrollParent";
    RegisterClassW(&wc);
    HWND parent = CreateWindowExW(0, u"ScrollParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    CComposerScrollWnd host;
    ASSERT_TRUE(host.Create(parent, RECT{220, 0, 240, 100}, nullptr));
    EXPECT_EQ(Auto_GetClass(host.m_hWnd), u"COMPOSER_SCROLL_WND");
    EXPECT_EQ(DWORD(GetWindowLongW(host.m_hWnd, GWL_STYLE)), 0x50200000u);
    RECT client{};
    GetClientRect(host.m_hWnd, &client);
    // The steps derive from the height of the window, so the expected numbers below hold for a
    // height of 100 only: a line is a tenth of it, 10.
    ASSERT_EQ(client.bottom, 100);

    struct CASE {
        const char *what;
        // from travels in the high word of the message, while position is where the bar stands
        // beforehand. They are separate so that a case can make them differ.
        int code, from, position;
        LRESULT result;
        int after;
        std::vector<LPARAM> told;
    };
    // The target is worked out from the message's position, the distance from the bar's. Line down
    // from 95 gives 105, held to 100, and 5 is told. A thumb at 30 gives 31, which from 10 is 21;
    // a thumb at 150 is held to 100, told as 90; a thumb at 0 stays 0. Line down from 30 with the
    // bar already at 40 ends where the bar stands, so nothing is told and the result is 0.
    const CASE cases[] = {
        {"line down to the last position", SB_LINEDOWN, 95, 95, 7, 100, {5}},
        {"page down at the last position", SB_PAGEDOWN, 100, 100, 0, 100, {}},
        {"line up by a tenth", SB_LINEUP, 50, 50, 7, 40, {-10}},
        {"page up stops at the top", SB_PAGEUP, 60, 60, 7, 0, {-60}},
        {"line up at the top", SB_LINEUP, 0, 0, 0, 0, {}},
        {"thumb track one on", SB_THUMBTRACK, 30, 10, 7, 31, {21}},
        {"thumb position held to the last", SB_THUMBPOSITION, 150, 10, 7, 100, {90}},
        {"thumb at 0", SB_THUMBTRACK, 0, 40, 7, 0, {-40}},
        {"no move, nothing told", SB_LINEDOWN, 30, 40, 0, 40, {}},
        {"other codes", SB_ENDSCROLL, 10, 40, 0, 40, {}},
    };
    for (const CASE &c : cases) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        // The last reachable position is nMax - nPage + 1, here 199 - 100 + 1 = 100, the upper
        // bound in the cases above.
        info.nMax = 199;
        info.nPage = 100;
        info.nPos = c.position;
        SetScrollInfo(host.m_hWnd, SB_VERT, &info, FALSE);
        // Emptied for each case after the bar is set up, so the list holds only what this one
        // message caused.
        g_scrolled.clear();
        EXPECT_EQ(SendMessageW(host.m_hWnd, WM_VSCROLL, MAKEWPARAM(c.code, c.from), 0), c.result) << c.what;
        EXPECT_EQ(GetScrollPos(host.m_hWnd, SB_VERT), c.after) << c.what;
        EXPECT_EQ(g_scrolled, c.told) << c.what;
    }
    DestroyWindow(parent);
}

TEST_F(ComposerFrameTest, ScrollHostStandsRightOfTheHeaderAboveTheToolbar)
{
    ASSERT_NO_FATAL_FAILURE(Open());
    NewSlide();
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    const RECT area = m_frame->m_rcScrollArea;
    EXPECT_EQ(area.left, m_frame->m_rcHeader.right);
    // 268 is the height of the frame's client area at 240 x 320, from which the toolbar is taken.
    EXPECT_EQ(area.bottom, 268 - m_frame->m_pToolbar->GetHeight());
    EXPECT_EQ(Show(RectInParent(m_frame->m_pScrollHost->m_hWnd)), Show(area));
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(m_frame->m_pScrollHost->m_hWnd, SB_VERT, &info));
    // A page is 8/10 of the visible height, truncated.
    const int page = (area.bottom - area.top) * 8 / 10;
    EXPECT_EQ(int(info.nPage), page);
    // The last reachable position is nMax - page + 1, so this maximum makes it equal to the
    // content height. With nothing to scroll that is 0, and the bar stays at the top.
    EXPECT_EQ(info.nMax, m_frame->GetContentHeight() + page - 1);
    EXPECT_EQ(info.nPos, 0);

    // The header grew by 20: that much more to scroll.
    m_frame->m_rcHeader.bottom += 20;
    EXPECT_EQ(m_frame->GetContentHeight(), 20);
    m_frame->m_rcHeader.bottom -= 40;
    EXPECT_EQ(m_frame->GetContentHeight(), 0) << "never below 0";

    // The input panel takes its height off the scroll area.
    Auto_SetInputPanel(TRUE);
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0));
    ASSERT_TRUE(m_frame->ComputeScrollRect());
    EXPECT_EQ(m_frame->m_rcScrollArea.bottom, area.bottom - (sip.rcSipRect.bottom - sip.rcSipRect.top));
    // The input panel belongs to the whole simulated screen, so it is hidden again for the tests
    // that follow.
    Auto_SetInputPanel(FALSE);
}

// ---- Screens ---------------------------------------------------------------------------

struct SHOT_SCREEN {
    int width;
    int height;
};

class ComposerFrameShots : public ComposerFrameTest, public testing::WithParamInterface<SHOT_SCREEN> {};

TEST_P(ComposerFrameShots, APictureAndAText)
{
    Screen(GetParam().width, GetParam().height, 96);
    // The header's contents are set on the draft before the frame is built, so that they are there
    // when the panels are drawn.
    ASSERT_TRUE(m_message->GetProps()->SetRecipients(u"+15550002", u"", u""));
    ASSERT_TRUE(m_message->GetProps()->SetSubject(u"From the sea"));
    ASSERT_NO_FATAL_FAILURE(Open());
    MoveWindow(m_host, 0, 0, GetParam().width, GetParam().height, TRUE);
    PictureAndText();
    ASSERT_TRUE(m_frame->BuildPanels(FALSE));
    // Painting happens while the queue runs; a screenshot taken earlier could lack panels.
    Auto_RunUntilIdle();
    const std::string size = std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height);
    const std::string path = testing::TempDir() + "composer_frame_" + size + ".png";
    ASSERT_TRUE(Auto_SaveScreenshot(path.c_str()));
    // An outside program reads the file back, which checks that it is a real PNG of the screen's
    // size and not merely that saving reported success.
    EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + path + "'"), "PNG " + size) << path;

    RECT r[3]{};
    ASSERT_TRUE(m_frame->ComputeItemRects(r, 3));
    const RECT origin = ClientRectOnScreen(Frame());
    // Inside the panel's frame, on the screen.
    auto onScreen = [&origin](const RECT &rect) {
        // Drops 4 pixels on each side so that the border is not counted as contents; an empty
        // panel would otherwise differ from white through its frame alone.
        return RECT{origin.left + rect.left + 4, origin.top + rect.top + 4, origin.left + rect.right - 4,
                    origin.top + rect.bottom - 4};
    };
    EXPECT_GT(CountNot(onScreen(r[0]), kWhite), 100) << "the picture";
    EXPECT_GT(CountNot(onScreen(r[1]), kWhite), 20) << "the text";
    const RECT sizeText = Auto_GetRect(m_frame->m_pSizeText->m_hWnd);
    // The size text is left-aligned, so its top right corner shows plain background. Pixels that
    // differ from this sample are then taken for letters, whatever colour the toolbar has.
    const COLORREF back = Auto_GetScreenPixel(sizeText.right - 1, sizeText.top);
    EXPECT_GT(CountNot(sizeText, back), 20) << "the size text";
    if (GetParam().width > GetParam().height) {
        // Multiplying before dividing truncates once, at the end: 3 * 306 / 5 = 918 / 5 = 183, the
        // picture width of the Landscape96 case.
        EXPECT_EQ(r[0].right - r[0].left, 3 * (m_frame->m_rcHeader.right - m_frame->m_rcHeader.left) / 5);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, ComposerFrameShots,
                         testing::Values(SHOT_SCREEN{240, 320}, SHOT_SCREEN{320, 240}),
                         [](const testing::TestParamInfo<SHOT_SCREEN> &info) {
                             // The names must be unique and may hold only letters, digits and
                             // underscores, so width and height are joined with an x, as in
                             // 240x320.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace composer_frame_test
