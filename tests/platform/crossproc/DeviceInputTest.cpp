// A person's input for another process's windows: a child found there,
// clicked and typed into, its soft keys and title button used, a message box
// it shows answered by a key, and the frames that carry all of it.
#include <signal.h>
#include <sys/wait.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "HelperProcess.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "support/TestDevice.h"
#include "support/programs/inputhelper/InputHelper.h"

namespace deviceinput_test {

// Starts a helper program in a process of its own for each test, gives it clicks, keys and taps
// through the Auto_ calls, and checks what came of them from two sides: the lines the helper
// prints, and the state, text and rows read back through its window handles. SetUp finds the main
// window and its edit, which the tests share. An input call may return before its effect shows, so
// tests read the next line, which waits, or poll with Auto_WaitFor. Lines are consumed one by one
// in order, so one left unread would shift the checks after it.
std::u16string Utf16(const std::string &ascii)
{
    // Each char becomes one UTF-16 unit with no decoding, which holds for ASCII only: a UTF-8 "é"
    // would come out as two units.
    return std::u16string(ascii.begin(), ascii.end());
}

class DeviceInput : public DeviceTest {
protected:
    // An ASSERT that fails here keeps the test's body from running, so the tests use window and
    // edit without a null check of their own.
    void SetUp() override
    {
        helper = std::make_unique<HelperProcess>(device.Root(), std::vector<std::string>{"tessaly-inputhelper"});
        ASSERT_GT(helper->Pid(), 0);
        // Taking "ready" off the output here also leaves the first line after it for the test's
        // own Next().
        ASSERT_EQ(helper->ReadLine(kStartMs), "ready");
        window = WaitForWindow(u"InputHelper", u"Input Helper", kStartMs);
        ASSERT_NE(window, nullptr);
        edit = Auto_FindDeviceChild(window, IDC_INPUT_EDIT, u"edit", nullptr);
        ASSERT_NE(edit, nullptr);
    }

    // The helper's next line: a command it got or a box's result.
    std::string Next() { return helper->ReadLine(kStartMs); }

    // The text, once the helper's EDIT holds as much.
    std::u16string EditTextOnceItHolds(size_t length)
    {
        std::u16string text;
        // The lambda stores each reading in text, so after a timeout the caller still gets the
        // last one and its comparison shows how far the text came. The test is >= and not ==:
        // surplus text ends the wait at once and then fails the caller's comparison.
        Auto_WaitFor([&] { return (text = Auto_GetText(edit)).size() >= length; }, kStartMs);
        return text;
    }

    std::unique_ptr<HelperProcess> helper;
    HWND window = nullptr;
    HWND edit = nullptr;
};

TEST_F(DeviceInput, FindsClicksAndTypesIntoAnEditOfTheOtherProcess)
{
    // The upper 32 bits of a device handle name its process and the lower ones the window in it,
    // so equal upper halves mean one process. The frame test below builds the socket's name from
    // the same half.
    EXPECT_EQ(uint32_t(uintptr_t(edit) >> 32), uint32_t(uintptr_t(window) >> 32)) << "a window of the helper";
    // SetUp found the same edit as "edit", so the class name is matched without regard to case; -1
    // leaves the id out of the search.
    EXPECT_EQ(Auto_FindDeviceChild(window, -1, u"EDIT", u""), edit);
    EXPECT_EQ(Auto_FindDeviceChild(window, -1, u"EDIT", u"text it does not hold"), nullptr);
    EXPECT_EQ(Auto_FindDeviceChild(window, IDC_INPUT_EDIT + 1, nullptr, nullptr), nullptr);

    AUTO_WINDOW_STATE before = Auto_GetDeviceState(edit);
    EXPECT_TRUE(before.exists && before.visible && before.enabled);
    // Not focused yet, so the focus seen after the click is the click's doing.
    EXPECT_FALSE(before.focused);
    ASSERT_TRUE(Auto_DeviceClick(edit));
    EXPECT_TRUE(Auto_WaitFor([&] { return Auto_GetDeviceState(edit).focused; }, kStartMs));
    EXPECT_TRUE(Auto_GetDeviceState(window).active);

    // Three requests' worth, with characters no key gives, and a surrogate
    // pair where the first request would end.
    std::u16string text;
    // The piece is 23 units long, so the loop ends after 435 pieces with 10005 units, and the
    // resize cuts the last 5.
    while (text.size() < 10000)
        text += u"Grüße, 0123456789 été; ";
    text.resize(10000);
    // A request carries at most 4096 units, so 10000 take three. The pair sits at 4095 and 4096: a
    // plain cut after unit 4095 would send its halves in different requests. Two units replace
    // two, so the length stays 10000.
    text.replace(4095, 2, u"\U0001F600");
    ASSERT_TRUE(Auto_DeviceTypeText(edit, text.c_str()));
    std::u16string got = EditTextOnceItHolds(text.size());
    // Compared inside EXPECT_TRUE so that a failure prints a length and a position instead of two
    // texts of 10000 units. With both ends given, mismatch stops at the shorter text; if one is
    // the start of the other, the position is the shorter length.
    EXPECT_TRUE(got == text) << "read back " << got.size() << " units, the first difference at "
                             << std::mismatch(got.begin(), got.end(), text.begin(), text.end()).first - got.begin();
}

TEST_F(DeviceInput, SoftKeysAndTheTitleButtonArriveAsCommandsInOrder)
{
    EXPECT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_REPLY)) << "from the popup";
    EXPECT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_SEND));
    EXPECT_TRUE(Auto_DevicePressTitleButton(window));
    EXPECT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_SEND));
    EXPECT_FALSE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_SEND + 100)) << "neither a key nor in a popup";

    // Read only after all the input was given, so the lines show the order in which the helper
    // took it. The title button arrives as IDOK, between the two sends.
    for (int command : {IDC_INPUT_REPLY, IDC_INPUT_SEND, IDOK, IDC_INPUT_SEND})
        EXPECT_EQ(Next(), "command " + std::to_string(command));
}

