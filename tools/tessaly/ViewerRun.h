// What the commands that show a viewer in the tool's own process share: the
// screen they ask for, a full-screen frame standing for the current form,
// the driven clock, the answers message boxes get, the launches the viewer
// caused and screenshots, each said on a line of its own.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/framework/BaseWnd.h"
#include "platform/automation.h"
#include "tools/tessaly/ProcessStrings.h"

// "<w>x<h>" with both sides from 100 to 2000.
bool Viewer_ParseScreen(const std::string &text, SIZE *size);

// A top-level window covering the screen, titled with the file's name and
// set as the current form while it lives. It fills the screen again when
// the screen turns, then tells its owner.
class CViewerFrame : public CBaseWnd {
public:
    explicit CViewerFrame(LPCWSTR title);
    ~CViewerFrame() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);

    std::function<void()> m_onTurn;

protected:
    static const MSGMAP s_messageMap;
};

class CViewerSession {
public:
    // Sets the screen (when given) and the driven clock, loads the forms'
    // resources and makes the frame. answers ("yes" or "no") go to the
    // message boxes in turn; screenshots is a host folder, made when
    // missing.
    CViewerSession(const std::optional<SIZE> &screen, LPCWSTR title, std::vector<std::string> answers,
                   const std::optional<std::string> &screenshots);
    ~CViewerSession();
    CViewerSession(const CViewerSession &) = delete;
    CViewerSession &operator=(const CViewerSession &) = delete;

    HWND Frame() const { return m_frame.m_hWnd; }
    CViewerFrame &FrameWindow() { return m_frame; }
    CResModule &Resources() { return m_strings.Resources(); }
    // Prints "opened <program>" for each launch since the last call.
    void PrintLaunches();
    // With a screenshot folder, saves the screen as "<name>.png" there and
    // prints "screenshot <path> <w>x<h>"; false when it could not be saved.
    bool Screenshot(const std::string &name);
    // Lets ms of the platform clock pass in small steps, so that every
    // timer on the way fires at its time.
    static void Wait(unsigned ms);
    // The screen's size, "<w>x<h>".
    static std::string ScreenText();

private:
    // Prints a message box's text and answers it: Yes or No from the next
    // answer (No when none is left), else its default button.
    AUTO_ANSWER AnswerBox(const AUTO_MODAL &box);

    CProcessStrings m_strings;
    CViewerFrame m_frame;
    std::deque<std::string> m_answers;
    std::optional<std::string> m_screenshots;
    size_t m_launchesSeen = 0;
    DWORD m_responder = 0;
};

// A step of a viewer run as its line and file name say it: "press pause",
// "wait 1000", "rotate".
std::string Viewer_StepText(const std::pair<std::string, std::string> &step);
// The screenshot's name of step index (from 0): "2-press-pause".
std::string Viewer_StepShotName(size_t index, const std::string &text);
// "<x>,<y>" with both at least 0.
bool Viewer_ParsePoint(const std::string &text, POINT *point);
