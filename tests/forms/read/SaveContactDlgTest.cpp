// The save-contact dialog as a person uses it: the address shown and not
// editable, the name typed (or left empty), the contact the store then
// holds for an e-mail link and a phone link, the limits of both fields, a
// store that refuses the contact, the input panel with the scroll bar, the
// turned screen, and both screens as they look.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "../compose/ComposeContacts.h"
#include "LinkDialogFixture.h"
#include "forms/read/SaveContactDlg.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace save_contact_dlg_test {

using form_dialogs::WindowRectOf;
using link_dialogs::Look;

// The contact's fields as the store keeps them.
struct Saved {
    std::u16string fileAs, first, mobile, email;
    bool operator==(const Saved &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Saved &s)
{
    return out << "{" << testing::PrintToString(s.fileAs) << ", " << testing::PrintToString(s.first) << ", "
               << testing::PrintToString(s.mobile) << ", " << testing::PrintToString(s.email) << "}";
}

class SaveContactDlg : public LinkDialogTest {
protected:
    void SetUp() override
    {
        LinkDialogTest::SetUp();
        m_store.Open();
    }
    void TearDown() override
    {
        m_store.Close();
        LinkDialogTest::TearDown();
    }

    // Every contact of the store, in the order it keeps them.
    std::vector<Saved> Contacts()
    {
        std::vector<Saved> all;
        for (int i = 0; i < m_store.m_contacts.Count(); ++i) {
            MMS_VCARD card;
            if (!m_store.m_contacts.Get(i, &card))
                continue;
            all.push_back({m_store.Field(card.oid, &IContact::get_FileAs),
                           m_store.Field(card.oid, &IContact::get_FirstName),
                           m_store.Field(card.oid, &IContact::get_MobileTelephoneNumber),
                           m_store.Field(card.oid, &IContact::get_Email1Address)});
        }
        return all;
    }

    // Runs SQL on the device's contacts database, as another program might.
    void OnContactsDatabase(const char *sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open((device.Root() + "/pim.db").c_str(), &db), SQLITE_OK);
        char *error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    ComposeContacts m_store;
};

// What a person sees and what the store then holds: the name as file-as and
// first name, or the address for both when no name is typed; an e-mail link
// as the first e-mail address, a phone link as the mobile number, with the
// label saying which. Save is the soft key or the title bar's OK.
TEST_F(SaveContactDlg, TheStoreHoldsTheNameAndTheAddressOfItsKind)
{
    const struct {
        const char *what;
        std::u16string address;
        BOOL email;
        std::u16string typed;
        bool byTitleButton;
        Saved saved;
    } cases[] = {
        {"a named number", u"+4791234567", FALSE, u"Kari Nordmann", false,
         {u"Kari Nordmann", u"Kari Nordmann", u"+4791234567", u""}},
        {"an unnamed number", u"+4791234567", FALSE, u"", true, {u"+4791234567", u"+4791234567", u"+4791234567", u""}},
        {"a named address", u"ann@example.com", TRUE, u"Ann Berg", true,
         {u"Ann Berg", u"Ann Berg", u"", u"ann@example.com"}},
        {"an unnamed address", u"ann@example.com", TRUE, u"", false,
         {u"ann@example.com", u"ann@example.com", u"", u"ann@example.com"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        OnContactsDatabase("DELETE FROM props; DELETE FROM items;");
        std::u16string title, label, shown;
        bool readOnly = false, focusOnName = false, foundByTitle = false;
        std::vector<int> keys;
        int titleButton = 0;
        Steps({[&](const AUTO_MODAL &modal) {
            title = modal.caption;
            foundByTitle = FindWindowW(nullptr, u"Save Contact") == modal.hwnd;
            label = Auto_GetText(GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_KIND));
            HWND address = GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_ADDRESS);
            shown = Auto_GetText(address);
            readOnly = (GetWindowLongW(address, GWL_STYLE) & ES_READONLY) != 0;
            focusOnName = GetFocus() == GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_NAME);
            for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(modal.hwnd))
                keys.push_back(key.command);
            titleButton = Auto_GetShellState().titleButton;
            Auto_TypeText(c.typed.c_str());
            Auto_RunUntilIdle();
            if (c.byTitleButton)
                EXPECT_TRUE(Auto_PressTitleButton());
            else
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
            return Wait();
        }});
        CSaveContactDlg::Show(Form(), CString(c.address.c_str()), c.email);
        EXPECT_EQ(Ended(), IDOK);
        EXPECT_EQ(title, u"Save Contact");
        EXPECT_TRUE(foundByTitle);
        EXPECT_EQ(label, S(Res_LoadUiString(c.email ? IDS_SAVE_CONTACT_EMAIL : IDS_SAVE_CONTACT_MOBILE)));
        EXPECT_EQ(shown, c.address);
        EXPECT_TRUE(readOnly);
        EXPECT_TRUE(focusOnName);
        EXPECT_EQ(keys, (std::vector<int>{IDM_BLACKLIST_DONE, IDM_BLACKLIST_CANCEL}));
        EXPECT_EQ(titleButton, IDOK);
        EXPECT_EQ(Contacts(), std::vector<Saved>{c.saved});
    }
    EXPECT_EQ(FormEvents().size(), 2 * std::size(cases)) << "each told the form it opened and went";
}

