// The compose form's top-level window: it lays out the header pane, the
// panels of the current slide, the toolbar with the message size and the
// slide counter, the soft-key bar and a thin scroll host; it loads the
// message into a slide model, keeps the panels in step with it, carries out
// the slide edits the window's commands ask for and writes the slides back.
// CComposeWindow, its only derived class, answers the user.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "forms/compose/ComposeRequest.h"
#include "forms/compose/ComposerScrollWnd.h"
#include "forms/toolkit/FrameworkExt.h"
#include "platform/regnotify.h"
#include "platform/windows.h"

class CAudioItem;
class CComposeForm;
class CComposeHeaderDlg;
class CComposeRadioPane;
class CMMSMessage;
struct MMS_PART;
class CMenuBar;
class CMsgContent;
class CSimpleItem;
class CSlideModel;
class CTextItem;
class CToolbar;
class CToolbarStaticText;
class CVisualItem;
class CVoiceMailItem;

// Compose actions are ComposeRequest.h's COMPOSE_MODE_*; start-up actions
// its COMPOSE_CAPTURE_* (-1 none).
constexpr int STARTUP_ACTION_NONE = -1;

// The message modes of a CDMA video message.
enum : int {
    MESSAGE_MODE_NONE = 0,
    MESSAGE_MODE_VIDEO = 1,
    MESSAGE_MODE_MMS = 2,
    MESSAGE_MODE_NEITHER = 3,
};

class CComposerFrame : public CRotatableWnd {
public:
    CComposerFrame(CComposeForm *form, LPCWSTR initialText);
    ~CComposerFrame() override;

    BOOL OnCreate() override;
    const MSGMAP *GetMessageMap() const override;
    // Called last by LoadSlides with its own arguments; the window overrides
    // it.
    virtual BOOL OnMessageLoaded(int a, BOOL noAdd, int c, int d);

    // ---- Creation and layout ----
    BOOL Create(HWND hostWnd, HWND *body, int messageState, BOOL editMode, int startupAction, LPCWSTR messageClass,
                BOOL contentFiltered);
    BOOL BuildPanels(BOOL readOnly);
    BOOL CreateHeader();
    BOOL PlaceHeader();
    BOOL CreateToolbar(BOOL readOnly);
    void DestroyToolbar();
    void DeleteChildren();
    BOOL LoadToolTips(BOOL portrait);
    BOOL CreateMenuBar(BOOL readOnly);
    BOOL CreateScrollHost();
    BOOL ComputeScrollRect();
    int GetContentHeight();
    BOOL ComputeItemRects(RECT *rects, int count);
    BOOL PlaceItems(const RECT *rects, int count);

    // ---- Panels and display ----
    BOOL RefreshPanels();
    BOOL RefreshVisualPanel();
    BOOL RefreshTextPanel();
    BOOL RefreshAudioPanel();
    BOOL RefreshVoicePanel();
    BOOL RefreshPlaceholderPanel();
    BOOL UpdateSlideCounter(BOOL readOnly);
    BOOL UpdateSizeText();

    // ---- Loading and writing back ----
    HRESULT LoadMessage(int mode, CMMSMessage *message);
    BOOL LoadSlides(int a, BOOL noAdd, int c, int d);
    BOOL AppendSignatureSlide();
    BOOL FinishEditing(BOOL save, BOOL quiet);
    BOOL WriteBackSlides(BOOL report, BOOL checkSpace, BOOL quiet);
    BOOL SetSlideText(LPCWSTR text);
    BOOL ReloadAfterTemplate(BOOL checkKind);

