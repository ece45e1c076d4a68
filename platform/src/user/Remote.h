// Windows of other processes of the device: the few calls that work on
// them, and the server that lets other processes reach this one's windows.
#pragma once

#include <string>
#include <vector>

#include "platform/user.h"

namespace plat::automation {
struct ScreenImage;
}

namespace plat::wm {

// A handle numbered under another process's serial.
bool IsRemote(HWND hwnd);

// Starts the thread serving this process's socket, once per device.
void EnsureRemoteServer();

// The first top-level window of another process with that class and title.
HWND RemoteFind(LPCWSTR className, LPCWSTR title);
BOOL RemoteIsWindow(HWND hwnd);
DWORD RemoteThreadProcessId(HWND hwnd, LPDWORD processId);
int RemoteClassName(HWND hwnd, LPWSTR buffer, int size);
int RemoteText(HWND hwnd, LPWSTR buffer, int size);
BOOL RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Waits up to 5000 ms of real time, running the messages sent to this
// thread's windows meanwhile; 0 with ERROR_TIMEOUT when no answer comes.
LRESULT RemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The screen image of the process owning that top-level window, composed by
// the window's thread; false with the last error set as RemoteSend sets it.
bool RemoteCapture(HWND hwnd, plat::automation::ScreenImage *image);

// Largest screen image, in bytes of pixels, that a capture carries.
constexpr size_t kCaptureLimit = size_t(64) << 20;

// What the automation asks of a window of another process for a person
// using it; the owner answers it through ServeDeviceRequest.
enum class DeviceVerb : uint16_t {
    FindChild = 1,       // arg: the control id or -1; the class and text when given
    State = 2,           // the result holds the window's DeviceState bits
    Text = 3,            // the answer's text is the window's
    Click = 4,           // at the centre of the client area
    KeyPress = 5,        // arg: the virtual key
    TypeText = 6,        // the text
    SoftKeyCommand = 7,  // arg: the command
    TitleButton = 8,
    ListItem = 9,        // arg: the row; the result is the count of rows, the text the row asked for
    ToolbarButton = 10,  // arg: the index; the result is the count of buttons, the text the button asked for
    ListTap = 11,        // arg: the row
    ToolbarTap = 12,     // arg: the command
    ActiveWindow = 13,   // the result is the active window of the window's thread, or 0
    SoftKey = 14,        // arg: the key; the result is the count of keys, the text the key asked for
    Rect = 15,           // the answer's text is the window rectangle, four numbers
    ClickAt = 16,        // arg: the screen point, x in the low 16 bits and y in the high, both signed
    TabTap = 17,         // arg: the tab
    ListHold = 18,       // arg: the row
    DroppedListTap = 19, // arg: the row of the combo box's list, which an earlier tap on its field dropped
};
constexpr uint16_t kLastDeviceVerb = 19;

// The bits of a DeviceVerb::State result.
constexpr uint64_t kStateExists = 1;
constexpr uint64_t kStateVisible = 2;
constexpr uint64_t kStateEnabled = 4;
constexpr uint64_t kStateActive = 8;
constexpr uint64_t kStateFocused = 16;
constexpr uint64_t kStateChecked = 32;

struct DeviceRequest {
    DeviceVerb verb = DeviceVerb::State;
    HWND hwnd = nullptr;
    int32_t arg = 0;
    bool hasClass = false;
    std::u16string className;
    bool hasText = false;
    std::u16string text;
};

// Most UTF-16 units one request carries, class and text together; longer
// typing goes as several requests.
constexpr size_t kDeviceTextLimit = 4096;
// Most UTF-16 units of text an answer carries.
constexpr size_t kDeviceAnswerTextLimit = size_t(1) << 20;

// Asks the process owning the window, which may be a child window, within
// 5000 ms of real time, running the messages sent to this thread's windows
// meanwhile. False with ERROR_INVALID_WINDOW_HANDLE (no such window or
// process), ERROR_ACCESS_DENIED, ERROR_TIMEOUT (no answer) or
// ERROR_INVALID_PARAMETER (text over the limit).
bool AskDevice(const DeviceRequest &request, uint64_t *result, std::u16string *text);

// A registry write of another process, as its notice tells it. Without a
// value name a key was made or deleted; a value not carried (too large) is
// read again by the receiver.
struct RegistryNotice {
    uint32_t root = 0;
    std::u16string keyPath;
    bool hasValueName = false;
    std::u16string valueName;
    bool carried = false;
    bool exists = false;
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Largest value data a notice carries.
constexpr size_t kNoticeDataLimit = 4096;

// Hands a notice to the process listening on that socket of the run folder;
// false when it could not be handed over within a second.
bool SendRegistryNotice(const std::string &socket, const RegistryNotice &notice);
// Who takes the notices this process receives; called on the server thread.
using RegistryNoticeHandler = void (*)(const RegistryNotice &notice);
void SetRegistryNoticeHandler(RegistryNoticeHandler handler);

}  // namespace plat::wm
