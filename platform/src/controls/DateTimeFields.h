// The value of a date-time picker as its fields: the numeric parts of the
// text the locale's formats make, and the AM/PM marker, each known by what
// it counts. Stepping and typing change one field and keep the value on the
// calendar.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "automation/PickerAccess.h"
#include "platform/types.h"

namespace plat::controls::datetime {

using Field = automation::DateField;

struct FieldSpan {
    Field field;
    size_t start;
    size_t length;
};

struct Shown {
    std::u16string text;
    std::vector<FieldSpan> fields;
};

// The picker's earliest and latest years.
constexpr WORD kFirstYear = 1601;
constexpr WORD kLastYear = 9999;

// The value as the picker with these DTS_ styles shows it.
Shown Show(const SYSTEMTIME &value, DWORD style);

// A value on the calendar within the picker's years, with a valid time of
// day; wDayOfWeek is filled in. Nothing for any other.
std::optional<SYSTEMTIME> Checked(const SYSTEMTIME &value);

// Up (+1) or Down (-1) on the field: days wrap within the month, months
// within the year, hours and minutes within theirs; years stop at the
// picker's ends; AM/PM turns over.
SYSTEMTIME Stepped(const SYSTEMTIME &value, Field field, int delta);

// The field set to a typed number; nothing when the field cannot hold it.
// twelveHour: the hour is typed 1-12 and keeps its half of the day.
std::optional<SYSTEMTIME> Entered(const SYSTEMTIME &value, Field field, int number, bool twelveHour);

// How many digits a typed number of the field may have.
size_t DigitsOf(Field field);

}  // namespace plat::controls::datetime
