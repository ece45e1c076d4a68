// tessaly store play: a stored message played as a slide show in the tool's
// own process, the tool standing for the read view that owns the player.
// The show runs on the driven platform clock; every notice the owner hears
// is a line with the clock it came at, and each slide can leave a
// screenshot.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "common/Utf8.h"
#include "core/files/FileUtils.h"
#include "forms/read/PlayController.h"
#include "forms/toolkit/FormMessages.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/StoreLogon.h"
#include "tools/tessaly/ViewerRun.h"

namespace {

// The clock moves as the player's own clock ticks.
constexpr unsigned kClockStep = PLAYER_TICK_MS;
// How long past its total a show may take before it counts as stuck.
constexpr DWORD kGraceMs = 60000;
// The kinds a slide show is made of; the others are notifications and
// reports.
constexpr int kKindNotification = 3;
constexpr int kKindDeliveryReport = 4;
constexpr int kKindReadReport = 5;

// ParseAt accepts exactly these words and Take acts on them. A word added here without a branch in
// Take would be accepted and do nothing.
const char *const kActions[] = {"pause", "play",  "stop",        "restart",  "next",
                                "previous", "tap", "full-screen", "embedded", "shot"};

// The command line writes into these fields through pointers, and Play reads them once parsing is
// over. The steps stay as typed text here.
struct PlayLine {
    std::string key;
    bool still = false;
    bool fullScreen = false;
    std::vector<Command::Step> ats;
    std::optional<std::string> screenshots;
};

struct At {
    DWORD ms;
    std::string action;
};

bool ParseAt(const std::string &text, At *at)
{
    // The colon may sit at index 1 to 9, so there are one to nine digits: 999999999 still fits a
    // DWORD and stoul cannot throw. "1500:pause" gives 1500 and "pause".
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 9)
        return false;
    const std::string ms = text.substr(0, colon);
    if (!std::all_of(ms.begin(), ms.end(), [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    at->ms = DWORD(std::stoul(ms));
    at->action = text.substr(colon + 1);
    // The time and action are filled in even when the action is unknown, so only the result tells
    // whether they can be used.
    return std::find(std::begin(kActions), std::end(kActions), at->action) != std::end(kActions);
}

// A host folder the screenshots can go to, made when missing.
bool WritableFolder(const std::string &folder)
{
    // The error is not looked at, because the check below decides: a folder that already exists
    // passes, a plain file of that name does not.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::filesystem::is_directory(folder, error) && access(folder.c_str(), W_OK) == 0;
}

// Returns the exit code, so a caller can report and leave in one statement. The reason goes to
// stderr, apart from the timeline on stdout.
int Failed(const std::string &reason)
{
    std::fprintf(stderr, "store: %s\n", reason.c_str());
    return 1;
}

// The owner of the player: a window over the screen that prints each notice
// it hears with the show clock.
class CPlayOwner : public CBaseWnd {
public:
    CPlayOwner(const CMsgContent &content, int total) : m_total(total)
    {
        // A running sum gives each slide's end on the show's time line: durations of 5000 and 3000
        // are stored as 5000 and 8000.
        int end = 0;
        for (LIST_NODE *node = content.m_slides.m_pHead; node; node = node->pNext)
            m_slideEnds.push_back(end += static_cast<MMS_SLIDE *>(node->data)->duration);
        Create(u"TessalyPlayOwner", u"store play", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), GetModuleHandleW(nullptr), nullptr, nullptr, nullptr);
    }

    void StartClock() { m_start = GetTickCount(); }
    // The subtraction is unsigned, so the reading stays right even if the tick count wraps during
    // the show.
    DWORD Clock() const { return GetTickCount() - m_start; }
    void Line(const std::string &text) const
    {
        std::printf("%lu\t%s\n", static_cast<unsigned long>(Clock()), text.c_str());
        std::fflush(stdout);
    }
    // The next progress is told whatever its position.
    void ActionTaken() { m_progressWanted = true; }
    // Tells of a change of the display's backlight requirement.
    void CheckBacklight()
    {
        bool held = false;
        for (const TEST_POWER_REQUIREMENT &r : Test_ReadPowerRequirements())
            held = held || r.device == u"BKL1:";
        // Only a change is printed. The state starts as off, so the first line of this kind can
        // only be "backlight on".
        if (held != m_backlight)
            Line(held ? "backlight on" : "backlight off");
        m_backlight = held;
    }

    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        // A notice that Tell knows is answered with 0 here and does not reach the base class. The
        // backlight is looked at afterwards, so a change it brought is printed below the notice's
        // own line.
        if (!Tell(msg, wParam, lParam))
            return CBaseWnd::DefWindowProc(hwnd, msg, wParam, lParam);
        CheckBacklight();
        return 0;
    }

    // Slides the owner heard set up since it was last asked, counted from 1.
    std::vector<int> TakeShown()
    {
        std::vector<int> shown;
        // The swap empties the member, so each entry is handed out once.
        shown.swap(m_shown);
        return shown;
    }
    int Done() const { return m_done; }

private:
    static std::string Position(WPARAM position, LPARAM total)
    {
        return std::to_string(long(position)) + "/" + std::to_string(long(total));
    }
    bool SlideEnd(long position) const
    {
        // The slide index is -1 until the first change notice, hence the lower bound. The end of
        // the show is left out: with ends at 5000 and 8000 and a total of 8000, position 5000 on
        // the first slide matches and 8000 does not.
        return m_slide >= 0 && size_t(m_slide) < m_slideEnds.size() && m_slideEnds[size_t(m_slide)] == position &&
               position != m_total;
    }

    bool Tell(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        switch (msg) {
        case WM_MMS_SLIDE_CHANGED:
            m_slide = int(wParam);
            Line("slide " + std::to_string(m_slide + 1));
            return true;
        case WM_MMS_SLIDE_TEXT: {
            std::string file = "-";
            if (wParam && lParam) {
                const std::string path = Narrow(reinterpret_cast<LPCWSTR>(lParam));
                // Keeps what follows the last backslash. Without a backslash, npos + 1 wraps to 0
                // and the whole path is kept.
                file = path.substr(path.find_last_of('\\') + 1);
            }
            Line("text " + std::to_string(m_slide + 1) + " " + file);
            return true;
        }
        case WM_MMS_SLIDE_SHOWN:
            Line("shown " + std::to_string(m_slide + 1));
            // Only noted here; the screenshot is taken later, when the run loop calls TakeShots.
            m_shown.push_back(m_slide + 1);
            return true;
        case WM_MMS_PLAY_PROGRESS: {
            const long position = long(wParam);
            // Progress is printed at the end of a slide, at the first notice one short of the
            // total, and at the first notice after an action. With slides ending at 5000 and 8000
            // and no actions, that is 5000 and 7999.
            const bool last = position == m_total - 1 && !m_lastTold;
            if (SlideEnd(position) || last || m_progressWanted)
                Line("progress " + Position(wParam, lParam));
            // Stays set for the owner's lifetime, so a restarted show does not print that last
            // position again unless an action asks for it.
            m_lastTold = m_lastTold || last;
            m_progressWanted = false;
            return true;
        }
        case WM_MMS_PLAY_PAUSED:
            Line("paused " + Position(wParam, lParam));
            return true;
        case WM_MMS_PLAY_RESUMED:
            Line("resumed");
            return true;
        case WM_MMS_PLAYER_INPUT:
            Line("input");
            return true;
        case WM_MMS_PLAY_END:
            Line("end " + std::to_string(long(wParam)));
            return true;
        case WM_MMS_PLAY_DONE:
            Line("done " + Position(wParam, lParam));
            ++m_done;
            return true;
        // Answered with 0 and without a line.
        case WM_MMS_SLIDE_QUERY:
            return true;
        default:
            return false;
        }
    }

    int m_total;
    std::vector<int> m_slideEnds;
    DWORD m_start = 0;
    int m_slide = -1;
    bool m_progressWanted = false;
    bool m_lastTold = false;
    bool m_backlight = false;
    std::vector<int> m_shown;
    int m_done = 0;
};

// Whether the message holds a slide show: a retrieved message whose package
// reads; its content then in *content.
bool Playable(CMMSMessage *message, CMsgContent **content)
{
    // A message without properties counts as kind 0 and goes on to the package checks.
    const int kind = message->GetProps() ? message->GetProps()->GetState() : 0;
    if (kind == kKindNotification || kind == kKindDeliveryReport || kind == kKindReadReport)
        return false;
    CString package;
    message->GetPackagePath(&package);
    if (!File_Exists(package))
        return false;
    *content = message->GetContent(FALSE);
    // A package that cannot be read leaves its content without parts.
    return *content && (*content)->m_parts.m_nCount > 0;
}

// Drives one show from start to exit code. Run alternates between taking due actions, saving
// screenshots and moving the clock, while the player's notices reach m_owner as messages and come
// back through Done and TakeShown.
class CPlayRun {
public:
    CPlayRun(const PlayLine &line, std::vector<At> ats, CMMSMessage *message, CMsgContent *content)
        : m_line(line), m_ats(std::move(ats)), m_message(message),
          m_session(std::nullopt, u"store play", {}, line.screenshots),
          m_owner(*content, Slide_GetTotalDuration(content))
    {
    }

