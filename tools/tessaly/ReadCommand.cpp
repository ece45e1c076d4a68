// tessaly read: a person opening a stored message with the device's
// messaging program. The request goes to the messaging host as a program's
// would; what the read form shows (the notification dialog, or the view of
// a message) is read and used from outside its process through the
// automation, and left with Done at the end.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/media/MediaTypes.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/framework/ResModule.h"
#include "forms/read/ReadForm.h"
#include "forms/read/ObjectsDlg.h"
#include "forms/read/PartListDlg.h"
#include "forms/read/ReadView.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "forms/toolkit/Toolbar.h"
#include "platform/automation.h"
#include "platform/comms.h"
#include "platform/comref.h"
#include "platform/htmlview.h"
#include "platform/pim.h"
#include "platform/mapi.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/FavouriteStore.h"
#include "tools/tessaly/FormDriving.h"
#include "tools/tessaly/PimSession.h"
#include "tools/tessaly/StoreLogon.h"

namespace {

constexpr char kCommand[] = "read";
constexpr int kDefaultWaitSeconds = 30;

struct ReadLine {
    std::string key;
    bool download = false, decline = false, reject = false;
    bool details = false, addresses = false, subject = false;
    bool messageText = false, textPart = false, call = false;
    std::optional<std::string> number, saveContact, favourite;
    // The objects dialog or the part list, and what is done to one row.
    bool objects = false, parts = false, overwrite = false;
    std::optional<std::string> open, save, properties, quickText;
    std::vector<std::vector<std::string>> assign;  // {N, CONTACT}
    std::optional<std::string> screenshots, wait;
    // The view's own roads, and how the viewer is left.
    bool slides = false, play = false, talk = false;
    std::optional<std::string> link;
    bool reply = false, replySms = false, replyVoiceMail = false, forward = false;
    bool deleteReport = false, leaveOpen = false;

    bool Listed() const { return objects || parts; }
    // The viewer already open is taken, not a KEY's.
    bool current = false;
    bool Current() const { return current; }
    bool Answers() const { return reply || replySms || replyVoiceMail || forward; }
    // The row the action is for, with the action's name; -1 for none.
    int Row() const
    {
        for (const std::optional<std::string> *row : {&open, &save, &properties, &quickText})
            if (*row)
                return std::stoi(**row);
        return assign.empty() ? -1 : std::stoi(assign[0][0]);
    }
};

// The notification page's fields, label and value, in order: sender,
// subject, class, size, date and expiry.
constexpr std::pair<int, int> kNotificationFields[] = {
    {IDC_NOTIFY_FROM_LABEL, IDC_NOTIFY_FROM},   {IDC_NOTIFY_SUBJECT_LABEL, IDC_NOTIFY_SUBJECT},
    {IDC_NOTIFY_CLASS_LABEL, IDC_NOTIFY_CLASS}, {IDC_NOTIFY_SIZE_LABEL, IDC_NOTIFY_SIZE},
    {IDC_NOTIFY_DATE_LABEL, IDC_NOTIFY_DATE},   {IDC_NOTIFY_EXPIRY_LABEL, IDC_NOTIFY_EXPIRY},
};

// The details page's fields a person reads, label and value, in order:
// sender, To, Cc, Bcc, subject, delivery status, class, playing time, size,
// received and sent dates (each page shows those of its kind).
constexpr std::pair<int, int> kDetailsFields[] = {
    {IDC_DETAILS_SENDER_LABEL, IDC_DETAILS_SENDER},     {IDC_DETAILS_TO_LABEL, IDC_DETAILS_TO},
    {IDC_DETAILS_CC_LABEL, IDC_DETAILS_CC},             {IDC_DETAILS_BCC_LABEL, IDC_DETAILS_BCC},
    {IDC_DETAILS_SUBJECT_LABEL, IDC_DETAILS_SUBJECT},   {IDC_DETAILS_STATUS_LABEL, IDC_DETAILS_STATUS},
    {IDC_DETAILS_CLASS_LABEL, IDC_DETAILS_CLASS},       {IDC_DETAILS_PLAYING_LABEL, IDC_DETAILS_PLAYING},
    {IDC_DETAILS_SIZE_LABEL, IDC_DETAILS_SIZE},         {IDC_DETAILS_RECEIVED_LABEL, IDC_DETAILS_RECEIVED},
    {IDC_DETAILS_DATE_LABEL, IDC_DETAILS_DATE},
};

int Fail(const std::string &text)
{
    return Form_Fail(kCommand, text);
}

// ---- The stored message ---------------------------------------------------

struct Stored {
    std::vector<BYTE> id;
    int kind = 0;
    ULONG folder = 0;
    std::u16string subject;
    // The sender asked to be told the message was read, and is known.
    bool readReportAsked = false;
    // "<n>: <file>, <file>" per slide, the slots in order: picture, text,
    // sound, video.
    std::vector<std::u16string> slides;
    // Where each slide begins in the show, ms.
    std::vector<int> slideBegins;
    // Whether each slide's text is an HTML page.
    std::vector<bool> htmlTexts;
};

std::vector<std::u16string> SlideLines(CMMSMessage &message)
{
    std::vector<std::u16string> lines;
    CMsgContent *content = message.GetContent(FALSE);
    for (LIST_NODE *node = content ? content->m_slides.m_pHead : nullptr; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        std::u16string line = Widen(std::to_string(lines.size() + 1)) + u":";
        const char16_t *gap = u" ";
        for (int slot = 0; slide && slot < SLIDE_SLOTS; ++slot) {
            const MMS_SLIDE_MEDIA *media = slide->media[slot];
            if (!media || !media->part)
                continue;
            line += gap;
            line += static_cast<LPCWSTR>(media->part->fileName);
            gap = u", ";
        }
        lines.push_back(line);
    }
    return lines;
}

// The message a KEY names, through a logon of its own that ends before the
// host is asked; false with the reason when there is none to read.
bool FindStored(const std::string &keyText, Stored *out, std::string *failure)
{
    *failure = "no message with key " + keyText;
    int key = 0;
    if (!ParseMessageKey(keyText, &key))
        return false;
    ScopedLogon logon;
    if (!logon.Store() || !Store_FindMessageId(logon.Store(), key, &out->id))
        return false;
    CMMSMessage message;
    CMsgProps *props = nullptr;
    if (!message.Open(ULONG(out->id.size()), out->id.data(), nullptr, MMSMSG_OPEN_ATTACH) ||
        !(props = message.GetProps()) || !message.GetParentFolderTag(&out->folder))
        return false;
    if (out->folder == PR_STORE_DRAFTS_ENTRYID) {
        *failure = keyText + " is a draft (tessaly compose edit " + keyText + " opens it)";
        return false;
    }
    out->kind = props->GetState();
    CString subject, from;
    props->GetSubject(&subject);
    out->subject = static_cast<LPCWSTR>(subject);
    out->readReportAsked = props->GetReadReport() && props->GetFrom(&from) && !from.IsEmpty();
    out->slides = SlideLines(message);
    int begin = 0;
    const CMsgContent *content = message.GetContent(FALSE);
    for (LIST_NODE *node = content ? content->m_slides.m_pHead : nullptr; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        out->slideBegins.push_back(begin);
        begin += slide->duration;
        const MMS_SLIDE_MEDIA *text = slide->media[SLIDE_SLOT_TEXT];
        out->htmlTexts.push_back(text && text->part &&
                                 Media_Subtype(text->part->type) == Media_Subtype(MEDIA_TYPE_HTML));
    }
    return true;
}

// Whether the entry still stands in the store under its key.
bool StillStored(const std::string &keyText)
{
    int key = 0;
    std::vector<BYTE> id;
    ScopedLogon logon;
    return ParseMessageKey(keyText, &key) && logon.Store() && Store_FindMessageId(logon.Store(), key, &id);
}

bool IsOpenedForm(const JournalLine &line)
{
    return line.kind == "display";
}

bool IsReport(const Stored &m)
{
    return m.kind == MMS_KIND_DELIVERY_REPORT || m.kind == MMS_KIND_READ_REPORT;
}

bool IsMessage(const Stored &m)
{
    return m.kind == MMS_KIND_MESSAGE || m.kind == MMS_KIND_VOICEMAIL;
}

// ---- The read view's play bar ---------------------------------------------

// What the play bar shows a person: the play button's form, the slide
// buttons, and the time bar's "<elapsed> / <total>".
struct BarState {
    bool playForm = false, previous = false, next = false;
    std::u16string elapsed, total;
};

// The view's play bar, null when the view shows none.
HWND PlayBar(HWND view)
{
    HWND bar = Auto_FindDeviceChild(view, IDC_PLAYER_TOOLBAR, nullptr, nullptr);
    return bar && Form_Shown(bar) ? bar : nullptr;
}

BarState ReadBar(HWND bar)
{
    BarState state;
    for (const AUTO_TOOLBAR_BUTTON &button : Auto_DeviceToolbarGetButtons(bar)) {
        const bool enabled = (button.state & TBSTATE_ENABLED) && !(button.state & TBSTATE_HIDDEN);
        if (button.command == IDM_PLAYER_PLAY && !(button.state & TBSTATE_HIDDEN))
            state.playForm = true;
        else if (button.command == IDM_PLAYER_PREVIOUS)
            state.previous = enabled;
        else if (button.command == IDM_PLAYER_NEXT)
            state.next = enabled;
    }
    const std::u16string text = Auto_GetText(Auto_FindDeviceChild(bar, -1, TOOLBAR_PROGRESSBAR_CLASS, nullptr));
    const size_t slash = text.find(u" / ");
    if (slash != std::u16string::npos) {
        state.elapsed = text.substr(0, slash);
        state.total = text.substr(slash + 3);
    }
    return state;
}

// The time bar's text of a time, whole seconds cut.
std::u16string BarTime(int milliseconds)
{
    const int seconds = std::max(milliseconds, 0) / 1000;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60 % 100, seconds % 60);
    return Widen(text);
}

