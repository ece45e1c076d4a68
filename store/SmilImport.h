// Builds the slides of a message's content: from its presentation "mms.smil"
// when the package had one, otherwise one slide per part. Region edges end up
// in percent of the root layout whatever unit the presentation used.
#pragma once

#include "store/MsgContent.h"
#include "store/SmilDoc.h"

// Reads the presentation at path and fills the content's layout (root size,
// background, regions) and appends one slide per par to slides, matching
// media to the parts of the list. 1 when the layout and every slide were
// imported. On failure the slide being built is freed; slides appended before
// it stay (the caller clears them). partFolder is needed only for a par
// without "dur", whose length is then measured from its media.
BOOL Smil_ImportToSlides(LPCWSTR path, CMsgContent *content, CPointerList *slides, CPointerList *parts,
                         BOOL *pushMail, LPCWSTR partFolder);
// Without a presentation: the default layout on a 100 x 100 root and one
// slide per part that is not a vCard or vCalendar. 0 without parts, or when a
// slide could not be allocated (then nothing of the layout or the slides is
// left).
BOOL Smil_ImportSlides(LPCWSTR partFolder, CMsgContent *content, CPointerList *slides, CPointerList *parts);
// Whether a meta names the carrier's push-mail service.
BOOL Smil_IsPushMailMarker(const CSmilDoc *doc);
// The part a src or alt names: by Content-ID for "cid:", else by
// Content-Location ("x.dm" also names the installed "x.<any>"). Null when none.
MMS_PART *Smil_FindPart(const CString &src, const CPointerList *parts);
// How long a slide lasts when the presentation does not say: its media's
// length, at least the default slide duration.
DWORD Smil_EstimateSlideDuration(LPCWSTR partFolder, const MMS_SLIDE *slide);

// "#rrggbb" (any number of leading '#'); a missing or non-hex digit is 0.
COLORREF Color_ParseHex(const char *text);
// A "#rrggbb" text or one of the sixteen HTML colour names; white otherwise.
COLORREF Color_FromName(const char *text);
