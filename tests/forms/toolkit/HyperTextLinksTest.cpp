// Links in use: taps, tap-and-hold, keys, gestures, resizing, and a parent
// that destroys the control while it is told of a link.
#include <cstdlib>

#include "HyperTextFixtures.h"
#include "core/framework/Global.h"
#include "platform/loader.h"

using namespace hypertext_fixtures;

namespace {

// Drives links the way a user does, by pen, key and gesture, and reads from the parent's log what
// the control reported. LinkPoint finds where a link is drawn, so the link must be in view before
// it can be tapped. With detection alone a link is only reported; with navigation the control also
// keeps a focused link and announces it when a text is set. The log holds copies of the link
// texts, so they can be read after the control or its links are gone.
constexpr DWORD kDetect = HTF_DETECT_LINKS;
constexpr DWORD kNavigate = HTF_DETECT_LINKS | HTF_LINK_NAVIGATION;
const RECT kLinkBox{0, 0, 220, 120};
// One link on each line: a web address, a phone number and a mail address, in that order.
constexpr char16_t kLinkText[] = u"go www.example.com or\r\ncall 5551234 now\r\nmail a@example.com";

// Lines of filler with a link every few lines, taller than the box.
std::u16string TallLinkText()
{
    std::u16string text;
    // Links fall on the lines where i is 1, 4, 7 and 10, which gives the names siteb, sitee, siteh
    // and sitek.
    for (int i = 0; i < 12; ++i)
        text += i % 3 == 1 ? u"see www.site" + std::u16string(1, char16_t(u'a' + i)) + u".com here\r\n"
                           : u"plain line\r\n";
    return text;
}

class HyperTextLinks : public HyperTextTest {
protected:
    // This runs after every test though only one loads the gestures, so a failed assertion there
    // leaves nothing behind for the next. The interface goes before the global object, which holds
    // the handle of its library.
    void TearDown() override
    {
        QVR_Global::UnLoadGestureInterface();
        QVR_Global::DestroyGlobal();
        unsetenv("TESSALY_MODULE_PATH");
        HyperTextTest::TearDown();
    }

    std::vector<std::u16string> LinkTexts(UINT msg) const
    {
        std::vector<std::u16string> texts;
        for (const ParentEvent &e : Log().Of(msg))
            texts.push_back(e.linkText);
        return texts;
    }

    void PressKey(UINT vk)
    {
        // The key goes to the window with the focus, so the parent is activated and the control
        // focused before each press.
        Auto_Activate(parent);
        SetFocus(ctrl->m_hWnd);
        Auto_KeyPress(vk);
    }
};

TEST_F(HyperTextLinks, TapsAndHoldsOnLinksTellTheParent)
{
    Make(kLinkBox, HTS_WRAP, kDetect, kLinkText);
    ASSERT_EQ(ctrl->GetLinks().GetCount(), 3);
    for (LIST_NODE *node = ctrl->GetLinks().GetHead(); node; node = node->pNext) {
        auto *link = static_cast<CHyperLink *>(node->data);
        EXPECT_GE(link->type, LINK_TYPE_FTP);
        EXPECT_LE(link->type, LINK_TYPE_PHONE);
    }
    POINT web = LinkPoint(u"www.example.com");
    Auto_ClickAt(web);
    Auto_TapAndHold(LinkPoint(u"5551234"));
    std::vector<ParentEvent> links = Log().Of(WM_HYPERTEXT_LINK);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].linkText, u"www.example.com");
    EXPECT_EQ(links[0].linkType, LINK_TYPE_HTTP);
    EXPECT_EQ(links[0].lParam, MAKELPARAM(web.x, web.y));
    EXPECT_EQ(links[1].linkText, u"5551234");
    EXPECT_EQ(GetCapture(), nullptr) << "the release ends the capture";
    EXPECT_TRUE(Log().Of(WM_HYPERTEXT_CLICK).empty());
    // Beside the links.
    RECT screen = Auto_GetRect(ctrl->m_hWnd);
    // Three pixels in from the bottom right corner there is no link, so the tap counts as a plain
    // click and the number of link messages stays at two.
    Auto_ClickAt(POINT{screen.right - 3, screen.bottom - 3});
    EXPECT_EQ(Log().Of(WM_HYPERTEXT_CLICK).size(), 1u);
    EXPECT_EQ(Log().Of(WM_HYPERTEXT_LINK).size(), 2u);
}

