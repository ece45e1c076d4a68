// The MM1 worker between a stand-in transport window and a local MMS centre
// run in this process: phones A, B and C, each a device with its profile
// pointed at the centre, messages filed in the phones' stores, and the
// worker's reports gathered as the window receives them.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Mmsc.h"
#include "MmsPdu.h"
#include "RecordingWindow.h"
#include "StoreMessages.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "outside/tarvik/Mm1TestUtil.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/StoreSession.h"
#include "support/MmscTestSupport.h"
#include "support/PackageWriter.h"
#include "support/TempFolder.h"
#include "support/TestDevice.h"
#include "transport/service/Mm1Worker.h"

namespace mm1_worker {

using Clock = std::chrono::steady_clock;

struct Phone {
    explicit Phone(std::string number) : address(std::move(number)) {}
    std::string address;
    TestDevice device;
};

// The parts every message of these tests carries.
inline const std::vector<WrittenPart> &SentParts()
{
    static const std::vector<WrittenPart> parts = {
        {"a.txt", "text/plain; charset=utf-8", "Hello from A", u"<a>", u"a.txt"},
        {"b.bin", "application/octet-stream", std::string("\x00\x01\x02\xFF", 4), u"", u"b.bin"},
    };
    return parts;
}

// ASCII text of a CString.
inline std::string Narrow(const CString &text)
{
    std::string narrow;
    for (LPCWSTR p = text; *p; ++p)
        narrow += char(*p);
    return narrow;
}

// One job's reports: what the window received up to its completion and a
// moment after it.
struct JobReports {
    std::vector<RecordedMessage> received;
    // The completion messages of the kind.
    std::vector<RecordedMessage> Completions(UINT done) const
    {
        std::vector<RecordedMessage> found;
        for (const RecordedMessage &m : received) {
            if (m.msg == done)
                found.push_back(m);
        }
        return found;
    }
};

class Mm1WorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        centre = std::make_unique<mmsc::Centre>(data.Path());
        for (const Phone *phone : {&a, &b, &c})
            centre->AddDevice(phone->address, phone->device.Root());
        ASSERT_TRUE(centre->Start(0));
        for (const Phone *phone : {&a, &b, &c}) {
            Test_SetDevice(phone->device.Root().c_str());
            ASSERT_EQ(mm1_test::UseProfile(centre->DeviceUrl(phone->address)), 1);
        }
        session = Mm1_OpenSession();
        ASSERT_NE(session, nullptr);
        OnPhone(a);
    }

    void TearDown() override
    {
        worker.Stop();
        window.reset();
        messages.clear();
        LogOff();
        Mm1_CloseSession(session);
        centre->Stop();
    }

    // Makes the phone's device the process's device, logged on to its
    // store, with a window of its own that the worker serves: a window
    // belongs to the device it was made on.
    void OnPhone(const Phone &phone)
    {
        LogOff();
        window.reset();
        Test_SetDevice(phone.device.Root().c_str());
        ASSERT_TRUE(StoreSession_Logon(&store));
        QVR_Global::GetGlobal()->m_pMsgStore = store.store;
        window = std::make_unique<RecordingWindow>();
        ASSERT_TRUE(worker.Start(window->Handle(), session));
    }

    // The pushes the phone was sent, read on the phone: the window moves
    // there first, since a window belongs to the device it was made on and
    // is out of reach once the process is on another.
    std::vector<std::string> TakePushes(const Phone &phone)
    {
        OnPhone(phone);
        return mmsc_test::TakePushBodies(phone.device);
    }

    void LogOff()
    {
        if (!store.store)
            return;
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&store);
        store = {};
        QVR_Global::DestroyGlobal();
    }

    // A new MMS message of the folder on the current phone, kept to the end
    // of the test.
    CMMSMessage *NewMessage(ULONG folderTag)
    {
        std::unique_ptr<CMMSMessage> message = NewStoreMessage(store.store, folderTag);
        if (!message)
            return nullptr;
        messages.push_back(std::move(message));
        return messages.back().get();
    }

    // A message of the current phone's Outbox with the two parts packed at
    // its package path.
    CMMSMessage *Outgoing(const Phone &phone, LPCWSTR to, LPCWSTR subject = u"Greetings")
    {
        CMMSMessage *message = NewMessage(PR_IPM_OUTBOX_ENTRYID);
        if (!message)
            return nullptr;
        message->GetProps()->SetRecipients(to, u"", u"");
        message->GetProps()->SetSubject(subject);
        CString package;
        message->GetPackagePath(&package);
        WritePartsPackage(phone.device, static_cast<LPCWSTR>(package), SentParts(), "");
        message->UpdateSize(0);
        return message;
    }

    // Runs until the completion message arrives (or the time is up) and a
    // moment more, so that a second completion would be seen.
    JobReports Await(UINT done, std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        JobReports reports;
        const auto until = Clock::now() + limit;
        while (Clock::now() < until && reports.Completions(done).empty()) {
            for (const RecordedMessage &m : window->Take())
                reports.received.push_back(m);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (const RecordedMessage &m : window->Take())
            reports.received.push_back(m);
        return reports;
    }

    // The one completion's result, checked to carry the job's message.
    static int ResultOf(const JobReports &reports, UINT done, CMMSMessage *message)
    {
        const std::vector<RecordedMessage> completions = reports.Completions(done);
        EXPECT_EQ(completions.size(), 1u) << "completions of " << done;
        if (completions.empty())
            return 1;
        EXPECT_EQ(completions[0].lParam, reinterpret_cast<LPARAM>(message));
        return int(completions[0].wParam);
    }

    // Sends a message from A to the phone through the worker and files the
    // notification the phone was pushed as a new Inbox entry there.
    CMMSMessage *Deliver(const Phone &to, std::string *messageId = nullptr)
    {
        OnPhone(a);
        const std::string address = to.address;
        CMMSMessage *sent = Outgoing(a, std::u16string(address.begin(), address.end()).c_str());
        EXPECT_TRUE(worker.StartSend(sent));
        EXPECT_EQ(ResultOf(Await(WM_MMS_SEND_DONE), WM_MMS_SEND_DONE, sent), 0);
        if (messageId) {
            CString id;
            *messageId = Narrow(*sent->GetProps()->GetMessageId(&id));
        }
        const std::vector<std::string> pushes = TakePushes(to);
        EXPECT_EQ(pushes.size(), 1u);
        if (pushes.empty())
            return nullptr;
        const auto *body = reinterpret_cast<const uint8_t *>(pushes[0].data());
        MM1_NOTIFICATION_INFO info{};
        EXPECT_NE(Mm1_ParseNotification(session, body, int(pushes[0].size()), &info), 0);
        CMMSMessage *notification = NewMessage(PR_STORE_INBOX_ENTRYID);
        EXPECT_TRUE(notification && notification->CreateNotification(&info));
        return notification;
    }

    // The centre's requests that carry a PDU of the type, decoded, once
    // there are at least `count` of them (the centre journals a request
    // after answering it) or twenty seconds have passed.
    std::vector<mms::Pdu> Requests(uint8_t type, size_t count) const
    {
        const auto until = Clock::now() + std::chrono::seconds(20);
        for (;;) {
            std::vector<mms::Pdu> pdus;
            for (const mmsc::JournalRecord &record : mmsc_test::JournalOf(*centre)) {
                if (record.kind == mmsc::JournalRecord::Kind::Request && record.body.size() >= 2 &&
                    uint8_t(record.body[1]) == type)
                    pdus.push_back(mmsc_test::Decode(record.body));
            }
            if (pdus.size() >= count || Clock::now() >= until)
                return pdus;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    size_t RequestCount() const
    {
        size_t count = 0;
        for (const mmsc::JournalRecord &record : mmsc_test::JournalOf(*centre))
            count += record.kind == mmsc::JournalRecord::Kind::Request;
        return count;
    }

    TempFolder data{"tessaly-worker"};
    Phone a{"+15550001"};
    Phone b{"+15550002"};
    Phone c{"+15550003"};
    std::unique_ptr<mmsc::Centre> centre;
    void *session = nullptr;
    STORE_SESSION store = {};
    std::unique_ptr<RecordingWindow> window;
    std::vector<std::unique_ptr<CMMSMessage>> messages;
    CMM1Worker worker;
};

}  // namespace mm1_worker
