// The private messages windows of this platform answer within their own
// process, kept together so that no two share a value: the automation sends
// some of them to windows whose class it has not checked.
#pragma once

#include "platform/user.h"

namespace plat::automation {

// The list controls. lParam: std::vector<AUTO_LIST_ITEM> * to fill in
// display order. TRUE when the window is a list that answered.
constexpr UINT WM_AUTO_LISTITEMS = 0x03A0;
// wParam: the row; lParam: RECT * for the row's screen rectangle. The list
// first scrolls the row into view the way its scroll bar does (WM_VSCROLL).
// TRUE when the row is there.
constexpr UINT WM_AUTO_SHOWROW = 0x03A1;
// A combo box answers the HWND of its dropped list, NULL while it is closed.
constexpr UINT WM_AUTO_DROPPEDLIST = 0x03A2;

// The date-time picker. lParam: std::vector<PickerField> * (PickerAccess.h)
// to fill in the text's order. TRUE when the window is a picker that
// answered.
constexpr UINT WM_AUTO_PICKERFIELDS = 0x03A8;

// The toolbar's tooltip of a button: wParam the index, lParam
// std::u16string * to fill. TRUE when the window is a toolbar with that
// button.
constexpr UINT WM_AUTO_TOOLBARTIP = 0x03A9;

// A modal dialog offering buttons that are no child controls of its own,
// asked while the modal automation describes it. lParam:
// std::vector<plat::wm::ModalButton> * holding the buttons found so far; the
// dialog appends those it offers beside them.
constexpr UINT WM_AUTO_MODALBUTTONS = 0x03AF;

// The HTML view. lParam: std::vector<AUTO_HTML_LINK> * to fill. TRUE from a
// view.
constexpr UINT WM_AUTO_HTMLLINKS = 0x03B0;
// lParam: std::u16string * for the text shown. TRUE from a view.
constexpr UINT WM_AUTO_HTMLTEXT = 0x03B1;
// lParam: std::vector<std::u16string> * for the URLs asked for. TRUE from a
// view.
constexpr UINT WM_AUTO_HTMLNAVIGATIONS = 0x03B2;

// The soft-key bar's own. It answers the toolbar's messages too, so the
// toolbar automation may address it.
constexpr UINT WM_SOFTKEY_READ = 0x03B3;    // lParam: std::vector<ShownKey> *
constexpr UINT WM_SOFTKEY_PARENT = 0x03B4;  // wParam: ParentEvent

// Posted to a thread, without a window: queue the input another process
// asked for one of the thread's windows. wParam: the request's number, which
// DispatchMessageW hands to RunDeviceInput.
constexpr UINT WM_AUTO_DEVICEINPUT = 0x03B5;

}  // namespace plat::automation
