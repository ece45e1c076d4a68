// The message kind pane over a window standing for the compose frame: the
// choice by keys and soft keys, what it posts the frame, and its soft-key bar
// when the screen turns.
#include <memory>

#include "ComposeHeaderFixture.h"
#include "forms/compose/ComposeRadioPane.h"
#include "forms/toolkit/MenuBar.h"

namespace compose_radio_pane_test {

using compose_header::CPaneOwnerWnd;

// The command the pane sends its frame when the user cancels; the frame, not the pane, closes the
// form.
constexpr int kCloseCommand = 1143;

class KindPane : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        m_frame = std::make_unique<CPaneOwnerWnd>();
        m_pane = std::make_unique<CComposeRadioPane>();
        ASSERT_TRUE(m_pane->Create(m_frame->m_hWnd, Res_GetStringModule()));
        // Lets the messages queued by the creation run out before a test looks at the pane.
        Auto_RunUntilIdle();
    }
    void TearDown() override
    {
        // The pane goes before the frame it was created on, since destroying a parent window takes
        // its child windows with it.
        m_pane.reset();
        m_frame.reset();
        FormDialogTest::TearDown();
        QVR_Global::DestroyGlobal();
    }

    bool Checked(int id) const { return IsDlgButtonChecked(m_pane->m_hWnd, id) == BST_CHECKED; }
    // Counts since the frame was made and is not reset within a test, so a second OK is expected
    // to give 2.
    int Chosen() const { return int(m_frame->Heard(WM_MMS_KIND_CHOSEN).size()); }
    // The keys the pane hears while it has the focus itself.
    void Key(UINT vk)
    {
        SendMessageW(m_pane->m_hWnd, WM_KEYDOWN, vk, 1);
        Auto_RunUntilIdle();
    }

    std::unique_ptr<CPaneOwnerWnd> m_frame;
    std::unique_ptr<CComposeRadioPane> m_pane;
};

TEST_F(KindPane, UpAndDownSwitchTheChoiceAndOkTellsTheFrame)
{
    // A pane without a frame is refused, and the checks that follow show that the failed call left
    // the existing pane as it was.
    EXPECT_FALSE(m_pane->Create(nullptr, Res_GetStringModule()));
    EXPECT_TRUE(Checked(IDC_KIND_VIDEO));
    EXPECT_EQ(m_pane->m_nChoice, 0);
    EXPECT_FALSE(Auto_GetState(GetDlgItem(m_pane->m_hWnd, IDC_KIND_BUTTON)).visible) << "the soft keys stand for it";

    Key(VK_DOWN);
    EXPECT_TRUE(Checked(IDC_KIND_MULTIMEDIA));
    EXPECT_FALSE(Checked(IDC_KIND_VIDEO));
    EXPECT_EQ(m_pane->m_nChoice, 1);
    Key(VK_UP);
    EXPECT_TRUE(Checked(IDC_KIND_VIDEO));
    EXPECT_EQ(m_pane->m_nChoice, 0);
    // Up from the first choice wraps round to the last one.
    Key(VK_UP);
    EXPECT_TRUE(Checked(IDC_KIND_MULTIMEDIA));

    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(m_pane->m_hWnd, IDM_KIND_OK));
    EXPECT_EQ(Chosen(), 1);
    EXPECT_EQ(m_pane->m_nChoice, 1) << "as checked";
    EXPECT_TRUE(IsWindow(m_pane->m_hWnd)) << "the frame deletes the pane";
    // This moves the check mark without a key press, so m_nChoice still holds 1. The OK below has
    // to read the buttons to arrive at 0.
    CheckRadioButton(m_pane->m_hWnd, IDC_KIND_VIDEO, IDC_KIND_MULTIMEDIA, IDC_KIND_VIDEO);
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(m_pane->m_hWnd, IDM_KIND_OK));
    EXPECT_EQ(Chosen(), 2);
    EXPECT_EQ(m_pane->m_nChoice, 0);
}

TEST_F(KindPane, CancelClosesTheFormOnlyWhileItIsOpen)
{
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(m_pane->m_hWnd, IDCANCEL));
    EXPECT_EQ(m_frame->m_commands, (std::vector<int>{kCloseCommand}));

    // The pane takes a missing form window as the sign that the form is closing, and then sends no
    // second close command.
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    m_frame->m_commands.clear();
    ASSERT_TRUE(Auto_ChooseSoftKeyCommand(m_pane->m_hWnd, IDCANCEL));
    EXPECT_TRUE(m_frame->m_commands.empty()) << "the form is closing";
    EXPECT_EQ(Chosen(), 0);
}

TEST_F(KindPane, ATurnMakesANewSoftKeyBar)
{
    // A null bar ends the test in the next line instead of being read through.
    const HWND before = m_pane->m_pMenuBar ? m_pane->m_pMenuBar->m_hMenuBar : nullptr;
    ASSERT_NE(before, nullptr);
    Auto_Rotate();
    ASSERT_NE(m_pane->m_pMenuBar, nullptr);
    EXPECT_NE(m_pane->m_pMenuBar->m_hMenuBar, before);
    // The old bar has to be destroyed as well as replaced, or each turn would leave one behind.
    EXPECT_FALSE(IsWindow(before));
    const std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(m_pane->m_hWnd);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].command, IDM_KIND_OK);
    EXPECT_EQ(keys[1].command, IDCANCEL);
    const RECT pane = Auto_GetRect(m_pane->m_hWnd);
    EXPECT_EQ(pane.right - pane.left, GetSystemMetrics(SM_CXSCREEN)) << "full-screen again";
}

}  // namespace compose_radio_pane_test
