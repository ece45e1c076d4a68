// What the notification dialog's tests share: notifications filed in a
// store folder as the transport files them, the dialog run with steps that
// act on it as a person does, what its page shows, and the device's real
// transport started and asked as the dialog asks it.
#pragma once

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../compose/ComposeModelFixture.h"
#include "core/framework/TransportMessages.h"
#include "core/net/Mm1Library.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "forms/read/NotificationDlg.h"
#include "forms/toolkit/FormsModule.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MsgProps.h"
#include "support/CStringText.h"
#include "support/DeviceHosts.h"
#include "tarvik/Tarvik.h"
#include "transport/service/StoreMessages.h"
#include "outside/tarvik/Mm1TestUtil.h"

namespace notification {

// 2026-03-08 20:00:00, the date the notifications were sent and came.
constexpr DWORD kSent = 1773000000;
constexpr DWORD kDay = 86400;

// The header a notification is filed with; a null text is an absent field.
struct Filed {
    const char16_t *from = u"+15551234567";
    const char16_t *subject = u"Holiday pictures";
    BYTE mmsClass = 128;
    DWORD size = 30000;
    DWORD expiry = 0;
    BOOL absolute = FALSE;
};

// What the page shows, as a person reads it.
struct Shown {
    std::u16string title, from, subject, mmsClass, size, date, expiry;
    bool fromMark = false, fromMarkEnabled = false, subjectMark = false, subjectMarkEnabled = false;
    bool roaming = false, hint = false, download = false;
};

inline HWND PageOf(HWND container)
{
    return GetParent(Auto_FindChild(container, IDC_NOTIFY_FROM, nullptr, nullptr));
}

inline Shown Read(const AUTO_MODAL &modal)
{
    const HWND container = modal.hwnd;
    const HWND page = PageOf(container);
    const auto text = [page](int id) { return Auto_GetText(GetDlgItem(page, id)); };
    const auto visible = [page](int id) { return Auto_GetState(GetDlgItem(page, id)).visible; };
    const auto enabled = [page](int id) { return Auto_GetState(GetDlgItem(page, id)).enabled; };
    Shown shown;
    // The title the window is found by.
    shown.title = FindWindowW(u"Dialog", modal.caption.c_str()) == container ? modal.caption : u"(not found)";
    shown.from = text(IDC_NOTIFY_FROM);
    shown.subject = text(IDC_NOTIFY_SUBJECT);
    shown.mmsClass = text(IDC_NOTIFY_CLASS);
    shown.size = text(IDC_NOTIFY_SIZE);
    shown.date = text(IDC_NOTIFY_DATE);
    shown.expiry = text(IDC_NOTIFY_EXPIRY);
    shown.fromMark = visible(IDC_NOTIFY_FROM_MARK);
    shown.fromMarkEnabled = enabled(IDC_NOTIFY_FROM_MARK);
    shown.subjectMark = visible(IDC_NOTIFY_SUBJECT_MARK);
    shown.subjectMarkEnabled = enabled(IDC_NOTIFY_SUBJECT_MARK);
    shown.roaming = visible(IDC_NOTIFY_ROAMING);
    shown.hint = visible(IDC_NOTIFY_HINT);
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(page))
        if (key.command == IDM_NOTIFY_DOWNLOAD)
            shown.download = key.enabled;
    return shown;
}

// The enabled commands of the soft-key menu as it opens.
inline std::vector<int> MenuCommands(const AUTO_MODAL &menu)
{
    std::vector<int> commands;
    for (const AUTO_BUTTON &button : menu.buttons)
        commands.push_back(button.id);
    return commands;
}

// An encoded string of the protocol library, freed with the object.
class Encoded {
public:
    explicit Encoded(const char16_t *text) : m_value(text ? Text_ToMm1String(CString(text), TEXT_CODE_UTF8) : nullptr)
    {
    }
    ~Encoded() { Mm1_FreeString(m_value); }
    Encoded(const Encoded &) = delete;
    Encoded &operator=(const Encoded &) = delete;
    void *Get() const { return m_value; }

private:
    void *m_value;
};

// An MMS centre that takes every connection and never answers, the current
// profile's centre (WAP 2.0, direct): what the transport sends it stays on
// its way until the transport gives up.
class StallingCentre {
public:
    StallingCentre()
    {
        m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_EQ(listen(m_socket, 16), 0);
        EXPECT_EQ(getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length), 0);
        EXPECT_EQ(mm1_test::UseProfile("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/mms"), 1);
    }
    ~StallingCentre() { close(m_socket); }
    StallingCentre(const StallingCentre &) = delete;
    StallingCentre &operator=(const StallingCentre &) = delete;

private:
    int m_socket = -1;
};

}  // namespace notification

class NotificationTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        m_core = std::make_unique<CMMSGlobal>();
        Forms_SetMMSGlobal(m_core.get());
        // As the forms' start-up reads it.
        Ui_InitScreenDpi();
        // Without a transport to ask, the dialog finds none at once.
        ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"", FALSE));
    }
    void TearDown() override
    {
        Auto_ClearResponders();
        device_hosts::KillHostsOfDevice(device.Root());
        Forms_SetMMSGlobal(nullptr);
        ComposeModelTest::TearDown();
        m_core.reset();
    }

    // A notification filed in the folder as the transport files one, sent
    // and come at kSent.
    std::unique_ptr<CMMSMessage> File(ULONG folder, const notification::Filed &filed = {})
    {
        std::unique_ptr<CMMSMessage> message = NewStoreMessage(m_session.store, folder);
        if (!message)
            return nullptr;
        notification::Encoded from(filed.from), subject(filed.subject);
        MM1_NOTIFICATION_INFO info{};
        info.from = from.Get();
        info.subject = subject.Get();
        info.messageClass = filed.mmsClass;
        info.messageSize = filed.size;
        info.expiry = filed.expiry;
        info.expiryAbsolute = filed.absolute;
        info.contentLocation = "http://mmsc.example/m1";
        info.transactionId = "t1";
        EXPECT_TRUE(message->CreateNotification(&info));
        message->GetProps()->SetDate(notification::kSent);
        message->GetProps()->SetTimestamp(notification::kSent);
        return message;
    }

    // The device keeps its own new-message box.
    void KeepNewBox()
    {
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CREATE_MESSAGE_FOLDER, 3, TRUE));
        ASSERT_TRUE(m_core->InitMsgFolder());
    }

    // Which open window a step waits for.
    using Which = std::function<bool(const AUTO_MODAL &)>;
    static bool Dialog(const AUTO_MODAL &modal)
    {
        return modal.kind == AUTO_MODAL_DIALOG && notification::PageOf(modal.hwnd) != nullptr;
    }
    static bool Menu(const AUTO_MODAL &modal) { return modal.kind == AUTO_MODAL_MENU; }
    static bool Box(const AUTO_MODAL &modal) { return modal.kind == AUTO_MODAL_MESSAGEBOX; }
    // The expired or too-large choice.
    static bool Choice(const AUTO_MODAL &modal)
    {
        return modal.kind == AUTO_MODAL_DIALOG && Auto_FindChild(modal.hwnd, IDC_CHOICE_RETRIEVE, nullptr, nullptr);
    }
    // The framework's Yes/No question.
    static bool Question(const AUTO_MODAL &modal)
    {
        return modal.kind == AUTO_MODAL_DIALOG && Auto_FindChild(modal.hwnd, IDC_MESSAGE_TEXT, nullptr, nullptr);
    }
    // One step of a run: it acts on the window it waits for once that
    // window is up.
    struct Act {
        Which which;
        Step step;
    };
    // Shows the dialog over the form window, the acts acting in turn on what
    // is open. Once they are done, a window gets its default answer.
    int Show(CMMSMessage *message, std::vector<Act> acts)
    {
        Drive(std::move(acts));
        const int result = NotificationDlg_Show(message, Form());
        Auto_ClearResponders();
        return result;
    }
    // The acts alone, for windows others open.
    void Drive(std::vector<Act> acts)
    {
        Auto_ClearResponders();
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<Act>>(std::move(acts));
        auto since = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::steady_clock::now());
        Auto_AddResponder([next, all, since](const AUTO_MODAL &modal) {
            if (*next >= all->size())
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            const Act &act = (*all)[*next];
            // A soft key's popup is its chooser's to answer.
            if (modal.kind == AUTO_MODAL_MENU && !act.which(modal))
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            if (!act.which(modal)) {
                // What the last act did is still on its way; a window that
                // never comes fails the run rather than holding it.
                if (std::chrono::steady_clock::now() - *since > kActWait) {
                    ADD_FAILURE() << "the window of step " << *next << " did not come";
                    *next = all->size();
                    return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
                }
                PostMessageW(modal.hwnd, WM_NULL, 0, 0);
                return Wait();
            }
            *since = std::chrono::steady_clock::now();
            ++*next;
            AUTO_ANSWER answer = act.step(modal);
            if (answer.reply == AUTO_REPLY::Wait)
                PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return answer;
        });
    }
    // How long a step waits for its window, in real time.
    static constexpr auto kActWait = std::chrono::seconds(30);
    static AUTO_ANSWER Done()
    {
        EXPECT_TRUE(Auto_PressTitleButton());
        return Wait();
    }
    // Chooses a command of the page's soft keys.
    static AUTO_ANSWER Choose(const AUTO_MODAL &modal, int command)
    {
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(notification::PageOf(modal.hwnd), command)) << command;
        return Wait();
    }

    // The device's transport, started as `tessaly transport start` starts
    // it, with TransportPath back to its seeded value.
    HWND StartTransport()
    {
        EXPECT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"\\Windows\\TessalyTransport.exe", FALSE));
        std::string out, err;
        EXPECT_EQ(RunTool(device.Root(), "tessaly transport start", &out, &err), 0) << out << err;
        HWND transport = nullptr;
        EXPECT_TRUE(Auto_WaitFor([&] { return (transport = Wnd_FindMainFrame()) != nullptr; }, 60000));
        return transport;
    }
    // Whether the transport has a job of the type for the message, as the
    // dialog asks it.
    static bool Queued(HWND transport, int type, CMMSMessage *message)
    {
        return SendMessageW(transport, WM_MMS_IS_JOB_QUEUED, WPARAM(type), LPARAM(message->GetProps()->GetKey())) != 0;
    }
    static bool WaitQueued(HWND transport, int type, CMMSMessage *message)
    {
        return Auto_WaitFor([&] { return Queued(transport, type, message); }, 60000);
    }

    static std::u16string Ui(UINT id) { return S(Res_LoadUiString(id)); }
    // "<date> <time>" as the page shows a time.
    std::u16string DateText(int year, int month, int day, int hour, int minute, int second)
    {
        CString date, time;
        m_resources.FormatDate(&date, year, month, day);
        m_resources.FormatTime(&time, hour, minute, second);
        return S(date) + u" " + S(time);
    }
    // The message boxes shown since the last look.
    static std::vector<std::u16string> Boxes()
    {
        std::vector<std::u16string> texts;
        for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal())
            if (event.kind == AUTO_MODAL_MESSAGEBOX)
                texts.push_back(event.text);
        Auto_ClearModalJournal();
        return texts;
    }

    std::unique_ptr<CMMSGlobal> m_core;
};
