// Putting a file or a text into the current slide, and the attachment that a
// compose request handed over at start-up.
#include "forms/compose/ComposeWindow.h"

#include <string>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/RecordFiles.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/CreationMode.h"
#include "forms/compose/ImageResizeDlg.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/OperatorProfile.h"
#include "store/SlideModel.h"

namespace {

// Takes the arguments of OnInsertFile, a media type in wParam and a pointer in lParam. The message
// carries only the pointer, so its target must stay alive until the message has been handled.
constexpr UINT kInsertFileMessage = WM_USER + 904;
constexpr MEDIA_TYPE kPlainText = 0x30001;
constexpr MEDIA_TYPE kHtmlText = 0x30009;
// Posted in place of a text type for a text file that is not read into the slide. With a text type
// OnInsertFile would put the path itself into the slide as text.
constexpr MEDIA_TYPE kOtherAttachment = 0x7FFFF;
// A handed-over text is read up to this many bytes; a longer one is cut to
// kCutTextBytes, which keeps the cut on a whole UTF-16 character.
constexpr DWORD kWholeTextBytes = 9999;
// Even on purpose: 2 bytes of mark and 4998 UTF-16 units. A file of 10001 bytes is therefore read
// as 9998 bytes, and no unit is split in half.
constexpr DWORD kCutTextBytes = 9998;
constexpr COLORREF kTextColor = 0;
constexpr COLORREF kBackColor = 0xFFFFFF;
constexpr int kFontSize = 12;

// Asked together with IsWindow() before work starts and again after each question, because a
// message box runs its own message loop and the form can be closed in it.
BOOL InsertFormOpen()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hFormWnd;
}

// Folds a null slide, an empty slot and a slot without a part into one null result. The slot
// number is not range-checked, so pass only the SLIDE_SLOT values.
MMS_PART *SlidePart(const MMS_SLIDE *slide, int slot)
{
    return slide && slide->media[slot] ? slide->media[slot]->part : nullptr;
}

// The UTF-16 text of a file that starts with a byte-order mark, without it.
CString ReadMarkedText(LPCWSTR path, int bom)
{
    const DWORD size = File_GetSize(path);
    if (size == INVALID_FILE_SIZE)
        return CString();
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return CString();
    std::string bytes(size <= kWholeTextBytes ? size : kCutTextBytes, '\0');
    DWORD done = 0;
    // ReadFile may return fewer bytes than asked for, so the loop goes on until the buffer is
    // full, the file ends or a read fails. The resize below then drops the unread tail, which
    // would otherwise turn into null characters in the text.
    while (done < bytes.size()) {
        DWORD read = 0;
        if (!ReadFile(file, bytes.data() + done, DWORD(bytes.size()) - done, &read, nullptr) || read == 0)
            break;
        done += read;
    }
    CloseHandle(file);
    bytes.resize(done);
    CString text;
    // Starts behind the two mark bytes. An odd last byte is left out: with 7 bytes the pairs at 2
    // and 4 are read and byte 6 is dropped.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const BYTE first = BYTE(bytes[i]);
        const BYTE second = BYTE(bytes[i + 1]);
        // The bytes 00 41 give 0x0041 in big-endian order, and 41 00 give the same in
        // little-endian order.
        const WCHAR c = bom == TEXT_BOM_UTF16BE ? WCHAR(first << 8 | second) : WCHAR(second << 8 | first);
        text += c;
    }
    return text;
}

}  // namespace

// Slides count from 0. With three slides the result is 2 on the first, 3 on the middle one and 1
// on the last; a single slide gives 0.
int CComposeWindow::GetNavigationState()
{
    if (!m_pSlideModel)
        return 3;
    const int current = m_pSlideModel->m_nCurrentSlide;
    const int count = m_pSlideModel->GetSlideCount();
    int state = 0;
    if (current > 0)
        state |= 1;
    if (current < count - 1)
        state |= 2;
    return state;
}

// The size warning comes last, so the attachment button and the size text already show the new
// state when it is raised. The header and the model may each be missing.
void CComposeWindow::AfterMediaChange()
{
    if (m_pHeader)
        m_pHeader->UpdateAttachmentButton();
    UpdateSizeText();
    if (m_pSlideModel)
        Ui_WarnSizeOverLimit(m_hWnd, DWORD(m_pSlideModel->GetMessageSize()));
}

