// The read form: its hidden frame takes the message, runs the viewer of its
// kind and has the host close the form; its form interface answers the host
// as the compose form's does. Closing the form closes every dialog over it,
// and a viewer still running never finds its frame or message gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "../compose/ComposeModelFixture.h"
#include "NotificationFixture.h"
#include "core/files/FileUtils.h"
#include "core/files/RegUtils.h"
#include "core/net/EventHub.h"
#include "platform/comms.h"
#include "forms/read/ReadForm.h"
#include "forms/read/ReadView.h"
#include "support/LaunchJournal.h"
#include "support/MessagePump.h"
#include "support/ReadViewDriver.h"
#include "support/RecordingHost.h"
#include "support/SlideShowFixtures.h"
#include "transport/service/RecordingWindow.h"
#include "tools/TransportHostFixture.h"

namespace read_form_test {

std::map<UINT, std::vector<WPARAM>> g_hostReceived;

LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND || msg == WM_CLOSE) {
        g_hostReceived[msg].push_back(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The host's window, which keeps what the form tells it, afresh.
HWND MakeHost()
{
    g_hostReceived.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = u"ReadFormTestHost";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"ReadFormTestHost", u"Host", WS_POPUP | WS_VISIBLE, 10, 20, 240, 294, nullptr, nullptr,
                           nullptr, nullptr);
}

class ReadFormTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
        CStoreHelper helper(m_session.store);
        ASSERT_EQ(helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &m_stored), S_OK);
    }
    void TearDown() override
    {
        if (m_stored)
            m_stored->Release();
        DestroyWindow(m_host);
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        // The read view's player takes the shared engines.
        QVR_Global::UninitVideoInstance();
        QVR_Global::UninitAudioInstance();
        ComposeModelTest::TearDown();
    }

    static bool Pump(const std::function<bool()> &done)
    {
        return PumpMessagesUntil(done, std::chrono::seconds(10));
    }
    static size_t Received(UINT msg) { return g_hostReceived[msg].size(); }

    RecordingHost m_recorder;
    HWND m_host = nullptr;
    IMessage *m_stored = nullptr;
};

TEST_F(ReadFormTest, FrameTakesTheMessageAndHasTheHostCloseTheForm)
{
    auto *form = new CReadForm(&m_recorder, m_stored, m_host);
    HWND body = nullptr;
    ASSERT_EQ(form->Show(&body), S_OK);
    CReadFrame *frame = form->m_pFrame;
    ASSERT_NE(frame, nullptr);
    const HWND frameWnd = frame->m_hWnd;
    EXPECT_EQ(body, frameWnd);
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hFormWnd, frameWnd);
    EXPECT_EQ(FindWindowW(READ_FRAME_CLASS, READ_FRAME_TITLE), frameWnd);
    EXPECT_FALSE(IsWindowVisible(frameWnd));
    EXPECT_EQ(GetParent(frameWnd), m_host);

    // A second show keeps the one frame.
    HWND again = nullptr;
    EXPECT_EQ(form->Show(&again), S_OK);
    EXPECT_EQ(form->m_pFrame->m_hWnd, frameWnd);

    ASSERT_EQ(form->SetMessage(FORMTYPE_LOAD, m_stored), S_OK);
    // The host gets control back before the message is dealt with.
    EXPECT_EQ(Received(WM_COMMAND), 0u);
    ASSERT_TRUE(Pump([] { return Received(WM_COMMAND) == 1; }));
    EXPECT_EQ(g_hostReceived[WM_COMMAND][0], WPARAM(IDOK));
    EXPECT_EQ(frame->m_nMode, int(FORMTYPE_LOAD));
    CMMSMessage opened;
    SBinary id{};
    ASSERT_TRUE(Mapi_GetEntryId(m_stored, &id));
    ASSERT_TRUE(opened.Open(id.cb, id.lpb, nullptr, MMSMSG_OPEN_ATTACH));
    SBinary_Free(&id);
    EXPECT_EQ(frame->m_nKey, opened.GetProps()->GetKey());
    EXPECT_EQ(frame->m_nState, opened.GetProps()->GetState());

    // The host closes the form: told once, asked to close, the frame gone.
    EXPECT_EQ(form->CloseForm(TRUE), S_OK);
    EXPECT_EQ(form->CloseForm(TRUE), S_OK);
    EXPECT_EQ(m_recorder.closing, std::vector<CLOSINGMSGSTATUS>{0});
    EXPECT_EQ(QVR_Global::GetGlobal()->m_hFormWnd, nullptr);
    EXPECT_FALSE(IsWindow(frameWnd));
    ASSERT_TRUE(Pump([] { return Received(WM_CLOSE) == 1; }));
    EXPECT_EQ(form->Release(), 0u);
}

