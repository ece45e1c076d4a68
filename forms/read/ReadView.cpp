/*
 * Runs the modal dialog that plays a stored message, turning commands, keys and focus changes into
 * calls on a play controller. The controller answers by window messages, which move the time bar,
 * the buttons and m_nPlayState, and by two callbacks, one for the status picture and one for
 * placing picture and text. CreatePlayer sets all this up and leaves m_pController null when
 * nothing can be played, which the other methods test for. The audio, video and drawing engines
 * are not owned: the view unloads their files and drops the pointers. OnOK and OnCloseRequest
 * release what they can early, and the destructor does the rest.
 */
#include "forms/read/ReadView.h"

#include <new>

#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/read/MsgDetailsDlg.h"
#include "forms/read/PlayController.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "forms/toolkit/SlideArea.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"

namespace {

// Done button, full screen, input panel down.
constexpr DWORD kViewInitFlags = SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN;
// The orientation changed, and the work area changed.
constexpr WPARAM kSettingOrientation = 0x3002;
constexpr WPARAM kSettingWorkArea = 242;
// The player bar with and without its full-screen button.
constexpr int kBarModeFullScreen = 2;
constexpr int kBarModePlain = 0;
// The Talk key comes as WM_HOTKEY, the shell's own use of it left out.
constexpr LPARAM kTalkOverride = MAKELPARAM(SHMBOF_NODEFAULT | SHMBOF_NOTIFY, SHMBOF_NODEFAULT | SHMBOF_NOTIFY);
// The video engine that plays on while its window is not active.
constexpr int kEngineTypeKeepsPlaying = 1;
// The engines' and the drawing view's playing states; the video engine
// busy with a state change no pause may interrupt.
constexpr int kEnginePlaying = 3;
constexpr int kSvgPlaying = 4;
constexpr int kVideoBusy = 7;
// Posted once the view is up: the message's content cannot be read.
constexpr UINT kShowUnreadable = WM_APP + 61;
constexpr UINT kMenuOrderLength = 260;

// Several messages share a handler, as WM_KILLFOCUS and WM_CANCELMODE do with OnLoseFocus, or a
// message and a command with OnFullScreen. Such a handler cannot take its parameters to mean the
// same thing each time.
const MSGMAP_ENTRY kEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CReadView::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CReadView::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CReadView::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CReadView::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CReadView::OnLoseFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CReadView::OnLoseFocus>(WM_CANCELMODE),
    MsgMap_Message<&CReadView::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CReadView::OnTimer>(WM_TIMER),
    MsgMap_Message<&CReadView::OnLeaveFullScreen>(WM_LBUTTONDOWN),
    MsgMap_Message<&CReadView::OnLeaveFullScreen>(WM_MMS_PLAYER_INPUT),
    MsgMap_Message<&CReadView::OnHyperActivate>(WM_HYPERTEXT_ACTIVATE),
    MsgMap_Message<&CReadView::OnPlayDone>(WM_MMS_PLAY_DONE),
    MsgMap_Message<&CReadView::OnPlayPaused>(WM_MMS_PLAY_PAUSED),
    MsgMap_Message<&CReadView::OnPlayProgress>(WM_MMS_PLAY_PROGRESS),
    MsgMap_Message<&CReadView::OnSlideChanged>(WM_MMS_SLIDE_CHANGED),
    MsgMap_Message<&CReadView::OnSlideQuery>(WM_MMS_SLIDE_QUERY),
    MsgMap_Message<&CReadView::OnSlideShown>(WM_MMS_SLIDE_SHOWN),
    MsgMap_Message<&CReadView::OnPlayResumed>(WM_MMS_PLAY_RESUMED),
    MsgMap_Message<&CReadView::OnPlayEnd>(WM_MMS_PLAY_END),
    MsgMap_Message<&CReadView::OnSlideText>(WM_MMS_SLIDE_TEXT),
    MsgMap_Message<&CReadView::OnViewEnd>(WM_MMS_VIEW_END),
    MsgMap_Message<&CReadView::OnFullScreen>(WM_MMS_VIEW_FULLSCREEN),
    MsgMap_Message<&CReadView::OnUnreadable>(kShowUnreadable),
    MsgMap_Command<&CReadView::OnPlay>(IDM_PLAYER_PLAY),
    MsgMap_Command<&CReadView::OnPause>(IDM_PLAYER_PAUSE),
    MsgMap_Command<&CReadView::OnStop>(IDM_PLAYER_STOP),
    MsgMap_Command<&CReadView::OnPrevSlide>(IDM_PLAYER_PREVIOUS),
    MsgMap_Command<&CReadView::OnNextSlide>(IDM_PLAYER_NEXT),
    MsgMap_Command<&CReadView::OnFullScreen>(IDM_PLAYER_FULL_SCREEN),
    MsgMap_Command<&CReadView::OnSpeaker>(IDM_READVIEW_SPEAKER),
    // ---- Menus, commands and links (ReadViewMenus.cpp)
    MsgMap_Message<&CReadView::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Command<&CReadView::OnDetails>(IDM_READVIEW_DETAILS),
    MsgMap_Command<&CReadView::OnMessageText>(IDM_READVIEW_MESSAGE_TEXT),
    MsgMap_Command<&CReadView::OnTextPart>(IDM_READVIEW_TEXT_PART),
    MsgMap_Command<&CReadView::OnObjects>(IDM_READVIEW_OBJECTS),
    MsgMap_Command<&CReadView::OnPartList>(IDM_READVIEW_PART_LIST),
    MsgMap_Command<&CReadView::OnReplySms>(IDM_READVIEW_REPLY_SMS),
    MsgMap_Command<&CReadView::OnReplyMms>(IDM_READVIEW_REPLY_MMS),
    MsgMap_Command<&CReadView::OnReplyVoiceMail>(IDM_READVIEW_REPLY_VOICEMAIL),
    MsgMap_Command<&CReadView::OnForward>(IDM_READVIEW_FORWARD),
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

// Null both without a message and when the message gives no content, so callers have one pointer
// to test.
CMsgContent *ContentOf(CMMSMessage *message)
{
    return message ? message->GetContent(FALSE) : nullptr;
}

// A window of this process of the class, with the title or the parent when
// given: another program's window of that name is not the view's to touch.
struct WINDOW_SEARCH {
    LPCWSTR className;
    LPCWSTR title;
    HWND parent;
    HWND found;
};

// EnumWindows goes on as long as this returns TRUE. A window that fails a test therefore returns
// TRUE, and the first match stores its handle and ends the search with FALSE.
BOOL FindOwnWindow(HWND hwnd, LPARAM lParam)
{
    auto *search = reinterpret_cast<WINDOW_SEARCH *>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    // One buffer serves for the class and then the title. It holds 63 characters and the
    // terminator, so a longer name is cut off and cannot match.
    WCHAR text[64] = {};
    if (process != GetCurrentProcessId() || !GetClassNameW(hwnd, text, 64) || lstrcmpW(text, search->className) ||
        (search->parent && GetParent(hwnd) != search->parent))
        return TRUE;
    // A window without a title gives length 0 and counts as a mismatch whenever a title is asked
    // for.
    if (search->title && (!GetWindowTextW(hwnd, text, 64) || lstrcmpW(text, search->title)))
        return TRUE;
    search->found = hwnd;
    return FALSE;
}

// Looks through the top-level windows and returns null when none fits; a null title or parent
// leaves that test out. EnumWindows makes its calls before it returns, so the search record can
// live on the stack.
HWND FindOwnWindow(LPCWSTR className, LPCWSTR title, HWND parent)
{
    WINDOW_SEARCH search{className, title, parent, nullptr};
    EnumWindows(&FindOwnWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

const MSGMAP CReadView::s_messageMap = {&CBaseDialog::s_messageMap, kEntries};

CReadView::CReadView()
{
    m_bFullScreenSupport = Config_GetDword(SETTING_DWORD_SUPPORT_FULL_SCREEN_PLAYER) != 0;
    // Read at construction, so that the watch has a policy to start from before OnInitDialog
    // starts it.
    m_policyWatch.m_nPolicy = int(Config_GetDword(SETTING_DWORD_PUSH_POLICY));
}

CReadView::~CReadView()
{
    // OnOK or OnCloseRequest may have released part of this already. They leave nulls and zeros
    // behind, so each step here skips what is gone.
    DetachFromForm();
    KillIdleTimer();
    m_pToolbar.reset();
    // The bar's maker hands this pointer out. It is dropped whenever the bar goes and is not
    // deleted by the view.
    m_pProgress = nullptr;
    m_pMenuBar.reset();
    ReleasePlayer();
    m_pStatusView.reset();
    if (m_hStatusIcon)
        DestroyIcon(m_hStatusIcon);
}

const MSGMAP *CReadView::GetMessageMap() const
{
    return &s_messageMap;
}

// Blocks until the dialog ends. The view keeps only a pointer to the message, so the caller still
// owns it and must keep it alive during the call. FALSE stands for a refusal (no message, no form
// window, too little storage, no memory) as well as for a dialog that ended with something other
// than IDOK.
BOOL CReadView::ShowMessage(CMMSMessage *message, HWND window, HINSTANCE stringModule, int preview)
{
    if (!message || !QVR_Global::GetGlobal()->m_hFormWnd)
        return FALSE;
    // This is the one refusal the user is told of; the others return silently.
    if (!File_HasFreeSpace(0)) {
        Ui_MessageBoxId(GetForegroundWindow(), IDS_STORAGE_LOW, 0);
        return FALSE;
    }
    std::unique_ptr<CReadView> view(new (std::nothrow) CReadView);
    if (!view)
        return FALSE;
    view->m_pMessage = message;
    view->m_hStringModule = stringModule ? stringModule : Res_GetStringModule();
    view->m_bPreview = preview;
    if (CMsgProps *props = message->GetProps())
        props->GetFrom(&view->m_strSender);
    return view->DoModal(view->m_hStringModule, IDD_READVIEW, window) == IDOK;
}

LRESULT CReadView::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kViewInitFlags);
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_READVIEW_TITLE));
    m_nRotation = Ui_GetDisplayRotation();
    // The kind would choose the speaker; the choice is not offered.
    if (CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr)
        (void)props->GetState();
    m_bAutoPlay = Config_GetDword(SETTING_DWORD_MSG_AUTO_PLAY) != 0;
    CreatePlayer();
    // Sent after CreatePlayer, because OnPlay works on the controller and the bar made there. The
    // last parameter picks the kind of start: 0 plays the show at once, while -1, used when
    // automatic play is off, calls the controller's Play with TRUE and leaves m_nPlayState as it
    // is.
    SendMessageW(m_hWnd, WM_COMMAND, IDM_PLAYER_PLAY, m_bAutoPlay ? 0 : -1);
    UpdateNavButtons();
    // The menu bar is made inside CreatePlayer, so it cannot be looked up any earlier.
    if (HWND bar = SHFindMenuBar(m_hWnd))
        SendMessageW(bar, SHCMBM_OVERRIDEKEY, VK_TTALK, kTalkOverride);
    if (!m_bPreview)
        m_policyWatch.Start(m_hWnd);
    // A package that is missing or damaged gives no content, or content
    // the player cannot start on: either way nothing can be shown.
    if (!m_pController)
        PostMessageW(m_hWnd, kShowUnreadable, 0, 0);
    return 1;
}

