// The header pane driven as a person drives it: the contact chooser from a
// field or its label (taps and the select gesture), keys that move the
// focus, the input panel with the recipient fields, and the attachments
// button with its menu.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ComposeHeaderFixture.h"
#include "core/framework/Global.h"
#include "support/CStringText.h"

namespace compose_header_input_test {

using compose_header::Centre;
using compose_header::HEARD;
using compose_header::ScreenRect;

// Adds to the shared fixture what the key and tap tests need: a lookup among the keys the owner
// noted, and a screen point inside the To label, which is a rectangle of the pane and not a
// control with a window handle.
class HeaderInput : public ComposeHeaderTest {
protected:
    // The base teardown destroys the pane and its owner first, so no pane is left when the gesture
    // interface is unloaded. Unloading here keeps the interface loaded by one test from reaching
    // the next.
    void TearDown() override
    {
        ComposeHeaderTest::TearDown();
        QVR_Global::UnLoadGestureInterface();
    }

    // Matches both the key in wParam and the control handle in lParam. Notes pile up in the owner
    // until m_heard is cleared, so a test clears it before a key press whose report it wants to
    // tell from earlier ones.
    bool HeardKey(WPARAM key, HWND control) const
    {
        for (const HEARD &heard : m_owner->Heard(WM_MMS_SLIDEITEM_KEY))
            if (heard.wParam == key && reinterpret_cast<HWND>(heard.lParam) == control)
                return true;
        return false;
    }

    // m_rcToLabel is in the pane's client coordinates, while Auto_ClickAt and the gesture position
    // take screen ones. Mapping to nullptr gives screen coordinates; the count 2 treats the
    // rectangle as its two corner points.
    POINT ToLabelCentre() const
    {
        RECT label = m_pane->m_rcToLabel;
        MapWindowPoints(m_pane->m_hWnd, nullptr, reinterpret_cast<POINT *>(&label), 2);
        return Centre(label);
    }
};

TEST_F(HeaderInput, EnterInAFieldChoosesAContactForIt)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    // The chooser's row is found by its whole label, name, colon and mobile number, so this string
    // must match the contact that SetUp adds.
    Answer(IDOK, u"Ann: +15550001");
    Focus(IDC_HEADER_CC);
    m_owner->m_heard.clear();
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_choosers, 1);
    EXPECT_EQ(TextOf(IDC_HEADER_CC), u"\"Ann\"<+15550001>;");
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"");
    EXPECT_EQ(GetFocus(), Item(IDC_HEADER_CC)) << "back in the field";
    // Besides returning the focus, the pane reports key 0 for the field to the owner once a
    // contact has been chosen.
    EXPECT_TRUE(HeardKey(0, Item(IDC_HEADER_CC)));
    EXPECT_TRUE(m_pane->IsHeaderChanged());

    // Cancelled: nothing added.
    Answer(IDOK);
    // With no row given the responder cancels the chooser. Answer also set the count back to 0, so
    // the 1 expected below belongs to this key press alone.
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_choosers, 1);
    EXPECT_EQ(TextOf(IDC_HEADER_CC), u"\"Ann\"<+15550001>;");

    // The form gone while the chooser is open: nothing is added.
    Auto_ClearResponders();
    // The responder clears the global form handle while the chooser is up and then still picks
    // Ann. To can therefore stay empty only because the form is gone, not because the choice was
    // cancelled.
    Auto_AddResponder([this](const AUTO_MODAL &modal) {
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        for (const AUTO_BUTTON &button : modal.buttons)
            if (button.label == u"Ann: +15550001")
                return AUTO_ANSWER{AUTO_REPLY::Answered, button.id};
        return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
    });
    SendMessageW(m_pane->m_hWnd, WM_COMMAND, IDC_HEADER_TO_LABEL, 0);
    Auto_RunUntilIdle();
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"");
    // The handle lives in a global object that outlasts this step, so it is put back before the
    // fixture's teardown runs.
    QVR_Global::GetGlobal()->m_hFormWnd = Form();
}

