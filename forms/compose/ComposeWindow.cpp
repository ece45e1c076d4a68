/*
 * Runs the compose window: it routes commands and messages, moves the focus between header fields
 * and slide panels, and keeps scrolling, input panel and layout in step. The message map leads to
 * the handlers, many of which ask CanAct first and again after a call that may have closed the
 * window. Layout starts from m_rcHeader: scrolling shifts that rectangle, and LayOut moves the
 * header there and places the slide panels after it. m_hFocusWnd remembers the focused part so
 * that a short timer can give the focus back. Closing first shuts the dialogs on top, then
 * DestroyAll takes down children, handles and window in turn.
 */
#include "forms/compose/ComposeWindow.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/AudioItem.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/ComposeRadioPane.h"
#include "forms/compose/ContactChooser.h"
#include "forms/compose/MsgOptionsDlg.h"
#include "forms/compose/SendOptionsDlg.h"
#include "forms/compose/SimpleItem.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/VisualItem.h"
#include "forms/compose/VoiceMailItem.h"
#include "forms/include/pravel/PravelExports.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/GestureInfo.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/Toolbar.h"
#include "platform/commctrl.h"
#include "platform/regnotify.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/SlideModel.h"

namespace {

// The navigation bar above the window and the soft-key bar below it, at
// 96 DPI.
constexpr int kBarUnits = 26;
// The key handlers post these as WM_COMMAND, so that a key takes the same road as the matching
// menu command.
constexpr UINT kCmdPreviousSlide = 40117;
constexpr UINT kCmdNextSlide = 40150;
constexpr UINT kCmdInsertPicture = 40008;
constexpr UINT kCmdInsertSound = 40009;
// The same id as the send entry in the message map; OnRecipientsPresent uses it to enable or grey
// the soft key.
constexpr UINT kCmdSend = 40020;
// Must stay equal to the number mapped to OnPolicyClose below, as OnSetFocus posts it.
constexpr UINT kPolicyClose = WM_USER + 303;
// A WM_SETTINGCHANGE code on which OnSettingChange compares the screen's orientation with the one
// last laid out.
constexpr UINT kNotifyCode3002 = 0x3002;

// Takes the address of the pointer so that the member itself becomes null; later tests with
// WindowOf then see no panel instead of a deleted one.
template <class T>
void DeleteAndClear(T **object)
{
    delete *object;
    *object = nullptr;
}

// Gives null both for a missing object and for one without a window, so callers need a single test
// before they use the handle.
HWND WindowOf(const CBaseWnd *wnd)
{
    return wnd && wnd->IsWindow() ? wnd->m_hWnd : nullptr;
}

// The zeroed rectangle makes the height 0 if the window cannot be measured.
int WindowHeight(HWND hwnd)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
}

// The rectangle is mapped as two points from screen to parent coordinates. Parts scrolled out at
// the top give negative values, which the scrolling code relies on.
RECT RectInClient(HWND hwnd, HWND parent)
{
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// 0 while the input panel is down, so callers can subtract the result without asking whether it is
// up.
int SipHeight(const SIPINFO &sip)
{
    return (sip.fdwFlags & SIPF_ON) ? sip.rcSipRect.bottom - sip.rcSipRect.top : 0;
}

SIPINFO ReadSip()
{
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    // When the state cannot be read the panel counts as down, and the layout then uses the full
    // height.
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0))
        sip.fdwFlags = SIPF_OFF;
    return sip;
}

}  // namespace

