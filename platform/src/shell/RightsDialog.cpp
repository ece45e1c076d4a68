// The rights view of a protected file: one line per right the file has,
// with what is left of it, over an OK button.
#include <string>
#include <vector>

#include "internal/Utf.h"
#include "platform/shell.h"
#include "shell/DrmAccess.h"
#include "user/TemplateWriter.h"

namespace {

using plat::DrmDatabase;
using plat::DrmUse;

// Layout, in dialog units.
constexpr int kMargin = 6;
constexpr int kWidth = 128;
constexpr int kLineHeight = 10;
constexpr int kButtonWidth = 40;
constexpr int kButtonHeight = 14;

struct RightName {
    DWORD right;
    const char16_t *name;
};
// The order here is the order of the lines in the dialog.
constexpr RightName kRights[] = {{FDRRF_PLAY, u"Play"},
                                 {FDRRF_DISPLAY, u"Display"},
                                 {FDRRF_EXECUTE, u"Run"},
                                 {FDRRF_PRINT, u"Print"},
                                 {FDRRF_FORWARD, u"Forward"}};

// A negative count means no limit. Otherwise 1 gives "1 use left" and 3 gives "3 uses left".
std::u16string CountText(int remaining)
{
    if (remaining < 0)
        return u"unlimited";
    return plat::FromUtf8(std::to_string(remaining)) + (remaining == 1 ? u" use left" : u" uses left");
}

// What the line of a right says; empty when the file has no such right and
// the line would say nothing. Forwarding is always told, as users ask
// whether they may pass a file on.
std::u16string RightText(DrmDatabase &db, const std::string &uri, const RightName &right)
{
    DrmUse use = plat::DrmUseOf(db, uri, right.right, false);
    int remaining = 0;
    std::u16string state;
    // A recorded right that is not usable is told apart by its count: 0 reads "used up", while
    // anything else, such as 3 or a negative count, means uses remain but the right no longer
    // holds, so "expired".
    if (db.Remaining(uri, right.right, &remaining))
        state = use == DrmUse::Usable ? CountText(remaining) : remaining == 0 ? u"used up" : u"expired";
    else if (right.right == FDRRF_FORWARD)
        state = use == DrmUse::Usable ? u"allowed" : u"not allowed";
    return state.empty() ? state : std::u16string(right.name) + u": " + state;
}

// Accepts either slash; a path without one is returned whole.
std::u16string FileNameOf(LPCWSTR path)
{
    std::u16string text = path;
    size_t slash = text.find_last_of(u"\\/");
    return slash == std::u16string::npos ? text : text.substr(slash + 1);
}

// The height grows with the lines. Three lines put the button at 6 + 30 + 6 = 42 and make the
// dialog 42 + 14 + 6 = 62 units high. The header's item count is the lines plus the button and
// must match the number of Item calls below.
plat::dlg::TemplateWriter RightsTemplate(const std::vector<std::u16string> &lines)
{
    using plat::dlg::kButtonClass;
    using plat::dlg::kStaticClass;
    int buttonTop = kMargin + kLineHeight * int(lines.size()) + kMargin;
    plat::dlg::TemplateWriter t;
    t.Header(WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_CENTER, 0, WORD(lines.size() + 1),
             RECT{0, 0, kWidth, buttonTop + kButtonHeight + kMargin}, FILEDRM_RIGHTS_TITLE);
    int top = kMargin;
    for (const std::u16string &line : lines) {
        // SS_NOPREFIX keeps an ampersand in a file name from being taken as a shortcut mark. The
        // lines share one id, as nothing looks them up.
        t.Item(WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, RECT{kMargin, top, kWidth - kMargin, top + kLineHeight},
               WORD(0xFFFF), kStaticClass, line);
        top += kLineHeight;
    }
    int left = (kWidth - kButtonWidth) / 2;
    t.Item(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON,
           RECT{left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight}, IDOK, kButtonClass, u"OK");
    return t;
}

INT_PTR RightsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM)
{
    switch (msg) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        // Escape arrives as IDCANCEL although the template has no such button.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// Every check comes before the dialog, so a failure returns its code with nothing shown. A file
// that is not a container gives E_DRM_NOT_DRM, a database that does not open E_FAIL.
extern "C" PLATFORM_API HRESULT FileDrmShowLicenseInfo(HWND owner, LPCWSTR path)
{
    plat::DrmFile file;
    HRESULT hr = plat::InspectDrmFile(path, &file);
    if (FAILED(hr))
        return hr;
    if (!file.isContainer)
        return E_DRM_NOT_DRM;
    DrmDatabase db;
    if (!db.Open())
        return E_FAIL;
    // The file name is the first line, and the Forward line is never empty, so the dialog has at
    // least two.
    std::vector<std::u16string> lines{FileNameOf(path)};
    for (const RightName &right : kRights) {
        std::u16string text = RightText(db, file.container.uri, right);
        if (!text.empty())
            lines.push_back(std::move(text));
    }
    plat::dlg::TemplateWriter dialog = RightsTemplate(lines);
    // Blocks until the dialog ends, which keeps the template's memory alive while it is in use.
    // Which button closed it makes no difference to the result.
    DialogBoxIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(dialog.Data()), owner, RightsProc, 0);
    return S_OK;
}
