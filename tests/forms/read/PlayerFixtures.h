// What the slide-show tests share: a logged-on device with the real media
// engine (or the fake one, per test), a top-level owner window that keeps
// every notice of the player with the clock it came at, the two callbacks
// recording what they were asked, and a controller started over the owner's
// area for a filed message.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/read/PlayController.h"
#include "forms/read/PlayerWnd.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "forms/toolkit/TextViews.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"
#include "store/MsgContent.h"
#include "support/RectCompare.h"
#include "support/SlideShowFixtures.h"
#include "viewers/ViewerFixtures.h"

namespace player_test {

constexpr int kTotal = slideshow::kThreeSlidesTotal;

struct Notice {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string text;  // the path a slide-text notice carries
    DWORD clock;          // GetTickCount when it came
};

// The messages the owner keeps.
inline bool IsNotice(UINT msg)
{
    switch (msg) {
    case WM_MMS_PLAY_DONE:
    case WM_MMS_PLAY_PAUSED:
    case WM_MMS_PLAY_PROGRESS:
    case WM_MMS_SLIDE_CHANGED:
    case WM_MMS_SLIDE_QUERY:
    case WM_MMS_SLIDE_SHOWN:
    case WM_MMS_PLAYER_INPUT:
    case WM_MMS_PLAY_RESUMED:
    case WM_MMS_PLAY_END:
    case WM_MMS_SLIDE_TEXT:
    case WM_LBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_ACTIVATE:
    case WM_COMMAND:
    case WM_HYPERTEXT_LINK:
    case WM_HYPERTEXT_FOCUS:
    case WM_MMS_HTML_NOTIFY:
    case WM_MMS_HTML_FOLDER:
        return true;
    default:
        return false;
    }
}

// A top-level window over the screen standing for the read view.
class COwnerWnd : public CBaseWnd {
public:
    COwnerWnd()
    {
        Create(u"PlayerOwnerWnd", u"Owner", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), GetModuleHandleW(nullptr), nullptr, nullptr, nullptr);
    }

    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (!IsNotice(msg))
            return CBaseWnd::DefWindowProc(hwnd, msg, wParam, lParam);
        Notice notice{msg, wParam, lParam, u"", GetTickCount()};
        if (msg == WM_MMS_SLIDE_TEXT && wParam)
            notice.text = reinterpret_cast<LPCWSTR>(lParam);
        if (msg == WM_MMS_SLIDE_QUERY && lParam)
            *reinterpret_cast<int *>(lParam) = m_queryAnswer;
        if (msg == WM_KEYUP) {
            // Whether the activity notice was already waiting for this window.
            MSG waiting{};
            m_inputBeforeKey = PeekMessageW(&waiting, m_hWnd, WM_MMS_PLAYER_INPUT, WM_MMS_PLAYER_INPUT,
                                            PM_NOREMOVE) != FALSE;
        }
        m_notices.push_back(notice);
        if (m_onNotice)
            m_onNotice(notice);
        return msg == WM_COMMAND ? 0 : 1;
    }

    // The notices of these messages, oldest first.
    std::vector<Notice> Of(std::initializer_list<UINT> msgs) const
    {
        std::vector<Notice> out;
        for (const Notice &n : m_notices)
            if (std::find(msgs.begin(), msgs.end(), n.msg) != msgs.end())
                out.push_back(n);
        return out;
    }
    int Count(UINT msg) const { return int(Of({msg}).size()); }

    std::vector<Notice> m_notices;
    int m_queryAnswer = 0;
    bool m_inputBeforeKey = false;
    std::function<void(const Notice &)> m_onNotice;
};

// What the event callback heard, and what it answers.
struct EventLog {
    std::vector<PLAYER_EVENT> events;
    std::function<int(const PLAYER_EVENT &)> answer;
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const PLAYER_EVENT &e : events)
            codes.push_back(e.code);
        return codes;
    }
};

inline int RecordEvent(PLAYER_EVENT *event, void *context)
{
    auto *log = static_cast<EventLog *>(context);
    log->events.push_back(*event);
    return log->answer ? log->answer(*event) : 0;
}

inline int Width(const RECT &r)
{
    return r.right - r.left;
}

inline int Height(const RECT &r)
{
    return r.bottom - r.top;
}

// Where a child view lies in the player's client area.
inline RECT PlaceIn(HWND child, HWND parent)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

}  // namespace player_test

class PlayerTest : public ViewerTest {
protected:
    // The owner's toolbar the player leaves free below itself.
    static constexpr int kToolbarHeight = 26;

