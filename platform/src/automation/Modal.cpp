// Modal windows answered without a human: responders, this process's queued
// answers, the device's queued answers, the window's default and, last,
// ending it by force. Every modal window that ends is journalled with its
// answer and how it got it, here and in the device's journal.
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include "automation/DeviceJournal.h"
#include "automation/PrivateMessages.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/wstring.h"
#include "shell/ShellUi.h"
#include "user/Dialogs.h"
#include "user/WindowManager.h"

namespace {

using plat::wm::ModalWindow;

struct QueuedAnswer {
    std::u16string match;
    int button;
};

class ModalAutomation {
public:
    static ModalAutomation &Get()
    {
        // Never destroyed: a thread may still run a modal loop while the process exits.
        static ModalAutomation &automation = *new ModalAutomation;
        return automation;
    }

    DWORD AddResponder(AUTO_RESPONDER responder)
    {
        std::lock_guard lock(m_mutex);
        m_responders.push_back({++m_nextId, std::make_shared<AUTO_RESPONDER>(std::move(responder))});
        return m_nextId;
    }

    void RemoveResponder(DWORD id)
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_responders, [&](const auto &r) { return r.first == id; });
    }

    void ClearResponders()
    {
        std::lock_guard lock(m_mutex);
        m_responders.clear();
    }

    // Called outside the lock, so a responder may add or remove responders;
    // shared, so what a responder keeps between calls stays with it.
    std::vector<std::shared_ptr<AUTO_RESPONDER>> Responders()
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::shared_ptr<AUTO_RESPONDER>> copy;
        for (const auto &r : m_responders)
            copy.push_back(r.second);
        return copy;
    }

    void QueueAnswer(std::u16string match, int button)
    {
        std::lock_guard lock(m_mutex);
        m_answers.push_back({std::move(match), button});
    }

    void ClearAnswers()
    {
        std::lock_guard lock(m_mutex);
        m_answers.clear();
    }

    // The first queued answer matching the window, taken off the queue.
    bool TakeAnswer(const ModalWindow &modal, int *button)
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_answers.begin(), m_answers.end(), [&](const QueuedAnswer &a) {
            return a.match == modal.caption || modal.text.find(a.match) != std::u16string::npos;
        });
        if (it == m_answers.end())
            return false;
        *button = it->button;
        m_answers.erase(it);
        return true;
    }

    void SetHow(HWND hwnd, AUTO_HOW how)
    {
        std::lock_guard lock(m_mutex);
        m_how[hwnd] = how;
    }

    bool DefaultApplied(HWND hwnd)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_how.find(hwnd);
        return it != m_how.end() && it->second == AUTO_HOW::Default;
    }

    void LeaveToPerson(HWND hwnd)
    {
        std::lock_guard lock(m_mutex);
        m_person.insert(hwnd);
    }

    bool LeftToPerson(HWND hwnd)
    {
        std::lock_guard lock(m_mutex);
        return m_person.count(hwnd) != 0;
    }

    // How the window was answered, forgetting it; Window when the
    // automation never answered it.
    AUTO_HOW TakeHow(HWND hwnd)
    {
        std::lock_guard lock(m_mutex);
        m_person.erase(hwnd);
        auto it = m_how.find(hwnd);
        if (it == m_how.end())
            return AUTO_HOW::Window;
        AUTO_HOW how = it->second;
        m_how.erase(it);
        return how;
    }

    void Record(AUTO_MODAL_EVENT event)
    {
        std::lock_guard lock(m_mutex);
        m_journal.push_back(std::move(event));
    }

    std::vector<AUTO_MODAL_EVENT> Journal()
    {
        std::lock_guard lock(m_mutex);
        return m_journal;
    }

    void ClearJournal()
    {
        std::lock_guard lock(m_mutex);
        m_journal.clear();
    }

private:
    std::mutex m_mutex;
    DWORD m_nextId = 0;
    std::vector<std::pair<DWORD, std::shared_ptr<AUTO_RESPONDER>>> m_responders;
    std::deque<QueuedAnswer> m_answers;
    std::map<HWND, AUTO_HOW> m_how;
    // Windows a device answer left to a person's input: never defaulted.
    std::set<HWND> m_person;
    std::vector<AUTO_MODAL_EVENT> m_journal;
};

// Dialogs and the contact chooser show in the shell's frame: its title-bar
// button and their soft keys are part of them as a person sees them.
bool ShellFramed(const ModalWindow &modal)
{
    return modal.kind == AUTO_MODAL_DIALOG || modal.kind == AUTO_MODAL_CONTACTS;
}

