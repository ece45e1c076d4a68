// The contact chooser over the store: which rows a request offers, what a
// choice returns, and the ways it is cancelled, all through its window as a
// user or another window sees it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PimTest.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/loader.h"
#include "platform/pim.h"
#include "support/ClassWindow.h"

namespace {

// The same texts are saved, expected in the rows and compared with the returned values. Bob gets
// no phone number, so a request for phones must leave him out.
constexpr const char16_t *kAnnMobile = u"+49 151 1234";
constexpr const char16_t *kAnnMail = u"ann@example.com";
constexpr const char16_t *kBobMail = u"bob@example.com";

// Fixture that fills the store, builds requests and runs the chooser with a responder. The chooser
// blocks its caller until it closes, so whatever a test does to the open window happens inside the
// responder.
class ContactChooserTest : public PimDevice {
protected:
    // Bob is saved first, so the rows' order is the names', not the oids'.
    void AddAnnAndBob()
    {
        ComRef<IPOutlookApp2> app = LoggedOn();
        // The oids are kept in the fixture, because the tests recognise the chosen contact by
        // them.
        bob = SaveContact(app.Get(), u"Bob", {{&IContact::put_Email1Address, kBobMail}});
        ann = SaveContact(app.Get(), u"Ann",
                          {{&IContact::put_MobileTelephoneNumber, kAnnMobile}, {&IContact::put_Email1Address, kAnnMail}});
    }

    // The count is passed apart from the ids, so that a test can name ids and still ask for none
    // of them.
    CHOOSECONTACT Request(DWORD flags, const std::vector<CEPROPID> &props, UINT count)
    {
        // The request carries only a pointer to the ids, so the fixture keeps the array alive
        // after this method returns.
        m_props = props;
        CHOOSECONTACT info{};
        info.cbSize = sizeof(info);
        info.hwndOwner = owner.Get();
        info.dwFlags = flags;
        info.cRequiredProperties = count;
        info.rgpropidRequiredProperties = m_props.data();
        return info;
    }

    // Runs the chooser with one responder for its window.
    HRESULT Choose(CHOOSECONTACT *info, AUTO_RESPONDER responder)
    {
        // The responder must be in place before the call, which doesn't return while the window is
        // open, and must go afterwards so that it can't answer the next window.
        DWORD id = Auto_AddResponder(std::move(responder));
        HRESULT hr = ChooseContact(info);
        Auto_RemoveResponder(id);
        return hr;
    }

    // The buttons the chooser's description offers; the chooser is cancelled.
    std::vector<AUTO_BUTTON> Buttons(CHOOSECONTACT info)
    {
        // The request comes in by value, so what the run writes into it doesn't reach the caller's
        // copy.
        std::vector<AUTO_BUTTON> buttons;
        EXPECT_EQ(Choose(&info,
                         [&](const AUTO_MODAL &modal) {
                             // Copied here, because the description is only passed in while the
                             // window is open.
                             buttons = modal.buttons;
                             return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
                         }),
                  E_ABORT);
        return buttons;
    }

    // The labels of the rows the request offers, in order.
    std::vector<std::u16string> Rows(CHOOSECONTACT info)
    {
        std::vector<std::u16string> labels;
        // The two keys are told from rows by their ids. What remains keeps the order in which the
        // rows are offered.
        for (const AUTO_BUTTON &b : Buttons(info))
            if (b.id != IDOK && b.id != IDCANCEL)
                labels.push_back(b.label);
        return labels;
    }

    // A real window, so that the tests can check that it is disabled while the chooser is open.
    ClassWindow owner{u"ContactChooserOwner"};
    LONG ann = 0;
    LONG bob = 0;

private:
    std::vector<CEPROPID> m_props;
};

std::u16string Row(const char16_t *name, const char16_t *value)
{
    return std::u16string(name) + u": " + value;
}

}  // namespace

