// The CDMA helper stand-in, called as any user of "Ferrow.dll" calls it: by
// ordinal, with the simulated network set in its registry key.
#include <gtest/gtest.h>

#include <cstring>

#include "core/files/RegUtils.h"
#include "ferrow/Ferrow.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

// Loads the library by name, fetches its functions by ordinal and compares their answers with
// state the tests write to the registry. SetState stores that state under HKEY_LOCAL_MACHINE.
// NetworkTime and ServiceError then load the library, make one call and unload it again, so a
// state change has to come before the call that should see it. The fixture drives the clock to
// kNow before each test, which lets the time answers be compared exactly.
LPCWSTR OrdinalName(WORD ordinal)
{
    // The loader reads a name pointer with only its low 16 bits set as an ordinal. The pointer
    // carries a number and must not be read as text.
    return reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(ordinal));
}

// Owns one load of the module. Copying is deleted because two owners would each call FreeLibrary
// for the same load.
class Library {
public:
    explicit Library(LPCWSTR name) : m_module(LoadLibraryW(name)) {}
    ~Library()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    HMODULE Handle() const { return m_module; }
    // Call the returned function while this Library is still alive, since the destructor gives up
    // its hold on the module.
    FARPROC Ordinal(WORD ordinal) const { return GetProcAddressW(m_module, OrdinalName(ordinal)); }

private:
    HMODULE m_module;
};

// SYSTEMTIME puts the day of the week third, before the day of the month. The 250 in the
// milliseconds field differs from every zone value expected below, so a field left as the clock
// gave it is noticed.
constexpr SYSTEMTIME kNow = {2026, 3, 2, 10, 14, 25, 30, 250};

class FerrowTest : public DeviceTest {
protected:
    void SetUp() override { Test_DriveClock(kNow); }
    void TearDown() override { Test_UseHostClock(); }

    static void SetState(LPCWSTR name, int value)
    {
        // The cast wraps negative values to 32 bits: -8 is stored as 4294967288.
        ASSERT_TRUE(Reg_WriteDword(FERROW_STATE_KEY, name, DWORD(value), FALSE, HKEY_LOCAL_MACHINE));
    }

    // The time call's answer, with the time it gave when it succeeded.
    static BOOL NetworkTime(SYSTEMTIME *time)
    {
        Library ferrow(u"Ferrow.dll");
        auto getTime = ProcAs<PFN_FERROW_GET_NETWORK_TIME>(ferrow.Ordinal(FERROW_ORDINAL_GET_NETWORK_TIME));
        EXPECT_NE(getTime, nullptr);
        return getTime ? getTime(time) : FALSE;
    }

    // Fills result[0] with the kind and result[1] with the code. A null array is passed straight
    // on, so that a test can check its refusal.
    static BOOL ServiceError(int result[2])
    {
        Library ferrow(u"Ferrow.dll");
        auto getError = ProcAs<PFN_FERROW_GET_SERVICE_ERROR>(ferrow.Ordinal(FERROW_ORDINAL_GET_SERVICE_ERROR));
        EXPECT_NE(getError, nullptr);
        return getError ? getError(result) : FALSE;
    }
};

TEST_F(FerrowTest, BothNamesLoadOneLibraryThatExportsOnlyItsTwoOrdinals)
{
    Library ferrow(u"Ferrow.dll");
    Library api(u"FerrowApi.dll");
    ASSERT_NE(ferrow.Handle(), nullptr);
    ASSERT_NE(api.Handle(), nullptr);
    for (WORD ordinal : {FERROW_ORDINAL_GET_SERVICE_ERROR, FERROW_ORDINAL_GET_NETWORK_TIME}) {
        EXPECT_NE(ferrow.Ordinal(ordinal), nullptr) << ordinal;
        // Equal addresses show that both names reach one loaded module and not two copies.
        EXPECT_EQ(api.Ordinal(ordinal), ferrow.Ordinal(ordinal)) << ordinal;
    }
    EXPECT_NE(ferrow.Ordinal(FERROW_ORDINAL_GET_SERVICE_ERROR), ferrow.Ordinal(FERROW_ORDINAL_GET_NETWORK_TIME));
    for (WORD ordinal : {1, 4})
        EXPECT_EQ(ferrow.Ordinal(ordinal), nullptr) << ordinal;
    EXPECT_EQ(GetProcAddressW(ferrow.Handle(), u"GetNetworkTime"), nullptr);
}