LRESULT CReadView::OnUnreadable(WPARAM, LPARAM)
{
    Ui_MessageBoxId(m_hWnd, IDS_READVIEW_UNREADABLE, MB_ICONEXCLAMATION);
    return 0;
}

// Leaves either a started controller or none at all: when the content has no parts or Start fails,
// the player and the bar are taken down again. OnInitDialog reads the missing controller as a
// message that cannot be shown.
void CReadView::CreatePlayer()
{
    if (!m_hWnd || !IsWindow() || !QVR_Global::GetGlobal()->m_hFormWnd)
        return;
    m_pController.reset(new (std::nothrow) CPlayController);
    if (!m_pAudio)
        m_pAudio = QVR_Global::InitAudioInstance();
    if (!m_pVideo)
        m_pVideo = QVR_Global::InitVideoInstance();
    if (!m_pSvgView)
        m_pSvgView = CSvgView::GetInstance(nullptr);
    // Made before the content is looked at, so that the soft keys exist even when nothing can be
    // played.
    CreateMenuBar();
    CMsgContent *content = m_pController ? ContentOf(m_pMessage) : nullptr;
    BOOL started = FALSE;
    // A package that could not be read leaves the content without parts:
    // there is nothing to play.
    if (content && content->m_parts.m_nCount > 0) {
        m_nSlideCount = content->m_slides.m_nCount;
        // The next steps depend on each other: this flag decides whether CreateToolbar makes a
        // bar, and GetPlayerArea then measures down to the top of that bar.
        m_bNoPlayBar = HasNoPlayBar();
        CreateToolbar();
        RECT area{};
        GetPlayerArea(&area);
        // The view passes itself as the context that OnPlayerEvent casts back, so the controller
        // has to be gone before the view is. The destructor sees to that through ReleasePlayer.
        started = m_pController->Start(m_hWnd, &area, m_pMessage, m_pAudio, m_pVideo, m_pSvgView, &OnPlayerEvent,
                                       &OnPlayerLayout, this);
        if (started) {
            m_pController->SetOption(PLAY_OPTION_KEEP_BACKLIGHT, !m_bNoPlayBar);
            // The time bar knows the show's length before it plays.
            if (m_pProgress)
                m_pProgress->SetPosition(0, m_pController->GetTotal());
        }
    }
    if (started)
        return;
    // Without a player the view keeps its soft keys: the commands on the
    // message still work.
    ReleasePlayer();
    m_pToolbar.reset();
    m_pProgress = nullptr;
}

