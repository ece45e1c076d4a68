// tessaly device on a fresh device and after the phone's state changes, as a
// user types it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "support/TestDevice.h"

namespace {

// Runs tessaly device as a separate process and checks its report of the phone, network, storage
// and backlight. The tests change the device's registry, or hold power requirements in their own
// process, and then run the tool again to see the change. Tessaly expects each run to succeed, and
// Device turns the report into a map by line name, so a test can look at single values. Free space
// is set before each test, because it would otherwise not be a known number.
class DeviceCommand : public DeviceTest {
protected:
    // The device reports a fixed free space, so the whole output is known.
    void SetUp() override { Tessaly("reg set 'HKLM\\Platform\\Storage' FreeKB dword 2048"); }

    // Returns the standard output. A failure is recorded with the arguments and the tool's error
    // text, but the test continues with whatever was printed.
    std::string Tessaly(const std::string &args)
    {
        std::string out, err;
        int status = RunTool(device.Root(), "tessaly " + args, &out, &err);
        EXPECT_EQ(status, 0) << args << ": " << err;
        return out;
    }

    // The lines of tessaly device by name.
    std::map<std::string, std::string> Device()
    {
        std::map<std::string, std::string> values;
        std::istringstream lines(Tessaly("device"));
        std::string line;
        while (std::getline(lines, line)) {
            // The split is at the first colon followed by a space, so a value may hold further
            // text, such as D2 (pid 7). A line without the separator is reported and left out of
            // the map.
            size_t colon = line.find(": ");
            EXPECT_NE(colon, std::string::npos) << line;
            if (colon != std::string::npos)
                values[line.substr(0, colon)] = line.substr(colon + 2);
        }
        return values;
    }
};

TEST_F(DeviceCommand, AFreshDeviceIsAPhoneAtHomeOn3G)
{
    // The full text is compared, so the order of the lines counts too, and a new line in the
    // report must be added here.
    EXPECT_EQ(Tessaly("device"), "network: GSM\n"
                                 "cdma-rules: yes\n"
                                 "roaming: no\n"
                                 "roaming-blocks-download: no\n"
                                 "radio-off: no\n"
                                 "camped-3g: yes\n"
                                 "1x-call: no\n"
                                 "volume: 5\n"
                                 "ringer: 5\n"
                                 "free-kb: 2048\n"
                                 "backlight: -\n"
                                 "reserve-kb: 1024\n"
                                 "cdma-time: -1\n"
                                 "service-error: -1\n"
                                 "data-context-free: yes\n"
                                 "mms-destination-up: no\n"
                                 "home-sim: no\n");
    std::string out, err;
    // RunTool is called directly because the fixture's Tessaly would record the expected status 2
    // as a failure.
    EXPECT_EQ(RunTool(device.Root(), "tessaly device extra", &out, &err), 2);
}

TEST_F(DeviceCommand, PhoneStateChangesShowOnTheNextRun)
{
    const char *ui = "'HKLM\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI'";
    // The steps build on each other, as nothing is reset between them, so their order matters.
    // Roaming alone blocks no download, and the second step adds the setting that does. The
    // network shows as GSM on a fresh device with the CDMA rules on, but once MultiNetworkFlag is
    // 1 and the scanned type goes back to 0, the rules are off. A deleted Ringer value shows as a
    // dash.
    const struct {
        std::vector<std::string> sets;
        std::map<std::string, std::string> shown;
    } steps[] = {
        {{"reg set 'HKLM\\System\\State\\Phone' Status dword 0x200"},
         {{"roaming", "yes"}, {"roaming-blocks-download", "no"}}},
        {{std::string("reg set ") + ui + " DownloadHomeNetworkOnly dword 1"}, {{"roaming-blocks-download", "yes"}}},
        // A call shows only once the transport's notifications tell it.
        {{"reg set 'HKLM\\System\\State\\Phone' Status dword 0x20000010",
          "reg set 'HKLM\\System\\OEM_State\\RSSI' CSAF dword 0"},
         {{"roaming", "no"}, {"radio-off", "yes"}, {"camped-3g", "no"}, {"1x-call", "no"}}},
        {{"reg set 'HKCU\\ControlPanel\\Volume' Volume dword 0x33333333",
          "reg delete 'HKCU\\ControlPanel\\Volume' Ringer"},
         {{"volume", "1"}, {"ringer", "-"}}},
        {{std::string("reg set ") + ui + " MultiNetworkFlag dword 1",
          "reg set 'HKLM\\Security\\RIL' LastScannedNetworkType dword 1"},
         {{"network", "CDMA"}, {"cdma-rules", "yes"}}},
        {{"reg set 'HKLM\\Security\\RIL' LastScannedNetworkType dword 0", std::string("reg set ") + ui +
                                                                                " ReservedSpace dword 4096"},
         {{"network", "GSM"}, {"cdma-rules", "no"}, {"reserve-kb", "4096"}}},
        {{"reg set 'HKLM\\Platform\\Sim' Present dword 1", "reg set 'HKLM\\Platform\\Sim' IMSI sz 310260123456789",
          "reg set 'HKLM\\Platform\\Radio' HomeNetworkCode sz 31026"},
         {{"home-sim", "yes"}}},
        // The MMS destination may connect, and one cellular connection then
        // leaves the only data context to it.
        {{"reg set 'HKLM\\Platform\\Connections' ProbeReady dword 1",
          "reg set 'HKLM\\System\\State\\Connections' Count dword 1",
          "reg set 'HKLM\\System\\State\\Connections\\Cellular' Count dword 1"},
         {{"mms-destination-up", "yes"}, {"data-context-free", "yes"}}},
        {{"reg set 'HKLM\\Platform\\Connections' ProbeReady dword 0"},
         {{"mms-destination-up", "no"}, {"data-context-free", "no"}}},
    };
    // The first setting of a step names it in a failure, and all its settings are written before
    // the device is read once.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.sets.front());
        for (const std::string &set : step.sets)
            Tessaly(set);
        auto values = Device();
        // Only the names listed for the step are compared. A name absent from the report gives an
        // empty string, which matches none of the expected values.
        for (const auto &[name, value] : step.shown)
            EXPECT_EQ(values[name], value) << name;
    }
}

