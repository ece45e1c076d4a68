// tessaly compose: a person writing a message with the device's compose
// form. The request goes to the messaging host as a program's would, the
// form's window is given clicks, keys and text from outside its process, and
// the outcome is read where the host writes it: its journal line of the
// request, and the device's journal of the boxes the form showed.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/framework/ResModule.h"
#include "core/media/MediaTypes.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/toolkit/Toolbar.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MessageForward.h"
#include "store/MmsMessage.h"
#include "store/StoreFinders.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/DevicePath.h"
#include "tools/tessaly/FavouriteStore.h"
#include "tools/tessaly/FormDriving.h"
#include "tools/tessaly/PickerDriving.h"
#include "tools/tessaly/StoreLogon.h"

namespace {

constexpr LPCWSTR kFrameClass = u"Ppc_WndCls_ComposerFrame";
constexpr LPCWSTR kFrameTitle = u"ComposerFrame";

// The header's fields.
constexpr int kToField = 1274;
// The panel a form that started with a pick shows the picked item in.
constexpr LPCWSTR kPlaceholderClass = u"SimpleItem";
constexpr int kCcField = 1276;
constexpr int kBccField = 1278;
constexpr int kSubjectField = 1280;

// The soft-key commands and the questions the leaving roads answer.
constexpr int kSendCommand = 40020;
constexpr int kCancelCommand = 1143;
constexpr UINT kSmsFallbackQuestion = 40908;          // answered No: the MMS goes as it is
constexpr UINT kSendQuestion = 41123;                 // answered Yes
constexpr UINT kDiscardQuestions[] = {40874, 40875};  // answered No: nothing is kept

// The template chooser a new message opens: its title, its soft keys and
// the control ids of a page position's thumbnail and caption.
constexpr UINT kChooserTitle = 40344;
constexpr int kChooserSelect = 40092;
constexpr int kChooserCancel = 40151;
constexpr int kTemplateCellBase = 3000;
constexpr int kTemplateCaptionBase = 3100;
constexpr int kTemplatePagePositions = 12;
// Down presses that show no new template before the last row counts as
// reached.
constexpr int kStillPages = 5;
constexpr auto kPageSettle = std::chrono::milliseconds(500);

constexpr int kDefaultWaitSeconds = 30;
constexpr int kMaxClassChars = 64;

// The slide's own commands: the text editor, the pickers and the layout
// chooser, each a modal window of the form that a person answers.
constexpr struct {
    int value;
    int radio;
} kLayouts[] = {{1, IDC_LAYOUT_TEXT_TOP},
                {3, IDC_LAYOUT_TEXT_BOTTOM},
                {4, IDC_LAYOUT_TEXT_LEFT},
                {5, IDC_LAYOUT_TEXT_RIGHT}};

enum class Start { New, Reply, ReplyAll, Forward, Edit, Current, Pick };

// What a capture request's Bcc names: the picker the form opens by itself.
constexpr struct {
    const char *kind;
    LPCWSTR code;
} kPickKinds[] = {{"picture", u"/PV"}, {"sound", u"/AU"}, {"file", u"/AT"}};
constexpr LPCWSTR kCaptureRequestBody = u"/C-C";
enum class Leave { Save, Send, Discard, LeaveOpen };

struct ComposeOptions {
    Start start = Start::New;
    std::string keyText;
    std::optional<std::string> to, cc, bcc, subject, text, attach, screenshots, templateName;
    std::optional<std::string> slideText, insert, layout;
    // "photo" or "video": taken with the camera from the form's Menu.
    std::optional<std::string> capture;
    std::optional<std::string> favourite;
    // A sound made the microphone and recorded with the sound picker.
    std::optional<std::string> record;
    // The picker a capture request opens: its kind and the person's choice
    // there; the acts go for the picker --insert opens too.
    std::string pickKind;
    std::optional<std::string> choose;
    bool takePhoto = false, recordVideo = false, cancelPick = false;
    PickActs pick;
    Leave leave = Leave::Save;
    int waitSeconds = kDefaultWaitSeconds;
};

// The compose as the command line gives it.
struct ComposeLine {
    ComposeOptions options;
    bool send = false, save = false, discard = false, leaveOpen = false;
    std::optional<std::string> wait;
    std::optional<std::string> pickView, pickSort;
    bool pickPreview = false, showItems = false;
};

// ---- Before anything starts -------------------------------------------------

int Fail(const std::string &text)
{
    return Form_Fail("compose", text);
}

std::vector<BYTE> EntryIdOf(CMMSMessage *message)
{
    SBinary id{};
    if (!message || !message->GetProps() || !message->GetProps()->GetEntryId(&id))
        return {};
    std::vector<BYTE> bytes(id.lpb, id.lpb + id.cb);
    SBinary_Free(&id);
    return bytes;
}

// The entry id of the message a KEY names, through a logon of its own that
// ends before the host is asked; an empty id and the reason when there is
// none to start from.
std::vector<BYTE> MessageOfKey(const ComposeOptions &o, std::string *failure)
{
    int key = 0;
    std::vector<BYTE> id;
    if (ParseMessageKey(o.keyText, &key)) {
        ScopedLogon logon;
        if (logon.Store()) {
            CStoreHelper helper(logon.Store());
            std::unique_ptr<CMMSMessage> draft(
                helper.FindMessage(PR_STORE_DRAFTS_ENTRYID, Msg_KeyEquals, reinterpret_cast<void *>(INT_PTR(key))));
            if (draft)
                id = EntryIdOf(draft.get());
            else if (std::unique_ptr<CMMSMessage> found(Msg_FindForwardSource(&helper, key)); found) {
                if (o.start == Start::Edit) {
                    *failure = o.keyText + " is not a draft";
                    return {};
                }
                id = EntryIdOf(found.get());
            }
        }
    }
    if (id.empty())
        *failure = "no message with key " + o.keyText;
    return id;
}

// ---- The host's journal -----------------------------------------------------

bool IsOpening(const JournalLine &line)
{
    for (const char *kind : {"compose", "edit", "reply", "replyall", "forward"})
        if (line.kind == kind)
            return true;
    return false;
}

// The request whose form is open: the last one a form opened for and not
// closed since; 0 when there is none.
LONGLONG OpenFormRequest()
{
    return Form_OpenRequest(&IsOpening);
}

// ---- The form ---------------------------------------------------------------

HWND ShownForm()
{
    HWND frame = Auto_FindDeviceWindow(kFrameClass, kFrameTitle);
    return frame && Form_Shown(frame) ? frame : nullptr;
}

bool Screenshot(const ComposeOptions &o, HWND frame, const char *name)
{
    return Form_Screenshot("compose", o.screenshots, frame, name);
}

struct Field {
    const char *name;
    int id;
    int ups;  // Up presses from To that reach it
    const std::optional<std::string> &text;
};

// Types the text into the field as a person does and reads how much of it
// the field took; false, with the reason printed, when it took less.
bool TypeField(HWND frame, const Field &f)
{
    HWND field = Auto_FindDeviceChild(frame, f.id, nullptr, nullptr);
    HWND to = Auto_FindDeviceChild(frame, kToField, nullptr, nullptr);
    if (!field || !to) {
        Fail(std::string("the form has no ") + f.name + " field");
        return false;
    }
    const std::u16string text = Widen(*f.text);
    const size_t before = Auto_GetText(field).size();
    bool given = Auto_DeviceClick(f.ups ? to : field);
    for (int i = 0; given && i < f.ups; ++i)
        given = Auto_DeviceKeyPress(to, VK_UP);
    // The caret goes after what the field holds already (a reply's sender).
    given = given && Auto_DeviceKeyPress(field, VK_END) && Auto_DeviceTypeText(field, text.c_str());
    size_t took = 0;
    const auto until = FormClock::now() + kFormSettle;
    do {
        const size_t now = Auto_GetText(field).size();
        took = now > before ? now - before : 0;
        if (took >= text.size())
            break;
        std::this_thread::sleep_for(kFormPoll);
    } while (given && FormClock::now() < until);
    if (took < text.size()) {
        std::fprintf(stderr, "compose: the %s field took %zu of %zu characters\n", f.name, took, text.size());
        return false;
    }
    return true;
}

// Starts the request; its sequence, or 0 with the reason printed.
LONGLONG StartRequest(const ComposeOptions &o, std::vector<BYTE> &id)
{
    const std::u16string body = o.text ? Widen(*o.text) : std::u16string();
    SBinary entry{ULONG(id.size()), id.data()};
    HRESULT hr = E_FAIL;
    const char *call = "";
    switch (o.start) {
        case Start::Pick: {
            CString msgClass;
            Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &msgClass, kMaxClassChars);
            LPCWSTR code = nullptr;
            for (const auto &k : kPickKinds)
                if (o.pickKind == k.kind)
                    code = k.code;
            MAILCOMPOSEMESSAGE request{};
            request.cbSize = sizeof request;
            request.dwFlags = MESSAGEFIELDS_DISCARDUNSAVED;
            request.pszBcc = code;
            request.pszBody = kCaptureRequestBody;
            request.pszMsgClass = msgClass;
            call = "MailComposeMessage";
            hr = MailComposeMessage(&request);
            break;
        }
        case Start::New: {
            CString msgClass;
            Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &msgClass, kMaxClassChars);
            const std::u16string attachment = o.attach ? DevicePath(*o.attach) : std::u16string();
            LPCWSTR attachments[] = {attachment.c_str()};
            MAILCOMPOSEMESSAGE request{};
            request.cbSize = sizeof request;
            request.dwFlags = MESSAGEFIELDS_DISCARDUNSAVED;
            request.pszBody = o.text ? body.c_str() : nullptr;
            request.ppszAttachments = o.attach ? attachments : nullptr;
            request.cAttachments = o.attach ? 1 : 0;
            request.pszMsgClass = msgClass;
            call = "MailComposeMessage";
            hr = MailComposeMessage(&request);
            break;
        }
        case Start::Reply:
        case Start::ReplyAll:
        case Start::Forward: {
            const MAILHOST_COMMAND command = o.start == Start::Reply      ? MAILHOST_COMMAND_REPLY
                                             : o.start == Start::ReplyAll ? MAILHOST_COMMAND_REPLYALL
                                                                          : MAILHOST_COMMAND_FORWARD;
            call = "MailHost_ChooseCommand";
            hr = MailHost_ChooseCommand(command, &entry, o.text ? body.c_str() : nullptr);
            break;
        }
        case Start::Edit:
            call = "MailDisplayMessage";
            hr = MailDisplayMessage(&entry);
            break;
        case Start::Current:
            return OpenFormRequest();
    }
    const LONGLONG sequence = SUCCEEDED(hr) ? Test_LastMailCallSequence() : 0;
    if (!sequence)
        std::fprintf(stderr, "compose: no compose form opened: %s gave 0x%08X\n", call, unsigned(hr));
    return sequence;
}