// ---- Reading ----------------------------------------------------------------

// A dialog the command opened, and what leaves it: its title button, or
// where a dialog has none or its OK would act, its cancel key or button.
struct OpenWindow {
    HWND window;
    const char *name;
    int cancel = 0;
    bool cancelIsKey = false;
};

class CReading {
public:
    CReading(const ReadLine &line, Stored stored)
        : m_line(line),
          m_stored(std::move(stored)),
          m_waitFor(line.wait ? std::stoi(*line.wait) : kDefaultWaitSeconds),
          m_until(FormClock::now() + m_waitFor)
    {
    }
    ~CReading()
    {
        // A person's answer no window took must not hold a later one.
        Auto_ClearDeviceAnswerQueue();
    }
    CReading(const CReading &) = delete;
    CReading &operator=(const CReading &) = delete;

    int Run();

private:
    // What the read form shows the message in, as its title says.
    std::u16string ShownTitle() const
    {
        if (IsReport(m_stored)) {
            CResModule resources;
            resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
            return Form_DialogCaption(resources, IDD_REPORT_VIEW);
        }
        if (m_stored.kind != MMS_KIND_NOTIFICATION)
            return Form_UiText(IDS_READVIEW_TITLE);
        return Form_UiText(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) ? IDS_READ_TITLE_VOICEMAIL
                                                                              : IDS_READ_TITLE_MESSAGE);
    }
    bool IsShown(HWND window) const;
    // Waits for the read form to show the message; null, with the reason
    // printed, when it showed nothing or did not open.
    HWND WaitShown();
    // The window on top of the read frame's thread, the one a person sees.
    HWND Top() const { return m_frame ? Auto_GetDeviceActiveWindow(m_frame) : nullptr; }
    bool Screenshot(HWND window, const char *name);
    void PrintSlideLines(HWND view);

    // Leaves the window to this command's input, then chooses the command
    // on the soft keys of `keys` (or presses the button of that id on it)
    // and waits for the window titled so on top, printed as "dialog
    // <name>"; null, with `missing` printed, when none came.
    HWND OpenDialog(HWND keys, int command, bool button, const std::u16string &title, const char *name,
                    const std::string &missing, bool announce = true);
    // The window titled so that came on top over `before`, waited for;
    // null when none came.
    HWND WaitTopTitled(HWND before, const std::u16string &title);
    // The same after any step a person takes.
    HWND OpenDialogBy(const std::function<bool()> &step, const std::u16string &title, const char *name,
                      const std::string &missing, bool announce = true);
    // Shoots the dialog under its name and leaves it with its Done.
    bool Finish(HWND dialog, const char *name);
    // Leaves the newest window the command opened as its OpenWindow says,
    // and waits for it to go.
    bool CloseTop();
    // The newest window is left with this cancel key or button.
    void CancelWith(int cancel, bool isKey)
    {
        m_open.back().cancel = cancel;
        m_open.back().cancelIsKey = isKey;
    }
    // Whether the button shows and takes the pen; `otherwise` is printed
    // when not.
    static bool ButtonShown(HWND dialog, int id, const std::string &otherwise);
    // Leaves the open dialogs and the view, the newest first, and waits for
    // the form to close; false when any stayed.
    bool LeaveAll();

    // The dialogs' contents, each line indented by two blanks.
    static void PrintIndented(const std::u16string &text);
    void PrintTextOf(HWND dialog);
    template <size_t N>
    static void PrintFields(HWND page, const std::pair<int, int> (&fields)[N], const char *indent);
    // Whether the command key of the command shows enabled on the bar.
    static bool KeyEnabled(HWND keys, int command);

    bool Notification(HWND container);
    bool Download(HWND container, HWND page);
    bool Reject(HWND container, HWND page);

    bool Details();
    bool Addresses(HWND details);
    bool Subject(HWND details);
    bool MessageText(HWND on);
    bool TextPart();
    // Walks the focus of the text dialog with Down to the first link of a
    // kind the test takes, until the action key names what it does with
    // that kind; the kind, or LINK_TYPE_NONE when the text has none.
    int FocusLink(HWND dialog, const std::function<bool(int)> &kind);
    bool Call(HWND dialog);
    // The dial dialog open on top: its number printed, then the call placed
    // or the dialog cancelled.
    bool Dial(HWND dial, bool call);
    bool SaveContact(HWND dialog);
    bool Favourite(HWND dialog);
    // Replaces the text of an edit as a person does: its characters go one
    // by one, then the text is typed; whether the edit holds just it.
    static bool Retype(HWND edit, const std::u16string &text, const char *what);
    // After the key that ends the dialog or makes it tell why it cannot (a
    // box the device's default answers): false, with the boxes and
    // `refused` printed, when the dialog stays.
    bool Ended(HWND dialog, const std::string &refused);

    // The objects dialog or the part list over the view: its rows printed,
    // then the action on the row the line names.
    bool ListDialog();
    // Moves the selection with Down from row 0 to the row, as a person does.
    bool SelectRow(HWND list, int row);
    bool OpenRow(HWND dialog, const std::u16string &name);
    bool SaveRow(HWND dialog, int row);
    bool PropertiesRow(HWND dialog);
    // Chooses Assign, then the first contact whose name begins with the text.
    bool AssignRow(HWND dialog, int row, const std::string &contact);
    // The window that opened over `before` in answer to the step, printed as
    // "opened <title>" and left with its Done; false, with `missing` printed,
    // when none came.
    bool OpenedOver(HWND before, const std::function<bool()> &step, const std::string &missing);
    // The list menu's command on the selected row; false, with "<what> is
    // not enabled for row N" printed, when the menu does not offer it.
    bool ChooseForRow(HWND dialog, int command, const char *what, int row);

    // Prints the boxes shown since the start and gives their texts.
    std::vector<std::string> Boxes();

    // The read view's roads: its player bar stopped as it opens, each slide
    // in turn, the show played to its end, a link's Talk key.
    bool OpenView();
    bool Slides();
    bool Play();
    bool Talk();
    // Waits until the play bar stands so; false, with `otherwise` printed,
    // when it does not within the time.
    bool WaitBar(const std::function<bool(const BarState &)> &shows, FormClock::time_point until,
                 const std::string &otherwise);

    // The report view: its texts, then the delete when asked.
    bool Report(HWND view);
    // Chooses Delete; false, with why printed, when the report stays.
    bool DeleteReport(HWND view);
    // Chooses the reply or forward on the view's menu and tells which form
    // the host opened for it, or that it handed the request over.
    bool Answer(HWND view);
    // Once the form closed: the boxes, the launches, then what became of
    // the entry by its kind.
    bool Closing();

    const ReadLine &m_line;
    Stored m_stored;
    // How long the message may take to open, a sound to play out or a save
    // to end.
    const std::chrono::seconds m_waitFor;
    const FormClock::time_point m_until;
    LONGLONG m_sequence = 0;
    size_t m_seenBoxes = 0;
    int m_shots = 0;
    size_t m_seenLaunches = 0;
    // A delete of the report went to the transport.
    bool m_deleteRequested = false;
    HWND m_frame = nullptr;
    // The viewer the form showed.
    HWND m_view = nullptr;
    std::vector<OpenWindow> m_open;
    // The file of the text part the view offers, from its lines.
    std::u16string m_textPart;
};

bool CReading::IsShown(HWND window) const
{
    if (!Form_Shown(window) || Auto_GetText(window) != ShownTitle())
        return false;
    // The notification dialog once its page holds the fields; the view
    // once its soft keys are there.
    if (m_stored.kind == MMS_KIND_NOTIFICATION)
        return Auto_FindDeviceChild(window, IDC_NOTIFY_FROM, nullptr, nullptr) != nullptr;
    if (IsReport(m_stored))
        return Auto_FindDeviceChild(window, IDC_REPORT_TEXT, nullptr, nullptr) != nullptr;
    return !Auto_GetDeviceSoftKeys(window).empty();
}

std::vector<std::string> CReading::Boxes()
{
    std::fflush(stdout);
    std::vector<std::string> texts = Form_ReportBoxes(&m_seenBoxes);
    std::fflush(stdout);
    return texts;
}

HWND CReading::WaitShown()
{
    const std::string key = m_line.key;
    for (;;) {
        const std::vector<JournalLine> lines = Form_LinesOfRequest(m_sequence);
        const auto opened =
            std::find_if(lines.begin(), lines.end(), [](const JournalLine &l) { return l.kind == "display"; });
        const bool closed = std::any_of(lines.begin(), lines.end(), [](const JournalLine &l) {
            return l.kind == "closing" || l.kind == "closed";
        });
        const bool refused = !lines.empty() && (opened == lines.end() || !Form_Succeeded(*opened));
        if (closed || refused) {
            // A form that refused the message says why in its boxes.
            const std::vector<std::string> boxes = Boxes();
            for (const std::string &text : boxes)
                Fail(text);
            if (!boxes.empty())
                return nullptr;
            Fail(closed ? "nothing is shown for " + key : "no read form opened: " + Form_LastJournalLine());
            return nullptr;
        }
        m_frame = opened != lines.end() ? Auto_FindDeviceWindow(READ_FRAME_CLASS, READ_FRAME_TITLE) : nullptr;
        HWND active = Top();
        if (active && active != m_frame && IsShown(active))
            return active;
        // The view hands the input to its player, a window of its own.
        if (IsMessage(m_stored) && active && active != m_frame) {
            HWND view = Auto_FindDeviceWindow(u"Dialog", ShownTitle().c_str());
            if (view && IsShown(view))
                return view;
        }
        if (FormClock::now() >= m_until) {
            Fail("no read form opened: " + Form_LastJournalLine());
            return nullptr;
        }
        std::this_thread::sleep_for(kFormPoll);
    }
}

