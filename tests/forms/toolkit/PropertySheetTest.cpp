// Property sheets of framework pages from the test program's image, run by
// the platform's sheet and driven through the automation: tabs, soft keys,
// the input panel, the form's close request.
#include <memory>
#include <string>
#include <vector>

#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/PropertySheet.h"
#include "FormDialogFixture.h"
#include "platform/shell.h"
#include "TestImage.h"

using form_dialogs::ActiveEvent;
using form_dialogs::WindowRectOf;

namespace {

// A page whose answer to OK is set by the test through m_bAccept. It counts the calls that reach
// it, so a test can tell a page that refused from a page that was not asked at all.
class CTestPage : public CPropertyPage {
public:
    CTestPage(UINT templateId, UINT titleId) : CPropertyPage(templateId, titleId) {}

    // The count goes up before the answer is chosen, so a refused attempt counts as well: one
    // refusal followed by one accepted OK leaves m_nApplied at 2.
    BOOL OnApply() override
    {
        ++m_nApplied;
        return m_bAccept ? CPropertyPage::OnApply() : FALSE;
    }
    // Leaves the help text empty, since the tests look only at which page was asked and how often.
    void GetHelpString(CString *out) override
    {
        ++m_nHelpAsked;
        out->Empty();
    }

    BOOL m_bAccept = TRUE;
    int m_nApplied = 0;
    int m_nHelpAsked = 0;
};

HWND Tabs(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
}

HWND CurrentPage(HWND sheet)
{
    return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

// Reads each caption into a buffer of 64 characters that includes the terminating null, so a
// caption longer than 63 characters would not come back whole.
std::vector<std::u16string> TabTexts(HWND tabs)
{
    std::vector<std::u16string> texts;
    int count = int(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        WCHAR text[64] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 64;
        SendMessageW(tabs, TCM_GETITEMW, WPARAM(i), LPARAM(&item));
        texts.push_back(text);
    }
    return texts;
}

// The sheet of the first two test pages over the form window.
class PropertySheet : public FormDialogTest {
protected:
    // The base set-up has to run first because the sheet is built on Form(). AddPage gets plain
    // pointers; the fixture keeps the ownership of both pages.
    void SetUp() override
    {
        FormDialogTest::SetUp();
        m_first = std::make_unique<CTestPage>(IDD_TEST_PAGE_FIRST, IDS_TEST_PAGE_FIRST);
        m_second = std::make_unique<CTestPage>(IDD_TEST_PAGE_SECOND, IDS_TEST_PAGE_SECOND);
        m_sheet = std::make_unique<CPropertySheet>(IDS_TEST_SHEET, Form(), 0);
        m_sheet->AddPage(m_first.get());
        m_sheet->AddPage(m_second.get());
    }
    // The reverse of SetUp: the sheet was given plain pointers to the pages, so it goes before
    // them, and the base fixture with the form comes last.
    void TearDown() override
    {
        m_sheet.reset();
        m_first.reset();
        m_second.reset();
        FormDialogTest::TearDown();
    }

    // Taps a tab and lets the sheet take the tap before the next step.
    static AUTO_ANSWER TapTab(HWND sheet, int index)
    {
        EXPECT_TRUE(Auto_TabTap(Tabs(sheet), index));
        return Wait();
    }

    std::unique_ptr<CTestPage> m_first, m_second;
    std::unique_ptr<CPropertySheet> m_sheet;
};

// The two steps run while DoModal is on the stack. The first records the sheet with the first page
// showing and then taps the second tab; the next records what the tap changed and presses OK. Most
// checks follow after DoModal has returned.
TEST_F(PropertySheet, TwoPagesFillTheScreenWithTabsBelowAndASoftKeyBarEach)
{
    // Copies of what the steps saw, kept out here because the windows can no longer be measured
    // once the sheet has closed.
    AUTO_MODAL seen{};
    RECT sheetRect{}, firstRect{}, tabsRect{};
    DWORD tabsStyle = 0;
    std::vector<std::u16string> tabs;
    HWND firstBar = nullptr, secondBar = nullptr;
    bool firstBarShown = false, secondBarShown = false, firstBarHidden = false;
    Steps({
        [&](const AUTO_MODAL &modal) {
            seen = modal;
            sheetRect = WindowRectOf(modal.hwnd);
            firstRect = WindowRectOf(m_first->m_hWnd);
            tabsRect = WindowRectOf(Tabs(modal.hwnd));
            tabsStyle = DWORD(GetWindowLongW(Tabs(modal.hwnd), GWL_STYLE));
            tabs = TabTexts(Tabs(modal.hwnd));
            firstBar = SHFindMenuBar(m_first->m_hWnd);
            firstBarShown = IsWindowVisible(firstBar);
            return TapTab(modal.hwnd, 1);
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(CurrentPage(modal.hwnd), m_second->m_hWnd);
            secondBar = SHFindMenuBar(m_second->m_hWnd);
            secondBarShown = IsWindowVisible(secondBar);
            // Uses the bar handle kept from the first step, so this asks whether the very same bar
            // vanished when the page changed.
            firstBarHidden = !IsWindowVisible(firstBar);
            return Press(IDOK);
        },
    });
    // Here and in the tests below, 1 is the result of a sheet ended by OK and 2 that of a
    // cancelled one, the values of IDOK and IDCANCEL.
    EXPECT_EQ(m_sheet->DoModal(), 1);

    EXPECT_EQ(seen.caption, u"Appointment");
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"When", u"Where"}));
    AUTO_SHELL_STATE shell = Auto_GetShellState();
    EXPECT_EQ(sheetRect.left, 0);
    EXPECT_EQ(sheetRect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(sheetRect.top, shell.visibleDesktop.top);
    EXPECT_TRUE(tabsStyle & TCS_BOTTOM);
    EXPECT_GE(tabsRect.top, firstRect.bottom) << "the tabs lie below the page";
    // The bar found through the shell from the page's window must be the one the page's own menu
    // bar object holds.
    EXPECT_EQ(m_first->m_pMenuBar->m_hMenuBar, firstBar);
    EXPECT_NE(firstBar, nullptr);
    EXPECT_NE(secondBar, nullptr);
    EXPECT_NE(firstBar, secondBar);
    EXPECT_TRUE(firstBarShown);
    EXPECT_TRUE(secondBarShown);
    EXPECT_TRUE(firstBarHidden) << "a page's bar goes with its page";
    EXPECT_EQ(m_first->m_nApplied, 1);
    EXPECT_EQ(m_second->m_nApplied, 1);

    // The form knew the sheet and each page while they were open.
    EXPECT_EQ(FormEvents(), (std::vector<ActiveEvent>{{WPARAM(seen.hwnd), 1},
                                                      {WPARAM(m_first->m_hWnd), 1},
                                                      {WPARAM(m_second->m_hWnd), 1},
                                                      {0, 0}}));
}

