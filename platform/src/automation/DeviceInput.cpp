// Serving another process's automation: it reads this process's windows
// here, and the input it gives reaches a window's thread as a posted thread
// message. That thread queues the input as this process's own automation
// would and goes on, so the input is taken in order with a person's, inside
// a modal loop too, and the thread never runs a loop of its own for it.
#include "automation/DeviceInput.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "automation/PenTargets.h"
#include "automation/PrivateMessages.h"
#include "platform/automation.h"
#include "platform/kernel.h"
#include "shell/ShellFrame.h"
#include "user/WindowManager.h"

namespace plat::automation {

namespace {

using wm::DeviceRequest;
using wm::DeviceVerb;

// Answered before the asker's 5000 ms run out, so a late answer is never
// mistaken for the next request's.
constexpr auto kQueueWait = std::chrono::milliseconds(4500);
constexpr auto kInputLook = std::chrono::milliseconds(5);
using Deadline = std::chrono::steady_clock::time_point;

struct Job {
    uint64_t id = 0;
    DeviceRequest request;
    bool taken = false;
    bool done = false;
    bool result = false;
    DWORD responder = 0;
};

// Input posted to a thread and not yet queued by it. A job the server thread
// stopped waiting for is gone: its thread then finds nothing to do.
class Jobs {
public:
    static Jobs &Get()
    {
        // Never destroyed: a window's thread may still look here while the
        // process exits.
        static Jobs &jobs = *new Jobs;
        return jobs;
    }

    std::shared_ptr<Job> Add(const DeviceRequest &request)
    {
        std::lock_guard lock(m_mutex);
        auto job = std::make_shared<Job>();
        job->id = ++m_next;
        job->request = request;
        m_jobs[job->id] = job;
        return job;
    }

    // The job, now taken by its thread; null when it is gone or was taken.
    std::shared_ptr<Job> Take(uint64_t id)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_jobs.find(id);
        if (it == m_jobs.end() || it->second->taken)
            return nullptr;
        it->second->taken = true;
        return it->second;
    }

    void SetResponder(uint64_t id, DWORD responder)
    {
        std::lock_guard lock(m_mutex);
        if (auto it = m_jobs.find(id); it != m_jobs.end())
            it->second->responder = responder;
    }

    void Finish(uint64_t id, bool result)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_jobs.find(id);
        if (it == m_jobs.end())
            return;
        it->second->result = result;
        it->second->done = true;
        m_done.notify_all();
    }

    // Whether the job was done in time; it is gone either way, and a popup
    // responder of one that was not goes with it.
    bool Wait(const std::shared_ptr<Job> &job, Deadline deadline)
    {
        DWORD responder = 0;
        bool done = false;
        {
            std::unique_lock lock(m_mutex);
            done = m_done.wait_until(lock, deadline, [&] { return job->done; });
            responder = done ? 0 : job->responder;
            m_jobs.erase(job->id);
        }
        if (responder)
            Auto_RemoveResponder(responder);
        return done;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::map<uint64_t, std::shared_ptr<Job>> m_jobs;
    uint64_t m_next = 0;
};

bool IsOwnWindow(HWND hwnd)
{
    return !wm::IsRemote(hwnd) && IsWindow(hwnd);
}

uint64_t StateBits(const AUTO_WINDOW_STATE &state)
{
    return (state.exists ? wm::kStateExists : 0) | (state.visible ? wm::kStateVisible : 0) |
           (state.enabled ? wm::kStateEnabled : 0) | (state.active ? wm::kStateActive : 0) |
           (state.focused ? wm::kStateFocused : 0) | (state.checked ? wm::kStateChecked : 0);
}

bool IsReading(DeviceVerb verb)
{
    return verb == DeviceVerb::FindChild || verb == DeviceVerb::State || verb == DeviceVerb::Text ||
           verb == DeviceVerb::ListItem || verb == DeviceVerb::ToolbarButton ||
           verb == DeviceVerb::ActiveWindow || verb == DeviceVerb::SoftKey || verb == DeviceVerb::Rect;
}

// Numbers travel as two UTF-16 units each, low first; a text as its length,
// then its units.
void PutNumber(std::u16string &out, int32_t value)
{
    uint32_t bits = uint32_t(value);
    out.push_back(char16_t(bits & 0xFFFF));
    out.push_back(char16_t(bits >> 16));
}

void PutText(std::u16string &out, const std::u16string &text)
{
    PutNumber(out, int32_t(text.size()));
    out += text;
}

void PutRect(std::u16string &out, const RECT &r)
{
    for (LONG edge : {r.left, r.top, r.right, r.bottom})
        PutNumber(out, edge);
}

class UnitReader {
public:
    explicit UnitReader(std::u16string_view text) : m_rest(text) {}

