// The black-list entry dialog as a person uses it: a sender proposed with
// its contact's name, the entry written and the transport told, a listed
// address refused, the checks of the name and the address, scrolling and a
// turn of the screen, what the settings' editor writes meanwhile, the file's
// format, and screenshots.
#include <filesystem>
#include <string>
#include <vector>

#include "FormDialogFixture.h"
#include "core/address/BlackList.h"
#include "core/framework/TransportMessages.h"
#include "forms/toolkit/BlackListEntryDlg.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/session/ContactsFixture.h"
#include "support/CStringText.h"
#include "support/ClassWindow.h"

namespace blacklist_entry_test {

// The tests that open the list through QVR_BlackList spell this same file in the device's own path
// form, so the two spellings have to change together.
constexpr char kListFile[] = "My Documents/UAContents/Blacklist.txt";
// The order matters: the scrolling test stores the rectangles in this order and takes before[3] as
// the address field.
constexpr int kPlaced[] = {
    IDC_BLACKLIST_NAME_LABEL, IDC_BLACKLIST_ADDRESS_LABEL, IDC_BLACKLIST_NAME, IDC_BLACKLIST_ADDRESS, IDOK, IDCANCEL};

// Gives the raw four bytes of the number in memory order. The explicit length keeps the zero
// bytes, so 4 becomes 04 00 00 00 on a little-endian machine.
std::string U32(uint32_t n)
{
    return std::string(reinterpret_cast<const char *>(&n), 4);
}

// Builds the bytes one entry has in the file: each text is preceded by its count in UTF-16 units,
// not bytes, and has no terminator. Address "+123" with name "\r\n" takes 4 + 8 + 4 + 4 = 20
// bytes.
std::string Entry(const std::u16string &address, const std::u16string &name)
{
    return U32(uint32_t(address.size())) +
           std::string(reinterpret_cast<const char *>(address.data()), address.size() * 2) +
           U32(uint32_t(name.size())) + std::string(reinterpret_cast<const char *>(name.data()), name.size() * 2);
}

// A list is one leading byte 0xEE and then the entries back to back, with no entry count. A list
// without entries is therefore one byte long, which the tests tell apart from a file that is still
// empty.
std::string ListOf(const std::vector<std::string> &entries)
{
    std::string bytes(1, '\xEE');
    for (const std::string &e : entries)
        bytes += e;
    return bytes;
}

std::u16string TextOf(HWND dialog, int id)
{
    return Auto_GetText(GetDlgItem(dialog, id));
}

bool WhollySelected(HWND edit)
{
    DWORD start = 0, end = 0;
    SendMessageW(edit, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    // An empty field reports 0 to 0, which would match its length, so the last condition keeps it
    // from counting as selected.
    return start == 0 && end == DWORD(GetWindowTextLengthW(edit)) && end > 0;
}

void SetEditText(HWND dialog, int id, const char16_t *text)
{
    SetWindowTextW(GetDlgItem(dialog, id), text);
}

// A control's rectangle relative to its dialog's window.
RECT PlaceOf(HWND dialog, int id)
{
    RECT outer{}, r{};
    GetWindowRect(dialog, &outer);
    GetWindowRect(GetDlgItem(dialog, id), &r);
    // Subtracting the dialog's corner makes the result independent of where the dialog stands, so
    // places taken before and after a turn of the screen can be compared directly.
    return RECT{r.left - outer.left, r.top - outer.top, r.right - outer.left, r.bottom - outer.top};
}

bool SameRect(const RECT &a, const RECT &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace blacklist_entry_test

namespace ble = blacklist_entry_test;

class BlackListEntry : public FormDialogTest {
protected:
    // The base fixture comes first because the device folder and the form belong to it, and COM is
    // up before the contacts store is opened. ASSERT_NO_FATAL_FAILURE is needed since a fatal
    // check inside a helper only leaves the helper, not SetUp.
    void SetUp() override
    {
        FormDialogTest::SetUp();
        ASSERT_EQ(S_OK, CoInitializeEx(nullptr, 0));
        ASSERT_NO_FATAL_FAILURE(m_contacts.Open());
        // The one contact of these tests. Senders with the number +15550001 match it, and other
        // senders are unknown.
        ASSERT_NO_FATAL_FAILURE(m_contacts.Add(u"Ann", u"+15550001"));
        ASSERT_NO_FATAL_FAILURE(m_contacts.StartFinder());
        std::filesystem::create_directories(device.Host("My Documents/UAContents"));
    }
    // Undoes SetUp in reverse: the contacts close while COM is still initialised, and the base
    // fixture goes last.
    void TearDown() override
    {
        m_contacts.Close();
        CoUninitialize();
        FormDialogTest::TearDown();
    }

    std::string ListBytes() { return device.ReadFile(ble::kListFile); }
    void WriteList(const std::string &bytes) { device.WriteFile(ble::kListFile, bytes); }

    // Whether the transport window got the black list's notice since the
    // last look, with both parameters 0.
    bool TransportTold()
    {
        // The filter names one message as both ends of its range, so other posted messages stay
        // queued. The loop drains all waiting notices, so a second call without a new one answers
        // false, and a notice with a non-zero parameter is removed without counting.
        MSG msg{};
        bool told = false;
        while (PeekMessageW(&msg, m_transport.Get(), WM_MMS_BLACKLIST_CHANGED, WM_MMS_BLACKLIST_CHANGED, PM_REMOVE))
            told = told || (msg.wParam == 0 && msg.lParam == 0);
        return told;
    }

    // Runs AddSender on text, typing the name and the address when given,
    // and chooses Done; the texts of the boxes shown on the way.
    std::vector<std::u16string> AddWithDone(const char16_t *text, const char16_t *name = nullptr,
                                            const char16_t *address = nullptr)
    {
        // The journal is emptied first so that the texts returned belong to this run alone.
        Auto_ClearModalJournal();
        // Only one step is queued, which fits runs where Done ends the dialog. Refusals that keep
        // the dialog open need the longer sequence used in the test of the checks.
        Steps({[=](const AUTO_MODAL &modal) {
            if (name)
                ble::SetEditText(modal.hwnd, IDC_BLACKLIST_NAME, name);
            if (address)
                ble::SetEditText(modal.hwnd, IDC_BLACKLIST_ADDRESS, address);
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
            return Wait();
        }});
        // TRUE does not mean that an entry was written: the tests expect it after Cancel and after
        // a refused duplicate too. The file and the transport's notice tell the outcome.
        EXPECT_TRUE(CBlackListEntryDlg::AddSender(Form(), text));
        return BoxTexts();
    }

    // Picks the message boxes out of the journal in the order they came up; the entry dialog is
    // journalled too and is skipped by its kind.
    std::vector<std::u16string> BoxTexts()
    {
        std::vector<std::u16string> texts;
        for (const AUTO_MODAL_EVENT &e : Auto_ReadModalJournal())
            if (e.kind == AUTO_MODAL_MESSAGEBOX)
                texts.push_back(e.text);
        return texts;
    }

    // Expected texts come from the same string resources as the dialog's, so a change of wording
    // does not break the tests.
    static std::u16string Ui(UINT id) { return S(Res_LoadUiString(id)); }

    TestContacts m_contacts;
    // Stands in for the transport by its window class; the notices wait in its queue until
    // TransportTold looks.
    ClassWindow m_transport{MMS_TRANSPORT_WND_CLASS};
};

TEST_F(BlackListEntry, ASenderIsProposedWithItsContactsNameAndWrittenOnDone)
{
    std::u16string name, address;
    bool nameSelected = false, addressSelected = false, focusOnName = false, buttonsHidden = false;
    bool boldLabels = false;
    std::vector<int> keys;
    // The step runs inside AddSender while the dialog exists. What it reads goes into the locals
    // outside, because the controls are gone once AddSender returns.
    Steps({[&](const AUTO_MODAL &modal) {
        name = ble::TextOf(modal.hwnd, IDC_BLACKLIST_NAME);
        address = ble::TextOf(modal.hwnd, IDC_BLACKLIST_ADDRESS);
        nameSelected = ble::WhollySelected(GetDlgItem(modal.hwnd, IDC_BLACKLIST_NAME));
        addressSelected = ble::WhollySelected(GetDlgItem(modal.hwnd, IDC_BLACKLIST_ADDRESS));
        focusOnName = GetFocus() == GetDlgItem(modal.hwnd, IDC_BLACKLIST_NAME);
        buttonsHidden =
            !IsWindowVisible(GetDlgItem(modal.hwnd, IDOK)) && !IsWindowVisible(GetDlgItem(modal.hwnd, IDCANCEL));
        HFONT label =
            reinterpret_cast<HFONT>(SendDlgItemMessageW(modal.hwnd, IDC_BLACKLIST_NAME_LABEL, WM_GETFONT, 0, 0));
        HFONT edit = reinterpret_cast<HFONT>(SendDlgItemMessageW(modal.hwnd, IDC_BLACKLIST_NAME, WM_GETFONT, 0, 0));
        LOGFONTW bold{};
        // WM_GETFONT answers null for a control on the system font, so the handle is checked
        // before its weight. Being different from the edit field's font shows that only the labels
        // were made bold.
        boldLabels = label && label != edit && GetObjectW(label, sizeof bold, &bold) && bold.lfWeight >= FW_BOLD;
        for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(modal.hwnd))
            keys.push_back(key.command);
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
        return Wait();
    }});
    // The sender arrives as a quoted name followed by the address in angle brackets; only the part
    // inside the brackets may reach the address field.
    EXPECT_TRUE(CBlackListEntryDlg::AddSender(Form(), u"\"Ann\"<+15550001>"));

    EXPECT_EQ(name, u"Ann");
    EXPECT_EQ(address, u"+15550001");
    EXPECT_TRUE(nameSelected);
    EXPECT_TRUE(addressSelected);
    EXPECT_TRUE(focusOnName);
    EXPECT_TRUE(buttonsHidden);
    EXPECT_TRUE(boldLabels);
    EXPECT_EQ(keys, (std::vector<int>{IDM_BLACKLIST_DONE, IDM_BLACKLIST_CANCEL}));
    EXPECT_EQ(ListBytes(), ble::ListOf({ble::Entry(u"+15550001", u"Ann")}));
    EXPECT_TRUE(TransportTold());
    // The form heard the dialog come and go.
    ASSERT_EQ(FormEvents().size(), 2u);
    // The first value of this event is the dialog's window, which this test does not keep, so only
    // the 1 for "opened" is compared. The closing event is 0 and 0.
    EXPECT_EQ(FormEvents()[0].second, 1);
    EXPECT_EQ(FormEvents()[1], (form_dialogs::ActiveEvent{0, 0}));
}

// Both runs share one list file. The first must leave it empty, since the second compares the
// whole file with a single entry.
TEST_F(BlackListEntry, CancelWritesNothingAndAnUnknownSenderGetsThePlaceholderName)
{
    std::u16string name;
    Steps({[&](const AUTO_MODAL &modal) {
        name = ble::TextOf(modal.hwnd, IDC_BLACKLIST_NAME);
        EXPECT_TRUE(ble::WhollySelected(GetDlgItem(modal.hwnd, IDC_BLACKLIST_NAME)));
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_CANCEL));
        return Wait();
    }});
    // A bare number without name or brackets is accepted as a sender as well.
    EXPECT_TRUE(CBlackListEntryDlg::AddSender(Form(), u"5559999"));
    EXPECT_EQ(name, Ui(IDS_BLACKLIST_NEW_NAME));
    EXPECT_EQ(ListBytes(), "");  // the load made the file empty, nothing more
    EXPECT_FALSE(TransportTold());

