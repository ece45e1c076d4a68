// The roads out of the compose window: close (with or without the keep
// question), send, send the text as a text message instead, and the close
// forced by the MMS policy. Each road ends by telling the host that the form
// is done; the host then closes the form, which destroys this window.
#include "forms/compose/ComposeWindow.h"

#include "core/address/Fdn.h"
#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHandOff.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/CreationMode.h"
#include "forms/compose/VoiceMailItem.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/mapi.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/OperatorProfile.h"
#include "store/SlideModel.h"

namespace {

// Used when the slide limit setting is 0 or unset.
constexpr int kDefaultMaxSlides = 9;
constexpr UINT kCreationSaveDraft = 4;
constexpr UINT kCreationSend = 5;
// A message state: sent on without being downloaded.
constexpr int kStateForwardedUnretrieved = 6;
constexpr DWORD kFlagForwardedUnretrieved = 0x20;
// Passed as lParam by SendCompose when the user has already agreed to a text message. A menu
// command has 0 there, so the two can be told apart.
constexpr LPARAM kSkipSmsQuestion = -1;

HINSTANCE LeaveStrings()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global ? global->m_hInstance : nullptr;
}

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(LeaveStrings(), id);
    return text;
}

// Switches on the slide limit check when saving and sending, and the size confirmation before a
// send.
BOOL MarbekRules()
{
    return Config_GetDword(SETTING_DWORD_DEFINE_MARBEK_VERSION) != 0;
}

// The actions that answer or pass on an existing message. CloseCompose words its question for them
// as for a new message, and reports a discard to the form only for them.
BOOL IsAnswerable(int action)
{
    return action == COMPOSE_MODE_REPLY || action == COMPOSE_MODE_REPLY_ALL || action == COMPOSE_MODE_FORWARD;
}

}  // namespace

// Asked again after every modal step: the host may close the form while a
// message box is up, which takes the message, the model and the header.
#define LEAVE_GUARD(needModel, needHeader) (CanAct(TRUE, (needModel)) && (!(needHeader) || m_pHeader))

// With the setting at 0 the limit is 9: nine slides pass, ten are refused with both numbers in the
// text. Without a model the answer is FALSE, so callers stop.
BOOL CComposeWindow::CheckSlideLimit()
{
    if (!m_pSlideModel)
        return FALSE;
    DWORD limit = Config_GetDword(SETTING_DWORD_MAX_SLIDES);
    if (limit == 0)
        limit = kDefaultMaxSlides;
    const int count = m_pSlideModel->GetSlideCount();
    if (count <= int(limit))
        return TRUE;
    CString text;
    text.Format(LoadText(IDS_COMPOSE_TOO_MANY_SLIDES), count, int(limit));
    Ui_MessageBoxText(m_hWnd, text, 0);
    return FALSE;
}

// Passes at once when the message has no voice item or no slide. Otherwise a recording or a file
// path is needed, with one exception when saving.
BOOL CComposeWindow::CheckVoiceRecording(int mode)
{
    if (!m_pVoiceMailItem || !m_pSlideModel || m_pSlideModel->GetSlideCount() < 1)
        return TRUE;
    CString path;
    m_pVoiceMailItem->GetFilePath(&path);
    if (m_pVoiceMailItem->HasRecording() || !path.IsEmpty())
        return TRUE;

    // Only for saving: a send without a recording is refused even when the header is untouched.
    if (mode == 1 && m_pHeader && !m_pHeader->IsHeaderChanged()) {
        CString to, cc, bcc, subject;
        m_pHeader->GetRecipients(&to, &cc, &bcc);
        m_pHeader->GetSubject(&subject);
        // An untouched voice message may be left without a recording.
        if (to.IsEmpty() && cc.IsEmpty() && bcc.IsEmpty() && subject.IsEmpty())
            return TRUE;
    }
    CString name;
    Config_GetString(SETTING_STRING_VOICEMAIL_NAME, &name, 260);
    CString text;
    text.Format(LoadText(mode == 1 ? IDS_COMPOSE_VOICE_UNRECORDED_SAVE : IDS_COMPOSE_VOICE_UNRECORDED_SEND),
                static_cast<LPCWSTR>(name));
    Ui_MessageBoxText(m_hWnd, text, MB_ICONEXCLAMATION);
    return FALSE;
}

