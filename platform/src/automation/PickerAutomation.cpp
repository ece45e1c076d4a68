// Using up-down controls and date-time pickers as a person would: taps on
// the arrows and on the fields, digits on the keys.
#include <string>

#include "automation/PickerAccess.h"
#include "automation/PrivateMessages.h"
#include "platform/automation.h"
#include "platform/commctrl.h"
#include "platform/wstring.h"

using namespace plat::automation;
using Field = plat::automation::DateField;

namespace {

bool IsClass(HWND hwnd, LPCWSTR name)
{
    return IsWindow(hwnd) && lstrcmpiW(Auto_GetClass(hwnd).c_str(), name) == 0;
}

std::vector<PickerField> FieldsOf(HWND picker)
{
    std::vector<PickerField> fields;
    // A zero reply means the window did not answer as a picker, so callers get no fields.
    if (!SendMessageW(picker, WM_AUTO_PICKERFIELDS, 0, LPARAM(&fields)))
        fields.clear();
    return fields;
}

// Fields move as the text's widths change, so each is found again when its
// turn comes.
bool TapField(HWND picker, Field field)
{
    for (const PickerField &f : FieldsOf(picker)) {
        if (f.field != field)
            continue;
        Auto_ClickAt(POINT{(f.screen.left + f.screen.right) / 2, (f.screen.top + f.screen.bottom) / 2});
        return true;
    }
    return false;
}

int NumberOf(Field field, const SYSTEMTIME &time, bool twelveHour)
{
    switch (field) {
    case Field::Year:
        return time.wYear;
    case Field::Month:
        return time.wMonth;
    case Field::Day:
        return time.wDay;
    case Field::Hour:
        // On a twelve-hour picker 0 and 12 both give 12, and 15 gives 3; the AM/PM half is settled
        // separately.
        return twelveHour ? (time.wHour % 12 == 0 ? 12 : time.wHour % 12) : time.wHour;
    default:
        return time.wMinute;
    }
}

std::u16string Digits(int number)
{
    std::string digits = std::to_string(number);
    // Decimal digits are ASCII, so widening each char yields valid UTF-16. There is no zero
    // padding: 5 is typed as "5".
    return std::u16string(digits.begin(), digits.end());
}

SYSTEMTIME ValueOf(HWND picker)
{
    SYSTEMTIME value{};
    SendMessageW(picker, DTM_GETSYSTEMTIME, 0, LPARAM(&value));
    return value;
}

bool Shows(HWND picker, const SYSTEMTIME &time)
{
    SYSTEMTIME value = ValueOf(picker);
    // DTS_TIMEFORMAT has more than one bit and shares one with DTS_UPDOWN, so the whole mask must
    // match; otherwise a date picker with arrows would count as a time picker. Seconds are not
    // compared.
    if ((DWORD(GetWindowLongW(picker, GWL_STYLE)) & DTS_TIMEFORMAT) == DTS_TIMEFORMAT)
        return value.wHour == time.wHour && value.wMinute == time.wMinute;
    return value.wYear == time.wYear && value.wMonth == time.wMonth && value.wDay == time.wDay;
}

}  // namespace

PLATFORM_API BOOL Auto_UpDownTap(HWND control, bool up)
{
    if (!IsClass(control, UPDOWN_CLASSW))
        return FALSE;
    RECT r = Auto_GetRect(control);
    int width = r.right - r.left;
    int height = r.bottom - r.top;
    // Aims at the middle of the upper or lower half: with a height of 40, up taps 10 below the top
    // and down 30.
    POINT at{r.left + width / 2, r.top + (up ? height / 4 : height * 3 / 4)};
    // On a horizontal control the right half counts up and the left half down.
    if (GetWindowLongW(control, GWL_STYLE) & UDS_HORZ)
        at = POINT{r.left + (up ? width * 3 / 4 : width / 4), r.top + height / 2};
    Auto_ClickAt(at);
    return TRUE;
}

PLATFORM_API BOOL Auto_DateTimeEnter(HWND picker, const SYSTEMTIME &time)
{
    if (!IsClass(picker, DATETIMEPICK_CLASSW))
        return FALSE;
    std::vector<PickerField> fields = FieldsOf(picker);
    bool twelveHour = false;
    for (const PickerField &f : fields)
        twelveHour = twelveHour || f.field == Field::AmPm;
    // The day follows the year and month, so it is typed with its month already entered. Fields
    // the picker does not show are skipped.
    for (Field field : {Field::Year, Field::Month, Field::Day, Field::Hour, Field::Minute}) {
        if (!TapField(picker, field))
            continue;
        Auto_TypeText(Digits(NumberOf(field, time, twelveHour)).c_str());
    }
    // This must follow the hour, since it compares the half the picker now holds. For 15:00 the
    // hour is typed as 3; if the picker then reads 3, the halves differ and AM/PM gets one Up key.
    if (twelveHour && (ValueOf(picker).wHour >= 12) != (time.wHour >= 12) && TapField(picker, Field::AmPm))
        Auto_KeyPress(VK_UP);
    // Success is judged by reading the value back, not by whether the taps found their fields.
    return Shows(picker, time);
}
