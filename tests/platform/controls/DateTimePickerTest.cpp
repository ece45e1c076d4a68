// The date-time picker in a dialog: the value in and out, the text it shows,
// editing field by field with taps, keys, digits and its up-down pair, what
// the parent is told, and a disabled picker.
#include <cstdio>
#include <string>

#include "../dialogs/DialogFixture.h"
#include "platform/commctrl.h"
#include "platform/src/automation/PickerAccess.h"
#include "platform/src/automation/PrivateMessages.h"

using namespace dlgtest;
using plat::automation::PickerField;
using plat::automation::WM_AUTO_PICKERFIELDS;
using plat::automation::DateField;

namespace {

constexpr DWORD kShort = DTS_SHORTDATEFORMAT;
constexpr DWORD kLong = DTS_LONGDATEFORMAT;
constexpr DWORD kTime = DTS_TIMEFORMAT;

// The day of the week is left 0, so a right one in a later result was worked out by the picker.
// The 250 milliseconds have no field in any format used here and show whether an edit keeps the
// parts it does not display.
SYSTEMTIME At(WORD year, WORD month, WORD day, WORD hour = 14, WORD minute = 27, WORD second = 33)
{
    return SYSTEMTIME{year, month, 0, day, hour, minute, second, 250};
}

// Every part, the day of the week included, so a failure shows them all.
std::string Str(const SYSTEMTIME &st)
{
    char text[64];
    snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u dow %u", st.wYear, st.wMonth, st.wDay, st.wHour,
             st.wMinute, st.wSecond, st.wMilliseconds, st.wDayOfWeek);
    return text;
}

ItemDesc PickerItem(WORD id, short y, DWORD style)
{
    return ItemDesc{DWORD(WS_VISIBLE | WS_TABSTOP | style), 6, y, 100, 14, id, Field::Str(DATETIMEPICK_CLASSW),
                    Field::Str(u""), {}};
}

// Null means that the picker has no up-down pair, which the tests use as an answer and not just as
// an error.
HWND ChildUpDown(HWND picker)
{
    return Auto_FindChild(picker, -1, UPDOWN_CLASSW, nullptr);
}

// Show makes the dialog, sets the first value and records later changes in m_changes. Value,
// Fields and TapField work on m_picker, so Show has to run first, or the test must set m_picker
// itself as the screenshot test does. A test that calls Show again destroys m_dlg before that.
class Pickers : public DialogTest {
protected:
    std::vector<std::string> m_changes;  // each DTN_DATETIMECHANGE's time
    HWND m_dlg = nullptr;
    HWND m_picker = nullptr;

    void Show(DWORD style, const SYSTEMTIME &value)
    {
        g_handler = [this](HWND, UINT msg, WPARAM, LPARAM lParam) -> INT_PTR {
            // The header is read first, as WM_NOTIFY carries structures of different sizes. The
            // wider cast is valid once the code has matched.
            if (msg == WM_NOTIFY && reinterpret_cast<NMHDR *>(lParam)->code == DTN_DATETIMECHANGE) {
                const auto &nm = *reinterpret_cast<NMDATETIMECHANGE *>(lParam);
                EXPECT_EQ(nm.nmhdr.hwndFrom, m_picker);
                EXPECT_EQ(nm.dwFlags, DWORD(GDT_VALID));
                m_changes.push_back(Str(nm.st));
            }
            return msg == WM_INITDIALOG;
        };
        m_dlg = ShowItems({PickerItem(1, 6, style)}, 120, 60);
        m_picker = GetDlgItem(m_dlg, 1);
        ASSERT_NE(m_picker, nullptr);
        // The tests expect a value set by message not to be reported, so m_changes still holds
        // nothing from this call when they start to count.
        ASSERT_TRUE(SendMessageW(m_picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&value)));
        Pump();
    }

    std::string Value() const
    {
        SYSTEMTIME st{};
        EXPECT_EQ(SendMessageW(m_picker, DTM_GETSYSTEMTIME, 0, LPARAM(&st)), GDT_VALID);
        return Str(st);
    }

    std::vector<PickerField> Fields() const
    {
        std::vector<PickerField> fields;
        // The message passes the address of a local vector for the picker to fill, which works
        // because control and test share one process and SendMessageW returns after the handling
        // is done.
        SendMessageW(m_picker, WM_AUTO_PICKERFIELDS, 0, LPARAM(&fields));
        return fields;
    }

    void TapField(DateField field) const
    {
        // Taps the middle of the field's screen rectangle and leaves at the first match. A field
        // that the format does not show ends in a recorded failure, not in a tap elsewhere.
        for (const PickerField &f : Fields())
            if (f.field == field)
                return Auto_ClickAt(POINT{(f.screen.left + f.screen.right) / 2, (f.screen.top + f.screen.bottom) / 2});
        ADD_FAILURE() << "no field " << int(field);
    }
};

