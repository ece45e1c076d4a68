// Media type words: every file that can be part of a message is classified by
// one 32-bit word, (kind << 16) | subtype, found from its extension or its
// MIME content type. These functions are the only place where extensions,
// content types and type words are matched.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/text/CString.h"

typedef uint32_t MEDIA_TYPE;

// Kinds (the high half of a type word).
enum : uint32_t {
    MEDIA_KIND_PICTURE = 1,
    MEDIA_KIND_SOUND = 2,
    MEDIA_KIND_TEXT = 3,
    MEDIA_KIND_VIDEO = 4,
    MEDIA_KIND_PIM = 5,     // vCard, vCalendar
    MEDIA_KIND_OTHER = 7,   // other attachments
};

enum : MEDIA_TYPE {
    MEDIA_TYPE_JPEG = 0x10001,
    MEDIA_TYPE_GIF = 0x10002,
    MEDIA_TYPE_PNG = 0x10003,
    MEDIA_TYPE_BMP = 0x10004,
    MEDIA_TYPE_WBMP = 0x10005,
    MEDIA_TYPE_SVG = 0x10006,
    MEDIA_TYPE_MIDI = 0x20001,
    MEDIA_TYPE_WAV = 0x20002,
    MEDIA_TYPE_AMR = 0x20003,
    MEDIA_TYPE_MP3 = 0x20004,
    MEDIA_TYPE_WMA = 0x20005,
    MEDIA_TYPE_QCELP = 0x20006,
    MEDIA_TYPE_EVRC = 0x20007,
    MEDIA_TYPE_AMR_WB = 0x20008,
    MEDIA_TYPE_AAC = 0x20009,
    MEDIA_TYPE_M4A = 0x2000A,
    MEDIA_TYPE_3GPP_SOUND = 0x2000B,
    MEDIA_TYPE_MP4_SOUND = 0x2000C,
    MEDIA_TYPE_MPEG4_SOUND = 0x2000D,
    MEDIA_TYPE_3G2_SOUND = 0x2000E,
    MEDIA_TYPE_TEXT = 0x30001,
    MEDIA_TYPE_HTML = 0x30009,
    MEDIA_TYPE_MP4 = 0x40001,
    MEDIA_TYPE_WMV = 0x40002,
    MEDIA_TYPE_ASF = 0x40003,
    MEDIA_TYPE_MPEG = 0x40004,
    MEDIA_TYPE_3GPP = 0x40005,
    MEDIA_TYPE_3G2 = 0x40006,
    MEDIA_TYPE_VCARD = 0x50001,
    MEDIA_TYPE_VCALENDAR = 0x50002,
    MEDIA_TYPE_ATTACHMENT = 0x70000,      // a file the generic attachment filter allows
    MEDIA_TYPE_OCTET_TEXT = 0x7FFFF,      // a text file sent as application/octet-stream
    MEDIA_TYPE_ANY_PICTURE = 0x1FFFE,
    MEDIA_TYPE_ANY_SOUND = 0x2FFFE,
    MEDIA_TYPE_ANY_TEXT = 0x3FFFE,
    MEDIA_TYPE_ANY_VIDEO = 0x4FFFE,
    MEDIA_TYPE_UNKNOWN = 0xFFFF0000,      // every word at or above it is unknown
};

// Subtypes with a meaning of their own.
enum : uint32_t {
    MEDIA_SUBTYPE_ANY = 0xFFFE,       // this kind, no particular format
    MEDIA_SUBTYPE_ANY_FIX = 0xFFFD,   // treated like MEDIA_SUBTYPE_ANY where extensions are fixed
};

inline uint32_t Media_Kind(MEDIA_TYPE type) { return type >> 16; }
inline uint32_t Media_Subtype(MEDIA_TYPE type) { return type & 0xFFFF; }
inline bool Media_IsUnknown(MEDIA_TYPE type) { return type >= MEDIA_TYPE_UNKNOWN; }

// One extension row. Only `supported` changes at run time, from any thread.
struct MEDIA_EXT_ROW {
    const WCHAR *extension;   // with its dot, lower case
    MEDIA_TYPE type;
    std::atomic<uint32_t> supported;
    uint32_t group;           // filter group; 0 is never filtered
};

struct MEDIA_MIME_ROW {
    const char *contentType;
    MEDIA_TYPE type;
    uint32_t supported;       // 1 in every row
    uint32_t group;
};

struct MEDIA_MAJOR_ROW {
    const char *majorType;
    MEDIA_TYPE type;
};

enum {
    MEDIA_EXT_ROWS = 36,
    MEDIA_MIME_ROWS = 56,
    MEDIA_MAJOR_ROWS = 4,
};

extern MEDIA_EXT_ROW MEDIA_EXT_TABLE[MEDIA_EXT_ROWS];
extern const MEDIA_MIME_ROW MEDIA_MIME_TABLE[MEDIA_MIME_ROWS];
extern const MEDIA_MAJOR_ROW MEDIA_MAJOR_TABLE[MEDIA_MAJOR_ROWS];

MEDIA_TYPE Media_TypeFromExtension(LPCWSTR path, BOOL onlySupported);
MEDIA_TYPE Media_TypeFromContentType(const char *contentType, LPCWSTR fileName);
// Never null: the empty string when the type has no row.
const char *Mime_ContentTypeFromMediaType(MEDIA_TYPE type);
LPCWSTR Mime_ExtensionFromMediaType(MEDIA_TYPE type, BOOL onlySupported);
BOOL Media_IsAllowedAttachment(LPCWSTR path);
BOOL Media_FixExtension(CString *path, MEDIA_TYPE type);
BOOL Media_IsTypeSupported(MEDIA_TYPE type);
BOOL Mime_IsSupportedType(LPCWSTR contentType);
BOOL Mime_IsSupportedCharset(LPCWSTR charset);
void Media_InitSupportedTypes();
void Media_SetGroupSupport(uint32_t group, CString filters);
BOOL Media_FiltersHaveVideo();
BOOL Str_CutAtSlash(CString *text);
