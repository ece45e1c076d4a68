// Notification bubbles: the calls' codes, the copies kept at the call, the
// commands, pressing them, the time on screen, the journal, and another
// process's bubbles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/automation.h"
#include "platform/crossproc/HelperProcess.h"
#include "platform/kernel.h"
#include "platform/resource.h"
#include "platform/shell.h"
#include "platform/systime.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/TestDevice.h"

namespace {

// The cases drive the shell's notification calls with records from BubbleRecord and read the
// outcome back through Auto_ListBubbles, where FindListed and CommandIds reduce a listing to what
// a case compares. The BubblesTest fixture puts the platform clock under test control, so states
// on screen and journal times are exact values and no case has to wait. For presses, a sink
// window's procedure stores the command it receives in g_bubbleSinkCommand, which the press test
// resets before a press and reads after dispatching the queue. BubbleProcess leaves the clock
// alone and takes its bubble from a helper process.
const CLSID kBubbleClass = {0x1234ABCD, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
// Differs from kBubbleClass only in the third field, 0x3 against 0x2, so a lookup that compared
// just the first fields would take the two classes for one.
const CLSID kOtherBubbleClass = {0x1234ABCD, 0x1, 0x3, {1, 2, 3, 4, 5, 6, 7, 8}};
// SYSTEMTIME puts the day of the week before the day: this is Sunday (0), 10 March 2024, 06:00:00.
// The journal test expects this moment as text, so the two must change together.
const SYSTEMTIME kBubbleStart = {2024, 3, 0, 10, 6, 0, 0, 0};

// The record holds the caller's pointers, so title and html must live until the call that reads
// them. Everything not set here stays zero: no flags, sink, icon, soft keys or menu.
SHNOTIFICATIONDATA BubbleRecord(DWORD id, LPCWSTR title, LPCWSTR html)
{
    SHNOTIFICATIONDATA data{};
    data.cbStruct = sizeof(data);
    data.dwID = id;
    data.npPriority = SHNP_INFORM;
    // Counted in seconds: the clock test sees a duration of 5 end after 5000 ms.
    data.csDuration = 10;
    data.clsid = kBubbleClass;
    data.pszTitle = title;
    data.pszHTML = html;
    return data;
}

// The result points into the caller's vector, so keep that vector alive and unchanged while using
// it. Only the id is compared: with two classes sharing an id, the first one listed wins.
const AUTO_BUBBLE *FindListed(const std::vector<AUTO_BUBBLE> &bubbles, DWORD id)
{
    for (const AUTO_BUBBLE &b : bubbles)
        if (b.id == id)
            return &b;
    return nullptr;
}

// Keeps the order of the listing, so comparing the result checks the order of the commands as well
// as their ids.
std::vector<UINT> CommandIds(const AUTO_BUBBLE &b)
{
    std::vector<UINT> ids;
    for (const AUTO_BUBBLE_COMMAND &c : b.commands)
        ids.push_back(c.id);
    return ids;
}

class BubblesTest : public DeviceTest {
protected:
    void SetUp() override { Test_DriveClock(kBubbleStart); }
    // Runs even when an assertion has ended the test body early, so a driven clock does not carry
    // over into the next test.
    void TearDown() override { Test_UseHostClock(); }
};

}  // namespace

// The lines depend on each other: a code is right only for the bubbles that the calls above it
// have left behind.
TEST_F(BubblesTest, CallsGiveTheirCodes)
{
    SHNOTIFICATIONDATA record = BubbleRecord(7, u"T", u"H");
    SHNOTIFICATIONDATA shortRecord = record;
    // All other fields stay valid, so the size alone can be the reason for the refusal.
    shortRecord.cbStruct = 88;
    SHNOTIFICATIONDATA missing = BubbleRecord(8, u"T", u"H");
    SHNOTIFICATIONDATA otherClass = record;
    // The same id, 7, under another class must count as a different bubble: the pair of class and
    // id is the key.
    otherClass.clsid = kOtherBubbleClass;

    EXPECT_EQ(SHNotificationAdd(nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SHNotificationAdd(&shortRecord), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SHNotificationUpdate(SHNUM_TITLE, &shortRecord), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SHNotificationUpdate(SHNUM_TITLE, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SHNotificationAdd(&record), ERROR_SUCCESS);
    EXPECT_EQ(SHNotificationAdd(&record), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(SHNotificationAdd(&otherClass), ERROR_SUCCESS);
    EXPECT_EQ(SHNotificationUpdate(SHNUM_TITLE, &record), ERROR_SUCCESS);
    // Id 8 was never added, and an update must not create it.
    EXPECT_EQ(SHNotificationUpdate(SHNUM_TITLE, &missing), ERROR_NO_MATCH);
    EXPECT_EQ(SHNotificationRemove(&kBubbleClass, 7), ERROR_SUCCESS);
    EXPECT_EQ(SHNotificationRemove(&kBubbleClass, 7), ERROR_NO_MATCH);
    EXPECT_EQ(SHNotificationRemove(nullptr, 7), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SHNotificationAdd(&record), ERROR_SUCCESS);
    // Two bubbles numbered 7 remain: the one of kOtherBubbleClass, never removed, and the one of
    // kBubbleClass, removed and then added again. The refused calls have left nothing in the list.
    EXPECT_EQ(Auto_ListBubbles().size(), 2u);
}

TEST_F(BubblesTest, TimeOnScreenFollowsThePlatformClock)
{
    struct Case {
        DWORD id;
        DWORD flags;
        DWORD duration;
        AUTO_BUBBLE_STATE atStart;
        AUTO_BUBBLE_STATE justBefore;  // 1 ms before the duration is over
        AUTO_BUBBLE_STATE after;
    } cases[] = {
        {1, 0, 5, AUTO_BUBBLE_STATE::Shown, AUTO_BUBBLE_STATE::Shown, AUTO_BUBBLE_STATE::Tray},
        {2, SHNF_STRAIGHTTOTRAY, 5, AUTO_BUBBLE_STATE::Tray, AUTO_BUBBLE_STATE::Tray, AUTO_BUBBLE_STATE::Tray},
        {3, 0, SHNOTIFICATION_FOREVER, AUTO_BUBBLE_STATE::Shown, AUTO_BUBBLE_STATE::Shown, AUTO_BUBBLE_STATE::Shown},
        // A duration of 0 is over at once: in the tray at the first look.
        {4, SHNF_DISPLAYON, 0, AUTO_BUBBLE_STATE::Tray, AUTO_BUBBLE_STATE::Tray, AUTO_BUBBLE_STATE::Tray},
    };
    for (const Case &c : cases) {
        SHNOTIFICATIONDATA record = BubbleRecord(c.id, u"T", u"H");
        record.grfFlags = c.flags;
        record.csDuration = c.duration;
        ASSERT_EQ(SHNotificationAdd(&record), ERROR_SUCCESS);
    }
    // The member pointer picks which column of the table to compare. A failed ASSERT leaves only
    // this lambda, so the later looks still take place.
    auto expectStates = [&](AUTO_BUBBLE_STATE Case::*which, const char *when) {
        std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
        for (const Case &c : cases) {
            const AUTO_BUBBLE *b = FindListed(listed, c.id);
            ASSERT_NE(b, nullptr) << c.id;
            EXPECT_EQ(b->state, c.*which) << "bubble " << c.id << " " << when;
        }
    };
    expectStates(&Case::atStart, "at start");
    // The four bubbles were added at one and the same clock time. At 4999 ms a 5-second bubble is
    // still shown; the next single millisecond makes 5000 and moves it to the tray.
    Test_AdvanceClock(4999);
    expectStates(&Case::justBefore, "before");
    Test_AdvanceClock(1);
    expectStates(&Case::after, "after");
}

TEST_F(BubblesTest, KeepsCopiesMadeAtTheCall)
{
    std::u16string title = u"New message";
    // Has both kinds of quotes, and command 12 twice: once as a link and once as plain text at the
    // end.
    std::u16string html = u"<a href=\"cmd:12\">Read</a> or <a href='cmd:13'>later</a> cmd:12";
    std::u16string key0 = u"Dismiss";
    std::u16string key1 = u"Hide";
    SHNOTIFICATIONDATA record = BubbleRecord(9, title.c_str(), html.c_str());
    record.rgskn[0] = {key0.c_str(), {101, NOTIF_SOFTKEY_FLAGS_DISMISS}};
    record.rgskn[1] = {key1.c_str(), {102, NOTIF_SOFTKEY_FLAGS_HIDE}};
    ASSERT_EQ(SHNotificationAdd(&record), ERROR_SUCCESS);
    // Overwrites the callers' buffers with x's after the add. A bubble that had kept the pointers
    // would now list x's in place of its texts.
    title.assign(title.size(), u'x');
    html.assign(html.size(), u'x');
    key0.assign(key0.size(), u'x');
    key1.assign(key1.size(), u'x');

    std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
    ASSERT_EQ(listed.size(), 1u);
    const AUTO_BUBBLE &b = listed[0];
    EXPECT_EQ(b.title, u"New message");
    EXPECT_EQ(b.html, u"<a href=\"cmd:12\">Read</a> or <a href='cmd:13'>later</a> cmd:12");
    EXPECT_EQ(b.priority, SHNP_INFORM);
    EXPECT_EQ(b.duration, 10u);
    EXPECT_EQ(b.iconId, 0u);
    // Soft keys come first, then links in the order of the text. The plain cmd:12 at the end adds
    // no fifth entry.
    EXPECT_EQ(CommandIds(b), (std::vector<UINT>{101, 102, 12, 13}));
    EXPECT_EQ(b.commands[0].text, u"Dismiss");
    EXPECT_EQ(b.commands[1].flags, NOTIF_SOFTKEY_FLAGS_HIDE);
    EXPECT_TRUE(b.commands[2].link);
}

TEST_F(BubblesTest, OnlyHrefValuesAreLinks)
{
    // Text that merely reads "cmd:N", escaped markup included, is no link.
    SHNOTIFICATIONDATA record = BubbleRecord(
        12, u"T", u"<A HREF='cmd:3'>a</a> cmd:4 &lt;a href=&quot;cmd:5&quot;&gt; <a href=cmd:6>b</a>");
    ASSERT_EQ(SHNotificationAdd(&record), ERROR_SUCCESS);
    std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
    ASSERT_EQ(listed.size(), 1u);
    // Command 3 comes from an upper-case tag and 6 from an unquoted value, so both forms count. 4
    // is bare text and 5 is spelled with entities.
    EXPECT_EQ(CommandIds(listed[0]), (std::vector<UINT>{3, 6}));
}

TEST_F(BubblesTest, UpdateAppliesOnlyTheMaskedFields)
{
    HMODULE module = LoadLibraryExW(u"Holmet.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HICON loaded = LoadIconW(module, MAKEINTRESOURCEW(IDI_TEST));
    // The same resource is loaded in two ways, as its default icon and at 16 by 16, because both
    // handles must lead back to the resource's id.
    HICON sized = HICON(LoadImageW(module, MAKEINTRESOURCEW(IDI_TEST), IMAGE_ICON, 16, 16, 0));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(sized, nullptr);

    SHNOTIFICATIONDATA record = BubbleRecord(5, u"Old title", u"<a href=cmd:1>x</a>");
    record.hicon = loaded;
    record.rgskn[0] = {u"Old", {101, NOTIF_SOFTKEY_FLAGS_HIDE}};
    ASSERT_EQ(SHNotificationAdd(&record), ERROR_SUCCESS);
    EXPECT_EQ(Auto_ListBubbles()[0].iconId, UINT(IDI_TEST));

    // Carries a new title, HTML, flags and soft key from the start, so a field applied without its
    // mask bit shows up as a mismatch in the row concerned.
    SHNOTIFICATIONDATA change = BubbleRecord(5, u"New title", u"<a href=cmd:2>y</a>");
    change.grfFlags = SHNF_SILENT;
    change.rgskn[0] = {u"New", {103, NOTIF_SOFTKEY_FLAGS_DISMISS}};
    struct Case {
        DWORD mask;
        LPCWSTR title;
        LPCWSTR html;
        DWORD flags;
        std::vector<UINT> commands;
        UINT iconId;
    } cases[] = {
        {SHNUM_TITLE, u"New title", u"<a href=cmd:1>x</a>", 0, {101, 1}, IDI_TEST},
        {SHNUM_HTML, u"New title", u"<a href=cmd:2>y</a>", 0, {101, 2}, IDI_TEST},
        {SHNUM_SOFTKEYS | SHNUM_FLAGS, u"New title", u"<a href=cmd:2>y</a>", SHNF_SILENT, {103, 2}, IDI_TEST},
        {SHNUM_ICON, u"New title", u"<a href=cmd:2>y</a>", SHNF_SILENT, {103, 2}, 0},
    };
    for (const Case &c : cases) {
        // The last row sends a null icon under SHNUM_ICON, which must clear the icon and list its
        // id as 0.
        change.hicon = c.iconId ? loaded : nullptr;
        ASSERT_EQ(SHNotificationUpdate(c.mask, &change), ERROR_SUCCESS) << c.mask;
        std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].title, c.title) << c.mask;
        EXPECT_EQ(listed[0].html, c.html) << c.mask;
        EXPECT_EQ(listed[0].flags, c.flags) << c.mask;
        EXPECT_EQ(CommandIds(listed[0]), c.commands) << c.mask;
        EXPECT_EQ(listed[0].iconId, c.iconId) << c.mask;
    }
    // The icon was cleared just before, so the id listed next can only come from this update.
    change.hicon = sized;
    ASSERT_EQ(SHNotificationUpdate(SHNUM_ICON, &change), ERROR_SUCCESS);
    EXPECT_EQ(Auto_ListBubbles()[0].iconId, UINT(IDI_TEST));
    DestroyIcon(loaded);
    DestroyIcon(sized);
    FreeLibrary(module);
}

TEST_F(BubblesTest, MenuCommandsAreReadFromTheMenu)
{
    HMENU menu = CreatePopupMenu();
    HMENU sub = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 201, u"Reply");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(sub, MF_STRING, 202, u"Call");
    // Attaching the submenu hands it to the parent, so the one DestroyMenu below frees both.
    AppendMenuW(menu, MF_POPUP, UINT_PTR(sub), u"More");
    SOFTKEYCMD keys[] = {{301, NOTIF_SOFTKEY_FLAGS_HIDE}};
    SHNOTIFICATIONDATA record = BubbleRecord(10, u"T", u"<a href=cmd:5>x</a>");
    record.grfFlags = SHNF_HASMENU;
    record.skm = {menu, keys, 1};
    ASSERT_EQ(SHNotificationAdd(&record), ERROR_SUCCESS);
    // Gone before the listing, so ids and texts must have been read during the add.
    DestroyMenu(menu);

    std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
    ASSERT_EQ(listed.size(), 1u);
    // The submenu's 202 stands where its popup was, and neither the separator nor "More" gives an
    // entry. The soft key 301 follows the menu, and the link 5 comes last.
    EXPECT_EQ(CommandIds(listed[0]), (std::vector<UINT>{201, 202, 301, 5}));
    EXPECT_EQ(listed[0].commands[0].text, u"Reply");
    EXPECT_EQ(listed[0].commands[1].text, u"Call");
}

namespace {

// 0 stands for "nothing arrived", so a command used in the press test must not be 0.
UINT g_bubbleSinkCommand = 0;

LRESULT BubbleSinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_COMMAND)
        g_bubbleSinkCommand = UINT(wParam);
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND CreateBubbleSink()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = BubbleSinkProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = u"BubbleSink";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"BubbleSink", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);
}