    // Accepted unchanged, the placeholder is the name.
    EXPECT_TRUE(AddWithDone(u"5559999").empty());
    EXPECT_EQ(ListBytes(), ble::ListOf({ble::Entry(u"5559999", Ui(IDS_BLACKLIST_NEW_NAME))}));
    EXPECT_TRUE(TransportTold());
}

TEST_F(BlackListEntry, AListedAddressIsRefusedAndAnotherCaseIsNew)
{
    const std::string listed = ble::ListOf({ble::Entry(u"spam@mail.example", u"Spam")});
    WriteList(listed);
    // The addresses match exactly, so a box reports the duplicate, the file keeps its bytes and no
    // notice goes out.
    EXPECT_EQ(AddWithDone(u"spam@mail.example"), (std::vector<std::u16string>{Ui(IDS_BLACKLIST_LISTED)}));
    EXPECT_EQ(ListBytes(), listed);
    EXPECT_FALSE(TransportTold());

    // Only the capital S differs, and that is enough for a new entry: addresses are compared with
    // case. The new entry goes behind the old one.
    EXPECT_TRUE(AddWithDone(u"Spam@mail.example", u"Other").empty());
    EXPECT_EQ(ListBytes(),
              ble::ListOf({ble::Entry(u"spam@mail.example", u"Spam"), ble::Entry(u"Spam@mail.example", u"Other")}));
    EXPECT_TRUE(TransportTold());
}

