/*
 * Sends messages to small window classes whose message maps are chained, and checks which handler
 * took each one. CProbeWnd supplies the log: handlers write to it through Note, its default
 * procedure writes what no entry took, and the tests compare result and log. The classes above it
 * vary one thing each, such as null entries, an entry for WM_COMMAND, an overridden OnCommand or
 * no map at all.
 */
#include <string>
#include <vector>

#include "FrameworkFixture.h"

namespace {

// The log names these by their distance from WM_USER, so an unmapped WM_PROBE_UNMAPPED appears as
// "default 3".
constexpr UINT WM_PROBE_A = WM_USER + 1;
constexpr UINT WM_PROBE_B = WM_USER + 2;
constexpr UINT WM_PROBE_UNMAPPED = WM_USER + 3;

// Records every handler it reaches and what its default procedure gets.
class CProbeWnd : public CBaseWnd {
public:
    std::vector<std::string> calls;

    // Logs commands and messages from WM_USER up, and passes everything on. Lower messages stay
    // out of the log, since creating a window produces many of them.
    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND)
            calls.push_back("default command " + std::to_string(LOWORD(wParam)));
        else if (msg >= WM_USER)
            calls.push_back("default " + std::to_string(msg - WM_USER));
        return CBaseWnd::DefWindowProc(hwnd, msg, wParam, lParam);
    }

    BOOL Make()
    {
        return Create(u"FrameworkProbe", u"", WS_POPUP, 0, 0, 100, 100, MainInstance(), nullptr, nullptr,
                      WhiteStockBrush());
    }

protected:
    // Logs the low word of wParam, then lParam, and hands the result back. Note("derived cmd",
    // MAKEWPARAM(103, 1), 5, 103) logs "derived cmd 103 5" and returns 103.
    LRESULT Note(const char *what, WPARAM wParam, LPARAM lParam, LRESULT result)
    {
        calls.push_back(std::string(what) + " " + std::to_string(LOWORD(wParam)) + " " + std::to_string(lParam));
        return result;
    }
};

// Handlers return different numbers, so the result of SendMessageW alone already tells which of
// them ran.
class CBaseMapWnd : public CProbeWnd {
public:
    const MSGMAP *GetMessageMap() const override { return &s_messageMap; }

    LRESULT OnBaseA(WPARAM w, LPARAM l) { return Note("base A", w, l, 11); }
    LRESULT OnBaseB(WPARAM w, LPARAM l) { return Note("base B", w, l, 12); }
    LRESULT OnBase100(WPARAM w, LPARAM l) { return Note("base cmd", w, l, 100); }
    LRESULT OnBase101(WPARAM w, LPARAM l) { return Note("base cmd", w, l, 101); }

protected:
    static const MSGMAP s_messageMap;
};

const MSGMAP_ENTRY kBaseMapEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CBaseMapWnd::OnBaseA>(WM_PROBE_A),
    MsgMap_Message<&CBaseMapWnd::OnBaseB>(WM_PROBE_B),
    MsgMap_Command<&CBaseMapWnd::OnBase100>(100),
    MsgMap_Command<&CBaseMapWnd::OnBase101>(101),
    MsgMap_End(),
};
// The first member links to the parent's map, where the search goes on when this class has no
// usable entry.
const MSGMAP CBaseMapWnd::s_messageMap = {&CBaseWnd::s_messageMap, kBaseMapEntries};

class CDerivedMapWnd : public CBaseMapWnd {
public:
    const MSGMAP *GetMessageMap() const override { return &s_messageMap; }

    LRESULT OnDerivedA(WPARAM w, LPARAM l) { return Note("derived A", w, l, 21); }
    // Mapped to the same message as OnDerivedA but later in the table, so 22 must not turn up as a
    // result.
    LRESULT OnDerivedSecondA(WPARAM w, LPARAM l) { return Note("derived second A", w, l, 22); }
    LRESULT OnDerived103(WPARAM w, LPARAM l) { return Note("derived cmd", w, l, 103); }

protected:
    static const MSGMAP s_messageMap;
};

// The null entries for WM_PROBE_B and 101 have a base entry behind them, while 102 has none. That
// separates passing a message to the parent map from passing it to the default procedure.
const MSGMAP_ENTRY kDerivedMapEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CDerivedMapWnd::OnDerivedA>(WM_PROBE_A),
    MsgMap_Message<&CDerivedMapWnd::OnDerivedSecondA>(WM_PROBE_A),
    {MSGMAP_MESSAGE, WM_PROBE_B, nullptr},
    {MSGMAP_COMMAND, 101, nullptr},
    {MSGMAP_COMMAND, 102, nullptr},
    MsgMap_Command<&CDerivedMapWnd::OnDerived103>(103),
    MsgMap_End(),
};
const MSGMAP CDerivedMapWnd::s_messageMap = {&CBaseMapWnd::s_messageMap, kDerivedMapEntries};

// Takes every WM_COMMAND itself with a window-message entry.
class CCommandTakerWnd : public CBaseMapWnd {
public:
    const MSGMAP *GetMessageMap() const override { return &s_messageMap; }
    LRESULT OnAnyCommand(WPARAM w, LPARAM l) { return Note("any cmd", w, l, 7); }

protected:
    static const MSGMAP s_messageMap;
};

