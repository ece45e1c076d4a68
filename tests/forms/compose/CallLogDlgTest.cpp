// The call-log picker as a person uses it: which calls it lists and with
// which icon, what choosing by soft key, tap or Enter gives back, the time
// or date of a call, the empty log, the input panel and a turn of the
// screen, screenshots at both orientations, and the header pane taking a
// recipient from it, also while the compose form closes under it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ComposeHeaderFixture.h"
#include "ComposeWindowFixture.h"
#include "core/framework/Global.h"
#include "forms/compose/CallLogDlg.h"
#include "platform/automation.h"
#include "platform/comms.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"
#include "support/ScreenPixels.h"

namespace calllog_test {

using toolkit_fixtures::DrawTarget;

// The three kinds' icons, each in a colour of its own.
constexpr COLORREF kMissedInk = RGB(210, 40, 40);
constexpr COLORREF kIncomingInk = RGB(30, 150, 60);
constexpr COLORREF kOutgoingInk = RGB(40, 90, 200);
constexpr COLORREF kRowLine = RGB(0xC0, 0xC0, 0xC0);
constexpr int kIconSide = 32;

// The UTC moment of a local time on the device.
FILETIME LocalMoment(WORD year, WORD month, WORD day, WORD hour, WORD minute)
{
    // The third field is the day of the week, which SystemTimeToFileTime ignores, so it can stay
    // 0.
    SYSTEMTIME local{year, month, 0, day, hour, minute, 0, 0};
    FILETIME localTime{}, utc{};
    SystemTimeToFileTime(&local, &localTime);
    LocalFileTimeToFileTime(&localTime, &utc);
    return utc;
}

// The shift is done on the UTC value and may be negative. A FILETIME counts units of 100
// nanoseconds, so a minute is 600,000,000 of them and -5 minutes is -3,000,000,000.
FILETIME Shifted(FILETIME moment, LONGLONG minutes)
{
    // The two halves are joined into 64 bits first, so that a carry or borrow in the low half
    // reaches the high half.
    ULONGLONG value = (ULONGLONG(moment.dwHighDateTime) << 32) | moment.dwLowDateTime;
    // A negative shift turns into a huge unsigned value, and the addition wraps modulo 2^64, which
    // gives the same bits as a subtraction.
    value += ULONGLONG(minutes * 60LL * 10000000LL);
    return FILETIME{DWORD(value), DWORD(value >> 32)};
}

// Goes through local time before splitting the moment into fields, so the day is the one the
// device's user sees, which near midnight can differ from the UTC day.
SYSTEMTIME LocalDay(const FILETIME &utc)
{
    FILETIME local{};
    SYSTEMTIME day{};
    FileTimeToLocalFileTime(&utc, &local);
    FileTimeToSystemTime(&local, &day);
    return day;
}

// Gives the stored call of that number a label for its number, as the phone
// writes one for a known caller.
void LabelCall(LPCWSTR number, LPCWSTR label)
{
    HKEY log = nullptr;
    // An ASSERT in a helper leaves only the helper. The calling test records the failure but runs
    // on without the label.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, CALLLOG_KEY, 0, KEY_ALL_ACCESS, &log), ERROR_SUCCESS);
    WCHAR name[64];
    DWORD chars = 64;
    // RegEnumKeyExW overwrites chars with the length of the name it found, so the step sets it
    // back to 64. Without that, a later, longer name would not fit the reported size and the loop
    // would end early. The step also runs after a continue.
    for (DWORD i = 0; RegEnumKeyExW(log, i, name, &chars, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, chars = 64) {
        HKEY call = nullptr;
        if (RegOpenKeyExW(log, name, 0, KEY_ALL_ACCESS, &call) != ERROR_SUCCESS)
            continue;
        WCHAR stored[64] = {};
        DWORD bytes = sizeof(stored);
        // The number is compared exactly as stored, punctuation included, and the loop does not
        // stop at a match, so several calls from one number all get the label. The size written
        // counts the terminating null: "Mobile" takes 7 characters, 14 bytes.
        if (RegQueryValueExW(call, u"Number", nullptr, nullptr, reinterpret_cast<BYTE *>(stored), &bytes) ==
                ERROR_SUCCESS &&
            std::u16string(stored) == number)
            RegSetValueExW(call, u"NameType", 0, REG_SZ, reinterpret_cast<const BYTE *>(label),
                           DWORD((std::char_traits<char16_t>::length(label) + 1) * sizeof(WCHAR)));
        RegCloseKey(call);
    }
    RegCloseKey(log);
}

HWND ListOf(HWND dialog)
{
    return GetDlgItem(dialog, IDC_CALLLOG_LIST);
}

// A row's rectangle on the screen.
RECT RowOnScreen(HWND list, int row)
{
    RECT r{};
    // LVM_GETITEMRECT reads the wanted part of the item from the left field before it fills the
    // rectangle, so this must be set before the message is sent.
    r.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, WPARAM(row), reinterpret_cast<LPARAM>(&r));
    // The list answers in its own client coordinates, while the pixel helpers read the screen. The
    // rectangle is converted as two points.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// Where a row shows the call's time: the second column's upper half, short
// of its last 20 pixels.
RECT TimeCellOnScreen(HWND list, int row)
{
    // With a row starting at 0 and columns of 168 and 72 pixels, the cell runs from 172 to 220.
    // The 4 pixels keep clear of the first column's edge.
    const RECT r = RowOnScreen(list, row);
    const int first = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
    const int second = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
    return RECT{r.left + first + 4, r.top, r.left + first + second - 20, r.top + (r.bottom - r.top) / 2};
}

// Which columns of a cell hold ink, counted from its right edge.
std::vector<bool> InkColumnsOnScreen(const RECT &cell)
{
    // The background is sampled from the cell itself instead of being taken as white, so the same
    // code works on the selected row, whose ground is the highlight colour. It relies on no text
    // reaching this pixel in the cell's right-hand column.
    const COLORREF ground = Auto_GetScreenPixel(cell.right - 1, cell.top + 1);
    std::vector<bool> columns;
    // Walking from the right puts the rightmost column at index 0, the same order as
    // InkColumnsOfText, so that Differences can compare the two by index.
    for (int x = cell.right - 1; x >= cell.left; --x) {
        bool ink = false;
        for (int y = cell.top; y < cell.bottom && !ink; ++y)
            ink = Auto_GetScreenPixel(x, y) != ground;
        columns.push_back(ink);
    }
    return columns;
}

// The same for a text drawn right-aligned in black on white into a cell of
// that size.
std::vector<bool> InkColumnsOfText(const CString &text, HFONT font, int width, int height)
{
    // The target has the size of the cell read from the screen, so both vectors have the same
    // length and the right-aligned text starts from the same edge.
    DrawTarget target(width, height);
    RECT all{0, 0, width, height};
    FillRect(target.Dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HGDIOBJ old = SelectObject(target.Dc(), font);
    SetBkMode(target.Dc(), TRANSPARENT);
    DrawTextW(target.Dc(), text, -1, &all, DT_RIGHT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // The font has to leave the device context before the caller deletes it, because GDI does not
    // properly delete an object that is still selected.
    SelectObject(target.Dc(), old);
    std::vector<bool> columns;
    for (int x = width - 1; x >= 0; --x) {
        bool ink = false;
        for (int y = 0; y < height && !ink; ++y)
            ink = target.At(x, y) != 0xFFFFFF;
        columns.push_back(ink);
    }
    return columns;
}

// Counts the positions where the two differ, and counts each surplus element of the longer vector
// as a difference too. For {1,0,1} against {1,1} that is 1 for the second position and 1 for the
// extra column, 2 in all.
int Differences(const std::vector<bool> &a, const std::vector<bool> &b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n + int(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// Starts inside out, so the first ink pixel sets all four sides through min and max. Right and
// bottom are exclusive like a RECT's, so they stay at -1 only while no ink was found, which is
// what Any tests.
struct INK_BOX {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    bool Any() const { return right >= 0; }
};

// Anything that is not exactly the ground colour counts as ink, smoothed edges included. A single
// pixel at (5,7) gives left 5, top 7, right 6, bottom 8. An area without ink leaves the box in its
// starting state, so check Any before using the sides.
INK_BOX InkBox(const RECT &area, COLORREF ground)
{
    INK_BOX box;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (Auto_GetScreenPixel(x, y) != ground) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x + 1);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// The result points into the caller's vector, so that vector must outlive it and stay unchanged.
// It is null when no key carries the command.
const AUTO_SOFTKEY *SoftKey(const std::vector<AUTO_SOFTKEY> &keys, int command)
{
    for (const AUTO_SOFTKEY &key : keys)
        if (key.command == command)
            return &key;
    return nullptr;
}

}  // namespace calllog_test

using namespace calllog_test;

// Fixes the clock and measures call times from the local midnight of that day, so the tests know
// which calls belong to today whatever the time zone. A test adds its calls, queues its Steps and
// only then runs Choose, because the dialog is answered by those steps while Choose is still
// running.
class CallLog : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        // 15:00 on 10 March 2026 UTC.
        Test_DriveClock(SYSTEMTIME{2026, 3, 2, 10, 15, 0, 0, 0});
        // Read after the clock has been set, since m_midnight must belong to the driven day and
        // not to the day the test runs on.
        SYSTEMTIME now{};
        GetLocalTime(&now);
        m_midnight = LocalMoment(now.wYear, now.wMonth, now.wDay, 0, 0);
    }
    void TearDown() override
    {
        // Puts the panel away even when a test stopped between raising and lowering it, and does
        // so before the base fixture is torn down.
        Auto_SetInputPanel(FALSE);
        FormDialogTest::TearDown();
    }

    // Minutes after today's local midnight; negative ones fall on yesterday.
    void AddCall(DWORD type, LPCWSTR number, LPCWSTR name, LONGLONG minutes)
    {
        ASSERT_TRUE(Test_AddCallLogEntry(type, number, name, Shifted(m_midnight, minutes)));
    }
    // Returns once the dialog has closed. The tests expect TRUE after a cancel as well, so whether
    // a call was chosen shows in m_number and m_name, not in the result.
    BOOL Choose() { return CallLogDlg_Choose(Form(), &m_number, &m_name); }
    // The caller owns the font and deletes it with DeleteObject once it is no longer selected
    // anywhere.
    HFONT NewFont(BOOL bold) { return m_resources.CreateFont(1, bold, 12, FALSE); }

    FILETIME m_midnight{};
    // A marker instead of an empty string, so that a test can tell an output left alone from one
    // set to empty, as happens to the name of a call without one.
    CString m_number = u"kept";
    CString m_name = u"kept";
};

TEST_F(CallLog, CallsWithoutANumberAreLeftOutAndEachKindHasItsIcon)
{
    // The calls go in oldest first, from 10:00 to 13:00 local time, so the newest-first order
    // expected below cannot come from the order of adding.
    AddCall(IOM_OUTGOING, u"+15550003", u"Cy", 600);
    AddCall(IOM_MISSED, u"", u"Withheld", 660);
    AddCall(IOM_INCOMING, u"+15550002", u"", 720);
    AddCall(IOM_MISSED, u"+15550001", u"Ann", 780);
    size_t rows = 0;
    // One entry per row, holding the pixel counts for the missed, incoming and outgoing colours in
    // that order. It matches the expected order of the rows, so the ink should lie on the
    // diagonal.
    std::vector<std::vector<int>> inks;
    Steps({[&](const AUTO_MODAL &modal) {
        HWND list = ListOf(modal.hwnd);
        rows = Auto_ListGetItems(list).size();
        for (int row = 0; row < int(rows); ++row) {
            const RECT r = RowOnScreen(list, row);
            const RECT icon{r.left, r.top, r.left + kIconSide, r.top + kIconSide};
            inks.push_back({CountOnScreen(kMissedInk, icon), CountOnScreen(kIncomingInk, icon),
                            CountOnScreen(kOutgoingInk, icon)});
        }
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_PICKER_CANCEL));
        return Wait();
    }});
    EXPECT_TRUE(Choose());
    EXPECT_EQ(rows, 3u) << "the withheld call is not listed";
    // Stops the test here if the row count is wrong, because the loops below index three rows.
    ASSERT_EQ(inks.size(), 3u);
    // Newest first: Ann's missed call, the incoming one, Cy's outgoing one.
    for (int row = 0; row < 3; ++row)
        for (int kind = 0; kind < 3; ++kind) {
            SCOPED_TRACE(testing::Message() << "row " << row << " kind " << kind);
            // The row's own colour needs more than 10 pixels, and the other two must be absent
            // altogether, so a wrong icon or a second one drawn over it fails.
            if (kind == row)
                EXPECT_GT(inks[row][kind], 10);
            else
                EXPECT_EQ(inks[row][kind], 0);
        }
    EXPECT_EQ(S(m_number), u"kept");
}

TEST_F(CallLog, ChoosingGivesTheNumberWithoutBracketsHyphensAndBlanks)
{
    // This older call lands in row 1 and the one below in row 0. Only the brackets go, not the
    // digit between them, and the leading plus stays: "+44 (0)20 7946-0018" becomes
    // "+4402079460018".
    AddCall(IOM_INCOMING, u"+44 (0)20 7946-0018", u"", 600);
    AddCall(IOM_MISSED, u"(012) 345-67 8", u"Ann", 700);
    enum class Way { SoftKey, Tap, Enter };
    const struct {
        Way way;
        // Used by the tap alone. The soft key and Enter act on the selected row, which is row 0
        // when the dialog opens.
        int row;
        const char16_t *number;
        const char16_t *name;
    } cases[] = {
        {Way::SoftKey, 0, u"012345678", u"Ann"},
        {Way::Tap, 1, u"+4402079460018", u""},
        {Way::Enter, 0, u"012345678", u"Ann"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.way));
        // Set again on each pass, otherwise a pass that wrote nothing could succeed on the values
        // of the one before.
        m_number = u"kept";
        m_name = u"kept";
        Auto_ClearResponders();
        Steps({[&](const AUTO_MODAL &modal) {
            switch (c.way) {
            case Way::SoftKey:
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_PICKER_SELECT));
                break;
            case Way::Tap:
                // No soft key follows the tap: tapping the row must itself choose the call and
                // close the dialog.
                EXPECT_TRUE(Auto_ListTapItem(ListOf(modal.hwnd), c.row));
                break;
            case Way::Enter:
                Auto_KeyPress(VK_RETURN);
                break;
            }
            return Wait();
        }});
        EXPECT_TRUE(Choose());
        EXPECT_EQ(S(m_number), c.number);
        EXPECT_EQ(S(m_name), c.name);
    }
}

