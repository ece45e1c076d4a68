// The compose header pane over a stored draft, in a window standing for the
// compose window: what it loads and shows, where it places its rows, how
// it holds the recipients to their limit, grows and shrinks with its fields,
// lays itself out when the screen turns, and what it writes back.
#include <string>
#include <vector>

#include "ComposeHeaderFixture.h"
#include "core/address/Address.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/FrameworkExt.h"
#include "support/CStringText.h"

namespace compose_header_test {

using compose_header::Centre;
using compose_header::HEARD;
using compose_header::ScreenRect;

// A list of count numbers from +1555010first on.
std::u16string Numbers(int first, int count)
{
    // Adding 100 and dropping the first digit pads to two digits: first 0 and i 5 give 105, then
    // "05", so +15550105. first + i must stay below 100, since 200 would give "00" again and
    // repeat a number.
    std::u16string list;
    for (int i = 0; i < count; ++i) {
        std::string number = "+155501" + std::to_string(100 + first + i).substr(1);
        list += std::u16string(number.begin(), number.end()) + u";";
    }
    return list;
}

// Holds the address lists, the name lists and the subject together, so that a comparison also sees
// a change that touches only the stored names.
struct STORED_HEADER {
    CString to, cc, bcc, toNames, ccNames, bccNames, subject;
    bool operator==(const STORED_HEADER &o) const
    {
        return lstrcmpW(to, o.to) == 0 && lstrcmpW(cc, o.cc) == 0 && lstrcmpW(bcc, o.bcc) == 0 &&
               lstrcmpW(toNames, o.toNames) == 0 && lstrcmpW(ccNames, o.ccNames) == 0 &&
               lstrcmpW(bccNames, o.bccNames) == 0 && lstrcmpW(subject, o.subject) == 0;
    }
};

// Reads from the message's properties and not from the pane, so it shows what was really written.
STORED_HEADER ReadStored(CMsgProps *props)
{
    STORED_HEADER h;
    props->GetRecipients(&h.to, &h.cc, &h.bcc);
    props->GetRecipientNames(&h.toNames, &h.ccNames, &h.bccNames);
    props->GetString(PR_SUBJECT, &h.subject);
    return h;
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class HeaderPane : public ComposeHeaderTest {};

TEST_F(HeaderPane, LoadsTheStoredHeaderWithToAsTheFirstVisibleRow)
{
    std::u16string subject;
    for (int i = 0; i < 6; ++i)
        subject += u"Subject" + std::u16string(1, char16_t(u'0' + i)) + u"..";
    // Six pieces of ten characters. The field keeps the first 40, which end with the dots after
    // Subject3.
    ASSERT_EQ(subject.size(), 60u);
    StoreHeader(u"+15550001;+15550002", u"c@example.com", u"+15550003", subject.c_str());
    OpenPane();

    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"\"Ann\"<+15550001>;+15550002;") << "names from the contacts";
    EXPECT_EQ(TextOf(IDC_HEADER_CC), u"c@example.com;");
    EXPECT_EQ(TextOf(IDC_HEADER_BCC), u"+15550003;");
    EXPECT_EQ(TextOf(IDC_HEADER_SUBJECT), subject.substr(0, 40));
    EXPECT_EQ(GetFocus(), Item(IDC_HEADER_TO));
    EXPECT_EQ(Auto_GetInputClass(Item(IDC_HEADER_CC)), u"phone");

    // Bcc and Cc lie above the owner, To is its first row.
    const RECT owner = ScreenRect(m_owner->m_hWnd);
    // Bcc and Cc are laid out above the owner's top edge, and To's top must fall within the first
    // row height below it.
    EXPECT_LE(ScreenRect(Item(IDC_HEADER_CC)).bottom, owner.top);
    EXPECT_GE(ScreenRect(Item(IDC_HEADER_TO)).top, owner.top);
    EXPECT_LT(ScreenRect(Item(IDC_HEADER_TO)).top, owner.top + m_pane->m_nRowHeight);

    // IndexOf finds the first message with both this number and this wParam, so the two positions
    // can be compared for order. A missing message gives -1, which the two assertions catch before
    // the index is used.
    const int moved = m_owner->IndexOf(WM_MMS_HEADER_MOVED, 1);
    const int ready = m_owner->IndexOf(WM_MMS_HEADER_READY, 0);
    ASSERT_GE(moved, 0);
    ASSERT_GE(ready, 0);
    EXPECT_LT(moved, ready) << "placed first, then ready";
    // The owner copied the rectangle when the message arrived, so it can be read here although the
    // sender's pointer may no longer be valid.
    const RECT placed = m_owner->m_heard[size_t(moved)].rect;
    const RECT pane = ScreenRect(m_pane->m_hWnd);
    EXPECT_EQ(placed.top, pane.top);
    EXPECT_EQ(placed.bottom, pane.bottom);
    ASSERT_FALSE(m_owner->Heard(WM_MMS_HEADER_RECIPIENTS_PRESENT).empty());
    EXPECT_EQ(m_owner->Heard(WM_MMS_HEADER_RECIPIENTS_PRESENT).back().wParam, 1u);
    EXPECT_FALSE(m_pane->IsHeaderChanged()) << "loading is no change";
}

TEST_F(HeaderPane, TwentyRecipientsAreTheLimit)
{
    // 10 in To, 5 in Cc and 5 in Bcc make 20: the limit counts the three fields together, not each
    // one.
    StoreHeader(Numbers(0, 10).c_str(), Numbers(10, 5).c_str(), Numbers(15, 5).c_str(), u"");
    OpenPane();
    Answer(IDOK);

    const std::u16string full = TextOf(IDC_HEADER_TO);
    // To ends with a semicolon, so this digit would begin a new recipient and not lengthen an
    // existing one.
    TypeAtEnd(IDC_HEADER_TO, u"7");
    EXPECT_EQ(TextOf(IDC_HEADER_TO), full) << "a 21st recipient does not start";
    EXPECT_TRUE(m_boxes.empty()) << "typing is refused without a message";

    // A tap on the To label says so and opens no chooser.
    RECT label = m_pane->m_rcToLabel;
    MapWindowPoints(m_pane->m_hWnd, nullptr, reinterpret_cast<POINT *>(&label), 2);
    Auto_ClickAt(Centre(label));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Formatted(IDS_HEADER_LIMIT_REACHED, 20));
    EXPECT_EQ(m_boxes[0].flags & MB_ICONINFORMATION, UINT(MB_ICONINFORMATION));
    EXPECT_EQ(m_choosers, 0);