// The host's positions 0-8 in their order; 5, 6 and 8 answer S_OK and
// touch nothing they are given.
TEST_F(ReadFormTest, FormInterfaceAnswersTheHost)
{
    auto *form = new CReadForm(&m_recorder, m_stored, m_host);
    void *out = this;
    EXPECT_EQ(form->QueryInterface(IID_IFormProviderEx, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(form->QueryInterface(IID_IMessageFormEx, &out), S_OK);
    EXPECT_EQ(out, static_cast<IMessageFormEx *>(form));
    EXPECT_EQ(form->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(form->AddRef(), 4u);
    EXPECT_EQ(form->Release(), 3u);
    EXPECT_EQ(form->Release(), 2u);
    EXPECT_EQ(form->Release(), 1u);

    constexpr DWORD kUntouched = 0xA5A5A5A5;
    DWORD capabilities = kUntouched;
    BOOL handled = BOOL(kUntouched);
    MSG msg{m_host, WM_KEYDOWN, VK_LEFT, 0, 0, {}};
    EXPECT_EQ(form->PreTranslateMsg(&msg, &handled), S_OK);
    EXPECT_EQ(form->OnMessageModified(), S_OK);
    EXPECT_EQ(form->GetMenuCapabilities(0, &capabilities), S_OK);
    EXPECT_EQ(capabilities, kUntouched);
    EXPECT_EQ(handled, BOOL(kUntouched));
    EXPECT_TRUE(m_recorder.actions.empty());
    EXPECT_TRUE(m_recorder.closing.empty());

    EXPECT_EQ(form->SetMessage(FORMTYPE_LOAD, nullptr), HRESULT(ERROR_INVALID_PARAMETER));
    // Before the frame exists nothing is opened.
    EXPECT_EQ(form->SetMessage(FORMTYPE_LOAD, m_stored), S_OK);
    EXPECT_EQ(form->m_pFrame, nullptr);

    EXPECT_EQ(form->DoAction(2, 0, nullptr), S_OK);
    EXPECT_TRUE(m_recorder.actions.empty());
    EXPECT_TRUE(m_recorder.closing.empty());
    EXPECT_EQ(form->DoAction(MSGFORM_ACTION_POSTPONE, 0, nullptr), S_OK);
    EXPECT_EQ(m_recorder.actions, std::vector<DWORD>{MSGFORMHOST_ACTION_CLOSE});
    EXPECT_EQ(m_recorder.closing, std::vector<CLOSINGMSGSTATUS>{0});
    form->CloseForm(FALSE);
    EXPECT_EQ(m_recorder.closing.size(), 1u);
    EXPECT_EQ(form->Release(), 0u);
}

// ---- The frame's viewers and its dialogs ----

class ReadFrame : public NotificationTest {
protected:
    void SetUp() override
    {
        NotificationTest::SetUp();
        m_host = MakeHost();
        ASSERT_NE(m_host, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(m_host);
        // The read view's player takes the shared engines.
        QVR_Global::UninitVideoInstance();
        QVR_Global::UninitAudioInstance();
        NotificationTest::TearDown();
    }

    // The form of the message as the host makes it: shown, given the
    // message; its load then waits in the queue.
    CReadForm *Open(CMMSMessage *message)
    {
        IMessage *stored = message->OpenMapiMessage();
        EXPECT_NE(stored, nullptr);
        auto *form = new CReadForm(&m_recorder, stored, m_host);
        HWND body = nullptr;
        EXPECT_EQ(form->Show(&body), S_OK);
        EXPECT_EQ(form->SetMessage(FORMTYPE_LOAD, stored), S_OK);
        stored->Release();
        return form;
    }
    static bool Pump(const std::function<bool()> &done)
    {
        return PumpMessagesUntil(done, std::chrono::seconds(30));
    }
    static size_t Received(UINT msg) { return g_hostReceived[msg].size(); }
    // A device path as the host's file system has it.
    std::string HostPath(const CString &path)
    {
        std::string relative;
        for (char16_t c : std::u16string(static_cast<LPCWSTR>(path)).substr(1))
            relative += c == u'\\' ? '/' : char(c);
        return device.Host(relative);
    }

    RecordingHost m_recorder;
    HWND m_host = nullptr;
};

// A notification is marked read (its kind's bits kept, the notification's
// set), the transport told, and the notification dialog shown over the host;
// once it ends, the host hears IDOK.
TEST_F(ReadFrame, ANotificationOpensTheNotificationDialog)
{
    RecordingWindow transport;
    std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * notification::kDay});
    CMsgProps *props = message->GetProps();
    ASSERT_TRUE(props->SetFlags(0x0CE5u << 16, TRUE, FALSE));
    CReadForm *form = Open(message.get());
    std::u16string caption;
    HWND owner = nullptr;
    Drive({{Dialog, [&](const AUTO_MODAL &modal) {
                caption = modal.caption;
                owner = GetWindow(modal.hwnd, GW_OWNER);
                return Done();
            }}});
    ASSERT_TRUE(Pump([] { return Received(WM_COMMAND) == 1; }));
    EXPECT_EQ(caption, Ui(IDS_READ_TITLE_MESSAGE));
    EXPECT_EQ(owner, m_host);
    EXPECT_EQ(g_hostReceived[WM_COMMAND][0], WPARAM(IDOK));
    EXPECT_EQ(props->GetFlags(), (0x00E5u | 0x0100u) << 16 | 0x0001u);
    std::vector<UINT> told;
    for (const RecordedMessage &m : transport.Take())
        told.push_back(m.msg);
    EXPECT_EQ(std::count(told.begin(), told.end(), UINT(WM_MMS_MESSAGE_READ)), 1);
    form->CloseForm(FALSE);
    EXPECT_EQ(form->Release(), 0u);
}

// Messages and voice mail open the read view; a message sent without a form
// shows nothing.
// Each load ends with IDOK to the host.
TEST_F(ReadFrame, MessagesAndVoiceMailOpenTheReadView)
{
    const struct {
        int kind;
        bool view;
    } cases[] = {{MMS_KIND_MESSAGE, true}, {MMS_KIND_VOICEMAIL, true}, {MMS_KIND_SENT_WITHOUT_UI, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        g_hostReceived.clear();
        // A slide the view can play, so that nothing but the view opens.
        using namespace slideshow;
        const int key = slideshow::File(device, m_session.store,
                                        {Part("a.txt", "text/plain", Utf16Text(u"Hello"))},
                                        Smil({}, {Slide(3000, {Media("text", "a.txt", "Text")})}), c.kind);
        std::unique_ptr<CMMSMessage> message = slideshow::Open(m_session.store, key);
        ASSERT_NE(message, nullptr);
        ASSERT_EQ(message->GetProps()->GetState(), c.kind);
        CReadForm *form = Open(message.get());
        int views = 0;
        Drive({{[](const AUTO_MODAL &modal) { return ReadView_Is(modal); },
                [&views](const AUTO_MODAL &) {
                    ++views;
                    return Press(IDOK);
                }}});
        ASSERT_TRUE(Pump([] { return Received(WM_COMMAND) == 1; }));
        EXPECT_EQ(views, c.view ? 1 : 0);
        EXPECT_EQ(form->m_pFrame->m_nState, c.kind);
        form->CloseForm(FALSE);
        EXPECT_EQ(form->Release(), 0u);
    }
}

// The frame keeps the dialogs open over it, at most 100, and closes them
// newest first.
TEST_F(ReadFrame, TheDialogStackClosesNewestFirst)
{
    std::unique_ptr<CMMSMessage> message = NewStoreMessage(m_session.store, PR_STORE_INBOX_ENTRYID);
    ASSERT_TRUE(message->GetProps()->SetState(MMS_KIND_DELIVERY_REPORT));
    CReadForm *form = Open(message.get());
    ASSERT_TRUE(Pump([] { return Received(WM_COMMAND) == 1; }));
    CReadFrame *frame = form->m_pFrame;

    static std::vector<int> s_closed;
    s_closed.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (msg == WM_MMS_CLOSE)
            s_closed.push_back(int(GetWindowLongPtrW(hwnd, GWLP_ID)));
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    };
    wc.lpszClassName = u"ReadFrameTestDialog";
    RegisterClassW(&wc);
    std::vector<HWND> dialogs;
    for (int i = 0; i < READ_FRAME_MAX_DIALOGS + 1; ++i) {
        dialogs.push_back(CreateWindowExW(0, u"ReadFrameTestDialog", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          nullptr, nullptr));
        SetWindowLongPtrW(dialogs.back(), GWLP_ID, i);
        frame->SendMessage(WM_MMS_DIALOG_ACTIVE, WPARAM(dialogs.back()), 1);
    }
    EXPECT_EQ(frame->m_nDialogs, READ_FRAME_MAX_DIALOGS) << "the 101st is not kept";
    // Two went again; popping never goes below none.
    frame->SendMessage(WM_MMS_DIALOG_ACTIVE, 0, 0);
    frame->SendMessage(WM_MMS_DIALOG_ACTIVE, 0, 0);
    EXPECT_EQ(frame->m_nDialogs, READ_FRAME_MAX_DIALOGS - 2);
    form->CloseForm(FALSE);
    std::vector<int> expected;
    for (int i = READ_FRAME_MAX_DIALOGS - 3; i >= 0; --i)
        expected.push_back(i);
    EXPECT_EQ(s_closed, expected);
    EXPECT_EQ(frame->m_nDialogs, 0);
    EXPECT_EQ(form->Release(), 0u);
    for (HWND dialog : dialogs)
        DestroyWindow(dialog);

    std::unique_ptr<CMMSMessage> again = NewStoreMessage(m_session.store, PR_STORE_INBOX_ENTRYID);
    CReadFrame lone;
    ASSERT_TRUE(lone.Create(m_host, nullptr));
    lone.SendMessage(WM_MMS_DIALOG_ACTIVE, 0, 0);
    EXPECT_EQ(lone.m_nDialogs, 0);
}

// The host closes the form and lets it go while the notification dialog
// and a question or box over it are open: both close, the window, the
// message and its part folder go, and the dialog's loop returns into a
// frame that still stands. The host hears no IDOK from a closed form.
TEST_F(ReadFrame, ClosingTheFormUnderItsViewerClosesItAll)
{
    RecordingWindow transport;
    ASSERT_TRUE(Reg_WriteDword(PHONE_STATE_KEY, PHONE_STATUS_VALUE, PHONE_STATUS_RADIO_OFF, TRUE, HKEY_LOCAL_MACHINE));
    CEventHub hub;
    QVR_Global::GetGlobal()->m_pEventHub = &hub;
    struct Case {
        const char *name;
        int command;
        Which over;
    };
    const Case cases[] = {
        {"the reject question", IDM_NOTIFY_REJECT, Question},
        {"the radio's box", IDM_NOTIFY_DOWNLOAD, Box},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_hostReceived.clear();
        std::unique_ptr<CMMSMessage> message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * notification::kDay});
        CReadForm *form = Open(message.get());
        HWND frameWindow = form->m_pFrame->m_hWnd;
        std::string partFolder;
        HWND dialog = nullptr, over = nullptr;
        bool released = false;
        Drive({{Dialog,
                [&](const AUTO_MODAL &modal) {
                    dialog = modal.hwnd;
                    CString folder;
                    form->m_pFrame->m_pMessage->GetPartFolder(&folder);
                    partFolder = HostPath(folder);
                    return Choose(modal, c.command);
                }},
               {c.over, [&](const AUTO_MODAL &modal) {
                    over = modal.hwnd;
                    EXPECT_EQ(form->CloseForm(FALSE), S_OK);
                    EXPECT_EQ(form->Release(), 0u);
                    released = true;
                    return Wait();
                }}});
        ASSERT_TRUE(Pump([&] { return released && !IsWindow(dialog) && !IsWindow(over); }));
        Auto_RunUntilIdle();
        EXPECT_FALSE(IsWindow(frameWindow));
        EXPECT_FALSE(partFolder.empty());
        EXPECT_FALSE(std::filesystem::exists(partFolder)) << partFolder;
        EXPECT_EQ(Received(WM_COMMAND), 0u);
        EXPECT_EQ(Received(WM_CLOSE), 1u);
        EXPECT_TRUE(transport.Take().size() >= 1u) << "the notification was marked read";
    }
    QVR_Global::GetGlobal()->m_pEventHub = nullptr;
}