// The shell's buttons of the window after its own, each id once: a press
// of an id taps the window's own button first.
void AddShellButtons(HWND hwnd, std::vector<plat::wm::ModalButton> *buttons)
{
    std::vector<plat::wm::ModalButton> shell;
    plat::shellui::DescribeTitleButton(hwnd, &shell);
    plat::shellui::DescribeBarKeys(hwnd, &shell);
    for (plat::wm::ModalButton &b : shell)
        if (std::none_of(buttons->begin(), buttons->end(), [&](const auto &listed) { return listed.id == b.id; }))
            buttons->push_back(std::move(b));
}

// A window as it shows now: a dialog's texts and buttons may change while
// it runs, and the shell's buttons come and go with the bars.
ModalWindow Current(const ModalWindow &modal)
{
    ModalWindow now = modal;
    if (!ShellFramed(modal) || !IsWindow(modal.hwnd))
        return now;
    if (modal.kind == AUTO_MODAL_DIALOG)
        plat::dlg::Describe(modal.hwnd, &now);
    AddShellButtons(modal.hwnd, &now.buttons);
    SendMessageW(modal.hwnd, plat::automation::WM_AUTO_MODALBUTTONS, 0, LPARAM(&now.buttons));
    return now;
}

// What the window takes when nobody answers: a dialog is cancelled, a
// message box takes its default button.
int DefaultAnswer(const ModalWindow &modal)
{
    return modal.kind == AUTO_MODAL_DIALOG ? IDCANCEL : modal.defaultButton;
}

AUTO_MODAL ViewOf(const ModalWindow &modal)
{
    AUTO_MODAL view{modal.hwnd, modal.kind, modal.caption, modal.text, modal.flags, {}, modal.defaultButton, modal.menu};
    for (const auto &b : modal.buttons)
        view.buttons.push_back({b.id, b.label});
    return view;
}

// Presses the button the way the window's own button would.
void Press(const ModalWindow &modal, int button, AUTO_HOW how)
{
    ModalAutomation::Get().SetHow(modal.hwnd, how);
    HWND control = GetDlgItem(modal.hwnd, button);
    if (!control && ShellFramed(modal) &&
        (plat::shellui::PressTitleButton(modal.hwnd, button) || plat::shellui::PressBarKey(modal.hwnd, button)))
        return;
    SendMessageW(modal.hwnd, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), LPARAM(control));
}

// A label as a path names it: without '&' marks and accelerator text.
std::u16string PathLabel(LPCWSTR text)
{
    std::u16string label;
    for (LPCWSTR p = text; *p && *p != u'\t'; ++p)
        if (*p != u'&')
            label += *p;
    return label;
}

// The enabled command at the label path ("Reply>MMS"): cascade labels,
// then the command's, compared without case; 0 when there is none.
int CommandAtPath(HMENU menu, std::u16string_view path)
{
    while (menu) {
        const size_t cut = path.find(u'>');
        const std::u16string segment(path.substr(0, cut));
        const bool last = cut == std::u16string_view::npos;
        const int count = GetMenuItemCount(menu);
        HMENU next = nullptr;
        for (int i = 0; i < count && !next; ++i) {
            WCHAR text[256] = {};
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_STATE | MIIM_SUBMENU | MIIM_TYPE | MIIM_ID;
            info.dwTypeData = text;
            info.cch = UINT(std::size(text));
            if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info) || (info.fType & MFT_SEPARATOR) ||
                lstrcmpiW(PathLabel(text).c_str(), segment.c_str()) != 0)
                continue;
            if (last) {
                if (!info.hSubMenu && !(info.fState & MFS_GRAYED))
                    return int(info.wID);
                continue;
            }
            if (info.hSubMenu && !(info.fState & MFS_GRAYED))
                next = info.hSubMenu;
        }
        if (last || !next)
            return 0;
        menu = next;
        path = path.substr(cut + 1);
    }
    return 0;
}

bool HasButton(const AUTO_MODAL &modal, int id)
{
    return std::any_of(modal.buttons.begin(), modal.buttons.end(), [&](const AUTO_BUTTON &b) { return b.id == id; });
}

bool SameLabel(const std::u16string &a, const std::u16string &b)
{
    return lstrcmpiW(a.c_str(), b.c_str()) == 0;
}

}  // namespace

