// The forms' four jobs for the platform's contact chooser over contacts in
// the device's store, the chooser and the boxes answered as a person would
// through the automation: which rows each job offers, what a choice gives
// or stores, what is refused, and a form that closes meanwhile.
#include <functional>
#include <string>
#include <vector>

#include "ComposeContacts.h"
#include "ComposeModelFixture.h"
#include "core/address/AddressCheck.h"
#include "forms/compose/ContactChooser.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace contact_chooser_test {

// The buttons and the icon of a message box's flags.
constexpr UINT kBoxKindMask = 0xFF;
// Full-width digits, as an East Asian input method types them.
constexpr char16_t kWideNumber[] = u"\uFF15\uFF15\uFF15\uFF10\uFF10\uFF10\uFF12";

// Puts four contacts into a fresh store before each test and lets a scripted responder play the
// person. A test calls Answer first, then runs one job, then reads m_rows, m_boxes and
// m_countWhileOpen. Those hold only what happened since the last Answer, so each job needs its own
// call.
class ContactChooserTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        // A fatal failure inside Open only leaves Open itself. The wrapper ends SetUp as well, so
        // nothing is added to a store that did not open.
        ASSERT_NO_FATAL_FAILURE(m_people.Open());
        // The four differ in which fields are filled and how they are written, and the tests' row
        // labels are built from exactly these texts. Ann's number carries brackets, a blank and a
        // hyphen, Bob's a dot, Cleo has wide digits and no address, and Dana has only a second
        // address.
        m_ann = m_people.Add({.fileAs = u"Ann", .mobile = u"(555) 000-1", .email1 = u"ann@example.com"});
        m_bob = m_people.Add({.fileAs = u"Bob", .business = u"555.1234", .email1 = u"b@cd"});
        m_cleo = m_people.Add({.fileAs = u"Cleo", .mobile = kWideNumber});
        m_dana = m_people.Add({.fileAs = u"Dana", .email2 = u"dana@example.com"});
        // The tests find each contact again by its id, so a zero here would make every later
        // look-up meaningless.
        ASSERT_NE(m_ann, 0);
        ASSERT_NE(m_bob, 0);
        ASSERT_NE(m_cleo, 0);
        ASSERT_NE(m_dana, 0);
    }
    void TearDown() override
    {
        // The responder holds a pointer to this fixture, so it goes before the fixture does. The
        // store is then closed ahead of the base class, the reverse of SetUp.
        Auto_ClearResponders();
        m_people.Close();
        ComposeModelTest::TearDown();
    }

    // Answers the chooser with the row of that label (Cancel for none) and
    // every message box with boxButton. Notes the rows offered, the boxes
    // and the modal count while the chooser is open; with closeForm the
    // form lets go of its window before the row is chosen.
    void Answer(const std::u16string &row, int boxButton = IDOK, bool closeForm = false)
    {
        // Loops call this once per case. Without clearing, the responder of the case before would
        // still be registered with its old row and button.
        Auto_ClearResponders();
        m_boxes.clear();
        m_rows.clear();
        // A value the open chooser is not expected to give, so a chooser that never appeared shows
        // up as a wrong count.
        m_countWhileOpen = -1;
        // The row is captured by value because the responder runs after this method has returned,
        // when a temporary passed by the caller may be gone.
        Auto_AddResponder([this, row, boxButton, closeForm](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_CONTACTS) {
                m_boxes.push_back(modal);
                return AUTO_ANSWER{AUTO_REPLY::Answered, boxButton};
            }
            // Read here because the job is still waiting for the chooser; once the job has
            // returned, the count is back where it was.
            m_countWhileOpen = QVR_Global::GetGlobal()->m_nModalDialogs;
            if (closeForm)
                QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
            // Cancel stands unless a label matches, so an empty row cancels the chooser.
            int press = IDCANCEL;
            for (const AUTO_BUTTON &button : modal.buttons) {
                // The chooser's rows arrive as buttons too; everything other than its own OK and
                // Cancel counts as a row.
                if (button.id != IDOK && button.id != IDCANCEL)
                    m_rows.push_back(button.label);
                if (!row.empty() && button.label == row)
                    press = button.id;
            }
            // A misspelt or missing row would otherwise pass for a cancel, and a case that expects
            // a refusal could succeed for the wrong reason.
            if (!row.empty() && press == IDCANCEL)
                ADD_FAILURE() << "no row " << ::testing::PrintToString(row);
            return AUTO_ANSWER{AUTO_REPLY::Answered, press};
        });
    }

    // The one box shown: its text and flags.
    void ExpectBox(UINT textId, UINT flags)
    {
        // Must be fatal, since the next lines read the first element and the list may be empty.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, Text(textId));
        EXPECT_EQ(m_boxes[0].flags & kBoxKindMask, flags);
    }

    ComposeContacts m_people;
    LONG m_ann = 0;
    LONG m_bob = 0;
    LONG m_cleo = 0;
    LONG m_dana = 0;
    std::vector<std::u16string> m_rows;
    LONG m_countWhileOpen = -1;
};

