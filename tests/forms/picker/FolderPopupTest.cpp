// The folder drop-down over a window that plays the picker's part: it reads
// the path when told to open a folder and deletes the drop-down when told it
// closed. Rows per level, their indent and the current folder's icon by
// pixels, a level chosen by a tap or the keys, a tap outside or the focus
// going elsewhere leaving the folder as it was, and screenshots.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "../read/viewers/ViewerFixtures.h"
#include "forms/picker/FolderPopup.h"
#include "forms/toolkit/FormMessages.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"
#include "support/RectCompare.h"
#include "support/ScreenPixels.h"

namespace folder_popup_test {

// The current folder's icon, plain and selected (tools/make_forms_art.py).
constexpr COLORREF kFolderAmber = RGB(235, 170, 30);
constexpr COLORREF kFolderPale = RGB(255, 240, 150);

struct POPUP_HEARD {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string path;  // what the drop-down said when the folder was to open
};

// Stands for the picker: owns the drop-down while it is open.
class CTestPickerWnd : public CBaseWnd {
public:
    // The window covers the whole screen, so a tap beside the drop-down would land here and be
    // counted by OnPress if the drop-down did not hold the capture.
    CTestPickerWnd()
    {
        Create(u"TestFolderPicker", u"Picker", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), GetModuleHandleW(nullptr), nullptr, nullptr, nullptr);
    }
    const MSGMAP *GetMessageMap() const override;

    LRESULT OnOpenFolder(WPARAM wParam, LPARAM lParam)
    {
        CString path;
        // The path must be read now, while the drop-down still exists: the closing message that
        // follows deletes it. With a non-zero lParam the entry is logged with an empty path.
        if (!lParam && m_pPopup)
            m_pPopup->GetPath(&path);
        m_heard.push_back(POPUP_HEARD{WM_MMS_PICKER_OPEN_FOLDER, wParam, lParam, S(path)});
        return 0;
    }
    LRESULT OnPopupClosed(WPARAM wParam, LPARAM lParam)
    {
        m_heard.push_back(POPUP_HEARD{WM_MMS_PICKER_POPUP_CLOSED, wParam, lParam, u""});
        // Once this has run, List() gives null and any pointer Open() returned is dangling. A null
        // m_pPopup is what ExpectClosedAt takes as the end of the drop-down.
        m_pPopup.reset();
        return 0;
    }
    LRESULT OnPress(WPARAM, LPARAM)
    {
        ++m_presses;
        return 0;
    }

    std::unique_ptr<CFolderPopup> m_pPopup;
    std::vector<POPUP_HEARD> m_heard;
    int m_presses = 0;
};

const MSGMAP *CTestPickerWnd::GetMessageMap() const
{
    // The tables are static because the pointer returned must outlive the call. Messages without
    // an entry here are left to the map that `map` links to first.
    static const MSGMAP_ENTRY entries[] = {
        MsgMap_First(),
        MsgMap_Message<&CTestPickerWnd::OnOpenFolder>(WM_MMS_PICKER_OPEN_FOLDER),
        MsgMap_Message<&CTestPickerWnd::OnPopupClosed>(WM_MMS_PICKER_POPUP_CLOSED),
        MsgMap_Message<&CTestPickerWnd::OnPress>(WM_LBUTTONDOWN),
        MsgMap_End(),
    };
    static const MSGMAP map = {&s_messageMap, entries};
    return &map;
}