// The address saved is the link's: neither typing into the shown address
// nor a text put there changes it. Cancel saves nothing.
TEST_F(SaveContactDlg, TheLinksAddressIsSavedWhateverTheAddressFieldHolds)
{
    std::u16string afterTyping;
    Steps({[&](const AUTO_MODAL &modal) {
        HWND address = GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_ADDRESS);
        Auto_Click(address);
        Auto_TypeText(u"999");
        Auto_RunUntilIdle();
        afterTyping = Auto_GetText(address);
        SetWindowTextW(address, u"+1000");
        SetFocus(GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_NAME));
        Auto_TypeText(u"Per");
        Auto_RunUntilIdle();
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
        return Wait();
    }});
    CSaveContactDlg::Show(Form(), CString(u"+4755512345"), FALSE);
    EXPECT_EQ(Ended(), IDOK);
    EXPECT_EQ(afterTyping, u"+4755512345") << "read-only";
    EXPECT_EQ(Contacts(), (std::vector<Saved>{{u"Per", u"Per", u"+4755512345", u""}}));

    Steps({[&](const AUTO_MODAL &modal) {
        Auto_TypeText(u"Nobody");
        Auto_RunUntilIdle();
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_CANCEL));
        return Wait();
    }});
    CSaveContactDlg::Show(Form(), CString(u"+4755500000"), FALSE);
    EXPECT_EQ(Ended(), IDCANCEL);
    EXPECT_EQ(Contacts().size(), 1u);
}

// A name takes 100 characters however many are typed; the address field
// takes 1023.
TEST_F(SaveContactDlg, TheNameTakesAHundredCharactersAndTheAddressAThousandAndTwentyThree)
{
    const std::u16string typed(120, u'n');
    std::u16string name;
    LRESULT addressLimit = 0, nameLimit = 0;
    Steps({[&](const AUTO_MODAL &modal) {
        HWND edit = GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_NAME);
        Auto_TypeText(typed.c_str());
        Auto_RunUntilIdle();
        name = Auto_GetText(edit);
        nameLimit = SendMessageW(edit, EM_GETLIMITTEXT, 0, 0);
        addressLimit = SendDlgItemMessageW(modal.hwnd, IDC_SAVE_CONTACT_ADDRESS, EM_GETLIMITTEXT, 0, 0);
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
        return Wait();
    }});
    CSaveContactDlg::Show(Form(), CString(u"x@example.com"), TRUE);
    EXPECT_EQ(name, std::u16string(100, u'n'));
    EXPECT_EQ(nameLimit, 100);
    EXPECT_EQ(addressLimit, 1023);
    const std::vector<Saved> saved = Contacts();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].fileAs, std::u16string(100, u'n'));
}