// The controller is reset first, while the engines it was started with still have their files;
// after that each file is unloaded and its pointer dropped. It runs after a failed start, on a
// close request and in the destructor, and a repeated run finds only nulls.
void CReadView::ReleasePlayer()
{
    if (m_pController) {
        m_pController->Reset();
        m_pController.reset();
    }
    if (m_pAudio)
        m_pAudio->UnloadFile();
    m_pAudio = nullptr;
    if (m_pVideo)
        Engine_VideoUnloadFile(m_pVideo);
    m_pVideo = nullptr;
    if (m_pSvgView)
        m_pSvgView->CloseFile();
    m_pSvgView = nullptr;
}

void CReadView::CreateMenuBar()
{
    // The bar is made once and kept, unlike the player bar, which Relayout makes anew.
    if (m_pMenuBar)
        return;
    UINT menu = IDM_READVIEW;
    if (Config_GetDword(SETTING_DWORD_DEFINE_MARBEK_VERSION)) {
        CString order;
        Config_GetString(SETTING_STRING_MMS_REPLY_MENU_ORDER, &order, kMenuOrderLength);
        // Only the first three characters count, and case matters: SMS,MMS picks the other menu,
        // while MMS,SMS, sms or a shorter text keeps the standard one.
        if (order.GetLength() >= 3 && wcsncmp(order, u"SMS", 3) == 0)
            menu = IDM_READVIEW_SMS_FIRST;
    }
    m_pMenuBar.reset(new (std::nothrow) CMenuBar);
    CResModule *resources = Res_GetProcessModule();
    if (m_pMenuBar)
        m_pMenuBar->Create(m_hStringModule, m_hWnd, menu, resources ? resources->GetResourceLibrary() : nullptr, TRUE,
                           0, 0);
}

