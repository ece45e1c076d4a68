// The message details dialog over messages filed as the transport files
// them: a received message's page with its sender and both dates, a sent
// message's page with and without its delivery-status row, an unsent one,
// the address list opened from the page and the status filled again after
// it, the soft keys' commands handed back to the view, the ways it ends,
// and its page scrolled, turned and fitted to a square screen.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../compose/ComposeContacts.h"
#include "DetailsFixtures.h"
#include "forms/compose/MessageTexts.h"
#include "forms/read/DetailsListDlg.h"
#include "forms/read/MsgDetailsDlg.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace msg_details_test {

using details_fixtures::RECEIVED_MESSAGE;
using details_fixtures::SENT_MESSAGE;
using form_dialogs::Height;
using form_dialogs::Width;

// The face of the address-list button's bitmap.
constexpr COLORREF kStatusButtonFace = RGB(40, 100, 180);

struct CONTROL_SEEN {
    bool exists = false;
    bool visible = false;
    bool enabled = false;
    std::u16string text;
    RECT rect{};
};

struct PAGE_SEEN {
    std::u16string caption;
    std::map<int, CONTROL_SEEN> controls;
    RECT page{};
    RECT strip{};
    // The strip's ground, left of its title.
    COLORREF stripGround = CLR_INVALID;
    bool scrolls = false;
    SCROLLINFO scroll{};

    const CONTROL_SEEN &operator[](int id) const { return controls.at(id); }
};

constexpr int kAllControls[] = {
    IDC_DETAILS_SENDER_LABEL,  IDC_DETAILS_SENDER,   IDC_DETAILS_SENDER_MARK, IDC_DETAILS_TO_LABEL,
    IDC_DETAILS_TO,            IDC_DETAILS_TO_MARK,  IDC_DETAILS_CC_LABEL,    IDC_DETAILS_CC,
    IDC_DETAILS_CC_MARK,       IDC_DETAILS_BCC_LABEL, IDC_DETAILS_BCC,        IDC_DETAILS_BCC_MARK,
    IDC_DETAILS_SUBJECT_LABEL, IDC_DETAILS_SUBJECT,  IDC_DETAILS_SUBJECT_VIEW, IDC_DETAILS_STATUS_LABEL,
    IDC_DETAILS_STATUS,        IDC_DETAILS_ADDRESSES, IDC_DETAILS_CLASS_LABEL, IDC_DETAILS_CLASS,
    IDC_DETAILS_PLAYING_LABEL, IDC_DETAILS_PLAYING,  IDC_DETAILS_SIZE_LABEL,  IDC_DETAILS_SIZE,
    IDC_DETAILS_RECEIVED_LABEL, IDC_DETAILS_RECEIVED, IDC_DETAILS_DATE_LABEL, IDC_DETAILS_DATE,
};

HWND PageOf(HWND dialog)
{
    return GetParent(Auto_FindChild(dialog, IDC_DETAILS_TO, nullptr, nullptr));
}

PAGE_SEEN Look(const AUTO_MODAL &modal)
{
    PAGE_SEEN seen;
    seen.caption = modal.caption;
    for (int id : kAllControls) {
        CONTROL_SEEN &control = seen.controls[id];
        HWND hwnd = Auto_FindChild(modal.hwnd, id, nullptr, nullptr);
        control.exists = hwnd != nullptr;
        if (!hwnd)
            continue;
        const AUTO_WINDOW_STATE state = Auto_GetState(hwnd);
        control.visible = state.visible;
        control.enabled = state.enabled;
        control.text = Auto_GetText(hwnd);
        control.rect = Auto_GetRect(hwnd);
    }
    HWND page = PageOf(modal.hwnd);
    seen.page = Auto_GetRect(page);
    seen.strip = Auto_GetRect(Auto_FindChild(modal.hwnd, -1, u"CPTopMenu", nullptr));
    seen.stripGround = Auto_GetScreenPixel(seen.strip.left + 2, seen.strip.top + 2);
    seen.scrolls = (Auto_GetStyle(page) & WS_VSCROLL) != 0;
    seen.scroll.cbSize = sizeof(seen.scroll);
    seen.scroll.fMask = SIF_ALL;
    GetScrollInfo(page, SB_VERT, &seen.scroll);
    return seen;
}

std::u16string Text(UINT id)
{
    return S(Res_LoadUiString(id));
}