namespace {

// Ties each command or message to its handler; a new handler does nothing until it has an entry
// here. Several entries may share one handler, as 40155 to 40175 share OnSlideNavigate, and the
// entries must stand between MsgMap_First and MsgMap_End.
const MSGMAP_ENTRY kComposeWindowEntries[] = {
    MsgMap_First(),
    MsgMap_Command<&CComposeWindow::CloseCompose>(IDOK),
    MsgMap_Command<&CComposeWindow::CloseCompose>(1143),
    MsgMap_Command<&CComposeWindow::CloseCompose>(1378),
    MsgMap_Command<&CComposeWindow::CloseCompose>(40151),
    MsgMap_Message<&CComposeWindow::CloseCompose>(WM_USER + 958),
    MsgMap_Command<&CComposeWindow::SendCompose>(40020),
    MsgMap_Message<&CComposeWindow::SendCompose>(WM_USER + 959),
    MsgMap_Command<&CComposeWindow::OnSendAsSms>(40753),
    MsgMap_Message<&CComposeWindow::OnPolicyClose>(WM_USER + 303),
    MsgMap_Message<&CComposeWindow::OnInsertFile>(WM_USER + 904),
    MsgMap_Message<&CComposeWindow::OnStartupAttachment>(WM_MMS_STARTUP_ATTACHMENT),
    // Insert commands, captures, the start-up picker and PIM items.
    MsgMap_Command<&CComposeWindow::OnInsertCommand>(IDM_COMPOSE_EDIT_TEXT),
    MsgMap_Command<&CComposeWindow::OnInsertCommand>(IDM_COMPOSE_INSERT_VISUAL),
    MsgMap_Command<&CComposeWindow::OnInsertCommand>(IDM_COMPOSE_INSERT_SOUND),
    MsgMap_Command<&CComposeWindow::OnInsertCommand>(IDM_COMPOSE_INSERT_CONTACT),
    MsgMap_Command<&CComposeWindow::OnInsertCommand>(IDM_COMPOSE_INSERT_FAVOURITE),
    MsgMap_Command<&CComposeWindow::OnInsertCommand>(IDM_COMPOSE_INSERT_CALL_LOG),
    MsgMap_Command<&CComposeWindow::OnInsertCommand>(IDM_COMPOSE_INSERT_EMOTICON),
    MsgMap_Command<&CComposeWindow::OnCapture>(IDM_COMPOSE_CAPTURE_PHOTO),
    MsgMap_Command<&CComposeWindow::OnCapture>(IDM_COMPOSE_CAPTURE_VIDEO),
    MsgMap_Message<&CComposeWindow::OnPickerDone>(WM_MMS_PICKER_DONE),
    MsgMap_Message<&CComposeWindow::OnPickerCancelled>(WM_MMS_PICKER_CANCELLED),
    MsgMap_Message<&CComposeWindow::OnStartupPimAttach>(WM_USER + 947),
    MsgMap_Command<&CComposeWindow::OnSendOptions>(IDM_COMPOSE_SEND_OPTIONS),
    MsgMap_Command<&CComposeWindow::OnMessageOptions>(IDM_COMPOSE_MESSAGE_OPTIONS),
    MsgMap_Command<&CComposeWindow::OnEditMode>(40746),
    MsgMap_Message<&CComposeWindow::OnMessageKindChanged>(WM_MMS_KIND_CHOSEN),
    MsgMap_Message<&CComposeWindow::OnRecipientsPresent>(WM_MMS_HEADER_RECIPIENTS_PRESENT),
    MsgMap_Message<&CComposeWindow::OnAttachmentsChanged>(WM_MMS_ATTACHMENTS_CHANGED),
    MsgMap_Message<&CComposeWindow::OnVoiceRecording>(WM_MMS_VOICE_RECORDING),
    MsgMap_Message<&CComposeWindow::OnUnloadVideo>(WM_MMS_VIDEO_UNLOAD),
    MsgMap_Message<&CComposeWindow::OnHeaderReady>(WM_MMS_HEADER_READY),
    MsgMap_Message<&CComposeWindow::OnHeaderGrown>(WM_MMS_HEADER_RESIZED),
    MsgMap_Message<&CComposeWindow::OnHeaderPlaced>(WM_MMS_HEADER_MOVED),
    MsgMap_Message<&CComposeWindow::OnShowCaret>(WM_MMS_SHOW_CARET),
    MsgMap_Message<&CComposeWindow::OnVScroll>(WM_VSCROLL),
    MsgMap_Message<&CComposeWindow::OnSlideItemKey>(WM_MMS_SLIDEITEM_KEY),
    MsgMap_Message<&CComposeWindow::OnDialogActive>(WM_MMS_DIALOG_ACTIVE),
    MsgMap_Message<&CComposeWindow::OnCloseRequest>(WM_MMS_CLOSE),
    MsgMap_Message<&CComposeWindow::OnActivateForm>(WM_MMS_ACTIVATE_FORM),
    MsgMap_Message<&CComposeWindow::OnPolicyChanged>(WM_MMS_POLICY_CHANGED),
    MsgMap_Message<&CComposeWindow::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CComposeWindow::OnTimer>(WM_TIMER),
    MsgMap_Message<&CComposeWindow::OnSize>(WM_SIZE),
    MsgMap_Message<&CComposeWindow::OnMove>(WM_MOVE),
    MsgMap_Message<&CComposeWindow::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CComposeWindow::OnCancelMode>(WM_CANCELMODE),
    MsgMap_Message<&CComposeWindow::OnGesture>(WM_GESTURE),
    // Slide commands, background colours, menu state and preview.
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(IDM_COMPOSE_PREVIOUS_SLIDE),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(IDM_COMPOSE_NEXT_SLIDE),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40155),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40156),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40157),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40158),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40159),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40160),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40161),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40162),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40163),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40164),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40165),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40166),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40167),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40168),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40169),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40170),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40171),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40172),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40173),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40174),
    MsgMap_Command<&CComposeWindow::OnSlideNavigate>(40175),
    MsgMap_Command<&CComposeWindow::OnSlideMenu>(IDM_TOOLBAR_TEXT_TAPPED),
    MsgMap_Command<&CComposeWindow::OnAddSlide>(IDM_COMPOSE_ADD_SLIDE),
    MsgMap_Command<&CComposeWindow::OnDeleteSlide>(IDM_COMPOSE_DELETE_SLIDE),
    MsgMap_Command<&CComposeWindow::OnRemoveMedia>(IDM_COMPOSE_REMOVE_VISUAL),
    MsgMap_Command<&CComposeWindow::OnRemoveMedia>(IDM_COMPOSE_REMOVE_SOUND),
    MsgMap_Command<&CComposeWindow::OnRemoveMedia>(IDM_COMPOSE_REMOVE_TEXT),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_FIRST),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_2),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_3),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_4),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_5),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_6),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_7),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_8),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_9),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_10),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_11),
    MsgMap_Command<&CComposeWindow::OnBackgroundColor>(IDM_COMPOSE_BACKGROUND_LAST),
    MsgMap_Message<&CComposeWindow::OnMeasureItem>(WM_MEASUREITEM),
    MsgMap_Message<&CComposeWindow::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CComposeWindow::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Message<&CComposeWindow::OnSelectionChanged>(WM_MMS_SELECTION_CHANGED),
    MsgMap_Command<&CComposeWindow::OnSlideTiming>(IDM_COMPOSE_SLIDE_TIMING),
    MsgMap_Command<&CComposeWindow::OnSlideLayout>(IDM_COMPOSE_SLIDE_LAYOUT),
    MsgMap_Command<&CComposeWindow::OnPreview>(IDM_COMPOSE_PREVIEW),
    MsgMap_Command<&CComposeWindow::OnPreview>(IDM_COMPOSE_PREVIEW_MENU),
    // Templates.
    MsgMap_Command<&CComposeWindow::OnChangeTemplate>(IDM_COMPOSE_CHANGE_TEMPLATE),
    MsgMap_Message<&CComposeWindow::OnTemplateChosen>(WM_MMS_TEMPLATE_CHOSEN),
    MsgMap_Message<&CComposeWindow::OnTemplateChangeAbandoned>(WM_MMS_TEMPLATE_CHANGE_ABANDONED),
    MsgMap_Command<&CComposeWindow::OnSaveAsTemplate>(IDM_COMPOSE_SAVE_TEMPLATE),
    MsgMap_End(),
};

}  // namespace

// Chained to the map of CComposerFrame, which holds the frame's own entries.
const MSGMAP CComposeWindow::s_messageMap = {&CComposerFrame::s_messageMap, kComposeWindowEntries};

const MSGMAP *CComposeWindow::GetMessageMap() const
{
    return &s_messageMap;
}

CComposeWindow::CComposeWindow(CComposeForm *form, LPCWSTR initialText) : CComposerFrame(form, initialText) {}

CComposeWindow::~CComposeWindow()
{
    // The whole content folder goes with the window, so no file in it may be needed once the
    // window object is deleted.
    CString temp;
    if (Path_GetContentTempFolder(&temp))
        File_DeleteTree(temp);
    // DestroyAll normally stops the timer; this covers a window object deleted without it.
    if (m_nFocusTimer) {
        KillTimer(m_nFocusTimer);
        m_nFocusTimer = 0;
    }
    m_nPickFlag = 0;
}

// The common guard of the handlers: the window must exist and a form window must be registered in
// the global object. Callers that use m_pMessage or m_pSlideModel without a null test ask for them
// through the two flags.
BOOL CComposeWindow::CanAct(BOOL needMessage, BOOL needModel) const
{
    if (!IsWindow())
        return FALSE;
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (!global || !global->m_hFormWnd)
        return FALSE;
    if (needMessage && !m_pMessage)
        return FALSE;
    return !needModel || m_pSlideModel;
}

// TRUE for a panel itself and for any window inside it, such as an edit field. A null handle is in
// no panel.
BOOL CComposeWindow::IsSlidePanel(HWND hwnd) const
{
    if (!hwnd)
        return FALSE;
    for (HWND panel : {WindowOf(m_pVisualItem), WindowOf(m_pTextItem), WindowOf(m_pAudioItem),
                       WindowOf(m_pVoiceMailItem), WindowOf(m_pSimpleItem)})
        if (panel && (hwnd == panel || IsChild(panel, hwnd)))
            return TRUE;
    return FALSE;
}

// ---- Painting ------------------------------------------------------------------------

