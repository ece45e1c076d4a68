// Messages between the processes of one device. A request travels as one
// frame on a fresh connection to the owner's socket and is answered with one
// frame; the owner's one server thread takes requests in turn, so posts from
// one sender arrive in order.
#include "user/Remote.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "automation/DeviceInput.h"
#include "automation/Screenshot.h"
#include "internal/Clock.h"
#include "internal/HostFd.h"
#include "platform/kernel.h"
#include "user/RunTable.h"
#include "user/WindowManager.h"
#include "user/WmState.h"

namespace plat::wm {

namespace {

// ReadFrame drops a frame whose version differs before looking at its kind, so both ends must
// agree on this number whenever a layout below changes.
constexpr uint16_t kVersion = 1;
constexpr uint16_t kPost = 1;
constexpr uint16_t kSend = 2;
constexpr uint16_t kNotice = 3;
constexpr uint16_t kCapture = 4;
constexpr uint16_t kDevice = 5;
// The sum of what WriteRequest puts after the length: 2 version + 2 kind + 8 window + 4 message +
// 4 filler + 8 wParam + 8 lParam = 36. ParseRequest accepts exactly this size.
constexpr uint32_t kRequestSize = 36;  // after the length
constexpr uint32_t kReplySize = 12;
// 2 version + 2 kind + 8 window.
constexpr uint32_t kCaptureSize = 12;
// Status, then width and height, before the pixels.
constexpr uint32_t kCaptureHeaderSize = 12;
// 2 version + 2 kind + 4 root + 4 flags + 4 type + 2 key length + 2 name length + 4 data size. The
// key path, value name and data follow in that order.
constexpr uint32_t kNoticeHeaderSize = 24;
// Verb, flags, window, argument and the class's and text's lengths, before
// the class and text.
constexpr uint32_t kDeviceHeaderSize = 24;
// Status, result and the text's length, before the text.
constexpr uint32_t kDeviceReplyHeaderSize = 16;
// The flags tell an absent string from an empty one: with a flag set and a length of 0 the string
// is given and empty.
constexpr uint16_t kHasClass = 1;
constexpr uint16_t kHasText = 2;
// Value names stop at 16383 characters; key paths have no fixed limit, but
// one this deep does not occur.
constexpr size_t kMaxKeyChars = 4096;
constexpr size_t kMaxNameChars = 16383;
// The largest payload the server takes, reached by a full notice: 24 + (4096 + 16383) * 2 + 4096 =
// 45078 bytes. A device request with 4096 units needs only 24 + 8192 = 8216, so it fits under the
// same limit. A new kind that can grow larger must raise this.
constexpr uint32_t kMaxFrame =
    kNoticeHeaderSize + uint32_t((kMaxKeyChars + kMaxNameChars) * sizeof(WCHAR) + kNoticeDataLimit);

constexpr uint32_t kHasValueName = 1;
constexpr uint32_t kCarried = 2;
constexpr uint32_t kExists = 4;

// The values travel in the replies and the parsers compare them by order: a message or capture
// reply may go up to kNoWindow, and only a device reply may hold kNoAnswer. A new status has to be
// placed with those range checks in mind.
enum Status : uint16_t { kAccepted = 0, kRefused = 1, kNoWindow = 2, kNoAnswer = 3 };

// One budget for the whole answer, including the time the owner spends on the request and on those
// queued before it.
constexpr auto kSendWait = std::chrono::milliseconds(5000);
// The longest an asker sleeps before it looks again for messages sent to its own windows.
constexpr int kSliceMs = 10;

// The handle is kept at 64 bits because its upper half is the serial of the owning process.
struct Request {
    uint16_t kind = 0;
    uint64_t hwnd = 0;
    uint32_t msg = 0;
    uint64_t wParam = 0;
    uint64_t lParam = 0;
};

// It starts as refused, so a reply that was not filled in does not read as success.
struct Reply {
    uint16_t status = kRefused;
    uint64_t result = 0;
};

// Writes the value's bytes in the machine's own order and moves the cursor on. The argument's type
// decides how many bytes go out, so callers cast wherever the width matters; memcpy allows any
// alignment.
template <typename T>
void Put(BYTE *&at, T value)
{
    std::memcpy(at, &value, sizeof value);
    at += sizeof value;
}

// The counterpart of Put, with the width named by the caller. It does not check bounds: each
// parser checks the frame's size before reading, or is handed a buffer of fixed size.
template <typename T>
T Get(const BYTE *&at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

bool WriteAll(int fd, const BYTE *data, size_t size)
{
    while (size) {
        // A stream socket may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
        // peer that has closed into an error here instead of a SIGPIPE, which by default ends the
        // process.
        ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads exactly size bytes, or fails on end, error or the socket's timeout.
bool ReadAll(int fd, BYTE *data, size_t size)
{
    while (size) {
        ssize_t n = recv(fd, data, size, 0);
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

bool WriteRequest(int fd, const Request &r)
{
    BYTE frame[4 + kRequestSize];
    BYTE *at = frame;
    Put(at, kRequestSize);
    Put(at, kVersion);
    Put(at, r.kind);
    Put(at, r.hwnd);
    Put(at, r.msg);
    // Filler that ParseRequest steps over; it is counted in the 36 bytes.
    Put(at, uint32_t(0));
    Put(at, r.wParam);
    Put(at, r.lParam);
    return WriteAll(fd, frame, sizeof frame);
}

// One frame after its length, bounds-checked against the largest kind.
bool ReadFrame(int fd, std::vector<BYTE> *payload)
{
    BYTE prefix[4];
    if (!ReadAll(fd, prefix, sizeof prefix))
        return false;
    const BYTE *at = prefix;
    uint32_t size = Get<uint32_t>(at);
    // The size is checked before the buffer grows, so a bad prefix cannot ask for a huge
    // allocation. The lower bound of 4 covers version and kind, which the last line here and
    // FrameKind read without a check of their own.
    if (size < 4 || size > kMaxFrame)
        return false;
    payload->resize(size);
    if (!ReadAll(fd, payload->data(), size))
        return false;
    at = payload->data();
    return Get<uint16_t>(at) == kVersion;
}

// Needs a payload that ReadFrame accepted, which is at least 4 bytes long.
uint16_t FrameKind(const std::vector<BYTE> &payload)
{
    const BYTE *at = payload.data() + sizeof(uint16_t);
    return Get<uint16_t>(at);
}

bool ParseRequest(const std::vector<BYTE> &payload, Request *r)
{
    if (payload.size() != kRequestSize)
        return false;
    const BYTE *at = payload.data() + 2 * sizeof(uint16_t);
    r->kind = FrameKind(payload);
    r->hwnd = Get<uint64_t>(at);
    r->msg = Get<uint32_t>(at);
    at += sizeof(uint32_t);
    r->wParam = Get<uint64_t>(at);
    r->lParam = Get<uint64_t>(at);
    // The other kinds have their own parsers and are sorted out before this one in Serve, so an
    // unknown kind ends here.
    return r->kind == kPost || r->kind == kSend;
}

// The caller must have checked that count characters remain. The text is copied out because the
// bytes in the payload need not be aligned for 16-bit access.
std::u16string GetChars(const BYTE *&at, size_t count)
{
    std::u16string text(count, u'\0');
    std::memcpy(text.data(), at, count * sizeof(WCHAR));
    at += count * sizeof(WCHAR);
    return text;
}

// The lengths are narrowed to 16 bits, which holds because SendRegistryNotice has already limited
// them to 4096 and 16383. Data of a notice that is not marked as carried is left out and its size
// sent as 0, as ParseNotice demands.
std::vector<BYTE> EncodeNotice(const RegistryNotice &n)
{
    uint32_t flags = (n.hasValueName ? kHasValueName : 0u) | (n.carried ? kCarried : 0u) | (n.exists ? kExists : 0u);
    size_t dataSize = n.carried ? n.data.size() : 0;
    size_t size = kNoticeHeaderSize + (n.keyPath.size() + n.valueName.size()) * sizeof(WCHAR) + dataSize;
    std::vector<BYTE> frame(4 + size);
    BYTE *at = frame.data();
    Put(at, uint32_t(size));
    Put(at, kVersion);
    Put(at, kNotice);
    Put(at, n.root);
    Put(at, flags);
    Put(at, uint32_t(n.type));
    Put(at, uint16_t(n.keyPath.size()));
    Put(at, uint16_t(n.valueName.size()));
    Put(at, uint32_t(dataSize));
    std::memcpy(at, n.keyPath.data(), n.keyPath.size() * sizeof(WCHAR));
    at += n.keyPath.size() * sizeof(WCHAR);
    std::memcpy(at, n.valueName.data(), n.valueName.size() * sizeof(WCHAR));
    at += n.valueName.size() * sizeof(WCHAR);
    if (dataSize)
        std::memcpy(at, n.data.data(), dataSize);
    return frame;
}

// The sizes a notice gives must add up to the frame it came in.
bool ParseNotice(const std::vector<BYTE> &payload, RegistryNotice *n)
{
    if (payload.size() < kNoticeHeaderSize)
        return false;
    const BYTE *at = payload.data() + 2 * sizeof(uint16_t);
    n->root = Get<uint32_t>(at);
    uint32_t flags = Get<uint32_t>(at);
    n->type = Get<uint32_t>(at);
    size_t keyChars = Get<uint16_t>(at);
    size_t nameChars = Get<uint16_t>(at);
    size_t dataSize = Get<uint32_t>(at);
    // Each length is limited before they are added up. With a key of 8 characters, a name of 4 and
    // 4 bytes of data the payload must then be exactly 24 + 24 + 4 = 52 bytes.
    if (keyChars > kMaxKeyChars || nameChars > kMaxNameChars || dataSize > kNoticeDataLimit)
        return false;
    if (payload.size() != kNoticeHeaderSize + (keyChars + nameChars) * sizeof(WCHAR) + dataSize)
        return false;
    n->hasValueName = (flags & kHasValueName) != 0;
    n->carried = (flags & kCarried) != 0;
    n->exists = (flags & kExists) != 0;
    // Characters without the name flag, or data without the carried flag, contradict each other
    // and void the notice. A set flag with length 0 is accepted: an empty name or empty data.
    // Fields already filled in are left as they are, so a caller must ignore the notice on false.
    if ((!n->hasValueName && nameChars) || (!n->carried && dataSize))
        return false;
    n->keyPath = GetChars(at, keyChars);
    n->valueName = GetChars(at, nameChars);
    n->data.assign(at, at + dataSize);
    return true;
}

// Atomic because it may be set on one thread while the server thread reads it. While it is null,
// notices that arrive are dropped.
std::atomic<RegistryNoticeHandler> g_noticeHandler{nullptr};

bool WriteReply(int fd, const Reply &r)
{
    BYTE frame[4 + kReplySize];
    BYTE *at = frame;
    Put(at, kReplySize);
    Put(at, kVersion);
    Put(at, r.status);
    Put(at, r.result);
    return WriteAll(fd, frame, sizeof frame);
}

bool ParseReply(const BYTE *frame, Reply *r)
{
    const BYTE *at = frame;
    if (Get<uint32_t>(at) != kReplySize || Get<uint16_t>(at) != kVersion)
        return false;
    r->status = Get<uint16_t>(at);
    r->result = Get<uint64_t>(at);
    // kNoAnswer belongs to device replies and counts as malformed here.
    return r->status <= kNoWindow;
}

bool WriteCaptureRequest(int fd, uint64_t hwnd)
{
    BYTE frame[4 + kCaptureSize];
    BYTE *at = frame;
    Put(at, kCaptureSize);
    Put(at, kVersion);
    Put(at, kCapture);
    Put(at, hwnd);
    return WriteAll(fd, frame, sizeof frame);
}

bool ParseCaptureRequest(const std::vector<BYTE> &payload, uint64_t *hwnd)
{
    if (payload.size() != kCaptureSize)
        return false;
    const BYTE *at = payload.data() + 2 * sizeof(uint16_t);
    *hwnd = Get<uint64_t>(at);
    return true;
}

// An answer without pixels unless the status is kAccepted.
struct CaptureHeader {
    uint16_t status = kRefused;
    uint32_t width = 0;
    uint32_t height = 0;
};

uint64_t PixelBytes(uint32_t width, uint32_t height)
{
    return uint64_t(width) * height * sizeof(plat::gdi::Rgb);
}

bool WriteCaptureReply(int fd, const CaptureHeader &h, const std::vector<plat::gdi::Rgb> &pixels)
{
    // Without kAccepted the announced length is the bare header, and the second write below has
    // nothing to send.
    size_t bytes = h.status == kAccepted ? pixels.size() * sizeof(plat::gdi::Rgb) : 0;
    BYTE frame[4 + kCaptureHeaderSize];
    BYTE *at = frame;
    Put(at, uint32_t(kCaptureHeaderSize + bytes));
    Put(at, kVersion);
    Put(at, h.status);
    Put(at, h.width);
    Put(at, h.height);
    return WriteAll(fd, frame, sizeof frame) && WriteAll(fd, reinterpret_cast<const BYTE *>(pixels.data()), bytes);
}

// The length must be the header and exactly the pixels its sizes give, and
// those stay within the limit, so no answer makes the asker take more.
bool ParseCaptureHeader(const BYTE *frame, CaptureHeader *h)
{
    const BYTE *at = frame;
    uint32_t size = Get<uint32_t>(at);
    if (Get<uint16_t>(at) != kVersion)
        return false;
    h->status = Get<uint16_t>(at);
    h->width = Get<uint32_t>(at);
    h->height = Get<uint32_t>(at);
    if (h->status > kNoWindow)
        return false;
    uint64_t bytes = h->status == kAccepted ? PixelBytes(h->width, h->height) : 0;
    return bytes <= kCaptureLimit && size == kCaptureHeaderSize + bytes;
}

// Which verbs carry a class or a text.
bool TakesClass(DeviceVerb verb)
{
    // Both ends use this and TakesText: AskDevice to turn a bad request down before connecting,
    // ParseDeviceRequest to reject one that arrives. A new verb with a string must be added here.
    return verb == DeviceVerb::FindChild;
}

bool TakesText(DeviceVerb verb)
{
    return verb == DeviceVerb::FindChild || verb == DeviceVerb::TypeText;
}

// Strings whose flag is off are sent with length 0 even if the field holds something. FindChild
// with the class "Edit" and the text "OK" gives 24 + (4 + 2) * 2 = 36 bytes after the length. The
// 16-bit lengths suffice because AskDevice limits the total to 4096.
std::vector<BYTE> EncodeDeviceRequest(const DeviceRequest &r)
{
    size_t classChars = r.hasClass ? r.className.size() : 0;
    size_t textChars = r.hasText ? r.text.size() : 0;
    uint32_t size = kDeviceHeaderSize + uint32_t((classChars + textChars) * sizeof(WCHAR));
    std::vector<BYTE> frame(4 + size);
    BYTE *at = frame.data();
    Put(at, size);
    Put(at, kVersion);
    Put(at, kDevice);
    Put(at, uint16_t(r.verb));
    Put(at, uint16_t((r.hasClass ? kHasClass : 0) | (r.hasText ? kHasText : 0)));
    Put(at, uint64_t(uintptr_t(r.hwnd)));
    Put(at, r.arg);
    Put(at, uint16_t(classChars));
    Put(at, uint16_t(textChars));
    std::memcpy(at, r.className.data(), classChars * sizeof(WCHAR));
    at += classChars * sizeof(WCHAR);
    std::memcpy(at, r.text.data(), textChars * sizeof(WCHAR));
    return frame;
}

// The lengths must add up to the frame and stay within the limit, and a
// verb carries only what it takes.
bool ParseDeviceRequest(const std::vector<BYTE> &payload, DeviceRequest *r)
{
    if (payload.size() < kDeviceHeaderSize)
        return false;
    const BYTE *at = payload.data() + 2 * sizeof(uint16_t);
    uint16_t verb = Get<uint16_t>(at);
    uint16_t flags = Get<uint16_t>(at);
    uint64_t hwnd = Get<uint64_t>(at);
    r->arg = Get<int32_t>(at);
    size_t classChars = Get<uint16_t>(at);
    size_t textChars = Get<uint16_t>(at);
    // Verbs start at 1, so 0 is no verb. Unknown flag bits reject the request rather than being
    // ignored.
    if (verb == 0 || verb > kLastDeviceVerb || (flags & ~(kHasClass | kHasText)) != 0)
        return false;
    if (classChars + textChars > kDeviceTextLimit ||
        payload.size() != kDeviceHeaderSize + (classChars + textChars) * sizeof(WCHAR))
        return false;
    r->verb = DeviceVerb(verb);
    r->hwnd = HWND(uintptr_t(hwnd));
    r->hasClass = (flags & kHasClass) != 0;
    r->hasText = (flags & kHasText) != 0;
    if ((r->hasClass && !TakesClass(r->verb)) || (r->hasText && !TakesText(r->verb)) ||
        (!r->hasClass && classChars) || (!r->hasText && textChars))
        return false;
    r->className = GetChars(at, classChars);
    r->text = GetChars(at, textChars);
    return true;
}

bool WriteDeviceReply(int fd, uint16_t status, uint64_t result, const std::u16string &text)
{
    // A text over the limit is cut and still reported as accepted. Other statuses go without text,
    // since ParseDeviceReplyHeader rejects a failure that announces any.
    size_t chars = status == kAccepted ? std::min(text.size(), kDeviceAnswerTextLimit) : 0;
    std::vector<BYTE> frame(4 + kDeviceReplyHeaderSize + chars * sizeof(WCHAR));
    BYTE *at = frame.data();
    Put(at, uint32_t(frame.size() - 4));
    Put(at, kVersion);
    Put(at, status);
    Put(at, result);
    Put(at, uint32_t(chars));
    std::memcpy(at, text.data(), chars * sizeof(WCHAR));
    return WriteAll(fd, frame.data(), frame.size());
}

struct DeviceReplyHeader {
    uint16_t status = kRefused;
    uint64_t result = 0;
    uint32_t chars = 0;
};

// The length must be the header and exactly the text it announces, within
// the limit, so no answer makes the asker take more.
bool ParseDeviceReplyHeader(const BYTE *frame, DeviceReplyHeader *h)
{
    const BYTE *at = frame;
    uint32_t size = Get<uint32_t>(at);
    if (Get<uint16_t>(at) != kVersion)
        return false;
    h->status = Get<uint16_t>(at);
    h->result = Get<uint64_t>(at);
    h->chars = Get<uint32_t>(at);
    // The only reply kind that may hold kNoAnswer. The limit on chars also bounds the buffer
    // AwaitDeviceReply allocates from it.
    if (h->status > kNoAnswer || h->chars > kDeviceAnswerTextLimit || (h->status != kAccepted && h->chars))
        return false;
    return size == kDeviceReplyHeaderSize + uint64_t(h->chars) * sizeof(WCHAR);
}

// ---- Serving ----------------------------------------------------------------

bool SameUser(int fd)
{
    ucred cred{};
    socklen_t size = sizeof cred;
    // The kernel supplies these credentials, so the peer has no say in them. If they cannot be
    // read, the peer counts as another user.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == getuid();
}

// Runs on the server thread. It looks the window up, lets AcceptsForeignMessage judge the message
// with the lock released, then locks again and delivers: a send waits for its result, a post only
// goes into the queue of the window's thread.
Reply Deliver(const Request &r)
{
    HWND hwnd = HWND(uintptr_t(r.hwnd));
    {
        State &s = State::Get();
        std::lock_guard lock(s.mutex);
        if (!FindWindow(hwnd))
            return Reply{kNoWindow, 0};
    }
    if (!AcceptsForeignMessage(hwnd, r.msg, LPARAM(r.lParam)))
        return Reply{kRefused, 0};
    State &s = State::Get();
    Lock lock(s.mutex);
    // Looked up a second time because the window may have been destroyed while the lock was
    // released above.
    WindowRef w = FindWindow(hwnd);
    if (!w)
        return Reply{kNoWindow, 0};
    // The server thread stays here until Send returns, so later requests to this process wait for
    // the window procedure.
    if (r.kind == kSend)
        return Reply{kAccepted, uint64_t(Send(lock, w, r.msg, WPARAM(r.wParam), LPARAM(r.lParam)))};
    QueueRef q = FindQueue(w->thread);
    if (!q)
        return Reply{kNoWindow, 0};
    MSG m{};
    m.hwnd = hwnd;
    m.message = r.msg;
    m.wParam = WPARAM(r.wParam);
    m.lParam = LPARAM(r.lParam);
    // Time and cursor position are those of this process at delivery; the request carries neither.
    m.time = DWORD(ClockTicks());
    m.pt = s.cursorPos;
    // A queue that does not take the message is reported as refused, which the poster sees as
    // ERROR_ACCESS_DENIED.
    return Reply{PostTo(*q, m) ? kAccepted : kRefused, 0};
}

// The owning thread paints and composes while it runs nothing else; the
// server thread only waits for it.
void ServeCapture(int fd, uint64_t handle)
{
    HWND hwnd = HWND(uintptr_t(handle));
    automation::ScreenImage image;
    // The answer unless the steps below succeed: it covers a missing window, a child window and a
    // window thread that did not run the work.
    CaptureHeader header{kNoWindow};
    {
        State &s = State::Get();
        Lock lock(s.mutex);
        WindowRef w = FindWindow(hwnd);
        if (w && !w->IsChild() &&
            RunOnWindowThread(lock, w, [&image] {
                image = automation::PaintAndComposeProcessScreen();
                // Nonzero, so that the condition around the call can tell that the work ran.
                return LRESULT(1);
            }))
            header = CaptureHeader{kAccepted, image.width, image.height};
    }
    // An image over the limit is turned into a refusal without sizes, since ParseCaptureHeader
    // would reject it. The reply is written after the lock is released, so a slow reader does not
    // block this process's windows.
    if (header.status == kAccepted && PixelBytes(header.width, header.height) > kCaptureLimit)
        header = CaptureHeader{kRefused};
    WriteCaptureReply(fd, header, image.pixels);
}

// An asker that gave up before its request was read has closed its end:
// its input is not given late, after it reported none.
bool AskerGone(int fd)
{
    pollfd p{fd, 0, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLHUP) != 0;
}

// Checks for an abandoned request first, then has ServeDeviceRequest carry it out and maps its
// outcome to a status. NoAnswer reaches the asker as ERROR_TIMEOUT, NoWindow as
// ERROR_INVALID_WINDOW_HANDLE.
void ServeDevice(int fd, const DeviceRequest &request)
{
    if (AskerGone(fd))
        return;
    uint64_t result = 0;
    std::u16string text;
    uint16_t status = kAccepted;
    switch (automation::ServeDeviceRequest(request, &result, &text)) {
    case automation::DeviceOutcome::Done:
        break;
    case automation::DeviceOutcome::NoWindow:
        status = kNoWindow;
        break;
    case automation::DeviceOutcome::NoAnswer:
        status = kNoAnswer;
        break;
    }
    WriteDeviceReply(fd, status, result, text);
}

// Handles one connection from the peer check to the answer. A malformed request gets no reply:
// ServerLoop closes the connection, and the asker's AwaitBytes then fails at once instead of
// waiting out its deadline.
void Serve(int fd)
{
    if (!SameUser(fd))
        return;
    // A peer that stalls mid-frame does not hold the server up.
    timeval limit{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    // Nor one that stops reading a large answer: an asker gives up after its
    // own wait anyway.
    timeval sendLimit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    std::vector<BYTE> payload;
    if (!ReadFrame(fd, &payload))
        return;
    if (FrameKind(payload) == kCapture) {
        uint64_t hwnd = 0;
        if (ParseCaptureRequest(payload, &hwnd))
            ServeCapture(fd, hwnd);
        return;
    }
    if (FrameKind(payload) == kDevice) {
        DeviceRequest request;
        if (ParseDeviceRequest(payload, &request))
            ServeDevice(fd, request);
        return;
    }
    if (FrameKind(payload) == kNotice) {
        RegistryNotice notice;
        // Notices are one-way. The sender learns only that its bytes were written, not whether a
        // handler was set or what it did.
        RegistryNoticeHandler handler = g_noticeHandler.load();
        if (ParseNotice(payload, &notice) && handler)
            handler(notice);
        return;
    }
    Request r;
    if (ParseRequest(payload, &r))
        WriteReply(fd, Deliver(r));
}

// Runs for the life of the process, one connection at a time; others wait in the listener's
// backlog. The listener is asked for anew on each turn, at least every 200 ms while idle, so a
// changed one is picked up.
void ServerLoop()
{
    for (;;) {
        // Held to the end of the turn, past the poll and accept that use the listener.
        std::shared_ptr<const void> keep;
        int listener = run::Listener(&keep);
        if (listener < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        pollfd p{listener, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0)
            continue;
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Serve(fd);
        close(fd);
    }
}

// ---- Asking -----------------------------------------------------------------

void AnswerOwnSent()
{
    State &s = State::Get();
    Lock lock(s.mutex);
    AnswerSent(lock, *CurrentQueue());
}

using Deadline = std::chrono::steady_clock::time_point;

// Reads size bytes of an answer by the deadline of the real clock; messages
// sent to this thread's windows meanwhile run, so two processes sending to
// each other both finish.
bool AwaitBytes(int fd, BYTE *data, size_t size, Deadline deadline)
{
    size_t got = 0;
    while (got < size) {
        // The deadline is tested between slices, so a window procedure run by AnswerOwnSent can
        // carry the wait beyond it.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // Suppose this thread sends to a window whose procedure sends back to one of ours. Our
        // server thread passes that message to this thread, which is waiting here; unless it were
        // run now, both sides would sit until their deadlines.
        AnswerOwnSent();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, kSliceMs) <= 0)
            continue;
        ssize_t n = recv(fd, data + got, size - got, MSG_DONTWAIT);
        // Zero means the owner closed the connection before the answer was complete, so waiting
        // longer is pointless.
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

bool AwaitReply(int fd, Reply *reply)
{
    BYTE frame[4 + kReplySize];
    return AwaitBytes(fd, frame, sizeof frame, std::chrono::steady_clock::now() + kSendWait) &&
           ParseReply(frame, reply);
}

// The header, then the pixels, all within one wait. False with the last
// error set as Ask sets it.
bool AwaitCapture(int fd, automation::ScreenImage *image)
{
    // One deadline for both reads: if the header takes 1 second, 4 seconds remain for the pixels.
    Deadline deadline = std::chrono::steady_clock::now() + kSendWait;
    BYTE frame[4 + kCaptureHeaderSize];
    CaptureHeader header;
    // A closed connection or a malformed header is reported as a timeout as well, not just a
    // deadline that passed.
    if (!AwaitBytes(fd, frame, sizeof frame, deadline) || !ParseCaptureHeader(frame, &header)) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    if (header.status != kAccepted) {
        SetLastError(header.status == kRefused ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // The sizes are set before the pixels arrive, so after a failure the image may be half filled
    // and must not be used.
    image->width = header.width;
    image->height = header.height;
    image->pixels.resize(size_t(header.width) * header.height);
    if (!AwaitBytes(fd, reinterpret_cast<BYTE *>(image->pixels.data()), image->pixels.size() * sizeof(plat::gdi::Rgb),
                    deadline)) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    return true;
}

// A connection to the server of the window's process, of this user; closed
// with ERROR_INVALID_WINDOW_HANDLE set when there is none.
HostFd ConnectTo(HWND hwnd)
{
    run::WindowRow row;
    HostFd s(run::Lookup(hwnd, &row) && !row.socket.empty() ? run::Connect(row.socket) : -1);
    // The peer check is made on the asking side too, so a request is not written to a socket that
    // another user listens on.
    if (s.Get() < 0 || !SameUser(s.Get())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return HostFd(-1);
    }
    return s;
}

// A connection to the server of the process whose serial numbers the window,
// which may be a child window no table lists; closed with
// ERROR_INVALID_WINDOW_HANDLE set when there is none.
HostFd ConnectToOwner(HWND hwnd)
{
    std::string socket;
    // The serial is the upper half of the handle: 0x0000000700000010 belongs to serial 7. Serial 0
    // names no other process, so no connection is tried.
    uint32_t serial = uint32_t(uintptr_t(hwnd) >> 32);
    HostFd s(serial && run::ProcessSocket(serial, &socket) ? run::Connect(socket) : -1);
    if (s.Get() < 0 || !SameUser(s.Get())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return HostFd(-1);
    }
    return s;
}

// The header, then the text, all within one wait. False with the last error
// set as Ask sets it.
bool AwaitDeviceReply(int fd, uint64_t *result, std::u16string *text)
{
    Deadline deadline = std::chrono::steady_clock::now() + kSendWait;
    BYTE frame[4 + kDeviceReplyHeaderSize];
    DeviceReplyHeader header;
    if (!AwaitBytes(fd, frame, sizeof frame, deadline) || !ParseDeviceReplyHeader(frame, &header)) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    switch (header.status) {
    case kRefused:
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    case kNoWindow:
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    case kNoAnswer:
        SetLastError(ERROR_TIMEOUT);
        return false;
    default:
        break;
    }
    // The text is gathered apart and handed over only when complete, so a failure leaves the
    // caller's result and text untouched. For an empty text the read below returns at once.
    std::u16string got(header.chars, u'\0');
    if (!AwaitBytes(fd, reinterpret_cast<BYTE *>(got.data()), got.size() * sizeof(WCHAR), deadline)) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    *result = header.result;
    if (text)
        *text = std::move(got);
    return true;
}

// Sends a request; false with the last error set when it was not delivered.
bool Ask(const Request &r, Reply *reply)
{
    HostFd s = ConnectTo(HWND(uintptr_t(r.hwnd)));
    if (s.Get() < 0)
        return false;
    if (!WriteRequest(s.Get(), r)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    if (!AwaitReply(s.Get(), reply)) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    if (reply->status == kRefused) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    if (reply->status == kNoWindow) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

// Returns the characters copied without the terminator, cutting the text to fit: "Hello" into a
// buffer of 4 gives "Hel" and 3. A size of 1 yields just the terminator and 0.
int CopyText(const std::u16string &text, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return int(n);
}

bool LookupOrFail(HWND hwnd, run::WindowRow *row)
{
    if (run::Lookup(hwnd, row))
        return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace

bool SendRegistryNotice(const std::string &socket, const RegistryNotice &notice)
{
    // The same limits as in ParseNotice, tested before connecting because EncodeNotice narrows the
    // lengths to 16 bits.
    if (notice.keyPath.size() > kMaxKeyChars || notice.valueName.size() > kMaxNameChars ||
        (notice.carried && notice.data.size() > kNoticeDataLimit))
        return false;
    HostFd s(run::Connect(socket));
    if (s.Get() < 0 || !SameUser(s.Get()))
        return false;
    std::vector<BYTE> frame = EncodeNotice(notice);
    return WriteAll(s.Get(), frame.data(), frame.size());
}

void SetRegistryNoticeHandler(RegistryNoticeHandler handler)
{
    g_noticeHandler.store(handler);
}

// A handle without a serial, such as null or HWND_BROADCAST, counts as local.
bool IsRemote(HWND hwnd)
{
    uint32_t serial = uint32_t(uintptr_t(hwnd) >> 32);
    return serial != 0 && serial != ProcessSerial();
}

void EnsureRemoteServer()
{
    // Listening before the window is published: whoever finds the row can
    // connect.
    run::Listener();
    static std::once_flag started;
    // The thread is detached and its loop has no exit, so nothing joins it. Later calls still ask
    // for the listener but start no second thread.
    std::call_once(started, [] { std::thread(ServerLoop).detach(); });
}

HWND RemoteFind(LPCWSTR className, LPCWSTR title)
{
    // Atoms belong to their process.
    if (className && IS_INTRESOURCE(className))
        return nullptr;
    return run::Find(className, title);
}

// Answered from the run table without contacting the owner, and unlike the calls below it sets no
// last error itself.
BOOL RemoteIsWindow(HWND hwnd)
{
    run::WindowRow row;
    return run::Lookup(hwnd, &row);
}

// This and the next two calls read the window's row in the run table, so they do not wait on the
// owning process.
DWORD RemoteThreadProcessId(HWND hwnd, LPDWORD processId)
{
    run::WindowRow row;
    if (!LookupOrFail(hwnd, &row))
        return 0;
    if (processId)
        *processId = row.pid;
    return row.thread;
}

int RemoteClassName(HWND hwnd, LPWSTR buffer, int size)
{
    run::WindowRow row;
    return LookupOrFail(hwnd, &row) ? CopyText(row.className, buffer, size) : 0;
}

int RemoteText(HWND hwnd, LPWSTR buffer, int size)
{
    run::WindowRow row;
    return LookupOrFail(hwnd, &row) ? CopyText(row.title, buffer, size) : 0;
}

// Unlike a local post this waits for the owner's reply, up to 5000 ms, and runs messages sent to
// this thread's windows meanwhile. TRUE means the message is in the queue, not that it was
// handled.
BOOL RemotePost(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Reply reply;
    return Ask(Request{kPost, uint64_t(uintptr_t(hwnd)), msg, uint64_t(wParam), uint64_t(lParam)}, &reply);
}

// The connection goes through the run table and not the serial alone, and the owner turns down
// child windows.
bool RemoteCapture(HWND hwnd, automation::ScreenImage *image)
{
    HostFd s = ConnectTo(hwnd);
    if (s.Get() < 0)
        return false;
    if (!WriteCaptureRequest(s.Get(), uint64_t(uintptr_t(hwnd)))) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return AwaitCapture(s.Get(), image);
}

bool AskDevice(const DeviceRequest &request, uint64_t *result, std::u16string *text)
{
    // Only strings whose flag is set count towards the limit, matching what EncodeDeviceRequest
    // sends.
    size_t chars = (request.hasClass ? request.className.size() : 0) + (request.hasText ? request.text.size() : 0);
    if (chars > kDeviceTextLimit || (request.hasClass && !TakesClass(request.verb)) ||
        (request.hasText && !TakesText(request.verb))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    HostFd s = ConnectToOwner(request.hwnd);
    if (s.Get() < 0)
        return false;
    std::vector<BYTE> frame = EncodeDeviceRequest(request);
    if (!WriteAll(s.Get(), frame.data(), frame.size())) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    uint64_t got = 0;
    if (!AwaitDeviceReply(s.Get(), &got, text))
        return false;
    // Both outputs may be null when the caller needs only the success; AwaitDeviceReply checks
    // text itself.
    if (result)
        *result = got;
    return true;
}

// A 0 may be the window procedure's own result or a failure. A successful call does not clear the
// last error here, so that value alone does not prove a failure either.
LRESULT RemoteSend(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Reply reply;
    if (!Ask(Request{kSend, uint64_t(uintptr_t(hwnd)), msg, uint64_t(wParam), uint64_t(lParam)}, &reply))
        return 0;
    return LRESULT(reply.result);
}

}  // namespace plat::wm