class MsgDetailsDlg : public DetailsTest {
protected:
    std::u16string DateText(int year, int month, int day, int hour, int minute)
    {
        CString date, time;
        m_resources.FormatDate(&date, year, month, day);
        m_resources.FormatTime(&time, hour, minute, 0);
        return S(date) + u" " + S(time);
    }

    // What the page shows for the message; the dialog's result in *result.
    PAGE_SEEN Show(CMMSMessage *message, int *result = nullptr)
    {
        PAGE_SEEN seen;
        DialogSteps({[&](const AUTO_MODAL &modal) {
            seen = Look(modal);
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        }});
        const int ended = MsgDetailsDlg_Show(Form(), message);
        if (result)
            *result = ended;
        Auto_ClearResponders();
        return seen;
    }

    static void ShowStatus(BOOL on) { ASSERT_TRUE(Config_SetDword(SETTING_DWORD_SUPPORT_SENT_STATUS, on, TRUE)); }
};

// A message retrieved from the centre shows the received page: the sender
// with its contact's name, the recipients each ending with ";", the subject
// with its button, the class, the playing time of 1.5 s and 1 s of slides
// as 2 s, the size, and the date it was received (now) and sent (the
// header's, in the device's zone), under the title strip and the window
// title.
TEST_F(MsgDetailsDlg, AReceivedMessageShowsItsSenderAndBothDates)
{
    ComposeContacts contacts;
    contacts.Open();
    ASSERT_NE(contacts.Add({u"Alice", u"+15550001111"}), 0);
    contacts.StartFinder();
    // The Inbox shows when a message came rather than when it was sent.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_INBOX_DISP_TIME_TYPE, 0, TRUE));
    RECEIVED_MESSAGE received;
    received.cc = u"carol@mail.example";
    std::unique_ptr<CMMSMessage> message = FileReceived(received);
    ASSERT_TRUE(message);
    int result = 0;
    std::string shot;
    PAGE_SEEN seen;
    DialogSteps({[&](const AUTO_MODAL &modal) {
        seen = Look(modal);
        shot = viewers::SaveScreen("details_received");
        EXPECT_TRUE(Auto_PressTitleButton());
        return Wait();
    }});
    result = MsgDetailsDlg_Show(Form(), message.get());
    contacts.Close();

    EXPECT_EQ(result, 1);
    EXPECT_EQ(seen.caption, u"Message Details");
    EXPECT_TRUE(seen[IDC_DETAILS_SENDER].exists) << "the received page";
    EXPECT_FALSE(seen[IDC_DETAILS_BCC].exists);
    EXPECT_FALSE(seen[IDC_DETAILS_STATUS].exists);
    EXPECT_EQ(seen[IDC_DETAILS_SENDER].text, u"\"Alice\"<+15550001111>");
    EXPECT_TRUE(seen[IDC_DETAILS_SENDER_MARK].visible);
    EXPECT_EQ(seen[IDC_DETAILS_TO].text, u"+15550002222;");
    EXPECT_EQ(seen[IDC_DETAILS_CC].text, u"carol@mail.example;");
    EXPECT_TRUE(seen[IDC_DETAILS_TO_MARK].visible);
    EXPECT_TRUE(seen[IDC_DETAILS_CC_MARK].visible);
    EXPECT_EQ(seen[IDC_DETAILS_SUBJECT].text, u"Holiday pictures");
    EXPECT_TRUE(seen[IDC_DETAILS_SUBJECT_VIEW].visible);
    EXPECT_EQ(seen[IDC_DETAILS_CLASS].text, Text(IDS_SENDOPT_CLASS_PERSONAL));
    EXPECT_EQ(seen[IDC_DETAILS_PLAYING].text, u"2 s");
    CString size;
    Ui_FormatSizeText(message->GetProps()->GetSize(), &size);
    EXPECT_EQ(seen[IDC_DETAILS_SIZE].text, S(size));
    EXPECT_EQ(seen[IDC_DETAILS_RECEIVED].text, DateText(2026, 3, 2, 12, 0));
    EXPECT_EQ(seen[IDC_DETAILS_DATE].text, DateText(2026, 3, 1, 11, 30));
    EXPECT_EQ(seen[IDC_DETAILS_DATE_LABEL].text, u"Sent:");
    EXPECT_EQ(seen.page.top, seen.strip.bottom) << "the page under the strip";
    EXPECT_EQ(Width(seen.page), 240);
    EXPECT_FALSE(seen.scrolls) << "everything fits in portrait";
    EXPECT_EQ(shot, "PNG 240x320");
    EXPECT_EQ(FormEvents().size(), 2u) << "attached and detached";
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

// The markers: the sender that is the device's own alpha tag shows as the
// tag's text without its marker; no sender shows the text for it with the
// marker gone for good; recipients who are all the device (the tag without
// a text of its own, as their stored names then keep it) leave theirs
// hidden but live; each class has its text, an unknown one none.
TEST_F(MsgDetailsDlg, MarkersAndClassesFollowTheHeader)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, u"+15559999", TRUE));
    const struct {
        const char16_t *tagText;
        const char16_t *from;
        const char16_t *to;
        BYTE mmsClass;
        const char16_t *sender;
        bool senderMark, senderMarkLive, toMark;
        UINT classText;
    } cases[] = {
        {u"My phone", u"+15559999", u"+15550002222", 129, u"My phone", false, true, true,
         IDS_SENDOPT_CLASS_ADVERTISEMENT},
        {u"", nullptr, u"+15559999", 130, u"Unknown sender", false, false, false, IDS_SENDOPT_CLASS_INFORMATIONAL},
        {u"", u"+15550001111", u"+15559999;+15550002222", 131, u"+15550001111", true, true, true,
         IDS_SENDOPT_CLASS_AUTO},
        {u"", u"+15550001111", u"+15550002222", 132, u"+15550001111", true, true, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.mmsClass));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, c.tagText, TRUE));
        RECEIVED_MESSAGE received;
        received.from = c.from;
        received.to = c.to;
        received.mmsClass = c.mmsClass;
        std::unique_ptr<CMMSMessage> message = FileReceived(received);
        ASSERT_TRUE(message);
        const PAGE_SEEN seen = Show(message.get());
        EXPECT_EQ(seen[IDC_DETAILS_SENDER].text, c.sender);
        EXPECT_EQ(seen[IDC_DETAILS_SENDER_MARK].visible, c.senderMark);
        EXPECT_EQ(seen[IDC_DETAILS_SENDER_MARK].enabled, c.senderMarkLive);
        EXPECT_EQ(seen[IDC_DETAILS_TO_MARK].visible, c.toMark);
        EXPECT_TRUE(seen[IDC_DETAILS_TO_MARK].enabled);
        EXPECT_FALSE(seen[IDC_DETAILS_CC_MARK].visible) << "no Cc";
        EXPECT_FALSE(seen[IDC_DETAILS_CC_MARK].enabled);
        EXPECT_EQ(seen[IDC_DETAILS_CLASS].text, c.classText ? Text(c.classText) : u"");
    }
}

