// The Connection Manager over the device's registry: destinations, requests
// moved on by the driven clock, probes, the connection counts, the test
// controls and the journal.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CommsTestSupport.h"
#include "platform/comms.h"
#include "platform/connmgr.h"
#include "platform/kernel.h"
#include "platform/loader.h"
#include "platform/registry.h"
#include "platform/regnotify.h"
#include "platform/testing.h"
#include "platform/user.h"
#include "support/TestDevice.h"

namespace {

using commstest::SetDword;
using commstest::SetText;

// The Connection Manager and the registry watch post to the same window, so they have separate
// messages and each reader can filter for its own.
constexpr UINT kConnMgrMsg = WM_USER + 89;
constexpr UINT kCountWatchMsg = WM_USER + 90;
// Sent as lParam in a request and expected back in each post for it.
constexpr LPARAM kConnMgrCookie = 0x5150;
constexpr LPCWSTR kConnMgrWndClass = u"ConnMgrTestWindow";
// The third field, the day of the week, is left at 0; the date is 14 May 2024.
constexpr SYSTEMTIME kConnMgrStart = {2024, 5, 0, 14, 9, 30, 0, 0};
// No destination has this GUID unless a test registers it.
const GUID kUnknownDestination = {0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};

using Post = std::pair<WPARAM, LPARAM>;

// Gives 0xFFFFFFFF if the key or value is missing, so that a count nobody has written cannot pass
// for a count of zero.
DWORD ReadCount(LPCWSTR path)
{
    HKEY key = nullptr;
    DWORD value = 0xFFFFFFFFu;
    DWORD size = sizeof value;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    RegQueryValueExW(key, CONNECTIONS_COUNT_VALUE, nullptr, nullptr, reinterpret_cast<BYTE *>(&value), &size);
    RegCloseKey(key);
    return value;
}

std::u16string GuidString(REFGUID guid)
{
    WCHAR text[GUID_STRING_CHARS];
    StringFromGUID2(guid, text, GUID_STRING_CHARS);
    return text;
}

// A wait with no timeout. On an auto-reset handle it also uses up the signal, so a second call
// gives false until the status changes again.
bool IsSignalled(HANDLE handle)
{
    return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
}

// A driven clock from 2024-05-14 09:30 UTC and a window that takes the
// Connection Manager's posts.
class ConnMgrTest : public DeviceTest {
protected:
    // Drives the clock before any request is made, so that delays pass only through
    // Test_AdvanceClock.
    void SetUp() override
    {
        Test_DriveClock(kConnMgrStart);
        WNDCLASSW wc{};
        // The tests take messages straight off the queue and do not dispatch them, so the default
        // procedure is enough.
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = kConnMgrWndClass;
        RegisterClassW(&wc);
        m_wnd = CreateWindowExW(0, kConnMgrWndClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_wnd, nullptr);
    }

    void TearDown() override
    {
        // Connections a test left open are given back while their window still exists. Results are
        // not checked, since a failed test may leave any state behind.
        for (HANDLE handle : m_handles)
            ConnMgrReleaseConnection(handle, 0);
        DestroyWindow(m_wnd);
        UnregisterClassW(kConnMgrWndClass, nullptr);
        // The clock setting outlives the fixture object, so it is put back for the tests that
        // follow.
        Test_UseHostClock();
    }

    // An ordinary connection request that reports to the test window. The GUID counts only because
    // dwParams marks it as given; a test below clears that mask to have the request refused.
    CONNMGR_CONNECTIONINFO Request(REFGUID destination = CONNMGR_DEST_INTERNET)
    {
        CONNMGR_CONNECTIONINFO info{};
        info.cbSize = sizeof info;
        info.dwParams = CONNMGR_PARAM_GUIDDESTNET;
        info.dwFlags = 6;
        info.dwPriority = 0x8000;
        info.guidDestNet = destination;
        info.hWnd = m_wnd;
        info.uMsg = kConnMgrMsg;
        info.lParam = kConnMgrCookie;
        return info;
    }

