// The test plug-in, loaded by its device path as the transport loads a
// client's library: each call is read back from the device, and a check
// installed through the test's own reference runs inside the call.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TestDevice.h"
#include "support/TestPluginCalls.h"

namespace {

class TestPluginTest : public DeviceTest {
protected:
    void SetUp() override { setenv("TESSALY_MODULE_PATH", TestPluginFolder().c_str(), 1); }
    void TearDown() override { unsetenv("TESSALY_MODULE_PATH"); }
};

// What the transport does with a client's library: load it by its path, call
// its export once, free it.
int CallPluginAsTheTransport(const WCHAR *appId, MMSPLUGIN_NOTIFY info)
{
    HMODULE module = LoadLibraryW(TEST_PLUGIN_PATH);
    if (!module)
        return -1000;
    auto notify = ProcAs<PFN_MMSPLUGIN_NOTIFY>(GetProcAddressW(module, MMSPLUGIN_NOTIFY_EXPORT_NAME));
    int answer = notify ? notify(appId, &info) : -1001;
    FreeLibrary(module);
    return answer;
}

}  // namespace

TEST_F(TestPluginTest, EachCallIsReadBackFromTheDevice)
{
    EXPECT_TRUE(ReadTestPluginCalls().empty());

    EXPECT_EQ(0, CallPluginAsTheTransport(u"com.example.app", {16, MMSPLUGIN_KIND_SENT, 0x1234, 0}));
    EXPECT_EQ(0, CallPluginAsTheTransport(u"caf\u00e9\tid", {16, MMSPLUGIN_KIND_RETRIEVED, 0xFFFF, -200}));
    EXPECT_EQ(0, CallPluginAsTheTransport(nullptr, {12, 7, 0, 451}));

    EXPECT_EQ((std::vector<TestPluginCall>{{u"com.example.app", 16, 0, 0x1234, 0},
                                           {u"caf\u00e9\tid", 16, 1, 0xFFFF, -200},
                                           {u"", 12, 7, 0, 451}}),
              ReadTestPluginCalls());
}

TEST_F(TestPluginTest, AnInstalledCheckRunsInsideEachCallWhileTheTestHoldsThePlugin)
{
    TestPluginHold plugin;
    ASSERT_TRUE(plugin.Loaded());
    std::vector<TestPluginCall> seen;
    ASSERT_TRUE(plugin.SetCheck([&](const WCHAR *appId, const MMSPLUGIN_NOTIFY &info) {
        // Inside the call: it is not written yet.
        EXPECT_EQ(seen.size(), ReadTestPluginCalls().size());
        seen.push_back({appId, info.cbSize, info.kind, info.key, info.result});
        return 7;
    }));

    // The transport's load and free leave the test's reference and its check.
    EXPECT_EQ(7, CallPluginAsTheTransport(u"first", {16, MMSPLUGIN_KIND_RETRIEVED, 42, 0}));
    EXPECT_EQ(7, CallPluginAsTheTransport(u"second", {16, MMSPLUGIN_KIND_SENT, 43, 210}));
    std::vector<TestPluginCall> expected = {{u"first", 16, 1, 42, 0}, {u"second", 16, 0, 43, 210}};
    EXPECT_EQ(expected, seen);
    EXPECT_EQ(expected, ReadTestPluginCalls());

    // Taken out again, the call goes on without it.
    ASSERT_TRUE(plugin.SetCheck(nullptr));
    EXPECT_EQ(0, CallPluginAsTheTransport(u"third", {16, MMSPLUGIN_KIND_SENT, 44, 0}));
    EXPECT_EQ(2u, seen.size());
    EXPECT_EQ(3u, ReadTestPluginCalls().size());
}