TEST_F(BlackListEntry, TheNameAndTheAddressAreCheckedBeforeTheDialogEnds)
{
    // Without an @ the text is checked as a number: a hyphen or a letter is refused, while a plus
    // is accepted even in the middle, as in 0301+23. With an @ there must be exactly one, with
    // text on both sides; a dot is not required, so a@b passes.
    const struct {
        const char16_t *name;
        const char16_t *address;
        UINT refusal;  // 0: accepted
    } cases[] = {
        {u"", u"5551234", IDS_BLACKLIST_NO_NAME},
        {u"X", u"", IDS_BLACKLIST_NO_ADDRESS},
        {u"X", u"555-1234", IDS_BLACKLIST_BAD_NUMBER},
        {u"X", u"55a1234", IDS_BLACKLIST_BAD_NUMBER},
        {u"X", u"@mail.example", IDS_BLACKLIST_BAD_EMAIL},
        {u"X", u"spam@", IDS_BLACKLIST_BAD_EMAIL},
        {u"X", u"a@b@mail.example", IDS_BLACKLIST_BAD_EMAIL},
        {u"X", u"+4930123", 0},
        {u"X", u"0301+23", 0},
        {u"X", u"a@b", 0},
    };
    for (const auto &c : cases) {
        // Narrows each unit to a char, which is enough because the addresses in the table are
        // plain ASCII.
        SCOPED_TRACE(std::string(c.address, c.address + std::char_traits<char16_t>::length(c.address)));
        // Each case starts without a list, so an entry accepted earlier can neither show up in the
        // comparison nor make an address count as listed.
        std::filesystem::remove(device.Host(ble::kListFile));
        std::u16string box;
        bool stayed = false, focusRight = false;
        // A refused case takes three steps: Done with the faulty input, OK in the box, and then
        // the entry dialog again, which must still be there to be cancelled.
        std::vector<Step> steps = {
            [&](const AUTO_MODAL &modal) {
                ble::SetEditText(modal.hwnd, IDC_BLACKLIST_NAME, c.name);
                ble::SetEditText(modal.hwnd, IDC_BLACKLIST_ADDRESS, c.address);
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                box = modal.text;
                return Press(IDOK);
            },
            [&](const AUTO_MODAL &modal) {
                // The third step must meet the entry dialog itself and not a further box, so both
                // the kind and the presence of the name field are checked.
                stayed = modal.kind != AUTO_MODAL_MESSAGEBOX && GetDlgItem(modal.hwnd, IDC_BLACKLIST_NAME);
                const int faulty = c.refusal == IDS_BLACKLIST_NO_NAME ? IDC_BLACKLIST_NAME : IDC_BLACKLIST_ADDRESS;
                // After the box the focus has to be on the field that caused the refusal: the name
                // for a missing name, the address for the other refusals.
                focusRight = GetFocus() == GetDlgItem(modal.hwnd, faulty);
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_CANCEL));
                return Wait();
            }};
        // For an accepted input Done ends the dialog, so the steps for the box and the return to
        // the dialog are dropped.
        if (!c.refusal)
            steps.resize(1);
        Steps(steps);
        // The proposed sender is only there to open the dialog; the first step replaces both
        // fields.
        EXPECT_TRUE(CBlackListEntryDlg::AddSender(Form(), u"1"));
        // The steps refer to locals of this pass of the loop, so they are dropped before those go
        // out of scope.
        Auto_ClearResponders();
        if (c.refusal) {
            EXPECT_EQ(box, Ui(c.refusal));
            EXPECT_TRUE(stayed);
            EXPECT_TRUE(focusRight);
            EXPECT_EQ(ListBytes(), "");
            EXPECT_FALSE(TransportTold());
        } else {
            EXPECT_EQ(ListBytes(), ble::ListOf({ble::Entry(c.address, c.name)}));
            EXPECT_TRUE(TransportTold());
        }
    }
}

