// A logged-on device whose messages are bound as CMMSMessage objects, with
// the clock driven in a zone without offset (local seconds = UTC seconds)
// and packages written through the protocol library's own writer.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/files/PathUtils.h"
#include "core/net/Mm1Library.h"
#include "platform/comref.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/session/StoreFixture.h"
#include "support/CStringText.h"
#include "support/PackageWriter.h"
#include "tools/common/Utf8.h"

namespace message_test {

constexpr ULONGLONG kUnixEpochUnits = 116444736000000000ULL;
constexpr ULONGLONG kUnitsPerSecond = 10000000ULL;
constexpr LPCWSTR kContents = u"\\My Documents\\UAContents\\";

// Host-side spelling of an ASCII device path ("\A\b.dat" -> "A/b.dat").
inline std::string HostRelative(const std::u16string &devicePath)
{
    std::string path;
    for (char16_t c : devicePath)
        path += c == u'\\' ? '/' : char(c);
    return path[0] == '/' ? path.substr(1) : path;
}

struct SourcePart {
    std::string fileName;
    std::string contentType;
    std::string bytes;
};

class MessageTest : public StoreTest {
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        ASSERT_NE(nullptr, m_session.store);
        m_helper = std::make_unique<CStoreHelper>(m_session.store);
        TIME_ZONE_INFORMATION utc{};
        ASSERT_TRUE(SetTimeZoneInformation(&utc));
    }
    void TearDown() override
    {
        m_helper.reset();
        Test_UseHostClock();
        StoreTest::TearDown();
    }

    std::vector<BYTE> NewEntry(ULONG folderTag = PR_STORE_INBOX_ENTRYID)
    {
        IMessage *message = nullptr;
        EXPECT_EQ(S_OK, m_helper->CreateMessage(folderTag, &message));
        if (!message)
            return {};
        std::vector<BYTE> id = EntryIdOf(message);
        message->Release();
        return id;
    }

    // A new message of the folder, bound with the mode (0 sets it up as a
    // new MMS message).
    std::unique_ptr<CMMSMessage> NewMessage(ULONG folderTag = PR_STORE_INBOX_ENTRYID, int mode = 0)
    {
        std::vector<BYTE> id = NewEntry(folderTag);
        return Bind(id, mode);
    }

    static std::unique_ptr<CMMSMessage> Bind(const std::vector<BYTE> &id, int mode = MMSMSG_OPEN_ATTACH,
                                             LPCWSTR folder = nullptr)
    {
        auto message = std::make_unique<CMMSMessage>();
        EXPECT_TRUE(message->Open(ULONG(id.size()), id.data(), folder, mode));
        return message;
    }

    // A property as the store holds it; -12345 when it is missing.
    static LONG RawLong(CMMSMessage &message, ULONG tag)
    {
        ComRef<IMessage> stored(message.OpenMapiMessage());
        SPropValue *value = nullptr;
        if (!stored.Get() || !Mapi_GetOneProp(stored.Get(), tag, &value))
            return -12345;
        LONG result = PROP_TYPE(tag) == PT_BOOLEAN ? value->Value.b : value->Value.l;
        MAPIFreeBuffer(value);
        return result;
    }

    static std::u16string RawText(CMMSMessage &message, ULONG tag)
    {
        ComRef<IMessage> stored(message.OpenMapiMessage());
        return stored.Get() ? TextProp(stored.Get(), tag) : u"<no message>";
    }

    // Seconds since 1970 of a stored time property; 0 when it is missing.
    static ULONGLONG RawSeconds(CMMSMessage &message, ULONG tag)
    {
        ComRef<IMessage> stored(message.OpenMapiMessage());
        SPropValue *value = nullptr;
        if (!stored.Get() || !Mapi_GetOneProp(stored.Get(), tag, &value))
            return 0;
        ULONGLONG units = (ULONGLONG(value->Value.ft.dwHighDateTime) << 32) | value->Value.ft.dwLowDateTime;
        MAPIFreeBuffer(value);
        return (units - kUnixEpochUnits) / kUnitsPerSecond;
    }

    // Local time (the zone has no offset) at the seconds since 1970.
    static void SetNow(DWORD seconds)
    {
        ULONGLONG units = kUnixEpochUnits + seconds * kUnitsPerSecond;
        FILETIME time = {DWORD(units), DWORD(units >> 32)};
        SYSTEMTIME utc;
        ASSERT_TRUE(FileTimeToSystemTime(&time, &utc));
        Test_DriveClock(utc);
    }

    static std::u16string PackagePath(CMMSMessage &message)
    {
        CString path;
        return S(*message.GetPackagePath(&path));
    }

    // Writes the part files into \Src\ and the package through the library,
    // with smil as its root when given.
    void WritePackage(const std::u16string &packagePath, const std::vector<SourcePart> &parts,
                      const std::string &smil = "")
    {
        std::vector<WrittenPart> written;
        for (const SourcePart &part : parts)
            written.push_back({part.fileName, part.contentType, part.bytes, u"", u""});
        WritePartsPackage(device, packagePath, written, smil);
    }

    bool HostExists(const std::u16string &devicePath) const
    {
        return std::filesystem::exists(device.Host(HostRelative(devicePath)));
    }

    std::unique_ptr<CStoreHelper> m_helper;
};

}  // namespace message_test
