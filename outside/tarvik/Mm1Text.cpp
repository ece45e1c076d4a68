/*
 * Converts texts and addresses in both directions, with UTF-8 as the meeting point. Outgoing
 * caller strings go through ToUtf8, then SubjectOut or AddressesOut shape them into wire texts.
 * Incoming wire texts are decoded with bad octets replaced, stripped of their type suffix by
 * AddressIn, and turned into 16-bit caller strings by HandBack. The functions share no state, so
 * they may be called in any order.
 */
#include "Mm1Text.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "platform/nls.h"
#include "tarvik/Tarvik.h"
#include "wsp/WspCodec.h"

namespace mm1 {

namespace {

std::string Utf16LeToUtf8(const uint8_t *bytes, int count)
{
    // Integer division drops an odd last byte, so the loop below reads complete pairs only.
    std::u16string units(size_t(count) / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    // The upper limit keeps the buffer size of four bytes per unit within the int that the
    // conversion call takes.
    if (units.empty() || units.size() > size_t(INT_MAX) / 4)
        return std::string();
    std::string out(units.size() * 4, '\0');
    int written = WideCharToMultiByte(CP_UTF8, 0, units.data(), int(units.size()), out.data(), int(out.size()),
                                      nullptr, nullptr);
    out.resize(written > 0 ? size_t(written) : 0);
    return out;
}

bool IsDialChar(char c)
{
    return (c >= '0' && c <= '9') || c == '*' || c == '#';
}

bool IsSeparator(char c)
{
    return c == '-' || c == '.' || c == ' ' || c == '(' || c == ')';
}

// A number as people write it, "+1 (555) 000-2" or "+1555-0002": dial
// characters with an optional leading '+', separators only between them
// (an area code's brackets may open or close the text). The number as dialled
// has the separators dropped; none when the text is not a phone number.
std::optional<std::string> DialledNumber(std::string_view text)
{
    std::string number;
    // The '+' is taken off first, so the edge checks below see what follows it. "+1 (555) 000-2"
    // leaves "1 (555) 000-2", whose separators are then skipped to give "+15550002".
    if (!text.empty() && text.front() == '+') {
        number += '+';
        text.remove_prefix(1);
    }
    if (text.empty() || (IsSeparator(text.front()) && text.front() != '(') ||
        (IsSeparator(text.back()) && text.back() != ')'))
        return std::nullopt;
    for (char c : text) {
        // A second '+' is neither a dial character nor a separator, so it rejects the text here.
        if (IsDialChar(c))
            number += c;
        else if (!IsSeparator(c))
            return std::nullopt;
    }
    // Brackets alone pass the edge checks: "()" ends with an empty number and "+()" with just "+".
    if (number.empty() || number.back() == '+')
        return std::nullopt;
    return number;
}

bool IsDottedIpv4(std::string_view text)
{
    int groups = 0;
    while (true) {
        size_t digits = 0;
        unsigned value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + unsigned(text[digits] - '0');
            // Stopping at the fourth digit also keeps value at 999 or less, so a long digit run
            // cannot overflow it.
            if (++digits > 3)
                return false;
        }
        if (digits == 0 || value > 255)
            return false;
        ++groups;
        text.remove_prefix(digits);
        if (text.empty())
            return groups == 4;
        // A dot after the fourth group fails here, which rejects "1.2.3.4.".
        if (text.front() != '.' || groups == 4)
            return false;
        text.remove_prefix(1);
    }
}

// "Name <addr>" gives addr; anything else is the entry itself.
std::string_view BareAddress(std::string_view entry)
{
    size_t open = entry.rfind('<');
    // Finding '<' proves the entry is not empty, so back() is valid once the first test has
    // passed.
    if (open == std::string_view::npos || entry.back() != '>')
        return entry;
    // The 2 stands for the two brackets: "Bob <a@b>" has size 9 and open 4, so 3 characters are
    // taken. A closing '>' after the '<' keeps the count from going below zero.
    return wsp::TrimBlanks(entry.substr(open + 1, entry.size() - open - 2));
}

std::string WithType(std::string_view address)
{
    // Four dotted groups of at most three digits, none over 255, read as an
    // IPv4 address before the dots can be taken for a number's separators.
    if (IsDottedIpv4(address))
        return std::string(address) + "/TYPE=IPv4";
    if (std::optional<std::string> number = DialledNumber(address))
        return *number + "/TYPE=PLMN";
    // Mail addresses and entries that already carry a "/TYPE=" suffix match neither pattern,
    // because of their '@' or '/', and go out unchanged.
    return std::string(address);
}

size_t FindTypeSuffix(std::string_view address)
{
    // A '/' that does not start the suffix is passed over, so slashes within the address itself
    // survive.
    for (size_t at = address.find('/'); at != std::string_view::npos; at = address.find('/', at + 1)) {
        if (wsp::SameAscii(address.substr(at, 6), "/TYPE="))
            return at;
    }
    return std::string_view::npos;
}

std::string WithoutType(std::string_view address)
{
    // With no suffix the count is npos, which takes the whole address.
    return std::string(address.substr(0, FindTypeSuffix(address)));
}

std::string Unquoted(std::string_view name)
{
    name = wsp::TrimBlanks(name);
    // The size test keeps a lone quote from counting as both ends, which would make size() - 2
    // wrap around.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    return std::string(name);
}

}  // namespace

std::string ToUtf8(const EncodedString *text)
{
    if (!text || text->Length() <= 0)
        return std::string();
    const auto *bytes = text->Bytes();
    const int count = text->Length();
    switch (text->Charset()) {
    case MM1_MIB_UCS2:
        return Utf16LeToUtf8(bytes, count);
    case MM1_MIB_ASCII:
    case MM1_MIB_UTF8:
        // ASCII is a subset of UTF-8, so both are copied without conversion or checking.
        return std::string(reinterpret_cast<const char *>(bytes), size_t(count));
    default:
        return mms::ToUtf8({std::string(reinterpret_cast<const char *>(bytes), size_t(count)), uint32_t(text->Charset())},
                           mms::BadOctet::Replace);
    }
}

EncodedString *HandBack(std::string_view utf8)
{
    // Two bytes per unit must still fit the int length given to Create.
    if (utf8.size() > size_t(INT_MAX) / 2)
        return nullptr;
    // UTF-8 never needs more UTF-16 units than it has bytes, so one unit per byte is enough room.
    std::u16string units(utf8.size(), u'\0');
    int written = 0;
    // The conversion call fails on a zero length, so empty text skips it and is handed on with no
    // bytes.
    if (!utf8.empty()) {
        written = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), units.data(), int(units.size()));
        if (written <= 0)
            return nullptr;
    }
    std::vector<uint8_t> bytes(size_t(written) * 2);
    for (int i = 0; i < written; ++i) {
        // Low byte first, the order Utf16LeToUtf8 reads.
        bytes[2 * size_t(i)] = uint8_t(units[size_t(i)] & 0xFF);
        bytes[2 * size_t(i) + 1] = uint8_t(units[size_t(i)] >> 8);
    }
    return EncodedString::Create(bytes.data(), int(bytes.size()), MM1_MIB_UCS2);
}