BOOL CComposeWindow::OnDraw(HDC dc, PAINTSTRUCT *)
{
    if (!dc)
        return TRUE;
    RECT client{};
    GetClientRect(&client);
    // White until a slide model is there to name a background colour.
    const COLORREF background = m_pSlideModel ? m_pSlideModel->GetBackgroundColor() : 0xFFFFFF;
    HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    // The line under the header waits for the children, because m_rcHeader has no place to show
    // before they exist.
    if (m_bChildrenCreated) {
        HPEN pen = CreatePen(PS_SOLID, 1, 0x000000);
        HGDIOBJ old = SelectObject(dc, pen);
        const POINT line[2] = {{m_rcHeader.left, m_rcHeader.bottom}, {m_rcHeader.right, m_rcHeader.bottom}};
        Polyline(dc, line, 2);
        // The old pen goes back in before the new one is deleted, since a pen must not be deleted
        // while a device context has it selected.
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    return TRUE;
}

// ---- Dialogs and closing ----------------------------------------------------------------

LRESULT CComposeWindow::OnDialogActive(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct())
        return 0;
    // The open dialogs form a stack. A non-zero lParam pushes the dialog in wParam; zero takes off
    // the top entry without looking at wParam, so dialogs must report closing in the reverse order
    // of opening.
    if (lParam) {
        if (m_nDialogs < kMaxDialogs)
            m_ahDialogs[m_nDialogs++] = reinterpret_cast<HWND>(wParam);
    } else if (m_nDialogs > 0) {
        m_ahDialogs[--m_nDialogs] = nullptr;
    }
    return 0;
}

// The form object forgets the form window before it asks the window to
// close, so this handler asks only for the window itself.
LRESULT CComposeWindow::OnCloseRequest(WPARAM, LPARAM)
{
    if (!IsWindow())
        return 0;
    // A closing dialog reports itself gone; the copy keeps those reports
    // from shifting the stack under the loop.
    HWND open[kMaxDialogs];
    const int count = m_nDialogs;
    std::copy(m_ahDialogs, m_ahDialogs + count, open);
    std::fill(m_ahDialogs, m_ahDialogs + kMaxDialogs, nullptr);
    m_nDialogs = 0;
    // The dialog opened last closes first, so that none is closed while another still runs on top
    // of it.
    for (int i = count - 1; i >= 0; --i)
        if (::IsWindow(open[i]))
            ::SendMessageW(open[i], WM_MMS_CLOSE, 0, 0);
    // Closing a dialog runs its caller's code, which may already have destroyed this window.
    if (!IsWindow())
        return 0;

    // Done while m_hWnd still names the window, because DestroyAll clears it.
    Contact_CancelChooser(m_hWnd);
    DestroyAll();
    return 0;
}

void CComposeWindow::DestroyAll()
{
    if (m_hHostWnd) {
        // The host gets back the title it had before it is asked to close. The close is posted, so
        // this window is taken down first.
        SetWindowTextW(m_hHostWnd, m_strHostTitle);
        if (::IsWindow(m_hHostWnd)) {
            PostMessageW(m_hHostWnd, WM_CLOSE, 0, 0);
            m_hHostWnd = nullptr;
        }
    }
    if (!IsWindow())
        return;
    DestroyToolbar();
    if (m_nFocusTimer) {
        KillTimer(m_nFocusTimer);
        m_nFocusTimer = 0;
    }
    // Children are deleted while the parent window still exists, and the remembered focus is
    // dropped with them.
    DeleteChildren();
    m_hFocusWnd = nullptr;
    if (m_hPolicyNotify) {
        RegistryCloseNotification(m_hPolicyNotify);
        m_hPolicyNotify = nullptr;
    }
    // The member is cleared before the window is destroyed, so messages sent during destruction
    // find CanAct false and leave the half-dismantled object alone.
    const HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    DestroyWindow(hwnd);
}

// ---- Activation and focus -----------------------------------------------------------------

LRESULT CComposeWindow::OnActivateForm(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    // Acts only on the first activation until m_bActivated is cleared elsewhere. An open template
    // chooser comes before the kind pane, and both before the form itself.
    if (!m_bActivated) {
        if (HWND chooser = WindowOf(m_pTemplateChooser)) {
            SetForegroundWindow(chooser);
        } else if (HWND pane = WindowOf(m_pKindPane)) {
            SetForegroundWindow(pane);
        } else {
            // The low bit brings the window forward with its owned windows.
            SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(m_hWnd) | 1));
            // Posted by hand so that OnSetFocus runs even if coming to the foreground brings no
            // focus message.
            PostMessage(WM_SETFOCUS, 0, 0);
        }
    }
    m_bActivated = TRUE;
    return 0;
}

LRESULT CComposeWindow::OnPolicyChanged(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    // The change is only noted here and looked at in OnSetFocus. If another window is active the
    // flag waits until the focus comes back.
    m_bPolicyChanged = TRUE;
    if (GetActiveWindow() != m_hWnd)
        return 0;
    // Focusing a window that has the focus already sends nothing: the change
    // is looked at here then, not at some later focus.
    if (GetFocus() == m_hWnd)
        return OnSetFocus(0, 0);
    SetFocus();
    return 0;
}

LRESULT CComposeWindow::OnSetFocus(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    if (m_bPolicyChanged) {
        // A policy of 0 closes the form. The close is posted, so this handler finishes first, and
        // the flag is cleared whatever the policy says.
        if (Config_GetDword(SETTING_DWORD_PUSH_POLICY) == 0)
            PostMessage(kPolicyClose, 0, 0);
        m_bPolicyChanged = FALSE;
    }
    const BOOL foreground = GetForegroundWindow() == m_hWnd;
    HWND chooser = WindowOf(m_pTemplateChooser);
    HWND picker = WindowOf(m_pPicker);
    // The template chooser takes the focus only while the form is in front; next in line is an
    // open picker. With neither, the focus goes back to the remembered part through the timer.
    if (chooser && foreground) {
        SetForegroundWindow(chooser);
        ::SetFocus(chooser);
    } else if (picker) {
        SetForegroundWindow(picker);
        ::SetFocus(picker);
    } else if (!m_nFocusTimer) {
        // The wait of 100 ms lets pending focus changes settle before OnTimer acts. The test above
        // keeps a second timer from being started.
        m_nFocusTimer = SetTimer(kFocusTimerId, 100, nullptr);
    }
    HWND pane = WindowOf(m_pKindPane);
    if (Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) && pane && GetForegroundWindow() == m_hWnd) {
        SetForegroundWindow(pane);
        ::SetFocus(pane);
    }
    // Sends the layout through OnSettingChange, since the input panel may have changed while the
    // form was away.
    PostMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    return 0;
}

LRESULT CComposeWindow::OnTimer(WPARAM wParam, LPARAM lParam)
{
    if (wParam != kFocusTimerId)
        return DefWindowProc(m_hWnd, WM_TIMER, wParam, lParam);
    if (!CanAct())
        return 0;
    // A chooser opened since the timer was set keeps the keys: the focus
    // goes back only while it is still somewhere in the form.
    const HWND focus = ::GetFocus();
    const BOOL inForm = !focus || focus == m_hWnd || ::IsChild(m_hWnd, focus);
    if (inForm && m_hFocusWnd && ::IsWindow(m_hFocusWnd)) {
        // Only a direct child of the form or of the header gets the focus back; a remembered
        // window that has moved elsewhere is ignored.
        HWND parent = ::GetParent(m_hFocusWnd);
        if (parent && (parent == WindowOf(m_pHeader) || parent == m_hWnd))
            ::SetFocus(m_hFocusWnd);
    }
    // One shot: the timer stops whether or not the focus was restored, and the zero lets
    // OnSetFocus start it again.
    KillTimer(kFocusTimerId);
    m_nFocusTimer = 0;
    return 0;
}

