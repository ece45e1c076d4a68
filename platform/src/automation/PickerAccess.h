// The fields of a date-time picker as the automation reaches them
// (WM_AUTO_PICKERFIELDS).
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

}  // namespace plat::automation
