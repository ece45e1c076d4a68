// CReadView: the modal view (template 210) in which a received message, or
// the compose form's message as its preview, plays as a slide show: the
// player above a player bar (previous, next, optionally full screen, play or
// pause, stop, the time bar), the soft-key bar below. The view knows what
// the bar shows and keeps the device awake while the show plays; its menus,
// the commands on the message and on the text's links are in
// ReadViewMenus.cpp.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "forms/read/PlayerWnd.h"  // PLAYER_EVENT, TEXT_EXTENT
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/PolicyWatch.h"

class CImageView;
class CMMSMessage;
class CPlayController;
class CSvgView;
class CToolbar;
class CToolbarProgressBar;
class QVR_AudioEngine;
class QVR_VideoEngine;

// Entry points other components may send: end the view with IDOK, and go
// full screen.
#define WM_MMS_VIEW_END 1966
#define WM_MMS_VIEW_FULLSCREEN 1985
// The keep-awake timer while a show plays, and its period.
#define READVIEW_TIMER_AWAKE 4183
#define READVIEW_AWAKE_MS 5000

// What the play button shows.
enum READVIEW_PLAY_STATE : int {
    READVIEW_STOPPED = 0,
    READVIEW_PAUSED = 1,
    READVIEW_PLAYING = 2,
};

class CReadView : public CBaseDialog {
public:
    CReadView();
    ~CReadView() override;

    // Shows the message modally over the window: 1 when the view ended with
    // OK, else 0. 0 without a message, while no form is open, and when the
    // storage is below its reserve (a box says so).
    static BOOL ShowMessage(CMMSMessage *message, HWND window, HINSTANCE stringModule, int preview);

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    // The player, its bar and the soft-key bar.
    void CreatePlayer();
    void CreateMenuBar();
    void CreateToolbar();
    // The client area less the player bar.
    void GetPlayerArea(RECT *area);
    void UpdateNavButtons();
    // Whether the message shows without player bar: one slide of at most a
    // still picture and a text, as setting 179 has it.
    BOOL HasNoPlayBar();
    // The message's attachments: its parts no slide shows.
    int GetPartCount() const;

    // The controller's callbacks; context is the view.
    static int OnPlayerEvent(PLAYER_EVENT *event, void *context);
    static void OnPlayerLayout(RECT *picture, RECT *text, RECT *window, RECT *pictureRegion, RECT *textRegion,
                               TEXT_EXTENT *portrait, TEXT_EXTENT *landscape, SIZE *visual, void *context);

