// tessaly contacts menu: starts the device's Contacts, Calendar or Tasks
// program with items selected, opens their item menu with the Menu soft key
// as a person does, prints it as the program shows it, and chooses an item
// of it or photographs it. A chosen command's boxes, compose request and
// compose form are reported; the form stays open for `tessaly compose
// current`.
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/pim/PimApps.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "platform/testing.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/FormDriving.h"
#include "tools/tessaly/MenuListing.h"
#include "tools/tessaly/PimSession.h"

namespace {

constexpr LPCWSTR kPimProgram = u"\\Windows\\PimApps.exe";
constexpr LPCWSTR kPimWindowClass = u"PimApps.MainWnd";
constexpr auto kCloseWait = std::chrono::seconds(5);

constexpr LPCWSTR kFrameClass = u"Ppc_WndCls_ComposerFrame";
constexpr LPCWSTR kFrameTitle = u"ComposerFrame";
constexpr int kToField = 1274;
constexpr int kSubjectField = 1280;
// The template chooser a new message opens, and its Select key.
constexpr UINT kChooserTitle = 40344;
constexpr int kChooserSelect = 40092;

struct MenuOptions {
    std::vector<std::string> words;
    std::optional<std::string> choose;
    std::optional<std::string> screenshot;
    std::string wait = "10";
};

struct Program {
    PimKind kind;
    const char *argument;
    LPCWSTR title;
};

constexpr Program kPrograms[] = {
    {PimKind::Contact, "contacts", u"Contacts"},
    {PimKind::Appointment, "calendar", u"Calendar"},
    {PimKind::Task, "tasks", u"Tasks"},
};

int Fail(const std::string &text)
{
    return Form_Fail("contacts", text);
}

std::string DeviceFile(const char *name)
{
    return Test_GetDevice() + "/" + name;
}

std::vector<std::string> Journal()
{
    return Menu_ReadFile(DeviceFile("pim.journal"));
}

// The journal's first line after the menu's that starts with one of the
// words; empty when none came yet.
std::string LineAfterMenu(std::initializer_list<const char *> words)
{
    const std::vector<std::string> lines = Journal();
    for (size_t i = 1; i < lines.size(); ++i)
        for (const char *word : words)
            if (lines[i].rfind(word, 0) == 0)
                return lines[i];
    return "";
}

// The program is closed as a person closes it; one left from before would
// answer in its place.
bool CloseProgram(HWND window)
{
    if (!window)
        return true;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return Form_WaitUntil([&] { return !IsWindow(window); }, FormClock::now() + kCloseWait);
}

const char *Shown(const std::optional<std::u16string> &text, std::string *kept)
{
    *kept = text ? Narrow(*text) : "-";
    return kept->c_str();
}

std::string Attachments(const std::vector<std::u16string> &paths)
{
    std::string joined;
    for (const std::u16string &path : paths) {
        if (!joined.empty())
            joined += ';';
        joined += Narrow(path);
    }
    return joined.empty() ? "-" : joined;
}

// The request's form once its header shows, the template chooser a new
// message opens answered with its blank entry first; null, with the reason
// printed, when none opened.
HWND WaitForForm(LONGLONG compose, FormClock::time_point until)
{
    const std::u16string chooserTitle = Form_UiText(kChooserTitle);
    bool chooserAnswered = false;
    std::optional<JournalLine> outcome;
    HWND frame = nullptr;
    Form_WaitUntil(
        [&] {
            if (!outcome)
                for (const JournalLine &line : Form_LinesOfRequest(compose))
                    if (line.kind == "compose" || line.kind == "unhandled")
                        outcome = line;
            if (!outcome)
                return false;
            if (outcome->kind != "compose" || !Form_Succeeded(*outcome))
                return true;
            if (!chooserAnswered && !chooserTitle.empty()) {
                HWND chooser = Auto_FindDeviceWindow(nullptr, chooserTitle.c_str());
                if (chooser && Form_Shown(chooser))
                    chooserAnswered = Auto_DeviceChooseSoftKeyCommand(chooser, kChooserSelect) != FALSE;
            }
            frame = Auto_FindDeviceWindow(kFrameClass, kFrameTitle);
            return frame && Form_Shown(frame) && Auto_FindDeviceChild(frame, kToField, nullptr, nullptr);
        },
        until);
    // No form takes the class: the request is all there is.
    if (outcome && outcome->kind == "unhandled")
        std::printf("unhandled %s\n", outcome->msgClass.c_str());
    if (!outcome || outcome->kind != "compose" || !Form_Succeeded(*outcome) || !frame) {
        std::fflush(stdout);
        Fail("no compose form opened: " + Form_LastJournalLine());
        return nullptr;
    }
    std::printf("form %s opened\n", outcome->msgClass.c_str());
    return frame;
}

// What the chosen command did: its boxes, its compose request and the form.
int ReportCommand(LONGLONG callsBefore, size_t *seenBoxes, FormClock::time_point until)
{
    std::string invoked;
    Form_WaitUntil([&] { return !(invoked = LineAfterMenu({"invoke", "closed"})).empty(); }, until);
    Form_ReportBoxes(seenBoxes);
    if (invoked.empty())
        return Fail("the program did not run the command");
    if (invoked != "invoke\t0x00000000")
        return Fail("the command failed: " + invoked);
    // The extension's call is recorded before it returns.
    LONGLONG compose = 0;
    for (const TEST_MAIL_CALL &call : Test_ReadMailCalls())
        if (call.sequence > callsBefore && call.call == "MailComposeMessage" && !compose)
            compose = call.sequence;
    MAILHOST_REQUEST request;
    if (!compose || FAILED(MailHost_ReadRequest(compose, &request)))
        return Fail("the command made no compose request");
    std::string kept[8];
    std::printf("compose to=%s cc=%s bcc=%s subject=%s body=%s attachments=%s account=%s class=%s\n",
                Shown(request.to, &kept[0]), Shown(request.cc, &kept[1]), Shown(request.bcc, &kept[2]),
                Shown(request.subject, &kept[3]), Shown(request.body, &kept[4]),
                Attachments(request.attachments).c_str(), Shown(request.account, &kept[5]),
                Shown(request.messageClass, &kept[6]));
    std::fflush(stdout);
    HWND frame = WaitForForm(compose, until);
    if (!frame)
        return 1;
    auto field = [&](int id) { return Narrow(Auto_GetText(Auto_FindDeviceChild(frame, id, nullptr, nullptr))); };
    std::printf("fields to=%s subject=%s\n", field(kToField).c_str(), field(kSubjectField).c_str());
    return 0;
}

// The keys a person presses in the open menu to reach the item at the path:
// down to its row at each level, right into a cascade, Enter on the item.
std::vector<UINT> KeysTo(const std::vector<MenuLine> &menu, const std::string &path)
{
    std::vector<std::string> segments;
    std::istringstream split(path);
    for (std::string segment; std::getline(split, segment, '>');)
        segments.push_back(Menu_Folded(segment));
    std::vector<UINT> keys;
    size_t from = 0;
    for (size_t level = 0; level < segments.size(); ++level) {
        int row = 0;
        for (size_t i = from; i < menu.size() && menu[i].depth >= int(level); ++i) {
            if (menu[i].depth != int(level))
                continue;
            const bool last = level + 1 == segments.size();
            if (Menu_Folded(menu[i].label) == segments[level] && last != menu[i].cascade) {
                keys.insert(keys.end(), size_t(row + 1), VK_DOWN);
                keys.push_back(last ? VK_RETURN : VK_RIGHT);
                from = i + 1;
                break;
            }
            ++row;
        }
    }
    return keys;
}

// Saves the screen with the menu open; then the menu is closed, or the item
// at the path chosen with the keys.
int Photograph(const std::string &path, const std::vector<UINT> &keys, FormClock::time_point until)
{
    HWND popup = nullptr;
    Form_WaitUntil([&] { return (popup = Auto_FindDeviceWindow(POPUPMENU_CLASSW, nullptr)) != nullptr; }, until);
    if (!popup)
        return Fail("the program showed no menu");
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const bool saved = Form_FolderWritable(folder) && Form_Screenshot("contacts", folder, popup, name);
    if (!saved || keys.empty()) {
        Auto_DeviceKeyPress(popup, VK_ESCAPE);
        return saved ? 0 : 1;
    }
    for (UINT key : keys)
        Auto_DeviceKeyPress(popup, key);
    return 0;
}

int ShowMenu(const Command &self, const MenuOptions &o)
{
    char *end = nullptr;
    const double seconds = std::strtod(o.wait.c_str(), &end);
    if (o.wait.empty() || *end || seconds <= 0)
        return self.Refuse("--wait takes a number of seconds above 0");
    size_t from = 0;
    const PimKindInfo *kind = &PimKind_Info(PimKind::Contact);
    if (!o.words.empty() && !o.words[0].empty() && !std::isdigit(static_cast<unsigned char>(o.words[0][0]))) {
        kind = PimKind_FromWord(o.words[0]);
        if (!kind)
            return self.Refuse(Cli_BadValue(o.words[0], "KIND"));
        from = 1;
    }
    std::vector<LONG> oids;
    for (size_t i = from; i < o.words.size(); ++i) {
        LONG oid = 0;
        if (!Pim_ParseOid(o.words[i], &oid))
            return self.Refuse(Cli_BadValue(o.words[i], "OID"));
        oids.push_back(oid);
    }
    if (oids.empty())
        return self.Refuse("an OID is needed");
    const auto until = FormClock::now() + std::chrono::milliseconds(long(seconds * 1000));

    std::string error;
    {
        PimSession session;
        if (!session.Open(&error))
            return Fail(error);
        for (LONG oid : oids) {
            PimKind found;
            if (!session.KindOf(oid, &found) || found != kind->kind)
                return Fail(std::string("no ") + kind->word + " with oid " + std::to_string(oid));
        }
    }
    const Program *program = &kPrograms[0];
    for (const Program &p : kPrograms)
        if (p.kind == kind->kind)
            program = &p;

    if (!CloseProgram(FindWindowW(kPimWindowClass, nullptr)))
        return Fail("the running program did not close");
    std::remove(DeviceFile("pim.menu").c_str());
    std::remove(DeviceFile("pim.journal").c_str());
    size_t seenBoxes = Auto_ReadDeviceModalJournal().size();
    const std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    const LONGLONG callsBefore = calls.empty() ? 0 : calls.back().sequence;

    std::string selection;
    for (LONG oid : oids) {
        if (!selection.empty())
            selection += ',';
        selection += std::to_string(oid);
    }
    const std::u16string arguments = Widen(std::string(program->argument) + " -select " + selection);
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(kPimProgram, arguments.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                        &started))
        return Fail("the program did not start");
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    HWND window = nullptr;
    Form_WaitUntil(
        [&] {
            window = FindWindowW(kPimWindowClass, program->title);
            return window && Form_Shown(window) && !Auto_GetDeviceSoftKeys(window).empty();
        },
        until);
    if (!window)
        return Fail("the program showed no window");