    // The same request with bDisabled set, which asks whether a connection could be made without
    // making one. It names no window, so nothing is posted unless a test adds one.
    static CONNMGR_CONNECTIONINFO Probe(REFGUID destination = CONNMGR_DEST_INTERNET)
    {
        CONNMGR_CONNECTIONINFO info{};
        info.cbSize = sizeof info;
        info.dwParams = CONNMGR_PARAM_GUIDDESTNET | CONNMGR_PARAM_MAXCONNLATENCY;
        info.dwFlags = 6;
        info.dwPriority = 0x8000;
        info.bDisabled = 1;
        info.guidDestNet = destination;
        info.ulMaxConnLatency = 4000;
        return info;
    }

    // Established and released at the end of the test unless released before.
    HANDLE Establish(CONNMGR_CONNECTIONINFO info)
    {
        HANDLE handle = nullptr;
        EXPECT_EQ(S_OK, ConnMgrEstablishConnection(&info, &handle));
        EXPECT_NE(handle, nullptr);
        // Remembered so that TearDown can give the handle back even if an assertion ends the test
        // early.
        m_handles.push_back(handle);
        return handle;
    }

    void Release(HANDLE handle, LONG cacheTime = 0)
    {
        EXPECT_EQ(S_OK, ConnMgrReleaseConnection(handle, cacheTime));
        // Forgotten once released, so that TearDown does not release it again.
        std::erase(m_handles, handle);
    }

    static DWORD StatusOf(HANDLE handle)
    {
        DWORD status = 0;
        EXPECT_EQ(S_OK, ConnMgrConnectionStatus(handle, &status));
        return status;
    }

    // The posts the window has been given since the last call.
    std::vector<Post> TakePosts()
    {
        // Collects status and cookie of each waiting post in order and removes them. The filter on
        // one message leaves the registry watch's messages in the queue.
        std::vector<Post> posts;
        MSG msg;
        while (PeekMessageW(&msg, m_wnd, kConnMgrMsg, kConnMgrMsg, PM_REMOVE))
            posts.emplace_back(msg.wParam, msg.lParam);
        return posts;
    }

    // The count is kept under two registry keys, and both must agree at each point a test looks.
    static void ExpectCounts(DWORD count)
    {
        EXPECT_EQ(count, ReadCount(CONNECTIONS_STATE_KEY));
        EXPECT_EQ(count, ReadCount(CELLULAR_CONNECTIONS_KEY));
    }

    HWND m_wnd = nullptr;
    std::vector<HANDLE> m_handles;
};

TEST_F(ConnMgrTest, ANewDeviceEnumeratesItsTwoDestinationsThenThoseAdded)
{
    // The two seeded destinations keep indexes 0 and 1, and this one follows at 2.
    SetText(u"Platform\\Connections\\Destinations\\Operator", CONNMGR_GUID_VALUE, GuidString(kUnknownDestination));
    // No readable GUID: no destination.
    SetText(u"Platform\\Connections\\Destinations\\Broken", CONNMGR_GUID_VALUE, u"not a guid");
    SetText(u"Platform\\Connections\\Destinations\\Broken", CONNMGR_DESCRIPTION_VALUE, u"Broken");

    const std::vector<std::pair<GUID, std::u16string>> expected = {
        {CONNMGR_DEST_INTERNET, u"The Internet"},
        {CONNMGR_DEST_WAP, u"WAP Network"},
        {kUnknownDestination, u"Operator"},  // no "Description": its key's name
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        CONNMGR_DESTINATION_INFO info;
        // Filled with garbage first, so the terminated description and the zero fSecure must come
        // from the call.
        memset(&info, 0xCC, sizeof info);
        ASSERT_EQ(S_OK, ConnMgrEnumDestinations(int(i), &info)) << i;
        EXPECT_EQ(expected[i].first, info.guid) << i;
        EXPECT_EQ(expected[i].second, std::u16string(info.szDescription)) << i;
        EXPECT_EQ(0, info.fSecure) << i;
    }
    CONNMGR_DESTINATION_INFO info{};
    // Three destinations are listed, so 3 is the first index past the end; the broken entry would
    // sit there or earlier if it were counted.
    EXPECT_EQ(E_FAIL, ConnMgrEnumDestinations(3, &info));
    EXPECT_EQ(E_FAIL, ConnMgrEnumDestinations(-1, &info));
    EXPECT_EQ(E_INVALIDARG, ConnMgrEnumDestinations(0, nullptr));

    // The seeded GUIDs are written braced, as the settings store them.
    HKEY key = nullptr;
    // Reads the seeded value directly, because the enumeration above returns the GUID already
    // parsed and cannot show how it was written.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Platform\\Connections\\Destinations\\WAP Network", 0,
                                           KEY_QUERY_VALUE, &key));
    WCHAR text[64] = {};
    DWORD size = sizeof text;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, CONNMGR_GUID_VALUE, nullptr, nullptr,
                                              reinterpret_cast<BYTE *>(text), &size));
    RegCloseKey(key);
    EXPECT_EQ(GuidString(CONNMGR_DEST_WAP), std::u16string(text));
}