TEST_F(HyperTextLinks, EnterActivatesTheFocusedLinkOncePerPress)
{
    Make(kLinkBox, HTS_WRAP, kNavigate, kLinkText);
    // Setting the text has already focused the first link and told the parent, before any key is
    // pressed.
    ASSERT_NE(ctrl->GetFocusedLink(), nullptr);
    EXPECT_EQ(S(ctrl->GetFocusedLink()->text), u"www.example.com");
    EXPECT_EQ(LinkTexts(WM_HYPERTEXT_FOCUS), (std::vector<std::u16string>{u"www.example.com"}));
    PressKey(VK_RETURN);
    EXPECT_EQ(LinkTexts(WM_HYPERTEXT_LINK), (std::vector<std::u16string>{u"www.example.com"}));
    EXPECT_NE(Log().Of(WM_HYPERTEXT_LINK)[0].lParam, 0);
    ::SendMessageW(ctrl->m_hWnd, WM_KEYUP, VK_RETURN, 0);
    // Enter acts on its release, but only if the control saw it go down. A stray release, such as
    // one whose press went to another window, must not open the link.
    EXPECT_EQ(Log().Of(WM_HYPERTEXT_LINK).size(), 1u) << "a key-up without its key-down";
    PressKey(VK_RETURN);
    EXPECT_EQ(Log().Of(WM_HYPERTEXT_LINK).size(), 2u);
}

TEST_F(HyperTextLinks, ArrowKeysWalkTheLinksAndScrollToThem)
{
    Make(kLinkBox, HTS_WRAP | HTS_SCROLLBARS, kNavigate | HTF_MANAGED_BARS, TallLinkText());
    ASSERT_EQ(ctrl->GetLinks().GetCount(), 4);
    // A link below the rows comes into view one line per press.
    auto walkTo = [&](UINT vk, const std::u16string &last) {
        // The count of 20 presses keeps a focus that stops moving from looping for ever.
        for (int press = 0; press < 20 && S(ctrl->GetFocusedLink()->text) != last; ++press)
            PressKey(vk);
        std::vector<std::u16string> focused = LinkTexts(WM_HYPERTEXT_FOCUS);
        // The same link may be reported again while the text scrolls, so neighbouring repeats are
        // reduced to one. A return to an earlier link would still show.
        focused.erase(std::unique(focused.begin(), focused.end()), focused.end());
        return focused;
    };
    EXPECT_EQ(walkTo(VK_DOWN, u"www.sitek.com"), (std::vector<std::u16string>{u"www.siteb.com", u"www.sitee.com",
                                                                             u"www.siteh.com", u"www.sitek.com"}));
    int scrolled = GetScrollPos(ctrl->m_hWnd, SB_VERT);
    EXPECT_GT(scrolled, 0);
    // Clearing the log drops the report of sitek, so the walk up is expected to begin with siteh.
    Log().events.clear();
    EXPECT_EQ(walkTo(VK_UP, u"www.siteb.com"),
              (std::vector<std::u16string>{u"www.siteh.com", u"www.sitee.com", u"www.siteb.com"}));
    EXPECT_LT(GetScrollPos(ctrl->m_hWnd, SB_VERT), scrolled);
    EXPECT_FALSE(Log().Of(WM_HYPERTEXT_ACTIVATE).empty()) << "the scrolling told the parent";
}