TEST_F(ContactChooserTest, EachJobOffersItsRowsCountsAsModalAndCancelStoresNothing)
{
    // Rows stay grouped by contact, the address ahead of the number. Dana's row comes from her
    // second address, and Cleo's digits are shown wide, as stored.
    const std::vector<std::u16string> addresses = {
        u"Ann: ann@example.com", u"Ann: (555) 000-1",           u"Bob: b@cd",
        u"Bob: 555.1234",           std::u16string(u"Cleo: ") + kWideNumber, u"Dana: dana@example.com"};
    const std::vector<std::u16string> people = {u"Ann", u"Bob", u"Cleo", u"Dana"};
    struct Case {
        const char *what;
        std::function<int()> run;  // the job's result on cancel
        // The media job tells a cancel (2) apart from success (0) and failure (1); the other three
        // just return FALSE.
        int cancelled;
        const std::vector<std::u16string> *rows;
    };
    // Marker values shared by all cases. If a cancelled job wrote to its outputs, the checks after
    // the loop would find something else.
    CString address = u"old", name = u"old", value = u"old";
    LONG oid = 7;
    // The file really exists, so the result 2 can only come from the cancel; a missing file gives
    // 1.
    const std::u16string picture = PutInputFile(device, "face.jpg", "JFIF");
    const Case cases[] = {
        {"recipient", [&] { return int(Contact_ChooseRecipient(Form(), &address, &name, nullptr, nullptr, TRUE)); }, 0,
         &addresses},
        {"item", [&] { return int(Contact_ChooseItem(Form(), &oid, &value, &name)); }, 0, &people},
        {"picture", [&] { return Contact_AssignMediaToChosen(Form(), picture.c_str(), 0); }, 2, &people},
        {"store", [&] { return int(Contact_SaveNumberToExisting(Form(), u"5550009")); }, 0, &addresses},
    };
    const LONG before = QVR_Global::GetGlobal()->m_nModalDialogs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer(u"");
        EXPECT_EQ(c.run(), c.cancelled);
        EXPECT_EQ(m_rows, *c.rows);
        EXPECT_EQ(m_countWhileOpen, before + 1);
        EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, before);
        EXPECT_TRUE(m_boxes.empty()) << "cancelling says nothing";
    }
    EXPECT_EQ(S(address), u"old");
    EXPECT_EQ(S(name), u"old");
    EXPECT_EQ(S(value), u"old");
    EXPECT_EQ(oid, 7);
    EXPECT_EQ(m_people.Field(m_ann, &IContact::get_MobileTelephoneNumber), u"(555) 000-1");
    EXPECT_EQ(m_people.Field(m_ann, &IContact::get_Email1Address), u"ann@example.com");
    EXPECT_EQ(m_people.m_contacts.GetPhotoByContact(m_ann, u"\\face-out.jpg"), 0) << "no picture stored";
}

TEST_F(ContactChooserTest, ChosenRecipientIsFoldedCheckedAndNamed)
{
    // The address passes the check with these arguments, so its refusal in the table below is not
    // about its form.
    ASSERT_TRUE(Addr_IsValidEmail(u"b@cd", FALSE, -1, -1)) << "refused for its length alone";
    struct Case {
        const char16_t *row;
        // Decides whether "(555) 000-1" is reduced to 5550001 or refused as it stands. The dot in
        // "555.1234" is not removed even with TRUE, so that number is refused.
        BOOL stripNames;
        BOOL result;
        const char16_t *address;  // null: refused with the box
        UINT box;
    };
    const Case cases[] = {
        {u"Ann: (555) 000-1", TRUE, TRUE, u"5550001", 0},
        {u"Ann: (555) 000-1", FALSE, FALSE, nullptr, IDS_INVALID_PHONE_NUMBER},  // the blank
        {u"Ann: ann@example.com", TRUE, TRUE, u"ann@example.com", 0},
        {u"Bob: b@cd", TRUE, FALSE, nullptr, IDS_INVALID_EMAIL_ADDRESS},
        {u"Bob: 555.1234", TRUE, FALSE, nullptr, IDS_INVALID_PHONE_NUMBER},
        {u"Dana: dana@example.com", TRUE, TRUE, u"dana@example.com", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.row)) + (c.stripNames ? " stripped" : ""));
        CString address = u"old", name = u"old";
        // Starts as TRUE so that FALSE afterwards proves the job wrote it, on a refusal as well.
        BOOL multiple = TRUE;
        Answer(c.row);
        EXPECT_EQ(Contact_ChooseRecipient(Form(), &address, &name, &multiple, nullptr, c.stripNames), c.result);
        EXPECT_EQ(multiple, FALSE);
        if (c.address) {
            EXPECT_TRUE(m_boxes.empty());
            EXPECT_EQ(S(address), c.address);
            // The file-as name of the contact the row belongs to.
            EXPECT_EQ(S(name), std::u16string(c.row).substr(0, std::u16string(c.row).find(u':')));
        } else {
            ExpectBox(c.box, MB_OK | MB_ICONEXCLAMATION);
            EXPECT_EQ(S(address), u"old") << "nothing added";
            EXPECT_EQ(S(name), u"old");
        }
    }

    // Full-width digits are folded before the number is checked.
    CString address, name;
    // U+FF15 becomes 5, U+FF10 becomes 0 and U+FF12 becomes 2, which gives 5550002.
    Answer(std::u16string(u"Cleo: ") + kWideNumber);
    EXPECT_TRUE(Contact_ChooseRecipient(Form(), &address, &name, nullptr, nullptr, TRUE));
    EXPECT_EQ(S(address), u"5550002");
    EXPECT_EQ(S(name), u"Cleo");
}

