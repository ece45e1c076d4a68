// The window messages the forms' windows send one another. Their values are
// fixed: the forms of other libraries built on this toolkit send and answer
// them too. Where two families of forms name one message differently, both
// names stand for it.
#pragma once

#include "core/framework/BaseWnd.h"  // WM_MMS_DIALOG_ACTIVE, WM_MMS_CLOSE
#include "media/SvgView.h"            // WM_SVG_EVENT

// The media engine to the window that plays or records: playback ended
// (total, total), paused (position, total), its position after each buffer
// (position, total; 0xFFFFFFFF as the position at the end of the clip);
// recording's elapsed time (ms, the ms the size limit allows), its size
// (bytes, limit), and its end when the limit was reached (0, 0). Receivers
// compare the low 32 bits of wParam.
#define WM_MMS_AUDIO_DONE 1225
#define WM_MMS_AUDIO_PAUSED 1226
#define WM_MMS_AUDIO_PROGRESS 1227
#define WM_MMS_RECORD_TIME 1244
#define WM_MMS_RECORD_SIZE 1245
#define WM_MMS_RECORD_DONE 1246
#define WM_MMS_POSITION_END 0xFFFFFFFFu
// The same three as the viewers of received media name them.
#define WM_MMS_PLAY_DONE WM_MMS_AUDIO_DONE
#define WM_MMS_PLAY_PAUSED WM_MMS_AUDIO_PAUSED
#define WM_MMS_PLAY_PROGRESS WM_MMS_AUDIO_PROGRESS
// The slide-show player to its owner. Slide changed (index, 0), sent as a
// slide is about to be shown; slide query (MMS_SLIDE *, int * answer set to 0
// beforehand), sent before each slide: a non-zero answer takes the slide's
// time over; slide shown (MMS_SLIDE *, 0), sent once it is set up; slide
// text (1 and the text file's path, or 0 and 0), sent with each slide.
#define WM_MMS_SLIDE_CHANGED 1228
#define WM_MMS_SLIDE_QUERY 1230
#define WM_MMS_SLIDE_SHOWN 1231
#define WM_MMS_SLIDE_TEXT 1330
// The player to its owner on a person's activity on it (keys, deactivation,
// cancel mode), with the parameters it received.
#define WM_MMS_PLAYER_INPUT 1281
// The player to its owner: the show was resumed (0, 0); the show reached its
// end and its text has finished (total, total).
#define WM_MMS_PLAY_RESUMED 1297
#define WM_MMS_PLAY_END 1323
// The player to itself once its show ran out: it stops.
#define WM_MMS_PLAYER_STOP 1324
// The SVG view to its owner for an activated link.
#define WM_MMS_SVG_LINK WM_SVG_EVENT
// A video view to its parent when its video played to the end (0, 0).
#define WM_MMS_VIDEO_ENDED 1291
// A video view to its parent after one of its tooltips closed (0, 0): the
// parent makes itself the active window again.
#define WM_MMS_TOOLTIP_CLOSED 1294
// To a form window or the media picker: the shared video engine lets go of
// the file it has loaded (0, 0).
#define WM_MMS_VIDEO_UNLOAD 1257
// A window to its child panes and lists after the orientation or the input
// panel changed; wParam 0x3002 or the new portrait flag, as the pane expects.
#define WM_MMS_ORIENTATION_CHANGED 1243
#define WM_MMS_ROTATE_LAYOUT WM_MMS_ORIENTATION_CHANGED
// The thumbnail grid to its parent: the focus left a marked cell (wParam the
// old, lParam the new list index).
#define WM_MMS_THUMB_MARK_LEFT 1301
// A recipient field to its owner after its text changed.
#define WM_MMS_RECIPIENT_TEXT_CHANGED 1317
// The voice-message panel and the compose window: wParam 1, posted by the
// panel when a recording starts, sets the modified flag to lParam; wParam 3,
// sent to the panel, writes the record type into the int lParam points to.
#define WM_MMS_VOICE_RECORDING 1321
enum : WPARAM {
    VOICE_RECORDING_STARTED = 1,
    VOICE_RECORDING_QUERY_TYPE = 3,
};
// The HTML view's host to its parent: a notification of the view (wParam and
// lParam as WM_NOTIFY's).
#define WM_MMS_HTMLVIEW_NOTIFY 1322
#define WM_MMS_HTML_NOTIFY WM_MMS_HTMLVIEW_NOTIFY
// The HTML view's host to its parent after it navigated; lParam the folder
// of the page.
#define WM_MMS_HTMLVIEW_NAVIGATED 1325
#define WM_MMS_HTML_FOLDER WM_MMS_HTMLVIEW_NAVIGATED
// A list or view to its dialog after its selection or content changed, so
// that the dialog updates its soft keys.
#define WM_MMS_SELECTION_CHANGED 1927
// A media view or the folder drop-down to the picker: open the folder whose
// path lParam points to (0: the drop-down's chosen level). Sent by a view,
// posted by the drop-down.
#define WM_MMS_PICKER_OPEN_FOLDER 1929
// The folder drop-down to the picker after it closed.
#define WM_MMS_PICKER_POPUP_CLOSED 1930
// A message the picker's list window only passes on to the picker.
#define WM_MMS_PICKER_RELAY 1957
// A thumbnail cell to its owner after a tap.
#define WM_MMS_CELL_TAPPED 1932
// The top strip menu to its parent; wParam the item's command id.
#define WM_MMS_TOPMENU_CLICK 1937
// A list dialog to itself after its list was painted: the list takes the
// focus back.
#define WM_MMS_FOCUS_LIST 1958
// A dialog to its list or view after the input panel changed: wParam 224
// (SPI_SETSIPINFO), lParam the list's or view's new rectangle.
#define WM_MMS_INPUT_PANEL_CHANGED 1329
#define WM_MMS_SIP_LAYOUT WM_MMS_INPUT_PANEL_CHANGED
// A modeless picker to its owner when a file was chosen, or when it was left.
#define WM_MMS_PICKER_DONE 1967
#define WM_MMS_PICKER_CANCELLED 1977
// A slide panel to the compose window: a key the panel does not use itself.
#define WM_MMS_SLIDEITEM_KEY 1987

// The voice recorder and the record toolbar. The engine's elapsed recording
// time as the recorder names it; the engine to a recorder of QCELP sound
// (wParam the time-text mode of its bar); a record toolbar to its list
// window after a recording was kept, and at the start of every play (0, 0).
#define WM_MMS_RECORD_PROGRESS WM_MMS_RECORD_TIME
#define WM_MMS_RECORD_TIME_MODE 1335
#define WM_MMS_RECORDING_ADDED 1940
#define WM_MMS_MARK_CURRENT_ITEM 1978