int CReadView::BarMode() const
{
    return m_bFullScreenSupport ? kBarModeFullScreen : kBarModePlain;
}

// Serves both for the first bar and for its replacement in Relayout. It can leave m_pToolbar null,
// either because the message has no play bar or because making one failed, so users of the bar
// test it first.
void CReadView::CreateToolbar()
{
    if (m_bNoPlayBar)
        return;
    // The old bar goes before the new one is made, and the progress pointer goes with it; the call
    // below fills that pointer again.
    m_pToolbar.reset();
    m_pProgress = nullptr;
    CResModule *resources = Res_GetProcessModule();
    m_pToolbar.reset(Toolbar_CreatePlayerBar(m_hWnd, resources ? resources->GetResourceLibrary() : nullptr,
                                             &m_pProgress, BarMode()));
    if (!m_pToolbar)
        return;
    m_pToolbar->SetPlayerToolTips(m_strTips, m_pszTips, TRUE, BarMode());
    // A new bar after a turn shows the pause form while the show plays,
    // whatever plays in it.
    if (m_nPlayState == READVIEW_PLAYING || (m_pVideo && Engine_VideoGetState(m_pVideo) == kEnginePlaying) ||
        (m_pAudio && Engine_AudioGetState(m_pAudio) == kEnginePlaying))
        OnPlayResumed(0, 0);
}

void CReadView::GetPlayerArea(RECT *area)
{
    if (!area)
        return;
    ::GetClientRect(m_hWnd, area);
    if (m_bNoPlayBar)
        return;
    if (!m_pToolbar || !m_pToolbar->m_hToolbar) {
        // Without a bar window a strip of one menu height stays free at the bottom: a client
        // height of 300 and a menu height of 26 give a bottom of 274.
        area->bottom -= GetSystemMetrics(SM_CYMENU);
        return;
    }
    // The bar stands a little above the bottom: the player ends at its top.
    RECT bar{};
    ::GetWindowRect(m_pToolbar->m_hToolbar, &bar);
    MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&bar), 2);
    area->bottom = bar.top;
}

void CReadView::UpdateNavButtons()
{
    if (!m_pToolbar || !m_pToolbar->m_hToolbar)
        return;
    // Slides count from 0. With three slides, slide 0 enables only the next button, slide 1 both
    // and slide 2 only the previous one; with a single slide both are off. OnKeyUp relies on these
    // states as its range check.
    SendMessageW(m_pToolbar->m_hToolbar, TB_ENABLEBUTTON, IDM_PLAYER_PREVIOUS, MAKELONG(m_nSlide >= 1, 0));
    SendMessageW(m_pToolbar->m_hToolbar, TB_ENABLEBUTTON, IDM_PLAYER_NEXT, MAKELONG(m_nSlide < m_nSlideCount - 1, 0));
}

// Decides whether the message has anything to control. Two or more slides keep the bar, no content
// or no slides means none, and a single slide keeps it for sound, video, a GIF or an SVG. For any
// other single slide the setting decides.
BOOL CReadView::HasNoPlayBar()
{
    CMsgContent *content = ContentOf(m_pMessage);
    if (!content)
        return TRUE;
    if (content->m_slides.m_nCount > 1)
        return FALSE;
    if (content->m_slides.m_nCount < 1)
        return TRUE;
    // The count is exactly 1 here, so the head of the list is the slide to look at.
    const MMS_SLIDE *slide = static_cast<const MMS_SLIDE *>(content->m_slides.m_pHead->data);
    if (!slide || slide->media[SLIDE_SLOT_AUDIO] || slide->media[SLIDE_SLOT_VIDEO])
        return FALSE;
    // A slot without a part of its own counts as a still picture.
    const MMS_SLIDE_MEDIA *picture = slide->media[SLIDE_SLOT_IMAGE];
    if (picture && picture->part && (picture->part->type == MEDIA_TYPE_GIF || picture->part->type == MEDIA_TYPE_SVG))
        return FALSE;
    return Config_GetDword(SETTING_DWORD_STILL_IMAGE_HIDE_PLAYBAR) != 0;
}

int CReadView::GetPartCount() const
{
    CMsgContent *content = ContentOf(m_pMessage);
    return content ? content->GetAttachmentCount() : 0;
}

void CReadView::KillIdleTimer()
{
    if (!m_nIdleTimer)
        return;
    if (m_hWnd)
        ::KillTimer(m_hWnd, m_nIdleTimer);
    // The number also tells whether the timer runs: OnPlay sets a new one only while it is 0.
    m_nIdleTimer = 0;
}

// The argument names the button form wanted: TRUE offers Play because nothing runs, FALSE offers
// Pause. ShowPlaying takes the opposite sense, so the value is turned round for it, while the tool
// tips take it as it is.
void CReadView::ShowPlayForm(BOOL play)
{
    if (!m_pToolbar)
        return;
    m_pToolbar->ShowPlaying(!play);
    m_pToolbar->SetPlayerToolTips(m_strTips, m_pszTips, play, BarMode());
}

// ---- Player notices --------------------------------------------------------