// Posted messages reach the procedure only when this thread takes them off its queue. PeekMessageW
// does not wait, so a command that never came makes the test fail instead of hang.
void DispatchBubbleSinkMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
}

}  // namespace

TEST_F(BubblesTest, PressingACommandPostsItToTheSink)
{
    HWND sink = CreateBubbleSink();
    ASSERT_NE(sink, nullptr);
    struct Case {
        UINT command;
        BOOL pressed;
        AUTO_BUBBLE_STATE state;
    } cases[] = {
        {999, FALSE, AUTO_BUBBLE_STATE::Shown},
        {12, TRUE, AUTO_BUBBLE_STATE::Shown},
        {102, TRUE, AUTO_BUBBLE_STATE::Tray},
        {101, TRUE, AUTO_BUBBLE_STATE::Off},
    };
    // Each round adds and removes its own bubble 11, so the state left by one press does not reach
    // the next row.
    for (const Case &c : cases) {
        SHNOTIFICATIONDATA record = BubbleRecord(11, u"T", u"<a href=cmd:12>x</a>");
        record.hwndSink = sink;
        record.rgskn[0] = {u"Dismiss", {101, NOTIF_SOFTKEY_FLAGS_DISMISS}};
        record.rgskn[1] = {u"Hide", {102, NOTIF_SOFTKEY_FLAGS_HIDE}};
        ASSERT_EQ(SHNotificationAdd(&record), ERROR_SUCCESS);
        g_bubbleSinkCommand = 0;
        EXPECT_EQ(Auto_PressBubbleCommand(kBubbleClass, 11, c.command), c.pressed) << c.command;
        DispatchBubbleSinkMessages();
        // For the unknown command 999 this expects 0: a refused press must post nothing.
        EXPECT_EQ(g_bubbleSinkCommand, c.pressed ? c.command : 0u) << c.command;
        std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
        ASSERT_EQ(listed.size(), 1u) << "the bubble stays until removed";
        EXPECT_EQ(listed[0].state, c.state) << c.command;
        // Succeeds for the dismissed bubble too, since the state Off does not take it off the
        // list. It also frees the id for the next round's add.
        EXPECT_EQ(SHNotificationRemove(&kBubbleClass, 11), ERROR_SUCCESS);
    }
    // Command 12 was accepted above; with the bubble removed, the same press is refused.
    EXPECT_FALSE(Auto_PressBubbleCommand(kBubbleClass, 11, 12));
    DestroyWindow(sink);
}

