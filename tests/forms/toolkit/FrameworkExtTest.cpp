// The forms' window framework over real windows: the DPI rule, the small
// window members, the button-face class, modeless dialogs, dialogs of two
// templates, the relayout of a live dialog from a template, white, rotatable
// and scrolled dialogs, and the display's rotation.
#include <string>
#include <vector>

#include "FrameworkExtFixtures.h"

namespace framework_ext {

// Each case sets a new screen and has the DPI read again, because the scaling functions work from
// the global DPI values. The screen's pixel size grows with the DPI, so its physical size stays
// about the same from case to case.
TEST_F(FrameworkExt, LayoutValuesScaleWithTheScreensDpi)
{
    // The 131 DPI case pins rounding to nearest: 10 * 131 / 96 is 13.6, which must give 14, while
    // plain integer division would give 13.
    struct Case {
        int dpi;
        int value;
        int scaled;
    } cases[] = {{96, 10, 10}, {192, 10, 20}, {192, 23, 46}, {131, 10, 14}};
    for (const Case &c : cases) {
        UseScreen(240 * c.dpi / 96, 320 * c.dpi / 96, c.dpi);
        EXPECT_EQ(Ui_ScaleX(c.value), c.scaled) << c.value << " at " << c.dpi;
        EXPECT_EQ(Ui_ScaleY(c.value), c.scaled) << c.value << " at " << c.dpi;
    }
}

// The member functions are called on an object that never had a window and on one whose window has
// been destroyed. Both must answer alike, with null or false, and must not act on whichever window
// currently holds the capture or focus.
TEST_F(FrameworkExt, WindowMembersGiveNothingWithoutAWindow)
{
    ProbeWnd holder;
    ASSERT_TRUE(holder.CreateEx(0, u"FwHolder", u"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, TestImage(), nullptr,
                                nullptr));
    // This window holds the capture for the whole loop. A member that passed its call on to the
    // global ReleaseCapture without checking its own window would take the capture away, and the
    // last check would show it.
    holder.SetCapture();

    ProbeWnd never;
    ProbeWnd gone;
    ASSERT_TRUE(gone.CreateEx(0, u"FwProbe", u"", WS_POPUP, 0, 0, 50, 50, TestImage(), nullptr, nullptr));
    DestroyWindow(gone.m_hWnd);
    for (ProbeWnd *wnd : {&never, &gone}) {
        RECT rect{1, 2, 3, 4};
        EXPECT_EQ(wnd->GetDlgItem(IDOK), nullptr);
        EXPECT_FALSE(wnd->IsWindow());
        EXPECT_FALSE(wnd->GetWindowRect(&rect));
        EXPECT_EQ(wnd->SetCapture(), nullptr);
        EXPECT_FALSE(wnd->ReleaseCapture());
        EXPECT_EQ(wnd->SetFocus(), nullptr);
    }
    EXPECT_EQ(GetCapture(), holder.m_hWnd) << "another window's capture is left alone";
}

TEST_F(FrameworkExt, WindowMembersActOnTheWindow)
{
    ProbeWnd first, second;
    ASSERT_TRUE(first.CreateEx(0, u"FwProbe", u"First", WS_POPUP | WS_VISIBLE, 10, 20, 100, 80, TestImage(),
                               nullptr, nullptr));
    ASSERT_TRUE(second.CreateEx(0, u"FwProbe", u"Second", WS_POPUP | WS_VISIBLE, 120, 20, 100, 80, TestImage(),
                                nullptr, nullptr));
    // For a child window the menu argument carries the control id, here 5, which is what
    // GetDlgItem looks up below.
    HWND child = CreateWindowExW(0, u"BUTTON", u"Go", WS_CHILD | WS_VISIBLE, 5, 5, 40, 20, first.m_hWnd,
                                 reinterpret_cast<HMENU>(UINT_PTR(5)), TestImage(), nullptr);
    ASSERT_NE(child, nullptr);

    EXPECT_EQ(first.GetDlgItem(5), child);
    EXPECT_EQ(first.GetDlgItem(6), nullptr);
    EXPECT_TRUE(first.IsWindow());
    EXPECT_TRUE(CBaseWnd::IsWindow(child));
    EXPECT_FALSE(CBaseWnd::IsWindow(nullptr));
    RECT rect{};
    EXPECT_TRUE(first.GetWindowRect(&rect));
    EXPECT_TRUE(SameRect(rect, Auto_GetRect(first.m_hWnd)));
    EXPECT_EQ(rect.left, 10);
    // The window was made at y 20 with a height of 80, so its bottom edge is 100.
    EXPECT_EQ(rect.bottom, 100);

    // Clears any capture still held, so that the first SetCapture below has no previous owner to
    // return. Each SetCapture returns the window that had the capture before: null for second,
    // then second's handle for first.
    ReleaseCapture();
    EXPECT_EQ(second.SetCapture(), nullptr);
    EXPECT_EQ(first.SetCapture(), second.m_hWnd);
    EXPECT_EQ(GetCapture(), first.m_hWnd);
    EXPECT_TRUE(first.ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);

    ::SetFocus(child);
    // SetFocus also returns the previous holder. The focus was put on the button just before, so
    // the button is expected back, not its parent window.
    EXPECT_EQ(second.SetFocus(), child);
    EXPECT_EQ(GetFocus(), second.m_hWnd);
}

TEST_F(FrameworkExt, CreateExPaintsTheButtonFaceAndReportsFailure)
{
    ProbeWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOPMOST, u"FwFace", u"", WS_POPUP | WS_VISIBLE, 20, 30, 60, 40, TestImage(),
                             nullptr, nullptr));
    EXPECT_TRUE(Auto_GetExStyle(wnd.m_hWnd) & WS_EX_TOPMOST);
    // The background is painted while messages are handled, so the queue has to run dry before the
    // pixel is read. The point (50, 50) is the centre of the 60 x 40 window placed at (20, 30).
    Auto_RunUntilIdle();
    EXPECT_EQ(Auto_GetScreenPixel(50, 50), GetSysColor(COLOR_BTNFACE));

    ProbeWnd refused;
    refused.createResult = FALSE;
    EXPECT_FALSE(refused.CreateEx(0, u"FwFace", u"", WS_POPUP, 0, 0, 10, 10, TestImage(), nullptr, nullptr))
        << "OnCreate's result";

    ProbeWnd orphan;
    // A WS_CHILD window needs a real parent. The made-up handle makes the window creation itself
    // fail, which is a different path from OnCreate refusing, and the object must be left without
    // a handle.
    EXPECT_FALSE(orphan.CreateEx(0, u"FwFace", u"", WS_CHILD, 0, 0, 10, 10, TestImage(),
                                 reinterpret_cast<HWND>(UINT_PTR(0x4321)), nullptr));
    EXPECT_EQ(orphan.m_hWnd, nullptr);
}

