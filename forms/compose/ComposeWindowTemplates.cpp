// Templates on the compose window: the chooser a new message starts with, a
// change of template on request, applying the chosen one or giving the
// change up, and saving the message as a template.
#include "forms/compose/ComposeWindow.h"

#include <memory>
#include <new>

#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeConfig.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/CreationMode.h"
#include "forms/compose/TemplateChooserDlg.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/OperatorProfile.h"
#include "store/SlideModel.h"

namespace {

constexpr int kMaxClassChars = 64;

CTemplateChooserDlg *ChooserOf(CBaseWnd *wnd)
{
    return dynamic_cast<CTemplateChooserDlg *>(wnd);
}

void DeleteChooser(CBaseWnd **chooser)
{
    delete *chooser;
    *chooser = nullptr;
}

void SetTitleButton(HWND hwnd, DWORD state)
{
    if (hwnd && ::IsWindow(hwnd))
        SHDoneButton(hwnd, state);
}

CMMSGlobal *FormsGlobal()
{
    return Forms_GetMMSGlobal();
}

}  // namespace

BOOL CComposeWindow::OnMessageLoaded(int buildPanels, BOOL noAdd, int offerTemplates, int startAction)
{
    if (const CMMSGlobal *global = FormsGlobal();
        global && global->m_bRefuseForm && m_pForm && global->m_pRefusedForm == static_cast<IMessageFormEx *>(m_pForm))
        return TRUE;

    BOOL started = !m_strInitialText.IsEmpty() || !QVR_Global::GetGlobal()->m_strFormsText.IsEmpty();
    if (CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr) {
        CString to, cc, bcc, subject;
        props->GetRecipients(&to, &cc, &bcc);
        props->GetSubject(&subject);
        started = started || !to.IsEmpty() || !cc.IsEmpty() || !bcc.IsEmpty() || !subject.IsEmpty();
    }
    CString mmsClass;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, kMaxClassChars);
    const BOOL videoMessage =
        Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) && (m_bVideoMessage || m_nMessageMode == MESSAGE_MODE_VIDEO);
    if (m_bEditMode && offerTemplates && m_nComposeAction == COMPOSE_MODE_NEW && !videoMessage && !started &&
        Config_GetAlwaysChooseCustom() == 0 && lstrcmpW(m_strMessageClass, mmsClass) == 0 && !m_pTemplateChooser &&
        OpenTemplateChooser())
        return TRUE;

    if (startAction) {
        StartStartupAction();
        if (!CanAct())
            return FALSE;
    }
    DeleteChooser(&m_pTemplateChooser);
    if (buildPanels)
        return BuildPanels(noAdd);
    return TRUE;
}

BOOL CComposeWindow::OpenTemplateChooser()
{
    DeleteChooser(&m_pTemplateChooser);
    auto *chooser = new (std::nothrow) CTemplateChooserDlg;
    if (!chooser)
        return FALSE;
    m_pTemplateChooser = chooser;
    if (!chooser->Show(m_hWnd, Res_GetStringModule(), Res_LoadUiString(IDS_TEMPLATE_CUSTOM_NAME)) ||
        !chooser->IsWindow()) {
        DeleteChooser(&m_pTemplateChooser);
        return FALSE;
    }
    // A focus hand-back the window still has pending would take the keys
    // from the chooser.
    if (m_nFocusTimer) {
        KillTimer(m_nFocusTimer);
        m_nFocusTimer = 0;
    }
    SetForegroundWindow(chooser->m_hWnd);
    SetActiveWindow(chooser->m_hWnd);
    chooser->ShowWindow(SW_SHOW);
    chooser->UpdateWindow();
    return TRUE;
}

LRESULT CComposeWindow::OnChangeTemplate(WPARAM, LPARAM)
{
    if (!CanAct(TRUE))
        return 0;
    SetTitleButton(m_hWnd, SHDB_SHOWCANCEL);
    CMMSGlobal *global = FormsGlobal();
    const int answer = global ? global->MessageBoxW(m_hWnd, IDS_COMPOSE_CHANGE_TEMPLATE, MB_OKCANCEL) : IDCANCEL;
    if (!CanAct(TRUE))
        return 0;
    if (answer != IDOK) {
        SetTitleButton(m_hWnd, SHDB_SHOW);
        return 0;
    }
    if ((global = FormsGlobal())) {
        global->m_bTemplateChange = TRUE;
        // The message is open for a template again, whatever it held.
        global->m_bTemplatePending = TRUE;
    }
    OpenTemplateChooser();
    return 0;
}