TEST_F(ConnMgrTest, CellcoreServesItsCallsAndTheEnumerationByOrdinal125)
{
    HMODULE cellcore = LoadLibraryW(u"cellcore.dll");
    ASSERT_NE(cellcore, nullptr);
    // An ordinal is passed as a pointer whose numeric value is the ordinal itself, so no string is
    // read.
    auto enumerate = ProcAs<PFN_ConnMgrEnumDestinations>(
        GetProcAddressW(cellcore, reinterpret_cast<LPCWSTR>(uintptr_t(CONNMGR_ORDINAL_ENUMDESTINATIONS))));
    // The same address as the directly linked function, so a caller by ordinal shares its state
    // with one by name.
    ASSERT_EQ(enumerate, &ConnMgrEnumDestinations);
    CONNMGR_DESTINATION_INFO info{};
    ASSERT_EQ(S_OK, enumerate(0, &info));
    EXPECT_EQ(std::u16string(u"The Internet"), info.szDescription);

    // Each name must resolve to the very function the program links against, not to a copy or a
    // wrapper.
    const std::vector<std::pair<const char *, void *>> cellcoreNames = {
        {"ConnMgrEnumDestinations", reinterpret_cast<void *>(&ConnMgrEnumDestinations)},
        {"ConnMgrEstablishConnection", reinterpret_cast<void *>(&ConnMgrEstablishConnection)},
        {"ConnMgrConnectionStatus", reinterpret_cast<void *>(&ConnMgrConnectionStatus)},
        {"ConnMgrReleaseConnection", reinterpret_cast<void *>(&ConnMgrReleaseConnection)},
    };
    for (const auto &[name, function] : cellcoreNames)
        EXPECT_EQ(ProcAs<void *>(GetProcAddressA(cellcore, name)), function) << name;
    // Only its own calls, and the others only by name.
    EXPECT_EQ(GetProcAddressA(cellcore, "GetLastError"), nullptr);
    FreeLibrary(cellcore);
}