// ---- The template chooser ----------------------------------------------------

// Whether a caption shows the name: whole, or cut short with "...".
bool CaptionShows(const std::u16string &caption, const std::u16string &name)
{
    if (caption == name)
        return true;
    const std::u16string cut = u"...";
    if (caption.size() <= cut.size() || caption.compare(caption.size() - cut.size(), cut.size(), cut) != 0)
        return false;
    const std::u16string kept = caption.substr(0, caption.size() - cut.size());
    return name.size() > kept.size() && name.compare(0, kept.size(), kept) == 0;
}

// The captions of the chooser's page, position by position.
std::vector<std::u16string> PageCaptions(HWND chooser)
{
    std::vector<std::u16string> captions;
    for (int i = 0; i < kTemplatePagePositions; ++i) {
        HWND caption = Auto_FindDeviceChild(chooser, kTemplateCaptionBase + i, u"STATIC", nullptr);
        captions.push_back(caption && Form_Shown(caption) ? Auto_GetText(caption) : std::u16string());
    }
    return captions;
}

// Taps the template of that name as a person does, going down the grid a
// row at a time until it shows; false when no page shows it.
bool TapTemplate(HWND chooser, const std::u16string &name)
{
    std::vector<std::u16string> page = PageCaptions(chooser);
    for (int still = 0; still < kStillPages;) {
        // The blank entry (position 0 of the first page) is no template.
        for (size_t i = 0; i < page.size(); ++i) {
            if (page[i].empty() || !CaptionShows(page[i], name))
                continue;
            HWND cell = Auto_FindDeviceChild(chooser, kTemplateCellBase + int(i), nullptr, nullptr);
            return cell && Auto_DeviceClick(cell);
        }
        if (!Auto_DeviceKeyPress(chooser, VK_DOWN))
            return false;
        std::vector<std::u16string> next;
        const auto settle = FormClock::now() + kPageSettle;
        do {
            std::this_thread::sleep_for(kFormPoll);
            next = PageCaptions(chooser);
        } while (next == page && FormClock::now() < settle);
        still = next == page ? still + 1 : 0;
        page = std::move(next);
    }
    return false;
}