// A sent message without the status setting: the status row is gone and
// the rows under it sit 18 units higher than with the setting, whose date
// label becomes the sent label. Either way the sent page shows To, Cc and
// Bcc, and the date the send stamped. At 192 DPI the units are 2 pixels and
// the list's button takes the large screen's bitmap.
TEST_F(MsgDetailsDlg, WithoutTheStatusSettingTheRowsBelowItMoveUp)
{
    SENT_MESSAGE sent;
    sent.to = u"+15550002222";
    sent.bcc = u"dave@mail.example";
    sent.reports = {{u"+15550002222", '1'}, {u"dave@mail.example", '1'}};
    std::unique_ptr<CMMSMessage> message = FileSent(sent);
    ASSERT_TRUE(message);
    const struct {
        int width, height, dpi;
        int rise, button;
    } screens[] = {{240, 320, 96, 18, 14}, {480, 640, 192, 36, 28}};
    for (const auto &screen : screens) {
        SCOPED_TRACE(screen.dpi);
        Auto_SetScreen(screen.width, screen.height, screen.dpi);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
        // The resource library of the new screen's size.
        m_resources.Unload();
        m_resources.Attach(nullptr, u"Holmet.dll");
        ShowStatus(FALSE);
        const PAGE_SEEN without = Show(message.get());
        ShowStatus(TRUE);
        const PAGE_SEEN with = Show(message.get());

        for (const PAGE_SEEN *seen : {&without, &with}) {
            EXPECT_FALSE((*seen)[IDC_DETAILS_SENDER].exists) << "the sent page";
            EXPECT_EQ((*seen)[IDC_DETAILS_TO].text, u"+15550002222;");
            EXPECT_EQ((*seen)[IDC_DETAILS_CC].text, u"");
            EXPECT_EQ((*seen)[IDC_DETAILS_BCC].text, u"dave@mail.example;");
            EXPECT_EQ((*seen)[IDC_DETAILS_DATE].text, DateText(2026, 3, 1, 11, 30));
            EXPECT_EQ((*seen)[IDC_DETAILS_PLAYING].text, u"3 s");
        }
        for (int id : {IDC_DETAILS_STATUS_LABEL, IDC_DETAILS_STATUS, IDC_DETAILS_ADDRESSES})
            EXPECT_FALSE(without[id].visible) << id;
        EXPECT_TRUE(with[IDC_DETAILS_STATUS].visible);
        EXPECT_EQ(with[IDC_DETAILS_STATUS].text, u"Delivered");
        EXPECT_TRUE(with[IDC_DETAILS_ADDRESSES].visible) << "two recipients";
        EXPECT_EQ(Width(with[IDC_DETAILS_ADDRESSES].rect), screen.button);
        for (int id : {IDC_DETAILS_CLASS_LABEL, IDC_DETAILS_CLASS, IDC_DETAILS_PLAYING, IDC_DETAILS_SIZE_LABEL,
                       IDC_DETAILS_DATE_LABEL, IDC_DETAILS_DATE})
            EXPECT_EQ(without[id].rect.top, with[id].rect.top - screen.rise) << id;
        for (int id : {IDC_DETAILS_TO, IDC_DETAILS_BCC, IDC_DETAILS_SUBJECT})
            EXPECT_EQ(without[id].rect.top, with[id].rect.top) << id;
        EXPECT_EQ(without[IDC_DETAILS_DATE_LABEL].text, u"Date:");
        EXPECT_EQ(with[IDC_DETAILS_DATE_LABEL].text, u"Sent:");
    }
}