// The modal count is read twice: inside WM_INITDIALOG by the probe, and after Create returns. The
// first reading catches a count that is raised during creation and dropped again before Create
// ends.
TEST_F(FrameworkExt, AModelessDialogIsNotCountedAsModal)
{
    // The counter belongs to the global object and not to this dialog, so the checks compare with
    // its value at the start instead of with zero.
    const LONG before = QVR_Global::GetGlobal()->m_nModalDialogs;
    ProbeDialog dialog;
    ASSERT_TRUE(dialog.Create(TestImage(), nullptr, IDD_FW_PORTRAIT));
    // The flag starts false and is set only by the probe's WM_INITDIALOG handler. True therefore
    // shows both that the message reached the object and that the window's user data already
    // pointed to it.
    EXPECT_TRUE(dialog.boundAtInit);
    EXPECT_EQ(dialog.countAtInit, before);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, before);
    EXPECT_NE(dialog.m_hBrush, nullptr) << "the white brush";
    EXPECT_EQ(Auto_GetText(dialog.GetDlgItem(IDC_FW_TEXT)), u"Portrait");

    ProbeDialog refused;
    refused.createResult = FALSE;
    EXPECT_FALSE(refused.Create(TestImage(), nullptr, IDD_FW_PORTRAIT)) << "OnCreate's result";

    ProbeDialog missing;
    EXPECT_FALSE(missing.Create(TestImage(), nullptr, 9999));
    EXPECT_EQ(missing.m_hWnd, nullptr);
}