// The first OK meets a refusal, so the sheet stays and the second step gets its turn. That step
// records the state, lets the page accept and presses OK again, which ends the sheet. The two
// presses make two OnApply calls.
TEST_F(PropertySheet, APageThatRefusesToApplyKeepsTheSheetOnIt)
{
    m_first->m_bAccept = FALSE;
    bool stillOpen = false;
    HWND current = nullptr;
    Steps({
        [&](const AUTO_MODAL &) { return Press(IDOK); },
        [&](const AUTO_MODAL &modal) {
            stillOpen = IsWindowVisible(modal.hwnd);
            current = CurrentPage(modal.hwnd);
            m_first->m_bAccept = TRUE;
            return Press(IDOK);
        },
    });
    EXPECT_EQ(m_sheet->DoModal(), 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(current, m_first->m_hWnd);
    EXPECT_EQ(m_first->m_nApplied, 2);
}

// Only the second page refuses, but the first is asked again at the second OK: it accepted both
// times and still counts 2. A page's OnApply must therefore bear being called more than once
// before the sheet closes.
TEST_F(PropertySheet, APageAfterOneThatAppliedCanStillRefuse)
{
    m_second->m_bAccept = FALSE;
    bool stillOpen = false;
    HWND current = nullptr;
    Steps({
        [&](const AUTO_MODAL &modal) { return TapTab(modal.hwnd, 1); },
        [&](const AUTO_MODAL &) { return Press(IDOK); },
        [&](const AUTO_MODAL &modal) {
            stillOpen = IsWindowVisible(modal.hwnd);
            current = CurrentPage(modal.hwnd);
            m_second->m_bAccept = TRUE;
            return Press(IDOK);
        },
    });
    EXPECT_EQ(m_sheet->DoModal(), 1);
    EXPECT_TRUE(stillOpen) << "the first page's OK did not end the sheet";
    EXPECT_EQ(current, m_second->m_hWnd);
    EXPECT_EQ(m_first->m_nApplied, 2);
    EXPECT_EQ(m_second->m_nApplied, 2);
}

// Sends the first page the notification directly, with the sheet as its sender. The answer starts
// at -1, so the 0 expected later can only come from the page, and the second page's count shows
// that the request went to no other page.
TEST_F(PropertySheet, HelpFromTheSheetReachesThePagesHelp)
{
    LRESULT answer = -1;
    Steps({[&](const AUTO_MODAL &modal) {
        NMHDR help{modal.hwnd, 0, PSN_HELP};
        answer = SendMessageW(m_first->m_hWnd, WM_NOTIFY, 0, LPARAM(&help));
        return Press(IDCANCEL);
    }});
    EXPECT_EQ(m_sheet->DoModal(), 2);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(m_first->m_nHelpAsked, 1);
    EXPECT_EQ(m_second->m_nHelpAsked, 0);
}

// The step presses nothing and answers Wait, so the message alone has to end the sheet. The result
// is then that of a cancel, no page is applied, and the last event tells the form that nothing is
// open any more.
TEST_F(PropertySheet, TheFormsCloseRequestCancelsTheSheet)
{
    HWND sheet = nullptr;
    Steps({[&](const AUTO_MODAL &modal) {
        sheet = modal.hwnd;
        SendMessageW(modal.hwnd, WM_MMS_CLOSE, 0, 0);
        return Wait();
    }});
    EXPECT_EQ(m_sheet->DoModal(), 2);
    EXPECT_FALSE(IsWindow(sheet));
    std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].how, AUTO_HOW::Window) << "closed by the request, not by a default";
    ASSERT_FALSE(FormEvents().empty());
    EXPECT_EQ(FormEvents().front(), (ActiveEvent{WPARAM(sheet), 1}));
    EXPECT_EQ(FormEvents().back(), (ActiveEvent{0, 0}));
    EXPECT_EQ(m_first->m_nApplied, 0);
}