// Answers the chooser: the named template, else the blank entry that is
// selected when it opens. False, with the reason printed, when the template
// is not there; the chooser is cancelled then, which ends the new message.
bool AnswerChooser(const ComposeOptions &o, HWND chooser)
{
    if (!o.templateName) {
        if (Auto_DeviceChooseSoftKeyCommand(chooser, kChooserSelect))
            return true;
        Fail("the template chooser took no choice");
        return false;
    }
    if (TapTemplate(chooser, Widen(*o.templateName)))
        return true;
    Auto_DeviceChooseSoftKeyCommand(chooser, kChooserCancel);
    Fail("no template " + *o.templateName);
    return false;
}

// Waits for the request's form to show, answering the template chooser a
// new message opens first; null, with the reason printed, when the host
// made none or the form closed at once.
HWND WaitForForm(const ComposeOptions &o, LONGLONG sequence, const FormClock::time_point until, size_t *seenBoxes)
{
    const std::u16string chooserTitle = Form_UiText(kChooserTitle);
    bool chooserAnswered = false;
    for (;;) {
        const std::vector<JournalLine> lines = Form_LinesOfRequest(sequence);
        const auto closed = std::find_if(
            lines.begin(), lines.end(), [](const JournalLine &l) { return l.kind == "closing" || l.kind == "closed"; });
        if (closed != lines.end()) {
            // The form refused its request: its boxes say why.
            std::fflush(stdout);
            for (const std::string &text : Form_ReportBoxes(seenBoxes))
                Fail(text);
            return nullptr;
        }
        const auto opened = std::find_if(lines.begin(), lines.end(), IsOpening);
        if (!lines.empty() && (opened == lines.end() || !Form_Succeeded(*opened))) {
            Fail("no compose form opened: " + Form_LastJournalLine());
            return nullptr;
        }
        if (opened != lines.end() && !chooserAnswered && !chooserTitle.empty()) {
            HWND chooser = Auto_FindDeviceWindow(nullptr, chooserTitle.c_str());
            if (chooser && Form_Shown(chooser)) {
                chooserAnswered = true;
                if (!AnswerChooser(o, chooser))
                    return nullptr;
            }
        }
        // After the chooser the form shows while it builds its panels: it
        // is ready once its header is there.
        // A form that starts with a pick stays hidden behind its picker
        // until the pick is made.
        HWND frame = nullptr;
        if (opened != lines.end())
            frame = o.start == Start::Pick ? Auto_FindDeviceWindow(kFrameClass, kFrameTitle) : ShownForm();
        if (frame && chooserAnswered && !Auto_FindDeviceChild(frame, kToField, nullptr, nullptr))
            frame = nullptr;
        if (frame) {
            if (o.templateName && !chooserAnswered) {
                Fail("the form offered no template");
                return nullptr;
            }
            return frame;
        }
        if (FormClock::now() >= until) {
            Fail("no compose form opened: " + Form_LastJournalLine());
            return nullptr;
        }
        std::this_thread::sleep_for(kFormPoll);
    }
}

// ---- The slide's commands ----------------------------------------------------

// Chooses the command from the form's soft-key menu and waits for the modal
// window it opens, which is left to this command's input: no default ends
// it meanwhile. `match` is its caption (empty: the next modal window of the
// device). Null, with the reason printed, when it did not come.
HWND OpenModal(HWND frame, int command, const std::u16string &match, LPCWSTR className, int childId,
               const char *what)
{
    if (!Auto_QueueDeviceAnswer(match.c_str(), AUTO_PERSON_ANSWERS) ||
        !Auto_DeviceChooseSoftKeyCommand(frame, command)) {
        Auto_ClearDeviceAnswerQueue();
        Fail(std::string("the form offered no ") + what);
        return nullptr;
    }
    const auto until = FormClock::now() + kFormSettle;
    for (;;) {
        HWND window = Auto_FindDeviceWindow(className, match.empty() ? nullptr : match.c_str());
        if (window && Form_Shown(window) && (!childId || Auto_FindDeviceChild(window, childId, nullptr, nullptr)))
            return window;
        if (FormClock::now() >= until) {
            Auto_ClearDeviceAnswerQueue();
            Fail(std::string("no ") + what + " opened");
            return nullptr;
        }
        std::this_thread::sleep_for(kFormPoll);
    }
}

// The kind of media a file is by its name.
uint32_t InsertKind(const std::string &file)
{
    return Media_Kind(Media_TypeFromExtension(DevicePath(file).c_str(), FALSE));
}

// Edit text: the editor opens on the slide's text, the text is typed after
// it (over the hint an empty slide shows), and Done keeps it.
bool TypeSlideText(HWND frame, const std::string &text)
{
    HWND editor = OpenModal(frame, IDM_COMPOSE_EDIT_TEXT, u"", u"Dialog", IDC_TEXTSLIDE_EDIT, "slide text editor");
    if (!editor)
        return false;
    HWND edit = Auto_FindDeviceChild(editor, IDC_TEXTSLIDE_EDIT, nullptr, nullptr);
    if (!Form_TypeInto("compose", edit, Widen(text), "slide text editor")) {
        Auto_DeviceChooseSoftKeyCommand(editor, IDM_TEXTSLIDE_CANCEL);
        return false;
    }
    return Auto_DeviceChooseSoftKeyCommand(editor, IDM_TEXTSLIDE_DONE) && Form_WaitClosed("compose", editor, "slide text editor");
}

// The file as the picker finds it: a device path from the root.
std::u16string RootedPath(const std::string &file)
{
    const std::u16string path = DevicePath(file);
    return !path.empty() && path[0] == u'\\' ? path : u"\\" + path;
}

// Waits until the form has finished with what it was handed (a capture, a
// picked file): its checks may put up a box a moment after the camera or the
// picker returned, and a key given meanwhile would meet that box. Typing no
// text returns only once the form's thread has taken it, which it does in
// the box's loop or after all it was doing: the form is done once such a
// round finds its usual window active and no box ended meanwhile. `usual` is
// the active window before the form was handed anything. False, with the
// reason printed, when it was not done by the time.
bool WaitFormDone(HWND frame, HWND usual, FormClock::time_point until)
{
    const bool done = Form_WaitUntil(
        [&] {
            const size_t boxes = Auto_ReadDeviceModalJournal().size();
            return Auto_DeviceTypeText(frame, u"") && Auto_GetDeviceActiveWindow(frame) == usual &&
                   Auto_ReadDeviceModalJournal().size() == boxes;
        },
        until);
    if (!done)
        Fail("the form did not finish with it");
    return done;
}