TEST_F(CallLog, ACallOfTodayShowsItsTimeAndOneOfYesterdayItsDate)
{
    // Five minutes either side of midnight.
    AddCall(IOM_INCOMING, u"+15550002", u"", -5);
    AddCall(IOM_OUTGOING, u"+15550001", u"", 5);
    // Derived with the same shift as the call, so the expected date follows the device's time
    // zone. If today is 10 March locally, this is 9 March.
    const SYSTEMTIME yesterday = LocalDay(Shifted(m_midnight, -5));
    CString time, date;
    // 0:05 is the call added 5 minutes after midnight. Both expected texts come from the
    // resources' formatting, so the test does not fix a format of its own.
    m_resources.FormatTime(&time, 0, 5, 0);
    m_resources.FormatDate(&date, yesterday.wYear, yesterday.wMonth, yesterday.wDay);

    std::vector<bool> shown[2];
    RECT cell{};
    Steps({[&](const AUTO_MODAL &modal) {
        HWND list = ListOf(modal.hwnd);
        for (int row = 0; row < 2; ++row)
            shown[row] = InkColumnsOnScreen(TimeCellOnScreen(list, row));
        // The size of the first row's cell serves for both expected texts, so it has to be kept
        // before the dialog closes.
        cell = TimeCellOnScreen(list, 0);
        return Press(IDCANCEL);
    }});
    EXPECT_TRUE(Choose());

    HFONT font = NewFont(FALSE);
    ASSERT_NE(font, nullptr);
    const auto timeInk = InkColumnsOfText(time, font, cell.right - cell.left, cell.bottom - cell.top);
    const auto dateInk = InkColumnsOfText(date, font, cell.right - cell.left, cell.bottom - cell.top);
    DeleteObject(font);
    // Makes the tolerance below meaningful. If time and date differ in at least 7 columns and a
    // row is within 2 of the one, it is at least 5 away from the other.
    ASSERT_GT(Differences(timeInk, dateInk), 6) << "the two texts look alike";
    // Smoothed edges on the selection colour may differ by a column or two.
    EXPECT_LE(Differences(shown[0], timeInk), 2) << "today: " << testing::PrintToString(time);
    EXPECT_LE(Differences(shown[1], dateInk), 2) << "yesterday: " << testing::PrintToString(date);
}

