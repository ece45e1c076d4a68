#include "forms/compose/ComposerFrame.h"

#include <memory>

#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/AudioItem.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeMessages.h"
#include "forms/compose/ComposeRadioPane.h"
#include "forms/compose/SimpleItem.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/VisualItem.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MessageForward.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/OperatorProfile.h"
#include "store/SlideModel.h"

#include "forms/compose/VoiceMailItem.h"

namespace {

constexpr LPCWSTR kFrameClass = u"Ppc_WndCls_ComposerFrame";
constexpr LPCWSTR kFrameTitle = u"ComposerFrame";
constexpr DWORD kFrameStyle = 0x80030000;
// Height of the navigation bar above the frame and of the soft-key bar
// below it, at 96 DPI.
constexpr int kBarUnits = 26;
constexpr int kMaxTitle = 260;

constexpr LPCWSTR kVisualClass = u"VisaulItem";
constexpr LPCWSTR kTextClass = u"TextItem";
constexpr LPCWSTR kAudioClass = u"AudioItem";
constexpr LPCWSTR kVoiceClass = u"VoiceMailItem";
constexpr LPCWSTR kPlaceholderClass = u"SimpleItem";

// The policy watch: the MMS policy value under the security policies.
constexpr LPCWSTR kPolicyKey = u"Security\\Policies\\Policies";
constexpr LPCWSTR kPolicyValue = u"00001033";

constexpr int kHeaderUnits = 35;
constexpr int kGapUnits = 4;

// The toolbar.
constexpr DWORD kToolbarStyle = 0x50000108;
constexpr int kToolbarImages = 3;
constexpr int kToolbarImageUnits = 16;
constexpr int kToolbarLiftUnits = 2;
constexpr int kStartupPickButtons = 3;
constexpr int kToolTipCount = 16;
constexpr BYTE kFillerState = 0x40;

constexpr TBBUTTON Button(int image, int command)
{
    return TBBUTTON{image, command, TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, 0};
}
constexpr TBBUTTON Filler()
{
    return TBBUTTON{-1, 0, kFillerState, TBSTYLE_BUTTON, {0, 0}, 0, 0};
}
constexpr TBBUTTON Gap()
{
    return TBBUTTON{-1, 0, kFillerState, TBSTYLE_SEP, {0, 0}, 0, 0};
}

constexpr TBBUTTON kPreview = Button(COMPOSE_IMAGE_PREVIEW, IDM_COMPOSE_PREVIEW);
constexpr TBBUTTON kPrevious = Button(COMPOSE_IMAGE_PREVIOUS_SLIDE, IDM_COMPOSE_PREVIOUS_SLIDE);
constexpr TBBUTTON kNext = Button(COMPOSE_IMAGE_NEXT_SLIDE, IDM_COMPOSE_NEXT_SLIDE);

// Portrait screens and square ones of class 2.
constexpr TBBUTTON kTableA[] = {
    kPreview, Filler(), Filler(), Filler(), Filler(), Filler(), Gap(), Gap(), Gap(), kPrevious,
    Gap(),    Gap(),    Gap(),    Gap(),    Gap(),    Gap(),    kNext, Filler(), Filler(), Filler(),
};
// Landscape 320 x 320 (class 3).
constexpr TBBUTTON kTableB[] = {
    kPreview, Filler(), Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), Gap(),
    Gap(),    Gap(),    Gap(), Gap(), Gap(), Gap(), kPrevious, Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), kNext,
};
// Landscape 480 x 800 (class 5).
constexpr TBBUTTON kTableC[] = {
    kPreview, Filler(), Filler(), Filler(), Filler(), Filler(), Filler(), Filler(), Filler(), Filler(), Filler(),
    Filler(), Filler(), kPrevious, Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), kNext,
};
// Other landscape screens.
constexpr TBBUTTON kTableD[] = {
    kPreview, Filler(), Filler(), Filler(), Filler(), Filler(), Filler(), Filler(), Filler(), Filler(),
    kPrevious, Gap(), Gap(), Gap(), Gap(), Gap(), Gap(), kNext,
};

struct BUTTON_TABLE {
    const TBBUTTON *buttons;
    int count;
};

template <size_t N>
constexpr BUTTON_TABLE Table(const TBBUTTON (&buttons)[N])
{
    return BUTTON_TABLE{buttons, int(N)};
}

