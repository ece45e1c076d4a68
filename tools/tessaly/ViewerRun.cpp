/*
 * Drives a viewer inside the tool's process and reports on standard output what happens to it. The
 * session fixes the screen, DPI and clock before its frame is created, then registers a responder
 * that answers message boxes while the viewer runs. Steps are let through by advancing the clock,
 * and launches and screenshots are printed on request. The frame registers itself as the current
 * form and follows later changes of the screen's size. The free functions turn command-line text
 * into sizes and points, and steps into labels and file names.
 */
#include "tools/tessaly/ViewerRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/Utf8.h"
#include "core/framework/UiUtils.h"
#include "platform/systime.h"
#include "platform/testing.h"

namespace {

constexpr int kMinScreenSide = 100;
constexpr int kMaxScreenSide = 2000;
// A screen's DPI grows with its shorter side: 96 for 240 pixels.
constexpr int kBaseSide = 240;
constexpr int kBaseDpi = 96;
// The platform clock moves in steps no longer than the pictures' own clock.
constexpr unsigned kClockStep = 10;

constexpr LPCWSTR kFrameClass = u"TessalyViewerFrame";

std::string AnswerName(int button)
{
    switch (button) {
    case IDYES:
        return "yes";
    case IDNO:
        return "no";
    case IDOK:
        return "ok";
    case IDCANCEL:
        return "cancel";
    default:
        return std::to_string(button);
    }
}

bool HasButton(const AUTO_MODAL &box, int id)
{
    return std::any_of(box.buttons.begin(), box.buttons.end(), [id](const AUTO_BUTTON &b) { return b.id == id; });
}

// A message box's lines joined into one.
std::string OneLine(const std::u16string &text)
{
    std::string line = Narrow(text);
    std::replace(line.begin(), line.end(), '\n', ' ');
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    return line;
}

}  // namespace

bool Viewer_ParseScreen(const std::string &text, SIZE *size)
{
    int width = 0, height = 0;
    char tail = 0;
    // The %c matches only when something follows the height: "240x320" gives two conversions and
    // passes, "240x320a" gives three and is refused.
    if (std::sscanf(text.c_str(), "%dx%d%c", &width, &height, &tail) != 2)
        return false;
    if (width < kMinScreenSide || height < kMinScreenSide || width > kMaxScreenSide || height > kMaxScreenSide)
        return false;
    *size = SIZE{width, height};
    return true;
}

std::string Viewer_StepText(const std::pair<std::string, std::string> &step)
{
    // The option's leading dashes go, so "--press" with "pause" becomes "press pause"; dashes
    // inside the word stay.
    std::string text = step.first.substr(step.first.find_first_not_of('-'));
    if (!step.second.empty())
        text += " " + step.second;
    return text;
}

std::string Viewer_StepShotName(size_t index, const std::string &text)
{
    std::string name = std::to_string(index + 1) + "-" + text;
    std::replace(name.begin(), name.end(), ' ', '-');
    return name;
}

bool Viewer_ParsePoint(const std::string &text, POINT *point)
{
    int x = 0, y = 0;
    char tail = 0;
    // As with the screen, a third conversion means trailing text. Zero is a valid coordinate, and
    // the caller's point is left alone on failure.
    if (std::sscanf(text.c_str(), "%d,%d%c", &x, &y, &tail) != 2 || x < 0 || y < 0)
        return false;
    *point = POINT{x, y};
    return true;
}

// ---- The frame -------------------------------------------------------------------

CViewerFrame::CViewerFrame(LPCWSTR title)
{
    Create(kFrameClass, title, WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
           GetSystemMetrics(SM_CYSCREEN), GetModuleHandleW(nullptr), nullptr, nullptr, nullptr);
    QVR_Global::GetGlobal()->m_hFormWnd = m_hWnd;
}

CViewerFrame::~CViewerFrame()
{
    // Another window may have become the current form since, and its handle must stay.
    if (QVR_Global::GetGlobal()->m_hFormWnd == m_hWnd)
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
}

