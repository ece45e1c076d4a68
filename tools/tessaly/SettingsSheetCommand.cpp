// tessaly settings sheet: the MMS settings sheet of the messaging program,
// opened through Main > Settings (or taken as it stands open) and used as a
// person does: tabs tapped, boxes ticked, lists chosen from, rows tapped and
// held, fields typed into, questions answered. It prints what each page and
// dialog shows, and once the sheet has closed, what changed.
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/address/BlackList.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/registry.h"
#include "resources/tessaly_res.h"
#include "store/Mm1Config.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/FormDriving.h"

namespace {

constexpr char kCommand[] = "settings";
constexpr LPCWSTR kProfilesKey = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\MMSCSetting";
constexpr LPCWSTR kConfigKey = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
// Only these two values of the config key enter the snapshot, filed under the id "-" by
// ReadProfiles. Other values that change under that key are not reported.
constexpr LPCWSTR kCurrentValues[] = {u"DefaultSetting", u"DefaultSettingCdma"};
// A control out of view is reached by tabbing, as a person scrolls a page
// with the keys; this many strokes go round any page.
constexpr int kMostTabs = 40;

// The step methods return this result directly as their exit code, so it has to be nonzero for a
// failed step to stop the run.
int Fail(const std::string &text)
{
    return Form_Fail(kCommand, text);
}

// ---- What the sheet changes ---------------------------------------------------

struct Snapshot {
    // "<kind> <id>" -> name and value of each settings row.
    std::map<std::string, std::pair<std::string, std::string>> settings;
    // Profile id ("-" for the values naming the current ones) and value name.
    std::map<std::pair<std::string, std::string>, std::string> profiles;
    // Compared as whole pairs, so an entry counts as the same one only when both address and name
    // agree.
    std::vector<std::pair<std::string, std::string>> blocked;  // address, name
};

// A DWORD is shown as a signed number, so 0xFFFFFFFF reads -1, and one stored with fewer than four
// bytes falls through to the hex form. Strings lose an odd last byte through the division by two.
// Any other type becomes lower-case hex, two digits a byte: 01 AB gives "01ab".
std::string RegistryText(DWORD type, const std::vector<BYTE> &data)
{
    if (type == REG_DWORD && data.size() >= sizeof(DWORD)) {
        DWORD value = 0;
        std::copy(data.begin(), data.begin() + sizeof value, reinterpret_cast<BYTE *>(&value));
        return std::to_string(int32_t(value));
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        std::u16string text(reinterpret_cast<const char16_t *>(data.data()), data.size() / 2);
        // Registry strings may be stored with or without their terminator. Where there is none,
        // find gives npos and the minimum keeps the full length; otherwise the text is cut at the
        // first one.
        text.resize(std::min(text.size(), text.find(u'\0')));
        return Narrow(text);
    }
    std::string hex;
    for (BYTE b : data) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", b);
        hex += two;
    }
    return hex;
}

// Every value of the key, by name, as text.
std::map<std::string, std::string> KeyValues(HKEY key)
{
    std::map<std::string, std::string> values;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // Both sizes are read and written by the call: they go in as the room in the buffers and
        // come back as the lengths used. They must therefore be set anew for each value, or a
        // short value would shrink the room for the next. The name's length comes back without its
        // terminator, which is why the string is built from exactly that many characters.
        DWORD nameSize = 256;
        DWORD type = 0;
        BYTE data[2048];
        DWORD size = sizeof data;
        if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        values[Narrow(std::u16string(name, nameSize))] = RegistryText(type, std::vector<BYTE>(data, data + size));
    }
    return values;
}

// Each subkey of the profiles key is one profile and its name is the profile's id. A key that
// cannot be opened adds nothing and is no error, so a device without profiles simply gives an
// empty map. CurrentServer also uses this on a snapshot of its own, so it must not depend on the
// other members being filled.
void ReadProfiles(Snapshot *snapshot)
{
    HKEY profiles = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProfilesKey, 0, 0, &profiles) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            WCHAR name[256];
            DWORD nameSize = 256;
            if (RegEnumKeyExW(profiles, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            HKEY profile = nullptr;
            if (RegOpenKeyExW(profiles, name, 0, 0, &profile) != ERROR_SUCCESS)
                continue;
            const std::string id = Narrow(std::u16string(name, nameSize));
            for (const auto &[value, text] : KeyValues(profile))
                snapshot->profiles[{id, value}] = text;
            RegCloseKey(profile);
        }
        RegCloseKey(profiles);
    }
    HKEY config = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kConfigKey, 0, 0, &config) == ERROR_SUCCESS) {
        const std::map<std::string, std::string> values = KeyValues(config);
        // The current-profile values get the id "-" so that they share the map, and the change
        // report, with the profiles' own values.
        for (LPCWSTR current : kCurrentValues)
            if (auto it = values.find(Narrow(current)); it != values.end())
                snapshot->profiles[{"-", it->first}] = it->second;
        RegCloseKey(config);
    }
}

// RunSheet calls this once before the sheet is opened and again after it has closed, and
// PrintChanges compares the two. Everything is read afresh on each call, with a new black list
// object loaded from its folder, so the second snapshot holds nothing cached by the first.
Snapshot Take()
{
    Snapshot snapshot;
    for (const ToolSettingRow &row : Tool_SettingRows())
        snapshot.settings[row.kind + " " + std::to_string(row.id)] = {row.name, row.value};
    ReadProfiles(&snapshot);
    CString path;
    Config_PeekFolder(SETTING_FOLDER_BLACK_LIST, &path);
    QVR_BlackList list(path);
    list.Load();
    for (int i = 0; i < list.GetCount(); ++i) {
        BLACKLIST_ENTRY entry;
        if (list.GetEntry(i, &entry))
            snapshot.blocked.emplace_back(Narrow(static_cast<LPCWSTR>(entry.address)),
                                          Narrow(static_cast<LPCWSTR>(entry.name)));
    }
    return snapshot;
}

