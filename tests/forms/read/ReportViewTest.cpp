// The report view over reports filed in the store: the title, status and
// sentence by kind and status, the subject and recipients as the sentence
// names them, when Done and Delete have the transport delete the report and
// what the view says when there is no transport to ask, the policy watch,
// and the layout at both orientations and turned.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../compose/ComposeContacts.h"
#include "NotificationFixture.h"
#include "core/framework/UiUtils.h"
#include "forms/read/ReportView.h"
#include "platform/shell.h"
#include "support/ClassWindow.h"
#include "support/ScreenPixels.h"
#include "transport/service/RecordingWindow.h"

namespace report_view_test {

using notification::kSent;

// The header a report is filed with.
struct Filed {
    int kind = MMS_KIND_DELIVERY_REPORT;
    int status = 129;
    const char16_t *subject = u"Holiday pictures";
    const char16_t *to = u"+15551234567";
};

// What the view shows, as a person reads it.
struct Shown {
    std::u16string title, status, text;
    bool bar = false;
    std::vector<std::pair<int, bool>> keys;  // command, enabled
    int lines = 0;
};

bool IsView(const AUTO_MODAL &modal)
{
    return modal.kind == AUTO_MODAL_DIALOG && Auto_FindChild(modal.hwnd, IDC_REPORT_TEXT, nullptr, nullptr);
}

Shown Read(HWND view)
{
    const auto text = [view](int id) { return Auto_GetText(GetDlgItem(view, id)); };
    Shown shown;
    shown.title = text(IDC_REPORT_TITLE);
    shown.status = text(IDC_REPORT_STATUS);
    shown.text = text(IDC_REPORT_TEXT);
    shown.bar = SHFindMenuBar(view) != nullptr;
    for (const AUTO_SOFTKEY &key : Auto_GetSoftKeys(view))
        shown.keys.emplace_back(key.command, key.enabled);
    shown.lines = int(SendDlgItemMessageW(view, IDC_REPORT_TEXT, EM_GETLINECOUNT, 0, 0));
    return shown;
}

// The view object behind its window.
CReportView *ViewOf(HWND view)
{
    return dynamic_cast<CReportView *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(view, GWLP_USERDATA)));
}