int CReadView::OnPlayerEvent(PLAYER_EVENT *event, void *context)
{
    auto *view = static_cast<CReadView *>(context);
    if (!event || !view || event->code < PLAYER_EVENT_LOADED || event->code > PLAYER_EVENT_WINDOW)
        return 0;
    CImageView *status = view->m_pStatusView.get();
    // The notices named here act on the status picture and are answered with 1 even when there is
    // none. Only a code that reaches the default goes on to the part below, which may make a new
    // picture.
    switch (event->code) {
    case PLAYER_EVENT_PAUSED:
        if (status)
            status->Pause(0);
        return 1;
    case PLAYER_EVENT_RESUMED:
        if (status)
            status->Resume();
        return 1;
    case PLAYER_EVENT_STARTED:
        if (status)
            status->Play();
        return 1;
    case PLAYER_EVENT_STOPPED:
        if (status)
            status->Stop();
        return 1;
    case PLAYER_EVENT_UNLOADED:
        view->m_pStatusView.reset();
        return 1;
    case PLAYER_EVENT_PLACED:
        if (status)
            status->MoveNoRedraw(&event->rect);
        return 1;
    case PLAYER_EVENT_WINDOW:
        if (status && status->m_hWnd)
            SetParent(status->m_hWnd, event->window);
        return 1;
    default:
        break;
    }
    // A status picture is made only for these values. Any other is answered with 0 and leaves the
    // present picture standing.
    switch (event->status) {
    case -7:
    case -6:
    case -5:
    case -3:
    case -2:
    case 1:
        break;
    default:
        return 0;
    }
    // The old picture goes first, so a failure below leaves none. It also has to go before its
    // icon is destroyed further down.
    view->m_pStatusView.reset();
    auto made = std::unique_ptr<CImageView>(new (std::nothrow) CImageView);
    CMsgContent *content = ContentOf(view->m_pMessage);
    if (!made || !made->Create(event->window, &event->rect, nullptr, nullptr, content ? content->background : 0))
        return 0;
    view->m_pStatusView = std::move(made);
    if (view->m_hStatusIcon)
        DestroyIcon(view->m_hStatusIcon);
    view->m_hStatusIcon = nullptr;
    const uint32_t kind = Media_Kind(event->type);
    // The status is tested before the kind: -6 gives the playable video icon for any medium, and
    // -2 a picture icon even if the medium is no picture. A status of -5 is decided by the kind
    // alone, so a video gets the last icon, and a medium that is neither picture nor video keeps 0
    // and gets no icon.
    UINT icon = 0;
    if (event->status == -6)
        icon = IDI_MEDIA_VIDEO_PLAYABLE_SELECTED;
    else if (event->status == -2 || kind == MEDIA_KIND_PICTURE)
        icon = event->type == MEDIA_TYPE_SVG ? IDI_MEDIA_SVG : IDI_MEDIA_PICTURE;
    else if (event->status == 1)
        icon = IDI_MEDIA_VIDEO_NO_FRAME;
    else if (event->status == -3 || kind == MEDIA_KIND_VIDEO)
        icon = IDI_MEDIA_VIDEO_OTHER_SELECTED;
    CResModule *resources = Res_GetProcessModule();
    if (icon && resources)
        view->m_hStatusIcon = resources->LoadIcon(icon);
    return view->m_pStatusView->SetStatusIcon(view->m_hStatusIcon, TRUE, FALSE);
}

void CReadView::OnPlayerLayout(RECT *picture, RECT *text, RECT *window, RECT *pictureRegion, RECT *textRegion,
                               TEXT_EXTENT *portrait, TEXT_EXTENT *landscape, SIZE *visual, void *)
{
    // With a rectangle missing, an empty visual or no text height, the output rectangles are left
    // as they came. The two regions are optional and count as empty ones at 0,0.
    if (!picture || !text || !window || !visual || visual->cx <= 0 || visual->cy <= 0 || !portrait || !landscape ||
        portrait->height <= 0 || landscape->height <= 0)
        return;
    const RECT none{};
    const RECT &pr = pictureRegion ? *pictureRegion : none;
    const RECT &tr = textRegion ? *textRegion : none;
    const int width = window->right - window->left;
    const int height = window->bottom - window->top;
    *picture = *window;
    *text = *window;
    // A square screen has no orientation to go by, so the message's own regions decide. If their
    // vertical ranges overlap, such as 0 to 100 and 50 to 150, picture and text stand side by
    // side. Ranges of 0 to 100 and 100 to 200 only touch, so they are stacked, with the picture
    // first because the text begins at its bottom.
    if (GetSystemMetrics(SM_CXSCREEN) == GetSystemMetrics(SM_CYSCREEN)) {
        if (pr.top < tr.bottom && tr.top < pr.bottom)
            Layout_SideImageAndText(picture, text, landscape, visual, height, width, tr.left >= pr.right);
        else
            Layout_StackImageAndText(picture, text, portrait, visual, height, width, tr.top >= pr.bottom);
        return;
    }
    // The picture comes first unless it begins at or beyond the text's bottom or right edge. With
    // the picture's top at 100 and the text's bottom at 100 the text goes first. The regions give
    // only this order; stacked or side by side follows from how the screen is held.
    const BOOL pictureFirst = !(pr.top >= tr.bottom || pr.left >= tr.right);
    if (Ui_IsPortrait())
        Layout_StackImageAndText(picture, text, portrait, visual, height, width, pictureFirst);
    else
        Layout_SideImageAndText(picture, text, landscape, visual, height, width, pictureFirst);
}

