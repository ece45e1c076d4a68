/*
 * Builds and reads push PDUs, with or without a leading transaction id. DecodePush decides from
 * the first two bytes which layouts are possible and tries them through DecodeForm, connectionless
 * first. DecodeForm reads type and header length, confines content type and headers to a
 * sub-decoder, and takes the rest as the body. Failures carry an offset into the whole input. The
 * body is a view, so the input bytes must outlive the PushPdu.
 */
#include "WspPush.h"

#include <array>
#include <cstdio>

namespace wsp {

namespace {

// Push application ids by assigned code.
constexpr std::array<std::string_view, 10> kApplicationIds = {
    "x-wap-application:*",         "x-wap-application:push.sia",   "x-wap-application:wml.ua",
    "x-wap-application:wta.ua",    "x-wap-application:mms.ua",     "x-wap-application:push.syncml",
    "x-wap-application:loc.ua",    "x-wap-application:syncml.dm",  "x-wap-application:drm.ua",
    "x-wap-application:emn.ua",
};

bool IsPushType(uint8_t type)
{
    return type == kPduPush || type == kPduConfirmedPush;
}

bool DecodeApplicationId(Decoder &in, PushPdu &push)
{
    std::optional<uint8_t> lead = in.Peek();
    if (!lead)
        return false;
    // The same lead-byte split as for media types: 1 to 30 or a set high bit means an integer,
    // anything else a text.
    if (*lead >= 0x80 || (*lead >= 1 && *lead <= 30))
        return (push.applicationCode = in.IntegerValue()).has_value();
    return (push.applicationText = in.TextString()).has_value();
}

// Application-header: a name and a text; the application id may come so.
bool DecodeNamedHeader(Decoder &in, PushPdu &push)
{
    std::optional<std::string> name = in.TextString();
    if (!name)
        return false;
    if (!SameAscii(*name, "X-Wap-Application-Id"))
        return in.SkipValue();
    return (push.applicationText = in.TextOrQuoted()).has_value();
}

// On failure, headerAt is where the header that failed starts.
bool DecodeHeaders(Decoder &in, PushPdu &push, size_t &headerAt)
{
    return DecodeHeaderBlock(
        in,
        [&](uint8_t field, bool onDefaultPage) {
            return onDefaultPage && field == kFieldApplicationId ? DecodeApplicationId(in, push) : in.SkipValue();
        },
        [&] { return DecodeNamedHeader(in, push); }, &headerAt);
}

// Returns false so that a caller can record the error and leave in one statement.
bool Fail(DecodeError &error, size_t offset, const char *reason)
{
    error = DecodeError{offset, reason};
    return false;
}

bool DecodeForm(std::span<const uint8_t> bytes, bool connectionless, PushPdu &push, DecodeError &error)
{
    Decoder in(bytes);
    // Clears what a failed attempt at the other form may have left, such as a transaction id.
    push = PushPdu{};
    if (connectionless)
        push.tid = in.Octet();
    std::optional<uint8_t> type = in.Octet();
    if (!type || !IsPushType(*type))
        return Fail(error, 0, "not a WSP push");
    push.type = *type;
    // Kept from before the read, so that both length errors point at the length field and not past
    // it.
    const size_t lengthAt = in.Position();
    std::optional<uint32_t> headersLength = in.Uintvar();
    if (!headersLength)
        return Fail(error, lengthAt, "bad headers length");
    const size_t headersStart = in.Position();
    // Moves the outer decoder past the headers, which is why its position is the body's start
    // further down.
    std::optional<Decoder> headers = in.Sub(*headersLength);
    if (!headers)
        return Fail(error, lengthAt, "headers length runs past the end");
    std::optional<ContentType> contentType = DecodeContentType(*headers);
    if (!contentType)
        return Fail(error, headersStart, "bad content type");
    push.contentType = std::move(*contentType);
    size_t headerAt = 0;
    if (!DecodeHeaders(*headers, push, headerAt))
        return Fail(error, headersStart + headerAt, "bad push header");
    // headerAt above counts from the start of the header part, hence the sum: a header at 2 in a
    // part starting at 3 is reported at 5. This position already counts from the start of the
    // input.
    push.bodyOffset = in.Position();
    // Asks for exactly what is left, so the result is used without a test; the body may be empty.
    push.body = *in.Take(in.Remaining());
    return true;
}

}  // namespace

Bytes EncodePush(const PushPdu &push)
{
    Encoder headers;
    EncodeContentType(headers, push.contentType);
    // When both are set the code is written and the text ignored, whereas ApplicationIdText
    // prefers the text.
    if (push.applicationCode) {
        headers.ShortInteger(kFieldApplicationId);
        headers.IntegerValue(*push.applicationCode);
    } else if (push.applicationText) {
        headers.ShortInteger(kFieldApplicationId);
        headers.TextString(*push.applicationText);
    }
    Encoder out;
    // The presence of tid alone selects the connectionless form.
    if (push.tid)
        out.Octet(*push.tid);
    out.Octet(push.type);
    out.Uintvar(uint32_t(headers.Size()));
    out.Append(headers.Data());
    out.Append(push.body);
    return out.Data();
}

bool LooksLikePush(std::span<const uint8_t> bytes)
{
    // Looks at the type byte only; DecodePush can still fail on the same bytes.
    return (bytes.size() >= 2 && IsPushType(bytes[1])) || (!bytes.empty() && IsPushType(bytes[0]));
}

bool DecodePush(std::span<const uint8_t> bytes, PushPdu &push, DecodeError &error)
{
    // Input starting 06 06 fits both layouts, as the first byte may be a transaction id or the
    // type. The second reading is tried only after the first has failed.
    const bool connectionless = bytes.size() >= 2 && IsPushType(bytes[1]);
    if (connectionless && DecodeForm(bytes, true, push, error))
        return true;
    if (!bytes.empty() && IsPushType(bytes[0])) {
        // Held apart so that when both readings fail the caller gets the connectionless error.
        DecodeError oriented;
        if (DecodeForm(bytes, false, push, oriented))
            return true;
        if (!connectionless)
            error = oriented;
        return false;
    }
    // In the connectionless case DecodeForm has already filled in the error.
    return connectionless ? false : Fail(error, 0, "not a WSP push");
}

std::string ApplicationIdText(const PushPdu &push)
{
    if (push.applicationText)
        return *push.applicationText;
    if (!push.applicationCode)
        return {};
    // Code 4 gives the mms.ua name; code 10 is past the table and gives "0x0a".
    if (*push.applicationCode < kApplicationIds.size())
        return std::string(kApplicationIds[*push.applicationCode]);
    char code[16];
    std::snprintf(code, sizeof code, "0x%02x", unsigned(*push.applicationCode));
    return code;
}

std::string_view PushTypeName(uint8_t type)
{
    return type == kPduConfirmedPush ? "ConfirmedPush" : "Push";
}

}  // namespace wsp
