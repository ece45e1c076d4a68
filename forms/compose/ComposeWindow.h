// The compose window: the compose frame that answers the user. The compose
// form object makes it and deletes it; the host's close reaches it as
// WM_MMS_CLOSE.
#pragma once

#include "core/media/MediaTypes.h"
#include "forms/compose/ComposerFrame.h"

struct SIPINFO;

// A background colour command of the compose window and its colour.
struct COMPOSE_BACKGROUND_COLOR {
    UINT command;
    COLORREF color;  // 0x00BBGGRR
};
constexpr int kComposeBackgroundColorCount = 12;
extern const COMPOSE_BACKGROUND_COLOR COMPOSE_BACKGROUND_COLORS[kComposeBackgroundColorCount];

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

    // ---- Insert commands, pickers, captures and start-up actions ----
    LRESULT OnInsertCommand(WPARAM wParam, LPARAM lParam);
    LRESULT OnCapture(WPARAM wParam, LPARAM lParam);
    LRESULT OnPickerDone(WPARAM wParam, LPARAM lParam);
    // The start-up picker was cancelled: the form closes.
    LRESULT OnPickerCancelled(WPARAM wParam, LPARAM lParam);
    // wParam the start-up action: 2 a contact, 3 an appointment or task.
    LRESULT OnStartupPimAttach(WPARAM wParam, LPARAM lParam);
    BOOL StartStartupAction();
    // Modal: 1 with the chosen path. Start-up pick mode: 1 when the picker
    // was opened; it stays in m_pPicker.
    BOOL PickPictureOrVideo(CString *path, int *flag);
    BOOL PickSound(CString *path);
    BOOL PickFile(CString *path);
    // A picture goes in as a copy in the part folder; *path then names it.
    BOOL InsertPickedFile(CString *path, MEDIA_TYPE *type);
    BOOL AttachFile(LPCWSTR path, MEDIA_TYPE *type);
    BOOL AttachPimItem(CString *path, MEDIA_TYPE *type, BOOL contact);
    BOOL MakePimFileName(CString *path, BOOL contact);
    // kind 1 photo, 2 video.
    BOOL Capture(int kind);
    BOOL GetPhotoRoom(DWORD *room);
    BOOL GetVideoRoom(DWORD *room);
    // The flag word of the last start-up pick.
    DWORD m_dwPickedFlag = 0;

    // ---- Slide commands, background colours, menu state and preview ----
    // Commands for any slide of the show go to OnSlideNavigate first.
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The panels of the current slide, then the counter and next button.
    void RefreshSlideViews();
    // MaxSlides reached, or the slide limit of a CDMA video message.
    BOOL IsSlideLimitReached() const;
    LRESULT OnSlideNavigate(WPARAM wParam, LPARAM lParam);
    // lParam the tapped screen point: the slide menu over the counter.
    LRESULT OnSlideMenu(WPARAM wParam, LPARAM lParam);
    LRESULT OnAddSlide(WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteSlide(WPARAM wParam, LPARAM lParam);
    LRESULT OnRemoveMedia(WPARAM wParam, LPARAM lParam);
    LRESULT OnBackgroundColor(WPARAM wParam, LPARAM lParam);
    LRESULT OnMeasureItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);
    LRESULT OnInitMenuPopup(WPARAM wParam, LPARAM lParam);
    // wParam the navigation state or nonzero to allow adding; lParam nonzero
    // asks only about the next button on the last slide.
    LRESULT OnSelectionChanged(WPARAM wParam, LPARAM lParam);
    LRESULT OnSlideTiming(WPARAM wParam, LPARAM lParam);
    LRESULT OnSlideLayout(WPARAM wParam, LPARAM lParam);
    LRESULT OnPreview(WPARAM wParam, LPARAM lParam);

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
    // A picture copied, or shrunk to the capture size, into the part folder
    // under a unique name; a failure is told over owner.
    BOOL MakePictureCopy(LPCWSTR path, CString *copy, HWND owner);
    // The start-up item is in: the slides are loaded again with panels.
    void ShowPickedItem();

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
