// tessaly-pim: the platform's Contacts, Calendar and Tasks applications,
// "\Windows\PimApps.exe" on the device, as far as they carry the menu
// extensions registered for their items.
//
//   tessaly-pim contacts|calendar|tasks [-select OID[,OID...]]
//
// A full-screen window of class PIMAPPS_WINDOW_CLASS, titled Contacts,
// Calendar or Tasks, lists the default folder's items in oid order (file-as
// and mobile number; subject and start; subject and due date), the -select
// items selected. Its Menu soft key, or a tap-and-hold on a row, opens the
// item menu: an empty popup that the extensions under
// "...\ContextMenus\<application>\Context" fill, with the selected items as
// the selection. The menu shown goes to "pim.menu" in the device folder (the
// messaging host's menu format); an empty one is written but not shown.
//
// "pim.journal" in the device folder gets a line per menu: "menu\t<count>"
// once the listing is written, then "invoke\t0x<HRESULT>" after a chosen
// extension command returned, "closed" when nothing was chosen, or "empty"
// for a popup that stayed empty. The program runs until its window is
// closed. Exit codes: 0 after the window was closed, 2 for a bad command
// line or a program that could not start.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/HostProcess.h"
#include "common/MenuExtensions.h"
#include "pim/PimApps.h"
#include "platform/comref.h"
#include "platform/commctrl.h"
#include "platform/pim.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "resources/tessaly_res.h"
#include "tools/common/Utf8.h"

namespace {

constexpr LPCWSTR kWindowClass = u"PimApps.MainWnd";
// Where the navigation bar and the soft-key bar lie.
constexpr int kNavigationBarHeight = 26;
constexpr int kSoftKeyBarHeight = 26;

struct Application {
    const char *word;
    LPCWSTR title;  // the window's title, and the key of its menu extensions
    int folder;
};

constexpr Application kApplications[] = {
    {"contacts", u"Contacts", PIM_FOLDER_CONTACTS},
    {"calendar", u"Calendar", PIM_FOLDER_CALENDAR},
    {"tasks", u"Tasks", PIM_FOLDER_TASKS},
};

struct Options {
    const Application *application = nullptr;
    std::vector<LONG> selected;
};

bool ParseOids(const char *text, std::vector<LONG> *oids)
{
    const std::string list = text;
    size_t from = 0;
    for (;;) {
        const size_t comma = list.find(',', from);
        const std::string part = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        const LONG oid = LONG(std::strtol(part.c_str(), nullptr, 10));
        if (oid <= 0)
            return false;
        oids->push_back(oid);
        if (comma == std::string::npos)
            return true;
        from = comma + 1;
    }
}

std::optional<Options> ParseOptions(int argc, char **argv)
{
    Options options;
    if (argc < 2)
        return std::nullopt;
    for (const Application &application : kApplications)
        if (std::strcmp(argv[1], application.word) == 0)
            options.application = &application;
    if (!options.application)
        return std::nullopt;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "-select") != 0 || i + 1 >= argc || !ParseOids(argv[++i], &options.selected))
            return std::nullopt;
    }
    return options;
}

// Files of the device folder that tell the outside what the menu was.
std::string DeviceFile(const char *name)
{
    return Test_GetDevice() + "/" + name;
}

void Journal(const std::string &line)
{
    std::ofstream out(DeviceFile("pim.journal"), std::ios::app);
    out << line << '\n';
}

// Written aside and renamed, so a reader never sees half a menu.
void WriteMenu(const std::u16string &lines)
{
    const std::string path = DeviceFile("pim.menu");
    const std::string written = path + ".new";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out << Narrow(lines);
    }
    std::rename(written.c_str(), path.c_str());
}

// One row of the list: the item's oid and its two columns.
struct Row {
    LONG oid = 0;
    std::u16string first, second;
};

// "YYYY-MM-DD HH:MM" of a date; empty for none.
std::u16string DateText(DATE date)
{
    SYSTEMTIME time{};
    if (date == PIM_NO_DATE || !VariantTimeToSystemTime(date, &time))
        return u"";
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u", time.wYear, time.wMonth, time.wDay, time.wHour,
                  time.wMinute);
    return Widen(text);
}

