/*
 * Opens a picture, video or SVG drawing in its viewer dialog inside the tool's process, takes the
 * command line's steps on it one by one and prints the state after each. Image_View picks the kind
 * from the file's type, checks the pressed buttons against it and hands over to CViewRun. Show
 * runs the dialog, and a responder registered beforehand does the work whenever the dialog's loop
 * calls it: it opens, acts, reports in a later round, and closes at the end. The members of
 * CViewRun carry the progress from one call of the responder to the next.
 */
#include "tools/tessaly/ImageView.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "common/Utf8.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/media/MediaTypes.h"
#include "forms/read/viewers/ImagePreviewDlg.h"
#include "forms/read/viewers/SvgLargeView.h"
#include "forms/read/viewers/SvgViewDlg.h"
#include "forms/read/viewers/VideoDlg.h"
#include "forms/read/viewers/VideoView.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Toolbar.h"
#include "media/SvgView.h"
#include "platform/automation.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "tools/tessaly/DevicePath.h"
#include "tools/tessaly/ViewerRun.h"

namespace {

enum class Kind { Picture, Video, Svg };

const char *KindName(Kind kind)
{
    switch (kind) {
    case Kind::Picture:
        return "picture";
    case Kind::Video:
        return "video";
    default:
        return "svg";
    }
}

// Gives no kind for a type that none of the three viewers takes, which Image_View turns into an
// error. SVG is settled before Media_Kind is asked, so a drawing gets its own viewer whatever
// general kind it has.
std::optional<Kind> KindOf(MEDIA_TYPE type)
{
    if (type == MEDIA_TYPE_SVG)
        return Kind::Svg;
    if (Media_IsUnknown(type))
        return std::nullopt;
    if (Media_Kind(type) == MEDIA_KIND_PICTURE)
        return Kind::Picture;
    if (Media_Kind(type) == MEDIA_KIND_VIDEO)
        return Kind::Video;
    return std::nullopt;
}

// Both the check of --press values and the pressing itself go through this table by way of
// CommandOf, so a new button word needs a row here, and a command other than 0.
constexpr struct {
    const char *word;
    int command;
} kPresses[] = {
    {"play", IDM_PLAYER_PLAY},         {"pause", IDM_PLAYER_PAUSE},   {"stop", IDM_PLAYER_STOP},
    {"zoom-in", IDM_PLAYER_ZOOM_IN},   {"zoom-out", IDM_PLAYER_ZOOM_OUT}, {"pan", IDM_PLAYER_PAN},
    {"restart", IDM_PLAYER_RESTART},   {"done", IDOK},
};

constexpr struct {
    const char *word;
    UINT key;
} kKeys[] = {{"up", VK_UP}, {"down", VK_DOWN}, {"left", VK_LEFT}, {"right", VK_RIGHT}, {"enter", VK_RETURN}};

// 0 stands for a word that is not in the table; the --press check relies on it to refuse the word.
int CommandOf(const std::string &word)
{
    for (const auto &press : kPresses)
        if (word == press.word)
            return press.command;
    return 0;
}

// The buttons a viewer of the kind has; a picture's preview has Done alone.
bool KindHasButton(Kind kind, int command)
{
    // A drawing is granted every command, since the words were already held against kPresses when
    // the options were checked. A video takes play, pause, stop and done, so zoom-in on one is
    // refused.
    switch (kind) {
    case Kind::Svg:
        return true;
    case Kind::Picture:
        return command == IDOK;
    default:
        return command == IDM_PLAYER_PLAY || command == IDM_PLAYER_PAUSE || command == IDM_PLAYER_STOP ||
               command == IDOK;
    }
}

// Reads the window's user data as a CBaseWnd pointer, so it may be used just on windows that keep
// one there or keep nothing. The dynamic_cast yields null for an object of another class, and a
// window already destroyed has no user data to read, so it gives null too.
template <typename T>
T *ObjectOf(HWND window)
{
    return window ? dynamic_cast<T *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(window, GWLP_USERDATA)))
                  : nullptr;
}

HWND BarOf(HWND view)
{
    return view ? Auto_FindChild(view, IDC_PLAYER_TOOLBAR, nullptr, nullptr) : nullptr;
}