// Settings are reported only when the row is in both snapshots and its value differs; a change of
// the row's name alone prints nothing. Profile values are also reported when they appear or
// vanish, since whole profiles can be added and deleted in the sheet.
void PrintChanges(const Snapshot &before, const Snapshot &after)
{
    for (const auto &[key, row] : after.settings) {
        auto old = before.settings.find(key);
        if (old != before.settings.end() && old->second.second != row.second)
            std::printf("changed %s %s %s -> %s\n", key.c_str(), row.first.c_str(), old->second.second.c_str(),
                        row.second.c_str());
    }
    // Joins both snapshots into old and new text for each key, with "-" for the side that lacks
    // it. A port going from 80 to 8080 becomes {80, 8080}, a value of a deleted profile {80, -}
    // and one of a new profile {-, 80}. Equal pairs are skipped when printing.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>> profiles;
    for (const auto &[key, text] : before.profiles)
        profiles[key] = {text, "-"};
    for (const auto &[key, text] : after.profiles) {
        auto [it, added] = profiles.try_emplace(key, std::pair{std::string("-"), text});
        if (!added)
            it->second.second = text;
    }
    for (const auto &[key, change] : profiles)
        if (change.first != change.second)
            std::printf("profile %s %s %s -> %s\n", key.first.c_str(), key.second.c_str(), change.first.c_str(),
                        change.second.c_str());
    // An entry is looked up by address and name together, so renaming 555 from Bob to Rob prints
    // two lines: 555 Bob as unblocked and 555 Rob as blocked.
    auto listed = [](const std::vector<std::pair<std::string, std::string>> &list,
                     const std::pair<std::string, std::string> &entry) {
        return std::find(list.begin(), list.end(), entry) != list.end();
    };
    for (const auto &entry : before.blocked)
        if (!listed(after.blocked, entry))
            std::printf("unblocked %s\t%s\n", entry.first.c_str(), entry.second.c_str());
    for (const auto &entry : after.blocked)
        if (!listed(before.blocked, entry))
            std::printf("blocked %s\t%s\n", entry.first.c_str(), entry.second.c_str());
}

// ---- The sheet's pages --------------------------------------------------------

enum class PageKind { Options, BlackList, Servers, About };

// The network matters only on server pages, where it picks whose current profile PrintPage shows.
// The other kinds keep the default.
struct Page {
    PageKind kind;
    std::string title;
    int network = 1;
};

std::string UiText(UINT id)
{
    return Narrow(Form_UiText(id));
}

// The pages in the order the sheet adds them, by the same settings.
std::vector<Page> SheetPages()
{
    // The position in this vector is the tab index that ShowPage taps, so the order must stay that
    // of the tabs. With the black list on and the multi-network flag at 1 the places are 0
    // options, 1 black list, 2 network 2, 3 network 1, 4 about. With both off they are 0 options,
    // 1 servers, 2 about. A flag other than 1 gives the single server page.
    std::vector<Page> pages{{PageKind::Options, UiText(IDS_SETTINGS_OPTIONS_TITLE)}};
    if (Config_PeekDword(SETTING_DWORD_SUPPORT_BLACK_LIST))
        pages.push_back({PageKind::BlackList, UiText(IDS_SETTINGS_BLACKLIST_TITLE)});
    if (Config_PeekDword(SETTING_DWORD_MULTI_NETWORK_FLAG) == 1) {
        pages.push_back({PageKind::Servers, UiText(IDS_SETTINGS_SERVERS_NETWORK2_TITLE), 2});
        pages.push_back({PageKind::Servers, UiText(IDS_SETTINGS_SERVERS_NETWORK1_TITLE), 1});
    } else {
        pages.push_back({PageKind::Servers, UiText(IDS_SETTINGS_SERVERS_TITLE), 1});
    }
    pages.push_back({PageKind::About, UiText(IDS_SETTINGS_ABOUT_TITLE)});
    return pages;
}

// The options page's rows in display order: a box, or a list and its label.
struct OptionRow {
    int id;
    int label;  // 0 for a box, which is its own label
};
constexpr OptionRow kOptionRows[] = {
    {IDC_OPTIONS_SAVE_SENT, 0},
    {IDC_OPTIONS_REJECT_ALL, 0},
    {IDC_OPTIONS_DENY_ANONYMOUS, 0},
    {IDC_OPTIONS_DENY_ADVERTISEMENT, 0},
    {IDC_OPTIONS_REPORT_ALLOWED, 0},
    {IDC_OPTIONS_SEND_READ_REPORT, 0},
    {IDC_OPTIONS_NOTIFY_FIRST, 0},
    {IDC_OPTIONS_NOTIFY_SECOND, 0},
    {IDC_OPTIONS_NOTIFY_THIRD, 0},
    {IDC_OPTIONS_NOTIFY_FOURTH, 0},
    {IDC_OPTIONS_NOTIFY_FIFTH, 0},
    {IDC_OPTIONS_NOTIFY_SIXTH, 0},
    {IDC_OPTIONS_MESSAGE_INFO, 0},
    {IDC_OPTIONS_AUTO_DISCONNECT, 0},
    {IDC_OPTIONS_RETRIEVAL, IDC_OPTIONS_RETRIEVAL_LABEL},
    {IDC_OPTIONS_ATTEMPTS, IDC_OPTIONS_ATTEMPTS_LABEL},
    {IDC_OPTIONS_CREATION_MODE, IDC_OPTIONS_CREATION_MODE_LABEL},
    {IDC_OPTIONS_PICTURE_SIZE, IDC_OPTIONS_PICTURE_SIZE_LABEL},
};

// The server dialog's fields by the keys --field takes, in display order.
struct ServerField {
    const char *key;
    int id;
    // True for a list, where the value must be the text of an entry; false for an edit box, which
    // is cleared and typed into.
    bool list;
};
constexpr ServerField kServerFields[] = {
    {"name", IDC_SERVER_NAME, false},          {"mmsc", IDC_SERVER_MMSC, false},
    {"gateway", IDC_SERVER_GATEWAY, false},    {"port", IDC_SERVER_PORT, false},
    {"connection", IDC_SERVER_CONNECTION, true}, {"receive", IDC_SERVER_RECV_SIZE, true},
    {"wap", IDC_SERVER_WAP, true},             {"send", IDC_SERVER_SEND_SIZE, true},
};

// Keys match exactly, including case, and an unknown one gives null. StepsWrong refuses such keys
// before the sheet is touched, which is what lets CSheetRun::Field use the result unchecked.
const ServerField *FieldOf(const std::string &key)
{
    for (const ServerField &field : kServerFields)
        if (key == field.key)
            return &field;
    return nullptr;
}

// The arguments of a step come in one string, parted by newlines. The result is padded to three
// parts, so callers may index 0 to 2 whatever was given: "555\nBob" gives 555, Bob and an empty
// text. The padding also restores an empty last argument, which getline does not deliver after the
// final newline.
std::vector<std::string> Split(const std::string &value)
{
    std::vector<std::string> parts;
    std::istringstream in(value);
    for (std::string part; std::getline(in, part, '\n');)
        parts.push_back(part);
    while (parts.size() < 3)
        parts.emplace_back();
    return parts;
}

