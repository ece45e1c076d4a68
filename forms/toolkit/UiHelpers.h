// Helpers the forms' windows and dialogs share for drawing, small texts,
// moving and measuring controls, menus and message boxes. Layout numbers are
// 96-DPI units scaled to the screen.
#pragma once

#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "media/Bitmap.h"
#include "platform/windows.h"

struct CHyperLink;

// ---- Drawing ----

// A line through both points with the current pen.
void Ui_DrawLine(HDC hdc, int x1, int y1, int x2, int y2);
// The done or the remaining part of a progress bar inside the rectangle,
// whose left and top pixels stay as its frame; nothing unless draw is set
// and range is not 0. A position above the range counts as the range.
void Ui_DrawProgressFill(HDC hdc, const RECT *rect, UINT position, UINT range, BOOL donePart, BOOL draw);
// A list row's ground as the forms' lists paint it: the selection colour
// under the selection's text colour for a selected row, else white under
// the window's text colour.
void Ui_PaintListRow(HDC hdc, const RECT *rect, BOOL selected);
// The bitmap at (x, y) at its own size, its pixels of the transparent
// colour left out.
void Ui_DrawTransparentBitmap(HDC hdc, int x, int y, HBITMAP bitmap, COLORREF transparent);
// The bitmap at its own size at the rectangle's top-left corner or centred
// in it, never left of or above 0.
void Ui_DrawBitmap(HDC hdc, HBITMAP bitmap, const RECT *rect, BOOL centre);
// What a window with nothing to show says instead: the UI string centred and
// word-wrapped in the rectangle, bold at 12 points in the forms' first font
// kind, moved down by half of the height the system font leaves free.
void Ui_DrawEmptyNotice(HDC hdc, const RECT *rect, UINT textId);
// The same with a bitmap of the resource library.
void Ui_DrawBitmapResource(HDC hdc, UINT bitmapId, const RECT *rect, BOOL centre);
// An icon of the resource library, a 32-unit square centred in the
// rectangle; flag is not used.
void Ui_DrawIconResource(HDC hdc, UINT iconId, const RECT *rect, int flag);
// An icon of the resource library as a list row shows it: a 16-unit square
// with its top-left corner at (x, y).
void Ui_DrawSmallIconResource(HDC hdc, UINT iconId, int x, int y);
// TRUE when bitmap is a picture (the caller draws it) or a placeholder icon
// of a picture or video was drawn; type 0 is taken from the file's
// extension, and PACKED_DIB_MARKER_1 marks a video whose frame could not be
// had. FALSE, nothing drawn, for other kinds.
BOOL Ui_DrawMediaTypeIcon(HDC hdc, const RECT *rect, LPCWSTR fileName, const PACKED_DIB *bitmap, MEDIA_TYPE type,
                          BOOL selected);

// ---- Texts ----

// "<width>x<height>".
void Ui_FormatDimensions(int width, int height, CString *out);
// "<date> <time>" as the resource module writes them; empty without one.
CString Ui_FormatDateTime(const SYSTEMTIME &time);
// Kilobytes rounded up (at least 1) up to 1024 of them, else megabytes.
void Ui_FormatSizeText(int bytes, CString *out);
// Replaces the PIM recurrence type in text (a decimal number) by its words.
// dateWord1: year in the low, month 1-12 in the high 16 bits; dateWord2: day
// of the week (0 Sunday) in the low, day of the month in the high 16 bits.
// Empty text and unknown types stay as they are.
void Pim_FormatRecurrenceText(CString *text, DWORD dateWord1, DWORD dateWord2);
// The height of one line of text in the window's DC; 0 without a window.
int Ui_GetTextLineHeight(HWND hwnd);

// ---- Controls and rectangles ----

// A control's rectangle relative to its dialog's window rectangle.
struct DLGITEM_PLACE {
    int id;
    int left;
    int top;
    int right;
    int bottom;
};

// Moves a control by (dx, dy) in its dialog's client area without painting.
void Ui_OffsetDlgItem(HWND dialog, int controlId, int dx, int dy);
void Ui_GetDlgItemPlace(int controlId, HWND dialog, DLGITEM_PLACE *place);
// Moves each control back to its recorded place, without painting; places
// of id 0 and controls the dialog lacks are passed over.
void Ui_MoveDlgItemsToPlaces(HWND dialog, const DLGITEM_PLACE *places, int count);
// A control's rectangle in its dialog's client area; empty for a missing
// control.
RECT Ui_GetDlgItemClientRect(HWND dialog, int controlId);
// Enabled, or greyed as indeterminate.
void Ui_EnableToolbarButton(HWND toolbar, int commandId, BOOL enabled);
// A soft-key bar from a menu of the resource module's string module.
HWND Ui_CreateMenuBar(HWND hwnd, UINT menuId);

// The input panel's height while it is up, else 0.
int Ui_InputPanelHeight();
// The height of a full-screen dialog: the screen less the navigation bar
// above and the soft-key bar below, each a menu bar high.
int Ui_FullScreenDialogHeight();
// Shortens a full-screen dialog by the input panel's height while the panel
// is up and gives it back fullHeight when it goes down; *shrunk keeps which
// of the two the dialog is in. TRUE when the dialog was resized (not painted).
BOOL Ui_FitAboveInputPanel(HWND dialog, int fullHeight, BOOL *shrunk);
// FALSE for a missing window or record, or a bar other than SB_HORZ and
// SB_VERT.
BOOL Ui_GetScrollInfo(HWND hwnd, int bar, UINT mask, SCROLLINFO *info);
BOOL Ui_SetScrollInfo(HWND hwnd, int bar, UINT mask, int position, int minimum, int maximum, UINT page,
                      int trackPosition);