// ---- Opening by kind ----

// What one opening did: the viewers that ran, what the transport was told,
// and the message's properties afterwards.
struct Opening {
    int views = 0;
    int notifications = 0;
    int reports = 0;
    std::vector<RecordedMessage> posts;
    DWORD flags = 0;
    BOOL readReport = FALSE;
    int reportStatus = 0;
};

class ReadFrameOpening : public ReadFrame {
protected:
    static bool Report(const AUTO_MODAL &modal)
    {
        return modal.kind == AUTO_MODAL_DIALOG && Auto_FindChild(modal.hwnd, IDC_REPORT_STATUS, nullptr, nullptr);
    }
    static constexpr char16_t kSubject[] = u"Opened";
    static constexpr char16_t kVoiceMailClass[] = u"IPM.VoiceMail";

    void SetUp() override
    {
        ReadFrame::SetUp();
        ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, kVoiceMailClass, FALSE));
    }

    // Opens the message as the host does and lets each viewer end as a
    // person leaves it, unless act answers it; the host has heard its IDOK
    // once the load is done.
    Opening Open(CMMSMessage *message, RecordingWindow *transport, AUTO_RESPONDER act = nullptr)
    {
        Opening seen;
        auto view = std::make_shared<READVIEW_SEEN>();
        Auto_AddResponder(ReadView_Answer(IDOK, view));
        // A window is asked again at each idle it stays open.
        std::set<HWND> notifications, reports;
        Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (Dialog(modal))
                notifications.insert(modal.hwnd);
            if (Report(modal))
                reports.insert(modal.hwnd);
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        if (act)
            Auto_AddResponder(act);
        g_hostReceived.clear();
        CReadForm *form = ReadFrame::Open(message);
        EXPECT_TRUE(Pump([] { return Received(WM_COMMAND) == 1; }));
        EXPECT_EQ(g_hostReceived[WM_COMMAND], std::vector<WPARAM>{IDOK});
        form->CloseForm(FALSE);
        EXPECT_EQ(form->Release(), 0u);
        Auto_ClearResponders();
        seen.views = view->shown;
        seen.notifications = int(notifications.size());
        seen.reports = int(reports.size());
        if (transport)
            seen.posts = transport->Take();
        CMsgProps *props = message->GetProps();
        seen.flags = props->GetFlags();
        seen.readReport = props->GetReadReport();
        seen.reportStatus = props->GetReportStatus();
        return seen;
    }
};