// IDOK in the low word saves without asking; anything else asks if something changed. The result
// is 0 on every path: a refusal shows in returning before the host is told, which leaves the
// window open.
LRESULT CComposeWindow::CloseCompose(WPARAM wParam, LPARAM)
{
    if (!LEAVE_GUARD(FALSE, FALSE))
        return 0;
    BOOL save = LOWORD(wParam) == IDOK;

    if (m_pHeader && m_pSlideModel) {
        BOOL discard = FALSE;
        if (!save) {
            if (m_pHeader->IsHeaderChanged() || m_pSlideModel->m_bModified) {
                const BOOL plainCompose = m_nComposeAction == COMPOSE_MODE_NEW || IsAnswerable(m_nComposeAction);
                // A message opened in some other way, such as for editing, is asked about its
                // changes. With a start-up attachment the question is about the whole message
                // again.
                const UINT question =
                    !plainCompose && !m_bStartupAttachment ? IDS_COMPOSE_KEEP_CHANGES : IDS_COMPOSE_KEEP_MESSAGE;
                const int answer = Ui_MessageBoxId(m_hWnd, question, MB_YESNOCANCEL | MB_ICONQUESTION);
                if (!LEAVE_GUARD(TRUE, TRUE) || answer == IDCANCEL)
                    return 0;
                if (answer == IDYES)
                    save = TRUE;
                else
                    discard = TRUE;
            } else {
                // Nothing was changed, so the window closes without a question and without saving.
                discard = TRUE;
            }
        }

        if (save) {
            if (MarbekRules() && !CheckSlideLimit())
                return 0;
            // The checks can show message boxes, so the guard is asked again between the steps.
            // Skipping one would let the next line use a header or model that is already deleted.
            if (!LEAVE_GUARD(TRUE, TRUE) || !CheckVoiceRecording(1))
                return 0;
            if (!LEAVE_GUARD(TRUE, TRUE))
                return 0;
            // Committed before the size is taken below, so that the recording is part of the
            // message being measured.
            CommitVoiceRecording();
            if (!LEAVE_GUARD(TRUE, TRUE))
                return 0;
            if (m_pHeader->IsHeaderChanged()) {
                m_pHeader->SaveToMessage(FALSE);
                ScrollToFocusArea();
            }
            // An insert command is still running and may be in a modal picker, so the close is
            // given up here; the window stays open.
            if (m_bInserting || !LEAVE_GUARD(TRUE, TRUE))
                return 0;
            if (!m_pHeader->CheckRecipients(m_hWnd) || !LEAVE_GUARD(TRUE, TRUE))
                return 0;
            if (Config_GetDword(SETTING_DWORD_NEED_CHECK_MSG_SIZE)) {
                const DWORD size = DWORD(m_pSlideModel->GetMessageSize());
                // A size equal to the limit passes. When saving, this check depends on a setting;
                // SendCompose makes it for every message with downloaded content.
                if (Config_GetMaxSendSize() < size) {
                    Ui_WarnSizeOverLimit(m_hWnd, size);
                    return 0;
                }
            }
            if (!CreationMode_CheckMessage(m_pSlideModel, m_hWnd, TRUE, kCreationSaveDraft) ||
                !LEAVE_GUARD(TRUE, TRUE))
                return 0;
        } else if (discard) {
            m_pHeader->RestoreOriginalHeader();
        }

        // Set before the host is told, since the form reads its close action from here on. A new
        // message or a reopened draft keeps the action it had.
        if (!save && IsAnswerable(m_nComposeAction) && m_pForm)
            m_pForm->m_nCloseAction = COMPOSE_CLOSE_DISCARD;
        FinishEditing(save, FALSE);
        // Ending the edit can take the window with it, and the input panel call needs a live
        // handle.
        if (!IsWindow())
            return 0;
        SHSipPreference(m_hWnd, SIP_DOWN);
    } else if (!save && !m_bEditMode) {
        CString subject;
        CMsgProps *props = m_pMessage->GetProps();
        if (props && props->GetSubject(&subject)->IsEmpty())
            m_bDiscardOnClose = TRUE;
    }

    // Posted, not sent: the host's close destroys this window, so this handler must have returned
    // first. The template change mark is cleared because it belongs to the form being closed.
    if (m_hHostWnd) {
        if (::IsWindow(m_hHostWnd))
            ::PostMessageW(m_hHostWnd, WM_COMMAND, IDOK, 0);
        if (CMMSGlobal *global = Forms_GetMMSGlobal())
            global->m_bTemplateChange = FALSE;
    }
    return 0;
}