TEST_F(HyperTextLinks, KeysGoToTheParentWithFlag0x800)
{
    Make(kLinkBox, HTS_WRAP, kNavigate | HTF_KEYS_TO_PARENT, kLinkText);
    // A value the control would not return by itself shows that the parent's answer is passed
    // back.
    Log().keyResult = 7;
    EXPECT_EQ(::SendMessageW(ctrl->m_hWnd, WM_KEYUP, VK_LEFT, 0), 7);
    EXPECT_EQ(::SendMessageW(ctrl->m_hWnd, WM_KEYUP, 'A', 0), 7);
    // The down arrow stays with the control for moving between links: it returns 0 and is missing
    // from the parent's log.
    EXPECT_EQ(::SendMessageW(ctrl->m_hWnd, WM_KEYUP, VK_DOWN, 0), 0);
    std::vector<ParentEvent> keys = Log().Of(WM_KEYUP);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, WPARAM(VK_LEFT));
    EXPECT_EQ(keys[1].wParam, WPARAM('A'));
}

TEST_F(HyperTextLinks, GesturesScrollAndTapThroughTheGestureInterface)
{
    // The path must be set before the interface is loaded, so that the fake libraries are found.
    setenv("TESSALY_MODULE_PATH",
           (std::string(TESSALY_LIB_DIR) + "/fakes/gestures:" + TESSALY_LIB_DIR + "/fakes/physicsengine").c_str(), 1);
    ASSERT_TRUE(QVR_Global::LoadGestureInterface());
    auto closedCount = ProcAs<int (*)(HGESTUREINFO *)>(
        GetProcAddressW(QVR_Global::GetGlobal()->m_hGestureLib, u"FakeGestures_ClosedCount"));
    ASSERT_NE(closedCount, nullptr);
    // The count lives in the library and may not start at zero, so the checks below use the
    // difference.
    int closedBefore = closedCount(nullptr);
    Make(kLinkBox, HTS_WRAP | HTS_SCROLLBARS, kDetect | HTF_MANAGED_BARS, TallLinkText() + kLinkText);
    HWND hwnd = ctrl->m_hWnd;
    auto gesture = [&](DWORD id, DWORD flags, POINT at) {
        // The record is on the stack and its address serves as the gesture handle. That works
        // because SendMessageW returns only after the control has handled it.
        GESTUREINFO info{sizeof info, flags, id, hwnd, POINTS{SHORT(at.x), SHORT(at.y)}, 0, 0, 0, 0};
        return ::SendMessageW(hwnd, WM_GESTURE, id, reinterpret_cast<LPARAM>(&info));
    };
    SCROLLINFO bar{sizeof bar, SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(hwnd, SB_VERT, &bar);
    gesture(GID_PAN, GF_BEGIN, POINT{50, 100});
    gesture(GID_PAN, 0, POINT{50, 80});
    gesture(GID_PAN, 0, POINT{50, 60});
    gesture(GID_PAN, GF_END, POINT{50, 60});
    // The finger moves up 20 pixels twice, yet the text moves just once, by the page less two
    // lines and at least one. A page of 5 would give position 3.
    EXPECT_EQ(GetScrollPos(hwnd, SB_VERT), std::max(int(bar.nPage) - 2, 1)) << "two pans, one page step";
    EXPECT_EQ(Log().Of(WM_HYPERTEXT_ACTIVATE).size(), 1u);
    ::SendMessageW(hwnd, WM_VSCROLL, SB_TOP, 0);

    POINT link = LinkPoint(u"www.siteb.com");
    Auto_ClickAt(link);
    EXPECT_TRUE(Log().Of(WM_HYPERTEXT_LINK).empty()) << "taps come as gestures";
    gesture(GID_HOLD, 0, link);
    gesture(GID_SELECT, 0, link);
    std::vector<ParentEvent> links = Log().Of(WM_HYPERTEXT_LINK);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].linkText, u"www.siteb.com");
    EXPECT_EQ(links[0].lParam, MAKELPARAM(link.x, link.y));
    EXPECT_NE(GetCapture(), hwnd) << "no pen-up follows a gesture tap to release the pen";
    gesture(GID_SCROLL, 0, link);
    // The seven are four pans, a hold, a select and a scroll. The scroll counts too, though it was
    // sent without any movement.
    EXPECT_EQ(closedCount(nullptr) - closedBefore, 7) << "every handled gesture closes its handle";
    // A size one byte short makes the record unreadable, so the count of closed handles must not
    // rise.
    GESTUREINFO wrongSize{sizeof(GESTUREINFO) - 1, 0, GID_SELECT, hwnd, POINTS{0, 0}, 0, 0, 0, 0};
    ::SendMessageW(hwnd, WM_GESTURE, GID_SELECT, reinterpret_cast<LPARAM>(&wrongSize));
    EXPECT_EQ(closedCount(nullptr) - closedBefore, 7) << "an unread gesture is not handled";
}