TEST_F(CallLog, AnEmptyLogShowsItsMessageWithSelectGreyAndCancelReturnsNoNumber)
{
    enum class Way { SoftKey, TitleButton };
    for (Way way : {Way::SoftKey, Way::TitleButton}) {
        SCOPED_TRACE(int(way));
        // Each flag starts at the opposite of what is expected, so a step that did not run makes
        // the test fail.
        bool listShown = true, selectEnabled = true, stillOpen = false;
        INK_BOX ink;
        RECT client{};
        Auto_ClearResponders();
        Steps({
            [&](const AUTO_MODAL &modal) {
                listShown = IsWindowVisible(ListOf(modal.hwnd));
                const auto keys = Auto_GetSoftKeys(modal.hwnd);
                const AUTO_SOFTKEY *select = SoftKey(keys, IDM_PICKER_SELECT);
                EXPECT_NE(select, nullptr);
                // EXPECT_NE does not stop the step, so the pointer is checked again before it is
                // used.
                selectEnabled = select && select->enabled;
                GetClientRect(modal.hwnd, &client);
                MapWindowPoints(modal.hwnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
                RECT below = client;
                // The top 20 pixels are left out of the search, so whatever is drawn there does
                // not count as part of the message.
                below.top += 20;
                ink = InkBox(below, RGB(0xFF, 0xFF, 0xFF));
                // The grey key does nothing.
                if (select) {
                    EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, select->index));
                }
                // Leaves the dialog open after the press on the grey key. The next step then finds
                // out whether it survived that press.
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                stillOpen = IsWindow(modal.hwnd);
                if (way == Way::SoftKey)
                    EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_PICKER_CANCEL));
                else
                    EXPECT_TRUE(Auto_PressTitleButton());
                return Wait();
            },
        });
        EXPECT_TRUE(Choose());
        EXPECT_FALSE(listShown);
        EXPECT_FALSE(selectEnabled);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(S(m_number), u"kept");
        EXPECT_EQ(S(m_name), u"kept");

        // The text, bold and centred, its first line half the system font
        // below the middle.
        HFONT bold = NewFont(TRUE);
        ASSERT_NE(bold, nullptr);
        DrawTarget target(1, 1);
        HGDIOBJ old = SelectObject(target.Dc(), bold);
        const CString text = Res_LoadUiString(IDS_CALLLOG_EMPTY);
        // The width is given and the height is the result: DT_CALCRECT draws nothing but sets the
        // bottom to the height of the wrapped text. A target of one pixel is therefore enough to
        // hold the font for measuring.
        RECT measured{0, 0, client.right - client.left, 0};
        DrawTextW(target.Dc(), text, -1, &measured, DT_CALCRECT | DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        SelectObject(target.Dc(), old);
        DeleteObject(bold);
        DWORD fontPixels = 0;
        SHGetUIMetrics(SHUIM_FONTSIZE_PIXEL, &fontPixels, sizeof(fontPixels), nullptr);
        // With a client height of 240 and a font of 12 pixels the text area starts 114 pixels
        // below the top of the client area.
        const int top = client.top + (client.bottom - client.top - int(fontPixels)) / 2;
        // Without ink the box still holds its starting values, and the comparisons below would
        // mean nothing.
        ASSERT_TRUE(ink.Any());
        EXPECT_GE(ink.top, top);
        EXPECT_LE(ink.bottom, top + measured.bottom);
        // Compares the left margin with the right one. Margins of 50 and 52 pass, since an odd
        // remainder and the letters' side bearings can shift the ink slightly.
        EXPECT_LE(std::abs((ink.left - client.left) - (client.right - ink.right)), 3) << "centred";
    }
}