// The checks run from the cheap ones on the header to those that write the slides. Until the
// submit, a refusal returns with the window open and the message still editable; after it the form
// closes, whether the submit worked or not.
LRESULT CComposeWindow::SendCompose(WPARAM, LPARAM)
{
    if (!LEAVE_GUARD(TRUE, TRUE))
        return 0;
    if (!CheckVoiceRecording(2) || !LEAVE_GUARD(TRUE, TRUE))
        return 0;
    if (m_pHeader->IsHeaderChanged()) {
        m_pHeader->SaveToMessage(FALSE);
        ScrollToFocusArea();
    }
    if (m_bInserting || !LEAVE_GUARD(TRUE, TRUE))
        return 0;
    if (!m_pHeader->CheckRecipients(m_hWnd) || !LEAVE_GUARD(TRUE, TRUE))
        return 0;

    CString to, cc, bcc;
    m_pHeader->GetRecipients(&to, &cc, &bcc);
    // Refused recipients stop the send before the recording is committed and the slides are
    // written back.
    if (!Addr_CheckFdnRecipients(to, cc, bcc)) {
        if (CMMSGlobal *global = Forms_GetMMSGlobal())
            global->MessageBoxW(m_hWnd, IDS_BUBBLE_WARNING_REFUSED, MB_ICONINFORMATION);
        return 0;
    }
    if (!LEAVE_GUARD(TRUE, TRUE))
        return 0;
    CommitVoiceRecording();
    if (!LEAVE_GUARD(TRUE, TRUE))
        return 0;

    const BOOL unretrieved = m_nMessageState == 3;
    // An empty message is offered as a text message instead. On No, or when there is no global
    // object to ask with, the empty message goes on through the normal send.
    if (IsMessageEmpty() && !IsForwardWithoutDownload()) {
        CMMSGlobal *global = Forms_GetMMSGlobal();
        const int answer = global ? global->MessageBoxW(m_hWnd, IDS_COMPOSE_NO_CONTENT, MB_YESNO) : IDNO;
        if (!LEAVE_GUARD(TRUE, TRUE))
            return 0;
        if (answer == IDYES) {
            // Posted so that this handler ends first. The lParam keeps OnSendAsSms from asking a
            // second time.
            PostMessage(WM_COMMAND, IDM_COMPOSE_SEND_AS_SMS, kSkipSmsQuestion);
            return 0;
        }
    }

    // The content was not downloaded, so the slide, size and write-back steps are left out. State
    // and flag are set on the properties before the header is saved to the message.
    if (unretrieved) {
        if (CMsgProps *props = m_pMessage->GetProps()) {
            props->SetState(kStateForwardedUnretrieved);
            props->SetFlags(props->GetFlags() | kFlagForwardedUnretrieved, FALSE, FALSE);
        }
        m_pHeader->SaveToMessage(TRUE);
    } else {
        if (MarbekRules() && !CheckSlideLimit())
            return 0;
        if (!LEAVE_GUARD(TRUE, TRUE))
            return 0;
        if (m_nComposeAction != COMPOSE_MODE_FORWARD) {
            CString package;
            // A missing package file forces the write-back below even if the user changed nothing.
            // Without the mark there would be no package to send.
            if (!File_Exists(*m_pMessage->GetPackagePath(&package)))
                m_pSlideModel->m_bModified = TRUE;
        }
        m_pHeader->UpdateAttachmentButton();
        m_pHeader->SaveToMessage(TRUE);
        if (!CreationMode_CheckMessage(m_pSlideModel, m_hWnd, TRUE, kCreationSend) || !LEAVE_GUARD(TRUE, TRUE))
            return 0;
        if (m_pSlideModel->m_bModified || m_bForwardSignature) {
            WriteBackSlides(FALSE, FALSE, FALSE);
            if (!LEAVE_GUARD(TRUE, TRUE))
                return 0;
        }
        // Measured after the write-back, so that the size is that of the slides as they will be
        // sent.
        const DWORD size = DWORD(m_pSlideModel->GetMessageSize());
        if (Config_GetMaxSendSize() < size) {
            Ui_WarnSizeOverLimit(m_hWnd, size);
            return 0;
        }
        if (MarbekRules()) {
            CString text;
            // Whole kilobytes plus one, so the figure is not 0 for a small message: 1000 bytes
            // show as 1, and 51200 bytes, exactly 50 KB, show as 51.
            text.Format(LoadText(IDS_COMPOSE_CONFIRM_SIZE), int((size >> 10) + 1));
            const int answer = Ui_MessageBoxText(m_hWnd, text, MB_YESNO | MB_ICONQUESTION);
            if (!LEAVE_GUARD(TRUE, TRUE))
                return 0;
            if (answer != IDYES) {
                UpdateWindow();
                return 0;
            }
        }
    }

    // The code reaches the host only after the store took the message: a
    // failed submit keeps the draft and says so, instead of passing as sent.
    BOOL sent = FALSE;
    if (IMessage *message = m_pMessage->OpenMapiMessage()) {
        // The model and the header are given up before the store takes the message. Both pointers
        // are cleared, so a later guard that needs them fails instead of using freed objects. If
        // the message can't be opened they stay.
        delete m_pSlideModel;
        m_pSlideModel = nullptr;
        delete m_pHeader;
        m_pHeader = nullptr;
        sent = SUCCEEDED(message->SubmitMessage(0));
        message->Release();
    }
    // Set before the host is asked to close. A submit that failed, or was not reached because the
    // message did not open, counts as saved, so the draft is kept.
    if (m_pForm)
        m_pForm->m_nCloseAction = sent ? COMPOSE_CLOSE_SENT : COMPOSE_CLOSE_SAVED;
    if (!sent)
        Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_SEND_FAILED_KEPT, MB_ICONEXCLAMATION);

    if (m_hHostWnd) {
        if (::IsWindow(m_hHostWnd))
            ::PostMessageW(m_hHostWnd, WM_COMMAND, IDOK, 0);
        if (CMMSGlobal *global = Forms_GetMMSGlobal())
            global->m_bTemplateChange = FALSE;
    }
    return 0;
}