bool ReadRow(int folder, IDispatch *item, Row *row)
{
    Bstr first, second;
    DATE date = PIM_NO_DATE;
    switch (folder) {
    case PIM_FOLDER_CONTACTS: {
        ComRef<IContact> contact;
        if (FAILED(item->QueryInterface(IID_IContact, contact.OutVoid())) || FAILED(contact->get_Oid(&row->oid)))
            return false;
        contact->get_FileAs(first.Out());
        contact->get_MobileTelephoneNumber(second.Out());
        row->second = second.Text();
        break;
    }
    case PIM_FOLDER_CALENDAR: {
        ComRef<IAppointment> appointment;
        if (FAILED(item->QueryInterface(IID_IAppointment, appointment.OutVoid())) ||
            FAILED(appointment->get_Oid(&row->oid)))
            return false;
        appointment->get_Subject(first.Out());
        appointment->get_Start(&date);
        row->second = DateText(date);
        break;
    }
    default: {
        ComRef<ITask> task;
        if (FAILED(item->QueryInterface(IID_ITask, task.OutVoid())) || FAILED(task->get_Oid(&row->oid)))
            return false;
        task->get_Subject(first.Out());
        task->get_DueDate(&date);
        row->second = DateText(date);
        break;
    }
    }
    row->first = first.Text();
    return true;
}

class PimWindow {
public:
    explicit PimWindow(const Options &options) : m_options(options) {}
    ~PimWindow()
    {
        if (m_app)
            m_app->Logoff();
    }
    PimWindow(const PimWindow &) = delete;
    PimWindow &operator=(const PimWindow &) = delete;

    bool Start()
    {
        // The menu extensions are COM objects of this thread.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                    m_app.OutVoid())) ||
            FAILED(m_app->Logon(nullptr)))
            return false;
        std::vector<Row> rows;
        if (!ReadFolder(&rows))
            return false;
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = instance;
        wc.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
        wc.lpszClassName = kWindowClass;
        if (!RegisterClassW(&wc))
            return false;
        const int width = GetSystemMetrics(SM_CXSCREEN);
        const int height = GetSystemMetrics(SM_CYSCREEN) - kNavigationBarHeight - kSoftKeyBarHeight;
        m_window = CreateWindowExW(0, kWindowClass, m_options.application->title, WS_POPUP | WS_VISIBLE, 0,
                                   kNavigationBarHeight, width, height, nullptr, nullptr, instance, this);
        if (!m_window)
            return false;
        m_list = CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, 0, 0,
                                 width, height, m_window, HMENU(uintptr_t(IDC_PIM_LIST)), instance, nullptr);
        if (!m_list)
            return false;
        Fill(rows, width);
        SHMENUBARINFO bar{};
        bar.cbSize = sizeof bar;
        bar.hwndParent = m_window;
        bar.dwFlags = SHCMBF_HMENU;
        bar.nToolBarId = IDM_PIM_SOFTKEYS;
        bar.hInstRes = instance;
        if (!SHCreateMenuBar(&bar))
            return false;
        SetFocus(m_list);
        return true;
    }

    void Run()
    {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }

private:
    bool ReadFolder(std::vector<Row> *rows)
    {
        ComRef<IFolder> folder;
        ComRef<IPOutlookItemCollection> items;
        int count = 0;
        if (FAILED(m_app->GetDefaultFolder(m_options.application->folder, folder.Out())) || !folder ||
            FAILED(folder->get_Items(items.Out())) || !items || FAILED(items->get_Count(&count)))
            return false;
        for (int i = 1; i <= count; ++i) {
            ComRef<IDispatch> item;
            Row row;
            // An item another process deleted meanwhile is simply not listed.
            if (SUCCEEDED(items->Item(i, item.Out())) && item &&
                ReadRow(m_options.application->folder, item.Get(), &row))
                rows->push_back(std::move(row));
        }
        std::stable_sort(rows->begin(), rows->end(), [](const Row &a, const Row &b) { return a.oid < b.oid; });
        return true;
    }

    void Fill(const std::vector<Row> &rows, int width)
    {
        for (int column = 0; column < 2; ++column) {
            LVCOLUMNW c{};
            c.mask = LVCF_WIDTH;
            c.cx = width / 2;
            SendMessageW(m_list, LVM_INSERTCOLUMNW, WPARAM(column), LPARAM(&c));
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            std::u16string first = rows[i].first, second = rows[i].second;
            LVITEMW item{};
            item.mask = LVIF_TEXT | LVIF_PARAM;
            item.iItem = int(i);
            item.pszText = first.data();
            item.lParam = LPARAM(rows[i].oid);
            SendMessageW(m_list, LVM_INSERTITEMW, 0, LPARAM(&item));
            item.mask = LVIF_TEXT;
            item.iSubItem = 1;
            item.pszText = second.data();
            SendMessageW(m_list, LVM_SETITEMTEXTW, WPARAM(i), LPARAM(&item));
            const bool selected = std::find(m_options.selected.begin(), m_options.selected.end(), rows[i].oid) !=
                                  m_options.selected.end();
            if (selected) {
                LVITEMW state{};
                state.stateMask = state.state = LVIS_SELECTED;
                SendMessageW(m_list, LVM_SETITEMSTATE, WPARAM(i), LPARAM(&state));
            }
        }
    }

    // The selected rows' oids, top to bottom.
    std::vector<MENU_SELECTION_ITEM> Selection() const
    {
        std::vector<MENU_SELECTION_ITEM> selection;
        for (int row = -1;;) {
            row = int(SendMessageW(m_list, LVM_GETNEXTITEM, WPARAM(row), LVNI_SELECTED));
            if (row < 0)
                break;
            LVITEMW item{};
            item.mask = LVIF_PARAM;
            item.iItem = row;
            SendMessageW(m_list, LVM_GETITEMW, 0, LPARAM(&item));
            selection.push_back({ITEMREF_TYPE_PIMITEM, {}, reinterpret_cast<const void *>(uintptr_t(item.lParam))});
        }
        return selection;
    }

    void ShowItemMenu(POINT at)
    {
        HMENU popup = CreatePopupMenu();
        if (!popup)
            return;
        {
            MenuExtensions extensions(m_window, m_options.application->title, u"Context", Selection());
            extensions.Extend(popup, 0);
            WriteMenu(Menu_Listing(popup));
            const int count = GetMenuItemCount(popup);
            Journal("menu\t" + std::to_string(count));
            if (count <= 0) {
                Journal("empty");
            } else {
                const UINT command = UINT(TrackPopupMenuEx(popup, TPM_RETURNCMD, at.x, at.y, m_window, nullptr));
                if (extensions.Owns(command)) {
                    char line[32];
                    std::snprintf(line, sizeof line, "invoke\t0x%08X", unsigned(extensions.Invoke(command)));
                    Journal(line);
                } else {
                    Journal("closed");
                }
            }
        }
        DestroyMenu(popup);
    }

    // The Menu key's popup rises from the bottom right, above the bar.
    POINT MenuKeyPoint() const
    {
        RECT client{};
        GetClientRect(m_window, &client);
        POINT corner{client.right, client.bottom};
        ClientToScreen(m_window, &corner);
        return corner;
    }

    static LRESULT WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_CREATE) {
            auto *self = static_cast<PimWindow *>(reinterpret_cast<CREATESTRUCTW *>(lParam)->lpCreateParams);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(self));
            return 0;
        }
        auto *self = reinterpret_cast<PimWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        switch (msg) {
        case WM_COMMAND:
            if (self && LOWORD(wParam) == IDM_PIM_MENU) {
                self->ShowItemMenu(self->MenuKeyPoint());
                return 0;
            }
            break;
        case WM_NOTIFY: {
            const auto *header = reinterpret_cast<const NMHDR *>(lParam);
            if (self && header->idFrom == IDC_PIM_LIST && header->code == UINT(GN_CONTEXTMENU)) {
                // The list selected the held row before it told of the hold.
                self->ShowItemMenu(reinterpret_cast<const NMRGINFO *>(lParam)->ptAction);
                return 0;
            }
            break;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            break;
        }
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }

    Options m_options;
    ComRef<IPOutlookApp2> m_app;
    HWND m_window = nullptr;
    HWND m_list = nullptr;
};

int Fail(const char *why)
{
    std::fprintf(stderr, "tessaly-pim: %s\n", why);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    LetGoOfStartersStreams();
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options)
        return Fail("usage: tessaly-pim contacts|calendar|tasks [-select OID[,OID...]]");
    int code = 0;
    {
        PimWindow window(*options);
        if (window.Start())
            window.Run();
        else
            code = Fail("the program did not start");
    }
    CoUninitialize();
    return code;
}
