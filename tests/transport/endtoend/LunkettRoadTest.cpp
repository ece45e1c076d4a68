// The Inbox's menus and the MMS settings sheet on the road between devices,
// as a person uses them with `tessaly inbox menu` and `tessaly settings
// sheet`: A replies to B's message from its Context menu and sends the reply
// with the compose form that opened; the menus are shot with a reply cascade
// open on both screens; with the policy off the replies and Settings are
// grey. What the sheet changes shows in the settings and in behaviour: the
// compose form refuses a file the restricted mode keeps out, sends go to the
// centre path of the profile made current and then edited, and a sender
// blocked while the transport runs has its next notification filed to
// Deleted Items.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "EndToEndFixture.h"
#include "core/settings/SettingIds.h"
#include "platform/automation.h"
#include "platform/mapi.h"
#include "platform/registry.h"
#include "platform/resource.h"
#include "resources/tessaly_res.h"
#include "store/StoreSession.h"
#include "support/ComposeFixtures.h"
#include "support/DeviceHosts.h"
#include "support/DeviceUiString.h"
#include "support/MmscTestSupport.h"
#include "tools/common/Utf8.h"

namespace endtoend {
namespace lunkett_road {

// The compose form's To and subject fields.
constexpr int kToField = 1274;
constexpr int kSubjectField = 1280;
// The general options page's Reject all box and its attempts and creation
// mode lists.
constexpr int kRejectAllBox = 1269;
constexpr int kAttemptsList = 1122;
constexpr int kCreationModeList = 1387;
constexpr char kDeletedItems[] = "Deleted Items";
// X-Mms-Status of a notification the phone refused.
constexpr uint8_t kRejected = 0x82;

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

    // `tessaly settings sheet STEPS --ok` on the phone; what it printed.
    static std::string SheetOk(const Phone &phone, const std::string &steps)
    {
        return Run(phone, "settings sheet " + steps + " --ok --wait 60");
    }

    static std::string PageStep(UINT title) { return "--page '" + Device_UiString(title) + "'"; }

    // The value `tessaly settings KIND ID` shows: its line is
    // "<kind>\t<id>\t<name>\t<value>\t<default>\t<root>\t<key>".
    static std::string SettingValue(const Phone &phone, const std::string &kind, int id)
    {
        const std::string line = Run(phone, "settings " + kind + " " + std::to_string(id));
        std::vector<std::string> fields{""};
        for (char c : line) {
            if (c == '\t')
                fields.emplace_back();
            else if (c != '\n')
                fields.back() += c;
        }
        return fields.size() > 3 ? fields[3] : "(no value in " + line + ")";
    }

    // The targets of the m-send-req requests the centre took, in order.
    std::vector<std::string> SendTargets() const
    {
        std::vector<std::string> targets;
        for (const mmsc::JournalRecord &record : Journal())
            if (record.kind == mmsc::JournalRecord::Kind::Request && !record.body.empty() &&
                mmsc_test::Decode(record.body).messageType == mms::kSendReq)
                targets.push_back(record.target);
        return targets;
    }