bool CReading::Screenshot(HWND window, const char *name)
{
    if (!m_line.screenshots)
        return true;
    return Form_Screenshot(kCommand, m_line.screenshots, window, std::to_string(++m_shots) + "-" + name + ".png");
}

void CReading::PrintSlideLines(HWND)
{
    for (const std::u16string &line : m_stored.slides) {
        std::printf("%s\n", Narrow(line).c_str());
        // The first text file of the slides is the text part the view
        // offers on its first slide.
        const size_t colon = line.find(u':');
        for (size_t at = colon == std::u16string::npos ? line.size() : colon + 1;
             m_textPart.empty() && at < line.size();) {
            size_t end = line.find(u',', at);
            if (end == std::u16string::npos)
                end = line.size();
            std::u16string file = line.substr(at, end - at);
            file.erase(0, file.find_first_not_of(u' '));
            if (Media_Kind(Media_TypeFromExtension(file.c_str(), FALSE)) == MEDIA_KIND_TEXT)
                m_textPart = file;
            at = end + 1;
        }
    }
}

void CReading::PrintIndented(const std::u16string &text)
{
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == u'\r')
            line.pop_back();
        if (end < text.size() || !line.empty())
            std::printf("  %s\n", Narrow(line).c_str());
        start = end + 1;
    }
}

HWND CReading::OpenDialog(HWND keys, int command, bool button, const std::u16string &title, const char *name,
                          const std::string &missing, bool announce)
{
    return OpenDialogBy(
        [&] {
            return button ? Auto_DeviceClick(Auto_FindDeviceChild(keys, command, nullptr, nullptr)) != FALSE
                          : Auto_DeviceChooseSoftKeyCommand(keys, command) != FALSE;
        },
        title, name, missing, announce);
}

HWND CReading::WaitTopTitled(HWND before, const std::u16string &title)
{
    HWND opened = nullptr;
    Form_WaitUntil(
        [&] {
            HWND top = Top();
            if (top && top != before && Form_Shown(top) && Auto_GetText(top) == title)
                opened = top;
            return opened != nullptr;
        },
        FormClock::now() + kFormSettle);
    return opened;
}

HWND CReading::OpenDialogBy(const std::function<bool()> &step, const std::u16string &title, const char *name,
                            const std::string &missing, bool announce)
{
    HWND before = Top();
    Auto_QueueDeviceAnswer(title.c_str(), AUTO_PERSON_ANSWERS);
    const bool chosen = step();
    HWND opened = chosen ? WaitTopTitled(before, title) : nullptr;
    if (!opened) {
        Auto_ClearDeviceAnswerQueue();
        Fail(missing);
        return nullptr;
    }
    m_open.push_back(OpenWindow{opened, name});
    if (announce)
        std::printf("dialog %s\n", name);
    return opened;
}

bool CReading::Finish(HWND dialog, const char *name)
{
    return Screenshot(dialog, name) && CloseTop();
}

bool CReading::ButtonShown(HWND dialog, int id, const std::string &otherwise)
{
    HWND button = Auto_FindDeviceChild(dialog, id, nullptr, nullptr);
    const AUTO_WINDOW_STATE state = Auto_GetDeviceState(button);
    if (button && state.visible && state.enabled)
        return true;
    Fail(otherwise);
    return false;
}

bool CReading::CloseTop()
{
    const OpenWindow open = m_open.back();
    m_open.pop_back();
    if (!Auto_GetDeviceState(open.window).exists)
        return true;
    bool pressed = false;
    // The viewer is left with the Done of the window that has the input,
    // the player's while it has the focus.
    if (m_open.empty() && !open.cancel) {
        if (!Auto_DevicePressTitleButton(Top()) && !Auto_DevicePressTitleButton(open.window) &&
            !Auto_DeviceClick(Auto_FindDeviceChild(open.window, IDOK, u"Button", nullptr))) {
            Fail(std::string("the ") + open.name + " has no Done");
            return false;
        }
        if (Form_WaitUntil([&] { return !Auto_GetDeviceState(open.window).exists; }, FormClock::now() + kFormSettle))
            return true;
        Fail("the view is still open");
        return false;
    }
    if (open.cancel)
        pressed = open.cancelIsKey
                      ? Auto_DeviceChooseSoftKeyCommand(open.window, open.cancel)
                      : Auto_DeviceClick(Auto_FindDeviceChild(open.window, open.cancel, nullptr, nullptr));
    else
        // The view's Done is its player's while the player is active.
        pressed = Auto_DevicePressTitleButton(open.window) ||
                  Auto_DeviceClick(Auto_FindDeviceChild(open.window, IDOK, u"Button", nullptr)) ||
                  (m_open.empty() && Top() && Auto_DevicePressTitleButton(Top()));
    if (!pressed) {
        Fail(std::string("the ") + open.name + " has no Done");
        return false;
    }
    return Form_WaitClosed(kCommand, open.window, open.name);
}

bool CReading::LeaveAll()
{
    bool left = true;
    while (!m_open.empty())
        left = CloseTop() && left;
    if (!left)
        return false;
    const bool closed = Form_WaitUntil(
        [this] {
            const std::vector<JournalLine> lines = Form_LinesOfRequest(m_sequence);
            return std::any_of(lines.begin(), lines.end(), [](const JournalLine &l) { return l.kind == "closed"; });
        },
        FormClock::now() + kFormSettle);
    if (!closed)
        Fail("the read form stayed open: " + Form_LastJournalLine());
    return closed;
}

// ---- The options ------------------------------------------------------------

template <size_t N>
void CReading::PrintFields(HWND page, const std::pair<int, int> (&fields)[N], const char *indent)
{
    for (const auto &[labelId, valueId] : fields) {
        HWND label = Auto_FindDeviceChild(page, labelId, nullptr, nullptr);
        HWND value = Auto_FindDeviceChild(page, valueId, nullptr, nullptr);
        if (!label || !value || !Form_Shown(label) || !Form_Shown(value))
            continue;
        std::u16string name = Auto_GetText(label);
        while (!name.empty() && (name.back() == u':' || name.back() == u' '))
            name.pop_back();
        std::printf("%s%s: %s\n", indent, Narrow(name).c_str(), Narrow(Auto_GetText(value)).c_str());
    }
}

void CReading::PrintTextOf(HWND dialog)
{
    if (Auto_FindDeviceChild(dialog, -1, DISPLAYCLASS, nullptr)) {
        std::printf("  html %s\n", Narrow(m_textPart).c_str());
        return;
    }
    HWND view = Auto_FindDeviceChild(dialog, -1, HYPERTEXT_CLASS, nullptr);
    PrintIndented(view ? Auto_GetText(view) : std::u16string());
}

bool CReading::Details()
{
    HWND details = OpenDialog(m_view, IDM_READVIEW_DETAILS, false, Form_UiText(IDS_DETAILS_TITLE), "details",
                              "the view offered no details");
    if (!details)
        return false;
    // The fields lie on the dialog's page, which the search reaches.
    PrintFields(details, kDetailsFields, "  ");
    if (!Screenshot(details, "details"))
        return false;
    if (m_line.addresses && !Addresses(details))
        return false;
    if (m_line.subject && !Subject(details))
        return false;
    if (m_line.messageText && !MessageText(details))
        return false;
    return CloseTop();
}

bool CReading::Addresses(HWND details)
{
    if (!ButtonShown(details, IDC_DETAILS_ADDRESSES, "the message has one recipient"))
        return false;
    HWND list = OpenDialog(details, IDC_DETAILS_ADDRESSES, true, Form_UiText(IDS_ADDRESS_LIST_TITLE), "addresses",
                           "no address list opened");
    if (!list)
        return false;
    HWND rows = Auto_FindDeviceChild(list, IDC_ADDRESS_LIST, nullptr, nullptr);
    // The rows read as drawn, once drawn.
    std::vector<AUTO_LIST_ITEM> items;
    Form_WaitUntil(
        [&] {
            items = Auto_DeviceListGetItems(rows);
            return !items.empty() && std::all_of(items.begin(), items.end(),
                                                 [](const AUTO_LIST_ITEM &i) { return i.texts.size() == 2; });
        },
        FormClock::now() + kFormSettle);
    for (const AUTO_LIST_ITEM &item : items) {
        std::string line;
        for (const std::u16string &text : item.texts) {
            // Piece by piece: gcc 12's -O3 reads a joined temporary as an
            // overflow.
            if (!line.empty())
                line += '\t';
            line += Narrow(text);
        }
        std::printf("  %s\n", line.c_str());
    }
    return Finish(list, "addresses");
}

bool CReading::Subject(HWND details)
{
    if (!ButtonShown(details, IDC_DETAILS_SUBJECT_VIEW, "the subject is empty"))
        return false;
    HWND viewer = OpenDialog(details, IDC_DETAILS_SUBJECT_VIEW, true, Form_UiText(IDS_TEXTVIEW_TITLE), "subject",
                             "no subject viewer opened");
    if (!viewer)
        return false;
    PrintTextOf(viewer);
    return Finish(viewer, "subject");
}