// ---- The run ------------------------------------------------------------------

struct SheetOptions {
    std::vector<Command::Step> steps;
    bool ok = false;
    bool cancel = false;
    bool leaveOpen = false;
    std::optional<std::string> screenshots;
    std::string wait = "20";
};

enum class DialogKind { None, Server, Entry };

// Drives one sheet from opening to closing. Open has to succeed first, as it sets the window, the
// tabs and the page list that the steps use; then Step runs once for each step, Finish completes a
// dialog still open, and End closes the sheet. Actions run in the sheet's own thread, so each one
// is followed by a wait for its visible effect. The device's journal of boxes and menus tells the
// steps when a question came up instead of the expected change.
class CSheetRun {
public:
    CSheetRun(double seconds, std::optional<std::string> folder)
        : m_wait(std::chrono::milliseconds(long(seconds * 1000))), m_folder(std::move(folder))
    {
    }

    // The open sheet, or one opened now; false with the reason printed.
    bool Open()
    {
        const std::u16string caption = Form_UiText(IDS_SETTINGS_CAPTION);
        // An empty caption is not searched for, as it could not single out the sheet; the sheet is
        // then opened as if none stood open.
        m_sheet = caption.empty() ? nullptr : Auto_FindDeviceWindow(nullptr, caption.c_str());
        // Counted before the sheet is opened, so boxes that come up during the opening lie past
        // the mark and are still reported, while those from earlier runs are not.
        m_seenBoxes = Auto_ReadDeviceModalJournal().size();
        if (!m_sheet) {
            std::string why;
            m_sheet = Tool_OpenSettingsSheet(std::chrono::duration<double>(m_wait).count(), &why);
            if (!m_sheet) {
                Fail(why);
                return false;
            }
        }
        m_pages = SheetPages();
        // The sheet's window can exist before its tab control does, so the control is polled for
        // by its class. The condition itself stores the handle in m_tabs.
        if (Form_WaitUntil(
                [&] { return (m_tabs = Auto_FindDeviceChild(m_sheet, -1, WC_TABCONTROLW, nullptr)) != nullptr; },
                Until()))
            return true;
        Fail("the sheet shows no tabs");
        return false;
    }

    // Runs one step; 0, else the exit code.
    int Step(const std::string &name, const std::string &value)
    {
        // A server dialog stays open between steps to take --field. Any step other than --field
        // and --dialog-cancel first ends it with Done: in "--new-server A --field port=80 --page
        // 0" the profile is confirmed and printed before the tab is tapped. If Done is refused,
        // the step itself is not run.
        if (m_dialog && name != "--field" && name != "--dialog-cancel")
            if (int failed = EndDialog(true))
                return failed;
        // An --answer step only queues its reply and shows nothing, so it has to stand before the
        // step that raises the question.
        int result = 0;
        if (name == "--page")
            result = ShowPage(value);
        else if (name == "--check")
            result = Check(Split(value));
        else if (name == "--select")
            result = Select(Split(value));
        else if (name == "--answer")
            Auto_QueueDeviceAnswer(BoxCaption().c_str(), value == "no" ? IDNO : IDYES);
        else if (name == "--block")
            result = Block(Split(value));
        else if (name == "--edit-block")
            result = EditBlock(Split(value));
        else if (name == "--unblock")
            result = HoldRow(PageKind::BlackList, value, u"Delete", true);
        else if (name == "--new-server")
            result = NewServer(value);
        else if (name == "--edit-server")
            result = EditServer(value);
        else if (name == "--field")
            result = Field(value);
        else if (name == "--dialog-cancel")
            result = EndDialog(false);
        else if (name == "--current-server")
            result = HoldRow(PageKind::Servers, value, u"Set as current", false);
        else if (name == "--delete-server")
            result = HoldRow(PageKind::Servers, value, u"Delete", true);
        // Done after failed steps too. Waiting first lets a box raised late by the step reach the
        // journal, so that it is printed with this step and not with the next.
        Settle();
        Form_ReportBoxes(&m_seenBoxes);
        std::fflush(stdout);
        return result;
    }

    // Ends a dialog still open after the last step: Done.
    int Finish() { return m_dialog ? EndDialog(true) : 0; }

    // Ends the sheet as asked; whether it closed.
    bool End(bool ok, bool cancel)
    {
        // A sheet that has already gone is reported as cancelled, whatever ending was asked for.
        // The result is still true, because the sheet is closed and the changes can be compared.
        if (!Alive()) {
            std::printf("sheet cancelled\n");
            return true;
        }
        // With neither flag the sheet stays as it is. RunSheet does not count this false as a
        // failure, since no closing was asked for.
        if (!ok && !cancel) {
            std::printf("sheet left open\n");
            return false;
        }
        if (ok)
            Auto_DevicePressTitleButton(m_sheet);
        else
            Auto_DeviceKeyPress(m_sheet, VK_ESCAPE);
        // Closing can raise boxes of its own, so they are reported before the line that tells how
        // the sheet ended.
        const bool closed = Form_WaitUntil([&] { return !Alive(); }, Until());
        Form_ReportBoxes(&m_seenBoxes);
        std::printf(closed ? (ok ? "sheet ok\n" : "sheet cancelled\n") : "sheet left open\n");
        if (!closed)
            Fail("the sheet stayed open");
        return closed;
    }

    // The handle is kept after the window has gone, so its existence is asked for each time. Most
    // waits on the sheet include this test, so that they end at once when it closes instead of
    // running out.
    bool Alive() const { return m_sheet && Auto_GetDeviceState(m_sheet).exists; }

private:
    // The deadline counts from the call, so each wait gets the full time. A step with several
    // waits in a row can take longer than --wait in total.
    FormClock::time_point Until() const { return FormClock::now() + m_wait; }

    static std::u16string BoxCaption() { return Form_UiText(IDS_APP_NAME) + u" "; }

    // Another program may not ask the sheet which page is current: the page
    // is known by a control of its own that shows.
    static int MarkOf(PageKind kind)
    {
        switch (kind) {
        case PageKind::Options:
            return IDC_OPTIONS_SAVE_SENT;
        case PageKind::BlackList:
            return IDC_BLACKLIST_LIST;
        case PageKind::Servers:
            return IDC_SERVERS_LIST;
        case PageKind::About:
            return IDC_ABOUT_VERSION;
        }
        return 0;
    }