// A store that refuses the new contact: the person is told, the dialog stays
// with the name typed and the focus on it, and no contact is there; once the
// store takes it again, Save saves.
TEST_F(SaveContactDlg, AContactTheStoreRefusesIsSaidAndTheDialogStaysWithTheName)
{
    OnContactsDatabase("CREATE TRIGGER refuse BEFORE INSERT ON items BEGIN SELECT RAISE(ABORT, 'full'); END;");
    std::u16string nameAfter;
    bool focusOnName = false;
    size_t storedAfterRefusal = 99;
    KeepBoxes();
    Steps({
        [&](const AUTO_MODAL &modal) {
            Auto_TypeText(u"Ola");
            Auto_RunUntilIdle();
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            HWND name = GetDlgItem(modal.hwnd, IDC_SAVE_CONTACT_NAME);
            nameAfter = Auto_GetText(name);
            focusOnName = GetFocus() == name;
            storedAfterRefusal = Contacts().size();
            OnContactsDatabase("DROP TRIGGER refuse;");
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_BLACKLIST_DONE));
            return Wait();
        },
    });
    CSaveContactDlg::Show(Form(), CString(u"+4712312312"), FALSE);
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{u"The contact could not be saved"});
    EXPECT_EQ(nameAfter, u"Ola");
    EXPECT_TRUE(focusOnName);
    EXPECT_EQ(storedAfterRefusal, 0u);
    EXPECT_EQ(Ended(), IDOK);
    EXPECT_EQ(Contacts(), (std::vector<Saved>{{u"Ola", u"Ola", u"+4712312312", u""}}));
}

// The input panel shortens the dialog; a scroll bar over the whole content
// comes when the address no longer fits, a page of the window's height.
TEST_F(SaveContactDlg, TheInputPanelShortensTheDialogAndAScrollBarComesWhenTheAddressNoLongerFits)
{
    ExpectInputPanelFit(
        IDC_SAVE_CONTACT_ADDRESS, [&] { CSaveContactDlg::Show(Form(), CString(u"+4791234567"), FALSE); },
        [](const Look &look) {
            EXPECT_EQ(look.place.bottom > look.height, look.bar);
            if (look.bar) {
                EXPECT_EQ(look.scroll.nMin, 0);
                EXPECT_EQ(look.scroll.nMax, look.place.bottom) << "the whole content";
                EXPECT_EQ(int(look.scroll.nPage), look.height);
            }
        });
}

// The bar scrolls the four controls together by lines.
TEST_F(SaveContactDlg, TheScrollBarMovesTheFourControlsTogether)
{
    SetScreen(320, 240);
    const int ids[] = {IDC_SAVE_CONTACT_NAME_LABEL, IDC_SAVE_CONTACT_NAME, IDC_SAVE_CONTACT_KIND,
                       IDC_SAVE_CONTACT_ADDRESS};
    std::vector<int> moved;
    Steps({[&](const AUTO_MODAL &modal) {
        std::vector<int> tops;
        for (int id : ids)
            tops.push_back(Ui_GetDlgItemClientRect(modal.hwnd, id).top);
        // The bar's down arrow, at its bottom.
        const RECT window = WindowRectOf(modal.hwnd);
        Auto_ClickAt(POINT{window.right - GetSystemMetrics(SM_CXVSCROLL) / 2,
                           window.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2});
        Auto_RunUntilIdle();
        for (size_t i = 0; i < std::size(ids); ++i)
            moved.push_back(tops[i] - Ui_GetDlgItemClientRect(modal.hwnd, ids[i]).top);
        return Press(IDCANCEL);
    }});
    CSaveContactDlg::Show(Form(), CString(u"+4791234567"), FALSE);
    EXPECT_EQ(moved, std::vector<int>(4, 10));
}

// A turned screen is laid out again when the dialog is next active.
TEST_F(SaveContactDlg, ATurnedScreenIsLaidOutAgainAtTheNextActivation)
{
    ExpectTurnLaidOutAtNextActivation(IDC_SAVE_CONTACT_NAME,
                                      [&] { CSaveContactDlg::Show(Form(), CString(u"ann@example.com"), TRUE); });
}

TEST_F(SaveContactDlg, ScreenshotsOfBothScreens)
{
    ExpectScreenshots(
        "save_contact", [&] { CSaveContactDlg::Show(Form(), CString(u"kari.nordmann@example.com"), TRUE); },
        [] { Auto_TypeText(u"Kari Nordmann"); });
}

}  // namespace save_contact_dlg_test