bool CReading::MessageText(HWND on)
{
    HWND dialog = OpenDialog(on, IDM_READVIEW_MESSAGE_TEXT, false, Form_UiText(IDS_MSGTEXT_TITLE), "text",
                             "no message text opened");
    if (!dialog)
        return false;
    PrintTextOf(dialog);
    if (!Screenshot(dialog, "text"))
        return false;
    if (m_line.call && !m_line.talk && !Call(dialog))
        return false;
    if (m_line.saveContact && !SaveContact(dialog))
        return false;
    if (m_line.favourite && !Favourite(dialog))
        return false;
    return CloseTop();
}

bool CReading::TextPart()
{
    HWND viewer = OpenDialog(m_view, IDM_READVIEW_TEXT_PART, false, Form_UiText(IDS_TEXTVIEW_TITLE), "text-part",
                             "the message has no text part");
    if (!viewer)
        return false;
    PrintTextOf(viewer);
    return Finish(viewer, "text-part");
}

int CReading::FocusLink(HWND dialog, const std::function<bool(int)> &kind)
{
    HWND view = Auto_FindDeviceChild(dialog, -1, HYPERTEXT_CLASS, nullptr);
    const CHyperLinkList links(CString(view ? Auto_GetText(view).c_str() : u""));
    // The focus starts on the first link; Down walks them in text order.
    int steps = 0;
    const LIST_NODE *node = links.GetHead();
    for (; node && !kind(static_cast<const CHyperLink *>(node->data)->type); node = node->pNext)
        ++steps;
    if (!node)
        return LINK_TYPE_NONE;
    const int type = static_cast<const CHyperLink *>(node->data)->type;
    for (int i = 0; i < steps; ++i)
        if (!Auto_DeviceKeyPress(dialog, VK_DOWN))
            return LINK_TYPE_NONE;
    const std::u16string wanted = Form_UiText(type == LINK_TYPE_PHONE   ? IDS_MSGTEXT_CALL
                                              : type == LINK_TYPE_EMAIL ? IDS_MSGTEXT_EMAIL
                                                                        : IDS_MSGTEXT_OPEN);
    const bool focused = Form_WaitUntil(
        [&] {
            const std::vector<AUTO_SOFTKEY> keys = Auto_GetDeviceSoftKeys(dialog);
            return !keys.empty() && keys[0].text == wanted;
        },
        FormClock::now() + kFormSettle);
    return focused ? type : LINK_TYPE_NONE;
}

bool CReading::Retype(HWND edit, const std::u16string &text, const char *what)
{
    const size_t old = Auto_GetText(edit).size();
    bool typed = Auto_DeviceClick(edit) && Auto_DeviceKeyPress(edit, VK_END);
    for (size_t i = 0; typed && i < old; ++i)
        typed = Auto_DeviceKeyPress(edit, VK_BACK);
    if (typed && text.empty())
        return Form_WaitUntil([&] { return Auto_GetText(edit).empty(); }, FormClock::now() + kFormSettle);
    return typed && Form_TypeInto(kCommand, edit, text, what) && Auto_GetText(edit) == text;
}

bool CReading::Ended(HWND dialog, const std::string &refused)
{
    if (Form_WaitUntil([&] { return !Auto_GetDeviceState(dialog).exists; }, FormClock::now() + kFormSettle)) {
        if (!m_open.empty() && m_open.back().window == dialog)
            m_open.pop_back();
        return true;
    }
    for (const std::string &text : Boxes())
        Fail(text);
    Fail(refused);
    return false;
}

bool CReading::KeyEnabled(HWND keys, int command)
{
    for (const AUTO_SOFTKEY &key : Auto_GetDeviceSoftKeys(keys))
        if (!key.popup && key.command == command)
            return key.enabled;
    return false;
}

bool CReading::Notification(HWND container)
{
    HWND page = Auto_FindDeviceChild(container, -1, u"Dialog", nullptr);
    PrintFields(page, kNotificationFields, "");
    for (const auto &[id, name] : {std::pair{IDC_NOTIFY_ROAMING, "roaming note"}, {IDC_NOTIFY_HINT, "download hint"}})
        std::printf("%s: %s\n", name,
                    Auto_GetDeviceState(Auto_FindDeviceChild(page, id, nullptr, nullptr)).visible ? "shown" : "hidden");
    std::printf("Download: %s\n", KeyEnabled(page, IDM_NOTIFY_DOWNLOAD) ? "enabled" : "disabled");
    if (!Screenshot(container, "notification"))
        return false;
    if (m_line.download)
        return Download(container, page);
    if (m_line.reject)
        return Reject(container, page);
    return !m_line.messageText || MessageText(page);
}

bool CReading::Download(HWND container, HWND page)
{
    if (!KeyEnabled(page, IDM_NOTIFY_DOWNLOAD)) {
        Fail("Download is not enabled");
        return false;
    }
    // The answers a person leaving this way gives the questions on the road.
    CResModule resources;
    resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    const std::u16string expired = Form_QuestionMatch(resources, IDS_CHOICE_EXPIRED);
    const std::u16string tooLarge = Form_QuestionMatch(resources, IDS_CHOICE_TOO_LARGE);
    const std::u16string networks[] = {Form_QuestionMatch(resources, IDS_OTHER_NETWORK_ON_CDMA),
                                       Form_QuestionMatch(resources, IDS_OTHER_NETWORK_ON_GSM)};
    const bool decline = m_line.decline;
    Auto_QueueDeviceAnswer(Form_QuestionMatch(resources, IDS_RETRIEVE_RADIO_OFF).c_str(), IDOK);
    for (const std::u16string &choice : {expired, tooLarge})
        Auto_QueueDeviceAnswer(choice.c_str(), decline ? IDC_CHOICE_DELETE : IDC_CHOICE_RETRIEVE);
    for (const std::u16string &network : networks)
        Auto_QueueDeviceAnswer(network.c_str(), decline ? IDNO : IDYES);
    const size_t first = Auto_ReadDeviceModalJournal().size();
    if (!Auto_DeviceChooseSoftKeyCommand(page, IDM_NOTIFY_DOWNLOAD)) {
        Fail("Download is not enabled");
        return false;
    }
    if (!Ended(container, "the notification stayed open"))
        return false;
    // What the answers made of the download.
    std::string outcome = "download requested";
    const std::vector<AUTO_MODAL_EVENT> events = Auto_ReadDeviceModalJournal();
    for (size_t i = first; i < events.size(); ++i) {
        const AUTO_MODAL_EVENT &e = events[i];
        auto says = [&e](const std::u16string &match) {
            return !match.empty() && e.text.find(match) != std::u16string::npos;
        };
        if (says(expired) && e.answer == IDC_CHOICE_DELETE)
            outcome = Config_GetDword(SETTING_DWORD_SEND_EXPIRED_PDU) ? "expire requested" : "delete requested";
        else if (says(tooLarge) && e.answer == IDC_CHOICE_DELETE)
            outcome = "delete requested";
        else if ((says(networks[0]) || says(networks[1])) && e.answer == IDNO)
            outcome = "download declined";
    }
    Boxes();
    std::printf("%s %s\n", outcome.c_str(), m_line.key.c_str());
    return true;
}

bool CReading::Reject(HWND container, HWND page)
{
    CResModule resources;
    resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    Auto_QueueDeviceAnswer(Form_QuestionMatch(resources, IDS_ASK_REJECT).c_str(), IDYES);
    if (!Auto_DeviceChooseSoftKeyCommand(page, IDM_NOTIFY_REJECT)) {
        Fail("Reject is not enabled");
        return false;
    }
    if (!Ended(container, "the notification stayed open"))
        return false;
    Boxes();
    std::printf("reject requested %s\n", m_line.key.c_str());
    return true;
}

bool CReading::Call(HWND dialog)
{
    if (FocusLink(dialog, [](int type) { return type == LINK_TYPE_PHONE; }) == LINK_TYPE_NONE) {
        Fail("no phone number in the text");
        return false;
    }
    HWND dial =
        OpenDialog(dialog, IDM_MSGTEXT_ACTION, false, Form_UiText(IDS_DIAL_CAPTION), "dial", "no dial dialog opened");
    return dial && Dial(dial, true);
}

bool CReading::Dial(HWND dial, bool call)
{
    HWND edit = Auto_FindDeviceChild(dial, IDC_DIAL_NUMBER, nullptr, nullptr);
    if (!edit)
        return false;
    CancelWith(IDM_DIAL_CANCEL, true);
    std::printf("  dial %s\n", Narrow(Auto_GetText(edit)).c_str());
    if (!Screenshot(dial, "dial"))
        return false;
    if (!call)
        return CloseTop();
    if (m_line.number && !Retype(edit, Widen(*m_line.number), "dial dialog"))
        return false;
    if (!Auto_DeviceChooseSoftKeyCommand(dial, IDM_DIAL_CALL) || !Ended(dial, "the call was not placed"))
        return false;
    Boxes();
    // The phone logs the call it placed, newest first.
    HANDLE log = nullptr;
    CALLLOGENTRY entry{};
    entry.cbSize = sizeof(entry);
    const bool logged = SUCCEEDED(PhoneOpenCallLog(&log)) && PhoneGetCallLogEntry(log, &entry) == S_OK;
    if (log)
        PhoneCloseCallLog(log);
    if (!logged) {
        Fail("the call log holds no call");
        return false;
    }
    std::printf("called %s\n", Narrow(entry.pszNumber ? entry.pszNumber : u"").c_str());
    for (LPWSTR text : {entry.pszNumber, entry.pszName, entry.pszNameType, entry.pszNote})
        LocalFree(text);
    return true;
}

