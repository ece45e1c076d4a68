// The compose frame's slide and media edits: slides inserted and deleted,
// media added and removed with the slide durations kept in step, the voice
// recording committed, the message mode of a CDMA video message, the slide
// layout, the data of the SMS fallback and the message saved as a template.
#include "forms/compose/ComposerFrame.h"

#include <algorithm>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/media/DrmChecks.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeConfig.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeRadioPane.h"
#include "forms/compose/MessageTexts.h"
#include "forms/compose/TemplateStore.h"
#include "forms/toolkit/UiHelpers.h"
#include "forms/compose/VoiceMailItem.h"
#include "media/GifAnim.h"
#include "media/MediaEngine.h"
#include "media/SvgFiles.h"
#include "platform/nls.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"
#include "store/SlideModel.h"

namespace {

// The window's own message that puts a file on the current slide: wParam
// its type, lParam its path.
constexpr UINT kMsgInsertFile = WM_USER + 904;

// The picked type that stands for no pick.
constexpr MEDIA_TYPE kNoType = MEDIA_TYPE_UNKNOWN;

BOOL Setting(int id)
{
    return Config_GetDword(id) != 0;
}

// A null slide, a negative slot and an empty slot give null, so callers pass on what GetSlide and
// Slide_SlotOfKind return without checking it first.
MMS_PART *SlotPart(const MMS_SLIDE *slide, int slot)
{
    return slide && slot >= 0 && slide->media[slot] ? slide->media[slot]->part : nullptr;
}

// A part's file in the part folder; empty for a name that could reach
// outside it.
CString ModelPartPath(const CSlideModel *model, const MMS_PART *part)
{
    if (!part || !Part_IsPlainFileName(part->fileName))
        return CString();
    CString folder;
    model->GetPartFolder(folder);
    return folder + part->fileName;
}

// The play time in ms of a file that has one (animated and SVG pictures,
// sounds, videos); -1 for one without.
int PlayTime(LPCWSTR path, MEDIA_TYPE type)
{
    switch (Media_Kind(type)) {
    case MEDIA_KIND_PICTURE:
        if (type == MEDIA_TYPE_GIF)
            return int(Gif_GetDurationMs(path));
        if (type == MEDIA_TYPE_SVG) {
            // playTime starts at -1, so a file whose info can be read but that sets no time still
            // counts as one without a play time.
            int playTime = -1;
            return Svg_GetFileInfo(path, nullptr, nullptr, &playTime, nullptr) ? playTime : -1;
        }
        return -1;
    case MEDIA_KIND_SOUND: {
        QVR_AudioEngine *engine = QVR_Global::InitAudioInstance();
        if (!engine)
            return -1;
        // The length is kept before the unload, and the engine instance does not stay on the file
        // after the measurement.
        const int ms = engine->LoadFile(path, nullptr, 1);
        engine->UnloadFile();
        return ms;
    }
    case MEDIA_KIND_VIDEO: {
        QVR_VideoEngine *engine = QVR_Global::InitVideoInstance();
        int ms = -1;
        if (!engine || !engine->GetVideoInfo(path, nullptr, nullptr, &ms, 0))
            return -1;
        return ms;
    }
    default:
        return -1;
    }
}

// The list with every entry that is not a phone number left out, each kept
// entry followed by ';'.
CString KeepPhoneNumbers(const CString &list)
{
    CString kept;
    int start = 0;
    while (start < list.GetLength()) {
        int end = list.Find(u';', start);
        // A last entry without a closing ';' runs to the end of the list; start then becomes the
        // length plus one and ends the loop. In "A;;B" the entries are A, an empty one that is
        // skipped, and B.
        if (end < 0)
            end = list.GetLength();
        const CString entry = list.Mid(start, end - start);
        if (!entry.IsEmpty() && Addr_IsValidPhoneNumber(entry, TRUE, -1, -1)) {
            kept += entry;
            kept += u';';
        }
        start = end + 1;
    }
    return kept;
}

}  // namespace

