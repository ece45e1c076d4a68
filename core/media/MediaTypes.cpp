/*
 * Classifies files and message parts into media type words and translates those words back into
 * extensions and content types. Lookups scan three tables from the top, so the first fitting row
 * answers. The MIME and major tables are constant; the extension table's supported flags are
 * shared state, rewritten by Media_InitSupportedTypes through Media_SetGroupSupport from the
 * configured media filters. The flags start at 1, so until that call has run every row counts as
 * supported. An extension that the table does not settle goes to the object picker's filter, which
 * may still admit it as a generic attachment.
 */
#include "core/media/MediaTypes.h"

#include <cstring>
#include <vector>

#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/media/MediaFilters.h"
#include "core/net/Mm1Library.h"
#include "core/settings/Settings.h"
#include "core/text/StringFunctions.h"

// The first matching row wins, so the order of the rows is part of the data.
MEDIA_EXT_ROW MEDIA_EXT_TABLE[MEDIA_EXT_ROWS] = {
    {u".jpg", MEDIA_TYPE_JPEG, 1, 1},
    {u".jpeg", MEDIA_TYPE_JPEG, 1, 1},
    {u".gif", MEDIA_TYPE_GIF, 1, 2},
    {u".png", MEDIA_TYPE_PNG, 1, 5},
    {u".bmp", MEDIA_TYPE_BMP, 1, 3},
    {u".wbmp", MEDIA_TYPE_WBMP, 1, 4},
    {u".mid", MEDIA_TYPE_MIDI, 1, 7},
    {u".midi", MEDIA_TYPE_MIDI, 1, 7},
    {u".wav", MEDIA_TYPE_WAV, 1, 9},
    {u".amr", MEDIA_TYPE_AMR, 1, 8},
    {u".mp3", MEDIA_TYPE_MP3, 1, 10},
    {u".mp3d", MEDIA_TYPE_MP3, 1, 10},
    {u".wma", MEDIA_TYPE_WMA, 1, 10},
    {u".vcf", MEDIA_TYPE_VCARD, 1, 0},
    {u".vcs", MEDIA_TYPE_VCALENDAR, 1, 0},
    {u".qcp", MEDIA_TYPE_QCELP, 1, 11},
    {u".rmi", MEDIA_TYPE_MIDI, 1, 7},
    {u".awb", MEDIA_TYPE_AMR_WB, 1, 13},
    {u".aac", MEDIA_TYPE_AAC, 1, 14},
    {u".m4a", MEDIA_TYPE_M4A, 1, 15},
    {u".txt", MEDIA_TYPE_TEXT, 1, 0},
    {u".html", MEDIA_TYPE_HTML, 1, 0},
    {u".xml", MEDIA_TYPE_HTML, 1, 0},
    {u".xhtml", MEDIA_TYPE_HTML, 1, 0},
    {u".htm", MEDIA_TYPE_HTML, 1, 0},
    {u".svg", MEDIA_TYPE_SVG, 1, 12},
    {u".svgz", MEDIA_TYPE_SVG, 1, 12},
    {u".mp4", MEDIA_TYPE_MP4, 1, 6},
    {u".3gp", MEDIA_TYPE_3GPP, 1, 6},
    {u".3g2", MEDIA_TYPE_3G2, 1, 6},
    {u".wmv", MEDIA_TYPE_WMV, 1, 10},
    {u".mpg", MEDIA_TYPE_MPEG, 1, 10},
    {u".mpeg", MEDIA_TYPE_MPEG, 1, 10},
    {u".asf", MEDIA_TYPE_ASF, 1, 10},
    {u".3gp", MEDIA_TYPE_3GPP_SOUND, 1, 6},
    {u".mp4", MEDIA_TYPE_MP4_SOUND, 1, 6},
};