// A second list object adds 222 while the dialog is open. If the dialog saved entries it had read
// before that moment, 222 would be lost, so the final order 111, 222, +15550001 shows that the
// newer contents were taken over.
TEST_F(BlackListEntry, WhatTheSettingsWroteWhileTheDialogWasOpenStays)
{
    WriteList(ble::ListOf({ble::Entry(u"111", u"First")}));
    Steps({[&](const AUTO_MODAL &modal) {
        QVR_BlackList other(u"\\My Documents\\UAContents\\Blacklist.txt");
        EXPECT_EQ(other.Load(), 1);
        auto *added = new BLACKLIST_ENTRY;
        added->address = u"222";
        added->name = u"Second";
        EXPECT_EQ(other.AddEntry(added), 1);
        EXPECT_EQ(other.Save(), 1);
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
        return Wait();
    }});
    EXPECT_TRUE(CBlackListEntryDlg::AddSender(Form(), u"\"Ann\"<+15550001>"));
    EXPECT_EQ(ListBytes(), ble::ListOf({ble::Entry(u"111", u"First"), ble::Entry(u"222", u"Second"),
                                        ble::Entry(u"+15550001", u"Ann")}));

    // A file that is no black list gives way to one holding the new entry.
    WriteList("not a list");
    // The text starts with "n" and not with the byte 0xEE. No box appears, and nothing of the old
    // contents survives.
    EXPECT_TRUE(AddWithDone(u"333", u"Third").empty());
    EXPECT_EQ(ListBytes(), ble::ListOf({ble::Entry(u"333", u"Third")}));
}