BOOL CComposerFrame::InsertSlideAfterCurrent()
{
    if (!IsWindow() || !m_pSlideModel)
        return FALSE;
    const int current = m_pSlideModel->m_nCurrentSlide;
    // The signature stays the last slide: the new one goes in front of it.
    if (Setting(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE) && m_bSignatureLast && m_pSlideModel->IsLastSlide()) {
        // The current index is left alone here because the new slide takes it over: with slides 0
        // to 2 and the signature at 2, the new slide becomes 2 and the signature 3. In the other
        // branch a new slide after 1 becomes 2 and the index moves on to it. Either way
        // GetCurrentSlide below returns the new slide, which gets the default duration.
        if (!m_pSlideModel->InsertSlide(current, 1, nullptr))
            return FALSE;
    } else {
        if (!m_pSlideModel->InsertSlide(current, 0, nullptr))
            return FALSE;
        m_pSlideModel->m_nCurrentSlide = current + 1;
    }
    m_pSlideModel->m_bModified = TRUE;
    if (MMS_SLIDE *slide = m_pSlideModel->GetCurrentSlide())
        slide->duration = int(Smil_GetDefaultSlideDuration());
    return TRUE;
}

BOOL CComposerFrame::DeleteSlide(int slide)
{
    if (!IsWindow() || !m_pSlideModel)
        return FALSE;
    // The media go through the frame's own removal, one kind at a time. A failure stops the
    // deletion with the slide still in the model, but kinds removed before it stay removed.
    for (int kind : {MEDIA_KIND_PICTURE, MEDIA_KIND_SOUND, MEDIA_KIND_TEXT, MEDIA_KIND_VIDEO})
        if (!RemoveMediaFromSlide(slide, kind, TRUE, TRUE) || !m_pSlideModel)
            return FALSE;
    if (Setting(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE) && m_bSignatureLast && m_pSlideModel->IsLastSlide())
        m_bSignatureLast = FALSE;
    // The only slide stays, empty.
    if (m_pSlideModel->GetSlideCount() > 1)
        MmsSlide_Delete(m_pSlideModel->DetachSlide(slide));
    m_pSlideModel->m_bModified = TRUE;
    return TRUE;
}

// TRUE does not prove that the file was added. Outside edit mode a failed add also returns TRUE,
// after its message and after the pick is forgotten, so a caller that must know looks at the
// slide's slot, as SetSlideText does. A type of 0 is worked out from the file extension.
BOOL CComposerFrame::AddMedia(int slide, LPCWSTR path, MEDIA_TYPE type, COLORREF textColor, COLORREF backColor,
                              int fontSize, LPCWSTR audioSource, BOOL addSize)
{
    if (!IsWindow() || !m_pSlideModel)
        return FALSE;
    if (type == 0)
        type = Media_TypeFromExtension(path, TRUE);
    // Cleared so that the error read after a failed add cannot be a leftover from an earlier call.
    SetLastError(0);
    if (m_pSlideModel->AddMediaToSlide(m_pSlideModel->GetSlide(slide), path, type, textColor, backColor, fontSize,
                                       audioSource, 0, addSize)) {
        m_pSlideModel->m_bModified = TRUE;
        // Runs after the add because the duration is measured from the part now in the slide's
        // slot, not from the path passed in.
        UpdateSlideDuration(slide, int(Media_Kind(type)), TRUE);
        return TRUE;
    }
    const DWORD error = GetLastError();
    // An open picker owns the message box, so the box appears in front of it and not behind it.
    const HWND owner = m_pPicker && m_pPicker->IsWindow() ? m_pPicker->GetHwnd() : m_hWnd;
    if (error == ERROR_FILENAME_EXCED_RANGE)
        Ui_MessageBoxId(owner, IDS_COMPOSE_FILE_NAME_TOO_LONG, 0);
    else if (error == ERROR_DISK_FULL)
        Ui_MessageBoxId(owner, IDS_COMPOSE_DISK_FULL, 0);
    if (m_bEditMode)
        return FALSE;
    // A pick that cannot be used is forgotten; the start-up goes on without it.
    m_strPickedPath.Empty();
    m_nPickedType = kNoType;
    return TRUE;
}

BOOL CComposerFrame::RemoveMediaFromSlide(int slide, int kind, BOOL freePart, BOOL adjustSize)
{
    if (!IsWindow() || !m_pSlideModel || !QVR_Global::GetGlobal()->m_hFormWnd)
        return FALSE;
    if (!m_pSlideModel->RemoveMediaFromSlide(m_pSlideModel->GetSlide(slide), kind, freePart, adjustSize))
        return FALSE;
    m_pSlideModel->m_bModified = TRUE;
    // The medium must be out of its slot by now: the new duration is taken from what the slide
    // still holds. The result is ignored, since a text gives FALSE here without anything having
    // failed.
    UpdateSlideDuration(slide, kind, FALSE);
    return TRUE;
}