TEST_F(DeviceInput, ReturnWhileAMessageBoxShowsPressesItsDefaultButton)
{
    // Entries left from before would upset the count and the index used at the end.
    Auto_ClearDeviceModalJournal();
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_ASK));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_ASK));
    HWND box = Auto_WaitForDeviceWindow(nullptr, u"Ask", kStartMs);
    ASSERT_NE(box, nullptr);
    // Listed before it is activated.
    EXPECT_TRUE(Auto_WaitFor([&] { return Auto_GetDeviceState(box).active; }, kStartMs));
    EXPECT_FALSE(Auto_DevicePressTitleButton(window)) << "the bar shows the box, not the window";

    // The key is given for the main window, yet the box over it takes it. The helper reports IDNO,
    // so No is the default button here, and the answer cannot be mistaken for a plain OK.
    ASSERT_TRUE(Auto_DeviceKeyPress(window, VK_RETURN));
    EXPECT_EQ(Next(), "box " + std::to_string(IDNO));
    std::vector<AUTO_MODAL_EVENT> journal = Auto_ReadDeviceModalJournal();
    // Other kinds of modal events may be in the journal too; only message boxes are counted.
    std::erase_if(journal, [](const AUTO_MODAL_EVENT &e) { return e.kind != AUTO_MODAL_MESSAGEBOX; });
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_EQ(journal[0].answer, IDNO);
    EXPECT_EQ(journal[0].how, AUTO_HOW::Window) << "ended by the key, not by the automation";
}

