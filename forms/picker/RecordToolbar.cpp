/*
 * Runs a strip at the bottom of its parent that plays the current file through the shared audio
 * engine and opens the recorder. SetFile chooses the file and finds its length; button commands
 * reach the handlers through the message map, and the engine's progress messages move the time
 * bar. m_bPlaying says whether the middle button offers play or pause, and it outlasts the
 * buttons, which MoveToRect builds anew. A timer keeps the device awake while a sound plays or the
 * recorder is open.
 */
#include "forms/picker/RecordToolbar.h"

#include <cstdint>
#include <iterator>
#include <memory>
#include <new>

#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/media/MediaTypes.h"
#include "core/settings/Settings.h"
#include "engine/Engine.h"
#include "forms/picker/RecorderDlg.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/ShellHelpers.h"
#include "forms/toolkit/Toolbar.h"
#include "media/MediaEngine.h"
#include "platform/commctrl.h"
#include "resources/tessaly_res.h"

// Read when the buttons are built and again when the recorder starts, so a change reaches the
// record button only at the next BuildButtons.
int g_nRecordSizeLimit = 102400;

namespace {

// At 96 DPI: the strip's height, the images' size, how far the buttons sit
// above the strip's top so that they fill it.
constexpr int kStripUnits = 24;
constexpr int kImageUnits = 16;
constexpr int kButtonsLift = 2;
// The time bar starts after room for five images.
constexpr int kBarImages = 5;
// The bar's start comes from kBarImages: with images 16 wide it is x = 80.
constexpr int kImagesDeclared = 3;
constexpr DWORD kButtonsStyle = WS_CHILD | WS_VISIBLE | TBSTYLE_TOOLTIPS | CCS_NOPARENTALIGN;

// A template that BuildButtons copies. It changes the image of entry 0, so the record button must
// stay first.
constexpr TBBUTTON kButtons[] = {
    {RECORD_IMAGE_RECORD, IDM_RECORD_TOOLBAR_RECORD, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {RECORD_IMAGE_PLAY, IDM_PLAYER_PLAY, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {RECORD_IMAGE_STOP, IDM_PLAYER_STOP, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};

// Record, play (pause while playing) and stop.
constexpr UINT kTips[2][4] = {
    {IDS_RECORDER_RECORD, IDS_TIP_PLAY, IDS_TIP_STOP, 0},
    {IDS_RECORDER_RECORD, IDS_TIP_PAUSE, IDS_TIP_STOP, 0},
};

// Play and pause are separate commands from one button, whose command id ShowPlaying swaps.
const MSGMAP_ENTRY kRecordToolbarEntries[] = {
    MsgMap_First(),
    MsgMap_Command<&CRecordToolbar::OnRecord>(IDM_RECORD_TOOLBAR_RECORD),
    MsgMap_Command<&CRecordToolbar::OnPlay>(IDM_PLAYER_PLAY),
    MsgMap_Command<&CRecordToolbar::OnPause>(IDM_PLAYER_PAUSE),
    MsgMap_Command<&CRecordToolbar::OnStop>(IDM_PLAYER_STOP),
    MsgMap_Message<&CRecordToolbar::OnPlayProgress>(WM_MMS_PLAY_PROGRESS),
    MsgMap_Message<&CRecordToolbar::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CRecordToolbar::OnTimer>(WM_TIMER),
    MsgMap_End(),
};

// Only while the target and the form are there to hear of it.
void PostIfThere(HWND target, UINT msg, WPARAM wParam)
{
    if (target && ::IsWindow(target))
        ::PostMessageW(target, msg, wParam, 0);
}

BOOL FormIsThere()
{
    const HWND form = QVR_Global::GetGlobal()->m_hFormWnd;
    return form && ::IsWindow(form);
}

}  // namespace

const MSGMAP CRecordToolbar::s_messageMap = {&CBaseWnd::s_messageMap, kRecordToolbarEntries};

CRecordToolbar::CRecordToolbar() : m_pAudio(QVR_Global::InitAudioInstance()) {}

// The audio instance is shared, so it is only unloaded here, while the toolbar is owned and
// deleted. The time bar was added through the toolbar and is not deleted on its own.
CRecordToolbar::~CRecordToolbar()
{
    StopKeepAwake();
    if (m_pAudio)
        m_pAudio->UnloadFile();
    delete m_pButtons;
}

const MSGMAP *CRecordToolbar::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CRecordToolbar::Create(HWND parent)
{
    Ui_InitScreenDpi();
    RECT client{};
    if (!parent || !::GetClientRect(parent, &client))
        return FALSE;
    // At 96 DPI the strip is 24 high, so in a parent 268 high it starts at y = 244.
    const int height = Ui_ScaleX(kStripUnits);
    if (!CBaseWnd::Create(MMSRECORDTOOLBAR_CLASS, u"", WS_CHILD | WS_VISIBLE, 0, client.bottom - height, client.right,
                          height, Res_GetStringModule(), parent, nullptr, reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE)))
        return FALSE;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    // A failure here does not fail Create: the strip then has no buttons, which is why the other
    // methods test m_pButtons and m_pTimeBar. The tips come after, as LoadTips hands them to the
    // toolbar.
    BuildButtons();
    m_bPlaying = FALSE;
    LoadTips(FALSE);
    return TRUE;
}

// Both pointers are cleared first, so an early return leaves null and not a deleted toolbar. The
// limit is signed and the setting a DWORD, hence the comparison in 64 bits: compared as DWORDs, a
// limit of -1 would count as 4294967295 and allow recording.
void CRecordToolbar::BuildButtons()
{
    delete m_pButtons;
    m_pButtons = nullptr;
    m_pTimeBar = nullptr;
    CResModule *resources = Res_GetProcessModule();
    std::unique_ptr<CToolbar> buttons(new (std::nothrow) CToolbar);
    if (!buttons || !resources)
        return;
    // A limit below the least a recording needs leaves nothing to record.
    const bool canRecord =
        int64_t(g_nRecordSizeLimit) >= int64_t(Config_GetDword(SETTING_DWORD_MINIMUM_RECORD_SIZE));
    TBBUTTON table[std::size(kButtons)];
    std::copy(std::begin(kButtons), std::end(kButtons), table);
    table[0].iBitmap = canRecord ? RECORD_IMAGE_RECORD : RECORD_IMAGE_RECORD_OFF;
    if (!buttons->Create(m_hWnd, IDC_PLAYER_TOOLBAR, kImagesDeclared, resources->GetResourceLibrary(),
                         IDB_PLAYER_STRIP, table, int(std::size(table)), kButtonsStyle, 0, 0,
                         Ui_ScaleX(kImageUnits), Ui_ScaleY(kImageUnits)))
        return;
    RECT client{};
    GetClientRect(&client);
    ::MoveWindow(buttons->m_hToolbar, 0, -Ui_ScaleX(kButtonsLift), client.right, client.bottom, TRUE);
    // The bar takes the rest of the width: in a strip 240 wide, with images of 16, it starts at 80
    // and is 160 long.
    const int x = kBarImages * Ui_ScaleX(kImageUnits);
    m_pTimeBar = buttons->AddProgressBar(x, client.right - x, 1);
    ::SendMessageW(buttons->m_hToolbar, TB_ENABLEBUTTON, IDM_RECORD_TOOLBAR_RECORD, MAKELPARAM(canRecord, 0));
    // The member takes ownership only once the toolbar is complete; until then a failed step frees
    // it on return.
    m_pButtons = buttons.release();
}

void CRecordToolbar::LoadTips(BOOL playing)
{
    for (size_t i = 0; i < std::size(m_strTips); ++i) {
        const UINT id = kTips[playing ? 1 : 0][i];
        m_strTips[i] = id ? Res_LoadUiString(id) : CString();
        // Points into the string beside it, so it has to be set again each time that string
        // changes. An id of 0 gives an empty tip.
        m_pszTips[i] = m_strTips[i];
    }
    if (m_pButtons)
        m_pButtons->SetToolTips(int(std::size(m_pszTips)), m_pszTips);
}

// The button is found by the command it has now, and that command is changed along with the image.
// A second call with the same value therefore names an id that no button has any more.
void CRecordToolbar::ShowPlaying(BOOL playing)
{
    if (!m_pButtons)
        return;
    if (playing)
        m_pButtons->SetButtonInfo(IDM_PLAYER_PLAY, TBIF_COMMAND | TBIF_IMAGE, IDM_PLAYER_PAUSE, RECORD_IMAGE_PAUSE, 0,
                                  0, 0, 0, nullptr, 0);
    else
        m_pButtons->SetButtonInfo(IDM_PLAYER_PAUSE, TBIF_COMMAND | TBIF_IMAGE, IDM_PLAYER_PLAY, RECORD_IMAGE_PLAY, 0,
                                  0, 0, 0, nullptr, 0);
}

// A timer already running is kept, so repeated calls never start a second one. If SetTimer fails
// the id stays 0 and the next call tries again.
void CRecordToolbar::StartKeepAwake()
{
    if (!m_nTimerId)
        m_nTimerId = SetTimer(RECORD_TOOLBAR_KEEP_AWAKE_TIMER, RECORD_TOOLBAR_KEEP_AWAKE_MS, nullptr);
}

void CRecordToolbar::StopKeepAwake()
{
    if (m_nTimerId)
        KillTimer(m_nTimerId);
    m_nTimerId = 0;
}

// Names the file that OnRecord records into, and deletes if the recording is not kept. Null leaves
// the earlier name.
void CRecordToolbar::SetNewFileName(LPCWSTR path)
{
    if (path)
        m_strNewFile = path;
}

// length works both ways: a value of 0 or more is taken as known, while null or a negative value
// has the file loaded just to measure it. The caller gets the raw result but the strip keeps no
// negative length: if loading gives -1, *length becomes -1 and m_nLength 0. An empty path clears
// the strip.
BOOL CRecordToolbar::SetFile(LPCWSTR path, int *length)
{
    // Unloads the former file and stops its timer before the name changes.
    OnStop(0, 0);
    if (path && *path && m_pAudio) {
        m_strCurrentFile = path;
        int value = length ? *length : -1;
        if (value < 0) {
            if (Drm_CheckFile(path, FALSE, m_hWnd))
                Drm_SetOpenOptions(FALSE, nullptr, FALSE);
            value = m_pAudio->LoadFile(path, nullptr, 1);
            m_pAudio->UnloadFile();
        }
        m_nLength = value > 0 ? value : 0;
        if (length)
            *length = value;
    } else {
        if (m_pAudio)
            m_pAudio->UnloadFile();
        m_strCurrentFile.Empty();
        m_nLength = 0;
    }
    if (m_pTimeBar)
        m_pTimeBar->SetPosition(0, m_nLength);
    if (m_pButtons) {
        m_pButtons->CheckButton(IDM_RECORD_TOOLBAR_RECORD, FALSE);
        ShowPlaying(FALSE);
    }
    m_bPlaying = FALSE;
    LoadTips(FALSE);
    return TRUE;
}

// Takes the same path as a press of the button. The command is sent, not posted, so the handler
// has run when this returns; Pause and Stop work alike.
void CRecordToolbar::Play()
{
    SendMessage(WM_COMMAND, IDM_PLAYER_PLAY, 0);
}

void CRecordToolbar::Pause()
{
    SendMessage(WM_COMMAND, IDM_PLAYER_PAUSE, 0);
}

void CRecordToolbar::Stop()
{
    SendMessage(WM_COMMAND, IDM_PLAYER_STOP, 0);
}

// Without buttons the strip's own client height stands in.
int CRecordToolbar::GetHeight()
{
    if (m_pButtons)
        return m_pButtons->GetHeight();
    RECT client{};
    GetClientRect(&client);
    return client.bottom - client.top;
}

LRESULT CRecordToolbar::OnPlay(WPARAM, LPARAM)
{
    PostIfThere(GetParent(), WM_MMS_MARK_CURRENT_ITEM, 0);
    // The platform's player takes the types it plays, outside the strip.
    if (!m_strCurrentFile.IsEmpty() && Media_IsPlayableType(Media_TypeFromExtension(m_strCurrentFile, TRUE))) {
        Shell_OpenTempCopy(m_strCurrentFile, m_hWnd);
        return 0;
    }
    if (!m_pAudio || m_strCurrentFile.IsEmpty())
        return 0;
    const int drm = Drm_CheckFile(m_strCurrentFile, FALSE, m_hWnd);
    // A length of 0 ends the matter only for a file without a DRM result; the others go on, and
    // the load below decides.
    if (m_nLength < 1 && !drm)
        return 0;
    // OnPause leaves the file loaded, so playing after a pause skips the load; after OnStop the
    // engine is empty and the file is loaded again.
    if (Engine_AudioGetState(m_pAudio) == ENGINE_AUDIO_EMPTY) {
        if (drm)
            Drm_SetOpenOptions(TRUE, GetParent(), FALSE);
        if (m_pAudio->LoadFile(m_strCurrentFile, m_hWnd, 0) <= 0)
            return 0;
    }
    // Set before the sound starts, because OnPlayProgress heeds the end message only while this is
    // TRUE.
    m_bPlaying = TRUE;
    ShowPlaying(TRUE);
    if (m_pButtons)
        m_pButtons->CheckButton(IDM_RECORD_TOOLBAR_RECORD, FALSE);
    LoadTips(TRUE);
    Audio_PlayFullVolume(m_pAudio, AUDIO_PLAY_ONCE);
    StartKeepAwake();
    return 0;
}

// Unlike OnStop, this keeps the file loaded and the time bar where it is.
LRESULT CRecordToolbar::OnPause(WPARAM, LPARAM)
{
    m_bPlaying = FALSE;
    if (m_pAudio)
        Engine_AudioPause(m_pAudio);
    StopKeepAwake();
    ShowPlaying(FALSE);
    if (m_pButtons)
        m_pButtons->CheckButton(IDM_RECORD_TOOLBAR_RECORD, FALSE);
    LoadTips(FALSE);
    return 0;
}

LRESULT CRecordToolbar::OnStop(WPARAM, LPARAM)
{
    if (m_pAudio)
        m_pAudio->UnloadFile();
    StopKeepAwake();
    // Remembered because the flag is cleared before the button is put back. Unloading and stopping
    // the timer come ahead of the return below, so they happen even without buttons.
    const BOOL wasPlaying = m_bPlaying;
    m_bPlaying = FALSE;
    if (!m_pButtons)
        return 0;
    if (wasPlaying)
        ShowPlaying(FALSE);
    if (m_pTimeBar)
        m_pTimeBar->SetPosition(0, m_nLength);
    m_pButtons->CheckButton(IDM_RECORD_TOOLBAR_RECORD, FALSE);
    LoadTips(FALSE);
    return 0;
}

LRESULT CRecordToolbar::OnPlayProgress(WPARAM wParam, LPARAM lParam)
{
    if (!m_pTimeBar || !m_pAudio)
        return 0;
    // The engine has left playing before its end is heard: the end counts
    // while the strip still plays.
    if (DWORD(wParam) == WM_MMS_POSITION_END) {
        if (m_bPlaying)
            OnStop(0, 0);
        return 0;
    }
    // wParam is the position and lParam the total. A message still queued after a pause or stop is
    // dropped here, or it would move the bar away from where OnStop had put it.
    if (Engine_AudioGetState(m_pAudio) == ENGINE_AUDIO_PLAYING)
        m_pTimeBar->SetPosition(int(wParam), int(lParam));
    return 0;
}

LRESULT CRecordToolbar::OnRecord(WPARAM, LPARAM)
{
    // Must come before the timer is started, since OnStop ends the timer.
    SendMessage(WM_COMMAND, IDM_PLAYER_STOP, 0);
    StartKeepAwake();
    // The recorder's modal run may outlive the strip: what comes after
    // reads only what is copied here.
    const HWND self = m_hWnd;
    // The strip's parent is the list, and the list's parent is the picker.
    const HWND list = GetParent();
    const HWND picker = list ? ::GetParent(list) : nullptr;
    const CString newFile = m_strNewFile;
    PostIfThere(picker, WM_MMS_SELECTION_CHANGED, 1);
    const BOOL kept = RecorderDlg_Run(newFile, self, Res_GetStringModule(), g_nRecordSizeLimit,
                                      int(Config_GetDword(SETTING_DWORD_RECORD_TYPE)));
    // Settles whether members may still be used. An unwanted recording is deleted either way, as
    // that needs only the copied name.
    const BOOL there = ::IsWindow(self) && FormIsThere();
    if (!kept)
        File_Delete(newFile);
    else if (there)
        PostIfThere(list, WM_MMS_RECORDING_ADDED, 0);
    if (there) {
        PostIfThere(picker, WM_MMS_SELECTION_CHANGED, 0);
        StopKeepAwake();
    }
    return 0;
}

LRESULT CRecordToolbar::OnNotify(WPARAM wParam, LPARAM lParam)
{
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header && FormIsThere())
        Toolbar_FollowTooltip(m_hWnd, header, &m_bTipShown);
    // The notification goes on to the default handling even after the tooltip code has seen it.
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

// Resets the system's idle count at each tick, so the device does not suspend for want of input
// during a long sound or recording.
LRESULT CRecordToolbar::OnTimer(WPARAM, LPARAM)
{
    SystemIdleTimerReset();
    return 0;
}

void CRecordToolbar::MoveToRect(RECT *rect)
{
    if (!rect)
        return;
    ::MoveWindow(m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    // Position, total and button state live in objects that BuildButtons deletes, so they are read
    // first. The rebuild is needed because the bar's length is fixed from the strip's width when
    // it is made.
    const int position = m_pTimeBar ? m_pTimeBar->m_position : 0;
    const int total = m_pTimeBar ? m_pTimeBar->m_total : 0;
    const BOOL checked = m_pButtons && m_pButtons->IsButtonChecked(IDM_RECORD_TOOLBAR_RECORD);
    BuildButtons();
    if (m_pButtons) {
        // New buttons start unchecked and offering play, so a running sound needs the pause form
        // put back.
        m_pButtons->CheckButton(IDM_RECORD_TOOLBAR_RECORD, checked);
        if (m_bPlaying)
            ShowPlaying(TRUE);
    }
    if (m_pTimeBar)
        m_pTimeBar->SetPosition(position, total);
    // The new toolbar has no tips until they are handed to it again.
    LoadTips(m_bPlaying);
}
