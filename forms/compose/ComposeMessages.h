// The window messages of the compose form's header pane, its recipient
// fields, the message kind pane and the compose window. Their values are
// fixed: the compose window and the fields rely on them. 1243, 1317 and 1987
// are the toolkit's (FormMessages.h).
#pragma once

#include "forms/toolkit/FormMessages.h"

// Pane to compose window, sent: wParam 1 while any recipient field holds
// text, else 0.
#define WM_MMS_HEADER_RECIPIENTS_PRESENT 1292
// Pane to compose window, posted, after the attachments button was updated.
#define WM_MMS_ATTACHMENTS_CHANGED 1298
// Field to pane, sent: wParam 1 gained / 0 lost, lParam the EDIT.
#define WM_MMS_RECIPIENT_FOCUS 1304
// Kind pane to its parent, posted, once the user chose the kind.
#define WM_MMS_KIND_CHOSEN 1315
// Field to pane (posted) and pane to compose window (sent): the caret moved,
// keep it in view. The PIM field chooser reads the same value as its focus
// hand-over.
#define WM_MMS_SHOW_CARET 1319
// Field to pane, sent: wParam BOOL* reached (out), lParam int* (in: non-zero
// shows a message; out: the recipients of all three fields).
#define WM_MMS_RECIPIENT_LIMIT_QUERY 1320
// Pane to compose window, posted, after the pane (re)laid itself out; the
// value the compose window passes to SetOwner.
#define WM_MMS_HEADER_READY 1964
// Compose window to pane: lay the rows out again.
#define WM_MMS_HEADER_RELAYOUT 1981
// Pane to compose window, sent: lParam the height change in pixels.
#define WM_MMS_HEADER_RESIZED 1984
// Pane to compose window, sent: wParam 1 for the initial placement, lParam
// RECT* the pane's window rectangle on the screen.
#define WM_MMS_HEADER_MOVED 1986

// Between the slide grid of the timing dialog and its children (spin bars,
// cells, the duration labels).

// wParam the label window, lParam the slide index: the editor over that
// label, filled afresh.
#define WM_MMS_SHOW_DURATION_EDITOR 1306
// A duration label was tapped (same parameters).
#define WM_MMS_DURATION_LABEL_TAPPED 1307
// Hide the duration editor.
#define WM_MMS_HIDE_DURATION_EDITOR 1308
// wParam VK_UP (38, one second less) or VK_DOWN (40, one second more),
// lParam the slide index.
#define WM_MMS_SPIN 1931
// lParam the screen point, x in the low 16 bits.
#define WM_MMS_DRAG_MOVE 1955
#define WM_MMS_DRAG_DROP 1956
#define WM_MMS_DRAG_START 1965

// The compose frame.

// The compose frame to itself, posted once the first panels exist: put the
// attachment handed over with the compose request into the message.
#define WM_MMS_STARTUP_ATTACHMENT 1314

// The template chooser to the compose window, posted.

// The user chose an entry: lParam the change-template flag.
#define WM_MMS_TEMPLATE_CHOSEN (WM_USER + 949)
// The user cancelled a change of template.
#define WM_MMS_TEMPLATE_CHANGE_ABANDONED (WM_USER + 269)

