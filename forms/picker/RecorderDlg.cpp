/*
 * Drives one recording through a small state machine kept in m_nState: ready, recording, recorded,
 * then playing and stopped in turn. The main button advances it, and a reached size limit, a
 * cancel mode, a lost activation and a rotation reuse that button's command. Engine reports arrive
 * as window messages and touch the time bar only in the state they belong to. After recording the
 * clip stays loaded in the shared engine, so the first play needs no load; StopPlayback unloads it
 * and the next play loads it again.
 */
#include "forms/picker/RecorderDlg.h"

#include <memory>
#include <new>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/MediaEngine.h"
#include "resources/tessaly_res.h"

namespace {

constexpr WPARAM kSettingOrientation = 0x3002;
// Layout at 96 DPI: the gaps around the microphone and the bar, the bar's
// height and its time text's margins.
constexpr int kGapUnits = 10;
constexpr int kBarUnits = 20;
constexpr int kBarMarginXUnits = 5;
constexpr int kBarMarginYUnits = 4;

// The picture control's own procedure; one recorder shows at a time.
WNDPROC g_pfnPicturePrevious = nullptr;

const MSGMAP_ENTRY kRecorderEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CRecorderDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Command<&CRecorderDlg::OnMainButton>(IDC_RECORDER_MAIN),
    MsgMap_Command<&CRecorderDlg::OnDone>(IDC_RECORDER_DONE),
    MsgMap_Message<&CRecorderDlg::OnRecordProgress>(WM_MMS_RECORD_PROGRESS),
    MsgMap_Message<&CRecorderDlg::OnRecordTimeMode>(WM_MMS_RECORD_TIME_MODE),
    MsgMap_Message<&CRecorderDlg::OnRecordDone>(WM_MMS_RECORD_DONE),
    MsgMap_Message<&CRecorderDlg::OnPlayProgress>(WM_MMS_PLAY_PROGRESS),
    MsgMap_Message<&CRecorderDlg::OnCancelMode>(WM_CANCELMODE),
    MsgMap_Message<&CRecorderDlg::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CRecorderDlg::OnTimer>(WM_TIMER),
    MsgMap_End(),
};

// The window at the top of hwnd's chain of parents.
HWND TopLevelOf(HWND hwnd)
{
    // Climbs only while the window is a child, because for a popup GetParent returns the owner,
    // which is not wanted here. Null comes back as null.
    while (hwnd && (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(hwnd);
        if (!parent)
            break;
        hwnd = parent;
    }
    return hwnd;
}

UINT StateText(int state)
{
    switch (state) {
    case RECORDER_STATE_READY:
        return IDS_RECORDER_RECORD;
    case RECORDER_STATE_PLAYING:
    case RECORDER_STATE_RECORDING:
        return IDS_TIP_STOP;
    case RECORDER_STATE_STOPPED:
    case RECORDER_STATE_RECORDED:
        return IDS_TIP_PLAY;
    default:
        return 0;
    }
}

}  // namespace

const MSGMAP CRecorderDlg::s_messageMap = {&CBaseDialog::s_messageMap, kRecorderEntries};

BOOL RecorderDlg_Run(const CString &file, HWND parent, HINSTANCE module, int limit, int format)
{
    std::unique_ptr<CRecorderDlg> dialog(new (std::nothrow) CRecorderDlg);
    if (!dialog)
        return FALSE;
    // These are set before DoModal because OnInitDialog already reads them: the limit and format
    // for the estimated time, the module for the bar, the opener for centring.
    dialog->m_hModule = module;
    dialog->m_strFile = file;
    dialog->m_nRecordFormat = format;
    dialog->m_nSizeLimit = limit;
    dialog->m_hOpener = parent;
    // OnDone ends the dialog with 1, while OnCancel and a failed set-up end it with IDCANCEL,
    // which is 2, and so give FALSE.
    return dialog->DoModal(module, IDD_RECORDER, TopLevelOf(parent)) == 1;
}

