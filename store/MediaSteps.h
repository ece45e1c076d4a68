// Steps shared by the code that builds a message from files without a user
// interface (the message builder and the package wrapper): the room check,
// the picture copy with its shrinking, the text copy re-encoded to UTF-16,
// the play time of a slide's media, and the store and global object that a
// library call borrows from its process. Each caller words the outcomes of
// a step in its own result codes.
#pragma once

#include "core/files/FileSpace.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"

struct MMS_SLIDE;
struct STORE_SESSION;

// Outcomes of the shared steps.
enum MEDIA_STEP {
    MEDIA_STEP_OK = 0,
    MEDIA_STEP_NO_COPY = 1,        // the working copy could not be made
    MEDIA_STEP_TOO_LARGE = 2,      // the file does not fit the room left
    MEDIA_STEP_NOT_SHRUNK = 3,     // three halvings did not make the picture fit
    MEDIA_STEP_NO_PLAYER = 4,      // an SVG drawing, and the SVG player does not load
    MEDIA_STEP_NO_MARK = 5,        // a text without a byte-order mark
    MEDIA_STEP_NOT_ENCODED = 6,    // the text could not be re-encoded
};

// Every file keeps this much of the room free for its MIME headers.
constexpr DWORD MEDIA_PART_MARGIN = 1024;

// room >= size + MEDIA_PART_MARGIN, without wrapping.
BOOL Media_FitsIn(DWORD room, DWORD size);

// Rewrites a text file as FF FE and UTF-16 little-endian with CR LF line
// ends. bom is the file's TEXT_BOM_* kind: a UTF-16 LE file stays as it is,
// UTF-16 BE and UTF-8 are decoded, any other kind fails. TRUE on success.
BOOL Text_RewriteUcs2(LPCWSTR path, int bom);

// Keeps the SVG player ("Vextor.dll" from folder setting SVGDecPath, through
// the shared SVG view) loaded while a drawing is measured or packed into a
// part folder; the shared view is released with the hold.
class CSvgPlayerHold {
public:
    CSvgPlayerHold() = default;
    ~CSvgPlayerHold();
    CSvgPlayerHold(const CSvgPlayerHold &) = delete;
    CSvgPlayerHold &operator=(const CSvgPlayerHold &) = delete;

    // TRUE when the library is (now) loaded.
    BOOL Load();

private:
    BOOL m_bLoaded = FALSE;
};

// The picture step. Copies source into partFolder (ending in '\') under a
// name of its own (*copy receives the copy's path). A copy that is not
// protected and is JPEG, GIF, PNG, BMP or WBMP is shrunk in place to the
// capture size at quality 90. When the copy then does not fit room: a
// protected copy, a copy of another format and any copy without mayHalve
// give MEDIA_STEP_TOO_LARGE; with mayHalve the picture is halved up to three
// times (qualities 90, 70, 50) until it fits, else MEDIA_STEP_NOT_SHRUNK.
// An SVG drawing is not copied (*copy receives source: the slide model packs
// it into the part folder) and needs the player in svgPlayer to load
// (MEDIA_STEP_NO_PLAYER); the caller keeps the player until the drawing is
// in its slide. A copy stays in the part folder whatever the outcome.
int Media_PreparePicture(LPCWSTR source, LPCWSTR partFolder, DWORD room, BOOL mayHalve,
                         CSvgPlayerHold *svgPlayer, CString *copy);

// A text file's working copy: "<name>_temp<ext>" in a fresh folder of its
// own below the contents folder's "temp\", so nothing beside the caller's
// file is touched. The folder goes with the object.
class CTextWorkCopy {
public:
    CTextWorkCopy() = default;
    ~CTextWorkCopy();
    CTextWorkCopy(const CTextWorkCopy &) = delete;
    CTextWorkCopy &operator=(const CTextWorkCopy &) = delete;

    // Makes the copy of source: MEDIA_STEP_OK or MEDIA_STEP_NO_COPY.
    int Make(LPCWSTR source);
    // The copy's byte-order mark: MEDIA_STEP_NO_MARK without one; otherwise
    // the copy is re-encoded (MEDIA_STEP_NOT_ENCODED when that fails).
    int Reencode();
    const CString &Path() const { return m_strPath; }

private:
    CString m_strFolder;
    CString m_strPath;
};

// How long a file plays as a slide medium, by its kind: a sound's load time
// through the audio engine (the instance released afterwards), a video's
// duration through the video engine, a GIF's play time, an SVG drawing's
// play time. Pictures of other formats, texts and failures give a value
// of 0 or below. A protected file is measured without using a count.
int Media_MeasureMs(LPCWSTR path);

// The larger of the default slide duration and the file's measurement.
int Media_SlideDurationMs(LPCWSTR path);

// The bounds of a slide duration: lo and hi are the smaller and the larger
// of setting SlideDuration (at least 2000) and setting MaxDuration (at most
// 600000).
void Slide_GetDurationBounds(int *lo, int *hi);

// After a medium was added to slide: a requested duration within the bounds
// becomes the slide's; otherwise the slide keeps the largest of its own
// duration and the measurements of its picture (a still picture counts as
// lo), sound and video parts, read in partFolder (ending in '\').
void Slide_ApplyDuration(MMS_SLIDE *slide, LPCWSTR partFolder, int requested);

// The store and global object a library call borrows from its process.
// Begin logs on a session of its own and, when the process has no store,
// lends it the session's; the process's global object is made if missing.
// End (also run by the destructor) takes the store back before logging off,
// so the process never keeps a released store. A global object that was
// there before is left alone, since the process may hold forms, engines and
// lists in it; one that Begin made goes with End when asked for.
class CProcessLease {
public:
    CProcessLease() = default;
    ~CProcessLease();
    CProcessLease(const CProcessLease &) = delete;
    CProcessLease &operator=(const CProcessLease &) = delete;

    // FALSE when the session cannot be logged on or the global object made;
    // a global object made for a lease that failed goes again at once.
    BOOL Begin(BOOL destroyMadeGlobal = FALSE);
    void End();
    STORE_SESSION *Session() const { return m_pSession; }

private:
    STORE_SESSION *m_pSession = nullptr;
    BOOL m_bDestroyGlobal = FALSE;
    // A library call builds its files in the contents folder.
    CContentsHold m_contents;
};