    // Whether the phone's store lists a message with the subject in the
    // folder.
    static bool Filed(const Phone &phone, const std::string &folder, const std::string &subject)
    {
        const std::vector<StoredEntry> entries = StoredIn(phone, folder);
        return std::any_of(entries.begin(), entries.end(),
                           [&](const StoredEntry &entry) { return entry.subject == subject; });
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

// The general page's changes, made as a person ticks and chooses, print as
// changed rows and read back through `tessaly settings`; nothing else
// changes. The restricted creation mode then keeps a picture outside
// "CreationFilter" out of the message being written: the picker no longer
// lists the PNG it inserted before the change, and a PNG photo from the
// camera is refused with the restricted mode's box.
TEST_F(LunkettRoad, TheGeneralOptionsChangedInTheSheetHoldInTheSettingsAndInTheComposeForm)
{
    Use(a);
    a.device.WriteFile("My Documents/dot.png", "");
    EncodePicture(u"\\My Documents\\dot.png", 40, 30, MEDIA_TYPE_PNG, 0, [](int64_t i) { return BYTE(i * 5); });
    const std::string filter = SettingValue(a, "string", SETTING_STRING_CREATION_FILTER);
    ASSERT_EQ(filter.find(".png"), std::string::npos) << filter;
    for (const char *set : {"reg set 'HKLM\\Platform\\Camera' Still sz '\\My Documents\\dot.png'",
                            "reg set 'HKLM\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI' CaptureEnable dword 3"})
        Run(a, set);
    const std::string insert = "compose --to +15550002 --insert '/My Documents/dot.png' --wait 60";
    const std::string free = Run(a, insert + " --save");
    EXPECT_EQ(free.rfind("picked /My Documents/dot.png\n", 0), 0u) << "the free mode takes it\n" << free;

    const std::string out = SheetOk(a, "--page 0 --check " + std::to_string(kRejectAllBox) + " on --select " +
                                           std::to_string(kAttemptsList) + " 3 --select " +
                                           std::to_string(kCreationModeList) + " '" +
                                           Device_UiString(IDS_OPTIONS_MODE_RESTRICTED) + "'");
    // Reject all asks first; the mode chosen tells what it lets in.
    EXPECT_NE(out.find("message: " + Device_UiString(IDS_OPTIONS_REJECT_ALL_QUESTION) + " [Yes]\n"), std::string::npos)
        << out;
    std::string told = Device_UiString(IDS_OPTIONS_MODE_RESTRICTED_TEXT);
    told.replace(told.find("%s"), 2, filter);
    EXPECT_NE(out.find("message: " + told + " [OK]\n"), std::string::npos) << out;
    const struct {
        int id;
        std::string changed;
        std::string value;
    } rows[] = {
        {SETTING_DWORD_REJECT_ALL_MESSAGE, "changed dword 84 RejectAllMessage 0 -> 1\n", "1"},
        {SETTING_DWORD_TRY_DEFAULT, "changed dword 36 TryDefault -1 -> 3\n", "3"},
        {SETTING_DWORD_DEFAULT_CREATION_MODE, "changed dword 110 DefaultCreationMode 2 -> 0\n", "0"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_NE(out.find(row.changed), std::string::npos) << out;
        EXPECT_EQ(SettingValue(a, "dword", row.id), row.value);
    }
    size_t changed = 0;
    for (const std::string &line : OutputLines(out))
        changed += line.rfind("changed ", 0) == 0 || line.rfind("profile ", 0) == 0 || line.rfind("blocked ", 0) == 0;
    EXPECT_EQ(changed, std::size(rows)) << out;

    const ToolRun hidden = Tool(a, insert);
    EXPECT_EQ(hidden.status, 1) << hidden.out;
    EXPECT_EQ(hidden.err, "compose: the picker shows no dot.png\n");
    // The form stays open; the photo goes to it, which refuses it once the
    // camera has given the file. The form is left after that refusal.
    const std::string captured = Run(a, "compose current --capture photo --discard --wait 60");
    EXPECT_EQ(captured.rfind("captured \\My Documents\\My Pictures\\dot.png\nmessage: " +
                                 Device_UiString(IDS_CREATION_INSERT_NOT_CORE) + " [OK]\n",
                             0),
              0u)
        << captured;
    EXPECT_EQ(captured.substr(captured.rfind('\n', captured.size() - 2) + 1), "discarded\n") << captured;
}

// A profile made in the sheet and made current carries A's next send to the
// centre path it names, and the send after an edit of its address to the
// new path. The phone came with a current profile on A's own path, named
// Local too: it is renamed and moved aside first, so that only the new
// profile can take a send to that path.
TEST_F(LunkettRoad, AProfileMadeCurrentInTheSheetCarriesTheSendsToItsPathAndAnEditMovesThem)
{
    const std::string servers = PageStep(IDS_SETTINGS_SERVERS_TITLE);
    const std::string centreUrl = "http://127.0.0.1:" + std::to_string(port);
    const std::string former =
        SheetOk(a, servers + " --edit-server Local --field name=Former --field mmsc=" + centreUrl + "/mms/+15550008");
    EXPECT_NE(former.find(" Name Local -> Former\n"), std::string::npos) << former;

    const std::string made = SheetOk(a, servers + " --new-server Local --field mmsc=" + centreUrl +
                                            "/mms/+15550001 --field port=80 --current-server Local");
    const size_t current = made.find("\nprofile - DefaultSetting ");
    ASSERT_NE(current, std::string::npos) << made;
    const size_t arrow = made.find(" -> ", current);
    const std::string id = made.substr(arrow + 4, made.find('\n', arrow) - arrow - 4);
    EXPECT_NE(made.find("\nprofile " + id + " Name - -> Local\n"), std::string::npos) << made;
    EXPECT_NE(made.find("\nprofile " + id + " MmscUri - -> " + centreUrl + "/mms/+15550001\n"), std::string::npos)
        << made;

    const std::string first = Run(a, "send +15550002 --subject 'By Local' --message One --wait 60");
    EXPECT_NE(first.find("\nsent "), std::string::npos) << first;
    EXPECT_EQ(SendTargets(), std::vector<std::string>{"/mms/+15550001"});

    const std::string edited =
        SheetOk(a, servers + " --edit-server Local --field mmsc=" + centreUrl + "/mms/+15550009");
    EXPECT_NE(edited.find("\nprofile " + id + " MmscUri " + centreUrl + "/mms/+15550001 -> " + centreUrl +
                          "/mms/+15550009\n"),
              std::string::npos)
        << edited;
    const std::string second = Run(a, "send +15550002 --subject Moved --message Two --wait 60");
    EXPECT_NE(second.find("\nsent "), std::string::npos) << second;
    EXPECT_EQ(SendTargets(), (std::vector<std::string>{"/mms/+15550001", "/mms/+15550009"}));
    // The centre takes the path for the caller: B hears from the new one.
    std::string from;
    EXPECT_TRUE(WaitUntil([&] {
        for (const InboxEntry &entry : Inbox(b))
            if (entry.subject == "Moved")
                from = entry.from;
        return !from.empty();
    }));
    EXPECT_NE(from.find("+15550009"), std::string::npos) << from;
}

// B blocked in A's sheet while A's transport runs, after a first message
// of B's reached A's Inbox: B's next notification is filed to Deleted
// Items and A refuses it. The centre turns the refusal away once, so the
// notification stays where it was filed (a refusal taken would delete it at
// once).
TEST_F(LunkettRoad, ASenderBlockedWhileTheTransportRunsHasItsNextNotificationFiledToDeletedItems)
{
    ASSERT_NE(MessageFromB("Before"), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Requests(mms::kNotifyRespInd).empty(); })) << "A answered the first";

    const std::string out = SheetOk(a, PageStep(IDS_SETTINGS_BLACKLIST_TITLE) + " --block +15550002 B");
    EXPECT_NE(out.find("sheet ok\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\nblocked +15550002\tB\n"), std::string::npos) << out;

    centre->AddFault(mmsc::RequestKind::NotifyResp, 1, mmsc_test::HttpFault(500));
    ASSERT_NE(Send(b, "+15550001 --subject After --message 'Bring more bread' --wait 60"), 0);
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<mms::Pdu> answers = Requests(mms::kNotifyRespInd);
        return std::any_of(answers.begin(), answers.end(), [](const mms::Pdu &pdu) { return pdu.status == kRejected; });
    })) << "A refused the notification";
    const std::string store = Run(a, "store");
    EXPECT_TRUE(Filed(a, kDeletedItems, "After")) << store;
    EXPECT_FALSE(Filed(a, "Inbox", "After")) << store;
    EXPECT_TRUE(Filed(a, "Inbox", "Before")) << store;
}

}  // namespace lunkett_road
}  // namespace endtoend
