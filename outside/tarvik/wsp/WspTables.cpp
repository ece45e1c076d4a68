/*
 * Holds the media type and character set tables and searches them in both directions. A media
 * type's code is its position in the array, so lookup by code is an index and lookup by name a
 * linear scan. Character sets have sparse numbers and several names each, so both of their lookups
 * scan rows and the first match wins. Unknown input gives none, and the callers decide what to do:
 * the content type code falls back to a generic media type or keeps the text.
 */
#include "WspTables.h"

#include <array>

#include "WspCodec.h"

namespace wsp {

namespace {

// Indexed by code.
constexpr std::array<std::string_view, 0x55> kMediaTypes = {
    "*/*",
    "text/*",
    "text/html",
    "text/plain",
    "text/x-hdml",
    "text/x-ttml",
    "text/x-vCalendar",
    "text/x-vCard",
    "text/vnd.wap.wml",
    "text/vnd.wap.wmlscript",
    "text/vnd.wap.wta-event",
    "multipart/*",
    "multipart/mixed",
    "multipart/form-data",
    "multipart/byteranges",
    "multipart/alternative",
    "application/*",
    "application/java-vm",
    "application/x-www-form-urlencoded",
    "application/x-hdmlc",
    "application/vnd.wap.wmlc",
    "application/vnd.wap.wmlscriptc",
    "application/vnd.wap.wta-eventc",
    "application/vnd.wap.uaprof",
    "application/vnd.wap.wtls-ca-certificate",
    "application/vnd.wap.wtls-user-certificate",
    "application/x-x509-ca-cert",
    "application/x-x509-user-cert",
    "image/*",
    "image/gif",
    "image/jpeg",
    "image/tiff",
    "image/png",
    "image/vnd.wap.wbmp",
    "application/vnd.wap.multipart.*",
    "application/vnd.wap.multipart.mixed",
    "application/vnd.wap.multipart.form-data",
    "application/vnd.wap.multipart.byteranges",
    "application/vnd.wap.multipart.alternative",
    "application/xml",
    "text/xml",
    "application/vnd.wap.wbxml",
    "application/x-x968-cross-cert",
    "application/x-x968-ca-cert",
    "application/x-x968-user-cert",
    "text/vnd.wap.si",
    "application/vnd.wap.sic",
    "text/vnd.wap.sl",
    "application/vnd.wap.slc",
    "text/vnd.wap.co",
    "application/vnd.wap.coc",
    "application/vnd.wap.multipart.related",
    "application/vnd.wap.sia",
    "text/vnd.wap.connectivity-xml",
    "application/vnd.wap.connectivity-wbxml",
    "application/pkcs7-mime",
    "application/vnd.wap.hashed-certificate",
    "application/vnd.wap.signed-certificate",
    "application/vnd.wap.cert-response",
    "application/xhtml+xml",
    "application/wml+xml",
    "text/css",
    "application/vnd.wap.mms-message",
    "application/vnd.wap.rollover-certificate",
    "application/vnd.wap.locc+wbxml",
    "application/vnd.wap.loc+xml",
    "application/vnd.syncml.dm+wbxml",
    "application/vnd.syncml.dm+xml",
    "application/vnd.syncml.notification",
    "application/vnd.wap.xhtml+xml",
    "application/vnd.wv.csp.cir",
    "application/vnd.oma.dd+xml",
    "application/vnd.oma.drm.message",
    "application/vnd.oma.drm.content",
    "application/vnd.oma.drm.rights+xml",
    "application/vnd.oma.drm.rights+wbxml",
    "application/vnd.wv.csp+xml",
    "application/vnd.wv.csp+wbxml",
    "application/vnd.syncml.ds.notification",
    "audio/*",
    "video/*",
    "application/vnd.oma.dd2+xml",
    "application/mikey",
    "application/vnd.oma.dcd",
    "application/vnd.oma.dcdc",
};

// One name of a character set. A set with aliases has several rows with the same number, and their
// order matters: CharsetName returns the first, so a new alias belongs below the preferred name.
// Names are stored in lower case because CharsetName hands them out unchanged.
struct CharsetRow {
    uint32_t mibenum;
    std::string_view name;
};

// The first row of a MIBenum holds its preferred name; aliases follow.
constexpr CharsetRow kCharsets[] = {
    {3, "us-ascii"},          {3, "ascii"},           {3, "ansi_x3.4-1968"},   {3, "iso-ir-6"},
    {3, "iso646-us"},         {3, "us"},              {3, "ibm367"},           {3, "cp367"},
    {3, "csascii"},           {4, "iso-8859-1"},      {4, "iso_8859-1"},       {4, "iso_8859-1:1987"},
    {4, "iso-ir-100"},        {4, "latin1"},          {4, "l1"},               {4, "ibm819"},
    {4, "cp819"},             {4, "csisolatin1"},     {5, "iso-8859-2"},       {5, "iso_8859-2"},
    {5, "iso-ir-101"},        {5, "latin2"},          {5, "l2"},               {5, "csisolatin2"},
    {6, "iso-8859-3"},        {6, "iso_8859-3"},      {6, "latin3"},           {7, "iso-8859-4"},
    {7, "iso_8859-4"},        {7, "latin4"},          {8, "iso-8859-5"},       {8, "iso_8859-5"},
    {8, "cyrillic"},          {9, "iso-8859-6"},      {9, "iso_8859-6"},       {9, "arabic"},
    {10, "iso-8859-7"},       {10, "iso_8859-7"},     {10, "greek"},           {11, "iso-8859-8"},
    {11, "iso_8859-8"},       {11, "hebrew"},         {12, "iso-8859-9"},      {12, "iso_8859-9"},
    {12, "latin5"},           {13, "iso-8859-10"},    {13, "latin6"},          {17, "shift_jis"},
    {17, "ms_kanji"},         {17, "csshiftjis"},     {18, "euc-jp"},          {37, "iso-2022-kr"},
    {38, "euc-kr"},           {39, "iso-2022-jp"},    {40, "iso-2022-jp-2"},   {106, "utf-8"},
    {106, "utf8"},            {109, "iso-8859-13"},   {110, "iso-8859-14"},    {111, "iso-8859-15"},
    {111, "latin-9"},         {112, "iso-8859-16"},   {113, "gbk"},            {113, "cp936"},
    {113, "ms936"},           {113, "windows-936"},   {114, "gb18030"},        {1000, "iso-10646-ucs-2"},
    {1000, "csunicode"},      {1000, "ucs-2"},        {1001, "iso-10646-ucs-4"}, {1001, "ucs-4"},
    {1012, "utf-7"},          {1013, "utf-16be"},     {1014, "utf-16le"},      {1015, "utf-16"},
    {1017, "utf-32"},         {1018, "utf-32be"},     {1019, "utf-32le"},      {2025, "gb2312"},
    {2025, "csgb2312"},       {2026, "big5"},         {2026, "csbig5"},        {2084, "koi8-r"},
    {2085, "hz-gb-2312"},     {2250, "windows-1250"}, {2251, "windows-1251"},  {2252, "windows-1252"},
    {2253, "windows-1253"},   {2254, "windows-1254"}, {2255, "windows-1255"},  {2256, "windows-1256"},
    {2257, "windows-1257"},   {2258, "windows-1258"}, {2259, "tis-620"},
};

// Names compare with '_' and '-' alike and ASCII case ignored.
bool SameCharsetName(std::string_view a, std::string_view b)
{
    // Also keeps b[i] within range in the loop. Hyphens are matched, not ignored: "latin-1"
    // differs in length from "latin1" and does not match it.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Both sides are mapped, since some table names contain underscores themselves.
        // "ISO_8859_1" thus equals "iso-8859-1".
        char x = a[i] == '_' ? '-' : a[i];
        char y = b[i] == '_' ? '-' : b[i];
        // One-character views let SameAscii do the case folding; they point at the locals and are
        // used only within this call.
        if (!SameAscii(std::string_view(&x, 1), std::string_view(&y, 1)))
            return false;
    }
    return true;
}

}  // namespace

