// The editable view of a message's slide show: adds media files to slides
// (each copied into the part folder under a name of its own), removes them,
// inserts slides, adds attachments, and keeps the byte total of all media so
// callers can hold the message to its size limit. The content belongs to the
// message the model was made from.
#pragma once

#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "store/MsgContent.h"

class CMMSMessage;

// Which file a medium came from, so that a second use of the same file of
// the same type shares one part. Text parts have none.
struct MEDIA_SOURCE {
    CString sourcePath;
    MEDIA_TYPE type;
    MMS_PART *part;
};

class CSlideModel {
public:
    CSlideModel(CMMSMessage *message, BOOL markPushMail);
    ~CSlideModel();
    CSlideModel(const CSlideModel &) = delete;
    CSlideModel &operator=(const CSlideModel &) = delete;

    int GetPartCount() const;
    void GetPartFolder(CString &out) const;
    MMS_SLIDE *GetSlide(int index) const;
    MMS_SLIDE *GetCurrentSlide() const;
    int GetSlideCount() const;
    BOOL IsEmpty() const;
    CMsgContent *GetContent() const { return m_pContent; }
    int GetTotalBytes() const { return m_nTotalBytes; }
    // The MEDIA_SOURCE entries: which file each part was made from.
    const CPointerList &GetSources() const { return m_sources; }

    // index -1 appends; otherwise before (before 1) or after (0) the slide
    // at index. 0 when that slide does not exist.
    int InsertSlide(int index, int before, MMS_SLIDE **outSlide);
    // A new attachment part holding a copy of source; null on failure.
    LIST_NODE *AddFile(LPCWSTR source, MEDIA_TYPE type);
    int RemovePart(LIST_NODE *node);
    // type 0: by the source's extension. On failure the last error is the
    // failed copy's.
    int AddMediaToSlide(MMS_SLIDE *slide, LPCWSTR source, MEDIA_TYPE type, COLORREF fontColor,
                        COLORREF bgColor, int fontSize, LPCWSTR comparePath, int reserved, BOOL addSize);
    // kind 1 picture, 2 sound, 3 text, 4 video.
    int RemoveMediaFromSlide(MMS_SLIDE *slide, int kind, BOOL deletePart, BOOL adjustSize);
    void ForgetSource(const MMS_PART *part);

    // What the compose side asks of the model (SlideModelEdit.cpp). Slide
    // indexes count from 0; a missing content or slide gives the default.

    // Part bytes + the presentation's estimated bytes + 256 headroom; 0
    // without content. Every size check of the compose side uses it.
    int GetMessageSize() const;
    // Adds the vCard (subtype 1) or vCalendar file at path, which must lie in
    // the part folder already, as a part outside the slides.
    int AddPimPart(LPCWSTR path, int subtype, LIST_NODE **node = nullptr);
    void SetBackgroundColor(COLORREF color);
    COLORREF GetBackgroundColor() const;
    // Points the sources of a file that moved to its new path; only once
    // the file is there. Always 0.
    int RenameSource(MEDIA_TYPE type, LPCWSTR oldPath, LPCWSTR newPath);
    void GetPartNameOfSource(LPCWSTR sourcePath, CString &out) const;
    int SwapSlides(int first, int second);
    // A slide's text style lives in its text part when it has one, else in
    // the slide. Value setters write only there; flag setters write the text
    // part's flag and always the slide's.
    COLORREF GetSlideTextColor(int index) const;
    void SetSlideTextColor(int index, COLORREF color);
    void SetSlideTextColorFlag(int index, BOOL flag);
    // The home's background while its flag is set, else the message's.
    COLORREF GetSlideBackgroundColor(int index) const;
    void SetSlideBackgroundColor(int index, COLORREF color, BOOL onlyIfUnset);
    void SetSlideBackgroundFlag(int index, BOOL flag);
    int GetSlideFontSize(int index) const;
    void SetSlideFontSize(int index, int size);
    void SetSlideFontSizeFlag(int index, BOOL flag);
    // Gives every slide its effective background as its own colour.
    void FreezeSlideBackgrounds();
    // The text part's bytes changed by size; it records recorded from now on.
    void UpdateTextPartSize(int index, int size, int recorded);
    // A null slide means the current one.
    BOOL HasVideo(const MMS_SLIDE *slide) const;
    BOOL HasImage(const MMS_SLIDE *slide) const;
    BOOL HasAudio(const MMS_SLIDE *slide) const;
    BOOL IsCurrentSlideEmpty() const;
    BOOL IsLastSlide() const;
    // Below the slide limit, and not only adding to an empty last slide.
    BOOL CanAddSlide() const;
    BOOL HasMedia(BOOL ignoreText) const;
    // Unlinks the slide and hands it over; the caller frees it with its media.
    MMS_SLIDE *DetachSlide(int index);

    BOOL m_bModified = FALSE;
    int m_nCurrentSlide = 0;

private:
    // The part an earlier use of the same file of the same type made.
    MMS_PART *FindSource(LPCWSTR source, MEDIA_TYPE type) const;
    // Puts the medium's file into the part folder (or accepts a picture
    // already there); target receives its path.
    BOOL PlaceCopy(LPCWSTR source, MEDIA_TYPE type, CString &target) const;
    MMS_PART *NewMediaPart(MMS_SLIDE *slide, LPCWSTR source, MEDIA_TYPE type, COLORREF fontColor, COLORREF bgColor,
                           int fontSize, LPCWSTR comparePath, BOOL addSize);
    // A slide part no slot uses any more: out of the content, off the disk.
    void DeleteUnusedPart(MMS_PART *part, BOOL adjustSize);

    CPointerList m_sources;        // MEDIA_SOURCE*, owned
    CMsgContent *m_pContent = nullptr;
    CString m_strPartFolder;       // always ends in '\'
    int m_nTotalBytes = 0;
};

// The first name for source's file that is free in folder (which ends in
// '\'): name.ext, name_0.ext, ... for ASCII names, else 0.ext, 1.ext, ...
BOOL Part_MakeUniqueName(LPCWSTR source, const CString &folder, CString &out);
