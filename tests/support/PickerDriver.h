// Working the media picker as a person does: the folder drop-down of its
// strip, the folders and files of its list or grid, the capture entries,
// the record toolbar of a sound pick and its recorder, Cancel. The same acts
// answer a modal picker (responders, one act each time its loop runs dry)
// and a picker a modeless pick left open (calls that act and run until
// idle). A reader gives the items the view shows.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/picker/MediaPicker.h"
#include "forms/picker/MediaListView.h"
#include "forms/toolkit/ThumbWnd.h"
#include "forms/toolkit/TopMenu.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"

// The picker: a "Dialog" with that title.
inline std::u16string Picker_Title()
{
    return std::u16string(Res_LoadUiString(IDS_MEDIA_PICKER_TITLE));
}

inline bool Picker_IsPicker(HWND dialog)
{
    return dialog && IsWindow(dialog) && Auto_GetClass(dialog) == u"Dialog" && Auto_GetText(dialog) == Picker_Title();
}

// The open, visible picker of this process; null when none.
inline HWND Picker_FindOpen()
{
    HWND found = Auto_FindWindow(u"Dialog", Picker_Title().c_str());
    return Picker_IsPicker(found) && IsWindowVisible(found) ? found : nullptr;
}

// The picker's object, for what no screen shows: its budget and flags.
inline CMediaPickerDlg *Picker_Object(HWND picker)
{
    return picker ? dynamic_cast<CMediaPickerDlg *>(reinterpret_cast<CBaseWnd *>(
                        GetWindowLongPtrW(picker, GWLP_USERDATA)))
                  : nullptr;
}

// What the strip's right item shows: the caller's title.
inline std::u16string Picker_StripTitle(HWND picker)
{
    CMediaPickerDlg *object = Picker_Object(picker);
    LPCWSTR text = object && object->m_pTopMenu ? object->m_pTopMenu->GetItemText(1) : nullptr;
    return text ? std::u16string(text) : std::u16string();
}

// Its strip, its view window, and the list control of a list view.
inline HWND Picker_Strip(HWND picker)
{
    return picker ? Auto_FindChild(picker, -1, u"CPTopMenu", nullptr) : nullptr;
}
inline HWND Picker_ListView(HWND picker)
{
    return picker ? Auto_FindChild(picker, -1, UIC_LISTMEDIAVIEWCLS, nullptr) : nullptr;
}
inline HWND Picker_Grid(HWND picker)
{
    return picker ? Auto_FindChild(picker, -1, THUMB_WND_CLASS, nullptr) : nullptr;
}
inline HWND Picker_List(HWND picker)
{
    HWND view = Picker_ListView(picker);
    return view ? Auto_FindChild(view, -1, WC_LISTVIEWW, nullptr) : nullptr;
}

// The grid's cells shown now, in their order.
inline std::vector<HWND> Picker_Cells(HWND picker)
{
    std::vector<HWND> cells;
    HWND grid = Picker_Grid(picker);
    for (HWND child = grid ? GetWindow(grid, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (Auto_GetClass(child) == THUMBNAIL_CLASS && IsWindowVisible(child))
            cells.push_back(child);
    }
    return cells;
}

// One item the view shows: its name, and in the list its date and size.
struct PICKER_ITEM {
    std::u16string name;
    std::u16string date;
    std::u16string size;
};

// The list's rows, or the grid's cells shown now.
inline std::vector<PICKER_ITEM> Picker_Items(HWND picker)
{
    std::vector<PICKER_ITEM> items;
    if (HWND list = Picker_List(picker)) {
        for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(list)) {
            PICKER_ITEM item;
            if (!row.texts.empty())
                item.name = row.texts[0];
            if (row.texts.size() > 2) {
                item.date = row.texts[1];
                item.size = row.texts[2];
            }
            items.push_back(item);
        }
        return items;
    }
    for (HWND cell : Picker_Cells(picker))
        items.push_back(PICKER_ITEM{Auto_GetText(cell), {}, {}});
    return items;
}

inline std::vector<std::u16string> Picker_Names(HWND picker)
{
    std::vector<std::u16string> names;
    for (const PICKER_ITEM &item : Picker_Items(picker))
        names.push_back(item.name);
    return names;
}

// Taps the item of that name where the view shows it: FALSE when it is not
// shown now.
inline BOOL Picker_TapItem(HWND picker, const std::u16string &name)
{
    if (HWND list = Picker_List(picker)) {
        const std::vector<AUTO_LIST_ITEM> rows = Auto_ListGetItems(list);
        for (const AUTO_LIST_ITEM &row : rows)
            if (!row.texts.empty() && lstrcmpiW(row.texts[0].c_str(), name.c_str()) == 0)
                return Auto_ListTapItem(list, row.index);
        return FALSE;
    }
    for (HWND cell : Picker_Cells(picker))
        if (lstrcmpiW(Auto_GetText(cell).c_str(), name.c_str()) == 0)
            return Auto_Click(cell);
    return FALSE;
}

