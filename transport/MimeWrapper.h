// The worker behind Corvane's package exports. Both directions go through a
// temporary message in Drafts, so a package is written and read by the same
// content code as every stored message; the worker removes that message, its
// part folder and its package file when it goes.
#pragma once

#include "core/text/CString.h"
#include "corvane/MmsWrap.h"
#include "store/MediaSteps.h"
#include "store/StoreSession.h"

class CMMSMessage;
class CSlideModel;
struct MMS_SLIDE;

// The checks made before any work, each giving its MMS_WRAP_* result or 0.
// Records: a null info, nothing given, or a size field that is not ours.
int Wrap_CheckRecords(const MMS_WRAP_INFO *info);
int Unwrap_CheckRecords(const MMS_WRAP_INFO *info);
// The package is a file and the output folder a folder.
int Unwrap_CheckPaths(LPCWSTR packagePath, LPCWSTR outFolder);
// Every non-empty path names an existing file.
int Wrap_CheckFilesExist(const MMS_WRAP_INFO *info);
// Counts, indexes and the video rule against setting MaxSlides.
int Wrap_CheckSlideStructure(const MMS_WRAP_INFO *info);
// Slide files are supported media that may be forwarded; attachments pass
// the picker filter.
int Wrap_CheckFilesAllowed(const MMS_WRAP_INFO *info);

class CMimeWrapper {
public:
    // info stays the caller's; unwrap writes into its records. The room
    // starts at the send size limit.
    explicit CMimeWrapper(MMS_WRAP_INFO *info);
    virtual ~CMimeWrapper();
    CMimeWrapper(const CMimeWrapper &) = delete;
    CMimeWrapper &operator=(const CMimeWrapper &) = delete;

    // Logs on and makes the workspace message; 0 or MMS_WRAP_NO_RESOURCES.
    int OpenWorkspace(LPCWSTR appId, LPCWSTR replyAppId);
    // Builds the workspace's content from the records and writes its package.
    int Wrap();
    int CopyPackageTo(LPCWSTR target);
    // Decodes the package in the workspace, copies its part files into
    // outFolder and describes them in the records.
    int Unwrap(LPCWSTR packagePath, LPCWSTR outFolder);

private:
    int AddSlide(const MMS_WRAP_SLIDE &record);
    int AddSlideFile(LPCWSTR path, const MMS_WRAP_SLIDE &record);
    int AddMedium(LPCWSTR path, const MMS_WRAP_SLIDE &record);
    int AddPicture(LPCWSTR path, const MMS_WRAP_SLIDE &record);
    int AddText(LPCWSTR path, const MMS_WRAP_SLIDE &record);
    int AddAttachment(LPCWSTR path);
    int AddToSlide(LPCWSTR path, const MMS_WRAP_SLIDE &record, DWORD size);
    void GiveContentIds(const MMS_WRAP_SLIDE &record);
    MMS_SLIDE *AppendSlide();

    int CopyPartFiles(const CString &outFolder);
    int FillSlides(const CString &outFolder);
    int FillAttachments(const CString &outFolder);

    void RemoveWorkspace();

    // The session, and the process-wide store while the process had none.
    CProcessLease m_lease;
    CStoreHelper *m_pStoreHelper = nullptr;
    CMMSMessage *m_pMessage = nullptr;
    CSlideModel *m_pSlideModel = nullptr;
    MMS_WRAP_INFO *m_pInfo;
    DWORD m_remaining;
    // The workspace's entry id in Drafts, kept to delete it.
    SBinary m_draftId = {};
    // Keeps the SVG player loaded while drawings go into slides.
    CSvgPlayerHold m_svgPlayer;
};
