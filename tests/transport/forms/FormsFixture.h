// The form provider as the messaging host uses it: Corvane loaded in the test
// process, its FormFactoryEx called through the loader, the fake forms
// library found through the module path, a host frame window with its
// soft-key bar, and a host that records what the forms tell it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "../forms_fake/PravelJournal.h"
#include "core/framework/Global.h"
#include "core/settings/Settings.h"
#include "platform/windows.h"
#include "pravel/PravelExports.h"
#include "store/StoreSession.h"
#include "support/MessagePump.h"
#include "support/TestDevice.h"

namespace forms_test {

constexpr WCHAR kHostClass[] = u"FormsTestHostFrame";
constexpr WCHAR kMmsClass[] = u"IPM.MMS";
constexpr char kPeekGlobal[] = "_ZN10QVR_Global10PeekGlobalEv";
constexpr char kDestroyGlobal[] = "_ZN10QVR_Global13DestroyGlobalEv";

// The messaging host's side of the forms: what FormClosing and DoAction
// were told.
class TestFormHost final : public IMessageFormHostEx {
public:
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs); }
    ULONG Release() override { return ULONG(--refs); }
    HRESULT FormClosing(IMessageFormEx *, LPMESSAGE, CLOSINGMSGSTATUS status) override
    {
        closing.push_back(status);
        return S_OK;
    }
    HRESULT GetGlobalSetting(ULONG, LPSPropValue) override { return E_NOTIMPL; }
    HRESULT SetGlobalSetting(const SPropValue *) override { return E_NOTIMPL; }
    HRESULT DoAction(IMessageFormEx *, LPMESSAGE, DWORD action, MESSAGEFIELDS *) override
    {
        actions.push_back(action);
        return S_OK;
    }
    HRESULT CreateNewMessage(LPCWSTR, LPMESSAGE *) override { return E_NOTIMPL; }

    // The forms hold the host while they live.
    LONG refs = 1;
    std::vector<CLOSINGMSGSTATUS> closing;
    std::vector<DWORD> actions;
};

// A host frame: a visible top-level window whose own procedure records
// every message it gets, with a soft-key bar it owns.
class HostFrame {
public:
    HostFrame();
    ~HostFrame();
    HostFrame(const HostFrame &) = delete;
    HostFrame &operator=(const HostFrame &) = delete;

    HWND Get() const { return m_hwnd; }
    HWND Bar() const { return m_bar; }
    // How many times the frame's own procedure got the message.
    int Received(UINT msg) const;

    static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

private:
    HWND m_hwnd = nullptr;
    HWND m_bar = nullptr;
};

class FormsTest : public DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The provider of the MMS class; null when FormFactoryEx failed.
    IFormProviderEx *NewProvider();
    // Corvane's own global object, when it has one.
    QVR_Global *CorvaneGlobal() const;

    // A compose form on the frame, through the provider.
    HRESULT Compose(IFormProviderEx *provider, IMessageFormEx **form, MESSAGEFIELDS *fields = nullptr);
    HRESULT Read(IFormProviderEx *provider, IMessageFormEx **form);

    const std::string &JournalFile() const { return m_journal; }
    std::vector<PravelJournalLine> Journal() const { return PravelJournal_Read(m_journal); }
    std::vector<PravelJournalLine> Journal(const std::string &event) const
    {
        return PravelJournal_Events(Journal(), event);
    }
    // Waits (real time, bounded) until the event was journalled count times.
    bool WaitForJournal(const std::string &event, size_t count) const;
    // Pumps the thread's messages until the condition holds (bounded).
    static bool Pump(const std::function<bool()> &done)
    {
        return PumpMessagesUntil(done, std::chrono::seconds(10));
    }
    // The fake forms library of the given build folder under lib/fakes/.
    static void UseFormsLibrary(const std::string &folder);

    HMODULE corvane = nullptr;
    PFN_FormFactoryEx factory = nullptr;
    TestFormHost host;
    // Subclassed into Corvane, so it goes before Corvane does.
    std::optional<HostFrame> frame{std::in_place};
    STORE_SESSION session{};
    IMessage *message = nullptr;
    HWND body = nullptr;

private:
    std::string m_journal;
};

// The same with the provider of the MMS class made.
class ProviderFormsTest : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        provider = NewProvider();
        ASSERT_NE(provider, nullptr);
    }
    void TearDown() override
    {
        if (provider)
            provider->Release();
        FormsTest::TearDown();
    }

    size_t Count(const std::string &event) const { return Journal(event).size(); }
    // Whether the unload of the library has run to its end.
    bool Unloaded() const { return Count("Pravel_Uninit.end") > 0 && CorvaneGlobal()->m_hFormsLib == nullptr; }

    IFormProviderEx *provider = nullptr;
};

}  // namespace forms_test