    // The answer waits in the device's queue for the menu the program shows;
    // a menu to photograph waits for keys instead.
    if (o.screenshot)
        Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS);
    else if (o.choose)
        Auto_QueueDeviceMenuAnswer(Widen(*o.choose).c_str());
    std::optional<std::vector<std::string>> listing;
    if (Auto_DeviceChooseSoftKeyCommand(window, IDM_PIM_MENU))
        Form_WaitUntil(
            [&] {
                if (Journal().empty())
                    return false;
                listing = Menu_ReadFile(DeviceFile("pim.menu"));
                return true;
            },
            until);
    if (!listing) {
        Auto_ClearDeviceAnswerQueue();
        CloseProgram(window);
        return Fail("the program showed no menu");
    }
    std::vector<MenuLine> menu;
    for (const std::string &line : *listing) {
        std::printf("%s\n", line.c_str());
        menu.push_back(Menu_ParseLine(line));
    }
    std::fflush(stdout);
    // An empty popup is not shown, and takes no answer.
    if (menu.empty())
        Auto_ClearDeviceAnswerQueue();

    const MenuPathState state = o.choose ? Menu_FindPath(menu, *o.choose) : MenuPathState::Missing;
    int code = 0;
    if (o.screenshot && !menu.empty()) {
        const std::vector<UINT> keys = state == MenuPathState::Enabled ? KeysTo(menu, *o.choose) : std::vector<UINT>{};
        code = Photograph(*o.screenshot, keys, until);
    }
    if (o.choose && code == 0) {
        switch (state) {
        case MenuPathState::Missing:
            code = Fail("no item " + *o.choose + " in the menu");
            break;
        case MenuPathState::Grey:
            code = Fail("item " + *o.choose + " is grey");
            break;
        case MenuPathState::Enabled:
            std::printf("chose %s\n", o.choose->c_str());
            std::fflush(stdout);
            code = ReportCommand(callsBefore, &seenBoxes, until);
            break;
        }
    }
    // The menu is done with before the program goes.
    Form_WaitUntil([&] { return !LineAfterMenu({"invoke", "closed", "empty"}).empty(); }, until);
    if (!CloseProgram(window) && code == 0)
        code = Fail("the program did not close");
    return code;
}

}  // namespace

void AddContactsMenuCommand(Command &contacts)
{
    auto o = std::make_shared<MenuOptions>();
    contacts
        .Add("menu",
             "opens the item menu of contacts, appointments or tasks in their program as a user does, and prints it",
             {"[contact|appointment|task] OID... [--choose PATH] [--screenshot FILE] [--wait SECONDS]"},
             [o](const Command &self) { return ShowMenu(self, *o); })
        .Arguments("ITEMS", "the kind (contact, appointment or task; contact when left out), then the items' oids",
                   &o->words)
        .Option("--choose", "PATH", "chooses the item at the label path, cascades joined by '>'", &o->choose)
        .Option("--screenshot", "FILE", "saves the screen with the menu open, then closes it or chooses",
                &o->screenshot)
        .Option("--wait", "SECONDS", "how long the programs may take to show the menu and act (10)", &o->wait);
}