    bool Ok() const { return m_ok; }
    bool AtEnd() const { return m_ok && m_rest.empty(); }

    int32_t Number()
    {
        if (m_rest.size() < 2) {
            m_ok = false;
            return 0;
        }
        uint32_t bits = uint32_t(m_rest[0]) | uint32_t(m_rest[1]) << 16;
        m_rest.remove_prefix(2);
        return int32_t(bits);
    }
    std::u16string Text()
    {
        int32_t length = Number();
        if (!m_ok || length < 0 || size_t(length) > m_rest.size()) {
            m_ok = false;
            return std::u16string();
        }
        std::u16string text(m_rest.substr(0, size_t(length)));
        m_rest.remove_prefix(size_t(length));
        return text;
    }
    RECT Rect()
    {
        RECT r{};
        r.left = Number();
        r.top = Number();
        r.right = Number();
        r.bottom = Number();
        return r;
    }

private:
    std::u16string_view m_rest;
    bool m_ok = true;
};

// The rows and buttons come whole from this process's automation; the one
// asked for is answered, with their count.
void ReadListRow(HWND list, int32_t index, uint64_t *result, std::u16string *text)
{
    std::vector<AUTO_LIST_ITEM> rows = Auto_ListGetItems(list);
    *result = rows.size();
    if (index >= 0 && size_t(index) < rows.size())
        *text = EncodeListRow(rows[size_t(index)]);
}

void ReadToolbarButton(HWND toolbar, int32_t index, uint64_t *result, std::u16string *text)
{
    std::vector<AUTO_TOOLBAR_BUTTON> buttons = Auto_ToolbarGetButtons(toolbar);
    *result = std::min(buttons.size(), kDeviceToolbarLimit);
    if (index >= 0 && uint64_t(index) < *result)
        *text = EncodeToolbarButton(buttons[size_t(index)]);
}

void ReadSoftKey(HWND parent, int32_t index, uint64_t *result, std::u16string *text)
{
    std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(parent);
    *result = keys.size();
    if (index >= 0 && size_t(index) < keys.size())
        *text = EncodeSoftKey(keys[size_t(index)]);
}

// Reading goes through the calls this process's automation makes; what
// only the window's thread knows it is sent there as any cross-thread read.
void Read(const DeviceRequest &r, uint64_t *result, std::u16string *text)
{
    switch (r.verb) {
    case DeviceVerb::FindChild:
        *result = uint64_t(uintptr_t(Auto_FindChild(r.hwnd, r.arg, r.hasClass ? r.className.c_str() : nullptr,
                                                    r.hasText ? r.text.c_str() : nullptr)));
        break;
    case DeviceVerb::State:
        *result = StateBits(Auto_GetState(r.hwnd));
        break;
    case DeviceVerb::ListItem:
        ReadListRow(r.hwnd, r.arg, result, text);
        break;
    case DeviceVerb::ToolbarButton:
        ReadToolbarButton(r.hwnd, r.arg, result, text);
        break;
    case DeviceVerb::ActiveWindow:
        *result = uint64_t(uintptr_t(ActiveWindowOfThread(r.hwnd)));
        break;
    case DeviceVerb::SoftKey:
        ReadSoftKey(r.hwnd, r.arg, result, text);
        break;
    case DeviceVerb::Rect:
        *text = EncodeRect(Auto_GetRect(r.hwnd));
        *result = 1;
        break;
    default:
        *text = Auto_GetText(r.hwnd);
        *result = text->size();
        break;
    }
}

// A tap on a row first scrolls it into view, which moves the rows under
// input still waiting to be taken; a dropped list is there only once the
// tap on its field was taken.
bool MovesWhatInputMeets(DeviceVerb verb)
{
    return verb == DeviceVerb::ListTap || verb == DeviceVerb::ListHold || verb == DeviceVerb::DroppedListTap;
}

// Waits, on the server thread, until the input queued before is taken, as a
// person's second tap comes after the first one landed; false when it was
// not by the deadline.
bool AwaitInputTaken(Deadline deadline)
{
    while (wm::InputWaiting()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kInputLook);
    }
    return true;
}

