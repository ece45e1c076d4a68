// CRecorderDlg: the small modal dialog in which the person records one voice
// clip into a file the caller chose, listens to it, and keeps it (done) or
// throws it away (cancel). The engine records through the record wrappers
// and plays through the shared audio instance, each reporting to the
// dialog's window; while it records or plays the device is kept awake.
#pragma once

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"

class CEngineRecorder;
class CToolbarProgressBar;

// What the dialog is doing, and what its main button does next.
enum : int {
    RECORDER_STATE_READY = 0,      // nothing recorded: record
    RECORDER_STATE_PLAYING = 1,    // stop playing
    RECORDER_STATE_STOPPED = 2,    // the clip not loaded: load and play
    RECORDER_STATE_RECORDING = 3,  // stop recording
    RECORDER_STATE_RECORDED = 4,   // the clip loaded: play
};

#define RECORDER_PROGRESSBAR_CLASS u"RECORDER_PROGRESSBAR_CLASS"
// The keep-awake timer while recording or playing.
constexpr UINT_PTR RECORDER_KEEP_AWAKE_TIMER = 4133;
constexpr UINT RECORDER_KEEP_AWAKE_MS = 5000;

class CRecorderDlg : public CBaseDialog {
public:
    CRecorderDlg();
    ~CRecorderDlg() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnCancel(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColorBtn(HDC dc, HWND button) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnMainButton(WPARAM wParam, LPARAM lParam);
    LRESULT OnDone(WPARAM wParam, LPARAM lParam);
    // The engine's elapsed time and the time the limit allows.
    LRESULT OnRecordProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnRecordTimeMode(WPARAM wParam, LPARAM lParam);
    // The limit ended the recording: as the main button would.
    LRESULT OnRecordDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayProgress(WPARAM wParam, LPARAM lParam);
    // Another window takes over: what runs stops.
    LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);

    int GetState() const { return m_nState; }

    CEngineRecorder *m_pRecorder = nullptr;
    CToolbarProgressBar *m_pTimeBar = nullptr;
    CString m_strFile;
    int m_nSizeLimit = 0;
    // RecordType: 0 QCELP, anything else AMR.
    int m_nRecordFormat = 1;
    // The bar's total: the limit's estimate, the engine's, then the clip's.
    int m_nTotalTime = 0;
    UINT_PTR m_nTimerId = 0;
    HBRUSH m_hButtonBrush = nullptr;
    HINSTANCE m_hModule = nullptr;
    // The window the dialog was opened from; it is centred on that
    // window's top-level window.
    HWND m_hOpener = nullptr;
    HBITMAP m_hPicture = nullptr;
    RECT m_rcPicture{};
    RECT m_rcBar{};
    int m_nState = RECORDER_STATE_READY;

protected:
    static const MSGMAP s_messageMap;

private:
    void Centre();
    void ShowStateText();
    void StartKeepAwake();
    void StopKeepAwake();
    void StopRecording();
    void StopPlayback();
    // Loads the clip when asked and plays it; FALSE, nothing loaded and
    // nothing kept awake, when either fails.
    BOOL Play(BOOL load);
};

// Records into file, owned by the top-level window of parent, with the
// template of module; limit in bytes, format as RecordType. TRUE when the
// person kept the recording (done); the file is deleted on cancel.
BOOL RecorderDlg_Run(const CString &file, HWND parent, HINSTANCE module, int limit, int format);

// The picture control's procedure while a recorder shows: the microphone
// on the window colour, then the control's own procedure.
LRESULT RecorderDlg_PictureProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