TEST_F(Pickers, TheValueGoesInAndOutWithItsDayOfWeekAndBadOnesAreRefused)
{
    Show(kShort, At(2026, 12, 16));
    SYSTEMTIME wrongDay = At(2028, 2, 29);
    // 29 February 2028 is a Tuesday, so the 6 given here is wrong on purpose. The picker must take
    // the date and answer with its own 2.
    wrongDay.wDayOfWeek = 6;
    ASSERT_TRUE(SendMessageW(m_picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&wrongDay)));
    EXPECT_EQ(Value(), "2028-02-29 14:27:33.250 dow 2");

    // Each value breaks one rule: month 13, 29 February in a common year, a year on either side of
    // 1601 to 9999, hour 24, minute 60 and month 0.
    const SYSTEMTIME refused[] = {At(2026, 13, 1), At(2026, 2, 29), At(1600, 12, 31), At(10000, 1, 1),
                                  At(2026, 1, 1, 24), At(2026, 1, 1, 0, 60), At(2026, 0, 1)};
    for (const SYSTEMTIME &st : refused) {
        SCOPED_TRACE(Str(st));
        EXPECT_FALSE(SendMessageW(m_picker, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&st)));
    }
    SYSTEMTIME valid = At(2027, 1, 1);
    // GDT_NONE is refused even with a valid time beside it, and a null pointer is refused in both
    // directions. The value read afterwards is still the last one accepted.
    EXPECT_FALSE(SendMessageW(m_picker, DTM_SETSYSTEMTIME, GDT_NONE, LPARAM(&valid)));
    EXPECT_FALSE(SendMessageW(m_picker, DTM_SETSYSTEMTIME, GDT_VALID, 0));
    EXPECT_EQ(SendMessageW(m_picker, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
    EXPECT_EQ(Value(), "2028-02-29 14:27:33.250 dow 2");
    EXPECT_EQ(Auto_GetText(m_picker), u"2/29/2028");
    EXPECT_TRUE(m_changes.empty());
}

TEST_F(Pickers, TheTextIsTheLocaleFormatWithoutSeconds)
{
    // In the long format the names of the weekday and the month are plain text, so just the day
    // and the year can be selected. The field order is compared as well as the set.
    struct Case {
        DWORD style;
        std::u16string text;
        std::vector<DateField> fields;
    } cases[] = {
        {kShort, u"12/16/2026", {DateField::Month, DateField::Day, DateField::Year}},
        {kLong, u"Wednesday, December 16, 2026", {DateField::Day, DateField::Year}},
        {kTime, u"2:27 PM", {DateField::Hour, DateField::Minute, DateField::AmPm}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        Show(c.style, At(2026, 12, 16));
        EXPECT_EQ(Auto_GetText(m_picker), c.text);
        std::vector<DateField> fields;
        for (const PickerField &f : Fields())
            fields.push_back(f.field);
        EXPECT_EQ(fields, c.fields);
        DestroyWindow(m_dlg);
    }
}

TEST_F(Pickers, ShowNoneIsRefused)
{
    EXPECT_EQ(CreateWindowExW(0, DATETIMEPICK_CLASSW, nullptr, WS_VISIBLE | DTS_SHOWNONE, 0, 0, 100, 20, nullptr,
                              nullptr, wmtest::kInstance, nullptr),
              nullptr);
}

// Entering field by field changes only the picker's own part, and each field
// that changed is told once.
TEST_F(Pickers, EachPickerKeepsTheOtherPartOfTheValue)
{
    // The fields are entered as year, month, day, and the reports show each stop: 16 December 2027
    // is a Thursday, 16 March a Tuesday, 5 March a Friday. The 08:01:02 passed along is dropped,
    // since a date picker leaves the time alone.
    Show(kShort, At(2026, 12, 16));
    ASSERT_TRUE(Auto_DateTimeEnter(m_picker, At(2027, 3, 5, 8, 1, 2)));
    EXPECT_EQ(Value(), "2027-03-05 14:27:33.250 dow 5");
    EXPECT_EQ(m_changes, (std::vector<std::string>{"2027-12-16 14:27:33.250 dow 4", "2027-03-16 14:27:33.250 dow 2",
                                                   "2027-03-05 14:27:33.250 dow 5"}));
    DestroyWindow(m_dlg);

    // The three reports of the date picker would otherwise be counted with those of the time
    // picker.
    m_changes.clear();
    Show(kTime, At(2026, 12, 16, 14, 27, 33));
    ASSERT_TRUE(Auto_DateTimeEnter(m_picker, At(1999, 1, 1, 9, 5, 0)));
    EXPECT_EQ(Value(), "2026-12-16 09:05:33.250 dow 3");
    EXPECT_EQ(m_changes.size(), 3u);  // hour, minute, AM
}

// One run: show the value, tap a field, press the keys in order, then compare the whole value.
struct StepCase {
    DWORD style;
    SYSTEMTIME from;
    DateField tapped;
    std::vector<UINT> keys;
    std::string to;
};

class PickerDpi : public Pickers, public testing::WithParamInterface<int> {};

// Tapping a field, moving with Left and Right, and stepping with Up and
// Down, at both screen densities.
TEST_P(PickerDpi, UpAndDownStepTheFieldByItsRule)
{
    Auto_SetScreen(240, 320, GetParam());
    // A step wraps inside its field and carries nothing over: day 31 goes up to 1 in the same
    // month, and December to January of the same year. A day too large for the new month is cut,
    // so 31 January becomes 28 February, or 29 in 2028. The year does not wrap but stops at 1601
    // and 9999. Right stops at the last field, which is why three presses from the month still end
    // on the year.
    const StepCase cases[] = {
        {kShort, At(2026, 1, 31), DateField::Day, {VK_UP}, "2026-01-01 14:27:33.250 dow 4"},
        {kShort, At(2026, 1, 1), DateField::Day, {VK_DOWN}, "2026-01-31 14:27:33.250 dow 6"},
        {kShort, At(2026, 1, 31), DateField::Month, {VK_UP}, "2026-02-28 14:27:33.250 dow 6"},
        {kShort, At(2028, 1, 31), DateField::Month, {VK_UP}, "2028-02-29 14:27:33.250 dow 2"},
        {kShort, At(2026, 12, 5), DateField::Month, {VK_UP}, "2026-01-05 14:27:33.250 dow 1"},
        {kShort, At(2028, 2, 29), DateField::Year, {VK_UP}, "2029-02-28 14:27:33.250 dow 3"},
        {kShort, At(9999, 6, 1), DateField::Year, {VK_UP}, "9999-06-01 14:27:33.250 dow 2"},
        {kShort, At(1601, 6, 1), DateField::Year, {VK_DOWN}, "1601-06-01 14:27:33.250 dow 5"},
        {kShort, At(2026, 1, 31), DateField::Year, {VK_LEFT, VK_UP}, "2026-01-01 14:27:33.250 dow 4"},
        {kShort, At(2026, 1, 31), DateField::Month, {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_DOWN},
         "2025-01-31 14:27:33.250 dow 5"},
        {kLong, At(2026, 4, 30), DateField::Day, {VK_UP}, "2026-04-01 14:27:33.250 dow 3"},
        {kTime, At(2026, 1, 31, 23, 59), DateField::Hour, {VK_UP}, "2026-01-31 00:59:33.250 dow 6"},
        {kTime, At(2026, 1, 31, 23, 59), DateField::Minute, {VK_UP}, "2026-01-31 23:00:33.250 dow 6"},
        {kTime, At(2026, 1, 31, 14, 27), DateField::AmPm, {VK_DOWN}, "2026-01-31 02:27:33.250 dow 6"},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(Str(c.from) + " field " + std::to_string(int(c.tapped)));
        m_changes.clear();
        Show(c.style, c.from);
        // Kept to tell the steps that stop at the first or last year from the rest: no change of
        // value means no report.
        std::string before = Value();
        TapField(c.tapped);
        for (UINT key : c.keys)
            Auto_KeyPress(key);
        EXPECT_EQ(Value(), c.to);
        EXPECT_EQ(m_changes.size(), before == c.to ? 0u : 1u);
        DestroyWindow(m_dlg);
    }
}

// The up-down pair sits at the right edge, a scroll bar wide, and steps the
// selected field.
TEST_P(PickerDpi, TheUpDownPairStepsTheSelectedField)
{
    Auto_SetScreen(240, 320, GetParam());
    Show(kShort | DTS_UPDOWN, At(2026, 1, 31));
    HWND spin = ChildUpDown(m_picker);
    ASSERT_NE(spin, nullptr);
    RECT client = ClientOnScreen(m_picker);
    RECT r = Auto_GetRect(spin);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXVSCROLL));
    // The expected width is 13 px at density 96 and 26 px at 192.
    EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 13 * GetParam() / 96);
    EXPECT_EQ(r.right, client.right - 1);

    TapField(DateField::Month);
    Auto_UpDownTap(spin, true);
    EXPECT_EQ(Value(), "2026-02-28 14:27:33.250 dow 6");
    // The first tap cut 31 January to 28 February. Two steps down pass January and wrap to
    // December, still in 2026, and the day stays 28 because the lost 31 is not remembered.
    Auto_UpDownTap(spin, false);
    Auto_UpDownTap(spin, false);
    EXPECT_EQ(Value(), "2026-12-28 14:27:33.250 dow 1");
    EXPECT_EQ(m_changes.size(), 3u);
    DestroyWindow(m_dlg);

    // DTS_UPDOWN is not added here, yet a time picker must have the pair.
    Show(kTime, At(2026, 1, 31, 9, 15));
    ASSERT_NE(ChildUpDown(m_picker), nullptr);
}