TEST_F(ConnMgrTest, ARequestWaitsForItsDelayOnTheClockThenReachesTheScriptedOutcome)
{
    // One script and the status it should lead to. The marks 0 and 2 mean that the value is not
    // written, so the default applies.
    struct Case {
        const char *name;
        DWORD delay;
        DWORD outcome;  // 0: left at its default
        DWORD path;     // 2: left at its default
        DWORD reached;
    };
    // A path of 0 overrides even a scripted success. The last two rows script a status that cannot
    // be an outcome, and the request then ends as a failed connection.
    const Case cases[] = {
        {"defaults", 1000, 0, 2, CONNMGR_STATUS_CONNECTED},
        {"shorter delay", 250, CONNMGR_STATUS_CONNECTED, 1, CONNMGR_STATUS_CONNECTED},
        {"first failure", 1000, CONNMGR_STATUS_CONNECTIONFAILED, 1, CONNMGR_STATUS_CONNECTIONFAILED},
        {"last failure", 1000, 0x2F, 1, 0x2F},
        {"no path", 1000, CONNMGR_STATUS_CONNECTED, 0, CONNMGR_STATUS_NOPATHTODESTINATION},
        {"a waiting status is no outcome", 1000, CONNMGR_STATUS_WAITINGFORRESOURCE, 1,
         CONNMGR_STATUS_CONNECTIONFAILED},
        {"disconnected is no outcome", 1000, CONNMGR_STATUS_DISCONNECTED, 1, CONNMGR_STATUS_CONNECTIONFAILED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HKEY script = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, CONNMGR_SCRIPT_KEY, 0, nullptr, 0,
                                                 KEY_ALL_ACCESS, nullptr, &script, nullptr));
        // Outcome and path are deleted so that a case which leaves them alone gets the default and
        // not the value of the case before. The delay is put back at the end of the loop instead.
        RegDeleteValueW(script, CONNMGR_OUTCOME_VALUE);
        RegDeleteValueW(script, CONNMGR_PATH_VALUE);
        RegCloseKey(script);
        // The first case runs with no delay written at all, which proves that the default is 1000
        // milliseconds.
        if (c.delay != 1000)
            SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, c.delay);
        if (c.outcome)
            SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_OUTCOME_VALUE, c.outcome);
        if (c.path != 2)
            SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_PATH_VALUE, c.path);

        HANDLE connection = Establish(Request());
        // The request reports its waiting status at once: the handle is signalled and a post is
        // made before any time has passed.
        EXPECT_EQ(CONNMGR_STATUS_WAITINGCONNECTION, StatusOf(connection));
        EXPECT_TRUE(IsSignalled(connection));
        EXPECT_FALSE(IsSignalled(connection));  // auto-reset
        EXPECT_EQ((std::vector<Post>{{CONNMGR_STATUS_WAITINGCONNECTION, kConnMgrCookie}}), TakePosts());

        // One millisecond short of the delay nothing may happen, for instance at 999 of 1000; the
        // single step that follows must bring the outcome.
        Test_AdvanceClock(c.delay - 1);
        EXPECT_EQ(CONNMGR_STATUS_WAITINGCONNECTION, StatusOf(connection));
        EXPECT_FALSE(IsSignalled(connection));
        EXPECT_TRUE(TakePosts().empty());

        Test_AdvanceClock(1);
        EXPECT_EQ(c.reached, StatusOf(connection));
        EXPECT_TRUE(IsSignalled(connection));
        EXPECT_EQ((std::vector<Post>{{c.reached, kConnMgrCookie}}), TakePosts());
        // A request that failed has an outcome but is not a connection, so the count stays at
        // zero.
        ExpectCounts(c.reached == CONNMGR_STATUS_CONNECTED ? 1 : 0);

        Release(connection);
        ExpectCounts(0);
        // Written back because the next case skips the delay when it is 1000. Without this, the
        // 250 of the second case would carry over into the third.
        SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 1000);
    }
}

TEST_F(ConnMgrTest, WithoutDelayTheOutcomeComesAtOnceAndWithoutWindowNothingIsPosted)
{
    // With no delay the outcome is there when the call returns; the clock is never advanced in
    // this test.
    SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 0);
    CONNMGR_CONNECTIONINFO info = Request();
    info.hWnd = nullptr;
    HANDLE connection = Establish(info);
    EXPECT_EQ(CONNMGR_STATUS_CONNECTED, StatusOf(connection));
    // The handle is signalled even though no window was given, so a caller can rely on the event
    // alone.
    EXPECT_TRUE(IsSignalled(connection));
    EXPECT_TRUE(TakePosts().empty());
    ExpectCounts(1);
}