bool CReading::SaveContact(HWND dialog)
{
    const int type =
        FocusLink(dialog, [](int kind) { return kind == LINK_TYPE_PHONE || kind == LINK_TYPE_EMAIL; });
    if (type == LINK_TYPE_NONE) {
        Fail("no phone number or e-mail address in the text");
        return false;
    }
    HWND save = OpenDialog(dialog, IDM_LINK_NEW_CONTACT, false, u"Save Contact", "contact",
                           "no save-contact dialog opened");
    HWND name = save ? Auto_FindDeviceChild(save, IDC_SAVE_CONTACT_NAME, nullptr, nullptr) : nullptr;
    if (save)
        CancelWith(IDM_BLACKLIST_CANCEL, true);
    if (!name || !Retype(name, Widen(*m_line.saveContact), "save-contact dialog") || !Screenshot(save, "contact"))
        return false;
    std::string error;
    PimSession pim;
    if (!pim.Open(&error)) {
        Fail(error);
        return false;
    }
    const std::vector<LONG> before = Pim_ContactOids(pim.App());
    if (!Auto_DeviceChooseSoftKeyCommand(save, IDM_BLACKLIST_DONE) || !Ended(save, "the contact was not saved"))
        return false;
    Boxes();
    // The contact the dialog made: the one that was not there before.
    for (LONG oid : Pim_ContactOids(pim.App())) {
        if (std::find(before.begin(), before.end(), oid) != before.end())
            continue;
        ComRef<IDispatch> item;
        ComRef<IContact> contact;
        if (FAILED(pim.App()->GetItemFromOid(oid, item.Out())) || !item ||
            FAILED(item->QueryInterface(IID_IContact, contact.OutVoid())) || !contact)
            continue;
        Bstr fileAs, address;
        contact->get_FileAs(fileAs.Out());
        if (type == LINK_TYPE_EMAIL)
            contact->get_Email1Address(address.Out());
        else
            contact->get_MobileTelephoneNumber(address.Out());
        std::printf("contact %ld\t%s\t%s\n", long(oid), Narrow(fileAs.Text()).c_str(),
                    Narrow(address.Text()).c_str());
        return true;
    }
    Fail("the contact was not saved");
    return false;
}

bool CReading::Favourite(HWND dialog)
{
    if (FocusLink(dialog, [](int type) { return Link_IsWebType(type) != FALSE; }) == LINK_TYPE_NONE) {
        Fail("no web link in the text");
        return false;
    }
    // The add dialog has no title of its own: the next window is it.
    HWND add = OpenDialog(dialog, IDM_LINK_FAVOURITES, false, u"", "favourite", "no favourite dialog opened");
    HWND name = add ? Auto_FindDeviceChild(add, IDC_ADDFAV_NAME, nullptr, nullptr) : nullptr;
    if (!name)
        return false;
    CancelWith(IDC_ADDFAV_CANCEL, false);
    const std::u16string wanted = Widen(*m_line.favourite);
    if (!Retype(name, wanted, "favourite dialog") || !Screenshot(add, "favourite") ||
        !Auto_DeviceClick(Auto_FindDeviceChild(add, IDC_ADDFAV_ADD, nullptr, nullptr)) ||
        !Ended(add, "the favourite was not saved"))
        return false;
    Boxes();
    // As `tessaly favourites` lists the new entry.
    std::unique_ptr<CFavorites> store = Tool_LoadFavorites();
    if (store)
        for (const auto &entry : store->m_entries)
            if (std::u16string_view(entry->name) == wanted) {
                std::printf("favourite %s\t%s\n", Narrow(static_cast<LPCWSTR>(entry->name)).c_str(),
                            Narrow(static_cast<LPCWSTR>(entry->url)).c_str());
                return true;
            }
    Fail("the favourite was not saved");
    return false;
}

// ---- The objects and the part list --------------------------------------------

// The contact chooser's title: the objects dialog gives it none of its own.
constexpr char16_t kChooserTitle[] = u"Select a Contact";

// The files of the device's media folders by device path, with their size
// and last write, to tell which one a save made or changed.
using MediaListing = std::map<std::u16string, std::pair<ULONGLONG, ULONGLONG>>;

MediaListing ListMediaFiles()
{
    MediaListing files;
    for (int kind : {MEDIA_KIND_PICTURE, MEDIA_KIND_SOUND, MEDIA_KIND_VIDEO, MEDIA_KIND_OTHER}) {
        CString folder;
        if (!Config_GetMediaFolder(&folder, kind) || folder.IsEmpty())
            continue;
        std::u16string base(static_cast<LPCWSTR>(folder));
        if (base.back() != u'\\')
            base += u'\\';
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW((base + u"*").c_str(), &data);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            files[base + data.cFileName] = {
                ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow,
                ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32 | data.ftLastWriteTime.dwLowDateTime};
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    return files;
}

// Whether a message box ended on the device after the journal's first
// events, other than one whose text holds `besides`.
bool BoxEndedSince(size_t first, const std::u16string &besides)
{
    const std::vector<AUTO_MODAL_EVENT> events = Auto_ReadDeviceModalJournal();
    for (size_t i = first; i < events.size(); ++i)
        if (events[i].kind == AUTO_MODAL_MESSAGEBOX &&
            (besides.empty() || events[i].text.find(besides) == std::u16string::npos))
            return true;
    return false;
}

bool CReading::ListDialog()
{
    const bool objects = m_line.objects;
    const char *name = objects ? "objects" : "parts";
    HWND view = m_view;
    // The objects dialog names the program; the part list takes the view's
    // title.
    const std::u16string title = objects ? Form_UiText(IDS_APP_NAME) : Auto_GetText(view);
    HWND dialog = OpenDialog(view, objects ? IDM_READVIEW_OBJECTS : IDM_READVIEW_PART_LIST, false, title, name,
                             objects ? "the view offered no objects" : "the message has no attachment", false);
    if (!dialog)
        return false;
    // The objects' and the part list's list have one id.
    static_assert(IDC_OBJECTS_LIST == IDC_PART_LIST);
    HWND list = Auto_FindDeviceChild(dialog, IDC_OBJECTS_LIST, nullptr, nullptr);
    // The rows read as drawn, once drawn.
    std::vector<AUTO_LIST_ITEM> items;
    Form_WaitUntil(
        [&] {
            items = Auto_DeviceListGetItems(list);
            return std::all_of(items.begin(), items.end(), [](const AUTO_LIST_ITEM &i) { return i.texts.size() > 1; });
        },
        FormClock::now() + kFormSettle);
    std::printf("%s %zu\n", name, items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const std::vector<std::u16string> &texts = items[i].texts;
        std::printf("%zu\t%s\t%s\n", i, texts.empty() ? "" : Narrow(texts.front()).c_str(),
                    texts.size() < 2 ? "" : Narrow(texts.back()).c_str());
    }
    if (!Screenshot(dialog, name))
        return false;
    const int row = m_line.Row();
    if (row >= 0) {
        if (row >= int(items.size())) {
            Fail("no row " + std::to_string(row));
            return false;
        }
        if (!SelectRow(list, row))
            return false;
        bool done = true;
        if (m_line.open)
            done = OpenRow(dialog, items[size_t(row)].texts.empty() ? u"" : items[size_t(row)].texts.front());
        else if (m_line.save)
            done = SaveRow(dialog, row);
        else if (m_line.properties)
            done = OpenedOver(
                dialog, [&] { return ChooseForRow(dialog, IDM_OBJECTS_PROPERTIES, "Properties", row); },
                "no properties opened");
        else if (!m_line.assign.empty())
            done = AssignRow(dialog, row, m_line.assign[0][1]);
        else if (m_line.quickText) {
            const size_t first = Auto_ReadDeviceModalJournal().size();
            done = ChooseForRow(dialog, IDM_OBJECTS_QUICK_TEXT, "Quick text", row);
            // A text the quick texts took, or had, is told in a box.
            if (done)
                Form_WaitUntil([&] { return BoxEndedSince(first, u""); }, FormClock::now() + kFormSettle);
        }
        if (!done)
            return false;
    }
    Boxes();
    return CloseTop();
}

bool CReading::SelectRow(HWND list, int row)
{
    auto selected = [list] {
        for (const AUTO_LIST_ITEM &item : Auto_DeviceListGetItems(list))
            if (item.state & LVIS_SELECTED)
                return item.index;
        return -1;
    };
    auto moveTo = [&](int wanted, UINT key, int presses) {
        for (int i = 0; i < presses; ++i)
            if (!Auto_DeviceKeyPress(list, key))
                return false;
        return Form_WaitUntil([&] { return selected() == wanted; }, FormClock::now() + kFormSettle);
    };
    // Row 0 first: the first Down takes it when nothing is selected yet.
    const int start = selected();
    const bool atFirst = start < 0 ? moveTo(0, VK_DOWN, 1) : moveTo(0, VK_UP, start);
    if (atFirst && moveTo(row, VK_DOWN, row))
        return true;
    Fail("row " + std::to_string(row) + " could not be selected");
    return false;
}

bool CReading::ChooseForRow(HWND dialog, int command, const char *what, int row)
{
    if (Auto_DeviceChooseSoftKeyCommand(dialog, command))
        return true;
    Fail(std::string(what) + " is not enabled for row " + std::to_string(row));
    return false;
}

bool CReading::OpenedOver(HWND before, const std::function<bool()> &step, const std::string &missing)
{
    // The window has a title of its own that is not known here: the next
    // window of the device waits for this command.
    Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS);
    HWND opened = nullptr;
    const bool stepped = step();
    if (stepped)
        Form_WaitUntil(
            [&] {
                HWND top = Top();
                if (top && top != before && Form_Shown(top))
                    opened = top;
                return opened != nullptr;
            },
            FormClock::now() + kFormSettle);
    if (!opened) {
        Auto_ClearDeviceAnswerQueue();
        Boxes();
        if (stepped)
            Fail(missing);
        return false;
    }
    m_open.push_back(OpenWindow{opened, "window"});
    std::printf("opened %s\n", Narrow(Auto_GetText(opened)).c_str());
    return Finish(opened, m_line.properties ? "properties" : "viewer");
}

