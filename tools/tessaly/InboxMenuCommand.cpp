// tessaly inbox menu: opens the messaging application's Main menu, or a
// stored message's Context or conversation menu, as a user does, prints it
// as the application shows it, and chooses an item of it or photographs it.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/comref.h"
#include "platform/mapi.h"
#include "platform/testing.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/FormDriving.h"
#include "tools/tessaly/MenuListing.h"
#include "tools/tessaly/StoreLogon.h"

namespace {

// The caption of the settings sheet the Settings item opens.
constexpr UINT kSettingsSheetCaption = 40335;

// The compose form and the header fields a capture command fills.
constexpr LPCWSTR kComposeFrameClass = u"Ppc_WndCls_ComposerFrame";
constexpr LPCWSTR kComposeFrameTitle = u"ComposerFrame";
constexpr int kToField = 1274;
constexpr int kSubjectField = 1280;
// The body that makes a compose request a capture request.
constexpr char kCaptureBody[] = "/C-C";

struct MenuOptions {
    std::optional<std::string> key;
    bool context = false;
    bool conversation = false;
    std::optional<std::string> choose;
    std::optional<std::string> screenshot;
    std::string wait = "10";
};

int Fail(const std::string &text)
{
    return Form_Fail("inbox", text);
}

std::vector<std::string> ReadMenuFile()
{
    return Menu_ReadFile(Test_GetDevice() + "/messaging.menu");
}

const char *Shown(const std::optional<std::u16string> &text)
{
    static std::string kept[8];
    static int next = 0;
    std::string &slot = kept[next++ % 8];
    slot = text ? Narrow(*text) : "-";
    return slot.c_str();
}

// Whether a capture command's start-up window came up and took the answer
// queued for it.
bool g_startupShown = false;

// The answer left to a person that a conversation command queues for its
// capture's start-up window, taken back when no such window came.
struct StartupAnswer {
    bool queued = false;
    ~StartupAnswer()
    {
        if (queued && !g_startupShown)
            Auto_ClearDeviceAnswerQueue();
    }
};

// The To and Subject the compose form's draft holds: what its header shows
// once built. While a start-up window is up the form holds its header back,
// so they are read from the draft in the store.
bool DraftFields(const std::string &key, std::string *to, std::string *subject)
{
    int number = 0;
    if (!ParseMessageKey(key, &number))
        return false;
    ScopedLogon logon;
    std::vector<BYTE> id;
    if (!logon.Store() || !Store_FindMessageId(logon.Store(), number, &id))
        return false;
    ULONG type = 0;
    ComRef<IUnknown> opened;
    if (FAILED(logon.Store()->OpenEntry(ULONG(id.size()), reinterpret_cast<LPENTRYID>(id.data()), nullptr, 0, &type,
                                        opened.Out())) ||
        type != MAPI_MESSAGE)
        return false;
    auto *message = static_cast<IMessage *>(opened.Get());
    SizedSPropTagArray<1> tags{1, {PR_SUBJECT}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    if (SUCCEEDED(message->GetProps(tags.get(), 0, &count, &values)) && values && values[0].ulPropTag == PR_SUBJECT)
        *subject = Narrow(values[0].Value.lpszW);
    MAPIFreeBuffer(values);
    ComRef<IMAPITable> table;
    if (FAILED(message->GetRecipientTable(0, table.Out())) || !table)
        return false;
    for (;;) {
        LPSRowSet rows = nullptr;
        if (FAILED(table->QueryRows(1, 0, &rows)) || !rows || rows->cRows == 0) {
            FreeProws(rows);
            return true;
        }
        for (ULONG i = 0; i < rows->aRow[0].cValues; ++i)
            if (rows->aRow[0].lpProps[i].ulPropTag == PR_EMAIL_ADDRESS)
                *to += Narrow(rows->aRow[0].lpProps[i].Value.lpszW) + ";";
        FreeProws(rows);
    }
}

// What a capture command left on the screen: the form's To and Subject, and
// the window the form opened over itself for its start-up action. Both stay.
int ReportCapture(const JournalLine &opened, FormClock::time_point until)
{
    HWND frame = nullptr;
    Form_WaitUntil([&] { return (frame = Auto_FindDeviceWindow(kComposeFrameClass, kComposeFrameTitle)) != nullptr; },
                   until);
    if (!frame)
        return Fail("the compose form did not show");
    // The start-up window comes once the form is up; a form that opens none
    // stays the active window until the deadline.
    HWND startup = nullptr;
    Form_WaitUntil(
        [&] {
            HWND active = Auto_GetDeviceActiveWindow(frame);
            startup = active && active != frame && Form_Shown(active) ? active : nullptr;
            return startup != nullptr;
        },
        std::min(until, FormClock::now() + kFormSettle));
    std::string to;
    std::string subject;
    HWND toField = Auto_FindDeviceChild(frame, kToField, nullptr, nullptr);
    HWND subjectField = Auto_FindDeviceChild(frame, kSubjectField, nullptr, nullptr);
    if (toField && subjectField) {
        to = Narrow(Auto_GetText(toField));
        subject = Narrow(Auto_GetText(subjectField));
    } else if (!DraftFields(opened.key, &to, &subject)) {
        return Fail("the compose form's draft cannot be read");
    }
    std::printf("fields to=%s subject=%s\n", to.c_str(), subject.c_str());
    std::printf("startup %s\n", startup ? Narrow(Auto_GetText(startup)).c_str() : "-");
    g_startupShown = startup != nullptr;
    return 0;
}

// The compose request the chosen reply made (the first Mail* call after
// the menu's), its form's fate once the host has journalled it.
int ReportCompose(LONGLONG menuSequence, FormClock::time_point until)
{
    LONGLONG compose = 0;
    Form_WaitUntil(
        [&] {
            for (const TEST_MAIL_CALL &call : Test_ReadMailCalls())
                if (call.sequence > menuSequence && call.call == "MailComposeMessage") {
                    compose = call.sequence;
                    return true;
                }
            return false;
        },
        until);
    MAILHOST_REQUEST request;
    if (!compose || FAILED(MailHost_ReadRequest(compose, &request)))
        return Fail("the command made no compose request: " + Form_LastJournalLine());
    std::printf("compose to=%s cc=%s bcc=%s subject=%s body=%s account=%s class=%s\n", Shown(request.to),
                Shown(request.cc), Shown(request.bcc), Shown(request.subject), Shown(request.body),
                Shown(request.account), Shown(request.messageClass));
    std::optional<JournalLine> outcome;
    Form_WaitUntil(
        [&] {
            for (const JournalLine &line : Form_LinesOfRequest(compose))
                if (line.kind == "compose" || line.kind == "unhandled") {
                    outcome = line;
                    return true;
                }
            return false;
        },
        until);
    if (!outcome)
        return Fail("the messaging program did not serve the compose request");
    if (outcome->kind == "unhandled") {
        std::printf("unhandled %s\n", outcome->msgClass.c_str());
        return 0;
    }
    if (!Form_Succeeded(*outcome))
        return Fail("no compose form opened: " + Form_LastJournalLine());
    std::printf("form %s opened\n", outcome->msgClass.c_str());
    if (request.body && Narrow(*request.body) == kCaptureBody)
        return ReportCapture(*outcome, until);
    return 0;
}

int ReportSettings(FormClock::time_point until)
{
    const std::u16string caption = Form_UiText(kSettingsSheetCaption);
    HWND sheet = nullptr;
    if (!caption.empty())
        Form_WaitUntil([&] { return (sheet = Auto_FindDeviceWindow(nullptr, caption.c_str())) != nullptr; }, until);
    if (!sheet)
        return Fail("no settings sheet opened: " + Form_LastJournalLine());
    std::printf("settings sheet open\n");
    return 0;
}

int ShowMenu(const Command &self, const MenuOptions &o)
{
    char *end = nullptr;
    const double seconds = std::strtod(o.wait.c_str(), &end);
    if (o.wait.empty() || *end || seconds <= 0)
        return self.Refuse("--wait takes a number of seconds above 0");
    if (o.context && o.conversation)
        return self.RefuseTogether("--context", "--conversation");
    if (o.context && !o.key)
        return self.Refuse("--context needs a message KEY");
    if (o.conversation && !o.key)
        return self.Refuse("--conversation needs a message KEY");
    if (o.choose && o.screenshot)
        return self.RefuseTogether("--choose", "--screenshot");
    const auto until = FormClock::now() + std::chrono::milliseconds(long(seconds * 1000));

    std::vector<BYTE> id;
    if (o.key) {
        int key = 0;
        if (ParseMessageKey(*o.key, &key))
            id = Tool_MessageIdOfKey(key);
        if (id.empty())
            return Fail("no message with key " + *o.key);
    }
    // The answer waits in the device's queue for the menu the host shows.
    if (o.choose)
        Auto_QueueDeviceMenuAnswer(Widen(*o.choose).c_str());
    // A conversation's command is a capture whose start-up window (the
    // contact chooser, say) stays for the user rather than taking its
    // default.
    StartupAnswer startupAnswer;
    if (o.choose && o.conversation)
        startupAnswer.queued = Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS);
    // The sheet the Settings item opens waits for a person, as on the phone.
    if (o.choose && Menu_Folded(*o.choose) == "settings")
        Auto_QueueDeviceAnswer(Form_UiText(kSettingsSheetCaption).c_str(), AUTO_PERSON_ANSWERS);
    if (o.screenshot)
        Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS);

