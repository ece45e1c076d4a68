#include "forms/toolkit/LinkPolicy.h"

#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/text/Links.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/ShellHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/inet.h"
#include "resources/tessaly_res.h"
#include "store/MsgContent.h"

namespace {

// The browser's schemes and the media player's; no other program is handed
// an address from received content.
constexpr LPCWSTR kWebSchemes[] = {u"http", u"https", u"ftp", u"wsp", u"rtsp"};

// Longer addresses are no links a sender meant a person to follow.
constexpr int kMaxWebChars = 2048;
// How much of a refused target the refusal shows.
constexpr int kShownTargetChars = 60;

bool IsControl(WCHAR ch)
{
    return ch < 0x20 || ch == 0x7F;
}

bool HasControl(const CString &text)
{
    for (int i = 0; i < text.GetLength(); ++i)
        if (IsControl(text[i]))
            return true;
    return false;
}

bool IsWebScheme(LPCWSTR scheme, int length)
{
    for (LPCWSTR web : kWebSchemes)
        if (lstrlenW(web) == length && _wcsnicmp(scheme, web, size_t(length)) == 0)
            return true;
    return false;
}

bool IsWebAddress(const CString &target, CString *canonical)
{
    const int colon = target.Find(u':');
    if (colon <= 0 || !IsWebScheme(target, colon) || target.GetLength() > kMaxWebChars || HasControl(target))
        return false;
    if (!QVR_Global::LoadWinINet())
        return false;
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = 1;
    parts.dwHostNameLength = 1;
    DWORD scheme = 0;
    WORD port = 0;
    if (!Url_Crack(target, &parts, &scheme, &port, 0) || !parts.lpszScheme || parts.dwHostNameLength == 0)
        return false;
    // The scheme starts the canonical URL that was cracked.
    *canonical = CString(parts.lpszScheme);
    return IsWebScheme(parts.lpszScheme, int(parts.dwSchemeLength)) && canonical->GetLength() <= kMaxWebChars;
}

bool IsExistingFile(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsPartName(const CString &target, LPCWSTR folder, CString *path)
{
    if (!folder || !*folder)
        return false;
    const int fragment = target.Find(u'#');
    const CString name = fragment < 0 ? target : target.Left(fragment);
    if (!Part_IsPlainFileName(name) || name.Find(u':') >= 0 || name.Find(u'*') >= 0 || name.Find(u'?') >= 0)
        return false;
    *path = Path_WithBackslash(folder) + name;
    return IsExistingFile(*path);
}

void ShowRefusal(HWND owner, const CString &target)
{
    // A line break or other control character of the sender's would lay out
    // the message as the sender likes.
    CString shown;
    for (int i = 0; i < target.GetLength() && i < kShownTargetChars; ++i)
        shown += IsControl(target[i]) ? u' ' : target[i];
    if (target.GetLength() > kShownTargetChars)
        shown += u"...";
    CString text;
    text.Format(Res_LoadUiString(IDS_LINK_REFUSED), static_cast<LPCWSTR>(shown));
    Ui_MessageBoxText(owner, text, MB_OK | MB_ICONEXCLAMATION);
}

CString Trimmed(LPCWSTR target)
{
    CString text(target ? target : u"");
    text.TrimLeft();
    text.TrimRight();
    return text;
}

}  // namespace

LINK_RECEIVED_KIND Link_ClassifyReceived(LPCWSTR target, LPCWSTR folder, CString *resolved)
{
    CString found;
    LINK_RECEIVED_KIND kind = LINK_RECEIVED_REFUSED;
    const CString text = Trimmed(target);
    if (text.IsEmpty() || text[0] == u'#')
        kind = LINK_RECEIVED_NOTHING;
    // The hypertext view's own rule, so a mailto it shows as a link is one here.
    else if (Link_GetMailtoAddress(text, Link_GetLimits(), &found))
        kind = LINK_RECEIVED_MAIL;
    else if (IsWebAddress(text, &found))
        kind = LINK_RECEIVED_WEB;
    else if (IsPartName(text, folder, &found))
        kind = LINK_RECEIVED_PART;
    if (resolved)
        *resolved = kind == LINK_RECEIVED_NOTHING || kind == LINK_RECEIVED_REFUSED ? CString() : found;
    return kind;
}

BOOL Link_OpenReceived(HWND owner, LPCWSTR target, LPCWSTR folder)
{
    CString resolved;
    switch (Link_ClassifyReceived(target, folder, &resolved)) {
    case LINK_RECEIVED_WEB:
        return Shell_OpenDocument(resolved);
    case LINK_RECEIVED_PART:
        return Shell_OpenTempCopy(resolved, owner);
    case LINK_RECEIVED_REFUSED:
        ShowRefusal(owner, Trimmed(target));
        return FALSE;
    default:
        return FALSE;
    }
}
