/*
 * Turns WSP push octets into a PushPdu and wraps MMS PDUs as pushes. ParsePushPdu tries both
 * layouts through ParseAs, which reads the leading fields, cuts the header block off into a reader
 * of its own, and runs ReadContentType and then ReadHeaders over that block. The order matters, as
 * the Content-Type stands first and has no field name. Codes become names through the two tables;
 * a code missing there gives an empty name, not a failure.
 */
#include "push/PushPdu.h"

#include <array>
#include <cstdint>

#include "internal/OctetReader.h"
#include "push/PushNames.h"

namespace plat::push {
namespace {

// The well-known content types a push carries, by their WSP codes.
struct CodeName {
    uint32_t code;
    std::string_view name;
};
constexpr CodeName kPushMediaTypes[] = {
    {0x2D, "text/vnd.wap.si"},
    {0x2E, "application/vnd.wap.sic"},
    {0x2F, "text/vnd.wap.sl"},
    {0x30, "application/vnd.wap.slc"},
    {0x31, "text/vnd.wap.co"},
    {0x32, "application/vnd.wap.coc"},
    {0x34, "application/vnd.wap.sia"},
    {0x35, "text/vnd.wap.connectivity-xml"},
    {0x36, "application/vnd.wap.connectivity-wbxml"},
    {0x3E, "application/vnd.wap.mms-message"},
    {0x40, "application/vnd.wap.locc+wbxml"},
    {0x41, "application/vnd.wap.loc+xml"},
    {0x42, "application/vnd.syncml.dm+wbxml"},
    {0x43, "application/vnd.syncml.dm+xml"},
    {0x44, "application/vnd.syncml.notification"},
    {0x46, "application/vnd.wv.csp.cir"},
    {0x48, "application/vnd.oma.drm.message"},
};

// The well-known push application ids, indexed by code.
constexpr std::array<std::string_view, 11> kApplicationIds = {
    "x-wap-application:*",         "x-wap-application:push.sia",    "x-wap-application:wml.ua",
    "x-wap-application:wta.ua",    "x-wap-application:mms.ua",      "x-wap-application:push.syncml",
    "x-wap-application:loc.ua",    "x-wap-application:syncml.dm",   "x-wap-application:drm.ua",
    "x-wap-application:emn.ua",    "x-wap-application:wv.ua",
};

constexpr BYTE kShiftDelimiter = 0x7F;
constexpr BYTE kLengthQuote = 31;      // a uintvar length follows
constexpr BYTE kApplicationIdField = 0x2F;
constexpr BYTE kDefaultPage = 1;
// 0x80 marks a one-octet code: 0xBE is 0x3E in kPushMediaTypes, and 0x84 below is index 4 of
// kApplicationIds, the MMS user agent.
constexpr BYTE kMmsContentTypeCode = 0xBE;
constexpr BYTE kMmsApplicationCode = 0x84;

std::string MediaName(uint32_t code)
{
    for (const CodeName &entry : kPushMediaTypes)
        if (entry.code == code)
            return std::string(entry.name);
    return {};
}

std::string ApplicationName(uint32_t code)
{
    return code < kApplicationIds.size() ? std::string(kApplicationIds[code]) : std::string();
}

// Any header value, by the rule of its first octet.
bool SkipValue(OctetReader &in)
{
    if (in.AtEnd())
        return false;
    // From 0x80 up the value is this one octet; from 0x20 to 0x7F it is a text; below 0x20 it
    // starts with its length, which says how much to skip.
    BYTE first = in.Peek();
    if (first >= 0x80)
        return in.Skip(1);
    if (first >= 0x20) {
        std::string text;
        return in.Text(&text);
    }
    uint32_t length;
    return in.ValueLength(&length) && in.Skip(length);
}

// A well-known code (a Short-integer or a Long-integer), named by nameOf,
// or a text.
bool ReadCodeOrText(OctetReader &in, std::string (*nameOf)(uint32_t), std::string *name)
{
    if (BYTE code; in.ShortInteger(&code)) {
        *name = nameOf(code);
        return true;
    }
    if (in.AtEnd())
        return false;
    if (in.Peek() >= 0x20)
        return in.Text(name);
    // Stays empty when the integer was read but gave no usable code; the name is then empty and
    // parsing goes on.
    std::optional<uint32_t> code;
    if (!in.LongInteger(&code))
        return false;
    *name = code ? nameOf(*code) : std::string();
    return true;
}

// Well-known-media or Extension-media, the parameters after it ignored. A
// Long-integer here has at least one octet.
bool ReadMedia(OctetReader &in, std::string *name)
{
    return !in.AtEnd() && in.Peek() != 0 && ReadCodeOrText(in, MediaName, name);
}

bool ReadContentType(OctetReader &in, std::string *name)
{
    if (in.AtEnd())
        return false;
    if (in.Peek() >= 0x20)
        return ReadMedia(in, name);
    // The general form puts a length before the media type. Reading inside a sub-reader of that
    // length keeps the media type within it, and the parameters left unread there do not disturb
    // the headers that follow.
    uint32_t length;
    OctetReader general;
    return in.ValueLength(&length) && in.Sub(length, &general) && ReadMedia(general, name);
}

// Application-id-value: a URN text or an assigned code.
bool ReadApplicationId(OctetReader &in, std::string *name)
{
    // An octet of 31 starts a quoted length, not a Long-integer. The value is stepped over and the
    // name left empty, so the push counts as carrying an id, but one that matches no router.
    if (!in.AtEnd() && in.Peek() == kLengthQuote) {
        name->clear();
        return SkipValue(in);
    }
    return ReadCodeOrText(in, ApplicationName, name);
}

// The headers after the Content-Type. Only X-Wap-Application-Id is kept (the
// first one); well-known fields of other code pages are not it.
bool ReadHeaders(OctetReader &in, std::optional<std::string> *applicationId)
{
    BYTE page = kDefaultPage;
    while (!in.AtEnd()) {
        BYTE first = in.Peek();
        if (first == 0)
            return false;
        if (first == kShiftDelimiter) {
            in.Skip(1);
            if (!in.Byte(&page))
                return false;
            continue;
        }
        // Octets 1 to 31 switch the code page by themselves, without the delimiter and second
        // octet used above.
        if (first < 0x20) {
            in.Skip(1);
            page = first;
            continue;
        }
        if (first >= 0x80) {
            in.Skip(1);
            // For example, 0xAF on page 1 is field 0x2F, the application id. On another page, or
            // once an id was found, its value is skipped like that of other fields.
            bool wanted = page == kDefaultPage && (first & 0x7F) == kApplicationIdField && !*applicationId;
            if (!wanted) {
                if (!SkipValue(in))
                    return false;
                continue;
            }
            std::string name;
            if (!ReadApplicationId(in, &name))
                return false;
            *applicationId = name;
            continue;
        }
        std::string field, value;
        if (!in.Text(&field) || !in.Text(&value))
            return false;
        if (!*applicationId && SameName(field, "X-Wap-Application-Id"))
            *applicationId = value;
    }
    return true;
}

std::optional<PushPdu> ParseAs(std::string_view bytes, bool connectionless)
{
    OctetReader in(bytes);
    PushPdu pdu;
    pdu.connectionless = connectionless;
    // The connectionless layout differs just by this leading transaction id; the type octet comes
    // next in both.
    if (connectionless && !in.Byte(&pdu.transactionId))
        return std::nullopt;
    if (!in.Byte(&pdu.type) || (pdu.type != kPushType && pdu.type != kConfirmedPushType))
        return std::nullopt;
    uint32_t length;
    // An empty header block is refused because the Content-Type is required. The router relies on
    // this: it files held pushes by their header buffer, which must not be null.
    if (!in.Uintvar(&length) || length == 0)
        return std::nullopt;
    pdu.headersOffset = in.Pos();
    OctetReader headers;
    if (!in.Sub(length, &headers))
        return std::nullopt;
    pdu.headersLength = length;
    // The main reader now stands behind the whole header block, however much of it the header
    // readers use. The body is what remains and may be empty.
    pdu.bodyOffset = in.Pos();
    if (!ReadContentType(headers, &pdu.contentType) || !ReadHeaders(headers, &pdu.applicationId))
        return std::nullopt;
    return pdu;
}

}  // namespace

std::optional<PushPdu> ParsePushPdu(std::string_view bytes)
{
    // Octets 06 03 and so on fail here, as 06 is taken for the transaction id and 03 is no push
    // type; the second attempt then reads 06 as the type.
    if (std::optional<PushPdu> pdu = ParseAs(bytes, true))
        return pdu;
    return ParseAs(bytes, false);
}

std::string WrapMmsPush(std::string_view mmsPdu, BYTE transactionId)
{
    // With transaction id 1 the push starts 01 06 03 BE AF 84, followed by the MMS PDU; 03 is the
    // header length, which fits a one-octet uintvar.
    const char headers[] = {char(kMmsContentTypeCode), char(0x80 | kApplicationIdField), char(kMmsApplicationCode)};
    std::string push;
    push += char(transactionId);
    push += char(kPushType);
    push += char(sizeof(headers));
    push.append(headers, sizeof(headers));
    push.append(mmsPdu);
    return push;
}

}  // namespace plat::push
