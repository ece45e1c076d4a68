// Resources of modules: finding and reading the entries of a module's
// resource image, string resources and menus.
//
// A module's image is "<module name in lower case>.res" (found where the
// loader finds modules), the program's own image is "<executable>.res" beside
// it, and a module loaded with LOAD_LIBRARY_AS_DATAFILE is its image. A
// module argument of NULL means the program.
#pragma once

#include "platform/heap.h"
#include "platform/types.h"
#include "platform/user.h"

struct HRSRC__;
typedef HRSRC__ *HRSRC;

#define RT_CURSOR MAKEINTRESOURCEW(1)
#define RT_BITMAP MAKEINTRESOURCEW(2)
#define RT_ICON MAKEINTRESOURCEW(3)
#define RT_MENU MAKEINTRESOURCEW(4)
#define RT_DIALOG MAKEINTRESOURCEW(5)
#define RT_STRING MAKEINTRESOURCEW(6)
#define RT_FONTDIR MAKEINTRESOURCEW(7)
#define RT_FONT MAKEINTRESOURCEW(8)
#define RT_ACCELERATOR MAKEINTRESOURCEW(9)
#define RT_RCDATA MAKEINTRESOURCEW(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEW(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEW(12)
#define RT_GROUP_ICON MAKEINTRESOURCEW(14)
#define RT_VERSION MAKEINTRESOURCEW(16)

#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_MENU_HANDLE 1401L
#define ERROR_MENU_ITEM_NOT_FOUND 1456L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L

// Menu item flags (AppendMenuW, InsertMenuW, menu templates).
#define MF_BYCOMMAND 0x0000u
#define MF_BYPOSITION 0x0400u
#define MF_STRING 0x0000u
#define MF_ENABLED 0x0000u
#define MF_GRAYED 0x0001u
#define MF_DISABLED 0x0002u
#define MF_UNCHECKED 0x0000u
#define MF_CHECKED 0x0008u
#define MF_POPUP 0x0010u
#define MF_MENUBARBREAK 0x0020u
#define MF_MENUBREAK 0x0040u
#define MF_HILITE 0x0080u
#define MF_END 0x0080u   // in templates: the last item of its menu
#define MF_OWNERDRAW 0x0100u
#define MF_SEPARATOR 0x0800u
#define MF_BITMAP 0x0004u
#define MF_DEFAULT 0x1000u

// MENUITEMINFOW.fType and fState.
#define MFT_STRING MF_STRING
#define MFT_MENUBARBREAK MF_MENUBARBREAK
#define MFT_MENUBREAK MF_MENUBREAK
#define MFT_RADIOCHECK 0x0200u
#define MFT_SEPARATOR MF_SEPARATOR
#define MFT_OWNERDRAW MF_OWNERDRAW
#define MFS_ENABLED MF_ENABLED
#define MFS_GRAYED 0x0003u
#define MFS_DISABLED MFS_GRAYED
#define MFS_CHECKED MF_CHECKED
#define MFS_HILITE MF_HILITE
#define MFS_DEFAULT MF_DEFAULT

// MENUITEMINFOW.fMask.
#define MIIM_STATE 0x0001u
#define MIIM_ID 0x0002u
#define MIIM_SUBMENU 0x0004u
#define MIIM_TYPE 0x0010u
#define MIIM_DATA 0x0020u

struct MENUITEMINFOW {
    UINT cbSize;   // sizeof(MENUITEMINFOW)
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;   // the text of an MFT_STRING item, cch characters with the NUL
    UINT cch;
};
typedef MENUITEMINFOW *LPMENUITEMINFOW;
typedef const MENUITEMINFOW *LPCMENUITEMINFOW;

// TrackPopupMenuEx: where the menu lies against the point, and whether the
// chosen command is returned instead of posted.
#define TPM_LEFTALIGN 0x0000u
#define TPM_CENTERALIGN 0x0004u
#define TPM_RIGHTALIGN 0x0008u
#define TPM_TOPALIGN 0x0000u
#define TPM_VCENTERALIGN 0x0010u
#define TPM_BOTTOMALIGN 0x0020u
#define TPM_RETURNCMD 0x0100u

struct TPMPARAMS {
    UINT cbSize;  // sizeof(TPMPARAMS)
    RECT rcExclude;
};
typedef TPMPARAMS *LPTPMPARAMS;

// The class of the window a tracked popup menu shows in.
#define POPUPMENU_CLASSW u"#32768"