TEST_F(DeviceInput, BadHandlesAndMissingKeysGiveFalse)
{
    // The first handle keeps the helper's upper half and changes the lower, so the process is
    // found but no window in it. The second names process 0xFFFF, window 5. Null names neither,
    // and its error code is left open.
    struct Case {
        const char *what;
        HWND hwnd;
        DWORD error;  // 0: not checked
    } cases[] = {
        {"no such window in the helper", HWND(uintptr_t(window) + 0x7777), ERROR_INVALID_WINDOW_HANDLE},
        {"no such process", HWND((uintptr_t(0xFFFF) << 32) | 5), ERROR_INVALID_WINDOW_HANDLE},
        {"null", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared so that an error left by the round before cannot pass for this one's; it is read
        // right after the click, before the other calls can set it anew.
        SetLastError(0);
        EXPECT_FALSE(Auto_DeviceClick(c.hwnd));
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_FALSE(Auto_DeviceKeyPress(c.hwnd, VK_RETURN));
        EXPECT_FALSE(Auto_DeviceTypeText(c.hwnd, u"x"));
        EXPECT_FALSE(Auto_DeviceChooseSoftKeyCommand(c.hwnd, IDC_INPUT_SEND));
        EXPECT_FALSE(Auto_DevicePressTitleButton(c.hwnd));
        EXPECT_EQ(Auto_FindDeviceChild(c.hwnd, -1, nullptr, nullptr), nullptr);
        EXPECT_FALSE(Auto_GetDeviceState(c.hwnd).exists);
        EXPECT_TRUE(Auto_DeviceListGetItems(c.hwnd).empty());
        EXPECT_TRUE(Auto_DeviceToolbarGetButtons(c.hwnd).empty());
        EXPECT_FALSE(Auto_DeviceListTapItem(c.hwnd, 0));
        EXPECT_FALSE(Auto_DeviceToolbarTap(c.hwnd, IDC_INPUT_PLAY));
        EXPECT_EQ(Auto_GetDeviceActiveWindow(c.hwnd), nullptr);
        EXPECT_TRUE(Auto_GetDeviceSoftKeys(c.hwnd).empty());
        EXPECT_FALSE(Auto_DeviceClickAt(c.hwnd, POINT{10, 10}));
        // A rectangle has no failure value of its own, so a window that cannot be reached gives
        // four zeros.
        RECT none = Auto_GetRect(c.hwnd);
        EXPECT_TRUE(none.left == 0 && none.top == 0 && none.right == 0 && none.bottom == 0);
    }
    // Both values lie outside a signed 16-bit number, which is what a mouse message holds for each
    // coordinate. Cut to 16 bits, 40000 would turn into -25536 and -40000 into 25536, a different
    // point, so the call must refuse them.
    EXPECT_FALSE(Auto_DeviceClickAt(window, POINT{40000, 10})) << "no screen reaches that far";
    EXPECT_FALSE(Auto_DeviceClickAt(window, POINT{10, -40000}));
    // Virtual keys fit in one byte and 0 is none of them. 0x1FF must be refused whole and not cut
    // to 0xFF.
    EXPECT_FALSE(Auto_DeviceKeyPress(window, 0));
    EXPECT_FALSE(Auto_DeviceKeyPress(window, 0x1FF));

    // A window of the helper that is no list or no toolbar.
    HWND list = Auto_FindDeviceChild(window, IDC_INPUT_LIST, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    // Both windows exist in the helper, so here the refusal rests on their kind and not on a
    // missing window: the list calls get the edit, the toolbar calls the list.
    EXPECT_TRUE(Auto_DeviceListGetItems(edit).empty());
    EXPECT_TRUE(Auto_DeviceToolbarGetButtons(list).empty());
    EXPECT_FALSE(Auto_DeviceListTapItem(edit, 0));
    EXPECT_FALSE(Auto_DeviceToolbarTap(list, IDC_INPUT_PLAY));
}

TEST_F(DeviceInput, ListRowsAreReadAndTappedInTheOtherProcess)
{
    HWND list = Auto_FindDeviceChild(window, IDC_INPUT_LIST, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    std::vector<AUTO_LIST_ITEM> rows = Auto_DeviceListGetItems(list);
    ASSERT_EQ(rows.size(), size_t(INPUT_LIST_ROWS));
    for (int i = 0; i < INPUT_LIST_ROWS; ++i) {
        SCOPED_TRACE(i);
        // The second column holds the square of the row number: row 7 reads "Row 7" and "49".
        const std::string square = std::to_string(i * i);
        EXPECT_EQ(rows[size_t(i)].index, i);
        EXPECT_EQ(rows[size_t(i)].texts,
                  (std::vector<std::u16string>{u"Row " + Utf16(std::to_string(i)), Utf16(square)}));
        EXPECT_EQ(rows[size_t(i)].lParam, 0) << "the item data stays in its process";
        EXPECT_EQ(rows[size_t(i)].state, 0u);
    }
    EXPECT_LT(rows[0].screen.top, rows[0].screen.bottom);
    // Rows out of view still get the rectangle they would have, not an empty or clipped one. Its
    // centre is therefore no point to click; Auto_DeviceListTapItem scrolls the row in first.
    EXPECT_GT(rows[INPUT_LIST_ROWS - 1].screen.top, GetSystemMetrics(SM_CYSCREEN)) << "below the list's view";

    // A row out of view is scrolled in first; input keeps its order.
    ASSERT_TRUE(Auto_DeviceListTapItem(list, INPUT_LIST_ROWS - 2));
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_SEND));
    ASSERT_TRUE(Auto_DeviceListTapItem(list, 1));
    EXPECT_EQ(Next(), "tap " + std::to_string(INPUT_LIST_ROWS - 2));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_SEND));
    EXPECT_EQ(Next(), "tap 1");
    // Read only after "tap 1" has come, so both taps are done. The second one took the selection
    // away from the row tapped first.
    rows = Auto_DeviceListGetItems(list);
    ASSERT_EQ(rows.size(), size_t(INPUT_LIST_ROWS));
    EXPECT_EQ(rows[1].state & LVIS_SELECTED, UINT(LVIS_SELECTED));
    EXPECT_EQ(rows[INPUT_LIST_ROWS - 2].state & LVIS_SELECTED, 0u);

    // Rows count from 0, so INPUT_LIST_ROWS is the first index past the end.
    EXPECT_FALSE(Auto_DeviceListTapItem(list, INPUT_LIST_ROWS));
    EXPECT_FALSE(Auto_DeviceListTapItem(list, -1));
}