bool CReading::OpenRow(HWND dialog, const std::u16string &name)
{
    HWND list = Auto_FindDeviceChild(dialog, IDC_OBJECTS_LIST, nullptr, nullptr);
    const int kind = Media_Kind(Media_TypeFromExtension(name.c_str(), FALSE));
    const std::string row = "row " + *m_line.open;
    auto enter = [list] { return Auto_DeviceKeyPress(list, VK_RETURN) != FALSE; };
    if (kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO || kind == MEDIA_KIND_TEXT)
        return OpenedOver(dialog, enter, row + " opened nothing");

    if (kind == MEDIA_KIND_SOUND) {
        // Played in place: the player bar's play button turns into pause,
        // and back at the clip's end.
        auto shows = [dialog](int command) {
            HWND bar = Auto_FindDeviceChild(dialog, IDC_PLAYER_TOOLBAR, nullptr, nullptr);
            for (const AUTO_TOOLBAR_BUTTON &button : bar ? Auto_DeviceToolbarGetButtons(bar)
                                                         : std::vector<AUTO_TOOLBAR_BUTTON>{})
                if (button.command == command && !(button.state & TBSTATE_HIDDEN))
                    return true;
            return false;
        };
        if (!enter() || !Form_WaitUntil([&] { return shows(IDM_PLAYER_PAUSE); }, FormClock::now() + kFormSettle)) {
            Boxes();
            Fail(row + " did not play");
            return false;
        }
        std::printf("playing %s\n", Narrow(name).c_str());
        if (!Form_WaitUntil([&] { return shows(IDM_PLAYER_PLAY); }, FormClock::now() + m_waitFor)) {
            Fail(row + " did not end");
            return false;
        }
        std::printf("played %s\n", Narrow(name).c_str());
        return true;
    }

    // Any other kind goes to the shell as a copy, or is refused with a box.
    const size_t launches = Test_ReadLaunchJournal().size();
    const size_t boxes = Auto_ReadDeviceModalJournal().size();
    bool handled = false;
    if (enter())
        handled = Form_WaitUntil(
            [&] { return Test_ReadLaunchJournal().size() > launches || BoxEndedSince(boxes, u""); },
            FormClock::now() + kFormSettle);
    const std::vector<TEST_LAUNCH> journal = Test_ReadLaunchJournal();
    for (size_t i = launches; i < journal.size(); ++i)
        if (journal[i].outcome == "shell")
            std::printf("shell %s\n", journal[i].program.c_str());
    if (!handled) {
        Fail(row + " opened nothing");
        return false;
    }
    return true;
}

bool CReading::SaveRow(HWND dialog, int row)
{
    CResModule resources;
    resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
    const std::u16string rename = Form_QuestionMatch(resources, IDS_OBJECT_RENAME);
    const std::u16string exists = Form_DialogTextMatch(resources, IDD_FILE_EXISTS, IDC_FILE_EXISTS_TEXT);
    Auto_QueueDeviceAnswer(rename.c_str(), IDOK);
    Auto_QueueDeviceAnswer(exists.c_str(), m_line.overwrite ? IDC_FILE_EXISTS_REPLACE : IDC_FILE_EXISTS_KEEP);
    const MediaListing before = ListMediaFiles();
    const size_t first = Auto_ReadDeviceModalJournal().size();
    const bool chosen = ChooseForRow(dialog, m_line.objects ? IDM_OBJECTS_SAVE : IDM_PART_LIST_SAVE, "Save", row);
    // A save ends with a box either way: where the file went, or why not.
    if (chosen)
        Form_WaitUntil([&] { return BoxEndedSince(first, rename); }, FormClock::now() + m_waitFor);
    // An answer no question took must not hold a later window.
    Auto_ClearDeviceAnswerQueue();
    if (!chosen)
        return false;
    Boxes();
    bool saved = false;
    for (const auto &[path, file] : ListMediaFiles()) {
        const auto was = before.find(path);
        if (was != before.end() && was->second == file)
            continue;
        std::printf("saved %s %llu\n", Narrow(path).c_str(), static_cast<unsigned long long>(file.first));
        saved = true;
    }
    if (!saved)
        Fail("row " + std::to_string(row) + " was not saved");
    return saved;
}

bool CReading::AssignRow(HWND dialog, int row, const std::string &contact)
{
    // The chooser waits for this command.
    Auto_QueueDeviceAnswer(kChooserTitle, AUTO_PERSON_ANSWERS);
    if (!ChooseForRow(dialog, IDM_OBJECTS_ASSIGN, "Assign", row)) {
        Auto_ClearDeviceAnswerQueue();
        return false;
    }
    HWND chooser = nullptr;
    Form_WaitUntil(
        [&] {
            chooser = Auto_FindDeviceWindow(CHOOSECONTACT_CLASS, nullptr);
            return chooser && Form_Shown(chooser);
        },
        FormClock::now() + kFormSettle);
    if (!chooser) {
        Auto_ClearDeviceAnswerQueue();
        Boxes();
        Fail("no contact chooser opened");
        return false;
    }
    m_open.push_back(OpenWindow{chooser, "contact chooser", IDCANCEL, true});
    if (!Screenshot(chooser, "chooser"))
        return false;
    HWND list = Auto_FindDeviceChild(chooser, -1, WC_LISTVIEWW, nullptr);
    const std::u16string wanted = Widen(contact);
    int contactRow = -1;
    for (const AUTO_LIST_ITEM &item : Auto_DeviceListGetItems(list))
        if (!item.texts.empty() && item.texts.front().compare(0, wanted.size(), wanted) == 0) {
            contactRow = item.index;
            break;
        }
    if (contactRow < 0) {
        Fail("no contact " + contact + " in the chooser");
        return false;
    }
    const size_t first = Auto_ReadDeviceModalJournal().size();
    if (!SelectRow(list, contactRow) || !Auto_DeviceChooseSoftKeyCommand(chooser, IDOK) ||
        !Ended(chooser, "the contact was not chosen"))
        return false;
    // The assignment tells how it went.
    Form_WaitUntil([&] { return BoxEndedSince(first, u""); }, FormClock::now() + kFormSettle);
    return true;
}

bool CReading::WaitBar(const std::function<bool(const BarState &)> &shows, FormClock::time_point until,
                       const std::string &otherwise)
{
    HWND bar = PlayBar(m_view);
    if (bar && Form_WaitUntil([&] { return shows(ReadBar(bar)); }, until))
        return true;
    Boxes();
    Fail(otherwise);
    return false;
}

bool CReading::OpenView()
{
    std::printf("slides %zu\n", m_stored.slides.size());
    HWND bar = PlayBar(m_view);
    std::printf("play bar: %s\n", bar ? "shown" : "hidden");
    if (!bar)
        return true;
    // Stopped at once, what follows does not hang on the messaging
    // program's clock.
    if (!Auto_DeviceToolbarTap(bar, IDM_PLAYER_STOP)) {
        Fail("the view has no Stop");
        return false;
    }
    return WaitBar([](const BarState &s) { return s.playForm && s.elapsed == BarTime(0); },
                   FormClock::now() + kFormSettle, "the show did not stop");
}

bool CReading::Slides()
{
    const int count = int(m_stored.slides.size());
    HWND bar = PlayBar(m_view);
    if (!bar) {
        std::printf("slide 1 of 1\n");
        return Screenshot(m_view, "slide-1");
    }
    for (int i = 0; i < count; ++i) {
        const std::u16string begin = BarTime(m_stored.slideBegins[i]);
        const bool shown = WaitBar(
            [&](const BarState &s) { return s.previous == (i > 0) && s.next == (i < count - 1) && s.elapsed == begin; },
            FormClock::now() + kFormSettle, "the view did not show slide " + std::to_string(i + 1));
        if (!shown)
            return false;
        // The bar moves with the slide; an HTML text's page is shown as
        // the player lays it out, and the shot waits for it.
        if (m_stored.htmlTexts[i] &&
            !Form_WaitUntil(
                [&] {
                    for (HWND window : {Top(), m_view}) {
                        HWND page = window ? Auto_FindDeviceChild(window, -1, HTMLVIEW_PAGECLASS, nullptr) : nullptr;
                        if (page && Auto_GetDeviceState(page).visible)
                            return true;
                    }
                    return false;
                },
                FormClock::now() + kFormSettle)) {
            Fail("the view did not show the page of slide " + std::to_string(i + 1));
            return false;
        }
        std::printf("slide %d of %d\n", i + 1, count);
        if (!Screenshot(m_view, ("slide-" + std::to_string(i + 1)).c_str()))
            return false;
        if (i + 1 < count && !Auto_DeviceToolbarTap(bar, IDM_PLAYER_NEXT)) {
            Fail("Next is not offered");
            return false;
        }
    }
    return true;
}

