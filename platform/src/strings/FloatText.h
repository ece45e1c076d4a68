// Floating-point conversions of the platform's printf family.
#pragma once

#include <string>

namespace plat {

// One double as the device CRT prints it for 'e', 'E', 'f', 'g' or 'G'
// (precision -1 = the default): at most 17 significant digits rounded half
// up, three exponent digits, "1.#INF"-style special values. '#' forces the
// decimal point at precision 0 and keeps the zeros of 'g'. A negative value
// starts with '-'; the caller adds any other sign and the padding.
std::string FormatDouble(double value, char conversion, int precision, bool alternate);

}  // namespace plat
