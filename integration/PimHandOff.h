// What the Contacts, Calendar and Tasks menu extensions share: the host's
// selection as item oids, a new MMS started through the messaging program,
// and a message box of UI strings.
#pragma once

#include "core/framework/ResModule.h"
#include "core/text/CString.h"
#include "platform/com.h"
#include "platform/windows.h"

// Message kinds of Pim_ComposeMms.
enum PIM_MMS_KIND {
    PIM_MMS_STANDARD = 0,
    PIM_MMS_VIDEO_SERVICE = 1,
    PIM_MMS_PICTURE_SERVICE = 2,
    PIM_MMS_VOICE_MAIL = 3,
};

// UI strings of the hand-off's boxes.
constexpr UINT IDS_HALVEX_CAPTION = 40269;
constexpr UINT IDS_HALVEX_COMPOSE_FAILED = 40462;

// The oids of the host's selection, read through the object's site in the
// "ItemRefArray" format; the caller frees *oids with LocalFree.
HRESULT Menu_GetSelectedOids(UINT format, IObjectWithSite *site, ULONG **oids, int *count);
// 1 when the messaging program took the compose request: recipient text
// and one attachment, each optional, with the kind's message class.
BOOL Pim_ComposeMms(UINT format, int kind, LPCWSTR attachment, LPCWSTR to);
// A box whose texts are UI strings; the MessageBoxW result.
int Res_MessageBox(CResModule *resources, HWND owner, UINT textId, UINT captionId, UINT flags);

// A UI string of Halvex's own table; empty when it cannot be loaded.
CString Halvex_UiString(UINT id);

// The box every extension shows when a compose request was not taken.
void Pim_ShowComposeFailed();
