// The decoded body of one message: its presentation layout, its slides and
// its parts, each part being one file of the message's part folder.
#pragma once

#include "core/media/MediaTypes.h"
#include "core/media/SlideLayout.h"
#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "tarvik/Tarvik.h"

// One media file of a message. The text style fields matter only for text.
struct MMS_PART {
    MEDIA_TYPE type;
    int forwardLock;
    int refCount;             // slide slots that use the part
    CString contentType;
    CString contentId;
    CString contentLocation;
    COLORREF fontColor;
    BOOL hasFontColor;
    COLORREF bgColor;
    BOOL hasBgColor;
    int fontSize;
    BOOL hasFontSize;
    int originalSize;         // bytes as received, 0 when unknown
    int shown;                // set by the read form once the part was shown
    CString fileName;         // the name inside the part folder
};

// What one slide slot shows; the parts belong to the content.
struct MMS_SLIDE_MEDIA {
    int region;               // 1 for the text slot, 0 otherwise
    int begin;                // ms; 0 = not given
    int end;
    MMS_PART *part;
    MMS_PART *altPart;
};

enum {
    SLIDE_SLOT_IMAGE = 0,
    SLIDE_SLOT_TEXT = 1,
    SLIDE_SLOT_AUDIO = 2,
    SLIDE_SLOT_VIDEO = 3,
    SLIDE_SLOTS = 4,
};

// The slot a media kind takes on a slide; -1 for a kind without one.
inline int Slide_SlotOfKind(uint32_t kind)
{
    switch (kind) {
    case MEDIA_KIND_PICTURE:
        return SLIDE_SLOT_IMAGE;
    case MEDIA_KIND_SOUND:
        return SLIDE_SLOT_AUDIO;
    case MEDIA_KIND_TEXT:
        return SLIDE_SLOT_TEXT;
    case MEDIA_KIND_VIDEO:
        return SLIDE_SLOT_VIDEO;
    default:
        return -1;
    }
}

struct MMS_SLIDE {
    // The slide's text style when it has no text part.
    COLORREF fontColor;
    BOOL hasFontColor;
    COLORREF bgColor;
    BOOL hasBgColor;
    int fontSize;
    BOOL hasFontSize;
    int duration;             // ms
    int time2;                // the forms' minimum duration, ms
    MMS_SLIDE_MEDIA *media[SLIDE_SLOTS];   // image, text, audio, video; owned
};

// Starts with the fields of SLIDE_LAYOUT (rootWidth, rootHeight, regionCount,
// regions, background), so that the layout functions fill a content directly.
class CMsgContent : public SLIDE_LAYOUT {
public:
    CMsgContent();
    ~CMsgContent();
    CMsgContent(const CMsgContent &) = delete;
    CMsgContent &operator=(const CMsgContent &) = delete;

    void Clear(BOOL withParts);
    // Null for an empty name.
    MMS_PART *AddPart(LPCWSTR fileName, MEDIA_TYPE type);
    BOOL RemovePart(LIST_NODE *node);
    MMS_PART *AddPartFromMime(const MIME_PART_INFO *info, CPointerList *list, MEDIA_TYPE *type,
                              CString fileName);
    BOOL SetApplicationIds(LPCWSTR applicationId, LPCWSTR replyToApplicationId);
    int GetAttachmentCount() const { return m_nAttachments; }
    DWORD GetPartBytes(LPCWSTR partFolder) const;

    // The message's package file and part folder (store/MimePackage.cpp).
    // LoadPackage gives the number of parts in the package, or -1.
    int LoadPackage(LPCWSTR packagePath, LPCWSTR partFolder, BOOL *outPushMail, BOOL checkSpace);
    BOOL SavePackage(LPCWSTR partFolder, LPCWSTR packagePath);

    CPointerList m_slides;    // MMS_SLIDE*, owned
    CPointerList m_parts;     // MMS_PART*, owned
    CString m_strApplicationId;
    CString m_strReplyToApplicationId;
    CString m_strPartFolder;
    int m_nReserved1 = 0;
    int m_nReserved2 = 0;
    int m_nAttachments = 0;   // parts no slide uses
};

void MmsPart_Init(MMS_PART *part);
// Frees the part's strings; the record itself stays the caller's.
void MmsPart_Free(MMS_PART *part);
void MmsPart_SetFile(MMS_PART *part, MEDIA_TYPE type, LPCWSTR fileName);
LPCWSTR MmsPart_GetFileName(const MMS_PART *part);
// Allocate and free parts and slides with these, so that every owner agrees.
MMS_PART *MmsPart_New();
void MmsPart_Delete(MMS_PART *part);
void MmsSlide_Init(MMS_SLIDE *slide);
void MmsSlide_FreeMedia(MMS_SLIDE *slide);
MMS_SLIDE *MmsSlide_New();
void MmsSlide_Delete(MMS_SLIDE *slide);

DWORD Smil_GetDefaultSlideDuration();

// The sum of the durations (ms) of the content's slides; 0 without slides.
int Slide_GetTotalDuration(const CMsgContent *content);
// Appends a vCard (subtype 1) or vCalendar (2) part of that file name, of
// type 0x50000 | subtype, outside the slides; node, when given, receives its
// list node. 0 for a null content or an empty name, or when memory runs out.
BOOL Content_AddPimPart(CMsgContent *content, LPCWSTR fileName, int subtype, LIST_NODE **node);

// A name that can only name a file of its own folder: not empty, "." or "..",
// without "\", "/" or control characters. Part names come from received
// packages, so every move or delete checks them.
BOOL Part_IsPlainFileName(LPCWSTR fileName);
