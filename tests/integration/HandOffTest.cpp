// The compose hand-off the item menus share, called directly: the compose
// record each message kind gives, and a message box whose strings are
// missing, as the automation reads it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/framework/ResModule.h"
#include "integration/PimHandOff.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

namespace {

// Every message falls through to the default handling, so the window exists as a target for
// requests but adds no behaviour of its own.
LRESULT HandOffHost(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Works per UTF-16 unit, not per character: ASCII is kept, each other unit becomes one '?', and a
// surrogate pair therefore gives two.
std::string HandOffNarrow(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

class HandOff : public DeviceTest {
protected:
    void SetUp() override
    {
        // The messaging host's window takes the requests; no program starts.
        WNDCLASSW wc = {};
        wc.lpfnWndProc = HandOffHost;
        wc.lpszClassName = MAILHOST_WINDOW_CLASS;
        // The result is not looked at, since the window below can be created only if the class
        // exists, and that assertion decides.
        RegisterClassW(&wc);
        host = CreateWindowExW(0, MAILHOST_WINDOW_CLASS, u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, host);
    }
    void TearDown() override { DestroyWindow(host); }

    // Starts null because GoogleTest runs TearDown even after a fatal failure in SetUp;
    // DestroyWindow then simply fails on the null handle.
    HWND host = nullptr;
};

}  // namespace

TEST_F(HandOff, EachKindComposesWithItsClassAndAccount)
{
    HKEY ui = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI", 0, nullptr,
                                             0, KEY_ALL_ACCESS, nullptr, &ui, nullptr));
    const char16_t account[] = u"Multimedia";
    // sizeof on the array counts the terminator that a REG_SZ carries: 11 units, 22 bytes. This
    // value is the source of account= in each expected record.
    RegSetValueExW(ui, u"MMSAccountName", 0, REG_SZ, reinterpret_cast<const BYTE *>(account), sizeof account);
    RegCloseKey(ui);
    // A null recipient is recorded as "to=-", a null path as an empty "attachments=". The kind
    // decides the class alone and the account is the same throughout.
    struct Case {
        int kind;
        const char16_t *path;
        const char16_t *to;
        const char *arguments;
    } cases[] = {
        {PIM_MMS_STANDARD, nullptr, u"+15550001",
         "to=+15550001 cc=- bcc=- subject=- body=- attachments= account=Multimedia class=IPM.MMS"},
        {PIM_MMS_VIDEO_SERVICE, u"\\Temp\\a.vcs", nullptr,
         "to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\a.vcs account=Multimedia class=IPM.VIDRA"},
        {PIM_MMS_PICTURE_SERVICE, u"\\Temp\\a.vcs", nullptr,
         "to=- cc=- bcc=- subject=- body=- attachments=\\Temp\\a.vcs account=Multimedia class=IPM.SNAPO"},
        {PIM_MMS_VOICE_MAIL, nullptr, u"a@b.c",
         "to=a@b.c cc=- bcc=- subject=- body=- attachments= account=Multimedia class=IPM.VoiceMail"},
        // Any other kind still composes, with an empty class.
        {7, nullptr, u"+15550001", "to=+15550001 cc=- bcc=- subject=- body=- attachments= account=Multimedia class="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(Pim_ComposeMms(0, c.kind, c.path, c.to));
        // Only the newest record is compared, so older ones in the list do no harm. The assertion
        // has to come before back(), which is undefined on an empty vector.
        std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ("MailComposeMessage", calls.back().call);
        EXPECT_EQ(c.arguments, calls.back().arguments);
    }
}

TEST_F(HandOff, MissingStringsStillShowTheBox)
{
    std::vector<std::string> shown;
    // Answers each box with its default button, which is how the calls below return IDOK. It
    // writes to a local by reference, so it has to be removed before the test ends.
    DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
        shown.push_back(HandOffNarrow(modal.caption) + "|" + HandOffNarrow(modal.text));
        return AUTO_ANSWER{AUTO_REPLY::Answered, modal.defaultButton};
    });
    // Halvex's own strings, as its loaded module serves them.
    HMODULE halvex = LoadLibraryW(u"Halvex.dll");
    ASSERT_NE(nullptr, halvex);
    CResModule strings;
    ASSERT_TRUE(strings.Attach(halvex, u"Holmet.dll"));
    constexpr UINT kMissing = 1;
    // The third argument is the text's id and the fourth the caption's. Here the text loads and
    // the caption does not, so the caption stays empty and the failure is told in the text.
    EXPECT_EQ(IDOK, Res_MessageBox(&strings, nullptr, 40941, kMissing, 0));
    EXPECT_EQ(IDOK, Res_MessageBox(&strings, nullptr, kMissing, 40269, 0));
    // With no module neither string can load: both failures share the text, the text's own first,
    // then the caption's after a line break.
    EXPECT_EQ(IDOK, Res_MessageBox(nullptr, nullptr, 40941, 40269, 0));
    Auto_RemoveResponder(responder);
    EXPECT_EQ((std::vector<std::string>{"|The mobile number is not valid.\nLoad caption failed!",
                                        "MMS|Load text failed!", "|Load text failed!\nLoad caption failed!"}),
              shown);
    // Unloaded first, while the module it was attached to is still loaded.
    strings.Unload();
    FreeLibrary(halvex);
}