TEST_F(HeaderInput, KeysMoveTheFocusThroughTheOwner)
{
    StoreHeader(u"+15550002", u"", u"", u"");
    OpenPane();
    Focus(IDC_HEADER_TO);
    m_owner->m_heard.clear();
    Auto_KeyPress(VK_TAB);
    EXPECT_TRUE(HeardKey(VK_DOWN, Item(IDC_HEADER_TO))) << "Tab moves down";
    Auto_KeyPress(VK_UP);
    EXPECT_TRUE(HeardKey(VK_UP, Item(IDC_HEADER_TO))) << "Up in a one-line field leaves it";
    // Escape neither undoes the text nor moves the focus. The semicolon was not in the stored
    // list; the pane adds it on loading.
    Auto_KeyPress(VK_ESCAPE);
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"+15550002;");
    EXPECT_EQ(GetFocus(), Item(IDC_HEADER_TO));

    // In a field of two lines Up stays inside until the first line.
    while (Lines(IDC_HEADER_TO) < 2 && GetWindowTextLengthW(Item(IDC_HEADER_TO)) < 200)
        Auto_TypeText(u"+15550003;");
    // The loop above also stops at 200 characters, so a field that does not wrap fails here
    // instead of typing on for ever.
    ASSERT_EQ(Lines(IDC_HEADER_TO), 2);
    // An Up from the one-line field is already noted above, and the EXPECT_FALSE below would find
    // it if the notes were kept.
    m_owner->m_heard.clear();
    Auto_KeyPress(VK_UP);
    EXPECT_FALSE(HeardKey(VK_UP, Item(IDC_HEADER_TO)));
    EXPECT_FALSE(m_owner->Heard(WM_MMS_SHOW_CARET).empty()) << "the caret is kept in view";
    DWORD start = 0, end = 0;
    SendMessageW(Item(IDC_HEADER_TO), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_LT(int(end), int(SendMessageW(Item(IDC_HEADER_TO), EM_LINEINDEX, 1, 0))) << "on the first line";
    Auto_KeyPress(VK_UP);
    EXPECT_TRUE(HeardKey(VK_UP, Item(IDC_HEADER_TO)));
}

// Resolving with the caret kept: at the end of the recipient it was in, as
// that recipient now stands.
TEST_F(HeaderInput, ResolvingKeepsTheCaretWithItsRecipient)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    Focus(IDC_HEADER_TO);
    Auto_TypeText(u"+15550001;+15550002;");
    // Position 4 is inside the first number. Resolving turns that 10-character entry, semicolon
    // included, into one of 17 characters, and the caret is expected at 17, just past its
    // semicolon.
    SendMessageW(Item(IDC_HEADER_TO), EM_SETSEL, 4, 4);
    EXPECT_TRUE(m_pane->m_to.ResolveAll(TRUE));
    const std::u16string ann = u"\"Ann\"<+15550001>;";
    EXPECT_EQ(TextOf(IDC_HEADER_TO), ann + u"+15550002;");
    DWORD start = 0, end = 0;
    SendMessageW(Item(IDC_HEADER_TO), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(int(start), int(ann.size()));
    EXPECT_EQ(int(end), int(ann.size()));
}

TEST_F(HeaderInput, UnderGesturesOnlyTheSelectGestureOnALabelChooses)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    // The chooser is opened but cancelled here, so To is still empty for the check at the end of
    // the test.
    Answer(IDOK);
    Auto_ClickAt(ToLabelCentre());
    EXPECT_EQ(m_choosers, 1) << "a plain tap without gestures";

    // The variable has to be set before the interface is loaded. The last argument, 1, replaces a
    // value that may already be there.
    setenv("TESSALY_MODULE_PATH",
           (std::string(TESSALY_LIB_DIR) + "/fakes/gestures:" + TESSALY_LIB_DIR + "/fakes/physicsengine").c_str(), 1);
    ASSERT_TRUE(QVR_Global::LoadGestureInterface());
    Answer(IDOK, u"Ann: +15550001");
    Auto_ClickAt(ToLabelCentre());
    EXPECT_EQ(m_choosers, 0) << "a plain tap is no select gesture";

    // The gesture is sent straight to the pane as a pointer to this local structure; that works
    // because SendMessageW returns only after the pane has handled it.
    const POINT at = ToLabelCentre();
    GESTUREINFO hold{sizeof(GESTUREINFO), 0, GID_HOLD, m_pane->m_hWnd, POINTS{SHORT(at.x), SHORT(at.y)}, 0, 0, 0, 0};
    SendMessageW(m_pane->m_hWnd, WM_GESTURE, GID_HOLD, reinterpret_cast<LPARAM>(&hold));
    Auto_RunUntilIdle();
    EXPECT_EQ(m_choosers, 0);

    // Only the gesture's id differs from the hold above, so position and target cannot be what
    // makes the chooser open.
    GESTUREINFO select = hold;
    select.dwID = GID_SELECT;
    SendMessageW(m_pane->m_hWnd, WM_GESTURE, GID_SELECT, reinterpret_cast<LPARAM>(&select));
    Auto_RunUntilIdle();
    EXPECT_EQ(m_choosers, 1);
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"\"Ann\"<+15550001>;");
}

TEST_F(HeaderInput, TheInputPanelComesWithTheRecipientFields)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    // Searches the pane's children anew on each call, so getting the same handle again at the end
    // shows that no second window was made in its place.
    auto sipPref = [this] { return Auto_FindChild(m_pane->m_hWnd, -1, SIPPREF_CLASS, nullptr); };
    EXPECT_EQ(sipPref(), nullptr) << "To's first focus";

    // The panel is lowered first so that finding it up after the focus moves to Cc is the work of
    // that move.
    Auto_SetInputPanel(FALSE);
    ASSERT_FALSE(Auto_GetShellState().panelOn);
    Focus(IDC_HEADER_CC);
    HWND made = sipPref();
    ASSERT_NE(made, nullptr) << "from the second focus of a field";
    EXPECT_FALSE(Auto_GetState(made).visible);
    EXPECT_TRUE(Auto_GetShellState().panelOn) << "Cc raises the panel";

    Focus(IDC_HEADER_TO);
    Focus(IDC_HEADER_BCC);
    EXPECT_EQ(sipPref(), made) << "made once";
}

