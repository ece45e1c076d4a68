// Full-screen dialogs: the title-bar button and task-bar state the shell
// keeps for each top-level window (or its extended style asks for), and the dialog set-up that sizes a
// dialog to the band between the navigation bar and the soft-key band.
#include <map>
#include <mutex>

#include "shell/ShellFrame.h"
#include "shell/ShellUi.h"

namespace plat::shellui {

namespace {

struct WindowRecord {
    int button = 0;
    bool hideNavigationBar = false;
    bool hideSipButton = false;
};

class WindowRecords {
public:
    static WindowRecords &Get()
    {
        // Never destroyed: windows may still be set up while the process exits.
        static WindowRecords &records = *new WindowRecords;
        return records;
    }

    template <class Edit>
    void Change(HWND topLevel, Edit change)
    {
        std::lock_guard lock(m_lock);
        // Handles are never given twice, so a destroyed window's record only
        // takes room.
        std::erase_if(m_records, [](const auto &entry) { return !IsWindow(entry.first); });
        change(m_records[topLevel]);
    }

    WindowRecord Of(HWND topLevel)
    {
        std::lock_guard lock(m_lock);
        auto it = m_records.find(topLevel);
        return it != m_records.end() && IsWindow(topLevel) ? it->second : WindowRecord{};
    }

private:
    std::mutex m_lock;
    std::map<HWND, WindowRecord> m_records;
};

// A SHOW/HIDE pair of SHFullScreen bits: the later word wins.
void ApplyPair(DWORD state, DWORD show, DWORD hide, bool *hidden)
{
    if (state & show)
        *hidden = false;
    if (state & hide)
        *hidden = true;
}

constexpr DWORD kSizingFlags = SHIDIF_SIZEDLG | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_FULLSCREENNOMENUBAR;
constexpr DWORD kFrameStyles = WS_CAPTION | WS_BORDER | WS_DLGFRAME;

// The band on the screen the sizing flags ask for.
RECT SizingBand(DWORD flags)
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    RECT band{0, NavigationBarHeight(), width, height};
    if (flags & SHIDIF_FULLSCREENNOMENUBAR)
        return band;
    band.bottom -= GetSystemMetrics(SM_CYMENU);
    if (!(flags & SHIDIF_SIZEDLGFULLSCREEN) && PanelShown()) {
        SIPINFO sip{};
        FillSipInfo(&sip);
        band.bottom = sip.rcSipRect.top;
    }
    return band;
}

// The title goes to the navigation bar, so the dialog loses its own frame.
void SizeToBand(HWND dialog, DWORD flags)
{
    LONG style = GetWindowLongW(dialog, GWL_STYLE);
    SetWindowLongW(dialog, GWL_STYLE, LONG(style & ~LONG(kFrameStyles)));
    RECT band = SizingBand(flags);
    if (style & WS_CHILD)
        MapWindowPoints(nullptr, GetParent(dialog), reinterpret_cast<POINT *>(&band), 2);
    SetWindowPos(dialog, nullptr, band.left, band.top, band.right - band.left, band.bottom - band.top,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

HWND TopLevelOf(HWND hwnd)
{
    if (!IsWindow(hwnd))
        return nullptr;
    while (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) {
        HWND parent = GetParent(hwnd);
        if (!parent)
            break;
        hwnd = parent;
    }
    return hwnd;
}

int TitleButtonOf(HWND topLevel)
{
    int button = WindowRecords::Get().Of(topLevel).button;
    // A window may ask for the ok button by its extended style alone, without
    // ever calling the shell.
    if (!button && (DWORD(GetWindowLongW(topLevel, GWL_EXSTYLE)) & WS_EX_CAPTIONOKBTN))
        return IDOK;
    return button;
}

bool HidesNavigationBar(HWND topLevel)
{
    return WindowRecords::Get().Of(topLevel).hideNavigationBar;
}

bool HidesSipButton(HWND window)
{
    return WindowRecords::Get().Of(TopLevelOf(window)).hideSipButton;
}

}  // namespace plat::shellui

using namespace plat::shellui;

extern "C" PLATFORM_API BOOL SHDoneButton(HWND hwnd, DWORD state)
{
    Touch();
    HWND topLevel = TopLevelOf(hwnd);
    if (!topLevel)
        return FALSE;
    int button = 0;
    switch (state) {
    case SHDB_SHOW:
        button = IDOK;
        break;
    case SHDB_SHOWCANCEL:
        button = IDCANCEL;
        break;
    case SHDB_HIDE:
        // Hidden, however it was asked for.
        SetWindowLongW(topLevel, GWL_EXSTYLE,
                       LONG(DWORD(GetWindowLongW(topLevel, GWL_EXSTYLE)) & ~DWORD(WS_EX_CAPTIONOKBTN)));
        break;
    default:
        return FALSE;
    }
    WindowRecords::Get().Change(topLevel, [button](WindowRecord &r) { r.button = button; });
    RefreshNavigationBar();
    return TRUE;
}

// The bar shows no start icon, so SHFS_SHOWSTARTICON and HIDESTARTICON
// change nothing.
extern "C" PLATFORM_API BOOL SHFullScreen(HWND hwnd, DWORD state)
{
    Touch();
    HWND topLevel = TopLevelOf(hwnd);
    if (!topLevel)
        return FALSE;
    WindowRecords::Get().Change(topLevel, [state](WindowRecord &r) {
        ApplyPair(state, SHFS_SHOWTASKBAR, SHFS_HIDETASKBAR, &r.hideNavigationBar);
        ApplyPair(state, SHFS_SHOWSIPBUTTON, SHFS_HIDESIPBUTTON, &r.hideSipButton);
    });
    RefreshNavigationBar();
    return TRUE;
}

extern "C" PLATFORM_API BOOL SHInitDialog(SHINITDLGINFO *info)
{
    Touch();
    if (!info || !IsWindow(info->hDlg))
        return FALSE;
    if (!(info->dwMask & SHIDIM_FLAGS))
        return TRUE;
    HWND dialog = info->hDlg;
    DWORD flags = info->dwFlags;
    if (flags & SHIDIF_CANCELBUTTON)
        SHDoneButton(dialog, SHDB_SHOWCANCEL);
    else if (flags & SHIDIF_DONEBUTTON)
        SHDoneButton(dialog, SHDB_SHOW);
    if (flags & SHIDIF_SIPDOWN)
        ShowPanel(false);
    if (flags & kSizingFlags)
        SizeToBand(dialog, flags);
    if (flags & SHIDIF_EMPTYMENU) {
        SHMENUBARINFO bar{};
        bar.cbSize = sizeof bar;
        bar.hwndParent = dialog;
        bar.dwFlags = SHCMBF_EMPTYBAR;
        SHCreateMenuBar(&bar);
    }
    return TRUE;
}