// A key a keyboard has.
bool IsKey(int32_t vk)
{
    return vk > 0 && vk < 0xFF;
}

}  // namespace

std::u16string EncodeListRow(const AUTO_LIST_ITEM &row)
{
    std::u16string out;
    PutNumber(out, row.index);
    PutNumber(out, int32_t(row.state));
    PutRect(out, row.screen);
    PutNumber(out, int32_t(row.texts.size()));
    for (const std::u16string &column : row.texts)
        PutText(out, column);
    return out;
}

bool DecodeListRow(std::u16string_view text, AUTO_LIST_ITEM *row)
{
    UnitReader r(text);
    AUTO_LIST_ITEM got;
    got.index = r.Number();
    got.state = UINT(r.Number());
    got.screen = r.Rect();
    int32_t columns = r.Number();
    // Each column takes at least its length's two units.
    if (!r.Ok() || columns < 0 || size_t(columns) > text.size() / 2)
        return false;
    for (int32_t i = 0; i < columns && r.Ok(); ++i)
        got.texts.push_back(r.Text());
    if (!r.AtEnd())
        return false;
    *row = std::move(got);
    return true;
}

std::u16string EncodeToolbarButton(const AUTO_TOOLBAR_BUTTON &button)
{
    std::u16string out;
    PutNumber(out, button.index);
    PutNumber(out, button.command);
    PutNumber(out, button.image);
    PutNumber(out, button.state);
    PutNumber(out, button.style);
    PutRect(out, button.screen);
    PutText(out, button.tooltip);
    return out;
}

bool DecodeToolbarButton(std::u16string_view text, AUTO_TOOLBAR_BUTTON *button)
{
    UnitReader r(text);
    AUTO_TOOLBAR_BUTTON got;
    got.index = r.Number();
    got.command = r.Number();
    got.image = r.Number();
    got.state = BYTE(r.Number());
    got.style = BYTE(r.Number());
    got.screen = r.Rect();
    got.tooltip = r.Text();
    if (!r.AtEnd())
        return false;
    *button = std::move(got);
    return true;
}

std::u16string EncodeSoftKey(const AUTO_SOFTKEY &key)
{
    std::u16string out;
    PutNumber(out, key.index);
    PutNumber(out, key.command);
    PutNumber(out, key.enabled ? 1 : 0);
    PutNumber(out, key.popup ? 1 : 0);
    PutText(out, key.text);
    return out;
}

bool DecodeSoftKey(std::u16string_view text, AUTO_SOFTKEY *key)
{
    UnitReader r(text);
    AUTO_SOFTKEY got;
    got.index = r.Number();
    got.command = r.Number();
    got.enabled = r.Number() != 0;
    got.popup = r.Number() != 0;
    got.text = r.Text();
    if (!r.AtEnd())
        return false;
    *key = std::move(got);
    return true;
}

std::u16string EncodeRect(const RECT &rect)
{
    std::u16string out;
    PutRect(out, rect);
    return out;
}

bool DecodeRect(std::u16string_view text, RECT *rect)
{
    UnitReader r(text);
    RECT got = r.Rect();
    if (!r.AtEnd())
        return false;
    *rect = got;
    return true;
}

bool PackPoint(POINT screen, int32_t *packed)
{
    auto fits = [](LONG v) { return v >= INT16_MIN && v <= INT16_MAX; };
    if (!fits(screen.x) || !fits(screen.y))
        return false;
    *packed = int32_t(uint32_t(uint16_t(int16_t(screen.x))) | uint32_t(uint16_t(int16_t(screen.y))) << 16);
    return true;
}

POINT UnpackPoint(int32_t packed)
{
    uint32_t bits = uint32_t(packed);
    return POINT{int16_t(uint16_t(bits & 0xFFFF)), int16_t(uint16_t(bits >> 16))};
}

bool TitleButtonFor(HWND window, POINT *centre)
{
    shellui::NavigationView view = shellui::CurrentNavigation();
    if (!view.shown || !view.button || !view.window || view.window != shellui::TopLevelOf(window))
        return false;
    *centre = view.ButtonCentre();
    return true;
}