// Each kind is marked opened as the Inbox shows it, the transport hears
// what it should (the read report with the message's key and folder, the
// Inbox for the new box), the kind's viewer runs and the host hears IDOK.
// A report never sends or clears a read-report request, whoever sent it.
TEST_F(ReadFrameOpening, EachKindIsMarkedToldAndShown)
{
    KeepNewBox();
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, 0, FALSE));
    enum Viewer { kNone, kView, kNotification, kReport };
    const struct Row {
        const char *name;
        int kind;
        DWORD flags;
        const char16_t *messageClass;
        const char16_t *from;
        ULONG folder;
        DWORD hide;  // setting 122
        // Afterwards.
        DWORD opened;
        std::vector<UINT> posts;
        ULONG reportFolder;  // of a 1305
        Viewer viewer;
    } rows[] = {
        // The recipients' read status comes into the high half.
        {"a message", MMS_KIND_MESSAGE, 0x10000000, u"IPM.MMS", u"+15550001", PR_STORE_INBOX_ENTRYID, 0, 0x10410001,
         {WM_MMS_SEND_READ_REPORT}, PR_STORE_INBOX_ENTRYID, kView},
        {"a message of the new box", MMS_KIND_MESSAGE, 0, u"IPM.MMS", u"+15550001", PR_MMS_NEWBOX_ENTRYID, 0,
         0x00410001, {WM_MMS_SEND_READ_REPORT}, PR_STORE_INBOX_ENTRYID, kView},
        {"a message without sender", MMS_KIND_MESSAGE, 0, u"IPM.MMS", u"", PR_STORE_INBOX_ENTRYID, 0, 0x00410001, {},
         0, kView},
        {"voice mail", MMS_KIND_VOICEMAIL, 0, kVoiceMailClass, u"+15550001", PR_STORE_INBOX_ENTRYID, 0, 0x00411001,
         {WM_MMS_SEND_READ_REPORT}, PR_STORE_INBOX_ENTRYID, kView},
        {"a class differing in case only", MMS_KIND_VOICEMAIL, 0, u"IPM.voicemail", u"+15550001",
         PR_STORE_INBOX_ENTRYID, 0, 0x00410001, {WM_MMS_SEND_READ_REPORT}, PR_STORE_INBOX_ENTRYID, kView},
        {"a notification", MMS_KIND_NOTIFICATION, 0x0CE50000, u"IPM.MMS.NT", u"+15550001", PR_STORE_INBOX_ENTRYID, 0,
         0x01E50001, {WM_MMS_MESSAGE_READ}, 0, kNotification},
        {"a delivery report", MMS_KIND_DELIVERY_REPORT, 0x10210000, u"IPM.MMS.DR", u"+15550001",
         PR_STORE_INBOX_ENTRYID, 0x10, 0x12210001, {}, 0, kReport},
        {"a read report", MMS_KIND_READ_REPORT, 0, u"IPM.MMS.RR", u"+15550001", PR_STORE_INBOX_ENTRYID, 0, 0x04000001,
         {}, 0, kReport},
        {"a read report without sender", MMS_KIND_READ_REPORT, 0, u"IPM.MMS.RR", u"", PR_STORE_INBOX_ENTRYID, 0,
         0x04000001, {}, 0, kReport},
        {"a read report hidden", MMS_KIND_READ_REPORT, 0x00030000, u"IPM.MMS.RR", u"+15550001",
         PR_STORE_INBOX_ENTRYID, 0x10, 0x00030000, {}, 0, kNone},
        {"a message sent without a form", MMS_KIND_SENT_WITHOUT_UI, 0x00020000, u"IPM.MMS", u"+15550001",
         PR_STORE_INBOX_ENTRYID, 0, 0x00020000, {}, 0, kNone},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_HIDE_DLG_CONTROL, row.hide, FALSE));
        std::unique_ptr<CMMSMessage> message =
            row.kind == MMS_KIND_NOTIFICATION ? File(row.folder) : NewStoreMessage(m_session.store, row.folder);
        ASSERT_NE(message, nullptr);
        CMsgProps *props = message->GetProps();
        ASSERT_TRUE(props->SetState(row.kind));
        ASSERT_TRUE(props->SetMessageClass(row.messageClass));
        ASSERT_TRUE(props->SetSubject(kSubject));
        ASSERT_TRUE(props->SetFrom(row.from));
        ASSERT_TRUE(props->SetRecipients(u"+15550009", u"", u""));
        ASSERT_TRUE(props->SetRecipientStatus(u"+15550009", 128, FALSE));
        ASSERT_TRUE(props->SetFlags(row.flags, TRUE, FALSE));
        ASSERT_EQ(props->GetFlags(), row.flags);
        ASSERT_TRUE(props->SetReadReport(TRUE));
        ASSERT_TRUE(props->SetReportStatus(0));

        RecordingWindow transport;
        const Opening seen = Open(message.get(), &transport);
        EXPECT_EQ(seen.flags, row.opened) << std::hex << seen.flags;
        // The notification dialog asks the transport its own questions.
        std::vector<UINT> posts;
        for (const RecordedMessage &post : seen.posts) {
            if (post.msg != WM_MMS_SEND_READ_REPORT && post.msg != WM_MMS_MESSAGE_READ)
                continue;
            posts.push_back(post.msg);
            if (post.msg == WM_MMS_SEND_READ_REPORT) {
                EXPECT_EQ(post.wParam, WPARAM(props->GetKey()));
                EXPECT_EQ(post.lParam, LPARAM(row.reportFolder));
            }
        }
        EXPECT_EQ(posts, row.posts);
        const bool reported = !row.posts.empty() && row.posts[0] == WM_MMS_SEND_READ_REPORT;
        EXPECT_EQ(seen.readReport, reported ? FALSE : TRUE);
        EXPECT_EQ(seen.reportStatus, reported ? 128 : 0);
        EXPECT_EQ(seen.views, row.viewer == kView ? 1 : 0);
        EXPECT_EQ(seen.notifications, row.viewer == kNotification ? 1 : 0);
        EXPECT_EQ(seen.reports, row.viewer == kReport ? 1 : 0);
    }
}

