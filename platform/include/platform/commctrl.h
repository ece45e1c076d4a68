// The common controls: the list view ("SysListView32"), image lists, the
// notification records the controls send with WM_NOTIFY, and
// InitCommonControlsEx. "commctrl.dll" serves the calls by name.
//
// Messages that carry text exist only in their W form; the plain name is the
// W value, and the A values are unknown to the controls.
#pragma once

#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/types.h"
#include "platform/user.h"

// ---- Initialisation ----------------------------------------------------------

#define ICC_LISTVIEW_CLASSES 0x00000001u

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;  // sizeof(INITCOMMONCONTROLSEX)
    DWORD dwICC;
};
typedef INITCOMMONCONTROLSEX *LPINITCOMMONCONTROLSEX;

// ---- Notifications -------------------------------------------------------------

#define NM_FIRST 0u
#define NM_CLICK (NM_FIRST - 2)
#define NM_RETURN (NM_FIRST - 4)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)

// NM_CUSTOMDRAW's stages; the answer is not read.
#define CDDS_PREPAINT 0x00000001u
#define CDDS_POSTPAINT 0x00000002u
#define CDRF_DODEFAULT 0x00000000

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};
typedef NMCUSTOMDRAW *LPNMCUSTOMDRAW;

// GN_CONTEXTMENU (platform/shell.h) from a control that recognised a
// tap-and-hold: where the pen was held, on the screen, and the item under it.
struct NMRGINFO {
    NMHDR hdr;
    POINT ptAction;
    DWORD dwItemSpec;
};
typedef NMRGINFO *PNMRGINFO;

// ---- Image lists ---------------------------------------------------------------

struct _IMAGELIST;
typedef _IMAGELIST *HIMAGELIST;

#define ILC_COLOR 0x0000u
#define ILC_MASK 0x0001u
#define ILC_COLOR4 0x0004u
#define ILC_COLOR8 0x0008u
#define ILC_COLOR16 0x0010u
#define ILC_COLOR24 0x0018u
#define ILC_COLOR32 0x0020u
#define ILC_COLORDDB 0x00FEu

#define ILD_NORMAL 0x0000u
#define ILD_TRANSPARENT 0x0001u

#define CLR_NONE 0xFFFFFFFFu
#define CLR_DEFAULT 0xFF000000u

extern "C" {
// Images of cx x cy; with ILC_MASK each image has a mask too. The counts only
// reserve room. Null for a size below 1.
PLATFORM_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
PLATFORM_API BOOL ImageList_Destroy(HIMAGELIST list);
// Cuts the bitmap into as many images as it is wide, the mask (1: the
// background shows) alongside; the first new index, -1 on error.
PLATFORM_API int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// As ImageList_Add, the pixels of colour `mask` becoming the background.
PLATFORM_API int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask);
// Replaces image `index` with the icon drawn at the list's size, or adds it
// for index -1; the index, -1 on error.
PLATFORM_API int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
PLATFORM_API int ImageList_GetImageCount(HIMAGELIST list);
PLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST list, int *cx, int *cy);
// ILD_TRANSPARENT, or ILD_NORMAL on a masked list, leaves the background where
// the mask says; otherwise the whole image is copied.
PLATFORM_API BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);

// TRUE for a record of the right size (else ERROR_INVALID_PARAMETER); the
// control classes are registered with the system's own.
PLATFORM_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *init);
}

// ---- List view -----------------------------------------------------------------

#define WC_LISTVIEWW u"SysListView32"

// Styles. LVS_OWNERDATA is refused at creation.
#define LVS_ICON 0x0000u
#define LVS_REPORT 0x0001u
#define LVS_SMALLICON 0x0002u
#define LVS_LIST 0x0003u
#define LVS_TYPEMASK 0x0003u
#define LVS_SINGLESEL 0x0004u
#define LVS_SHOWSELALWAYS 0x0008u
#define LVS_SORTASCENDING 0x0010u
#define LVS_SORTDESCENDING 0x0020u
#define LVS_OWNERDRAWFIXED 0x0400u
#define LVS_OWNERDATA 0x1000u
#define LVS_NOCOLUMNHEADER 0x4000u