// The delivery status of a sent message: recipients whose reports differ,
// with the list's button; one forwarded; one without a report; two the same,
// with the button. The button shows the status bitmap.
TEST_F(MsgDetailsDlg, TheDeliveryStatusFollowsTheReports)
{
    ShowStatus(TRUE);
    const struct {
        const char16_t *to;
        const char16_t *cc;
        std::vector<details_fixtures::RECIPIENT_REPORT> reports;
        const char16_t *status;
        bool button;
    } cases[] = {
        {u"+15550002222;+15550003333", u"", {{u"+15550002222", '7'}, {u"+15550003333", '1'}}, u"Differs by recipient",
         true},
        {u"+15550002222", u"", {{u"+15550002222", '6'}}, u"Forwarded", false},
        {u"+15550002222", u"", {}, u"Unknown", false},
        {u"+15550002222", u"+15550003333", {{u"+15550002222", '1'}, {u"+15550003333", '1'}}, u"Delivered", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.status, c.status + std::char_traits<char16_t>::length(c.status)));
        SENT_MESSAGE sent;
        sent.to = c.to;
        sent.cc = c.cc;
        sent.reports = c.reports;
        std::unique_ptr<CMMSMessage> message = FileSent(sent);
        ASSERT_TRUE(message);
        COLORREF face = CLR_INVALID;
        PAGE_SEEN seen;
        DialogSteps({[&](const AUTO_MODAL &modal) {
            seen = Look(modal);
            const RECT button = seen[IDC_DETAILS_ADDRESSES].rect;
            face = Auto_GetScreenPixel(button.left + 7, button.top + 1);
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        }});
        EXPECT_EQ(MsgDetailsDlg_Show(Form(), message.get()), 1);
        EXPECT_EQ(seen[IDC_DETAILS_STATUS].text, c.status);
        EXPECT_EQ(seen[IDC_DETAILS_ADDRESSES].visible, c.button);
        if (c.button) {
            EXPECT_EQ(face, kStatusButtonFace) << "the bitmap on the button";
            EXPECT_EQ(Width(seen[IDC_DETAILS_ADDRESSES].rect), 14);
        }
    }
}