TEST_F(FrameworkExt, ATwoTemplateDialogOpensInTheScreensOrientation)
{
    // The square 240 x 240 screen pins the boundary: portrait needs a height greater than the
    // width, so equal sides take the landscape template.
    struct Case {
        int width, height;
        const char16_t *text;
        RECT list;
    } cases[] = {
        {240, 320, u"Portrait", kPortraitList},
        {240, 240, u"Landscape", kLandscapeList},
        {320, 240, u"Landscape", kLandscapeList},
    };
    for (const Case &c : cases) {
        UseScreen(c.width, c.height, 96);
        std::u16string text;
        bool placed = false;
        // The responder captures this pass's locals by reference, so the one from the previous
        // pass has to go before a new one is added.
        Auto_ClearResponders();
        // DoModal doesn't return until the dialog ends, so the responder must be in place
        // beforehand. It measures the dialog while its window still exists, stores the results in
        // the locals and then answers IDOK, which becomes DoModal's result.
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            text = Auto_GetText(GetDlgItem(modal.hwnd, IDC_FW_TEXT));
            // The expected rectangle is converted through the live dialog, because the pixel size
            // of a dialog unit depends on that dialog's font.
            placed = SameRect(ChildRect(modal.hwnd, IDC_FW_LIST), Units(modal.hwnd, c.list));
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        });
        CTwoTemplateDialog dialog;
        EXPECT_EQ(dialog.DoModal(TestImage(), IDD_FW_PORTRAIT, IDD_FW_LANDSCAPE, nullptr), IDOK);
        EXPECT_EQ(text, c.text) << c.width << " x " << c.height;
        EXPECT_TRUE(placed) << c.width << " x " << c.height;
    }
}

