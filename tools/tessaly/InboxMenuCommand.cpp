// tessaly inbox menu: opens the messaging application's Main menu, or a
// stored message's Context menu, as a user does, prints it as the
// application shows it, and chooses an item of it or photographs it.
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/automation.h"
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

struct MenuOptions {
    std::optional<std::string> key;
    bool context = false;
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
    if (o.context && !o.key)
        return self.Refuse("--context needs a message KEY");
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
    if (o.screenshot)
        Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS);

    SBinary entry{ULONG(id.size()), id.data()};
    const MAILHOST_MENU which = o.context ? MAILHOST_MENU_CONTEXT : MAILHOST_MENU_MAIN;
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

void AddInboxMenuCommand(Command &inbox)
{
    auto o = std::make_shared<MenuOptions>();
    inbox
        .Add("menu", "opens the Main menu, or a message's Context menu, as a user does, and prints it",
             {"[KEY] [--context] [--choose PATH | --screenshot FILE] [--wait SECONDS]"},
             [o](const Command &self) { return ShowMenu(self, *o); })
        .OptionalArgument("KEY", "the key of the stored message the menu is about", &o->key)
        .Flag("--context", "the message's tap-and-hold menu instead of the Main menu", &o->context)
        .Option("--choose", "PATH", "chooses the item at the label path, cascades joined by '>'", &o->choose)
        .Option("--screenshot", "FILE", "saves the screen with the menu open, then closes it", &o->screenshot)
        .Option("--wait", "SECONDS", "how long the program may take to show the menu and act (10)", &o->wait);
}