// A report the transport was asked to delete has the Inbox show the
// report's folder once the form closes; a report kept, or one whose delete
// no transport took, switches nothing.
TEST_F(ReadFrameOpening, ADeletedReportSwitchesTheInboxToItsFolderOnClose)
{
    KeepNewBox();
    JournalHostMap noHost(device.Root(), JournalHostMap::kNoMessagingHost);
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DELETE_REPORT_AFTER_READ, 1, FALSE));
    const struct {
        const char *name;
        bool transport;
        bool done;  // else the view is left without Done
        bool switched;
    } cases[] = {
        {"deleted on Done", true, true, true},
        {"left", true, false, false},
        {"no transport to delete it", false, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMMSMessage> message = NewStoreMessage(m_session.store, PR_MMS_REPORTBOX_ENTRYID);
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(message->GetProps()->SetState(MMS_KIND_DELIVERY_REPORT));
        std::optional<RecordingWindow> transport;
        if (c.transport)
            transport.emplace();
        AUTO_RESPONDER done = [](const AUTO_MODAL &modal) {
            return Report(modal) ? Done() : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        };
        const size_t callsBefore = Test_ReadMailCalls().size();
        const Opening seen = Open(message.get(), transport ? &*transport : nullptr, c.done ? done : nullptr);
        EXPECT_EQ(seen.reports, 1);
        const std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
        ASSERT_EQ(calls.size(), callsBefore + (c.switched ? 1 : 0));
        if (!c.switched)
            continue;
        MAILHOST_REQUEST request;
        ASSERT_EQ(MailHost_ReadRequest(calls.back().sequence, &request), S_OK);
        EXPECT_EQ(request.call, MAILHOST_SWITCHTOFOLDER);
        SBinary reports{};
        ASSERT_TRUE(Store_GetEntryIdProp(PR_MMS_REPORTBOX_ENTRYID, &reports));
        EXPECT_EQ(request.entryId, std::vector<BYTE>(reports.lpb, reports.lpb + reports.cb));
        SBinary_Free(&reports);
    }
}