EncodedString *HandBack(const mms::EncodedText &wire)
{
    return HandBack(mms::ToUtf8(wire, mms::BadOctet::Replace));
}

mms::EncodedText SubjectOut(const EncodedString &subject)
{
    const uint8_t *bytes = subject.Bytes();
    int count = subject.Length();
    // The Quote is one byte whatever the charset, so in a 16-bit text it
    // leaves an odd count behind.
    const bool wide = mms::IsWideCharset(uint32_t(subject.Charset()));
    // "Hi" in 16-bit units takes 4 bytes, or 5 with the Quote in front. An even count therefore
    // means the first byte belongs to a real character and must stay; leaving a real Quote in
    // place would shift every following unit by one byte.
    if (count > 0 && bytes[0] == wsp::kTextQuote && (!wide || count % 2 == 1)) {
        ++bytes;
        --count;
    }
    // ToUtf8 needs a whole EncodedString, so the shortened bytes go into a temporary one that is
    // freed on return. Should it be null, the subject becomes empty.
    std::unique_ptr<EncodedString> text(EncodedString::Create(bytes, count, subject.Charset()));
    return mms::Utf8Text(ToUtf8(text.get()));
}

std::vector<mms::EncodedText> AddressesOut(const EncodedString *list)
{
    std::vector<mms::EncodedText> out;
    const std::string text = ToUtf8(list);
    std::string_view rest = text;
    while (!rest.empty()) {
        // The last entry may lack a ';'. Then find gives npos, and both min calls clamp to the
        // remaining length so that the loop ends.
        size_t end = std::min(rest.find(';'), rest.size());
        std::string_view entry = wsp::TrimBlanks(rest.substr(0, end));
        rest.remove_prefix(std::min(end + 1, rest.size()));
        if (entry.empty())
            continue;
        std::string_view address = BareAddress(entry);
        // "Name <>" has an entry but no address, so it is dropped as well.
        if (!address.empty())
            out.push_back(mms::Utf8Text(WithType(address)));
    }
    return out;
}

std::string AddressIn(const mms::EncodedText &wire)
{
    const std::string text = mms::ToUtf8(wire, mms::BadOctet::Replace);
    std::string_view entry = wsp::TrimBlanks(text);
    size_t open = entry.rfind('<');
    // This is the test BareAddress makes, so past this point it is sure to return the text inside
    // the brackets.
    if (open == std::string_view::npos || entry.empty() || entry.back() != '>')
        return WithoutType(entry);
    std::string address = WithoutType(BareAddress(entry));
    // The name's own quotes are removed before new ones are added: both Bob <+1555/TYPE=PLMN> and
    // "Bob" <+1555/TYPE=PLMN> become "Bob"<+1555>.
    std::string name = Unquoted(entry.substr(0, open));
    if (name.empty())
        return address;
    return "\"" + name + "\"<" + address + ">";
}

EncodedString *AddressListIn(const std::vector<mms::EncodedText> &wire)
{
    if (wire.empty())
        return nullptr;
    std::string list;
    // The ';' after the last address does no harm if the list is sent back, since AddressesOut
    // skips empty entries.
    for (const mms::EncodedText &address : wire)
        list += AddressIn(address) + ";";
    return HandBack(list);
}

}  // namespace mm1
