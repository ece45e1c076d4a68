// A person's input for this process's windows, asked for by another process
// of the device, and the soft-key taps it shares with this process's own
// automation.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/automation.h"
#include "user/Remote.h"

namespace plat::automation {

// The buttons a toolbar's read in another process gives at most.
constexpr size_t kDeviceToolbarLimit = 64;
// A bar has two keys; a read asking for more than this is not a bar's.
constexpr size_t kSoftKeyLimit = 16;

// One list row or toolbar button as the text of a device answer; the item
// data is not carried, it means nothing in another process. Decoding fails
// for a text that is not exactly one.
std::u16string EncodeListRow(const AUTO_LIST_ITEM &row);
bool DecodeListRow(std::u16string_view text, AUTO_LIST_ITEM *row);
std::u16string EncodeToolbarButton(const AUTO_TOOLBAR_BUTTON &button);
bool DecodeToolbarButton(std::u16string_view text, AUTO_TOOLBAR_BUTTON *button);
std::u16string EncodeSoftKey(const AUTO_SOFTKEY &key);
bool DecodeSoftKey(std::u16string_view text, AUTO_SOFTKEY *key);
std::u16string EncodeRect(const RECT &rect);
bool DecodeRect(std::u16string_view text, RECT *rect);

// A screen point in a request's one number, 16 signed bits a coordinate;
// false for a point no screen reaches that far.
bool PackPoint(POINT screen, int32_t *packed);
POINT UnpackPoint(int32_t packed);

// The active window of the thread owning a window of this process, which
// is where a person's strokes go; null for a bad handle, or while the
// process's active window belongs to another thread.
HWND ActiveWindowOfThread(HWND any);

enum class DeviceOutcome {
    Done,      // *result (and *text) hold the answer
    NoWindow,  // no such window of this process
    NoAnswer,  // the window's thread did not take the input in time
};

// Serves a request on the server thread. Reading verbs are answered here;
// input goes to the window's thread as a posted thread message
// (WM_AUTO_DEVICEINPUT), and the request is done once that thread queued it
// (for a command in a soft-key popup, once the popup was answered), so the
// asker's next request queues after it.
DeviceOutcome ServeDeviceRequest(const wm::DeviceRequest &request, uint64_t *result, std::u16string *text);

// The work of a WM_AUTO_DEVICEINPUT, on the thread it was posted to: queues
// the input as the local automation does, without running the thread, so a
// modal loop takes it as it takes a person's.
void RunDeviceInput(WPARAM job);

// The centre of the navigation bar's title-bar button while the bar shows
// one for the window's top-level window; false otherwise.
bool TitleButtonFor(HWND window, POINT *centre);

// What queuing a soft-key command did.
enum class SoftKeyTap {
    Missing,  // no visible bar, no enabled key or popup with the command
    Key,      // the command key's tap is queued
    Popup,    // the popup key's tap is queued; `chosen` hears how its popup went
};
// Queues the tap Auto_ChooseSoftKeyCommand makes without running the thread.
// For a popup key a responder waits for the popup that opens and chooses
// the command there (or dismisses a popup without it); `chosen` is then
// called on the popup's thread, once, and the responder removes itself.
// *responder, when given, receives its id, so a caller that stops waiting
// can remove it.
SoftKeyTap QueueSoftKeyCommand(HWND parent, int command, std::function<void(bool)> chosen, DWORD *responder = nullptr);

}  // namespace plat::automation
