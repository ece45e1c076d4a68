// What the message objects dialog's tests share: messages filed in the Inbox
// as the transport files received ones, holding real pictures, sounds,
// texts and videos made in the test; the dialog, its list, strip and player
// bar read as a person sees them; and the states of its menus.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "MsgTextFixtures.h"
#include "core/files/PathUtils.h"
#include "core/files/RegUtils.h"
#include "core/settings/SettingsTables.h"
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

// The row showing the name, whole or cut short with "..." as a row too
// narrow for it draws it; -1 for none.
inline int RowOf(HWND dialog, const std::u16string &name)
{
    const std::vector<std::u16string> names = Names(dialog);
    for (size_t row = 0; row < names.size(); ++row) {
        const std::u16string &shown = names[row];
        const size_t cut = shown.size() > 3 && shown.ends_with(u"...") ? shown.size() - 3 : std::u16string::npos;
        if (shown == name || (cut != std::u16string::npos && name.compare(0, cut, shown, 0, cut) == 0))
            return int(row);
    }
    return -1;
}

// Selects the row as a person does without opening it: Up or Down from
// the selected row.
inline bool SelectRow(HWND dialog, const std::u16string &name)
{
    const int row = RowOf(dialog, name);
    if (row < 0)
        return false;
    HWND list = ListOf(dialog);
    SetFocus(list);
    const int selected = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
    for (int step = std::max(selected, 0); step < row; ++step)
        Auto_KeyPress(VK_DOWN);
    for (int step = selected; step > row; --step)
        Auto_KeyPress(VK_UP);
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

    // Runs the actions on the objects dialog, one each time its loop is
    // idle, then leaves it with Done. Message boxes keep their texts in
    // m_boxes and are answered OK, a question from m_answers (OK when it is
    // empty); any other dialog (the file-exists question) keeps its text in
    // m_dialogs and is answered from m_dialogAnswers (cancelled when it is
    // empty); the contact chooser runs m_beforeChoosing, then chooses the
    // row m_contact (Cancel for an empty one). Menus are left to whoever
    // opens them.
    using Action = std::function<void(HWND)>;
    void Drive(std::vector<Action> actions)
    {
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<Action>>(std::move(actions));
        Auto_ClearResponders();
        m_boxes.clear();
        m_dialogs.clear();
        Auto_AddResponder([this, next, all](const AUTO_MODAL &modal) {
            switch (modal.kind) {
            case AUTO_MODAL_MENU:
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            case AUTO_MODAL_MESSAGEBOX:
                m_boxes.push_back(modal.text);
                return Press((modal.flags & 0xF) == MB_OK ? IDOK : Take(&m_answers, IDOK));
            case AUTO_MODAL_CONTACTS: {
                if (m_beforeChoosing)
                    m_beforeChoosing();
                int press = IDCANCEL;
                for (const AUTO_BUTTON &button : modal.buttons)
                    if (!m_contact.empty() && button.label == m_contact)
                        press = button.id;
                return Press(press);
            }
            default:
                break;
            }
            if (!objects_fixtures::DialogOf(modal.hwnd)) {
                m_dialogs.push_back(modal.text);
                return Press(Take(&m_dialogAnswers, IDCANCEL));
            }
            if (*next >= all->size())
                return Press(IDOK);
            (*all)[(*next)++](modal.hwnd);
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return Wait();
        });
    }
    static int Take(std::vector<int> *answers, int otherwise)
    {
        if (answers->empty())
            return otherwise;
        const int answer = answers->front();
        answers->erase(answers->begin());
        return answer;
    }
    // Selects the row and chooses the command from the soft keys.
    static Action Choose(const std::u16string &row, UINT command)
    {
        return [row, command](HWND dialog) {
            EXPECT_TRUE(objects_fixtures::SelectRow(dialog, row))
                << Narrow(row) << " among " << ::testing::PrintToString(objects_fixtures::Names(dialog));
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, int(command))) << command;
        };
    }

    // A media folder setting.
    static void SetFolder(int id, const std::u16string &path)
    {
        const SETTING_FOLDER *row = Setting_FindFolder(id);
        ASSERT_TRUE(row);
        ASSERT_TRUE(Reg_WriteString(Setting_FolderKeyPath(*row), row->valueName, path.c_str(), FALSE,
                                    HKEY_LOCAL_MACHINE));
    }

    // Every file of the device's file system, by its path under it.
    std::set<std::string> Listing() const
    {
        std::set<std::string> files;
        const std::filesystem::path root = device.Host("");
        for (const auto &entry : std::filesystem::recursive_directory_iterator(root))
            if (entry.is_regular_file())
                files.insert(std::filesystem::relative(entry.path(), root).string());
        return files;
    }
    static std::set<std::string> Added(const std::set<std::string> &before, const std::set<std::string> &after)
    {
        std::set<std::string> added;
        for (const std::string &file : after)
            if (!before.count(file))
                added.insert(file);
        return added;
    }

    std::u16string Saved(const std::u16string &name, const std::u16string &folder)
    {
        std::u16string text = Ui(IDS_OBJECT_SAVED);
        text.replace(text.find(u"%s"), 2, name);
        text.replace(text.find(u"%s"), 2, folder);
        return text;
    }

    std::vector<std::u16string> m_dialogs;
    std::vector<int> m_dialogAnswers;
    std::u16string m_contact;
    std::function<void()> m_beforeChoosing;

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
