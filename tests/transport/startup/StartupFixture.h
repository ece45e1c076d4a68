// The transport's start-up in the test process, on a fresh device and a
// driven clock. Whatever a test started is ended again, the start-up's
// store logon included, so each test leaves nothing behind.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "../service/StoreMessages.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/settings/Settings.h"
#include "platform/testing.h"
#include "store/MediaSteps.h"
#include "platform/windows.h"
#include "support/MessagePump.h"
#include "support/TestDevice.h"
#include "transport/service/TransportStartup.h"

namespace startup_test {

constexpr SYSTEMTIME kStartupClock = {2026, 5, 2, 12, 9, 30, 0, 0};

class StartupTest : public DeviceTest {
protected:
    void SetUp() override
    {
        unsetenv("TESSALY_MODULE_PATH");
        Test_DriveClock(kStartupClock);
    }

    void TearDown() override
    {
        UnInitTransport();
        while (QVR_Global::PeekGlobal() && QVR_Global::PeekGlobal()->m_nFormFactoryUsers > 0)
            Transport_FormsUninit();
        StoreSession_Logoff(&g_TransportSession);
        QVR_Global::DestroyGlobal();
        Test_HideModule(nullptr);
        Test_UseHostClock();
    }

    // The transport windows of the process.
    static std::vector<HWND> TransportWindows()
    {
        std::vector<HWND> found;
        EnumWindows(
            [](HWND hwnd, LPARAM list) {
                WCHAR name[64] = {};
                GetClassNameW(hwnd, name, 64);
                if (std::u16string_view(name) == MMS_TRANSPORT_WND_CLASS)
                    reinterpret_cast<std::vector<HWND> *>(list)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    // A new unread MMS message of the folder, made through a session of the
    // test's own that the process borrows as a library call does; its key.
    static int NewMmsMessage(ULONG folderTag)
    {
        CProcessLease lease;
        EXPECT_TRUE(lease.Begin(TRUE));
        auto message = NewStoreMessage(lease.Session()->store, folderTag);
        if (!message)
            return -1;
        CMsgProps *props = message->GetProps();
        EXPECT_TRUE(props->SetState(1));
        EXPECT_TRUE(props->SetFlags(0, TRUE, FALSE));
        return props->GetKey();
    }

    // Whether the running transport still hears of the store: a new message
    // in the Inbox raises the unread count it keeps.
    static bool TransportSeesNewMessages()
    {
        const DWORD before = Config_GetDword(SETTING_DWORD_MMS_UNREAD_COUNT);
        NewMmsMessage(PR_STORE_INBOX_ENTRYID);
        EXPECT_TRUE(Test_WaitForStoreNotifications());
        return PumpMessagesUntil([&] { return Config_GetDword(SETTING_DWORD_MMS_UNREAD_COUNT) == before + 1; },
                                 std::chrono::seconds(10));
    }
};

}  // namespace startup_test
