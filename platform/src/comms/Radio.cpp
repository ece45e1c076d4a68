// The radio interface over the registry state of CommsState. Instances are
// plain numbers kept in a table, so a stale or made-up instance is refused.
// One radio thread of the process answers the requests in order, after the
// call that made them has returned, as the modem's answers come on a phone.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "comms/CommsState.h"

using namespace plat::comms;

namespace {

// A modem takes a moment to answer: a caller that stores the command id as
// the call returns has done so well before the answer comes.
constexpr std::chrono::milliseconds kModemLatency(20);

struct Answer {
    DWORD code;
    std::string data;  // with its NUL, or empty for no data
};

bool IsAscii(const std::u16string &text)
{
    for (char16_t c : text)
        if (c == 0 || c > 0x7F)
            return false;
    return true;
}

// Read when the radio answers, as the SIM may change meanwhile. Nothing when
// the radio is set never to answer.
std::optional<Answer> ReadUserIdentity()
{
    if (StateKey(RADIO_STATE_KEY).Dword(RADIO_ANSWER_VALUE, 1) == 0)
        return std::nullopt;
    std::optional<std::u16string> imsi;
    if (SimPresent())
        imsi = StateKey(SIM_STATE_KEY).Text(SIM_IMSI_VALUE);
    if (!imsi || imsi->empty() || !IsAscii(*imsi))
        return Answer{RIL_RESULT_ERROR, {}};
    std::string data(imsi->begin(), imsi->begin() + std::min<size_t>(imsi->size(), SIM_TEXT_CHARS - 1));
    data.push_back('\0');
    return Answer{RIL_RESULT_OK, data};
}

class Radio {
public:
    static Radio &Get()
    {
        // Never destroyed: the radio thread outlives any owner.
        static Radio &radio = *new Radio;
        return radio;
    }

    HRIL Open(RILRESULTCALLBACK result, DWORD_PTR param)
    {
        std::lock_guard lock(m_mutex);
        uintptr_t id = ++m_lastInstance;
        m_instances[id] = {result, param};
        return reinterpret_cast<HRIL>(id);
    }

    bool Close(HRIL ril)
    {
        uintptr_t id = reinterpret_cast<uintptr_t>(ril);
        std::unique_lock lock(m_mutex);
        if (m_instances.erase(id) == 0)
            return false;
        std::erase_if(m_commands, [id](const Command &command) { return command.instance == id; });
        // A callback that deinitialises its own instance must not wait for itself.
        if (std::this_thread::get_id() != m_thread)
            m_cv.wait(lock, [&] { return m_answering != id; });
        return true;
    }

    HRESULT Ask(HRIL ril)
    {
        uintptr_t id = reinterpret_cast<uintptr_t>(ril);
        std::lock_guard lock(m_mutex);
        if (!m_instances.contains(id))
            return E_FAIL;
        m_lastCommand = m_lastCommand == INT32_MAX ? 1 : m_lastCommand + 1;
        m_commands.push_back({id, m_lastCommand, std::chrono::steady_clock::now() + kModemLatency});
        if (m_thread == std::thread::id())
            StartThread();
        m_cv.notify_all();
        return m_lastCommand;
    }

private:
    struct Instance {
        RILRESULTCALLBACK result;
        DWORD_PTR param;
    };
    struct Command {
        uintptr_t instance;
        HRESULT id;
        std::chrono::steady_clock::time_point due;  // real time: the modem has no driven clock
    };

    // Under m_mutex.
    void StartThread()
    {
        std::thread thread([this] { Run(); });
        m_thread = thread.get_id();
        thread.detach();
    }

    void Run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_cv.wait(lock, [this] { return !m_commands.empty(); });
            Command command = m_commands.front();
            m_commands.pop_front();
            lock.unlock();
            std::this_thread::sleep_until(command.due);
            std::optional<Answer> answer = ReadUserIdentity();
            lock.lock();
            auto it = m_instances.find(command.instance);
            if (!answer || it == m_instances.end() || !it->second.result)
                continue;
            Instance instance = it->second;
            m_answering = command.instance;
            lock.unlock();
            instance.result(answer->code, command.id, answer->data.empty() ? nullptr : answer->data.data(),
                            DWORD(answer->data.size()), instance.param);
            lock.lock();
            m_answering = 0;
            m_cv.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<uintptr_t, Instance> m_instances;
    std::deque<Command> m_commands;
    uintptr_t m_lastInstance = 0;
    HRESULT m_lastCommand = 0;
    uintptr_t m_answering = 0;  // the instance whose callback runs now
    std::thread::id m_thread;
};

}  // namespace

extern "C" {

HRESULT RIL_Initialize(DWORD, RILRESULTCALLBACK result, RILNOTIFYCALLBACK, DWORD, DWORD_PTR param, HRIL *ril)
{
    if (!ril)
        return E_POINTER;
    *ril = Radio::Get().Open(result, param);
    return S_OK;
}

HRESULT RIL_Deinitialize(HRIL ril)
{
    return Radio::Get().Close(ril) ? S_OK : E_HANDLE;
}

HRESULT RIL_GetUserIdentity(HRIL ril)
{
    return Radio::Get().Ask(ril);
}

}  // extern "C"
