// Serving another process's automation: it reads this process's windows
// here, and the input it gives reaches a window's thread as a posted thread
// message. That thread queues the input as this process's own automation
// would and goes on, so the input is taken in order with a person's, inside
// a modal loop too, and the thread never runs a loop of its own for it.
#include "automation/DeviceInput.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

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
    bool Wait(const std::shared_ptr<Job> &job)
    {
        DWORD responder = 0;
        bool done = false;
        {
            std::unique_lock lock(m_mutex);
            done = m_done.wait_for(lock, kQueueWait, [&] { return job->done; });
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
           (state.focused ? wm::kStateFocused : 0);
}

bool IsReading(DeviceVerb verb)
{
    return verb == DeviceVerb::FindChild || verb == DeviceVerb::State || verb == DeviceVerb::Text;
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
    default:
        *text = Auto_GetText(r.hwnd);
        *result = text->size();
        break;
    }
}

// A key a keyboard has.
bool IsKey(int32_t vk)
{
    return vk > 0 && vk < 0xFF;
}

}  // namespace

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
    std::shared_ptr<Job> job = Jobs::Get().Add(request);
    if (!PostThreadMessageW(thread, WM_AUTO_DEVICEINPUT, WPARAM(job->id), 0)) {
        Jobs::Get().Finish(job->id, false);
        Jobs::Get().Wait(job);
        return DeviceOutcome::Done;
    }
    if (!Jobs::Get().Wait(job))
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