// A message never sent (no date) in the Outbox: the sent page without the
// status row, whatever the setting, and no date.
TEST_F(MsgDetailsDlg, AnUnsentMessageHasNoStatusRowAndNoDate)
{
    ShowStatus(TRUE);
    SENT_MESSAGE unsent;
    unsent.to = u"+15550002222;+15550003333";
    unsent.date = 0;
    std::unique_ptr<CMMSMessage> message = FileSent(unsent);
    ASSERT_TRUE(message);
    const PAGE_SEEN seen = Show(message.get());
    EXPECT_TRUE(seen[IDC_DETAILS_BCC].exists) << "the sent page";
    EXPECT_FALSE(seen[IDC_DETAILS_SENDER].exists);
    for (int id : {IDC_DETAILS_STATUS_LABEL, IDC_DETAILS_STATUS, IDC_DETAILS_ADDRESSES})
        EXPECT_FALSE(seen[id].visible) << id;
    EXPECT_EQ(seen[IDC_DETAILS_DATE_LABEL].text, u"Date:");
    EXPECT_EQ(seen[IDC_DETAILS_DATE].text, u"");
    EXPECT_EQ(seen[IDC_DETAILS_TO].text, u"+15550002222;+15550003333;");
}

// The list's button opens the address list over the dialog; a read report
// that comes while it is open shows in the page's status once it closes.
TEST_F(MsgDetailsDlg, TheAddressListOpensAndTheStatusIsFilledAgainAfterIt)
{
    ShowStatus(TRUE);
    SENT_MESSAGE sent;
    sent.to = u"+15550002222;+15550003333";
    sent.reports = {{u"+15550002222", '1'}, {u"+15550003333", '1'}};
    std::unique_ptr<CMMSMessage> message = FileSent(sent);
    ASSERT_TRUE(message);
    std::u16string before, after, listCaption;
    std::vector<AUTO_LIST_ITEM> rows;
    HWND details = nullptr;
    DialogSteps({
        [&](const AUTO_MODAL &modal) {
            details = modal.hwnd;
            before = Auto_GetText(Auto_FindChild(modal.hwnd, IDC_DETAILS_STATUS, nullptr, nullptr));
            EXPECT_TRUE(Auto_Click(Auto_FindChild(modal.hwnd, IDC_DETAILS_ADDRESSES, nullptr, nullptr)));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_NE(modal.hwnd, details) << "the list over the dialog";
            listCaption = modal.caption;
            rows = Auto_ListGetItems(Auto_FindChild(modal.hwnd, IDC_ADDRESS_LIST, nullptr, nullptr));
            // The report reaches the store while the list is open.
            Report(message->GetProps(), {u"+15550003333", '7'});
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.hwnd, details);
            after = Auto_GetText(Auto_FindChild(modal.hwnd, IDC_DETAILS_STATUS, nullptr, nullptr));
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        },
    });
    EXPECT_EQ(MsgDetailsDlg_Show(Form(), message.get()), 1);
    EXPECT_EQ(before, u"Delivered");
    EXPECT_EQ(listCaption, u"Recipients");
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(after, u"Differs by recipient");
    EXPECT_EQ(FormEvents().size(), 4u) << "both dialogs attached and detached";
}

// The form closing while the address list is open over the dialog: the
// form is gone, then each open dialog is asked to close, the list first.
// Both go, the page touches nothing after the list, and the dialog gives 0.
TEST_F(MsgDetailsDlg, ClosingTheFormWithTheAddressListOpenEndsBoth)
{
    ShowStatus(TRUE);
    SENT_MESSAGE sent;
    sent.to = u"+15550002222;+15550003333";
    std::unique_ptr<CMMSMessage> message = FileSent(sent);
    ASSERT_TRUE(message);
    HWND details = nullptr, list = nullptr;
    DialogSteps({
        [&](const AUTO_MODAL &modal) {
            details = modal.hwnd;
            EXPECT_TRUE(Auto_Click(Auto_FindChild(modal.hwnd, IDC_DETAILS_ADDRESSES, nullptr, nullptr)));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            list = modal.hwnd;
            QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
            SendMessageW(list, WM_MMS_CLOSE, 0, 0);
            SendMessageW(details, WM_MMS_CLOSE, 0, 0);
            return Wait();
        },
    });
    EXPECT_EQ(MsgDetailsDlg_Show(Form(), message.get()), 0);
    EXPECT_FALSE(IsWindow(list));
    EXPECT_FALSE(IsWindow(details));
    EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
}