BUTTON_TABLE ButtonTable(BOOL portrait, int screenClass)
{
    if (portrait || screenClass == 2)
        return Table(kTableA);
    if (screenClass == 3)
        return Table(kTableB);
    if (screenClass == 5)
        return Table(kTableC);
    return Table(kTableD);
}

int ScaledX(int units)
{
    return Ui_ScaleX(units);
}
int ScaledY(int units)
{
    return Ui_ScaleY(units);
}

int WindowHeight(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r.bottom - r.top;
}

template <class T>
void DeleteAndClear(T **object)
{
    delete *object;
    *object = nullptr;
}

BOOL FormIsOpen()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    return global && global->m_hFormWnd;
}

HINSTANCE FrameModule()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    return global ? global->m_hInstance : nullptr;
}

// A part of the slide slot, or null.
MMS_PART *SlotPart(const MMS_SLIDE *slide, int slot)
{
    if (!slide || !slide->media[slot])
        return nullptr;
    return slide->media[slot]->part;
}

// A new panel of the set as a visible child of the frame on rect, deleted
// again when its window cannot be made.
// A panel the slot held from an earlier build goes first: the compose window
// builds the panels again after a turn or a change of mode.
template <class T>
BOOL MakePanel(std::unique_ptr<T> panel, LPCWSTR className, HWND parent, const RECT &rect, T **out)
{
    DeleteAndClear(out);
    if (!panel->CreatePanel(className, parent, rect))
        return FALSE;
    *out = panel.release();
    return TRUE;
}

// The frame's own map has no entries: WM_SETTINGCHANGE still reaches the
// base's handler.
const MSGMAP_ENTRY kComposerFrameEntries[] = {
    MsgMap_First(),
    MsgMap_End(),
};

}  // namespace

constinit const MSGMAP CComposerFrame::s_messageMap = {&CRotatableWnd::s_messageMap, kComposerFrameEntries};

// ---- Construction and destruction ----------------------------------------------

CComposerFrame::CComposerFrame(CComposeForm *form, LPCWSTR initialText) : m_pForm(form)
{
    if (initialText)
        m_strInitialText = initialText;
}

// The soft-key bar, scroll host, header pane, panels, choosers and kind
// pane, in this order, and the slide pop-up menu.
void CComposerFrame::DeleteChildren()
{
    DeleteAndClear(&m_pMenuBar);
    DeleteAndClear(&m_pScrollHost);
    DeleteAndClear(&m_pHeader);
    DeleteAndClear(&m_pVisualItem);
    DeleteAndClear(&m_pAudioItem);
    DeleteAndClear(&m_pTextItem);
    DeleteAndClear(&m_pVoiceMailItem);
    DeleteAndClear(&m_pSimpleItem);
    DeleteAndClear(&m_pTemplateChooser);
    DeleteAndClear(&m_pPicker);
    DeleteAndClear(&m_pKindPane);
    if (m_hPopupMenu) {
        DestroyMenu(m_hPopupMenu);
        m_hPopupMenu = nullptr;
    }
}

CComposerFrame::~CComposerFrame()
{
    if (m_hHostWnd && ::IsWindow(m_hHostWnd)) {
        SetWindowTextW(m_hHostWnd, m_strHostTitle);
        PostMessageW(m_hHostWnd, WM_CLOSE, 0, 0);
    }
    m_hHostWnd = nullptr;
    DeleteChildren();
    if (!m_strStartupCopy.IsEmpty())
        DeleteFileW(m_strStartupCopy);
    if (m_hPolicyNotify) {
        RegistryCloseNotification(m_hPolicyNotify);
        m_hPolicyNotify = nullptr;
    }
    DestroyToolbar();
    m_pMessage = nullptr;
    m_hFocusWnd = nullptr;
    m_pContent = nullptr;
    DeleteAndClear(&m_pSlideModel);
}

const MSGMAP *CComposerFrame::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CComposerFrame::OnMessageLoaded(int, BOOL, int, int)
{
    return TRUE;
}

// ---- Creation ---------------------------------------------------------------------

