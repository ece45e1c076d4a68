// PropertySheetW: a modal "Dialog" holding a tab control and one child
// dialog per page, filling the shell's full-screen band with ok in the
// navigation bar. A page's window is made the first time it becomes current;
// every page that was made hears the outcome (PSN_APPLY or PSN_RESET), and
// every page's record hears PSPCB_RELEASE when the sheet is over.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "automation/PrivateMessages.h"
#include "controls/PropertyPage.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "user/DialogState.h"
#include "user/Dialogs.h"
#include "user/WindowManager.h"

namespace plat::controls {

namespace {

constexpr int kTabsId = 0x3020;
constexpr int kTitleLength = 260;
constexpr INT_PTR kOk = 1;
constexpr INT_PTR kCancelled = 2;
constexpr INT_PTR kFailed = -1;

// The sheet's window: a captioned popup the shell sizes to its band, with
// no controls of its own; the template holds no menu, class or title. Its
// own size, which fits the smallest screen, shows only where no shell does.
constexpr DWORD kSheetStyle = DWORD(WS_POPUP | WS_CAPTION | DS_CENTER);
alignas(4) constexpr WORD kSheetTemplate[] = {
    WORD(kSheetStyle), WORD(kSheetStyle >> 16), 0, 0, 0, 0, 0, 124, 148, 0, 0, 0};

LRESULT Notify(HWND page, HWND sheet, UINT code, LPARAM lParam = 0)
{
    PSHNOTIFY nm{};
    nm.hdr.hwndFrom = sheet;
    nm.hdr.code = code;
    nm.lParam = lParam;
    return SendMessageW(page, WM_NOTIFY, 0, LPARAM(&nm));
}

std::u16string TextOrString(HINSTANCE module, LPCWSTR text)
{
    if (!text)
        return {};
    if (!IS_INTRESOURCE(text))
        return text;
    WCHAR loaded[kTitleLength] = {};
    LoadStringW(module, UINT(UINT_PTR(text)), loaded, kTitleLength);
    return loaded;
}

struct Page {
    PageRef record;
    HWND hwnd = nullptr;
    bool changed = false;  // PSM_CHANGED; the phone shows no Apply button to enable

    bool Made() const { return hwnd && IsWindow(hwnd); }
};

class Sheet {
public:
    explicit Sheet(const PROPSHEETHEADERW &header) : m_header(header) {}

    // The header's pages, copied or taken; false when a record is refused.
    bool TakePages()
    {
        for (UINT i = 0; i < m_header.nPages; ++i) {
            PageRef page = (m_header.dwFlags & PSH_PROPSHEETPAGE) ? CopyPage(&m_header.ppsp[i])
                                                                  : PageRef(m_header.phpage[i]);
            if (!page)
                return false;
            m_pages.push_back(Page{std::move(page)});
        }
        return !m_pages.empty();
    }

    INT_PTR Run()
    {
        if (!Make())
            return m_result;
        if (!m_finished && !m_pageEnding.ended) {
            ShowWindow(m_hwnd, SW_SHOW);
            plat::wm::ModalWindow modal;
            modal.hwnd = m_hwnd;
            modal.kind = AUTO_MODAL_DIALOG;
            plat::dlg::Describe(m_hwnd, &modal);
            plat::wm::RunModalLoop(modal, GetWindow(m_hwnd, GW_OWNER));
        }
        // Ended from a page, or by a WM_QUIT: the pages hear of it as of a cancel.
        Cancel();
        return m_result;
    }

    // Windows first, so a page's WM_DESTROY comes before its release.
    ~Sheet()
    {
        if (m_hwnd && IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
        m_pages.clear();
    }

    INT_PTR OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        switch (msg) {
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK)
                Ok();
            else if (LOWORD(wParam) == IDCANCEL)
                Cancel();
            return LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL;
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR *>(lParam));
        case WM_SIZE:
            Layout();
            return TRUE;
        case WM_SETTINGCHANGE:
            // A turned screen has another band: the sheet fits it again, and
            // its WM_SIZE moves the tabs and the pages.
            if (wParam == SETTINGCHANGE_RESET) {
                SHINITDLGINFO shell{SHIDIM_FLAGS, m_hwnd, SHIDIF_SIZEDLGFULLSCREEN};
                SHInitDialog(&shell);
            }
            // Only top-level windows hear of a turn or the input panel; the
            // pages, being children, would never lay themselves out again.
            for (const Page &page : m_pages)
                if (page.Made())
                    SendMessageW(page.hwnd, WM_SETTINGCHANGE, wParam, lParam);
            // Pages may move their controls without repainting them, as a
            // turned screen is drawn anew anyway: the whole sheet is.
            if (wParam == SETTINGCHANGE_RESET) {
                InvalidateRect(m_hwnd, nullptr, TRUE);
                EnumChildWindows(
                    m_hwnd, [](HWND child, LPARAM) { return InvalidateRect(child, nullptr, TRUE); }, 0);
            }
            return FALSE;
        case WM_DESTROY:
            // The owner went, or someone destroyed the sheet: a cancel, while
            // the pages are still there to hear it.
            Cancel();
            return TRUE;
        case plat::automation::WM_AUTO_MODALBUTTONS:
            Offer(reinterpret_cast<std::vector<plat::wm::ModalButton> *>(lParam));
            return TRUE;
        default:
            return OnSheetMessage(msg, wParam, lParam);
        }
    }