    SBinary entry{ULONG(id.size()), id.data()};
    const MAILHOST_MENU which = o.conversation ? MAILHOST_MENU_CONVERSATION
                                : o.context    ? MAILHOST_MENU_CONTEXT
                                               : MAILHOST_MENU_MAIN;
    const HRESULT hr = MailHost_ShowMenu(which, o.key ? &entry : nullptr);
    const LONGLONG sequence = SUCCEEDED(hr) ? Test_LastMailCallSequence() : 0;
    std::optional<JournalLine> shown;
    if (sequence)
        Form_WaitUntil(
            [&] {
                for (const JournalLine &line : Form_LinesOfRequest(sequence))
                    if (line.kind == "menu") {
                        shown = line;
                        return true;
                    }
                return false;
            },
            until);
    if (!shown || shown->result == "0x80004005" || ReadMenuFile().empty())
        return Fail("the messaging program showed no menu");

    std::vector<MenuLine> menu;
    for (const std::string &line : ReadMenuFile()) {
        std::printf("%s\n", line.c_str());
        menu.push_back(Menu_ParseLine(line));
    }
    std::fflush(stdout);

    if (o.screenshot) {
        HWND popup = nullptr;
        Form_WaitUntil([&] { return (popup = Auto_FindDeviceWindow(POPUPMENU_CLASSW, nullptr)) != nullptr; }, until);
        if (!popup)
            return Fail("the messaging program showed no menu");
        const std::string path = *o.screenshot;
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        const bool saved = Form_FolderWritable(folder) && Form_Screenshot("inbox", folder, popup, name);
        Auto_DeviceKeyPress(popup, VK_ESCAPE);
        return saved ? 0 : 1;
    }
    if (!o.choose)
        return 0;
    switch (Menu_FindPath(menu, *o.choose)) {
    case MenuPathState::Missing:
        return Fail("no item " + *o.choose + " in the menu");
    case MenuPathState::Grey:
        return Fail("item " + *o.choose + " is grey");
    case MenuPathState::Enabled:
        break;
    }
    std::printf("chose %s\n", o.choose->c_str());
    std::fflush(stdout);
    if (Menu_Folded(*o.choose) == "settings")
        return ReportSettings(until);
    std::optional<JournalLine> invoked;
    Form_WaitUntil(
        [&] {
            for (const JournalLine &line : Form_LinesOfRequest(sequence))
                if (line.kind == "invoke") {
                    invoked = line;
                    return true;
                }
            return false;
        },
        until);
    // The host's own items take the Mail* roads; only an extension's
    // command is journalled as invoked.
    if (!invoked)
        return 0;
    if (!Form_Succeeded(*invoked))
        return Fail("the command failed: " + Form_LastJournalLine());
    return ReportCompose(sequence, until);
}

}  // namespace