TEST_F(BubblesTest, EveryCallIsJournalled)
{
    SHNOTIFICATIONDATA record = BubbleRecord(3, u"Title", u"Body");
    record.grfFlags = SHNF_SILENT;
    SHNotificationAdd(&record);
    record.pszTitle = u"Second";
    SHNotificationUpdate(SHNUM_TITLE | SHNUM_FLAGS, &record);
    SHNotificationRemove(&kBubbleClass, 3);

    std::vector<AUTO_BUBBLE_EVENT> events = Auto_ReadBubbleJournal();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].call, "add");
    EXPECT_EQ(events[0].title, u"Title");
    EXPECT_EQ(events[0].html, u"Body");
    EXPECT_EQ(events[0].flags, SHNF_SILENT);
    // The clock has not been advanced, so the entry carries the fixture's start time.
    EXPECT_EQ(events[0].time, "2024-03-10T06:00:00Z");
    EXPECT_EQ(events[1].call, "update");
    // The journal keeps the mask as it was passed, although the flags in the record did not
    // change.
    EXPECT_EQ(events[1].mask, SHNUM_TITLE | SHNUM_FLAGS);
    EXPECT_EQ(events[1].title, u"Second");
    EXPECT_EQ(events[2].call, "remove");
    EXPECT_EQ(events[2].id, 3u);
    EXPECT_EQ(events[2].process, GetCurrentProcessId());
    // A byte comparison is sound here because the fields of a CLSID leave no padding between them.
    EXPECT_EQ(std::memcmp(&events[2].clsid, &kBubbleClass, sizeof(CLSID)), 0);
}

