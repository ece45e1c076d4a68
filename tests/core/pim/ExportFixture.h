// A device with a fixed time zone, clock and GUID sequence, a logged-on PIM
// application to seed items through, and the checks every export test makes:
// byte-for-byte against a reviewed golden file, and read back by an
// independent vCalendar/vCard reader.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/pim/Poom.h"
#include "platform/comref.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

// HRESULT checks (gtest's own exist only on Windows).
#define ASSERT_OK(expr) ASSERT_TRUE(SUCCEEDED(expr)) << #expr
#define EXPECT_OK(expr) EXPECT_TRUE(SUCCEEDED(expr)) << #expr
// Wide texts compared as strings (null reads as empty).
#define EXPECT_U16EQ(expected, actual) EXPECT_EQ(exporttest::Str(expected), exporttest::Str(actual))

namespace exporttest {

inline std::u16string Str(LPCWSTR text)
{
    return text ? text : u"";
}

// Central European time: +0100, +0200 from the last Sunday of March 02:00 to
// the last Sunday of October 03:00.
TIME_ZONE_INFORMATION CentralEurope();
// +0530 all year.
TIME_ZONE_INFORMATION India();
void SetZone(const TIME_ZONE_INFORMATION &zone);

SYSTEMTIME Time(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
DATE Date(int year, int month, int day, int hour = 0, int minute = 0);

template <class T>
void Put(T *item, HRESULT (T::*put)(BSTR), LPCWSTR text)
{
    ASSERT_OK((item->*put)(Bstr(text)));
}

class ExportTest : public DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new item of the store, as its typed interface (caller releases).
    IAppointment *NewAppointment();
    ITask *NewTask();
    IContact *NewContact();
    IItem *ItemOf(LONG oid);
    LONG Saved(IAppointment *item);
    LONG Saved(ITask *item);
    LONG Saved(IContact *item);
    // Fills an item New* made with seed and saves it; its oid, 0 when no item
    // was made.
    template <class T>
    LONG Seeded(T *created, const std::function<void(T *)> &seed)
    {
        ComRef<T> item(created);
        if (!item)
            return 0;
        seed(item.Get());
        return Saved(item.Get());
    }

    // Exports through a folder object of the given kind into kOut; the file's
    // bytes, or nothing when the export failed (then no file may be left).
    bool Export(poom_type type, LONG oid, std::string *bytes);
    // The exported bytes equal the golden file of that name.
    void ExpectGolden(const std::string &bytes, const std::string &golden);
    // What the reader understood of kOut; the test fails when it refuses it.
    std::string Read(const std::string &kind, const std::string &args = "");
    bool OutExists() const;

    static constexpr LPCWSTR kOut = u"\\My Documents\\export.out";
    static constexpr const char *kOutHost = "My Documents/export.out";
    ComRef<IPOutlookApp2> m_app;
};

// The source tree's copy of a test file.
std::string SourceFile(const std::string &name);

}  // namespace exporttest
