/*
 * Converts content types between ASCII header text, the ContentType struct and WSP bytes. Text is
 * cut at semicolons and its name=value pairs go through AddParameter, which the binary decoder
 * also uses for parameters named by text, so both sources fill the same fields. Encoding chooses
 * its form with HasParameters: the media alone, or a length followed by media and parameters.
 * Decoding chooses by the first byte and reads the general form from a sub-decoder limited to the
 * announced length. One value that cannot be read fails the whole decode.
 */
#include "WspContentType.h"

#include <string_view>

#include "WspTables.h"

namespace wsp {

namespace {

// Well-known parameter codes, as they appear on the wire without the
// short-integer bit.
enum ParameterCode : uint8_t {
    kQ = 0x00,
    kCharset = 0x01,
    // Type, name and start each have two codes. The encoder writes kTypeConstrained, kNameText and
    // kStartText; this one, kNameValue and kStartValue are only read.
    kTypeInteger = 0x03,
    kNameText = 0x05,
    kTypeConstrained = 0x09,
    kStartText = 0x0A,
    kNameValue = 0x17,
    kStartValue = 0x19,
};

constexpr std::string_view kUnknownMedia = "application/octet-stream";

std::string_view Unquote(std::string_view value)
{
    value = TrimBlanks(value);
    // The size test keeps a lone quote from counting as both ends. Only the outer pair goes;
    // backslashes inside stay as they are.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

// Splits at ';' outside double quotes.
std::vector<std::string_view> Segments(std::string_view text)
{
    std::vector<std::string_view> segments;
    bool quoted = false;
    size_t from = 0;
    // The loop runs one step past the last character so that the final segment is pushed too.
    // Empty text therefore yields one empty segment, and ParseContentType can rely on front(). For
    // a/b; name="x;y" the result is two segments, as the second semicolon is quoted.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] == '"')
            quoted = !quoted;
        if (i == text.size() || (text[i] == ';' && !quoted)) {
            segments.push_back(text.substr(from, i - from));
            from = i + 1;
        }
    }
    return segments;
}

// A known name is stored as its number, so "UTF-8" and "utf8" both become 106; an unknown one is
// kept as text. EncodeParameters looks at the number first and writes the text only when there is
// none.
void SetCharset(ContentType &type, std::string_view name)
{
    if (std::optional<uint32_t> mibenum = CharsetFromName(name))
        type.charset = *mibenum;
    else
        type.charsetText = std::string(name);
}

// A repeated typed parameter replaces the earlier value, while unknown names are appended in
// order, duplicates included.
void AddParameter(ContentType &type, std::string_view name, std::string_view value)
{
    if (SameAscii(name, "charset"))
        SetCharset(type, value);
    else if (SameAscii(name, "type"))
        type.type = std::string(value);
    else if (SameAscii(name, "start"))
        type.start = std::string(value);
    else if (SameAscii(name, "name"))
        type.name = std::string(value);
    else
        type.untyped.push_back({std::string(name), std::string(value)});
}

// True for empty input as well, which is why EncodeTextValue deals with the empty value before
// asking.
bool IsTokenText(std::string_view value)
{
    constexpr std::string_view kSeparators = "()<>@,;:\\\"/[]?={} \t";
    for (char c : value)
        if (uint8_t(c) < 33 || uint8_t(c) > 126 || kSeparators.find(c) != std::string_view::npos)
            return false;
    return true;
}

void EncodeTextValue(Encoder &out, std::string_view value)
{
    if (value.empty())
        out.Octet(kNoValue);
    else if (IsTokenText(value))
        out.TokenText(value);
    else
        out.QuotedString(value);
}

// Constrained-encoding: a well-known code, else the text.
void EncodeMedia(Encoder &out, std::string_view media)
{
    // Table codes end at 0x54, so they fit the seven bits of a short integer.
    if (std::optional<uint32_t> code = MediaCode(media))
        out.ShortInteger(uint8_t(*code));
    else
        out.TokenText(media);
}

void EncodeWellKnown(Encoder &out, ParameterCode code)
{
    out.ShortInteger(code);
}

void EncodeParameters(Encoder &out, const ContentType &type)
{
    if (type.charset) {
        EncodeWellKnown(out, kCharset);
        out.IntegerValue(*type.charset);
    } else if (!type.charsetText.empty()) {
        out.TokenText("charset");
        EncodeTextValue(out, type.charsetText);
    }
    if (type.type) {
        EncodeWellKnown(out, kTypeConstrained);
        EncodeMedia(out, *type.type);
    }
    if (type.start) {
        EncodeWellKnown(out, kStartText);
        out.TextString(*type.start);
    }
    if (type.name) {
        EncodeWellKnown(out, kNameText);
        out.TextString(*type.name);
    }
    for (const UntypedParameter &p : type.untyped) {
        out.TokenText(p.name);
        EncodeTextValue(out, p.value);
    }
}

// Must test every field that EncodeParameters writes. A field missing here would be lost whenever
// it is the only parameter, because EncodeContentType would choose the form without parameters.
bool HasParameters(const ContentType &type)
{
    return type.charset || !type.charsetText.empty() || type.type || type.start || type.name ||
           !type.untyped.empty();
}

std::optional<std::string> DecodeMediaCode(std::optional<uint32_t> code)
{
    // Only an unreadable number fails. A number outside the table becomes kUnknownMedia, so a
    // newer code does not make the message undecodable.
    if (!code)
        return std::nullopt;
    return std::string(MediaName(*code).value_or(kUnknownMedia));
}

// Constrained-encoding: Extension-media or a short-integer code.
std::optional<std::string> DecodeConstrainedMedia(Decoder &in)
{
    std::optional<uint8_t> lead = in.Peek();
    // Bytes below 32 start a length or a long integer, which this form does not allow. 0x83 is
    // accepted as code 3, text/plain.
    if (!lead || *lead < 32)
        return std::nullopt;
    if (*lead >= 0x80)
        return DecodeMediaCode(in.ShortInteger());
    return in.TextString();
}

// Media-type of the general form: Integer-value code or Extension-media.
std::optional<std::string> DecodeGeneralMedia(Decoder &in)
{
    std::optional<uint8_t> lead = in.Peek();
    if (!lead)
        return std::nullopt;
    // A lead of 1 to 30 is the byte count of a long integer and a set high bit marks a short one.
    // Other leads are taken as text.
    if (*lead >= 0x80 || (*lead >= 1 && *lead <= 30))
        return DecodeMediaCode(in.IntegerValue());
    return in.TextString();
}

bool DecodeCharset(Decoder &in, ContentType &type)
{
    std::optional<uint8_t> lead = in.Peek();
    if (lead && *lead >= 32 && *lead < 0x80) {
        std::optional<std::string> name = in.TextOrQuoted();
        if (!name)
            return false;
        SetCharset(type, *name);
        return true;
    }
    std::optional<uint32_t> mibenum = in.IntegerValue();
    if (!mibenum)
        return false;
    type.charset = *mibenum;
    return true;
}

// Leaves the target untouched on failure and turns the optional into the bool that the parameter
// decoders return.
bool Assign(std::optional<std::string> value, std::optional<std::string> &target)
{
    if (!value)
        return false;
    target = std::move(value);
    return true;
}

bool DecodeTypedParameter(Decoder &in, uint8_t code, ContentType &type)
{
    switch (code) {
    case kQ:
        // The q value is read to move past it and is not stored.
        return in.Uintvar().has_value();
    case kCharset:
        return DecodeCharset(in, type);
    case kTypeInteger:
        return Assign(DecodeMediaCode(in.IntegerValue()), type.type);
    case kTypeConstrained:
        return Assign(DecodeConstrainedMedia(in), type.type);
    case kStartText:
        return Assign(in.TextOrQuoted(), type.start);
    case kStartValue:
        return Assign(in.TextValue(), type.start);
    case kNameText:
        return Assign(in.TextOrQuoted(), type.name);
    case kNameValue:
        return Assign(in.TextValue(), type.name);
    default:
        // An unknown code is stepped over by the shape of its value, so the parameters after it
        // can still be read.
        return in.SkipValue();
    }
}

// Untyped-value: Integer-value or Text-value.
std::optional<std::string> DecodeUntypedValue(Decoder &in)
{
    std::optional<uint8_t> lead = in.Peek();
    if (!lead)
        return std::nullopt;
    if (*lead >= 0x80 || (*lead >= 1 && *lead <= 30)) {
        std::optional<uint32_t> number = in.IntegerValue();
        if (!number)
            return std::nullopt;
        // The number becomes decimal text, since untyped values are strings; encoding it again
        // gives text, not an integer.
        return std::to_string(*number);
    }
    return in.TextValue();
}

bool DecodeParameter(Decoder &in, ContentType &type)
{
    std::optional<uint8_t> lead = in.Peek();
    if (!lead || *lead < 32)
        return false;
    if (*lead >= 0x80) {
        // Consumes the byte that was only peeked at. Masking then gives the code: 0x81 becomes
        // 0x01, the charset.
        in.Octet();
        return DecodeTypedParameter(in, *lead & 0x7F, type);
    }
    std::optional<std::string> name = in.TextString();
    if (!name)
        return false;
    std::optional<std::string> value = DecodeUntypedValue(in);
    if (!value)
        return false;
    AddParameter(type, *name, *value);
    return true;
}

// For the bytes 03 83 81 EA the length is 3, 0x83 is text/plain, 0x81 is the charset code and 0xEA
// is 106, utf-8. The parameter loop must use up the body exactly, and the outer decoder is left
// after it.
std::optional<ContentType> DecodeGeneralForm(Decoder &in)
{
    std::optional<uint32_t> length = in.ValueLength();
    if (!length)
        return std::nullopt;
    std::optional<Decoder> body = in.Sub(*length);
    if (!body)
        return std::nullopt;
    ContentType type;
    std::optional<std::string> media = DecodeGeneralMedia(*body);
    if (!media)
        return std::nullopt;
    type.media = std::move(*media);
    while (!body->AtEnd())
        if (!DecodeParameter(*body, type))
            return std::nullopt;
    return type;
}

}  // namespace

std::optional<ContentType> ParseContentType(std::string_view text)
{
    std::vector<std::string_view> segments = Segments(text);
    ContentType type;
    type.media = std::string(TrimBlanks(segments.front()));
    if (type.media.empty())
        return std::nullopt;
    for (size_t i = 1; i < segments.size(); ++i) {
        std::string_view segment = segments[i];
        // The first equals sign divides name from value, so later ones stay in the value. A
        // segment without one is ignored and does not fail the parse.
        size_t equals = segment.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string_view name = TrimBlanks(segment.substr(0, equals));
        if (!name.empty())
            AddParameter(type, name, Unquote(segment.substr(equals + 1)));
    }
    return type;
}

void EncodeContentType(Encoder &out, const ContentType &type)
{
    if (!HasParameters(type)) {
        EncodeMedia(out, type.media);
        return;
    }
    // Built apart because its length has to be written before it.
    Encoder body;
    EncodeMedia(body, type.media);
    EncodeParameters(body, type);
    out.ValueLength(uint32_t(body.Size()));
    out.Append(body.Data());
}

std::optional<ContentType> DecodeContentType(Decoder &in)
{
    std::optional<uint8_t> lead = in.Peek();
    if (!lead)
        return std::nullopt;
    // Lengths start with a byte up to kLengthQuote, texts at 32 or above and short codes with the
    // high bit set, so one byte tells the forms apart.
    if (*lead <= kLengthQuote)
        return DecodeGeneralForm(in);
    std::optional<std::string> media = DecodeConstrainedMedia(in);
    if (!media)
        return std::nullopt;
    ContentType type;
    type.media = std::move(*media);
    return type;
}

}  // namespace wsp
