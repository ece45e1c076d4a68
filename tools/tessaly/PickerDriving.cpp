#include "tools/tessaly/PickerDriving.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "forms/picker/MediaListView.h"
#include "forms/toolkit/ThumbWnd.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "platform/wstring.h"
#include "resources/tessaly_res.h"
#include "tools/tessaly/DevicePath.h"

namespace {

// The picker is a "Dialog" titled IDS_MEDIA_PICKER_TITLE, with its top strip.
constexpr LPCWSTR kPickerClass = u"Dialog";
constexpr LPCWSTR kStripClass = u"CPTopMenu";

// The strip's items in 96-DPI units of a strip 20 high: the folder item
// from 8 to 100, the sort item from 120 to 8 before the strip's end.
constexpr int kStripHeight = 20;
constexpr int kFolderItemLeft = 8;
constexpr int kFolderItemRight = 100;
constexpr int kSortItemLeft = 120;
constexpr int kSortItemEndGap = 8;

// Key presses that move nothing before the end of a view counts as reached.
constexpr int kStillPresses = 6;
// Presses down the view while looking for an item the Menu opens on.
constexpr int kCancelPresses = 32;
constexpr auto kKeySettle = std::chrono::milliseconds(300);

// Prints the reason; false, for the step that failed.
bool Fail(const std::string &text)
{
    Form_Fail("compose", text);
    return false;
}

bool Screenshot(const PickActs &acts, HWND picker, const char *name)
{
    return Form_Screenshot("compose", acts.screenshots, picker, name);
}

bool SameName(const std::u16string &a, const std::u16string &b)
{
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// Whether a text drawn in a row shows the name: whole, or cut short with
// an ellipsis.
bool Shows(const std::u16string &shown, const std::u16string &name)
{
    if (SameName(shown, name))
        return true;
    for (const std::u16string cut : {u"...", u"\u2026"}) {
        if (shown.size() <= cut.size() || shown.compare(shown.size() - cut.size(), cut.size(), cut) != 0)
            continue;
        const std::u16string kept = shown.substr(0, shown.size() - cut.size());
        if (name.size() > kept.size() && SameName(name.substr(0, kept.size()), kept))
            return true;
    }
    return false;
}

// The name as the folder's entries spell it: the device's names ignore
// case, while a grid cell is found by the text it shows.
std::u16string SpelledAs(const std::u16string &name, const std::vector<std::u16string> &entries)
{
    for (const std::u16string &entry : entries)
        if (SameName(entry, name))
            return entry;
    return name;
}

// The folders of a device path, without the root, and its last part.
std::vector<std::u16string> Components(const std::u16string &path)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(u'\\', start);
        if (end == std::u16string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// ---- The top strip --------------------------------------------------------------

HWND Strip(HWND picker)
{
    return Auto_FindDeviceChild(picker, -1, kStripClass, nullptr);
}

// A point of the strip at x in 96-DPI units from its left, or from its
// right for a negative x, scaled as the strip's height is.
bool StripPoint(HWND picker, int x, POINT *at)
{
    const RECT strip = Auto_GetRect(Strip(picker));
    const int height = strip.bottom - strip.top;
    if (height <= 0)
        return false;
    auto scaled = [height](int units) { return (units * height + kStripHeight / 2) / kStripHeight; };
    at->x = x >= 0 ? strip.left + scaled(x) : strip.right - scaled(-x);
    at->y = (strip.top + strip.bottom) / 2;
    return true;
}

bool TapFolderItem(HWND picker)
{
    POINT at{};
    return StripPoint(picker, (kFolderItemLeft + kFolderItemRight) / 2, &at) && Auto_DeviceClickAt(picker, at);
}

bool TapSortItem(HWND picker)
{
    POINT left{}, right{};
    if (!StripPoint(picker, kSortItemLeft, &left) || !StripPoint(picker, -kSortItemEndGap, &right))
        return false;
    return Auto_DeviceClickAt(picker, POINT{(left.x + right.x) / 2, left.y});
}

// ---- The folder drop-down ---------------------------------------------------------

HWND OpenDropDown(HWND picker)
{
    CResModule resources;
    resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    const std::u16string caption = Form_DialogCaption(resources, IDD_FOLDER_POPUP);
    if (caption.empty() || !TapFolderItem(picker))
        return nullptr;
    HWND popup = nullptr;
    Form_WaitUntil(
        [&] {
            popup = Auto_FindDeviceWindow(kPickerClass, caption.c_str());
            HWND list = popup && Form_Shown(popup) ? Auto_FindDeviceChild(popup, IDC_FOLDER_POPUP_LIST, nullptr, nullptr)
                                                   : nullptr;
            return list && !Auto_DeviceListGetItems(list).empty();
        },
        FormClock::now() + kFormSettle);
    return popup && Form_Shown(popup) ? popup : nullptr;
}

// The levels the drop-down shows, the root first.
std::vector<std::u16string> Levels(HWND popup)
{
    std::vector<std::u16string> levels;
    for (const AUTO_LIST_ITEM &row : Auto_DeviceListGetItems(Auto_FindDeviceChild(popup, IDC_FOLDER_POPUP_LIST, nullptr, nullptr)))
        levels.push_back(row.texts.empty() ? std::u16string() : row.texts[0]);
    return levels;
}

// Taps a level of the drop-down, which closes it.
bool TapLevel(HWND popup, int level)
{
    HWND list = Auto_FindDeviceChild(popup, IDC_FOLDER_POPUP_LIST, nullptr, nullptr);
    return Auto_DeviceListTapItem(list, level) &&
           Form_WaitUntil([&] { return !Form_Shown(popup); }, FormClock::now() + kFormSettle);
}

// The folder the picker shows, as its drop-down tells it; the drop-down is
// closed again on the current level. Empty when it did not open.
std::u16string CurrentFolder(HWND picker)
{
    HWND popup = OpenDropDown(picker);
    if (!popup)
        return {};
    const std::vector<std::u16string> levels = Levels(popup);
    std::u16string folder = u"\\";
    for (size_t i = 1; i < levels.size(); ++i)
        folder += levels[i] + u"\\";
    TapLevel(popup, int(levels.size()) - 1);
    return folder;
}

// ---- The folder's view ------------------------------------------------------------

// The view the picker shows: its report list, else its grid.
struct View {
    HWND list = nullptr;
    HWND grid = nullptr;
    explicit operator bool() const { return list || grid; }
};

View ShownView(HWND picker)
{
    View view;
    HWND listView = Auto_FindDeviceChild(picker, -1, UIC_LISTMEDIAVIEWCLS, nullptr);
    if (listView && Form_Shown(listView))
        view.list = Auto_FindDeviceChild(listView, -1, u"SysListView32", nullptr);
    HWND grid = Auto_FindDeviceChild(picker, -1, THUMB_WND_CLASS, nullptr);
    if (!view.list && grid && Form_Shown(grid))
        view.grid = grid;
    return view;
}

View WaitForView(HWND picker)
{
    View view;
    Form_WaitUntil([&] { return bool(view = ShownView(picker)); }, FormClock::now() + kFormSettle);
    return view;
}

// The grid's cell showing the name, while it shows.
HWND ShownCell(HWND grid, const std::u16string &name)
{
    HWND cell = Auto_FindDeviceChild(grid, -1, THUMBNAIL_CLASS, name.c_str());
    return cell && Form_Shown(cell) ? cell : nullptr;
}

// The list's row showing the name; -1 when none does.
int RowOf(HWND list, const std::u16string &name)
{
    for (const AUTO_LIST_ITEM &row : Auto_DeviceListGetItems(list))
        if (!row.texts.empty() && Shows(row.texts[0], name))
            return row.index;
    return -1;
}

// What a grid cell may be named in a folder: its entries as the device
// holds them, and the camera's entries.
std::vector<std::u16string> NamesIn(const std::u16string &folder)
{
    std::vector<std::u16string> names{Form_UiText(IDS_MEDIA_TAKE_PHOTO), Form_UiText(IDS_MEDIA_RECORD_VIDEO)};
    WIN32_FIND_DATAW found{};
    const std::u16string pattern = folder + u"*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::u16string name = found.cFileName;
        if (name != u"." && name != u"..")
            names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

// The grid's shown cells among the names, in the page's order.
std::vector<std::pair<RECT, std::u16string>> ShownCells(HWND grid, const std::vector<std::u16string> &names)
{
    std::vector<std::pair<RECT, std::u16string>> cells;
    for (const std::u16string &name : names)
        if (HWND cell = ShownCell(grid, name))
            cells.emplace_back(Auto_GetRect(cell), name);
    std::sort(cells.begin(), cells.end(), [](const auto &a, const auto &b) {
        return a.first.top != b.first.top ? a.first.top < b.first.top : a.first.left < b.first.left;
    });
    return cells;
}

// Presses the key where the person's keys go in the picker, and gives the
// view the time to move.
bool Press(HWND picker, UINT vk)
{
    if (!Auto_DeviceKeyPress(picker, vk))
        return false;
    std::this_thread::sleep_for(kKeySettle);
    return true;
}

// Whether the grid's page shows other cells than before.
bool PageMoved(const std::vector<std::pair<RECT, std::u16string>> &before,
               const std::vector<std::pair<RECT, std::u16string>> &after)
{
    return !std::equal(before.begin(), before.end(), after.begin(), after.end(),
                       [](const auto &a, const auto &b) { return a.second == b.second && a.first.top == b.first.top; });
}

// The cell of the name, going down the grid a row at a time while it is
// not shown, and back up when the end came first (the items were read
// before); null when neither end shows it.
HWND FindCell(HWND picker, HWND grid, const std::u16string &name, const std::vector<std::u16string> &names)
{
    for (UINT key : {VK_DOWN, VK_UP}) {
        std::vector<std::pair<RECT, std::u16string>> page = ShownCells(grid, names);
        for (int still = 0; still < kStillPresses;) {
            if (HWND cell = ShownCell(grid, name))
                return cell;
            if (!Press(picker, key))
                return nullptr;
            std::vector<std::pair<RECT, std::u16string>> next = ShownCells(grid, names);
            still = PageMoved(page, next) ? 0 : still + 1;
            page = std::move(next);
        }
    }
    return ShownCell(grid, name);
}

// Waits for the view to show the name; a tap on a folder rescans.
bool WaitShown(HWND picker, const std::u16string &name)
{
    return Form_WaitUntil(
        [&] {
            const View view = ShownView(picker);
            return view.list ? RowOf(view.list, name) >= 0 : view.grid && ShownCell(view.grid, name);
        },
        FormClock::now() + kFormSettle);
}

// Taps the item of the name in the view, as a person taps a row or a cell;
// false when the view does not show it.
bool TapItem(HWND picker, const std::u16string &name, const std::vector<std::u16string> &names)
{
    WaitShown(picker, name);
    const View view = WaitForView(picker);
    if (view.list) {
        const int row = RowOf(view.list, name);
        return row >= 0 && Auto_DeviceListTapItem(view.list, row);
    }
    if (!view.grid)
        return false;
    HWND cell = FindCell(picker, view.grid, name, names);
    return cell && Auto_DeviceClick(cell);
}

// Prints the items the view shows: a list's rows with their date and
// size, going down a row at a time until every row was drawn, or the grid's
// cells, going down until no new one shows.
void ShowItems(HWND picker, const std::u16string &folder)
{
    const View view = WaitForView(picker);
    if (view.list) {
        std::vector<AUTO_LIST_ITEM> rows = Auto_DeviceListGetItems(view.list);
        auto drawn = [&] {
            return std::all_of(rows.begin(), rows.end(), [](const AUTO_LIST_ITEM &r) { return r.texts.size() >= 3; });
        };
        for (size_t presses = 0; !drawn() && presses <= rows.size(); ++presses) {
            if (!Press(picker, VK_DOWN))
                break;
            rows = Auto_DeviceListGetItems(view.list);
        }
        for (const AUTO_LIST_ITEM &row : rows) {
            std::string line = "item " + std::to_string(row.index + 1);
            for (size_t column = 0; column < 3; ++column) {
                line += '\t';
                if (column < row.texts.size())
                    line += Narrow(row.texts[column]);
            }
            std::printf("%s\n", line.c_str());
        }
        return;
    }
    if (!view.grid)
        return;
    const std::vector<std::u16string> names = NamesIn(folder);
    std::vector<std::u16string> seen;
    for (int still = 0; still < kStillPresses && seen.size() < names.size();) {
        bool added = false;
        for (const auto &cell : ShownCells(view.grid, names)) {
            if (std::find(seen.begin(), seen.end(), cell.second) == seen.end()) {
                seen.push_back(cell.second);
                added = true;
            }
        }
        still = added ? 0 : still + 1;
        if (!Press(picker, VK_DOWN))
            break;
    }
    for (size_t i = 0; i < seen.size(); ++i)
        std::printf("item %zu\t%s\n", i + 1, Narrow(seen[i]).c_str());
}

// ---- Focus and the preview ------------------------------------------------------------

// Moves the view's focus onto the item with the arrow keys.
bool FocusItem(HWND picker, const std::u16string &name, const std::vector<std::u16string> &names)
{
    const View view = WaitForView(picker);
    if (view.list) {
        const int target = RowOf(view.list, name);
        for (int presses = 0; target >= 0 && presses < 256; ++presses) {
            int selected = -1;
            for (const AUTO_LIST_ITEM &row : Auto_DeviceListGetItems(view.list))
                if (row.state & LVIS_SELECTED)
                    selected = row.index;
            if (selected == target)
                return true;
            if (!Press(picker, selected < target ? VK_DOWN : VK_UP))
                return false;
        }
        return false;
    }
    if (!view.grid)
        return false;
    HWND cell = FindCell(picker, view.grid, name, names);
    for (int presses = 0; cell && presses < 64; ++presses) {
        if (Auto_GetDeviceState(cell).focused)
            return true;
        RECT focused{};
        bool found = false;
        for (const std::u16string &other : names) {
            HWND shown = ShownCell(view.grid, other);
            if (shown && Auto_GetDeviceState(shown).focused) {
                focused = Auto_GetRect(shown);
                found = true;
            }
        }
        const RECT goal = Auto_GetRect(cell);
        UINT key = VK_RIGHT;
        if (found && focused.top < goal.top)
            key = VK_DOWN;
        else if (found && focused.top > goal.top)
            key = VK_UP;
        else if (found && focused.left > goal.left)
            key = VK_LEFT;
        if (!Press(picker, key))
            return false;
        cell = ShownCell(view.grid, name);
    }
    return false;
}

// Menu, Preview on the focused file, and Select in the preview, shot while
// it shows.
bool ChooseFromPreview(HWND picker, const PickActs &acts)
{
    const std::u16string title = Form_UiText(IDS_APP_NAME);
    if (!Auto_QueueDeviceAnswer(title.c_str(), AUTO_PERSON_ANSWERS) ||
        !Auto_DeviceChooseSoftKeyCommand(picker, IDM_MEDIA_PREVIEW)) {
        Auto_ClearDeviceAnswerQueue();
        Fail("the picker offered no preview");
        return false;
    }
    HWND preview = nullptr;
    Form_WaitUntil(
        [&] {
            preview = Auto_GetDeviceActiveWindow(picker);
            return preview && preview != picker && Form_Shown(preview) && !Auto_GetDeviceSoftKeys(preview).empty();
        },
        FormClock::now() + kFormSettle);
    if (!preview || preview == picker) {
        Auto_ClearDeviceAnswerQueue();
        Fail("no preview opened");
        return false;
    }
    if (!Screenshot(acts, preview, "picker-4-preview.png")) {
        Auto_DeviceChooseSoftKeyCommand(preview, IDCANCEL);
        return false;
    }
    return Auto_DeviceChooseSoftKeyCommand(preview, IDM_MEDIA_CHOOSE);
}

// ---- The menu's acts -------------------------------------------------------------------

bool ChooseView(HWND picker, const std::string &mode)
{
    const bool list = mode == "list";
    if (!Auto_DeviceChooseSoftKeyCommand(picker, list ? IDM_MEDIA_VIEW_LIST : IDM_MEDIA_VIEW_THUMBNAILS)) {
        Fail("the picker offered no " + mode + " view");
        return false;
    }
    if (Form_WaitUntil(
            [&] {
                const View view = ShownView(picker);
                return list ? view.list != nullptr : view.grid != nullptr;
            },
            FormClock::now() + kFormSettle))
        return true;
    Fail("the picker did not show its " + mode + " view");
    return false;
}

// The sort popup of the strip's right item, answered with the order.
bool ChooseSort(HWND picker, const std::string &order)
{
    const int command = order == "size"   ? IDM_MEDIA_SORT_SIZE
                        : order == "date" ? IDM_MEDIA_SORT_DATE
                                          : IDM_MEDIA_SORT_NAME;
    const auto menus = [] {
        size_t count = 0;
        for (const AUTO_MODAL_EVENT &event : Auto_ReadDeviceModalJournal())
            count += event.kind == AUTO_MODAL_MENU ? 1 : 0;
        return count;
    };
    const size_t before = menus();
    // The popup is the next modal window the device shows.
    bool chosen = Auto_QueueDeviceAnswer(u"", command) && TapSortItem(picker) &&
                  Form_WaitUntil([&] { return menus() > before; }, FormClock::now() + kFormSettle);
    Auto_ClearDeviceAnswerQueue();
    if (!chosen) {
        Fail("the picker offered no sort by " + order);
        return false;
    }
    return true;
}

// The acts that come before the choice: the view, then the order.
bool Arrange(HWND picker, const PickActs &acts)
{
    return (!acts.view || ChooseView(picker, *acts.view)) && (!acts.sort || ChooseSort(picker, *acts.sort));
}

// Waits for the picker to go once it took a choice; false, with the boxes
// it showed reported, while it stays.
bool WaitTaken(HWND picker, size_t *seenBoxes)
{
    if (Form_WaitUntil([&] { return !Auto_GetDeviceState(picker).exists || !Form_Shown(picker); },
                       FormClock::now() + kFormSettle))
        return true;
    std::fflush(stdout);
    Form_ReportBoxes(seenBoxes);
    std::fflush(stdout);
    Fail("the picker did not take the choice");
    return false;
}

}  // namespace

std::u16string Picker_Title()
{
    return Form_UiText(IDS_MEDIA_PICKER_TITLE);
}

HWND Picker_WaitOpen(FormClock::time_point until)
{
    const std::u16string title = Picker_Title();
    HWND picker = nullptr;
    Form_WaitUntil(
        [&] {
            picker = Auto_FindDeviceWindow(kPickerClass, title.c_str());
            return picker && Form_Shown(picker) && Strip(picker) && ShownView(picker);
        },
        until);
    return picker && Form_Shown(picker) ? picker : nullptr;
}

bool Picker_Cancel(HWND picker)
{
    // A folder current in a sound or file pick greys the Menu: the person's
    // keys take the focus down to an item it opens on.
    bool chosen = Auto_DeviceChooseSoftKeyCommand(picker, IDM_PICKER_CANCEL);
    for (int presses = 0; !chosen && presses < kCancelPresses && Press(picker, VK_DOWN); ++presses)
        chosen = Auto_DeviceChooseSoftKeyCommand(picker, IDM_PICKER_CANCEL);
    return chosen &&
           Form_WaitUntil([&] { return !Auto_GetDeviceState(picker).exists || !Form_Shown(picker); },
                          FormClock::now() + kFormSettle);
}

bool Picker_Prepare(HWND picker, const PickActs &acts)
{
    if (!Screenshot(acts, picker, "picker-1-opened.png") || !Arrange(picker, acts))
        return false;
    if (acts.showItems)
        ShowItems(picker, CurrentFolder(picker));
    return true;
}

bool Picker_Choose(HWND picker, const std::u16string &file, const std::string &shown, const PickActs &acts)
{
    size_t seenBoxes = Auto_ReadDeviceModalJournal().size();
    if (!Screenshot(acts, picker, "picker-1-opened.png"))
        return false;
    std::vector<std::u16string> parts = Components(file);
    if (parts.empty())
        return Fail("no file " + shown);
    const std::u16string name = parts.back();
    parts.pop_back();

    // Up through the drop-down to the deepest level both paths share.
    HWND popup = OpenDropDown(picker);
    if (!popup)
        return Fail("the picker opened no folder drop-down");
    const std::vector<std::u16string> levels = Levels(popup);
    size_t shared = 0;
    while (shared + 1 < levels.size() && shared < parts.size() && Shows(levels[shared + 1], parts[shared]))
        ++shared;
    if (!Screenshot(acts, picker, "picker-2-folders.png") || !TapLevel(popup, int(shared))) {
        Picker_Cancel(picker);
        return false;
    }

    // Down through the sub-folders by name.
    std::u16string folder = u"\\";
    for (size_t i = 0; i < shared; ++i)
        folder += parts[i] + u"\\";
    for (size_t i = shared; i < parts.size(); ++i) {
        const std::vector<std::u16string> entries = NamesIn(folder);
        const std::u16string sub = SpelledAs(parts[i], entries);
        if (!TapItem(picker, sub, entries)) {
            Picker_Cancel(picker);
            return Fail("the picker shows no folder " + Narrow(parts[i]));
        }
        folder += sub + u"\\";
        // The folder's own items replace the row or cell tapped.
        Form_WaitUntil(
            [&] {
                const View view = ShownView(picker);
                return view.list ? RowOf(view.list, sub) < 0 : view.grid && !ShownCell(view.grid, sub);
            },
            FormClock::now() + kFormSettle);
    }

    // The view and the order are chosen in the folder the file is chosen
    // from: the picker may open on a folder with nothing in it, where no
    // item is current and the Menu is grey.
    if (!Arrange(picker, acts))
        return false;
    const std::vector<std::u16string> names = NamesIn(folder);
    const std::u16string spelled = SpelledAs(name, names);
    if (!Screenshot(acts, picker, "picker-3-folder.png"))
        return false;
    if (acts.showItems)
        ShowItems(picker, folder);
    // A file with rights is the person's to use: the question is answered Yes.
    CResModule resources;
    resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    const std::u16string rights = Form_QuestionMatch(resources, IDS_FORWARD_DRM_USABLE);
    if (!rights.empty())
        Auto_QueueDeviceAnswer(rights.c_str(), IDYES);
    bool taken = false;
    if (acts.preview) {
        WaitShown(picker, spelled);
        if (!FocusItem(picker, spelled, names)) {
            Auto_ClearDeviceAnswerQueue();
            Picker_Cancel(picker);
            return Fail("the picker shows no " + Narrow(name));
        }
        taken = ChooseFromPreview(picker, acts);
    } else if (!(taken = TapItem(picker, spelled, names))) {
        Auto_ClearDeviceAnswerQueue();
        Picker_Cancel(picker);
        return Fail("the picker shows no " + Narrow(name));
    }
    taken = taken && WaitTaken(picker, &seenBoxes);
    Auto_ClearDeviceAnswerQueue();
    if (!taken)
        return false;
    std::printf("picked %s\n", shown.c_str());
    return true;
}

bool Picker_Capture(HWND picker, bool photo, const PickActs &acts, int waitSeconds)
{
    size_t seenBoxes = Auto_ReadDeviceModalJournal().size();
    if (!Picker_Prepare(picker, acts))
        return false;
    const std::u16string entry = Form_UiText(photo ? IDS_MEDIA_TAKE_PHOTO : IDS_MEDIA_RECORD_VIDEO);
    const size_t before = Test_ReadCameraJournal().size();
    if (!TapItem(picker, entry, {entry})) {
        Fail(photo ? "the picker offered no Take photo" : "the picker offered no Record video");
        return false;
    }
    std::vector<TEST_CAMERA_CALL> calls;
    Form_WaitUntil([&] { return (calls = Test_ReadCameraJournal()).size() > before; },
                   FormClock::now() + std::chrono::seconds(waitSeconds));
    if (calls.size() <= before || calls.back().file.empty()) {
        Fail("the camera took nothing");
        return false;
    }
    if (!WaitTaken(picker, &seenBoxes))
        return false;
    std::printf("captured %s\n", Narrow(calls.back().file).c_str());
    return true;
}