TEST_F(Pickers, TypedDigitsReplaceTheFieldAndOutOfRangeIsRefused)
{
    // Each digit takes effect as soon as the number is valid, and "told" counts those moments.
    // "12" reports January and then December. "13" reports January, and the 3 is dropped and does
    // not start a new number. A leading 0 waits for its second digit, and a year is set at its
    // fourth. In the afternoon hour 11 gives 13 and then 23.
    struct Case {
        DWORD style;
        SYSTEMTIME from;
        DateField field;
        std::u16string typed;
        std::string to;
        size_t told;
    } cases[] = {
        {kShort, At(2026, 3, 10), DateField::Month, u"12", "2026-12-10 14:27:33.250 dow 4", 2},
        {kShort, At(2026, 3, 10), DateField::Month, u"13", "2026-01-10 14:27:33.250 dow 6", 1},
        {kShort, At(2028, 1, 31), DateField::Month, u"02", "2028-02-29 14:27:33.250 dow 2", 1},
        {kShort, At(2026, 2, 10), DateField::Day, u"31", "2026-02-03 14:27:33.250 dow 2", 1},
        {kShort, At(2026, 2, 10), DateField::Year, u"2028", "2028-02-10 14:27:33.250 dow 4", 1},
        {kShort, At(2026, 2, 10), DateField::Year, u"0000", "2026-02-10 14:27:33.250 dow 2", 0},
        {kTime, At(2026, 2, 10, 14, 27), DateField::Hour, u"11", "2026-02-10 23:27:33.250 dow 2", 2},
        {kTime, At(2026, 2, 10, 14, 27), DateField::Hour, u"0", "2026-02-10 14:27:33.250 dow 2", 0},
        {kTime, At(2026, 2, 10, 14, 27), DateField::Minute, u"75", "2026-02-10 14:07:33.250 dow 2", 1},
        {kTime, At(2026, 2, 10, 14, 27), DateField::AmPm, u"1", "2026-02-10 14:27:33.250 dow 2", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Str(c.from) + " typed " + std::string(c.typed.begin(), c.typed.end()));
        m_changes.clear();
        Show(c.style, c.from);
        TapField(c.field);
        Auto_TypeText(c.typed.c_str());
        EXPECT_EQ(Value(), c.to);
        EXPECT_EQ(m_changes.size(), c.told);
        DestroyWindow(m_dlg);
    }
}

