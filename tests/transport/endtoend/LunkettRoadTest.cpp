// The Inbox's menus on the road between devices, as a person uses them with
// `tessaly inbox menu`: A replies to B's message from its Context menu and
// sends the reply with the compose form that opened; the menus are shot
// with a reply cascade open on both screens; with the policy off the
// replies and Settings are grey.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "platform/registry.h"
#include "platform/resource.h"
#include "resources/tessaly_res.h"
#include "store/StoreSession.h"
#include "support/DeviceHosts.h"
#include "support/DeviceUiString.h"
#include "tools/common/Utf8.h"

namespace endtoend {
namespace lunkett_road {

// The compose form's To and subject fields.
constexpr int kToField = 1274;
constexpr int kSubjectField = 1280;

bool Inside(const RECT &r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

std::string MenuLastLine(const std::string &out)
{
    const size_t end = out.size() > 1 ? out.rfind('\n', out.size() - 2) : std::string::npos;
    return end == std::string::npos ? out : out.substr(end + 1);
}

class LunkettRoad : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        if (HasFatalFailure())
            return;
        unsetenv("TESSALY_SCREEN");
        StartTransport(a);
        StartTransport(b);
    }

    void TearDown() override
    {
        unsetenv("TESSALY_SCREEN");
        for (const Phone *phone : {&a, &b})
            StopMessaging(*phone);
        EndToEndTest::TearDown();
    }

    // Ends the phone's messaging program as a person does, so that the next
    // request starts it afresh on the screen the environment names.
    void StopMessaging(const Phone &phone)
    {
        Tool(phone, "messaging stop");
        for (pid_t pid : device_hosts::HostsOfDevice(phone.device.Root(), device_hosts::kMessagingHostProgram)) {
            if (!device_hosts::WaitUntilEnded(pid, std::chrono::seconds(10))) {
                ADD_FAILURE() << "the messaging host of " << phone.number << " did not end";
                kill(pid, SIGKILL);
                device_hosts::WaitUntilEnded(pid, std::chrono::seconds(10));
            }
        }
    }

    // The key of the phone's inbox entry of the kind with the subject, once
    // it is there; 0 when none came.
    int WaitForEntry(const Phone &phone, const std::string &kind, const std::string &subject)
    {
        int key = 0;
        WaitUntil([&] {
            for (const InboxEntry &entry : Inbox(phone))
                if (entry.kind == kind && entry.subject == subject)
                    key = entry.key;
            return key != 0;
        });
        return key;
    }

    // B's message to A, as A's Inbox holds it; its key there.
    int MessageFromB(const std::string &subject)
    {
        if (!Send(b, "+15550001 --subject '" + subject + "' --message 'Bring bread' --wait 60"))
            return 0;
        return WaitForEntry(a, "message", subject);
    }