BOOL CComposerFrame::Create(HWND hostWnd, HWND *body, int messageState, BOOL editMode, int startupAction,
                            LPCWSTR messageClass, BOOL contentFiltered)
{
    if (IsWindow())
        return SetForegroundWindow(m_hWnd);
    if (messageClass)
        m_strMessageClass = messageClass;
    m_bContentFiltered = contentFiltered;
    m_bEditMode = editMode;
    m_nStartupAction = startupAction;
    m_nMessageState = messageState;
    m_hHostWnd = hostWnd;
    m_bPortrait = Ui_IsPortrait();

    Ui_InitScreenDpi();
    const int band = ScaledY(kBarUnits);
    if (!CBaseWnd::Create(kFrameClass, kFrameTitle, kFrameStyle, 0, band, GetSystemMetrics(SM_CXSCREEN),
                          GetSystemMetrics(SM_CYSCREEN) - 2 * band, FrameModule(), hostWnd, nullptr,
                          reinterpret_cast<HBRUSH>(-1)))
        return FALSE;

    if (body)
        *body = nullptr;
    WCHAR title[kMaxTitle + 1] = {};
    if (hostWnd && GetWindowTextW(hostWnd, title, kMaxTitle + 1) > 0)
        m_strHostTitle = title;
    // The host shows the inbox's title while the form is open.
    if (HWND inbox = FindWindowW(MAILHOST_WINDOW_CLASS, nullptr)) {
        WCHAR inboxTitle[kMaxTitle + 1] = {};
        GetWindowTextW(inbox, inboxTitle, kMaxTitle + 1);
        if (hostWnd)
            SetWindowTextW(hostWnd, inboxTitle);
    }
    ShowWindow(SW_HIDE);
    return TRUE;
}

BOOL CComposerFrame::OnCreate()
{
    PlaceHeader();
    SHFullScreen(m_hWnd, SHFS_SHOWTASKBAR);
    m_bVoiceMail = Msg_ClassIsSetting(m_strMessageClass, SETTING_STRING_VOICEMAIL_CLASS);
    m_bVoiceMailText = Config_GetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT) != 0;
    if (Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA))
        m_bVideoMessage = Msg_ClassIsSetting(m_strMessageClass, SETTING_STRING_VIDRA_CLASS_NAME);
    NOTIFICATIONCONDITION condition{};
    condition.ctComparisonType = REG_CT_EQUAL;
    condition.dwMask = 1;
    condition.TargetValue.dw = 0;
    if (RegistryNotifyWindow(HKEY_LOCAL_MACHINE, kPolicyKey, kPolicyValue, m_hWnd, WM_MMS_POLICY_CHANGED, 0,
                             &condition, &m_hPolicyNotify) != S_OK)
        m_hPolicyNotify = nullptr;
    m_nScreenClass = Ui_GetScreenLayoutClass();
    return TRUE;
}

// ---- Panels -----------------------------------------------------------------------

BOOL CComposerFrame::BuildPanels(BOOL readOnly)
{
    if (!m_bEditMode && (m_pPicker || m_bStartupBusy))
        return TRUE;
    if (IsRefusedForm())
        return TRUE;
    if (m_pTemplateChooser) {
        SHDoneButton(m_hHostWnd, SHDB_HIDE);
        return TRUE;
    }
    if (m_pKindPane) {
        SetForegroundWindow(m_pKindPane->m_hWnd);
        SHDoneButton(m_hHostWnd, SHDB_HIDE);
        return TRUE;
    }
    ShowWindow(SW_SHOW);
    SetForegroundWindow(m_hWnd);
    SHDoneButton(m_hHostWnd, SHDB_SHOW);
    SHDoneButton(m_hWnd, SHDB_SHOW);

    if (!CreateToolbar(readOnly) || !CreateHeader() || !CreateScrollHost())
        return FALSE;
    if (!CreatePanelSet(readOnly))
        return FALSE;

    m_bChildrenCreated = TRUE;
    InvalidateRect(nullptr, FALSE);
    if (!CreateMenuBar(readOnly))
        return FALSE;
    if (readOnly)
        return TRUE;
    RefreshPanels();
    if (IsWindow())
        PostMessage(WM_MMS_STARTUP_ATTACHMENT, 0, 0);
    return TRUE;
}

BOOL CComposerFrame::IsRefusedForm() const
{
    // The compose call refused this form: it closes again without showing.
    CMMSGlobal *global = Forms_GetMMSGlobal();
    return global && global->m_bRefuseForm && m_pForm &&
           global->m_pRefusedForm == static_cast<IMessageFormEx *>(m_pForm);
}