    void Attach(HWND hwnd) { m_hwnd = hwnd; }

private:
    // ---- Start ----

    bool Make();
    void MakeTabs();
    void Callbacks();

    // ---- Pages ----

    int IndexOf(const _PSP *record) const
    {
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (m_pages[i].record.get() == record)
                return int(i);
        return -1;
    }

    int IndexOf(HWND page) const
    {
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (page && m_pages[i].hwnd == page)
                return int(i);
        return -1;
    }

    bool Valid(int index) const { return index >= 0 && index < int(m_pages.size()); }

    HWND CurrentWindow() const { return Valid(m_current) ? m_pages[size_t(m_current)].hwnd : nullptr; }

    void InsertTab(int index)
    {
        std::u16string title = PageTitle(*m_pages[size_t(index)].record);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = title.data();
        SendMessageW(m_tabs, TCM_INSERTITEMW, WPARAM(index), LPARAM(&item));
    }

    bool MakePage(int index)
    {
        Page &page = m_pages[size_t(index)];
        if (page.Made())
            return true;
        const _PSP *record = page.record.get();
        HWND hwnd = MakePageWindow(*page.record, m_hwnd);
        // The page's own start may have removed it or ended the sheet.
        index = IndexOf(record);
        if (!hwnd || !Valid(index) || !IsWindow(m_hwnd))
            return false;
        m_pages[size_t(index)].hwnd = hwnd;
        plat::dlg::EndsLoopOf(hwnd, &m_pageEnding);
        SetWindowPos(hwnd, nullptr, m_display.left, m_display.top, m_display.right - m_display.left,
                     m_display.bottom - m_display.top, SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }

    // The current page agrees to leave; a sheet without one always does.
    bool Leave()
    {
        HWND current = CurrentWindow();
        return !current || !IsWindow(current) || Notify(current, m_hwnd, PSN_KILLACTIVE) == 0;
    }

    // Makes the page current: made when first shown, asked with
    // PSN_SETACTIVE unless it must take the place, then shown in the old
    // one's stead.
    bool Enter(int index, bool mayRefuse = true)
    {
        if (!Valid(index))
            return false;
        const _PSP *record = m_pages[size_t(index)].record.get();
        if (!MakePage(index))
            return false;
        LRESULT answer = Notify(m_pages[size_t(IndexOf(record))].hwnd, m_hwnd, PSN_SETACTIVE);
        // The page may have removed itself or others meanwhile.
        index = IndexOf(record);
        if ((mayRefuse && answer == -1) || !Valid(index) || !IsWindow(m_hwnd))
            return false;
        Show(index);
        return true;
    }

    void Show(int index)
    {
        HWND old = CurrentWindow();
        HWND page = m_pages[size_t(index)].hwnd;
        HWND focus = GetFocus();
        // The focus follows into the page unless it stays on the tabs.
        bool refocus = !focus || !IsChild(m_hwnd, focus) || (old && IsChild(old, focus));
        m_current = index;
        SendMessageW(m_tabs, TCM_SETCURSEL, WPARAM(index), 0);
        ShowWindow(page, SW_SHOW);
        if (old && old != page)
            ShowWindow(old, SW_HIDE);
        if (refocus) {
            HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
            plat::dlg::FocusWhenShown(m_hwnd, first ? first : m_tabs);
        }
    }

    bool SwitchTo(int index)
    {
        if (index == m_current)
            return Valid(index);
        return Valid(index) && Leave() && Enter(index);
    }

    // A page the sheet holds already is refused: the sheet owns each record
    // once, and the caller keeps what was refused.
    bool Add(HPROPSHEETPAGE page)
    {
        if (!page || IndexOf(page) >= 0)
            return false;
        m_pages.push_back(Page{PageRef(page)});
        InsertTab(int(m_pages.size()) - 1);
        return true;
    }

    // The page goes with its window; a current page gives its place to the
    // one after it, else the one before.
    bool Remove(int index)
    {
        if (!Valid(index))
            return false;
        Page gone = std::move(m_pages[size_t(index)]);
        m_pages.erase(m_pages.begin() + index);
        SendMessageW(m_tabs, TCM_DELETEITEM, WPARAM(index), 0);
        bool wasCurrent = index == m_current;
        if (index < m_current)
            --m_current;
        else if (wasCurrent)
            m_current = -1;
        if (gone.Made())
            DestroyWindow(gone.hwnd);
        gone.record.reset();
        if (wasCurrent && !m_pages.empty())
            Enter(std::min(index, int(m_pages.size()) - 1), false);
        return true;
    }

    // ---- Outcomes ----

    void Ok()
    {
        if (m_finished || !Leave())
            return;
        for (size_t i = 0; i < m_pages.size(); ++i) {
            if (!m_pages[i].Made())
                continue;
            const _PSP *record = m_pages[i].record.get();
            LRESULT answer = Notify(m_pages[i].hwnd, m_hwnd, PSN_APPLY, TRUE);
            if (answer == PSNRET_INVALID) {
                int index = IndexOf(record);
                if (index != m_current)
                    Enter(index, false);
                return;
            }
            if (answer == PSNRET_INVALID_NOCHANGEPAGE || m_finished)
                return;
        }
        Finish(kOk);
    }

    void Cancel()
    {
        if (m_finished)
            return;
        m_finished = true;
        m_result = kCancelled;
        std::vector<HWND> made;
        for (const Page &page : m_pages)
            if (page.Made())
                made.push_back(page.hwnd);
        for (HWND page : made)
            if (IsWindow(page))
                Notify(page, m_hwnd, PSN_RESET);
        plat::wm::EndModal(m_hwnd, kCancelled);
    }

    void Finish(INT_PTR result)
    {
        m_finished = true;
        m_result = result;
        plat::wm::EndModal(m_hwnd, result);
    }

    // ---- Messages ----

    void Layout()
    {
        RECT client{};
        GetClientRect(m_hwnd, &client);
        RECT display = client;
        SendMessageW(m_tabs, TCM_ADJUSTRECT, FALSE, LPARAM(&display));
        RECT strip = client;
        if (display.top > client.top)
            strip.bottom = display.top;
        else
            strip.top = display.bottom;
        m_display = display;
        MoveWindow(m_tabs, strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top, TRUE);
        for (const Page &page : m_pages)
            if (page.Made())
                MoveWindow(page.hwnd, display.left, display.top, display.right - display.left,
                           display.bottom - display.top, TRUE);
    }

    INT_PTR OnNotify(const NMHDR &hdr)
    {
        if (hdr.hwndFrom != m_tabs)
            return FALSE;
        if (hdr.code == TCN_SELCHANGING)
            return Answer(Leave() ? FALSE : TRUE);
        if (hdr.code == TCN_SELCHANGE) {
            int chosen = int(SendMessageW(m_tabs, TCM_GETCURSEL, 0, 0));
            if (!Enter(chosen) && IsWindow(m_tabs))
                SendMessageW(m_tabs, TCM_SETCURSEL, WPARAM(m_current), 0);
        }
        return FALSE;
    }

    INT_PTR OnSheetMessage(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto page = reinterpret_cast<HPROPSHEETPAGE>(lParam);
        switch (msg) {
        case PSM_SETCURSEL:
            return Answer(SwitchTo(page ? IndexOf(page) : int(wParam)));
        case PSM_REMOVEPAGE:
            return Answer(Remove(page ? IndexOf(page) : int(wParam)));
        case PSM_ADDPAGE:
            return Answer(Add(page));
        case PSM_CHANGED:
        case PSM_UNCHANGED: {
            int index = IndexOf(HWND(wParam));
            if (Valid(index))
                m_pages[size_t(index)].changed = msg == PSM_CHANGED;
            return Answer(0);
        }
        case PSM_GETTABCONTROL:
            return Answer(LRESULT(m_tabs));
        case PSM_GETCURRENTPAGEHWND:
            return Answer(LRESULT(CurrentWindow()));
        default:
            return FALSE;
        }
    }

    // A dialog procedure's answer goes through DWLP_MSGRESULT.
    INT_PTR Answer(LRESULT result)
    {
        SetWindowLongPtrW(m_hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }

    // A person ends the sheet with ok, or cancels it.
    static void Offer(std::vector<plat::wm::ModalButton> *buttons)
    {
        if (!buttons)
            return;
        for (const auto &offer : {std::pair{IDOK, u"ok"}, std::pair{IDCANCEL, u"cancel"}}) {
            const int id = offer.first;
            auto has = [id](const plat::wm::ModalButton &b) { return b.id == id; };
            if (std::none_of(buttons->begin(), buttons->end(), has))
                buttons->push_back({id, offer.second});
        }
    }

    PROPSHEETHEADERW m_header;
    std::vector<Page> m_pages;
    HWND m_hwnd = nullptr;
    HWND m_tabs = nullptr;
    RECT m_display{};
    int m_current = -1;
    bool m_finished = false;
    INT_PTR m_result = kFailed;
    // EndDialog on any page ends the sheet's loop.
    plat::dlg::ModalRecord m_pageEnding;
};

INT_PTR SheetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        reinterpret_cast<Sheet *>(lParam)->Attach(hwnd);
        return FALSE;
    }
    auto *sheet = reinterpret_cast<Sheet *>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!sheet)
        return FALSE;
    INT_PTR handled = sheet->OnMessage(msg, wParam, lParam);
    if (msg == WM_DESTROY)
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    return handled;
}