// Run as the settings run it: their own entry, no form.
TEST_F(BlackListEntry, ScrollingAndTurningTheScreenPlaceTheControls)
{
    // The dialog gets a plain pointer to this local, so the entry has to outlive DoModal.
    BLACKLIST_ENTRY entry;
    entry.address = u"5551234";
    // A line break is how an empty name stands in the file, and the dialog is expected to show the
    // placeholder for it.
    entry.name = u"\r\n";
    CBlackListEntryDlg dialog(FALSE);
    dialog.m_pEntry = &entry;

    std::u16string name;
    std::vector<RECT> before;
    struct Scroll {
        WORD code, thumb;
        int position;
    };
    // With the range 0 to 80 a line is 10. Dragging rounds down to whole lines, so 37 gives 30,
    // while letting go at 37 keeps 37. From there a page down reaches the end at 80 and a page up
    // returns to 0; a line up at 0 and the end-of-scroll code move nothing.
    const Scroll scrolls[] = {{SB_LINEDOWN, 0, 10},    {SB_LINEUP, 0, 0},          {SB_LINEUP, 0, 0},
                              {SB_THUMBTRACK, 37, 30}, {SB_THUMBPOSITION, 37, 37}, {SB_PAGEDOWN, 0, 80},
                              {SB_PAGEUP, 0, 0},       {SB_ENDSCROLL, 0, 0}};
    std::vector<int> positions, shifts;
    RECT landscapeDialog{}, landscapeBar{};
    HWND portraitBar = nullptr, landscapeBarWindow = nullptr;
    bool placedAgain = false, scrollStyleGone = false;
    Steps({[&](const AUTO_MODAL &modal) {
               name = ble::TextOf(modal.hwnd, IDC_BLACKLIST_NAME);
               portraitBar = SHFindMenuBar(modal.hwnd);
               for (int id : ble::kPlaced)
                   before.push_back(ble::PlaceOf(modal.hwnd, id));
               // The range a dialog taller than the screen would have.
               SetWindowLongW(modal.hwnd, GWL_STYLE, GetWindowLongW(modal.hwnd, GWL_STYLE) | WS_VSCROLL);
               SCROLLINFO range{sizeof range, SIF_RANGE | SIF_POS, 0, 80, 0, 0, 0};
               SetScrollInfo(modal.hwnd, SB_VERT, &range, FALSE);
               for (const Scroll &s : scrolls) {
                   SendMessageW(modal.hwnd, WM_VSCROLL, MAKEWPARAM(s.code, s.thumb), 0);
                   positions.push_back(GetScrollPos(modal.hwnd, SB_VERT));
                   // The controls move against the scroll position: at position 37 the address
                   // field stands 37 pixels higher, a shift of -37.
                   shifts.push_back(ble::PlaceOf(modal.hwnd, IDC_BLACKLIST_ADDRESS).top - before[3].top);
               }
               // Leaves the dialog scrolled by 10 on purpose, so that finding the controls at
               // their first places after the turn shows that the scrolling was undone as well.
               SendMessageW(modal.hwnd, WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
               Auto_Rotate();
               return Wait();
           },
           [&](const AUTO_MODAL &modal) {
               landscapeDialog = form_dialogs::WindowRectOf(modal.hwnd);
               landscapeBarWindow = SHFindMenuBar(modal.hwnd);
               landscapeBar = form_dialogs::WindowRectOf(landscapeBarWindow);
               placedAgain = true;
               for (size_t i = 0; i < before.size(); ++i)
                   placedAgain = placedAgain && ble::SameRect(ble::PlaceOf(modal.hwnd, ble::kPlaced[i]), before[i]);
               // Turns back to portrait; the last step then checks that the scroll bar style set
               // by hand above is gone.
               Auto_Rotate();
               return Wait();
           },
           [&](const AUTO_MODAL &modal) {
               scrollStyleGone = !(GetWindowLongW(modal.hwnd, GWL_STYLE) & WS_VSCROLL);
               EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_CANCEL));
               return Wait();
           }});
    EXPECT_EQ(dialog.DoModal(Res_GetStringModule(), IDD_BLACKLIST_ENTRY, Form()), IDCANCEL);

    EXPECT_EQ(name, Ui(IDS_BLACKLIST_NEW_NAME));
    EXPECT_EQ(positions, (std::vector<int>{10, 0, 0, 30, 37, 80, 0, 0}));
    EXPECT_EQ(shifts, (std::vector<int>{-10, 0, 0, -30, -37, -80, 0, 0}));
    EXPECT_TRUE(placedAgain);
    EXPECT_EQ(landscapeDialog.right - landscapeDialog.left, 320);
    // A new bar, made for the new screen: across its width, at its bottom.
    EXPECT_NE(landscapeBarWindow, portraitBar);
    EXPECT_FALSE(IsWindow(portraitBar));
    EXPECT_EQ(landscapeBar.left, 0);
    EXPECT_EQ(landscapeBar.right, 320);
    EXPECT_EQ(landscapeBar.bottom, 240);
    EXPECT_TRUE(scrollStyleGone);
    // AddSender makes the form hear two events; a dialog run this way must send it none.
    EXPECT_TRUE(FormEvents().empty());
    // Cancel leaves the caller's entry as it was.
    EXPECT_EQ(S(entry.name), u"\r\n");

    // Without an entry the dialog ends at once.
    CBlackListEntryDlg empty(FALSE);
    // No step is queued here, since a dialog with no entry set has to close without anyone
    // answering it.
    EXPECT_EQ(empty.DoModal(Res_GetStringModule(), IDD_BLACKLIST_ENTRY, Form()), IDCANCEL);
}

