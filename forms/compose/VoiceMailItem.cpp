/*
 * Records a voice clip and plays it back in a slide panel with record, stop and play buttons,
 * which it lays out and draws itself. Taps and keys lead to the start and stop methods, which move
 * m_nState; the audio messages then feed the times and the progress bar, and drawing reads the
 * result. m_nPosition and m_nRange are shared by both activities, in bytes while recording and in
 * milliseconds while playing. Recording ends any playback first, and a keep-awake timer runs while
 * either is under way.
 */
#include "forms/compose/VoiceMailItem.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/MediaEngine.h"
#include "platform/kernel.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/OperatorProfile.h"

namespace {

// Kept free of the message size limit for the message's own headers.
constexpr int64_t kHeaderReserve = 1024;
constexpr COLORREF kTransparent = RGB(255, 0, 255);
constexpr int kChoiceColour = 17;
constexpr int kLayoutClassWide = 5;
constexpr int kLoadFlag = 1;
constexpr int kPlayOnce = -1;

// The stem is fixed, so a new recording of the same type takes the place of the last one in the
// temp folder.
constexpr WCHAR kFileStem[] = u"voicemsg";
constexpr WCHAR kAmrExtension[] = u".amr";
constexpr WCHAR kQcpExtension[] = u".qcp";
constexpr WCHAR kStartTime[] = u"00:00";
constexpr WCHAR kStartPercent[] = u"0%";

// Button sizes and gaps, in 96-dpi units.
constexpr int kButtonWidth = 44;
constexpr int kButtonGap = 8;
constexpr int kButtonGapWide = 32;
constexpr int kIconWidth = 58;
constexpr int kIconHeight = 56;

// "mm:ss" of milliseconds, rounded to the second; a negative time leaves
// the text as it was.
void SetTimeText(CString *text, int ms)
{
    if (ms < 0)
        return;
    // 61600 ms becomes 62 seconds and shows as "01:02". Minutes are not carried into hours, so one
    // hour reads "60:00".
    const int seconds = int(ms * 0.001 + 0.5);
    text->Format(u"%02d:%02d", seconds / 60, seconds % 60);
}

BOOL PointIn(const RECT &rect, int x, int y)
{
    // The right and bottom edges are outside, as in the Windows rectangle convention, so two
    // touching boxes never both claim a point.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

RECT Box(int left, int top, int right, int bottom)
{
    return RECT{left, top, right, bottom};
}

// Two more buttons, each a gap right of the one before.
void PlaceFollowers(const RECT &record, int gap, RECT *stop, RECT *play)
{
    // With the record button from 10 to 54 and a gap of 8, stop goes from 62 to 106 and play from
    // 114 to 158.
    const int width = record.right - record.left;
    *stop = Box(record.right + gap, record.top, record.right + gap + width, record.bottom);
    *play = Box(stop->right + gap, record.top, stop->right + gap + width, record.bottom);
}

// The rectangle is taken by value because DrawTextW wants a writable one, and the caller's layout
// must stay as it is.
void DrawTextIn(HDC dc, const CString &text, RECT rect, UINT align)
{
    if (!text.IsEmpty())
        DrawTextW(dc, text, text.GetLength(), &rect, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void Outline(HDC dc, int left, int top, int right, int bottom)
{
    // Rectangle fills its inside with the selected brush; the null brush keeps what is already
    // drawn there. The line takes whatever pen the caller has selected.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, left, top, right, bottom);
    SelectObject(dc, oldBrush);
}

void DeleteBitmap(HBITMAP *bitmap)
{
    // The handle is cleared after the delete, so FreeImages can run again, as it does at the start
    // of LoadImages and in the destructor.
    if (*bitmap)
        DeleteObject(*bitmap);
    *bitmap = nullptr;
}

// Losing the focus and a cancelled mode share one handler. So do playback progress and recording
// time, which OnProgress tells apart by m_nState.
const MSGMAP_ENTRY kVoiceMailEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CVoiceMailItem::OnTap>(WM_LBUTTONDOWN),
    MsgMap_Message<&CVoiceMailItem::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CVoiceMailItem::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CVoiceMailItem::OnKillFocus>(WM_CANCELMODE),
    MsgMap_Message<&CVoiceMailItem::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CVoiceMailItem::OnTimer>(WM_TIMER),
    MsgMap_Message<&CVoiceMailItem::OnProgress>(WM_MMS_AUDIO_PROGRESS),
    MsgMap_Message<&CVoiceMailItem::OnProgress>(WM_MMS_RECORD_TIME),
    MsgMap_Message<&CVoiceMailItem::OnRecordSize>(WM_MMS_RECORD_SIZE),
    MsgMap_Message<&CVoiceMailItem::OnRecordDone>(WM_MMS_RECORD_DONE),
    MsgMap_Message<&CVoiceMailItem::OnPlayDone>(WM_MMS_AUDIO_DONE),
    MsgMap_Message<&CVoiceMailItem::OnRelayout>(WM_MMS_ORIENTATION_CHANGED),
    MsgMap_Message<&CVoiceMailItem::OnVoiceRecording>(WM_MMS_VOICE_RECORDING),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CVoiceMailItem::s_messageMap = {&CSlideItem::s_messageMap, kVoiceMailEntries};

const MSGMAP *CVoiceMailItem::GetMessageMap() const
{
    return &s_messageMap;
}

// Text support is read from the settings here; it decides the layout, whether the band is loaded
// and whether the message size counts against the recording.
CVoiceMailItem::CVoiceMailItem(BOOL disabled, int composeKind)
    : CSlideItem(disabled, composeKind, SLIDEITEM_MENU_NONE),
      m_strElapsed(kStartTime),
      m_strRight(kStartPercent),
      m_bTextSupported(Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT) != 0)
{
}

CVoiceMailItem::~CVoiceMailItem()
{
    // The stop calls come before the recorder is deleted, because StopRecording needs it to end a
    // running recording. The delete after them takes care of a recorder that StopRecording did not
    // release.
    StopKeepAwake();
    StopRecording();
    StopPlayback();
    Engine_DeleteRecorder(&m_pRecorder);
    FreeImages();
}

BOOL CVoiceMailItem::OnCreate()
{
    ::SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_VOICEMAIL_NAME));
    LoadImages();
    Layout();
    return TRUE;
}

void CVoiceMailItem::LoadImages()
{
    FreeImages();
    CResModule *resources = Res_GetProcessModule();
    HMODULE library = resources ? resources->GetResourceLibrary() : nullptr;
    // Without the resource library the handles stay null, since FreeImages has just cleared them.
    if (!library)
        return;
    // Pairs the address of a bitmap member with its resource, so one loop can fill them all. A new
    // image needs a row here and an entry in FreeImages.
    struct {
        HBITMAP *bitmap;
        UINT id;
    } const images[] = {
        {&m_hRecord, IDB_VOICE_RECORD},       {&m_hRecording, IDB_VOICE_RECORDING},
        {&m_hRecordOff, IDB_VOICE_RECORD_OFF}, {&m_hStop, IDB_VOICE_STOP},
        {&m_hStopOff, IDB_VOICE_STOP_OFF},     {&m_hPlay, IDB_VOICE_PLAY},
        {&m_hPlaying, IDB_VOICE_PLAYING},      {&m_hPlayOff, IDB_VOICE_PLAY_OFF},
        {&m_hStatus, IDB_VOICE_STATUS},        {&m_hBand, IDB_VOICE_BAND},
    };
    for (const auto &image : images) {
        // The band lies behind the progress line only without a text panel.
        if (image.id == IDB_VOICE_BAND && m_bTextSupported)
            continue;
        *image.bitmap = SHLoadImageResource(library, image.id);
    }
}

void CVoiceMailItem::FreeImages()
{
    for (HBITMAP *bitmap : {&m_hRecord, &m_hRecording, &m_hRecordOff, &m_hStop, &m_hStopOff, &m_hPlay, &m_hPlaying,
                            &m_hPlayOff, &m_hStatus, &m_hBand})
        DeleteBitmap(bitmap);
}

// Every rectangle from the client size; the numbers are 96-dpi units. In
// portrait the controls sit at the bottom under a centred icon (with a text
// panel they keep to the top-left beside the icon); in landscape they keep
// to the left with the icon on the right.
void CVoiceMailItem::Layout()
{
    RECT client{};
    if (!GetClientRect(&client))
        return;
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    const bool portrait = Ui_IsPortrait();
    // The wide gap applies in landscape on the widest layout class. Portrait always gets
    // kButtonGap, which the centring of the button row below counts on.
    const int gap =
        Ui_ScaleX(!portrait && Ui_GetScreenLayoutClass() == kLayoutClassWide ? kButtonGapWide : kButtonGap);
    const int buttonWidth = Ui_ScaleX(kButtonWidth);
    const int iconWidth = Ui_ScaleX(kIconWidth);
    const int iconHeight = Ui_ScaleY(kIconHeight);
    auto x = Ui_ScaleX;
    auto y = Ui_ScaleY;

    // Emptied first because only the portrait layout without a text panel sets it; after a turn to
    // landscape the old band would otherwise remain.
    m_rcBand = RECT{};
    if (portrait && !m_bTextSupported) {
        // Centres the row of three buttons: 3 * 44 + 2 * 8 = 148 units, so at 96 dpi a width of
        // 240 gives left = 46, and play ends at 194 with 46 left over.
        const int left = (w - x(3 * kButtonWidth + 2 * kButtonGap)) / 2;
        m_rcRecord = Box(left, h - y(31), left + buttonWidth, h - y(10));
        const int iconLeft = (w - iconWidth) / 2;
        // The icon is centred in what remains above the band, with 82 units set aside for it and
        // its status line. At 96 dpi a height of 240 gives a top of 46, the icon ending at 102 and
        // the text running from 104 to 125.
        const int iconTop = (h - y(65) - y(82)) / 2;
        m_rcStatusIcon = Box(iconLeft, iconTop, iconLeft + iconWidth, iconTop + iconHeight);
        m_rcStatusText = Box(x(2), m_rcStatusIcon.bottom + y(2), w - x(4), m_rcStatusIcon.bottom + y(23));
        m_rcBand = Box(0, h - y(65), w, h);
        m_rcProgress = Box(x(36), h - y(59), w - x(36), h - y(48));
        m_rcElapsed = Box(0, h - y(64), x(36), h - y(43));
        m_rcRight = Box(w - x(36), h - y(64), w, h - y(43));
        PlaceFollowers(m_rcRecord, gap, &m_rcStop, &m_rcPlay);
        return;
    }
    if (portrait) {
        m_rcRecord = Box(x(1), y(51), x(45), y(72));
        m_rcStatusIcon = Box(w - x(62), y(49), w - x(4), y(105));
        m_rcStatusText = Box(x(2), y(2), w - x(4), y(23));
        // The bar ends at 149, the right edge of the play button: 1 + 3 * 44 + 2 * 8. A change of
        // button size or gap has to be carried over here.
        m_rcProgress = Box(x(1), y(85), x(149), y(96));
        m_rcElapsed = Box(x(1), y(100), x(37), y(120));
        m_rcRight = Box(x(115), y(100), x(151), y(120));
        PlaceFollowers(m_rcRecord, gap, &m_rcStop, &m_rcPlay);
        return;
    }
    // Landscape: the text panel only moves the left edge in by 4 and widens
    // the status line.
    const int left = m_bTextSupported ? 1 : 5;
    m_rcRecord = Box(x(left), y(34), x(left + kButtonWidth), y(55));
    // Must run before the progress line is placed: the bar and the right-hand time take their
    // position from m_rcPlay, so they stretch with the wide gap.
    PlaceFollowers(m_rcRecord, gap, &m_rcStop, &m_rcPlay);
    m_rcStatusIcon = Box(w - x(73), y(32), w - x(15), y(88));
    m_rcStatusText = m_bTextSupported ? Box(x(2), y(2), w - x(4), y(23)) : Box(x(6), y(2), w - x(12), y(23));
    m_rcProgress = Box(x(left), y(68), m_rcPlay.right, y(79));
    m_rcElapsed = Box(x(left), y(83), x(left + 36), y(103));
    // 36 units wide like the elapsed time, and reaching 2 units past the play button.
    m_rcRight = Box(m_rcPlay.right - x(34), y(83), m_rcPlay.right + x(2), y(103));
}

BOOL CVoiceMailItem::OnDraw(HDC dc, PAINTSTRUCT *)
{
    DRAW_BUFFER buffer;
    if (!BeginBuffer(dc, &buffer))
        return FALSE;
    HDC memory = buffer.dc;
    const bool portrait = Ui_IsPortrait();
    // Portrait without a text panel, the one layout with a band and centred status text.
    const bool plain = portrait && !m_bTextSupported;

    // Status: the icon and what the panel is doing.
    Ui_DrawBitmap(memory, m_hStatus, &m_rcStatusIcon, TRUE);
    // The state is used as an offset from the first string, so the status strings must have
    // consecutive ids in the order of the states. The range check keeps other values from picking
    // an unrelated string.
    if (m_nState >= VOICE_STATE_EMPTY && m_nState <= VOICE_STATE_STOPPED)
        DrawTextIn(memory, Res_LoadUiString(IDS_VOICE_STATE_EMPTY + m_nState), m_rcStatusText,
                   plain ? DT_CENTER : DT_LEFT);

    // Progress: the band, both times, the frame and its fill.
    if (plain && m_hBand) {
        BITMAP info{};
        HDC source = CreateCompatibleDC(memory);
        // If the memory DC or the bitmap's size cannot be had, the band is left out and the rest
        // of the panel is still drawn.
        if (source && GetObjectW(m_hBand, sizeof(info), &info)) {
            HGDIOBJ old = SelectObject(source, m_hBand);
            StretchBlt(memory, m_rcBand.left, m_rcBand.top, m_rcBand.right - m_rcBand.left,
                       m_rcBand.bottom - m_rcBand.top, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
            // The band has to be out of the DC before the DC is deleted, since the bitmap is used
            // again at the next paint.
            SelectObject(source, old);
        }
        if (source)
            DeleteDC(source);
    }
    DrawTextIn(memory, m_strElapsed, m_rcElapsed, portrait ? DT_CENTER : DT_LEFT);
    DrawTextIn(memory, m_strRight, m_rcRight, plain ? DT_CENTER : DT_RIGHT);
    Outline(memory, m_rcProgress.left, m_rcProgress.top, m_rcProgress.right, m_rcProgress.bottom);
    // No fill while the range is 0, as right after a recording starts. A full bar is drawn one
    // step short of its range: 5000 of 5000 goes in as 4999.
    if (m_nRange > 0)
        Ui_DrawProgressFill(memory, &m_rcProgress, std::min(m_nPosition, m_nRange - 1), m_nRange, TRUE, TRUE);

    // The buttons, each in the look of what it can do now.
    HBITMAP record = m_hRecordOff;
    if (m_bCanRecord) {
        if (m_nState == VOICE_STATE_EMPTY || m_nState == VOICE_STATE_PAUSED || m_nState == VOICE_STATE_STOPPED)
            record = m_hRecord;
        else if (m_nState == VOICE_STATE_RECORDING)
            record = m_hRecording;
    }
    // A range test on the state values, so the order of the state constants matters here.
    const bool busy = m_nState >= VOICE_STATE_RECORDING && m_nState <= VOICE_STATE_PAUSED;
    HBITMAP stop = busy ? m_hStop : m_hStopOff;
    HBITMAP play = m_hPlayOff;
    // A paused clip can go on. Otherwise a file must be set, and during a recording the button
    // stays greyed although m_strFile already names the file being written.
    if (m_nState == VOICE_STATE_PLAYING)
        play = m_hPlaying;
    else if (m_nState != VOICE_STATE_RECORDING && (m_nState == VOICE_STATE_PAUSED || !m_strFile.IsEmpty()))
        play = m_hPlay;
    Ui_DrawTransparentBitmap(memory, m_rcRecord.left, m_rcRecord.top, record, kTransparent);
    Ui_DrawTransparentBitmap(memory, m_rcStop.left, m_rcStop.top, stop, kTransparent);
    Ui_DrawTransparentBitmap(memory, m_rcPlay.left, m_rcPlay.top, play, kTransparent);

    const RECT *chosen = m_nActiveButton == VOICE_BUTTON_RECORD ? &m_rcRecord
                         : m_nActiveButton == VOICE_BUTTON_STOP ? &m_rcStop
                         : m_nActiveButton == VOICE_BUTTON_PLAY ? &m_rcPlay
                                                                : nullptr;
    if (chosen) {
        if (HPEN pen = CreatePen(PS_SOLID, 1, COLORREF(Theme_GetValue(kChoiceColour)))) {
            HGDIOBJ oldPen = SelectObject(memory, pen);
            Outline(memory, chosen->left - 2, chosen->top - 2, chosen->right + 1, chosen->bottom + 2);
            // The old pen goes back before the delete, because GDI does not delete a pen that is
            // still selected.
            SelectObject(memory, oldPen);
            DeleteObject(pen);
        }
    }
    EndBuffer(dc, &buffer);
    return TRUE;
}

BOOL CVoiceMailItem::SetContent(const CString &path, MEDIA_TYPE)
{
    // An empty path is refused and the former file stays.
    if (path.IsEmpty())
        return FALSE;
    m_strFile = path;
    // The right-hand text becomes the clip's whole length. Without an engine, or with a negative
    // duration, it keeps its old value.
    if (QVR_AudioEngine *engine = QVR_Global::InitAudioInstance())
        SetTimeText(&m_strRight, engine->GetAudioFileDuration(m_strFile));
    Redraw();
    return TRUE;
}

BOOL CVoiceMailItem::RemoveContent()
{
    return TRUE;
}

BOOL CVoiceMailItem::HasRecording() const
{
    // Set once a recording has started, so a file that came in through SetContent does not count
    // by itself.
    return m_bRecorded;
}

BOOL CVoiceMailItem::GetFilePath(CString *out) const
{
    if (!out)
        return FALSE;
    *out = m_strFile;
    return TRUE;
}

BOOL CVoiceMailItem::SetMessageSize(const DWORD *size)
{
    if (!m_bTextSupported || !size)
        return FALSE;
    m_nMessageSize = *size;
    // Signed 64-bit arithmetic lets an overfull message give a negative room and not a huge one.
    // With a limit of 307200 and a message of 300000 bytes, 6176 remain, and recording is allowed
    // only if that is above the configured minimum.
    const int64_t room = int64_t(Config_GetMaxSendSize()) - int64_t(m_nMessageSize) - kHeaderReserve;
    m_bCanRecord = room > int64_t(Config_GetDword(SETTING_DWORD_MINIMUM_RECORD_SIZE));
    Redraw();
    return TRUE;
}

void CVoiceMailItem::SetActiveButton(BOOL fromAbove, BOOL clear)
{
    if (clear) {
        m_nActiveButton = VOICE_BUTTON_NONE;
        return;
    }
    // Focus that arrives from above lands on the first button, from below on the last one.
    m_nActiveButton = fromAbove ? VOICE_BUTTON_RECORD : VOICE_BUTTON_PLAY;
    Redraw();
}

BOOL CVoiceMailItem::DoAction(int action)
{
    switch (action) {
    case VOICE_ACTION_STOP_RECORDING:
        StopRecording();
        break;
    case VOICE_ACTION_STOP_PLAYBACK:
        StopPlayback();
        break;
    case VOICE_ACTION_ENTER:
        ActOnChoice();
        break;
    default:
        break;
    }
    return TRUE;
}

// Does what the chosen button stands for, for the Enter key and VOICE_ACTION_ENTER. No state check
// is needed before the calls, since the start and stop methods return by themselves when the state
// does not fit.
void CVoiceMailItem::ActOnChoice()
{
    switch (m_nActiveButton) {
    case VOICE_BUTTON_RECORD:
        StartRecording();
        break;
    case VOICE_BUTTON_STOP:
        if (m_nState == VOICE_STATE_PLAYING || m_nState == VOICE_STATE_PAUSED)
            StopPlayback();
        else
            StopRecording();
        break;
    case VOICE_BUTTON_PLAY:
        StartPlayback();
        break;
    default:
        break;
    }
}

void CVoiceMailItem::Redraw()
{
    // No background erase is asked for, as OnDraw paints the panel through a buffer.
    InvalidateRect(nullptr, FALSE);
}

void CVoiceMailItem::StartKeepAwake()
{
    // A running timer is kept, so repeated starts do not add a second one.
    if (!m_nTimerId)
        m_nTimerId = SetTimer(VOICE_KEEP_AWAKE_TIMER, VOICE_KEEP_AWAKE_MS, nullptr);
}

void CVoiceMailItem::StopKeepAwake()
{
    if (m_nTimerId)
        KillTimer(m_nTimerId);
    m_nTimerId = 0;
}

void CVoiceMailItem::StartRecording()
{
    // A paused clip does not block a recording; StopPlayback below ends it.
    if (m_nState == VOICE_STATE_RECORDING || m_nState == VOICE_STATE_PLAYING)
        return;
    // A full store is told to the user by the check itself.
    if (!File_CheckFreeSpace(0) || !m_bCanRecord)
        return;
    // The recorder's byte limit. A maximum of 307200 less 1024 and a message of 50000 leaves
    // 256176; the clamp turns a negative result into 0 and keeps a large one within an int.
    int64_t limit = int64_t(Config_GetMaxSendSize()) - kHeaderReserve;
    if (m_bTextSupported)
        limit -= m_nMessageSize;
    m_nRecordLimit = int(std::clamp<int64_t>(limit, 0, INT32_MAX));
    QVR_Global::InitAudioInstance();
    // Playback has to end before the old file is deleted below, since the loaded clip may be that
    // very file.
    StopPlayback();

    Engine_DeleteRecorder(&m_pRecorder);
    m_pRecorder = new (std::nothrow) CEngineRecorder();
    if (!m_pRecorder)
        return;
    const DWORD recordType = Config_GetDword(SETTING_DWORD_RECORD_TYPE);
    CString folder;
    Path_GetContentTempFolder(&folder);
    // A record type of 0 gives the .qcp extension, any other value .amr.
    CString path = folder + kFileStem + (recordType ? kAmrExtension : kQcpExtension);
    ::DeleteFileW(path);
    // The state, the file path and the progress change only once the recorder has started; on
    // failure the recorder is dropped and they stay as they were.
    if (!Engine_RecordStart(m_pRecorder, path, m_hWnd, m_nRecordLimit, int(recordType))) {
        Engine_DeleteRecorder(&m_pRecorder);
        return;
    }
    m_strFile = path;
    ::PostMessageW(GetParent(), WM_MMS_VOICE_RECORDING, VOICE_RECORDING_STARTED, 1);
    m_nState = VOICE_STATE_RECORDING;
    m_bRecorded = TRUE;
    // Position and range go back to 0 so that the bar stays empty until OnRecordSize brings the
    // first byte counts.
    m_nPosition = 0;
    m_nRange = 0;
    m_strElapsed = kStartTime;
    m_strRight = kStartPercent;
    StartKeepAwake();
    Redraw();
}

// Brings the bar to rest after a stop. Stopped short of the end, at 3000 of 10000, it rewinds to 0
// and "00:00"; at 10000 it stays full and, with showTotal, reads "00:10". showTotal must be FALSE
// after a recording, when the range holds bytes and not milliseconds.
void CVoiceMailItem::SettleProgress(BOOL showTotal)
{
    if (m_nPosition < m_nRange) {
        m_nPosition = 0;
        m_strElapsed = kStartTime;
        return;
    }
    m_nPosition = m_nRange;
    if (showTotal)
        SetTimeText(&m_strElapsed, int(m_nRange));
}

void CVoiceMailItem::StopRecording()
{
    // Also returns when there is no recorder, which is the case for a paused playback: both
    // activities share the paused state, but StartRecording has deleted or replaced any older
    // recorder.
    if ((m_nState != VOICE_STATE_RECORDING && m_nState != VOICE_STATE_PAUSED) || !m_pRecorder)
        return;
    if (Engine_RecordStop(m_pRecorder)) {
        m_nState = VOICE_STATE_STOPPED;
        StopKeepAwake();
    } else {
        m_nState = VOICE_STATE_RECORDING;
    }
    Engine_DeleteRecorder(&m_pRecorder);
    // The elapsed text keeps the recorded time when the limit was reached, and otherwise goes back
    // to the start.
    SettleProgress(FALSE);
    Redraw();
}

void CVoiceMailItem::StartPlayback()
{
    if (m_strFile.IsEmpty() || m_nState == VOICE_STATE_RECORDING || m_nState == VOICE_STATE_PLAYING)
        return;
    QVR_AudioEngine *engine = QVR_Global::InitAudioInstance();
    if (!engine)
        return;
    const int before = m_nState;
    // A paused clip is still loaded in the engine, so it goes on without being loaded again.
    if (before != VOICE_STATE_PAUSED) {
        if (Drm_CheckFile(m_strFile, FALSE, m_hWnd))
            Drm_SetOpenOptions(TRUE, m_hWnd, FALSE);
        // The engine gives the clip's length, and nothing above 0 when it
        // could not load it.
        if (engine->LoadFile(m_strFile, m_hWnd, kLoadFlag) <= 0) {
            engine->UnloadFile();
            return;
        }
    }
    // Set before the engine starts, because OnProgress drops reports that arrive in a state other
    // than recording or playing.
    m_nState = VOICE_STATE_PLAYING;
    StartKeepAwake();
    if (!Audio_PlayFullVolume(engine, kPlayOnce)) {
        // Nothing plays: the panel must not keep the device awake for it.
        Engine_AudioStop(engine);
        engine->UnloadFile();
        StopKeepAwake();
        // The clip was just unloaded, so a paused one must not stay paused: the next start would
        // skip the loading. As stopped, it is loaded afresh.
        m_nState = before == VOICE_STATE_PAUSED ? VOICE_STATE_STOPPED : before;
    }
    Redraw();
}

void CVoiceMailItem::PausePlayback()
{
    if (m_nState != VOICE_STATE_PLAYING)
        return;
    // The clip stays loaded, unlike in StopPlayback, so that StartPlayback can resume it.
    if (QVR_AudioEngine *engine = QVR_Global::InitAudioInstance())
        Engine_AudioPause(engine);
    m_nState = VOICE_STATE_PAUSED;
    StopKeepAwake();
    Redraw();
}

void CVoiceMailItem::StopPlayback()
{
    // The check lets callers use this at any time: the end report, the end-of-playback message and
    // the destructor may come when playback is already over.
    if (m_nState != VOICE_STATE_PLAYING && m_nState != VOICE_STATE_PAUSED)
        return;
    if (QVR_AudioEngine *engine = QVR_Global::InitAudioInstance()) {
        Engine_AudioStop(engine);
        engine->UnloadFile();
    }
    m_nState = VOICE_STATE_STOPPED;
    StopKeepAwake();
    // TRUE because the range holds milliseconds here and can be shown as the total time.
    SettleProgress(TRUE);
    Redraw();
}

LRESULT CVoiceMailItem::OnKillFocus(WPARAM, LPARAM)
{
    // A recording is ended for good, while a playback is only paused and can be resumed. After a
    // recording has stopped, the pause call finds nothing playing and returns.
    StopRecording();
    PausePlayback();
    Redraw();
    return 0;
}

LRESULT CVoiceMailItem::OnTap(WPARAM, LPARAM lParam)
{
    if (m_bDisabled)
        return 0;
    // The cast to short keeps the sign: a coordinate of 0xFFFE is read as -2 and not as 65534.
    const int x = short(LOWORD(lParam));
    const int y = short(HIWORD(lParam));
    int button = VOICE_BUTTON_NONE;
    if (PointIn(m_rcRecord, x, y))
        button = VOICE_BUTTON_RECORD;
    else if (PointIn(m_rcStop, x, y))
        button = VOICE_BUTTON_STOP;
    else if (PointIn(m_rcPlay, x, y))
        button = VOICE_BUTTON_PLAY;
    if (button != VOICE_BUTTON_NONE) {
        // The tapped button also becomes the chosen one, so arrows and Enter go on from there. The
        // parent is told by the same message as for up and down, with 0 in place of a key.
        m_nActiveButton = button;
        ::PostMessageW(GetParent(), WM_MMS_SLIDEITEM_KEY, 0, reinterpret_cast<LPARAM>(m_hWnd));
        if (button == VOICE_BUTTON_RECORD)
            StartRecording();
        else if (button == VOICE_BUTTON_PLAY)
            StartPlayback();
        else if (m_nState == VOICE_STATE_RECORDING)
            StopRecording();
        else if (m_nState == VOICE_STATE_PLAYING || m_nState == VOICE_STATE_PAUSED)
            StopPlayback();
    }
    Redraw();
    return 0;
}

LRESULT CVoiceMailItem::OnKeyDown(WPARAM wParam, LPARAM)
{
    if (!m_hWnd)
        return 0;
    switch (wParam) {
    case VK_RETURN:
        // A disabled panel takes no Enter, as every slide panel.
        if (!m_bDisabled)
            ActOnChoice();
        break;
    case VK_LEFT:
        // The arrows step through record, stop and play by counting, so these constants must stay
        // consecutive. The choice halts at both ends and does not wrap.
        if (m_nActiveButton > VOICE_BUTTON_RECORD)
            --m_nActiveButton;
        break;
    case VK_RIGHT:
        if (m_nActiveButton >= VOICE_BUTTON_RECORD && m_nActiveButton < VOICE_BUTTON_PLAY)
            ++m_nActiveButton;
        break;
    case VK_UP:
    case VK_DOWN:
        ::SendMessageW(GetParent(), WM_MMS_SLIDEITEM_KEY, wParam, reinterpret_cast<LPARAM>(m_hWnd));
        // Cleared after the parent has handled the key, as SendMessageW returns only then; the
        // frame around the button goes away with it.
        m_nActiveButton = VOICE_BUTTON_NONE;
        break;
    default:
        break;
    }
    Redraw();
    return 0;
}

LRESULT CVoiceMailItem::OnTimer(WPARAM wParam, LPARAM)
{
    if (wParam == VOICE_KEEP_AWAKE_TIMER)
        SystemIdleTimerReset();
    return 0;
}

LRESULT CVoiceMailItem::OnProgress(WPARAM wParam, LPARAM lParam)
{
    // Reports still in the queue after a stop or pause are dropped, so they cannot overwrite the
    // settled progress.
    if (m_nState != VOICE_STATE_RECORDING && m_nState != VOICE_STATE_PLAYING)
        return 0;
    const DWORD position = DWORD(wParam);
    // The end marker is tested before the value is used as a time.
    if (position == WM_MMS_POSITION_END) {
        StopPlayback();
        return 0;
    }
    const bool playing = m_nState == VOICE_STATE_PLAYING;
    if (playing)
        SetTimeText(&m_strRight, int(lParam));
    // When playing, 2600 of 10400 ms shows as "00:03" and "00:10". When recording, only the
    // elapsed time is set here; the bar and the percentage come from OnRecordSize.
    SetTimeText(&m_strElapsed, int(position));
    if (playing) {
        m_nRange = UINT(lParam);
        m_nPosition = position;
    }
    Redraw();
    return 0;
}

LRESULT CVoiceMailItem::OnRecordSize(WPARAM wParam, LPARAM lParam)
{
    if (m_nState != VOICE_STATE_RECORDING)
        return 0;
    // 64 bits, because bytes * 100 would overflow 32 bits above about 42.9 million. Half the limit
    // is added to round: 50000 of 256176 is 19.5 and shows as 20%.
    const uint64_t bytes = DWORD(wParam);
    const uint64_t limit = DWORD(lParam);
    // A zero limit counts as reached.
    const int percent = bytes > limit || limit == 0 ? 100 : int((bytes * 100 + limit / 2) / limit);
    m_strRight.Format(u"%d", percent);
    m_strRight += u"%";
    m_nRange = UINT(limit);
    m_nPosition = UINT(bytes);
    Redraw();
    return 0;
}

LRESULT CVoiceMailItem::OnRecordDone(WPARAM, LPARAM)
{
    // StopRecording still has to run here to release the recorder and settle the bar. If the user
    // stopped first, it returns at once.
    StopRecording();
    return 0;
}

LRESULT CVoiceMailItem::OnPlayDone(WPARAM, LPARAM)
{
    StopPlayback();
    return 0;
}

LRESULT CVoiceMailItem::OnRelayout(WPARAM, LPARAM)
{
    // The rectangles depend on the orientation and the client size, so they are worked out anew
    // before the repaint.
    Layout();
    Redraw();
    return 0;
}

LRESULT CVoiceMailItem::OnVoiceRecording(WPARAM wParam, LPARAM lParam)
{
    // Answers only the query for the record type. lParam must point to an int in this process that
    // receives the setting; the result 1 says it was filled in, 0 that nothing was written.
    if (wParam != VOICE_RECORDING_QUERY_TYPE || !lParam)
        return 0;
    *reinterpret_cast<int *>(lParam) = int(Config_GetDword(SETTING_DWORD_RECORD_TYPE));
    return 1;
}