TEST_F(ConnMgrTest, RefusedAndMalformedRequestsGiveNoHandle)
{
    // The change is a plain function pointer, which a lambda without captures converts to. It
    // spoils one field of an otherwise good request.
    struct Case {
        const char *name;
        void (*change)(CONNMGR_CONNECTIONINFO &);
        HRESULT result;
        bool journalled;
    };
    // A structure of the wrong size is turned away without a journal entry. The requests with a
    // correct size and a bad destination are journalled with the result they got.
    const Case cases[] = {
        {"device's size", [](CONNMGR_CONNECTIONINFO &i) { i.cbSize = 64; }, E_INVALIDARG, false},
        {"size too large", [](CONNMGR_CONNECTIONINFO &i) { i.cbSize = sizeof i + 4; }, E_INVALIDARG, false},
        {"unknown destination", [](CONNMGR_CONNECTIONINFO &i) { i.guidDestNet = kUnknownDestination; }, E_INVALIDARG,
         true},
        {"unknown destination probed", [](CONNMGR_CONNECTIONINFO &i) {
             i.guidDestNet = kUnknownDestination;
             i.bDisabled = 1;
         }, E_INVALIDARG, true},
        {"destination not given", [](CONNMGR_CONNECTIONINFO &i) { i.dwParams = 0; }, E_INVALIDARG, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CONNMGR_CONNECTIONINFO info = Request();
        c.change(info);
        // The journal grows through the loop, so each case compares against the length it found.
        size_t before = Test_ReadConnMgrJournal().size();
        // Not null at the start, so the check shows that a refused request clears the handle.
        HANDLE connection = reinterpret_cast<HANDLE>(1);
        EXPECT_EQ(c.result, ConnMgrEstablishConnection(&info, &connection));
        EXPECT_EQ(connection, nullptr);
        std::vector<TEST_CONNMGR_CALL> journal = Test_ReadConnMgrJournal();
        ASSERT_EQ(before + (c.journalled ? 1 : 0), journal.size());
        if (c.journalled) {
            EXPECT_EQ(c.result, journal.back().result);
        }
    }
    CONNMGR_CONNECTIONINFO info = Request();
    HANDLE connection = nullptr;
    EXPECT_EQ(E_INVALIDARG, ConnMgrEstablishConnection(nullptr, &connection));
    EXPECT_EQ(E_INVALIDARG, ConnMgrEstablishConnection(&info, nullptr));

    // The scripted refusal applies to well-formed requests, and to probes as much as to real ones.
    // Its E_FAIL keeps it apart from the E_INVALIDARG of a bad request.
    SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_REFUSE_VALUE, 1);
    for (CONNMGR_CONNECTIONINFO refused : {Request(), Probe()}) {
        EXPECT_EQ(E_FAIL, ConnMgrEstablishConnection(&refused, &connection));
        EXPECT_EQ(connection, nullptr);
        EXPECT_EQ(E_FAIL, Test_ReadConnMgrJournal().back().result);
    }
    EXPECT_TRUE(TakePosts().empty());
    ExpectCounts(0);
}

TEST_F(ConnMgrTest, HandlesAreTheManagersOwnAndCloseOnRelease)
{
    HANDLE connection = Establish(Request());
    DWORD status = 0;
    EXPECT_EQ(E_INVALIDARG, ConnMgrConnectionStatus(connection, nullptr));
    // A genuine handle of another kind, null and a made-up value must all be refused, so a check
    // that the handle is merely open would not be enough.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    for (HANDLE other : {event, static_cast<HANDLE>(nullptr), reinterpret_cast<HANDLE>(uintptr_t(0x1230))}) {
        EXPECT_EQ(E_HANDLE, ConnMgrConnectionStatus(other, &status));
        EXPECT_EQ(E_HANDLE, ConnMgrReleaseConnection(other, 0));
    }
    CloseHandle(event);

    Release(connection);
    EXPECT_EQ(E_HANDLE, ConnMgrConnectionStatus(connection, &status));
    EXPECT_EQ(E_HANDLE, ConnMgrReleaseConnection(connection, 0));
    // Release also closes the handle itself, so waiting on it fails instead of timing out.
    EXPECT_EQ(WAIT_FAILED, WaitForSingleObject(connection, 0));
    // A released request never reaches its outcome.
    Test_AdvanceClock(1000);
    // The full default delay has passed since the release, yet the post made at the start is still
    // the only one.
    EXPECT_EQ((std::vector<Post>{{CONNMGR_STATUS_WAITINGCONNECTION, kConnMgrCookie}}), TakePosts());
    ExpectCounts(0);
}