LRESULT RecorderDlg_PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto *dialog = reinterpret_cast<CRecorderDlg *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // EndPaint validates the window, so the control's own procedure, which still gets this
    // WM_PAINT below, finds no update region left.
    if (msg == WM_PAINT && dialog && dialog->m_hPicture) {
        PAINTSTRUCT ps;
        if (HDC dc = BeginPaint(hwnd, &ps)) {
            Ui_DrawBitmap(dc, dialog->m_hPicture, &dialog->m_rcPicture, TRUE);
            EndPaint(hwnd, &ps);
        }
    } else if (msg == WM_ERASEBKGND) {
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (!dc)
            return 0;
        RECT client{};
        GetClientRect(hwnd, &client);
        // With a count of 0 and ETO_OPAQUE, ExtTextOutW draws no text and just fills the rectangle
        // with the background colour, so no brush is needed. The DC is borrowed, hence the old
        // colour goes back.
        const COLORREF old = SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &client, u"", 0, nullptr);
        SetBkColor(dc, old);
    }
    return g_pfnPicturePrevious ? CallWindowProcW(g_pfnPicturePrevious, hwnd, msg, wParam, lParam)
                                : DefWindowProcW(hwnd, msg, wParam, lParam);
}

CRecorderDlg::CRecorderDlg() = default;

CRecorderDlg::~CRecorderDlg()
{
    DetachFromForm();
    StopKeepAwake();
    // Covers a dialog that goes away while a recorder still exists, without having passed through
    // StopRecording.
    if (m_pRecorder) {
        Engine_RecordStop(m_pRecorder);
        Engine_DeleteRecorder(&m_pRecorder);
    }
    // Takes the shared engine as it stands; if there is none, there is nothing to unload.
    if (QVR_AudioEngine *engine = QVR_Global::GetGlobal()->m_pAudioEngine)
        engine->UnloadFile();
    if (m_hButtonBrush)
        DeleteObject(m_hButtonBrush);
    if (m_hPicture)
        DeleteObject(m_hPicture);
    delete m_pTimeBar;
}

const MSGMAP *CRecorderDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Lays out the picture, places the bar from the picture's right edge and subclasses the control
// last. A missing control or bar ends the dialog with IDCANCEL, so the caller sees a recording
// that was not kept.
LRESULT CRecorderDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    m_hButtonBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    HWND picture = GetDlgItem(IDC_RECORDER_PICTURE);
    if (!picture || !::IsWindow(picture)) {
        EndDialog(IDCANCEL);
        return 0;
    }
    RECT control{};
    ::GetClientRect(picture, &control);
    const int height = control.bottom - control.top;
    Centre();

    if (!m_hPicture)
        if (CResModule *resources = Res_GetProcessModule())
            m_hPicture = resources->LoadBitmap(IDB_RECORDER_MICROPHONE);
    // At 96 DPI, a control of 200 by 60 with a bitmap of 32 by 40 gives the picture left 10, top
    // 10, right 42, bottom 50, and the bar left 52, top 20, right 190, bottom 40.
    m_rcPicture = RECT{control.left + Ui_ScaleX(kGapUnits), 0, 0, 0};
    BITMAP bitmap{};
    if (m_hPicture && GetObjectW(m_hPicture, sizeof(bitmap), &bitmap)) {
        m_rcPicture.top = (height - bitmap.bmHeight) / 2;
        m_rcPicture.right = m_rcPicture.left + bitmap.bmWidth;
        m_rcPicture.bottom = m_rcPicture.top + bitmap.bmHeight;
    } else {
        // Without a bitmap the picture is zero wide, so the bar starts after two gaps, at 20 in a
        // 96 DPI layout.
        m_rcPicture.right = m_rcPicture.left;
    }
    // The bar's height follows the horizontal density, as its margins do.
    m_rcBar.left = m_rcPicture.right + Ui_ScaleX(kGapUnits);
    m_rcBar.right = control.right - Ui_ScaleX(kGapUnits);
    m_rcBar.top = control.top + (height - Ui_ScaleX(kBarUnits)) / 2;
    m_rcBar.bottom = m_rcBar.top + Ui_ScaleX(kBarUnits);

    m_nTotalTime = int(Record_EstimateDuration(DWORD(m_nSizeLimit), m_nRecordFormat));
    m_pTimeBar = new (std::nothrow) CToolbarProgressBar(Ui_ScaleX(kBarMarginXUnits), Ui_ScaleY(kBarMarginYUnits),
                                                         GetSysColor(COLOR_WINDOW), m_nTotalTime,
                                                         PROGRESSBAR_STYLE_ONE_LINE);
    // The bar is a child of the picture control, so m_rcBar is in that control's client
    // coordinates, as m_rcPicture is.
    if (!m_pTimeBar ||
        !m_pTimeBar->Create(RECORDER_PROGRESSBAR_CLASS, u"", WS_CHILD | WS_VISIBLE, m_rcBar.left, m_rcBar.top,
                            m_rcBar.right - m_rcBar.left, m_rcBar.bottom - m_rcBar.top, m_hModule, picture, nullptr,
                            reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE))) {
        delete m_pTimeBar;
        // Cleared so that the destructor does not delete the bar a second time.
        m_pTimeBar = nullptr;
        EndDialog(IDCANCEL);
        return 0;
    }

    // The previous procedure and the dialog pointer are stored before the new procedure goes in,
    // because it needs both from its first message on.
    g_pfnPicturePrevious = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(picture, GWLP_WNDPROC));
    SetWindowLongPtrW(picture, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(picture, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecorderDlg_PictureProc));
    ::InvalidateRect(picture, nullptr, TRUE);

    ::EnableWindow(GetDlgItem(IDC_RECORDER_DONE), FALSE);
    ShowStateText();
    return 0;
}