// A fresh device reports -1 for both lines, so the values here come from the settings made in this
// test.
TEST_F(DeviceCommand, TheCdmaNetworkGivesItsTimeAndServiceError)
{
    const char *ui = "'HKLM\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI'";
    Tessaly(std::string("reg set ") + ui + " EnableCDMATimeStamp dword 1");
    Tessaly(std::string("reg set ") + ui + " IsSupportCDMA dword 1");
    Tessaly("reg set 'HKLM\\Software\\Ferrow\\Network' ErrorKind dword 0");
    Tessaly("reg set 'HKLM\\Software\\Ferrow\\Network' ErrorCode dword 3");
    auto values = Device();
    // Kind 0 with code 3 is reported as the single number -302.
    EXPECT_EQ(values["service-error"], "-302");
    // Seconds of the network's UTC now: past 2020 at least.
    EXPECT_GT(std::stoll(values["cdma-time"]), 1577836800LL);
}

// The test's own process holds the requirements: the tool, another process
// of the device, sees them.
TEST_F(DeviceCommand, TheBacklightLineShowsTheStrongestRequirementHeld)
{
    // The report names the process that holds the requirement, which here is the test and not the
    // tool.
    const std::string pid = " (pid " + std::to_string(GetCurrentProcessId()) + ")";
    HANDLE dim = SetPowerRequirement(u"BKL1:", D2, POWER_NAME, nullptr, 0);
    // This is stronger than the backlight's D2 but belongs to another device, so the line must
    // stay at D2.
    HANDLE other = SetPowerRequirement(u"WAV1:", D0, POWER_NAME, nullptr, 0);
    ASSERT_TRUE(dim && other);
    EXPECT_EQ(Device()["backlight"], "D2" + pid);

    // A lower D number means more power, so D0 outranks D2. The name in small letters has to count
    // as the same device.
    HANDLE full = SetPowerRequirement(u"bkl1:", D0, POWER_NAME, nullptr, 0);
    HANDLE weaker = SetPowerRequirement(u"BKL1:", D3, POWER_NAME, nullptr, 0);
    ASSERT_TRUE(full && weaker);
    EXPECT_EQ(Device()["backlight"], "D0" + pid);

    // With the strongest gone, the line must fall back to D2 and not to D3, which was requested
    // last.
    ASSERT_EQ(ReleasePowerRequirement(full), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(Device()["backlight"], "D2" + pid);
    ASSERT_EQ(ReleasePowerRequirement(dim), DWORD(ERROR_SUCCESS));
    ASSERT_EQ(ReleasePowerRequirement(weaker), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(Device()["backlight"], "-") << "another device's requirement is not the backlight's";
}

}  // namespace