TEST_F(Pickers, WithoutUpDownTheDropArrowOpensNothing)
{
    Show(kShort, At(2026, 1, 31));
    EXPECT_EQ(ChildUpDown(m_picker), nullptr);
    // The callback adds one per top-level window and returns TRUE to go on, so a drop-down
    // calendar opened by the tap would raise the count.
    auto countTopLevel = [] {
        int n = 0;
        EnumWindows([](HWND, LPARAM p) { return ++*reinterpret_cast<int *>(p), TRUE; }, LPARAM(&n));
        return n;
    };
    int before = countTopLevel();
    RECT client = ClientOnScreen(m_picker);
    Auto_ClickAt(POINT{client.right - 4, (client.top + client.bottom) / 2});
    EXPECT_EQ(countTopLevel(), before);
    EXPECT_EQ(Value(), "2026-01-31 14:27:33.250 dow 6");
    EXPECT_TRUE(m_changes.empty());
}

TEST_F(Pickers, ADisabledPickerIgnoresInput)
{
    for (DWORD style : {kShort, kTime}) {
        SCOPED_TRACE(style);
        Show(style, At(2026, 1, 31));
        EnableWindow(m_picker, FALSE);
        EXPECT_FALSE(Auto_DateTimeEnter(m_picker, At(2027, 2, 3, 4, 5)));
        // Messages sent straight to the window get past the system's own block on input to
        // disabled windows, so the picker itself has to ignore them.
        SendMessageW(m_picker, WM_KEYDOWN, VK_UP, 0);
        SendMessageW(m_picker, WM_CHAR, u'1', 0);
        if (HWND spin = ChildUpDown(m_picker))
            Auto_UpDownTap(spin, true);
        EXPECT_EQ(Value(), "2026-01-31 14:27:33.250 dow 6");
        EXPECT_TRUE(m_changes.empty());
        DestroyWindow(m_dlg);
    }
}