// The last two cases leave out the template for the orientation the screen turns to. The dialog
// then has nothing to be laid out from and must keep its controls, text and window rectangle
// through the turn.
TEST_F(FrameworkExt, ATwoTemplateDialogRelaysOutOnATurnOnlyWithBothTemplates)
{
    struct Case {
        int width, height;
        UINT portrait, landscape;
        bool relaid;
    } cases[] = {
        {240, 320, IDD_FW_PORTRAIT, IDD_FW_LANDSCAPE, true},
        {320, 240, IDD_FW_PORTRAIT, IDD_FW_LANDSCAPE, true},
        {240, 320, IDD_FW_PORTRAIT, 0, false},
        {320, 240, 0, IDD_FW_LANDSCAPE, false},
    };
    for (const Case &c : cases) {
        UseScreen(c.width, c.height, 96);
        const bool startsPortrait = c.width < c.height;
        // Where the list should be after the turn if the dialog is laid out again. It is the
        // list's place in the template for the opposite of the starting orientation.
        const RECT turnedList = startsPortrait ? kLandscapeList : kPortraitList;
        RECT before{}, unturned{}, after{}, expected{}, windowBefore{}, window{};
        std::u16string text;
        bool turned = false;
        Auto_ClearResponders();
        // The responder works in two passes over one open dialog. The first records the starting
        // layout, sends a settings change without a turn, rotates the screen and answers Wait to
        // keep the dialog open. The second, told apart by the turned flag, records the result and
        // closes the dialog with IDOK.
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (turned) {
                after = ChildRect(modal.hwnd, IDC_FW_LIST);
                expected = Units(modal.hwnd, turnedList);
                text = Auto_GetText(GetDlgItem(modal.hwnd, IDC_FW_TEXT));
                window = Auto_GetRect(modal.hwnd);
                return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
            }
            before = ChildRect(modal.hwnd, IDC_FW_LIST);
            windowBefore = Auto_GetRect(modal.hwnd);
            // A settings change that leaves the orientation as it was.
            SendMessageW(modal.hwnd, WM_SETTINGCHANGE, kScreenChanged, 0);
            unturned = ChildRect(modal.hwnd, IDC_FW_LIST);
            turned = true;
            Auto_Rotate();
            // Wakes the loop, so that it runs dry and asks once more.
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
        CTwoTemplateDialog dialog;
        EXPECT_EQ(dialog.DoModal(TestImage(), c.portrait, c.landscape, nullptr), IDOK);
        const std::string label = std::to_string(c.width) + " x " + std::to_string(c.height) + " with " +
                                  std::to_string(c.portrait) + ", " + std::to_string(c.landscape);
        EXPECT_TRUE(SameRect(unturned, before)) << label;
        if (c.relaid) {
            EXPECT_TRUE(SameRect(after, expected)) << label;
            EXPECT_EQ(text, startsPortrait ? u"Landscape" : u"Portrait") << label;
            // The screen's width is read after the turn, so a dialog opened at 240 x 320 must now
            // be 320 wide.
            EXPECT_EQ(window.right - window.left, GetSystemMetrics(SM_CXSCREEN)) << label << ": fills the screen";
        } else {
            EXPECT_TRUE(SameRect(after, before)) << label;
            EXPECT_TRUE(SameRect(window, windowBefore)) << label << ": left as it was";
            EXPECT_EQ(text, startsPortrait ? u"Portrait" : u"Landscape") << label;
        }
    }
}

// The control handles are taken once, before the relayout, and used again after it. That they
// still answer with their rows' selection shows that the existing controls are moved and given new
// text, not destroyed and made again.
TEST_F(FrameworkExt, ARelayoutPlacesEveryControlAndKeepsTheirState)
{
    LiveDialog dialog(IDD_FW_PORTRAIT);
    HWND list = dialog.Item(IDC_FW_LIST), combo = dialog.Item(IDC_FW_COMBO), icon = dialog.Item(IDC_FW_ICON);
    for (LPCWSTR row : {u"One", u"Two", u"Three"}) {
        SendMessageW(list, LB_ADDSTRING, 0, LPARAM(row));
        SendMessageW(combo, CB_ADDSTRING, 0, LPARAM(row));
    }
    // The two selections differ from each other and from the empty selection of a new list, so
    // lost or mixed-up state would show.
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    const IconImage firstIcon = ResourceIcon(IDI_FW_FIRST);
    const IconImage secondIcon = ResourceIcon(IDI_FW_SECOND);
    // Without this guard the icon check after the relayout could pass even if the image had never
    // been changed.
    ASSERT_NE(firstIcon, secondIcon) << "the two icons look different";
    ASSERT_EQ(DrawnIcon(StaticIcon(icon)), firstIcon);
    // The border must be missing at first, so that finding it at the end proves the style came
    // from the landscape template.
    EXPECT_FALSE(Auto_GetStyle(dialog.Hwnd()) & WS_BORDER);

    EXPECT_TRUE(Ui_RelayoutDialogFromTemplate(TestImage(), dialog.Hwnd(), IDD_FW_LANDSCAPE));

    for (const ControlPlace &place : kLandscapePlaces)
        EXPECT_TRUE(SameRect(ChildRect(dialog.Hwnd(), place.id), Units(dialog.Hwnd(), place.units))) << place.id;
    // A combo box's window is its closed field: the list's height is its own.
    const RECT comboAt = ChildRect(dialog.Hwnd(), IDC_FW_COMBO), comboUnits = Units(dialog.Hwnd(), kLandscapeCombo);
    EXPECT_EQ(comboAt.left, comboUnits.left);
    EXPECT_EQ(comboAt.top, comboUnits.top);
    EXPECT_EQ(comboAt.right, comboUnits.right);
    // The ICON statement gives no size: the control keeps its icon's.
    const RECT iconAt = ChildRect(dialog.Hwnd(), IDC_FW_ICON);
    const RECT iconUnits = Units(dialog.Hwnd(), {kLandscapeIcon.x, kLandscapeIcon.y, 0, 0});
    EXPECT_EQ(iconAt.left, iconUnits.left);
    EXPECT_EQ(iconAt.top, iconUnits.top);
    EXPECT_EQ(iconAt.right - iconAt.left, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(iconAt.bottom - iconAt.top, GetSystemMetrics(SM_CYICON));
    // The same static control must now show the other template's icon. Icons are compared by their
    // drawn pixels, since handles don't tell whether two images look alike.
    EXPECT_EQ(DrawnIcon(StaticIcon(icon)), secondIcon);
    EXPECT_EQ(Auto_GetText(dialog.Item(IDC_FW_TEXT)), u"Landscape");
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 2);
    EXPECT_TRUE(Auto_GetStyle(dialog.Hwnd()) & WS_BORDER) << "the template's styles";
}