    m_boxes.clear();
    // Enter goes to the focused control, so To is given the focus again before the same refusal is
    // tried from the keyboard.
    Focus(IDC_HEADER_TO);
    Auto_KeyPress(VK_RETURN);
    ASSERT_EQ(m_boxes.size(), 1u) << "Enter in the full field";
    EXPECT_EQ(m_boxes[0].text, Formatted(IDS_HEADER_LIMIT_REACHED, 20));
    EXPECT_EQ(m_choosers, 0);

    m_boxes.clear();
    EXPECT_TRUE(m_pane->CheckRecipients(m_owner->m_hWnd)) << "20 is not more than 20";
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(HeaderPane, CheckRecipientsRefusesInvalidAndTooManyVoiceMailRecipients)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, u"IPM.VoiceMail", TRUE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_NAME, u"Voice note", TRUE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MAX_VM_RECIPIENTS, 5, TRUE));
    // The pane was given a pointer to m_class, not a text of its own, so changing the member
    // later, as below, takes effect at the next check without reopening the pane.
    m_class = u"IPM.VoiceMail";
    StoreHeader(Numbers(0, 4).c_str(), Numbers(4, 2).c_str(), u"", u"");
    OpenPane();
    Answer(IDOK);

    // 4 in To and 2 in Cc make 6, one more than the 5 set for this class, though well below the
    // usual 20.
    EXPECT_FALSE(m_pane->CheckRecipients(m_owner->m_hWnd));
    CString expected;
    expected.Format(Res_LoadUiString(IDS_HEADER_VOICEMAIL_OVER_LIMIT), u"Voice note", 5);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, std::u16string(LPCWSTR(expected)));

    // Another class keeps the usual limit.
    m_boxes.clear();
    m_class = u"IPM.MMS";
    EXPECT_TRUE(m_pane->CheckRecipients(m_owner->m_hWnd));
    EXPECT_TRUE(m_boxes.empty());

    // This makes seven recipients, still under the limit, so the refusal that follows is due to
    // the malformed entry.
    TypeAtEnd(IDC_HEADER_BCC, u"12-;");
    EXPECT_FALSE(m_pane->CheckRecipients(m_owner->m_hWnd));
    expected.Format(Res_LoadUiString(IDS_HEADER_INVALID_RECIPIENT), 5, 48, 3, 20);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, std::u16string(LPCWSTR(expected)));
}