// Where a control is, in its dialog's client area.
RECT PlaceOf(HWND view, int id)
{
    RECT r = Auto_GetRect(GetDlgItem(view, id));
    MapWindowPoints(nullptr, view, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// What a run of the view came to.
struct Outcome {
    int deleted = -1;
    ULONG folder = 0;
    // The delete requests the transport window received: key and folder.
    std::vector<std::pair<int, ULONG>> requests;
    std::vector<std::u16string> boxes;
};

class ReportView : public NotificationTest {
protected:
    std::unique_ptr<CMMSMessage> FileReport(ULONG folder, const Filed &filed = {})
    {
        std::unique_ptr<CMMSMessage> report = NewStoreMessage(m_session.store, folder);
        if (!report)
            return nullptr;
        CMsgProps *props = report->GetProps();
        EXPECT_TRUE(props->SetState(filed.kind));
        EXPECT_TRUE(props->SetReportStatus(filed.status));
        EXPECT_TRUE(props->SetSubject(filed.subject));
        EXPECT_TRUE(props->SetRecipients(filed.to, u"", u""));
        EXPECT_TRUE(props->SetDate(kSent));
        return report;
    }

    // Shows the report over the form window with the acts acting in turn.
    Outcome Run(CMMSMessage *report, std::vector<Act> acts)
    {
        Auto_ClearModalJournal();
        Drive(std::move(acts));
        Outcome outcome;
        outcome.deleted = ReportView_Show(report, Form(), &outcome.folder);
        Auto_ClearResponders();
        if (m_transport)
            for (const RecordedMessage &m : m_transport->Take())
                if (m.msg == WM_MMS_DELETE_MESSAGE)
                    outcome.requests.emplace_back(int(m.wParam), ULONG(m.lParam));
        outcome.boxes = Boxes();
        return outcome;
    }
    Shown ShowAndRead(CMMSMessage *report)
    {
        Shown shown;
        Run(report, {{IsView, [&](const AUTO_MODAL &modal) {
                          shown = Read(modal.hwnd);
                          return Press(IDCANCEL);
                      }}});
        return shown;
    }

    // The report's sentence as its template gives it, with the date the
    // reports were filed with.
    std::u16string Sentence(UINT templateId, const std::u16string &subject, const std::u16string &recipients)
    {
        CString date, time, when, sentence;
        m_resources.FormatDate(&date, 2026, 3, 8);
        m_resources.FormatTime(&time, 20, 0, 0);
        when.Format(Res_LoadUiString(IDS_BUBBLE_REPORT_DATE_TIME), LPCWSTR(time), LPCWSTR(date));
        sentence.Format(Res_LoadUiString(templateId), subject.c_str(), recipients.c_str(), LPCWSTR(when));
        return S(sentence);
    }

    std::unique_ptr<RecordingWindow> m_transport;
};

// ---- Texts ----

TEST_F(ReportView, TitleStatusAndSentenceFollowTheKindAndTheStatus)
{
    struct Case {
        int kind, status;
        UINT title, status_text, sentence;
    };
    const Case cases[] = {
        {MMS_KIND_DELIVERY_REPORT, 128, IDS_REPORT_TITLE_DELIVERY, IDS_REPORT_STATUS_EXPIRED, IDS_REPORT_TEXT_EXPIRED},
        {MMS_KIND_DELIVERY_REPORT, 129, IDS_REPORT_TITLE_DELIVERY, IDS_REPORT_STATUS_RETRIEVED,
         IDS_REPORT_TEXT_RETRIEVED},
        {MMS_KIND_DELIVERY_REPORT, 130, IDS_REPORT_TITLE_DELIVERY, IDS_REPORT_STATUS_REJECTED,
         IDS_REPORT_TEXT_REJECTED},
        {MMS_KIND_DELIVERY_REPORT, 131, IDS_REPORT_TITLE_DELIVERY, IDS_REPORT_STATUS_DEFERRED,
         IDS_REPORT_TEXT_DEFERRED},
        {MMS_KIND_DELIVERY_REPORT, 132, IDS_REPORT_TITLE_DELIVERY, IDS_REPORT_STATUS_UNRECOGNISED,
         IDS_REPORT_TEXT_UNRECOGNISED},
        {MMS_KIND_DELIVERY_REPORT, 133, IDS_REPORT_TITLE_DELIVERY, 0, 0},
        {MMS_KIND_DELIVERY_REPORT, 0, IDS_REPORT_TITLE_DELIVERY, 0, 0},
        {MMS_KIND_READ_REPORT, 128, IDS_REPORT_TITLE_READ, IDS_REPORT_STATUS_READ, IDS_REPORT_TEXT_READ},
        {MMS_KIND_READ_REPORT, 129, IDS_REPORT_TITLE_READ, IDS_REPORT_STATUS_DELETED_UNREAD,
         IDS_REPORT_TEXT_DELETED_UNREAD},
        {MMS_KIND_READ_REPORT, 130, IDS_REPORT_TITLE_READ, 0, 0},
        // Another kind shows nothing at all.
        {MMS_KIND_MESSAGE, 129, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", status " << c.status);
        std::unique_ptr<CMMSMessage> report = FileReport(PR_STORE_INBOX_ENTRYID, {c.kind, c.status});
        ASSERT_TRUE(report);
        const Shown shown = ShowAndRead(report.get());
        EXPECT_EQ(shown.title, c.title ? Ui(c.title) : u"");
        EXPECT_EQ(shown.status, c.status_text ? Ui(c.status_text) : u"");
        EXPECT_EQ(shown.text, c.sentence ? Sentence(c.sentence, u"\"Holiday pictures\" ", u"+15551234567") : u"");
    }
    EXPECT_EQ(Ui(IDS_REPORT_TITLE_DELIVERY), u"Delivery report");
    EXPECT_EQ(Ui(IDS_REPORT_TITLE_READ), u"Read report");
}

TEST_F(ReportView, TheSentenceNamesTheSubjectAndTheRecipientsAsTheUserKnowsThem)
{
    ComposeContacts contacts;
    contacts.Open();
    ASSERT_NE(contacts.Add({u"Ann Lee", u"+15551234567"}), 0);
    contacts.StartFinder();
    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG, u"+15559999", TRUE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_ALPHA_TAG_DISPLAY_TEXT, u"Operator", TRUE));

    struct Case {
        const char *name;
        Filed filed;
        DWORD removeCountryCode;
        std::u16string subject, recipients;
    };
    const Case cases[] = {
        {"a contact", {}, 0, u"\"Holiday pictures\" ", u"\"Ann Lee\"<+15551234567>"},
        {"no subject: no quotes", {.subject = u""}, 0, u"", u"\"Ann Lee\"<+15551234567>"},
        {"the list's last ';' goes",
         {.to = u"+15557654321;+15559999;"},
         0,
         u"\"Holiday pictures\" ",
         u"+15557654321;Operator"},
        {"without the country code", {.to = u"+15557654321"}, 1, u"\"Holiday pictures\" ", u"5557654321"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE, c.removeCountryCode, TRUE));
        std::unique_ptr<CMMSMessage> report = FileReport(PR_STORE_INBOX_ENTRYID, c.filed);
        const Shown shown = ShowAndRead(report.get());
        EXPECT_EQ(shown.text, Sentence(IDS_REPORT_TEXT_RETRIEVED, c.subject, c.recipients));
    }
    contacts.Close();
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE, 0, TRUE));

    // As a person reads it.
    std::unique_ptr<CMMSMessage> report = FileReport(PR_STORE_INBOX_ENTRYID, {.to = u"+15557654321"});
    const std::u16string text = ShowAndRead(report.get()).text;
    EXPECT_EQ(text.rfind(u"Your message \"Holiday pictures\" to +15557654321 was delivered at ", 0), 0u) << std::string(text.begin(), text.end());

    // A long subject wraps inside the report text rather than running on.
    std::u16string subject;
    while (subject.size() < 1000)
        subject += u"Pictures ";
    subject.resize(1000);
    report = FileReport(PR_STORE_INBOX_ENTRYID, {.subject = subject.c_str()});
    const Shown shown = ShowAndRead(report.get());
    EXPECT_NE(shown.text.find(u"\"" + subject + u"\" "), std::u16string::npos);
    EXPECT_GT(shown.lines, 10);
}