BOOL CComposerFrame::CreatePanelSet(BOOL disabled)
{
    RECT rects[3]{};
    ComputeItemRects(rects, 3);
    const HWND parent = m_hWnd;
    const int kind = m_nMessageMode;
    if (!m_bEditMode)
        return MakePanel(std::make_unique<CSimpleItem>(), kPlaceholderClass, parent, rects[0], &m_pSimpleItem);
    if (m_bVoiceMail) {
        if (!MakePanel(std::make_unique<CVoiceMailItem>(disabled, kind), kVoiceClass, parent, rects[0],
                       &m_pVoiceMailItem))
            return FALSE;
        if (m_bVoiceMailText &&
            !MakePanel(std::make_unique<CTextItem>(disabled, kind, TRUE), kTextClass, parent, rects[1],
                       &m_pTextItem)) {
            DeleteAndClear(&m_pVoiceMailItem);
            return FALSE;
        }
        return TRUE;
    }
    if (!MakePanel(std::make_unique<CVisualItem>(disabled, kind), kVisualClass, parent, rects[0], &m_pVisualItem))
        return FALSE;
    if (!MakePanel(std::make_unique<CTextItem>(disabled, kind, FALSE), kTextClass, parent, rects[1],
                   &m_pTextItem)) {
        DeleteAndClear(&m_pVisualItem);
        return FALSE;
    }
    if (m_bVideoMessage)
        return TRUE;
    if (!MakePanel(std::make_unique<CAudioItem>(disabled, kind), kAudioClass, parent, rects[2], &m_pAudioItem)) {
        DeleteAndClear(&m_pVisualItem);
        DeleteAndClear(&m_pTextItem);
        return FALSE;
    }
    return TRUE;
}

// ---- Header area --------------------------------------------------------------------

BOOL CComposerFrame::CreateHeader()
{
    DeleteAndClear(&m_pHeader);
    auto header = std::make_unique<CComposeHeaderDlg>();
    const COMPOSE_PANE_OWNER owner{m_hWnd, &m_pMessage, &m_pSlideModel, &m_bEditMode, &m_strMessageClass};
    if (!header->SetOwner(&owner, WM_MMS_HEADER_READY))
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    m_rcHeader = client;
    m_rcHeader.right = client.left + GetSystemMetrics(SM_CXSCREEN) - ScaledX(1) - GetSystemMetrics(SM_CXVSCROLL);
    m_rcHeader.bottom = client.top + ScaledY(kHeaderUnits);
    if (!header->Create(m_hWnd, m_rcHeader))
        return FALSE;
    m_pHeader = header.release();
    if (m_pTemplateChooser)
        SHDoneButton(m_pHeader->m_hWnd, SHDB_HIDE);
    m_pHeader->ShowWindow(SW_SHOW);
    m_pHeader->UpdateWindow();
    m_hFocusWnd = m_pHeader->GetDlgItem(IDC_HEADER_TO);
    return TRUE;
}

BOOL CComposerFrame::PlaceHeader()
{
    if (!IsWindow() || !m_pHeader || !m_pHeader->IsWindow())
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    m_rcHeader = client;
    m_rcHeader.right = client.right - ScaledX(1) - GetSystemMetrics(SM_CXVSCROLL);
    m_rcHeader.bottom = m_rcHeader.top + WindowHeight(m_pHeader->m_hWnd);
    if (!m_bEditMode) {
        const int shift = ScaledY(1) - m_nScrollOffset;
        m_rcHeader.top += shift;
        m_rcHeader.bottom += shift;
    }
    return TRUE;
}

// ---- Item rectangles ----------------------------------------------------------------

int CComposerFrame::NeededItemRects() const
{
    if (!m_bEditMode)
        return 1;
    if (m_bVoiceMail)
        return 1;
    if (m_bVideoMessage)
        return 2;
    return 3;
}