// Extended list view styles; other bits are kept and do nothing.
#define LVS_EX_SUBITEMIMAGES 0x00000002u
#define LVS_EX_FULLROWSELECT 0x00000020u
#define LVS_EX_NOHSCROLL 0x10000000u

#define LVIF_TEXT 0x0001u
#define LVIF_IMAGE 0x0002u
#define LVIF_PARAM 0x0004u
#define LVIF_STATE 0x0008u

#define LVIS_FOCUSED 0x0001u
#define LVIS_SELECTED 0x0002u
#define LVIS_DROPHILITED 0x0008u

#define LVCF_FMT 0x0001u
#define LVCF_WIDTH 0x0002u
#define LVCF_TEXT 0x0004u
#define LVCF_SUBITEM 0x0008u

#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800

#define LVNI_ALL 0x0000u
#define LVNI_FOCUSED 0x0001u
#define LVNI_SELECTED 0x0002u
#define LVNI_ABOVE 0x0100u
#define LVNI_BELOW 0x0200u

#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVSCW_AUTOSIZE -1
#define LVSCW_AUTOSIZE_USEHEADER -2

#define LVHT_NOWHERE 0x0001u
#define LVHT_ONITEMICON 0x0002u
#define LVHT_ONITEMLABEL 0x0004u
#define LVHT_ONITEMSTATEICON 0x0008u
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
#define LVHT_ABOVE 0x0008u
#define LVHT_BELOW 0x0010u

// Callback texts are refused at insertion.
#define LPSTR_TEXTCALLBACKW (reinterpret_cast<LPWSTR>(intptr_t(-1)))

struct LVITEMW {
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    UINT stateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
};
typedef LVITEMW *LPLVITEMW;

struct LVCOLUMNW {
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
};
typedef LVCOLUMNW *LPLVCOLUMNW;

struct LVHITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
};
typedef LVHITTESTINFO *LPLVHITTESTINFO;

// LVM_SORTITEMS: negative when the first row goes first.
typedef int (*PFNLVCOMPARE)(LPARAM lParam1, LPARAM lParam2, LPARAM sort);

#define LVM_FIRST 0x1000u
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_UPDATE (LVM_FIRST + 42)
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSELECTIONMARK (LVM_FIRST + 66)
#define LVM_SETSELECTIONMARK (LVM_FIRST + 67)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW

#define LVN_FIRST (0u - 100u)
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_BEGINDRAG (LVN_FIRST - 9)

// LVN_ITEMCHANGING (answer TRUE to refuse), LVN_ITEMCHANGED, LVN_DELETEITEM,
// LVN_DELETEALLITEMS (answer TRUE to be spared LVN_DELETEITEM per row) and
// LVN_BEGINDRAG.
struct NMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
};
typedef NMLISTVIEW *LPNMLISTVIEW;

// NM_CLICK and NM_RETURN: the tapped row, or the focused one for Enter; -1
// for empty space.
struct NMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
};
typedef NMITEMACTIVATE *LPNMITEMACTIVATE;

// ---- Toolbar -------------------------------------------------------------------
// A row of image buttons ("ToolbarWindow32"). Buttons are addressed by
// command, or by index where a message says so; a separator has no command.
// A tap on a button sends WM_COMMAND (command, BN_CLICKED; the toolbar) to
// the parent; WM_COMMAND that the toolbar gets, from the windows placed on
// it, is sent on to the parent unchanged.
#define TOOLBARCLASSNAMEW u"ToolbarWindow32"
#define TOOLBARCLASSNAME TOOLBARCLASSNAMEW