    int Run()
    {
        const int total = Slide_GetTotalDuration(m_message->GetContent(FALSE));
        RECT area{};
        GetClientRect(m_owner.m_hWnd, &area);
        if (!m_controller.Start(m_owner.m_hWnd, &area, m_message, QVR_Global::InitAudioInstance(),
                                QVR_Global::InitVideoInstance(), CSvgView::GetInstance(nullptr), nullptr, nullptr,
                                nullptr))
            return Failed("the player of " + m_line.key + " could not be made");
        std::printf("play %s: %d slides, %d ms\n", m_line.key.c_str(), m_message->GetContent(FALSE)->m_slides.m_nCount,
                    total);
        std::fflush(stdout);
        if (m_line.fullScreen)
            FullScreen(TRUE);
        // Work left over from the setup is finished before the clock is zeroed, so 0 is the moment
        // just before Play.
        Auto_RunUntilIdle();
        m_owner.StartClock();
        // A still show never enters the loop below: no timed action is taken and slide-1 is the
        // only screenshot.
        if (m_line.still) {
            m_controller.Play(TRUE);
            Auto_RunUntilIdle();
            return m_session.Screenshot("slide-1") ? 0 : 1;
        }
        m_controller.Play(FALSE);
        m_owner.CheckBacklight();
        while (!Ended()) {
            // Paused time counts too. With a total of 8000 the run fails once the clock passes
            // 68000, so a show left paused, or an action set for 90000, ends here.
            if (m_owner.Clock() > DWORD(total) + kGraceMs)
                return Failed("the show did not end");
            // Screenshots come before the clock moves, so a slide set up by Play or by an action
            // is caught at its first moment.
            if (!TakeActions() || !TakeShots())
                return 1;
            Advance();
            m_owner.CheckBacklight();
            if (!TakeShots())
                return 1;
        }
        return m_session.Screenshot("end") ? 0 : 1;
    }

private:
    // A done came, every action was taken and nothing plays on.
    bool Ended() const
    {
        // The state is needed beside the count: after a restart an earlier done is still counted
        // while the show plays again.
        const int state = m_controller.GetState();
        return m_owner.Done() > 0 && m_next == m_ats.size() && state != PLAY_STATE_PLAYING &&
               state != PLAY_STATE_PAUSED;
    }