// One entry lacks a name and the other an address. Both are accepted into the list, but Save
// writes only the one with an address.
TEST_F(BlackListEntry, TheFileHoldsCountedTextsAndAnEmptyNameAsALineBreak)
{
    const LPCWSTR path = u"\\My Documents\\UAContents\\Blacklist.txt";
    QVR_BlackList list(path);
    auto *plus = new BLACKLIST_ENTRY;
    plus->address = u"+123";
    auto *blank = new BLACKLIST_ENTRY;
    blank->name = u"never written";
    ASSERT_EQ(list.AddEntry(plus), 1);
    ASSERT_EQ(list.AddEntry(blank), 1);
    ASSERT_EQ(list.Save(), 1);
    EXPECT_EQ(ListBytes(), ble::ListOf({ble::Entry(u"+123", u"\r\n")}));
    // One leading byte, 4 + 8 for the address and 4 + 4 for the line break make 21.
    EXPECT_EQ(ListBytes().size(), 21u);

    QVR_BlackList reread(path);
    ASSERT_EQ(reread.Load(), 1);
    ASSERT_EQ(reread.m_entries.m_nCount, 1);
    // The list's nodes hold untyped pointers, so the data has to be cast back to the entry type
    // that was added.
    auto *read = static_cast<BLACKLIST_ENTRY *>(reread.m_entries.m_pHead->data);
    EXPECT_EQ(S(read->address), u"+123");
    // The line break is turned back into an empty name on loading, so it never reaches a caller as
    // text.
    EXPECT_EQ(S(read->name), u"");

    // A text that cannot be written is reported.
    FileHandle readOnly(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(readOnly);
    // The handle was opened for reading only, so the write fails and WriteString must answer 0.
    EXPECT_EQ(QVR_BlackList::WriteString(readOnly, CString(u"+123")), 0);
}

namespace blacklist_entry_test {

struct ShotScreen {
    int width, height;
};

// The share of the rectangle's screen pixels darker than mid-grey, percent.
int DarkPercent(RECT r)
{
    // Inside the border: only the text draws dark there.
    r = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    int dark = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            COLORREF c = Auto_GetScreenPixel(x, y);
            // The comparison adds 0 or 1 per pixel. Mid-grey is 128 in each of three channels, so
            // a pixel counts when its channels sum to less than 384.
            dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
        }
    int area = (r.right - r.left) * (r.bottom - r.top);
    // The division rounds down, so less than one percent gives 0 and the callers' "greater than 0"
    // needs at least one percent of dark pixels. An empty rectangle gives 0 without dividing.
    return area > 0 ? dark * 100 / area : 0;
}

}  // namespace blacklist_entry_test