TEST_F(CallLog, TheInputPanelShortensTheDialogAndATurnLaysItOutWhenActiveAgain)
{
    AddCall(IOM_INCOMING, u"+15550002", u"Bo", 600);
    // The gap starts at -1 because 0 is the expected value and must come from a measurement.
    int fullHeight = 0, shortHeight = 0, listBottomGap = -1, restoredHeight = 0;
    int turnedWidth = 0, turnedFirst = 0, turnedSecond = 0;
    SIPINFO sip{};
    // SHSipInfo requires the structure's size to be filled in before the call.
    sip.cbSize = sizeof(sip);
    Steps({
        [&](const AUTO_MODAL &modal) {
            fullHeight = form_dialogs::Height(form_dialogs::WindowRectOf(modal.hwnd));
            Auto_SetInputPanel(TRUE);
            // Ends the step so that the dialog can handle the panel's change; its new height is
            // measured in the next step.
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            // Read while the panel is up, as its rectangle gives the height the dialog is expected
            // to lose.
            SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0);
            shortHeight = form_dialogs::Height(form_dialogs::WindowRectOf(modal.hwnd));
            RECT client{};
            GetClientRect(modal.hwnd, &client);
            MapWindowPoints(modal.hwnd, nullptr, reinterpret_cast<POINT *>(&client), 2);
            listBottomGap = client.bottom - Auto_GetRect(ListOf(modal.hwnd)).bottom;
            Auto_SetInputPanel(FALSE);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            restoredHeight = form_dialogs::Height(form_dialogs::WindowRectOf(modal.hwnd));
            Auto_Rotate();
            // Another window takes the foreground and is closed again, so that the dialog is
            // activated anew after the turn. The column widths are read in the following step,
            // once it has had the chance to lay itself out.
            HWND other = Auto_ShowForeignWindow(u"Other");
            EXPECT_TRUE(Auto_CloseForeignWindow(other));
            EXPECT_TRUE(Auto_Activate(modal.hwnd));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            HWND list = ListOf(modal.hwnd);
            RECT inside{};
            GetClientRect(list, &inside);
            turnedWidth = inside.right;
            turnedFirst = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
            turnedSecond = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
            return Press(IDCANCEL);
        },
    });
    EXPECT_TRUE(Choose());
    EXPECT_EQ(shortHeight, fullHeight - (sip.rcSipRect.bottom - sip.rcSipRect.top));
    EXPECT_EQ(listBottomGap, 0) << "the list reaches the shortened bottom";
    EXPECT_EQ(restoredHeight, fullHeight);
    EXPECT_FALSE(Ui_IsPortrait());
    EXPECT_GT(turnedWidth, 240) << "the list spans the turned screen";
    // Both sides round down in whole numbers. A width of 320 gives 224 and 96; a width of 325
    // gives 227 and 97, one pixel less than the whole.
    EXPECT_EQ(turnedFirst, turnedWidth * 70 / 100);
    EXPECT_EQ(turnedSecond, turnedWidth * 30 / 100);
}