    // Both server pages of a two-network device have the same mark, so this tells the kind of page
    // but not the network. CurrentIndex therefore prefers the tab tapped last.
    bool Shows(PageKind kind) const
    {
        HWND mark = Auto_FindDeviceChild(m_sheet, MarkOf(kind), nullptr, nullptr);
        return mark && Auto_GetDeviceState(mark).visible;
    }

    // The page a person sees: the one tapped last, else the first that
    // shows.
    int CurrentIndex() const
    {
        // Set once ShowPage has tapped a tab. Until then, as with a sheet found standing open, the
        // page is worked out from the marks.
        if (m_current >= 0)
            return m_current;
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (Shows(m_pages[i].kind))
                return int(i);
        return -1;
    }

    // The page's area on the screen: the sheet above its tabs.
    RECT PageArea() const
    {
        // The tabs lie at the bottom of the sheet and cover what is under them. With a sheet from
        // 0 to 320 and tabs starting at 294, the area ends at 294. If the tabs' top is not within
        // the sheet, the whole sheet counts.
        RECT area = Auto_GetRect(m_sheet);
        const RECT tabs = Auto_GetRect(m_tabs);
        if (tabs.top > area.top && tabs.top < area.bottom)
            area.bottom = tabs.top;
        return area;
    }

    // Null when no page is known to show. The pointer goes into m_pages, which is filled once in
    // Open, so it stays valid through the steps.
    const Page *CurrentKind() const
    {
        const int index = CurrentIndex();
        return index >= 0 && size_t(index) < m_pages.size() ? &m_pages[size_t(index)] : nullptr;
    }

    // Waits until the sheet's thread shows no box over the window a person
    // uses now.
    void Settle()
    {
        // The window expected in front is the open dialog if there is one, else the sheet. Running
        // out of time is not an error here; the next action then fails by its own check.
        HWND top = m_dialog ? m_dialog : m_sheet;
        Form_WaitUntil([&] { return !Alive() || Auto_GetDeviceActiveWindow(m_sheet) == top; }, Until());
    }

    // Whether a tap on the control lands on it: its centre shows in the
    // area. A button whose edge runs under the tabs is still tapped.
    bool Inside(HWND control, HWND container) const
    {
        // A null container means the page area, while dialog controls are measured against the
        // dialog. With an area ending at 294, a button from 280 to 300 has its centre at 290 and
        // counts as inside; one from 285 to 305 has it at 295 and does not. An empty rectangle
        // never counts.
        const RECT c = Auto_GetRect(control);
        const RECT area = container ? Auto_GetRect(container) : PageArea();
        const LONG x = (c.left + c.right) / 2, y = (c.top + c.bottom) / 2;
        return c.right > c.left && c.bottom > c.top && x >= area.left && x < area.right && y >= area.top &&
               y < area.bottom;
    }

    // Tabs to a control out of view, which scrolls it in.
    bool Reach(HWND control, HWND container)
    {
        // Each stroke gets up to 500 milliseconds to bring the control into view or give it the
        // focus. A control that does neither thus takes about 40 times 500 milliseconds, or 20
        // seconds, whatever --wait says.
        for (int i = 0; i < kMostTabs && !Inside(control, container); ++i) {
            // The focus has arrived but the scrolling may lag behind. Another Tab would move the
            // focus on, so the loop waits a little and then stops.
            if (Auto_GetDeviceState(control).focused) {
                Form_WaitUntil([&] { return Inside(control, container); }, FormClock::now() + kFormSettle);
                break;
            }
            Auto_DeviceKeyPress(control, VK_TAB);
            Form_WaitUntil([&] { return Inside(control, container) || Auto_GetDeviceState(control).focused; },
                           FormClock::now() + std::chrono::milliseconds(500));
        }
        return Inside(control, container);
    }

    // Searches the whole sheet, not only the page in front, so a result does not mean that the
    // control can be used. Callers check either that it is visible or that the current page is of
    // the right kind.
    HWND PageControl(int id) const { return Auto_FindDeviceChild(m_sheet, id, nullptr, nullptr); }

    int NoControl(const std::string &id) const
    {
        return Fail("no control " + id + " on page " + std::to_string(CurrentIndex()));
    }

    // ---- Pages ----

    int ShowPage(const std::string &wanted)
    {
        // The page is given by its place in decimal or by its exact title. If several pages match,
        // the last one is taken.
        int index = -1;
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (wanted == std::to_string(i) || wanted == m_pages[i].title)
                index = int(i);
        if (index < 0 || !Auto_DeviceTabTap(m_tabs, index))
            return Fail("no page " + wanted);
        const PageKind kind = m_pages[size_t(index)].kind;
        // The wait also ends when the sheet closes, so the two outcomes are told apart afterwards,
        // the closed sheet first.
        const bool shown = Form_WaitUntil([&] { return !Alive() || Shows(kind); }, Until());
        m_current = index;
        if (!Alive())
            return Fail("the sheet closed on page " + std::to_string(index));
        if (!shown)
            return Fail("page " + wanted + " did not show");
        PrintPage(index);
        // A screenshot that fails makes the step fail, unlike the one taken of a dialog, whose
        // result is not used.
        return Form_Screenshot(kCommand, m_folder, m_sheet, "page-" + std::to_string(index) + ".png") ? 0 : 1;
    }