TEST_F(ContactChooserTest, RowsFollowTheRequiredProperties)
{
    AddAnnAndBob();
    const std::u16string annMobile = Row(u"Ann", kAnnMobile), annMail = Row(u"Ann", kAnnMail),
                         bobMail = Row(u"Bob", kBobMail);
    struct Case {
        const char *what;
        DWORD flags;
        std::vector<CEPROPID> props;
        std::vector<std::u16string> rows;
    };
    // A contact without a wanted property gets no row, and a property named twice still gives one.
    // With one row per contact the first id that the contact can fill wins: phones come first, so
    // Ann shows her mobile number, while Bob has none and shows his e-mail.
    const std::vector<Case> cases = {
        {"phones", 0x18, {PIMPROP_ALL_PHONE}, {annMobile}},
        {"e-mail", 0x18, {PIMPROP_ALL_EMAIL}, {annMail, bobMail}},
        {"e-mail and phones", 0x18, {PIMPROP_ALL_EMAIL, PIMPROP_ALL_PHONE}, {annMail, annMobile, bobMail}},
        {"e-mail and SIM phones", 0x18, {PIMPROP_ALL_EMAIL, PIMPROP_ALL_PHONE_AND_SIM}, {annMail, annMobile, bobMail}},
        {"a property named twice", 0x18, {PIMPROP_EMAIL1, PIMPROP_ALL_EMAIL}, {annMail, bobMail}},
        {"a single property", 0x18, {PIMPROP_MOBILE_TEL}, {annMobile}},
        {"one row per contact", CCF_CHOOSECONTACTONLY, {PIMPROP_ALL_PHONE, PIMPROP_ALL_EMAIL}, {annMobile, bobMail}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rows(Request(c.flags, c.props, UINT(c.props.size()))), c.rows);
    }
    // The item chooser's request: ids given, count 0, unknown flag bits.
    EXPECT_EQ(Rows(Request(0x801A, {PIMPROP_ALL_EMAIL, PIMPROP_ALL_PHONE_AND_SIM}, 0)),
              (std::vector<std::u16string>{u"Ann", u"Bob"}));
    CHOOSECONTACT annOnly = Request(CCF_CHOOSEPROPERTYONLY, {PIMPROP_ALL_EMAIL, PIMPROP_ALL_PHONE}, 2);
    // Here the contact id is input: it limits the rows to Ann, and Bob's e-mail doesn't appear.
    annOnly.oidContactID = CEOID(ann);
    EXPECT_EQ(Rows(annOnly), (std::vector<std::u16string>{annMail, annMobile}));
}

TEST_F(ContactChooserTest, ChoiceByLabelReturnsContactPropertyAndValue)
{
    AddAnnAndBob();
    // Emptied so that the single event expected below can only be this run's.
    Auto_ClearModalJournal();
    CHOOSECONTACT info = Request(0x18, {PIMPROP_ALL_EMAIL, PIMPROP_ALL_PHONE}, 2);
    ASSERT_EQ(Choose(&info, Auto_PressButtonLabeled(Row(u"Ann", kAnnMobile).c_str())), S_OK);
    EXPECT_EQ(info.oidContactID, CEOID(ann));
    // The request named a whole group of phones, but the answer names the one property behind the
    // row.
    EXPECT_EQ(info.propidSelected, PIMPROP_MOBILE_TEL);
    ASSERT_NE(info.bstrContactName, nullptr);
    ASSERT_NE(info.bstrPropertyValueSelected, nullptr);
    EXPECT_EQ(std::u16string(info.bstrContactName), u"Ann");
    EXPECT_EQ(std::u16string(info.bstrPropertyValueSelected), kAnnMobile);
    // Returned strings belong to the caller, who frees them with SysFreeString.
    SysFreeString(info.bstrContactName);
    SysFreeString(info.bstrPropertyValueSelected);

    std::vector<AUTO_MODAL_EVENT> events = Auto_ReadModalJournal();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, AUTO_MODAL_CONTACTS);
    EXPECT_EQ(events[0].caption, u"Select a Contact");

    // Without the return flags only the ids come back.
    CHOOSECONTACT bare = Request(0, {PIMPROP_ALL_EMAIL}, 1);
    // A title in the request replaces the default caption "Select a Contact".
    bare.lpstrTitle = u"Pick";
    ASSERT_EQ(Choose(&bare, Auto_PressButtonLabeled(Row(u"Bob", kBobMail).c_str())), S_OK);
    EXPECT_EQ(bare.oidContactID, CEOID(bob));
    EXPECT_EQ(bare.propidSelected, PIMPROP_EMAIL1);
    EXPECT_EQ(bare.bstrContactName, nullptr);
    EXPECT_EQ(bare.bstrPropertyValueSelected, nullptr);
    // The journal still holds the first run, so the newest event is the one to look at.
    EXPECT_EQ(Auto_ReadModalJournal().back().caption, u"Pick");
    Auto_ClearModalJournal();
}