// Taps the strip's folder item (the left one) or its title item.
inline BOOL Picker_TapStrip(HWND picker, bool title)
{
    HWND strip = Picker_Strip(picker);
    if (!strip)
        return FALSE;
    const RECT r = Auto_GetRect(strip);
    const int x = title ? r.right - Ui_ScaleX(30) : r.left + Ui_ScaleX(30);
    Auto_ClickAt(POINT{x, (r.top + r.bottom) / 2});
    return TRUE;
}

// The open folder drop-down's list of levels; null when none is open.
inline HWND Picker_DropDownList(HWND picker)
{
    struct Search {
        HWND picker;
        HWND list;
    } search{picker, nullptr};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto *s = reinterpret_cast<Search *>(lParam);
            if ((GetWindow(window, GW_OWNER) == s->picker || GetParent(window) == s->picker) &&
                IsWindowVisible(window) && GetDlgItem(window, IDC_FOLDER_POPUP_LIST)) {
                s->list = GetDlgItem(window, IDC_FOLDER_POPUP_LIST);
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.list;
}

// A device path in its folders (the root's being empty) and its file name.
inline std::vector<std::u16string> Picker_PathParts(const std::u16string &path)
{
    std::vector<std::u16string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find(u'\\', start);
        const size_t end = slash == std::u16string::npos ? path.size() : slash;
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        if (slash == std::u16string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// Choosing a path as a person does, one act a step: the drop-down opened
// from the strip, its deepest level the path shares, then each further
// folder and the file by name (the grid going down a row while a name is
// not shown). Step says what it did; Stuck once it cannot go on.
class CPickerChooser {
public:
    enum STEP { Acted, Done, Stuck };

    explicit CPickerChooser(std::u16string path) : m_parts(Picker_PathParts(path)) {}

    STEP Step(HWND picker)
    {
        if (m_parts.empty())
            return Stuck;
        switch (m_phase) {
        case 0:
            m_phase = 1;
            return Picker_TapStrip(picker, false) ? Acted : Stuck;
        case 1: {
            HWND list = Picker_DropDownList(picker);
            if (!list)
                return Stuck;
            // Row 0 is the root; row i the path's i-th folder.
            const std::vector<AUTO_LIST_ITEM> rows = Auto_ListGetItems(list);
            size_t shared = 0;
            while (shared + 1 < rows.size() && shared + 1 < m_parts.size() && !rows[shared + 1].texts.empty() &&
                   lstrcmpiW(rows[shared + 1].texts[0].c_str(), m_parts[shared].c_str()) == 0)
                ++shared;
            m_next = shared;
            m_phase = 2;
            return Auto_ListTapItem(list, int(shared)) ? Acted : Stuck;
        }
        default: {
            if (m_next >= m_parts.size())
                return Done;
            if (Picker_TapItem(picker, m_parts[m_next])) {
                m_downs = 0;
                return ++m_next == m_parts.size() ? Done : Acted;
            }
            // Not shown: the grid goes down a row, as far as it has rows.
            if (!Picker_Grid(picker) || ++m_downs > 50)
                return Stuck;
            Auto_KeyPress(VK_DOWN);
            return Acted;
        }
        }
    }

private:
    std::vector<std::u16string> m_parts;
    int m_phase = 0;
    size_t m_next = 0;
    int m_downs = 0;
};

// A picker a responder already worked on carries this in DWLP_USER, which
// the dialog leaves alone; a new picker, even on a handle used before,
// starts without it.
constexpr LONG_PTR PICKER_DRIVER_WORKED = 0x5049434B;

// "Choose this path": answers every modal picker that opens. A choice the
// picker refuses leaves it open for the next responder.
inline AUTO_RESPONDER Picker_Pick(std::u16string path)
{
    auto chooser = std::make_shared<std::unique_ptr<CPickerChooser>>();
    return [chooser, path](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || !Picker_IsPicker(modal.hwnd) ||
            GetWindowLongPtrW(modal.hwnd, DWLP_USER) == PICKER_DRIVER_WORKED)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        if (!*chooser)
            *chooser = std::make_unique<CPickerChooser>(path);
        const CPickerChooser::STEP step = (*chooser)->Step(modal.hwnd);
        if (step != CPickerChooser::Acted) {
            SetWindowLongPtrW(modal.hwnd, DWLP_USER, PICKER_DRIVER_WORKED);
            chooser->reset();
        }
        if (step == CPickerChooser::Stuck)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}

// Cancel from the menu's Cancel (IDCANCEL of the dialog).
inline AUTO_RESPONDER Picker_Cancel()
{
    return [](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || !Picker_IsPicker(modal.hwnd))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    };
}

// The capture entry's name in the view.
inline std::u16string Picker_CaptureName(bool video)
{
    return std::u16string(Res_LoadUiString(video ? IDS_MEDIA_RECORD_VIDEO : IDS_MEDIA_TAKE_PHOTO));
}

// "Take a photo" (or record a video): taps the capture entry of every
// modal picker that opens; the camera gives what the test set it to give.
inline AUTO_RESPONDER Picker_Capture(bool video)
{
    return [video](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || !Picker_IsPicker(modal.hwnd) ||
            GetWindowLongPtrW(modal.hwnd, DWLP_USER) == PICKER_DRIVER_WORKED)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        SetWindowLongPtrW(modal.hwnd, DWLP_USER, PICKER_DRIVER_WORKED);
        if (!Picker_TapItem(modal.hwnd, Picker_CaptureName(video)))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}

// The acts on a picker a modeless pick left open; the owner's message is
// delivered before these return. FALSE when no picker is open or the path
// cannot be reached.
inline BOOL Picker_PickOpen(const std::u16string &path)
{
    HWND picker = Picker_FindOpen();
    if (!picker)
        return FALSE;
    CPickerChooser chooser(path);
    for (;;) {
        const CPickerChooser::STEP step = chooser.Step(picker);
        Auto_RunUntilIdle();
        if (step != CPickerChooser::Acted)
            return step == CPickerChooser::Done;
    }
}

inline BOOL Picker_CaptureOpen(bool video)
{
    HWND picker = Picker_FindOpen();
    if (!picker || !Picker_TapItem(picker, Picker_CaptureName(video)))
        return FALSE;
    Auto_RunUntilIdle();
    return TRUE;
}

// Menu, Cancel; with the menu grey (nothing to show), the title bar's
// Cancel.
inline BOOL Picker_CancelOpen()
{
    HWND picker = Picker_FindOpen();
    if (!picker || (!Auto_ChooseSoftKeyCommand(picker, IDM_PICKER_CANCEL) && !Auto_PressTitleButton()))
        return FALSE;
    Auto_RunUntilIdle();
    return TRUE;
}

// A sound picker's record toolbar, found by its class, its platform toolbar
// and the record button; the recorder it opens, with its main button
// (record, stop, play) and Done.
constexpr char16_t PICKER_DRIVER_RECORD_TOOLBAR[] = u"MMSRECORDTOOLBAR_CLASS";
constexpr int PICKER_DRIVER_RECORD_BUTTONS = 40499;
constexpr int PICKER_DRIVER_RECORD = 40016;
constexpr int PICKER_DRIVER_RECORDER_DONE = 1459;

// The platform toolbar of the picker's record toolbar; null without one.
inline HWND Picker_RecordButtons(HWND picker)
{
    HWND view = Picker_ListView(picker);
    HWND strip = view ? Auto_FindChild(view, -1, PICKER_DRIVER_RECORD_TOOLBAR, nullptr) : nullptr;
    return strip ? Auto_FindChild(strip, PICKER_DRIVER_RECORD_BUTTONS, nullptr, nullptr) : nullptr;
}

inline bool Picker_IsRecorder(HWND dialog)
{
    return dialog && GetDlgItem(dialog, PICKER_DRIVER_RECORD) && GetDlgItem(dialog, PICKER_DRIVER_RECORDER_DONE);
}

// "Record ms of the microphone": answers the next sound picker by tapping
// its record button, then in the recorder (also one opened by a tap of the
// test's own) presses record, lets ms of the driven clock pass, stops
// (unless the size limit stopped it first) and presses Done, or Cancel when
// the recording is not to be kept. The picker then takes a kept recording by
// itself; after a dropped one it is left to the next responder.
inline AUTO_RESPONDER Picker_Record(int ms, bool keep = true)
{
    auto tapped = std::make_shared<bool>(false);
    auto step = std::make_shared<int>(0);
    return [tapped, step, ms, keep](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        if (Picker_IsPicker(modal.hwnd)) {
            HWND buttons = Picker_RecordButtons(modal.hwnd);
            if (*tapped || !buttons || !Auto_ToolbarTap(buttons, PICKER_DRIVER_RECORD))
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            *tapped = true;
        } else if (!Picker_IsRecorder(modal.hwnd)) {
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        } else {
            HWND main = GetDlgItem(modal.hwnd, PICKER_DRIVER_RECORD);
            switch ((*step)++) {
            case 0:
                Auto_Click(main);
                break;
            case 1:
                for (int left = ms; left > 0; left -= 100)
                    Auto_AdvanceClock(ULONGLONG(std::min(left, 100)));
                // Done waits for the first stop, which the limit may have made.
                if (!IsWindowEnabled(GetDlgItem(modal.hwnd, PICKER_DRIVER_RECORDER_DONE)))
                    Auto_Click(main);
                break;
            default:
                return AUTO_ANSWER{AUTO_REPLY::Answered, keep ? PICKER_DRIVER_RECORDER_DONE : IDCANCEL};
            }
        }
        PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    };
}