// Half of the spare room goes on each side: an owner from 0 to 240 and a dialog 200 wide give a
// left edge of 20. Without an opener the screen takes the owner's place.
void CRecorderDlg::Centre()
{
    RECT own{};
    ::GetWindowRect(m_hWnd, &own);
    RECT owner{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND top = TopLevelOf(m_hOpener))
        ::GetWindowRect(top, &owner);
    const int width = own.right - own.left;
    const int height = own.bottom - own.top;
    MoveWindow(m_hWnd, owner.left + (owner.right - owner.left - width) / 2,
               owner.top + (owner.bottom - owner.top - height) / 2, width, height, FALSE);
}

void CRecorderDlg::ShowStateText()
{
    const UINT id = StateText(m_nState);
    SetDlgItemTextW(m_hWnd, IDC_RECORDER_MAIN, id ? LPCWSTR(Res_LoadUiString(id)) : u"");
}

void CRecorderDlg::StartKeepAwake()
{
    // A timer that already runs is kept, so repeated calls leave one timer and one id to kill.
    if (!m_nTimerId)
        m_nTimerId = SetTimer(RECORDER_KEEP_AWAKE_TIMER, RECORDER_KEEP_AWAKE_MS, nullptr);
}

void CRecorderDlg::StopKeepAwake()
{
    if (m_nTimerId)
        KillTimer(m_nTimerId);
    m_nTimerId = 0;
}

// Does nothing without a recorder, so OnDone and OnCancel can call it in whatever state they find.
// It does not load the clip; OnMainButton does that straight after.
void CRecorderDlg::StopRecording()
{
    if (!m_pRecorder)
        return;
    Engine_RecordStop(m_pRecorder);
    Engine_DeleteRecorder(&m_pRecorder);
    m_nState = RECORDER_STATE_RECORDED;
    // Undoes a text mode that OnRecordTimeMode may have set during the recording.
    if (m_pTimeBar)
        m_pTimeBar->SetTimeTextMode(0);
    ShowStateText();
    StopKeepAwake();
}

void CRecorderDlg::StopPlayback()
{
    if (QVR_AudioEngine *engine = QVR_Global::GetGlobal()->m_pAudioEngine) {
        Engine_AudioStop(engine);
        engine->UnloadFile();
    }
    // Stopped, not recorded, because the clip has just been unloaded: the next press must take the
    // path that loads it.
    m_nState = RECORDER_STATE_STOPPED;
    ShowStateText();
    StopKeepAwake();
}