class BubbleProcess : public DeviceTest {};

TEST_F(BubbleProcess, AnotherProcessBubbleIsListedUntilItDies)
{
    HelperProcess helper(device.Root(), {"tessaly-winhelper", "--bubble", "21", "From afar"});
    // Waiting for the helper's line makes sure its call is over before the list is read; without
    // it the bubble might not be there yet.
    ASSERT_EQ(helper.ReadLine(kStartMs), "0");

    std::vector<AUTO_BUBBLE> listed = Auto_ListBubbles();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, 21u);
    EXPECT_EQ(listed[0].title, u"From afar");
    EXPECT_EQ(listed[0].state, AUTO_BUBBLE_STATE::Shown);

    // Its {class, id} is taken while it lives, and free once it is gone.
    SHNOTIFICATIONDATA same{};
    same.cbStruct = sizeof(same);
    same.dwID = 21;
    same.clsid = listed[0].clsid;
    EXPECT_EQ(SHNotificationAdd(&same), ERROR_ALREADY_EXISTS);

    // Nobody calls SHNotificationRemove, so the end of the process alone must take the bubble off
    // the list and free its key.
    helper.Kill();
    EXPECT_TRUE(Auto_ListBubbles().empty());
    EXPECT_EQ(SHNotificationAdd(&same), ERROR_SUCCESS);
}