HWND Tool_OpenSettingsSheet(double seconds, std::string *why)
{
    const auto until = FormClock::now() + std::chrono::milliseconds(long(seconds * 1000));
    const std::u16string caption = Form_UiText(kSettingsSheetCaption);
    if (caption.empty()) {
        *why = "no settings sheet opened: the sheet's caption is not among the UI texts";
        return nullptr;
    }
    Auto_QueueDeviceMenuAnswer(u"Settings");
    Auto_QueueDeviceAnswer(caption.c_str(), AUTO_PERSON_ANSWERS);
    HWND sheet = nullptr;
    if (SUCCEEDED(MailHost_ShowMenu(MAILHOST_MENU_MAIN, nullptr)))
        Form_WaitUntil([&] { return (sheet = Auto_FindDeviceWindow(nullptr, caption.c_str())) != nullptr; }, until);
    if (!sheet) {
        // Neither answer may wait for a later menu or window.
        Auto_ClearDeviceAnswerQueue();
        *why = "no sheet opened: " + Form_LastJournalLine();
    }
    return sheet;
}

void AddInboxMenuCommand(Command &inbox)
{
    auto o = std::make_shared<MenuOptions>();
    inbox
        .Add("menu", "opens the Main menu, or a message's Context or conversation menu, as a user does, and prints it",
             {"[KEY] [--context | --conversation] [--choose PATH | --screenshot FILE] [--wait SECONDS]"},
             [o](const Command &self) { return ShowMenu(self, *o); })
        .OptionalArgument("KEY", "the key of the stored message the menu is about", &o->key)
        .Flag("--context", "the message's tap-and-hold menu instead of the Main menu", &o->context)
        .Flag("--conversation", "the Menu of the message's conversation instead of the Main menu", &o->conversation)
        .Option("--choose", "PATH", "chooses the item at the label path, cascades joined by '>'", &o->choose)
        .Option("--screenshot", "FILE", "saves the screen with the menu open, then closes it", &o->screenshot)
        .Option("--wait", "SECONDS", "how long the program may take to show the menu and act (10)", &o->wait);
}
