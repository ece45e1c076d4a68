// ChooseContact: the contacts store's rows in a list on a full-screen window
// of the chooser class, run modally over its owner.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "internal/Utf.h"
#include "pim/Store.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/pim.h"
#include "platform/loader.h"
#include "platform/shell.h"
#include "user/WindowManager.h"

namespace plat::pim {

namespace {

constexpr const char16_t *kDefaultTitle = u"Select a Contact";
constexpr int kListId = 100;
// The Select and Cancel keys, a menu of the module's image.
constexpr UINT kBarMenu = 100;
// A row is also a command, so the automation can press it as a button.
constexpr int kFirstRowCommand = 0x1000;
// Keeps row commands within the 16 bits that WM_COMMAND has for an id: 0x1000 + 0xE000 = 0xF000,
// so the last row command is 0xEFFF.
constexpr size_t kMaxRowCommands = 0xE000;

// The order matters: rows follow it, and when a contact gets just one row, the first number that
// is filled in wins, the mobile one before the others.
constexpr CEPROPID kPhoneGroup[] = {PIMPROP_MOBILE_TEL, PIMPROP_BUSINESS_TEL, PIMPROP_HOME_TEL,
                                    PIMPROP_CAR_TEL,    PIMPROP_PAGER,        PIMPROP_BUSINESS2_TEL,
                                    PIMPROP_HOME2_TEL,  PIMPROP_COMPANY_TEL,  PIMPROP_RADIO_TEL,
                                    PIMPROP_ASSISTANT_TEL};
constexpr CEPROPID kEmailGroup[] = {PIMPROP_EMAIL1, PIMPROP_EMAIL2, PIMPROP_EMAIL3};

struct ChooserRow {
    LONG oid = 0;
    std::u16string fileAs;
    CEPROPID prop = 0;  // 0: the contact itself
    std::u16string value;