BOOL CComposerFrame::ComputeItemRects(RECT *rects, int count)
{
    if (!rects || !IsWindow() || count < NeededItemRects())
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    const RECT &area = m_rcHeader;
    const BOOL portrait = Ui_IsPortrait();
    const BOOL large = m_nScreenClass == 5;

    if (!m_bEditMode) {
        const int h = portrait ? (large ? 305 : 226) : (large ? 145 : 146);
        const int below = m_pToolbar ? m_pToolbar->GetHeight() : GetSystemMetrics(SM_CYMENU);
        const int top = area.bottom + ScaledY(kGapUnits);
        rects[0] = RECT{client.left, top, area.right, top + ScaledY(h) - below};
        return TRUE;
    }
    if (m_bVoiceMail) {
        const int h = portrait ? (large ? 309 : 230) : (large ? 149 : 150);
        const int top = area.bottom + ScaledY(kGapUnits);
        if (!m_bVoiceMailText) {
            rects[0] = RECT{client.left, top, area.right, top + ScaledY(h)};
            return TRUE;
        }
        const int bottom = top + ScaledY(h);
        // The text panel sits at the bottom of the voice area; two rectangles
        // are written, so callers give room for two.
        if (count < 2)
            return FALSE;
        rects[1] = RECT{client.left + ScaledX(6), bottom - ScaledY(kGapUnits) - ScaledY(36), area.right - ScaledX(6),
                        bottom - ScaledY(kGapUnits)};
        rects[0] = RECT{client.left, top, area.right, rects[1].top - ScaledY(portrait ? 70 : kGapUnits)};
        return TRUE;
    }

    RECT &r0 = rects[0];
    RECT &r1 = rects[1];
    r0.left = client.left + ScaledX(8);
    r0.top = area.bottom + ScaledY(kGapUnits);
    if (portrait) {
        r0.right = area.right - ScaledX(kGapUnits);
        const int h = m_bVideoMessage ? (large ? 238 : 159) : (large ? 215 : 136);
        r0.bottom = r0.top + ScaledY(h);
        r1 = RECT{r0.left, r0.bottom + ScaledY(kGapUnits), r0.right, r0.bottom + ScaledY(kGapUnits) + ScaledY(36)};
    } else {
        r0.right = r0.left + 3 * (area.right - area.left) / 5;
        r0.bottom = r0.top + ScaledY(119);
        r1.left = r0.right + ScaledX(kGapUnits);
        r1.top = r0.top;
        r1.right = area.right - ScaledX(kGapUnits);
        r1.bottom = m_bVideoMessage ? r0.bottom : r1.top + ScaledY(96);
    }
    if (m_bVideoMessage)
        return TRUE;
    const RECT &left = portrait ? r0 : r1;
    rects[2] = RECT{left.left, r1.bottom + ScaledY(kGapUnits), left.right, r1.bottom + ScaledY(kGapUnits) + ScaledY(19)};
    return TRUE;
}

BOOL CComposerFrame::PlaceItems(const RECT *rects, int count)
{
    if (!rects || !IsWindow() || count < NeededItemRects())
        return FALSE;
    auto place = [](CBaseWnd *panel, const RECT &r) {
        if (panel && panel->IsWindow())
            MoveWindow(panel->m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    };
    if (!m_bEditMode) {
        place(m_pSimpleItem, rects[0]);
    } else if (m_bVoiceMail) {
        place(m_pVoiceMailItem, rects[0]);
        if (m_bVoiceMailText && count >= 2)
            place(m_pTextItem, rects[1]);
    } else {
        place(m_pVisualItem, rects[0]);
        place(m_pTextItem, rects[1]);
        if (!m_bVideoMessage)
            place(m_pAudioItem, rects[2]);
    }
    return TRUE;
}

// ---- Scroll area ----------------------------------------------------------------------

BOOL CComposerFrame::ComputeScrollRect()
{
    if (!IsWindow())
        return FALSE;
    RECT client{};
    GetClientRect(&client);
    m_rcScrollArea = client;
    m_rcScrollArea.left = m_rcHeader.right;
    if (!m_bVoiceMail)
        m_rcScrollArea.bottom -= m_pToolbar ? m_pToolbar->GetHeight() : GetSystemMetrics(SM_CYMENU);
    SIPINFO sip{};
    sip.cbSize = sizeof(sip);
    if (SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0) && (sip.fdwFlags & SIPF_ON))
        m_rcScrollArea.bottom -= sip.rcSipRect.bottom - sip.rcSipRect.top;
    return TRUE;
}