// The start, in order: the window and its tabs; the sheet's callback; the
// shell's band and the layout the tab control's style now asks for; the
// start page made and activated. False, with the result, when the sheet
// could not be made or ended meanwhile.
bool Sheet::Make()
{
    HWND owner = m_header.hwndParent;
    if (owner && !IsWindow(owner))
        return false;
    HWND hwnd = CreateDialogIndirectParamW(m_header.hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(kSheetTemplate),
                                           owner, SheetProc, LPARAM(this));
    if (!hwnd)
        return false;
    m_pageEnding.loop = hwnd;
    MakeTabs();
    Callbacks();
    if (!IsWindow(m_hwnd))
        return false;
    SHINITDLGINFO shell{SHIDIM_FLAGS, m_hwnd, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_DONEBUTTON};
    SHInitDialog(&shell);
    Layout();
    UINT start = m_header.nStartPage < m_pages.size() ? m_header.nStartPage : 0;
    if (Enter(int(start), false))
        return true;
    if (!m_finished) {
        m_finished = true;
        m_result = kFailed;
    }
    return false;
}

void Sheet::MakeTabs()
{
    m_tabs = CreateWindowExW(0, WC_TABCONTROLW, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 0,
                             0, m_hwnd, HMENU(UINT_PTR(kTabsId)), m_header.hInstance, nullptr);
    SendMessageW(m_tabs, WM_SETFONT, WPARAM(SendMessageW(m_hwnd, WM_GETFONT, 0, 0)), FALSE);
    for (size_t i = 0; i < m_pages.size(); ++i)
        InsertTab(int(i));
}

// The title for the navigation bar: the callback's, else the caption.
void Sheet::Callbacks()
{
    std::u16string title;
    if ((m_header.dwFlags & PSH_USECALLBACK) && m_header.pfnCallback) {
        PFNPROPSHEETCALLBACK callback = m_header.pfnCallback;
        callback(m_hwnd, PSCB_INITIALIZED, 0);
        if (!IsWindow(m_hwnd))
            return;
        callback(m_hwnd, PSCB_GETVERSION, 0);
        WCHAR buffer[kTitleLength] = {};
        callback(m_hwnd, PSCB_GETTITLE, LPARAM(buffer));
        buffer[kTitleLength - 1] = 0;
        title = buffer;
    }
    if (title.empty())
        title = TextOrString(m_header.hInstance, m_header.pszCaption);
    if (IsWindow(m_hwnd))
        SetWindowTextW(m_hwnd, title.c_str());
}

}  // namespace

}  // namespace plat::controls

using namespace plat::controls;

extern "C" PLATFORM_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header)
{
    if (!header || header->dwSize != sizeof(PROPSHEETHEADERW) || (header->nPages && !header->ppsp)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    Sheet sheet(*header);
    if (!sheet.TakePages())
        return -1;
    return sheet.Run();
}