// ---- Deleting ----

// Done deletes only when reports go once read, and then the view shows
// no soft key; Delete always deletes, but is grey for a report already in
// Deleted Items; leaving with Cancel never deletes. Each request names the
// report and its folder, and the view hands the folder back.
TEST_F(ReportView, DoneAndDeleteAskTheTransportAsTheSettingSays)
{
    KeepNewBox();
    m_transport = std::make_unique<RecordingWindow>();
    enum Leave { DONE, DELETE, CANCEL };
    struct Case {
        const char *name;
        DWORD deleteAfterRead;
        ULONG folder;
        Leave leave;
        std::vector<std::pair<int, bool>> keys;
        bool deletes;
    };
    const std::vector<std::pair<int, bool>> none, offered{{IDM_REPORT_DELETE, true}},
        grey{{IDM_REPORT_DELETE, false}};
    const Case cases[] = {
        {"98 on, Done", 1, PR_STORE_INBOX_ENTRYID, DONE, none, true},
        {"98 on, Cancel", 1, PR_STORE_INBOX_ENTRYID, CANCEL, none, false},
        {"98 on, Done in Deleted Items", 1, PR_IPM_WASTEBASKET_ENTRYID, DONE, none, true},
        {"98 off, Done", 0, PR_STORE_INBOX_ENTRYID, DONE, offered, false},
        {"98 off, Delete", 0, PR_STORE_INBOX_ENTRYID, DELETE, offered, true},
        {"98 off, Cancel", 0, PR_STORE_INBOX_ENTRYID, CANCEL, offered, false},
        {"98 off, Delete from the new box", 0, PR_MMS_NEWBOX_ENTRYID, DELETE, offered, true},
        {"98 off, Done in Deleted Items", 0, PR_IPM_WASTEBASKET_ENTRYID, DONE, grey, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DELETE_REPORT_AFTER_READ, c.deleteAfterRead, TRUE));
        std::unique_ptr<CMMSMessage> report = FileReport(c.folder);
        ASSERT_TRUE(report);
        Shown shown;
        const Outcome outcome = Run(report.get(), {{IsView, [&](const AUTO_MODAL &modal) {
                                                        shown = Read(modal.hwnd);
                                                        if (c.leave == DELETE) {
                                                            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(
                                                                modal.hwnd, IDM_REPORT_DELETE));
                                                            return Wait();
                                                        }
                                                        return c.leave == DONE ? Done() : Press(IDCANCEL);
                                                    }}});
        EXPECT_TRUE(shown.bar);
        EXPECT_EQ(shown.keys, c.keys);
        EXPECT_EQ(outcome.deleted, c.deletes ? 1 : 0);
        EXPECT_EQ(outcome.folder, c.deletes ? c.folder : 0u);
        std::vector<std::pair<int, ULONG>> requests;
        if (c.deletes)
            requests.emplace_back(report->GetProps()->GetKey(), c.folder);
        EXPECT_EQ(outcome.requests, requests);
        EXPECT_TRUE(outcome.boxes.empty());
    }
    ULONG untouched = 7;
    EXPECT_EQ(ReportView_Show(nullptr, Form(), &untouched), 0);
    EXPECT_EQ(untouched, 7u);
}

