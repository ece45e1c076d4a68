// The compose frame's loading of a stored message into its slide model and
// the writing back of the slides: the first and the signature slide of a new
// message, whether it counts as modified, the close-time finish step, slide
// texts written from the text editor and a template copied over the package.
#include "forms/compose/ComposerFrame.h"

#include <utility>

#include "core/files/FileUtils.h"
#include "core/files/FileSpace.h"
#include "core/files/SafeSave.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/media/MediaFilters.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/CreationMode.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/ShellHelpers.h"
#include "forms/toolkit/SlideArea.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/PhotoFiles.h"
#include "platform/nls.h"
#include "resources/tessaly_res.h"
#include "store/MessageNetwork.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"
#include "store/SlideModel.h"

namespace {

constexpr COLORREF kSignatureBackground = 0xFFFFFF;
constexpr int kSignatureFontSize = 12;
constexpr int kTemplatePictureQuality = 90;

BOOL Setting(int id)
{
    return Config_GetDword(id) != 0;
}

// A slide text file: the byte-order mark FF FE and the UTF-16 text. The old
// file stays as it was unless the new one was written whole.
BOOL WriteSlideTextFile(LPCWSTR path, LPCWSTR text)
{
    return File_SaveReplacing(path, [text](const FileHandle &file) {
        static const BYTE bom[2] = {0xFF, 0xFE};
        const DWORD bytes = DWORD(lstrlenW(text)) * sizeof(WCHAR);
        return File_WriteExactly(file, bom, sizeof(bom)) && (bytes == 0 || File_WriteExactly(file, text, bytes));
    });
}

// What a text adds to the message: its UTF-8 bytes with the terminating
// zero, and the UTF-8 mark when one is written in front.
int TextUtf8Size(LPCWSTR text)
{
    if (!text || !*text)
        return 0;
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (Setting(SETTING_DWORD_ENABLE_INSERT_UTF8_BOM))
        bytes += 3;
    return bytes;
}

MMS_PART *SlotPart(const MMS_SLIDE *slide, int slot)
{
    return slide && slide->media[slot] ? slide->media[slot]->part : nullptr;
}

// The slide's text part was replaced by a new one while the old stood aside:
// the new part takes the old one's style flags, and the old one goes as the
// model removes any text, leaving its style with the slide.
void DropReplacedText(CSlideModel &model, MMS_SLIDE *slide, MMS_SLIDE_MEDIA *oldText)
{
    MMS_SLIDE_MEDIA *const newText = slide->media[SLIDE_SLOT_TEXT];
    if (oldText->part && newText->part) {
        newText->part->hasFontColor = oldText->part->hasFontColor;
        newText->part->hasBgColor = oldText->part->hasBgColor;
        newText->part->hasFontSize = oldText->part->hasFontSize;
    }
    slide->media[SLIDE_SLOT_TEXT] = oldText;
    model.RemoveMediaFromSlide(slide, MEDIA_KIND_TEXT, TRUE, FALSE);
    slide->media[SLIDE_SLOT_TEXT] = newText;
}

// The forms' words on the process's core object; a library without one has
// no template to offer.
BOOL TemplatePending()
{
    const CMMSGlobal *global = Forms_GetMMSGlobal();
    return global && global->m_bTemplatePending;
}

void SetTemplatePending(BOOL pending)
{
    if (CMMSGlobal *global = Forms_GetMMSGlobal())
        global->m_bTemplatePending = pending;
}

BOOL TemplateChange()
{
    const CMMSGlobal *global = Forms_GetMMSGlobal();
    return global && global->m_bTemplateChange;
}

}  // namespace

HRESULT CComposerFrame::LoadMessage(int mode, CMMSMessage *message)
{
    if (IsRefusedForm()) {
        m_nComposeAction = mode;
        return S_OK;
    }
    if (!message) {
        m_pMessage = nullptr;
        return ERROR_INVALID_PARAMETER;
    }
    m_pMessage = message;
    const CWaitCursor waitCursor;
    m_pContent = nullptr;
    delete m_pSlideModel;
    m_pSlideModel = nullptr;
    m_nComposeAction = mode;
    // A reply to a notification or a forward stub is an ordinary message.
    if ((m_nMessageState == 3 || m_nMessageState == 6) &&
        (mode == COMPOSE_MODE_REPLY || mode == COMPOSE_MODE_REPLY_ALL))
        m_nMessageState = 1;
    m_pMessage->UpdateSize(0);

    const BOOL noAdd = IsForwardWithoutDownload();
    if (!LoadSlides(0, noAdd, 1, 1))
        return E_FAIL;
    if (!ChooseMessageMode(mode == COMPOSE_MODE_FORWARD)) {
        Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_CONTENT_NOT_CLASS, 0);
        return E_FAIL;
    }
    return BuildPanels(noAdd) ? S_OK : E_FAIL;
}

