// The HTML view, "htmlview.dll": a window of class DISPLAYCLASS that shows a
// document read from the device. It never fetches, runs or follows anything:
// images show their alternative text, scripts and objects are dropped, and a
// tapped link is only told to the parent.
#pragma once

#include "platform/types.h"
#include "platform/user.h"

// "htmlview.dll" serves InitHTMLControl by this ordinal.
#define HTMLVIEW_ORDINAL_INITHTMLCONTROL 1

constexpr LPCWSTR DISPLAYCLASS = u"DISPLAYCLASS";
// The view's first child, made with the view and covering it: it draws the
// page and takes the keys and the pen, so a program may subclass it.
constexpr LPCWSTR HTMLVIEW_PAGECLASS = u"HtmlViewPage";

// lParam: the URL, a "file://" URL or a device path. The page is read and
// laid out before the message returns; anything else shows an empty page.
#define DTM_NAVIGATE (WM_USER + 120)

// WM_NOTIFY codes the view sends its parent.
#define NM_HOTSPOT (WM_USER + 101)
#define NM_CONTEXTMENU (WM_USER + 107)

// NM_HOTSPOT: a link was tapped. The texts are UTF-8 and live until the
// parent returns.
struct NM_HTMLVIEW {
    NMHDR hdr;
    LPCSTR szTarget;  // the link's href
    LPCSTR szData;    // the link's text
    DWORD dwCookie;   // 0
};
typedef NM_HTMLVIEW *LPNM_HTMLVIEW;

// NM_CONTEXTMENU: the pen was held; empty texts when it was not on a link.
struct NM_HTMLCONTEXT {
    NMHDR hdr;
    POINT pt;  // on the screen
    LPCWSTR szLinkHREF;
    LPCWSTR szLinkName;
    DWORD dwReserved1;
    DWORD dwImageCookie;  // 0
    DWORD dwReserved2;
};
typedef NM_HTMLCONTEXT *LPNM_HTMLCONTEXT;

typedef BOOL (*PFN_InitHTMLControl)(HINSTANCE module);

extern "C" {
// Registers DISPLAYCLASS and its page's class; TRUE, also when called again.
PLATFORM_API BOOL InitHTMLControl(HINSTANCE module);
}