// Adding a medium can only lengthen the slide, while removing one works the duration out anew from
// the sound, picture and video that remain. Text has no play time and changes nothing. Example
// with a default of 5000: a slide at 8000 that gains a 6000 sound stays at 8000; if a 12000 video
// is then removed and only that sound is left, it drops to 6000, provided the configured maximum
// allows it.
BOOL CComposerFrame::UpdateSlideDuration(int slide, int kind, BOOL added)
{
    if (!IsWindow() || !m_pSlideModel || !m_pMessage || kind == MEDIA_KIND_TEXT)
        return FALSE;
    MMS_SLIDE *record = m_pSlideModel->GetSlide(slide);
    if (!record)
        return FALSE;
    const int defaultDuration = int(Smil_GetDefaultSlideDuration());

    if (added) {
        int duration = defaultDuration;
        const MMS_PART *part = SlotPart(record, Slide_SlotOfKind(uint32_t(kind)));
        const CString path = ModelPartPath(m_pSlideModel, part);
        if (!path.IsEmpty()) {
            // The open options have to be set before PlayTime opens the file.
            if (Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE)
                Drm_SetOpenOptions(FALSE, nullptr, FALSE);
            // A measured time replaces the default, even when it is shorter; -1 keeps the default.
            // The slide's present duration still wins below if it is longer.
            const int played = PlayTime(path, part->type);
            if (played >= 0)
                duration = played;
        }
        record->duration = std::max(record->duration, duration);
        return TRUE;
    }

    int duration = defaultDuration;
    // An empty slot gives an empty path and is passed over. A file without a play time yields -1,
    // which can never beat the default that the maximum starts from.
    for (int slot : {SLIDE_SLOT_AUDIO, SLIDE_SLOT_IMAGE, SLIDE_SLOT_VIDEO}) {
        const MMS_PART *part = SlotPart(record, slot);
        const CString path = ModelPartPath(m_pSlideModel, part);
        if (!path.IsEmpty())
            duration = std::max(duration, PlayTime(path, part->type));
    }
    record->duration = int(std::min<DWORD>(DWORD(duration), Config_GetMaxDuration()));
    return TRUE;
}

// A recording file counts as content by itself. Typed text counts only in a voice mail with text
// whose model has been modified, and without a voice mail item nothing counts.
BOOL CComposerFrame::HasVoiceContent()
{
    if (!m_pVoiceMailItem)
        return FALSE;
    CString path;
    if (m_pVoiceMailItem->GetFilePath(&path) && !path.IsEmpty())
        return TRUE;
    return m_bVoiceMailText && m_pSlideModel && m_pSlideModel->m_bModified;
}

// FinishEditing calls this before it looks at the modified flag, so that a recording inserted here
// is written back with the slides. It takes effect once: m_bRecordingCommitted turns later calls
// into FALSE, though they still stop recording and playback.
BOOL CComposerFrame::CommitVoiceRecording()
{
    if (!m_pVoiceMailItem || !m_pMessage || !m_pSlideModel)
        return FALSE;
    // Stopping comes first, so that the checks and the file path below concern a finished
    // recording.
    m_pVoiceMailItem->DoAction(VOICE_ACTION_STOP_RECORDING);
    m_pVoiceMailItem->DoAction(VOICE_ACTION_STOP_PLAYBACK);
    if (!HasVoiceContent() || m_bRecordingCommitted)
        return FALSE;

    const DWORD recordType = Config_GetDword(SETTING_DWORD_RECORD_TYPE);
    if (recordType == 0 || recordType == 1)
        if (CMsgProps *props = m_pMessage->GetProps())
            props->SetFlags(props->GetFlags() | MSGFLAG_VOICEMAIL, FALSE, FALSE);

    const BOOL recorded = m_pVoiceMailItem->HasRecording();
    CString recording;
    if (recorded) {
        m_pVoiceMailItem->GetFilePath(&recording);
        // SendMessageW returns only after the window has handled the message, so the pointer into
        // the local string stays valid for as long as it is needed.
        SendMessageW(m_hWnd, kMsgInsertFile, WPARAM(Media_TypeFromExtension(recording, TRUE)),
                     reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(recording)));
    }
    // Handling the message can run other window code, including a close of the form, so the
    // members are checked again before use.
    if (!IsWindow() || !m_pMessage || !m_pSlideModel)
        return FALSE;
    // Set for a voice mail that holds only text too, not just after a recording was inserted.
    m_bRecordingCommitted = TRUE;

    if (Setting(SETTING_DWORD_ENABLE_SAVE_RECORD) && recorded && !recording.IsEmpty()) {
        CString folder;
        Config_GetFolder(SETTING_FOLDER_RECORD, &folder);
        // Without a record folder the sound folder is used; with neither, no copy is kept. A copy
        // that is not made does not change the result, because the recording has already been
        // handed to the slide.
        if (folder.IsEmpty())
            Config_GetFolder(SETTING_FOLDER_SOUND, &folder);
        CString fileName;
        if (!folder.IsEmpty() && Path_SplitDirAndFile(recording, nullptr, &fileName) && !fileName.IsEmpty()) {
            CString target = Path_WithBackslash(folder) + fileName;
            if (Path_MakeUniqueFileName(&target))
                File_Copy(recording, target, TRUE);
        }
    }
    return TRUE;
}