BOOL CComposerFrame::LoadSlides(int a, BOOL noAdd, int c, int d)
{
    if (!m_pMessage)
        return FALSE;
    m_nLayout = SLIDE_LAYOUT_TEXT_BELOW;
    m_bSignatureLast = FALSE;

    if (CMsgProps *props = m_pMessage->GetProps()) {
        // A form without a class of its own leaves the stored one alone.
        if (!m_strMessageClass.IsEmpty())
            props->SetMessageClass(m_strMessageClass);
        props->SetSent(FALSE);
    }
    m_pContent = m_pMessage->GetContent(FALSE);
    if (!m_pContent)
        return FALSE;
    delete m_pSlideModel;
    m_pSlideModel = new (std::nothrow) CSlideModel(m_pMessage, FALSE);
    if (!m_pSlideModel || !m_pSlideModel->GetContent()) {
        delete m_pSlideModel;
        m_pSlideModel = nullptr;
        return FALSE;
    }

    if (!noAdd) {
        if (m_pSlideModel->IsEmpty()) {
            MMS_SLIDE *first = nullptr;
            if (m_pSlideModel->InsertSlide(-1, 0, &first) && first)
                first->duration = int(Smil_GetDefaultSlideDuration());
            AppendSignatureSlide();
            SetTemplatePending(TRUE);
        } else if (m_nComposeAction != COMPOSE_MODE_NEW) {
            AppendSignatureSlide();
            SetTemplatePending(TRUE);
        }
    }

    if (!m_pSlideModel)
        return FALSE;
    if (m_nComposeAction == COMPOSE_MODE_REPLY || m_nComposeAction == COMPOSE_MODE_REPLY_ALL) {
        m_pSlideModel->m_bModified = TRUE;
    } else if (m_nComposeAction == COMPOSE_MODE_NEW) {
        CString to, cc, bcc;
        CMsgProps *props = m_pMessage->GetProps();
        if (props && props->GetRecipients(&to, &cc, &bcc) && (!to.IsEmpty() || !cc.IsEmpty() || !bcc.IsEmpty()))
            m_pSlideModel->m_bModified = TRUE;
    }

    m_nLayout = Smil_GetLayoutKind(m_pContent);
    if (m_nLayout != SLIDE_LAYOUT_TEXT_ABOVE && m_nLayout != SLIDE_LAYOUT_TEXT_BELOW &&
        m_nLayout != SLIDE_LAYOUT_TEXT_LEFT && m_nLayout != SLIDE_LAYOUT_TEXT_RIGHT)
        m_nLayout = SLIDE_LAYOUT_TEXT_BELOW;
    Slide_LayoutRegions(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), m_pContent, m_nLayout);

    if (Setting(SETTING_DWORD_IS_SUPPORT_CDMA) &&
        (m_nComposeAction == COMPOSE_MODE_REPLY || m_nComposeAction == COMPOSE_MODE_REPLY_ALL)) {
        ToggleKindPane();
        if (m_pForm)
            m_pForm->m_nCloseAction = COMPOSE_CLOSE_DISCARD;
    }
    if (!m_pSlideModel->m_bModified)
        m_pSlideModel->m_bModified = m_bContentFiltered;
    return OnMessageLoaded(a, noAdd, c, d);
}

BOOL CComposerFrame::AppendSignatureSlide()
{
    if (!IsWindow() || !m_pSlideModel || !m_pMessage || m_bVoiceMail)
        return FALSE;
    const int count = m_pSlideModel->GetSlideCount();
    if (count >= int(Config_GetDword(SETTING_DWORD_MAX_SLIDES)))
        return FALSE;
    const BOOL cdma = Setting(SETTING_DWORD_IS_SUPPORT_CDMA);
    if (cdma && (m_bSignatureAdded ||
                 (m_bVideoMessage && count >= int(Config_GetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT)))))
        return FALSE;

    IMsgStore *store = QVR_Global::GetGlobal()->m_pMsgStore;
    if (!Store_GetUseSignature(store))
        return FALSE;
    switch (m_nComposeAction) {
    case COMPOSE_MODE_NEW:
        break;
    case COMPOSE_MODE_REPLY:
    case COMPOSE_MODE_REPLY_ALL:
        if (!Store_GetUseSignatureOnReply(store))
            return FALSE;
        break;
    case COMPOSE_MODE_FORWARD:
        if (!Setting(SETTING_DWORD_SUPPORT_SIGNATURE_WHEN_FORWARD) || !Store_GetUseSignatureOnReply(store))
            return FALSE;
        break;
    case COMPOSE_MODE_EDIT:
        // A resumed draft has its signature already, unless an attachment
        // handed over starts a new part of it.
        if (QVR_Global::GetGlobal()->m_strFormsText.IsEmpty()) {
            if (Setting(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE))
                if (CMsgProps *props = m_pMessage->GetProps())
                    m_bSignatureLast = props->GetExtraFlag();
            return FALSE;
        }
        break;
    default:
        return FALSE;
    }

    CString signature;
    if (!Store_GetSignature(store, &signature) || signature.IsEmpty())
        return FALSE;
    MMS_SLIDE *slide = nullptr;
    if (!m_pSlideModel->InsertSlide(count - 1, 0, &slide) || !slide)
        return FALSE;
    if (Setting(SETTING_DWORD_SIGNATURE_IN_LAST_SLIDE))
        m_bSignatureLast = TRUE;

    CString textFile;
    Path_GetTempTextFile(&textFile);
    if (WriteSlideTextFile(textFile, signature))
        AddMedia(count, textFile, 0, 0, kSignatureBackground, kSignatureFontSize, nullptr, TRUE);

    if (!m_pSlideModel)
        return FALSE;
    m_pSlideModel->m_nCurrentSlide = 0;
    // A signature alone does not make a message worth keeping.
    m_pSlideModel->m_bModified = m_nComposeAction == COMPOSE_MODE_EDIT;
    if (m_nComposeAction == COMPOSE_MODE_FORWARD)
        m_bForwardSignature = TRUE;
    if (cdma)
        m_bSignatureAdded = TRUE;
    return TRUE;
}