// Row order matters for the way back: Mime_ContentTypeFromMediaType answers with the first row of
// a type, so MEDIA_TYPE_JPEG gives "image/jpeg" and never "image/jpg". The rows with a charset
// also supply the names that Mime_IsSupportedCharset looks through.
const MEDIA_MIME_ROW MEDIA_MIME_TABLE[MEDIA_MIME_ROWS] = {
    {"image/jpeg", MEDIA_TYPE_JPEG, 1, 1},
    {"image/jpg", MEDIA_TYPE_JPEG, 1, 1},
    {"image/gif", MEDIA_TYPE_GIF, 1, 2},
    {"image/png", MEDIA_TYPE_PNG, 1, 5},
    {"image/bmp", MEDIA_TYPE_BMP, 1, 3},
    {"image/x-bmp", MEDIA_TYPE_BMP, 1, 3},
    {"image/vnd.wap.wbmp", MEDIA_TYPE_WBMP, 1, 4},
    {"audio/mid", MEDIA_TYPE_MIDI, 1, 7},
    {"audio/midi", MEDIA_TYPE_MIDI, 1, 7},
    {"audio/x-mid", MEDIA_TYPE_MIDI, 1, 7},
    {"audio/x-midi", MEDIA_TYPE_MIDI, 1, 7},
    {"audio/sp-midi", MEDIA_TYPE_MIDI, 1, 7},
    {"audio/x-wav", MEDIA_TYPE_WAV, 1, 9},
    {"audio/wav", MEDIA_TYPE_WAV, 1, 9},
    {"audio/amr", MEDIA_TYPE_AMR, 1, 8},
    {"audio/x-amr", MEDIA_TYPE_AMR, 1, 8},
    {"audio/mpeg", MEDIA_TYPE_MP3, 1, 0},
    {"audio/x-mp3", MEDIA_TYPE_MP3, 1, 0},
    {"audio/mp3", MEDIA_TYPE_MP3, 1, 0},
    {"audio/mpeg3", MEDIA_TYPE_MP3, 1, 0},
    {"audio/x-ms-wma", MEDIA_TYPE_WMA, 1, 0},
    {"audio/amr-wb", MEDIA_TYPE_AMR_WB, 1, 13},
    {"audio/3gpp", MEDIA_TYPE_3GPP_SOUND, 1, 6},
    {"audio/mp4", MEDIA_TYPE_MP4_SOUND, 1, 6},
    {"audio/mpeg4", MEDIA_TYPE_MPEG4_SOUND, 1, 6},
    {"audio/3g2", MEDIA_TYPE_3G2_SOUND, 1, 6},
    {"text/plain;charset=iso-10646-ucs-2", MEDIA_TYPE_TEXT, 1, 0},
    {"text/plain;charset=us-ascii", MEDIA_TYPE_TEXT, 1, 0},
    {"text/plain;charset=utf_8", MEDIA_TYPE_TEXT, 1, 0},
    {"text/plain;charset=iso-8859-1", MEDIA_TYPE_TEXT, 1, 0},
    {"text/plain;charset=iso-8859-2", MEDIA_TYPE_TEXT, 1, 0},
    {"text/plain", MEDIA_TYPE_TEXT, 1, 0},
    {"text/html;charset=utf_8", MEDIA_TYPE_HTML, 1, 0},
    {"application/xhtml+xml", MEDIA_TYPE_HTML, 1, 0},
    {"application/vnd.wap.xhtml+xml", MEDIA_TYPE_HTML, 1, 0},
    {"application/xhtml+xml;charset=utf_8", MEDIA_TYPE_HTML, 1, 0},
    {"application/vnd.wap.xhtml+xml;charset=utf_8", MEDIA_TYPE_HTML, 1, 0},
    {"text/x-vCard", MEDIA_TYPE_VCARD, 1, 0},
    {"text/x-vCalendar", MEDIA_TYPE_VCALENDAR, 1, 0},
    {"audio/vnd.qcelp", MEDIA_TYPE_QCELP, 1, 11},
    {"audio/qcelp", MEDIA_TYPE_QCELP, 1, 11},
    {"audio/evrc", MEDIA_TYPE_EVRC, 1, 11},
    {"application/qcp", MEDIA_TYPE_QCELP, 1, 11},
    {"audio/aac", MEDIA_TYPE_AAC, 1, 14},
    {"audio/m4a", MEDIA_TYPE_M4A, 1, 15},
    {"image/svg+xml", MEDIA_TYPE_SVG, 1, 12},
    {"video/mp4", MEDIA_TYPE_MP4, 1, 6},
    {"video/3gpp", MEDIA_TYPE_3GPP, 1, 6},
    {"video/3gp", MEDIA_TYPE_3GPP, 1, 6},
    {"video/3g2", MEDIA_TYPE_3G2, 1, 6},
    {"video/3gpp2", MEDIA_TYPE_3G2, 1, 6},
    {"video/x-mpeg4", MEDIA_TYPE_MP4, 1, 6},
    {"video/x-ms-asf", MEDIA_TYPE_ASF, 1, 6},
    {"video/x-ms-wmv", MEDIA_TYPE_WMV, 1, 6},
    {"video/mpeg", MEDIA_TYPE_MPEG, 1, 6},
    {"text/x-imelody", MEDIA_TYPE_ANY_SOUND, 1, 0},
};