    static void SetPolicy(const Phone &phone, DWORD value)
    {
        Use(phone);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\Security\\Policies\\Policies", 0, nullptr, 0, 0, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"00001033", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    // The entry id of the Inbox message with the key, read as the messaging
    // program's Inbox reads it; empty when there is none.
    static std::vector<BYTE> InboxEntryId(const Phone &phone, int key)
    {
        Use(phone);
        std::vector<BYTE> found;
        STORE_SESSION session{};
        if (!StoreSession_Logon(&session))
            return found;
        if (session.store) {
            CStoreHelper folders(session.store);
            IMAPITable *table = nullptr;
            SizedSPropTagArray<1> columns = {1, {PR_ENTRYID}};
            if (SUCCEEDED(folders.GetContentsTable(PR_STORE_INBOX_ENTRYID, &table)) &&
                SUCCEEDED(table->SetColumns(columns.get(), 0))) {
                LPSRowSet rows = nullptr;
                while (found.empty() && SUCCEEDED(table->QueryRows(16, 0, &rows)) && rows) {
                    const ULONG count = rows->cRows;
                    for (ULONG i = 0; i < count && found.empty(); ++i) {
                        const SPropValue &id = rows->aRow[i].lpProps[0];
                        if (id.ulPropTag != PR_ENTRYID)
                            continue;
                        std::vector<BYTE> bytes(id.Value.bin.lpb, id.Value.bin.lpb + id.Value.bin.cb);
                        std::vector<BYTE> hashed = bytes;
                        if (Crc16_Ccitt(hashed.data(), int(hashed.size())) == key)
                            found = bytes;
                    }
                    FreeProws(rows);
                    rows = nullptr;
                    if (!count)
                        break;
                }
            }
            if (table)
                table->Release();
        }
        StoreSession_Logoff(&session);
        return found;
    }

    // Opens the menu on the phone's messaging program as a person does, taps
    // the rows down to the reply cascade (each row as {index, rows of its
    // menu}), and shoots the program's screen; the picture's format and
    // size, or "" when it failed.
    std::string ShootReplyCascade(const Phone &phone, const std::vector<BYTE> &id, MAILHOST_MENU menu,
                                  const std::vector<std::pair<int, int>> &taps, const std::string &path)
    {
        Use(phone);
        std::vector<BYTE> bytes = id;
        SBinary entry{ULONG(bytes.size()), bytes.data()};
        if (!Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS) || MailHost_ShowMenu(menu, &entry) != S_OK) {
            ADD_FAILURE() << "the menu was not asked for";
            return {};
        }
        HWND popup = Auto_WaitForDeviceWindow(POPUPMENU_CLASSW, nullptr, 60000);
        if (!popup) {
            ADD_FAILURE() << "no menu showed";
            Auto_ClearDeviceAnswerQueue();
            return {};
        }
        // Each menu lies where the screen changed when it opened; the rows
        // of a menu are stacked evenly.
        std::vector<RECT> shown{Auto_GetRect(popup)};
        AUTO_SCREEN_IMAGE before;
        EXPECT_TRUE(Auto_CaptureProcessScreen(popup, &before));
        for (const auto &[row, rows] : taps) {
            const RECT &level = shown.back();
            const int height = (level.bottom - level.top) / rows;
            EXPECT_TRUE(Auto_DeviceClickAt(popup, {(level.left + level.right) / 2, level.top + height * row + height / 2}));
            AUTO_SCREEN_IMAGE after;
            RECT opened{};
            const bool open = WaitUntil([&] {
                return Auto_CaptureProcessScreen(popup, &after) && ChangedOutside(before, after, shown, &opened);
            });
            EXPECT_TRUE(open) << "no cascade opened";
            if (!open)
                break;
            shown.push_back(opened);
            before = after;
        }
        const bool saved = Auto_SaveProcessScreenshot(popup, path.c_str());
        EXPECT_TRUE(saved) << path;
        // A tap beside every menu closes them all.
        for (POINT corner : {POINT{0, 0}, POINT{before.width - 1, 0}, POINT{0, before.height - 1},
                             POINT{before.width - 1, before.height - 1}}) {
            if (std::none_of(shown.begin(), shown.end(), [&](const RECT &r) { return Inside(r, corner); })) {
                Auto_DeviceClickAt(popup, corner);
                break;
            }
        }
        EXPECT_TRUE(WaitUntil([&] { return !Auto_GetDeviceState(popup).exists; })) << "the menu stayed open";
        Auto_ClearDeviceAnswerQueue();
        return saved ? HostOutput("identify -format '%m %wx%h' '" + path + "'") : std::string();
    }