    void PrintPage(int index)
    {
        const Page &page = m_pages[size_t(index)];
        std::printf("page %d %s\n", index, page.title.c_str());
        HWND window = m_sheet;
        switch (page.kind) {
        case PageKind::Options:
            for (const OptionRow &row : kOptionRows) {
                HWND control = Auto_FindDeviceChild(window, row.id, nullptr, nullptr);
                // An option the page lacks is left out without a word, so the output shows just
                // the rows present on this device. One that exists but is not shown is printed
                // with "hidden".
                if (!control)
                    continue;
                const AUTO_WINDOW_STATE state = Auto_GetDeviceState(control);
                const std::string hidden = state.visible ? "" : " hidden";
                if (!row.label) {
                    std::printf("check %d %s%s%s %s\n", row.id, state.checked ? "on" : "off",
                                state.enabled ? "" : " grey", hidden.c_str(), Narrow(Auto_GetText(control)).c_str());
                    continue;
                }
                HWND label = Auto_FindDeviceChild(window, row.label, nullptr, nullptr);
                const std::string entry = Narrow(Auto_GetText(control));
                // A list with nothing chosen prints "-", which keeps the fields of the line in
                // place.
                std::printf("select %d %s%s %s\n", row.id, entry.empty() ? "-" : entry.c_str(), hidden.c_str(),
                            label ? Narrow(Auto_GetText(label)).c_str() : "");
            }
            break;
        case PageKind::BlackList:
        case PageKind::Servers: {
            HWND list = Auto_FindDeviceChild(window, page.kind == PageKind::Servers ? IDC_SERVERS_LIST : IDC_BLACKLIST_LIST,
                                             nullptr, nullptr);
            for (const AUTO_LIST_ITEM &row : Auto_DeviceListGetItems(list)) {
                std::string texts;
                for (const std::u16string &text : row.texts) {
                    // The tab goes in only once there is text before it: {555, Bob} becomes 555,
                    // tab, Bob, while an empty first column leaves just Bob with no leading tab.
                    if (!texts.empty())
                        texts += '\t';
                    texts += Narrow(text);
                }
                std::printf("row %d %s\n", row.index, texts.c_str());
            }
            if (page.kind == PageKind::Servers)
                if (std::string name = CurrentServer(page.network); !name.empty())
                    std::printf("current %s\n", name.c_str());
            break;
        }
        case PageKind::About:
            break;
        }
        std::fflush(stdout);
    }

    // The id comes from the configuration and its display name from the profile's "Name" value in
    // the registry. Without a current profile the result is empty and PrintPage prints no line;
    // with a missing or empty name the id stands in for it.
    static std::string CurrentServer(int network)
    {
        const CString id = Mm1Config_GetCurrentProfileId(network);
        if (id.IsEmpty())
            return std::string();
        Snapshot snapshot;
        ReadProfiles(&snapshot);
        const std::string key = Narrow(static_cast<LPCWSTR>(id));
        auto name = snapshot.profiles.find({key, "Name"});
        return name != snapshot.profiles.end() && !name->second.empty() ? name->second : key;
    }

    // ---- Boxes and lists ----

    int Check(const std::vector<std::string> &args)
    {
        // stoi throws on text that is no number; StepsWrong has already refused an id that is not
        // made of digits.
        HWND box = PageControl(std::stoi(args[0]));
        if (!box)
            return NoControl(args[0]);
        const AUTO_WINDOW_STATE state = Auto_GetDeviceState(box);
        const bool on = args[1] == "on";
        // Tested before visibility and greying, so a hidden or grey box that already is as wanted
        // passes as done.
        if (state.checked == on)
            return 0;
        if (!state.visible)
            return NoControl(args[0]);
        if (!state.enabled)
            return Fail("control " + args[0] + " is grey");
        if (!Reach(box, nullptr))
            return Fail("control " + args[0] + " cannot be reached");
        // Counted before the click, as a question may come at once. With 3 entries before the
        // click, a fourth ends the wait even though the box has not turned.
        const size_t boxes = Auto_ReadDeviceModalJournal().size();
        Auto_DeviceClick(box);
        // A question may keep the box as it was; without one it must turn.
        if (!Form_WaitUntil(
                [&] { return Auto_GetDeviceState(box).checked == on || Auto_ReadDeviceModalJournal().size() > boxes; },
                Until()))
            return Fail("control " + args[0] + " did not turn " + args[1]);
        return 0;
    }

    // The row of the list whose text is the one asked for; -1 when none.
    static int RowWithText(HWND list, const std::string &text)
    {
        // The text must equal a whole column, but any column will do, so a black-list row can be
        // found by its address or by its name. The first such row wins. The entries of a drop-down
        // list are searched in the same way.
        for (const AUTO_LIST_ITEM &row : Auto_DeviceListGetItems(list))
            for (const std::u16string &shown : row.texts)
                if (Narrow(shown) == text)
                    return row.index;
        return -1;
    }

    int Choose(HWND combo, HWND container, const std::string &id, const std::string &text)
    {
        // The entry is looked up before anything is tapped, so an unknown text fails without
        // touching the control. If the entry is already chosen, nothing is tapped and no change is
        // triggered. The container is null for a page and the dialog's window for a dialog, and
        // tells Reach which area counts as in view.
        const int index = RowWithText(combo, text);
        if (index < 0)
            return Fail("no entry " + text + " in control " + id);
        if (Narrow(Auto_GetText(combo)) == text)
            return 0;
        if (!Reach(combo, container))
            return Fail("control " + id + " cannot be reached");
        const size_t boxes = Auto_ReadDeviceModalJournal().size();
        if (!Auto_DeviceComboChoose(combo, index))
            return Fail("no entry " + text + " in control " + id);
        if (!Form_WaitUntil(
                [&] { return Narrow(Auto_GetText(combo)) == text || Auto_ReadDeviceModalJournal().size() > boxes; },
                Until()))
            return Fail("control " + id + " did not take " + text);
        return 0;
    }

    int Select(const std::vector<std::string> &args)
    {
        HWND combo = PageControl(std::stoi(args[0]));
        if (!combo || !Auto_GetDeviceState(combo).visible)
            return NoControl(args[0]);
        // Unlike Check, this comes before the comparison with the present choice, so a grey list
        // fails even when it already shows the text.
        if (!Auto_GetDeviceState(combo).enabled)
            return Fail("control " + args[0] + " is grey");
        return Choose(combo, nullptr, args[0], args[1]);
    }

    // ---- Dialogs ----

    // Waits for the dialog with the control over the sheet.
    HWND AwaitDialog(int control)
    {
        HWND dialog = nullptr;
        Form_WaitUntil(
            [&] {
                HWND active = Auto_GetDeviceActiveWindow(m_sheet);
                // Being in front of the sheet is not enough, since a message box is too. The
                // window must also hold a control that belongs to the expected dialog. Null is
                // returned when the time runs out or the sheet closes.
                if (active && active != m_sheet && Auto_FindDeviceChild(active, control, nullptr, nullptr))
                    dialog = active;
                return dialog != nullptr || !Alive();
            },
            Until());
        return dialog;
    }

    // Queues the answer that leaves the next dialog to this command.
    static void LeaveToPerson(UINT templateId, int labelId)
    {
        // The queued answer finds its dialog by the template's caption or, where there is none, by
        // the text of the given label. It has to be queued before the tap that opens the dialog.
        CResModule resources;
        resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        std::u16string match = Form_DialogCaption(resources, templateId);
        if (match.empty())
            match = Form_DialogTextMatch(resources, templateId, labelId);
        Auto_QueueDeviceAnswer(match.c_str(), AUTO_PERSON_ANSWERS);
    }