TEST_F(DeviceInput, ToolbarButtonsAreReadAndTappedInTheOtherProcess)
{
    HWND bar = Auto_FindDeviceChild(window, IDC_INPUT_TOOLBAR, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    // What each button should read as, in bar order. shown says whether its rectangle has any
    // width.
    struct Expected {
        int command;
        int image;
        BYTE state;
        BYTE style;
        std::u16string tooltip;
        bool shown;
    };
    const Expected expected[] = {
        {IDC_INPUT_PLAY, 0, TBSTATE_ENABLED, TBSTYLE_BUTTON, u"Play", true},
        {IDC_INPUT_PAUSE, 1, TBSTATE_ENABLED, TBSTYLE_CHECK, u"Pause", true},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, u"", true},
        {IDC_INPUT_STOP, 2, 0, TBSTYLE_BUTTON, u"Stop", true},
        {IDC_INPUT_HIDDEN, 3, TBSTATE_ENABLED | TBSTATE_HIDDEN, TBSTYLE_BUTTON, u"Hidden", false},
    };
    std::vector<AUTO_TOOLBAR_BUTTON> buttons = Auto_DeviceToolbarGetButtons(bar);
    // Separators and hidden buttons are counted as well, so an index is the position in the whole
    // bar and not among the buttons one can see.
    ASSERT_EQ(buttons.size(), std::size(expected));
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i].index, int(i));
        EXPECT_EQ(buttons[i].command, expected[i].command);
        EXPECT_EQ(buttons[i].image, expected[i].image);
        EXPECT_EQ(buttons[i].state, expected[i].state);
        EXPECT_EQ(buttons[i].style, expected[i].style);
        EXPECT_EQ(buttons[i].tooltip, expected[i].tooltip);
        // A hidden button stays in the list with a rectangle of no width, so a caller can tell it
        // from the others without looking at its state.
        EXPECT_EQ(buttons[i].screen.right > buttons[i].screen.left, expected[i].shown);
    }

    // The grey stop takes the pen and gives no command.
    ASSERT_TRUE(Auto_DeviceToolbarTap(bar, IDC_INPUT_PAUSE));
    ASSERT_TRUE(Auto_DeviceToolbarTap(bar, IDC_INPUT_STOP));
    ASSERT_TRUE(Auto_DeviceToolbarTap(bar, IDC_INPUT_PLAY));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_PAUSE));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_PLAY));
    buttons = Auto_DeviceToolbarGetButtons(bar);
    ASSERT_EQ(buttons.size(), std::size(expected));
    // Pause has the check style, so its one tap left it pressed in. Play's line was read first,
    // and Pause was tapped before Play, so the state is settled by now.
    EXPECT_EQ(buttons[1].state, TBSTATE_ENABLED | TBSTATE_CHECKED);

    // Unlike the grey button, whose tap succeeds with no command, a hidden button has no place to
    // tap and the call fails, as it does for a command the bar lacks.
    EXPECT_FALSE(Auto_DeviceToolbarTap(bar, IDC_INPUT_HIDDEN));
    EXPECT_FALSE(Auto_DeviceToolbarTap(bar, 999));

    HWND wide = Auto_FindDeviceChild(window, IDC_INPUT_WIDEBAR, nullptr, nullptr);
    ASSERT_NE(wide, nullptr);
    std::vector<AUTO_TOOLBAR_BUTTON> first = Auto_DeviceToolbarGetButtons(wide);
    // One reading stops at 64 buttons and gives the first ones without a gap, so the size of the
    // result need not be the number of buttons on the bar.
    ASSERT_EQ(first.size(), 64u) << "of " << INPUT_WIDE_BUTTONS;
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].command, IDC_INPUT_WIDE_FIRST + int(i));
}