// ---- Mode changes ---------------------------------------------------------------------------

LRESULT CComposeWindow::OnEditMode(WPARAM, LPARAM)
{
    if (!CanAct(TRUE))
        return 0;
    // The simple view goes first, as the slide panels take its place once LoadSlides has run.
    DeleteAndClear(&m_pSimpleItem);
    m_bEditMode = TRUE;
    m_nStartupAction = STARTUP_ACTION_NONE;
    // Header input is saved before the slides are loaded, so that what the user has typed is
    // already in the message.
    if (m_pHeader && m_pHeader->IsHeaderChanged())
        m_pHeader->SaveToMessage(FALSE);
    {
        CWaitCursor wait;
        LoadSlides(1, IsForwardWithoutDownload(), 0, 0);
    }
    // Loading may have failed or closed the form; the model is used right below.
    if (!CanAct(TRUE, TRUE))
        return 0;
    // Switching to editing counts as a change in itself, even before the user alters anything.
    m_pSlideModel->m_bModified = TRUE;
    PostMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    return 0;
}

LRESULT CComposeWindow::OnMessageKindChanged(WPARAM, LPARAM)
{
    if (!CanAct(TRUE))
        return 0;
    // The class and the video flag are set together, since later layout and focus code relies on
    // the flag. Any other choice leaves both as they were.
    if (m_pKindPane) {
        CString cls;
        if (m_pKindPane->m_nChoice == 0) {
            Config_GetString(SETTING_STRING_VIDRA_CLASS_NAME, &cls, CONFIG_STRING_CHARS);
            m_strMessageClass = cls;
            m_bVideoMessage = TRUE;
        } else if (m_pKindPane->m_nChoice == 1) {
            Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &cls, CONFIG_STRING_CHARS);
            m_strMessageClass = cls;
            m_bVideoMessage = FALSE;
        }
    }
    if (m_pForm)
        m_pForm->m_nCloseAction = COMPOSE_CLOSE_DISCARD;
    LoadSlides(1, IsForwardWithoutDownload(), 0, 0);
    if (!CanAct(TRUE, TRUE))
        return 0;
    const int limit = int(Config_GetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT));
    // With a limit of 1 and a signature slide making it 2, the slide at index 1 is taken off. The
    // signature is the last slide, so none of the user's slides before it is touched.
    if (m_bVideoMessage && m_bSignatureAdded && m_pSlideModel->GetSlideCount() > limit) {
        // The model no longer holds the slide; its record stays with the
        // message's content.
        m_pSlideModel->DetachSlide(m_pSlideModel->GetSlideCount() - 1);
    }
    // The mode is chosen after the detaching, so it sees the final number of slides; the panels
    // are built last, for that mode.
    ChooseMessageMode(TRUE);
    BuildPanels(IsForwardWithoutDownload());
    return 0;
}

// ---- Notifications of the header pane and the panels ----------------------------------------

LRESULT CComposeWindow::OnRecipientsPresent(WPARAM wParam, LPARAM)
{
    if (!CanAct())
        return 0;
    // A non-zero wParam means the header holds at least one recipient; without one, sending stays
    // greyed out.
    if (m_pMenuBar)
        m_pMenuBar->EnableButton(kCmdSend, wParam != 0);
    return 0;
}

LRESULT CComposeWindow::OnAttachmentsChanged(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    UpdateSizeText();
    return 0;
}

LRESULT CComposeWindow::OnVoiceRecording(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct(FALSE, TRUE))
        return 0;
    // Only a wParam of 1 is acted on. Its lParam becomes the model's modified flag, and the
    // recording counts as not yet committed.
    if (wParam == 1) {
        m_pSlideModel->m_bModified = BOOL(lParam);
        m_bRecordingCommitted = FALSE;
    }
    return 0;
}

LRESULT CComposeWindow::OnUnloadVideo(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    QVR_Global *global = QVR_Global::PeekGlobal();
    // Looks for an existing engine first, so that unloading never creates one just to have nothing
    // to unload.
    if (global && global->m_pVideoEngine) {
        if (QVR_VideoEngine *engine = QVR_Global::InitVideoInstance())
            Engine_VideoUnloadFile(engine);
    }
    return 0;
}

LRESULT CComposeWindow::OnHeaderReady(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    // The top stays and the bottom follows the header's real height, so that the slide panels
    // below are placed after it.
    if (HWND header = WindowOf(m_pHeader))
        m_rcHeader.bottom = m_rcHeader.top + WindowHeight(header);
    LayOut();
    // Sent and not posted: toolbar, scroll range and visible focus are up to date when this
    // returns.
    SendMessage(WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
    return 0;
}

LRESULT CComposeWindow::OnShowCaret(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    ScrollCaretIntoView();
    // Scrolling sends messages through the window, so it is tested again before it is painted.
    if (IsWindow()) {
        InvalidateRect(nullptr, TRUE);
        UpdateWindow();
    }
    return 0;
}

// ---- Window messages ----------------------------------------------------------------------

LRESULT CComposeWindow::OnSize(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER);
    return 0;
}

// The window keeps its place between the navigation bar and the soft-key bar.
LRESULT CComposeWindow::OnMove(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    RECT r{};
    GetWindowRect(&r);
    const int band = Ui_ScaleY(kBarUnits);
    // At 96 DPI on a screen 320 high the band is 26 and the window gets 320 - 52 = 268. The move
    // brings another WM_MOVE, which finds the top already equal to the band and stops there.
    if (r.top != band)
        MoveWindow(m_hWnd, 0, band, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * band, TRUE);
    return 0;
}

LRESULT CComposeWindow::OnNotify(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct())
        return 0;
    if (const auto *header = reinterpret_cast<const NMHDR *>(lParam)) {
        // The code is compared as a signed number because the tooltip codes are negative while the
        // field is unsigned. A tooltip going away hands activation back to this window, but only
        // if its showing was seen before.
        if (int(header->code) == int(TTN_SHOW)) {
            m_bTooltipShown = TRUE;
        } else if (int(header->code) == int(TTN_POP) && m_bTooltipShown) {
            m_bTooltipShown = FALSE;
            SetActiveWindow(m_hWnd);
        }
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

LRESULT CComposeWindow::OnCancelMode(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct())
        return 0;
    // Passed on to the voice-mail panel, the only part told when a mode is cancelled from outside.
    if (HWND voice = WindowOf(m_pVoiceMailItem))
        PostMessageW(voice, WM_CANCELMODE, wParam, lParam);
    return 0;
}