// The subject's button shows the subject whole in the text viewer, and the
// left soft key the message's text with its links, each over the dialog,
// which stays. Without a subject the button is gone.
TEST_F(MsgDetailsDlg, TheSubjectAndTheMessageTextOpenInTheirViewers)
{
    RECEIVED_MESSAGE received;
    received.subject = u"Holiday pictures from the lake, all of them";
    std::unique_ptr<CMMSMessage> message = FileReceived(received);
    ASSERT_TRUE(message);
    struct Seen {
        std::u16string caption;
        std::u16string text;
    };
    std::vector<Seen> seen;
    HWND details = nullptr;
    // A viewer over the dialog, noted and closed.
    auto lookAndClose = [&](const AUTO_MODAL &modal) {
        EXPECT_NE(modal.hwnd, details);
        HWND view = Auto_FindChild(modal.hwnd, -1, HYPERTEXT_CLASS, nullptr);
        seen.push_back({modal.caption, view ? Auto_GetText(view) : u"<no view>"});
        return Press(IDOK);
    };
    DialogSteps({
        [&](const AUTO_MODAL &modal) {
            details = modal.hwnd;
            EXPECT_TRUE(Auto_Click(Auto_FindChild(modal.hwnd, IDC_DETAILS_SUBJECT_VIEW, nullptr, nullptr)));
            return Wait();
        },
        lookAndClose,
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.hwnd, details);
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_DETAILS_MESSAGE_TEXT));
            return Wait();
        },
        lookAndClose,
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.hwnd, details);
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        },
    });
    EXPECT_EQ(MsgDetailsDlg_Show(Form(), message.get()), 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, Text(IDS_TEXTVIEW_TITLE));
    EXPECT_EQ(seen[0].text, u"Holiday pictures from the lake, all of them");
    EXPECT_EQ(seen[1].caption, Text(IDS_MSGTEXT_TITLE));
    CString expected;
    ASSERT_TRUE(Msg_BuildDetailsText(message.get(), &expected));
    EXPECT_EQ(seen[1].text, S(expected));
    EXPECT_NE(seen[1].text.find(u"+15550001111"), std::u16string::npos);
    EXPECT_EQ(FormEvents().size(), 6u) << "three dialogs attached and detached";

    received.subject = nullptr;
    std::unique_ptr<CMMSMessage> untitled = FileReceived(received);
    ASSERT_TRUE(untitled);
    const PAGE_SEEN page = Show(untitled.get());
    EXPECT_EQ(page[IDC_DETAILS_SUBJECT].text, u"");
    EXPECT_FALSE(page[IDC_DETAILS_SUBJECT_VIEW].visible);
    EXPECT_FALSE(page[IDC_DETAILS_SUBJECT_VIEW].enabled);
}

// The read view's commands on the soft keys reach the window the dialog
// was opened over, unchanged, and leave the dialog open; without that
// window they are dropped.
TEST_F(MsgDetailsDlg, TheViewsCommandsGoBackToTheView)
{
    std::unique_ptr<CMMSMessage> message = FileReceived({});
    ASSERT_TRUE(message);
    const std::vector<int> commands = {IDM_DETAILS_REPLY_MMS,      IDM_DETAILS_REPLY_SMS,  IDM_DETAILS_PLAY,
                                       IDM_DETAILS_PREVIOUS_SLIDE, IDM_DETAILS_NEXT_SLIDE, IDM_DETAILS_OBJECTS,
                                       IDM_DETAILS_SHOW};
    std::vector<AUTO_SOFTKEY> keys;
    int chosen = 0;
    std::vector<Step> steps;
    steps.push_back([&](const AUTO_MODAL &modal) {
        keys = Auto_GetSoftKeys(modal.hwnd);
        return Wait();
    });
    for (int command : commands)
        steps.push_back([&, command](const AUTO_MODAL &modal) {
            chosen += Auto_ChooseSoftKeyCommand(modal.hwnd, command) ? 1 : 0;
            return Wait();
        });
    steps.push_back([&](const AUTO_MODAL &) {
        EXPECT_TRUE(Auto_PressTitleButton());
        return Wait();
    });
    DialogSteps(steps);
    EXPECT_EQ(MsgDetailsDlg_Show(Form(), message.get()), 1);
    Auto_RunUntilIdle();
    EXPECT_EQ(chosen, int(commands.size()));
    EXPECT_EQ(m_form->m_commands, commands);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].command, IDM_DETAILS_MESSAGE_TEXT);
    EXPECT_EQ(keys[0].text, u"Message Text");
    EXPECT_TRUE(keys[1].popup);

    m_form->m_commands.clear();
    DialogSteps({[&](const AUTO_MODAL &modal) {
               EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_DETAILS_PLAY));
               return Wait();
           },
           [&](const AUTO_MODAL &) {
               EXPECT_TRUE(Auto_PressTitleButton());
               return Wait();
           }});
    EXPECT_EQ(MsgDetailsDlg_Show(nullptr, message.get()), 1);
    Auto_RunUntilIdle();
    EXPECT_TRUE(m_form->m_commands.empty());
}