TEST_F(ConnMgrTest, CountsFollowTheConnectedConnectionsThroughTheRegistry)
{
    HREGNOTIFY watch = nullptr;
    // Watches the count value as a status display would, and posts to the test window under its
    // own message.
    ASSERT_EQ(S_OK, RegistryNotifyWindow(HKEY_LOCAL_MACHINE, CONNECTIONS_STATE_KEY, CONNECTIONS_COUNT_VALUE, m_wnd,
                                         kCountWatchMsg, 0, nullptr, &watch));
    HANDLE internet = Establish(Request());
    HANDLE wap = Establish(Request(CONNMGR_DEST_WAP));
    // Requests that still wait are not connections and do not count.
    ExpectCounts(0);
    Test_AdvanceClock(1000);
    ExpectCounts(2);

    // The watch hears of the rise, as it would when a data session opens.
    std::vector<WPARAM> heard;
    // The notice may come from another thread, so this waits in real time, which the driven clock
    // does not affect: at most 500 rounds of 10 milliseconds, about 5 seconds.
    for (int i = 0; i < 500 && heard.empty(); ++i) {
        MSG msg;
        while (PeekMessageW(&msg, m_wnd, kCountWatchMsg, kCountWatchMsg, PM_REMOVE))
            heard.push_back(msg.wParam);
        if (heard.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(heard.empty());
    // Checked for a count other than zero and not for exactly 2, since two connections came up.
    EXPECT_NE(heard.back(), WPARAM(0));
    RegistryCloseNotification(watch);

    // The cache time asks to keep the connection; it ends at once anyway.
    Release(internet, 60000);
    ExpectCounts(1);
    // The control returns how many connections it moved, here the one to the WAP destination.
    // Dropping it lowers the count without a release.
    EXPECT_EQ(1u, Test_ConnMgrSetStatus(&CONNMGR_DEST_WAP, CONNMGR_STATUS_DISCONNECTED));
    ExpectCounts(0);
    // A dropped connection keeps its handle, which must still be released; the count has already
    // fallen and must not fall twice.
    Release(wap);
    ExpectCounts(0);
}

TEST_F(ConnMgrTest, TheTestControlMovesOpenConnectionsWithSignalsPostsAndCounts)
{
    // A status to set, the number of connections the control should report as moved, and the count
    // that should follow.
    struct Move {
        DWORD status;
        DWORD moved;
        DWORD count;
    };
    HANDLE connection = Establish(Request());
    HANDLE other = Establish(Request(CONNMGR_DEST_WAP));
    Test_AdvanceClock(1000);
    // Clears the posts and the signal left from connecting, so that each step in the loop sees its
    // own effects alone.
    TakePosts();
    IsSignalled(connection);

    // The steps build on one another, so their order matters. The connection to the other
    // destination stays up throughout and makes up one of each count.
    const Move moves[] = {
        {CONNMGR_STATUS_SUSPENDED, 1, 1},           // suspended no longer counts; the other still does
        {CONNMGR_STATUS_CONNECTED, 1, 2},           // resumed
        {CONNMGR_STATUS_CONNECTED, 0, 2},           // no change, no signal
        {0x30, 0, 2},                               // not a status
        {CONNMGR_STATUS_WAITINGFORRESOURCE, 1, 1},  // waits again
        {CONNMGR_STATUS_CONNECTED, 1, 2},
        {CONNMGR_STATUS_DISCONNECTED, 1, 1},        // dropped
        {CONNMGR_STATUS_CONNECTED, 0, 1},           // an ended connection stays ended
    };
    // Carries the last status that took effect, since a step that moves nothing must leave it as
    // it was.
    DWORD expected = CONNMGR_STATUS_CONNECTED;
    for (const Move &m : moves) {
        SCOPED_TRACE(m.status);
        EXPECT_EQ(m.moved, Test_ConnMgrSetStatus(&CONNMGR_DEST_INTERNET, m.status));
        if (m.moved)
            expected = m.status;
        EXPECT_EQ(expected, StatusOf(connection));
        EXPECT_EQ(m.moved != 0, IsSignalled(connection));
        // One post is expected for a move and none otherwise, in step with the signal.
        std::vector<Post> posts;
        if (m.moved)
            posts.emplace_back(m.status, kConnMgrCookie);
        EXPECT_EQ(posts, TakePosts());
        EXPECT_EQ(m.count, ReadCount(CONNECTIONS_STATE_KEY));
        EXPECT_EQ(m.count, ReadCount(CELLULAR_CONNECTIONS_KEY));
        // The control names one destination, so this connection must not follow along.
        EXPECT_EQ(CONNMGR_STATUS_CONNECTED, StatusOf(other));
    }

    // Null moves every destination's; a failure ends it.
    EXPECT_EQ(1u, Test_ConnMgrSetStatus(nullptr, 0x22));
    EXPECT_EQ(0x22u, StatusOf(other));
    ExpectCounts(0);
}

TEST_F(ConnMgrTest, AConnectionMovedWhileWaitingNoLongerReachesItsOutcome)
{
    HANDLE connection = Establish(Request());
    // Setting a status by hand while the request waits also cancels its scheduled outcome.
    EXPECT_EQ(1u, Test_ConnMgrSetStatus(nullptr, CONNMGR_STATUS_WAITINGFORRESOURCE));
    // Five times the default delay, so an outcome still pending would surely show.
    Test_AdvanceClock(5000);
    EXPECT_EQ(CONNMGR_STATUS_WAITINGFORRESOURCE, StatusOf(connection));
    EXPECT_EQ((std::vector<Post>{{CONNMGR_STATUS_WAITINGCONNECTION, kConnMgrCookie},
                                 {CONNMGR_STATUS_WAITINGFORRESOURCE, kConnMgrCookie}}),
              TakePosts());
    // The connection is not dead: the control can still bring it up, and it then counts.
    EXPECT_EQ(1u, Test_ConnMgrSetStatus(nullptr, CONNMGR_STATUS_CONNECTED));
    ExpectCounts(1);
}

TEST_F(ConnMgrTest, ProbesAnswerAtOnceAndMakeNoConnection)
{
    // What the script says, whether a connection to the Internet is already up, and the answer the
    // probe should get. An existing connection wins over both the ready flag and a missing path.
    struct Case {
        const char *name;
        DWORD probeReady;
        DWORD path;
        bool internetConnected;
        DWORD answer;
    };
    const Case cases[] = {
        {"nothing", 0, 1, false, CONNMGR_STATUS_NOPATHTODESTINATION},
        {"ready", 1, 1, false, CONNMGR_STATUS_CONNECTIONDISABLED},
        {"ready without path", 1, 0, false, CONNMGR_STATUS_NOPATHTODESTINATION},
        {"connected", 0, 1, true, CONNMGR_STATUS_CONNECTED},
        {"connected without path", 0, 0, true, CONNMGR_STATUS_CONNECTED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_PROBEREADY_VALUE, c.probeReady);
        // The real connections below need a path and no delay to come up at once. The path under
        // test is written after them, so that it affects the probe alone.
        SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_PATH_VALUE, 1);
        SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 0);
        HANDLE internet = c.internetConnected ? Establish(Request()) : nullptr;
        // Another destination's connection is no answer for this one.
        HANDLE wap = Establish(Request(CONNMGR_DEST_WAP));
        SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_PATH_VALUE, c.path);
        TakePosts();
        // Taken once the real connections stand, so it is 1 or 2 by case, and the probe must leave
        // it there.
        DWORD count = ReadCount(CONNECTIONS_STATE_KEY);

        CONNMGR_CONNECTIONINFO info = Probe();
        // Probe() names no window. One is added here to show that a probe also posts its answer,
        // with an lParam of 0 because no cookie was set.
        info.hWnd = m_wnd;
        info.uMsg = kConnMgrMsg;
        HANDLE probe = Establish(info);
        EXPECT_TRUE(IsSignalled(probe));
        EXPECT_EQ(c.answer, StatusOf(probe));
        EXPECT_EQ((std::vector<Post>{{c.answer, 0}}), TakePosts());
        EXPECT_EQ(count, ReadCount(CONNECTIONS_STATE_KEY));
        // Neither the clock nor the test control moves a probe.
        EXPECT_EQ(c.internetConnected ? 1u : 0u, Test_ConnMgrSetStatus(&CONNMGR_DEST_INTERNET, 0x22));
        Test_AdvanceClock(5000);
        EXPECT_EQ(c.answer, StatusOf(probe));
        Release(probe);
        if (internet)
            Release(internet);
        Release(wap);
    }
}