LRESULT CReadView::OnPlayDone(WPARAM wParam, LPARAM lParam)
{
    KillIdleTimer();
    m_nPlayState = READVIEW_STOPPED;
    // Makes the next OnPlay rewind before it plays. The parameters carry the position and the
    // total for the time bar.
    m_bEnded = TRUE;
    if (m_pToolbar) {
        ShowPlayForm(TRUE);
        if (m_pProgress)
            m_pProgress->SetPosition(int(wParam), int(lParam));
    }
    UpdateNavButtons();
    return 1;
}

LRESULT CReadView::OnPlayPaused(WPARAM wParam, LPARAM lParam)
{
    if (m_pToolbar) {
        ShowPlayForm(TRUE);
        if (m_pProgress)
            m_pProgress->SetPosition(int(wParam), int(lParam));
    }
    m_nPlayState = READVIEW_PAUSED;
    return 1;
}

// CreateToolbar calls this directly too, to put a new bar into its pause form, so nothing may
// depend on the parameters.
LRESULT CReadView::OnPlayResumed(WPARAM, LPARAM)
{
    if (m_pToolbar)
        ShowPlayForm(FALSE);
    m_nPlayState = READVIEW_PLAYING;
    return 1;
}

LRESULT CReadView::OnPlayProgress(WPARAM wParam, LPARAM lParam)
{
    // Any progress notice clears the mark, the one posted by OnStop included, and the next OnPlay
    // then goes on without a rewind.
    m_bEnded = FALSE;
    if (m_pToolbar && m_pProgress)
        m_pProgress->SetPosition(int(wParam), int(lParam));
    return 1;
}

LRESULT CReadView::OnSlideChanged(WPARAM wParam, LPARAM)
{
    // Follows the slide the controller has gone to, so that the previous and next commands count
    // from there.
    m_nSlide = int(wParam);
    UpdateNavButtons();
    return 0;
}

LRESULT CReadView::OnSlideQuery(WPARAM, LPARAM)
{
    m_strLink.Empty();
    m_nLinkKind = 0;
    Drm_SetOpenOptions(TRUE, m_hWnd, TRUE);
    return 0;
}

LRESULT CReadView::OnSlideShown(WPARAM, LPARAM)
{
    return 0;
}

LRESULT CReadView::OnPlayEnd(WPARAM, LPARAM)
{
    // The details come up by themselves only for a message with a play bar, and only when the
    // setting asks for it.
    if (m_bNoPlayBar || !Config_GetDword(SETTING_DWORD_NEED_DISPLAY_MSG_INFO))
        return 0;
    MsgDetailsDlg_Show(m_hWnd, m_pMessage);
    SipShowIM(SIPF_OFF);
    return 0;
}

LRESULT CReadView::OnSlideText(WPARAM wParam, LPARAM lParam)
{
    // The flag follows each notice, but the path is replaced only when a new one comes. An old
    // path can therefore outlast its slide, and the flag has to be looked at before the path is
    // used.
    m_bHasText = wParam != 0;
    if (wParam && lParam)
        m_strTextPath = reinterpret_cast<LPCWSTR>(lParam);
    return 0;
}

// ---- Play commands ---------------------------------------------------------

LRESULT CReadView::OnPlay(WPARAM, LPARAM lParam)
{
    if (m_pController) {
        // A show that ran out or was stopped goes back to its start before it plays again.
        if (m_bEnded)
            m_pController->Rewind();
        // The value -1 comes from OnInitDialog when automatic play is off. A menu command carries
        // 0 and a button its window handle, so both of these really play.
        if (lParam != -1) {
            m_nPlayState = READVIEW_PLAYING;
            m_pController->Play(FALSE);
            // Pressing Play again while the show runs keeps the timer that is already there.
            if (!m_nIdleTimer)
                m_nIdleTimer = ::SetTimer(m_hWnd, READVIEW_TIMER_AWAKE, READVIEW_AWAKE_MS, nullptr);
        } else {
            // Sent and not posted, so the time bar stands at 0 of the total before the controller
            // is called. OnPlayProgress clears m_bEnded on the way.
            SendMessageW(m_hWnd, WM_MMS_PLAY_PROGRESS, 0, m_pController->GetTotal());
            m_pController->Play(TRUE);
        }
    }
    if (m_pToolbar && m_nPlayState == READVIEW_PLAYING)
        ShowPlayForm(FALSE);
    return 1;
}

// Used by the pause command and also by slide changes, lost focus and the input panel, so it has
// to bear being called when nothing plays. It leaves the button and m_nPlayState alone; these
// change in OnPlayPaused once that notice arrives.
LRESULT CReadView::OnPause(WPARAM, LPARAM)
{
    if (!m_pController || m_pController->GetState() != PLAY_STATE_PLAYING)
        return 0;
    if (Engine_VideoGetState(QVR_Global::InitVideoInstance()) == kVideoBusy)
        return 0;
    m_pController->Pause(0);
    // A paused show no longer needs the device kept awake.
    KillIdleTimer();
    return 0;
}