TEST_F(FerrowTest, NetworkTimeIsTheClockWithTheZoneInTheMillisecondsField)
{
    // A negative zone wraps in the 16-bit field: -8 becomes 65536 - 8 = 65528. The pair 20 and -20
    // are the outermost zones that succeed, as 21 and -21 are refused in a later test.
    const struct {
        int hours;
        WORD field;
    } cases[] = {{0, 0}, {9, 9}, {-8, 65528}, {20, 20}, {-20, 65516}, {-1, 65535}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hours);
        SetState(FERROW_ZONE_HOURS, c.hours);
        SYSTEMTIME time{};
        ASSERT_TRUE(NetworkTime(&time));
        SYSTEMTIME expected = kNow;
        expected.wMilliseconds = c.field;
        // SYSTEMTIME is eight WORDs without padding, so comparing the bytes compares every field,
        // the day of the week included.
        EXPECT_EQ(std::memcmp(&time, &expected, sizeof time), 0)
            << time.wYear << "-" << time.wMonth << "-" << time.wDay << " " << time.wHour << ":" << time.wMinute
            << ":" << time.wSecond << " ms " << time.wMilliseconds;
    }
}

TEST_F(FerrowTest, NetworkTimeWithoutAZoneSetIsInZoneZero)
{
    SYSTEMTIME time{};
    ASSERT_TRUE(NetworkTime(&time));
    EXPECT_EQ(time.wMilliseconds, 0);
    // A value of another type is not a zone.
    ASSERT_TRUE(Reg_WriteString(FERROW_STATE_KEY, FERROW_ZONE_HOURS, u"5", FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(NetworkTime(&time));
    EXPECT_EQ(time.wMilliseconds, 0);
}

TEST_F(FerrowTest, NetworkTimeFailsOnRequestAndForZonesItCannotEncode)
{
    SYSTEMTIME time{};
    // 65528 is how zone -8 looks in the answer, but as a setting it is a plain number of hours far
    // out of range.
    for (int hours : {21, -21, 65528}) {
        SetState(FERROW_ZONE_HOURS, hours);
        EXPECT_FALSE(NetworkTime(&time)) << hours;
    }
    SetState(FERROW_ZONE_HOURS, 3);
    SetState(FERROW_TIME_FAILS, 1);
    EXPECT_FALSE(NetworkTime(&time));
    // Success returns with the zone still at 3, so the failure before it came from the flag. The
    // null call that follows runs with a state that would otherwise succeed.
    SetState(FERROW_TIME_FAILS, 0);
    EXPECT_TRUE(NetworkTime(&time));
    EXPECT_FALSE(NetworkTime(nullptr));
}

TEST_F(FerrowTest, ServiceErrorReportsKindAndCodeOrNone)
{
    // The sevens would still be there if the call succeeded without writing its answer.
    int result[2] = {7, 7};
    ASSERT_TRUE(ServiceError(result));
    EXPECT_EQ(result[0], FERROW_NO_ERROR);
    EXPECT_EQ(result[1], 0);

    SetState(FERROW_ERROR_KIND, 1);
    SetState(FERROW_ERROR_CODE, -4);
    ASSERT_TRUE(ServiceError(result));
    EXPECT_EQ(result[0], 1);
    EXPECT_EQ(result[1], -4);

    // The failure flag wins over the kind and code, which are still set in the registry.
    SetState(FERROW_ERROR_FAILS, 1);
    EXPECT_FALSE(ServiceError(result));
    EXPECT_FALSE(ServiceError(nullptr));
}

}  // namespace