// Mend: without a transport window nothing is deleted, so nothing may say
// it was: the view tells the user, hands back no folder and reports no
// delete. Delete leaves the view open; Done still leaves it.
TEST_F(ReportView, ADeleteNobodyTakesIsSaidAndNotReported)
{
    struct Case {
        const char *name;
        DWORD deleteAfterRead;
        bool viaDelete;
    };
    const Case cases[] = {
        {"Delete", 0, true},
        {"Done with 98 on", 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DELETE_REPORT_AFTER_READ, c.deleteAfterRead, TRUE));
        std::unique_ptr<CMMSMessage> report = FileReport(PR_STORE_INBOX_ENTRYID);
        bool stayed = false;
        std::vector<Act> acts = {
            {IsView,
             [&](const AUTO_MODAL &modal) {
                 if (!c.viaDelete)
                     return Done();
                 EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_REPORT_DELETE));
                 return Wait();
             }},
            {Box, [](const AUTO_MODAL &) { return Press(IDOK); }},
        };
        if (c.viaDelete)
            acts.push_back({IsView, [&](const AUTO_MODAL &) {
                                stayed = true;
                                return Done();
                            }});
        const Outcome outcome = Run(report.get(), std::move(acts));
        EXPECT_EQ(outcome.deleted, 0);
        EXPECT_EQ(outcome.folder, 0u);
        EXPECT_EQ(outcome.boxes, std::vector<std::u16string>{Ui(IDS_REPORT_NOT_DELETED)});
        EXPECT_EQ(stayed, c.viaDelete);
    }
}

// ---- Policy ----

// Another program turns the policy off while another window is active: a
// tap on the view does not tell it, the view's next activation does, once.
TEST_F(ReportView, APolicyChangeIsToldOnceAtTheNextActivation)
{
    std::unique_ptr<CMMSMessage> report = FileReport(PR_STORE_INBOX_ENTRYID);
    ClassWindow corner(u"ReportViewTestCorner");
    const HWND other = corner.Get();
    SetWindowPos(other, HWND_TOP, 0, 0, 60, 40, SWP_SHOWWINDOW);
    const std::string root = device.Root();
    std::vector<std::u16string> told;
    const auto tell = [&told](const AUTO_MODAL &modal) {
        EXPECT_EQ(modal.flags, UINT(MB_ICONEXCLAMATION));
        told.push_back(modal.caption + u"|" + modal.text);
        return Press(IDOK);
    };
    const Outcome outcome = Run(
        report.get(),
        {{IsView,
          [&](const AUTO_MODAL &) {
              EXPECT_TRUE(Auto_Activate(other));
              std::string err;
              EXPECT_EQ(RunTool(root, "tessaly reg set 'HKLM\\Security\\Policies\\Policies' 00001033 dword 0",
                                nullptr, &err),
                        0)
                  << err;
              return Wait();
          }},
         {[](const AUTO_MODAL &modal) { return IsView(modal) && ViewOf(modal.hwnd)->m_policy.m_bPending; },
          [&](const AUTO_MODAL &modal) {
              // The change reached the view while it was covered: a tap
              // brings it back without the notice.
              EXPECT_TRUE(told.empty());
              EXPECT_TRUE(Auto_Click(GetDlgItem(modal.hwnd, IDC_REPORT_STATUS)));
              return Wait();
          }},
         {[](const AUTO_MODAL &modal) { return IsView(modal) && GetActiveWindow() == modal.hwnd; },
          [&](const AUTO_MODAL &modal) {
              EXPECT_TRUE(told.empty());
              EXPECT_TRUE(Auto_Activate(other));
              EXPECT_TRUE(Auto_Activate(modal.hwnd));
              return Wait();
          }},
         {Box, tell},
         {IsView,
          [&](const AUTO_MODAL &modal) {
              EXPECT_TRUE(Auto_Activate(other));
              EXPECT_TRUE(Auto_Activate(modal.hwnd));
              return Done();
          }}});
    EXPECT_EQ(outcome.deleted, 0);
    EXPECT_EQ(told, std::vector<std::u16string>{Ui(IDS_POLICY_CAPTION) + u"|" + Ui(IDS_POLICY_OFF)});
}

// ---- Layout ----

class ReportLayout : public ReportView {
protected:
    void TearDown() override
    {
        Auto_SetScreen(240, 320, 96);
        g_nDpiX = g_nDpiY = 0;
        ReportView::TearDown();
    }
    static void Screen(int width, int height)
    {
        Auto_SetScreen(width, height, 96);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
    }
};