// Insert picture or video, or Insert sound, by the file's kind: the picker
// opens modally and the file is chosen there as a person chooses it.
bool InsertFile(const ComposeOptions &o, HWND frame, const std::string &file)
{
    const bool sound = InsertKind(file) == MEDIA_KIND_SOUND;
    const char *what = sound ? "sound picker" : "picture picker";
    const HWND usual = Auto_GetDeviceActiveWindow(frame);
    if (!OpenModal(frame, sound ? IDM_COMPOSE_INSERT_SOUND : IDM_COMPOSE_INSERT_VISUAL, Picker_Title(), u"Dialog", 0,
                   what))
        return false;
    HWND picker = Picker_WaitOpen(FormClock::now() + kFormSettle);
    if (!picker) {
        Auto_ClearDeviceAnswerQueue();
        Fail(std::string("no ") + what + " opened");
        return false;
    }
    return Picker_Choose(picker, RootedPath(file), file, o.pick) &&
           WaitFormDone(frame, usual, FormClock::now() + std::chrono::seconds(o.waitSeconds));
}

// Take photo or Record video from the form's Menu, as a person does. The
// camera's journal line names the file it made, which the form then puts
// into the slide or refuses with a box; false, with the reason printed, when
// the form offered no such entry, the camera made nothing or the form did
// not finish with it.
bool CaptureIntoSlide(const ComposeOptions &o, HWND frame)
{
    const bool photo = *o.capture == "photo";
    const size_t before = Test_ReadCameraJournal().size();
    const HWND usual = Auto_GetDeviceActiveWindow(frame);
    if (!Auto_DeviceChooseSoftKeyCommand(frame, photo ? IDM_COMPOSE_CAPTURE_PHOTO : IDM_COMPOSE_CAPTURE_VIDEO)) {
        Fail(photo ? "the form offered no Take photo" : "the form offered no Record video");
        return false;
    }
    std::vector<TEST_CAMERA_CALL> calls;
    Form_WaitUntil([&] { return (calls = Test_ReadCameraJournal()).size() > before; },
                   FormClock::now() + std::chrono::seconds(o.waitSeconds));
    if (calls.size() <= before || calls.back().file.empty()) {
        Fail("the camera took nothing");
        return false;
    }
    std::printf("captured %s\n", Narrow(calls.back().file).c_str());
    return WaitFormDone(frame, usual, FormClock::now() + std::chrono::seconds(o.waitSeconds));
}

// A form that started with a pick shows the picked item alone, with only
// Edit, Preview and Cancel in its Menu: the slide's commands come once Edit
// was chosen, which puts the slides in place of the item.
bool EnterEditing(HWND frame)
{
    if (!Auto_DeviceChooseSoftKeyCommand(frame, IDM_COMPOSE_EDIT_MODE)) {
        Fail("the form offered no Edit");
        return false;
    }
    if (Form_WaitUntil(
            [&] {
                HWND placeholder = Auto_FindDeviceChild(frame, -1, kPlaceholderClass, nullptr);
                return !(placeholder && Form_Shown(placeholder)) &&
                       Auto_FindDeviceChild(frame, kToField, nullptr, nullptr) != nullptr;
            },
            FormClock::now() + kFormSettle))
        return true;
    Fail("the form did not start editing");
    return false;
}

// ---- The favourite -----------------------------------------------------------

// The address of the favourite TEXT names: the entry of that name as the
// store lists it, else the entry of that address. Empty, with the reason
// printed, when there is none or it has no address.
std::u16string FavouriteAddress(const std::string &text)
{
    const std::u16string wanted = Widen(text);
    std::unique_ptr<CFavorites> store = Tool_LoadFavorites();
    const FAVORITE_ENTRY *found = nullptr;
    for (int byAddress = 0; store && !found && byAddress < 2; ++byAddress)
        for (const auto &entry : store->m_entries)
            if (!found && std::u16string_view(byAddress ? entry->url : entry->name) == wanted)
                found = entry.get();
    if (!found) {
        Fail("no favourite " + text);
        return {};
    }
    if (found->url.IsEmpty())
        Fail("the favourite " + text + " has no address");
    return std::u16string(static_cast<LPCWSTR>(found->url));
}

// Insert from, Favourites: the chooser opens, shows its rows (the screenshot
// "favourites.png") and the first row of the address is tapped, which
// chooses it.
bool InsertFavourite(const ComposeOptions &o, HWND frame, const std::u16string &url)
{
    HWND chooser = OpenModal(frame, IDM_COMPOSE_INSERT_FAVOURITE, Form_UiText(IDS_FAVORITES_TITLE), nullptr, 0,
                             "favourites chooser");
    if (!chooser)
        return false;
    HWND list = Auto_FindDeviceChild(chooser, -1, u"SysListView32", nullptr);
    int row = -1;
    // A row shows the favourite's name over its address, which may be cut.
    for (const AUTO_LIST_ITEM &item : Auto_DeviceListGetItems(list)) {
        if (std::any_of(item.texts.begin(), item.texts.end(),
                        [&](const std::u16string &text) { return CaptionShows(text, url); })) {
            row = item.index;
            break;
        }
    }
    const bool shot = Screenshot(o, frame, "favourites.png");
    if (!shot || row < 0 || !Auto_DeviceListTapItem(list, row)) {
        Auto_DeviceChooseSoftKeyCommand(chooser, IDM_PICKER_CANCEL);
        if (shot)
            Fail("the favourites chooser shows no " + Narrow(url));
        return false;
    }
    return Form_WaitClosed("compose", chooser, "favourites chooser");
}

// Layout: the choice is made in the layout chooser and kept with OK.
bool ChooseLayout(HWND frame, const std::string &layout)
{
    const auto chosen = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                     [&](const auto &l) { return layout == std::to_string(l.value); });
    HWND chooser = OpenModal(frame, IDM_COMPOSE_SLIDE_LAYOUT, Form_UiText(IDS_LAYOUT_TITLE), nullptr, kLayouts[0].radio,
                             "layout chooser");
    if (!chooser)
        return false;
    // The lower choices may lie under the input panel: the first is tapped,
    // and Down moves the choice along the group from there.
    bool taken = Auto_DeviceClick(Auto_FindDeviceChild(chooser, kLayouts[0].radio, nullptr, nullptr));
    for (auto l = std::begin(kLayouts); taken && l != chosen; ++l)
        taken = Auto_DeviceKeyPress(chooser, VK_DOWN);
    if (!taken || !Auto_DeviceChooseSoftKeyCommand(chooser, IDM_KIND_OK)) {
        Auto_DevicePressTitleButton(chooser);
        Fail("the layout chooser took no choice");
        return false;
    }
    return Form_WaitClosed("compose", chooser, "layout chooser");
}