    // Replaces the text by keys: a click for the focus, End to put the caret last, then one
    // Backspace for each old character, so "8080" takes four. An empty new text just leaves the
    // field cleared. The field is read back at the end, because it may limit or refuse what is
    // typed; the result is true only if it holds exactly the text.
    bool Retype(HWND edit, const std::u16string &text)
    {
        if (!Reach(edit, m_dialog))
            return false;
        const size_t old = Auto_GetText(edit).size();
        bool typed = Auto_DeviceClick(edit) && Auto_DeviceKeyPress(edit, VK_END);
        for (size_t i = 0; typed && i < old; ++i)
            typed = Auto_DeviceKeyPress(edit, VK_BACK);
        if (typed && !text.empty())
            typed = Auto_DeviceTypeText(edit, text.c_str());
        return typed && Form_WaitUntil([&] { return Auto_GetText(edit) == text; }, FormClock::now() + kFormSettle);
    }

    int Type(int id, const std::string &text)
    {
        HWND edit = Auto_FindDeviceChild(m_dialog, id, nullptr, nullptr);
        if (!edit)
            return Fail("no control " + std::to_string(id) + " in the dialog");
        if (!Retype(edit, Widen(text)))
            return Fail("control " + std::to_string(id) + " did not take the text");
        return 0;
    }

    // Prints the fields as they stand just before Done, including those that no step has touched.
    // EndDialog skips this on Cancel, so a cancelled dialog gets no output, no screenshot and no
    // number.
    void PrintDialog()
    {
        std::printf("dialog %s\n", Narrow(Auto_GetText(m_dialog)).c_str());
        auto print = [&](int id) {
            if (HWND control = Auto_FindDeviceChild(m_dialog, id, nullptr, nullptr))
                if (Auto_GetDeviceState(control).visible)
                    std::printf("field %d %s\n", id, Narrow(Auto_GetText(control)).c_str());
        };
        if (m_dialogKind == DialogKind::Entry) {
            print(IDC_BLACKLIST_NAME);
            print(IDC_BLACKLIST_ADDRESS);
        } else {
            for (const ServerField &field : kServerFields)
                print(field.id);
        }
        std::fflush(stdout);
        Form_Screenshot(kCommand, m_folder, m_sheet, "dialog-" + std::to_string(++m_dialogs) + ".png");
    }

    // Taps the button, or the list's row, that opens the dialog.
    int OpenDialog(DialogKind kind, HWND tapped, int row)
    {
        // A row of 0 or more means that "tapped" is a list whose row is tapped; -1 means that it
        // is a button, which may have to be scrolled into view first. On success m_dialog is set
        // and the caller has to see to it that EndDialog is called.
        if (kind == DialogKind::Server)
            LeaveToPerson(IDD_SETTINGS_SERVER, IDC_SERVER_NAME_LABEL);
        else
            LeaveToPerson(IDD_BLACKLIST_ENTRY, IDC_BLACKLIST_ADDRESS_LABEL);
        bool given = false;
        if (row >= 0)
            given = Auto_DeviceListTapItem(tapped, row);
        else
            given = Reach(tapped, nullptr) && Auto_DeviceClick(tapped);
        m_dialog = given ? AwaitDialog(kind == DialogKind::Server ? IDC_SERVER_NAME : IDC_BLACKLIST_ADDRESS) : nullptr;
        m_dialogKind = kind;
        if (!m_dialog) {
            // An answer no dialog took must not meet a later window.
            Auto_ClearDeviceAnswerQueue();
            m_dialogKind = DialogKind::None;
            return Fail("no dialog opened");
        }
        return 0;
    }

    // Done or Cancel; a refused Done shows its box, then the dialog is
    // cancelled.
    int EndDialog(bool done)
    {
        // The fields are printed before the key is pressed, because they go with the window. The
        // handle is kept in a local so that the lambdas go on watching the same window.
        HWND dialog = m_dialog;
        if (done)
            PrintDialog();
        const size_t boxes = Auto_ReadDeviceModalJournal().size();
        // Both dialogs end by their soft keys, Done and Cancel.
        auto press = [&](bool ok) {
            return Auto_DeviceChooseSoftKeyCommand(dialog, ok ? IDM_BLACKLIST_DONE : IDM_BLACKLIST_CANCEL) != FALSE;
        };
        auto gone = [&] { return !Auto_GetDeviceState(dialog).exists; };
        press(done);
        // There are two ways out: the dialog is gone, or a new box was journalled and the dialog
        // is in front again, which means that the key was refused. The box alone does not settle
        // it, as the dialog may still be closing behind it.
        Form_WaitUntil(
            [&] {
                return gone() || (Auto_ReadDeviceModalJournal().size() > boxes &&
                                  Auto_GetDeviceActiveWindow(m_sheet) == dialog);
            },
            Until());
        if (gone()) {
            m_dialog = nullptr;
            m_dialogKind = DialogKind::None;
            return 0;
        }
        // The box that tells why Done was refused is printed before the failure. The dialog is
        // then cancelled so that it does not block the sheet. The result is a failure even when
        // that cancel works, as the values were not taken.
        Form_ReportBoxes(&m_seenBoxes);
        press(false);
        Form_WaitUntil(gone, Until());
        m_dialog = nullptr;
        m_dialogKind = DialogKind::None;
        return Fail(done ? "the dialog refused Done" : "the dialog stayed open");
    }

    // StepsWrong has made sure that there is an "=", a known key and an opening step before it, so
    // the dialog is open here. The first "=" parts key and text, and later ones belong to the
    // text: "name=a=b" sets the name to a=b.
    int Field(const std::string &value)
    {
        const size_t equals = value.find('=');
        const ServerField *field = FieldOf(value.substr(0, equals));
        std::string text = value.substr(equals + 1);
        if (!field->list)
            return Type(field->id, text);
        HWND combo = Auto_FindDeviceChild(m_dialog, field->id, nullptr, nullptr);
        if (!combo || !Auto_GetDeviceState(combo).visible)
            return Fail("no control " + std::to_string(field->id) + " in the dialog");
        // The key takes 1 or 2, but Choose looks for the text that the list shows, so the number
        // is turned into the interface's own string first.
        if (field->id == IDC_SERVER_WAP)
            text = UiText(text == "1" ? IDS_SERVER_WAP1 : IDS_SERVER_WAP2);
        return Choose(combo, m_dialog, std::to_string(field->id), text);
    }