LRESULT CReadView::OnStop(WPARAM, LPARAM)
{
    // Set before the state is looked at, so a stop with nothing running also makes the next OnPlay
    // rewind, unless a progress notice comes in between.
    m_bEnded = TRUE;
    if (!m_pController || m_pController->GetState() == PLAY_STATE_STOPPED ||
        m_pController->GetState() == PLAY_STATE_NONE)
        return 0;
    m_pController->Stop(FALSE);
    KillIdleTimer();
    m_nSlide = 0;
    PostMessageW(m_hWnd, WM_MMS_PLAY_PROGRESS, 0, m_pController->GetTotal());
    UpdateNavButtons();
    return 0;
}

LRESULT CReadView::OnPrevSlide(WPARAM, LPARAM)
{
    if (!m_pController)
        return 0;
    // The pause comes before the range check, so a running show halts even when there is no
    // earlier slide.
    OnPause(0, 0);
    if (m_nSlide <= 0)
        return 0;
    // The slide is set up still: the play button keeps its play form, so
    // that Play starts the show from here.
    --m_nSlide;
    m_pController->GoToSlide(m_nSlide, FALSE);
    UpdateNavButtons();
    return 0;
}

LRESULT CReadView::OnNextSlide(WPARAM, LPARAM)
{
    if (!m_pController) {
        UpdateNavButtons();
        return 0;
    }
    OnPause(0, 0);
    // The last slide has the index m_nSlideCount - 1, so with three slides there is no step beyond
    // 2. The show has been paused by then all the same.
    if (m_nSlide >= m_nSlideCount - 1)
        return 0;
    ++m_nSlide;
    m_pController->GoToSlide(m_nSlide, FALSE);
    UpdateNavButtons();
    return 0;
}

LRESULT CReadView::OnFullScreen(WPARAM, LPARAM)
{
    if (!m_pController)
        return 0;
    // Goes straight to the controller and not through OnPause, so the awake timer, if it runs,
    // keeps running for the play that follows.
    m_pController->Pause(0);
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    m_pController->Relayout(&screen, TRUE);
    // Playing starts again from the message queue once this handler has returned. A message
    // without a play bar is only laid out anew and gets no play command.
    if (!m_bNoPlayBar && m_hWnd && IsWindow())
        PostMessageW(m_hWnd, WM_COMMAND, IDM_PLAYER_PLAY, 0);
    return 0;
}

LRESULT CReadView::OnLeaveFullScreen(WPARAM, LPARAM)
{
    // Taps and player input arrive here at any time, so outside full screen they are ignored.
    if (!m_pController || !m_pController->IsFullScreen())
        return 0;
    // The show stays paused after the return to the view's area; no play command is posted here,
    // unlike on the way into full screen.
    m_pController->Pause(0);
    KillIdleTimer();
    RECT area{};
    GetPlayerArea(&area);
    m_pController->Relayout(&area, FALSE);
    return 0;
}

LRESULT CReadView::OnSpeaker(WPARAM, LPARAM)
{
    return 0;
}

// ---- Window messages -------------------------------------------------------

// The dialog's own focus handling would take the focus back from the
// player: with a player the view answers for itself.
LRESULT CReadView::OnSetFocus(WPARAM, LPARAM)
{
    HWND player = m_pController ? m_pController->GetPlayerWindow() : nullptr;
    if (!player)
        return 0;
    ::SetFocus(player);
    return 1;
}

LRESULT CReadView::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const NMHDR *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && int(header->code) == int(TTN_SHOW)) {
        // Remembered so that only the end of a tip seen to open makes the view active again; a
        // closing notice without one changes nothing.
        m_bTipShown = TRUE;
    } else if (header && int(header->code) == int(TTN_POP) && m_bTipShown) {
        m_bTipShown = FALSE;
        SetActiveWindow(m_hWnd);
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

LRESULT CReadView::OnKeyUp(WPARAM wParam, LPARAM)
{
    UINT command = 0;
    if (wParam == VK_LEFT)
        command = IDM_PLAYER_PREVIOUS;
    else if (wParam == VK_RIGHT)
        command = IDM_PLAYER_NEXT;
    if (!command || !m_pToolbar || !m_pToolbar->m_hToolbar || !m_hWnd || !IsWindow())
        return 0;
    // The button's state is the range check: on slide 0 the previous button is off, so the left
    // key posts nothing. Without a player bar the keys do nothing at all.
    if (SendMessageW(m_pToolbar->m_hToolbar, TB_ISBUTTONENABLED, command, 0))
        PostMessageW(m_hWnd, WM_COMMAND, command, 0);
    return 0;
}

// For WM_KILLFOCUS wParam is the window that takes the focus. WM_CANCELMODE brings 0, so it passes
// the first test and goes on to the pause.
LRESULT CReadView::OnLoseFocus(WPARAM wParam, LPARAM)
{
    // The view's own player taking the focus is no loss of it.
    if (wParam && m_pController && HWND(wParam) == m_pController->GetPlayerWindow())
        return 0;
    // The pause depends on the video engine: without one, or with the type that plays on while
    // inactive, the show continues.
    if (QVR_Global::GetGlobal()->m_pVideoEngine && Engine_VideoGetEngineType() != kEngineTypeKeepsPlaying &&
        m_pController)
        OnPause(0, 0);
    return 0;
}

LRESULT CReadView::OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == WA_INACTIVE) {
        // The player tells its own deactivation too, posted: by the time
        // it comes the view or its player may be active again.
        HWND active = GetActiveWindow();
        // For WM_ACTIVATE the other window comes in lParam, while OnLoseFocus expects it in
        // wParam.
        if (active != m_hWnd && (!m_pController || active != m_pController->GetPlayerWindow()))
            OnLoseFocus(WPARAM(lParam), 0);
        return 0;
    }
    m_policyWatch.OnActivate(m_hWnd, wParam);
    // Once active, the view hands the focus on to its player window if there is one.
    return OnSetFocus(0, 0);
}