bool CReading::Play()
{
    HWND bar = PlayBar(m_view);
    if (!bar) {
        Fail("the view has no play bar");
        return false;
    }
    // The details the end of the show opens wait for this command.
    const bool details = Config_GetDword(SETTING_DWORD_NEED_DISPLAY_MSG_INFO) != 0;
    const std::u16string detailsTitle = Form_UiText(IDS_DETAILS_TITLE);
    if (details)
        Auto_QueueDeviceAnswer(detailsTitle.c_str(), AUTO_PERSON_ANSWERS);
    if (!Auto_DeviceToolbarTap(bar, IDM_PLAYER_PLAY)) {
        Auto_ClearDeviceAnswerQueue();
        Fail("Play is not offered");
        return false;
    }
    BarState end;
    const bool ended = WaitBar(
        [&](const BarState &s) {
            end = s;
            return s.playForm && !s.total.empty() && s.elapsed == s.total;
        },
        m_until, "the show did not end");
    if (!ended)
        return false;
    std::printf("played %s\n", Narrow(end.total).c_str());
    if (!Screenshot(m_view, "played"))
        return false;
    if (!details)
        return true;
    HWND opened = WaitTopTitled(m_view, detailsTitle);
    if (!opened) {
        Auto_ClearDeviceAnswerQueue();
        Fail("the end of the show opened no details");
        return false;
    }
    m_open.push_back(OpenWindow{opened, "details"});
    std::printf("dialog details\n");
    PrintFields(opened, kDetailsFields, "  ");
    return Finish(opened, "details");
}

bool CReading::Talk()
{
    // The slide's text opens with its first link focused; Down walks on to
    // the next, in the player that has the input.
    const int steps = std::stoi(*m_line.link) - 1;
    for (int i = 0; i < steps; ++i)
        if (!Auto_DeviceKeyPress(Top(), VK_DOWN)) {
            Fail("the view took no key");
            return false;
        }
    const size_t launches = Test_ReadLaunchJournal().size();
    const std::u16string dialTitle = Form_UiText(IDS_DIAL_CAPTION);
    HWND before = Top();
    Auto_QueueDeviceAnswer(dialTitle.c_str(), AUTO_PERSON_ANSWERS);
    if (!Auto_DeviceKeyPress(before, VK_TTALK)) {
        Auto_ClearDeviceAnswerQueue();
        Fail("the view took no key");
        return false;
    }
    // A phone number opens the dial dialog; anything else starts the phone.
    HWND dial = nullptr;
    const bool answered = Form_WaitUntil(
        [&] {
            HWND top = Top();
            if (top && top != before && Form_Shown(top) && Auto_GetText(top) == dialTitle)
                dial = top;
            return dial || Test_ReadLaunchJournal().size() > launches;
        },
        FormClock::now() + kFormSettle);
    if (!dial) {
        Auto_ClearDeviceAnswerQueue();
        if (!answered) {
            Boxes();
            Fail("the Talk key did nothing");
        }
        return answered;
    }
    m_open.push_back(OpenWindow{dial, "dial"});
    std::printf("dialog dial\n");
    return Dial(dial, m_line.call);
}

bool CReading::Report(HWND view)
{
    for (const auto &[id, name] : {std::pair{IDC_REPORT_TITLE, "title"}, {IDC_REPORT_STATUS, "status"},
                                   {IDC_REPORT_TEXT, "report"}})
        std::printf("%s: %s\n", name,
                    Narrow(Auto_GetText(Auto_FindDeviceChild(view, id, nullptr, nullptr))).c_str());
    if (!Screenshot(view, "report"))
        return false;
    return !m_line.deleteReport || DeleteReport(view);
}

bool CReading::DeleteReport(HWND view)
{
    if (!KeyEnabled(view, IDM_REPORT_DELETE) || !Auto_DeviceChooseSoftKeyCommand(view, IDM_REPORT_DELETE)) {
        Fail("Delete is not offered");
        return false;
    }
    // The view ends once the transport took the request; else it says so
    // and stays.
    const size_t first = Auto_ReadDeviceModalJournal().size();
    Form_WaitUntil([&] { return !Auto_GetDeviceState(view).exists || BoxEndedSince(first, u""); },
                   FormClock::now() + kFormSettle);
    if (Auto_GetDeviceState(view).exists) {
        Boxes();
        Fail("the report was not deleted");
        return false;
    }
    m_open.pop_back();
    m_deleteRequested = true;
    return true;
}

bool CReading::Answer(HWND view)
{
    const struct {
        bool chosen;
        int command;
        const char *name;
    } answers[] = {
        {m_line.reply, IDM_READVIEW_REPLY_MMS, "Reply"},
        {m_line.replySms, IDM_READVIEW_REPLY_SMS, "Reply by text message"},
        {m_line.replyVoiceMail, IDM_READVIEW_REPLY_VOICEMAIL, "Reply by voice mail"},
        {m_line.forward, IDM_READVIEW_FORWARD, "Forward"},
    };
    const auto answer = std::find_if(std::begin(answers), std::end(answers), [](const auto &a) { return a.chosen; });
    const std::vector<TEST_MAIL_CALL> before = Test_ReadMailCalls();
    const LONGLONG last = before.empty() ? 0 : before.back().sequence;
    if (!Auto_DeviceChooseSoftKeyCommand(view, answer->command)) {
        Fail(std::string(answer->name) + " is not offered");
        return false;
    }
    // The view hands the request to the device's composer, which asks the
    // host again; what the host did with it is in its journal.
    std::optional<JournalLine> served;
    Form_WaitUntil(
        [&] {
            for (const TEST_MAIL_CALL &call : Test_ReadMailCalls()) {
                if (call.sequence <= last || call.call != "MailComposeMessage")
                    continue;
                for (const JournalLine &line : Form_LinesOfRequest(call.sequence))
                    if (line.kind == "compose" || line.kind == "unhandled") {
                        served = line;
                        return true;
                    }
            }
            return false;
        },
        FormClock::now() + m_waitFor);
    Boxes();
    if (!served) {
        Fail(std::string(answer->name) + " reached no composer: " + Form_LastJournalLine());
        return false;
    }
    if (served->kind == "unhandled") {
        std::printf("handed over: %s %s\n", served->kind.c_str(), served->msgClass.c_str());
        return true;
    }
    if (!Form_Succeeded(*served)) {
        Fail("no compose form opened: " + Form_LastJournalLine());
        return false;
    }
    std::printf("compose form opened %s\n", served->key.c_str());
    return Screenshot(Top(), "compose");
}

bool CReading::Closing()
{
    Boxes();
    const std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    // What the form started: the messaging program started for the request
    // and a start without a program named (no transport set up) are the
    // road's own.
    const std::string host = Narrow(MAILHOST_PROGRAM);
    for (size_t i = m_seenLaunches; i < launches.size(); ++i) {
        const TEST_LAUNCH &l = launches[i];
        if (l.program.empty() || l.program == host)
            continue;
        std::printf("launch: %s%s%s (%s)\n", l.program.c_str(), l.args.empty() ? "" : " ", l.args.c_str(),
                    l.outcome.c_str());
    }
    m_seenLaunches = launches.size();
    const std::string &key = m_line.key;
    if (IsMessage(m_stored)) {
        std::printf("read %s\n", key.c_str());
        if (m_stored.readReportAsked) {
            Stored now;
            std::string failure;
            const bool pending = FindStored(key, &now, &failure) && now.readReportAsked;
            std::printf(pending ? "read report pending: transport not running\n" : "read report requested\n");
        }
        return true;
    }
    if (!IsReport(m_stored))
        return true;
    std::printf("report %s\n", key.c_str());
    if (!m_deleteRequested)
        return true;
    std::printf("delete requested %s\n", key.c_str());
    std::fflush(stdout);
    if (!Form_WaitUntil([&] { return !StillStored(key); }, m_until)) {
        Fail("the report is still in its folder");
        return false;
    }
    std::printf("deleted %s\n", key.c_str());
    // The Inbox the form switched to on its close: a request of its own.
    std::optional<JournalLine> folder;
    Form_WaitUntil(
        [&] {
            for (const JournalLine &line : Form_ReadHostJournal())
                if (line.kind == "folder" && std::strtoll(line.seq.c_str(), nullptr, 10) > m_sequence)
                    folder = line;
            return folder.has_value();
        },
        FormClock::now() + kFormSettle);
    if (folder)
        std::printf("folder: %s\n", folder->msgClass.c_str());
    return true;
}

int CReading::Run()
{
    m_seenBoxes = Auto_ReadDeviceModalJournal().size();
    m_seenLaunches = Test_ReadLaunchJournal().size();
    if (m_line.Current()) {
        m_sequence = Form_OpenRequest(&IsOpenedForm);
        if (!m_sequence)
            return Fail("no read form is open");
    } else {
        // The window the message opens in waits for this command's input.
        Auto_QueueDeviceAnswer(ShownTitle().c_str(), AUTO_PERSON_ANSWERS);
        SBinary entry{ULONG(m_stored.id.size()), m_stored.id.data()};
        const HRESULT hr = MailDisplayMessage(&entry);
        m_sequence = SUCCEEDED(hr) ? Test_LastMailCallSequence() : 0;
        if (!m_sequence) {
            char result[16];
            std::snprintf(result, sizeof result, "0x%08X", unsigned(hr));
            return Fail(std::string("no read form opened: MailDisplayMessage gave ") + result);
        }
    }
    HWND shown = WaitShown();
    if (!shown)
        return 1;
    m_open.push_back(OpenWindow{shown, "view"});
    m_view = shown;
    bool done = true;
    if (m_stored.kind == MMS_KIND_NOTIFICATION) {
        std::printf("opened notification %s\n", m_line.key.c_str());
        done = Notification(shown);
    } else if (IsReport(m_stored)) {
        std::printf("opened report %s\n", m_line.key.c_str());
        done = Report(shown);
    } else {
        std::printf("opened message %s\n", m_line.key.c_str());
        done = OpenView();
        PrintSlideLines(shown);
        done = done && Screenshot(shown, "view");
        if (done && m_line.slides)
            done = Slides();
        if (done && m_line.play)
            done = Play();
        if (done && m_line.link)
            done = Talk();
        if (done && m_line.details)
            done = Details();
        else if (done && m_line.messageText)
            done = MessageText(shown);
        if (done && m_line.textPart)
            done = TextPart();
        if (done && m_line.Listed())
            done = ListDialog();
        // The view stays open under the form the answer opened.
        if (done && m_line.Answers())
            return Answer(shown) ? 0 : 1;
    }
    if (m_line.leaveOpen && done) {
        Boxes();
        return 0;
    }
    const bool left = LeaveAll();
    if (!left) {
        Boxes();
        return 1;
    }
    return Closing() && done ? 0 : 1;
}

