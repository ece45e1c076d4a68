#include "forms/read/ReadView.h"

#include <new>
#include <vector>

#include "core/framework/DialogTemplate.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "forms/read/PlayController.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/toolkit/Toolbar.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"
#include "store/SlideModel.h"

namespace {

const MSGMAP_ENTRY kEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CReadView::OnInitDialog>(WM_INITDIALOG),
    // ---- Menus, commands and links (ReadViewMenus.cpp)
    MsgMap_Message<&CReadView::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CReadView::OnDetails>(IDM_READVIEW_DETAILS),
    MsgMap_Command<&CReadView::OnMessageText>(IDM_READVIEW_MESSAGE_TEXT),
    MsgMap_Command<&CReadView::OnTextPart>(IDM_READVIEW_TEXT_PART),
    MsgMap_Command<&CReadView::OnObjects>(IDM_READVIEW_OBJECTS),
    MsgMap_Command<&CReadView::OnPartList>(IDM_READVIEW_PART_LIST),
#ifdef IDM_READVIEW_FORWARD
    MsgMap_Command<&CReadView::OnReplySms>(IDM_READVIEW_REPLY_SMS),
    MsgMap_Command<&CReadView::OnReplyMms>(IDM_READVIEW_REPLY_MMS),
    MsgMap_Command<&CReadView::OnReplyVoiceMail>(IDM_READVIEW_REPLY_VOICEMAIL),
    MsgMap_Command<&CReadView::OnForward>(IDM_READVIEW_FORWARD),
#endif
    MsgMap_Message<&CReadView::OnHotKey>(WM_HOTKEY),
    MsgMap_Message<&CReadView::OnPolicyChanged>(WM_MMS_POLICY_CHANGED),
    MsgMap_Message<&CReadView::OnLinkActivated>(WM_HYPERTEXT_LINK),
    MsgMap_Message<&CReadView::OnLinkFocus>(WM_HYPERTEXT_FOCUS),
    MsgMap_Message<&CReadView::OnHtmlNotify>(WM_MMS_HTML_NOTIFY),
    MsgMap_Message<&CReadView::OnHtmlFolder>(WM_MMS_HTML_FOLDER),
    MsgMap_Command<&CReadView::OnDialLink>(IDM_LINK_CALL),
    MsgMap_Command<&CReadView::OnDialLink>(IDM_LINK_CALL_NUMBER),
    MsgMap_Command<&CReadView::OnOpenLink>(IDM_LINK_OPEN),
    MsgMap_Command<&CReadView::OnAddFavourite>(IDM_LINK_FAVOURITES),
    MsgMap_Command<&CReadView::OnSaveContact>(IDM_LINK_NEW_CONTACT),
    MsgMap_Command<&CReadView::OnSaveToContact>(IDM_LINK_EXISTING_CONTACT),
    MsgMap_Command<&CReadView::OnComposeToLink>(IDM_LINK_SMS),
    MsgMap_Command<&CReadView::OnComposeToLink>(IDM_LINK_MMS),
    MsgMap_Command<&CReadView::OnComposeToLink>(IDM_LINK_EMAIL),
    MsgMap_Command<&CReadView::OnComposeToLink>(IDM_LINK_VOICE_MAIL),
    MsgMap_Command<&CReadView::OnBlackList>(IDM_LINK_BLACK_LIST),
    // ---- end of menus, commands and links
    MsgMap_End(),
};

// "<n>: <file>, <file>" in the slots' order: picture, text, sound, video.
std::vector<CString> SlideLines(CMMSMessage *message)
{
    std::vector<CString> lines;
    CMsgContent *content = message->GetContent(FALSE);
    if (!content)
        return lines;
    int number = 0;
    for (LIST_NODE *node = content->m_slides.m_pHead; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        CString line;
        line.Format(u"%d:", ++number);
        BOOL first = TRUE;
        for (int slot = 0; slide && slot < SLIDE_SLOTS; ++slot) {
            const MMS_SLIDE_MEDIA *media = slide->media[slot];
            if (!media || !media->part)
                continue;
            line += first ? u" " : u", ";
            line += media->part->fileName;
            first = FALSE;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace

const MSGMAP CReadView::s_messageMap = {&CBaseDialog::s_messageMap, kEntries};

CReadView::CReadView() = default;

CReadView::~CReadView()
{
    DetachFromForm();
}

const MSGMAP *CReadView::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CReadView::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    // The slide a person would read first with a text stands for the
    // current one.
    CMsgContent *content = m_pMessage ? m_pMessage->GetContent(FALSE) : nullptr;
    for (LIST_NODE *node = content ? content->m_slides.m_pHead : nullptr; node; node = node->pNext) {
        const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(node->data);
        const MMS_SLIDE_MEDIA *text = slide ? slide->media[SLIDE_SLOT_TEXT] : nullptr;
        if (!text || !text->part || text->part->fileName.IsEmpty())
            continue;
        m_pMessage->GetPartFolder(&m_strTextPath);
        m_strTextPath += text->part->fileName;
        m_bHasText = TRUE;
        break;
    }
    m_pMenuBar = std::make_unique<CMenuBar>();
    m_pMenuBar->Create(m_hStringModule, m_hWnd, IDM_READVIEW_STANDIN, nullptr, FALSE, 0, 0);
    return TRUE;
}

int CReadView::GetPartCount() const
{
    CMsgContent *content = m_pMessage ? m_pMessage->GetContent(FALSE) : nullptr;
    return content ? content->GetAttachmentCount() : 0;
}

BOOL CReadView::ShowMessage(CMMSMessage *message, HWND window, HINSTANCE stringModule, int preview)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!message || !global->m_hFormWnd)
        return FALSE;
    CString subject;
    if (CMsgProps *props = message->GetProps())
        props->GetSubject(&subject);
    std::vector<CString> lines = SlideLines(message);

    const short lineHeight = 10;
    const short top = 4;
    const short linesHeight = short(lines.size()) * lineHeight;
    CDialogTemplate dialog(WS_POPUP | WS_CAPTION | WS_BORDER | WS_VISIBLE | DS_MODALFRAME, subject, 2, 20, 114,
                           short(top + linesHeight + 24));
    for (size_t i = 0; i < lines.size(); ++i)
        dialog.AddControl(WORD(READVIEW_FIRST_LINE + i), DIALOG_CLASS_STATIC, lines[i], WS_VISIBLE | SS_LEFT, 4,
                          short(top + short(i) * lineHeight), 106, lineHeight);
    const short buttons = short(top + linesHeight + 4);
    dialog.AddControl(IDOK, DIALOG_CLASS_BUTTON, u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 8, buttons, 46,
                      14);
    dialog.AddControl(IDCANCEL, DIALOG_CLASS_BUTTON, u"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 60, buttons,
                      46, 14);

    CReadView *view = new (std::nothrow) CReadView;
    if (!view)
        return FALSE;
    view->m_pMessage = message;
    view->m_hStringModule = stringModule ? stringModule : Res_GetStringModule();
    view->m_bPreview = preview;
    int ended = Dialog_DoModalIndirect(view, global->m_hInstance, dialog.Get(), window);
    delete view;
    return ended == IDOK;
}

// Defined here until the real view comes, so that the header's members the
// stand-in does not use are not called.
LRESULT CReadView::OnOK(WPARAM wParam, LPARAM lParam)
{
    return CBaseDialog::OnOK(wParam, lParam);
}

LRESULT CReadView::OnSettingChange(WPARAM wParam, LPARAM lParam)
{
    return CBaseDialog::OnSettingChange(wParam, lParam);
}

LRESULT CReadView::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
