// Writes the presentation "mms.smil" of a message: the small SMIL dialect MMS
// phones exchange, one layout of at most two regions ("Image" and "Text") and
// one par per slide.
#pragma once

#include "platform/crt.h"
#include "store/MsgContent.h"

// Media kinds of Smil_WriteMediaElement.
enum {
    SMIL_WRITE_IMAGE = 1,
    SMIL_WRITE_AUDIO = 2,
    SMIL_WRITE_TEXT = 3,
    SMIL_WRITE_VIDEO = 4,
};

// Media kinds of Smil_MediaLineLength.
enum {
    SMIL_LINE_IMAGE = 1,
    SMIL_LINE_TEXT = 2,
    SMIL_LINE_AUDIO = 3,
    SMIL_LINE_VIDEO = 5,
};

// Writes (replacing) the file at path from the content's layout and the
// slides (MMS_SLIDE*). 1 when written; 0, and no file or the old one left as
// it was, when the region count is not 1 or 2 or the file cannot be created;
// 0 also when a write failed (the file is then incomplete).
BOOL Smil_WriteFile(LPCWSTR path, const CMsgContent *content, const CPointerList *slides);
// Writes one media element line; 1 when written, 0 for a null file, media or
// part, an empty file name or an unknown kind.
BOOL Smil_WriteMediaElement(CRT_FILE *file, const MMS_SLIDE_MEDIA *media, int kind);
// "hidden", "fill", "slice", "scroll", and "meet" for meet and any other code.
const char *Smil_FitName(int fit);
// Formats ` name="<ms>ms"` into buffer (capacity bytes) and returns it; an
// empty text when the buffer or the name is null or the text does not fit.
const char *Smil_AppendTimeAttr(char *buffer, size_t capacity, const char *name, int ms);

// The bytes Smil_WriteFile writes for the content and its own slides, the
// root-layout line always counted; 0 for a null content, a region count
// other than 1 or 2, or when memory runs out.
int Smil_EstimateSize(const CMsgContent *content);
// The bytes of the element line Smil_WriteMediaElement writes for the medium
// (kind SMIL_LINE_*); 0 for a missing medium or part, an empty file name or
// an unknown kind.
int Smil_MediaLineLength(const MMS_SLIDE_MEDIA *media, int kind);