namespace plat::wm {

void AutomationModalIdle(const ModalWindow &shown)
{
    ModalAutomation &automation = ModalAutomation::Get();
    if (automation.LeftToPerson(shown.hwnd))
        return;
    if (automation.DefaultApplied(shown.hwnd)) {
        automation.SetHow(shown.hwnd, AUTO_HOW::Forced);
        EndModal(shown.hwnd, DefaultAnswer(shown));
        return;
    }
    ModalWindow modal = Current(shown);
    AUTO_MODAL view = ViewOf(modal);
    for (const auto &responder : automation.Responders()) {
        AUTO_ANSWER answer = (*responder)(view);
        if (answer.reply == AUTO_REPLY::Wait)
            return;
        if (answer.reply == AUTO_REPLY::Answered) {
            Press(modal, answer.button, AUTO_HOW::Responder);
            return;
        }
    }
    int button = 0;
    if (automation.TakeAnswer(modal, &button)) {
        Press(modal, button, AUTO_HOW::Queue);
        return;
    }
    std::u16string path;
    if (modal.kind == AUTO_MODAL_MENU && plat::automation::TakeDeviceMenuAnswer(&path)) {
        Press(modal, CommandAtPath(modal.menu, path), AUTO_HOW::DeviceQueue);
        return;
    }
    if (plat::automation::TakeDeviceAnswer(modal.caption, modal.text, &button)) {
        if (button == AUTO_PERSON_ANSWERS) {
            automation.LeaveToPerson(modal.hwnd);
            return;
        }
        Press(modal, button, AUTO_HOW::DeviceQueue);
        return;
    }
    Press(modal, DefaultAnswer(modal), AUTO_HOW::Default);
}

void AutomationModalEnded(const ModalWindow &shown, INT_PTR result, ModalOutcome outcome)
{
    ModalWindow modal = Current(shown);
    AUTO_HOW how = ModalAutomation::Get().TakeHow(modal.hwnd);
    if (outcome == ModalOutcome::Quit)
        how = AUTO_HOW::Quit;
    else if (outcome == ModalOutcome::Destroyed)
        how = AUTO_HOW::Destroyed;
    AUTO_MODAL_EVENT event{GetCurrentProcessId(), modal.kind, modal.caption, modal.text, modal.flags, result, how};
    plat::automation::RecordDeviceEvent(event);
    ModalAutomation::Get().Record(std::move(event));
}

}  // namespace plat::wm

PLATFORM_API DWORD Auto_AddResponder(AUTO_RESPONDER responder)
{
    return ModalAutomation::Get().AddResponder(std::move(responder));
}

PLATFORM_API void Auto_RemoveResponder(DWORD id)
{
    ModalAutomation::Get().RemoveResponder(id);
}

PLATFORM_API void Auto_ClearResponders()
{
    ModalAutomation::Get().ClearResponders();
}

PLATFORM_API AUTO_RESPONDER Auto_PressButton(int id)
{
    return [id](const AUTO_MODAL &modal) {
        return HasButton(modal, id) ? AUTO_ANSWER{AUTO_REPLY::Answered, id} : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
    };
}

PLATFORM_API AUTO_RESPONDER Auto_PressButtonLabeled(LPCWSTR label)
{
    std::u16string wanted = label ? label : u"";
    return [wanted](const AUTO_MODAL &modal) {
        for (const AUTO_BUTTON &b : modal.buttons)
            if (SameLabel(b.label, wanted))
                return AUTO_ANSWER{AUTO_REPLY::Answered, b.id};
        return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
    };
}

PLATFORM_API void Auto_QueueAnswer(LPCWSTR match, int button)
{
    ModalAutomation::Get().QueueAnswer(match ? match : u"", button);
}

PLATFORM_API void Auto_ClearAnswerQueue()
{
    ModalAutomation::Get().ClearAnswers();
}

PLATFORM_API BOOL Auto_QueueDeviceAnswer(LPCWSTR match, int button)
{
    return plat::automation::QueueDeviceAnswer(match ? match : u"", button);
}

PLATFORM_API BOOL Auto_QueueDeviceMenuAnswer(LPCWSTR path)
{
    return plat::automation::QueueDeviceMenuAnswer(path ? path : u"");
}

PLATFORM_API void Auto_ClearDeviceAnswerQueue()
{
    plat::automation::ClearDeviceAnswers();
}

PLATFORM_API std::vector<AUTO_MODAL_EVENT> Auto_ReadModalJournal()
{
    return ModalAutomation::Get().Journal();
}

PLATFORM_API void Auto_ClearModalJournal()
{
    ModalAutomation::Get().ClearJournal();
}

PLATFORM_API std::vector<AUTO_MODAL_EVENT> Auto_ReadDeviceModalJournal()
{
    return plat::automation::ReadDeviceEvents();
}

PLATFORM_API void Auto_ClearDeviceModalJournal()
{
    plat::automation::ClearDeviceEvents();
}