LRESULT CReadView::OnTimer(WPARAM wParam, LPARAM)
{
    // Each tick restarts the system's idle countdown so the device does not go to sleep. Ticks
    // come only between OnPlay and KillIdleTimer, so a paused or finished show lets it sleep.
    if (wParam == READVIEW_TIMER_AWAKE)
        SystemIdleTimerReset();
    return 0;
}

LRESULT CReadView::OnHyperActivate(WPARAM wParam, LPARAM)
{
    if (wParam != 2 || !m_pController)
        return 0;
    const int state = m_pController->GetState();
    // Pauses in any state but these three, where OnPause acts only on a show that is playing.
    if (state != PLAY_STATE_STOPPED && state != PLAY_STATE_PAUSED && state != PLAY_STATE_NONE)
        m_pController->Pause(0);
    return 0;
}

void CReadView::Relayout()
{
    // Saved because CreateToolbar replaces the bar together with its time display. A show at 12 of
    // 40 would otherwise lose both numbers until the next progress notice.
    const int position = m_pProgress ? m_pProgress->m_position : 0;
    const int total = m_pProgress ? m_pProgress->m_total : 0;
    CreateToolbar();
    UpdateNavButtons();
    if (m_pProgress)
        m_pProgress->SetPosition(position, total);
    if (!m_pController)
        return;
    // A player in full screen stays over the whole of the turned screen; the
    // view's area is its place once it comes back.
    const BOOL fullScreen = m_pController->IsFullScreen();
    RECT area{};
    if (fullScreen)
        area = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    else
        GetPlayerArea(&area);
    m_pController->MovePlayer(&area);
    m_pController->Relayout(&area, fullScreen);
}

LRESULT CReadView::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == SPI_SETSIPINFO) {
        if (QVR_Global::GetGlobal()->m_pVideoEngine && Engine_VideoGetEngineType() == kEngineTypeKeepsPlaying)
            return 0;
        // The input panel pauses only moving pictures, that is a playing video or drawing; sound
        // alone goes on.
        if ((m_pVideo && Engine_VideoGetState(m_pVideo) == kEnginePlaying) ||
            (m_pSvgView && m_pSvgView->GetState() == kSvgPlaying))
            OnPause(0, 0);
    } else if (wParam == kSettingOrientation) {
        const int rotation = Ui_GetDisplayRotation();
        // The notice may come without a turn, and then nothing has to be laid out again.
        if (rotation == m_nRotation)
            return 0;
        m_nRotation = rotation;
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kViewInitFlags);
        // Takes away only the vertical scroll bar; the other style bits stay as they are.
        SetWindowLongW(m_hWnd, GWL_STYLE, LONG(DWORD(GetWindowLongW(m_hWnd, GWL_STYLE)) & ~DWORD(WS_VSCROLL)));
        Relayout();
        // The first of these two windows that this process has open gets the focus after the new
        // layout. With neither open the focus is left where it is.
        HWND focus = FindOwnWindow(u"Dialog", u"Save Contact", nullptr);
        if (!focus)
            focus = FindOwnWindow(u"Dialog", u"Inbox03", nullptr);
        if (focus)
            ::SetFocus(focus);
    } else if (wParam == kSettingWorkArea) {
        Relayout();
    }
    return 0;
}

// ---- Ending ----------------------------------------------------------------

LRESULT CReadView::OnOK(WPARAM wParam, LPARAM lParam)
{
    SipShowIM(SIPF_OFF);
    // Video and drawing let go of their files before the base class ends the dialog. The
    // controller and the sound wait for ReleasePlayer in the destructor, which then finds these
    // two pointers null.
    if (m_pVideo)
        Engine_VideoUnloadFile(m_pVideo);
    m_pVideo = nullptr;
    if (m_pSvgView)
        m_pSvgView->CloseFile();
    m_pSvgView = nullptr;
    return CBaseDialog::OnOK(wParam, lParam);
}

LRESULT CReadView::OnViewEnd(WPARAM, LPARAM)
{
    // Ends through OnOK, so that the files are unloaded on this path as well.
    return OnOK(IDOK, 0);
}

LRESULT CReadView::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // A contact chooser opened from the view is cancelled first. The command is sent, so the
    // chooser has handled it before the player is taken down.
    if (HWND chooser = FindOwnWindow(u"MSContactChooser", nullptr, m_hWnd))
        SendMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
    // Unlike OnOK, this path releases the controller and all the engines at once, before the base
    // class handles the request.
    ReleasePlayer();
    m_pStatusView.reset();
    if (m_hStatusIcon)
        DestroyIcon(m_hStatusIcon);
    // Cleared so that the destructor does not destroy the same icon a second time.
    m_hStatusIcon = nullptr;
    KillIdleTimer();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