TEST_F(ConnMgrTest, TheJournalHoldsEveryRequestAndReleaseWithTheirFields)
{
    CONNMGR_CONNECTIONINFO info = Request(CONNMGR_DEST_WAP);
    info.bExclusive = 1;
    HANDLE connection = Establish(info);
    // 61000 milliseconds are one minute and one second, which puts the release at 09:31:01 in the
    // journal.
    Test_AdvanceClock(61000);
    Release(connection, 0);
    HANDLE probe = Establish(Probe());
    Release(probe, 5000);

    std::vector<TEST_CONNMGR_CALL> journal = Test_ReadConnMgrJournal();
    ASSERT_EQ(4u, journal.size());
    const std::string wap = "{7022E968-5A97-4051-BC1C-C578E2FBA5D9}";
    const std::string internet = "{436EF144-B4FB-4863-A041-8F905A62C572}";
    // The fields that differ between the entries; flags, priority, process and result are the same
    // for all four and are checked directly.
    struct Expected {
        const char *time;
        const char *call;
        std::string destination;
        DWORD params;
        BOOL exclusive;
        BOOL disabled;
        ULONG latency;
        LONG cacheTime;
    };
    // A release repeats the fields of its request, so it can be read without looking for the
    // earlier entry. The params are 0x1 for the destination alone and 0x9 with the latency limit
    // of a probe.
    const Expected expected[] = {
        {"2024-05-14T09:30:00Z", "request", wap, 0x1, 1, 0, 0, 0},
        {"2024-05-14T09:31:01Z", "release", wap, 0x1, 1, 0, 0, 0},
        {"2024-05-14T09:31:01Z", "request", internet, 0x9, 0, 1, 4000, 0},
        {"2024-05-14T09:31:01Z", "release", internet, 0x9, 0, 1, 4000, 5000},
    };
    for (size_t i = 0; i < journal.size(); ++i) {
        SCOPED_TRACE(i);
        const TEST_CONNMGR_CALL &call = journal[i];
        EXPECT_EQ(expected[i].time, call.time);
        EXPECT_EQ(GetCurrentProcessId(), call.processId);
        EXPECT_EQ(expected[i].call, call.call);
        EXPECT_EQ(expected[i].destination, call.destination);
        EXPECT_EQ(expected[i].params, call.params);
        EXPECT_EQ(6u, call.flags);
        EXPECT_EQ(0x8000u, call.priority);
        EXPECT_EQ(expected[i].exclusive, call.exclusive);
        EXPECT_EQ(expected[i].disabled, call.disabled);
        EXPECT_EQ(expected[i].latency, call.maxConnLatency);
        EXPECT_EQ(expected[i].cacheTime, call.cacheTime);
        EXPECT_EQ(S_OK, call.result);
    }
}