    // A contact Ann with the value 555 reads "Ann: 555"; without a property the name stands alone.
    std::u16string Label() const { return prop ? fileAs + u": " + value : fileAs; }
};

void AddOnce(std::vector<CEPROPID> *props, CEPROPID prop)
{
    if (std::find(props->begin(), props->end(), prop) == props->end())
        props->push_back(prop);
}

// The required ids with the groups spelled out, each property once.
std::vector<CEPROPID> RequiredProps(const CHOOSECONTACT &info)
{
    std::vector<CEPROPID> props;
    // A null array counts as no required properties, whatever the count says.
    for (UINT i = 0; info.rgpropidRequiredProperties && i < info.cRequiredProperties; ++i) {
        CEPROPID id = info.rgpropidRequiredProperties[i];
        if (id == PIMPROP_ALL_PHONE || id == PIMPROP_ALL_PHONE_AND_SIM) {
            for (CEPROPID phone : kPhoneGroup)
                AddOnce(&props, phone);
        } else if (id == PIMPROP_ALL_EMAIL) {
            for (CEPROPID email : kEmailGroup)
                AddOnce(&props, email);
        } else {
            AddOnce(&props, id);
        }
    }
    // The first mention fixes the place: PIMPROP_EMAIL2 followed by PIMPROP_ALL_EMAIL gives
    // EMAIL2, EMAIL1, EMAIL3.
    return props;
}

using Fields = std::map<CEPROPID, std::u16string>;

// A missing field and an empty one look the same to the caller.
std::u16string FieldOf(const Fields &fields, CEPROPID id)
{
    auto it = fields.find(id);
    return it == fields.end() ? std::u16string() : it->second;
}

// The rows one contact gives.
void AddContactRows(const CHOOSECONTACT &info, const std::vector<CEPROPID> &required, LONG oid,
                    const Fields &fields, std::vector<ChooserRow> *rows)
{
    // One row is reused for all the properties; push_back copies it, so changing prop and value
    // later does not touch rows already added.
    ChooserRow row;
    row.oid = oid;
    row.fileAs = FieldOf(fields, PIMPROP_FILEAS);
    if (required.empty()) {
        rows->push_back(row);
        return;
    }
    for (CEPROPID prop : required) {
        row.prop = prop;
        row.value = FieldOf(fields, prop);
        // A contact with none of the required properties filled in ends up with no row.
        if (row.value.empty())
            continue;
        rows->push_back(row);
        // One row is enough when only the contact is wanted; it carries the first required
        // property that has a value.
        if (info.dwFlags & CCF_CHOOSECONTACTONLY)
            return;
    }
}

HRESULT ListRows(const CHOOSECONTACT &info, std::vector<ChooserRow> *rows)
{
    std::shared_ptr<Store> store;
    HRESULT hr = Store::Open(&store);
    if (FAILED(hr))
        return hr;
    std::vector<CEPROPID> required = RequiredProps(info);
    hr = store->VisitContacts([&](LONG oid, const Fields &fields) {
        // With CCF_CHOOSEPROPERTYONLY the caller has already named the contact, in oidContactID,
        // and only its rows are listed.
        if (!(info.dwFlags & CCF_CHOOSEPROPERTYONLY) || CEOID(oid) == info.oidContactID)
            AddContactRows(info, required, oid, fields, rows);
        return false;
    });
    if (FAILED(hr))
        return hr;
    // Contacts come in oid order; the stable sort keeps it among equal names.
    std::stable_sort(rows->begin(), rows->end(), [](const ChooserRow &a, const ChooserRow &b) {
        // The rows of one contact share a name, so the stable sort also keeps them in the order of
        // the required properties.
        return FoldCase(a.fileAs) < FoldCase(b.fileAs);
    });
    return S_OK;
}

// The chooser's window: the list of rows and the Select and Cancel keys.
class ChooserWindow {
public:
    explicit ChooserWindow(const std::vector<ChooserRow> &rows) : m_rows(rows) {}
    ~ChooserWindow()
    {
        // The window may already be gone, for instance with its owner; WM_DESTROY has then cleared
        // m_hwnd. This also removes a window left by a Create that failed halfway.
        if (IsWindow(m_hwnd))
            DestroyWindow(m_hwnd);
    }
    // The window keeps a pointer to this object, so it must not be copied.
    ChooserWindow(const ChooserWindow &) = delete;
    ChooserWindow &operator=(const ChooserWindow &) = delete;

    // S_OK with the chosen row; E_ABORT when the chooser was cancelled or
    // went, E_FAIL when it could not be made.
    HRESULT Run(HWND owner, const std::u16string &title, size_t *chosen);

private:
    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static bool RegisterClassOnce();

    bool Create(HWND owner, const std::u16string &title);
    void AddBar();
    void FillList();
    wm::ModalWindow Describe(HWND owner, const std::u16string &title) const;
    void Choose(int row);
    void OnCommand(int id);
    void OnNotify(const NMHDR &hdr);
    void Fit(int width, int height);

    // Refers to the caller's rows, which must outlive the window and keep their order: list items,
    // commands and m_chosen are all positions in it.
    const std::vector<ChooserRow> &m_rows;
    HWND m_hwnd = nullptr;
    HWND m_list = nullptr;
    int m_chosen = -1;
};

bool ChooserWindow::RegisterClassOnce()
{
    // The static runs the registration once, even with several threads; a failure is remembered
    // too.
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = CHOOSECONTACT_CLASS;
        return wm::RegisterSystemClass(wc);
    }();
    return registered;
}

bool ChooserWindow::Create(HWND owner, const std::u16string &title)
{
    if (!RegisterClassOnce())
        return false;
    // Passes this for Proc to pick up in WM_CREATE. The window starts hidden, and Run shows it
    // once it is filled.
    m_hwnd = CreateWindowExW(0, CHOOSECONTACT_CLASS, title.c_str(), WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), owner, nullptr, nullptr, this);
    if (!m_hwnd)
        return false;
    SHINITDLGINFO init{SHIDIM_FLAGS, m_hwnd, SHIDIF_SIZEDLGFULLSCREEN};
    SHInitDialog(&init);
    // Measured only after SHInitDialog, which may have resized the window.
    RECT client{};
    GetClientRect(m_hwnd, &client);
    m_list = CreateWindowExW(0, WC_LISTVIEWW, u"",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                 LVS_NOCOLUMNHEADER,
                             0, 0, client.right, client.bottom, m_hwnd, reinterpret_cast<HMENU>(uintptr_t(kListId)),
                             nullptr, nullptr);
    if (!m_list)
        return false;
    FillList();
    AddBar();
    return true;
}