// How a scrolled dialog follows the thumb while it is dragged.
enum UI_THUMB_TRACK {
    UI_THUMB_TRACK_IGNORE,   // only where it is dropped
    UI_THUMB_TRACK_EXACT,
    UI_THUMB_TRACK_LINES,    // in whole lines
};
// Where a WM_VSCROLL request moves a dialog from info.nPos: by line, by the
// client's height, or to the thumb. Not clamped: each dialog keeps its range.
int Ui_ScrollRequestPosition(HWND hwnd, WPARAM request, const SCROLLINFO &info, int line, UI_THUMB_TRACK track);
// Moves a scrolled dialog's vertical position where a WM_VSCROLL request
// asks (Ui_ScrollRequestPosition, lines of at least 1), held within the
// range, whose last page is the end when lastPage is set. How far the
// content moves: the old position less the new, 0 when it stays.
int Ui_ScrollDialogBy(HWND dialog, WPARAM request, int line, UI_THUMB_TRACK track, BOOL lastPage);
// Both corners of a rectangle between a window's client and screen
// coordinates; FALSE for a missing window or rectangle.
BOOL Ui_ScreenToClientRect(HWND hwnd, RECT *rect);
BOOL Ui_ClientToScreenRect(HWND hwnd, RECT *rect);
// TRUE when no coordinate is negative and the rectangle has an area.
BOOL Ui_IsRectValid(const RECT *rect);
// TRUE for a missing rectangle and one without area, turned round included.
BOOL Ui_IsRectEmpty(const RECT *rect);

// ---- Menus ----

// Zeroed, asking for id, sub-menu and type, with a text capacity of 50.
void Ui_InitMenuItemInfo(MENUITEMINFOW *info);
// By position when byPosition is MF_BYPOSITION, else by command; FALSE for
// a menu without items.
BOOL Ui_GetMenuItemText(HMENU menu, UINT item, CString *out, UINT byPosition);
BOOL Ui_GetMenuItemTextById(HMENU menu, UINT commandId, CString *out);
BOOL Ui_SetMenuItemText(HMENU menu, UINT commandId, LPCWSTR text);
UINT Ui_GetMenuItemId(HMENU menu, int position);
// Items counted up to 256.
int Ui_GetMenuItemCount(HMENU menu);
// Deletes the item (a command, or a position with MF_BYPOSITION in flags)
// and inserts (flags, newId, newText) where it was; FALSE when the command
// is not there or cannot be deleted.
BOOL Menu_ReplaceItem(HMENU menu, UINT item, UINT flags, UINT newId, LPCWSTR newText);
// Shows a sub-menu at the screen point and sends the chosen command to
// target (when it is a window) as WM_COMMAND; the command, 0 for none.
UINT Ui_TrackPopupSubMenu(HWND owner, POINT point, HMENU menu, int subMenuIndex, HWND target);

// What the link menu was shown for: the link's text as the menu uses it
// and its kind.
struct LINK_CHOICE {
    CString text;
    int kind;
};
// Activates a link of a text view: point 0 (a key) opens a web link at
// once as a received link (Link_OpenReceived without a folder: a file link
// is refused with a message box on owner); a screen point (x low, y high
// 16 bits) shows the link's menu, whose command goes to owner as
// WM_COMMAND. 0.
int Ui_TrackLinkMenu(HWND textWindow, HWND owner, const CHyperLink *link, LPARAM point, LINK_CHOICE *chosen);
// A link as the link commands take it: an e-mail address without its
// "mailto:", any other link's address as it stands.
LINK_CHOICE Ui_GetLinkChoice(const CHyperLink &link);
// The voice-mail item of a link menu names the voice-mail message type when
// the platform has one registered (the text of the item is its format);
// without one the item goes. The second form does the same for another
// item offering voice mail (a reply by voice mail).
void Ui_AdjustVoiceMailItem(HMENU menu);
void Ui_AdjustVoiceMailItem(HMENU menu, UINT item);
// Whether a link's target begins with "mailto:", in any case.
BOOL Link_IsMailtoTarget(LPCWSTR target);
// An HTML page's link target as its tap notice gives it (UTF-8) in the form
// the link roads take: at most 1000 characters. FALSE for none, or one that
// is no UTF-8.
BOOL Link_FromPageTarget(LPCSTR target, CString *link);
// The popup of the forms' context menu for a link of an HTML page: for a
// "mailto:" target the e-mail popup as a page offers it (the voice-mail
// item adjusted, new contact and black list grey, and the writing items
// grey while the sending policy is 0) with the address as the choice (kind
// e-mail); for any other target the web popup with the target as it stands
// (no kind). The loaded menu goes to *menu for the caller to destroy. Null,
// with nothing loaded, for an empty target or when the menu cannot be had.
HMENU Ui_LoadPageLinkMenu(LPCWSTR target, HMENU *menu, LINK_CHOICE *chosen);

// ---- Message boxes, captioned with the application's name and a blank ----

int Ui_MessageBoxId(HWND parent, UINT textId, UINT flags);
int Ui_MessageBoxText(HWND parent, LPCWSTR text, UINT flags);
// Closes (WM_CLOSE, sent) a message box of this process with the caption the
// boxes above carry, when one is open. Another program's box with the same
// caption is not this process's to close.
void Ui_CloseOwnMessageBox();
// Says so when size is above the maximum sending size, with both in
// kilobytes rounded up.
void Ui_WarnSizeOverLimit(HWND parent, DWORD size);