// Done, Cancel, the Done command and OK from the page all end the dialog
// with 1; a null message shows nothing.
TEST_F(MsgDetailsDlg, EveryWayOutEndsWithOne)
{
    std::unique_ptr<CMMSMessage> message = FileReceived({});
    ASSERT_TRUE(message);
    const std::vector<std::function<AUTO_ANSWER(const AUTO_MODAL &)>> ways = {
        [](const AUTO_MODAL &) {
            EXPECT_TRUE(Auto_PressTitleButton());
            return Wait();
        },
        [](const AUTO_MODAL &) { return Press(IDCANCEL); },
        [](const AUTO_MODAL &modal) {
            PostMessageW(modal.hwnd, WM_COMMAND, IDM_DETAILS_DONE, 0);
            return Wait();
        },
        [](const AUTO_MODAL &modal) {
            // Enter in a field reaches the page as its OK.
            SetFocus(Auto_FindChild(modal.hwnd, IDC_DETAILS_SUBJECT, nullptr, nullptr));
            PostMessageW(PageOf(modal.hwnd), WM_COMMAND, IDOK, 0);
            return Wait();
        },
    };
    for (size_t i = 0; i < ways.size(); ++i) {
        SCOPED_TRACE(i);
        DialogSteps({ways[i]});
        EXPECT_EQ(MsgDetailsDlg_Show(Form(), message.get()), 1);
        Auto_ClearResponders();
        EXPECT_EQ(QVR_Global::GetGlobal()->m_nModalDialogs, 0);
    }
    EXPECT_EQ(FormEvents().size(), 2 * ways.size());
    Auto_ClearModalJournal();
    EXPECT_EQ(MsgDetailsDlg_Show(Form(), nullptr), 0);
    EXPECT_TRUE(Auto_ReadModalJournal().empty());
}