LRESULT CComposeWindow::OnGesture(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct())
        return 0;
    QVR_Global *global = Gesture_LoadedGlobal();
    GESTUREINFO info{};
    // Without the gesture functions, or when the gesture cannot be read, the message goes to the
    // default handling untouched.
    if (!global || !Gesture_Read(global, lParam, &info))
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    switch (info.dwID) {
    case 2:
        m_nGestureLastY = 0;
        break;
    case GID_PAN: {
        HWND host = WindowOf(m_pScrollHost);
        SCROLLINFO scroll{};
        scroll.cbSize = sizeof(scroll);
        scroll.fMask = SIF_ALL;
        // Panning needs a host that shows a vertical scroll bar; otherwise the gesture is used up
        // without effect.
        if (!host || !(GetWindowLongW(host, GWL_STYLE) & WS_VSCROLL) || !GetScrollInfo(host, SB_VERT, &scroll))
            break;
        const int y = info.ptsLocation.y;
        // The first event sets the reference to its own y, so the step computed below is 0 and the
        // view does not jump.
        if (info.dwFlags & GF_BEGIN)
            m_nGestureLastY = y;
        // The highest position a bar can reach: a maximum of 499 with a page of 200 gives 300.
        const int highest = std::max(0, scroll.nMax - int(scroll.nPage) + 1);
        // A finger moving up from 200 to 180 adds 20, so the content follows it. Clamping keeps a
        // long drag from running past either end.
        m_nGestureScroll = std::clamp(m_nGestureScroll + m_nGestureLastY - y, 0, highest);
        m_nGestureLastY = y;
        // The position travels in the high word, as a scroll bar sends it. The closing event
        // updates the stored values but posts no further scroll.
        if (!(info.dwFlags & GF_END))
            PostMessageW(host, WM_VSCROLL, (WPARAM(m_nGestureScroll) << 16) | SB_THUMBTRACK, 0);
        break;
    }
    case GID_SCROLL:
        break;
    default:
        return DefWindowProc(m_hWnd, WM_GESTURE, wParam, lParam);
    }
    // A handled gesture must have its handle closed here; the paths that return DefWindowProc
    // leave that to it.
    Gesture_Close(global, lParam);
    return 0;
}

// ---- Focus moves and keys -------------------------------------------------------------------

void CComposeWindow::MoveFocus(HWND current, BOOL forward)
{
    // Builds the ring of places that can take the focus at this moment, finds current in it and
    // steps one place on or back.
    if (!CanAct(TRUE))
        return;
    HWND header = WindowOf(m_pHeader);
    // Header fields that are hidden or missing give null and so drop out of the ring.
    auto edit = [&](int id) -> HWND {
        HWND hwnd = header ? ::GetDlgItem(header, id) : nullptr;
        return hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr;
    };
    const HWND bcc = edit(IDC_HEADER_BCC);
    const HWND subject = edit(IDC_HEADER_SUBJECT);
    const HWND visual = WindowOf(m_pVisualItem);
    const HWND text = WindowOf(m_pTextItem);
    const HWND audio = WindowOf(m_pAudioItem);
    const HWND voice = WindowOf(m_pVoiceMailItem);
    const BOOL forwardNoDownload = IsForwardWithoutDownload();
    CMsgProps *props = m_pMessage->GetProps();
    // When set, the address fields are left out below, and the subject is the first stop.
    const BOOL fixed = props && props->GetKindral() && m_bEditMode && !forwardNoDownload;

    std::vector<HWND> order;
    auto add = [&order](HWND hwnd) {
        if (hwnd)
            order.push_back(hwnd);
    };
    // Outside edit mode only To and the subject take part, unless this is a forward without
    // download, which has the address fields but no panels.
    if (!m_bEditMode && !forwardNoDownload) {
        add(edit(IDC_HEADER_TO));
        add(subject);
    } else {
        // The order of adding is the order of travel: Bcc, Cc, To, subject, then the panels.
        if (!fixed) {
            add(bcc);
            add(edit(IDC_HEADER_CC));
            add(edit(IDC_HEADER_TO));
        }
        add(subject);
        if (!forwardNoDownload) {
            if (m_bVoiceMail) {
                add(voice);
                if (m_bVoiceMailText)
                    add(text);
            } else {
                // Without both main panels the slide is not laid out yet.
                if (!visual || !text)
                    return;
                add(visual);
                add(text);
                if (!m_bVideoMessage)
                    add(audio);
            }
        }
    }
    if (order.empty())
        return;

    HWND next = nullptr;
    const HWND landscapeFrom = fixed ? subject : bcc;
    // In landscape, going back from the first field leads to the visual panel and not to the last
    // entry of the ring. If none of the candidates exists next stays null and the ring decides.
    if (!forward && !Ui_IsPortrait() && current && current == landscapeFrom) {
        if (visual)
            next = visual;
        else if (text && m_bVoiceMailText)
            next = text;
        else
            next = voice;
    }
    if (!next) {
        // With five entries, going back from index 0 gives (0 + 4) % 5 = 4 and going on from 4
        // gives 5 % 5 = 0. A window that is not in the ring enters at the first entry going
        // forward and at the last going back.
        const auto at = std::find(order.begin(), order.end(), current);
        const int n = int(order.size());
        int index = 0;
        if (at == order.end())
            index = forward ? 0 : n - 1;
        else
            index = (int(at - order.begin()) + (forward ? 1 : n - 1)) % n;
        next = order[index];
    }

    const HWND old = m_hFocusWnd;
    // Stored before the focus moves, so that handlers running inside SetFocus already see the new
    // place.
    m_hFocusWnd = next;
    ::SetFocus(m_hFocusWnd);
    if (!CanAct(TRUE))
        return;
    // The voice-mail panel has buttons of its own; the direction tells it from which side it was
    // entered.
    if (m_pVoiceMailItem && m_hFocusWnd == voice)
        m_pVoiceMailItem->SetActiveButton(forward, FALSE);
    // Both the place left and the place reached are redrawn, as each shows whether it has the
    // focus.
    if (old && ::IsWindow(old))
        ::InvalidateRect(old, nullptr, TRUE);
    ::InvalidateRect(m_hFocusWnd, nullptr, TRUE);
    KeepFocusVisible(forward, nullptr, 0);
}