// The centre of a screen rectangle.
POINT CentreOf(const RECT &r)
{
    // The right and bottom edges lie outside a RECT, and the division rounds down for positive
    // values, so the point stays inside even a narrow one: 10 to 11 gives 10.
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

TEST_F(DeviceInput, RectanglesAreReadAndPointsTappedInTheOtherProcess)
{
    HWND list = Auto_FindDeviceChild(window, IDC_INPUT_LIST, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    std::vector<AUTO_LIST_ITEM> rows = Auto_DeviceListGetItems(list);
    ASSERT_EQ(rows.size(), size_t(INPUT_LIST_ROWS));
    RECT outer = Auto_GetRect(window);
    RECT inner = Auto_GetRect(list);
    EXPECT_LT(inner.left, inner.right);
    EXPECT_LT(inner.top, inner.bottom);
    EXPECT_TRUE(outer.left <= inner.left && outer.top <= inner.top && inner.right <= outer.right &&
                inner.bottom <= outer.bottom)
        << "the list lies in its window";
    EXPECT_TRUE(inner.left <= rows[2].screen.left && inner.top <= rows[2].screen.top &&
                rows[2].screen.bottom <= inner.bottom)
        << "a row in view lies in its list";
    RECT edits = Auto_GetRect(edit);
    // The edit and the list share a parent but not a corner, so a reading that gave the parent's
    // rectangle for both would fail here.
    EXPECT_FALSE(edits.top == inner.top && edits.left == inner.left) << "each window answers its own";

    // Points in the rows' rectangles reach the rows, in order with the other
    // input, as a person's taps.
    ASSERT_TRUE(Auto_DeviceClickAt(window, CentreOf(rows[2].screen)));
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_SEND));
    // The point is in screen coordinates whichever window is named: the first click went through
    // the main window, this one through the list, and both hit their rows.
    ASSERT_TRUE(Auto_DeviceClickAt(list, CentreOf(rows[0].screen)));
    EXPECT_EQ(Next(), "tap 2");
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_SEND));
    EXPECT_EQ(Next(), "tap 0");

    // A modal dialog's loop takes the tap too.
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_CHOOSE));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_CHOOSE));
    HWND chooser = Auto_WaitForDeviceWindow(nullptr, u"Choose", kStartMs);
    ASSERT_NE(chooser, nullptr);
    HWND choices = nullptr;
    ASSERT_TRUE(Auto_WaitFor(
        [&] { return (choices = Auto_FindDeviceChild(chooser, IDC_INPUT_CHOICES, nullptr, nullptr)) != nullptr; },
        kStartMs));
    std::vector<AUTO_LIST_ITEM> choiceRows;
    // The list may exist before its rows do, and the dialog before it is active. Both must hold
    // before the tap, and choiceRows keeps the reading that passed, whose rectangle the tap uses.
    ASSERT_TRUE(Auto_WaitFor(
        [&] {
            choiceRows = Auto_DeviceListGetItems(choices);
            return choiceRows.size() == size_t(INPUT_CHOICE_ROWS) && Auto_GetDeviceState(chooser).active;
        },
        kStartMs));
    RECT dialog = Auto_GetRect(chooser);
    EXPECT_LT(dialog.left, dialog.right) << "a top-level window of the other process";
    ASSERT_TRUE(Auto_DeviceClickAt(chooser, CentreOf(choiceRows[1].screen)));
    EXPECT_EQ(Next(), "chose 1");
    // The line can arrive before the dialog's window is gone, so its end is polled for.
    EXPECT_TRUE(Auto_WaitFor([&] { return !Auto_GetDeviceState(chooser).exists; }, kStartMs));
}

TEST_F(DeviceInput, AModalDialogsListIsReadAndTakesTheTap)
{
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_CHOOSE));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_CHOOSE));
    HWND chooser = Auto_WaitForDeviceWindow(nullptr, u"Choose", kStartMs);
    ASSERT_NE(chooser, nullptr);
    // Listed before its controls are made.
    HWND choices = nullptr;
    ASSERT_TRUE(Auto_WaitFor(
        [&] { return (choices = Auto_FindDeviceChild(chooser, IDC_INPUT_CHOICES, nullptr, nullptr)) != nullptr; },
        kStartMs));
    std::vector<AUTO_LIST_ITEM> rows = Auto_DeviceListGetItems(choices);
    ASSERT_EQ(rows.size(), size_t(INPUT_CHOICE_ROWS));
    EXPECT_EQ(rows[1].texts, std::vector<std::u16string>{u"Choice 1"});

    ASSERT_TRUE(Auto_DeviceListTapItem(choices, 1));
    EXPECT_EQ(Next(), "chose 1");
    EXPECT_TRUE(Auto_WaitFor([&] { return !Auto_GetDeviceState(chooser).exists; }, kStartMs));
}

TEST_F(DeviceInput, TheActiveWindowIsTheDialogOverTheWindowWhileItShows)
{
    // The click makes the main window active first. Asked through the edit, the call then gives
    // the top-level window and not the edit itself.
    ASSERT_TRUE(Auto_DeviceClick(edit));
    ASSERT_TRUE(Auto_WaitFor([&] { return Auto_GetDeviceActiveWindow(edit) == window; }, kStartMs));
    EXPECT_EQ(Auto_GetDeviceActiveWindow(window), window);

    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_CHOOSE));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_CHOOSE));
    HWND chooser = Auto_WaitForDeviceWindow(nullptr, u"Choose", kStartMs);
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(Auto_WaitFor([&] { return Auto_GetDeviceActiveWindow(window) == chooser; }, kStartMs));
    EXPECT_EQ(Auto_GetDeviceActiveWindow(edit), chooser) << "asked through any window of the thread";
    HWND choices = nullptr;
    ASSERT_TRUE(Auto_WaitFor(
        [&] { return (choices = Auto_FindDeviceChild(chooser, IDC_INPUT_CHOICES, nullptr, nullptr)) != nullptr; },
        kStartMs));
    EXPECT_EQ(Auto_GetDeviceActiveWindow(choices), chooser);

    // The tap ends the dialog, after which the main window must become the active one again.
    ASSERT_TRUE(Auto_DeviceListTapItem(choices, 0));
    EXPECT_EQ(Next(), "chose 0");
    EXPECT_TRUE(Auto_WaitFor([&] { return Auto_GetDeviceActiveWindow(edit) == window; }, kStartMs));
}