BOOL CRecorderDlg::Play(BOOL load)
{
    QVR_AudioEngine *engine = QVR_Global::InitAudioInstance();
    // Without an engine nothing plays, yet the dialog goes on as it would.
    if (!engine) {
        m_nState = RECORDER_STATE_PLAYING;
        return TRUE;
    }
    // A load result of 0 or less counts as failure. With load FALSE the call relies on the clip
    // OnMainButton loaded when the recording ended.
    if ((load && engine->LoadFile(m_strFile, m_hWnd, 0) <= 0) ||
        !Audio_PlayFullVolume(engine, AUDIO_PLAY_ONCE)) {
        Engine_AudioStop(engine);
        engine->UnloadFile();
        m_nState = RECORDER_STATE_STOPPED;
        return FALSE;
    }
    StartKeepAwake();
    m_nState = RECORDER_STATE_PLAYING;
    return TRUE;
}

LRESULT CRecorderDlg::OnMainButton(WPARAM, LPARAM)
{
    switch (m_nState) {
    case RECORDER_STATE_READY: {
        // During Engine_RecordStart the state is still ready but the recorder is set, so a press
        // handled in that time cannot create a second one.
        if (m_pRecorder)
            break;
        m_pRecorder = new (std::nothrow) CEngineRecorder;
        if (!m_pRecorder)
            return 0;
        CString folder;
        if (Path_SplitDirAndFile(m_strFile, &folder, nullptr) && !folder.IsEmpty() && !File_Exists(folder))
            Path_CreateDirectoryTree(folder);
        // A refused start leaves the dialog ready to try again, and nothing
        // keeping the device awake for a recording that is not there.
        if (Engine_RecordStart(m_pRecorder, m_strFile, m_hWnd, m_nSizeLimit, m_nRecordFormat) > 0) {
            m_nState = RECORDER_STATE_RECORDING;
            StartKeepAwake();
        } else {
            Engine_DeleteRecorder(&m_pRecorder);
        }
        break;
    }
    case RECORDER_STATE_PLAYING:
        StopPlayback();
        break;
    case RECORDER_STATE_STOPPED:
        // Stops and unloads the shared engine first, so that Play loads the clip afresh.
        StopPlayback();
        Play(TRUE);
        break;
    case RECORDER_STATE_RECORDING:
        StopRecording();
        if (QVR_AudioEngine *engine = QVR_Global::InitAudioInstance()) {
            // Loading at once gives the clip's own length in place of the limit's estimate and
            // leaves it ready for the first play. A result of 8000 sets the bar to 0 of 8000; a
            // failed load counts as 0.
            const int length = engine->LoadFile(m_strFile, m_hWnd, 0);
            m_nTotalTime = length > 0 ? length : 0;
        }
        if (m_pTimeBar) {
            m_pTimeBar->SetStyle(PROGRESSBAR_STYLE_TWO_LINES);
            m_pTimeBar->SetPosition(0, m_nTotalTime);
        }
        m_nState = RECORDER_STATE_RECORDED;
        ::EnableWindow(GetDlgItem(IDC_RECORDER_DONE), TRUE);
        break;
    case RECORDER_STATE_RECORDED:
        Play(FALSE);
        break;
    default:
        break;
    }
    // Play changes the state without touching the caption, so it is refreshed here, after a
    // failure too.
    ShowStateText();
    return 0;
}

LRESULT CRecorderDlg::OnDone(WPARAM, LPARAM)
{
    StopRecording();
    StopPlayback();
    EndDialog(1);
    return 0;
}

LRESULT CRecorderDlg::OnCancel(WPARAM, LPARAM)
{
    // The recorder and the engine both let go of the file before it is deleted, since an open
    // handle could make the deletion fail.
    StopRecording();
    StopPlayback();
    File_Delete(m_strFile);
    EndDialog(IDCANCEL);
    return 0;
}