std::optional<std::string_view> MediaName(uint32_t code)
{
    // The last valid code is 0x54. Entries must keep their places, as inserting one in the middle
    // would shift the code of every entry after it. A new one goes at the end, together with a
    // larger array size; a size raised without a name would leave an empty string that this test
    // lets through.
    if (code >= kMediaTypes.size())
        return std::nullopt;
    // The view refers to a string literal, so it stays valid for the whole run of the program.
    return kMediaTypes[code];
}

std::optional<uint32_t> MediaCode(std::string_view name)
{
    for (size_t code = 0; code < kMediaTypes.size(); ++code)
        if (SameAscii(kMediaTypes[code], name))
            return uint32_t(code);
    return std::nullopt;
}

std::optional<std::string_view> CharsetName(uint32_t mibenum)
{
    // Number 106 gives "utf-8", as that row stands before "utf8". kAnyCharset has no row, so it
    // gives none here although CharsetFromName can return it; a caller that wants "*" back has to
    // handle that number itself.
    for (const auto &row : kCharsets)
        if (row.mibenum == mibenum)
            return row.name;
    return std::nullopt;
}

std::optional<uint32_t> CharsetFromName(std::string_view name)
{
    // Handled before the scan because "*" is not in the table. The result holds the number 0, so
    // callers must test whether the optional has a value, not whether the number is nonzero.
    if (name == "*")
        return kAnyCharset;
    // All aliases lead to the same number: "latin1", "l1" and "CP819" each give 4. Converting a
    // name to its number and back can therefore change the spelling, here to "iso-8859-1".
    for (const auto &row : kCharsets)
        if (SameCharsetName(row.name, name))
            return row.mibenum;
    return std::nullopt;
}

}  // namespace wsp