TEST_F(ContactChooserTest, ChosenItemIsTheContactsObjectId)
{
    LONG oid = 0;
    CString value = u"old", name = u"old";
    Answer(u"Bob");
    EXPECT_TRUE(Contact_ChooseItem(Form(), &oid, &value, &name));
    EXPECT_EQ(oid, m_bob);
    // A contact of the store has its id, so no value stands in for it.
    EXPECT_EQ(S(value), u"old");
    EXPECT_EQ(S(name), u"old");
}

TEST_F(ContactChooserTest, PictureAndRingToneGoToTheChosenContact)
{
    // Not a real picture: getting the same 3000 bytes back shows that the content is stored as it
    // is.
    const std::string bytes(3000, 'p');
    const std::u16string picture = PutInputFile(device, "face.jpg", bytes);
    const std::u16string tone = PutInputFile(device, "ring.wav", "RIFF");

    Answer(u"Ann");
    EXPECT_EQ(Contact_AssignMediaToChosen(Form(), picture.c_str(), 0), 0);
    // Writes the stored photo out to a file, which the next line compares with the source. Fatal,
    // because without a photo there is nothing to compare.
    ASSERT_EQ(m_people.m_contacts.GetPhotoByContact(m_ann, u"\\face-out.jpg"), 1);
    EXPECT_TRUE(device.ReadFile("face-out.jpg") == bytes);

    Answer(u"Bob");
    EXPECT_EQ(Contact_AssignMediaToChosen(Form(), tone.c_str(), 1), 0);
    ComRef<IItem> item;
    *item.Out() = m_people.m_contacts.GetItemFromOid(m_bob);
    ASSERT_TRUE(item);
    CString stored;
    ASSERT_EQ(m_people.m_contacts.GetItemProps(item.Get(), PIMPROP_RINGTONE, stored), S_OK);
    // For a ring tone the contact keeps the path of the file, not its bytes.
    EXPECT_EQ(S(stored), tone);

    // A file that is not there is a failure, as is an unknown kind.
    Answer(u"Cleo");
    EXPECT_EQ(Contact_AssignMediaToChosen(Form(), u"\\My Documents\\in\\none.jpg", 0), 1);
    Answer(u"Cleo");
    // The picture exists and was accepted for Ann, so only the kind 2 can make this fail.
    EXPECT_EQ(Contact_AssignMediaToChosen(Form(), picture.c_str(), 2), 1);
    EXPECT_EQ(m_people.m_contacts.GetPhotoByContact(m_cleo, u"\\cleo.jpg"), 0);
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ContactChooserTest, StoringIntoAContactAsksByWhatGoesWhere)
{
    using Getter = ComposeContacts::Getter;
    // Kept in a variable because the table stores only a pointer to its characters, which must
    // stay valid through the loop.
    const std::u16string cleoRow = std::u16string(u"Cleo: ") + kWideNumber;
    struct Case {
        const char16_t *text;
        const char16_t *row;
        int answer;
        UINT box;
        UINT boxType;
        BOOL result;
        LONG *contact;
        Getter field;
        const char16_t *value;  // the field afterwards
    };
    // The cases share one store and run in order. Ann's number is first declined with No, which
    // leaves the row "(555) 000-1" in place for the next case; that one answers Yes and replaces
    // the text, so the two cannot be swapped.
    const Case cases[] = {
        {u"5550009", u"Ann: ann@example.com", IDYES, IDS_CONTACT_STORE_NUMBER_AS_EMAIL, MB_YESNO | MB_ICONQUESTION,
         TRUE, &m_ann, &IContact::get_Email1Address, u"5550009"},
        {u"x@example.com", u"Ann: (555) 000-1", IDNO, IDS_CONTACT_STORE_TEXT_AS_NUMBER, MB_YESNO | MB_ICONQUESTION,
         FALSE, &m_ann, &IContact::get_MobileTelephoneNumber, u"(555) 000-1"},
        {u"x@example.com", u"Ann: (555) 000-1", IDYES, IDS_CONTACT_STORE_TEXT_AS_NUMBER, MB_YESNO | MB_ICONQUESTION,
         TRUE, &m_ann, &IContact::get_MobileTelephoneNumber, u"x@example.com"},
        {u"5550008", cleoRow.c_str(), IDYES, IDS_CONTACT_STORE_ASK,
         MB_YESNO | MB_ICONQUESTION, TRUE, &m_cleo, &IContact::get_MobileTelephoneNumber, u"5550008"},
        {u"y@example.com", u"Bob: b@cd", IDYES, IDS_CONTACT_STORE_ASK, MB_YESNO | MB_ICONQUESTION, TRUE, &m_bob,
         &IContact::get_Email1Address, u"y@example.com"},
        // The second address stays the second.
        {u"z@example.com", u"Dana: dana@example.com", IDYES, IDS_CONTACT_STORE_ASK, MB_YESNO | MB_ICONQUESTION, TRUE,
         &m_dana, &IContact::get_Email2Address, u"z@example.com"},
        // Only the mobile number and the e-mail addresses take a text.
        {u"5550007", u"Bob: 555.1234", IDOK, IDS_CONTACT_STORE_REFUSED, MB_OK, FALSE, &m_bob,
         &IContact::get_BusinessTelephoneNumber, u"555.1234"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::u16string(c.row)));
        Answer(c.row, c.answer);
        EXPECT_EQ(Contact_SaveNumberToExisting(Form(), c.text), c.result);
        ExpectBox(c.box, c.boxType);
        EXPECT_EQ(m_people.Field(*c.contact, c.field), c.value);
    }
    // Dana's first address was empty and must remain so; the new text went into the field the row
    // came from.
    EXPECT_EQ(m_people.Field(m_dana, &IContact::get_Email1Address), u"");
}