TEST_F(CallLog, ScreenshotsShowTheSelectedRowAndTheRowLines)
{
    AddCall(IOM_OUTGOING, u"+15550004", u"", -200);
    AddCall(IOM_INCOMING, u"(555) 000-3", u"Cy Young", 540);
    AddCall(IOM_MISSED, u"+15550002", u"", 600);
    AddCall(IOM_INCOMING, u"+15550001", u"Ann Lee", 700);
    // Has to come after the call was added, because LabelCall searches the stored entries for the
    // number.
    LabelCall(u"+15550001", u"Mobile");
    const std::string folder = std::string(TESSALY_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(folder);
    for (int turn = 0; turn < 2; ++turn) {
        // Read again on each pass, since the turn at the end of the loop changes the screen's size
        // and both the file name and the expected image size depend on it.
        const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        SCOPED_TRACE(width);
        const std::string png =
            folder + "/call_log_" + std::to_string(width) + "x" + std::to_string(height) + ".png";
        int highlight = 0, lines = 0, rowWidth = 0;
        Auto_ClearResponders();
        Steps({[&](const AUTO_MODAL &modal) {
            HWND list = ListOf(modal.hwnd);
            const RECT first = RowOnScreen(list, 0);
            const RECT second = RowOnScreen(list, 1);
            rowWidth = int(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0) + SendMessageW(list, LVM_GETCOLUMNWIDTH, 1, 0));
            highlight = CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), first);
            // A strip one pixel high along the row's bottom edge. The second row is used because
            // the first is covered by the selection.
            lines = CountOnScreen(kRowLine, RECT{second.left, second.bottom - 1, second.right, second.bottom});
            EXPECT_TRUE(Auto_SaveScreenshot(png.c_str()));
            return Press(IDCANCEL);
        }});
        EXPECT_TRUE(Choose());
        // Asks for more than ten full pixel lines of highlight, over 2400 pixels at a width of
        // 240, which leaves room for the icon and the text drawn on top.
        EXPECT_GT(highlight, rowWidth * 10) << "the first row is selected";
        EXPECT_GE(lines, rowWidth - 2) << "a grey line under the second row";
        // Checks the saved file itself: its format and its size must match the screen as it was
        // turned in this pass.
        EXPECT_EQ(HostOutput("/usr/bin/identify -format '%m %wx%h' '" + png + "'"),
                  "PNG " + std::to_string(width) + "x" + std::to_string(height));
        Auto_Rotate();
        // The form is fitted to the turned screen before the next pass opens the picker over it.
        MoveWindow(Form(), 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
    }
}