    // Null unless the page in front is of the given kind, so a row is never tapped or held on a
    // page that the person does not see.
    HWND PageList(PageKind kind) const
    {
        const Page *page = CurrentKind();
        if (!page || page->kind != kind)
            return nullptr;
        return PageControl(kind == PageKind::Servers ? IDC_SERVERS_LIST : IDC_BLACKLIST_LIST);
    }

    int Block(const std::vector<std::string> &args)
    {
        const Page *page = CurrentKind();
        HWND add = page && page->kind == PageKind::BlackList ? PageControl(IDM_SETTINGS_BLACKLIST_NEW) : nullptr;
        if (!add)
            return NoControl(std::to_string(IDM_SETTINGS_BLACKLIST_NEW));
        if (int failed = OpenDialog(DialogKind::Entry, add, -1))
            return failed;
        // The name is typed only once the address has gone in. If either fails, the dialog is
        // cancelled so that no half-filled entry is saved, and the comma returns the typing
        // failure instead of the result of the cancel.
        if (int failed = Type(IDC_BLACKLIST_ADDRESS, args[0]); failed || (failed = Type(IDC_BLACKLIST_NAME, args[1])))
            return EndDialog(false), failed;
        return EndDialog(true);
    }

    int EditBlock(const std::vector<std::string> &args)
    {
        HWND list = PageList(PageKind::BlackList);
        if (!list)
            return NoControl(std::to_string(IDC_BLACKLIST_LIST));
        // The first argument only finds the row; the second and third are then typed over the
        // address and the name. To keep one of them, it has to be given again.
        const int row = RowWithText(list, args[0]);
        if (row < 0)
            return Fail("no row " + args[0]);
        if (int failed = OpenDialog(DialogKind::Entry, list, row))
            return failed;
        if (int failed = Type(IDC_BLACKLIST_ADDRESS, args[1]); failed || (failed = Type(IDC_BLACKLIST_NAME, args[2])))
            return EndDialog(false), failed;
        return EndDialog(true);
    }

    int NewServer(const std::string &name)
    {
        const Page *page = CurrentKind();
        HWND add = page && page->kind == PageKind::Servers ? PageControl(IDC_SERVERS_NEW) : nullptr;
        if (!add)
            return NoControl(std::to_string(IDC_SERVERS_NEW));
        if (!Auto_GetDeviceState(add).enabled)
            return Fail("control " + std::to_string(IDC_SERVERS_NEW) + " is grey");
        if (int failed = OpenDialog(DialogKind::Server, add, -1))
            return failed;
        // On success the dialog is left open on purpose, so that --field steps can fill it. It is
        // ended by the next other step or by Finish.
        if (int failed = Type(IDC_SERVER_NAME, name))
            return EndDialog(false), failed;
        return 0;
    }

    int EditServer(const std::string &name)
    {
        HWND list = PageList(PageKind::Servers);
        if (!list)
            return NoControl(std::to_string(IDC_SERVERS_LIST));
        const int row = RowWithText(list, name);
        if (row < 0)
            return Fail("no row " + name);
        return OpenDialog(DialogKind::Server, list, row);
    }

    // Holds the row and chooses the item of the menu that opens. A command
    // that asks first (a delete) is waited for until its box has come: the
    // box comes after the menu has gone, and a step or the ending taken in
    // between would meet the box instead of the sheet.
    int HoldRow(PageKind kind, const std::string &text, LPCWSTR item, bool asks)
    {
        HWND list = PageList(kind);
        if (!list)
            return NoControl(std::to_string(kind == PageKind::Servers ? IDC_SERVERS_LIST : IDC_BLACKLIST_LIST));
        const int row = RowWithText(list, text);
        if (row < 0)
            return Fail("no row " + text);
        // Counted before the row is held, so only events caused by this step are looked at below.
        // The menu's answer is queued before holding too, because it has to be ready when the menu
        // opens.
        const size_t before = Auto_ReadDeviceModalJournal().size();
        Auto_QueueDeviceMenuAnswer(item);
        if (!Auto_DeviceListHoldItem(list, row))
            return Fail("no row " + text);
        // The menu is journalled once it is answered; none may show at all.
        const bool menu = Form_WaitUntil(
            [&] {
                const std::vector<AUTO_MODAL_EVENT> events = Auto_ReadDeviceModalJournal();
                return std::any_of(events.begin() + long(std::min(before, events.size())), events.end(),
                                   [](const AUTO_MODAL_EVENT &e) { return e.kind == AUTO_MODAL_MENU; });
            },
            FormClock::now() + kFormSettle);
        if (!menu) {
            // The choice was not used up, so it is dropped here; otherwise a later menu would take
            // it.
            Auto_ClearDeviceAnswerQueue();
            return Fail("row " + text + " shows no menu");
        }
        // A profile removed meanwhile asks nothing: the wait then ends empty.
        if (asks)
            Form_WaitUntil(
                [&] {
                    const std::vector<AUTO_MODAL_EVENT> events = Auto_ReadDeviceModalJournal();
                    // The box must come after this step's menu. If 5 events stood before and the
                    // menu is event 5, counted from 0, the search for the box starts at 6. The
                    // minimum keeps the start within the journal should it have become shorter.
                    auto first = events.begin() + long(std::min(before, events.size()));
                    auto menuAt = std::find_if(first, events.end(),
                                               [](const AUTO_MODAL_EVENT &e) { return e.kind == AUTO_MODAL_MENU; });
                    return menuAt != events.end() &&
                           std::any_of(menuAt + 1, events.end(),
                                       [](const AUTO_MODAL_EVENT &e) { return e.kind == AUTO_MODAL_MESSAGEBOX; });
                },
                FormClock::now() + kFormSettle);
        return 0;
    }

    std::chrono::steady_clock::duration m_wait;
    std::optional<std::string> m_folder;
    HWND m_sheet = nullptr;
    HWND m_tabs = nullptr;
    std::vector<Page> m_pages;
    int m_current = -1;
    // How much of the journal is already accounted for; it is handed by address to
    // Form_ReportBoxes after each step and each ending.
    size_t m_seenBoxes = 0;
    // Set from a successful OpenDialog until EndDialog; m_dialogKind is None whenever this is
    // null. Black-list dialogs open and end within one step, so between steps only a server dialog
    // can be set here.
    HWND m_dialog = nullptr;
    DialogKind m_dialogKind = DialogKind::None;
    int m_dialogs = 0;
};

