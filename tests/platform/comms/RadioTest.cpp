// The radio interface: the subscriber identity answered on the platform's
// radio thread, from the SIM's registry state.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommsTestSupport.h"
#include "platform/comms.h"
#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

using commstest::SetDword;
using commstest::SetText;

// One callback as it arrived. hasData is kept apart from data because a null pointer and an empty
// block would both give an empty string.
struct RadioAnswer {
    DWORD code;
    HRESULT command;
    bool hasData;
    std::string data;  // the bytes given, NUL included
    DWORD size;
    DWORD_PTR param;
    std::thread::id thread;
};

// Collects the answers of one instance.
class RadioAnswers {
public:
    // The radio takes a plain function pointer, so the method is static and finds its object
    // through param, which must be the address given to RIL_Initialize.
    static void Callback(DWORD code, HRESULT command, const void *data, DWORD size, DWORD_PTR param)
    {
        auto *self = reinterpret_cast<RadioAnswers *>(param);
        // The radio thread adds answers while the test thread reads them, so each access to the
        // list holds the mutex.
        std::lock_guard lock(self->m_mutex);
        // The bytes are copied by size, not up to a terminator, so a NUL at the end is kept and
        // can be checked.
        self->m_answers.push_back({code, command, data != nullptr,
                                   data ? std::string(static_cast<const char *>(data), size) : std::string(), size,
                                   param, std::this_thread::get_id()});
        self->m_cv.notify_all();
    }

    // Waits in real time: the radio thread does not follow the platform clock.
    bool WaitFor(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::unique_lock lock(m_mutex);
        // count is the total since the object was made, not the number of new answers. The
        // predicate is tested first, so an answer that came before the wait is not missed; a
        // timeout returns false.
        return m_cv.wait_for(lock, limit, [&] { return m_answers.size() >= count; });
    }

    // Returns a copy made under the lock, so the caller can look through it while more answers
    // arrive.
    std::vector<RadioAnswer> Answers()
    {
        std::lock_guard lock(m_mutex);
        return m_answers;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<RadioAnswer> m_answers;
};

// Given as the notification callback, so any notification during a test makes that test fail.
void NoRadioNotification(DWORD, const void *, DWORD, DWORD_PTR)
{
    ADD_FAILURE() << "the radio sends no notifications";
}

class RadioTest : public DeviceTest {
protected:
    void SetUp() override
    {
        // The address of m_answers travels as param and comes back with each answer. The member
        // outlives the instance, as TearDown ends the instance before the fixture is destroyed.
        ASSERT_EQ(S_OK, RIL_Initialize(1, &RadioAnswers::Callback, &NoRadioNotification, 0xFF0000,
                                       reinterpret_cast<DWORD_PTR>(&m_answers), &m_ril));
        ASSERT_NE(m_ril, nullptr);
    }

    void TearDown() override
    {
        // Null when initialising failed or when the test has already ended the instance itself.
        if (m_ril) {
            EXPECT_EQ(S_OK, RIL_Deinitialize(m_ril));
        }
    }

    HRIL m_ril = nullptr;
    RadioAnswers m_answers;
};

TEST_F(RadioTest, TheModuleServesItsCallsByNameUntilHidden)
{
    HMODULE ril = LoadLibraryW(u"ril.dll");
    ASSERT_NE(ril, nullptr);
    const std::vector<std::pair<const char *, void *>> entries = {
        {"RIL_Initialize", reinterpret_cast<void *>(&RIL_Initialize)},
        {"RIL_Deinitialize", reinterpret_cast<void *>(&RIL_Deinitialize)},
        {"RIL_GetUserIdentity", reinterpret_cast<void *>(&RIL_GetUserIdentity)},
    };
    for (const auto &[name, function] : entries)
        EXPECT_EQ(ProcAs<void *>(GetProcAddressA(ril, name)), function) << name;
    EXPECT_EQ(GetProcAddressA(ril, "SimInitialize"), nullptr);
    FreeLibrary(ril);

    Test_HideModule(u"ril.dll");
    // Cleared so that the error read below can only come from the load that follows.
    SetLastError(0);
    // Hidden as "ril.dll" and asked for in capitals: the hiding must ignore case, as module names
    // do.
    EXPECT_EQ(LoadLibraryW(u"RIL.DLL"), nullptr);
    EXPECT_EQ(DWORD(ERROR_MOD_NOT_FOUND), GetLastError());
    EXPECT_EQ(GetModuleHandleW(u"ril.dll"), nullptr);
    // Null ends the hiding, and the load after it must work again.
    Test_HideModule(nullptr);
    ril = LoadLibraryW(u"ril.dll");
    EXPECT_NE(ril, nullptr);
    FreeLibrary(ril);
}

TEST_F(RadioTest, TheIdentityIsAnsweredOnTheRadioThreadFromTheSim)
{
    struct Case {
        const char *name;
        bool present;
        const char16_t *imsi;  // null: no value
        DWORD code;
        std::string data;
    };
    // The length 16 takes in the 15 digits and the literal's terminating NUL, so the first case
    // expects 16 bytes. In the failing cases the empty string stands for a null pointer and size
    // 0.
    const Case cases[] = {
        {"SIM with IMSI", true, u"001011234567890", RIL_RESULT_OK, std::string("001011234567890", 16)},
        {"no SIM", false, u"001011234567890", RIL_RESULT_ERROR, ""},
        {"SIM without IMSI", true, nullptr, RIL_RESULT_ERROR, ""},
        {"empty IMSI", true, u"", RIL_RESULT_ERROR, ""},
        {"IMSI not ASCII", true, u"00101\u00e9", RIL_RESULT_ERROR, ""},
    };
    std::vector<HRESULT> commands;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDword(SIM_STATE_KEY, u"Present", c.present ? 1 : 0);
        HKEY sim = nullptr;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegOpenKeyExW(HKEY_LOCAL_MACHINE, SIM_STATE_KEY, 0, KEY_ALL_ACCESS, &sim));
        // Removes the value left by the case before. The result is ignored because there may be
        // none to delete.
        RegDeleteValueW(sim, SIM_IMSI_VALUE);
        RegCloseKey(sim);
        if (c.imsi)
            SetText(SIM_STATE_KEY, SIM_IMSI_VALUE, c.imsi);