// TRUE means the copy may go into the slide, FALSE that the user turned the resize down and the
// copy has been deleted. The copy is measured against the room left once the picture or video it
// replaces is taken out of the message size.
BOOL CComposeWindow::OfferPictureResize(LPCWSTR pickedPath, LPCWSTR copyPath, HWND owner)
{
    // A copy for which the DRM check reports anything is passed on as it is, without an offer to
    // resize it.
    if (Drm_CheckFile(copyPath, FALSE, nullptr) != DRM_CHECK_NONE)
        return TRUE;
    if (!m_pSlideModel)
        return TRUE;
    DWORD size = DWORD(m_pSlideModel->GetMessageSize());
    const MMS_SLIDE *slide = m_pSlideModel->GetCurrentSlide();
    const MMS_PART *replaced = SlidePart(slide, SLIDE_SLOT_IMAGE);
    // PutVisualInSlide removes a video as well as a picture before it adds the new one, so either
    // counts as replaced.
    if (!replaced)
        replaced = SlidePart(slide, SLIDE_SLOT_VIDEO);
    // A part another slide still uses stays in the message.
    if (replaced && replaced->refCount <= 1) {
        CString folder;
        m_pSlideModel->GetPartFolder(folder);
        const DWORD partSize = File_GetSize(folder + replaced->fileName);
        // Sizes are unsigned, so the subtraction stops at 0 instead of wrapping. Example in KB:
        // message 280, old picture 100, limit 300 gives size 180 and room 120, and a copy of up to
        // 120 passes without a question.
        if (partSize != INVALID_FILE_SIZE)
            size = partSize < size ? size - partSize : 0;
    }
    const DWORD limit = Config_GetMaxSendSize();
    const DWORD room = size < limit ? limit - size : 0;
    const DWORD copySize = File_GetSize(copyPath);
    // A resize is offered only when there is some room to shrink the picture into. With no room,
    // or a copy whose size can't be read, the answer is TRUE without asking.
    if (room == 0 || copySize == INVALID_FILE_SIZE || copySize <= room)
        return TRUE;
    if (ImageResize_Offer(owner, pickedPath, copyPath, size))
        return TRUE;
    File_Delete(copyPath);
    return FALSE;
}

BOOL CComposeWindow::PutTextInSlide(MEDIA_TYPE, LPCWSTR text)
{
    SetSlideText(text);
    return TRUE;
}

// Asks first, removes second and adds last, so a No leaves the slide as it was and returns FALSE.
// A slide shows one picture or video, and a video also pushes out the sound.
BOOL CComposeWindow::PutVisualInSlide(MEDIA_TYPE type, LPCWSTR path)
{
    if (!IsWindow() || !m_pSlideModel || !InsertFormOpen())
        return FALSE;
    // The extension decides which question is asked; the caller's type counts only when the
    // extension is unknown. AddMedia below still gets the caller's type.
    MEDIA_TYPE fileType = Media_TypeFromExtension(path, TRUE);
    if (fileType == 0)
        fileType = type;
    const uint32_t kind = Media_Kind(fileType);
    const int current = m_pSlideModel->m_nCurrentSlide;
    BOOL result = FALSE;
    BOOL go = TRUE;

    if (kind == MEDIA_KIND_VIDEO) {
        if (m_pSlideModel->HasAudio(nullptr)) {
            // One question covers both cases: when a photo capture gave the video, its wording
            // differs, and the sound is still removed on Yes.
            const UINT question =
                m_nPickFlag == 1 ? IDS_COMPOSE_VIDEO_REPLACES_SOUND_PHOTO_CAMERA : IDS_COMPOSE_VIDEO_REPLACES_SOUND;
            go = Ui_MessageBoxId(m_hWnd, question, MB_YESNO) == IDYES;
            if (go && IsWindow() && m_pSlideModel)
                RemoveMediaFromSlide(current, MEDIA_KIND_SOUND, TRUE, TRUE);
        } else if (m_nPickFlag == 1) {
            go = Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_VIDEO_FROM_PHOTO_CAMERA, MB_YESNO) == IDYES;
        }
    } else if (kind == MEDIA_KIND_PICTURE && m_nPickFlag == 2) {
        go = Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_PICTURE_FROM_VIDEO_CAMERA, MB_YESNO) == IDYES;
    }
    // Covers all the questions above: the window, the model or the form may have gone while one
    // was up.
    if (!IsWindow() || !m_pSlideModel || !InsertFormOpen())
        return FALSE;

    if (go) {
        if (m_pSlideModel->HasVideo(nullptr))
            RemoveMediaFromSlide(current, MEDIA_KIND_VIDEO, TRUE, TRUE);
        if (const MMS_PART *old = SlidePart(m_pSlideModel->GetCurrentSlide(), SLIDE_SLOT_IMAGE)) {
            // The old picture's file may be the very file being put back, or
            // one that another slide still shows.
            BOOL keepFile = FALSE;
            if (Msg_FindPartByName(path, m_pSlideModel) != 0) {
                CString newPart;
                m_pSlideModel->GetPartNameOfSource(path, newPart);
                keepFile = old->refCount > 1 || old->fileName == newPart;
            }
            RemoveMediaFromSlide(current, MEDIA_KIND_PICTURE, !keepFile, TRUE);
        }
        result = AddMedia(current, path, type, kTextColor, kBackColor, kFontSize, nullptr, TRUE);
    }

    // The capture mismatch has been dealt with, whatever the answer, so a later insert must not
    // ask about it again. The audio panel is redrawn too because a video may have removed the
    // sound.
    m_nPickFlag = 0;
    RefreshVisualPanel();
    RefreshAudioPanel();
    return result;
}

