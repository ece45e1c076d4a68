// The compose window: the compose frame that answers the user. The compose
// form object makes it and deletes it; the host's close reaches it as
// WM_MMS_CLOSE.
#pragma once

#include "core/media/MediaTypes.h"
#include "forms/compose/ComposerFrame.h"

struct SIPINFO;

class CComposeWindow : public CComposerFrame {
public:
    CComposeWindow(CComposeForm *form, LPCWSTR initialText);
    // Deletes the content temporary folder and stops the focus timer before
    // the frame goes.
    ~CComposeWindow() override;

    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    // ---- Leaving: close, save, send ----
    LRESULT CloseCompose(WPARAM wParam, LPARAM lParam);
    LRESULT SendCompose(WPARAM wParam, LPARAM lParam);
    LRESULT OnSendAsSms(WPARAM wParam, LPARAM lParam);
    // The MMS policy turned off: the user is told and the draft is kept.
    LRESULT OnPolicyClose(WPARAM wParam, LPARAM lParam);
    // 1 when the slide count is within the limit, else the user is told.
    BOOL CheckSlideLimit();
    // mode 1 save, 2 send; 1 to go on, 0 refused.
    BOOL CheckVoiceRecording(int mode);

    // ---- Putting media into the message ----
    // wParam MEDIA_TYPE, lParam the file path (the text itself for text).
    LRESULT OnInsertFile(WPARAM wParam, LPARAM lParam);
    LRESULT OnStartupAttachment(WPARAM wParam, LPARAM lParam);
    BOOL PutVisualInSlide(MEDIA_TYPE type, LPCWSTR path);
    BOOL PutSoundInSlide(MEDIA_TYPE type, LPCWSTR path);
    BOOL PutTextInSlide(MEDIA_TYPE type, LPCWSTR text);
    BOOL OfferPictureResize(LPCWSTR pickedPath, LPCWSTR copyPath, HWND owner);
    void AfterMediaChange();
    // Bit 0: a previous slide exists; bit 1: a next one; 3 without a model.
    int GetNavigationState();

    // ---- Send options ----
    // The sending options (1379) and the message options (40139) of the
    // message, over the window.
    LRESULT OnSendOptions(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageOptions(WPARAM wParam, LPARAM lParam);

    // ---- Templates ----
    // Offers the template chooser for a new message, else builds the panels
    // when asked.
    BOOL OnMessageLoaded(int buildPanels, BOOL noAdd, int offerTemplates, int startAction) override;
    LRESULT OnChangeTemplate(WPARAM wParam, LPARAM lParam);
    // lParam the change-template flag.
    LRESULT OnTemplateChosen(WPARAM wParam, LPARAM lParam);
    LRESULT OnTemplateChangeAbandoned(WPARAM wParam, LPARAM lParam);
    LRESULT OnSaveAsTemplate(WPARAM wParam, LPARAM lParam);
    // A new chooser over the window in place of any open one; 0 when none
    // could be shown.
    BOOL OpenTemplateChooser();

    // ---- The window itself ----
    LRESULT OnEditMode(WPARAM wParam, LPARAM lParam);
    LRESULT OnMessageKindChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnRecipientsPresent(WPARAM wParam, LPARAM lParam);
    LRESULT OnAttachmentsChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnVoiceRecording(WPARAM wParam, LPARAM lParam);
    LRESULT OnUnloadVideo(WPARAM wParam, LPARAM lParam);
    LRESULT OnHeaderReady(WPARAM wParam, LPARAM lParam);
    LRESULT OnHeaderGrown(WPARAM wParam, LPARAM lParam);
    LRESULT OnHeaderPlaced(WPARAM wParam, LPARAM lParam);
    LRESULT OnShowCaret(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnSlideItemKey(WPARAM wParam, LPARAM lParam);
    // wParam the dialog, lParam nonzero when it opens, 0 when it goes.
    LRESULT OnDialogActive(WPARAM wParam, LPARAM lParam);
    // WM_MMS_CLOSE: open dialogs are closed, the host gets its title back and
    // is asked to close, and the window goes.
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateForm(WPARAM wParam, LPARAM lParam);
    LRESULT OnPolicyChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnTimer(WPARAM wParam, LPARAM lParam);
    LRESULT OnSize(WPARAM wParam, LPARAM lParam);
    LRESULT OnMove(WPARAM wParam, LPARAM lParam);
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelMode(WPARAM wParam, LPARAM lParam);
    LRESULT OnGesture(WPARAM wParam, LPARAM lParam);

    void DestroyAll();
    void MoveFocus(HWND current, BOOL forward);
    // sip null: after a focus move; else from a setting change with code.
    void KeepFocusVisible(BOOL forward, const SIPINFO *sip, UINT code);
    BOOL IsCaretVisible(int *above, int *below);
    void ScrollCaretIntoView();
    void ScrollToFocusArea();

    // Every handler starts with this and asks again after each modal step:
    // the form can be closed underneath a dialog.
    BOOL CanAct(BOOL needMessage = FALSE, BOOL needModel = FALSE) const;

    // ---- Fields ----
    CString m_strSoundFolder;
    // 0 none, 1 a photo capture gave a video, 2 a video capture a picture.
    int m_nPickFlag = 0;
    UINT_PTR m_nFocusTimer = 0;
    BOOL m_bTrackingPopup = FALSE;
    BOOL m_bStartupAttachment = FALSE;
    BOOL m_bActivated = FALSE;
    BOOL m_bTooltipShown = FALSE;
    WPARAM m_nLastVScroll = 0;
    // Close and send wait while an insert command runs.
    BOOL m_bInserting = FALSE;
    BOOL m_bPolicyChanged = FALSE;
    // Framework dialogs open over the form, oldest first.
    static constexpr int kMaxDialogs = 100;
    HWND m_ahDialogs[kMaxDialogs]{};
    int m_nDialogs = 0;
    int m_nGestureScroll = 0;
    int m_nGestureLastY = 0;

    static constexpr UINT_PTR kFocusTimerId = 0xD8E0FF;

protected:
    static const MSGMAP s_messageMap;

private:
    // Which of the window's own panels holds hwnd (0 none).
    BOOL IsSlidePanel(HWND hwnd) const;
    // Header pane and panels moved to m_rcHeader and the rectangles below it.
    void LayOut();
    // The same from the header's unscrolled place.
    void ReplaceChildren();
    int ScrollPosition();
    void SetScrollPosition(int position);
    void ScrollViewTo(int position);
    void ScrollViewBy(int delta);
    int VisibleBottom(const SIPINFO &sip);
    // Where the scroll host should stand to show the header's focused field.
    int HeaderFieldPosition();
    void SetScrollRange(int position, BOOL withPosition);
    BOOL LandscapeArrow(UINT key, HWND panel);
};