class FolderPopup : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        m_picker = std::make_unique<CTestPickerWnd>();
        Auto_RunUntilIdle();
    }
    void TearDown() override
    {
        // The picker owns the drop-down, so one a test left open goes here too, before the
        // window's base class, as members are destroyed first. The idle run then handles what the
        // two left queued while the fixture is still up.
        m_picker.reset();
        Auto_RunUntilIdle();
        ViewerTest::TearDown();
    }

    // Opens the drop-down below a title strip as the picker does.
    CFolderPopup *Open(LPCWSTR folder)
    {
        // The drop-down is handed to the picker before it is created, so OnOpenFolder and
        // OnPopupClosed find it from its first message on.
        m_picker->m_pPopup = std::make_unique<CFolderPopup>();
        CFolderPopup *popup = m_picker->m_pPopup.get();
        // Left, top, right and bottom edges, so 100 scaled units of height are offered. The window
        // does not keep that height: with three rows it is expected to end up 54 units high.
        const RECT place{0, Ui_ScaleY(20), Ui_ScaleX(160), Ui_ScaleY(120)};
        EXPECT_TRUE(popup->Create(place, Res_GetStringModule(), m_picker->m_hWnd));
        // SetPath has to follow Create, as it fails on a drop-down without a window.
        EXPECT_TRUE(popup->SetPath(folder));
        popup->ShowWindow(SW_SHOW);
        Auto_RunUntilIdle();
        return popup;
    }
    HWND List() const { return m_picker->m_pPopup ? m_picker->m_pPopup->m_hList : nullptr; }
    std::vector<std::u16string> RowTexts() const
    {
        std::vector<std::u16string> texts;
        // A row without texts still adds an empty string, so an index in the result stays the
        // row's index.
        for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(List()))
            texts.push_back(row.texts.empty() ? u"" : row.texts[0]);
        return texts;
    }
    // The closing pair the picker heard, with the path it read.
    void ExpectClosedAt(const std::u16string &path)
    {
        // Exactly two entries, so neither message may come twice. This works only if m_heard was
        // empty before the drop-down opened. The ASSERT leaves this helper alone, and the test
        // that called it runs on.
        ASSERT_EQ(m_picker->m_heard.size(), 2u);
        EXPECT_EQ(m_picker->m_heard[0].msg, UINT(WM_MMS_PICKER_OPEN_FOLDER));
        EXPECT_EQ(m_picker->m_heard[0].wParam, 0u);
        EXPECT_EQ(m_picker->m_heard[0].lParam, 0);
        EXPECT_EQ(m_picker->m_heard[0].path, path);
        EXPECT_EQ(m_picker->m_heard[1].msg, UINT(WM_MMS_PICKER_POPUP_CLOSED));
        EXPECT_EQ(m_picker->m_pPopup, nullptr);
        // A capture left behind would keep the pen from the picker after the drop-down has gone.
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // The first column left of x from `from` on that is not the row's
    // ground, in a row of the screen.
    static int FirstInk(const RECT &row, int from)
    {
        // The ground colour is sampled near the row's top right corner, so the row's text must not
        // reach that far.
        const COLORREF ground = Auto_GetScreenPixel(row.right - 2, row.top + 1);
        // Columns are the outer loop, so the first hit is the leftmost inked column at whatever
        // height it lies. A row with no ink gives -1, which fails the caller's lower bound.
        for (int x = from; x < row.right; ++x)
            for (int y = row.top; y < row.bottom; ++y)
                if (Auto_GetScreenPixel(x, y) != ground)
                    return x;
        return -1;
    }

    std::unique_ptr<CTestPickerWnd> m_picker;
};