int Read(ReadLine line, const Command &command)
{
    const bool acts = line.open || line.save || line.properties || line.quickText || !line.assign.empty();
    if (acts && !line.Listed())
        return command.Refuse("--open, --save and --properties go with --objects or --parts");
    if (line.assign.size() > 1 || (!line.assign.empty() && line.assign[0].size() != 2))
        return command.Refuse("--assign takes a row and a contact");
    if (!line.assign.empty()) {
        const std::string &row = line.assign[0][0];
        if (row.empty() || row.size() > 5 || row.find_first_not_of("0123456789") != std::string::npos)
            return command.Refuse(Cli_BadValue(row, "--assign"));
    }
    // A dial dialog is opened by the option before --call.
    if (line.call && line.talk == line.messageText)
        return line.call && line.talk ? command.RefuseTogether("--talk", "--message-text")
                                      : command.Refuse("--call goes with --talk or --message-text");
    Stored stored;
    std::string failure;
    if (line.key == "current") {
        const LONGLONG open = Form_OpenRequest(&IsOpenedForm);
        const std::vector<JournalLine> lines = Form_LinesOfRequest(open);
        if (!open || lines.empty())
            return Fail("no read form is open");
        line.current = true;
        line.key = lines.front().key;
    }
    if (!FindStored(line.key, &stored, &failure))
        return Fail(failure);
    for (const auto &[given, option] :
         {std::pair{line.slides, "--slides"}, {line.play, "--play"}, {line.link.has_value(), "--link"},
          {line.reply, "--reply"}, {line.replySms, "--reply-sms"}, {line.replyVoiceMail, "--reply-voice-mail"},
          {line.forward, "--forward"}})
        if (given && !IsMessage(stored))
            return Fail(std::string(option) + " needs the read view");
    if (line.deleteReport && !IsReport(stored))
        return Fail("--delete needs the report view");
    const bool notification = stored.kind == MMS_KIND_NOTIFICATION;
    for (const auto &[given, option] : {std::pair{line.details, "--details"}, {line.textPart, "--text-part"},
                                        {line.objects, "--objects"}, {line.parts, "--parts"}})
        if (given && !IsMessage(stored))
            return Fail(std::string(option) + " is for a message");
    for (const auto &[given, option] : {std::pair{line.download, "--download"}, {line.reject, "--reject"}})
        if (given && !notification)
            return Fail(std::string(option) + " is for a notification");
    if (line.messageText && !IsMessage(stored) && !notification)
        return Fail("--message-text is for a message or a notification");
    if (line.screenshots && !Form_FolderWritable(*line.screenshots))
        return Fail("cannot write screenshots to " + *line.screenshots);
    CReading reading(line, std::move(stored));
    return reading.Run();
}

}  // namespace

void AddReadCommand(Command &root)
{
    auto line = std::make_shared<ReadLine>();
    Command &command = root.Add("read", "opens a stored message with the device's messaging program as a person would, and leaves it",
             {"KEY|current [--slides] [--play] [--link N --talk [--call [--number TEXT]]]\n"
              "[--download [--decline] | --reject] [--details [--addresses] [--subject]]\n"
              "[--message-text [--call [--number TEXT] | --save-contact NAME | --favourite NAME]] [--text-part]\n"
              "[--objects [--open N | --save N [--overwrite] | --properties N | --assign N CONTACT | --quick-text N]\n"
              " | --parts [--open N | --save N [--overwrite] | --properties N]]\n"
              "[--reply | --reply-sms | --reply-voice-mail | --forward] [--delete] [--leave-open]\n"
              "[--screenshots DIR] [--wait SECONDS]"},
             [line](const Command &command) { return Read(*line, command); })
        .Argument("KEY", "the message's key (tessaly store), in any folder but Drafts; current for the viewer "
                         "already open",
                  &line->key,
                  [digits = Cli_Digits()](const std::string &value) { return value == "current" || digits(value); })
        .Flag("--slides", "shows each slide in turn with Next, printing it", &line->slides)
        .Flag("--play", "plays the show from its first slide to its end", &line->play)
        .Option("--link", "N", "moves the focus to the N-th link of the slide's text with Down", &line->link,
                Cli_WholeNumber(1, 999))
        .Flag("--talk", "presses the Talk key on the focused link", &line->talk)
        .Flag("--download", "presses Download on a notification, answering its questions as a person going on",
              &line->download)
        .Flag("--decline", "with --download, answers the expired or too-large choice and the network question "
                           "the other way", &line->decline)
        .Flag("--reject", "chooses Reject on a notification and answers Yes", &line->reject)
        .Flag("--details", "chooses Details and prints the page's fields", &line->details)
        .Flag("--addresses", "in the details, opens the address list and prints each recipient's status",
              &line->addresses)
        .Flag("--subject", "in the details, opens the subject in the text viewer and prints it", &line->subject)
        .Flag("--message-text", "chooses Message text on the window on top and prints the text",
              &line->messageText)
        .Flag("--call", "in the message text, calls the first phone number from the dial dialog", &line->call)
        .Option("--number", "TEXT", "the number typed over the dial dialog's before the call", &line->number)
        .Option("--save-contact", "NAME",
                "in the message text, saves the first phone number or e-mail address as a contact of the name",
                &line->saveContact)
        .Option("--favourite", "NAME",
                "in the message text, adds the first web link to the favourites under the name", &line->favourite)
        .Flag("--text-part", "chooses Text and prints the text part the viewer shows", &line->textPart)
        .Flag("--objects", "chooses Objects and prints the message's objects, one row each", &line->objects)
        .Flag("--parts", "chooses Part list and prints the message's attachments, one row each", &line->parts)
        .Option("--open", "N", "opens row N of the list as a tap would: a viewer, the sound played, or the shell",
                &line->open, Cli_WholeNumber(0, 99999))
        .Option("--save", "N", "saves row N into the media folders", &line->save, Cli_WholeNumber(0, 99999))
        .Flag("--overwrite", "with --save, replaces a file of the same name instead of keeping both",
              &line->overwrite)
        .Option("--properties", "N", "opens the properties of row N", &line->properties, Cli_WholeNumber(0, 99999))
        .Groups("--assign", "N CONTACT", "makes row N the photo or ring tone of the first contact named so",
                &line->assign)
        .Option("--quick-text", "N", "adds the text of row N to the quick texts", &line->quickText,
                Cli_WholeNumber(0, 99999))
        .Flag("--reply", "chooses Reply and leaves the compose form it opens to tessaly compose current",
              &line->reply)
        .Flag("--reply-sms", "chooses Reply by text message", &line->replySms)
        .Flag("--reply-voice-mail", "chooses the reply by voice mail", &line->replyVoiceMail)
        .Flag("--forward", "chooses Forward and leaves the compose form it opens to tessaly compose current",
              &line->forward)
        .Flag("--delete", "chooses Delete on a delivery or read report", &line->deleteReport)
        .Flag("--leave-open", "leaves the viewer open (tessaly read current goes on)", &line->leaveOpen)
        .Option("--screenshots", "DIR", "saves <n>-<name>.png there as each window opens, a path of the host",
                &line->screenshots)
        .Option("--wait", "SECONDS", "how long the message may take to open (30 when not given)", &line->wait,
                Cli_WholeNumber(1, 99999))
        .Needs("--decline", "--download")
        .Conflicts("--download", "--reject")
        .Conflicts("--download", "--message-text")
        .Conflicts("--reject", "--message-text")
        .Needs("--addresses", "--details")
        .Needs("--subject", "--details")
        .Needs("--number", "--call")
        .Needs("--talk", "--link")
        .Needs("--link", "--talk")
        .Needs("--save-contact", "--message-text")
        .Needs("--favourite", "--message-text")
        .Conflicts("--call", "--save-contact")
        .Conflicts("--call", "--favourite")
        .Conflicts("--save-contact", "--favourite")
        .Conflicts("--objects", "--parts")
        .Needs("--assign", "--objects")
        .Needs("--quick-text", "--objects")
        .Needs("--overwrite", "--save");
    auto eachOther = [&command](std::initializer_list<const char *> options) {
        for (auto i = options.begin(); i != options.end(); ++i)
            for (auto j = i + 1; j != options.end(); ++j)
                command.Conflicts(*i, *j);
    };
    eachOther({"--open", "--save", "--properties", "--assign", "--quick-text"});
    eachOther({"--reply", "--reply-sms", "--reply-voice-mail", "--forward", "--delete", "--leave-open"});
}