// ---- A recording ---------------------------------------------------------------

// The length in ms of the samples of a WAV file, read from its format and
// data chunks; false when it has none such.
bool WavLength(const std::u16string &path, DWORD *ms)
{
    std::string bytes;
    if (!File_ReadAll(path.c_str(), &bytes))
        return false;
    auto word = [&bytes](size_t at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | uint8_t(bytes[at + size_t(i)]);
        return value;
    };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    uint32_t frameBytes = 0, rate = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = word(at + 4, 4);
        if (bytes.compare(at, 4, "fmt ") == 0 && size >= 16 && at + 8 + 16 <= bytes.size()) {
            rate = word(at + 12, 4);
            frameBytes = word(at + 20, 2);
        } else if (bytes.compare(at, 4, "data") == 0) {
            if (!rate || !frameBytes)
                return false;
            const uint64_t data = std::min<uint64_t>(size, bytes.size() - at - 8);
            *ms = DWORD(data / frameBytes * 1000 / rate);
            return true;
        }
        at += 8 + uint64_t(size) + (size & 1);
    }
    return false;
}

bool ButtonEnabled(HWND dialog, int id)
{
    HWND button = Auto_FindDeviceChild(dialog, id, nullptr, nullptr);
    return button && Auto_GetDeviceState(button).enabled;
}

// The recorder the record button opened: a window of the form's process
// with the recorder's picture control.
HWND FindRecorder()
{
    HWND recorder = Auto_FindDeviceWindow(u"Dialog", u"");
    return recorder && Form_Shown(recorder) && Auto_FindDeviceChild(recorder, IDC_RECORDER_PICTURE, nullptr, nullptr)
               ? recorder
               : nullptr;
}

// Leaves a window that could not be used by its Cancel button.
void CancelWindow(HWND window)
{
    if (window)
        Auto_DeviceClick(Auto_FindDeviceChild(window, IDCANCEL, nullptr, nullptr));
}

// The record button of the sound picker's record toolbar (found by its
// class); in the recorder Record, the sound's length of the microphone, Stop
// unless the size limit came first, and Done. The picker takes the
// recording by itself.
bool RecordInPicker(const ComposeOptions &o, HWND picker, DWORD lengthMs)
{
    HWND buttons = nullptr;
    Form_WaitUntil(
        [&] {
            HWND strip = Auto_FindDeviceChild(picker, -1, MMSRECORDTOOLBAR_CLASS, nullptr);
            buttons = strip ? Auto_FindDeviceChild(strip, IDC_PLAYER_TOOLBAR, nullptr, nullptr) : nullptr;
            return buttons != nullptr;
        },
        FormClock::now() + kFormSettle);
    bool enabled = false;
    for (const AUTO_TOOLBAR_BUTTON &button : Auto_DeviceToolbarGetButtons(buttons))
        enabled = enabled || (button.command == IDM_RECORD_TOOLBAR_RECORD && (button.state & TBSTATE_ENABLED));
    if (!enabled) {
        Picker_Cancel(picker);
        Fail("the record button is not enabled");
        return false;
    }
    // The recorder is the person's too.
    HWND recorder = nullptr;
    if (!Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS) || !Auto_DeviceToolbarTap(buttons, IDM_RECORD_TOOLBAR_RECORD) ||
        !Form_WaitUntil([&] { return (recorder = FindRecorder()) != nullptr; }, FormClock::now() + kFormSettle)) {
        Auto_ClearDeviceAnswerQueue();
        Picker_Cancel(picker);
        Fail("the recorder did not record");
        return false;
    }
    HWND main = Auto_FindDeviceChild(recorder, IDC_RECORDER_MAIN, nullptr, nullptr);
    const std::u16string ready = Form_UiText(IDS_RECORDER_RECORD);
    if (!Auto_DeviceClick(main) ||
        !Form_WaitUntil([&] { return Auto_GetText(main) != ready; }, FormClock::now() + kFormSettle)) {
        CancelWindow(recorder);
        Picker_Cancel(picker);
        Fail("the recorder did not record");
        return false;
    }

    // Done waits for the first stop: enabled early, the limit stopped it.
    const auto started = FormClock::now();
    const auto halfway = started + std::chrono::milliseconds(lengthMs / 2);
    const auto end = started + std::chrono::milliseconds(lengthMs);
    auto stopped = [&] { return ButtonEnabled(recorder, IDC_RECORDER_DONE); };
    bool limited = Form_WaitUntil(stopped, halfway);
    if (!limited && !Screenshot(o, recorder, "recorder-1-recording.png")) {
        CancelWindow(recorder);
        Picker_Cancel(picker);
        return false;
    }
    limited = limited || Form_WaitUntil(stopped, end);
    if (limited)
        std::printf("recording stopped at its size limit\n");
    else
        Auto_DeviceClick(main);
    if (!Form_WaitUntil(stopped, FormClock::now() + kFormSettle)) {
        CancelWindow(recorder);
        Picker_Cancel(picker);
        Fail("the recorder did not record");
        return false;
    }
    if (!Screenshot(o, recorder, "recorder-2-recorded.png")) {
        CancelWindow(recorder);
        Picker_Cancel(picker);
        return false;
    }
    return Auto_DeviceClick(Auto_FindDeviceChild(recorder, IDC_RECORDER_DONE, nullptr, nullptr)) &&
           Form_WaitClosed("compose", recorder, "recorder") && Form_WaitClosed("compose", picker, "sound picker");
}

// Insert sound, which opens the sound picker modally, and the recording
// made there.
bool RecordSound(const ComposeOptions &o, HWND frame, DWORD lengthMs)
{
    if (!OpenModal(frame, IDM_COMPOSE_INSERT_SOUND, Picker_Title(), u"Dialog", 0, "sound picker"))
        return false;
    HWND picker = Picker_WaitOpen(FormClock::now() + kFormSettle);
    if (!picker) {
        Auto_ClearDeviceAnswerQueue();
        Fail("no sound picker opened");
        return false;
    }
    return Picker_Prepare(picker, o.pick) && RecordInPicker(o, picker, lengthMs);
}