TEST_F(PropertySheet, APageAddedToTheRunningSheetBecomesATab)
{
    CTestPage third(IDD_TEST_PAGE_THIRD, IDS_TEST_PAGE_THIRD);
    std::vector<std::u16string> tabs;
    HWND current = nullptr;
    Steps({
        [&](const AUTO_MODAL &modal) {
            // The tab must exist as soon as AddPage returns: its text is read on the next line,
            // and the tap goes to index 2, the third tab.
            m_sheet->AddPage(&third);
            tabs = TabTexts(Tabs(modal.hwnd));
            return TapTab(modal.hwnd, 2);
        },
        [&](const AUTO_MODAL &modal) {
            current = CurrentPage(modal.hwnd);
            return Press(IDCANCEL);
        },
    });
    EXPECT_EQ(m_sheet->DoModal(), 2);
    EXPECT_EQ(tabs, (std::vector<std::u16string>{u"When", u"Where", u"Notes"}));
    // Two null handles would compare equal, so the handle is checked for null before it is
    // compared with the page's window.
    EXPECT_NE(current, nullptr);
    EXPECT_EQ(current, third.m_hWnd);
    EXPECT_NE(third.m_pMenuBar, nullptr);
}

// The caption that arrives has 259 characters, which with the terminating null fill 260. The first
// page is borrowed from the fixture, whose own sheet is not run in this test.
TEST_F(PropertySheet, TheCaptionIsCutToTheTitleBuffer)
{
    CPropertySheet longSheet(IDS_TEST_LONG_CAPTION, Form(), 0);
    longSheet.AddPage(m_first.get());
    std::u16string caption;
    Steps({[&](const AUTO_MODAL &modal) {
        caption = modal.caption;
        return Press(IDCANCEL);
    }});
    EXPECT_EQ(longSheet.DoModal(), 2);
    ASSERT_EQ(caption.size(), 259u);
    EXPECT_EQ(caption.substr(0, 3), u"ABC");
}