// Window styles. Without CCS_NOPARENTALIGN the toolbar lies along its
// parent's top, or its bottom with CCS_BOTTOM, at full width.
#define CCS_TOP 0x00000001u
#define CCS_BOTTOM 0x00000003u
#define CCS_NOPARENTALIGN 0x00000008u
#define TBSTYLE_TOOLTIPS 0x0100u

// Button styles. A tap turns a TBSTYLE_CHECK button over; TBSTYLE_GROUP is
// kept and joins no buttons.
#define TBSTYLE_BUTTON 0x00u
#define TBSTYLE_SEP 0x01u
#define TBSTYLE_CHECK 0x02u
#define TBSTYLE_GROUP 0x04u

// Button states. Other bits are kept and mean nothing. A button without
// TBSTATE_ENABLED, or with TBSTATE_INDETERMINATE, is grey and ignores the pen.
#define TBSTATE_CHECKED 0x01u
#define TBSTATE_PRESSED 0x02u
#define TBSTATE_ENABLED 0x04u
#define TBSTATE_HIDDEN 0x08u
#define TBSTATE_INDETERMINATE 0x10u

// iBitmap of a separator is its width when above 0. iString is kept and not
// shown; a label comes with TBIF_TEXT.
struct TBBUTTON {
    int iBitmap;
    int idCommand;
    BYTE fsState;
    BYTE fsStyle;
    BYTE bReserved[2];
    DWORD_PTR dwData;
    INT_PTR iString;
};
typedef TBBUTTON *LPTBBUTTON;
typedef const TBBUTTON *LPCTBBUTTON;

// TB_ADDBITMAP: with hInst null, nID is an HBITMAP of the caller's, copied.
struct TBADDBITMAP {
    HINSTANCE hInst;
    UINT_PTR nID;
};
typedef TBADDBITMAP *LPTBADDBITMAP;

#define TBIF_IMAGE 0x00000001u
#define TBIF_TEXT 0x00000002u
#define TBIF_STATE 0x00000004u
#define TBIF_STYLE 0x00000008u
#define TBIF_LPARAM 0x00000010u
#define TBIF_COMMAND 0x00000020u
#define TBIF_SIZE 0x00000040u
#define TBIF_BYINDEX 0x80000000u

// cbSize must be sizeof(TBBUTTONINFOW). cx 0 gives the default width.
struct TBBUTTONINFOW {
    UINT cbSize;
    DWORD dwMask;
    int idCommand;
    int iImage;
    BYTE fsState;
    BYTE fsStyle;
    WORD cx;
    DWORD_PTR lParam;
    LPWSTR pszText;
    int cchText;
};
typedef TBBUTTONINFOW *LPTBBUTTONINFOW;
typedef TBBUTTONINFOW TBBUTTONINFO;

// wParam a command unless noted; LOWORD(lParam) the flag of the SET forms.
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_CHECKBUTTON (WM_USER + 2)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_ISBUTTONENABLED (WM_USER + 9)
#define TB_ISBUTTONCHECKED (WM_USER + 10)
#define TB_SETSTATE (WM_USER + 17)
// The state, or -1 for an unknown command.
#define TB_GETSTATE (WM_USER + 18)
// wParam the image count (recorded; every cell of the strip is used),
// lParam TBADDBITMAP *; the first new image's index, or -1.
#define TB_ADDBITMAP (WM_USER + 19)
// lParam MAKELPARAM(cx, cy): the size of the images strips are cut into;
// FALSE once the bar holds images of another size.
#define TB_SETBITMAPSIZE (WM_USER + 32)
// wParam the count, lParam TBBUTTON *; appended.
#define TB_ADDBUTTONS (WM_USER + 20)
#define TB_BUTTONCOUNT (WM_USER + 24)
// The index, or -1.
#define TB_COMMANDTOINDEX (WM_USER + 25)
// wParam an index, lParam RECT * in client coordinates; FALSE for a hidden
// or missing button.
#define TB_GETITEMRECT (WM_USER + 29)
// Sizes the toolbar to its buttons and aligns it with its parent again.
#define TB_AUTOSIZE (WM_USER + 33)
// wParam the count, lParam LPCWSTR *: text i for the i-th button that is
// not a separator. The texts are copied.
#define TB_SETTOOLTIPS (WM_USER + 36)
// wParam a command, or an index with TBIF_BYINDEX; lParam TBBUTTONINFOW *.
// GET answers the index or -1; SET answers TRUE or FALSE.
#define TB_GETBUTTONINFOW (WM_USER + 63)
#define TB_SETBUTTONINFOW (WM_USER + 64)
#define TB_GETBUTTONINFO TB_GETBUTTONINFOW
#define TB_SETBUTTONINFO TB_SETBUTTONINFOW