TEST_F(HeaderPane, AThirdLineGrowsToAndMovesTheRowsBelow)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    const int step = m_pane->m_nLineStep;
    EXPECT_EQ(step, 14);
    Focus(IDC_HEADER_TO);
    const char16_t *numbers[] = {u"+15550101;", u"+15550102;", u"+15550103;", u"+15550104;", u"+15550105;",
                                 u"+15550106;", u"+15550107;", u"+15550108;"};
    // The index runs on through both loops, so each number is typed at most once and the array's
    // size bounds the typing. Positions are taken at two lines so that the next wrap alone
    // accounts for the difference.
    size_t typed = 0;
    while (Lines(IDC_HEADER_TO) < 2 && typed < std::size(numbers))
        Auto_TypeText(numbers[typed++]);
    ASSERT_EQ(Lines(IDC_HEADER_TO), 2);
    // The controls placed below To, each of which must move down by one line step when To grows.
    const int moving[] = {IDC_HEADER_SUBJECT_LABEL, IDC_HEADER_SUBJECT, IDC_HEADER_ATTACHMENTS,
                          IDC_HEADER_ALPHA_TAG};
    std::vector<RECT> before;
    for (int id : moving)
        before.push_back(PaneRect(id));
    const RECT toBefore = PaneRect(IDC_HEADER_TO);
    const RECT paneBefore = ScreenRect(m_pane->m_hWnd);
    // Reaching two lines may have sent notes of its own; they are cleared so that the third line's
    // single resize can be counted.
    m_owner->m_heard.clear();

    while (Lines(IDC_HEADER_TO) < 3 && typed < std::size(numbers))
        Auto_TypeText(numbers[typed++]);
    ASSERT_EQ(Lines(IDC_HEADER_TO), 3);
    EXPECT_EQ(PaneRect(IDC_HEADER_TO).bottom - toBefore.bottom, step);
    for (size_t i = 0; i < std::size(moving); ++i) {
        EXPECT_EQ(PaneRect(moving[i]).top - before[i].top, step) << moving[i];
    }
    EXPECT_EQ(ScreenRect(m_pane->m_hWnd).bottom - paneBefore.bottom, step);
    const std::vector<HEARD> grown = m_owner->Heard(WM_MMS_HEADER_RESIZED);
    // Several characters are typed before the wrap, yet only the change of line count sends a
    // resize. Its lParam is the signed change in height, +14 here and -14 when the line goes
    // again.
    ASSERT_EQ(grown.size(), 1u);
    EXPECT_EQ(grown[0].lParam, step);
    EXPECT_FALSE(m_owner->Heard(WM_MMS_SHOW_CARET).empty());

    // Deleting the third line shrinks it back.
    m_owner->m_heard.clear();
    while (Lines(IDC_HEADER_TO) > 2)
        Auto_KeyPress(VK_BACK);
    // Shrinking must give back the exact earlier positions, so that growing and shrinking in turn
    // does not make the rows drift.
    EXPECT_EQ(PaneRect(IDC_HEADER_TO).bottom, toBefore.bottom);
    for (size_t i = 0; i < std::size(moving); ++i)
        EXPECT_EQ(PaneRect(moving[i]).top, before[i].top) << moving[i];
    ASSERT_EQ(m_owner->Heard(WM_MMS_HEADER_RESIZED).size(), 1u);
    EXPECT_EQ(m_owner->Heard(WM_MMS_HEADER_RESIZED)[0].lParam, -step);
}