// What the layout is made of: where the dialog, its band and its three
// texts are.
struct Placed {
    RECT dialog, band, title, status, text;
};

Placed PlacesOf(HWND view)
{
    return {Auto_GetRect(view), PlaceOf(view, IDC_REPORT_BAND), PlaceOf(view, IDC_REPORT_TITLE),
            PlaceOf(view, IDC_REPORT_STATUS), PlaceOf(view, IDC_REPORT_TEXT)};
}

int Width(const RECT &r)
{
    return r.right - r.left;
}

// Each orientation, opened and turned: the view below the navigation bar
// and above the soft keys, the band across the screen in landscape, the
// three texts at their places, as wide as the screen less the portrait
// margin. A shot of each orientation shows the band, the title and the
// sentence.
TEST_F(ReportLayout, TheTextsKeepTheirMarginAtBothOrientationsAndWhenTurned)
{
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    std::unique_ptr<CMMSMessage> report = FileReport(PR_STORE_INBOX_ENTRYID);
    int margin = -1;
    RECT portraitBand{};
    for (const auto &[width, height] : {std::pair{240, 320}, std::pair{320, 240}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        Screen(width, height);
        Placed opened{}, turned{};
        Run(report.get(), {{IsView, [&](const AUTO_MODAL &modal) {
                                Auto_RunUntilIdle();
                                opened = PlacesOf(modal.hwnd);
                                const std::string png = folder + "/report_view_" + std::to_string(width) + "x" +
                                                        std::to_string(height) + ".png";
                                // Written aside and moved in whole, so that
                                // a run beside this one never reads half.
                                const std::string aside = png + "." + std::to_string(getpid());
                                EXPECT_TRUE(Auto_SaveScreenshot(aside.c_str()));
                                EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + aside + "'"),
                                          "PNG " + std::to_string(width) + "x" + std::to_string(height));
                                std::filesystem::rename(aside, png);
                                // The band's colour behind the title, and
                                // the sentence's text below.
                                RECT band = Auto_GetRect(GetDlgItem(modal.hwnd, IDC_REPORT_BAND));
                                band.left = band.right - 4;
                                EXPECT_EQ(CountOnScreen(GetSysColor(COLOR_BTNFACE), band), 4 * (band.bottom - band.top));
                                EXPECT_GT(CountOnScreen(RGB(0, 0, 0), Auto_GetRect(GetDlgItem(modal.hwnd, IDC_REPORT_TEXT))),
                                          50);
                                // Title and status in the bold label font.
                                const auto font = [&](int id) {
                                    return SendDlgItemMessageW(modal.hwnd, id, WM_GETFONT, 0, 0);
                                };
                                EXPECT_EQ(font(IDC_REPORT_TITLE), font(IDC_REPORT_STATUS));
                                EXPECT_NE(font(IDC_REPORT_TITLE), font(IDC_REPORT_TEXT));
                                Auto_Rotate();
                                Auto_RunUntilIdle();
                                turned = PlacesOf(modal.hwnd);
                                Auto_Rotate();
                                return Press(IDCANCEL);
                            }}});
        const int bar = 26;
        for (const Placed &placed : {opened, turned}) {
            EXPECT_EQ(placed.dialog.left, 0);
            EXPECT_EQ(placed.dialog.top, bar);
        }
        // The screen is as it was opened again.
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), width);
        EXPECT_EQ(Width(opened.dialog), width);
        EXPECT_EQ(opened.dialog.bottom, height - bar);
        EXPECT_EQ(Width(turned.dialog), height);
        EXPECT_EQ(turned.dialog.bottom, width - bar);
        if (margin < 0) {
            margin = 240 - Width(opened.text);
            portraitBand = opened.band;
            EXPECT_GT(margin, 0);
        }
        for (const Placed &placed : {opened, turned}) {
            const int screen = Width(placed.dialog);
            for (const RECT &r : {placed.title, placed.status, placed.text})
                EXPECT_EQ(Width(r), screen - margin);
            EXPECT_EQ(placed.title.left, opened.title.left);
            EXPECT_EQ(placed.text.top, opened.text.top);
            EXPECT_EQ(placed.text.bottom - placed.text.top, opened.text.bottom - opened.text.top);
            EXPECT_LE(placed.text.bottom, placed.dialog.bottom - placed.dialog.top) << "inside the view";
        }
        // The band reaches across the landscape screen, and across again
        // once turned.
        EXPECT_EQ(Width(turned.band), height);
        EXPECT_EQ(Width(opened.band), width == 240 ? Width(portraitBand) : width);
    }
}

}  // namespace report_view_test