// A hold on a button with a tooltip: WM_NOTIFY with an NMHDR {the toolbar,
// idFrom the command} when the tip shows, and again when the release hides it.
#define TTN_FIRST (0u - 520u)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)

// CommandBar_AddBitmap's ordinal in "commctrl.dll"; the other calls go by name.
#define COMMCTRL_ORDINAL_COMMANDBAR_ADDBITMAP 5

extern "C" {
// A toolbar on `parent` with the strip `bitmapId` of `module` (an HBITMAP of
// the caller's with a null module) cut into dxBitmap x dyBitmap images, and
// the buttons. dxButton/dyButton 0 give dxBitmap + 7 by dyBitmap + 6 (at 96
// DPI). Null for a bad parent, a missing bitmap or a structSize other than
// sizeof(TBBUTTON).
PLATFORM_API HWND CreateToolbarEx(HWND parent, DWORD style, UINT id, int nBitmaps, HINSTANCE module, UINT_PTR bitmapId,
                                  LPCTBBUTTON buttons, int count, int dxButton, int dyButton, int dxBitmap,
                                  int dyBitmap, UINT structSize);
// Adds the strip `bitmapId` of cx x cy images to a toolbar or a soft-key
// bar (TB_SETBITMAPSIZE, then TB_ADDBITMAP: a bar without images takes that
// size); the first new index, or -1.
PLATFORM_API int CommandBar_AddBitmap(HWND bar, HINSTANCE module, int bitmapId, int count, int cx, int cy);
}

// ---- Tab control ---------------------------------------------------------------

#define ICC_TAB_CLASSES 0x00000008u

#define WC_TABCONTROLW u"SysTabControl32"

// One row of tabs along the top, or along the bottom with TCS_BOTTOM, as the
// style reads when the control lays itself out or paints.
#define TCS_BOTTOM 0x0002u

#define TCIF_TEXT 0x0001u
#define TCIF_IMAGE 0x0002u
#define TCIF_PARAM 0x0008u
#define TCIF_STATE 0x0010u

struct TCITEMW {
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    int cchTextMax;
    int iImage;
    LPARAM lParam;
};
typedef TCITEMW *LPTCITEMW;

#define TCHT_NOWHERE 0x0001u
#define TCHT_ONITEMICON 0x0002u
#define TCHT_ONITEMLABEL 0x0004u
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

struct TCHITTESTINFO {
    POINT pt;  // client coordinates
    UINT flags;
};
typedef TCHITTESTINFO *LPTCHITTESTINFO;

#define TCM_FIRST 0x1300u
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
// Selects without telling the parent; the previous selection, -1 for none
// or for a bad index.
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
// wParam FALSE: a window rectangle becomes the display area beside the
// tabs; TRUE: the other way round.
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_GETITEM TCM_GETITEMW
#define TCM_SETITEM TCM_SETITEMW
#define TCM_INSERTITEM TCM_INSERTITEMW

// A tap on a tab, or Left and Right while the control has the focus: first
// TCN_SELCHANGING (answer TRUE to keep the selection), then TCN_SELCHANGE.
#define TCN_FIRST (0u - 550u)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2)

// ---- Property sheets -----------------------------------------------------------