int CComposerFrame::GetContentHeight()
{
    int height = m_rcHeader.bottom - ScaledY(kHeaderUnits) - m_rcHeader.top;
    if (!m_bEditMode)
        height -= m_nScrollOffset;
    return height < 1 ? 0 : height;
}

BOOL CComposerFrame::CreateScrollHost()
{
    DeleteAndClear(&m_pScrollHost);
    if (!IsWindow())
        return FALSE;
    // The frame places the host where the scroll area is now: the header
    // and the toolbar have been made.
    ComputeScrollRect();
    auto host = std::make_unique<CComposerScrollWnd>();
    if (!host->Create(m_hWnd, m_rcScrollArea, FrameModule()))
        return FALSE;
    m_pScrollHost = host.release();
    const int page = (m_rcScrollArea.bottom - m_rcScrollArea.top) * 8 / 10;
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = GetContentHeight() + page - 1;
    info.nPage = UINT(page > 0 ? page : 0);
    info.nPos = m_bEditMode ? m_nScrollOffset : 0;
    SetScrollInfo(m_pScrollHost->m_hWnd, SB_VERT, &info, TRUE);
    return TRUE;
}

// ---- Toolbar --------------------------------------------------------------------------

void CComposerFrame::DestroyToolbar()
{
    delete m_pToolbar;
    m_pToolbar = nullptr;
    m_pSizeText = nullptr;
    m_pSlideCounter = nullptr;
}

BOOL CComposerFrame::CreateToolbar(BOOL readOnly)
{
    if (m_bVoiceMail)
        return TRUE;
    DestroyToolbar();
    if (!IsWindow())
        return FALSE;
    const BOOL portrait = Ui_IsPortrait();
    const BUTTON_TABLE table = ButtonTable(portrait, m_nScreenClass);
    CResModule *resources = Res_GetProcessModule();
    HINSTANCE library = resources ? resources->GetResourceLibrary() : nullptr;
    auto toolbar = std::make_unique<CToolbar>();
    if (!toolbar->Create(m_hWnd, IDC_COMPOSE_TOOLBAR, kToolbarImages, library, IDB_COMPOSE_STRIP, table.buttons,
                         m_bEditMode ? table.count : kStartupPickButtons, kToolbarStyle, 0, 0,
                         ScaledX(kToolbarImageUnits), ScaledY(kToolbarImageUnits)))
        return FALSE;
    m_pToolbar = toolbar.release();
    LoadToolTips(portrait);

    RECT client{};
    GetClientRect(&client);
    const int height = m_pToolbar->GetHeight();
    MoveWindow(m_pToolbar->m_hToolbar, 0, client.bottom - height - ScaledY(kToolbarLiftUnits),
               client.right - client.left, height, TRUE);

    m_pSizeText = m_pToolbar->AddStaticText(ScaledX(30), ScaledX(125));
    int counterX = ScaledX(254);
    if (portrait || m_nScreenClass == 2 || m_nScreenClass == 3)
        counterX = ScaledX(180);
    else if (m_nScreenClass == 5)
        counterX = ScaledX(322);
    m_pSlideCounter = m_pToolbar->AddStaticText(counterX, ScaledX(m_nScreenClass == 3 ? 34 : 35));

    UpdateSizeText();
    UpdateSlideCounter(readOnly);
    return TRUE;
}

BOOL CComposerFrame::LoadToolTips(BOOL portrait)
{
    if (!IsWindow() || !m_pToolbar)
        return FALSE;
    const BUTTON_TABLE table = ButtonTable(portrait, m_nScreenClass);
    int tip = 0;
    for (int i = 0; i < table.count && tip < kToolTipCount; ++i) {
        const TBBUTTON &button = table.buttons[i];
        if (button.fsStyle & TBSTYLE_SEP)
            continue;
        UINT id = 0;
        if (button.idCommand == IDM_COMPOSE_PREVIEW)
            id = IDS_TIP_PREVIEW;
        else if (button.idCommand == IDM_COMPOSE_PREVIOUS_SLIDE)
            id = IDS_TIP_PREVIOUS;
        else if (button.idCommand == IDM_COMPOSE_NEXT_SLIDE)
            id = IDS_TIP_NEXT;
        m_strToolTips[tip] = id ? Res_LoadUiString(id) : CString();
        ++tip;
    }
    for (; tip < kToolTipCount; ++tip)
        m_strToolTips[tip].Empty();
    for (int i = 0; i < kToolTipCount; ++i)
        m_pszToolTips[i] = m_strToolTips[i];
    return m_pToolbar->SetToolTips(kToolTipCount, m_pszToolTips);
}