// A button the bar doesn't have counts as disabled.
bool ButtonEnabled(HWND bar, int command)
{
    for (const AUTO_TOOLBAR_BUTTON &button : Auto_ToolbarGetButtons(bar))
        if (button.command == command)
            return (button.state & TBSTATE_ENABLED) != 0;
    return false;
}

const char *OnOff(bool on)
{
    return on ? "on" : "off";
}

// ---- One run ---------------------------------------------------------------------

class CViewRun {
public:
    CViewRun(const IMAGE_VIEW_LINE &line, Kind kind, const CString &path, MEDIA_TYPE type)
        : m_line(line), m_kind(kind), m_path(path), m_type(type)
    {
        // The answers are left out here because Run gives them to the session. Step numbers
        // therefore count without them: in --press play, --answer yes, --wait 500, the wait is
        // index 1 and is printed as step 2.
        for (const auto &step : line.steps)
            if (step.first != "--answer")
                m_steps.push_back(step);
    }

    int Run();

private:
    // Shows the viewer and takes every step; false when it never opened.
    bool RunDialog();
    // The picture preview's menu is opened once, to see whether it offers
    // the wallpaper; true while it is open.
    bool ProbeWallpaper(const AUTO_MODAL &modal);
    // The state line's text for the kind.
    std::string State();
    std::string PictureState();
    std::string VideoState();
    std::string SvgState();
    void Opened();
    // Takes the step; false when the viewer had nothing for it. What it
    // left is said once the viewer's loop has run its input.
    bool Act(size_t index);
    void Report(size_t index, bool taken);
    // false when the viewer had nothing for it.
    bool Press(const std::string &word);
    // The viewer's window that holds the bar: the video or SVG view.
    HWND ViewWindow() const;
    void Fail(const std::string &text);

    // Held by reference, so the caller's line must outlive the run.
    const IMAGE_VIEW_LINE &m_line;
    const Kind m_kind;
    const CString m_path;
    const MEDIA_TYPE m_type;
    std::vector<std::pair<std::string, std::string>> m_steps;
    std::unique_ptr<CViewerSession> m_session;
    // Once set to 1 it stays so; later steps still run, but their success doesn't bring the result
    // back to 0.
    int m_result = 0;

    // Whether the preview's menu offered the wallpaper when opened: unknown
    // until the menu was seen.
    std::optional<bool> m_wallpaper;
    // Set from the press of the soft key until the menu shows up; meanwhile the responder neither
    // opens nor takes steps.
    bool m_probing = false;

    // The viewer's dialog, once its loop first ran dry.
    HWND m_dialog = nullptr;
    bool m_closed = false;
    // Index of the next step to take. It moves on when a step has been taken, before that step is
    // reported, so after the dialog has ended a value below the number of steps means that some
    // were not reached.
    size_t m_next = 0;
    // The step taken whose outcome is still to be said, and whether it was
    // taken.
    std::optional<std::pair<size_t, bool>> m_pending;
    // True while Act runs. A step can pump messages and bring the responder back in, and this
    // keeps that inner call from starting the next step.
    bool m_busy = false;
    bool m_donePressed = false;
    bool m_opened = false;
    // The video view said it reached the end, since the last press.
    static bool s_ended;
    static WNDPROC s_dialogProc;
    static LRESULT WatchEnd(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
};

bool CViewRun::s_ended = false;
WNDPROC CViewRun::s_dialogProc = nullptr;

// Takes the place of the dialog's window procedure to notice the end message, then passes every
// message on to the former one. A window procedure gets no object pointer, so the flag and the
// former procedure are static, which allows for one run at a time.
LRESULT CViewRun::WatchEnd(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_MMS_VIDEO_ENDED)
        s_ended = true;
    return CallWindowProcW(s_dialogProc, hwnd, msg, wParam, lParam);
}

void CViewRun::Fail(const std::string &text)
{
    std::fprintf(stderr, "image: %s\n", text.c_str());
    m_result = 1;
}