// The last resort of Media_TypeFromContentType. These types carry MEDIA_SUBTYPE_ANY: they name a
// kind without a format, and Mime_ExtensionFromMediaType gives no extension for them.
const MEDIA_MAJOR_ROW MEDIA_MAJOR_TABLE[MEDIA_MAJOR_ROWS] = {
    {"image", MEDIA_TYPE_ANY_PICTURE},
    {"audio", MEDIA_TYPE_ANY_SOUND},
    {"text", MEDIA_TYPE_ANY_TEXT},
    {"video", MEDIA_TYPE_ANY_VIDEO},
};

namespace {

constexpr WCHAR kTypeItemEnd = u';';
constexpr char kOctetStream[] = "application/octet-stream";
constexpr WCHAR kCharsetKey[] = u"charset=";

// The order in which the filter groups are refreshed.
constexpr uint32_t kFilterGroups[] = {1, 2, 3, 4, 5, 12, 6, 7, 13, 8, 9, 10, 11, 14, 15};

bool IsSupported(const MEDIA_EXT_ROW &row)
{
    // Relaxed order is enough because each flag stands alone and no other data is published with
    // it.
    return row.supported.load(std::memory_order_relaxed) != 0;
}

CString ExtensionOf(LPCWSTR path)
{
    CString extension;
    // A null or empty path gives an empty extension, which callers treat as no extension.
    if (path && *path)
        Path_Split(path, nullptr, nullptr, &extension);
    return extension;
}

// The key an extension is looked up by in the picker's lists: ".ext;".
CString FilterKey(const CString &extension)
{
    return Filter_Lowered(extension + kTypeItemEnd);
}

CString PickerFilter()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    return global ? global->m_strPickerFilter : CString();
}

// Whole items only: hiding ".tar.gz" hides no ".gz" file.
bool PickerHides(const CString &key)
{
    CString hidden;
    Config_GetString(SETTING_STRING_PICKER_HIDE_FILTER, &hidden, CONFIG_STRING_CHARS);
    return Filter_HasItem(Filter_AsItemList(hidden), key);
}

bool IsShowAll(const CString &filter)
{
    return lstrcmpW(filter, u"*") == 0;
}

// The generic attachment filter's answer for an extension no row knows.
MEDIA_TYPE OtherAttachmentType(const CString &extension)
{
    const CString key = FilterKey(extension);
    const CString filter = PickerFilter();
    // A filter of "*" holds no ';' and so no item, which is why show-all needs its own test below,
    // where the hide list also counts.
    if (Filter_HasItem(filter, key))
        return MEDIA_TYPE_ATTACHMENT;
    if (IsShowAll(filter) && !PickerHides(key))
        return MEDIA_TYPE_ATTACHMENT;
    return MEDIA_TYPE_UNKNOWN;
}