// The counterpart of the video case in PutVisualInSlide: a sound pushes out the slide's video,
// after a question. On No the video stays and nothing is added.
BOOL CComposeWindow::PutSoundInSlide(MEDIA_TYPE type, LPCWSTR path)
{
    if (!IsWindow() || !m_pSlideModel || !InsertFormOpen())
        return FALSE;
    const int current = m_pSlideModel->m_nCurrentSlide;
    if (Media_Kind(Media_TypeFromExtension(path, TRUE)) == MEDIA_KIND_SOUND && m_pSlideModel->HasVideo(nullptr)) {
        const int answer = Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_SOUND_REPLACES_VIDEO, MB_YESNO);
        if (!IsWindow() || !m_pSlideModel || !InsertFormOpen() || answer != IDYES)
            return FALSE;
        RemoveMediaFromSlide(current, MEDIA_KIND_VIDEO, TRUE, TRUE);
        // Refreshed right after the removal, because the end of this method refreshes only the
        // audio and voice panels.
        RefreshVisualPanel();
    }
    CString recording;
    Record_GetTempFileName(&recording);
    const BOOL result = AddMedia(current, path, type, kTextColor, kBackColor, kFontSize, recording, TRUE);
    RefreshAudioPanel();
    RefreshVoicePanel();
    return result;
}

// Sorts the medium by its kind, then updates the window once for all kinds. The pointer in lParam
// is used only during the call.
LRESULT CComposeWindow::OnInsertFile(WPARAM wParam, LPARAM lParam)
{
    if (!IsWindow() || !m_pSlideModel || !m_pMessage || !InsertFormOpen())
        return 0;
    const MEDIA_TYPE type = MEDIA_TYPE(wParam);
    const LPCWSTR path = reinterpret_cast<LPCWSTR>(lParam);
    const CWaitCursor waitCursor;
    BOOL result = TRUE;

    switch (Media_Kind(type)) {
    case MEDIA_KIND_TEXT:
        PutTextInSlide(type, path);
        RefreshTextPanel();
        break;
    case MEDIA_KIND_PIM: {
        CString target;
        m_pMessage->GetPartFolder(&target);
        // The copy gets a fixed name in the part folder, whatever the source was called: low word
        // 1 gives the vCard name, any other value the vCalendar name.
        target += (type & 0xFFFF) == 1 ? u"vCard.vcf" : u"vCalendar.vcs";
        if (!File_Copy(path, target, FALSE)) {
            if (CMMSGlobal *global = Forms_GetMMSGlobal())
                global->MessageBoxW(m_hWnd, IDS_COMPOSE_DISK_FULL, MB_OK);
            break;
        }
        if (m_pSlideModel->AddPimPart(target, int(type & 0xFFFF))) {
            m_pMessage->SaveContent();
            m_pSlideModel->m_bModified = TRUE;
        }
        break;
    }
    case MEDIA_KIND_OTHER:
        m_pSlideModel->AddFile(path, type);
        m_pSlideModel->m_bModified = TRUE;
        break;
    case MEDIA_KIND_SOUND:
        // An earlier sound is replaced without a question, but only when a path was given; an
        // empty path leaves it in place.
        if (path && *path && m_pSlideModel->HasAudio(nullptr))
            RemoveMediaFromSlide(m_pSlideModel->m_nCurrentSlide, MEDIA_KIND_SOUND, TRUE, TRUE);
        result = PutSoundInSlide(type, path);
        break;
    default:
        result = PutVisualInSlide(type, path);
        break;
    }
    // The calls above can show message boxes. If the form went meanwhile, no member may be touched
    // any more.
    if (!IsWindow() || !InsertFormOpen())
        return result;
    AfterMediaChange();
    File_CheckFreeSpace(0);
    return result;
}

