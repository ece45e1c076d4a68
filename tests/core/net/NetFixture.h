// A device with a driven clock, settings written through the settings
// tables and, on request, an event hub in the process singleton.
#pragma once

#include <memory>

#include "NetClock.h"
#include "core/framework/Global.h"
#include "core/net/EventHub.h"
#include "core/settings/Settings.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

// A hub state in the tables below: no hub at all.
constexpr LONGLONG kNoHub = -1;

constexpr LONGLONG kUnitsPerMinute = 600000000LL;

class NetTest : public DeviceTest {
protected:
    void SetUp() override { Test_DriveClock(kNow); }

    void TearDown() override
    {
        UseHub(kNoHub);
        QVR_Global::DestroyGlobal();
        Test_UseHostClock();
    }

    static void SetDword(int id, DWORD value) { ASSERT_TRUE(Config_SetDword(id, value, FALSE)); }

    // A hub that has told the phone status (kNoHub: none in the singleton).
    void UseHub(LONGLONG status)
    {
        QVR_Global *global = QVR_Global::GetGlobal();
        ASSERT_NE(global, nullptr);
        global->m_pEventHub = nullptr;
        m_hub.reset();
        if (status == kNoHub)
            return;
        m_hub = std::make_unique<CEventHub>();
        m_hub->m_dwState = DWORD(status);
        m_hub->m_dwReported = DWORD(status);
        global->m_pEventHub = m_hub.get();
    }

private:
    std::unique_ptr<CEventHub> m_hub;
};