// The caller owns the returned buffer and frees it with delete[]. Null means no model, no text
// part, a part name that is not a plain file name, an unreadable file or no memory. The type is
// set as soon as the file has been read, and is otherwise left untouched.
WCHAR *CComposerFrame::ReadCurrentSlideText(MEDIA_TYPE *type)
{
    if (!m_pSlideModel)
        return nullptr;
    const MMS_PART *part = SlotPart(m_pSlideModel->GetCurrentSlide(), SLIDE_SLOT_TEXT);
    const CString path = ModelPartPath(m_pSlideModel, part);
    CString text;
    if (path.IsEmpty() || !File_ReadUcs2Text(path, &text, FALSE, FALSE))
        return nullptr;
    if (type)
        *type = part->type;
    WCHAR *copy = new (std::nothrow) WCHAR[text.GetLength() + 1];
    if (copy)
        lstrcpyW(copy, text);
    return copy;
}

int CComposerFrame::GetSlideTextUtf8Size(int slide)
{
    if (!m_pSlideModel)
        return 0;
    const CString path = ModelPartPath(m_pSlideModel, SlotPart(m_pSlideModel->GetSlide(slide), SLIDE_SLOT_TEXT));
    CString text;
    if (path.IsEmpty() || !File_ReadUcs2Text(path, &text, FALSE, FALSE) || text.IsEmpty())
        return 0;
    // The length of -1 makes the count include the terminating zero, and the mark adds three
    // bytes. "Hé" gives 1 + 2 + 1 = 4, or 7 with the mark. This is the same sum SetSlideText uses
    // for a new text, so the two must change together.
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (Setting(SETTING_DWORD_ENABLE_INSERT_UTF8_BOM))
        bytes += 3;
    return bytes;
}

// Applying a layout destroys content: text only frees the pictures and videos of every slide,
// picture only frees the texts, and sounds stay in both. The other layouts just place the regions.
// The model is marked modified even if nothing was removed.
BOOL CComposerFrame::ApplyLayout()
{
    if (!IsWindow() || !m_pSlideModel || !QVR_Global::GetGlobal()->m_hFormWnd)
        return FALSE;
    Slide_LayoutRegions(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                        m_pSlideModel->GetContent(), m_nLayout);
    // The model is tested on each round because the removals go through frame code that makes the
    // same test.
    for (int i = 0; m_pSlideModel && i < m_pSlideModel->GetSlideCount(); ++i) {
        if (m_nLayout == SLIDE_LAYOUT_TEXT_ONLY) {
            RemoveMediaFromSlide(i, MEDIA_KIND_PICTURE, TRUE, TRUE);
            RemoveMediaFromSlide(i, MEDIA_KIND_VIDEO, TRUE, TRUE);
        } else if (m_nLayout == SLIDE_LAYOUT_PICTURE_ONLY) {
            RemoveMediaFromSlide(i, MEDIA_KIND_TEXT, TRUE, TRUE);
        }
    }
    if (!m_pSlideModel)
        return FALSE;
    m_pSlideModel->m_bModified = TRUE;
    return TRUE;
}