BOOL CComposerFrame::UpdateSlideCounter(BOOL readOnly)
{
    if (!m_bEditMode || !IsWindow() || !m_pSlideModel || !m_pToolbar || !m_pSlideCounter)
        return FALSE;
    const HWND bar = m_pToolbar->m_hToolbar;
    CString text;
    if (readOnly) {
        text.Format(Res_LoadUiString(IDS_COMPOSE_SLIDE_COUNTER), 0, 0);
        m_pSlideCounter->SetText(text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        for (UINT command : {IDM_COMPOSE_PREVIOUS_SLIDE, IDM_COMPOSE_NEXT_SLIDE, IDM_COMPOSE_PREVIEW})
            ::SendMessageW(bar, TB_ENABLEBUTTON, command, FALSE);
        return TRUE;
    }
    const int current = m_pSlideModel->m_nCurrentSlide;
    const int count = m_pSlideModel->GetSlideCount();
    text.Format(Res_LoadUiString(IDS_COMPOSE_SLIDE_COUNTER), current + 1, count);
    m_pSlideCounter->SetText(text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SendMessageW(bar, TB_ENABLEBUTTON, IDM_COMPOSE_PREVIOUS_SLIDE, current > 0);

    const BOOL last = current >= count - 1;
    BOOL full = !m_pSlideModel->CanAddSlide();
    if (!full && m_bVideoMessage && Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) &&
        count >= int(Config_GetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT)))
        full = TRUE;
    int image = COMPOSE_IMAGE_NEXT_SLIDE;
    BOOL enable = TRUE;
    if (full)
        enable = !last;
    else if (last)
        // On the last slide the button adds a slide.
        image = COMPOSE_IMAGE_ADD_SLIDE;
    m_pToolbar->SetButtonInfo(IDM_COMPOSE_NEXT_SLIDE, TBIF_IMAGE, 0, image, 0, 0, 0, 0, nullptr, 0);
    ::SendMessageW(bar, TB_ENABLEBUTTON, IDM_COMPOSE_NEXT_SLIDE, enable);
    return TRUE;
}

BOOL CComposerFrame::UpdateSizeText()
{
    if (!IsWindow() || !m_pSlideModel || !m_pSizeText)
        return FALSE;
    CString size, limit, text;
    Ui_FormatSizeText(m_pSlideModel->GetMessageSize(), &size);
    Ui_FormatSizeText(int(Config_GetMaxSendSize()), &limit);
    text.Format(Res_LoadUiString(IDS_COMPOSE_SIZE), LPCWSTR(size), LPCWSTR(limit));
    m_pSizeText->SetText(text, DT_VCENTER | DT_SINGLELINE);
    return TRUE;
}

// ---- Soft-key bar -------------------------------------------------------------------

BOOL CComposerFrame::CreateMenuBar(BOOL readOnly)
{
    DeleteAndClear(&m_pMenuBar);
    UINT menu = IDM_COMPOSE_EDIT;
    if (!m_bEditMode)
        menu = IDM_COMPOSE_STARTUP_PICK;
    else if (m_bVoiceMail)
        menu = IDM_COMPOSE_VOICE_MAIL;
    else if (readOnly)
        menu = IDM_COMPOSE_READ_ONLY;
    auto bar = std::make_unique<CMenuBar>();
    if (!bar->Create(Res_GetStringModule(), m_hWnd, menu, nullptr, FALSE, 0, 0))
        return FALSE;
    m_pMenuBar = bar.release();
    if (m_pHeader) {
        CString to, cc, bcc;
        m_pHeader->GetRecipients(&to, &cc, &bcc);
        m_pMenuBar->EnableButton(IDM_COMPOSE_SEND, !to.IsEmpty() || !cc.IsEmpty() || !bcc.IsEmpty());
    }
    return TRUE;
}

// ---- Panel refresh ------------------------------------------------------------------

BOOL CComposerFrame::CanRefresh() const
{
    return m_pSlideModel && m_pMessage && FormIsOpen();
}