extern "C" {
// name and type: an ordinal (MAKEINTRESOURCEW), "#" and a decimal ordinal, or
// a name compared without case. Null with ERROR_RESOURCE_TYPE_NOT_FOUND,
// ERROR_RESOURCE_NAME_NOT_FOUND, ERROR_RESOURCE_DATA_NOT_FOUND (the module
// has no image) or ERROR_INVALID_HANDLE.
PLATFORM_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data, read-only, valid while the module stays loaded.
PLATFORM_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
PLATFORM_API LPVOID LockResource(HGLOBAL data);
PLATFORM_API DWORD SizeofResource(HMODULE module, HRSRC resource);
// Nothing to release: the data belongs to the module. Answers FALSE.
PLATFORM_API BOOL FreeResource(HGLOBAL data);

// Copies at most size - 1 characters of string id, terminates them and
// returns their count; 0 (the buffer emptied) when the string is missing or
// empty.
PLATFORM_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size);

// A menu from an RT_MENU template; the caller destroys it.
PLATFORM_API HMENU LoadMenuW(HINSTANCE module, LPCWSTR name);
PLATFORM_API HMENU CreateMenu();
PLATFORM_API HMENU CreatePopupMenu();
// Also destroys its sub-menus.
PLATFORM_API BOOL DestroyMenu(HMENU menu);
// Adds an item: MF_STRING with text, MF_SEPARATOR, MF_OWNERDRAW with the
// text pointer as the item's data, or MF_POPUP with the sub-menu's handle as
// idOrMenu; MF_GRAYED, MF_DISABLED and MF_CHECKED set its state. A menu
// cannot be put inside itself or its own sub-menus.
PLATFORM_API BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
// Inserts before the item at position (MF_BYPOSITION; past the end appends)
// or before the item with that command, searched in the sub-menus too.
PLATFORM_API BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrMenu, LPCWSTR text);
PLATFORM_API HMENU GetSubMenu(HMENU menu, int position);
// -1 for a bad handle.
PLATFORM_API int GetMenuItemCount(HMENU menu);
// The command of the item; (UINT)-1 for a sub-menu or a bad position.
PLATFORM_API UINT GetMenuItemID(HMENU menu, int position);
// MIIM_ID, MIIM_TYPE, MIIM_STATE, MIIM_SUBMENU and MIIM_DATA. With MIIM_TYPE
// the text of a string item goes to dwTypeData (at most cch - 1 characters and a NUL)
// and cch gets the count copied; with a null dwTypeData, cch gets the length.
PLATFORM_API BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);

// Editing. An item is named by position (MF_BYPOSITION) or by command
// (MF_BYCOMMAND, searched in the sub-menus too).
// MF_ENABLED, MF_GRAYED or MF_DISABLED; the item's previous MF_GRAYED and
// MF_DISABLED bits, or (UINT)-1 when there is no such item.
PLATFORM_API UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// MF_CHECKED or MF_UNCHECKED; the previous MF_CHECKED bit, or (DWORD)-1.
PLATFORM_API DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// A radio dot on `check` (MFT_RADIOCHECK, checked); the other items of
// first..last lose their check. FALSE when `check` lies outside the range.
PLATFORM_API BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// Removes the item and destroys its sub-menu.
PLATFORM_API BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
// Removes the item; its sub-menu stays a menu of its own.
PLATFORM_API BOOL RemoveMenu(HMENU menu, UINT item, UINT flags);
// Replaces the item where it is, as AppendMenuW describes one; MF_OWNERDRAW
// makes newItem the item's data. A replaced sub-menu is destroyed.
PLATFORM_API BOOL ModifyMenuW(HMENU menu, UINT item, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
// Sets the fields fMask names: MIIM_ID, MIIM_TYPE (a string item's text
// from dwTypeData), MIIM_STATE, MIIM_SUBMENU (the old one becomes a menu of
// its own) and MIIM_DATA.
PLATFORM_API BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
// Copies at most maxCount - 1 characters of the item's text and a NUL;
// the text's length for a null buffer; 0 when there is no such item.
PLATFORM_API int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int maxCount, UINT flags);

// Shows the menu at the screen point (x, y) as a popup owned by `owner` and
// runs until a command is chosen or the menu is dismissed. The owner gets
// WM_INITMENUPOPUP before the menu and each cascade shows, and the owner-
// drawn items' WM_MEASUREITEM and WM_DRAWITEM. With TPM_RETURNCMD the chosen
// command is returned (0 for none); otherwise it is posted to the owner as
// WM_COMMAND(MAKEWPARAM(command, 0), 0) once the menu is gone, and the
// result is TRUE. 0 for a bad menu or owner, or when the owner was destroyed
// while the menu showed. params may be null.
PLATFORM_API BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params);
// The same; reserved and rect are not used.
PLATFORM_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT *rect);
}