struct PROPSHEETPAGEW;
struct _PSP;
typedef _PSP *HPROPSHEETPAGE;

// PSPCB_CREATE: 0 refuses the page's window; PSPCB_RELEASE: the page's record
// goes. The record is the sheet's copy.
typedef UINT (*LPFNPSPCALLBACKW)(HWND hwnd, UINT msg, PROPSHEETPAGEW *page);

#define PSP_DEFAULT 0x0000u
#define PSP_USETITLE 0x0008u
#define PSP_USECALLBACK 0x0080u

#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2

struct PROPSHEETPAGEW {
    DWORD dwSize;  // sizeof(PROPSHEETPAGEW)
    DWORD dwFlags;
    HINSTANCE hInstance;
    LPCWSTR pszTemplate;  // the dialog resource in hInstance
    HICON hIcon;
    LPCWSTR pszTitle;  // a text or a string id in hInstance; without PSP_USETITLE the template's caption
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACKW pfnCallback;
    UINT *pcRefParent;
};
typedef PROPSHEETPAGEW *LPPROPSHEETPAGEW;
typedef const PROPSHEETPAGEW *LPCPROPSHEETPAGEW;

// PSCB_INITIALIZED (lParam 0), PSCB_GETVERSION, and PSCB_GETTITLE with lParam
// a buffer of 260 characters for the title.
typedef int (*PFNPROPSHEETCALLBACK)(HWND sheet, UINT msg, LPARAM lParam);

#define PSH_DEFAULT 0x0000u
#define PSH_PROPSHEETPAGE 0x0008u
#define PSH_USECALLBACK 0x0100u
#define PSH_MAXIMIZE 0x2000u

#define PSCB_INITIALIZED 1
#define PSCB_GETVERSION 3
#define PSCB_GETTITLE 4

struct PROPSHEETHEADERW {
    DWORD dwSize;  // sizeof(PROPSHEETHEADERW)
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    HICON hIcon;
    LPCWSTR pszCaption;  // a text or a string id in hInstance
    UINT nPages;
    UINT nStartPage;
    union {
        LPCPROPSHEETPAGEW ppsp;  // with PSH_PROPSHEETPAGE
        HPROPSHEETPAGE *phpage;  // without; the sheet takes the pages
    };
    PFNPROPSHEETCALLBACK pfnCallback;
};
typedef PROPSHEETHEADERW *LPPROPSHEETHEADERW;
typedef const PROPSHEETHEADERW *LPCPROPSHEETHEADERW;

// What a page hears from its sheet in WM_NOTIFY, hwndFrom the sheet. A page
// answers through its result (DWLP_MSGRESULT from a dialog procedure).
struct PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
};
typedef PSHNOTIFY *LPPSHNOTIFY;

#define PSN_FIRST (0u - 200u)
// -1 keeps the page from becoming current.
#define PSN_SETACTIVE (PSN_FIRST - 0)
// Non-zero keeps the page current.
#define PSN_KILLACTIVE (PSN_FIRST - 1)
// To every page made so far when ok ends the sheet; a PSNRET_ answer.
#define PSN_APPLY (PSN_FIRST - 2)
// To every page made so far when the sheet is cancelled.
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)

#define PSNRET_NOERROR 0
// The page becomes current and the sheet stays.
#define PSNRET_INVALID 1
// The sheet stays on its current page.
#define PSNRET_INVALID_NOCHANGEPAGE 2

// wParam the index, lParam the page (which wins when not null); TRUE when
// the page became current.
#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
// lParam the page, which the sheet takes; it is made when first shown.
#define PSM_ADDPAGE (WM_USER + 103)
// wParam the page window; the sheet notes the page as changed or unchanged.
#define PSM_CHANGED (WM_USER + 104)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