// Arrow keys for the landscape arrangement. TRUE means the key has been dealt with; FALSE in
// portrait, with a voice-mail panel or for an unknown panel lets the caller use its ordinary
// handling.
BOOL CComposeWindow::LandscapeArrow(UINT key, HWND panel)
{
    if (Ui_IsPortrait() || m_pVoiceMailItem)
        return FALSE;
    const HWND visual = WindowOf(m_pVisualItem);
    const HWND text = WindowOf(m_pTextItem);
    if (!visual || !text)
        return FALSE;
    // A video message has no sound stop, so its sound panel counts as absent and is not recognised
    // below.
    const HWND audio = m_bVideoMessage ? nullptr : WindowOf(m_pAudioItem);
    enum { VISUAL, TEXT, SOUND } which;
    if (panel == visual)
        which = VISUAL;
    else if (panel == text)
        which = TEXT;
    else if (audio && panel == audio)
        which = SOUND;
    else
        return FALSE;

    switch (key) {
    case VK_LEFT:
        if (which == VISUAL) {
            PostMessage(WM_COMMAND, kCmdPreviousSlide, 0);
        } else {
            // One step back from the text panel is the visual panel, so Left from text and Left
            // from sound both end there.
            MoveFocus(text, FALSE);
            if (which == SOUND)
                ::InvalidateRect(audio, nullptr, TRUE);
        }
        return TRUE;
    case VK_RIGHT:
        if (which == VISUAL)
            MoveFocus(visual, TRUE);
        else
            PostMessage(WM_COMMAND, kCmdNextSlide, 0);
        return TRUE;
    case VK_UP:
        // Steps back from the visual panel and not from the text, so Up leaves the slide for the
        // subject instead of stopping at the neighbour on the left.
        if (which == TEXT) {
            MoveFocus(visual, FALSE);
            ::InvalidateRect(text, nullptr, TRUE);
        } else {
            MoveFocus(panel, FALSE);
        }
        return TRUE;
    case VK_DOWN:
        if (which == VISUAL) {
            // Steps on from the last panel, sound or in a video message text. The ring wraps
            // there, so Down from the visual panel reaches the first header field.
            const HWND below = m_bVideoMessage ? text : WindowOf(m_pAudioItem);
            MoveFocus(below ? below : text, TRUE);
            ::InvalidateRect(visual, nullptr, TRUE);
        } else {
            MoveFocus(panel, TRUE);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CComposeWindow::OnSlideItemKey(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct())
        return 0;
    const HWND panel = reinterpret_cast<HWND>(lParam);
    switch (wParam) {
    case VK_RETURN:
        // Enter on a picture or sound panel starts the matching insert command; on other panels it
        // does nothing here.
        if (panel && panel == WindowOf(m_pVisualItem))
            PostMessage(WM_COMMAND, kCmdInsertPicture, 0);
        else if (panel && panel == WindowOf(m_pAudioItem))
            PostMessage(WM_COMMAND, kCmdInsertSound, 0);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // In portrait Left and Right have no neighbour to go to and always change the slide.
        if (!LandscapeArrow(UINT(wParam), panel))
            PostMessage(WM_COMMAND, wParam == VK_LEFT ? kCmdPreviousSlide : kCmdNextSlide, 0);
        break;
    case VK_UP:
    case VK_DOWN:
        if (!LandscapeArrow(UINT(wParam), panel))
            MoveFocus(panel, wParam == VK_DOWN);
        break;
    // A key of 0 means that the panel itself asks for the focus, without a move through the ring.
    case 0:
        if (!panel || !::IsWindow(panel))
            break;
        if (panel != m_hFocusWnd) {
            if (m_hFocusWnd && ::IsWindow(m_hFocusWnd))
                ::InvalidateRect(m_hFocusWnd, nullptr, TRUE);
            ::SetFocus(panel);
            // Setting the focus runs other handlers, which may have closed the form.
            if (!CanAct())
                return 0;
            ::InvalidateRect(panel, nullptr, TRUE);
            m_hFocusWnd = panel;
        } else {
            ::InvalidateRect(panel, nullptr, TRUE);
        }
        // Once the focus is outside the voice-mail panel, its buttons are told so.
        if (m_pVoiceMailItem && WindowOf(m_pVoiceMailItem) != m_hFocusWnd)
            m_pVoiceMailItem->SetActiveButton(FALSE, TRUE);
        break;
    default:
        break;
    }
    return 0;
}

// ---- Layout and scrolling ---------------------------------------------------------------------

void CComposeWindow::LayOut()
{
    // Moved without repainting; callers that shift the content invalidate the window themselves
    // afterwards.
    if (HWND header = WindowOf(m_pHeader))
        MoveWindow(header, m_rcHeader.left, m_rcHeader.top, m_rcHeader.right - m_rcHeader.left,
                   m_rcHeader.bottom - m_rcHeader.top, FALSE);
    RECT rects[3]{};
    // Panels are placed only if their rectangles could be computed, so a slide that is not ready
    // leaves them where they are.
    if (ComputeItemRects(rects, 3))
        PlaceItems(rects, 3);
}

void CComposeWindow::ReplaceChildren()
{
    PlaceHeader();
    LayOut();
}

int CComposeWindow::ScrollPosition()
{
    HWND host = WindowOf(m_pScrollHost);
    if (!host)
        return 0;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_POS;
    GetScrollInfo(host, SB_VERT, &info);
    return info.nPos;
}

void CComposeWindow::SetScrollPosition(int position)
{
    if (HWND host = WindowOf(m_pScrollHost)) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_POS;
        info.nPos = position;
        SetScrollInfo(host, SB_VERT, &info, TRUE);
    }
}

// The children go back to their unscrolled places first, so the content
// moves by the whole position.
void CComposeWindow::ScrollViewTo(int position)
{
    ReplaceChildren();
    SetScrollPosition(position);
    // This window's own use of WM_VSCROLL: lParam carries the distance to move, not a scroll bar
    // handle. The zero wParam also clears m_nLastVScroll in OnVScroll. At 96 DPI a position of 50
    // moves the content by 51.
    SendMessage(WM_VSCROLL, 0, position + Ui_ScaleY(1));
    ScrollCaretIntoView();
}

// Unlike ScrollViewTo this moves from where the content stands, so bar and content shift by the
// same delta.
void CComposeWindow::ScrollViewBy(int delta)
{
    SetScrollPosition(ScrollPosition() + delta);
    SendMessage(WM_VSCROLL, 0, delta);
    ScrollCaretIntoView();
}

int CComposeWindow::VisibleBottom(const SIPINFO &sip)
{
    RECT client{};
    GetClientRect(&client);
    // A client height of 268 with a toolbar of 26 and an input panel of 80 leaves 162 as the
    // lowest line that can be seen.
    return client.bottom - (m_pToolbar ? m_pToolbar->GetHeight() : 0) - SipHeight(sip);
}

int CComposeWindow::HeaderFieldPosition()
{
    HWND host = WindowOf(m_pScrollHost);
    if (!m_pHeader || !host)
        return 0;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(host, SB_VERT, &info);
    // The header works on a local copy of the scroll data and leaves the wanted position in it;
    // the caller decides whether to scroll there.
    m_pHeader->ScrollToFocus(FALSE, &info, FALSE);
    return info.nPos;
}

// Serves two callers: MoveFocus passes no sip and wants the new focus shown, while OnSettingChange
// passes the panel state and the code that set it off.
void CComposeWindow::KeepFocusVisible(BOOL forward, const SIPINFO *sip, UINT code)
{
    if (!CanAct() || !m_pScrollHost)
        return;
    const SIPINFO current = sip ? *sip : ReadSip();
    const HWND focus = GetFocus();
    const HWND header = WindowOf(m_pHeader);
    const BOOL inWindow = focus && (focus == m_hWnd || IsChild(m_hWnd, focus));
    const BOOL inHeader = focus && header && IsChild(header, focus);
    // The focus is in another window, so there is no place to keep in sight and the view returns
    // to the top.
    if (!inWindow && !inHeader) {
        ScrollViewTo(0);
        return;
    }
    const HWND visual = WindowOf(m_pVisualItem);
    const HWND text = WindowOf(m_pTextItem);
    const HWND audio = WindowOf(m_pAudioItem);
    const HWND voice = WindowOf(m_pVoiceMailItem);
    const BOOL panelFocused = IsSlidePanel(focus);
    const int slideAreaTop = GetContentHeight();

    auto focusMove = [&]() {
        if (!panelFocused) {
            // A non-zero value means the last scroll came from the bar with a code. It is used up
            // here, and the view jumps back to the field only if neither the field nor its caret
            // can be seen.
            if (m_nLastVScroll) {
                m_nLastVScroll = 0;
                RECT r = RectInClient(focus, m_hWnd);
                int above = 0, below = 0;
                if ((r.top >= 0 && r.bottom <= VisibleBottom(current)) || IsCaretVisible(&above, &below))
                    return;
                ScrollViewTo(HeaderFieldPosition());
                return;
            }
            int above = 0, below = 0;
            if (IsCaretVisible(&above, &below))
                return;
            // Turned into a distance, because the content is already scrolled by the current
            // position.
            ScrollViewBy(HeaderFieldPosition() - ScrollPosition());
            return;
        }
        auto in = [&](HWND panel) { return panel && (focus == panel || IsChild(panel, focus)); };
        // These panels need the room of the whole slide area, so the view goes straight to its
        // top.
        if (!Ui_IsPortrait() || in(audio) || in(voice) || (m_bVideoMessage && in(text))) {
            ScrollViewTo(slideAreaTop);
            return;
        }
        if (in(visual) && m_nLastVScroll) {
            m_nLastVScroll = 0;
            if (forward)
                ScrollViewTo(slideAreaTop);
            return;
        }
        if (!forward)
            return;
        const RECT r = RectInClient(focus, m_hWnd);
        const int bottom = VisibleBottom(current);
        // A panel ending at 300 with 240 visible scrolls by 60. One cut off at the top and ending
        // at 100 gives -140, which brings the content back down.
        if (r.top < 0 || r.bottom > bottom)
            ScrollViewBy(r.bottom - bottom);
    };

    if (!sip) {
        focusMove();
        return;
    }
    // While the input panel is up the view is left alone, so that it does not move under the
    // user's typing.
    if (current.fdwFlags & SIPF_ON)
        return;
    if (code == kNotifyCode3002 && !panelFocused) {
        int position = HeaderFieldPosition();
        // One scaled unit is the header's smallest offset; it is treated as the very top.
        if (position == Ui_ScaleY(1))
            position = 0;
        ScrollViewTo(position);
        return;
    }
    if (code == SPI_SETSIPINFO && !panelFocused) {
        // Picks the panel that ends the content in the current mode, with the margin allowed below
        // it.
        HWND reference = nullptr;
        int margin = 0;
        if (audio && !m_bVideoMessage) {
            reference = audio;
            margin = Ui_ScaleY(7);
        } else if (text && ((m_bVoiceMail && m_bVoiceMailText) || m_bVideoMessage)) {
            reference = text;
            margin = m_bVoiceMail ? Ui_ScaleY(4) : Ui_ScaleY(7);
        } else if (voice && m_bEditMode) {
            reference = voice;
        } else if (WindowOf(m_pSimpleItem)) {
            reference = WindowOf(m_pSimpleItem);
            margin = Ui_ScaleY(4);
        }
        // With 240 visible and the last panel ending at 220 the gap is 20, more than a margin of
        // 7: the content stands too high now that the input panel is gone, so the view goes to the
        // slide area.
        if (reference && VisibleBottom(current) - RectInClient(reference, m_hWnd).bottom > margin) {
            ScrollViewTo(slideAreaTop);
        } else if (m_nLastVScroll) {
            m_nLastVScroll = 0;
            ScrollViewTo(HeaderFieldPosition());
        }
        return;
    }
    // Reached with a slide panel focused and the input panel down; the rules for a focus move then
    // apply.
    if (code == SPI_SETSIPINFO)
        focusMove();
}

BOOL CComposeWindow::IsCaretVisible(int *above, int *below)
{
    if (above)
        *above = 0;
    if (below)
        *below = 0;
    const HWND focus = GetFocus();
    // No focus, or one in a slide panel, counts as visible, so that callers do not scroll for it.
    if (!focus || IsSlidePanel(focus))
        return TRUE;
    const BOOL large = m_nScreenClass == 1 || m_nScreenClass == 5;
    // Index -1 asks for the start of the line holding the caret; the next message turns that
    // character into a line number.
    const LRESULT start = ::SendMessageW(focus, EM_LINEINDEX, WPARAM(-1), 0);
    const int line = int(::SendMessageW(focus, EM_LINEFROMCHAR, WPARAM(start), 0));
    const int caretTop = RectInClient(focus, m_hWnd).top + line * (large ? 29 : 14);

    RECT client{};
    GetClientRect(&client);
    int bottom = client.bottom;
    CString mmsClass;
    Config_GetString(SETTING_STRING_MMS_CLASS_NAME, &mmsClass, CONFIG_STRING_CHARS);
    // The lower edge depends on what covers it: the menu height without a toolbar, and the toolbar
    // only for the ordinary MMS class.
    if (!m_pToolbar)
        bottom -= GetSystemMetrics(SM_CYMENU);
    else if (lstrcmpiW(m_strMessageClass, mmsClass) == 0)
        bottom -= m_pToolbar->GetHeight();
    bottom -= SipHeight(ReadSip());

    // Positive values are the pixels missing: a caret top of -20 gives 20 above. At 96 DPI a caret
    // at 230 with a line of 14 and an edge at 240 gives 4 below.
    const int up = client.top - caretTop;
    const int down = caretTop + Ui_ScaleY(large ? 15 : 14) - bottom;
    if (above)
        *above = up;
    if (below)
        *below = down;
    return up <= 0 && down <= 0;
}

void CComposeWindow::ScrollCaretIntoView()
{
    if (!CanAct() || !m_pScrollHost)
        return;
    int above = 0, below = 0;
    if (IsSlidePanel(GetFocus()) || IsCaretVisible(&above, &below))
        return;
    const int old = ScrollPosition();
    // From position 100, 20 missing above gives 80, or 79 in edit mode with its extra unit; 4
    // missing below gives 104.
    int position = above > 0 ? old - above - (m_bEditMode ? Ui_ScaleY(1) : 0) : old + below;
    const HWND focus = GetFocus();
    // On the first line of Bcc, the top field, the view goes all the way up instead of stopping
    // just short of it.
    if (m_pHeader && focus == m_pHeader->GetDlgItem(IDC_HEADER_BCC)) {
        const LRESULT start = ::SendMessageW(focus, EM_LINEINDEX, WPARAM(-1), 0);
        if (::SendMessageW(focus, EM_LINEFROMCHAR, WPARAM(start), 0) == 0)
            position = 0;
    }
    position = std::max(0, position);
    SetScrollPosition(position);
    // Only the difference is sent, as the content already stands at the old position.
    SendMessage(WM_VSCROLL, 0, position - old);
}

void CComposeWindow::ScrollToFocusArea()
{
    if (!CanAct() || !m_pScrollHost)
        return;
    if (!IsSlidePanel(GetFocus()))
        ScrollViewTo(HeaderFieldPosition());
    else
        ScrollViewTo(GetContentHeight());
}

LRESULT CComposeWindow::OnVScroll(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct())
        return 0;
    // Positive moves the content up. Only the header rectangle is shifted; LayOut then carries the
    // panels along.
    const int delta = int(lParam);
    m_rcHeader.top -= delta;
    m_rcHeader.bottom -= delta;
    // Kept for KeepFocusVisible, which takes a non-zero code as a scroll by the user. The
    // scrolling functions here send 0.
    m_nLastVScroll = wParam;
    LayOut();
    InvalidateRect(nullptr, FALSE);
    return 0;
}