TEST_F(DeviceInput, SoftKeysAreReadInTheOtherProcess)
{
    std::vector<AUTO_SOFTKEY> keys = Auto_GetDeviceSoftKeys(window);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].index, 0);
    EXPECT_EQ(keys[0].command, IDC_INPUT_SEND);
    EXPECT_EQ(keys[0].text, u"Send");
    EXPECT_TRUE(keys[0].enabled);
    EXPECT_FALSE(keys[0].popup);
    EXPECT_EQ(keys[1].index, 1);
    // A key that opens a popup has no command of its own; the entries in the popup are not listed
    // as keys.
    EXPECT_EQ(keys[1].command, 0);
    EXPECT_EQ(keys[1].text, u"Menu");
    EXPECT_TRUE(keys[1].enabled);
    EXPECT_TRUE(keys[1].popup);
    EXPECT_TRUE(Auto_GetDeviceSoftKeys(edit).empty()) << "the bar is the window's";

    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_GREY));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_GREY));
    keys = Auto_GetDeviceSoftKeys(window);
    ASSERT_EQ(keys.size(), 2u);
    // The helper greys its first key on this command. The key keeps its place and its text, and
    // only enabled changes.
    EXPECT_FALSE(keys[0].enabled);
    EXPECT_EQ(keys[0].text, u"Send");
    EXPECT_TRUE(keys[1].enabled);
}

TEST_F(DeviceInput, OwnerDrawnRowsGiveTheTextsTheirOwnerDrewLast)
{
    HWND owner = Auto_FindDeviceChild(window, IDC_INPUT_OWNERLIST, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // Builds the texts of a drawn row from left to right: row 3 with "Status 3" gives "Name &3",
    // "mid 3", "Status 3".
    auto drawn = [](int row, const std::u16string &status) {
        std::u16string number = Utf16(std::to_string(row));
        return std::vector<std::u16string>{u"Name &" + number, u"mid " + number, status};
    };
    std::vector<AUTO_LIST_ITEM> rows;
    // Polled because the texts exist only once the owner has drawn the row; before that a row
    // reads as its item text, as the last one still does below.
    ASSERT_TRUE(Auto_WaitFor(
        [&] {
            rows = Auto_DeviceListGetItems(owner);
            return rows.size() == size_t(INPUT_OWNER_ROWS) && rows[0].texts == drawn(0, u"Status 0");
        },
        kStartMs))
        << "left to right, though drawn right to left, and as shown";
    const int last = INPUT_OWNER_ROWS - 1;
    EXPECT_EQ(rows[size_t(last)].texts, std::vector<std::u16string>{u"Item " + Utf16(std::to_string(last))})
        << "never drawn: its item text";

    // Scrolled in, selected and drawn again; the first row keeps what it
    // showed last.
    ASSERT_TRUE(Auto_DeviceListTapItem(owner, last));
    // The tap selects the row, and a selected row is drawn with " on" after its status, so this
    // text can only come from a drawing made after the tap.
    ASSERT_TRUE(Auto_WaitFor(
        [&] {
            rows = Auto_DeviceListGetItems(owner);
            return rows.size() == size_t(INPUT_OWNER_ROWS) &&
                   rows[size_t(last)].texts == drawn(last, u"Status " + Utf16(std::to_string(last)) + u" on");
        },
        kStartMs));
    EXPECT_EQ(rows[0].texts, drawn(0, u"Status 0"));
}

TEST_F(DeviceInput, InputNobodyTakesGivesFalseAndIsNotGivenLate)
{
    ASSERT_EQ(kill(helper->Pid(), SIGSTOP), 0);
    // The signal stops the helper soon, not at once: no thread of it may
    // take the click before it does.
    int status = 0;
    // WUNTRACED makes waitpid return for a child that has stopped; without it the call would wait
    // for the helper to end.
    ASSERT_EQ(waitpid(helper->Pid(), &status, WUNTRACED), helper->Pid());
    ASSERT_TRUE(WIFSTOPPED(status));
    auto start = std::chrono::steady_clock::now();
    SetLastError(0);
    EXPECT_FALSE(Auto_DeviceClick(edit));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
    // A refusal that comes at once would also be false, so the time shows that the call held out
    // for the helper before it gave up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4900));
    // The helper must run again before Next(), or no line would ever come.
    ASSERT_EQ(kill(helper->Pid(), SIGCONT), 0);

    // Input given after it is taken after it; the click never comes.
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_SEND));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_SEND));
    // Input is taken in order, so a click still waiting would have been handled before the command
    // just reported. No focus now means that it was dropped.
    EXPECT_FALSE(Auto_GetDeviceState(edit).focused);
}