// The header pane takes a recipient from the call log when its field
// command comes with the compose window's call-log command.
class HeaderCallLog : public ComposeHeaderTest {
protected:
    void ChooseForTo()
    {
        // The first parameter names the field and the second carries the command, in the place
        // where a control's own notification would have its window handle.
        SendMessageW(m_pane->m_hWnd, WM_COMMAND, IDC_HEADER_TO_LABEL, IDM_COMPOSE_INSERT_CALL_LOG);
        Auto_RunUntilIdle();
    }
    // The picker answered with the soft key, after whatever the step does.
    void AnswerPicker(UINT command, std::function<void(HWND)> before = nullptr)
    {
        // Drops the answer set for an earlier picker and restarts the count, so each check of
        // m_pickers covers one opening.
        Auto_ClearResponders();
        m_pickers = 0;
        Auto_AddResponder([this, command, before](const AUTO_MODAL &modal) {
            // Other modal windows are passed on. Having the call log's list is what marks a dialog
            // as the picker.
            if (modal.kind != AUTO_MODAL_DIALOG || !IsWindow(modal.hwnd) || !ListOf(modal.hwnd))
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            ++m_pickers;
            if (before)
                before(modal.hwnd);
            // The step before may have closed the picker already, and a closed window has no soft
            // key to press.
            if (IsWindow(modal.hwnd)) {
                EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, command));
            }
            // WM_NULL asks for nothing; it only gives a picker that is still open one more message
            // to fetch. If the window is gone, the post simply fails.
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
    }

