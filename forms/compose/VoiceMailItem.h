// The voice-message form's slide panel: records a voice message through the
// media engine's recorder and plays it back through the process's audio
// instance. Three buttons (record, stop, play), a status line with an icon,
// the elapsed and the total times and a progress bar. The compose frame
// asks it afterwards whether a recording was made and takes its file.
#pragma once

#include "forms/compose/SlideItem.h"

class CEngineRecorder;

// What the panel is doing.
enum : int {
    VOICE_STATE_EMPTY = 0,
    VOICE_STATE_RECORDING = 1,
    VOICE_STATE_PLAYING = 2,
    VOICE_STATE_PAUSED = 3,
    VOICE_STATE_STOPPED = 4,
};

// The button the keyboard has chosen.
enum : int {
    VOICE_BUTTON_NONE = 0,
    VOICE_BUTTON_RECORD = 1,
    VOICE_BUTTON_STOP = 2,
    VOICE_BUTTON_PLAY = 3,
};

// DoAction's actions.
enum : int {
    VOICE_ACTION_STOP_RECORDING = 0,
    VOICE_ACTION_STOP_PLAYBACK = 1,
    VOICE_ACTION_ENTER = 2,
};

// The keep-awake timer: the device must not suspend while the panel records
// or plays.
constexpr UINT_PTR VOICE_KEEP_AWAKE_TIMER = 4133;
constexpr UINT VOICE_KEEP_AWAKE_MS = 5000;

class CVoiceMailItem : public CSlideItem {
public:
    CVoiceMailItem(BOOL disabled, int composeKind);
    ~CVoiceMailItem() override;
    const MSGMAP *GetMessageMap() const override;

    BOOL OnCreate() override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    // The file to play; its duration becomes the right-hand text. The state
    // stays, so a panel given a file can play it before any recording.
    BOOL SetContent(const CString &path, MEDIA_TYPE type) override;
    BOOL RemoveContent() override;
    LRESULT OnKillFocus(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnTap(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam) override;

    // 1 when a recording was started in this panel.
    BOOL HasRecording() const;
    // The voice file: the recording, or the file SetContent gave.
    BOOL GetFilePath(CString *out) const;
    // With text support only: keeps the size of the rest of the message and
    // whether a recording still has room; 0 and nothing changed without it.
    BOOL SetMessageSize(const DWORD *size);
    // Entering the panel from above chooses record, from below play; clear
    // forgets the choice without redrawing.
    void SetActiveButton(BOOL fromAbove, BOOL clear);
    BOOL DoAction(int action);

    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    // Playback or recording time: position and total in milliseconds.
    LRESULT OnProgress(WPARAM wParam, LPARAM lParam);
    // Bytes recorded and the limit.
    LRESULT OnRecordSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnRecordDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnRelayout(WPARAM wParam, LPARAM lParam);
    // wParam 3: the record type into the int lParam points to.
    LRESULT OnVoiceRecording(WPARAM wParam, LPARAM lParam);

    int GetState() const { return m_nState; }

    int m_nActiveButton = VOICE_BUTTON_NONE;
    int m_nState = VOICE_STATE_EMPTY;
    CEngineRecorder *m_pRecorder = nullptr;
    CString m_strFile;
    CString m_strElapsed;
    CString m_strRight;
    int m_nRecordLimit = 4096;
    UINT m_nPosition = 0;
    UINT m_nRange = 0;
    DWORD m_nMessageSize = 0;
    UINT_PTR m_nTimerId = 0;
    RECT m_rcRecord{};
    RECT m_rcStop{};
    RECT m_rcPlay{};
    RECT m_rcStatusIcon{};
    RECT m_rcStatusText{};
    RECT m_rcBand{};
    RECT m_rcProgress{};
    RECT m_rcElapsed{};
    RECT m_rcRight{};
    HBITMAP m_hRecord = nullptr;
    HBITMAP m_hRecording = nullptr;
    HBITMAP m_hRecordOff = nullptr;
    HBITMAP m_hStop = nullptr;
    HBITMAP m_hStopOff = nullptr;
    HBITMAP m_hPlay = nullptr;
    HBITMAP m_hPlaying = nullptr;
    HBITMAP m_hPlayOff = nullptr;
    HBITMAP m_hStatus = nullptr;
    HBITMAP m_hBand = nullptr;
    BOOL m_bRecorded = FALSE;
    BOOL m_bTextSupported;
    BOOL m_bCanRecord = TRUE;

protected:
    static const MSGMAP s_messageMap;

private:
    void Layout();
    void Redraw();
    void StartRecording();
    void StopRecording();
    void StartPlayback();
    void PausePlayback();
    void StopPlayback();
    void StartKeepAwake();
    void StopKeepAwake();
    // What Enter does on the chosen button.
    void ActOnChoice();
    // The rest of the progress once an end was reached or not: full stays
    // full, anything short of it starts again from 0.
    void SettleProgress(BOOL showTotal);
    void LoadImages();
    void FreeImages();
};
