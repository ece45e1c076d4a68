// What the message objects dialog's tests share: messages filed in the Inbox
// as the transport files received ones, holding real pictures, sounds,
// texts and videos made in the test; the dialog, its list, strip and player
// bar read as a person sees them; and the states of its menus.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "MsgTextFixtures.h"
#include "core/files/PathUtils.h"
#include "forms/read/ObjectsDlg.h"
#include "forms/toolkit/TopMenu.h"
#include "resources/tessaly_res.h"
#include "store/MsgContent.h"

namespace objects_fixtures {

inline CObjectsDlg *DialogOf(HWND hwnd)
{
    return dynamic_cast<CObjectsDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

inline HWND ListOf(HWND dialog)
{
    return Auto_FindChild(dialog, IDC_OBJECTS_LIST, nullptr, nullptr);
}

// The rows as the list shows them: name and size.
inline std::vector<std::vector<std::u16string>> Rows(HWND dialog)
{
    std::vector<std::vector<std::u16string>> rows;
    for (const AUTO_LIST_ITEM &item : Auto_ListGetItems(ListOf(dialog)))
        rows.push_back(item.texts);
    return rows;
}

inline std::vector<std::u16string> Names(HWND dialog)
{
    std::vector<std::u16string> names;
    for (const auto &row : Rows(dialog))
        names.push_back(row.empty() ? u"" : row[0]);
    return names;
}

inline int RowOf(HWND dialog, const std::u16string &name)
{
    const std::vector<std::u16string> names = Names(dialog);
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? -1 : int(found - names.begin());
}

// Selects the row as a person does without opening it: Down from the
// first row, which is selected when the list is filled.
inline bool SelectRow(HWND dialog, const std::u16string &name)
{
    const int row = RowOf(dialog, name);
    if (row < 0)
        return false;
    SetFocus(ListOf(dialog));
    for (int step = 0; step < row; ++step)
        Auto_KeyPress(VK_DOWN);
    return true;
}

inline std::u16string SortItemText(HWND dialog)
{
    CObjectsDlg *objects = DialogOf(dialog);
    LPCWSTR text = objects && objects->m_pTopStrip ? objects->m_pTopStrip->GetItemText(2) : nullptr;
    return text ? text : u"<none>";
}

// The menu's commands as 'E' enabled, 'G' grey or '-' absent, in the order
// asked.
inline std::string States(HMENU menu, const std::vector<UINT> &commands)
{
    std::string states;
    for (UINT command : commands) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        if (!GetMenuItemInfoW(menu, command, FALSE, &info))
            states += '-';
        else
            states += (info.fState & MFS_GRAYED) ? 'G' : 'E';
    }
    return states;
}

// The first of the commands that carries a check mark; 0 for none.
inline UINT CheckedOf(HMENU menu, const std::vector<UINT> &commands)
{
    for (UINT command : commands) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STATE;
        if (GetMenuItemInfoW(menu, command, FALSE, &info) && (info.fState & MFS_CHECKED))
            return command;
    }
    return 0;
}

}  // namespace objects_fixtures

class ObjectsTest : public MsgTextTest {
protected:
    // Files the parts in the Inbox as a retrieved message, every part an
    // attachment no slide uses, and opens it as the read side does.
    CMMSMessage *FiledObjects(const std::vector<WrittenPart> &parts)
    {
        const int key = slideshow::File(device, m_session.store, parts, slideshow::Smil({}, {}));
        EXPECT_GE(key, 0);
        m_message = slideshow::Open(m_session.store, key);
        EXPECT_TRUE(m_message);
        return m_message.get();
    }

    // The host file of a device path.
    std::string HostOf(const std::u16string &devicePath) const
    {
        std::string path = Narrow(devicePath.substr(devicePath.rfind(u'\\', 0) == 0 ? 1 : 0));
        std::replace(path.begin(), path.end(), '\\', '/');
        return device.Host(path);
    }

    // The texts of the message boxes shown since the journal was cleared.
    static std::vector<std::u16string> BoxTexts()
    {
        std::vector<std::u16string> texts;
        for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
            if (event.kind == AUTO_MODAL_MESSAGEBOX)
                texts.push_back(event.text);
        return texts;
    }

    // The device path of a part file of the filed message.
    std::u16string PartPath(const std::u16string &name)
    {
        CString folder;
        m_message->GetPartFolder(&folder);
        return std::u16string(static_cast<LPCWSTR>(Path_WithBackslash(folder))) + name;
    }
};