// The entry stands in the most derived map, so it is found before the command entries for 100 and
// 101 are looked at.
const MSGMAP_ENTRY kCommandTakerEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CCommandTakerWnd::OnAnyCommand>(WM_COMMAND),
    MsgMap_End(),
};
const MSGMAP CCommandTakerWnd::s_messageMap = {&CBaseMapWnd::s_messageMap, kCommandTakerEntries};

// Changes the base map's WM_COMMAND entry by overriding the member it calls.
class CCommandOverrideWnd : public CBaseMapWnd {
public:
    // No GetMessageMap here: the class keeps the map of CBaseMapWnd, and the virtual call alone
    // leads to this member.
    LRESULT OnCommand(WPARAM w, LPARAM l) override { return Note("override cmd", w, l, 8); }
};

class CNoMapWnd : public CProbeWnd {
public:
    const MSGMAP *GetMessageMap() const override { return nullptr; }
};

class MessageMap : public FrameworkTest {};

// One message to send, with the result it must return and the single log line it must leave.
struct DispatchCase {
    UINT msg;
    WPARAM wParam;
    LRESULT result;
    const char *call;
};

TEST_F(MessageMap, MostDerivedFirstEntryWinsAndNullHandlersPassOn)
{
    const DispatchCase cases[] = {
        {WM_PROBE_A, 0, 21, "derived A 0 5"},
        // A null message entry: the base map's entry takes it.
        {WM_PROBE_B, 0, 12, "base B 0 5"},
        {WM_PROBE_UNMAPPED, 0, 0, "default 3"},
        {WM_COMMAND, 100, 100, "base cmd 100 5"},
        {WM_COMMAND, 101, 101, "base cmd 101 5"},
        // Only a null entry names 102: the default procedure gets the command.
        {WM_COMMAND, 102, 0, "default command 102"},
        // The notification code in the high word does not hide the id.
        {WM_COMMAND, MAKEWPARAM(103, 1), 103, "derived cmd 103 5"},
    };
    CDerivedMapWnd wnd;
    ASSERT_TRUE(wnd.Make());
    for (const DispatchCase &c : cases) {
        SCOPED_TRACE(c.call);
        // One window serves all cases, so the log has to be emptied before each.
        wnd.calls.clear();
        // The fixed lParam of 5 is the last number in the handlers' log lines and shows that it
        // arrives unchanged.
        EXPECT_EQ(SendMessageW(wnd.GetHwnd(), c.msg, c.wParam, 5), c.result);
        EXPECT_EQ(wnd.calls, std::vector<std::string>{c.call});
    }
}

TEST_F(MessageMap, DispatchMessageReportsWhetherAnEntryTookTheMessage)
{
    CDerivedMapWnd wnd;
    ASSERT_TRUE(wnd.Make());
    // No handler returns -1, so finding it afterwards proves that an untaken message leaves the
    // result alone.
    LRESULT result = -1;
    EXPECT_TRUE(wnd.DispatchMessage(WM_PROBE_A, 0, 0, &result));
    EXPECT_EQ(result, 21);
    result = -1;
    EXPECT_FALSE(wnd.DispatchMessage(WM_PROBE_UNMAPPED, 0, 0, &result));
    EXPECT_EQ(result, -1);
    // Command entries never answer a window message of the same number.
    EXPECT_FALSE(wnd.DispatchMessage(100, 0, 0, &result));
}

TEST_F(MessageMap, WindowMessageEntryForCommandBypassesTheCommandLookup)
{
    CCommandTakerWnd wnd;
    ASSERT_TRUE(wnd.Make());
    // 7 and not 100: the base map has a command entry for 100, but the search does not get that
    // far.
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_COMMAND, 100, 0), 7);
    EXPECT_EQ(wnd.calls, std::vector<std::string>{"any cmd 100 0"});
}

TEST_F(MessageMap, BaseEntryCallsTheOverridingMember)
{
    CCommandOverrideWnd wnd;
    ASSERT_TRUE(wnd.Make());
    // 8 instead of the 100 that OnBase100 would return, since the override replaces the lookup of
    // command entries.
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_COMMAND, 100, 0), 8);
    EXPECT_EQ(wnd.calls, std::vector<std::string>{"override cmd 100 0"});
}

TEST_F(MessageMap, ClassWithoutMapAnswersCommandsWithZero)
{
    CNoMapWnd wnd;
    ASSERT_TRUE(wnd.Make());
    // Called directly, without a message, so the empty log shows that OnCommand does not turn to
    // the default procedure by itself.
    EXPECT_EQ(wnd.OnCommand(100, 0), 0);
    EXPECT_TRUE(wnd.calls.empty());
    // Its messages all go to the default procedure.
    EXPECT_EQ(SendMessageW(wnd.GetHwnd(), WM_PROBE_A, 0, 0), 0);
    EXPECT_EQ(wnd.calls, std::vector<std::string>{"default 1"});
}

}  // namespace