TEST_F(ConnMgrTest, OnTheHostClockAPlatformThreadBringsTheOutcome)
{
    // SetUp put the clock under the test's control; here real time has to pass instead, with no
    // call to advance it.
    Test_UseHostClock();
    SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 50);
    HANDLE connection = Establish(Request());
    // Uses up the signal of the waiting status. Without this, the next wait would return at once
    // and the outcome would not have been waited for.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(connection, 0));  // waiting
    // The limit is far above the 50 milliseconds scripted, so a slow machine does not fail the
    // test.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(connection, 5000));
    EXPECT_EQ(CONNMGR_STATUS_CONNECTED, StatusOf(connection));
    ExpectCounts(1);
}

TEST_F(ConnMgrTest, ConnectionsLeftOnAnotherDeviceNeitherMoveNorCountThere)
{
    HANDLE connected = Establish(Request());
    HANDLE waiting = nullptr;
    Test_AdvanceClock(1000);
    // A longer delay for the second request keeps it waiting when the device is changed, while the
    // first is already connected.
    SetDword(CONNMGR_SCRIPT_KEY, CONNMGR_DELAY_VALUE, 2000);
    waiting = Establish(Request());
    ExpectCounts(1);

    // A second device with a registry of its own; the two handles opened above stay valid in this
    // process.
    TestDevice next;
    Test_SetDevice(next.Root().c_str());
    // Long enough for the waiting request to reach its outcome had it stayed on its own device.
    Test_AdvanceClock(2000);
    // Both connections belong to the other device, so nothing here can be moved.
    EXPECT_EQ(0u, Test_ConnMgrSetStatus(nullptr, CONNMGR_STATUS_DISCONNECTED));
    Release(connected);
    // Releasing the connected one must not touch this device's count, which stood at zero without
    // it.
    ExpectCounts(0);
    EXPECT_EQ(CONNMGR_STATUS_WAITINGCONNECTION, StatusOf(waiting));
    Release(waiting);
    // Goes back to the fixture's device before the local one is destroyed, so that TearDown does
    // not run on a device that is gone.
    Test_SetDevice(device.Root().c_str());
}

}  // namespace