const MEDIA_MIME_ROW *FindMimeRow(const char *contentType)
{
    for (const MEDIA_MIME_ROW &row : MEDIA_MIME_TABLE) {
        if (Str_AsciiEqualNoCase(row.contentType, contentType))
            return &row;
    }
    return nullptr;
}

MEDIA_TYPE MimeRowType(const MEDIA_MIME_ROW &row)
{
    return row.supported ? row.type : MEDIA_TYPE_UNKNOWN;
}

// The content type without its parameters, as the protocol library reads it.
std::vector<char> BareContentType(const char *contentType)
{
    const size_t length = std::strlen(contentType);
    // One char more than the input leaves room for the terminator even when nothing is cut off.
    std::vector<char> bare(length + 1, 0);
    Mm1_ContentTypePart(contentType, bare.data(), static_cast<int>(length + 1), nullptr);
    bare.back() = 0;
    return bare;
}

MEDIA_TYPE MajorType(const char *contentType)
{
    CString major(contentType);
    // Text without a slash, or with nothing before it, has no major type.
    if (!Str_CutAtSlash(&major))
        return MEDIA_TYPE_UNKNOWN;
    for (const MEDIA_MAJOR_ROW &row : MEDIA_MAJOR_TABLE) {
        if (lstrcmpiW(major, CString(row.majorType)) == 0)
            return row.type;
    }
    return MEDIA_TYPE_UNKNOWN;
}

// The type a file name gives a content type no row knows; unknown when the
// name tells no particular format.
MEDIA_TYPE TypeByFileName(const char *contentType, LPCWSTR fileName)
{
    MEDIA_TYPE type = Media_TypeFromExtension(fileName, TRUE);
    if (Media_Kind(type) == MEDIA_KIND_TEXT && std::strcmp(contentType, kOctetStream) == 0)
        type = MEDIA_TYPE_OCTET_TEXT;
    // MEDIA_TYPE_OCTET_TEXT has subtype 0xFFFF, not 0xFFFE, so it passes this test, as does
    // MEDIA_TYPE_ATTACHMENT with subtype 0. With .txt supported, "notes.txt" sent as
    // application/octet-stream thus ends as 0x7FFFF.
    if (Media_IsUnknown(type) || Media_Subtype(type) == MEDIA_SUBTYPE_ANY)
        return MEDIA_TYPE_UNKNOWN;
    return type;
}

// Without ';', trimmed and lower-cased, as the client API's texts are compared.
CString CleanedQuery(LPCWSTR text)
{
    CString cleaned(text);
    cleaned.Remove(kTypeItemEnd);
    cleaned.TrimLeft();
    cleaned.TrimRight();
    return Filter_Lowered(cleaned);
}

CString LoweredRowText(const MEDIA_MIME_ROW &row)
{
    return Filter_Lowered(CString(row.contentType));
}

bool AnyRowSupported(MEDIA_TYPE type)
{
    for (const MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE) {
        // A type can have several rows, such as .jpg and .jpeg for MEDIA_TYPE_JPEG; one supported
        // row is enough.
        if (row.type == type && IsSupported(row))
            return true;
    }
    return false;
}

}  // namespace

MEDIA_TYPE Media_TypeFromExtension(LPCWSTR path, BOOL onlySupported)
{
    const CString extension = ExtensionOf(path);
    if (extension.IsEmpty())
        return MEDIA_TYPE_UNKNOWN;
    // ".mp4" and ".3gp" have a video row and, further down, a sound row. Both rows share a group
    // and get the same flag, so the video row is the one that answers here; the sound rows serve
    // the lookups by type.
    for (const MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE) {
        if (lstrcmpiW(row.extension, extension) != 0)
            continue;
        if (!onlySupported || IsSupported(row))
            return row.type;
    }
    // Reached by unknown extensions and, with onlySupported, by known ones whose rows are all off,
    // so a disabled ".jpg" can still come back as MEDIA_TYPE_ATTACHMENT.
    return OtherAttachmentType(extension);
}