// A static never destroys an image it was given: the images a relayout gives
// go with the dialog, and each turn frees the one before.
TEST_F(FrameworkExt, ARelaidOutIconGoesWithItsDialog)
{
    // The count is taken before the dialog exists and compared after the inner scope has destroyed
    // it, so anything the dialog or its relayouts left behind makes the last check fail.
    const int objects = Test_CountGdiObjects();
    HWND icon = nullptr;
    {
        LiveDialog dialog(IDD_FW_PORTRAIT);
        icon = dialog.Item(IDC_FW_ICON);
        EXPECT_TRUE(Ui_RelayoutDialogFromTemplate(TestImage(), dialog.Hwnd(), IDD_FW_LANDSCAPE));
        // The second relayout is compared with the count after the first, not with the one before
        // it. By then one given image is already held, so an equal count means that the new image
        // replaced the old one and the old one was freed.
        const int afterOne = Test_CountGdiObjects();
        EXPECT_TRUE(Ui_RelayoutDialogFromTemplate(TestImage(), dialog.Hwnd(), IDD_FW_PORTRAIT));
        EXPECT_EQ(Test_CountGdiObjects(), afterOne);
        EXPECT_EQ(DrawnIcon(StaticIcon(icon)), ResourceIcon(IDI_FW_FIRST));
    }
    EXPECT_FALSE(IsWindow(icon));
    EXPECT_EQ(Test_CountGdiObjects(), objects);
}

TEST_F(FrameworkExt, TwoUnnamedControlsAreStillMovedButGiveZero)
{
    LiveDialog dialog(IDD_FW_UNNAMED);
    // A false result doesn't mean that nothing happened: the controls are moved all the same, as
    // the places below show. A caller can't take false as a sign that the old layout is intact.
    EXPECT_FALSE(Ui_RelayoutDialogFromTemplate(TestImage(), dialog.Hwnd(), IDD_FW_UNNAMED_MOVED));
    EXPECT_TRUE(SameRect(ChildRect(dialog.Hwnd(), IDC_FW_TEXT), Units(dialog.Hwnd(), {60, 32, 110, 42})));
    // Both unnamed items name the first such control: it ends at the second's place.
    EXPECT_TRUE(SameRect(ChildRect(dialog.Hwnd(), 0xFFFF), Units(dialog.Hwnd(), {60, 18, 110, 28})));
}

