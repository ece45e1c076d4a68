/*
 * Checks which way requests leave the phone and what they carry: through the proxy of the profile,
 * directly in spite of proxy variables in the environment, not at all under a WAP 1 profile, and
 * with extra headers from the registry. The tests set up the profile, environment or registry
 * first, make the call, and then read the targets, headers and number of requests from the
 * centre's journal.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include "CentreFixture.h"
#include "platform/registry.h"

namespace mm1_centre {
namespace {

class Roads : public CentreTest {
protected:
    size_t RequestCount() const
    {
        size_t count = 0;
        for (const mmsc::JournalRecord &record : Journal())
            count += record.kind == mmsc::JournalRecord::Kind::Request;
        return count;
    }
};

TEST_F(Roads, TheCentreAsProxyCarriesAnUnresolvableCentreAddress)
{
    MakePackage(a);
    // Names under .invalid never resolve, so the send can succeed only if the host name is left to
    // the proxy, which here is the centre itself.
    EXPECT_EQ(UseProfile("http://mmsc.invalid/mms/+15550001", "127.0.0.1", centre->Port()), 1);
    ASSERT_EQ(Send(a, u"+15550002", false, nullptr), 0);
    const std::vector<mmsc::JournalRecord> journal = Journal();
    ASSERT_FALSE(journal.empty());
    // A proxy is given the whole URL as target, where a direct request names just the path.
    EXPECT_EQ(journal[0].target, "http://mmsc.invalid/mms/+15550001");

    // B fetches through the proxy as well.
    Use(b);
    EXPECT_EQ(UseProfile("http://mmsc.invalid/mms/+15550002", "127.0.0.1", centre->Port()), 1);
    MM1_NOTIFICATION_INFO notification = TakeNotification(b);
    ASSERT_NE(notification.contentLocation, nullptr);
    const std::string location = notification.contentLocation;
    MM1_RETRIEVE_RESULT result{};
    ASSERT_EQ(Retrieve(b, notification, &result), 0);
    bool absoluteGet = false;
    for (const mmsc::JournalRecord &record : Journal())
        absoluteGet |= record.method == "GET" && record.target == location;
    EXPECT_TRUE(absoluteGet) << "the GET names the whole location";
}

TEST_F(Roads, EnvironmentProxiesChangeNothing)
{
    MakePackage(a);
    // Sending through this address would fail, so a result of 0 shows that the variables were not
    // used.
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "all_proxy", "ALL_PROXY"})
        setenv(name, "http://127.0.0.1:9", 1);
    setenv("no_proxy", "", 1);
    // The result is kept until the variables are cleared again, so they cannot reach later tests
    // in this process.
    const int result = Send(a, u"+15550002", false, nullptr);
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "all_proxy", "ALL_PROXY", "no_proxy"})
        unsetenv(name);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(RequestCount(), 1u);
}

TEST_F(Roads, Wap1ProfilesMakeNoTraffic)
{
    MakePackage(a);
    // The URL is the centre's real address, so the calls fail because of the profile and not
    // because of the host.
    EXPECT_EQ(UseProfile(centre->DeviceUrl(a.address), "", 0, 0), 1);
    EXPECT_EQ(Send(a, u"+15550002", false, nullptr), MM1_RESULT_UNREACHABLE);
    EXPECT_EQ(Mm1_NotifyResponse(session, centre->Url().c_str(), "T1"), MM1_RESULT_UNREACHABLE);
    EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(Roads, DeviceHeadersGoOutUnlessTheyCouldSplitTheRequest)
{
    MakePackage(a);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader", 0,
                              nullptr, 0, 0, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    auto set = [key](LPCWSTR name, const std::u16string &value) {
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(WCHAR)));
    };
    set(u"X-Device-Number", u"+15550001");
    set(u"X-Split", u"one\r\nX-Injected: yes");
    RegCloseKey(key);
    ASSERT_EQ(Send(a, u"+15550002", false, nullptr), 0);
    const std::vector<mmsc::JournalRecord> journal = Journal();
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal[0].Header("X-Device-Number"), "+15550001");
    // The header is dropped whole, not cut off at the line break.
    EXPECT_FALSE(journal[0].Header("X-Split"));
    EXPECT_FALSE(journal[0].Header("X-Injected"));
}

}  // namespace
}  // namespace mm1_centre
