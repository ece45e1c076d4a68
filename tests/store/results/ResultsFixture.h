// A message of the Inbox bound to a CMMSMessage, on a driven clock in a zone
// two hours east of UTC, for filing protocol results into it.
#pragma once

#include <memory>
#include <string>

#include "core/net/Mm1Library.h"
#include "core/text/Charset.h"
#include "platform/comref.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/session/StoreFixture.h"
#include "support/CStringText.h"
#include "support/Mm1Encoded.h"

namespace results {

// 2026-03-10 14:25:30 UTC.
constexpr SYSTEMTIME kNow = {2026, 3, 2, 10, 14, 25, 30, 0};
constexpr DWORD kNowSeconds = 1773152730;
// A date the stored messages carry, a little before kNow.
constexpr DWORD kDate = 1773000000;
constexpr DWORD kTwoHours = 7200;
constexpr ULONG kPropListKind = 0x81180003u;
constexpr ULONGLONG kEpochUnits = 116444736000000000ULL;

enum Setting {
    kEnableForwardWithoutDownload = 65,
    kEnableCdmaTimeStamp = 105,
    kInboxDispTimeType = 116,
    kCdmaTime = 138,
    kDateUseLocalTime = 207,
    kMultiNetworkFlag = 202,
    kLastScannedNetworkType = 203,
};

using Encoded = Mm1Encoded;

class ResultsTest : public StoreTest {
protected:
    void SetUp() override
    {
        Test_DriveClock(kNow);
        TIME_ZONE_INFORMATION zone{};
        zone.Bias = -120;
        ASSERT_TRUE(SetTimeZoneInformation(&zone));
        StoreTest::SetUp();
        ASSERT_NE(nullptr, m_session.store);
        NewMessage();
    }
    // A new message of the Inbox, set up as the transport files one.
    virtual void NewMessage()
    {
        m_msg.reset();
        CStoreHelper helper(m_session.store);
        ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, m_message.Out()));
        m_msg = std::make_unique<CMMSMessage>();
        ASSERT_TRUE(m_msg->OpenFromMapi(m_message.Get(), nullptr, 0));
        ASSERT_NE(nullptr, m_msg->GetProps());
    }
    void TearDown() override
    {
        m_msg.reset();
        m_message.Reset();
        StoreTest::TearDown();
        Test_UseHostClock();
    }

    CMsgProps *Props() { return m_msg->GetProps(); }

    static void SetDword(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, FALSE)); }

    LONG Long(ULONG tag)
    {
        SPropValue *value = nullptr;
        if (!Mapi_GetOneProp(m_message.Get(), tag, &value))
            return -1;
        LONG result = value->Value.l;
        MAPIFreeBuffer(value);
        return result;
    }
    void SetLong(ULONG tag, LONG v)
    {
        SPropValue value = {};
        value.ulPropTag = tag;
        value.Value.l = v;
        ASSERT_EQ(S_OK, m_message->SetProps(1, &value, nullptr));
    }
    std::u16string Text(ULONG tag) { return TextProp(m_message.Get(), tag); }
    // A time property as stored, in seconds since 1970; 0 when missing.
    DWORD Seconds(ULONG tag)
    {
        SPropValue *value = nullptr;
        if (!Mapi_GetOneProp(m_message.Get(), tag, &value))
            return 0;
        ULONGLONG units = (ULONGLONG(value->Value.ft.dwHighDateTime) << 32) | value->Value.ft.dwLowDateTime;
        MAPIFreeBuffer(value);
        return DWORD((units - kEpochUnits) / 10000000ULL);
    }

    // Writes bytes at the message's package path.
    void WritePackage(DWORD bytes)
    {
        CString path;
        m_msg->GetPackagePath(&path);
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        std::string data(bytes, 'x');
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, data.data(), bytes, &written, nullptr));
        CloseHandle(file);
        ASSERT_EQ(bytes, written);
    }

    ComRef<IMessage> m_message;
    std::unique_ptr<CMMSMessage> m_msg;
};

}  // namespace results