void ChooserWindow::AddBar()
{
    // The menu is the store module's; the bar loads its own copy at once.
    HMODULE module = LoadLibraryW(u"pimstore.dll");
    SHMENUBARINFO bar{};
    bar.cbSize = sizeof(bar);
    bar.hwndParent = m_hwnd;
    bar.dwFlags = SHCMBF_HMENU;
    bar.nToolBarId = kBarMenu;
    bar.hInstRes = module;
    // Without a bar the rows still choose, and IDOK and IDCANCEL still come
    // as commands from anywhere.
    SHCreateMenuBar(&bar);
    if (module)
        FreeLibrary(module);
    // With no row there is nothing to select.
    if (bar.hwndMB && m_rows.empty())
        SendMessageW(bar.hwndMB, TB_ENABLEBUTTON, IDOK, MAKELPARAM(FALSE, 0));
}

void ChooserWindow::FillList()
{
    // The single column is as wide as the list; Fit adjusts it when the size changes.
    RECT client{};
    GetClientRect(m_list, &client);
    LVCOLUMNW column{LVCF_WIDTH, LVCFMT_LEFT, client.right, nullptr, 0, 0};
    SendMessageW(m_list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (size_t i = 0; i < m_rows.size(); ++i) {
        std::u16string label = m_rows[i].Label();
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = int(i);
        // label has to live until the insert message returns, which it does, as SendMessageW waits
        // for the answer.
        item.pszText = label.data();
        item.lParam = LPARAM(i);
        // Items go in at the index of their row and the list has no sorting style, so an item's
        // index is its row's index.
        SendMessageW(m_list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    LVITEMW first{};
    first.state = first.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
    SendMessageW(m_list, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
}

wm::ModalWindow ChooserWindow::Describe(HWND owner, const std::u16string &title) const
{
    wm::ModalWindow modal;
    modal.hwnd = m_hwnd;
    modal.kind = AUTO_MODAL_CONTACTS;
    modal.caption = title;
    // Rows past the limit still show in the list, but get no command of their own and are missing
    // from this description.
    for (size_t i = 0; i < m_rows.size() && i < kMaxRowCommands; ++i) {
        // Appended piece by piece: gcc 12 at -O3 takes a literal put before
        // a temporary string for an overflowing copy.
        if (i)
            modal.text += u'\n';
        modal.text += m_rows[i].Label();
        // OnCommand undoes this sum: row 5 is command 0x1005.
        modal.buttons.push_back({kFirstRowCommand + int(i), m_rows[i].Label()});
    }
    modal.buttons.push_back({IDCANCEL, u"Cancel"});
    modal.defaultButton = IDCANCEL;
    // The owner's going ends the chooser, also when the owner is another
    // thread's window and so outlives it.
    modal.servedWindow = owner;
    return modal;
}

HRESULT ChooserWindow::Run(HWND owner, const std::u16string &title, size_t *chosen)
{
    if (!Create(owner, title))
        return E_FAIL;
    ShowWindow(m_hwnd, SW_SHOW);
    SetForegroundWindow(m_hwnd);
    SetFocus(m_list);
    // The loop can end with another result than IDOK, such as a cancel; m_chosen stays -1 until
    // Choose has accepted a row.
    if (wm::RunModalLoop(Describe(owner, title), owner) != IDOK || m_chosen < 0)
        return E_ABORT;
    *chosen = size_t(m_chosen);
    return S_OK;
}

void ChooserWindow::Choose(int row)
{
    // Takes in the -1 that stands for no selected item or a tap beside the rows; the chooser then
    // stays open.
    if (row < 0 || size_t(row) >= m_rows.size())
        return;
    // Set before the loop is ended, because Run reads it afterwards.
    m_chosen = row;
    wm::EndModal(m_hwnd, IDOK);
}

void ChooserWindow::OnCommand(int id)
{
    // IDOK and IDCANCEL are far below kFirstRowCommand, so they cannot be mistaken for rows.
    // Select takes the row selected in the list.
    if (id == IDOK)
        Choose(int(SendMessageW(m_list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)));
    else if (id == IDCANCEL)
        wm::EndModal(m_hwnd, IDCANCEL);
    else if (id >= kFirstRowCommand)
        Choose(id - kFirstRowCommand);
}

void ChooserWindow::OnNotify(const NMHDR &hdr)
{
    // Only the list's own notices count. A tap on a row chooses it at once, without the Select
    // key.
    if (hdr.hwndFrom != m_list || (hdr.code != NM_CLICK && hdr.code != NM_RETURN))
        return;
    Choose(reinterpret_cast<const NMITEMACTIVATE &>(hdr).iItem);
}

// The list takes the whole client area, its one column the list's width.
void ChooserWindow::Fit(int width, int height)
{
    // WM_SIZE can arrive while Create is still at work and the list does not exist yet.
    if (!m_list)
        return;
    MoveWindow(m_list, 0, 0, width, height, TRUE);
    // Read again after the move, since a vertical scroll bar can make the client area narrower
    // than the width given.
    RECT client{};
    GetClientRect(m_list, &client);
    SendMessageW(m_list, LVM_SETCOLUMNWIDTH, 0, client.right);
}

LRESULT ChooserWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // From here on Proc finds its object in the window's user data. Messages that come before
    // WM_CREATE find none and get the default handling.
    if (msg == WM_CREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *self = reinterpret_cast<ChooserWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_COMMAND:
        // The low word is the command id; the high word, a notification code, is dropped.
        self->OnCommand(LOWORD(wParam));
        return 0;
    case WM_NOTIFY:
        self->OnNotify(*reinterpret_cast<const NMHDR *>(lParam));
        return 0;
    case WM_SIZE:
        self->Fit(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_CLOSE:
        // Only ends the loop; the window itself is destroyed by the destructor, after Run has
        // returned.
        wm::EndModal(hwnd, IDCANCEL);
        return 0;
    case WM_DESTROY:
        // Cuts both links, so later messages get the default handling and the destructor does not
        // destroy the window twice.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hwnd = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

}  // namespace plat::pim

extern "C" HRESULT ChooseContact(CHOOSECONTACT *info)
{
    using namespace plat::pim;
    // The caller must set cbSize to the exact size of the structure.
    if (!info || info->cbSize != sizeof(CHOOSECONTACT))
        return E_INVALIDARG;
    std::vector<ChooserRow> rows;
    HRESULT hr = ListRows(*info, &rows);
    // An empty list is not an error: the chooser opens with no rows and can only be cancelled.
    if (FAILED(hr))
        return hr;
    std::u16string title = info->lpstrTitle ? info->lpstrTitle : kDefaultTitle;
    // Declared after rows, so it is destroyed first and never refers to rows that are gone.
    ChooserWindow window(rows);
    size_t chosen = 0;
    hr = window.Run(info->hwndOwner, title, &chosen);
    // On a failure or a cancel, info keeps what the caller put in it.
    if (FAILED(hr))
        return hr;
    const ChooserRow &row = rows[chosen];
    info->oidContactID = CEOID(row.oid);
    // 0 when the row stands for the contact itself.
    info->propidSelected = row.prop;
    // The strings set here are new BSTRs, left for the caller to free with SysFreeString.
    if (info->dwFlags & CCF_RETURNCONTACTNAME)
        info->bstrContactName = SysAllocString(row.fileAs.c_str());
    // A row without a property has no value, so the field is left as it was.
    if ((info->dwFlags & CCF_RETURNPROPERTYVALUE) && row.prop)
        info->bstrPropertyValueSelected = SysAllocString(row.value.c_str());
    return S_OK;
}
