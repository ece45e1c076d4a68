// The security policy watch: another program of the device changes the
// policy while the watching window is covered, and the window tells the
// user once, when it is activated again as a whole, and only when the value
// really changed; a change while the window is active is told at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FormDialogFixture.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/PolicyWatch.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace policy_watch_test {

// A window that keeps a watch and says what it heard.
class CWatchingWnd : public CBaseWnd {
public:
    CWatchingWnd(LPCWSTR title, int top)
    {
        Create(u"PolicyWatchTestWnd", title, WS_POPUP | WS_VISIBLE, 0, top, 240, 150, GetModuleHandleW(nullptr),
               nullptr, nullptr, nullptr);
    }
    const MSGMAP *GetMessageMap() const override;

    LRESULT OnPolicyChanged(WPARAM wParam, LPARAM)
    {
        m_heard.push_back(int(wParam));
        m_watch.OnChanged(m_hWnd);
        return 0;
    }
    LRESULT OnActivate(WPARAM wParam, LPARAM)
    {
        m_watch.OnActivate(m_hWnd, wParam);
        return 0;
    }

    CPolicyWatch m_watch;
    std::vector<int> m_heard;
};

const MSGMAP *CWatchingWnd::GetMessageMap() const
{
    static const MSGMAP_ENTRY entries[] = {
        MsgMap_First(),
        MsgMap_Message<&CWatchingWnd::OnPolicyChanged>(WM_MMS_POLICY_CHANGED),
        MsgMap_Message<&CWatchingWnd::OnActivate>(WM_ACTIVATE),
        MsgMap_End(),
    };
    static const MSGMAP map = {&s_messageMap, entries};
    return &map;
}

class PolicyWatch : public FormDialogTest {
protected:
    // The policy as another program of the device sets it.
    void SetPolicyElsewhere(int value)
    {
        std::string err;
        const std::string command =
            "tessaly reg set 'HKLM\\Security\\Policies\\Policies' 00001033 dword " + std::to_string(value);
        ASSERT_EQ(RunTool(device.Root(), command, nullptr, &err), 0) << err;
    }
    static bool Hears(CWatchingWnd &window, size_t count)
    {
        return Auto_WaitFor([&] { return window.m_heard.size() >= count; }, 20000);
    }
    // The policy boxes shown since the last look, as "<caption>|<text>".
    static std::vector<std::u16string> Boxes()
    {
        std::vector<std::u16string> boxes;
        for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal()) {
            EXPECT_EQ(event.flags, UINT(MB_ICONEXCLAMATION));
            boxes.push_back(event.caption + u"|" + event.text);
        }
        Auto_ClearModalJournal();
        return boxes;
    }
    static std::u16string Box(UINT text) { return Ui(IDS_POLICY_CAPTION) + u"|" + Ui(text); }
    static std::u16string Ui(UINT id) { return S(Res_LoadUiString(id)); }
};

TEST_F(PolicyWatch, AChangeWhileCoveredIsToldOnceAtTheNextFullActivation)
{
    ASSERT_EQ(Config_GetDword(SETTING_DWORD_PUSH_POLICY), 1u) << "the device starts allowing";
    CWatchingWnd watching(u"Watching", 0), other(u"Other", 160);
    ASSERT_TRUE(watching.m_watch.Start(watching.m_hWnd));
    EXPECT_EQ(watching.m_watch.m_nPolicy, 1);
    ASSERT_TRUE(Auto_Activate(other.m_hWnd));
    Auto_ClearModalJournal();

    SetPolicyElsewhere(0);
    ASSERT_TRUE(Hears(watching, 1));
    EXPECT_EQ(watching.m_heard, std::vector<int>{0});
    Auto_RunUntilIdle();
    EXPECT_TRUE(Boxes().empty()) << "nothing while another window is active";

    // A tap activates the window without the notice.
    ASSERT_TRUE(Auto_Click(watching.m_hWnd));
    EXPECT_EQ(GetActiveWindow(), watching.m_hWnd);
    EXPECT_TRUE(Boxes().empty()) << "WA_CLICKACTIVE";

    ASSERT_TRUE(Auto_Activate(other.m_hWnd));
    ASSERT_TRUE(Auto_Activate(watching.m_hWnd));
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{Box(IDS_POLICY_OFF)});
    EXPECT_EQ(watching.m_watch.m_nPolicy, 0);

    ASSERT_TRUE(Auto_Activate(other.m_hWnd));
    ASSERT_TRUE(Auto_Activate(watching.m_hWnd));
    EXPECT_TRUE(Boxes().empty()) << "told once";

    // Set back while the window is active: told at once.
    SetPolicyElsewhere(1);
    ASSERT_TRUE(Hears(watching, 2));
    Auto_RunUntilIdle();
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{Box(IDS_POLICY_ON)});
    EXPECT_EQ(watching.m_watch.m_nPolicy, 1);
}

TEST_F(PolicyWatch, AValueChangedAndChangedBackIsNotTold)
{
    CWatchingWnd watching(u"Watching", 0), other(u"Other", 160);
    ASSERT_TRUE(watching.m_watch.Start(watching.m_hWnd));
    ASSERT_TRUE(Auto_Activate(other.m_hWnd));
    SetPolicyElsewhere(0);
    SetPolicyElsewhere(1);
    ASSERT_TRUE(Hears(watching, 2));
    EXPECT_EQ(watching.m_heard, (std::vector<int>{0, 1}));
    Auto_ClearModalJournal();
    ASSERT_TRUE(Auto_Activate(watching.m_hWnd));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(watching.m_watch.m_bPending);

}

TEST_F(PolicyWatch, TheWatchGoesWithItsOwner)
{
    CWatchingWnd watching(u"Watching", 0);
    HREGNOTIFY closed = nullptr;
    {
        CPolicyWatch watch;
        ASSERT_TRUE(watch.Start(watching.m_hWnd));
        closed = watch.m_hNotify;
        ASSERT_NE(closed, nullptr);
    }
    EXPECT_EQ(RegistryCloseNotification(closed), E_NOT_FOUND);
}

}  // namespace policy_watch_test