TEST_F(ContactChooserTest, TapOnARowOrSelectChoosesAndCancelAborts)
{
    AddAnnAndBob();
    // Wait gives no answer and leaves the window open, so the result has to come from the tap, key
    // or message itself.
    auto wait = [](HWND) { return AUTO_ANSWER{AUTO_REPLY::Wait, 0}; };
    struct Case {
        const char *what;
        bool down;  // the selection moves to the second row first
        std::function<AUTO_ANSWER(HWND)> act;
        HRESULT result;
        // Points at the fixture's oid of the expected contact, so the address also tells which
        // value to compare. Null means that nothing is chosen.
        LONG *expected;
    };
    const Case cases[] = {
        {"tap on the second row", false,
         [&](HWND chooser) {
             // Rows are ordered by name, so index 1 is Bob.
             EXPECT_TRUE(Auto_ListTapItem(Auto_FindChild(chooser, -1, WC_LISTVIEWW, nullptr), 1));
             return wait(chooser);
         },
         S_OK, &bob},
        {"IDOK from anyone with the first row", false,
         [&](HWND chooser) {
             // Posted, so the chooser handles it after the responder has returned. Nothing moved
             // the selection, so the command takes the first row, Ann.
             PostMessageW(chooser, WM_COMMAND, IDOK, 0);
             return wait(chooser);
         },
         S_OK, &ann},
        {"the Select key", true,
         [&](HWND chooser) {
             // Soft key 0 is Select and acts on the selected row, here the second one.
             EXPECT_TRUE(Auto_PressSoftKey(chooser, 0));
             return wait(chooser);
         },
         S_OK, &bob},
        {"Select pressed as the description's IDOK", true,
         [](HWND) { return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK}; }, S_OK, &bob},
        {"the Cancel key", true,
         [&](HWND chooser) {
             EXPECT_TRUE(Auto_PressSoftKey(chooser, 1));
             return wait(chooser);
         },
         E_ABORT, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Asking for e-mail alone gives exactly two rows, Ann and then Bob.
        CHOOSECONTACT info = Request(CCF_RETURNPROPERTYVALUE, {PIMPROP_ALL_EMAIL}, 1);
        bool acted = false;
        ASSERT_EQ(Choose(&info,
                         [&](const AUTO_MODAL &modal) {
                             // The responder may be asked again after Wait. Acting only once keeps
                             // a second key press or tap from disturbing the first.
                             if (acted)
                                 return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
                             acted = true;
                             if (c.down)
                                 Auto_KeyPress(VK_DOWN);
                             return c.act(modal.hwnd);
                         }),
                  c.result);
        if (!c.expected) {
            // A cancelled chooser returns no string, so there is nothing to free.
            EXPECT_EQ(info.bstrPropertyValueSelected, nullptr);
            continue;
        }
        EXPECT_EQ(info.oidContactID, CEOID(*c.expected));
        EXPECT_EQ(info.propidSelected, PIMPROP_EMAIL1);
        ASSERT_NE(info.bstrPropertyValueSelected, nullptr);
        EXPECT_EQ(std::u16string(info.bstrPropertyValueSelected), c.expected == &ann ? kAnnMail : kBobMail);
        SysFreeString(info.bstrPropertyValueSelected);
    }
}