    int m_pickers = 0;
};

TEST_F(HeaderCallLog, TheChosenCallBecomesARecipientOfTheField)
{
    // The clock is read in UTC and stored as it is, so no conversion from local time is needed
    // here.
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME start{};
    SystemTimeToFileTime(&now, &start);
    ASSERT_TRUE(Test_AddCallLogEntry(IOM_INCOMING, u"(555) 000-1", u"Bob", start));
    StoreHeader(u"", u"", u"", u"");
    OpenPane();

    // Cancelled: nothing added, the pane unchanged.
    AnswerPicker(IDM_PICKER_CANCEL);
    ChooseForTo();
    EXPECT_EQ(m_pickers, 1);
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"");
    EXPECT_FALSE(m_pane->IsHeaderChanged());

    // The form gone while the picker is open: the picker closes and nothing
    // is added.
    AnswerPicker(IDM_PICKER_SELECT, [](HWND picker) {
        // The form's handle is cleared before the close message is sent, so the picker and the
        // pane already find no form when they handle it.
        QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
        SendMessageW(picker, WM_MMS_CLOSE, 0, 0);
    });
    ChooseForTo();
    EXPECT_EQ(m_pickers, 1);
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"");
    // Put back for the last pass, which needs a living form for the recipient to be added.
    QVR_Global::GetGlobal()->m_hFormWnd = Form();

    AnswerPicker(IDM_PICKER_SELECT);
    ChooseForTo();
    EXPECT_EQ(m_pickers, 1);
    // The number arrives cleaned, "(555) 000-1" as 5550001, with the call's name quoted in front.
    // Only one recipient is there, which also shows that the two earlier passes left nothing
    // behind.
    EXPECT_EQ(TextOf(IDC_HEADER_TO), u"\"Bob\"<5550001>;");
    EXPECT_TRUE(m_pane->IsHeaderChanged());
    EXPECT_EQ(GetFocus(), Item(IDC_HEADER_TO)) << "back in the field";
}