// Items take effect as they are read, and a failure doesn't undo them. With the truncated template
// the text control has already moved when the cut is reached, while the list and the dialog's
// style stay as they were. A missing template fails before the text control is touched.
TEST_F(FrameworkExt, ATemplateCutShortOrMissingMovesNothingMore)
{
    LiveDialog dialog(IDD_FW_PORTRAIT);
    const RECT list = ChildRect(dialog.Hwnd(), IDC_FW_LIST);
    const RECT text = ChildRect(dialog.Hwnd(), IDC_FW_TEXT);
    const DWORD style = Auto_GetStyle(dialog.Hwnd());

    EXPECT_FALSE(Ui_RelayoutDialogFromTemplate(TestImage(), dialog.Hwnd(), 9999));
    EXPECT_TRUE(SameRect(ChildRect(dialog.Hwnd(), IDC_FW_TEXT), text));

    EXPECT_FALSE(Ui_RelayoutDialogFromTemplate(TestImage(), dialog.Hwnd(), IDD_FW_TRUNCATED));
    EXPECT_TRUE(SameRect(ChildRect(dialog.Hwnd(), IDC_FW_TEXT), Units(dialog.Hwnd(), {10, 20, 70, 32})))
        << "the whole item before the cut";
    EXPECT_TRUE(SameRect(ChildRect(dialog.Hwnd(), IDC_FW_LIST), list)) << "the cut item";
    EXPECT_EQ(Auto_GetStyle(dialog.Hwnd()), style) << "the cut template's styles";
}

TEST_F(FrameworkExt, AWhiteDialogPaintsButtonsOnWhiteWithABrushOfItsOwn)
{
    toolkit_fixtures::DrawTarget target(4, 4);
    // SetBkColor returns the colour it replaces. Black is set first, so the white that the later
    // call returns can only have been set by the handler in between.
    SetBkColor(target.Dc(), RGB(0, 0, 0));
    CWhiteDialog page;
    HBRUSH brush = page.OnCtlColorBtn(target.Dc(), nullptr);
    ASSERT_NE(brush, nullptr) << "made although no DoModal or Create ran";
    EXPECT_EQ(SetBkColor(target.Dc(), RGB(0, 0, 0)), RGB(0xFF, 0xFF, 0xFF)) << "white behind the text";
    RECT all{0, 0, 4, 4};
    FillRect(target.Dc(), &all, brush);
    EXPECT_EQ(target.At(2, 2), 0xFFFFFFu);
    // The same handle on a second call shows that the brush is kept by the object, so repeated
    // paint messages don't create a new one each time.
    EXPECT_EQ(page.OnCtlColorBtn(target.Dc(), nullptr), brush) << "made once";

    // The same handler is now reached through WM_CTLCOLORBTN on a real dialog. The brush must
    // arrive as the message's own result, because that is what the system paints the button's
    // background with.
    CWhiteDialog dialog;
    ASSERT_TRUE(dialog.Create(TestImage(), nullptr, IDD_FW_PORTRAIT));
    // The last direct call to the handler changed the colour again, so it goes back to black
    // before the message is sent.
    SetBkColor(target.Dc(), RGB(0, 0, 0));
    EXPECT_EQ(SendMessageW(dialog.m_hWnd, WM_CTLCOLORBTN, WPARAM(target.Dc()), LPARAM(dialog.GetDlgItem(IDOK))),
              LRESULT(dialog.m_hBrush));
    EXPECT_EQ(SetBkColor(target.Dc(), RGB(0, 0, 0)), RGB(0xFF, 0xFF, 0xFF)) << "white behind the text";
}