TEST_F(HyperTextLinks, ResizeKeepsTheFocusedLink)
{
    RECT placed{10, 10, 230, 130};
    Make(placed, HTS_WRAP, kNavigate, kLinkText);
    ASSERT_NE(ctrl->GetFocusedLink(), nullptr);
    // Drops the focus report that Make caused, so the one found below comes from the resizing.
    Log().events.clear();
    Auto_RunUntilIdle();
    RECT rect{5, 5, 205, 95};
    EXPECT_TRUE(ctrl->Resize(&rect));
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(ctrl->m_hWnd, &update, FALSE)) << "nothing to repaint";
    RECT window = Auto_GetRect(ctrl->m_hWnd);
    // Only the size of the rectangle is used: 5 to 205 and 5 to 95 give 200 by 90, placed at the
    // parent's origin.
    EXPECT_EQ(window.left, 0);
    EXPECT_EQ(window.top, 0);
    EXPECT_EQ(window.right, 200);
    EXPECT_EQ(window.bottom, 90);
    EXPECT_EQ(LinkTexts(WM_HYPERTEXT_FOCUS), (std::vector<std::u16string>{u"www.example.com"}));
    // The parent must be given the record that is focused now, not one that the new layout has
    // replaced.
    EXPECT_EQ(Log().Of(WM_HYPERTEXT_FOCUS)[0].wParam, reinterpret_cast<WPARAM>(ctrl->GetFocusedLink()));
    CHyperTextCtrl windowless;
    EXPECT_FALSE(windowless.Resize(&rect));
}

TEST_F(HyperTextLinks, AParentMayDestroyTheControlWhileToldOfALink)
{
    Make(kLinkBox, HTS_WRAP, kNavigate, kLinkText);
    // The control is deleted inside its own message handling, so it must not touch its members
    // once the parent's handler returns. Only link messages run this, so the focus report during
    // Make does not destroy the control.
    Log().onLink = [this] { ctrl.reset(); };
    Auto_ClickAt(LinkPoint(u"5551234"));
    EXPECT_EQ(ctrl, nullptr);
    EXPECT_EQ(Log().Of(WM_HYPERTEXT_LINK).size(), 1u);

    Make(kLinkBox, HTS_WRAP, kNavigate, kLinkText);
    // The same again by key. The hook is still set and the log was not cleared, so the count goes
    // on to two.
    PressKey(VK_RETURN);
    EXPECT_EQ(ctrl, nullptr);
    EXPECT_EQ(Log().Of(WM_HYPERTEXT_LINK).size(), 2u);
}

TEST_F(HyperTextLinks, ANewTextOverAFocusedLink)
{
    for (DWORD flags : {kDetect, kNavigate}) {
        Make(kLinkBox, HTS_WRAP | HTS_FRAME_FOCUS, flags, kLinkText);
        POINT at = LinkPoint(u"5551234");
        ScreenToClient(ctrl->m_hWnd, &at);
        ::SendMessageW(ctrl->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        ASSERT_NE(ctrl->GetFocusedLink(), nullptr);
        // The new text replaces the link records, so the old focus must not be kept. It moves to
        // the first new link with navigation and becomes null without it.
        SetText(u"another www.example.org");
        ASSERT_EQ(ctrl->GetLinks().GetCount(), 1);
        if (flags & HTF_LINK_NAVIGATION)
            EXPECT_EQ(ctrl->GetFocusedLink(), ctrl->GetLinks().GetHead()->data);
        else
            EXPECT_EQ(ctrl->GetFocusedLink(), nullptr);
        ::InvalidateRect(ctrl->m_hWnd, nullptr, FALSE);
        // Painting the focus frame reads the focused link, so a pointer left over from the old
        // text would be used here.
        Auto_RunUntilIdle();
    }
}

}  // namespace