void CComposeWindow::SetScrollRange(int position, BOOL withPosition)
{
    HWND host = WindowOf(m_pScrollHost);
    if (!host)
        return;
    ComputeScrollRect();
    // A page is eight tenths of the visible area, so paging keeps some of the old content in view.
    const int page = (m_rcScrollArea.bottom - m_rcScrollArea.top) * 8 / 10;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | (withPosition ? SIF_POS : 0);
    info.nMin = 0;
    info.nPage = UINT(std::max(0, page));
    // Chosen so that the highest position is content height plus input panel: an area of 200 gives
    // a page of 160, and with 300 of content and a panel of 80 the maximum is 539, whose last
    // position is 539 - 160 + 1 = 380.
    info.nMax = page + GetContentHeight() + SipHeight(ReadSip()) - 1;
    info.nPos = position;
    SetScrollInfo(host, SB_VERT, &info, TRUE);
}

LRESULT CComposeWindow::OnHeaderPlaced(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct())
        return 0;
    if (const auto *screen = reinterpret_cast<const RECT *>(lParam)) {
        // The rectangle arrives in screen coordinates and is copied before it is mapped, so the
        // sender's stays unchanged.
        RECT r = *screen;
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&r), 2);
        m_rcHeader = r;
    }
    // A header whose top stands at -30 has been scrolled by 30.
    if (m_bEditMode || wParam)
        m_nScrollOffset = std::abs(int(m_rcHeader.top));
    SetScrollRange(m_bEditMode ? m_nScrollOffset : 0, TRUE);
    LayOut();
    InvalidateRect(nullptr, TRUE);
    return 0;
}