// A settings change alone isn't enough to lay the window out: the screen's orientation must differ
// from the one recorded in m_bPortrait. The record is updated with each turn, so a later message
// about the same orientation does nothing.
TEST_F(FrameworkExt, ARotatableWindowRelaysOutOncePerRealTurn)
{
    RotatingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, u"FwRotating", u"", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, TestImage(), nullptr,
                             nullptr));
    EXPECT_TRUE(wnd.m_bPortrait);

    EXPECT_EQ(SendMessageW(wnd.m_hWnd, WM_SETTINGCHANGE, kScreenChanged, 0), 0);
    EXPECT_EQ(wnd.relayouts, 0) << "no turn";
    Auto_Rotate();
    // No messages are pumped between the turn and this check, so the relayout must already have
    // run when Auto_Rotate returns.
    EXPECT_EQ(wnd.relayouts, 1);
    EXPECT_FALSE(wnd.m_bPortrait);
    EXPECT_EQ(SendMessageW(wnd.m_hWnd, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0), 0);
    EXPECT_EQ(SendMessageW(wnd.m_hWnd, WM_SETTINGCHANGE, kScreenChanged, 0), 0);
    EXPECT_EQ(wnd.relayouts, 1);
    Auto_Rotate();
    EXPECT_EQ(wnd.relayouts, 2);
    EXPECT_TRUE(wnd.m_bPortrait);

    UseScreen(320, 240, 96);
    // No window is created for this object. Its flag can therefore only come from the constructor
    // reading the screen, which has just been made landscape.
    RotatingWnd landscape;
    EXPECT_FALSE(landscape.m_bPortrait) << "recorded at construction";
}

TEST_F(FrameworkExt, AScrollDialogScrollsByLinePageAndThumb)
{
    UseScreen(480, 640, 192);
    ScrollHost host;
    ScrollingDialog &dialog = host.Dialog();
    const HWND hwnd = dialog.m_hWnd;
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const int page = client.bottom;
    const SCROLLINFO start = ScrollState(hwnd);
    EXPECT_EQ(start.nPos, 0);
    EXPECT_EQ(start.nMin, 0);
    EXPECT_EQ(start.nMax, Units(hwnd, {0, 0, 120, 400}).bottom) << "the content's height";
    EXPECT_EQ(int(start.nPage), page);
    // If the content fitted on one page there would be nothing to scroll, and the steps below
    // would prove nothing.
    ASSERT_LT(page, start.nMax);
    // The scroll range includes both ends, so the highest position that still shows a full page is
    // nMax - page + 1. With a range of 0 to 999 and a page of 600, for example, that is 400.
    const int last = start.nMax - page + 1;
    // The label's unscrolled place. Scrolling moves the controls up by the position, so at
    // position 20 the label must sit 20 pixels above this.
    const int top = Units(hwnd, kScrollTop).top;

    // The steps build on each other, each starting from the position the previous one left. They
    // cover the clamp at both ends: page up from 20 stops at 0, and a thumb at 30000 stops at
    // last. SB_THUMBTRACK leaves the position alone; only SB_THUMBPOSITION moves it. The first
    // page down expects exactly one page, which holds only while page is not greater than last.
    struct Step {
        WORD request;
        WORD thumb;
        int position;
    } steps[] = {
        {SB_LINEDOWN, 0, 20},  // 10 at 192 DPI
        {SB_LINEDOWN, 0, 40},
        {SB_LINEUP, 0, 20},
        {SB_PAGEUP, 0, 0},
        {SB_LINEUP, 0, 0},
        {SB_PAGEDOWN, 0, page},
        {SB_THUMBTRACK, 5, page},
        {SB_THUMBPOSITION, 5, 5},
        {SB_THUMBPOSITION, 30000, last},
        {SB_PAGEDOWN, 0, last},
        {SB_LINEDOWN, 0, last},
    };
    for (const Step &s : steps) {
        EXPECT_EQ(SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(s.request, s.thumb), 0), 0);
        EXPECT_EQ(ScrollState(hwnd).nPos, s.position) << s.request << ", " << s.thumb;
        EXPECT_EQ(ChildRect(hwnd, IDC_FW_TOP).top, top - s.position) << s.request << ", " << s.thumb;
    }
}