TEST_F(ContactChooserTest, FormClosedWhileChoosingFailsEveryJobAndStoresNothing)
{
    const std::u16string tone = PutInputFile(device, "ring.wav", "RIFF");
    CString address = u"old", name = u"old", value = u"old";
    LONG oid = 7;
    struct Case {
        const char *what;
        const char16_t *row;
        std::function<int()> run;
        // The media job reports 1 here, a failure, and not the 2 of a cancelled chooser.
        int failed;
    };
    const Case cases[] = {
        {"recipient", u"Ann: ann@example.com",
         [&] { return int(Contact_ChooseRecipient(Form(), &address, &name, nullptr, nullptr, TRUE)); }, 0},
        {"item", u"Ann", [&] { return int(Contact_ChooseItem(Form(), &oid, &value, &name)); }, 0},
        {"ring tone", u"Ann", [&] { return Contact_AssignMediaToChosen(Form(), tone.c_str(), 1); }, 1},
        {"store", u"Ann: (555) 000-1", [&] { return int(Contact_SaveNumberToExisting(Form(), u"5550009")); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The responder of the previous case cleared this handle, so each case has to put the
        // form's window back.
        QVR_Global::GetGlobal()->m_hFormWnd = Form();
        // Yes would agree to any question, so an unchanged store cannot be explained by a declined
        // box.
        Answer(c.row, IDYES, true);
        EXPECT_EQ(c.run(), c.failed);
        EXPECT_TRUE(m_boxes.empty()) << "nothing asked or told";
    }
    EXPECT_EQ(S(address), u"old");
    EXPECT_EQ(S(name), u"old");
    EXPECT_EQ(S(value), u"old");
    EXPECT_EQ(oid, 7);
    EXPECT_EQ(m_people.Field(m_ann, &IContact::get_MobileTelephoneNumber), u"(555) 000-1");
    ComRef<IItem> item;
    *item.Out() = m_people.m_contacts.GetItemFromOid(m_ann);
    ASSERT_TRUE(item);
    CString stored;
    // The result is not checked; what matters is that no ring tone text comes back.
    m_people.m_contacts.GetItemProps(item.Get(), PIMPROP_RINGTONE, stored);
    EXPECT_EQ(S(stored), u"");
}

}  // namespace contact_chooser_test
