// How the automation reaches the fields of a date-time picker: a private
// message the picker answers for windows of its own process.
#pragma once

#include <vector>

#include "platform/user.h"

namespace plat::automation {

// What a field of the picker counts.
enum class DateField { Year, Month, Day, Hour, Minute, AmPm };

struct PickerField {
    DateField field;
    RECT screen;  // where the field's text is on the screen
};

// lParam: std::vector<PickerField> * to fill in the text's order. TRUE when
// the window is a picker that answered.
constexpr UINT WM_AUTO_PICKERFIELDS = 0x03A8;

}  // namespace plat::automation