LRESULT CComposeWindow::OnTemplateChosen(WPARAM, LPARAM lParam)
{
    CTemplateChooserDlg *chooser = ChooserOf(m_pTemplateChooser);
    if (!CanAct(TRUE) || !chooser)
        return 0;
    CString to, cc, bcc;
    if (m_pHeader && m_pHeader->IsWindow()) {
        m_hFocusWnd = m_pHeader->GetDlgItem(IDC_HEADER_TO);
        m_pHeader->GetRecipients(&to, &cc, &bcc);
    }

    CString templatePath, title;
    chooser->GetSelection(&templatePath, &title);
    const CString untitled = Res_LoadUiString(IDS_BUBBLE_NO_SUBJECT);
    if (!untitled.IsEmpty() && title.GetLength() >= untitled.GetLength() &&
        lstrcmpW(CString(static_cast<LPCWSTR>(title), untitled.GetLength()), untitled) == 0)
        title.Empty();

    CString package;
    m_pMessage->GetPackagePath(&package);
    if (templatePath.IsEmpty()) {
        DeleteFileW(package);
        if (Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA))
            m_bSignatureAdded = FALSE;
    } else {
        if (m_pForm)
            m_pForm->m_nCloseAction = COMPOSE_CLOSE_SAVED;
        CopyFileW(templatePath, package, FALSE);
    }

    const BOOL reloaded = ReloadAfterTemplate(TRUE);
    if (!CanAct(TRUE))
        return 0;
    if (CMMSGlobal *global = FormsGlobal())
        global->m_bTemplateChange = FALSE;
    if (!reloaded) {
        if (m_pForm)
            m_pForm->m_nCloseAction = lParam ? COMPOSE_CLOSE_SAVED : COMPOSE_CLOSE_DISCARD;
        DeleteFileW(package);
        return 1;
    }

    m_pMessage->UpdateSize(0);
    if (CMsgProps *props = m_pMessage->GetProps()) {
        props->SetSubject(title);
        props->SetRecipients(to, cc, bcc);
    }
    if (m_pForm)
        m_pForm->m_nCloseAction = COMPOSE_CLOSE_DISCARD;
    {
        const CWaitCursor waitCursor;
        LoadSlides(1, FALSE, 0, 0);
    }
    if (!CanAct(TRUE, TRUE))
        return 1;
    if (m_pSlideModel->HasMedia(FALSE))
        m_pSlideModel->m_bModified = TRUE;
    SetTitleButton(m_hWnd, SHDB_SHOW);
    if (m_pHeader && m_pHeader->IsWindow()) {
        SetTitleButton(m_pHeader->m_hWnd, SHDB_SHOW);
        m_pHeader->PostMessage(WM_MMS_RECIPIENT_FOCUS, 1, LPARAM(m_pHeader->GetDlgItem(IDC_HEADER_TO)));
    }
    SipShowIM(SIPF_OFF);
    return 1;
}

LRESULT CComposeWindow::OnTemplateChangeAbandoned(WPARAM, LPARAM)
{
    if (!CanAct(TRUE))
        return 0;
    SetTitleButton(m_hWnd, SHDB_SHOW);
    if (m_pHeader && m_pHeader->IsWindow())
        SetTitleButton(m_pHeader->m_hWnd, SHDB_SHOW);
    CString package;
    m_pMessage->GetPackagePath(&package);
    DeleteFileW(package);
    CString to, cc, bcc;
    if (m_pHeader && m_pHeader->IsWindow())
        m_pHeader->GetRecipients(&to, &cc, &bcc);

    ReloadAfterTemplate(FALSE);
    if (!CanAct(TRUE))
        return 0;
    if (CMMSGlobal *global = FormsGlobal())
        global->m_bTemplateChange = FALSE;
    m_pMessage->UpdateSize(0);
    if (CMsgProps *props = m_pMessage->GetProps()) {
        props->SetSubject(u"");
        props->SetRecipients(to, cc, bcc);
    }
    m_nComposeAction = COMPOSE_MODE_NEW;
    LoadSlides(1, FALSE, 1, 0);
    if (!CanAct(TRUE, TRUE))
        return 0;
    if (m_pHeader && m_pHeader->IsWindow())
        m_pHeader->PostMessage(WM_MMS_RECIPIENT_FOCUS, 1, LPARAM(m_pHeader->GetDlgItem(IDC_HEADER_TO)));
    m_pSlideModel->m_bModified = TRUE;
    return 0;
}

LRESULT CComposeWindow::OnSaveAsTemplate(WPARAM, LPARAM)
{
    if (!CanAct(TRUE, TRUE))
        return 0;
    if (Config_GetDword(SETTING_DWORD_DEFINE_MARBEK_VERSION) && (!CheckSlideLimit() || !CanAct(TRUE, TRUE)))
        return 0;
    CString folder;
    m_pSlideModel->GetPartFolder(folder);
    if (Msg_HasProtectedPart(folder, m_pSlideModel)) {
        Ui_MessageBoxText(m_hWnd, Res_LoadUiString(IDS_COMPOSE_TEMPLATE_PROTECTED), MB_ICONINFORMATION);
        return 0;
    }
    if (Config_GetDword(SETTING_DWORD_NEED_CHECK_MSG_SIZE)) {
        const DWORD size = DWORD(m_pSlideModel->GetMessageSize());
        if (Config_GetMaxSendSize() < size) {
            Ui_WarnSizeOverLimit(m_hWnd, size);
            return 0;
        }
    }
    if (!CreationMode_CheckMessage(m_pSlideModel, m_hWnd, TRUE, 1) || !CanAct(TRUE, TRUE))
        return 0;
    SaveAsTemplate(TRUE);
    File_CheckFreeSpace(0);
    return 0;
}
