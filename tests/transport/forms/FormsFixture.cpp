/*
 * Builds the surroundings of each forms test and takes them down again: environment, Corvane,
 * store session, draft message and host frame. The environment and the transport setting come
 * before Corvane is loaded, and the message comes last because it needs the session's store.
 * Teardown drops whatever still depends on Corvane or the store before letting those go. The
 * remaining helpers pass the fixture's host, message and frame to a provider, or poll the journal.
 */
#include "FormsFixture.h"

#include <chrono>
#include <cstdlib>
#include <map>
#include <thread>

#include "platform/shell.h"

namespace forms_test {

namespace {

// Shared by the whole file because the static window procedure has no frame object to count in;
// one frame at a time is assumed.
std::map<UINT, int> g_hostMessages;

}  // namespace

HostFrame::HostFrame()
{
    // Cleared before the window exists, since creating it already sends messages that count.
    g_hostMessages.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &HostFrame::Proc;
    wc.lpszClassName = kHostClass;
    RegisterClassW(&wc);
    m_hwnd = CreateWindowExW(0, kHostClass, u"Frame", WS_POPUP | WS_VISIBLE, 0, 0, 240, 294, nullptr, nullptr,
                             nullptr, nullptr);
    WNDCLASSW bar{};
    bar.lpfnWndProc = DefWindowProcW;
    bar.lpszClassName = SHMENUBAR_CLASS;
    RegisterClassW(&bar);
    // Sits right below the frame: 294 + 26 fills a height of 320.
    m_bar = CreateWindowExW(0, SHMENUBAR_CLASS, u"", WS_POPUP | WS_VISIBLE, 0, 294, 240, 26, m_hwnd, nullptr,
                            nullptr, nullptr);
}

HostFrame::~HostFrame()
{
    // The bar goes first: destroying its owner would destroy it too and leave a stale handle.
    DestroyWindow(m_bar);
    DestroyWindow(m_hwnd);
}

int HostFrame::Received(UINT msg) const
{
    auto it = g_hostMessages.find(msg);
    return it == g_hostMessages.end() ? 0 : it->second;
}

// WM_CLOSE is only counted: the test decides when the frame goes.
LRESULT HostFrame::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ++g_hostMessages[msg];
    if (msg == WM_CLOSE)
        return 0;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void FormsTest::UseFormsLibrary(const std::string &folder)
{
    setenv("TESSALY_MODULE_PATH", (std::string(TESSALY_LIB_DIR) + "/fakes/" + folder).c_str(), 1);
}

void FormsTest::SetUp()
{
    UseFormsLibrary("pravel");
    m_journal = device.Root() + "/pravel.journal";
    setenv(PRAVEL_FAKE_JOURNAL_ENV, m_journal.c_str(), 1);
    // Environment variables outlive a test in the same process, so an earlier test's faults are
    // cleared here.
    for (const char *name : {PRAVEL_FAKE_INIT_FAILS_ENV, PRAVEL_FAKE_CREATE_RESULT_ENV, PRAVEL_FAKE_UNINIT_MS_ENV})
        unsetenv(name);
    // No transport is started: its program path is empty.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_TRANSPORT_PATH, u"", FALSE));
    corvane = LoadLibraryW(u"Corvane.dll");
    ASSERT_NE(corvane, nullptr);
    factory = ProcAs<PFN_FormFactoryEx>(GetProcAddressW(corvane, u"FormFactoryEx"));
    ASSERT_NE(factory, nullptr);
    ASSERT_TRUE(StoreSession_Logon(&session));
    CStoreHelper helper(session.store);
    ASSERT_EQ(helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &message), S_OK);
}

void FormsTest::TearDown()
{
    // Destroying the window still sends it messages, which may run through Corvane's subclass.
    frame.reset();
    if (message)
        message->Release();
    StoreSession_Logoff(&session);
    if (corvane) {
        // Must run while the library is loaded, and also clears a global object left by a test
        // that failed midway.
        if (auto destroy = ProcAs<void (*)()>(GetProcAddressA(corvane, kDestroyGlobal)))
            destroy();
        FreeLibrary(corvane);
    }
    QVR_Global::DestroyGlobal();
}

IFormProviderEx *FormsTest::NewProvider()
{
    IFormProviderEx *provider = nullptr;
    // A fatal assertion cannot be used in a function that returns a value, so callers check for
    // null.
    EXPECT_EQ(factory(kMmsClass, &provider), S_OK);
    return provider;
}

QVR_Global *FormsTest::CorvaneGlobal() const
{
    auto peek = ProcAs<QVR_Global *(*)()>(GetProcAddressA(corvane, kPeekGlobal));
    return peek ? peek() : nullptr;
}

HRESULT FormsTest::Compose(IFormProviderEx *provider, IMessageFormEx **form, MESSAGEFIELDS *fields)
{
    return provider->CreateComposeForm(&host, message, FORMTYPE_NEW, nullptr, fields, frame->Get(), &body, form);
}

HRESULT FormsTest::Read(IFormProviderEx *provider, IMessageFormEx **form)
{
    return provider->CreateReadForm(&host, message, frame->Get(), &body, form);
}

bool FormsTest::WaitForJournal(const std::string &event, size_t count) const
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Reads the journal afresh each round and accepts more than count events. Messages are not
    // pumped meanwhile, so this suits events from another thread; use Pump for those that need
    // this one.
    while (Journal(event).size() < count) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace forms_test