// 480 x 640 at 192 DPI: template 205, rows of 30 pixels, a line step of 29.
TEST_F(HeaderPane, TheLargeScreenTakesItsTemplateAndSteps)
{
    Auto_SetScreen(480, 640, 192);
    // The DPI globals are zeroed so that the values from the earlier screen are not carried over;
    // this has to happen before the pane is opened and takes its steps from them.
    g_nDpiX = g_nDpiY = 0;
    ASSERT_EQ(Ui_GetScreenLayoutClass(), 1);
    StoreHeader(u"+15550001", u"", u"", u"Hi");
    OpenPane();
    // 29 is not twice the 14 of the smaller screen, so the step cannot be had by doubling.
    EXPECT_EQ(m_pane->m_nLineStep, 29);
    EXPECT_EQ(m_pane->m_nRowHeight, 30);
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"\"Ann\"<+15550001>;");
    const RECT owner = ScreenRect(m_owner->m_hWnd);
    EXPECT_LE(ScreenRect(Item(IDC_HEADER_CC)).bottom, owner.top);
    EXPECT_GE(ScreenRect(Item(IDC_HEADER_TO)).top, owner.top);
    EXPECT_LT(ScreenRect(Item(IDC_HEADER_TO)).top, owner.top + m_pane->m_nRowHeight);
    // Each line of To is a line step of its own.
    const int lines = Lines(IDC_HEADER_TO);
    const RECT to = PaneRect(IDC_HEADER_TO);
    EXPECT_GE(to.bottom - to.top, lines * 29);
    Focus(IDC_HEADER_TO);
    const RECT subject = PaneRect(IDC_HEADER_SUBJECT);
    m_owner->m_heard.clear();
    while (Lines(IDC_HEADER_TO) == lines && GetWindowTextLengthW(Item(IDC_HEADER_TO)) < 200)
        Auto_TypeText(u"+15550101;");
    // Typing stops at the first wrap or at 200 characters; this demands exactly one more line,
    // which the single step of 29 below relies on.
    ASSERT_EQ(Lines(IDC_HEADER_TO), lines + 1);
    EXPECT_EQ(PaneRect(IDC_HEADER_SUBJECT).top - subject.top, 29);
    ASSERT_EQ(m_owner->Heard(WM_MMS_HEADER_RESIZED).size(), 1u);
    EXPECT_EQ(m_owner->Heard(WM_MMS_HEADER_RESIZED)[0].lParam, 29);
}

TEST_F(HeaderPane, ATurnCollapsesAndLaysTheRowsOutAtTheNewWidth)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    Focus(IDC_HEADER_TO);
    for (int i = 0; i < 4; ++i)
        Auto_TypeText(u"+15550101;");
    ASSERT_GE(Lines(IDC_HEADER_TO), 2);

    Auto_Rotate();
    // Cleared after the turn itself, so that only what the pane sends on hearing of it is counted.
    // The modified flag, set by the typing, is cleared for the same reason.
    m_owner->m_heard.clear();
    m_pane->m_bModified = FALSE;
    // The compose window passes the turn on to its pane.
    SendMessageW(m_pane->m_hWnd, WM_MMS_ORIENTATION_CHANGED, 0x3002, 0);
    Auto_RunUntilIdle();

    const int width = GetSystemMetrics(SM_CXSCREEN);
    ASSERT_EQ(width, 320);
    const RECT pane = ScreenRect(m_pane->m_hWnd);
    // On a screen 320 wide the pane leaves out the vertical scroll bar and one pixel more. The
    // button's right edge then lies 3 pixels short of the pane's width: 4 - 1, as the scroll bar
    // cancels out.
    EXPECT_EQ(pane.right - pane.left, width - 1 - GetSystemMetrics(SM_CXVSCROLL));
    const RECT button = PaneRect(IDC_HEADER_ATTACHMENTS);
    EXPECT_EQ(button.right, width - 4 - GetSystemMetrics(SM_CXVSCROLL));
    // Counted again after the turn, because the wider field may need fewer lines for the same
    // text.
    const int lines = Lines(IDC_HEADER_TO);
    for (int id : {IDC_HEADER_TO, IDC_HEADER_CC, IDC_HEADER_BCC, IDC_HEADER_SUBJECT}) {
        const RECT r = PaneRect(id);
        EXPECT_EQ(r.right, button.left - 4) << id;
        EXPECT_EQ(r.left, PaneRect(IDC_HEADER_SUBJECT_LABEL).right + 2) << id;
    }
    // Laid out for the line count at the new width, the rows one under another.
    EXPECT_EQ(m_pane->m_nToLines, lines);
    // Cc is empty and so one line high; To must be that height plus 14 for each line after the
    // first, which makes 14 more for two lines and 28 for three.
    EXPECT_EQ(PaneRect(IDC_HEADER_TO).bottom - PaneRect(IDC_HEADER_TO).top,
              PaneRect(IDC_HEADER_CC).bottom - PaneRect(IDC_HEADER_CC).top + (lines - 1) * 14);
    EXPECT_EQ(PaneRect(IDC_HEADER_SUBJECT).top, PaneRect(IDC_HEADER_TO).bottom + 1);
    ASSERT_EQ(m_owner->Heard(WM_MMS_HEADER_MOVED).size(), 2u) << "collapsed, then placed";
    EXPECT_EQ(m_owner->Heard(WM_MMS_HEADER_MOVED)[1].wParam, 0u);
    EXPECT_FALSE(m_pane->m_bModified) << "rebuilt texts are no change";
}

