// tessaly read: a person opening a stored message with the device's
// messaging program. The request goes to the messaging host as a program's
// would; what the read form shows (the notification dialog, or the view of
// a message) is read and used from outside its process through the
// automation, and left with Done at the end.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/read/ReadForm.h"
#include "forms/read/ReadView.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/FormDriving.h"
#include "tools/tessaly/StoreLogon.h"

namespace {

constexpr char kCommand[] = "read";
constexpr int kDefaultWaitSeconds = 30;

struct ReadLine {
    std::string key;
    std::optional<std::string> screenshots, wait;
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
};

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
    CString subject;
    props->GetSubject(&subject);
    out->subject = static_cast<LPCWSTR>(subject);
    return true;
}

bool IsMessage(const Stored &m)
{
    return m.kind == MMS_KIND_MESSAGE || m.kind == MMS_KIND_VOICEMAIL;
}

// ---- Reading ----------------------------------------------------------------

class CReading {
public:
    CReading(const ReadLine &line, Stored stored)
        : m_line(line),
          m_stored(std::move(stored)),
          m_until(FormClock::now() + std::chrono::seconds(line.wait ? std::stoi(*line.wait) : kDefaultWaitSeconds))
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
        if (m_stored.kind != MMS_KIND_NOTIFICATION)
            return m_stored.subject;
        return Form_UiText(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) ? IDS_READ_TITLE_VOICEMAIL
                                                                              : IDS_READ_TITLE_MESSAGE);
    }
    bool IsShown(HWND window) const;
    // Waits for the read form to show the message; null, with the reason
    // printed, when it showed nothing or did not open.
    HWND WaitShown();
    bool Screenshot(HWND window, const char *name);
    void PrintSlideLines(HWND view);
    // Done, then the form's close.
    bool Leave(HWND shown);
    // Prints the boxes shown since the start, each as a failure when failed.
    std::vector<std::string> Boxes();

    const ReadLine &m_line;
    Stored m_stored;
    const FormClock::time_point m_until;
    LONGLONG m_sequence = 0;
    size_t m_seenBoxes = 0;
    int m_shots = 0;
};

bool CReading::IsShown(HWND window) const
{
    if (!Form_Shown(window) || Auto_GetText(window) != ShownTitle())
        return false;
    // The stand-in view is a dialog with its buttons.
    return Auto_FindDeviceChild(window, IDOK, u"Button", nullptr) != nullptr;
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
        HWND frame = opened != lines.end() ? Auto_FindDeviceWindow(READ_FRAME_CLASS, READ_FRAME_TITLE) : nullptr;
        HWND active = frame ? Auto_GetDeviceActiveWindow(frame) : nullptr;
        if (active && active != frame && IsShown(active))
            return active;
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

void CReading::PrintSlideLines(HWND view)
{
    for (int id = READVIEW_FIRST_LINE;; ++id) {
        HWND line = Auto_FindDeviceChild(view, id, u"STATIC", nullptr);
        if (!line)
            break;
        std::printf("%s\n", Narrow(Auto_GetText(line)).c_str());
    }
}

bool CReading::Leave(HWND shown)
{
    if (!Auto_DeviceClick(Auto_FindDeviceChild(shown, IDOK, u"Button", nullptr)) ||
        !Form_WaitClosed(kCommand, shown, "message"))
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

int CReading::Run()
{
    m_seenBoxes = Auto_ReadDeviceModalJournal().size();
    // The window the message opens in waits for this command's input.
    if (IsMessage(m_stored) || m_stored.kind == MMS_KIND_NOTIFICATION)
        Auto_QueueDeviceAnswer(ShownTitle().c_str(), AUTO_PERSON_ANSWERS);
    SBinary entry{ULONG(m_stored.id.size()), m_stored.id.data()};
    const HRESULT hr = MailDisplayMessage(&entry);
    m_sequence = SUCCEEDED(hr) ? Test_LastMailCallSequence() : 0;
    if (!m_sequence) {
        char result[16];
        std::snprintf(result, sizeof result, "0x%08X", unsigned(hr));
        return Fail(std::string("no read form opened: MailDisplayMessage gave ") + result);
    }
    HWND shown = WaitShown();
    if (!shown)
        return 1;
    const bool notification = m_stored.kind == MMS_KIND_NOTIFICATION;
    std::printf("opened %s %s\n", notification ? "notification" : "message", m_line.key.c_str());
    if (!notification)
        PrintSlideLines(shown);
    if (!Screenshot(shown, notification ? "notification" : "view"))
        return 1;
    const bool left = Leave(shown);
    Boxes();
    return left ? 0 : 1;
}

int Read(const ReadLine &line)
{
    Stored stored;
    std::string failure;
    if (!FindStored(line.key, &stored, &failure))
        return Fail(failure);
    if (line.screenshots && !Form_FolderWritable(*line.screenshots))
        return Fail("cannot write screenshots to " + *line.screenshots);
    CReading reading(line, std::move(stored));
    return reading.Run();
}

}  // namespace

void AddReadCommand(Command &root)
{
    auto line = std::make_shared<ReadLine>();
    root.Add("read", "opens a stored message with the device's messaging program as a person would, and leaves it",
             {"KEY [--screenshots DIR] [--wait SECONDS]"}, [line](const Command &) { return Read(*line); })
        .Argument("KEY", "the message's key (tessaly store), in any folder but Drafts", &line->key, Cli_Digits())
        .Option("--screenshots", "DIR", "saves <n>-<name>.png there as each window opens, a path of the host",
                &line->screenshots)
        .Option("--wait", "SECONDS", "how long the message may take to open (30 when not given)", &line->wait,
                Cli_WholeNumber(1, 99999));
}
