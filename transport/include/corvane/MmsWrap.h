// Corvane's package exports for client programs: VelmMMS_WrapMime turns
// slides and attachment files into an MMS MIME package, VelmMMS_UnwrapMime
// turns a package back into files and a description of its slides. A client
// loads "Corvane.dll" and looks both up by name.
//
// Every record starts with its own size, which the exports check against
// the sizes below; a wrong size gives MMS_WRAP_BAD_ARGUMENTS.
#pragma once

#include "platform/types.h"

// Each text buffer the unwrap fills holds this many UTF-16 units with the
// terminator. Content types, ids and locations are cut to fit; a path that
// does not fit is not written and the unwrap gives MMS_WRAP_COPY_FAILED.
#define MMS_WRAP_TEXT_CHARS 260

// Results of both exports.
enum {
    MMS_WRAP_OK = 0,
    MMS_WRAP_BAD_ARGUMENTS = 1,
    MMS_WRAP_NO_RESOURCES = 2,   // memory, store logon, workspace or slide model
    MMS_WRAP_NOT_FOUND = 3,      // a file, the package or the output folder
    MMS_WRAP_NOT_ALLOWED = 4,    // unsupported, protected without rights, unknown kind
    MMS_WRAP_BAD_SLIDES = 5,     // invalid slide structure
    MMS_WRAP_TOO_LARGE = 6,      // over the send size limit
    MMS_WRAP_COPY_FAILED = 7,    // a slide missing, a copy failed, a path too long
};

// What one medium of a slide is in the package. Wrap reads contentId (null
// or empty for none); unwrap fills each buffer that is not null.
struct MMS_WRAP_MEDIA {
    DWORD size;
    WCHAR *contentType;
    WCHAR *contentId;
    WCHAR *contentLocation;
};

// One slide: wrap reads the paths (null or empty for none), unwrap writes
// them into the buffers given.
struct MMS_WRAP_SLIDE {
    DWORD size;
    int index;       // 0-based
    int duration;    // ms; on wrap, one outside the slide-duration bounds is measured
    WCHAR *video;
    WCHAR *picture;
    WCHAR *sound;
    WCHAR *text;
    MMS_WRAP_MEDIA *videoMedia;
    MMS_WRAP_MEDIA *pictureMedia;
    MMS_WRAP_MEDIA *soundMedia;
    MMS_WRAP_MEDIA *textMedia;
};

// One attachment file.
struct MMS_WRAP_FILE {
    DWORD size;
    WCHAR *path;
};

// The counts are inputs on wrap; on unwrap they are the number of records
// provided, and come back as the number filled.
struct MMS_WRAP_INFO {
    DWORD size;
    int slideCount;
    MMS_WRAP_SLIDE *slides;
    int attachmentCount;
    MMS_WRAP_FILE *attachments;
};

// The exports, as GetProcAddress gives them.
typedef int (*PFN_VELMMMS_WRAPMIME)(const MMS_WRAP_INFO *info, LPCWSTR packagePath, LPCWSTR appId,
                                    LPCWSTR replyAppId);
typedef int (*PFN_VELMMMS_UNWRAPMIME)(LPCWSTR packagePath, LPCWSTR outFolder, MMS_WRAP_INFO *info);

#define MMS_WRAP_EXPORT_NAME u"VelmMMS_WrapMime"
#define MMS_UNWRAP_EXPORT_NAME u"VelmMMS_UnwrapMime"