// Recipients and text are collected before the question, while the header is known to exist. After
// the question they are local copies, so that guard no longer asks for the header.
LRESULT CComposeWindow::OnSendAsSms(WPARAM, LPARAM lParam)
{
    if (!LEAVE_GUARD(FALSE, TRUE))
        return 0;
    CString recipients, text;
    CollectSmsFallback(&recipients, &text);
    if (lParam != kSkipSmsQuestion) {
        CMMSGlobal *global = Forms_GetMMSGlobal();
        // Without a global object the answer counts as No, and the message stays as it is.
        const int answer = global ? global->MessageBoxW(m_hWnd, IDS_COMPOSE_CONFIRM_SMS, MB_YESNO) : IDNO;
        if (!LEAVE_GUARD(FALSE, FALSE) || answer != IDYES)
            return 0;
    }
    // The MMS is given up only once a text message form took the text over.
    if (Msg_ComposeByKind(m_hWnd, recipients, MSG_COMPOSE_SMS, text))
        m_bDiscardOnClose = TRUE;
    return 0;
}

// The user can't refuse this close, so there are no slide, recipient or size checks that could
// hold it up. What there is gets saved as a draft.
LRESULT CComposeWindow::OnPolicyClose(WPARAM, LPARAM)
{
    if (!LEAVE_GUARD(FALSE, FALSE))
        return 0;
    const CString caption = LoadText(IDS_POLICY_CAPTION);
    ::MessageBoxW(m_hWnd, LoadText(IDS_POLICY_OFF), caption, MB_ICONEXCLAMATION);
    if (!IsWindow())
        return 0;
    // Unlike in the other roads, a failed guard here skips the saving but does not return: the
    // host must still be told to close as long as the window exists.
    if (LEAVE_GUARD(TRUE, TRUE)) {
        CommitVoiceRecording();
        if (LEAVE_GUARD(TRUE, TRUE) && m_pHeader->IsHeaderChanged()) {
            m_pHeader->SaveToMessage(FALSE);
            ScrollToFocusArea();
        }
        if (LEAVE_GUARD(TRUE, TRUE))
            FinishEditing(TRUE, FALSE);
    }
    if (!IsWindow())
        return 0;
    SHSipPreference(m_hWnd, SIP_DOWN);
    if (m_hHostWnd) {
        if (::IsWindow(m_hHostWnd))
            ::PostMessageW(m_hHostWnd, WM_COMMAND, IDOK, 0);
        if (CMMSGlobal *global = Forms_GetMMSGlobal())
            global->m_bTemplateChange = FALSE;
    }
    return 0;
}