BOOL CComposerFrame::FinishEditing(BOOL save, BOOL quiet)
{
    if (!IsWindow() || !m_pMessage || !m_pSlideModel)
        return FALSE;
    if (Setting(SETTING_DWORD_IS_SUPPORT_CDMA) && m_pKindPane)
        return FALSE;
    if (m_bDiscardOnClose && m_pForm && !quiet) {
        m_pForm->m_nCloseAction = COMPOSE_CLOSE_DISCARD;
        return FALSE;
    }
    if (save && m_pForm && m_pHeader && m_pHeader->SaveToMessage(TRUE) && !quiet)
        m_pForm->m_nCloseAction = COMPOSE_CLOSE_SAVED;

    CommitVoiceRecording();

    if (!IsWindow() || !m_pMessage || !m_pSlideModel)
        return FALSE;
    if (!IsForwardWithoutDownload()) {
        if (m_pHeader && m_pHeader->IsHeaderChanged() &&
            (m_nComposeAction == COMPOSE_MODE_NEW || m_nComposeAction == COMPOSE_MODE_REPLY ||
             m_nComposeAction == COMPOSE_MODE_REPLY_ALL))
            m_pSlideModel->m_bModified = TRUE;
        if (save && (m_pSlideModel->m_bModified || m_bForwardSignature))
            WriteBackSlides(TRUE, TRUE, quiet);
    } else if (CMsgProps *props = m_pMessage->GetProps()) {
        props->SetState(6);
    }
    delete m_pSlideModel;
    m_pSlideModel = nullptr;
    if (m_pHeader)
        m_pHeader->m_bCanSave = FALSE;
    return TRUE;
}

BOOL CComposerFrame::WriteBackSlides(BOOL report, BOOL checkSpace, BOOL quiet)
{
    if (!IsWindow() || !m_pMessage || !m_pSlideModel)
        return FALSE;
    const CWaitCursor waitCursor;
    Msg_StampNetwork(m_pMessage);
    Msg_StampDate(m_pMessage);
    if (CMsgProps *props = m_pMessage->GetProps()) {
        if (!m_strMessageClass.IsEmpty())
            props->SetMessageClass(m_strMessageClass);
        props->ResetReports();
        props->SetExtraFlag(m_bSignatureLast);
    }
    // The flag stays set, so that a later finish step tries again.
    if (!m_pMessage->SaveContent())
        return FALSE;
    m_pSlideModel->m_bModified = FALSE;
    if (report && !quiet && m_pForm)
        m_pForm->m_nCloseAction = COMPOSE_CLOSE_SAVED;
    if (checkSpace)
        File_CheckFreeSpace(0);
    return TRUE;
}