TEST_F(FolderPopup, OneRowPerLevelTheRootByNameBelowTheStripAndSizedToItsRows)
{
    const std::u16string root = std::u16string(Res_LoadUiString(IDS_FOLDER_ROOT));
    // An empty string here would let an unnamed root row pass the comparison below.
    ASSERT_FALSE(root.empty());
    // The last two cases differ in the closing backslash alone: both must give the same rows, and
    // GetPath must add the backslash when it was missing.
    const struct {
        LPCWSTR folder;
        std::u16string path;
        std::vector<std::u16string> rows;
    } cases[] = {
        {u"\\", u"\\", {root}},
        {u"\\Storage Card\\Pictures\\", u"\\Storage Card\\Pictures\\", {root, u"Storage Card", u"Pictures"}},
        {u"\\Storage Card\\Pictures", u"\\Storage Card\\Pictures\\", {root, u"Storage Card", u"Pictures"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.folder)));
        CFolderPopup *popup = Open(c.folder);
        EXPECT_EQ(RowTexts(), c.rows);
        const std::vector<AUTO_LIST_ITEM> rows = Auto_ListGetItems(List());
        for (size_t i = 0; i < rows.size(); ++i) {
            // The item data is the level: 0 for the root, 1 for Storage Card, 2 for Pictures.
            EXPECT_EQ(rows[i].lParam, LPARAM(i));
            // The root row starts selected even when a deeper folder is current. GetPath below
            // still returns the whole path, so it does not follow this first selection.
            EXPECT_EQ((rows[i].state & LVIS_SELECTED) != 0, i == 0) << i;
        }
        CString path;
        EXPECT_TRUE(popup->GetPath(&path));
        EXPECT_EQ(S(path), c.path);
        EXPECT_EQ(GetCapture(), popup->m_hWnd);
        EXPECT_EQ(Auto_GetText(popup->m_hWnd), u"Folders") << "found by its title";
        EXPECT_EQ(Auto_GetStyle(popup->m_hWnd) & (WS_CAPTION | WS_BORDER), 0u);
        const RECT window = form_dialogs::WindowRectOf(popup->m_hWnd);
        EXPECT_EQ(window.left, 0);
        EXPECT_EQ(window.top, Ui_ScaleY(20));
        EXPECT_EQ(form_dialogs::Width(window), Ui_ScaleX(160));
        // The row height is scaled first and then multiplied, so any rounding happens per row.
        // Unscaled, three rows make 3 * 18 = 54.
        EXPECT_EQ(form_dialogs::Height(window), Ui_ScaleY(18) * int(c.rows.size()));
        EXPECT_EQ(form_dialogs::WindowRectOf(List()), window) << "the list fills it";
        // The drop-down is deleted here without a closing message, so the capture is released by
        // hand before the next case.
        m_picker->m_pPopup.reset();
        ReleaseCapture();
    }

    // This has to stay below the cases above: without a form window SetPath fails, and Open()
    // expects it to succeed. Create does not need the form window.
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    CFolderPopup orphan;
    EXPECT_TRUE(orphan.Create(RECT{0, 0, 100, 100}, Res_GetStringModule(), m_picker->m_hWnd));
    EXPECT_FALSE(orphan.SetPath(u"\\Storage Card\\")) << "no form window";
    CFolderPopup unmade;
    EXPECT_FALSE(unmade.SetPath(u"\\Storage Card\\")) << "no window";
}

TEST_F(FolderPopup, DeeperLevelsAreIndentedAndTheCurrentFolderHasItsIcon)
{
    Open(u"\\Storage Card\\Pictures\\");
    const std::vector<AUTO_LIST_ITEM> rows = Auto_ListGetItems(List());
    ASSERT_EQ(rows.size(), 3u);
    const int left = rows[0].screen.left;
    const int icon = Ui_ScaleX(16);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A parent folder's row has no icon but keeps the room for one. Unscaled, row 1 starts its
        // text at 8 + 16 = 24 from the left edge. The three units allowed below are for the blank
        // edge of the first letter.
        const int textLeft = left + Ui_ScaleX(8) * i + icon;
        const int ink = FirstInk(rows[size_t(i)].screen, left);
        EXPECT_GE(ink, textLeft);
        EXPECT_LE(ink, textLeft + Ui_ScaleX(3));
        EXPECT_EQ(CountOnScreen(kFolderAmber, rows[size_t(i)].screen), 0);
    }
    const RECT &last = rows[2].screen;
    const int iconLeft = left + Ui_ScaleX(8) * 2;
    // The current folder sits at level 2, so unscaled its icon takes the columns from 16 to 32.
    const RECT iconSquare{iconLeft, last.top, iconLeft + icon, last.bottom};
    EXPECT_GT(CountOnScreen(kFolderAmber, iconSquare), 10);
    // Equal counts for the whole row and for the square mean that no amber lies outside the
    // square.
    EXPECT_EQ(CountOnScreen(kFolderAmber, last), CountOnScreen(kFolderAmber, iconSquare));
    EXPECT_EQ(CountOnScreen(kFolderPale, last), 0);
    m_picker->m_pPopup.reset();

    // The root alone is the current folder and the selected row.
    Open(u"\\");
    const RECT root = Auto_ListGetItems(List()).at(0).screen;
    // Here one row is both current and selected, so its icon must appear in the pale form and not
    // in amber.
    EXPECT_GT(CountOnScreen(kFolderPale, root), 10);
    EXPECT_EQ(CountOnScreen(kFolderAmber, root), 0);
}