// Three ways in: UTF-16 text with a mark becomes slide text, a picture is copied to the part
// folder and may be resized, and anything else is copied to the content temporary folder. The last
// two are inserted by a posted message after this handler returns.
LRESULT CComposeWindow::OnStartupAttachment(WPARAM, LPARAM)
{
    if (!IsWindow() || !InsertFormOpen())
        return 0;
    QVR_Global *global = QVR_Global::GetGlobal();
    // Taken and cleared at once, so that a second start-up message finds nothing and can't attach
    // the same file twice.
    const CString pending = global->m_strFormsText;
    global->m_strFormsText.Empty();

    BOOL offerText = TRUE;
    if (!pending.IsEmpty() && m_pSlideModel && m_pMessage) {
        // CloseCompose reads this flag to choose its question, and the modified mark set next
        // makes it ask even if the user changes nothing.
        m_bStartupAttachment = TRUE;
        m_pSlideModel->m_bModified = TRUE;
        MEDIA_TYPE type = Media_TypeFromExtension(pending, FALSE);
        const uint32_t kind = Media_Kind(type);
        const int bom = kind == MEDIA_KIND_TEXT && type != kHtmlText ? File_GetTextBom(pending) : TEXT_BOM_NONE;

        if (bom == TEXT_BOM_UTF16LE || bom == TEXT_BOM_UTF16BE) {
            const CString text = ReadMarkedText(pending, bom);
            // Sent, not posted: the text is a local string and is gone at the end of this block.
            SendMessage(kInsertFileMessage, type, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(text)));
        } else if (kind != MEDIA_KIND_PICTURE) {
            CString folder;
            Path_GetContentTempFolder(&folder);
            // A copy is needed because the source is deleted at the end of this method, before the
            // posted message is handled. Its path is kept in a member so that the posted pointer
            // stays valid.
            if (Part_MakeUniqueName(pending, folder, m_strStartupCopy) && File_Copy(pending, m_strStartupCopy, FALSE)) {
                Media_ReclassifyAudioOnlyVideo(&type, m_strStartupCopy, m_hWnd);
                const MEDIA_TYPE posted = kind == MEDIA_KIND_TEXT ? kOtherAttachment : type;
                PostMessage(kInsertFileMessage, posted, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_strStartupCopy)));
            }
        } else {
            CString folder;
            m_pMessage->GetPartFolder(&folder);
            if (Part_MakeUniqueName(pending, folder, m_strStartupCopy) && File_Copy(pending, m_strStartupCopy, FALSE)) {
                // On a refusal the copy is already deleted, so nothing is posted for it, and the
                // navigation update and the initial text are skipped as well.
                const BOOL accepted = OfferPictureResize(pending, m_strStartupCopy, m_hWnd);
                if (!IsWindow())
                    return 0;
                PostMessage(WM_SETFOCUS, 0, 0);
                if (accepted)
                    PostMessage(kInsertFileMessage, type,
                                reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_strStartupCopy)));
                else
                    offerText = FALSE;
            }
        }
    }

    // Posted messages are handled in order, so the attachment goes in before the initial text. The
    // text is a member too and outlives this call.
    if (offerText && IsWindow()) {
        PostMessage(WM_MMS_SELECTION_CHANGED, WPARAM(GetNavigationState()), 0);
        if (!m_strInitialText.IsEmpty())
            PostMessage(kInsertFileMessage, kPlainText,
                        reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(m_strInitialText)));
    }

    if (!pending.IsEmpty())
        File_Delete(pending);
    File_Delete(u"\\Temp\\vCalendar.vcs");
    File_Delete(u"\\Temp\\vCard.vcf");
    return 0;
}