    // Messages.
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam);
    LRESULT OnLoseFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnLeaveFullScreen(WPARAM wParam, LPARAM lParam);
    LRESULT OnHyperActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayPaused(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayProgress(WPARAM wParam, LPARAM lParam);
    LRESULT OnSlideChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSlideQuery(WPARAM wParam, LPARAM lParam);
    LRESULT OnSlideShown(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayResumed(WPARAM wParam, LPARAM lParam);
    LRESULT OnPlayEnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnSlideText(WPARAM wParam, LPARAM lParam);
    // WM_MMS_VIEW_END: OnOK through its virtual slot.
    LRESULT OnViewEnd(WPARAM wParam, LPARAM lParam);
    // Posted once the view is up when the message's content cannot be read:
    // a box says so, and the view stays with its soft keys.
    LRESULT OnUnreadable(WPARAM wParam, LPARAM lParam);

    // Play commands.
    LRESULT OnPlay(WPARAM wParam, LPARAM lParam);
    LRESULT OnPause(WPARAM wParam, LPARAM lParam);
    LRESULT OnStop(WPARAM wParam, LPARAM lParam);
    LRESULT OnPrevSlide(WPARAM wParam, LPARAM lParam);
    LRESULT OnNextSlide(WPARAM wParam, LPARAM lParam);
    LRESULT OnFullScreen(WPARAM wParam, LPARAM lParam);
    // The speaker choice is never offered: nothing to do.
    LRESULT OnSpeaker(WPARAM wParam, LPARAM lParam);

    // ---- Menus, commands and links (ReadViewMenus.cpp)
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    LRESULT OnPolicyChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnLinkFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnLinkActivated(WPARAM wParam, LPARAM lParam);
    LRESULT OnHtmlNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnHtmlFolder(WPARAM wParam, LPARAM lParam);
    LRESULT OnHotKey(WPARAM wParam, LPARAM lParam);
    LRESULT OnReplySms(WPARAM wParam, LPARAM lParam);
    LRESULT OnReplyMms(WPARAM wParam, LPARAM lParam);
    LRESULT OnReplyVoiceMail(WPARAM wParam, LPARAM lParam);
    LRESULT OnForward(WPARAM wParam, LPARAM lParam);
    LRESULT OnObjects(WPARAM wParam, LPARAM lParam);
    LRESULT OnPartList(WPARAM wParam, LPARAM lParam);
    LRESULT OnDetails(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageText(WPARAM wParam, LPARAM lParam);
    LRESULT OnTextPart(WPARAM wParam, LPARAM lParam);
    LRESULT OnDialLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnOpenLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddFavourite(WPARAM wParam, LPARAM lParam);
    LRESULT OnSaveContact(WPARAM wParam, LPARAM lParam);
    LRESULT OnSaveToContact(WPARAM wParam, LPARAM lParam);
    LRESULT OnComposeToLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnBlackList(WPARAM wParam, LPARAM lParam);

    // The current link of the message text: its text and kind (1-9 a web
    // link, 10 an e-mail address, 11 a phone number, 0 none).
    CString m_strLink;
    int m_nLinkKind = 0;
    // The soft-key menu lost its sender-bound items once.
    BOOL m_bMenuTrimmed = FALSE;
    // The folder relative links of the slide's HTML text start from.
    CString m_strHtmlFolder;
    // The messaging policy: its watch, the value last told and whether a
    // change waits for the view's next activation.
    CPolicyWatch m_policyWatch;
    // ---- end of menus, commands and links

    // The display rotation as the view last laid itself out for.
    int m_nRotation = 0;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    // The shared engines and SVG view, lent: the view only unloads their
    // files.
    QVR_AudioEngine *m_pAudio = nullptr;
    QVR_VideoEngine *m_pVideo = nullptr;
    CSvgView *m_pSvgView = nullptr;
    std::unique_ptr<CToolbar> m_pToolbar;
    // The bar's time bar, owned by the bar.
    CToolbarProgressBar *m_pProgress = nullptr;
    std::unique_ptr<CPlayController> m_pController;
    CMMSMessage *m_pMessage = nullptr;
    HINSTANCE m_hStringModule = nullptr;
    // The status icon shown in place of an item the player cannot show.
    std::unique_ptr<CImageView> m_pStatusView;
    HICON m_hStatusIcon = nullptr;
    int m_nSlide = 0;
    int m_nSlideCount = 0;
    UINT_PTR m_nIdleTimer = 0;
    CString m_strSender;
    // The player bar's tooltips, and the pointers handed to the bar.
    CString m_strTips[5];
    LPCWSTR m_pszTips[5]{};
    BOOL m_bTipShown = FALSE;
    BOOL m_bFullScreenSupport = FALSE;
    int m_nPlayState = READVIEW_STOPPED;
    BOOL m_bNoPlayBar = FALSE;
    // The show was stopped or ran out: the next play starts at slide 1.
    BOOL m_bEnded = FALSE;
    BOOL m_bPreview = FALSE;
    BOOL m_bSpeakerOption = FALSE;
    BOOL m_bSpeaker = FALSE;
    // The current slide's text part.
    BOOL m_bHasText = FALSE;
    CString m_strTextPath;
    BOOL m_bAutoPlay = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // Takes the player down: controller, the engines' files, the SVG file.
    void ReleasePlayer();
    void KillIdleTimer();
    // The play button's form: play, or pause while playing, with its
    // tooltips.
    void ShowPlayForm(BOOL play);
    // The player bar's mode: with the full-screen button or without.
    int BarMode() const;
    // After a turn or a change of the work area: a new bar at the same
    // progress, the player moved and laid out again, full screen or not.
    void Relayout();
};
