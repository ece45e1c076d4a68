// What the tests of the message details dialog and the address list share:
// the viewers' device, resources, form window and driven clock, in a zone
// two hours east of UTC, logged on to the store, and messages filed as the
// transport files them: a received one first as its notification, then as
// the retrieved package over it; a sent one moved to Sent Items with its
// date stamped and each recipient's report recorded; an unsent one left in
// the Outbox without a date.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/comref.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "store/MessageResults.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"
#include "support/Mm1Encoded.h"
#include "support/PackageWriter.h"
#include "support/SlideShowFixtures.h"
#include "viewers/ViewerFixtures.h"

namespace details_fixtures {

// 2026-03-01 09:30:00 UTC, 11:30 on the device: when the received message
// was sent, and when the user sent the sent one.
constexpr DWORD kSent = 1772357400;
constexpr char kContentLocation[] = "http://mmsc.example/m/7";

// A recipient's status as a report leaves it: '0'-'6' delivery statuses
// 128-134, '7' read and '8' deleted unread. 'N' records nothing.
struct RECIPIENT_REPORT {
    const char16_t *address;
    char status;
};

struct RECEIVED_MESSAGE {
    const char16_t *from = u"+15550001111";
    const char16_t *to = u"+15550002222";
    const char16_t *cc = nullptr;
    const char16_t *subject = u"Holiday pictures";
    BYTE mmsClass = 128;
    // Slide durations; the total is the playing time.
    std::vector<int> slides = {1500, 1000};
};

struct SENT_MESSAGE {
    const char16_t *to = u"+15550002222";
    const char16_t *cc = u"";
    const char16_t *bcc = u"";
    const char16_t *subject = u"Our trip";
    // The date the send stamped; 0 for a message never sent or stamped.
    DWORD date = kSent;
    std::vector<RECIPIENT_REPORT> reports;
    std::vector<int> slides = {3000};
};

// A show of text slides of the durations.
inline slideshow::Show TextSlides(const std::vector<int> &durations)
{
    slideshow::Show show;
    std::vector<std::string> slides;
    for (size_t i = 0; i < durations.size(); ++i) {
        const std::string name = "t" + std::to_string(i) + ".txt";
        show.parts.push_back(slideshow::Part(name, "text/plain", slideshow::Utf16Text(u"Slide text")));
        slides.push_back(slideshow::Slide(durations[i], {slideshow::Media("text", name, "Text")}));
    }
    show.smil = slideshow::Smil(slideshow::Layout{}, slides);
    return show;
}

}  // namespace details_fixtures

// On the viewers' driven clock, 2026-03-02 10:00 UTC: noon on the device.
class DetailsTest : public ViewerTest {
protected:
    void SetUp() override
    {
        ViewerTest::SetUp();
        TIME_ZONE_INFORMATION zone{};
        zone.Bias = -120;
        ASSERT_TRUE(SetTimeZoneInformation(&zone));
        ASSERT_TRUE(StoreSession_Logon(&m_session));
        QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
        Auto_RunUntilIdle();
    }
    void TearDown() override
    {
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&m_session);
        ViewerTest::TearDown();
    }

    // A received message of the Inbox, opened as the read side opens it.
    std::unique_ptr<CMMSMessage> FileReceived(const details_fixtures::RECEIVED_MESSAGE &m)
    {
        std::unique_ptr<CMMSMessage> stored = NewMessage(PR_STORE_INBOX_ENTRYID);
        if (!stored)
            return nullptr;
        Mm1Encoded from(m.from), subject(m.subject), to(m.to), cc(m.cc);
        MM1_NOTIFICATION_INFO notification{};
        notification.from = from.Get();
        notification.subject = subject.Get();
        notification.messageClass = m.mmsClass;
        notification.messageSize = 4000;
        notification.contentLocation = details_fixtures::kContentLocation;
        notification.transactionId = "T7";
        EXPECT_TRUE(stored->CreateNotification(&notification));
        WritePackage(stored.get(), m.slides);
        MM1_RETRIEVE_RESULT header{};
        header.messageId = "M7";
        header.date = details_fixtures::kSent;
        header.from = from.Get();
        header.to = to.Get();
        header.cc = cc.Get();
        header.subject = subject.Get();
        header.messageClass = m.mmsClass;
        header.priority = 129;
        EXPECT_TRUE(stored->StoreReceived(&header));
        return Reopen(PR_STORE_INBOX_ENTRYID, stored.get());
    }

    // A message the user sent (in Sent Items) or that waits unsent (in the
    // Outbox, without date).
    std::unique_ptr<CMMSMessage> FileSent(const details_fixtures::SENT_MESSAGE &m)
    {
        const ULONG folder = m.date ? PR_IPM_SENTMAIL_ENTRYID : PR_IPM_OUTBOX_ENTRYID;
        std::unique_ptr<CMMSMessage> stored = NewMessage(folder);
        if (!stored)
            return nullptr;
        CMsgProps *props = stored->GetProps();
        EXPECT_TRUE(props->SetRecipients(m.to, m.cc, m.bcc));
        EXPECT_TRUE(props->SetSubject(m.subject));
        EXPECT_TRUE(props->SetState(6));
        WritePackage(stored.get(), m.slides);
        if (m.date) {
            EXPECT_TRUE(props->SetDate(m.date));
            EXPECT_TRUE(props->SetTimestamp(m.date));
            props->SetSent(TRUE);
            props->SetFromMe(TRUE);
        }
        for (const details_fixtures::RECIPIENT_REPORT &report : m.reports)
            Report(props, report);
        return Reopen(folder, stored.get());
    }

    // A report for one recipient, recorded as the transport records it.
    static void Report(CMsgProps *props, const details_fixtures::RECIPIENT_REPORT &report)
    {
        if (report.status == 'N')
            return;
        const bool read = report.status == '7' || report.status == '8';
        const BYTE status = BYTE(128 + (read ? report.status - '7' : report.status - '0'));
        EXPECT_TRUE(props->SetRecipientStatus(report.address, status, !read));
        const DWORD state = props->GetFlags() & MSGFLAGS_GROUP_STATE;
        props->SetFlags(state | (DWORD(props->GetReportSummary()) << 16), FALSE, FALSE);
    }

    STORE_SESSION m_session{};

private:
    std::unique_ptr<CMMSMessage> NewMessage(ULONG folder)
    {
        CStoreHelper helper(m_session.store);
        ComRef<IMessage> created;
        EXPECT_TRUE(SUCCEEDED(helper.CreateMessage(folder, created.Out())));
        CString contents;
        Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &contents);
        auto stored = std::make_unique<CMMSMessage>();
        if (!created || !stored->OpenFromMapi(created.Get(), contents, 0))
            return nullptr;
        return stored;
    }

    void WritePackage(CMMSMessage *stored, const std::vector<int> &slides)
    {
        const slideshow::Show show = details_fixtures::TextSlides(slides);
        CString package;
        stored->GetPackagePath(&package);
        WritePartsPackage(device, static_cast<LPCWSTR>(package), show.parts, show.smil);
        stored->GetProps()->SetSize(int(File_GetSize(package)));
    }

    std::unique_ptr<CMMSMessage> Reopen(ULONG folder, CMMSMessage *stored)
    {
        const int key = stored->GetProps()->GetKey();
        CStoreHelper helper(m_session.store);
        std::unique_ptr<CMMSMessage> opened(
            helper.FindMessage(folder, Msg_KeyEquals, reinterpret_cast<void *>(intptr_t(key))));
        EXPECT_TRUE(opened);
        return opened;
    }
};