// Sorts the message as a whole, not slide by slide: 0 for video together with pictures or sounds,
// 1 for video alone, 2 for pictures or sounds without video, 3 for none of them, -1 without a
// window or model. A video on one slide and a picture on another give 0. Text is not counted, so a
// message of text alone is 3.
int CComposerFrame::ClassifyContent(CSlideModel *model)
{
    if (!IsWindow() || !model)
        return -1;
    BOOL video = FALSE;
    BOOL pictureOrSound = FALSE;
    for (int i = 0; i < model->GetSlideCount(); ++i) {
        const MMS_SLIDE *slide = model->GetSlide(i);
        video = video || SlotPart(slide, SLIDE_SLOT_VIDEO);
        pictureOrSound = pictureOrSound || SlotPart(slide, SLIDE_SLOT_IMAGE) || SlotPart(slide, SLIDE_SLOT_AUDIO);
    }
    if (video)
        return pictureOrSound ? 0 : 1;
    return pictureOrSound ? 2 : 3;
}

// Sets the mode from the form or, if useContent is set, from the slides, and returns FALSE when
// the slides do not suit the form; LoadMessage then refuses the message. A forwarded message
// holding just a video, opened in an MMS form, gets the video mode while MMS is wanted, so it does
// not fit. Without CDMA support or a message class the mode and the global flags stay as they
// were.
BOOL CComposerFrame::ChooseMessageMode(BOOL useContent)
{
    if (!Setting(SETTING_DWORD_IS_SUPPORT_CDMA) || m_strMessageClass.IsEmpty())
        return TRUE;
    CString mmsClass;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, CONFIG_STRING_CHARS);
    const BOOL isMms = lstrcmpiW(m_strMessageClass, mmsClass) == 0;

    BOOL fits = TRUE;
    if (!useContent || !m_pSlideModel) {
        if (m_bVideoMessage)
            m_nMessageMode = MESSAGE_MODE_VIDEO;
        else if (isMms)
            m_nMessageMode = MESSAGE_MODE_MMS;
    } else {
        // Above the slide limit the message is MMS whatever its slides hold, so the content is not
        // looked at.
        if (m_pSlideModel->GetSlideCount() > int(Config_GetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT))) {
            m_nMessageMode = MESSAGE_MODE_MMS;
        } else {
            switch (ClassifyContent(m_pSlideModel)) {
            case 0:
            case 2:
                m_nMessageMode = MESSAGE_MODE_MMS;
                break;
            case 1:
                m_nMessageMode = MESSAGE_MODE_VIDEO;
                break;
            case 3:
                // Content without picture, sound or video suits either kind, so the form decides.
                m_nMessageMode = m_bVideoMessage ? MESSAGE_MODE_VIDEO : isMms ? MESSAGE_MODE_MMS : MESSAGE_MODE_NEITHER;
                break;
            default:
                break;
            }
        }
        const int wanted = m_bVideoMessage ? MESSAGE_MODE_VIDEO : isMms ? MESSAGE_MODE_MMS : MESSAGE_MODE_NONE;
        fits = m_nMessageMode == wanted;
    }
    QVR_Global *global = QVR_Global::GetGlobal();
    // These flags follow the mode even when the result is FALSE.
    global->m_bAllowPicture = m_nMessageMode == MESSAGE_MODE_MMS;
    global->m_bAllowVideo = m_nMessageMode == MESSAGE_MODE_VIDEO;
    return fits;
}

// Closes an open pane, otherwise creates one, and returns TRUE in every case, even when creation
// fails. While the pane exists in a CDMA setup, FinishEditing returns early without saving.
BOOL CComposerFrame::ToggleKindPane()
{
    if (m_pKindPane) {
        delete m_pKindPane;
        m_pKindPane = nullptr;
        return TRUE;
    }
    m_pKindPane = new (std::nothrow) CComposeRadioPane();
    if (!m_pKindPane)
        return TRUE;
    if (!m_pKindPane->Create(m_hWnd, Res_GetStringModule())) {
        // The pointer must not outlive a failed pane: FinishEditing takes any non-null value for
        // an open one.
        delete m_pKindPane;
        m_pKindPane = nullptr;
        return TRUE;
    }
    const HWND pane = m_pKindPane->GetHwnd();
    ::SetForegroundWindow(pane);
    ::SetActiveWindow(pane);
    ::ShowWindow(pane, SW_SHOW);
    ::UpdateWindow(pane);
    if (m_pForm)
        m_pForm->m_nCloseAction = COMPOSE_CLOSE_DISCARD;
    return TRUE;
}