extern "C" {
// Runs a modal sheet over hwndParent: 1 when ok applied every page, 2 when
// cancelled, -1 when the sheet could not be made.
PLATFORM_API INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header);
// A copy of the record; null for a wrong dwSize.
PLATFORM_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page);
// Frees a page no sheet took; its callback hears PSPCB_RELEASE.
PLATFORM_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);
}

// ---- Up-down control -----------------------------------------------------------

#define ICC_UPDOWN_CLASS 0x00000010u

#define UPDOWN_CLASSW u"msctls_updown32"

// Styles. With UDS_SETBUDDYINT the buddy shows the position in decimal,
// without separators whatever UDS_NOTHOUSANDS says.
#define UDS_WRAP 0x0001u
#define UDS_SETBUDDYINT 0x0002u
#define UDS_ALIGNRIGHT 0x0004u
#define UDS_ALIGNLEFT 0x0008u
#define UDS_AUTOBUDDY 0x0010u
#define UDS_ARROWKEYS 0x0020u
#define UDS_HORZ 0x0040u
#define UDS_NOTHOUSANDS 0x0080u

// The 16-bit forms pack a range as MAKELONG(upper, lower) and a position in
// the low word; UDM_SETPOS and UDM_SETPOS32 answer the old position.
// UDM_GETPOS's high word is non-zero when a UDS_SETBUDDYINT buddy's text is
// no number in the range.
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETRANGE32 (WM_USER + 111)  // wParam lower, lParam upper
#define UDM_GETRANGE32 (WM_USER + 112)  // wParam int *lower, lParam int *upper
#define UDM_SETPOS32 (WM_USER + 113)    // lParam the position
#define UDM_GETPOS32 (WM_USER + 114)    // lParam BOOL *error, or null

#define UDN_FIRST (0u - 721u)
// Before a step: answer non-zero to refuse it. A UDM_SETPOS the parent sends
// while it handles the notice decides the position instead of the step.
#define UDN_DELTAPOS (UDN_FIRST - 1)

struct NMUPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;  // +1 toward the upper end, -1 toward the lower
};
typedef NMUPDOWN *LPNMUPDOWN;

extern "C" {
// A child up-down control of the parent; the buddy (or with UDS_AUTOBUDDY the
// window before it) is set, then the range and the position. Null when the
// window cannot be made.
PLATFORM_API HWND CreateUpDownControl(DWORD style, int x, int y, int cx, int cy, HWND parent, int id,
                                      HINSTANCE instance, HWND buddy, int upper, int lower, int pos);
}

// ---- Date-time picker ----------------------------------------------------------

#define ICC_DATE_CLASSES 0x00000100u

#define DATETIMEPICK_CLASSW u"SysDateTimePick32"

// Styles. DTS_SHOWNONE is refused at creation; DTS_TIMEFORMAT carries
// DTS_UPDOWN.
#define DTS_SHORTDATEFORMAT 0x0000u
#define DTS_UPDOWN 0x0001u
#define DTS_SHOWNONE 0x0002u
#define DTS_LONGDATEFORMAT 0x0004u
#define DTS_TIMEFORMAT 0x0009u

#define GDT_ERROR (-1)
#define GDT_VALID 0
#define GDT_NONE 1

#define DTM_FIRST 0x1000u
// lParam SYSTEMTIME *: GDT_VALID and the value.
#define DTM_GETSYSTEMTIME (DTM_FIRST + 1)
// wParam GDT_VALID, lParam SYSTEMTIME *: FALSE for GDT_NONE, a date
// outside 1601-9999 or not on the calendar, or no time of day, which change
// nothing. No notice is sent.
#define DTM_SETSYSTEMTIME (DTM_FIRST + 2)

#define DTN_FIRST (0u - 760u)
// After each change the user makes.
#define DTN_DATETIMECHANGE (DTN_FIRST + 1)

struct NMDATETIMECHANGE {
    NMHDR nmhdr;
    DWORD dwFlags;  // GDT_VALID
    SYSTEMTIME st;
};
typedef NMDATETIMECHANGE *LPNMDATETIMECHANGE;