BOOL Media_IsAllowedAttachment(LPCWSTR path)
{
    const CString extension = ExtensionOf(path);
    const CString key = FilterKey(extension);
    const CString filter = PickerFilter();
    // The extension table plays no part here. A file without an extension, or a null path, is
    // allowed only when the filter is "*".
    if (!IsShowAll(filter))
        return !extension.IsEmpty() && Filter_HasItem(filter, key);
    return extension.IsEmpty() || !PickerHides(key);
}

// Goes from the most exact source to the vaguest: the whole text, the text without parameters, the
// file name, then the part before the slash. With .png supported, "image/x-foo" named "a.png"
// gives MEDIA_TYPE_PNG; without a name it gives MEDIA_TYPE_ANY_PICTURE.
MEDIA_TYPE Media_TypeFromContentType(const char *contentType, LPCWSTR fileName)
{
    if (!contentType)
        return MEDIA_TYPE_UNKNOWN;
    // A matching row ends the search, so a known content type wins over whatever the file name
    // says.
    if (const MEDIA_MIME_ROW *row = FindMimeRow(contentType))
        return MimeRowType(*row);
    const std::vector<char> bare = BareContentType(contentType);
    const MEDIA_MIME_ROW *bareRow = bare[0] ? FindMimeRow(bare.data()) : nullptr;
    if (bareRow)
        return MimeRowType(*bareRow);
    if (fileName) {
        const MEDIA_TYPE type = TypeByFileName(contentType, fileName);
        if (!Media_IsUnknown(type))
            return type;
    }
    return MajorType(contentType);
}

const char *Mime_ContentTypeFromMediaType(MEDIA_TYPE type)
{
    for (const MEDIA_MIME_ROW &row : MEDIA_MIME_TABLE) {
        if (row.type == type)
            return row.supported ? row.contentType : "";
    }
    return "";
}

// With ".jpg" off and ".jpeg" on, MEDIA_TYPE_JPEG gives the empty string here when onlySupported
// is set, while Media_FixExtension would pick ".jpeg".
LPCWSTR Mime_ExtensionFromMediaType(MEDIA_TYPE type, BOOL onlySupported)
{
    if (Media_IsUnknown(type) || Media_Subtype(type) == MEDIA_SUBTYPE_ANY)
        return u"";
    for (const MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE) {
        if (row.type != type)
            continue;
        // Only the first row of a type answers, supported or not.
        return (onlySupported && !IsSupported(row)) ? u"" : row.extension;
    }
    return u"";
}

// TRUE only when path was rewritten, as "photo.bin" to "photo.jpg" for MEDIA_TYPE_JPEG; on FALSE
// it is left as it was.
BOOL Media_FixExtension(CString *path, MEDIA_TYPE type)
{
    if (!path || path->IsEmpty() || Media_IsUnknown(type) || Media_Kind(type) == MEDIA_KIND_OTHER)
        return FALSE;
    const uint32_t subtype = Media_Subtype(type);
    if (subtype == MEDIA_SUBTYPE_ANY || subtype == MEDIA_SUBTYPE_ANY_FIX)
        return FALSE;
    CString folder;
    CString name;
    CString extension;
    Path_Split(*path, &folder, &name, &extension);
    LPCWSTR replacement = nullptr;
    for (const MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE) {
        if (row.type != type)
            continue;
        // An extension that already belongs to the type stays, supported or not. The loop
        // therefore cannot stop at the first replacement: for "a.jpeg" the .jpg row comes first,
        // and only the next row shows that nothing needs fixing.
        if (lstrcmpiW(row.extension, extension) == 0)
            return FALSE;
        if (!replacement && IsSupported(row))
            replacement = row.extension;
    }
    if (!replacement)
        return FALSE;
    *path = folder + name + replacement;
    return TRUE;
}

BOOL Media_IsTypeSupported(MEDIA_TYPE type)
{
    // Needs a row in both tables: MEDIA_TYPE_EVRC has a content type but no extension row, so it
    // is not supported.
    return *Mime_ContentTypeFromMediaType(type) != 0 && AnyRowSupported(type);
}