    // ---- Slide edits, message mode, queries ----
    BOOL InsertSlideAfterCurrent();
    BOOL DeleteSlide(int slide);
    BOOL AddMedia(int slide, LPCWSTR path, MEDIA_TYPE type, COLORREF textColor, COLORREF backColor, int fontSize,
                  LPCWSTR audioSource, BOOL addSize);
    BOOL RemoveMediaFromSlide(int slide, int kind, BOOL freePart, BOOL adjustSize);
    BOOL UpdateSlideDuration(int slide, int kind, BOOL added);
    BOOL CommitVoiceRecording();
    BOOL HasVoiceContent();
    // A new buffer (delete[]) or null.
    WCHAR *ReadCurrentSlideText(MEDIA_TYPE *type);
    int GetSlideTextUtf8Size(int slide);
    BOOL ApplyLayout();
    int ClassifyContent(CSlideModel *model);
    BOOL ChooseMessageMode(BOOL useContent);
    BOOL ToggleKindPane();
    BOOL IsMessageEmpty();
    BOOL IsForwardWithoutDownload();
    int GetComposeAction() const { return m_nComposeAction; }
    BOOL CollectSmsFallback(CString *recipients, CString *text);
    BOOL SaveAsTemplate(BOOL confirmed);

    // ---- Fields ----
    BOOL m_bDiscardOnClose = FALSE;
    CComposeForm *m_pForm = nullptr;
    CComposerScrollWnd *m_pScrollHost = nullptr;
    CVisualItem *m_pVisualItem = nullptr;
    CAudioItem *m_pAudioItem = nullptr;
    CTextItem *m_pTextItem = nullptr;
    CVoiceMailItem *m_pVoiceMailItem = nullptr;
    CSimpleItem *m_pSimpleItem = nullptr;
    CMsgContent *m_pContent = nullptr;
    CMMSMessage *m_pMessage = nullptr;
    CSlideModel *m_pSlideModel = nullptr;
    CComposeHeaderDlg *m_pHeader = nullptr;
    // Modeless choosers of later forms: owned, deleted through CBaseWnd.
    CBaseWnd *m_pTemplateChooser = nullptr;
    CMenuBar *m_pMenuBar = nullptr;
    CToolbar *m_pToolbar = nullptr;
    CToolbarStaticText *m_pSizeText = nullptr;
    CToolbarStaticText *m_pSlideCounter = nullptr;
    CBaseWnd *m_pPicker = nullptr;
    CComposeRadioPane *m_pKindPane = nullptr;
    CString m_strMessageClass;
    CString m_strInitialText;
    CString m_strToolTips[16];
    CString m_strStartupCopy;
    CString m_strHostTitle;
    HMENU m_hPopupMenu = nullptr;
    HWND m_hHostWnd = nullptr;
    HWND m_hFocusWnd = nullptr;
    int m_nLayout = 1;
    BOOL m_bEditMode = TRUE;
    int m_nStartupAction = STARTUP_ACTION_NONE;
    int m_nComposeAction = COMPOSE_MODE_NEW;
    RECT m_rcScrollArea{};
    RECT m_rcHeader{};
    LPCWSTR m_pszToolTips[16]{};
    int m_nScrollOffset = 0;
    int m_nMessageMode = MESSAGE_MODE_NONE;
    int m_nMessageState = 0;
    BOOL m_bChildrenCreated = FALSE;
    BOOL m_bContentFiltered = FALSE;
    BOOL m_bRecordingCommitted = FALSE;
    BOOL m_bForwardSignature = FALSE;
    BOOL m_bSignatureLast = FALSE;
    HREGNOTIFY m_hPolicyNotify = nullptr;
    int m_nScreenClass = 0;
    CString m_strPickedPath;
    MEDIA_TYPE m_nPickedType = MEDIA_TYPE(0xFFFF0000u);
    BOOL m_bStartupBusy = FALSE;
    BOOL m_bSignatureAdded = FALSE;
    BOOL m_bVoiceMail = FALSE;
    BOOL m_bVoiceMailText = FALSE;
    BOOL m_bVideoMessage = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    // The panel set of the mode on the rectangles of its rule; what it made
    // is deleted again when a panel fails.
    BOOL CreatePanelSet(BOOL disabled);
    BOOL IsRefusedForm() const;
    // How many rectangles the rule of the panel set fills at least.
    int NeededItemRects() const;
    // The refreshes need the model, the message and an open form.
    BOOL CanRefresh() const;
    CString PartPath(const MMS_PART *part) const;
};