// The picker a capture request opened by itself, used as the person asks:
// -1 once it took the choice and the form goes on, else the exit code.
int PickAtStart(const ComposeOptions &o, HWND frame, DWORD recordMs, size_t *seenBoxes)
{
    HWND picker = Picker_WaitOpen(FormClock::now() + std::chrono::seconds(o.waitSeconds));
    if (!picker)
        return Fail("no picker opened");
    bool done = false;
    if (o.cancelPick) {
        if (!Picker_Cancel(picker))
            return Fail("the picker could not be cancelled");
        // Cancelled, the request's form closes with nothing kept.
        const bool closed = Form_WaitUntil([&] { return !Auto_GetDeviceState(frame).exists; },
                                           FormClock::now() + std::chrono::seconds(o.waitSeconds));
        std::fflush(stdout);
        Form_ReportBoxes(seenBoxes);
        if (!closed)
            return Fail("the form is still open");
        std::printf("cancelled\n");
        return 0;
    }
    if (o.choose)
        done = Picker_Choose(picker, RootedPath(*o.choose), *o.choose, o.pick);
    else if (o.takePhoto || o.recordVideo)
        done = Picker_Capture(picker, o.takePhoto, o.pick, o.waitSeconds);
    else if (o.record) {
        done = Picker_Prepare(picker, o.pick) && RecordInPicker(o, picker, recordMs);
        if (done)
            std::printf("recorded\n");
    }
    Auto_ClearDeviceAnswerQueue();
    return done ? -1 : 1;
}

// Queues the answers the road's questions get from a person leaving this way.
void QueueLeaveAnswers(Leave leave)
{
    CResModule resources;
    resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    auto queue = [&](UINT id, int button) {
        const std::u16string match = Form_QuestionMatch(resources, id);
        if (!match.empty())
            Auto_QueueDeviceAnswer(match.c_str(), button);
    };
    if (leave == Leave::Send) {
        queue(kSmsFallbackQuestion, IDNO);
        queue(kSendQuestion, IDYES);
    } else if (leave == Leave::Discard) {
        for (UINT id : kDiscardQuestions)
            queue(id, IDNO);
    }
}

// What the host's journal says became of the request's message, once its
// form is gone: the outcome's word and key, empty while none is written.
std::string Outcome(LONGLONG sequence)
{
    const std::vector<JournalLine> lines = Form_LinesOfRequest(sequence);
    const auto closing =
        std::find_if(lines.begin(), lines.end(), [](const JournalLine &l) { return l.kind == "closing"; });
    if (closing == lines.end())
        return {};
    switch (closing->status) {
        case CLOSINGMSG_SENT:
            return "sent " + closing->key;
        case CLOSINGMSG_POSTPONED:
            return "saved " + closing->key;
        case CLOSINGMSG_NOTAVAILABLE: {
            // The form said nothing of its message: where the message is does.
            int key = 0;
            bool drafted = false;
            if (ParseMessageKey(closing->key, &key)) {
                ScopedLogon logon;
                if (logon.Store()) {
                    CStoreHelper helper(logon.Store());
                    drafted =
                        std::unique_ptr<CMMSMessage>(helper.FindMessage(
                            PR_STORE_DRAFTS_ENTRYID, Msg_KeyEquals, reinterpret_cast<void *>(INT_PTR(key)))) != nullptr;
                }
            }
            return drafted ? "saved " + closing->key : "discarded";
        }
        default:
            return "discarded";
    }
}

const char *OutcomeWord(Leave leave)
{
    switch (leave) {
        case Leave::Send:
            return "sent";
        case Leave::Discard:
            return "discarded";
        default:
            return "saved";
    }
}