TEST_F(FolderPopup, ARowChosenSendsThePickerToThatLevel)
{
    const struct {
        const char *how;
        int row;
        std::u16string path;
    } cases[] = {
        {"tap", 0, u"\\"},
        {"tap", 1, u"\\Storage Card\\"},
        {"tap", 2, u"\\Storage Card\\Pictures\\"},
        {"keys", 1, u"\\Storage Card\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << " " << c.row);
        // Cleared for each case, because ExpectClosedAt counts all entries since the last
        // clearing.
        m_picker->m_heard.clear();
        Open(u"\\Storage Card\\Pictures\\");
        if (std::string(c.how) == "tap") {
            ASSERT_TRUE(Auto_ListTapItem(List(), c.row));
        } else {
            ASSERT_EQ(GetFocus(), List()) << "the list has the focus once shown";
            // The selection starts on the root, row 0, so as many downward moves as the row's
            // number reach it: one press for Storage Card.
            for (int i = 0; i < c.row; ++i)
                Auto_KeyPress(VK_DOWN);
            Auto_KeyPress(VK_RETURN);
        }
        Auto_RunUntilIdle();
        ExpectClosedAt(c.path);
        EXPECT_EQ(m_picker->m_presses, 0) << "the pen went to the drop-down's list";
    }
}

TEST_F(FolderPopup, ATapOutsideOrTheFocusGoingElsewhereKeepsTheFolder)
{
    for (const char *how : {"tap outside", "focus lost"}) {
        SCOPED_TRACE(how);
        m_picker->m_heard.clear();
        CFolderPopup *popup = Open(u"\\Storage Card\\Pictures\\");
        if (std::string(how) == "tap outside") {
            const RECT window = form_dialogs::WindowRectOf(popup->m_hWnd);
            // With three rows below the strip the window spans 0 to 160 across and 20 to 74 down,
            // unscaled, so the tap falls at 180, 114. That is still over the picker, which must
            // not hear the press.
            Auto_ClickAt(POINT{window.right + Ui_ScaleX(20), window.bottom + Ui_ScaleY(40)});
        } else {
            ASSERT_EQ(GetFocus(), List());
            SetFocus(m_picker->m_hWnd);
        }
        Auto_RunUntilIdle();
        // Leaving the folder as it was sends the same pair of messages as a choice does. What
        // tells them apart is the path, here the one the drop-down was opened with.
        ExpectClosedAt(u"\\Storage Card\\Pictures\\");
        EXPECT_EQ(m_picker->m_presses, 0) << "the drop-down had the pen";
    }
}

TEST_F(FolderPopup, Screenshots)
{
    for (const bool landscape : {false, true}) {
        Auto_SetScreen(landscape ? 320 : 240, landscape ? 240 : 320, 96);
        // Made anew after the turn, because the constructor takes its size from the screen. The
        // old picker is destroyed once the new one stands.
        m_picker = std::make_unique<CTestPickerWnd>();
        Open(u"\\Storage Card\\Pictures\\Holiday\\");
        // Three folder levels and the root make four rows.
        EXPECT_EQ(RowTexts().size(), 4u);
        EXPECT_EQ(viewers::SaveScreen("folder_popup_three_levels"), "PNG " + viewers::SizeName());
        m_picker.reset();
        Auto_RunUntilIdle();
    }
}

}  // namespace folder_popup_test