BOOL CComposerFrame::SetSlideText(LPCWSTR text)
{
    if (!IsWindow() || !m_pSlideModel)
        return FALSE;
    MMS_SLIDE *slide = m_pSlideModel->GetCurrentSlide();
    if (!slide)
        return FALSE;
    const int current = m_pSlideModel->m_nCurrentSlide;
    const CWaitCursor waitCursor;
    const int size = TextUtf8Size(text);

    if (!text || !*text) {
        m_pSlideModel->UpdateTextPartSize(current, 0, 0);
        m_pSlideModel->RemoveMediaFromSlide(slide, MEDIA_KIND_TEXT, TRUE, FALSE);
        m_pSlideModel->m_bModified = TRUE;
        return TRUE;
    }

    MEDIA_TYPE type = 0;
    WCHAR *old = ReadCurrentSlideText(&type);
    const BOOL same = old && lstrcmpW(old, text) == 0;
    delete[] old;
    if (same)
        return FALSE;

    MMS_PART *part = SlotPart(slide, SLIDE_SLOT_TEXT);
    if (part && Media_Subtype(part->type) == Media_Subtype(MEDIA_TYPE_HTML)) {
        // The part keeps its name and recorded size; its file is replaced
        // whole or not at all.
        CString folder;
        m_pSlideModel->GetPartFolder(folder);
        if (!Part_IsPlainFileName(part->fileName) || !WriteSlideTextFile(folder + part->fileName, text))
            return FALSE;
        // Only the package holds the text once the form closes.
        m_pSlideModel->m_bModified = TRUE;
        return TRUE;
    }

    CString textFile;
    Path_GetTempTextFile(&textFile);
    if (!WriteSlideTextFile(textFile, text))
        return FALSE;
    const COLORREF color = m_pSlideModel->GetSlideTextColor(current);
    const COLORREF background = m_pSlideModel->GetSlideBackgroundColor(current);
    const int fontSize = m_pSlideModel->GetSlideFontSize(current);
    const int oldSize = part ? part->originalSize : 0;
    // The old text stays whole until its replacement is in place: a new part
    // that cannot be made (a full store) leaves the slide as it was.
    MMS_SLIDE_MEDIA *const oldText = std::exchange(slide->media[SLIDE_SLOT_TEXT], nullptr);
    AddMedia(current, textFile, 0, color, background, fontSize, nullptr, FALSE);
    // A message box of the failed add may have let the form close.
    slide = m_pSlideModel ? m_pSlideModel->GetSlide(current) : nullptr;
    MMS_SLIDE_MEDIA *const newText = slide ? slide->media[SLIDE_SLOT_TEXT] : nullptr;
    if (!newText) {
        if (slide)
            slide->media[SLIDE_SLOT_TEXT] = oldText;
        else
            delete oldText;
        return FALSE;
    }
    if (oldText)
        DropReplacedText(*m_pSlideModel, slide, oldText);
    m_pSlideModel->UpdateTextPartSize(current, size - oldSize, size);
    return TRUE;
}

BOOL CComposerFrame::ReloadAfterTemplate(BOOL checkKind)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!IsWindow() || !m_pMessage || !global->m_hFormWnd)
        return FALSE;
    // The frame's model points into the content freed below; the caller
    // loads the slides anew.
    delete m_pSlideModel;
    m_pSlideModel = nullptr;
    m_pMessage->DeletePartFolder();
    m_pMessage->FreeContent();
    m_pContent = nullptr;
    CSlideModel *model = new (std::nothrow) CSlideModel(m_pMessage, FALSE);
    if (!model || !model->GetContent()) {
        delete model;
        return FALSE;
    }
    auto gone = [this, global] { return !IsWindow() || !m_pMessage || !global->m_hFormWnd; };

    const HWND owner = m_pTemplateChooser && m_pTemplateChooser->IsWindow() ? m_pTemplateChooser->GetHwnd() : m_hWnd;
    if (!CreationMode_CheckMessage(model, owner, FALSE, 2) || gone() || !TemplatePending()) {
        delete model;
        return FALSE;
    }
    if (!checkKind) {
        m_pMessage->SaveContent();
        delete model;
        return TRUE;
    }

    const int kind = ClassifyContent(model);
    if (m_nMessageMode == MESSAGE_MODE_NONE || kind == 3 || kind == m_nMessageMode) {
        CString folder;
        model->GetPartFolder(folder);
        int box[2] = {};
        Config_GetCaptureSize(box);
        for (int i = model->GetSlideCount() - 1; i >= 0; --i) {
            const MMS_PART *picture = SlotPart(model->GetSlide(i), SLIDE_SLOT_IMAGE);
            if (!picture || !Part_IsPlainFileName(picture->fileName))
                continue;
            const CString path = folder + picture->fileName;
            Image_ShrinkFileToLimit(&path, box[0], box[1], kTemplatePictureQuality);
        }
        m_pMessage->SaveContent();
        delete model;
        return TRUE;
    }

    if (m_nMessageMode == MESSAGE_MODE_MMS)
        Ui_MessageBoxId(owner, IDS_COMPOSE_TEMPLATE_NOT_MMS, 0);
    else if (m_nMessageMode == MESSAGE_MODE_VIDEO)
        Ui_MessageBoxId(owner, IDS_COMPOSE_TEMPLATE_NOT_VIDEO, 0);
    delete model;
    if (!gone() && TemplateChange())
        SetTemplatePending(FALSE);
    return FALSE;
}