LRESULT CComposeWindow::OnHeaderGrown(WPARAM, LPARAM lParam)
{
    if (!CanAct())
        return 0;
    if (HWND host = WindowOf(m_pScrollHost)) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE;
        GetScrollInfo(host, SB_VERT, &info);
        // The range grows by the same amount as the header, so the end of the content stays
        // reachable. A negative lParam shrinks both.
        info.nMax += int(lParam);
        SetScrollInfo(host, SB_VERT, &info, TRUE);
    }
    m_rcHeader.bottom += int(lParam);
    LayOut();
    InvalidateRect(nullptr, TRUE);
    return 0;
}

LRESULT CComposeWindow::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!CanAct())
        return 0;
    const UINT code = UINT(wParam);
    // Two codes go on to the common layout below; any other setting only causes a repaint.
    if (code == SPI_SETSIPINFO) {
        // A turn is followed by its own notice; laying out for the old
        // orientation now would be undone by it.
        if (Ui_IsPortrait() != m_bPortrait) {
            InvalidateRect(nullptr, TRUE);
            return 0;
        }
    } else if (code == kNotifyCode3002) {
        if (HWND header = WindowOf(m_pHeader))
            ::SendMessageW(header, WM_MMS_ORIENTATION_CHANGED, kNotifyCode3002, 0);
        // The header handled the message synchronously, so the form may be gone.
        if (!CanAct())
            return 0;
        const BOOL portrait = Ui_IsPortrait();
        if (portrait != m_bPortrait) {
            // Recorded before the window is moved, so that handlers started by the move already
            // work with the new orientation.
            m_bPortrait = portrait;
            const int band = Ui_ScaleY(kBarUnits);
            MoveWindow(m_hWnd, 0, band, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN) - 2 * band,
                       TRUE);
            const BOOL readOnly = IsForwardWithoutDownload();
            // Both bars are made anew for the new width before the children are laid out around
            // them.
            CreateMenuBar(readOnly);
            CreateToolbar(readOnly);
            LayOut();
            if (m_hFocusWnd && GetFocus() == m_hFocusWnd)
                SipShowIM(SIPF_OFF);
        }
    } else {
        InvalidateRect(nullptr, TRUE);
        return 0;
    }

    // Read only now, because the input panel may have been put down just above.
    SIPINFO sip = ReadSip();
    const int sipHeight = SipHeight(sip);
    ComputeScrollRect();
    if (HWND host = WindowOf(m_pScrollHost))
        MoveWindow(host, m_rcScrollArea.left, m_rcScrollArea.top, m_rcScrollArea.right - m_rcScrollArea.left,
                   m_rcScrollArea.bottom - m_rcScrollArea.top, FALSE);

    if (m_pToolbar) {
        if (m_bTrackingPopup) {
            // A tracked menu goes when another window takes the pen.
            SetCapture();
            ReleaseCapture();
            m_bTrackingPopup = FALSE;
        }
        RECT client{};
        GetClientRect(&client);
        const int height = m_pToolbar->GetHeight();
        // The toolbar sits right above the input panel: in a client height of 268 with a panel of
        // 80 and a bar of 26 at 96 DPI, its top is 268 - 80 - 26 - 2 = 160.
        SetWindowPos(m_pToolbar->m_hToolbar, nullptr, 0,
                     client.bottom - sipHeight - client.top - height - Ui_ScaleY(2), client.right - client.left,
                     height, SWP_SHOWWINDOW | SWP_NOZORDER);
    }

    if (HWND host = WindowOf(m_pScrollHost)) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_PAGE;
        GetScrollInfo(host, SB_VERT, &info);
        // The page was read above and stays as it is; only the range is written, with the same sum
        // as in SetScrollRange, so the position is not set here.
        info.fMask = SIF_RANGE;
        info.nMin = 0;
        info.nMax = int(info.nPage) + GetContentHeight() + sipHeight - 1;
        SetScrollInfo(host, SB_VERT, &info, TRUE);
    }

    // Runs after range and toolbar are in place, because it measures the visible part and scrolls
    // within that range.
    KeepFocusVisible(FALSE, &sip, code);
    if (!CanAct())
        return 0;

    // Panels are told last, when the form has its final layout. The array was filled after the
    // CanAct test, so it holds current handles.
    for (HWND panel : {WindowOf(m_pVisualItem), WindowOf(m_pVoiceMailItem), WindowOf(m_pSimpleItem)})
        if (panel)
            ::SendMessageW(panel, WM_MMS_ORIENTATION_CHANGED, wParam, 0);
    if (IsWindow())
        InvalidateRect(nullptr, TRUE);
    return 0;
}

// ---- Send options ----

LRESULT CComposeWindow::OnSendOptions(WPARAM, LPARAM)
{
    // The test for a message comes first, since the dialog is given m_pMessage to work on.
    if (CanAct(TRUE))
        SendOptions_Show(m_hWnd, m_pMessage);
    return 0;
}

LRESULT CComposeWindow::OnMessageOptions(WPARAM, LPARAM)
{
    if (CanAct(TRUE))
        MsgOptions_Show(m_hWnd, m_pMessage);
    return 0;
}