// An input frame as it goes on the wire: the length its sizes give unless
// one is named, then `sent` units of text.
std::string InputFrame(uint16_t verb, uint16_t flags, HWND hwnd, uint16_t classChars, uint16_t textChars, size_t sent,
                       uint32_t length = 0)
{
    std::string frame;
    // The length counts what follows it: four 16-bit fields, 8 bytes of handle, a 32-bit field and
    // the two 16-bit sizes make 24, then 2 bytes a unit. Ten units of text give 44.
    AppendRaw(frame, length ? length : uint32_t(24 + 2 * (classChars + textChars)));
    AppendRaw(frame, uint16_t(1));
    AppendRaw(frame, uint16_t(5));
    AppendRaw(frame, verb);
    AppendRaw(frame, flags);
    AppendRaw(frame, uint64_t(uintptr_t(hwnd)));
    AppendRaw(frame, int32_t(0));
    AppendRaw(frame, classChars);
    AppendRaw(frame, textChars);
    // Class and text go out as one run of units, and sent is free of the sizes above, so a frame
    // can promise more than it carries.
    for (size_t i = 0; i < sent; ++i)
        AppendRaw(frame, char16_t(u'x'));
    return frame;
}

TEST_F(DeviceInput, FramesOutOfBoundsAreRefusedWithoutInput)
{
    constexpr uint16_t kTypeText = 6, kHasClass = 1, kHasText = 2;
    std::string path = device.Root() + "/run/p" + std::to_string(uintptr_t(window) >> 32);
    // Strictly less, as the socket address needs room for the closing null too.
    ASSERT_LT(path.size(), sizeof(sockaddr_un::sun_path));
    // The edit has the focus before the frames go out, so text let through from a refused one
    // would land where the last check looks.
    ASSERT_TRUE(Auto_DeviceClick(edit));
    // Each frame breaks one rule. In "sizes beyond the frame" the length, 34, fits the 5 units
    // sent, but the text size says 10. The frame with a class is whole, 3 and 2 units for the 5
    // sent, so only the verb speaks against it.
    struct Case {
        const char *what;
        std::string frame;
    } cases[] = {
        {"text over 4096 units", InputFrame(kTypeText, kHasText, edit, 0, 4097, 4097)},
        {"truncated", InputFrame(kTypeText, kHasText, edit, 0, 10, 5)},
        {"sizes beyond the frame", InputFrame(kTypeText, kHasText, edit, 0, 10, 5, 24 + 10)},
        {"unknown verb", InputFrame(20, 0, edit, 0, 0, 0)},
        {"a class where the verb takes none", InputFrame(kTypeText, kHasClass | kHasText, edit, 3, 2, 5)},
        {"text without its flag", InputFrame(kTypeText, 0, edit, 0, 2, 2)},
    };
    // A refused frame gets no reply at all, not one with an error status.
    for (const Case &c : cases)
        EXPECT_EQ(RawExchange(path, c.frame), "") << c.what;

    // 4096 units are the most a frame may hold; the first case above failed with just one more.
    std::string reply = RawExchange(path, InputFrame(kTypeText, kHasText, edit, 0, 4096, 4096));
    ASSERT_EQ(reply.size(), 20u);
    uint16_t status = 0;
    uint64_t result = 0;
    // Copied out with memcpy, since the bytes of a string need not be aligned for wider types. The
    // status lies at bytes 6 and 7, the result at 8 to 15.
    std::memcpy(&status, reply.data() + 6, sizeof status);
    std::memcpy(&result, reply.data() + 8, sizeof result);
    EXPECT_EQ(status, 0) << "accepted";
    EXPECT_EQ(result, 1u) << "queued";
    // Every frame's text is made of x, so a leak shows in the length: the 5 units of the truncated
    // frame would make 4101.
    EXPECT_TRUE(EditTextOnceItHolds(4096) == std::u16string(4096, u'x')) << "the accepted frame's text alone";
}

TEST_F(DeviceInput, ACheckBoxsCheckIsReadInTheOtherProcess)
{
    HWND check = Auto_FindDeviceChild(window, IDC_INPUT_CHECK, nullptr, nullptr);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(Auto_GetDeviceState(check).checked);
    ASSERT_TRUE(Auto_DeviceClick(check));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_CHECK));
    // The command's line shows that the helper has handled the click, so the check can be read
    // without polling.
    EXPECT_TRUE(Auto_GetDeviceState(check).checked);
    EXPECT_FALSE(Auto_GetDeviceState(edit).checked) << "only a button is checked";
    ASSERT_TRUE(Auto_DeviceClick(check));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_CHECK));
    EXPECT_FALSE(Auto_GetDeviceState(check).checked);
}

TEST_F(DeviceInput, TabsAreTappedInOrderWithOtherInput)
{
    HWND tabs = Auto_FindDeviceChild(window, IDC_INPUT_TABS, nullptr, nullptr);
    ASSERT_NE(tabs, nullptr);
    ASSERT_TRUE(Auto_DeviceTabTap(tabs, 2));
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_SEND));
    ASSERT_TRUE(Auto_DeviceTabTap(tabs, 1));
    EXPECT_EQ(Next(), "tab 2");
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_SEND));
    EXPECT_EQ(Next(), "tab 1");
    // Tabs count from 0, so INPUT_TABS is one past the last.
    EXPECT_FALSE(Auto_DeviceTabTap(tabs, INPUT_TABS));
    EXPECT_FALSE(Auto_DeviceTabTap(edit, 0)) << "no tab control";
}