TEST_F(HeaderPane, SavesComparesAndRestoresTheHeader)
{
    StoreHeader(u"\"Ann\"<+15550001>;+15550002", u"c@example.com", u"", u"Hello");
    // Taken before the pane is opened, so it is the header as stored, against which the restore at
    // the end is compared.
    const STORED_HEADER original = ReadStored(Props());
    OpenPane();
    EXPECT_FALSE(m_pane->IsHeaderChanged());

    TypeAtEnd(IDC_HEADER_CC, u"+15550009;");
    TypeAtEnd(IDC_HEADER_SUBJECT, u" there");
    EXPECT_TRUE(m_pane->IsHeaderChanged());
    CString to, cc, bcc;
    m_pane->GetRecipients(&to, &cc, &bcc);
    // GetRecipients gives bare addresses: Ann's name is shown in the field but left out here.
    EXPECT_EQ(S(to), u"+15550001;+15550002;");
    EXPECT_EQ(S(cc), u"c@example.com;+15550009;");
    EXPECT_EQ(S(bcc), u"");

    // A date other than zero is set first, so that the 0 read back shows that saving cleared it.
    ASSERT_TRUE(Props()->SetDate(12345));
    EXPECT_TRUE(m_pane->SaveToMessage(TRUE));
    STORED_HEADER saved = ReadStored(Props());
    EXPECT_EQ(S(saved.cc), u"c@example.com;+15550009;");
    EXPECT_EQ(S(saved.subject), u"Hello there");
    EXPECT_EQ(Props()->GetDate(), 0u);
    EXPECT_FALSE(saved == original);

    // Without the user's flag the lists themselves are compared.
    m_pane->m_bModified = FALSE;
    // After the save the pane and the message hold the same lists, so with the flag cleared there
    // is no difference to find.
    EXPECT_FALSE(m_pane->IsHeaderChanged());
    // The stored list is changed behind the pane's back; the flag is still FALSE, so only
    // comparing the lists can reveal it.
    ASSERT_TRUE(Props()->SetRecipients(u"+15550001", u"", u""));
    EXPECT_TRUE(m_pane->IsHeaderChanged());

    // The message now differs from the original by both the save and the direct change above, and
    // restoring has to undo the two together.
    EXPECT_TRUE(m_pane->RestoreOriginalHeader());
    EXPECT_TRUE(ReadStored(Props()) == original) << "byte for byte";

    // Once the draft is saved, nothing more is written.
    m_pane->m_bCanSave = FALSE;
    // The pane still shows the edited texts, so a save that did write would replace the header
    // just restored.
    EXPECT_FALSE(m_pane->SaveToMessage(FALSE));
    EXPECT_TRUE(ReadStored(Props()) == original);
}

TEST_F(HeaderPane, FixedRecipientsStayAsStoredAndDisabled)
{
    // Set before the pane is opened, since the pane decides while loading whether the recipients
    // may be edited. Ann's number would otherwise be shown with her name.
    ASSERT_TRUE(Props()->SetKindral());
    StoreHeader(u"+15550001", u"", u"", u"");
    OpenPane();
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"+15550001;") << "no contact lookups";
    for (int id : {IDC_HEADER_TO, IDC_HEADER_CC, IDC_HEADER_BCC})
        EXPECT_FALSE(Auto_GetState(Item(id)).enabled) << id;
    // The recipient fields are disabled and cannot take the focus, so it starts in the subject
    // instead of To.
    EXPECT_EQ(GetFocus(), Item(IDC_HEADER_SUBJECT));
    Answer(IDOK);
    // The command goes straight to the pane, so it is the pane's handler that must refuse it, with
    // neither a chooser nor a message.
    SendMessageW(m_pane->m_hWnd, WM_COMMAND, IDC_HEADER_TO_LABEL, 0);
    Auto_RunUntilIdle();
    EXPECT_EQ(m_choosers, 0);
    EXPECT_TRUE(m_boxes.empty());

    EXPECT_TRUE(m_pane->SaveToMessage(FALSE));
    CString to, names;
    // Lists that are not wanted are passed as nullptr.
    Props()->GetRecipients(&to, nullptr, nullptr);
    Props()->GetRecipientNames(&names, nullptr, nullptr);
    EXPECT_EQ(S(to), u"+15550001;");
    EXPECT_EQ(S(names), u"+15550001;") << "saved without resolving: no contact's name";
}