int CViewRun::Run()
{
    std::vector<std::string> answers;
    for (const auto &step : m_line.steps)
        if (step.first == "--answer")
            answers.push_back(step.second);
    CString folder, name;
    // A path that can't be split serves whole as the name.
    if (!Path_SplitDirAndFile(m_path, &folder, &name))
        name = m_path;
    m_session = std::make_unique<CViewerSession>(m_line.screen, name, answers, m_line.screenshots);
    if (!m_session->Frame()) {
        Fail("no window for the viewer");
        return 1;
    }
    const bool opened = RunDialog();
    if (!opened) {
        Fail("the viewer did not open " + m_line.file);
        return 1;
    }
    // With three steps, if the second closes the viewer, m_next is 2 and the message names step 3.
    if (m_next < m_steps.size())
        Fail("the viewer closed before step " + std::to_string(m_next + 1));
    m_session->PrintLaunches();
    std::printf("closed\n");
    // Done after the dialog has ended and the last report has read the SVG instance and the video
    // engine. The module goes last, after the video and audio instances that were set up.
    CSvgView::ReleaseInstance();
    QVR_Global::UninitVideoInstance();
    QVR_Global::UninitAudioInstance();
    QVR_Global::UnloadEngineModule();
    return m_result;
}

void CViewRun::Opened()
{
    m_opened = true;
    std::printf("opened %s %s screen %s\n", KindName(m_kind), m_line.file.c_str(),
                CViewerSession::ScreenText().c_str());
    if (!m_session->Screenshot("0-opened"))
        m_result = 1;
}

// Apart from --press, each step counts as taken once its input was sent; whether it had any effect
// shows in the state printed later.
bool CViewRun::Act(size_t index)
{
    const auto &[name, value] = m_steps[index];
    if (name == "--press")
        return Press(value);
    if (name == "--wait") {
        // The option check lets through whole numbers from 0 to 3600000, so stoul has digits to
        // read and the value fits.
        CViewerSession::Wait(unsigned(std::stoul(value)));
    } else if (name == "--tap") {
        POINT point{};
        Viewer_ParsePoint(value, &point);
        Auto_ClickAt(point);
    } else if (name == "--key") {
        for (const auto &key : kKeys)
            if (value == key.word)
                Auto_KeyPress(key.key);
    } else if (name == "--rotate") {
        Auto_Rotate();
    } else if (name == "--input-panel") {
        Auto_SetInputPanel(value == "up");
    }
    return true;
}

// A step that was not taken still gets its state line and screenshot after the error, so the
// output keeps one line for each step reported.
void CViewRun::Report(size_t index, bool taken)
{
    const std::string text = Viewer_StepText(m_steps[index]);
    if (!taken)
        Fail("step " + std::to_string(index + 1) + ": nothing to " + text);
    m_session->PrintLaunches();
    std::printf("%zu %s -> %s\n", index + 1, text.c_str(), State().c_str());
    if (!m_session->Screenshot(Viewer_StepShotName(index, text)))
        m_result = 1;
    std::fflush(stdout);
}

bool CViewRun::Press(const std::string &word)
{
    const int command = CommandOf(word);
    // Done sits in the title bar and not on the toolbar, so it has its own way and leaves s_ended
    // alone.
    if (command == IDOK)
        return Auto_PressTitleButton();
    // Cleared before the tap, so that an end that comes because of this press is kept.
    s_ended = false;
    return Auto_ToolbarTap(BarOf(ViewWindow()), command);
}

// ---- A picture in its preview ----------------------------------------------------

bool CViewRun::ProbeWallpaper(const AUTO_MODAL &modal)
{
    // Second half of the probe: the menu is up, so its items are searched for the wallpaper
    // command. The responder then answers the menu with 0, and the next round finds m_probing
    // false and goes on to Opened.
    if (modal.kind == AUTO_MODAL_MENU && m_probing) {
        m_wallpaper = std::any_of(modal.buttons.begin(), modal.buttons.end(),
                                  [](const AUTO_BUTTON &b) { return b.id == IDM_PREVIEW_WALLPAPER; });
        m_probing = false;
        return true;
    }
    if (m_kind != Kind::Picture || m_wallpaper || m_probing || modal.hwnd != m_dialog)
        return false;
    // First half: presses the first soft key that has a popup and takes the press. If there is
    // none, the wallpaper counts as not offered and the caller can open at once.
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(m_dialog))
        if (key.popup && Auto_PressSoftKey(m_dialog, key.index)) {
            m_probing = true;
            return true;
        }
    m_wallpaper = false;
    return false;
}

std::string CViewRun::PictureState()
{
    auto *preview = ObjectOf<CImagePreviewDlg>(m_dialog);
    if (!preview)
        return "state=closed";
    return std::string("state=") + (preview->m_bFailed ? "failed" : "shown") +
           " wallpaper=" + OnOff(m_wallpaper.value_or(false));
}