TEST_F(ContactChooserTest, WindowIsOwnedAndCancelledFromAnywhere)
{
    AddAnnAndBob();
    CHOOSECONTACT info = Request(0, {}, 0);
    HWND found = nullptr, parent = nullptr;
    // Starts as TRUE, so the check below proves that the owner was seen disabled while the chooser
    // was open.
    BOOL ownerEnabled = TRUE;
    EXPECT_EQ(Choose(&info,
                     [&](const AUTO_MODAL &) {
                         // Found by class name and not from the description, in the way another
                         // window would reach it.
                         found = FindWindowW(CHOOSECONTACT_CLASS, nullptr);
                         parent = GetParent(found);
                         ownerEnabled = IsWindowEnabled(owner.Get());
                         // Sent, so the command is handled before this returns. The Wait after it
                         // leaves the outcome to the command alone.
                         SendMessageW(found, WM_COMMAND, IDCANCEL, 0);
                         return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
                     }),
              E_ABORT);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(parent, owner.Get());
    EXPECT_FALSE(ownerEnabled);
    // By the time the call returns, the owner must accept input again and the chooser's window
    // must be gone.
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
    EXPECT_FALSE(IsWindow(found));
}

TEST_F(ContactChooserTest, OwnerGoingCancelsTheChooser)
{
    AddAnnAndBob();
    // A window of its own, so that the fixture's owner survives the test.
    ClassWindow doomed(u"ContactChooserDoomedOwner");
    CHOOSECONTACT info = Request(0, {}, 0);
    info.hwndOwner = doomed.Get();
    EXPECT_EQ(Choose(&info,
                     [&](const AUTO_MODAL &) {
                         // Losing the owner must end the chooser as a cancel; otherwise
                         // ChooseContact would go on waiting for an answer.
                         DestroyWindow(doomed.Get());
                         return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
                     }),
              E_ABORT);
    EXPECT_EQ(FindWindowW(CHOOSECONTACT_CLASS, nullptr), nullptr);
}

TEST_F(ContactChooserTest, NoContactsOffersOnlyCancel)
{
    for (const CHOOSECONTACT &info : {Request(0x18, {PIMPROP_ALL_EMAIL}, 1), Request(0, {}, 0)}) {
        std::vector<AUTO_BUTTON> buttons = Buttons(info);
        // With no row to select the Select key isn't offered either, so Cancel is the only way
        // out.
        ASSERT_EQ(buttons.size(), 1u);
        EXPECT_EQ(buttons[0].id, IDCANCEL);
    }
}

TEST_F(ContactChooserTest, MalformedRequestsAreRefused)
{
    CHOOSECONTACT info = Request(0, {}, 0);
    // One byte short is enough to be refused; the size must match the struct.
    info.cbSize = sizeof(info) - 1;
    EXPECT_EQ(ChooseContact(&info), E_INVALIDARG);
    EXPECT_EQ(ChooseContact(nullptr), E_INVALIDARG);
    // No responder is installed here, so both requests have to be refused before a window opens.
    EXPECT_EQ(FindWindowW(CHOOSECONTACT_CLASS, nullptr), nullptr);
}

