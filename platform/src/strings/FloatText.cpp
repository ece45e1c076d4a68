// The device CRT does not print a double from its exact binary value: it
// takes 17 significant digits, then rounds that digit string half up to the
// requested precision and pads it with zeros. Special values go through the
// same path as digit strings such as "1#INF", which is why a short precision
// turns them into the well-known "1.#J". This file rebuilds that behaviour;
// glibc only supplies the correctly rounded 17 digits.

#include "strings/FloatText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

constexpr int kMaxPrecision = 512;
constexpr int kSignificantDigits = 17;

// A double before layout: its digits (or the text of a special value), the
// position of the decimal point counted from the first digit, and the sign.
struct DecimalForm {
    std::string digits;
    int point = 1;
    bool negative = false;
};

const char *NanText(double value)
{
    // The "indefinite" NaN that invalid operations produce.
    constexpr uint64_t kIndefinite = 0xFFF8000000000000ull;
    constexpr uint64_t kQuietBit = 0x0008000000000000ull;
    auto bits = std::bit_cast<uint64_t>(value);
    if (bits == kIndefinite)
        return "1#IND";
    return (bits & kQuietBit) ? "1#QNAN" : "1#SNAN";
}

DecimalForm Decompose(double value)
{
    DecimalForm form;
    form.negative = std::signbit(value);
    if (std::isinf(value)) {
        form.digits = "1#INF";
        return form;
    }
    if (std::isnan(value)) {
        form.digits = NanText(value);
        return form;
    }
    if (value == 0) {
        form.digits = "0";
        return form;
    }
    char text[48];
    std::snprintf(text, sizeof(text), "%.*e", kSignificantDigits - 1, std::fabs(value));
    const char *exponent = std::strchr(text, 'e');
    form.digits.assign(1, text[0]);
    form.digits.append(text + 2, size_t(exponent - (text + 2)));
    form.point = std::atoi(exponent + 1) + 1;
    return form;
}

// The first count digits of the form, padded with zeros and rounded half up
// on the next digit. A carry out of the first digit moves the decimal point
// and leaves one digit more. A negative count gives no digits and no rounding.
std::string RoundDigits(DecimalForm &form, int count)
{
    std::string out = "0";   // room for a carry
    size_t next = 0;
    for (int i = 0; i < count; ++i)
        out += next < form.digits.size() ? form.digits[next++] : '0';
    if (count >= 0 && next < form.digits.size() && form.digits[next] >= '5') {
        size_t i = out.size() - 1;
        while (out[i] == '9')
            out[i--] = '0';
        ++out[i];
    }
    if (out[0] == '1') {
        ++form.point;
        return out;
    }
    return out.substr(1);
}

char DigitAt(const std::string &digits, int i)
{
    return i < int(digits.size()) ? digits[i] : '0';
}

std::string LayOutFixed(const std::string &digits, int point, int decimals)
{
    std::string out;
    if (point <= 0) {
        // Appended, not assigned: gcc 12 at -O3 takes assigning a literal
        // to an empty string for an overflowing copy.
        out += '0';
    } else {
        for (int i = 0; i < point; ++i)
            out += DigitAt(digits, i);
    }
    if (decimals <= 0)
        return out;
    out += '.';
    int leadingZeros = point < 0 ? std::min(decimals, -point) : 0;
    out.append(leadingZeros, '0');
    int first = std::max(point, 0);
    for (int i = 0; i < decimals - leadingZeros; ++i)
        out += DigitAt(digits, first + i);
    return out;
}

std::string LayOutExponent(const std::string &digits, int exponent, int decimals, bool capital)
{
    std::string out(1, DigitAt(digits, 0));
    if (decimals > 0) {
        out += '.';
        for (int i = 1; i <= decimals; ++i)
            out += DigitAt(digits, i);
    }
    out += capital ? 'E' : 'e';
    out += exponent < 0 ? '-' : '+';
    int magnitude = std::abs(exponent);
    out += char('0' + magnitude / 100 % 10);
    out += char('0' + magnitude / 10 % 10);
    out += char('0' + magnitude % 10);
    return out;
}

std::string FixedForm(DecimalForm form, int decimals)
{
    std::string digits = RoundDigits(form, decimals + form.point);
    return LayOutFixed(digits, form.point, decimals);
}

// Zero has the exponent 0, whatever its decimal point says.
int ExponentOf(const DecimalForm &original, const DecimalForm &rounded)
{
    return original.digits[0] == '0' ? 0 : rounded.point - 1;
}

std::string ExponentForm(const DecimalForm &original, int decimals, bool capital)
{
    DecimalForm form = original;
    std::string digits = RoundDigits(form, decimals + 1);
    return LayOutExponent(digits, ExponentOf(original, form), decimals, capital);
}

// 'g': precision significant digits, fixed when the exponent after rounding
// lies in [-4, precision), else exponent form.
std::string GeneralForm(const DecimalForm &original, int precision, bool capital)
{
    DecimalForm form = original;
    std::string digits = RoundDigits(form, precision);
    if (form.point != original.point)
        digits.pop_back();   // the carry added a digit beyond the precision
    int exponent = form.point - 1;
    if (exponent < -4 || exponent >= precision)
        return LayOutExponent(digits, ExponentOf(original, form), precision - 1, capital);
    return LayOutFixed(digits, form.point, precision - form.point);
}

// A decimal point after the leading digits, before any exponent.
void ForceDecimalPoint(std::string &text)
{
    size_t i = 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i;
    text.insert(i, 1, '.');
}

// Trailing zeros of the fraction go, and the point when nothing is left
// after it; an exponent stays.
void CropZeros(std::string &text)
{
    size_t point = text.find('.');
    if (point == std::string::npos)
        return;
    size_t end = text.find_first_of("eE", point);
    if (end == std::string::npos)
        end = text.size();
    size_t keep = end;
    while (keep > point + 1 && text[keep - 1] == '0')
        --keep;
    if (keep == point + 1)
        keep = point;
    text.erase(keep, end - keep);
}

}  // namespace

std::string FormatDouble(double value, char conversion, int precision, bool alternate)
{
    bool general = conversion == 'g' || conversion == 'G';
    if (precision < 0)
        precision = 6;
    else if (precision == 0 && general)
        precision = 1;
    precision = std::min(precision, kMaxPrecision);
    DecimalForm form = Decompose(value);
    std::string text;
    if (conversion == 'f')
        text = FixedForm(form, precision);
    else if (general)
        text = GeneralForm(form, precision, conversion == 'G');
    else
        text = ExponentForm(form, precision, conversion == 'E');
    if (alternate && precision == 0)
        ForceDecimalPoint(text);
    if (general && !alternate)
        CropZeros(text);
    return form.negative ? "-" + text : text;
}

}  // namespace plat