    // The clock moves to the next step or the next action, whichever comes
    // first.
    void Advance()
    {
        DWORD step = kClockStep;
        // Shortens the step so an action is taken at its exact time: if the step were 100, a clock
        // at 950 and an action at 1020 would give 70. The comparison also keeps the unsigned
        // difference from wrapping.
        if (m_next < m_ats.size() && m_ats[m_next].ms > m_owner.Clock())
            step = std::min<DWORD>(step, m_ats[m_next].ms - m_owner.Clock());
        Auto_AdvanceClock(step);
    }

    bool TakeActions()
    {
        // Relies on the actions being sorted by time. Each one settles before the next is taken,
        // so actions that share a time still run one after another.
        for (; m_next < m_ats.size() && m_ats[m_next].ms <= m_owner.Clock(); ++m_next) {
            if (!Take(m_ats[m_next]))
                return false;
            Auto_RunUntilIdle();
            m_owner.CheckBacklight();
        }
        return true;
    }

    bool Take(const At &at)
    {
        // Set before the action runs, so that a progress notice the action itself causes is
        // printed as well.
        m_owner.ActionTaken();
        const std::string &action = at.action;
        if (action == "pause")
            m_controller.Pause(0);
        else if (action == "play")
            m_controller.Play(FALSE);
        else if (action == "stop" || action == "restart")
            m_controller.Stop(action == "restart");
        else if (action == "next" || action == "previous")
            m_controller.GoToSlide(m_controller.GetCurrent() + (action == "next" ? 1 : -1), FALSE);
        else if (action == "tap")
            Auto_Click(m_controller.GetPlayerWindow());
        else if (action == "full-screen" || action == "embedded")
            ChangeForm(action == "full-screen");
        else if (action == "shot")
            return m_session.Screenshot("at-" + std::to_string(at.ms));
        return true;
    }

