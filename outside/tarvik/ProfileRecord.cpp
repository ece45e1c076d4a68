/*
 * Converts a profile between the fixed-size MM1_CONFIG record and the values of a registry key.
 * Three tables pair value names with record fields, one for each kind of storage: DWORD, UTF-16
 * text and ANSI text. ReadProfile and WriteProfile walk the same tables, so a new row is both
 * loaded and saved. Reading starts from DefaultProfile and overwrites just what the key holds. The
 * profile id is in no table, because it is the name of the key itself.
 */
#include "ProfileRecord.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/nls.h"

namespace mm1 {

namespace {

constexpr DWORD kDefaultPort = 9201;
constexpr DWORD kDefaultSizeLimit = 307200;
constexpr DWORD kRecordMark = 1000;
// Longest ANSI text in bytes, without its NUL; it bounds both reading and writing, even where a
// field is larger.
constexpr size_t kAnsiTextBytes = 63;

// DWORD values of the key and their record fields.
struct DwordValue {
    LPCWSTR name;
    DWORD MM1_CONFIG::*field;
};

constexpr DwordValue kDwordValues[] = {
    {u"Port", &MM1_CONFIG::port},
    {u"MaxSendSize", &MM1_CONFIG::maxSendSize},
    {u"MaxRecvSize", &MM1_CONFIG::maxRecvSize},
    {u"PortOrTimeout", &MM1_CONFIG::portOrTimeout},
    {u"LogOption", &MM1_CONFIG::logOption},
    {u"Wap2", &MM1_CONFIG::wap2},
    {u"Changeable", &MM1_CONFIG::changeable},
    {u"Network", &MM1_CONFIG::network},
};

// UTF-16 text values of the key and their record fields.
struct WideValue {
    LPCWSTR name;
    // A function instead of a member pointer, because the text arrays may differ in length and so
    // in type; the span carries the length along.
    std::span<WCHAR> (*field)(MM1_CONFIG &cfg);
};

constexpr WideValue kWideValues[] = {
    {u"Name", [](MM1_CONFIG &c) { return std::span<WCHAR>(c.profileName); }},
    {u"Connection", [](MM1_CONFIG &c) { return std::span<WCHAR>(c.connection); }},
    {u"LogFolder", [](MM1_CONFIG &c) { return std::span<WCHAR>(c.logFolder); }},
};

// Text values kept in the record in the ANSI code page.
struct AnsiValue {
    LPCWSTR name;
    std::span<char> (*field)(MM1_CONFIG &cfg);
};

constexpr AnsiValue kAnsiValues[] = {
    {u"Gateway", [](MM1_CONFIG &c) { return std::span<char>(c.gateway); }},
    {u"MmscUri", [](MM1_CONFIG &c) { return std::span<char>(c.mmscUri); }},
};

std::u16string WideText(std::span<const WCHAR> field)
{
    // With no NUL in the field, find returns its end and the whole field is the text.
    auto end = std::find(field.begin(), field.end(), u'\0');
    return std::u16string(field.begin(), end);
}

void StoreWide(std::span<WCHAR> field, const std::u16string &text)
{
    // Clearing the whole field first supplies the closing NUL and leaves no rest of a longer
    // earlier text. The copy stops one short of the field's size to keep that NUL.
    std::fill(field.begin(), field.end(), u'\0');
    size_t count = std::min(text.size(), field.size() - 1);
    std::copy_n(text.begin(), count, field.begin());
}

std::u16string AnsiText(std::span<const char> field)
{
    std::span<const char> bounded = field.first(std::min(field.size(), kAnsiTextBytes));
    size_t bytes = size_t(std::find(bounded.begin(), bounded.end(), '\0') - bounded.begin());
    // MultiByteToWideChar fails on a length of zero, so an empty field is answered here.
    if (bytes == 0)
        return std::u16string();
    // One UTF-16 unit per byte is room enough for the code page's text; the resize below cuts it
    // to the units really written, or to none on failure.
    std::u16string text(bytes, u'\0');
    int chars = MultiByteToWideChar(CP_ACP, 0, bounded.data(), int(bytes), text.data(), int(text.size()));
    text.resize(size_t(std::max(chars, 0)));
    return text;
}

void StoreAnsi(std::span<char> field, const std::u16string &text)
{
    std::fill(field.begin(), field.end(), '\0');
    if (text.empty())
        return;
    // The first call only measures, the second converts into a buffer of that size. A text that
    // cannot be converted leaves the field empty, as it was cleared above.
    int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return;
    std::string bytes(size_t(needed), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), int(text.size()), bytes.data(), needed, nullptr, nullptr);
    size_t count = std::min({bytes.size(), kAnsiTextBytes, field.size() - 1});
    std::copy_n(bytes.begin(), count, field.begin());
}

}  // namespace

MM1_CONFIG DefaultProfile(DWORD network)
{
    MM1_CONFIG cfg;
    // Fields not set below stay zero, and the texts are empty.
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.port = kDefaultPort;
    cfg.maxSendSize = kDefaultSizeLimit;
    cfg.maxRecvSize = kDefaultSizeLimit;
    cfg.reserved1076 = kRecordMark;
    cfg.changeable = 1;
    cfg.network = network;
    return cfg;
}

DWORD ProfileNetwork(DWORD recordNetwork)
{
    // A stored or passed network of 0 is read as GSM; other values, known or not, go through
    // unchanged.
    return recordNetwork == 0 ? DWORD(MM1_NETWORK_GSM) : recordNetwork;
}

std::u16string ProfileId(const MM1_CONFIG &cfg)
{
    return WideText(cfg.profileId);
}

std::u16string ProfileName(const MM1_CONFIG &cfg)
{
    return WideText(cfg.profileName);
}

void SetProfileId(MM1_CONFIG *cfg, const std::u16string &id)
{
    StoreWide(cfg->profileId, id);
}

void ReadProfile(const RegistryKey &key, const std::u16string &id, MM1_CONFIG *cfg)
{
    *cfg = DefaultProfile(MM1_NETWORK_GSM);
    // The id comes from the key's name, not from a value. It also serves as the name until a
    // "Name" value replaces it below.
    SetProfileId(cfg, id);
    StoreWide(cfg->profileName, id);
    for (const DwordValue &v : kDwordValues) {
        // A value that is missing or of another type leaves the default in place.
        if (auto value = key.ReadDword(v.name))
            cfg->*v.field = *value;
    }
    for (const WideValue &v : kWideValues) {
        if (auto text = key.ReadText(v.name))
            StoreWide(v.field(*cfg), *text);
    }
    for (const AnsiValue &v : kAnsiValues) {
        if (auto text = key.ReadText(v.name))
            StoreAnsi(v.field(*cfg), *text);
    }
}

bool WriteProfile(const RegistryKey &key, const MM1_CONFIG &cfg)
{
    // A copy, as the field accessors hand out spans of a writable record.
    MM1_CONFIG record = cfg;
    // The write stands left of && in each loop, so one failure does not stop the later values from
    // being written; the result is true only if all of them were.
    bool written = true;
    for (const DwordValue &v : kDwordValues)
        written = key.WriteDword(v.name, cfg.*v.field) && written;
    for (const WideValue &v : kWideValues)
        written = key.WriteText(v.name, WideText(v.field(record))) && written;
    for (const AnsiValue &v : kAnsiValues)
        written = key.WriteText(v.name, AnsiText(v.field(record))) && written;
    return written;
}

}  // namespace mm1
