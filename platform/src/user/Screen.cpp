// The screen: size and DPI from TESSALY_SCREEN, changed at run time by the
// automation, its orientation, and the system metrics that follow from the
// DPI.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// Keeps one Screen value for the process behind a mutex and answers metric and orientation queries
// from a fresh copy of it, so a change shows at the next call. SetScreen and Rotate store the new
// value and let go of that mutex before NotifyTopLevels sends WM_SETTINGCHANGE, so a window that
// asks for metrics in reply reads the new screen and does not block on it. The window state has
// its own lock, taken only for the notification.
class ScreenConfig {
public:
    static ScreenConfig &Get()
    {
        // Never destroyed, so threads still running while the process exits can read it.
        static ScreenConfig &config = *new ScreenConfig;
        return config;
    }

    Screen Read()
    {
        std::lock_guard lock(m_mutex);
        return m_screen;
    }

    // True when the screen changed.
    bool Write(const Screen &screen)
    {
        std::lock_guard lock(m_mutex);
        // Compared and stored under one lock; writing equal values gives false, and SetScreen then
        // sends nothing.
        bool changed = screen.width != m_screen.width || screen.height != m_screen.height ||
                       screen.dpi != m_screen.dpi || screen.quarterTurns != m_screen.quarterTurns;
        m_screen = screen;
        return changed;
    }

    Screen Rotate()
    {
        std::lock_guard lock(m_mutex);
        std::swap(m_screen.width, m_screen.height);
        // The sides swap with each turn: 480x800 at turn 0 becomes 800x480 at turn 1, and the
        // fourth turn is back at 0.
        m_screen.quarterTurns = (m_screen.quarterTurns + 1) % 4;
        return m_screen;
    }

private:
    ScreenConfig()
    {
        Screen fromEnvironment;
        if (ParseScreenDesc(getenv("TESSALY_SCREEN"), &fromEnvironment))
            m_screen = fromEnvironment;
    }

    std::mutex m_mutex;
    Screen m_screen;
};

// Read when the library loads, which is process start for every program.
[[maybe_unused]] const bool g_screenRead = (ScreenConfig::Get(), true);

struct MetricEntry {
    int index;
    int at96;
};

// Sizes at 96 DPI, scaled to the screen's DPI.
constexpr MetricEntry kScaledMetrics[] = {
    {SM_CXVSCROLL, 13}, {SM_CYHSCROLL, 13},  {SM_CYVSCROLL, 13},  {SM_CXHSCROLL, 13},  {SM_CYVTHUMB, 13},
    {SM_CXHTHUMB, 13},  {SM_CYCAPTION, 24},  {SM_CXBORDER, 1},    {SM_CYBORDER, 1},    {SM_CXDLGFRAME, 3},
    {SM_CYDLGFRAME, 3}, {SM_CYMENU, 26},     {SM_CXICON, 32},     {SM_CYICON, 32},     {SM_CXSMICON, 16},
    {SM_CYSMICON, 16},  {SM_CXCURSOR, 32},   {SM_CYCURSOR, 32},   {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4},
    {SM_CXEDGE, 2},     {SM_CYEDGE, 2},      {SM_CXICONSPACING, 64}, {SM_CYICONSPACING, 64},
};

// Rounds up, so a thin line does not vanish: a 1 pixel border is (120 + 95) / 96 = 2 at 120 DPI
// and still 1 at 24 DPI.
int ScaleBy(int value, int dpi)
{
    return (value * dpi + 95) / 96;
}

// Moves p past the digits to the first other character; a sign, a space or no digit at all fails.
bool ParseNumber(const char *&p, int *out)
{
    if (*p < '0' || *p > '9')
        return false;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p++ - '0');
        // Checked at each digit, so a long run of digits cannot overflow value.
        if (value > 100000)
            return false;
    }
    *out = int(value);
    return true;
}

}  // namespace

void NotifyTopLevels(UINT msg, WPARAM wParam, LPARAM lParam)
{
    State &s = State::Get();
    Lock lock(s.mutex);
    // Handles are copied first and looked up again at each send, so the loop does not depend on
    // the list staying unchanged between sends.
    std::vector<HWND> targets;
    for (Window *w : s.topLevels)
        targets.push_back(w->hwnd);
    for (HWND hwnd : targets)
        SendNotify(lock, FindWindow(hwnd), msg, wParam, lParam);
}

// Accepts "480x800" or "480x800@192"; without the @ part the DPI keeps Screen's default. *out is
// written only on success.
bool ParseScreenDesc(const char *text, Screen *out)
{
    if (!text)
        return false;
    Screen parsed;
    const char *p = text;
    if (!ParseNumber(p, &parsed.width) || *p++ != 'x' || !ParseNumber(p, &parsed.height))
        return false;
    if (*p == '@' && !ParseNumber(++p, &parsed.dpi))
        return false;
    if (*p != 0)
        return false;
    auto inside = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (!inside(parsed.width, 1, 10000) || !inside(parsed.height, 1, 10000) || !inside(parsed.dpi, 24, 1000))
        return false;
    *out = parsed;
    return true;
}

Screen GetScreen()
{
    return ScreenConfig::Get().Read();
}

void SetScreen(const Screen &screen)
{
    if (ScreenConfig::Get().Write(screen))
        NotifyTopLevels(WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
}

void Rotate()
{
    ScreenConfig::Get().Rotate();
    NotifyTopLevels(WM_SETTINGCHANGE, SETTINGCHANGE_RESET, 0);
}

int Metric(int index)
{
    Screen screen = GetScreen();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
        return screen.width;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
        return screen.height;
    default:
        break;
    }
    // An index missing from the table ends as 0.
    for (const MetricEntry &entry : kScaledMetrics)
        if (entry.index == index)
            return ScaleBy(entry.at96, screen.dpi);
    return 0;
}

}  // namespace plat::wm

extern "C" PLATFORM_API int GetSystemMetrics(int index)
{
    return plat::wm::Metric(index);
}

extern "C" PLATFORM_API LONG ChangeDisplaySettingsExW(LPCWSTR, LPDEVMODEW mode, HWND, DWORD flags, LPVOID)
{
    // Only the question the forms ask: which way the display is turned.
    if (!mode || mode->dmSize != sizeof(DEVMODEW) || flags != CDS_TEST || mode->dmFields != DM_DISPLAYORIENTATION)
        return DISP_CHANGE_BADMODE;
    // Indexed by quarter turns: one Rotate from the default reports DMDO_90.
    static constexpr DWORD kOrientations[] = {DMDO_DEFAULT, DMDO_90, DMDO_180, DMDO_270};
    mode->dmDisplayOrientation = kOrientations[plat::wm::GetScreen().quarterTurns];
    return DISP_CHANGE_SUCCESSFUL;
}
