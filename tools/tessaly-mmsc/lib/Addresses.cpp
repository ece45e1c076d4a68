/*
 * Turns address text into the forms used for comparing and for sending, and cuts request targets
 * down to their paths. AddressKey and WireAddress both look for a "/TYPE=" suffix first and then
 * use the same phone test, but the key drops the suffix while the wire form keeps or adds one. The
 * functions hold no state, so threads may call them at the same time.
 */
#include "Addresses.h"

#include <cctype>

namespace mmsc {

namespace {

bool IsPhoneNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    for (char c : text)
        if (!isdigit(static_cast<unsigned char>(c)) && c != '*' && c != '#')
            return false;
    return true;
}

bool IsIpv4(std::string_view text)
{
    // Each pass takes one group of digits and the dot after it. A trailing dot, as in "1.2.3.4.",
    // fails because the next pass finds no digits.
    int groups = 0;
    while (true) {
        size_t digits = 0;
        int value = 0;
        while (digits < text.size() && isdigit(static_cast<unsigned char>(text[digits])))
            value = value * 10 + (text[digits++] - '0');
        if (digits == 0 || digits > 3 || value > 255)
            return false;
        ++groups;
        text.remove_prefix(digits);
        if (text.empty())
            return groups == 4;
        if (text.front() != '.')
            return false;
        text.remove_prefix(1);
    }
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

size_t FindTypeSuffix(std::string_view address)
{
    // The bound is written as a sum because size() - 6 would wrap round for an address shorter
    // than the suffix.
    for (size_t i = 0; i + 6 <= address.size(); ++i) {
        std::string_view part = address.substr(i, 6);
        bool match = true;
        for (size_t k = 0; k < 6 && match; ++k)
            match = toupper(static_cast<unsigned char>(part[k])) == "/TYPE="[k];
        if (match)
            return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::string AddressKey(std::string_view address)
{
    size_t type = FindTypeSuffix(address);
    if (type != std::string_view::npos)
        address = address.substr(0, type);
    // Trimmed after the cut, so a blank left before the suffix goes too.
    std::string key(Trim(address));
    for (char &c : key)
        c = char(tolower(static_cast<unsigned char>(c)));
    // A number written with separators ("+1 555-0002") is the same number.
    std::string digits;
    for (char c : key)
        if (c != ' ' && c != '-' && c != '.' && c != '(' && c != ')')
            digits += c;
    // "+1 555-0002" gives "+15550002", while "A-b@Host" fails the phone test and gives "a-b@host"
    // with its dash.
    return IsPhoneNumber(digits) ? digits : key;
}

std::string WireAddress(std::string_view address)
{
    address = Trim(address);
    // An address that already has a type is left alone, so a second pass adds nothing.
    if (FindTypeSuffix(address) != std::string_view::npos)
        return std::string(address);
    if (IsPhoneNumber(address))
        return std::string(address) + "/TYPE=PLMN";
    if (IsIpv4(address))
        return std::string(address) + "/TYPE=IPv4";
    return std::string(address);
}

std::optional<std::string> TargetPath(std::string_view target)
{
    if (target.starts_with("http://") || target.starts_with("https://")) {
        size_t slash = target.find('/', target.find("//") + 2);
        target = slash == std::string_view::npos ? std::string_view("/") : target.substr(slash);
    }
    if (target.empty() || target.front() != '/')
        return std::nullopt;
    size_t query = target.find_first_of("?#");
    return std::string(target.substr(0, query));
}

}  // namespace mmsc