// A date picker with a field selected, a time picker and an up-down beside
// its buddy, as they paint.
TEST_P(PickerDpi, Screenshot)
{
    // The screen grows with the density, 240x320 at 96 and 480x640 at 192, so the dialog covers
    // the same share of it in both pictures.
    Auto_SetScreen(240 * GetParam() / 96, 320 * GetParam() / 96, GetParam());
    m_dlg = ShowItems({PickerItem(1, 6, kShort), PickerItem(2, 24, kTime),
                       ItemDesc{WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, 6, 42, 40, 14, 3, Field::Ord(kEdit), {}, {}}},
                      120, 70);
    HWND date = GetDlgItem(m_dlg, 1);
    SYSTEMTIME st = At(2026, 12, 16);
    SendMessageW(date, DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&st));
    SendMessageW(GetDlgItem(m_dlg, 2), DTM_SETSYSTEMTIME, GDT_VALID, LPARAM(&st));
    HWND edit = GetDlgItem(m_dlg, 3);
    RECT r = PlaceInParent(edit);
    // The range is 0 to 100 and the position 65. UDS_SETBUDDYINT makes the control write that
    // number into the edit, which the last check reads. It starts 1 px inside the edit's right
    // edge, so their borders overlap.
    HWND spin = CreateUpDownControl(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, r.right - 1, r.top,
                                    15 * GetParam() / 96, r.bottom - r.top,
                                    m_dlg, 4, wmtest::kInstance, edit, 100, 0, 65);
    ASSERT_NE(spin, nullptr);
    // Show is not used here, so the picker that TapField and Fields work on is set by hand.
    m_picker = date;
    TapField(DateField::Day);
    Pump();

    std::string path = ::testing::TempDir() + "pickers" + std::to_string(GetParam()) + ".png";
    ASSERT_TRUE(Auto_SaveScreenshot(path.c_str()));
    // The selected day is highlighted, the up-down shows its face beside
    // the buddy's "65".
    std::vector<PickerField> fields = Fields();
    // The order is month, day, year, so index 1 is the tapped day and index 0 must stay without
    // highlight.
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), fields[1].screen), 0);
    EXPECT_EQ(CountOnScreen(GetSysColor(COLOR_HIGHLIGHT), fields[0].screen), 0);
    EXPECT_GT(CountOnScreen(GetSysColor(COLOR_BTNFACE), Auto_GetRect(spin)), 0);
    EXPECT_EQ(Auto_GetText(edit), u"65");
}

INSTANTIATE_TEST_SUITE_P(Dpi, PickerDpi, testing::Values(96, 192));

}  // namespace