TEST_F(ContactChooserTest, ChooserFillsTheBandUnderItsTitleAboveItsKeysAtBothDpis)
{
    AddAnnAndBob();
    for (int dpi : {96, 192}) {
        SCOPED_TRACE(dpi);
        // Sizes grow with the dpi: 240 by 320 with a band of 26 at 96, and 480 by 640 with a band
        // of 52 at 192.
        int width = 240 * dpi / 96, height = 320 * dpi / 96, band = 26 * dpi / 96;
        Auto_SetScreen(width, height, dpi);
        CHOOSECONTACT info = Request(0x18, {PIMPROP_ALL_EMAIL, PIMPROP_ALL_PHONE}, 2);
        RECT window{}, client{}, list{};
        std::vector<AUTO_LIST_ITEM> items;
        AUTO_SHELL_STATE shell;
        std::vector<AUTO_SOFTKEY> keys;
        std::vector<AUTO_BUTTON> buttons;
        EXPECT_EQ(Choose(&info,
                         [&](const AUTO_MODAL &modal) {
                             // Everything is measured inside the responder, since the window and
                             // its list no longer exist once the call returns.
                             window = Auto_GetRect(modal.hwnd);
                             GetClientRect(modal.hwnd, &client);
                             POINT origin{0, 0};
                             ClientToScreen(modal.hwnd, &origin);
                             // GetClientRect counts from the window's own corner. Adding the
                             // origin turns the result into screen coordinates, which the list's
                             // rectangle uses too.
                             client = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
                             HWND view = Auto_FindChild(modal.hwnd, -1, WC_LISTVIEWW, nullptr);
                             list = Auto_GetRect(view);
                             items = Auto_ListGetItems(view);
                             shell = Auto_GetShellState();
                             keys = Auto_GetSoftKeys(modal.hwnd);
                             buttons = modal.buttons;
                             return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
                         }),
                  E_ABORT);
        // The title and the keys each take one band, so at 192 dpi the window runs from 52 down to
        // 588.
        EXPECT_EQ(std::vector<LONG>({window.left, window.top, window.right, window.bottom}),
                  std::vector<LONG>({0, band, width, height - band}));
        // The list fills the whole client area, with no margin on any side.
        EXPECT_EQ(std::vector<LONG>({list.left, list.top, list.right, list.bottom}),
                  std::vector<LONG>({client.left, client.top, client.right, client.bottom}));
        EXPECT_TRUE(shell.navigationBar);
        EXPECT_EQ(shell.title, u"Select a Contact");
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].command, IDOK);
        EXPECT_EQ(keys[0].text, u"Select");
        EXPECT_TRUE(keys[0].enabled);
        EXPECT_EQ(keys[1].command, IDCANCEL);
        EXPECT_EQ(keys[1].text, u"Cancel");
        // The rows, then Cancel and the Select key, each once.
        ASSERT_EQ(buttons.size(), 5u);
        // Three rows take the places 0 to 2: Ann's e-mail, her mobile number and Bob's e-mail.
        EXPECT_EQ(buttons[3].id, IDCANCEL);
        EXPECT_EQ(buttons[4].id, IDOK);
        EXPECT_EQ(buttons[4].label, u"Select");
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0].texts, std::vector<std::u16string>{Row(u"Ann", kAnnMail)});
        // The first row is selected from the start, which is why Select is already enabled.
        EXPECT_TRUE(items[0].state & LVIS_SELECTED);
    }
    // Puts back 240 by 320 at 96 dpi, so the larger screen doesn't carry over into later tests.
    Auto_SetScreen(240, 320, 96);
}

TEST_F(ContactChooserTest, BarMenuComesWithTheStoreModule)
{
    HMODULE module = LoadLibraryW(u"pimstore.dll");
    ASSERT_NE(module, nullptr);
    HMENU menu = LoadMenuW(module, MAKEINTRESOURCEW(100));
    // The module is released before the menu is read, which shows that a loaded menu doesn't
    // depend on it.
    FreeLibrary(module);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    WCHAR text[16];
    // The order matters: the first item is the left key, Select, and the second is Cancel, as in
    // the chooser's soft keys.
    const std::pair<UINT, const char16_t *> keys[] = {{IDOK, u"Select"}, {IDCANCEL, u"Cancel"}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(GetMenuItemID(menu, i), keys[i].first);
        ASSERT_GT(GetMenuStringW(menu, UINT(i), text, 16, MF_BYPOSITION), 0);
        EXPECT_EQ(std::u16string(text), keys[i].second);
    }
    // The menu was never attached to a window, so nobody else destroys it.
    DestroyMenu(menu);
}
