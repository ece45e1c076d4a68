// Property sheets as the forms run them: the start in order, pages made when
// first shown, switching with its refusals, ok and cancel, pages added and
// removed while the sheet shows, and sheets that cannot be made.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../dialogs/DialogFixture.h"
#include "../resource/TestImage.h"
#include "platform/commctrl.h"
#include "platform/shell.h"

using namespace dlgtest;

namespace sheettest {

// Each id names a dialog template; SetUp builds the templates for 101 to 103 into the test image.
constexpr WORD kGeneral = 101;
constexpr WORD kAbout = 102;
constexpr WORD kExtra = 103;
// SetUp puts no template with this id into the image, so a page record that names it can be taken
// in but its dialog cannot be made.
constexpr WORD kMissing = 199;
constexpr WORD kEditId = 1001;
// Sizes the per-page arrays below. They are indexed by the page number a record carries in its
// lParam, so a record numbered outside 0 to 2 would write past them.
constexpr int kPages = 3;

// What the sheet's callback, the pages' callbacks and their dialog
// procedures heard, in order: "sheet initialized", "1 create", "0 apply" ...
std::vector<std::string> g_log;

// How page n answers.
struct Answers {
    // Answer to PSN_KILLACTIVE: 0 lets the page be left, 1 keeps it current.
    LRESULT killActive = 0;
    // Answer to PSN_SETACTIVE: 0 accepts becoming current, -1 refuses and leaves the sheet on the
    // page it was leaving.
    LRESULT setActive = 0;
    // Answer to PSN_APPLY: either PSNRET_INVALID form keeps the sheet open, and the two differ in
    // which page is current afterwards.
    LRESULT apply = PSNRET_NOERROR;
    // Answer to PSPCB_CREATE: 0 stops the page before its dialog exists, so no WM_INITDIALOG
    // follows.
    UINT create = 1;
};
// Read while the sheet runs, so a test sets its answers after Reset, which puts the agreeable
// defaults back, and before Run.
Answers g_answers[kPages];
// The record belongs to the sheet, so tests follow this pointer during a step and not after the
// sheet has closed.
PROPSHEETPAGEW *g_created[kPages];  // the record PSPCB_CREATE carried
LPARAM g_initParam[kPages];          // WM_INITDIALOG's lParam
// The handles stay here after the sheet closes, so a test can still ask IsWindow about them; Reset
// sets them back to null.
HWND g_pages[kPages];
// Page n's own soft-key bar, made in its WM_INITDIALOG while g_pageBars is set.
bool g_pageBars = false;
// Stays null for a page that is not yet made or that was made while g_pageBars was false.
HWND g_bars[kPages];

// Puts the page number in front, so one log shows how the events of several pages interleave:
// Log(1, "init") adds "1 init".
void Log(int page, const std::string &what)
{
    g_log.push_back(std::to_string(page) + " " + what);
}

// Notices the tests do not expect still get a name, so they appear in the log and break its exact
// comparisons instead of passing unseen.
std::string NoticeName(UINT code)
{
    switch (code) {
    case PSN_SETACTIVE:
        return "setactive";
    case PSN_KILLACTIVE:
        return "killactive";
    case PSN_APPLY:
        return "apply";
    case PSN_RESET:
        return "reset";
    default:
        // The notice codes are small negative numbers held in a UINT; the cast keeps them
        // readable, so PSN_QUERYCANCEL comes out as "notice -209".
        return "notice " + std::to_string(int(code));
    }
}

// One procedure serves all the test pages. WM_INITDIALOG learns the page number from the record
// and keeps it in DWLP_USER, from where the later messages read it to choose the log entry and the
// answer.
INT_PTR PageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SETTINGCHANGE) {
        Log(int(GetWindowLongPtrW(hwnd, DWLP_USER)), "settingchange " + std::to_string(wParam));
        return FALSE;
    }
    if (msg == WM_INITDIALOG) {
        // For a property page, WM_INITDIALOG's lParam points to the page record, and that record's
        // own lParam holds the number given to Record.
        int n = int(reinterpret_cast<const PROPSHEETPAGEW *>(lParam)->lParam);
        // DWLP_USER is 0 until this runs, so a message logged earlier would count as page 0's.
        // That is why the number is stored before anything else is done.
        SetWindowLongPtrW(hwnd, DWLP_USER, n);
        g_pages[n] = hwnd;
        g_initParam[n] = lParam;
        Log(n, "init");
        if (g_pageBars) {
            // The bar's parent is the page, not the sheet, which is what lets it show and hide
            // with its page. hwndMB starts null and is filled in by the call.
            SHMENUBARINFO bar{sizeof(SHMENUBARINFO), hwnd, SHCMBF_HMENU, IDM_TEST_SOFTKEYS_TWO,
                              GetModuleHandleW(nullptr), 0, 0, nullptr, 0};
            EXPECT_TRUE(SHCreateMenuBar(&bar));
            g_bars[n] = bar.hwndMB;
        }
        return TRUE;
    }
    if (msg != WM_NOTIFY)
        return FALSE;
    // Any WM_NOTIFY is taken as one from the sheet. That holds because the page template has just
    // a static and an edit, neither of which sends WM_NOTIFY.
    auto *nm = reinterpret_cast<const PSHNOTIFY *>(lParam);
    int n = int(GetWindowLongPtrW(hwnd, DWLP_USER));
    Log(n, NoticeName(nm->hdr.code));
    // Notices without a field in Answers, PSN_RESET among them, are answered with 0.
    LRESULT answer = nm->hdr.code == PSN_KILLACTIVE ? g_answers[n].killActive
                     : nm->hdr.code == PSN_SETACTIVE ? g_answers[n].setActive
                     : nm->hdr.code == PSN_APPLY     ? g_answers[n].apply
                                                     : 0;
    // A dialog procedure's return value just says the message was handled. The sheet reads the
    // answer from DWLP_MSGRESULT, so without this line a refusal such as -1 would not reach it.
    SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, answer);
    return TRUE;
}