// Runs once at 96 dpi on a screen of 240 by 320 with a gap of 23, and once at 192 dpi on 480 by
// 640 with a gap of 46, so a distance that does not scale fails the second pass.
TEST_F(PropertySheet, APageFitsAboveTheInputPanel)
{
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        Auto_SetScreen(240 * dpi / 96, 320 * dpi / 96, dpi);
        // Zeroed after the screen has changed and before the page is built, so the scale of the
        // pass before does not carry over into this one.
        g_nDpiX = g_nDpiY = 0;
        int gap = 23 * dpi / 96;
        CTestPage page(IDD_TEST_PAGE_FIRST, IDS_TEST_PAGE_FIRST);
        CPropertySheet sheetOfOne(IDS_TEST_SHEET, Form(), 0);
        sheetOfOne.AddPage(&page);
        SIPINFO shown{}, hidden{};
        RECT sheet{}, before{}, above{}, below{};
        // The panel as the page reads it, and where the page went.
        auto fit = [&](SIPINFO *sip, RECT *fitted) {
            // SHSipInfo needs the structure's size filled in before the call.
            sip->cbSize = sizeof(SIPINFO);
            SHSipInfo(SPI_GETSIPINFO, 0, sip, 0);
            page.FitAboveInputPanel();
            *fitted = WindowRectOf(page.m_hWnd);
        };
        Auto_ClearResponders();
        Steps({
            [&](const AUTO_MODAL &modal) {
                sheet = WindowRectOf(modal.hwnd);
                before = WindowRectOf(page.m_hWnd);
                // The panel is switched in one step and measured in the next; the Wait between
                // them gives the sheet time to take the change.
                Auto_SetInputPanel(TRUE);
                return Wait();
            },
            [&](const AUTO_MODAL &) {
                fit(&shown, &above);
                Auto_SetInputPanel(FALSE);
                return Wait();
            },
            [&](const AUTO_MODAL &) {
                fit(&hidden, &below);
                return Press(IDCANCEL);
            },
        });
        EXPECT_EQ(sheetOfOne.DoModal(), 2);
        // The two bottoms expected below come from different edges of the panel's rectangle, so
        // the panel must really have been up in one reading and down in the other.
        ASSERT_TRUE(shown.fdwFlags & SIPF_ON);
        ASSERT_FALSE(hidden.fdwFlags & SIPF_ON);
        // With the panel up the page ends one gap above its top edge: a panel starting at y 200
        // would put the page's bottom at 177 at 96 dpi. With the panel down the bottom edge of its
        // rectangle is the measure instead.
        EXPECT_EQ(above.bottom, shown.rcSipRect.top - gap);
        EXPECT_EQ(below.bottom, hidden.rcSipRect.bottom - gap);
        // Only the bottom edge may move. The top stays where it was before the panel came up, and
        // the page keeps the full width of the sheet.
        for (const RECT &r : {above, below}) {
            EXPECT_EQ(r.top, before.top);
            EXPECT_EQ(r.left, sheet.left);
            EXPECT_EQ(r.right, sheet.right);
        }
    }
}

}  // namespace