// In landscape the page scrolls: each field a person tabs to comes into
// view, the last scrolls to the end and the first back to the top. Turning
// makes the strip again across the new width, keeps every value and sets
// the scroll bar by the orientation; a screenshot of each orientation.
TEST_F(MsgDetailsDlg, TheFieldsScrollIntoViewAndTurningLaysThePageOutAgain)
{
    ShowStatus(TRUE);
    SENT_MESSAGE sent;
    sent.to = u"+15550002222;+15550003333";
    sent.cc = u"erin@mail.example";
    sent.reports = {{u"+15550002222", '7'}, {u"+15550003333", '1'}};
    std::unique_ptr<CMMSMessage> message = FileSent(sent);
    ASSERT_TRUE(message);
    PAGE_SEEN portrait, landscape, back;
    std::vector<int> focused;
    std::vector<bool> inView;
    std::vector<int> positions;
    std::string portraitShot, landscapeShot;
    const int fields[] = {IDC_DETAILS_TO,    IDC_DETAILS_CC,      IDC_DETAILS_BCC,  IDC_DETAILS_SUBJECT,
                          IDC_DETAILS_STATUS, IDC_DETAILS_CLASS, IDC_DETAILS_PLAYING, IDC_DETAILS_SIZE,
                          IDC_DETAILS_DATE};
    auto note = [&](HWND dialog) {
        HWND focus = GetFocus();
        HWND page = PageOf(dialog);
        focused.push_back(GetDlgCtrlID(focus));
        const RECT r = Auto_GetRect(focus), p = Auto_GetRect(page);
        inView.push_back(r.top >= p.top && r.bottom <= p.bottom);
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        GetScrollInfo(page, SB_VERT, &info);
        positions.push_back(info.nPos);
    };
    std::vector<Step> steps;
    steps.push_back([&](const AUTO_MODAL &modal) {
        portrait = Look(modal);
        portraitShot = viewers::SaveScreen("details_sent");
        Auto_Rotate();
        return Wait();
    });
    steps.push_back([&](const AUTO_MODAL &modal) {
        landscape = Look(modal);
        SetFocus(Auto_FindChild(modal.hwnd, IDC_DETAILS_TO, nullptr, nullptr));
        return Wait();
    });
    for (size_t i = 1; i < std::size(fields); ++i)
        steps.push_back([&](const AUTO_MODAL &modal) {
            note(modal.hwnd);
            Auto_KeyPress(VK_TAB);
            return Wait();
        });
    steps.push_back([&](const AUTO_MODAL &modal) {
        note(modal.hwnd);
        landscapeShot = viewers::SaveScreen("details_sent");
        SetFocus(Auto_FindChild(modal.hwnd, IDC_DETAILS_TO, nullptr, nullptr));
        return Wait();
    });
    steps.push_back([&](const AUTO_MODAL &modal) {
        note(modal.hwnd);
        Auto_Rotate();
        return Wait();
    });
    steps.push_back([&](const AUTO_MODAL &modal) {
        back = Look(modal);
        EXPECT_TRUE(Auto_PressTitleButton());
        return Wait();
    });
    DialogSteps(steps);
    EXPECT_EQ(MsgDetailsDlg_Show(Form(), message.get()), 1);

    EXPECT_EQ(portraitShot, "PNG 240x320");
    EXPECT_EQ(landscapeShot, "PNG 320x240");
    EXPECT_FALSE(portrait.scrolls);
    EXPECT_TRUE(landscape.scrolls);
    // 240 less the scroll band, the bars and the strip, against the page's
    // 178 pixels of content.
    EXPECT_EQ(landscape.scroll.nMin, 0);
    EXPECT_EQ(landscape.scroll.nMax, 178 - (240 - 24 - 52 - 20));
    EXPECT_EQ(landscape.scroll.nPos, 0);
    EXPECT_EQ(Width(landscape.strip), 320);
    EXPECT_EQ(landscape.stripGround, GetSysColor(COLOR_BTNFACE)) << "the new strip is painted";
    EXPECT_EQ(back.stripGround, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Width(landscape.page), 320);
    EXPECT_EQ(landscape.page.top, landscape.strip.bottom);
    for (int id : kAllControls)
        EXPECT_EQ(landscape[id].text, portrait[id].text) << id;
    std::vector<int> order(std::begin(fields), std::end(fields));
    order.push_back(IDC_DETAILS_TO);
    EXPECT_EQ(focused, order);
    EXPECT_EQ(inView, std::vector<bool>(order.size(), true));
    EXPECT_EQ(positions.front(), 0) << "the first rows need no scrolling";
    EXPECT_EQ(positions[positions.size() - 2], landscape.scroll.nMax) << "the last field at the end";
    EXPECT_EQ(positions.back(), 0) << "the first field at the top";
    EXPECT_FALSE(back.scrolls);
    for (int id : {IDC_DETAILS_TO, IDC_DETAILS_STATUS, IDC_DETAILS_DATE})
        EXPECT_EQ(back[id].rect.top, portrait[id].rect.top) << id;
    EXPECT_EQ(back[IDC_DETAILS_STATUS].text, u"Differs by recipient");
}

// On a square screen the values end 6 pixels short and the markers sit 8
// pixels further left than the page's template puts them.
TEST_F(MsgDetailsDlg, ASquareScreenMovesTheMarkersClearOfTheScrollBar)
{
    std::unique_ptr<CMMSMessage> message = FileReceived({});
    ASSERT_TRUE(message);
    const PAGE_SEEN tall = Show(message.get());
    Auto_SetScreen(240, 240, 96);
    g_nDpiX = g_nDpiY = 0;
    Ui_InitScreenDpi();
    const PAGE_SEEN square = Show(message.get());
    for (int id : {IDC_DETAILS_SENDER, IDC_DETAILS_TO, IDC_DETAILS_CC, IDC_DETAILS_SUBJECT}) {
        EXPECT_EQ(square[id].rect.right, tall[id].rect.right - 6) << id;
        EXPECT_EQ(square[id].rect.left, tall[id].rect.left) << id;
    }
    for (int id : {IDC_DETAILS_SENDER_MARK, IDC_DETAILS_TO_MARK, IDC_DETAILS_CC_MARK, IDC_DETAILS_SUBJECT_VIEW}) {
        EXPECT_EQ(square[id].rect.left, tall[id].rect.left - 8) << id;
        EXPECT_EQ(Width(square[id].rect), Width(tall[id].rect)) << id;
    }
    EXPECT_EQ(square[IDC_DETAILS_CLASS].rect.right, tall[IDC_DETAILS_CLASS].rect.right) << "no other field moves";
}

}  // namespace msg_details_test