// The return value matters for PSPCB_CREATE, where 0 refuses the page. The page is known by the
// record's lParam, since its window does not exist yet at create and may be absent at release.
UINT PageCallback(HWND, UINT msg, PROPSHEETPAGEW *page)
{
    int n = int(page->lParam);
    if (msg == PSPCB_CREATE) {
        g_created[n] = page;
        Log(n, "create");
        return g_answers[n].create;
    }
    // Any message besides create and release is logged by number, so an unexpected one shows up in
    // the exact log comparisons.
    Log(n, msg == PSPCB_RELEASE ? "release" : "callback " + std::to_string(msg));
    return 0;
}

// As the forms' sheets do: the tabs go to the bottom once the sheet is made.
int SheetCallback(HWND sheet, UINT msg, LPARAM lParam)
{
    if (msg == PSCB_INITIALIZED) {
        g_log.push_back("sheet initialized");
        HWND tabs = HWND(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
        // The old style is read and one bit added, because writing TCS_BOTTOM alone would strip
        // the tab control of WS_CHILD, WS_VISIBLE and the rest.
        SetWindowLongW(tabs, GWL_STYLE, GetWindowLongW(tabs, GWL_STYLE) | LONG(TCS_BOTTOM));
    } else if (msg == PSCB_GETVERSION) {
        g_log.push_back("sheet version");
        return 526;
    } else if (msg == PSCB_GETTITLE) {
        g_log.push_back("sheet title");
        // For PSCB_GETTITLE, lParam is the sheet's title buffer. Writing here replaces the
        // header's "Caption", so tests can tell from the title whether the callback was heard.
        lstrcpyW(reinterpret_cast<LPWSTR>(lParam), u"Settings");
    }
    return 0;
}

// Adding 48, half of 96, rounds to the nearest pixel: 5 pixels at 144 dpi give (720 + 48) / 96 = 8
// for an exact 7.5, and 24 pixels at 192 dpi give 48.
int Scale(int pixels, int dpi)
{
    return (pixels * dpi + 48) / 96;
}

HWND TabsOf(HWND sheet)
{
    return HWND(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
}

HWND CurrentPage(HWND sheet)
{
    return HWND(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

bool Same(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// One thing done at each time the sheet's loop runs dry.
using Step = std::function<void(HWND sheet)>;
using Log_ = std::vector<std::string>;

// Holds for a sheet that uses SheetCallback and starts on page 0. Tests that drop the callback or
// start elsewhere compare g_log whole instead of going through AfterStart.
const Log_ kStart = {"sheet initialized", "sheet version", "sheet title", "0 create", "0 init", "0 setactive"};

// A page template as a form's resource script would have it: a captioned
// popup, which the sheet makes a child.
std::vector<BYTE> PageTemplate(const std::u16string &title)
{
    DialogDesc desc;
    desc.title = title;
    // The edit's WS_TABSTOP is what lets the Tab key stop on it, and its id is how
    // TabReachesTheShownPagesControls finds it.
    desc.items = {Static(0, u"Name", 4, 4, 40, 10),
                  ItemDesc{WS_VISIBLE | WS_BORDER | WS_TABSTOP, 4, 16, 80, 12, kEditId, Field::Ord(kEdit),
                           Field::Str(u""), {}}};
    return BuildTemplate(desc);
}

// SetUp builds the template image once for a test, and Reset readies the shared log, answers,
// records and header. A test then adjusts these and calls Run, which blocks until the sheet
// closes, and compares the log. Tests that loop over a table call Reset at the top of each round,
// so no case sees what an earlier one left.
class Sheets : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        m_image = std::make_unique<DeviceImage>(
            device, BuildImage({{Field::Ord(5), Field::Ord(kGeneral), PageTemplate(u"General template")},
                                {Field::Ord(5), Field::Ord(kAbout), PageTemplate(u"About template")},
                                {Field::Ord(5), Field::Ord(kExtra), PageTemplate(u"Extra template")}}));
        // Must come before Reset, which copies the module handle into the header and the records;
        // the assertion ends the setup if the image did not load.
        ASSERT_NE(m_image->Module(), nullptr);
        Reset();
    }

    // A fresh two-page sheet, for each case of a table.
    void Reset()
    {
        // Responders of an earlier case go first, since their steps may refer to locals of a loop
        // round that has ended.
        Auto_ClearResponders();
        g_log.clear();
        for (int n = 0; n < kPages; ++n) {
            g_answers[n] = Answers{};
            g_created[n] = nullptr;
            g_initParam[n] = 0;
            g_pages[n] = nullptr;
            g_bars[n] = nullptr;
        }
        g_pageBars = false;
        // Each record's number equals its place in the sheet, so "1 init" in the log means the
        // second tab.
        m_records = {Record(kGeneral, 0, u"General"), Record(kAbout, 1, u"About")};
        m_header = PROPSHEETHEADERW{};
        m_header.dwSize = sizeof(PROPSHEETHEADERW);
        // PSH_PROPSHEETPAGE says the pages come as an array of records, not as handles;
        // PSH_USECALLBACK makes the sheet heed pfnCallback.
        m_header.dwFlags = PSH_PROPSHEETPAGE | PSH_USECALLBACK | PSH_MAXIMIZE;
        m_header.hInstance = HINSTANCE(m_image->Module());
        m_header.pszCaption = u"Caption";
        m_header.pfnCallback = SheetCallback;
    }

    void TearDown() override
    {
        // Undoes SetUp in reverse: the image goes before the base fixture it was built upon is
        // taken down.
        m_image.reset();
        DialogTest::TearDown();
    }

    // PSP_USETITLE puts the given title on the tab in place of the template's caption, and
    // PSP_USECALLBACK turns pfnCallback on. The title is kept as a pointer, so the caller's string
    // must outlive the record; the tests pass literals.
    PROPSHEETPAGEW Record(WORD templateId, int n, const char16_t *title) const
    {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof(PROPSHEETPAGEW);
        page.dwFlags = PSP_USETITLE | PSP_USECALLBACK;
        page.hInstance = HINSTANCE(m_image->Module());
        page.pszTemplate = MAKEINTRESOURCEW(templateId);
        page.pszTitle = title;
        page.pfnDlgProc = PageProc;
        page.lParam = n;
        page.pfnCallback = PageCallback;
        return page;
    }

    // Runs the sheet over the owner, taking the steps at the loop's first
    // idle times; a sheet still open after them is cancelled, as the modal
    // automation cancels any dialog nobody answers.
    INT_PTR Run(std::vector<Step> steps, HWND owner = nullptr)
    {
        // These fields are filled in here and not in Reset, because a test may add records in
        // between, which changes the count and can move the vector's storage. Anything a test
        // itself wrote to them is overwritten.
        m_header.hwndParent = owner;
        m_header.nPages = UINT(m_records.size());
        m_header.ppsp = m_records.data();
        // The lambda owns the steps and is mutable so that its position survives from one idle
        // time to the next. With two steps, the first two calls each run one and answer Wait, and
        // the third answers Pass, which leaves the sheet to the default cancel.
        Auto_AddResponder([steps = std::move(steps), next = size_t(0)](const AUTO_MODAL &modal) mutable {
            if (next == steps.size())
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            // The position moves on before the step runs, so a step that brings the responder in
            // again would not be repeated.
            steps[next++](modal.hwnd);
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
        return PropertySheetW(&m_header);
    }

    // The log after the start's events, which every sheet here begins with.
    static Log_ AfterStart()
    {
        // A log shorter than the start is reported here, and the std::min below keeps the slices
        // within it, so the test goes on to show what was heard.
        EXPECT_GE(g_log.size(), kStart.size());
        EXPECT_EQ(Log_(g_log.begin(), g_log.begin() + std::min(g_log.size(), kStart.size())), kStart);
        return Log_(g_log.begin() + std::min(g_log.size(), kStart.size()), g_log.end());
    }

    // Goes through the tab control as a user's tap does, not through a message to the sheet, so
    // the switch can be refused along the way.
    static void Tap(HWND sheet, int tab) { EXPECT_TRUE(Auto_TabTap(TabsOf(sheet), tab)); }

    std::unique_ptr<DeviceImage> m_image;
    std::vector<PROPSHEETPAGEW> m_records;
    PROPSHEETHEADERW m_header{};
};

TEST_F(Sheets, StartsInOrderWithTheTabsWhereTheCallbackPutThem)
{
    // The second round doubles the density and the screen together: 240 by 320 becomes 480 by 640,
    // and the tab row grows from 24 to 48 pixels.
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        Reset();
        Auto_SetScreen(Scale(240, dpi), Scale(320, dpi), dpi);
        HWND owner = Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, Scale(240, dpi), Scale(320, dpi)});
        HWND shown = nullptr;
        INT_PTR result = Run({[&](HWND sheet) {
                                 shown = sheet;
                                 // The sheet is modal, so its owner is disabled while it shows;
                                 // after Run the test checks that it is enabled again.
                                 EXPECT_FALSE(IsWindowEnabled(owner));
                                 EXPECT_EQ(Auto_GetText(sheet), u"Settings");
                                 HWND tabs = TabsOf(sheet);
                                 EXPECT_EQ(Auto_GetClass(tabs), WC_TABCONTROLW);
                                 EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 2);
                                 HWND page = CurrentPage(sheet);
                                 EXPECT_EQ(page, g_pages[0]);
                                 DWORD style = Auto_GetStyle(page);
                                 EXPECT_TRUE(style & WS_CHILD);
                                 EXPECT_FALSE(style & (WS_CAPTION | WS_POPUP));
                                 EXPECT_EQ(GetParent(page), sheet);

                                 // The tab row along the bottom of the sheet's client area,
                                 // the page filling the rest.
                                 RECT client = ClientOnScreen(sheet);
                                 int row = Scale(24, dpi);
                                 EXPECT_TRUE(Same(Auto_GetRect(tabs),
                                                  RECT{client.left, client.bottom - row, client.right, client.bottom}));
                                 EXPECT_TRUE(Same(Auto_GetRect(page),
                                                  RECT{client.left, client.top, client.right, client.bottom - row}));
                                 RECT bottom{client.left, client.bottom - row, client.right, client.bottom};
                                 RECT top{client.left, client.top, client.right, client.top + row};
                                 // Counting pixels proves the row is also painted at the bottom:
                                 // the button-face colour is found there and not in a strip of the
                                 // same height at the top.
                                 EXPECT_GT(CountOnScreen(GetSysColor(COLOR_BTNFACE), bottom), 0);
                                 EXPECT_EQ(CountOnScreen(GetSysColor(COLOR_BTNFACE), top), 0);
                             }},
                             owner);
        EXPECT_EQ(result, 2);
        EXPECT_FALSE(IsWindow(shown));
        EXPECT_TRUE(IsWindowEnabled(owner));
        // Cancelled by the automation's default: the made page resets, and
        // every page's record is released, the one never shown too.
        EXPECT_EQ(AfterStart(), (Log_{"0 reset", "0 release", "1 release"}));
        DestroyWindow(owner);
    }
}

TEST_F(Sheets, WithoutTheCallbackTheTabsStayOnTopAndTheCaptionIsTheTitle)
{
    // pfnCallback stays set, so this also shows that the flag alone decides. With no "sheet"
    // entries in the log, AfterStart does not fit and g_log is compared whole.
    m_header.dwFlags &= ~PSH_USECALLBACK;
    INT_PTR result = Run({[](HWND sheet) {
        EXPECT_EQ(Auto_GetText(sheet), u"Caption");
        RECT client = ClientOnScreen(sheet);
        RECT tabs = Auto_GetRect(TabsOf(sheet));
        EXPECT_EQ(tabs.top, client.top);
        EXPECT_EQ(Auto_GetRect(CurrentPage(sheet)).top, tabs.bottom);
    }});
    EXPECT_EQ(result, 2);
    EXPECT_EQ(g_log, (Log_{"0 create", "0 init", "0 setactive", "0 reset", "0 release", "1 release"}));
}

TEST_F(Sheets, APageIsMadeWhenItFirstBecomesCurrent)
{
    struct Case {
        const char *name;
        Step choose;
    } cases[] = {
        {"tap", [](HWND sheet) { Tap(sheet, 1); }},
        {"PSM_SETCURSEL", [](HWND sheet) { EXPECT_EQ(SendMessageW(sheet, PSM_SETCURSEL, 1, 0), TRUE); }},
        {"Right key",
         [](HWND sheet) {
             // The arrow key changes tabs only while the tab control has the focus.
             SetFocus(TabsOf(sheet));
             Auto_KeyPress(VK_RIGHT);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Run({c.choose,
             [&](HWND sheet) {
                 EXPECT_EQ(CurrentPage(sheet), g_pages[1]);
                 EXPECT_EQ(SendMessageW(TabsOf(sheet), TCM_GETCURSEL, 0, 0), 1);
                 EXPECT_FALSE(IsWindowVisible(g_pages[0]));
                 EXPECT_TRUE(IsWindowVisible(g_pages[1]));
                 // WM_INITDIALOG carried the sheet's copy of the record, the
                 // one the page's callback was asked with.
                 ASSERT_NE(g_created[1], nullptr);
                 EXPECT_EQ(g_initParam[1], LPARAM(g_created[1]));
                 // The sheet works on its own copy, so the pointer differs from the test's record
                 // while the contents, such as lParam, agree.
                 EXPECT_NE(g_created[1], &m_records[1]);
                 EXPECT_EQ(g_created[1]->lParam, 1);
                 // The way back is checked in the next step, after the loop has run dry again. As
                 // page 1 is asked to leave and page 0 is set active once more, neither is created
                 // a second time.
                 Tap(sheet, 0);
             },
             [](HWND sheet) { EXPECT_EQ(CurrentPage(sheet), g_pages[0]); }});
        // Made once: back on the first page, nothing is made again.
        EXPECT_EQ(AfterStart(), (Log_{"0 killactive", "1 create", "1 init", "1 setactive", "1 killactive",
                                      "0 setactive", "0 reset", "1 reset", "0 release", "1 release"}));
    }
}

// Tab walks from the sheet's tabs into the shown page's controls, as a
// person reaches a field of a page by keys alone.
TEST_F(Sheets, TabReachesTheShownPagesControls)
{
    HWND edit = nullptr;
    Run({[&](HWND sheet) {
             SetFocus(TabsOf(sheet));
             Auto_KeyPress(VK_TAB);
         },
         [&](HWND sheet) {
             edit = GetDlgItem(CurrentPage(sheet), kEditId);
             EXPECT_EQ(GetFocus(), edit);
         }});
    // Catches what the comparison in the step would let through: an edit that was not found while
    // nothing had the focus, where both handles are null, or a step that did not run.
    EXPECT_NE(edit, nullptr);
}

// A turn or the input panel reaches every page made so far, shown or not,
// so each can lay itself out again; a page not yet made hears nothing. The
// sheet itself fits the turned screen first.
TEST_F(Sheets, ATurnRefitsTheSheetAndEveryMadePageHearsOfItAndOfTheInputPanel)
{
    // The third page is not shown in this test. It is there so that a notice sent to an unmade
    // page would have something to reach.
    m_records.push_back(Record(kExtra, 2, u"Extra"));
    Run({[](HWND sheet) { Tap(sheet, 1); },
         [](HWND) {
             // Cleared in a step after the tap, so the entries from making page 1 are out of the
             // log before the panel is raised.
             g_log.clear();
             Auto_SetInputPanel(TRUE);
         },
         [](HWND) {
             // An exact match, so a second notice to a page or an entry for page 2 would fail it.
             EXPECT_EQ(g_log, (Log_{"0 settingchange " + std::to_string(SPI_SETSIPINFO),
                                    "1 settingchange " + std::to_string(SPI_SETSIPINFO)}));
             g_log.clear();
             // The turn comes while the panel is still up, which is why more notices may follow
             // the two that are checked below.
             Auto_Rotate();
         },
         [](HWND sheet) {
             // The sheet fits the turned screen's band, and its page with it.
             RECT client = ClientOnScreen(sheet);
             EXPECT_EQ(client.right - client.left, GetSystemMetrics(SM_CXSCREEN));
             EXPECT_EQ(Auto_GetRect(CurrentPage(sheet)).right - Auto_GetRect(CurrentPage(sheet)).left,
                       GetSystemMetrics(SM_CXSCREEN));
             // The turn moves the raised panel too, which is announced after it.
             ASSERT_GE(g_log.size(), 2u);
             EXPECT_EQ(Log_(g_log.begin(), g_log.begin() + 2),
                       (Log_{"0 settingchange " + std::to_string(SETTINGCHANGE_RESET),
                             "1 settingchange " + std::to_string(SETTINGCHANGE_RESET)}));
         }});
    // The panel and the screen's turn are not part of what Reset restores, so the test undoes both
    // itself.
    Auto_SetInputPanel(FALSE);
    Auto_Rotate();
}

TEST_F(Sheets, RefusalsKeepTheCurrentPage)
{
    struct Case {
        const char *name;
        // Fields left out of the braces keep the defaults of Answers, so each case changes a
        // single reply. A refusal by the new page's PSN_SETACTIVE comes after its dialog is made;
        // a refusal by its callback comes before. In neither case does page 0 hear another
        // "setactive".
        Answers first, second;
        Log_ heard;
    } cases[] = {
        {"the current page keeps itself", {.killActive = 1}, {}, {"0 killactive"}},
        {"the new page refuses", {}, {.setActive = -1}, {"0 killactive", "1 create", "1 init", "1 setactive"}},
        {"the new page's callback refuses", {}, {.create = 0}, {"0 killactive", "1 create"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_answers[0] = c.first;
        g_answers[1] = c.second;
        Run({[](HWND sheet) { Tap(sheet, 1); },
             [](HWND sheet) {
                 EXPECT_EQ(CurrentPage(sheet), g_pages[0]);
                 EXPECT_EQ(SendMessageW(TabsOf(sheet), TCM_GETCURSEL, 0, 0), 0);
                 EXPECT_TRUE(IsWindowVisible(g_pages[0]));
                 // Marks the point where the checks end. The cancel that follows adds resets and
                 // releases, which are not part of what the case compares.
                 g_log.push_back("--");
             }});
        Log_ heard = AfterStart();
        // Cuts the log at the mark. Had the step not run, find would give the end, nothing would
        // be cut, and the cancel's entries would make the comparison fail.
        heard.resize(std::find(heard.begin(), heard.end(), "--") - heard.begin());
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(Sheets, OkAppliesThePagesMadeSoFar)
{
    // Sent and not posted, so the whole round of notices is over when the step returns and the
    // next step sees its outcome.
    auto ok = [](HWND sheet) { SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0); };
    auto tap1 = [](HWND sheet) { Tap(sheet, 1); };
    auto tap0 = [](HWND sheet) { Tap(sheet, 0); };
    auto onFirst = [](HWND sheet) { EXPECT_EQ(CurrentPage(sheet), g_pages[0]); };
    struct Case {
        const char *name;
        // Page 0's answer to PSN_APPLY; page 1 keeps the agreeable default in all the cases.
        LRESULT firstApplies;
        std::vector<Step> steps;
        INT_PTR result;
        // The current page hears "killactive" first, then the made pages hear "apply" in tab
        // order, whichever is current. When page 0 refuses, page 1 is not asked. The sheet stays
        // open, the steps run out and the default cancel gives the resets and the result 2.
        Log_ heard;
    } cases[] = {
        {"one page made", PSNRET_NOERROR, {ok}, 1, {"0 killactive", "0 apply", "0 release", "1 release"}},
        {"two pages made",
         PSNRET_NOERROR,
         {tap1, ok},
         1,
         {"0 killactive", "1 create", "1 init", "1 setactive", "1 killactive", "0 apply", "1 apply", "0 release",
          "1 release"}},
        {"a page keeps the sheet on the current page",
         PSNRET_INVALID_NOCHANGEPAGE,
         {tap1, ok, [](HWND sheet) { EXPECT_EQ(CurrentPage(sheet), g_pages[1]); }},
         2,
         {"0 killactive", "1 create", "1 init", "1 setactive", "1 killactive", "0 apply", "0 reset", "1 reset",
          "0 release", "1 release"}},
        {"a page becomes current to be mended",
         PSNRET_INVALID,
         {tap1, ok, onFirst},
         2,
         {"0 killactive", "1 create", "1 init", "1 setactive", "1 killactive", "0 apply", "0 setactive", "0 reset",
          "1 reset", "0 release", "1 release"}},
        {"back on the first page",
         PSNRET_NOERROR,
         {tap1, tap0, ok},
         1,
         {"0 killactive", "1 create", "1 init", "1 setactive", "1 killactive", "0 setactive", "0 killactive",
          "0 apply", "1 apply", "0 release", "1 release"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        g_answers[0].apply = c.firstApplies;
        EXPECT_EQ(Run(c.steps), c.result);
        EXPECT_EQ(AfterStart(), c.heard);
    }
}

TEST_F(Sheets, EveryWayToCancelResetsTheMadePagesAndGivesTwo)
{
    struct Case {
        const char *name;
        // Run after page 1 has become current, so there are two made pages to reset. EndDialog is
        // given IDOK on purpose of the check: the result is still 2, as that code does not become
        // the sheet's.
        Step cancel;
    } cases[] = {
        {"IDCANCEL", [](HWND sheet) { SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); }},
        {"Escape", [](HWND) { Auto_KeyPress(VK_ESCAPE); }},
        {"EndDialog on a page", [](HWND) { EndDialog(g_pages[1], IDOK); }},
        {"the owner destroyed", [](HWND sheet) { DestroyWindow(GetWindow(sheet, GW_OWNER)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        HWND owner = Create(WS_POPUP | WS_VISIBLE, RECT{0, 0, 240, 320});
        HWND shown = nullptr;
        INT_PTR result = Run({[&](HWND sheet) {
                                  shown = sheet;
                                  Tap(sheet, 1);
                              },
                              c.cancel, [](HWND) { g_log.push_back("still open"); }},
                             owner);
        EXPECT_EQ(result, 2);
        // The log holds no "still open", so the sheet closed before the step after the cancel, and
        // no "killactive" or "apply", which belong to ok.
        EXPECT_EQ(AfterStart(), (Log_{"0 killactive", "1 create", "1 init", "1 setactive", "0 reset", "1 reset",
                                      "0 release", "1 release"}));
        EXPECT_FALSE(IsWindow(shown));
        EXPECT_FALSE(IsWindow(g_pages[0]));
        EXPECT_FALSE(IsWindow(g_pages[1]));
        // In the last case the cancel itself destroyed the owner, so there is nothing left to
        // check or destroy.
        if (IsWindow(owner)) {
            EXPECT_TRUE(IsWindowEnabled(owner));
            DestroyWindow(owner);
        }
    }
}

TEST_F(Sheets, TheModalDescriptionOffersOkAndCancel)
{
    std::vector<AUTO_BUTTON> offered;
    Auto_ClearModalJournal();
    // This responder notes the buttons and passes, which leaves the sheet to the next one, the
    // press of IDOK. Run adds a third with no steps, which would pass as well.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        offered = modal.buttons;
        return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
    });
    Auto_AddResponder(Auto_PressButton(IDOK));
    EXPECT_EQ(Run({}), 1);
    // Id and label must match on the same button, and a count of exactly 1 rules out a missing
    // button as well as a doubled one.
    auto count = [&](int id, const std::u16string &label) {
        return std::count_if(offered.begin(), offered.end(),
                             [&](const AUTO_BUTTON &b) { return b.id == id && b.label == label; });
    };
    EXPECT_EQ(count(IDOK, u"ok"), 1);
    EXPECT_EQ(count(IDCANCEL, u"cancel"), 1);
    std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadModalJournal();
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].kind, AUTO_MODAL_DIALOG);
    EXPECT_EQ(journal[0].caption, u"Settings");
    EXPECT_EQ(journal[0].answer, 1);
    EXPECT_EQ(journal[0].how, AUTO_HOW::Responder);
}

TEST_F(Sheets, FillsTheShellBandUnderItsTitleAndEndsByTheTitleButton)
{
    struct Screen {
        int width, height, dpi;
    };
    // Upright and sideways screens at both densities, so a width taken for a height or an unscaled
    // band would show.
    for (const Screen &screen : {Screen{240, 320, 96}, Screen{320, 240, 96}, Screen{480, 640, 192},
                                 Screen{640, 480, 192}}) {
        SCOPED_TRACE(testing::Message() << screen.width << "x" << screen.height << " at " << screen.dpi);
        Reset();
        Auto_SetScreen(screen.width, screen.height, screen.dpi);
        int band = Scale(26, screen.dpi);
        RECT shown{};
        AUTO_SHELL_STATE shell;
        INT_PTR result = Run({[&](HWND sheet) {
            // Taken inside the step, because the sheet and the shell's state for it are gone once
            // Run returns.
            shown = Auto_GetRect(sheet);
            shell = Auto_GetShellState();
            EXPECT_TRUE(Auto_PressTitleButton());
        }});
        // One band stays free at the top and one at the bottom. On 480x640 at 192 dpi the band is
        // 52 pixels, so the sheet spans 52 to 588.
        EXPECT_TRUE(Same(shown, RECT{0, band, screen.width, screen.height - band}));
        EXPECT_TRUE(shell.navigationBar);
        EXPECT_EQ(shell.title, u"Settings");
        EXPECT_EQ(shell.titleButton, IDOK);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(AfterStart(), (Log_{"0 killactive", "0 apply", "0 release", "1 release"}));
    }
}

TEST_F(Sheets, APagesOwnBarShowsOnlyWithItsPage)
{
    g_pageBars = true;
    // Needs both pages made, since it looks at both bars; the first step therefore checks page 0's
    // bar by hand. A hidden page must still find its own bar.
    auto shows = [](int page) {
        for (int n : {0, 1}) {
            EXPECT_EQ(IsWindowVisible(g_bars[n]), n == page) << "bar of page " << n;
            EXPECT_EQ(SHFindMenuBar(g_pages[n]), g_bars[n]);
        }
        // Visible is not enough: the bar must also be the topmost window at its centre, not
        // covered by the other page's bar.
        EXPECT_EQ(WindowFromPoint(wmtest::Centre(Auto_GetRect(g_bars[page]))), g_bars[page]);
    };
    INT_PTR result = Run({[](HWND sheet) {
                              ASSERT_NE(g_bars[0], nullptr);
                              EXPECT_TRUE(IsWindowVisible(g_bars[0]));
                              EXPECT_EQ(WindowFromPoint(wmtest::Centre(Auto_GetRect(g_bars[0]))), g_bars[0]);
                              EXPECT_EQ(SHFindMenuBar(sheet), nullptr) << "the pages' bars are not the sheet's";
                              Tap(sheet, 1);
                          },
                          [&](HWND sheet) {
                              ASSERT_NE(g_bars[1], nullptr);
                              shows(1);
                              Tap(sheet, 0);
                          },
                          [&](HWND) {
                              shows(0);
                              EXPECT_TRUE(Auto_PressTitleButton());
                          }});
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(IsWindow(g_bars[0]));
    EXPECT_FALSE(IsWindow(g_bars[1]));
}

TEST_F(Sheets, PagesComeAndGoWhileTheSheetShows)
{
    PROPSHEETPAGEW extra = Record(kExtra, 2, u"Extra");
    INT_PTR result = Run({[&](HWND sheet) {
                              HPROPSHEETPAGE page = CreatePropertySheetPageW(&extra);
                              ASSERT_NE(page, nullptr);
                              EXPECT_EQ(SendMessageW(sheet, PSM_ADDPAGE, 0, LPARAM(page)), TRUE);
                              EXPECT_EQ(SendMessageW(TabsOf(sheet), TCM_GETITEMCOUNT, 0, 0), 3);
                              // Comes directly after the start in the expected log, which shows
                              // that adding a page makes no dialog; "2 create" follows once its
                              // tab is tapped.
                              g_log.push_back("added");
                              Tap(sheet, 2);
                          },
                          [](HWND sheet) {
                              EXPECT_EQ(CurrentPage(sheet), g_pages[2]);
                              // The current page goes: the one before it takes its place.
                              SendMessageW(sheet, PSM_REMOVEPAGE, 2, 0);
                              EXPECT_FALSE(IsWindow(g_pages[2]));
                              EXPECT_EQ(CurrentPage(sheet), g_pages[1]);
                              EXPECT_EQ(SendMessageW(TabsOf(sheet), TCM_GETITEMCOUNT, 0, 0), 2);
                              EXPECT_EQ(SendMessageW(TabsOf(sheet), TCM_GETCURSEL, 0, 0), 1);
                              SendMessageW(sheet, WM_COMMAND, IDOK, 0);
                          }});
    EXPECT_EQ(result, 1);
    // Page 2 is released at its removal and not again at the end, and ok applies the two pages
    // that remain.
    EXPECT_EQ(AfterStart(), (Log_{"added", "0 killactive", "2 create", "2 init", "2 setactive", "2 release",
                                  "1 create", "1 init", "1 setactive", "1 killactive", "0 apply", "1 apply",
                                  "0 release", "1 release"}));
}

TEST_F(Sheets, APageTheSheetHoldsIsNotAddedAgain)
{
    PROPSHEETPAGEW extra = Record(kExtra, 2, u"Extra");
    INT_PTR result = Run({[&](HWND sheet) {
        HPROPSHEETPAGE page = CreatePropertySheetPageW(&extra);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(SendMessageW(sheet, PSM_ADDPAGE, 0, LPARAM(page)), TRUE);
        // The refused second add must leave the tab count at 3 and the page held once; held twice,
        // it would be released twice when the sheet closes.
        EXPECT_EQ(SendMessageW(sheet, PSM_ADDPAGE, 0, LPARAM(page)), FALSE);
        EXPECT_EQ(SendMessageW(TabsOf(sheet), TCM_GETITEMCOUNT, 0, 0), 3);
        SendMessageW(sheet, WM_COMMAND, IDOK, 0);
    }});
    EXPECT_EQ(result, 1);
    // Released once, with the sheet.
    EXPECT_EQ(AfterStart(), (Log_{"0 killactive", "0 apply", "0 release", "1 release", "2 release"}));
}

TEST_F(Sheets, PagesByHandleGoWithTheSheet)
{
    HPROPSHEETPAGE pages[] = {CreatePropertySheetPageW(&m_records[0]), CreatePropertySheetPageW(&m_records[1])};
    // phpage and ppsp share one union in the header, and this flag says which is meant. Run would
    // fill in ppsp, so the test calls PropertySheetW itself.
    m_header.dwFlags &= ~PSH_PROPSHEETPAGE;
    m_header.nPages = 2;
    m_header.phpage = pages;
    m_header.nStartPage = 1;
    Auto_AddResponder(Auto_PressButton(IDOK));
    EXPECT_EQ(PropertySheetW(&m_header), 1);
    // Page 0 is not shown, so it is neither made nor applied, yet its handle is released with the
    // sheet.
    EXPECT_EQ(g_log, (Log_{"sheet initialized", "sheet version", "sheet title", "1 create", "1 init", "1 setactive",
                           "1 killactive", "1 apply", "0 release", "1 release"}));
}

TEST_F(Sheets, SheetsThatCannotBeMadeGiveMinusOne)
{
    struct Case {
        const char *name;
        // Changes the header or the records after the header points at them, so a change to a
        // record is seen by the sheet.
        std::function<void(PROPSHEETHEADERW &, std::vector<PROPSHEETPAGEW> &)> spoil;
        // Shows how far the attempt got. A bad header or an empty sheet takes in no page; a bad
        // second record releases the first; a bad owner releases both; a missing template fails
        // after "0 create" with no "0 init".
        Log_ heard;
    } cases[] = {
        {"header size", [](PROPSHEETHEADERW &h, auto &) { h.dwSize = 40; }, {}},
        {"page size", [](PROPSHEETHEADERW &, auto &pages) { pages[1].dwSize = 40; }, {"0 release"}},
        {"no pages", [](PROPSHEETHEADERW &h, auto &) { h.nPages = 0; }, {}},
        {"owner no window", [](PROPSHEETHEADERW &h, auto &) { h.hwndParent = HWND(uintptr_t(0x1234)); },
         {"0 release", "1 release"}},
        {"start page without template",
         [](PROPSHEETHEADERW &, auto &pages) { pages[0].pszTemplate = MAKEINTRESOURCEW(kMissing); },
         {"sheet initialized", "sheet version", "sheet title", "0 create", "0 release", "1 release"}},
    };
    // The shell's frame comes with the process's first shell call and stays
    // with the process: made first, it is nothing a sheet leaves behind.
    SHINITDLGINFO noDialog{SHIDIM_FLAGS, nullptr, 0};
    // No dialog is given, so the call returns FALSE, but it still brings up the shell's frame
    // before any windows are counted.
    EXPECT_FALSE(SHInitDialog(&noDialog));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Counted anew for each case; an equal count afterwards proves that the failed sheet left
        // no window behind.
        int windows = WindowsOfThisThread();
        // Run is not used, because it would overwrite the owner and page count that some cases
        // spoil. No responder is needed, as the sheet fails before its loop.
        m_header.nPages = UINT(m_records.size());
        m_header.ppsp = m_records.data();
        c.spoil(m_header, m_records);
        EXPECT_EQ(PropertySheetW(&m_header), -1);
        EXPECT_EQ(g_log, c.heard);
        EXPECT_EQ(WindowsOfThisThread(), windows);
    }
    PROPSHEETPAGEW wrong = m_records[0];
    wrong.dwSize = 40;
    EXPECT_EQ(CreatePropertySheetPageW(&wrong), nullptr);
    g_log.clear();
    // After the last case this record still names the missing template. The handle is made all the
    // same, since the template matters when the dialog is made, and destroying a handle no sheet
    // took releases it.
    EXPECT_TRUE(DestroyPropertySheetPage(CreatePropertySheetPageW(&m_records[0])));
    EXPECT_EQ(g_log, (Log_{"0 release"}));
}

}  // namespace sheettest