// The compose form closes while the picker is open over its header pane.
class ComposeCallLog : public compose_window_fixture::ComposeWindowTest {};

TEST_F(ComposeCallLog, ClosingTheFormCancelsThePickerAndAddsNoRecipient)
{
    SYSTEMTIME now{};
    GetSystemTime(&now);
    FILETIME start{};
    SystemTimeToFileTime(&now, &start);
    ASSERT_TRUE(Test_AddCallLogEntry(IOM_INCOMING, u"+15550001", u"Ann", start));
    OpenForm();
    HWND picker = nullptr;
    Auto_ClearResponders();
    // The test on picker lets this answer act once: after the first match it passes everything on,
    // so the form is closed a single time.
    Auto_AddResponder([&](const AUTO_MODAL &modal) {
        if (modal.kind != AUTO_MODAL_DIALOG || picker || !ListOf(modal.hwnd))
            return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        picker = modal.hwnd;
        // Closes the form from inside the picker's own modal loop, the situation under test. The
        // picker gets no answer from here and has to go by itself.
        m_form->CloseForm(FALSE);
        return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
    });
    SendMessageW(Window()->m_pHeader->m_hWnd, WM_COMMAND, IDC_HEADER_TO_LABEL, IDM_COMPOSE_INSERT_CALL_LOG);
    Auto_RunUntilIdle();
    // Without this check the next one would also succeed if no picker had opened, because a null
    // handle is not a window.
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(IsWindow(picker)) << "the picker went with the form";
    CString to, cc, bcc;
    ASSERT_NE(m_form->m_pMessage, nullptr);
    // The recipients are read from the message, which the form object still holds after its window
    // was closed.
    m_form->m_pMessage->GetProps()->GetRecipients(&to, &cc, &bcc);
    EXPECT_EQ(S(to), u"");
}
