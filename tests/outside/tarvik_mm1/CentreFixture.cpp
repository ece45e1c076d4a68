#include "CentreFixture.h"

#include <cstring>
#include <filesystem>
#include <stdlib.h>

#include "platform/push.h"
#include "platform/registry.h"
#include "platform/testing.h"

namespace mm1_centre {

mms::Pdu Decode(const std::string &bytes)
{
    mms::DecodedPdu decoded = mms::DecodePdu({reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()});
    EXPECT_FALSE(decoded.error) << (decoded.error ? decoded.error->reason : "");
    return decoded.pdu;
}

TempFolder::TempFolder()
{
    char pattern[] = "/tmp/tessaly-mm1-XXXXXX";
    m_path = mkdtemp(pattern);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void UseProfile(const std::string &mmscUri, const std::string &gateway, DWORD port, DWORD wap2)
{
    MM1_CONFIG cfg;
    Mm1_GetDefaultConfig(MM1_NETWORK_GSM, &cfg);
    std::memset(cfg.profileId, 0, sizeof(cfg.profileId));
    std::memcpy(cfg.profileName, u"Centre", sizeof(u"Centre"));
    std::strncpy(cfg.mmscUri, mmscUri.c_str(), sizeof(cfg.mmscUri) - 1);
    std::strncpy(cfg.gateway, gateway.c_str(), sizeof(cfg.gateway) - 1);
    cfg.port = port;
    cfg.wap2 = wap2;
    cfg.network = MM1_NETWORK_GSM;
    ASSERT_EQ(Mm1_SaveProfile(&cfg, 1), 1);
}

void SetMm1Setting(LPCWSTR name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1", 0, nullptr, 0, 0,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    RegCloseKey(key);
}

std::u16string Wide(void *s)
{
    if (!s)
        return u"<null>";
    EXPECT_EQ(Mm1_StringCharset(s), MM1_MIB_UCS2);
    const uint8_t *bytes = Mm1_StringBytes(s);
    std::u16string text;
    for (int i = 0; i + 1 < Mm1_StringLength(s); i += 2)
        text += char16_t(bytes[i] | (bytes[i + 1] << 8));
    return text;
}

void CentreTest::SetUp()
{
    centre = std::make_unique<mmsc::Centre>(data.Path());
    for (const Phone *phone : {&a, &b, &c})
        centre->AddDevice(phone->address, phone->device.Root());
    ASSERT_TRUE(centre->Start(0));
    for (const Phone *phone : {&a, &b, &c}) {
        Use(*phone);
        UseProfile(centre->DeviceUrl(phone->address));
    }
    session = Mm1_OpenSession();
    ASSERT_NE(session, nullptr);
}

void CentreTest::TearDown()
{
    Mm1_CloseSession(session);
    for (void *s : strings)
        Mm1_FreeString(s);
    centre->Stop();
}

void CentreTest::Use(const Phone &phone) const
{
    Test_SetDevice(phone.device.Root().c_str());
}

std::string CentreTest::MakePackage(const Phone &phone) const
{
    Use(phone);
    phone.device.WriteFile("parts/mms.smil", "<smil><body><par><text src=\"a.txt\"/></par></body></smil>");
    phone.device.WriteFile("parts/a.txt", "Hello from A");
    phone.device.WriteFile("parts/b.bin", std::string("\x00\x01\x02\xFF", 4));
    MIME_PART_INFO text{"text/plain; charset=utf-8", u"\\parts", u"a.txt", u"<a>", u"a.txt", 0};
    MIME_PART_INFO binary{"application/octet-stream", u"\\parts", u"b.bin", nullptr, u"b.bin", 0};
    CMm1MimeHandle writer(Mm1_MimeNewWriter());
    EXPECT_TRUE(Mm1_MimeAddRoot(writer.Get(), u"\\parts", u"mms.smil"));
    EXPECT_TRUE(Mm1_MimeAddPart(writer.Get(), &text));
    EXPECT_TRUE(Mm1_MimeAddPart(writer.Get(), &binary));
    EXPECT_TRUE(Mm1_MimeWritePackage(writer.Get(), u"\\out.dat", "com.example.app", nullptr));
    return phone.device.ReadFile("out.dat");
}

void *CentreTest::String(const std::u16string &text)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    strings.push_back(Mm1_NewString(bytes.data(), int(bytes.size()), MM1_MIB_UCS2));
    return strings.back();
}

int CentreTest::Send(const Phone &from, const std::u16string &to, bool deliveryReport, std::string *messageId)
{
    Use(from);
    MM1_SEND_INFO info{};
    info.to = String(to);
    info.deliveryReport = deliveryReport;
    char *id = nullptr;
    const int result = Mm1_Send(session, u"\\out.dat", &info, &id);
    if (messageId)
        *messageId = id ? id : "";
    return result;
}

std::vector<Push> CentreTest::TakePushes(const Phone &phone) const
{
    Use(phone);
    std::vector<Push> pushes;
    HPUSHROUTER router = nullptr;
    HANDLE event = nullptr;
    EXPECT_EQ(PushRouter_Open(u"application/vnd.wap.mms-message", nullptr, &router, &event), S_OK);
    if (!router)
        return pushes;
    PUSHMSG message{};
    message.cbSize = sizeof message;
    while (PushRouter_GetMessage(router, &message) == S_OK) {
        pushes.push_back(Push{std::string(reinterpret_cast<char *>(message.pbBody), message.cbBody)});
        PushRouter_FreeMessage(&message);
    }
    PushRouter_Close(router);
    return pushes;
}

MM1_NOTIFICATION_INFO CentreTest::TakeNotification(const Phone &phone)
{
    MM1_NOTIFICATION_INFO info{};
    std::vector<Push> pushes = TakePushes(phone);
    EXPECT_EQ(pushes.size(), 1u) << phone.address;
    if (pushes.empty())
        return info;
    EXPECT_EQ(Mm1_PushKind(pushes[0].Data(), pushes[0].Size()), MM1_PUSH_NOTIFICATION);
    EXPECT_NE(Mm1_ParseNotification(session, pushes[0].Data(), pushes[0].Size(), &info), 0);
    return info;
}

int CentreTest::Retrieve(const Phone &phone, const MM1_NOTIFICATION_INFO &notification, MM1_RETRIEVE_RESULT *result)
{
    Use(phone);
    result->notifiedSize = notification.messageSize;
    return Mm1_Retrieve(session, notification.contentLocation, notification.transactionId, 0, u"\\in.dat", result);
}

std::vector<mmsc::JournalRecord> CentreTest::Journal() const
{
    std::optional<std::vector<mmsc::JournalRecord>> records = mmsc::ReadJournal(centre->JournalPath());
    EXPECT_TRUE(records.has_value());
    return records.value_or(std::vector<mmsc::JournalRecord>{});
}

std::vector<mms::Pdu> CentreTest::Requests(uint8_t type) const
{
    std::vector<mms::Pdu> pdus;
    for (const mmsc::JournalRecord &record : Journal()) {
        if (record.kind == mmsc::JournalRecord::Kind::Request && record.body.size() >= 2 &&
            uint8_t(record.body[1]) == type)
            pdus.push_back(Decode(record.body));
    }
    return pdus;
}

std::vector<uint8_t> CentreTest::RequestTypes() const
{
    std::vector<uint8_t> types;
    for (const mmsc::JournalRecord &record : Journal()) {
        if (record.kind == mmsc::JournalRecord::Kind::Request && record.body.size() >= 2)
            types.push_back(uint8_t(record.body[1]));
    }
    return types;
}

}  // namespace mm1_centre
