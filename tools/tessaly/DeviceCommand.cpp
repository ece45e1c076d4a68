// tessaly device: the phone as the core library sees it (network, roaming,
// radio, call, volumes, free space, who holds the backlight, the CDMA
// network's time and service error, a free data context, the MMS destination
// and the home SIM), one "name: value" line each, read through the same
// functions the transport asks.
#include <cstdio>
#include <memory>
#include <string>

#include "core/framework/Global.h"
#include "core/net/Cdma.h"
#include "core/net/DeviceState.h"
#include "core/net/EventHub.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/testing.h"
#include "platform/wstring.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

constexpr char kUnknown[] = "-";

// The event hub of the process singleton, built from the device's state for
// as long as the command runs.
class ScopedEventHub {
public:
    CEventHub *operator->() const { return m_hub.get(); }

    ScopedEventHub() : m_hub(std::make_unique<CEventHub>())
    {
        if (QVR_Global *global = QVR_Global::GetGlobal())
            global->m_pEventHub = m_hub.get();
    }
    ~ScopedEventHub()
    {
        if (QVR_Global *global = QVR_Global::GetGlobal())
            global->m_pEventHub = nullptr;
        QVR_Global::DestroyGlobal();
    }
    ScopedEventHub(const ScopedEventHub &) = delete;
    ScopedEventHub &operator=(const ScopedEventHub &) = delete;

private:
    std::unique_ptr<CEventHub> m_hub;
};

void PrintLine(const char *name, const std::string &value)
{
    std::printf("%s: %s\n", name, value.c_str());
}

std::string YesNo(BOOL value)
{
    return value ? "yes" : "no";
}

std::string Volume(UINT soundType)
{
    DWORD step = 0;
    return getVolume(soundType, &step) ? std::to_string(step) : kUnknown;
}

std::string FreeKilobytes()
{
    ULARGE_INTEGER totalFree{};
    if (!GetDiskFreeSpaceExW(u"\\", nullptr, nullptr, &totalFree))
        return kUnknown;
    return std::to_string(totalFree.QuadPart / 1024);
}

// The strongest requirement held on the backlight by a live process of the
// device: its state and holder.
std::string Backlight()
{
    const TEST_POWER_REQUIREMENT *strongest = nullptr;
    auto held = Test_ReadPowerRequirements();
    for (const TEST_POWER_REQUIREMENT &r : held)
        if (lstrcmpiW(r.device.c_str(), u"BKL1:") == 0 && (!strongest || r.state < strongest->state))
            strongest = &r;
    if (!strongest)
        return kUnknown;
    // Piece by piece: gcc 12 at -O3 takes a literal joined to a temporary
    // for a copy of unbounded size.
    std::string line = "D";
    line += std::to_string(strongest->state);
    line += " (pid ";
    line += std::to_string(strongest->processId);
    line += ")";
    return line;
}

int PrintDevice()
{
    ScopedEventHub hub;
    PrintLine("network", Net_GetCurrentNetwork() == NET_CDMA ? "CDMA" : "GSM");
    PrintLine("cdma-rules", YesNo(Net_UsesCdmaRules(nullptr)));
    PrintLine("roaming", YesNo(Net_IsRoaming(TRUE)));
    PrintLine("roaming-blocks-download", YesNo(Net_IsRoaming(FALSE)));
    PrintLine("radio-off", YesNo(Net_IsPhoneRadioOff()));
    PrintLine("camped-3g", YesNo(isCamp3G()));
    PrintLine("1x-call", YesNo(Net_Is1xRttCoverage()));
    PrintLine("volume", Volume(SOUND_TYPE_SYSTEM));
    PrintLine("ringer", Volume(SOUND_TYPE_RINGER));
    PrintLine("free-kb", FreeKilobytes());
    PrintLine("backlight", Backlight());
    PrintLine("reserve-kb", std::to_string(Config_GetDword(SETTING_DWORD_RESERVED_SPACE)));
    PrintLine("cdma-time", std::to_string(Time_GetCdmaNetworkTime()));
    PrintLine("service-error", std::to_string(Cdma_GetServiceError()));
    PrintLine("data-context-free", YesNo(Conn_HasFreeDataContext()));
    PrintLine("mms-destination-up", YesNo(Conn_IsMmsDestinationUp()));
    // Waits up to 5 s for the radio's answer.
    PrintLine("home-sim", YesNo(hub->IsHomeSim()));
    return 0;
}

}  // namespace

void AddDeviceCommand(Command &root)
{
    root.Add("device", "prints the phone as the core library sees it, one \"name: value\" line each", {""},
             [](const Command &) { return PrintDevice(); });
}