        HRESULT command = RIL_GetUserIdentity(m_ril);
        // A positive result is the request's number, which the answer must carry back as its
        // command.
        EXPECT_GT(command, 0);
        commands.push_back(command);
        // Each case adds one request and gets one answer, so the third case waits for three in
        // total and the last one in the list is its own.
        ASSERT_TRUE(m_answers.WaitFor(commands.size()));
        RadioAnswer answer = m_answers.Answers().back();
        EXPECT_EQ(c.code, answer.code);
        EXPECT_EQ(command, answer.command);
        EXPECT_EQ(!c.data.empty(), answer.hasData);
        EXPECT_EQ(c.data, answer.data);
        EXPECT_EQ(c.data.size(), answer.size);
        EXPECT_EQ(reinterpret_cast<DWORD_PTR>(&m_answers), answer.param);
        // Never inside the call that asked.
        EXPECT_NE(std::this_thread::get_id(), answer.thread);
    }
    for (size_t i = 1; i < commands.size(); ++i)
        EXPECT_NE(commands[i - 1], commands[i]);
}

TEST_F(RadioTest, WithAnswerZeroARequestIsNeverAnswered)
{
    SetDword(SIM_STATE_KEY, u"Present", 1);
    SetText(SIM_STATE_KEY, SIM_IMSI_VALUE, u"262011234567890");
    SetDword(RADIO_STATE_KEY, RADIO_ANSWER_VALUE, 0);
    // The request itself still succeeds with a number; only the answer stays away.
    EXPECT_GT(RIL_GetUserIdentity(m_ril), 0);
    EXPECT_FALSE(m_answers.WaitFor(1, std::chrono::milliseconds(300)));

    // The request was dropped, not delayed: only the next one is answered.
    SetDword(RADIO_STATE_KEY, RADIO_ANSWER_VALUE, 1);
    HRESULT answered = RIL_GetUserIdentity(m_ril);
    ASSERT_TRUE(m_answers.WaitFor(1));
    // Gives a late answer to the first request time to show up, so the count of one below means
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<RadioAnswer> answers = m_answers.Answers();
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(answered, answers[0].command);
    EXPECT_EQ(RIL_RESULT_OK, answers[0].code);
}

TEST_F(RadioTest, WithoutAnInstanceThereIsNoRequest)
{
    EXPECT_EQ(E_FAIL, RIL_GetUserIdentity(nullptr));
    EXPECT_EQ(E_FAIL, RIL_GetUserIdentity(reinterpret_cast<HRIL>(uintptr_t(0x7777))));
    EXPECT_EQ(E_POINTER, RIL_Initialize(1, &RadioAnswers::Callback, nullptr, 0, 0, nullptr));

    // Taken out of the fixture so that TearDown does not end the same instance a second time.
    HRIL ril = m_ril;
    m_ril = nullptr;
    EXPECT_EQ(S_OK, RIL_Deinitialize(ril));
    // An ended handle is treated like an unknown one: a request gives E_FAIL, ending it again
    // gives E_HANDLE.
    EXPECT_EQ(E_FAIL, RIL_GetUserIdentity(ril));
    EXPECT_EQ(E_HANDLE, RIL_Deinitialize(ril));
}

// An answer being delivered when the instance goes is waited for, so the
// owner may free what the callback uses once Deinitialize returned.
struct SlowRadioAnswer {
    // Atomic because the radio thread sets the flags while the test thread reads and resets them.
    std::atomic<bool> started{false};
    std::atomic<bool> finished{false};

    static void Callback(DWORD, HRESULT, const void *, DWORD, DWORD_PTR param)
    {
        auto *self = reinterpret_cast<SlowRadioAnswer *>(param);
        self->started = true;
        // Holds the answer open for 200 ms, long enough for the test to end the instance in the
        // middle of it.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        self->finished = true;
    }
};

TEST_F(RadioTest, DeinitialiseWaitsForAnAnswerInProgressAndDropsThePending)
{
    SetDword(SIM_STATE_KEY, u"Present", 1);
    // The rounds wait 0, 50 and 100 ms before ending the instance. All are shorter than the 200 ms
    // callback, so an answer that has started is still running then.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Lives for one round only, so a callback that ran on after the round would write to a
        // dead object.
        SlowRadioAnswer slow;
        HRIL ril = nullptr;
        ASSERT_EQ(S_OK, RIL_Initialize(1, &SlowRadioAnswer::Callback, nullptr, 0,
                                       reinterpret_cast<DWORD_PTR>(&slow), &ril));
        EXPECT_GT(RIL_GetUserIdentity(ril), 0);
        // The second request is queued behind the first and must be dropped when the instance
        // ends.
        EXPECT_GT(RIL_GetUserIdentity(ril), 0);
        // Let the first answer start in some rounds, not in others.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 50));
        ASSERT_EQ(S_OK, RIL_Deinitialize(ril));
        bool started = slow.started;
        // Either the answer never began and both flags are false, or it began and was waited for,
        // so both are true.
        EXPECT_EQ(started, bool(slow.finished));
        slow.started = false;
        // Leaves time for a request that wrongly survived to call back and set started again.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(slow.started);
    }
}

}  // namespace
