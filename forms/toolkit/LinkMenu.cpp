// The menu of a link the user activates in a text view or an HTML page.
#include <cstring>

#include "core/framework/ResModule.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "forms/toolkit/LinkPolicy.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

// Popups of the forms' context menu by position.
enum {
    LINK_MENU_PHONE = 13,
    LINK_MENU_EMAIL = 14,
    LINK_MENU_WEB = 15,
};

constexpr WCHAR kMailtoScheme[] = u"mailto:";
constexpr int kMailtoChars = 7;

// Items that only the MMS policy (setting 181) lets the user choose.
constexpr UINT kPolicyItems[] = {IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_VOICE_MAIL, IDM_LINK_BLACK_LIST};
// Items of the e-mail popup a page's mail link does not serve, and those
// only the sending policy allows there.
constexpr UINT kPageMailGreyItems[] = {IDM_LINK_NEW_CONTACT, IDM_LINK_BLACK_LIST};
constexpr UINT kPageMailPolicyItems[] = {IDM_LINK_SMS, IDM_LINK_MMS, IDM_LINK_VOICE_MAIL};
// A page's link target is taken up to this many characters.
constexpr int kPageTargetChars = 1000;

CString WithoutMailto(const CString &address)
{
    if (address.GetLength() >= kMailtoChars && _wcsnicmp(address, kMailtoScheme, kMailtoChars) == 0)
        return address.Mid(kMailtoChars);
    return address;
}

// The popup for a link activated at a point; -1 for a kind without one.
int PopupOfKind(int kind)
{
    if (Link_IsWebType(kind))
        return LINK_MENU_WEB;
    if (kind == LINK_TYPE_EMAIL)
        return LINK_MENU_EMAIL;
    if (kind == LINK_TYPE_PHONE)
        return LINK_MENU_PHONE;
    return -1;
}

// Activated by a key there is no point to show a menu at: a web link opens
// at once, by the rule every received link follows, which refuses a file
// or any scheme but the browser's and the media player's. The text has no
// folder of its own, so no link of it names a part.
void OpenByKey(HWND owner, const CHyperLink &link)
{
    if (Link_IsWebType(link.type))
        Link_OpenReceived(owner, link.address, nullptr);
}

void AdjustItems(HMENU popup, int position)
{
    if (position != LINK_MENU_WEB)
        Ui_AdjustVoiceMailItem(popup);
    if (Config_GetDword(SETTING_DWORD_SUPPORT_BLACK_LIST) == 0)
        DeleteMenu(popup, IDM_LINK_BLACK_LIST, MF_BYCOMMAND);
    if (Config_GetDword(SETTING_DWORD_PUSH_POLICY) == 0)
        for (UINT item : kPolicyItems)
            EnableMenuItem(popup, item, MF_BYCOMMAND | MF_GRAYED);
}

}  // namespace

int Ui_TrackLinkMenu(HWND textWindow, HWND owner, const CHyperLink *link, LPARAM point, LINK_CHOICE *chosen)
{
    SendMessageW(textWindow, WM_HYPERTEXT_ACTIVATE, 2, 0);
    if (!link)
        return 0;
    if (point == 0) {
        OpenByKey(owner, *link);
        return 0;
    }
    int position = PopupOfKind(link->type);
    CResModule *resources = Res_GetProcessModule();
    HMENU menu = position >= 0 && resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
    HMENU popup = menu ? GetSubMenu(menu, position) : nullptr;
    if (popup) {
        if (chosen)
            *chosen = Ui_GetLinkChoice(*link);
        AdjustItems(popup, position);
        TrackPopupMenuEx(popup, TPM_LEFTALIGN | TPM_TOPALIGN, short(LOWORD(point)), short(HIWORD(point)), owner,
                         nullptr);
    }
    if (menu)
        DestroyMenu(menu);
    return 0;
}

LINK_CHOICE Ui_GetLinkChoice(const CHyperLink &link)
{
    return {link.type == LINK_TYPE_EMAIL ? WithoutMailto(link.address) : link.address, link.type};
}

void Ui_AdjustVoiceMailItem(HMENU menu)
{
    Ui_AdjustVoiceMailItem(menu, IDM_LINK_VOICE_MAIL);
}

void Ui_AdjustVoiceMailItem(HMENU menu, UINT item)
{
    if (Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) == 0) {
        DeleteMenu(menu, item, MF_BYCOMMAND);
        return;
    }
    CString format, typeName, text;
    Ui_GetMenuItemTextById(menu, item, &format);
    Config_GetString(SETTING_STRING_VOICEMAIL_NAME, &typeName, CONFIG_STRING_CHARS);
    text.Format(format, static_cast<LPCWSTR>(typeName));
    Ui_SetMenuItemText(menu, item, text);
}

BOOL Link_IsMailtoTarget(LPCWSTR target)
{
    return target && _wcsnicmp(target, kMailtoScheme, kMailtoChars) == 0;
}

BOOL Link_FromPageTarget(LPCSTR target, CString *link)
{
    link->Empty();
    if (!target || !Text_Utf8ToString(link, reinterpret_cast<const BYTE *>(target), int(strlen(target))))
        return FALSE;
    *link = link->Left(kPageTargetChars);
    return TRUE;
}

HMENU Ui_LoadPageLinkMenu(LPCWSTR target, HMENU *menu, LINK_CHOICE *chosen)
{
    *menu = nullptr;
    const CString href(target ? target : u"");
    if (href.IsEmpty())
        return nullptr;
    CResModule *resources = Res_GetProcessModule();
    *menu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
    if (!*menu)
        return nullptr;
    if (!Link_IsMailtoTarget(href)) {
        *chosen = LINK_CHOICE{href, LINK_TYPE_NONE};
        return GetSubMenu(*menu, LINK_MENU_WEB);
    }
    CString address;
    if (!Link_GetMailtoAddress(href, Link_GetLimits(), &address))
        address = href.Mid(kMailtoChars);
    *chosen = LINK_CHOICE{address, LINK_TYPE_EMAIL};
    HMENU popup = GetSubMenu(*menu, LINK_MENU_EMAIL);
    Ui_AdjustVoiceMailItem(popup);
    for (UINT item : kPageMailGreyItems)
        EnableMenuItem(popup, item, MF_BYCOMMAND | MF_GRAYED);
    if (Config_GetDword(SETTING_DWORD_PUSH_POLICY) == 0)
        for (UINT item : kPageMailPolicyItems)
            EnableMenuItem(popup, item, MF_BYCOMMAND | MF_GRAYED);
    return popup;
}