int Compose(const ComposeOptions &o)
{
    // What can be known before the form is asked for.
    for (const std::optional<std::string> *file : {&o.attach, &o.insert, &o.record, &o.choose})
        if (*file && GetFileAttributesW(DevicePath(**file).c_str()) == INVALID_FILE_ATTRIBUTES)
            return Fail("no file " + **file);
    // The sound is the microphone from here on.
    DWORD recordMs = 0;
    if (o.record &&
        (!WavLength(DevicePath(*o.record), &recordMs) || !Test_SetMicrophoneFromWave(DevicePath(*o.record).c_str())))
        return Fail(*o.record + " is no PCM WAV sound");
    if (o.insert && InsertKind(*o.insert) != MEDIA_KIND_PICTURE && InsertKind(*o.insert) != MEDIA_KIND_VIDEO &&
        InsertKind(*o.insert) != MEDIA_KIND_SOUND)
        return Fail(*o.insert + " is no picture, video or sound");
    std::vector<BYTE> id;
    if (!o.keyText.empty()) {
        std::string failure;
        id = MessageOfKey(o, &failure);
        if (id.empty())
            return Fail(failure);
    }
    std::u16string favouriteUrl;
    if (o.favourite && (favouriteUrl = FavouriteAddress(*o.favourite)).empty())
        return 1;
    if (o.screenshots && !Form_FolderWritable(*o.screenshots))
        return Fail("cannot write screenshots to " + *o.screenshots);
    if (o.start == Start::Current && (!ShownForm() || !OpenFormRequest()))
        return Fail("no compose form is open");

    size_t seenBoxes = Auto_ReadDeviceModalJournal().size();
    const auto until = FormClock::now() + std::chrono::seconds(o.waitSeconds);
    const LONGLONG sequence = StartRequest(o, id);
    if (!sequence)
        return 1;
    HWND frame = WaitForForm(o, sequence, until, &seenBoxes);
    if (!frame)
        return 1;
    if (o.start == Start::Pick) {
        const int picked = PickAtStart(o, frame, recordMs, &seenBoxes);
        if (picked >= 0)
            return picked;
        // It shows, then builds its panels: ready once its header is there.
        if (!Form_WaitUntil([&] { return Form_Shown(frame) && Auto_FindDeviceChild(frame, kToField, nullptr, nullptr); },
                            FormClock::now() + kFormSettle))
            return Fail("the form did not show after the pick");
    }
    if (!Screenshot(o, frame, "1-opened.png"))
        return 1;

    const Field fields[] = {{"To", kToField, 0, o.to},
                            {"Cc", kCcField, 1, o.cc},
                            {"Bcc", kBccField, 2, o.bcc},
                            {"subject", kSubjectField, 0, o.subject}};
    for (const Field &f : fields)
        if (f.text && !TypeField(frame, f))
            return 1;
    // The favourite first, then the recording (made in the picker already
    // when the form started with a pick), then the typed text after both.
    const bool editsSlides =
        o.start == Start::Pick && (o.favourite || o.slideText || o.insert || o.capture || o.layout);
    const bool slideDone = (!editsSlides || EnterEditing(frame)) &&
                           (!o.favourite || InsertFavourite(o, frame, favouriteUrl)) &&
                           (!o.record || o.start == Start::Pick || RecordSound(o, frame, recordMs)) &&
                           (!o.slideText || TypeSlideText(frame, *o.slideText)) &&
                           (!o.insert || InsertFile(o, frame, *o.insert)) && (!o.capture || CaptureIntoSlide(o, frame)) &&
                           (!o.layout || ChooseLayout(frame, *o.layout));
    // A person's answer no window took must not hold a later one.
    Auto_ClearDeviceAnswerQueue();
    if (!slideDone) {
        std::fflush(stdout);
        for (const std::string &text : Form_ReportBoxes(&seenBoxes))
            Fail(text);
        return 1;
    }
    if (!Screenshot(o, frame, "2-typed.png") || !Screenshot(o, frame, "3-leaving.png"))
        return 1;

    if (o.leave == Leave::LeaveOpen) {
        Form_ReportBoxes(&seenBoxes);
        return 0;
    }
    QueueLeaveAnswers(o.leave);
    bool left = false;
    switch (o.leave) {
        case Leave::Send:
            left = Auto_DeviceChooseSoftKeyCommand(frame, kSendCommand);
            if (!left) {
                Auto_ClearDeviceAnswerQueue();
                Form_ReportBoxes(&seenBoxes);
                return Fail("the Send key is not enabled");
            }
            break;
        case Leave::Discard:
            left = Auto_DeviceChooseSoftKeyCommand(frame, kCancelCommand);
            break;
        default:
            left = Auto_DevicePressTitleButton(frame);
            break;
    }

    // The form goes once its checks let it; whatever they asked is shown.
    const auto leaveUntil = FormClock::now() + std::chrono::seconds(o.waitSeconds);
    while (left && Auto_GetDeviceState(frame).exists && FormClock::now() < leaveUntil)
        std::this_thread::sleep_for(kFormPoll);
    std::string outcome;
    while (left && !Auto_GetDeviceState(frame).exists && (outcome = Outcome(sequence)).empty() &&
           FormClock::now() < leaveUntil)
        std::this_thread::sleep_for(kFormPoll);
    // Answers no question took must not answer a later one.
    Auto_ClearDeviceAnswerQueue();
    std::fflush(stdout);
    const std::vector<std::string> boxes = Form_ReportBoxes(&seenBoxes);
    std::fflush(stdout);
    if (!left || Auto_GetDeviceState(frame).exists) {
        for (const std::string &text : boxes)
            Fail(text);
        return Fail(left ? "the form is still open" : "the form could not be left that way; it is still open");
    }
    if (outcome.empty())
        return Fail("the form closed and the host wrote no outcome: " + Form_LastJournalLine());
    std::printf("%s\n", outcome.c_str());
    // A message that did not go the way asked is not reported as gone so.
    return outcome.rfind(OutcomeWord(o.leave), 0) == 0 ? 0 : 1;
}

// What a pick's options ask of each other and of the start; 0 when they
// go together, else the usage error's code.
int CheckPick(const Command &self, Start start, const ComposeLine &line)
{
    const ComposeOptions &o = line.options;
    const bool picking = start == Start::Pick;
    const int choices = (o.choose ? 1 : 0) + (o.takePhoto ? 1 : 0) + (o.recordVideo ? 1 : 0) + (o.cancelPick ? 1 : 0) +
                        (picking && o.record ? 1 : 0);
    if (!picking) {
        const std::pair<bool, const char *> chosen[] = {
            {bool(o.choose), "--choose"}, {o.takePhoto, "--take-photo"}, {o.recordVideo, "--record-video"},
            {o.cancelPick, "--cancel"}};
        for (const auto &[given, name] : chosen)
            if (given)
                return self.Refuse(std::string(name) + " chooses in the picker of compose pick");
        // The picker's acts go with a picker: the one --insert opens.
        const bool acts = line.pickView || line.pickSort || line.pickPreview || line.showItems;
        if (acts && !o.insert)
            return self.Refuse("the pick options need compose pick or --insert");
        return 0;
    }
    if (choices == 0)
        return self.Refuse("compose pick needs --choose, --take-photo, --record-video, --record or --cancel");
    if (choices > 1)
        return self.Refuse("compose pick takes one of --choose, --take-photo, --record-video, --record and --cancel");
    if ((o.takePhoto || o.recordVideo) && o.pickKind != "picture")
        return self.Refuse("captures are taken in compose pick picture");
    if (o.record && o.pickKind != "sound")
        return self.Refuse("--record goes with compose pick sound");
    if (line.pickView && o.pickKind != "picture")
        return self.Refuse("--pick-view goes with compose pick picture");
    if (o.text || o.attach)
        return self.RefuseTogether(o.text ? "--text" : "--attach", "pick");
    // The cancel closes the form: nothing is left to write into it.
    const bool writes = o.to || o.cc || o.bcc || o.subject || o.slideText || o.insert || o.layout || o.favourite ||
                        o.capture;
    if (o.cancelPick && (writes || line.send || line.save || line.discard || line.leaveOpen))
        return self.Refuse("--cancel closes the form, which then takes no more");
    return 0;
}

// The checks between the start and the options, then the compose.
int ComposeFrom(const Command &self, Start start, const std::string &word, ComposeLine line)
{
    ComposeOptions &o = line.options;
    o.start = start;
    // A draft and an open form bring their own text and files.
    if (start == Start::Edit || start == Start::Current) {
        if (o.text)
            return self.RefuseTogether("--text", word);
        if (o.attach)
            return self.RefuseTogether("--attach", word);
    }
    // Only a new message starts from a template.
    if (o.templateName && start != Start::New)
        return self.RefuseTogether("--template", word);
    o.pick.view = line.pickView;
    o.pick.sort = line.pickSort;
    o.pick.preview = line.pickPreview;
    o.pick.showItems = line.showItems;
    o.pick.screenshots = o.screenshots;
    if (int refused = CheckPick(self, start, line); refused)
        return refused;
    o.leave = line.send ? Leave::Send : line.discard ? Leave::Discard : line.leaveOpen ? Leave::LeaveOpen : Leave::Save;
    if (line.wait)
        o.waitSeconds = std::stoi(*line.wait);
    return Compose(o);
}

}  // namespace