TEST_F(DeviceInput, AComboBoxsEntryIsChosenThroughItsDroppedList)
{
    HWND combo = Auto_FindDeviceChild(window, IDC_INPUT_COMBO, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(Auto_DeviceComboChoose(combo, 2));
    EXPECT_EQ(Next(), "choice 2");
    ASSERT_TRUE(Auto_DeviceComboChoose(combo, INPUT_COMBO_ROWS - 1));
    ASSERT_TRUE(Auto_DeviceChooseSoftKeyCommand(window, IDC_INPUT_SEND));
    // The command was given right after the choice with no line read in between; it still comes
    // second, so the dropped list is done before later input is taken.
    EXPECT_EQ(Next(), "choice " + std::to_string(INPUT_COMBO_ROWS - 1));
    EXPECT_EQ(Next(), "command " + std::to_string(IDC_INPUT_SEND));
    EXPECT_EQ(Auto_GetText(combo), u"Entry " + Utf16(std::to_string(INPUT_COMBO_ROWS - 1)));

    // A row that is not there leaves the box closed: the tap after it reaches
    // the list view below, where a dropped list would lie.
    EXPECT_FALSE(Auto_DeviceComboChoose(combo, INPUT_COMBO_ROWS));
    EXPECT_FALSE(Auto_DeviceComboChoose(combo, -1));
    ASSERT_TRUE(Auto_DeviceListTapItem(Auto_FindDeviceChild(window, IDC_INPUT_LIST, nullptr, nullptr), 0));
    EXPECT_EQ(Next(), "tap 0");
}

TEST_F(DeviceInput, AHeldRowIsAContextGestureAndNoTap)
{
    HWND list = Auto_FindDeviceChild(window, IDC_INPUT_LIST, nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(Auto_DeviceListHoldItem(list, INPUT_LIST_ROWS - 3));
    ASSERT_TRUE(Auto_DeviceListTapItem(list, 1));
    ASSERT_TRUE(Auto_DeviceListHoldItem(list, 1));
    // The three gestures were given in one go. If a hold also counted as a tap, a tap line for the
    // held row would come between these.
    EXPECT_EQ(Next(), "hold " + std::to_string(INPUT_LIST_ROWS - 3)) << "scrolled into view first";
    EXPECT_EQ(Next(), "tap 1");
    EXPECT_EQ(Next(), "hold 1");
    EXPECT_FALSE(Auto_DeviceListHoldItem(list, INPUT_LIST_ROWS));
}

// A program started in the background shows no window, yet its popup menu
// takes the keys a person presses: the arrows move and open the cascade,
// Escape closes the cascade and then the menu, Return chooses.
TEST_F(DeviceInput, KeysReachAPopupMenuOverAHiddenWindow)
{
    // Both trackings wait for a person rather than the automation's default.
    ASSERT_TRUE(Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS));
    // One answer for each of the two menus. They must be queued before the program starts, as it
    // opens its first menu without being asked.
    ASSERT_TRUE(Auto_QueueDeviceAnswer(u"", AUTO_PERSON_ANSWERS));
    HelperProcess menus(device.Root(), {"tessaly-inputhelper", "--menu"});
    ASSERT_EQ(menus.ReadLine(kStartMs), "ready");
    HWND popup = nullptr;
    ASSERT_TRUE(Auto_WaitFor([&] { return (popup = Auto_FindDeviceWindow(POPUPMENU_CLASSW, nullptr)) != nullptr; },
                             kStartMs));
    // Down twice and Right open the cascade, Down moves in it, Escape closes only the cascade, and
    // Down and Return then choose from the first menu. All keys name the first popup, even those
    // the cascade takes.
    for (UINT vk : {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_ESCAPE, VK_DOWN, VK_RETURN})
        ASSERT_TRUE(Auto_DeviceKeyPress(popup, vk)) << vk;
    EXPECT_EQ(menus.ReadLine(kStartMs), "menu " + std::to_string(IDC_INPUT_MENU_FORWARD));

    HWND again = nullptr;
    ASSERT_TRUE(Auto_WaitFor(
        [&] {
            again = Auto_FindDeviceWindow(POPUPMENU_CLASSW, nullptr);
            // The first menu's window may still be found for a moment, so its handle is passed
            // over until the second menu's appears.
            return again && again != popup;
        },
        kStartMs));
    ASSERT_TRUE(Auto_DeviceKeyPress(again, VK_ESCAPE));
    // Escape with no cascade open ends the menu without a choice, which is reported as 0.
    EXPECT_EQ(menus.ReadLine(kStartMs), "menu 0");
    EXPECT_EQ(menus.Wait(kStartMs), 0);
}

}  // namespace deviceinput_test