class BlackListEntryShots : public BlackListEntry, public testing::WithParamInterface<ble::ShotScreen> {};

TEST_P(BlackListEntryShots, TheDialogFillsTheScreenWithBothTexts)
{
    const ble::ShotScreen s = GetParam();
    // The screen is set before the dialog opens, so the dialog is laid out for this size from the
    // start, and the form is resized to match.
    Auto_SetScreen(s.width, s.height, 96);
    MoveWindow(Form(), 0, 0, s.width, s.height, TRUE);
    const std::string path = testing::TempDir() + "forms_blacklist_entry_" + std::to_string(s.width) + "x" +
                             std::to_string(s.height) + ".png";
    BOOL saved = FALSE;
    int nameInk = 0, addressInk = 0;
    Steps({[&](const AUTO_MODAL &modal) {
        // The texts unselected, as they show once the user edits them.
        SendDlgItemMessageW(modal.hwnd, IDC_BLACKLIST_NAME, EM_SETSEL, 0, 0);
        SendDlgItemMessageW(modal.hwnd, IDC_BLACKLIST_ADDRESS, EM_SETSEL, 0, 0);
        // Lets the pending painting finish; otherwise the screenshot and the pixel counts could
        // still show the selection.
        Auto_RunUntilIdle();
        saved = Auto_SaveScreenshot(path.c_str());
        nameInk = ble::DarkPercent(form_dialogs::WindowRectOf(GetDlgItem(modal.hwnd, IDC_BLACKLIST_NAME)));
        addressInk = ble::DarkPercent(form_dialogs::WindowRectOf(GetDlgItem(modal.hwnd, IDC_BLACKLIST_ADDRESS)));
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_CANCEL));
        return Wait();
    }});
    EXPECT_TRUE(CBlackListEntryDlg::AddSender(Form(), u"\"Ann\"<+15550001>"));
    ASSERT_TRUE(saved);
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    const std::string identified = HostOutput("/usr/bin/identify '" + path + "' 2>&1");
    // The space after the size keeps a longer number from matching. Error output is captured too,
    // so a failure prints what the tool said.
    EXPECT_NE(identified.find("PNG " + size + " "), std::string::npos) << identified;
    EXPECT_GT(nameInk, 0);
    EXPECT_GT(addressInk, 0);
}

INSTANTIATE_TEST_SUITE_P(Screens, BlackListEntryShots,
                         testing::Values(ble::ShotScreen{240, 320}, ble::ShotScreen{320, 240}),
                         [](const testing::TestParamInfo<ble::ShotScreen> &info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