// A read report asked for while no transport runs stays asked for: the
// transport looks for none when it starts, so a request cleared now would
// never be sent. The next opening with the transport there sends it, once.
TEST_F(ReadFrameOpening, AReadReportWaitsForTheTransport)
{
    std::unique_ptr<CMMSMessage> message = NewStoreMessage(m_session.store, PR_STORE_INBOX_ENTRYID);
    CMsgProps *props = message->GetProps();
    ASSERT_TRUE(props->SetSubject(kSubject));
    ASSERT_TRUE(props->SetFrom(u"+15550001"));
    ASSERT_TRUE(props->SetReadReport(TRUE));
    ASSERT_TRUE(props->SetReportStatus(0));
    ASSERT_EQ(Wnd_FindMainFrame(), nullptr);

    Opening seen = Open(message.get(), nullptr);
    EXPECT_EQ(seen.views, 1);
    EXPECT_EQ(seen.flags, 0x00010001u);
    EXPECT_TRUE(seen.readReport);
    EXPECT_EQ(seen.reportStatus, 0);

    RecordingWindow transport;
    for (int opening = 2; opening <= 3; ++opening) {
        SCOPED_TRACE(opening);
        seen = Open(message.get(), &transport);
        const size_t sent = opening == 2 ? 1 : 0;
        ASSERT_EQ(seen.posts.size(), sent);
        if (sent) {
            EXPECT_EQ(seen.posts[0].msg, UINT(WM_MMS_SEND_READ_REPORT));
            EXPECT_EQ(seen.posts[0].wParam, WPARAM(props->GetKey()));
            EXPECT_EQ(seen.posts[0].lParam, LPARAM(PR_STORE_INBOX_ENTRYID));
        }
        EXPECT_FALSE(seen.readReport);
        EXPECT_EQ(seen.reportStatus, 128);
    }
}