// ---- A video or drawing in its dialog ----------------------------------------------

HWND CViewRun::ViewWindow() const
{
    if (!m_dialog || !IsWindow(m_dialog))
        return nullptr;
    return Auto_FindChild(m_dialog, -1, m_kind == Kind::Video ? VIDEOVIEW_CLASS : SVGLARGEVIEW_CLASS, nullptr);
}

bool CViewRun::RunDialog()
{
    const DWORD responder = Auto_AddResponder([this](const AUTO_MODAL &modal) {
        const AUTO_ANSWER pass{AUTO_REPLY::Pass, 0};
        if (modal.kind == AUTO_MODAL_MENU && m_probing) {
            ProbeWallpaper(modal);
            return AUTO_ANSWER{AUTO_REPLY::Answered, 0};
        }
        // Message boxes, other menus and dialogs other than the viewer's are passed on, as is
        // everything that comes up while a step is being taken.
        if (modal.kind != AUTO_MODAL_DIALOG || m_busy || (m_dialog && modal.hwnd != m_dialog))
            return pass;
        if (!m_dialog) {
            m_dialog = modal.hwnd;
            // Being static, the flag could still be set from an earlier run.
            s_ended = false;
            s_dialogProc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(m_dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CViewRun::WatchEnd)));
            if (!ProbeWallpaper(modal))
                Opened();
        } else if (m_probing) {
            // The menu is on its way.
        } else if (!m_opened) {
            Opened();
        } else if (m_pending) {
            // Reporting comes a round after the act, so the viewer has handled the input by then.
            // For two steps the rounds go: act 0, report 0, act 1, report 1, press Done.
            Report(m_pending->first, m_pending->second);
            m_pending.reset();
        } else if (m_next < m_steps.size()) {
            m_busy = true;
            const bool taken = Act(m_next);
            m_pending.emplace(m_next++, taken);
            m_busy = false;
        } else if (!m_donePressed) {
            m_donePressed = true;
            Auto_PressTitleButton();
        } else {
            return pass;
        }
        // The empty message gives the loop something to fetch, so that it runs dry again and the
        // responder gets its next turn; without it an idle viewer could wait forever. The window
        // is checked because the step may have destroyed it.
        if (IsWindow(modal.hwnd))
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    if (m_kind == Kind::Picture)
        CImagePreviewDlg::Show(m_session->Frame(), m_path, m_type, TRUE);
    else if (m_kind == Kind::Video)
        CVideoDlg::Show(m_path, m_session->Frame(), TRUE);
    else
        CSVGViewDlg::Show(m_session->Frame(), m_path, m_type);
    // The responder holds this object, so it is removed before the run ends, and before the
    // remaining messages are drained, so no further step starts there.
    Auto_RemoveResponder(responder);
    Auto_RunUntilIdle();
    // A step that closed the viewer is said with the viewer gone.
    if (m_pending) {
        Report(m_pending->first, m_pending->second);
        m_pending.reset();
    }
    // The handle is kept after the window is gone, so it tells that a dialog was once shown, not
    // that one still is.
    return m_dialog != nullptr;
}

std::string CViewRun::VideoState()
{
    CVideoView *view = ObjectOf<CVideoView>(ViewWindow());
    if (!view)
        return "state=closed";
    // Failure is looked at first, then what the engine says, and the end flag last. A video that
    // played through and was started again thus reads as playing, and one that is neither playing
    // nor paused reads as ended or stopped depending on the flag.
    std::string state = "stopped";
    if (view->m_bFailed)
        state = "failed";
    else if (Engine_VideoGetState(view->m_pVideoEngine) == ENGINE_VIDEO_PLAYING)
        state = "playing";
    else if (Engine_VideoGetState(view->m_pVideoEngine) == ENGINE_VIDEO_PAUSED)
        state = "paused";
    else if (s_ended)
        state = "ended";
    std::string time = "-/-";
    if (view->m_pProgressBar)
        time = Narrow(static_cast<LPCWSTR>(view->m_pProgressBar->ElapsedText())) + "/" +
               Narrow(static_cast<LPCWSTR>(view->m_pProgressBar->TotalText()));
    const std::vector<AUTO_TOOLBAR_BUTTON> buttons = Auto_ToolbarGetButtons(BarOf(view->m_hWnd));
    const char *button = "-";
    // Play and pause are told apart by the command of the bar's first button, and anything other
    // than pause is printed as play; the dash stands for a bar without buttons.
    if (!buttons.empty())
        button = buttons.front().command == IDM_PLAYER_PAUSE ? "pause" : "play";
    return "state=" + state + " time=" + time + " button=" + button;
}

