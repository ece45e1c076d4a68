// Builds an MMS message in the store from files, without any user interface,
// for the send calls that have none: one file sent as one slide, or a list
// of slides with their media files and a list of attachments. The message is
// made in Drafts and ends in the Outbox, where the transport finds it. Every
// step answers 0 or one of the NOUI_E_* codes; after a failure the caller
// deletes the draft, and always releases the builder.
#pragma once

#include "core/text/CString.h"
#include "platform/mapi.h"
#include "store/MediaSteps.h"
#include "store/NoUiRecords.h"

class CMMSMessage;
class CSlideModel;
class CStoreHelper;

enum : int {
    NOUI_E_ARGUMENT = -1001,        // no message, no file or a null argument
    NOUI_E_RESOURCES = -1002,       // memory, store logon or slide model
    NOUI_E_ADD = -1003,             // a part, a working copy or the message binding failed
    NOUI_E_TOO_LARGE = -1004,       // room below file size + 1024
    NOUI_E_NOT_SHRUNK = -1005,      // three halvings did not make a picture fit
    NOUI_E_LOCKED = -1007,          // protected without rights to forward
    NOUI_E_NOT_ALLOWED = -1008,     // type not allowed, text not re-encoded, no SVG player
    NOUI_E_NO_SPACE = -1009,        // not enough free storage
    NOUI_E_RECIPIENTS = -1010,      // recipients not set, or a picture copy failed
    NOUI_E_TOO_MANY_SLIDES = -1014,
    NOUI_E_VIDEO_WITH_MEDIA = -1015,
    NOUI_E_WRONG_PLACE = -1016,     // a file's kind does not match its place on the slide
    NOUI_E_NO_TEXT_MARK = -1017,    // a slide text without byte-order mark
    NOUI_E_SAME_INDEX = -1019,
};

// Option bits of the callers.
enum : DWORD {
    NOUI_OPTION_START_INBOX = 1,    // make sure the messaging application runs
    NOUI_OPTION_SHRINK = 2,         // pictures may be halved to fit the size limit
};

class CNoUiBuilder {
public:
    CNoUiBuilder() = default;
    ~CNoUiBuilder();
    CNoUiBuilder(const CNoUiBuilder &) = delete;
    CNoUiBuilder &operator=(const CNoUiBuilder &) = delete;

    int InitForFile(LPCWSTR path, DWORD options);
    int InitForSlides(const MMS_NOUI_SLIDE *slides, DWORD options, int slideCount, int attachmentCount,
                      const MMS_NOUI_FILE *attachments);
    void Release();

    int CreateDraft();
    // Takes the draft out of Drafts with its package and part folder.
    BOOL DeleteDraft();
    int SetSubject(LPCWSTR text);
    int SetRecipients(LPCWSTR text);
    BOOL SetMessageClass(const CString &messageClass);
    BOOL MarkVoiceMail(const CString &messageClass);
    BOOL SetExtraFlag();
    int ApplySendOptionDefaults();
    int EnsureInboxRunning();
    HRESULT MoveToOutbox();

    // The single-file road.
    int BuildFromFile();
    // The slide road.
    int BuildFromSlides();
    int AddAttachments();

    CMMSMessage *GetMessage() const { return m_pMessage; }

private:
    int Attach();
    int OpenSlideModel();
    void CloseSlideModel();
    BOOL SingleRoad() const { return m_pSlides == nullptr; }
    DWORD Room() const;
    void Spend(DWORD bytes);
    int CheckSlideRecords() const;
    int AddSlideRecord(const MMS_NOUI_SLIDE &record);
    int AddMediaFile(LPCWSTR path, int slide);
    int AddByKind(LPCWSTR path, int slide, BOOL asMedia);
    int PictureStep(LPCWSTR path, int slide, BOOL asMedia);
    int TextStep(LPCWSTR path, int slide);
    int OtherStep(LPCWSTR path, int slide, BOOL asMedia);
    int AddToSlide(LPCWSTR path, MEDIA_TYPE type, int slide, BOOL asMedia);
    int AddAttachment(LPCWSTR path);
    void ApplyCdmaClass(LPCWSTR path);

    CProcessLease m_lease;
    CStoreHelper *m_pStoreHelper = nullptr;
    CSlideModel *m_pSlideModel = nullptr;
    CMMSMessage *m_pMessage = nullptr;
    SBinary m_draftId{};
    CString m_strFile;
    DWORD m_options = 0;
    DWORD m_remaining = 0;
    int m_slideCount = 0;
    const MMS_NOUI_SLIDE *m_pSlides = nullptr;
    const MMS_NOUI_FILE *m_pAttachments = nullptr;
    int m_attachmentCount = 0;
    // Once a video gave the message its class, other files do not undo it.
    BOOL m_bVideoClass = FALSE;
};