TEST_F(HeaderPane, TheSubjectTakesFortyCharactersAndPastesOneLine)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    Focus(IDC_HEADER_SUBJECT);
    ASSERT_TRUE(Auto_SetClipboardText(u"a\tb\r\nc"));
    // Character 0x16 is Ctrl+V. The tab comes out as a run of spaces and the line break, two
    // characters, as a single space.
    Auto_TypeText(u"\x16");
    EXPECT_EQ(TextOf(IDC_HEADER_SUBJECT), u"a        b c");
    EXPECT_TRUE(m_pane->m_bModified);

    // These 40 digits come on top of the pasted text, so only as many as still fit are taken and
    // the length stops at 40.
    Auto_TypeText(u"0123456789012345678901234567890123456789");
    EXPECT_EQ(TextOf(IDC_HEADER_SUBJECT).size(), 40u);
    CString subject;
    EXPECT_EQ(m_pane->GetSubject(&subject), 40);

    // Enter and Escape do nothing; Tab moves the focus down.
    m_owner->m_heard.clear();
    Auto_KeyPress(VK_RETURN);
    Auto_KeyPress(VK_ESCAPE);
    EXPECT_EQ(TextOf(IDC_HEADER_SUBJECT).size(), 40u);
    Auto_KeyPress(VK_TAB);
    // Tab is reported to the owner as VK_DOWN, the same key the recipient fields send for it.
    bool down = false;
    for (const HEARD &heard : m_owner->Heard(WM_MMS_SLIDEITEM_KEY))
        down = down || heard.wParam == VK_DOWN;
    EXPECT_TRUE(down);
}

TEST_F(HeaderPane, TheAlphaTagLineShowsOnlyWithATagAndAddsItToTheField)
{
    StoreHeader(u"", u"", u"", u"");
    OpenPane();
    EXPECT_FALSE(Auto_GetState(Item(IDC_HEADER_ALPHA_TAG)).visible);
    const RECT pane = ScreenRect(m_pane->m_hWnd);
    const RECT subject = ScreenRect(Item(IDC_HEADER_SUBJECT));
    // Without the tag line the subject is the last row, and the pane ends two scaled gaps, 3 and
    // 2, beneath it. With the line shown it ends 2 beneath that line instead.
    EXPECT_EQ(pane.bottom, subject.bottom + Ui_ScaleY(3) + Ui_ScaleY(2));
    // The pane goes before the owner that is its parent, as in TearDown. A second pane is opened
    // because the tag settings are changed only now.
    m_pane.reset();
    m_owner.reset();

    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, u"+15559999", TRUE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, u"Operator", TRUE));
    OpenPane();
    ASSERT_TRUE(Auto_GetState(Item(IDC_HEADER_ALPHA_TAG)).visible);
    EXPECT_EQ(TextOf(IDC_HEADER_ALPHA_TAG), u"Add Operator");
    EXPECT_EQ(ScreenRect(m_pane->m_hWnd).bottom, ScreenRect(Item(IDC_HEADER_ALPHA_TAG)).bottom + Ui_ScaleY(2));

    Focus(IDC_HEADER_TO);
    Auto_Click(Item(IDC_HEADER_ALPHA_TAG));
    // The field shows the tag's display text while the message stores its address, so the two are
    // checked separately.
    EXPECT_NE(TextOf(IDC_HEADER_TO).find(u"Operator"), std::u16string::npos);
    EXPECT_EQ(GetFocus(), Item(IDC_HEADER_TO));
    EXPECT_TRUE(m_pane->SaveToMessage(FALSE));
    CString to;
    Props()->GetRecipients(&to, nullptr, nullptr);
    EXPECT_EQ(S(to), u"+15559999;") << "the tag's address is stored";

    // Not while the subject has the focus.
    Focus(IDC_HEADER_SUBJECT);
    const std::u16string before = TextOf(IDC_HEADER_TO);
    // The tag goes to the recipient field that has the focus; with the focus in the subject there
    // is none, and To must stay as it was.
    Auto_Click(Item(IDC_HEADER_ALPHA_TAG));
    EXPECT_EQ(TextOf(IDC_HEADER_TO), before);
}

