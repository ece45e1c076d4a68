// CRecordToolbar: the strip a sound list docks along its bottom edge: a
// record button, play/pause and stop, and a time bar. Play, pause and stop
// act in place, through the shared audio instance, on the sound the list
// has selected; record opens the voice recorder on the list's new file.
// The strip tells its list (its parent) and the picker (the list's parent)
// what happened by posted messages.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/text/CString.h"

class CToolbar;
class CToolbarProgressBar;
class QVR_AudioEngine;

// The size limit in bytes of a new recording, 102400 until a sound pick
// sets it (Record_GetSizeLimit) before its dialog shows; the strip reads it
// when it builds its buttons and when it opens the recorder.
extern int g_nRecordSizeLimit;

#define MMSRECORDTOOLBAR_CLASS u"MMSRECORDTOOLBAR_CLASS"
// The keep-awake timer while a sound plays or the recorder is open.
constexpr UINT_PTR RECORD_TOOLBAR_KEEP_AWAKE_TIMER = 4113;
constexpr UINT RECORD_TOOLBAR_KEEP_AWAKE_MS = 5000;

class CRecordToolbar : public CBaseWnd {
public:
    // Takes the shared audio instance.
    CRecordToolbar();
    ~CRecordToolbar() override;

    // Moves the strip there and builds its buttons again, keeping what
    // plays, the time shown and the record button's check.
    void MoveToRect(RECT *rect) override;
    const MSGMAP *GetMessageMap() const override;

    // Along the bottom of parent's client area, 24 pixels high at 96 DPI.
    BOOL Create(HWND parent);
    // The path the next recording is made in; null changes nothing.
    void SetNewFileName(LPCWSTR path);
    // The sound play acts on, stopping what plays. *length, when given and
    // not negative, is its length in ms, else it is measured and written
    // back. Null (or no audio instance) leaves nothing to play. Always 1.
    BOOL SetFile(LPCWSTR path, int *length);
    // Send the strip its own play, pause and stop commands.
    void Play();
    void Pause();
    void Stop();
    // The buttons' height, or the strip's without buttons.
    int GetHeight();

    LRESULT OnRecord(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlay(WPARAM wParam, LPARAM lParam);
    LRESULT OnPause(WPARAM wParam, LPARAM lParam);
    LRESULT OnStop(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);

    BOOL m_bPlaying = FALSE;
    // The current sound's length in ms, 0 when it could not be measured.
    int m_nLength = 0;
    CString m_strCurrentFile;
    CString m_strNewFile;
    // Owns the time bar.
    CToolbar *m_pButtons = nullptr;
    CToolbarProgressBar *m_pTimeBar = nullptr;
    QVR_AudioEngine *m_pAudio = nullptr;
    // The tooltips of record, play (or pause) and stop, and an empty one.
    CString m_strTips[4];
    LPCWSTR m_pszTips[4] = {};
    BOOL m_bTipShown = FALSE;
    UINT_PTR m_nTimerId = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    void BuildButtons();
    void LoadTips(BOOL playing);
    // The play button as pause while a sound plays, else as play.
    void ShowPlaying(BOOL playing);
    void StartKeepAwake();
    void StopKeepAwake();
};