DeviceOutcome ServeDeviceRequest(const DeviceRequest &request, uint64_t *result, std::u16string *text)
{
    *result = 0;
    if (!IsOwnWindow(request.hwnd))
        return DeviceOutcome::NoWindow;
    if (IsReading(request.verb)) {
        Read(request, result, text);
        return DeviceOutcome::Done;
    }
    DWORD thread = GetWindowThreadProcessId(request.hwnd, nullptr);
    if (!thread)
        return DeviceOutcome::NoWindow;
    Deadline deadline = std::chrono::steady_clock::now() + kQueueWait;
    if (MovesWhatInputMeets(request.verb) && !AwaitInputTaken(deadline))
        return DeviceOutcome::NoAnswer;
    std::shared_ptr<Job> job = Jobs::Get().Add(request);
    if (!PostThreadMessageW(thread, WM_AUTO_DEVICEINPUT, WPARAM(job->id), 0)) {
        Jobs::Get().Finish(job->id, false);
        Jobs::Get().Wait(job, deadline);
        return DeviceOutcome::Done;
    }
    if (!Jobs::Get().Wait(job, deadline))
        return DeviceOutcome::NoAnswer;
    *result = job->result ? TRUE : FALSE;
    return DeviceOutcome::Done;
}

void RunDeviceInput(WPARAM id)
{
    std::shared_ptr<Job> job = Jobs::Get().Take(uint64_t(id));
    if (!job)
        return;
    const DeviceRequest &r = job->request;
    // The window may have gone since the request was posted.
    if (!IsOwnWindow(r.hwnd) || GetWindowThreadProcessId(r.hwnd, nullptr) != GetCurrentThreadId()) {
        Jobs::Get().Finish(job->id, false);
        return;
    }
    bool queued = false;
    switch (r.verb) {
    case DeviceVerb::Click:
        queued = wm::ClickWindow(r.hwnd);
        break;
    case DeviceVerb::KeyPress:
        if ((queued = IsKey(r.arg)))
            wm::KeyPress(UINT(r.arg));
        break;
    case DeviceVerb::TypeText:
        wm::TypeText(r.text.c_str());
        queued = true;
        break;
    case DeviceVerb::TitleButton: {
        POINT centre{};
        if ((queued = TitleButtonFor(r.hwnd, &centre)))
            wm::Click(centre);
        break;
    }
    case DeviceVerb::ListTap: {
        POINT centre{};
        if ((queued = ListRowCentre(r.hwnd, r.arg, &centre)))
            wm::Click(centre);
        break;
    }
    case DeviceVerb::ListHold: {
        POINT centre{};
        if ((queued = ListRowCentre(r.hwnd, r.arg, &centre)))
            wm::TapAndHold(centre);
        break;
    }
    case DeviceVerb::TabTap: {
        POINT centre{};
        if ((queued = TabCentre(r.hwnd, r.arg, &centre)))
            wm::Click(centre);
        break;
    }
    case DeviceVerb::DroppedListTap: {
        HWND dropped = HWND(SendMessageW(r.hwnd, WM_AUTO_DROPPEDLIST, 0, 0));
        POINT centre{};
        if ((queued = dropped && ListRowCentre(dropped, r.arg, &centre)))
            wm::Click(centre);
        break;
    }
    case DeviceVerb::ClickAt:
        wm::Click(UnpackPoint(r.arg));
        queued = true;
        break;
    case DeviceVerb::ToolbarTap: {
        POINT centre{};
        if ((queued = ToolbarButtonCentre(r.hwnd, r.arg, &centre)))
            wm::Click(centre);
        break;
    }
    case DeviceVerb::SoftKeyCommand: {
        uint64_t jobId = job->id;
        DWORD responder = 0;
        SoftKeyTap tap = QueueSoftKeyCommand(
            r.hwnd, r.arg, [jobId](bool chosen) { Jobs::Get().Finish(jobId, chosen); }, &responder);
        if (tap == SoftKeyTap::Popup) {
            // Done when the popup that opens is answered.
            Jobs::Get().SetResponder(jobId, responder);
            return;
        }
        queued = tap == SoftKeyTap::Key;
        break;
    }
    default:
        break;
    }
    Jobs::Get().Finish(job->id, queued);
}

}  // namespace plat::automation