// What only the whole line shows: fields follow a dialog's opening step,
// their keys and values are known, numbers are numbers.
std::optional<std::string> StepsWrong(const std::vector<Command::Step> &steps)
{
    // Follows the line as Step will run it, to know at each step whether a server dialog would be
    // open. As this happens before the sheet is opened, a badly formed line changes nothing on the
    // device.
    bool dialog = false;
    for (const auto &[name, value] : steps) {
        const std::vector<std::string> args = Split(value);
        if (name == "--field" || name == "--dialog-cancel") {
            if (!dialog)
                return name + " needs --new-server or --edit-server before it";
            if (name == "--dialog-cancel") {
                dialog = false;
                continue;
            }
            const size_t equals = value.find('=');
            const ServerField *field = equals == std::string::npos ? nullptr : FieldOf(value.substr(0, equals));
            if (!field)
                return Cli_BadValue(value, "--field");
            if (field->id == IDC_SERVER_WAP && value.substr(equals + 1) != "1" && value.substr(equals + 1) != "2")
                return Cli_BadValue(value, "--field");
            continue;
        }
        // Mirrors Step, where any other step ends the dialog. "--new-server A --page 0 --field
        // port=80" is therefore refused, since the dialog would be gone by then. The two places
        // have to be changed together.
        dialog = name == "--new-server" || name == "--edit-server";
        if ((name == "--check" || name == "--select") && !Cli_Digits()(args[0]))
            return Cli_BadValue(args[0], name);
        if (name == "--check" && args[1] != "on" && args[1] != "off")
            return Cli_BadValue(args[1], name);
    }
    return std::nullopt;
}

// Checks the whole line first, then takes a snapshot, opens the sheet, runs the steps, ends the
// sheet and compares. A failed step skips the remaining ones but not the ending, so the sheet is
// still closed if the line asked for that.
int RunSheet(const Command &self, const SheetOptions &o)
{
    char *end = nullptr;
    const double seconds = std::strtod(o.wait.c_str(), &end);
    // The whole text must be a number: "2.5" passes, while "20s" leaves *end at the s and is
    // refused, as are an empty text and 0.
    if (o.wait.empty() || *end || seconds <= 0)
        return self.Refuse("--wait takes a number of seconds above 0");
    if (std::optional<std::string> wrong = StepsWrong(o.steps))
        return self.Refuse(*wrong);
    if (o.screenshots && !Form_FolderWritable(*o.screenshots))
        return Fail("cannot write in " + *o.screenshots);

    // Taken before Open, so that whatever the opening itself changes is reported too.
    const Snapshot before = Take();
    CSheetRun run(seconds, o.screenshots);
    if (!run.Open())
        return 1;
    int result = 0;
    for (const auto &[name, value] : o.steps) {
        // A sheet that has closed by itself ends the steps without an error; End then reports it
        // as cancelled.
        if (!run.Alive())
            break;
        if ((result = run.Step(name, value)) != 0)
            break;
    }
    if (result == 0 && run.Alive())
        result = run.Finish();
    // The steps' error leaves the sheet as the line asked.
    const bool closed = run.End(o.ok, o.cancel);
    // Nothing is compared while the sheet stays open, since it may still save more changes later.
    if (closed)
        PrintChanges(before, Take());
    // A left answer must not meet another program's window.
    Auto_ClearDeviceAnswerQueue();
    std::fflush(stdout);
    // Gives 1 when a step failed, or when --ok or --cancel was asked for and the sheet did not
    // close. A sheet left open because neither was given ends with 0.
    return result != 0 || (!closed && (o.ok || o.cancel)) ? 1 : 0;
}

}  // namespace

void AddSettingsSheetCommand(Command &settings)
{
    // The parser writes into this object through the plain pointers given below, and the handler
    // reads it long after this function has returned. The handler's copy of the shared pointer
    // keeps it alive until then.
    auto o = std::make_shared<SheetOptions>();
    // The last number is how many arguments a step takes, one if left out. It must fit what the
    // step's method reads from Split, which pads to three parts, so a step with more arguments
    // needs changes there as well.
    const std::vector<Command::StepOption> steps = {
        {"--page", "N|TITLE", "shows the page by its place from 0 or its title, and prints it", {}},
        {"--check", "ID on|off", "ticks or clears the box of the current page", {}, 2},
        {"--select", "ID TEXT", "chooses the entry by its text in the list of the current page", {}, 2},
        {"--answer", "yes|no", "the answer to the next question (questions not named are answered yes)",
         Cli_OneOf({"yes", "no"})},
        {"--block", "ADDRESS NAME", "adds a black-list entry with New", {}, 2},
        {"--edit-block", "ADDRESS NEWADDRESS NAME", "changes the black-list entry of the address", {}, 3},
        {"--unblock", "ADDRESS", "deletes the black-list entry of the address", {}},
        {"--new-server", "NAME", "opens a new MMS server profile with the name; --field steps fill it", {}},
        {"--edit-server", "NAME", "opens the MMS server profile of the name; --field steps change it", {}},
        {"--field", "KEY=VALUE",
         "sets a field of the server dialog: name, mmsc, gateway, port, wap (1|2), connection, send or receive", {}},
        {"--dialog-cancel", "", "cancels the server dialog instead of Done", {}},
        {"--current-server", "NAME", "makes the MMS server profile current", {}},
        {"--delete-server", "NAME", "deletes the MMS server profile", {}},
    };
    // The conflicts leave at most one ending set, which End relies on: it tests --ok first and
    // would ignore --cancel if both came through.
    settings
        .Add("sheet", "runs the MMS settings sheet as a user does, step by step, and prints what it shows and changed",
             {"[STEP]... [--ok | --cancel | --leave-open] [--screenshots DIR] [--wait SECONDS]"},
             [o](const Command &self) { return RunSheet(self, *o); })
        .Steps(steps, &o->steps)
        .Flag("--ok", "ends with the navigation bar's ok", &o->ok)
        .Flag("--cancel", "ends with Escape", &o->cancel)
        .Flag("--leave-open", "leaves the sheet open (the default)", &o->leaveOpen)
        .Conflicts("--ok", "--cancel")
        .Conflicts("--ok", "--leave-open")
        .Conflicts("--cancel", "--leave-open")
        .Option("--screenshots", "DIR", "saves the screen after each page shown and each dialog filled", &o->screenshots)
        .Option("--wait", "SECONDS", "how long each step may take (20)", &o->wait);
}