void AddComposeCommand(Command &root)
{
    auto line = std::make_shared<ComposeLine>();
    ComposeOptions &o = line->options;
    Command &compose =
        root.Add("compose", "writes a message with the device's compose form as a person would, and leaves it",
                 {"[new] [--to LIST] [--cc LIST] [--bcc LIST] [--subject TEXT] [--text TEXT] [--attach FILE]\n"
                  "[--template NAME] [--favourite NAME|URL] [--record SOUND] [--slide-text TEXT] [--insert FILE]\n"
                  "[--capture photo|video] [--layout 1|3|4|5] [--pick-view list|thumbnails]\n"
                  "[--pick-sort name|size|date] [--pick-preview] [--show-items]\n"
                  "[--send | --save | --discard | --leave-open]\n"
                  "[--screenshots DIR] [--wait SECONDS]"},
                 [line](const Command &self) { return ComposeFrom(self, Start::New, "new", *line); })
            .Option("--to", "LIST", "typed into the To field", &o.to)
            .Option("--cc", "LIST", "typed into the Cc field", &o.cc)
            .Option("--bcc", "LIST", "typed into the Bcc field", &o.bcc)
            .Option("--subject", "TEXT", "typed into the subject field", &o.subject)
            .Option("--text", "TEXT", "the message's text, handed to the messaging host with the request", &o.text)
            .Option("--attach", "FILE", "a file attached, handed to the messaging host with the request", &o.attach)
            .Option("--template", "NAME", "the template chosen in the chooser a new message opens", &o.templateName)
            .Option("--favourite", "NAME|URL", "a favourite's address put into the slide's text from the favourites",
                    &o.favourite)
            .Option("--record", "SOUND", "a PCM WAV made the microphone and recorded into the slide with the recorder",
                    &o.record)
            .Option("--slide-text", "TEXT", "typed into the slide's text editor", &o.slideText)
            .Option("--insert", "FILE", "a picture, video or sound inserted into the slide with its picker", &o.insert)
            .Option("--capture", "photo|video",
                    "a photo or clip the camera takes into the slide (the device file HKLM\\Platform\\Camera "
                    "Still or Video names)",
                    &o.capture, Cli_OneOf({"photo", "video"}))
            .Option("--layout", "1|3|4|5", "the slide's layout: text top, bottom, left or right", &o.layout,
                    Cli_OneOf({"1", "3", "4", "5"}))
            .Flag("--send", "leaves by Send", &line->send)
            .Flag("--save", "leaves by the title button, which saves a draft (the default)", &line->save)
            .Flag("--discard", "leaves by Cancel, keeping nothing", &line->discard)
            .Flag("--leave-open", "leaves the form open", &line->leaveOpen)
            .Option("--choose", "FILE", "compose pick: the file chosen in the picker, through its folders", &o.choose)
            .Flag("--take-photo", "compose pick picture: the picker's Take photo entry", &o.takePhoto)
            .Flag("--record-video", "compose pick picture: the picker's Record video entry", &o.recordVideo)
            .Flag("--cancel", "compose pick: the picker's Menu, Cancel, which closes the form", &o.cancelPick)
            .Option("--pick-view", "list|thumbnails", "the picker's view, chosen from its Menu (pictures only)",
                    &line->pickView, Cli_OneOf({"list", "thumbnails"}))
            .Option("--pick-sort", "name|size|date", "the picker's order, chosen in its strip's sort popup",
                    &line->pickSort, Cli_OneOf({"name", "size", "date"}))
            .Flag("--pick-preview", "the file is chosen with Select in its preview (Menu, Preview)", &line->pickPreview)
            .Flag("--show-items", "prints the items of the folder the picker chooses from", &line->showItems)
            .Option("--screenshots", "DIR", "saves the form's screenshots there, a path of the host", &o.screenshots)
            .Option("--wait", "SECONDS", "how long the form may take at each step (30 when not given)", &line->wait,
                    Cli_WholeNumber(1, 99999));
    compose.SharesOptions();
    constexpr char kOtherOptions[] = "[header, slide, leave and screenshot options]";
    const char *const leaves[] = {"--send", "--save", "--discard", "--leave-open"};
    for (size_t i = 0; i < std::size(leaves); ++i)
        for (size_t j = i + 1; j < std::size(leaves); ++j)
            compose.Conflicts(leaves[i], leaves[j]);

    compose.Add("new", "starts a new message (the default)",
                {std::string("[--text TEXT] [--attach FILE] [--template NAME] ") + kOtherOptions},
                [line](const Command &self) { return ComposeFrom(self, Start::New, "new", *line); });
    const std::string withText = std::string("KEY [--text TEXT] [--attach FILE] ") + kOtherOptions;
    const std::string withKey = std::string("KEY ") + kOtherOptions;
    const struct {
        const char *word;
        Start start;
        const char *about;
        const std::string &synopsis;
    } fromKey[] = {
        {"reply", Start::Reply, "replies to a received message", withText},
        {"reply-all", Start::ReplyAll, "replies to a received message's sender and recipients", withText},
        {"forward", Start::Forward, "forwards a message", withText},
        {"edit", Start::Edit, "opens a draft", withKey},
    };
    for (const auto &from : fromKey) {
        const std::string word = from.word;
        const Start start = from.start;
        compose
            .Add(word, from.about, {from.synopsis},
                 [line, start, word](const Command &self) { return ComposeFrom(self, start, word, *line); })
            .Argument("KEY", "the message's key", &o.keyText, Cli_Digits());
    }
    compose.Add("current", "goes on with the compose form that is open", {kOtherOptions}, [line](const Command &self) {
        return ComposeFrom(self, Start::Current, "current", *line);
    });
    compose
        .Add("pick", "starts a message with the media picker, as the Inbox's capture commands do",
             {"picture|sound|file (--choose FILE | --take-photo | --record-video | --record SOUND | --cancel)\n"
              "[--pick-view list|thumbnails] [--pick-sort name|size|date] [--pick-preview] [--show-items]\n"
              "[header and leave options] [--screenshots DIR] [--wait SECONDS]"},
             [line](const Command &self) { return ComposeFrom(self, Start::Pick, "pick", *line); })
        .Argument("KIND", "what the picker offers: picture (or video), sound or file", &o.pickKind,
                  Cli_OneOf({"picture", "sound", "file"}));
}