BOOL CComposerFrame::IsMessageEmpty()
{
    return !m_pSlideModel || !m_pSlideModel->HasMedia(FALSE);
}

BOOL CComposerFrame::IsForwardWithoutDownload()
{
    // LoadSlides adds no first or signature slide to such a message, and FinishEditing records
    // state 6 instead of writing slides back. LoadMessage changes states 3 and 6 to 1 for replies,
    // so those are never treated this way.
    return (m_nMessageState == 3 || m_nMessageState == 6) &&
           (m_nComposeAction == COMPOSE_MODE_FORWARD || m_nComposeAction == COMPOSE_MODE_EDIT);
}

BOOL CComposerFrame::CollectSmsFallback(CString *recipients, CString *text)
{
    if (!IsWindow() || !m_pHeader || !recipients || !text)
        return FALSE;
    CString to, cc, bcc;
    m_pHeader->GetRecipients(&to, &cc, &bcc);
    CString list = to + cc + bcc;
    Addr_CollapseSeparators(&list);
    Addr_StripDisplayNames(&list);
    Addr_RestoreAlphaTag(&list);
    // An empty list becomes a single ';', from which KeepPhoneNumbers makes an empty string. The
    // function still returns TRUE then, so the caller has to check for recipients itself.
    if (list.IsEmpty() || list[list.GetLength() - 1] != u';')
        list += u';';
    *recipients = KeepPhoneNumbers(list);

    m_pHeader->GetSubject(text);
    if (m_pSlideModel) {
        for (int i = 0; i < m_pSlideModel->GetSlideCount(); ++i) {
            const CString path = ModelPartPath(m_pSlideModel, SlotPart(m_pSlideModel->GetSlide(i), SLIDE_SLOT_TEXT));
            if (path.IsEmpty())
                continue;
            CString slideText;
            File_ReadUcs2Text(path, &slideText, FALSE, FALSE);
            // The space goes only between pieces: subject "Hi" with slide texts "a" and "b" gives
            // "Hi a b", and an empty subject gives "a b".
            if (!text->IsEmpty())
                *text += u' ';
            *text += slideText;
        }
    }
    return TRUE;
}

BOOL CComposerFrame::SaveAsTemplate(BOOL confirmed)
{
    if (!IsWindow() || !m_pSlideModel || !m_pMessage || !confirmed)
        return FALSE;
    CTemplateStore store;
    Template_OpenStore(&store);
    // The header is written to the message first, because the template's name is read from the
    // message's subject below.
    if (m_pHeader)
        m_pHeader->SaveToMessage(TRUE);

    CString name;
    if (CMsgProps *props = m_pMessage->GetProps())
        props->GetSubject(&name);
    if (name.IsEmpty())
        name = Res_LoadUiString(IDS_BUBBLE_NO_SUBJECT);
    if (store.Exists(name)) {
        if (Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_TEMPLATE_EXISTS, MB_YESNO) != IDYES) {
            store.RemoveAll();
            return FALSE;
        }
        store.RemoveTemplate(name);
    }
    // The question above lets other window messages run while it is open, so the form may have
    // closed in the meantime.
    if (!IsWindow() || !m_pMessage || !m_pSlideModel || !QVR_Global::GetGlobal()->m_hFormWnd)
        return FALSE;

    CString package;
    m_pMessage->GetPackagePath(&package);
    // The chooser shows the first picture of the message, else its first
    // video.
    CString preview;
    // The slot is the outer loop, so a picture on the last slide is preferred to a video on the
    // first. With neither, the preview path stays empty.
    for (int slot : {SLIDE_SLOT_IMAGE, SLIDE_SLOT_VIDEO}) {
        for (int i = 0; i < m_pSlideModel->GetSlideCount() && preview.IsEmpty(); ++i)
            preview = ModelPartPath(m_pSlideModel, SlotPart(m_pSlideModel->GetSlide(i), slot));
        if (!preview.IsEmpty())
            break;
    }
    // AddTemplate receives the package by its path, so the current content has to be saved before
    // the call.
    m_pMessage->SaveContent();
    if (!store.AddTemplate(name, package, preview, 0))
        return FALSE;
    Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_TEMPLATE_SAVED, 0);
    return TRUE;
}
