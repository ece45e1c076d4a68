// What the QVR_Poom tests share: a seeder that puts items into the device's
// store through the object model, the way any other program of the device
// would.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/pim/Poom.h"
#include "platform/comref.h"
#include "platform/windows.h"
#include "support/CStringText.h"
#include "support/TestDevice.h"

inline DATE MakeDate(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = second;
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&time, &date));
    return date;
}

// Its own logged-on application object, for seeding; gives back COM and the
// application when it goes (or on Close), so that the QVR_Poom objects under
// test are the only holders left.
class PimSeeder {
public:
    PimSeeder()
    {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_PimApplication, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp2,
                                         m_app.OutVoid()));
        if (m_app) {
            EXPECT_EQ(S_OK, m_app->Logon(nullptr));
        }
    }
    ~PimSeeder() { Close(); }
    PimSeeder(const PimSeeder &) = delete;
    PimSeeder &operator=(const PimSeeder &) = delete;

    void Close()
    {
        if (m_closed)
            return;
        m_closed = true;
        if (m_app)
            m_app->Logoff();
        m_app.Reset();
        CoUninitialize();
    }

    IPOutlookApp2 *App() const { return m_app.Get(); }

    // A new item of that kind, filled by fill, saved; its oid (0 on failure).
    template <class T>
    LONG Add(int kind, REFIID iid, const std::function<void(T *)> &fill)
    {
        ComRef<IDispatch> item;
        if (!m_app || FAILED(m_app->CreateItem(kind, item.Out())))
            return 0;
        ComRef<T> typed = item.template As<T>(iid);
        if (!typed)
            return 0;
        fill(typed.Get());
        EXPECT_EQ(S_OK, typed->Save());
        LONG oid = 0;
        EXPECT_EQ(S_OK, typed->get_Oid(&oid));
        return oid;
    }
    LONG AddContact(const std::function<void(IContact *)> &fill)
    {
        return Add<IContact>(PIM_ITEM_CONTACT, IID_IContact, fill);
    }
    LONG AddAppointment(const std::function<void(IAppointment *)> &fill)
    {
        return Add<IAppointment>(PIM_ITEM_APPOINTMENT, IID_IAppointment, fill);
    }
    LONG AddTask(const std::function<void(ITask *)> &fill)
    {
        return Add<ITask>(PIM_ITEM_TASK, IID_ITask, fill);
    }

private:
    ComRef<IPOutlookApp2> m_app;
    bool m_closed = false;
};

// A fresh device with a seeder ready.
class PoomStoreTest : public DeviceTest {
protected:
    PimSeeder seed;
};