// Each rule of ScrollToFocus: the focus, the flags and where the control
// lies against an owner only 40 pixels high, and the position that comes out.
TEST_F(HeaderPane, ScrollToFocusFollowsItsRules)
{
    StoreHeader(u"+15550002;+15550003", u"+15550007", u"+15550011;+15550012;+15550013", u"Hi");
    OpenPane();
    // Bcc and To each wrap to two lines, so each has one extra line, worth one step in the two
    // moving-down cases. The expected positions below depend on these counts.
    ASSERT_EQ(m_pane->m_nBccLines, 2);
    ASSERT_EQ(m_pane->m_nToLines, 2);
    const RECT owner = ScreenRect(m_owner->m_hWnd);
    // At 40 pixels the owner is too low to show the subject's row whole, while Cc lies above it
    // and To starts inside, which gives the rules a control in each place.
    MoveWindow(m_owner->m_hWnd, owner.left, owner.top, owner.right - owner.left, 40, FALSE);
    // Gives a control's top in the owner's client coordinates: a negative value lies above the
    // owner, and one of 40 or more lies below it.
    auto top = [this](int id) {
        RECT r = ScreenRect(Item(id));
        MapWindowPoints(nullptr, m_owner->m_hWnd, reinterpret_cast<POINT *>(&r), 2);
        return int(r.top);
    };
    // Measured once for all cases. This holds because the owner merely notes requests to show the
    // caret and does not move the pane when the focus changes.
    const int ccTop = top(IDC_HEADER_CC);
    const int subjectTop = top(IDC_HEADER_SUBJECT);
    ASSERT_LT(ccTop, 0) << "Cc above the owner";
    ASSERT_GE(top(IDC_HEADER_TO), 0);
    ASSERT_GT(subjectTop + 14, 40) << "the subject below it";
    const int step = m_pane->m_nLineStep;
    struct Case {
        const char *what;
        int focus;
        BOOL moveDown, moveUp;
        int expected;  // from 100
    };
    // Each result starts from 100. With a step of 14 moving down in Cc gives 114, and a Cc top of
    // -20 would give 80 when moving up. Setting both directions leaves the position alone even for
    // a control out of view.
    const Case cases[] = {
        {"Bcc: the top", IDC_HEADER_BCC, TRUE, FALSE, 0},
        {"wholly inside: unchanged", IDC_HEADER_TO, FALSE, FALSE, 100},
        {"up and down: unchanged", IDC_HEADER_CC, TRUE, TRUE, 100},
        {"up, above: by how far", IDC_HEADER_CC, FALSE, TRUE, 100 + ccTop},
        {"up, below: nothing lies above", IDC_HEADER_SUBJECT, FALSE, TRUE, 100},
        {"down in Cc: the extra lines of Bcc", IDC_HEADER_CC, TRUE, FALSE, 100 + step},
        {"down in the subject: the extra lines of To", IDC_HEADER_SUBJECT, TRUE, FALSE, 100 + step},
        {"neither: by its top", IDC_HEADER_SUBJECT, FALSE, FALSE, 100 + subjectTop},
        {"neither, above: back to it", IDC_HEADER_CC, FALSE, FALSE, 100 + ccTop},
    };
    // The structure is filled afresh for each case, so one case's result does not become the next
    // one's start.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Focus(c.focus);
        SCROLLINFO info{};
        info.nPos = 100;
        info.nMax = 500;
        EXPECT_TRUE(m_pane->ScrollToFocus(c.moveDown, &info, c.moveUp));
        EXPECT_EQ(info.nPos, c.expected);
    }
    // The position stays within the range.
    Focus(IDC_HEADER_CC);
    // Cc lies above the owner, so adding its negative top to 5 would go below zero; the result is
    // held at 0. Without a structure to fill, the call returns FALSE.
    SCROLLINFO info{};
    info.nPos = 5;
    info.nMax = 500;
    m_pane->ScrollToFocus(FALSE, &info, FALSE);
    EXPECT_EQ(info.nPos, 0);
    EXPECT_FALSE(m_pane->ScrollToFocus(FALSE, nullptr, FALSE));
}

}  // namespace compose_header_test
