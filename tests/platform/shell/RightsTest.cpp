/*
 * Checks what a rights object grants, how counts are spent and how dates and encryption affect a
 * container. A test puts a container at \pic.gif, either with its rights in one combined message
 * or by installing rights under a content URI and writing a container with the same URI. Verify
 * then asks without spending anything, while OpenAndCommit opens the file and uses the right once.
 * Test_GetDrmCount shows what is left: -1 is unlimited, and -2 means that no rights are installed
 * for the content.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "DrmFixtures.h"

using namespace drmtest;

namespace {

// Gives noon of the day, so whole-day steps of the clock stay well clear of the midnight limits in
// the tests.
SYSTEMTIME Utc(WORD year, WORD month, WORD day)
{
    SYSTEMTIME t = {};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = 12;
    return t;
}

class RightsTest : public DeviceTest {
protected:
    // A clock driven by one test must not decide the dates of the next.
    void TearDown() override { Test_UseHostClock(); }

    // Installs a combined-delivery message holding `rights` as \pic.gif.
    void InstallCombined(const std::string &rights)
    {
        device.WriteFile("in.dm", Combined(rights, "image/gif", "GIF89a"));
        ASSERT_EQ(FileDrmStoreContent(u"\\in.dm", u"\\pic.gif", nullptr, nullptr), S_OK);
    }
    static HRESULT Verify(DWORD right) { return FileDrmVerifyRights(nullptr, u"\\pic.gif", right, 1, nullptr); }
    // Opens \pic.gif and commits one use of `right`.
    static HRESULT OpenAndCommit(DWORD right)
    {
        HANDLE file = INVALID_HANDLE_VALUE;
        HRESULT hr = FileDrmCreateFile(u"\\pic.gif", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file);
        // A failed open leaves nothing to commit or close. Its code is returned as it is, so
        // callers cannot tell it from a failed commit.
        if (FAILED(hr))
            return hr;
        // The use is spent here and not by the open. The handle is closed whether or not the
        // commit succeeds.
        hr = FileDrmCommitRights(file, right, 1);
        CloseHandle(file);
        return hr;
    }
};

TEST_F(RightsTest, PermissionsGrantTheirRightsUnderCountAndDateConstraints)
{
    InstallCombined(Rights("<o-dd:play/>"
                           "<o-dd:display><o-ex:constraint><o-dd:count>3</o-dd:count></o-ex:constraint></o-dd:display>"
                           "<o-dd:execute><o-ex:constraint><o-dd:interval>P30D</o-dd:interval></o-ex:constraint>"
                           "</o-dd:execute>"
                           "<o-dd:print><o-ex:constraint><o-dd:count>0</o-dd:count></o-ex:constraint></o-dd:print>"));
    // `count` is what must be left after the check: -1 for the unconstrained play, and still 3 for
    // display, since verifying spends nothing.
    struct Case {
        DWORD right;
        HRESULT result;
        int count;
    } cases[] = {
        {FDRRF_PLAY, S_OK, -1},
        {FDRRF_DISPLAY, S_OK, 3},
        {FDRRF_EXECUTE, E_DRM_NO_RIGHTS, 0},  // an interval is not enforced here
        {FDRRF_PRINT, E_DRM_NO_RIGHTS, 0},    // a count of 0 is no permission
        {FDRRF_FORWARD, E_DRM_NO_RIGHTS, 0},  // combined delivery never forwards
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Verify(c.right), c.result) << c.right;
        EXPECT_EQ(Test_GetDrmCount(u"\\pic.gif", c.right), c.count) << c.right;
    }
    EXPECT_EQ(Verify(0x20), E_INVALIDARG);
    // Both rights are granted one by one, yet asking for them together is an invalid argument: a
    // call names a single right.
    EXPECT_EQ(Verify(FDRRF_PLAY | FDRRF_DISPLAY), E_INVALIDARG);
}

TEST_F(RightsTest, ACountedRightIsUsedUpByConsumingOpens)
{
    // The count runs 2, 1, 0. The Verify between the commits does not use one up, or the second
    // commit would fail.
    InstallCombined(Rights("<o-dd:display><o-ex:constraint><o-dd:count>2</o-dd:count></o-ex:constraint></o-dd:display>"));
    EXPECT_EQ(OpenAndCommit(FDRRF_DISPLAY), S_OK);
    EXPECT_EQ(Verify(FDRRF_DISPLAY), S_OK);
    EXPECT_EQ(OpenAndCommit(FDRRF_DISPLAY), S_OK);
    EXPECT_EQ(Verify(FDRRF_DISPLAY), E_DRM_RIGHTS_USED_UP);
    EXPECT_EQ(OpenAndCommit(FDRRF_DISPLAY), E_DRM_RIGHTS_USED_UP);
    // With display spent, the content cannot be read either; "<failed>" is what ReadContent gives
    // then.
    EXPECT_EQ(ReadContent(u"\\pic.gif"), "<failed>");
    EXPECT_EQ(Test_GetDrmCount(u"\\pic.gif", FDRRF_DISPLAY), 0);
}

TEST_F(RightsTest, DatesAreComparedWithThePlatformClock)
{
    // Noon of 31 December 2026 is before the start of play on 1 January, but display has only an
    // end and is already valid.
    Test_DriveClock(Utc(2026, 12, 31));
    InstallCombined(Rights("<o-dd:play><o-ex:constraint><o-dd:datetime><o-dd:start>2027-01-01T00:00:00</o-dd:start>"
                           "<o-dd:end>2027-01-31T23:59:59Z</o-dd:end></o-dd:datetime></o-ex:constraint></o-dd:play>"
                           "<o-dd:display><o-ex:constraint><o-dd:count>1</o-dd:count><o-dd:datetime>"
                           "<o-dd:end>2027-01-10T00:00:00</o-dd:end></o-dd:datetime></o-ex:constraint></o-dd:display>"));
    // A right whose time has not come gives the same code as one whose time is over.
    EXPECT_EQ(Verify(FDRRF_PLAY), E_DRM_RIGHTS_USED_UP);
    EXPECT_EQ(Verify(FDRRF_DISPLAY), S_OK);

    // Fifteen days later it is noon of 15 January 2027: inside the play period, but past the
    // display end of 10 January.
    Test_AdvanceClock(15ull * 24 * 3600 * 1000);
    EXPECT_EQ(Verify(FDRRF_PLAY), S_OK);
    // Past its end a counted right is not spent.
    EXPECT_EQ(OpenAndCommit(FDRRF_DISPLAY), E_DRM_RIGHTS_USED_UP);
    // The refused use left the count at 1, so the date is checked before anything is spent.
    EXPECT_EQ(Test_GetDrmCount(u"\\pic.gif", FDRRF_DISPLAY), 1);

    // Another 17 days lead to noon of 1 February, after the play period closed on 31 January.
    Test_AdvanceClock(17ull * 24 * 3600 * 1000);
    EXPECT_EQ(Verify(FDRRF_PLAY), E_DRM_RIGHTS_USED_UP);
}

TEST_F(RightsTest, ConstraintsThatCannotBeReadGrantNothing)
{
    // Each permission has one fault. 4294967297 is 2^32 + 1 and would become a count of 1 if cut
    // to 32 bits; "other child" has its count outside a constraint element. None may be taken as
    // an unconstrained play.
    struct Case {
        const char *what;
        std::string permission;
    } cases[] = {
        {"count not a number", "<o-dd:play><o-ex:constraint><o-dd:count>2x</o-dd:count></o-ex:constraint></o-dd:play>"},
        {"count too large", "<o-dd:play><o-ex:constraint><o-dd:count>4294967297</o-dd:count></o-ex:constraint></o-dd:play>"},
        {"date without time", "<o-dd:play><o-ex:constraint><o-dd:datetime><o-dd:end>2027-01-01</o-dd:end>"
                              "</o-dd:datetime></o-ex:constraint></o-dd:play>"},
        {"30 February", "<o-dd:play><o-ex:constraint><o-dd:datetime><o-dd:start>2027-02-30T00:00:00</o-dd:start>"
                        "</o-dd:datetime></o-ex:constraint></o-dd:play>"},
        {"unknown constraint", "<o-dd:play><o-ex:constraint><o-dd:accumulated>PT1H</o-dd:accumulated>"
                               "</o-ex:constraint></o-dd:play>"},
        {"other child", "<o-dd:play><o-dd:count>2</o-dd:count></o-dd:play>"},
    };
    for (const Case &c : cases) {
        // The sound display permission beside the faulty one must still work: a bad constraint
        // costs its own permission, not the whole object.
        ASSERT_TRUE(Test_InstallDrmRights("cid:c", Rights(c.permission + "<o-dd:display/>"))) << c.what;
        device.WriteFile("pic.gif", Test_BuildDrmContainer("image/gif", "cid:c", "", "GIF89a"));
        EXPECT_EQ(Verify(FDRRF_PLAY), E_DRM_NO_RIGHTS) << c.what;
        EXPECT_EQ(Verify(FDRRF_DISPLAY), S_OK) << c.what;
    }
}

TEST_F(RightsTest, RightsObjectsAreReadWithoutFetchingAnything)
{
    // An external DTD and entity are neither loaded nor expanded; the object still parses.
    std::string rights = "<?xml version=\"1.0\"?>\n"
                         "<!DOCTYPE rights SYSTEM \"http://127.0.0.1:9/rights.dtd\" "
                         "[<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>\n"
                         "<rights><agreement><permission><play><constraint><count>&ext;</count></constraint></play>"
                         "<display/></permission></agreement></rights>";
    ASSERT_TRUE(Test_InstallDrmRights("cid:d", rights));
    device.WriteFile("pic.gif", Test_BuildDrmContainer("image/gif", "cid:d", "", "GIF89a"));
    // The entity leaves the count without a number, so play is not granted, as with other
    // unreadable constraints.
    EXPECT_EQ(Verify(FDRRF_PLAY), E_DRM_NO_RIGHTS);
    EXPECT_EQ(Verify(FDRRF_DISPLAY), S_OK);
    // XML that is cut off is refused at installation, and so are good rights without a content URI
    // to file them under.
    EXPECT_FALSE(Test_InstallDrmRights("cid:d", "<rights><agreement>"));
    EXPECT_FALSE(Test_InstallDrmRights("", Rights("<o-dd:play/>")));
}

TEST_F(RightsTest, AReceivedContainerMayOnlyBeForwardedUntilRightsArrive)
{
    const std::string received = Test_BuildDrmContainer("image/jpeg", "cid:pic-7@shop.example",
                                                        "Content-Name: pic\r\n", kJpeg);
    // The container arrives behind a header block that ends with an empty line. Storing drops this
    // block and keeps the rest unchanged, as the comparison with `received` shows.
    device.WriteFile("in.dcf", "Content-Type: application/vnd.oma.drm.content\r\n\r\n" + received);
    WCHAR type[FILEDRM_MAX_TYPE] = {};
    ASSERT_EQ(FileDrmStoreContent(u"\\in.dcf", u"\\pic.gif", nullptr, type), S_OK);
    EXPECT_EQ(std::u16string(type), u"image/jpeg");
    EXPECT_EQ(device.ReadFile("pic.gif"), received);

    EXPECT_EQ(Verify(FDRRF_FORWARD), S_OK);
    EXPECT_EQ(Verify(FDRRF_DISPLAY), E_DRM_NO_RIGHTS);
    EXPECT_EQ(ReadContent(u"\\pic.gif"), "<failed>");
    // -2 tells content without installed rights from content whose rights are used up, which gives
    // 0.
    EXPECT_EQ(Test_GetDrmCount(u"\\pic.gif", FDRRF_DISPLAY), -2);

    // The URI given to the installation ties the rights to the content, although the object is
    // built with "cid:other".
    ASSERT_TRUE(Test_InstallDrmRights("cid:pic-7@shop.example", Rights("<o-dd:display/>", "cid:other")));
    EXPECT_EQ(Verify(FDRRF_DISPLAY), S_OK);
    EXPECT_EQ(ReadContent(u"\\pic.gif"), kJpeg);
    // Once rights are installed, forwarding is theirs to grant.
    EXPECT_EQ(Verify(FDRRF_FORWARD), E_DRM_NO_RIGHTS);
}

TEST_F(RightsTest, EncryptedContentIsCheckedButNeverOpened)
{
    struct Case {
        std::string headers;
        bool opens;
    } cases[] = {
        {"Encryption-Method: AES128CBC;padding=RFC2630\r\n", false},
        {"encryption-method:aes128cbc\r\n", false},
        {"Encryption-Method: none\r\n", true},
        {"Content-Name: x\r\n", true},
    };
    // Installed once for all cases: each turn rewrites the container under the same URI, and the
    // rights stay.
    ASSERT_TRUE(Test_InstallDrmRights("cid:e", Rights("<o-dd:display/>")));
    for (const Case &c : cases) {
        device.WriteFile("pic.gif", Test_BuildDrmContainer("image/gif", "cid:e", c.headers, "GIF89a"));
        // Having the right and being able to decrypt are separate: Verify succeeds even where the
        // open then fails with E_DRM_NO_KEY.
        EXPECT_EQ(Verify(FDRRF_DISPLAY), S_OK) << c.headers;
        HANDLE file = INVALID_HANDLE_VALUE;
        HRESULT hr = FileDrmCreateFile(u"\\pic.gif", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file);
        // Header name and method are matched without regard to case. A container with the method
        // "none", or without the header, opens.
        EXPECT_EQ(hr, c.opens ? S_OK : E_DRM_NO_KEY) << c.headers;
        if (SUCCEEDED(hr))
            CloseHandle(file);
    }
}

// Four threads make four attempts each, so 16 attempts compete for 5 uses. Checking and lowering
// the count must be one step; otherwise two threads could both see the last use and both get it.
TEST_F(RightsTest, ConcurrentCommitsNeverSpendMoreThanTheCount)
{
    InstallCombined(Rights("<o-dd:play><o-ex:constraint><o-dd:count>5</o-dd:count></o-ex:constraint></o-dd:play>"));
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int n = 0; n < 4; ++n) {
                if (OpenAndCommit(FDRRF_PLAY) == S_OK)
                    ++granted;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    // Read only after every join. Exactly 5 also shows that no use is lost, which a mere upper
    // limit would not.
    EXPECT_EQ(granted.load(), 5);
    EXPECT_EQ(Test_GetDrmCount(u"\\pic.gif", FDRRF_PLAY), 0);
}

}  // namespace