    void SetUp() override
    {
        ViewerTest::SetUp();
        if (!m_fakeEngine)
            UseRealEngine();
        ASSERT_TRUE(StoreSession_Logon(&m_session));
        QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
        m_owner = std::make_unique<player_test::COwnerWnd>();
        Auto_RunUntilIdle();
    }
    void TearDown() override
    {
        m_controller.reset();
        m_message.reset();
        m_owner.reset();
        Auto_SetScreen(240, 320, 96);
        g_nDpiX = g_nDpiY = 0;
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&m_session);
        ViewerTest::TearDown();
    }

    // A fresh owner of the screen's size, for a screen of that size.
    void UseScreen(int width, int height, int dpi)
    {
        m_controller.reset();
        m_owner.reset();
        Auto_SetScreen(width, height, dpi);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
        m_owner = std::make_unique<player_test::COwnerWnd>();
        Auto_RunUntilIdle();
    }

    int File(const std::vector<WrittenPart> &parts, const std::string &smil, int kind = 1)
    {
        const int key = slideshow::File(device, m_session.store, parts, smil, kind);
        EXPECT_GE(key, 0);
        return key;
    }

    // The owner's client area above its toolbar.
    RECT Area() const
    {
        RECT area{};
        GetClientRect(m_owner->m_hWnd, &area);
        area.bottom -= kToolbarHeight;
        return area;
    }

    // A controller started over the owner's area for the filed message,
    // with the recording callbacks when asked; Start's result.
    BOOL Start(int key, bool eventCallback = false, PFN_PLAYER_LAYOUT layout = nullptr, void *layoutContext = nullptr)
    {
        m_message = slideshow::Open(m_session.store, key);
        EXPECT_TRUE(m_message);
        m_controller = std::make_unique<CPlayController>();
        const RECT area = Area();
        const BOOL started = m_controller->Start(
            m_owner->m_hWnd, &area, m_message.get(), QVR_Global::InitAudioInstance(), QVR_Global::InitVideoInstance(),
            CSvgView::GetInstance(nullptr), eventCallback ? player_test::RecordEvent : nullptr, layout,
            layoutContext ? layoutContext : &m_events);
        Auto_RunUntilIdle();
        return started;
    }

    void StartThreeSlides()
    {
        const slideshow::Show show = slideshow::ThreeSlides();
        ASSERT_TRUE(Start(File(show.parts, show.smil)));
    }
    // The last notice of the message, or an empty one.
    player_test::Notice Last(UINT msg) const
    {
        const std::vector<player_test::Notice> of = m_owner->Of({msg});
        return of.empty() ? player_test::Notice{} : of.back();
    }

    CPlayerWnd *Player() const { return m_controller ? m_controller->GetPlayer() : nullptr; }
    HWND PlayerWindow() const { return m_controller ? m_controller->GetPlayerWindow() : nullptr; }

    // The show clock moves on in ticks of the player's timer.
    static void PlayFor(int ms)
    {
        for (int step = 0; step < ms; step += 10)
            Auto_AdvanceClock(10);
    }
    // Runs the clock until the owner heard the message, at most limitMs;
    // whether it came.
    bool PlayUntil(UINT msg, int limitMs)
    {
        for (int step = 0; step < limitMs; step += 10) {
            if (m_owner->Count(msg))
                return true;
            Auto_AdvanceClock(10);
        }
        return m_owner->Count(msg) > 0;
    }

    // Runs the clock until the player's show clock reached ms (at most 30 s
    // more of it); whether it did.
    bool PlayToPosition(int ms)
    {
        for (int step = 0; step < 30000; step += 10) {
            if (Player() && Player()->m_nPosition >= ms)
                return true;
            Auto_AdvanceClock(10);
        }
        return false;
    }
    // The text the hypertext view shows.
    std::u16string ShownText() const
    {
        return std::u16string(static_cast<LPCWSTR>(Player()->m_pTextView->GetControl()->GetLinks().GetText()));
    }
    static QVR_AudioEngine *Audio() { return QVR_Global::InitAudioInstance(); }

    // Set by a fixture's constructor: the fake engine plays, its journal and
    // answers per test.
    bool m_fakeEngine = false;
    STORE_SESSION m_session{};
    std::unique_ptr<player_test::COwnerWnd> m_owner;
    std::unique_ptr<CMMSMessage> m_message;
    std::unique_ptr<CPlayController> m_controller;
    player_test::EventLog m_events;
};