    // The bounds of the pixels that changed outside the menus shown; whether
    // any did.
    static bool ChangedOutside(const AUTO_SCREEN_IMAGE &before, const AUTO_SCREEN_IMAGE &after,
                               const std::vector<RECT> &shown, RECT *bounds)
    {
        if (before.width != after.width || before.height != after.height)
            return false;
        RECT found{after.width, after.height, -1, -1};
        for (int y = 0; y < after.height; ++y) {
            for (int x = 0; x < after.width; ++x) {
                const size_t at = size_t(y) * size_t(after.width) + size_t(x);
                const POINT point{x, y};
                if (before.pixels[at] == after.pixels[at] ||
                    std::any_of(shown.begin(), shown.end(), [&](const RECT &r) { return Inside(r, point); }))
                    continue;
                found = {std::min(found.left, LONG(x)), std::min(found.top, LONG(y)), std::max(found.right, LONG(x + 1)),
                         std::max(found.bottom, LONG(y + 1))};
            }
        }
        *bounds = found;
        return found.right > found.left;
    }
};

// A replies to B's message with an MMS from the message's Context menu: the
// compose form opens addressed to B under the reply subject, and B gets what
// the form sends.
TEST_F(LunkettRoad, AnMmsReplyFromTheInboxMenuReachesTheSender)
{
    const int key = MessageFromB("Picnic");
    ASSERT_NE(key, 0);
    const std::string re = Device_UiString(IDS_REPLY_PREFIX);

    const std::string menu = Run(a, "inbox menu " + std::to_string(key) + " --context --choose 'Reply>MMS' --wait 60");
    EXPECT_NE(menu.find("\nchose Reply>MMS\ncompose to=+15550002; cc=- bcc=VelmoraMenuExtReply subject=" + re +
                        "Picnic body=- account=SMS class=IPM.MMS\nform IPM.MMS opened\n"),
              std::string::npos)
        << menu;
    Use(a);
    HWND form = Auto_FindDeviceWindow(u"Ppc_WndCls_ComposerFrame", u"ComposerFrame");
    ASSERT_NE(form, nullptr);
    auto field = [&](int id) { return Narrow(Auto_GetText(Auto_FindDeviceChild(form, id, nullptr, nullptr)).c_str()); };
    EXPECT_EQ(field(kToField), "+15550002;");
    EXPECT_EQ(field(kSubjectField), re + "Picnic");

    const std::string sent = Run(a, "compose current --send --wait 60");
    EXPECT_EQ(MenuLastLine(sent).rfind("sent ", 0), 0u) << sent;
    EXPECT_NE(WaitForEntry(b, "message", re + "Picnic"), 0) << "B holds A's reply";
}

// Both Inbox menus of B's message on the upright and the landscape screen:
// as `tessaly inbox menu --screenshot` shows them, and with a reply cascade
// opened by taps on the device's screen (the command closes its menu once
// shot); the pictures are the screen's size. Then with the policy off the
// replies and Settings are grey.
TEST_F(LunkettRoad, TheMenusShowTheirReplyCascadesOnBothScreensAndGreyThemUnderThePolicy)
{
    const int key = MessageFromB("Menus");
    ASSERT_NE(key, 0);
    const std::vector<BYTE> id = InboxEntryId(a, key);
    ASSERT_FALSE(id.empty());
    const std::string shots = data.Path() + "/menu-shots";
    const struct {
        const char *name;
        MAILHOST_MENU menu;
        std::string option;
        // The rows tapped down to the reply cascade: {index, rows}.
        std::vector<std::pair<int, int>> taps;
    } menus[] = {
        {"context", MAILHOST_MENU_CONTEXT, " --context", {{2, 4}}},
        {"main", MAILHOST_MENU_MAIN, "", {{1, 3}, {0, 3}}},
    };
    for (const std::string screen : {"240x320", "320x240"}) {
        StopMessaging(a);
        setenv("TESSALY_SCREEN", screen.c_str(), 1);
        for (const auto &m : menus) {
            SCOPED_TRACE(screen + " " + m.name);
            const std::string path = shots + "/" + m.name + "-" + screen + ".png";
            const std::string out = Run(a, "inbox menu " + std::to_string(key) + m.option + " --screenshot '" + path +
                                               "' --wait 60");
            EXPECT_EQ(MenuLastLine(out), "screenshot " + path + " " + screen + "\n") << out;
            EXPECT_EQ(HostOutput("identify -format '%m %wx%h' '" + path + "'"), "PNG " + screen);
            const std::string cascade = shots + "/" + m.name + "-reply-" + screen + ".png";
            EXPECT_EQ(ShootReplyCascade(a, id, m.menu, m.taps, cascade), "PNG " + screen);
        }
    }
    unsetenv("TESSALY_SCREEN");

    SetPolicy(a, 0);
    const struct {
        std::string args;
        std::string err;
    } greys[] = {
        {std::to_string(key) + " --context --choose Reply", "inbox: item Reply is grey\n"},
        {std::to_string(key) + " --context --choose 'Reply All'", "inbox: item Reply All is grey\n"},
        {std::to_string(key) + " --choose 'Respond>Reply'", "inbox: item Respond>Reply is grey\n"},
        {"--choose Settings", "inbox: item Settings is grey\n"},
    };
    for (const auto &c : greys) {
        SCOPED_TRACE(c.args);
        const ToolRun run = Tool(a, "inbox menu " + c.args + " --wait 60");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_EQ(run.err, c.err);
    }
}

}  // namespace lunkett_road
}  // namespace endtoend