CString CComposerFrame::PartPath(const MMS_PART *part) const
{
    CString folder;
    m_pMessage->GetPartFolder(&folder);
    return folder + part->fileName;
}

BOOL CComposerFrame::RefreshVisualPanel()
{
    if (!m_pVisualItem || !CanRefresh())
        return FALSE;
    CWaitCursor wait;
    const MMS_SLIDE *slide = m_pSlideModel->GetCurrentSlide();
    const MMS_PART *part = SlotPart(slide, SLIDE_SLOT_IMAGE);
    if (!part)
        part = SlotPart(slide, SLIDE_SLOT_VIDEO);
    const CString path = part ? PartPath(part) : CString();
    m_pVisualItem->SetAttribute(m_pSlideModel->GetBackgroundColor(), SLIDEITEM_ATTR_BACKGROUND);
    m_pVisualItem->SetContent(path, part ? part->type : SLIDEITEM_NO_TYPE);
    return m_pVisualItem->Refresh();
}

BOOL CComposerFrame::RefreshTextPanel()
{
    if (!m_pTextItem || !CanRefresh())
        return FALSE;
    const int index = m_pSlideModel->m_nCurrentSlide;
    const MMS_PART *part = SlotPart(m_pSlideModel->GetCurrentSlide(), SLIDE_SLOT_TEXT);
    if (part)
        m_pTextItem->SetContent(PartPath(part), part->type);
    else
        m_pTextItem->SetContent(CString(), MEDIA_TYPE(MEDIA_KIND_TEXT));
    if (m_pVoiceMailItem) {
        const DWORD size = DWORD(GetSlideTextUtf8Size(index));
        m_pVoiceMailItem->SetMessageSize(&size);
    }
    m_pTextItem->SetAttribute(m_pSlideModel->GetSlideBackgroundColor(index), SLIDEITEM_ATTR_BACKGROUND);
    m_pTextItem->SetAttribute(m_pSlideModel->GetSlideTextColor(index), SLIDEITEM_ATTR_TEXT_COLOUR);
    return m_pTextItem->Refresh();
}

BOOL CComposerFrame::RefreshAudioPanel()
{
    if (!m_pAudioItem || !CanRefresh())
        return FALSE;
    const MMS_SLIDE *slide = m_pSlideModel->GetCurrentSlide();
    const MMS_PART *part = SlotPart(slide, SLIDE_SLOT_AUDIO);
    // The sound panel shows the sound's name alone.
    if (part)
        m_pAudioItem->SetContent(part->fileName, part->type);
    else
        m_pAudioItem->SetContent(CString(), MEDIA_TYPE(MEDIA_KIND_SOUND));
    m_pAudioItem->SetAttribute(m_pSlideModel->GetBackgroundColor(), SLIDEITEM_ATTR_BACKGROUND);
    m_pAudioItem->SetAttribute(SlotPart(slide, SLIDE_SLOT_VIDEO) ? 0 : 1, SLIDEITEM_ATTR_ENABLED);
    return m_pAudioItem->Refresh();
}

BOOL CComposerFrame::RefreshVoicePanel()
{
    if (!m_pVoiceMailItem || !CanRefresh())
        return FALSE;
    if (const MMS_PART *part = SlotPart(m_pSlideModel->GetSlide(0), SLIDE_SLOT_AUDIO))
        m_pVoiceMailItem->SetContent(PartPath(part), MEDIA_TYPE(MEDIA_KIND_SOUND));
    m_pVoiceMailItem->SetAttribute(m_pSlideModel->GetBackgroundColor(), SLIDEITEM_ATTR_BACKGROUND);
    return m_pVoiceMailItem->Refresh();
}

BOOL CComposerFrame::RefreshPlaceholderPanel()
{
    if (!m_pSimpleItem || !CanRefresh())
        return FALSE;
    m_pSimpleItem->SetContent(m_strPickedPath, m_nPickedType);
    return m_pSimpleItem->Refresh();
}

BOOL CComposerFrame::RefreshPanels()
{
    if (!IsWindow() || !m_pMessage || !FormIsOpen())
        return FALSE;
    RefreshVisualPanel();
    RefreshTextPanel();
    RefreshAudioPanel();
    RefreshVoicePanel();
    RefreshPlaceholderPanel();
    return TRUE;
}