BOOL Mime_IsSupportedType(LPCWSTR contentType)
{
    // The query has to be a bare type. CleanedQuery removes the ';' but not what follows, so
    // "text/plain;charset=utf_8" becomes "text/plaincharset=utf_8" and matches no row.
    const CString query = CleanedQuery(contentType);
    if (query.IsEmpty())
        return FALSE;
    for (const MEDIA_MIME_ROW &row : MEDIA_MIME_TABLE) {
        CString text = LoweredRowText(row);
        const int semicolon = text.Find(kTypeItemEnd);
        // Cutting the row's parameters lets "text/html" meet the row "text/html;charset=utf_8".
        if (semicolon >= 0)
            text = text.Left(semicolon);
        if (lstrcmpW(text, query) == 0)
            return Media_IsTypeSupported(row.type);
    }
    return FALSE;
}

BOOL Mime_IsSupportedCharset(LPCWSTR charset)
{
    const CString query = CleanedQuery(charset);
    if (query.IsEmpty())
        return FALSE;
    if (lstrcmpW(query, u"unicode") == 0)
        return TRUE;
    const int keyLength = lstrlenW(kCharsetKey);
    for (const MEDIA_MIME_ROW &row : MEDIA_MIME_TABLE) {
        if (Media_Kind(row.type) != MEDIA_KIND_TEXT)
            continue;
        const CString text = LoweredRowText(row);
        LPCWSTR key = Str_Find(text, kCharsetKey);
        if (!key)
            continue;
        // key points at "charset=" inside text, so skipping its 8 characters leaves the value:
        // "US-ASCII", lowered, equals the end of "text/plain;charset=us-ascii".
        if (lstrcmpW(key + keyLength, query) == 0)
            return Media_IsTypeSupported(row.type);
    }
    return FALSE;
}

void Media_InitSupportedTypes()
{
    CString filters;
    Config_GetAllMediaFilters(&filters);
    for (uint32_t group : kFilterGroups)
        Media_SetGroupSupport(group, filters);
    QVR_Global *global = QVR_Global::GetGlobal();
    // Has to follow the loop, because Media_FiltersHaveVideo reads the flags just stored. The
    // field can be cleared here but is never turned on.
    if (global && global->m_bMediaFlag1)
        global->m_bMediaFlag1 = Media_FiltersHaveVideo();
}

void Media_SetGroupSupport(uint32_t group, CString filters)
{
    // Rows of group 0 are never filtered.
    if (group == 0)
        return;
    const CString list = Filter_AsItemList(filters);
    for (MEDIA_EXT_ROW &row : MEDIA_EXT_TABLE) {
        if (row.group != group)
            continue;
        // For group 1 and filters ".jpg", the .jpg row goes on and the .jpeg row off. Rows are
        // stored one by one, so a reader on another thread can see a group half updated.
        const bool listed = Str_Find(list, CString(row.extension) + kTypeItemEnd) != nullptr;
        row.supported.store(listed ? 1 : 0, std::memory_order_relaxed);
    }
}

BOOL Media_FiltersHaveVideo()
{
    CString filters;
    Config_GetAllMediaFilters(&filters);
    const CString list = Filter_AsItemList(filters);
    for (int start = 0; start < list.GetLength();) {
        const int end = list.Find(kTypeItemEnd, start);
        // The item goes on without its ';' and serves as a file name, so ".mp4" is looked up like
        // a path. An empty item has no extension and counts as unknown.
        const CString item = list.Mid(start, end - start);
        if (Media_Kind(Media_TypeFromExtension(item, TRUE)) == MEDIA_KIND_VIDEO)
            return TRUE;
        start = end + 1;
    }
    return FALSE;
}

BOOL Str_CutAtSlash(CString *text)
{
    if (!text)
        return FALSE;
    const int slash = text->Find(u'/');
    // "audio/amr" becomes "audio"; with no slash (-1) or a leading one (0) the text stays as it
    // was.
    if (slash <= 0)
        return FALSE;
    *text = text->Left(slash);
    return TRUE;
}