namespace {

constexpr MSGMAP_ENTRY kFrameEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CViewerFrame::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CViewerFrame::s_messageMap = {&CBaseWnd::s_messageMap, kFrameEntries};

const MSGMAP *CViewerFrame::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CViewerFrame::OnSettingChange(WPARAM, LPARAM)
{
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    RECT r{};
    GetWindowRect(&r);
    // The message also comes for settings that have nothing to do with the screen; a frame that
    // already fits must not report a turn.
    if (r.right - r.left == width && r.bottom - r.top == height)
        return 0;
    // The frame is resized before the owner is told, so the callback can measure it at its new
    // size.
    MoveWindow(m_hWnd, 0, 0, width, height, TRUE);
    if (m_onTurn)
        m_onTurn();
    return 0;
}

// ---- The session -------------------------------------------------------------------

namespace {

// The screen goes before anything is made on it.
LPCWSTR AfterScreen(const std::optional<SIZE> &screen, LPCWSTR title)
{
    if (screen) {
        // The shorter side gives the same DPI upright and turned: 480x640 and 640x480 both give 96
        // * 480 / 240 = 192. Multiplying first keeps the integer division from losing the fraction
        // early.
        const int shorter = std::min(screen->cx, screen->cy);
        Auto_SetScreen(screen->cx, screen->cy, kBaseDpi * shorter / kBaseSide);
    }
    // The forms lay out at the screen's DPI, read once, as the host does.
    Ui_InitScreenDpi();
    // The driven clock starts at the present UTC time and is moved on by Wait.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    Test_DriveClock(now);
    return title;
}

}  // namespace

// Members are made in declaration order, so m_strings comes first. AfterScreen then runs as an
// argument of m_frame, which puts the screen and clock in place before the frame's constructor
// asks for the screen's size. Reordering the members would change this.
CViewerSession::CViewerSession(const std::optional<SIZE> &screen, LPCWSTR title, std::vector<std::string> answers,
                               const std::optional<std::string> &screenshots)
    : m_frame(AfterScreen(screen, title)), m_answers(answers.begin(), answers.end()), m_screenshots(screenshots)
{
    if (m_screenshots) {
        std::error_code ignored;
        std::filesystem::create_directories(*m_screenshots, ignored);
    }
    // Launches already in the journal belong to earlier runs and are not printed by this session.
    m_launchesSeen = Test_ReadLaunchJournal().size();
    // The responder holds this object's address, so the destructor has to remove it. Modals other
    // than message boxes are passed on.
    m_responder = Auto_AddResponder([this](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_MESSAGEBOX)
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        return AnswerBox(modal);
    });
    Auto_RunUntilIdle();
}

CViewerSession::~CViewerSession()
{
    Auto_RemoveResponder(m_responder);
}

AUTO_ANSWER CViewerSession::AnswerBox(const AUTO_MODAL &box)
{
    int button = box.defaultButton;
    if (HasButton(box, IDYES) || HasButton(box, IDNO)) {
        button = IDNO;
        if (!m_answers.empty()) {
            // Each box with Yes or No uses up one answer; any text but "yes" counts as No.
            button = m_answers.front() == "yes" ? IDYES : IDNO;
            m_answers.pop_front();
        }
    }
    // The chosen button may not be on the box, as when No is chosen and the box has only Yes; the
    // first button is taken then. A box that lists no buttons keeps the choice.
    if (!HasButton(box, button) && !box.buttons.empty())
        button = box.buttons.front().id;
    std::printf("message: %s [%s]\n", OneLine(box.text).c_str(), AnswerName(button).c_str());
    std::fflush(stdout);
    return AUTO_ANSWER{AUTO_REPLY::Answered, button};
}

void CViewerSession::PrintLaunches()
{
    const std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    for (size_t i = m_launchesSeen; i < launches.size(); ++i)
        std::printf("opened %s\n", launches[i].program.c_str());
    // The count never goes back, so a journal that has become shorter does not cause old entries
    // to be printed again.
    m_launchesSeen = std::max(m_launchesSeen, launches.size());
}

bool CViewerSession::Screenshot(const std::string &name)
{
    // Without a folder there is nothing to save, which counts as success.
    if (!m_screenshots)
        return true;
    const std::string path = *m_screenshots + "/" + name + ".png";
    if (!Auto_SaveScreenshot(path.c_str())) {
        std::fprintf(stderr, "image: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("screenshot %s %s\n", path.c_str(), ScreenText().c_str());
    return true;
}

void CViewerSession::Wait(unsigned ms)
{
    // The last step takes what is left: 25 ms pass as 10, 10 and 5.
    while (ms > 0) {
        const unsigned step = std::min(ms, kClockStep);
        Auto_AdvanceClock(step);
        ms -= step;
    }
}

std::string CViewerSession::ScreenText()
{
    return std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" + std::to_string(GetSystemMetrics(SM_CYSCREEN));
}