    // As the read view changes form: paused while the player is made again,
    // and playing on in full screen only.
    void ChangeForm(BOOL full)
    {
        // "embedded" leaves the show paused, and Ended does not accept a paused show, so a later
        // action has to move it on before the grace time runs out.
        m_controller.Pause(0);
        FullScreen(full);
        if (full)
            m_controller.Play(FALSE);
    }

    void FullScreen(BOOL full)
    {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (!full)
            GetClientRect(m_owner.m_hWnd, &area);
        m_controller.Relayout(&area, full);
    }

    // Each slide set up since the last look, as the screen shows it now.
    bool TakeShots()
    {
        // The list is taken once, before the loop. A slide set up while the queue runs empty below
        // goes into a new list and waits for the next call.
        for (int slide : m_owner.TakeShown()) {
            Auto_RunUntilIdle();
            if (!m_session.Screenshot("slide-" + std::to_string(slide)))
                return false;
        }
        return true;
    }

    // A reference, so the line must outlive the run.
    const PlayLine &m_line;
    std::vector<At> m_ats;
    size_t m_next = 0;
    CMMSMessage *m_message;
    CViewerSession m_session;
    CPlayOwner m_owner;
    // Declared last and so destroyed first, while the owner's window and the session still exist.
    CPlayController m_controller;
};

int Play(const PlayLine &line)
{
    std::vector<At> ats;
    for (const Command::Step &step : line.ats) {
        At at;
        // The result can be ignored because the --at option has already refused any value ParseAt
        // does not accept.
        ParseAt(step.second, &at);
        ats.push_back(at);
    }
    // Stable, so actions with the same time keep their order on the command line: 500:next before
    // 500:shot captures the screen after the move.
    std::stable_sort(ats.begin(), ats.end(), [](const At &a, const At &b) { return a.ms < b.ms; });
    if (line.screenshots && !WritableFolder(*line.screenshots))
        return Failed("cannot write screenshots to " + *line.screenshots);

    // Declared before the message, so the message is destroyed before the store is logged off.
    ScopedLogon logon;
    if (!logon.Store())
        return Failed("no store SMS");
    int key = 0;
    std::vector<BYTE> id;
    if (!ParseMessageKey(line.key, &key) || !Store_FindMessageId(logon.Store(), key, &id))
        return Failed("no message with key " + line.key);
    CMMSMessage message;
    CMsgContent *content = nullptr;
    if (!message.Open(ULONG(id.size()), id.data(), nullptr, MMSMSG_OPEN_ATTACH) || !Playable(&message, &content))
        return Failed(line.key + " cannot be played: its content cannot be read");
    int result = 0;
    {
        // The inner block destroys the player and its window before the folder of extracted parts
        // is deleted.
        CPlayRun run(line, std::move(ats), &message, content);
        result = run.Run();
    }
    // The read form takes the parts it extracted away when it closes.
    message.DeletePartFolder();
    return result;
}

}  // namespace

void AddStorePlayCommand(Command &store)
{
    // The options hold raw pointers into this object. The play handler's copy of the shared
    // pointer keeps it alive after this function returns.
    auto line = std::make_shared<PlayLine>();
    const Command::StepOption at{"--at", "MS:ACTION",
                                 "at that many ms of the show's clock: pause, play, stop, restart, next, previous, "
                                 "tap, full-screen, embedded or shot",
                                 [](const std::string &value) {
                                     At parsed;
                                     return ParseAt(value, &parsed);
                                 }};
    store
        .Add("play", "plays a stored message as a slide show, telling each notice of the player with its clock",
             {"KEY [--still] [--full-screen] [--at MS:ACTION]... [--screenshots DIR]"},
             [line](const Command &) { return Play(*line); })
        .Argument("KEY", "the message's key", &line->key)
        .Flag("--still", "sets the first slide up still and ends once it is shown", &line->still)
        .Flag("--full-screen", "starts in full-screen form", &line->fullScreen)
        .Steps({at}, &line->ats)
        .Option("--screenshots", "DIR", "writes slide-<n>.png, at-<ms>.png and end.png there (a host folder)",
                &line->screenshots);
}