// ---- Closing the messaging host under a viewer ----

// The device's messaging host shows a message and is stopped while its
// viewer, or a dialog over the read view, waits for a person: each closes
// with the form, the viewer's loop returns into a frame that still stands,
// the host ends cleanly and the message's part folder is gone.
TEST_F(ReadFrame, TheMessagingHostStopsUnderEachViewer)
{
    using transport_host::HostProcess;
    const std::u16string subject = u"Stopped while shown";
    enum Kind { kNotification, kMessage, kReport };
    const struct {
        const char *name;
        Kind kind;
        bool details;
    } cases[] = {
        {"the notification dialog", kNotification, false},
        {"the read view", kMessage, false},
        {"the details over the view", kMessage, true},
        {"the report view", kReport, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CMMSMessage> message;
        // What the viewer is found by: its title, or for the report view
        // (titled by its template) the text it shows.
        std::u16string title, shows;
        switch (c.kind) {
        case kNotification:
            message = File(PR_STORE_INBOX_ENTRYID, {.expiry = 7 * notification::kDay});
            title = shows = Ui(IDS_READ_TITLE_MESSAGE);
            break;
        case kMessage: {
            using namespace slideshow;
            const std::string smil =
                Smil({}, {Slide(3000, {Media("img", "a.jpg", "Image"), Media("text", "a.txt", "Text")})});
            const int key = slideshow::File(device, m_session.store,
                                            {Part("a.jpg", "image/jpeg", Picture("a.jpg", 40, 30, "red")),
                                             Part("a.txt", "text/plain", Utf16Text(u"Hello"))},
                                            smil, MMS_KIND_MESSAGE, {u"+15550001", u"+15550002", u"", subject});
            message = slideshow::Open(m_session.store, key);
            title = shows = Ui(IDS_READVIEW_TITLE);
            break;
        }
        case kReport:
            message = NewStoreMessage(m_session.store, PR_STORE_INBOX_ENTRYID);
            ASSERT_NE(message, nullptr);
            ASSERT_TRUE(message->GetProps()->SetState(MMS_KIND_DELIVERY_REPORT));
            shows = Ui(IDS_REPORT_TITLE_DELIVERY);
            break;
        }
        ASSERT_NE(message, nullptr);
        CString folder;
        message->GetPartFolder(&folder);
        const std::string partFolder = HostPath(folder);

        HostProcess host(device.Root(), device_hosts::kMessagingHostProgram, {"-RunInBKG"});
        ASSERT_NE(Auto_WaitForDeviceWindow(MAILHOST_WINDOW_CLASS, nullptr, 60000), nullptr);
        ASSERT_TRUE(Auto_QueueDeviceAnswer(shows.c_str(), AUTO_PERSON_ANSWERS));
        SBinary id{};
        IMessage *stored = message->OpenMapiMessage();
        ASSERT_NE(stored, nullptr);
        ASSERT_TRUE(Mapi_GetEntryId(stored, &id));
        stored->Release();
        ASSERT_EQ(MailDisplayMessage(&id), S_OK);
        SBinary_Free(&id);
        const HWND viewer = Auto_WaitForDeviceWindow(u"Dialog", title.empty() ? nullptr : title.c_str(), 60000);
        ASSERT_NE(viewer, nullptr);
        if (c.kind == kReport) {
            EXPECT_NE(Auto_FindDeviceChild(viewer, IDC_REPORT_STATUS, nullptr, nullptr), nullptr);
        }
        if (c.details) {
            const std::u16string details = Ui(IDS_DETAILS_TITLE);
            ASSERT_TRUE(Auto_QueueDeviceAnswer(details.c_str(), AUTO_PERSON_ANSWERS));
            // The soft keys are tapped once the view has shown the message
            // and made its menu bar, as a person sees them.
            ASSERT_TRUE(Auto_WaitFor(
                [&] { return std::filesystem::exists(partFolder) && !Auto_GetDeviceSoftKeys(viewer).empty(); },
                60000));
            ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(viewer, IDM_READVIEW_DETAILS));
            EXPECT_NE(Auto_WaitForDeviceWindow(u"Dialog", details.c_str(), 60000), nullptr);
        }
        // The view takes the message's parts out; a notification's folder
        // is its filing's, and a report has none.
        if (c.kind == kMessage) {
            EXPECT_TRUE(Auto_WaitFor([&] { return std::filesystem::exists(partFolder); }, 60000)) << partFolder;
        }
        std::string out, err;
        EXPECT_EQ(RunTool(device.Root(), "tessaly messaging stop", &out, &err), 0) << out << err;
        EXPECT_TRUE(host.ExitsCleanly(transport_host::kHostWait));
        EXPECT_EQ(host.Errors(), "");
        EXPECT_FALSE(std::filesystem::exists(partFolder)) << partFolder;
        // Every viewer went with the host, none by an answer; the soft key's
        // menu that opened the details was answered as a person chose.
        for (const AUTO_MODAL_EVENT &event : Auto_ReadDeviceModalJournal()) {
            if (event.kind != AUTO_MODAL_MENU) {
                EXPECT_EQ(event.how, AUTO_HOW::Destroyed) << std::string(event.caption.begin(), event.caption.end());
            }
        }
        Auto_ClearDeviceModalJournal();
        Auto_ClearDeviceAnswerQueue();
    }
}
}  // namespace read_form_test