// The turn reaches the host first. It resizes itself to the new screen and only then passes the
// message to the dialog, whose PlaceWindow measures its parent. In the opposite order the dialog
// would be placed by the old width.
TEST_F(FrameworkExt, AScrollDialogIsLaidOutAgainWhenTheScreenTurns)
{
    UseScreen(240, 320, 96);
    ScrollHost host;
    ScrollingDialog &dialog = host.Dialog();
    const HWND hwnd = dialog.m_hWnd;
    const int content = ScrollState(hwnd).nMax;
    // Scrolls away from the top, so that position 0 after the turn is a real reset. An offset that
    // was kept would also shift the controls from their template places.
    SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    ASSERT_GT(ScrollState(hwnd).nPos, 0);
    // Opening the dialog may already have placed it, so the turn is measured against the count so
    // far.
    const int placements = dialog.placements;

    Auto_Rotate();

    EXPECT_EQ(dialog.placements, placements + 1);
    EXPECT_EQ(Auto_GetRect(hwnd).right - Auto_GetRect(hwnd).left, 320) << "placed across the turned screen";
    RECT client{};
    ::GetClientRect(hwnd, &client);
    const SCROLLINFO after = ScrollState(hwnd);
    EXPECT_EQ(after.nPos, 0);
    // The landscape template is 300 units high, the portrait one 400.
    EXPECT_EQ(after.nMax, Units(hwnd, {0, 0, 160, 300}).bottom) << "the landscape template's content";
    EXPECT_LT(after.nMax, content);
    EXPECT_EQ(int(after.nPage), client.bottom);
    for (const ControlPlace &place : kScrollLandscapePlaces)
        EXPECT_TRUE(SameRect(ChildRect(hwnd, place.id), Units(hwnd, place.units))) << place.id;

    SendMessageW(hwnd, WM_SETTINGCHANGE, kScreenChanged, 0);
    EXPECT_EQ(dialog.placements, placements + 1) << "no turn, no layout";
}

TEST_F(FrameworkExt, WhatAScrollBringsIntoViewIsPainted)
{
    ScrollHost host;
    const HWND hwnd = host.Dialog().m_hWnd;
    // Finishes the first painting while the label is still below the screen, so that ink found
    // later comes from painting after the scroll.
    Auto_RunUntilIdle();
    const int middle = ChildRect(hwnd, IDC_FW_MIDDLE).top;
    ASSERT_GT(middle, GetSystemMetrics(SM_CYSCREEN)) << "out of sight at first";
    // Scrolling by middle - 100 moves the label from middle to 100, well inside the screen.
    SendMessageW(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, middle - 100), 0);
    Auto_RunUntilIdle();

    const RECT label = Auto_GetRect(GetDlgItem(hwnd, IDC_FW_MIDDLE));
    ASSERT_EQ(label.top, 100);
    // The pixel just right of the label serves as the background. Pixels inside the label that
    // differ from it count as text, so a control that was moved but not painted again would give
    // no ink.
    const COLORREF background = Auto_GetScreenPixel(label.right + 2, label.top);
    int ink = 0;
    for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x)
            ink += Auto_GetScreenPixel(x, y) != background;
    EXPECT_GT(ink, 0) << "the label's text";
}

TEST_F(FrameworkExt, TheDisplayRotationFollowsTheTurns)
{
    EXPECT_EQ(Ui_GetDisplayRotation(), 0);
    // Four quarter turns bring the value back to 0. The list goes one turn further and ends on 1,
    // so the reset by Auto_SetScreen below is a visible change.
    for (int expected : {1, 2, 3, 0, 1}) {
        Auto_Rotate();
        EXPECT_EQ(Ui_GetDisplayRotation(), expected);
    }
    Auto_SetScreen(240, 320, 96);
    EXPECT_EQ(Ui_GetDisplayRotation(), 0);
}

TEST_F(FrameworkExt, TheShellsDialogSetUpFillsTheScreen)
{
    LiveDialog dialog(IDD_FW_PORTRAIT);
    EXPECT_TRUE(Ui_ShInitDialog(dialog.Hwnd(), SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN));
    const RECT window = Auto_GetRect(dialog.Hwnd());
    EXPECT_EQ(window.right - window.left, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_FALSE(Ui_ShInitDialog(nullptr, SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN));
}

}  // namespace framework_ext