HBRUSH CRecorderDlg::OnCtlColorBtn(HDC, HWND)
{
    // The dialog keeps ownership of this brush and deletes it in the destructor, so whoever paints
    // with it must not.
    return m_hButtonBrush;
}

LRESULT CRecorderDlg::OnRecordProgress(WPARAM wParam, LPARAM lParam)
{
    // A report still queued when recording stops is dropped; it would otherwise replace the clip's
    // length with the limit's time.
    if (m_nState != RECORDER_STATE_RECORDING || !m_pTimeBar)
        return 0;
    m_nTotalTime = int(lParam);
    m_pTimeBar->SetPosition(int(wParam), int(lParam));
    return 0;
}

LRESULT CRecorderDlg::OnRecordTimeMode(WPARAM wParam, LPARAM)
{
    // The mode applies only while recording, with the record type setting at 0 and the new encoder
    // switched on.
    if (Config_GetDword(SETTING_DWORD_RECORD_TYPE) == 0 && Config_GetDword(SETTING_DWORD_USE_NEW_QCELP_ENCODER) &&
        m_pTimeBar && m_nState == RECORDER_STATE_RECORDING)
        m_pTimeBar->SetTimeTextMode(int(wParam));
    return 0;
}

LRESULT CRecorderDlg::OnRecordDone(WPARAM, LPARAM)
{
    // In the recorded state the same command would start playing, so a report that comes after the
    // person pressed stop must be ignored. It is sent, not posted, so the recording has ended when
    // this returns.
    if (m_nState == RECORDER_STATE_RECORDING)
        SendMessage(WM_COMMAND, IDC_RECORDER_MAIN, 0);
    return 0;
}

LRESULT CRecorderDlg::OnPlayProgress(WPARAM wParam, LPARAM)
{
    // A report that arrives after playing stopped belongs to no clip shown.
    if (!m_pTimeBar || m_nState != RECORDER_STATE_PLAYING)
        return 0;
    int position = int(wParam);
    // The end marker is no position, so it is caught before the bar sees it and the total is shown
    // instead: a clip of 8000 ends at 8000 of 8000.
    if (DWORD(wParam) == WM_MMS_POSITION_END) {
        StopPlayback();
        position = m_nTotalTime;
    }
    m_pTimeBar->SetPosition(position, m_nTotalTime);
    return 0;
}

LRESULT CRecorderDlg::OnCancelMode(WPARAM, LPARAM)
{
    // The main button's command starts something in the other states, so it is posted only while
    // something runs.
    if ((m_nState == RECORDER_STATE_PLAYING || m_nState == RECORDER_STATE_RECORDING) && IsWindow())
        PostMessage(WM_COMMAND, IDC_RECORDER_MAIN, 0);
    return 0;
}

LRESULT CRecorderDlg::OnActivate(WPARAM wParam, LPARAM lParam)
{
    // Only the low word holds the activation state; the high word tells whether the window is
    // minimized.
    if (LOWORD(wParam) == WA_INACTIVE)
        return OnCancelMode(wParam, lParam);
    return 0;
}

LRESULT CRecorderDlg::OnTimer(WPARAM wParam, LPARAM)
{
    // A WM_TIMER still queued after StopKeepAwake finds the id at 0 and does nothing.
    if (m_nTimerId && wParam == m_nTimerId)
        SystemIdleTimerReset();
    return 0;
}

LRESULT CRecorderDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam != kSettingOrientation)
        return 0;
    // The stop is posted, so the dialog is centred on the turned screen first and the main
    // button's handler runs afterwards.
    if (m_nState == RECORDER_STATE_PLAYING || m_nState == RECORDER_STATE_RECORDING)
        PostMessage(WM_COMMAND, IDC_RECORDER_MAIN, 0);
    Centre();
    return 0;
}

LRESULT CRecorderDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // The timer is killed while the window that owns it still exists; the id becomes 0, so the
    // destructor's call has nothing left to kill.
    StopKeepAwake();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}