std::string CViewRun::SvgState()
{
    const CSvgView *svg = CSvgView::GetInstance(nullptr);
    std::string state = "closed";
    switch (svg ? svg->GetState() : SVG_STATE_CLOSED) {
    case SVG_STATE_OPEN:
        state = "open";
        break;
    case SVG_STATE_STOPPED:
        state = "stopped";
        break;
    case SVG_STATE_PLAYING:
        state = "playing";
        break;
    case SVG_STATE_PAUSED:
        state = "paused";
        break;
    default:
        break;
    }
    const HWND bar = BarOf(ViewWindow());
    // Without an SVG instance the line still has all its fields, with state closed, zoom 0 and pan
    // off.
    return "state=" + state + " zoom=" + std::to_string(svg ? svg->GetZoomStep() : 0) +
           " pan=" + OnOff(svg && svg->GetInteractionMode() == SVG_MODE_PAN) +
           " zoom-in=" + OnOff(ButtonEnabled(bar, IDM_PLAYER_ZOOM_IN)) +
           " zoom-out=" + OnOff(ButtonEnabled(bar, IDM_PLAYER_ZOOM_OUT));
}

std::string CViewRun::State()
{
    switch (m_kind) {
    case Kind::Picture:
        return PictureState();
    case Kind::Video:
        return VideoState();
    default:
        return SvgState();
    }
}

bool OneOf(const std::string &value, std::initializer_list<const char *> words)
{
    for (const char *word : words)
        if (value == word)
            return true;
    return false;
}

}  // namespace

// The checks here look at each value alone; whether the file's kind has the button is settled in
// Image_View, once the type is known. Act depends on them, as it parses numbers and points without
// checking again.
std::vector<Command::StepOption> Image_ViewStepOptions()
{
    return {
        {"--press", "BUTTON", "taps a button: play, pause, stop, zoom-in, zoom-out, pan, restart or done",
         [](const std::string &v) { return CommandOf(v) != 0; }},
        {"--wait", "MS", "lets MS milliseconds of the platform clock pass", Cli_WholeNumber(0, 3600000)},
        {"--tap", "X,Y", "taps the screen at a point",
         [](const std::string &v) {
             POINT point;
             return Viewer_ParsePoint(v, &point);
         }},
        {"--key", "KEY", "presses a key: up, down, left, right or enter",
         [](const std::string &v) { return OneOf(v, {"up", "down", "left", "right", "enter"}); }},
        {"--answer", "yes|no", "the answer of the next message box that asks (no when none is left)",
         [](const std::string &v) { return OneOf(v, {"yes", "no"}); }},
        {"--rotate", "", "turns the screen by 90 degrees", {}},
        {"--input-panel", "up|down", "raises or lowers the input panel",
         [](const std::string &v) { return OneOf(v, {"up", "down"}); }},
    };
}

// Returns 1 for a missing or unsuitable file or a run in which something failed, 2 for a button
// the kind lacks, and 0 otherwise.
int Image_View(const IMAGE_VIEW_LINE &line)
{
    const CString path(DevicePath(line.file).c_str());
    if (!File_Exists(path)) {
        std::fprintf(stderr, "image: no file %s\n", line.file.c_str());
        return 1;
    }
    const MEDIA_TYPE type = Media_TypeFromExtension(path, FALSE);
    const std::optional<Kind> kind = KindOf(type);
    if (!kind) {
        std::fprintf(stderr, "image: %s is not a picture, video or drawing\n", line.file.c_str());
        return 1;
    }
    // All presses are checked before the viewer opens, so a video line with play and then zoom-in
    // ends here with nothing played.
    for (const auto &[name, value] : line.steps)
        if (name == "--press" && !KindHasButton(*kind, CommandOf(value))) {
            std::fprintf(stderr, "image: a %s viewer has no %s button\n", KindName(*kind), value.c_str());
            return 2;
        }
    CViewRun run(line, *kind, path, type);
    return run.Run();
}