TEST_F(HeaderInput, TheAttachmentsButtonShowsWithPartsAndOffersItsMenu)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    EXPECT_FALSE(Auto_GetState(Item(IDC_HEADER_ATTACHMENTS)).visible) << "no parts";
    ASSERT_FALSE(m_owner->Heard(WM_MMS_ATTACHMENTS_CHANGED).empty());

    // An attachment outside the slides, and a picture on one.
    ASSERT_NE(m_model->AddFile(PutInputFile(device, "notes.txt", "notes").c_str(), MEDIA_TYPE_TEXT), nullptr);
    MMS_SLIDE *slide = AddSlide();
    Put(slide, PartJpeg("pic.jpg", 32, 32));
    m_owner->m_heard.clear();
    // The parts went straight into the model, so the pane is asked to bring its button up to date.
    // The notes were cleared because opening the pane had already sent one, and just one more is
    // expected.
    EXPECT_TRUE(m_pane->UpdateAttachmentButton());
    Auto_RunUntilIdle();
    EXPECT_TRUE(Auto_GetState(Item(IDC_HEADER_ATTACHMENTS)).visible);
    EXPECT_EQ(m_owner->Heard(WM_MMS_ATTACHMENTS_CHANGED).size(), 1u);

    // A hold offers the menu, a tap asks for the attachments.
    std::vector<AUTO_MODAL> menus;
    Auto_ClearResponders();
    Auto_AddResponder([&menus](const AUTO_MODAL &modal) {
        menus.push_back(modal);
        // The attachments dialog a tap opens is left with Done.
        return AUTO_ANSWER{AUTO_REPLY::Answered, modal.kind == AUTO_MODAL_DIALOG ? IDOK : 0};
    });
    ASSERT_TRUE(Auto_TapAndHold(Item(IDC_HEADER_ATTACHMENTS)));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].kind, AUTO_MODAL_MENU);
    std::vector<int> offered;
    for (const AUTO_BUTTON &button : menus[0].buttons)
        offered.push_back(button.id);
    // Comparing whole vectors checks the order of the menu items as well as their ids.
    EXPECT_EQ(offered, (std::vector<int>{IDM_HEADER_ATTACHMENTS, IDM_HEADER_REMOVE_ATTACHMENTS}));

    // Raised beforehand, so that finding the panel down afterwards says something about the
    // command.
    Auto_SetInputPanel(TRUE);
    menus.clear();
    ASSERT_TRUE(Auto_Click(Item(IDC_HEADER_ATTACHMENTS)));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0].kind, AUTO_MODAL_DIALOG) << "the attachments, no menu";
    EXPECT_FALSE(Auto_GetShellState().panelOn) << "the attachments command lowers the panel";

    // Removing: asked first; only the part no slide uses goes, with its file.
    CString folder;
    m_model->GetPartFolder(folder);
    const int partsBefore = m_model->GetContent()->m_parts.m_nCount;
    Answer(IDNO);
    SendMessageW(m_pane->m_hWnd, WM_COMMAND, IDM_HEADER_REMOVE_ATTACHMENTS, 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_HEADER_REMOVE_ATTACHMENTS));
    // The mask keeps the button and icon bits, 0x04 | 0x20 = 0x24, and leaves out higher bits such
    // as the default button.
    EXPECT_EQ(m_boxes[0].flags & 0xFF, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(m_model->GetContent()->m_parts.m_nCount, partsBefore);

    Answer(IDYES);
    // Adding the parts may have set the flag, so it is cleared to show that the removal sets it.
    m_model->m_bModified = FALSE;
    SendMessageW(m_pane->m_hWnd, WM_COMMAND, IDM_HEADER_REMOVE_ATTACHMENTS, 0);
    Auto_RunUntilIdle();
    EXPECT_EQ(m_model->GetContent()->m_parts.m_nCount, partsBefore - 1);
    // A count above 0 means a slide still uses the part, so the picture has to survive while the
    // notes go.
    for (LIST_NODE *node = m_model->GetContent()->m_parts.m_pHead; node; node = node->pNext)
        EXPECT_GT(static_cast<MMS_PART *>(node->data)->refCount, 0);
    EXPECT_TRUE(m_model->m_bModified);
    EXPECT_TRUE(m_pane->m_bModified);
    // Turns the device path into one relative to the host's folder: the first character is dropped
    // and backslashes become slashes, so \a\b gives a/b. The narrowing to char suits ASCII names.
    std::string hostFolder;
    for (char16_t c : S(folder).substr(1))
        hostFolder += c == u'\\' ? '/' : char(c);
    bool notesLeft = false;
    for (const auto &entry : std::filesystem::directory_iterator(device.Host(hostFolder)))
        notesLeft = notesLeft || entry.path().extension() == ".txt";
    EXPECT_FALSE(notesLeft) << "its file goes too";
}

}  // namespace compose_header_input_test
