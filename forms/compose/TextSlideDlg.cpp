/*
 * Edits the text, colours and font size of one slide in a modal full-screen dialog.
 * TextSlideDlg_Edit loads the current slide's style into the dialog and runs it; typed text goes
 * back to the caller's string in OnOK, while the style goes back to the model only after the
 * dialog has ended with IDOK. Until then colour and size choices live in the dialog's members and
 * show through the edit's brush, text colour and font. The insert commands open modal choosers, so
 * the dialog may be gone when one returns, and that is tested before any window is used again.
 * Layout is redone through WM_SETTINGCHANGE, which the code also posts to itself.
 */
#include "forms/compose/TextSlideDlg.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <new>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/pim/Poom.h"
#include "core/settings/Settings.h"
#include "forms/compose/ContactChooser.h"
#include "forms/compose/MessageTexts.h"
#include "forms/compose/PimItemPicker.h"
#include "forms/compose/PoomFieldsDlg.h"
#include "forms/compose/QuickTextDlg.h"
#include "forms/picker/MediaPicker.h"
#include "forms/toolkit/EmoticonDlg.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/MenuBar.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/commctrl.h"
#include "platform/pim.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/SlideModel.h"

namespace {

// The largest DWORD, so a plain "length < limit" test holds for whatever length an edit can report
// and needs no special case for "no limit".
constexpr DWORD kNoLimit = 0xFFFFFFFFu;

// Done button, full screen, input panel down.
constexpr DWORD kInitFlags = 13;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                             ES_WANTRETURN;
constexpr DWORD kToolbarStyle = 0x50000108;
constexpr int kToolbarImages = 3;
constexpr int kToolbarImageUnits = 16;
constexpr int kToolbarLiftUnits = 2;
// The wParam that OnSettingChange looks for when the input panel moves. CreateEdit and OnInsert
// post it themselves to have the layout redone.
constexpr WPARAM kSettingInputPanel = SPI_SETSIPINFO;
constexpr WPARAM kSettingOrientation = 0x3002;
constexpr int kFontKind = 4;
constexpr COLORREF kCheckTransparent = RGB(0xC0, 0xC0, 0xC0);

// All five insert commands share OnInsert, which tells them apart by the command id. The colour
// and size commands and the edit's notifications are not listed here: OnCommand sorts them out by
// id.
const MSGMAP_ENTRY kTextSlideEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTextSlideDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CTextSlideDlg::OnInitMenuPopup>(WM_INITMENUPOPUP),
    MsgMap_Message<&CTextSlideDlg::OnMeasureItem>(WM_MEASUREITEM),
    MsgMap_Message<&CTextSlideDlg::OnDrawItem>(WM_DRAWITEM),
    MsgMap_Message<&CTextSlideDlg::OnCtlColorEdit>(WM_CTLCOLOREDIT),
    MsgMap_Message<&CTextSlideDlg::OnNotify>(WM_NOTIFY),
    MsgMap_Message<&CTextSlideDlg::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Command<&CTextSlideDlg::OnOK>(IDM_TEXTSLIDE_DONE),
    MsgMap_Command<&CTextSlideDlg::OnCancelKey>(IDM_TEXTSLIDE_CANCEL),
    MsgMap_Command<&CTextSlideDlg::OnInsert>(IDM_TEXTSLIDE_EMOTICON),
    MsgMap_Command<&CTextSlideDlg::OnInsert>(IDM_TEXTSLIDE_FAVOURITE),
    MsgMap_Command<&CTextSlideDlg::OnInsert>(IDM_TEXTSLIDE_QUICKTEXT),
    MsgMap_Command<&CTextSlideDlg::OnInsert>(IDM_TEXTSLIDE_CONTACT),
    MsgMap_Command<&CTextSlideDlg::OnInsert>(IDM_TEXTSLIDE_PIM_ITEM),
    MsgMap_Command<&CTextSlideDlg::OnAddToQuickText>(IDM_TEXTSLIDE_ADD_QUICKTEXT),
    MsgMap_End(),
};

// An insert button: its images usable and greyed, and its tooltip; in the
// toolbar's order.
struct INSERT_BUTTON {
    UINT command;
    int image;
    int greyedImage;
    UINT tooltip;
};

// The single source for the toolbar, the tooltips and the greying of buttons and menu items.
// CreateToolbar works with fixed arrays and loops of 5, so a further row here needs those sizes
// raised too.
constexpr INSERT_BUTTON kInsertButtons[] = {
    {IDM_TEXTSLIDE_EMOTICON, TEXTSLIDE_IMAGE_EMOTICON, TEXTSLIDE_IMAGE_EMOTICON_OFF, IDS_TIP_INSERT_EMOTICON},
    {IDM_TEXTSLIDE_FAVOURITE, TEXTSLIDE_IMAGE_FAVOURITE, TEXTSLIDE_IMAGE_FAVOURITE_OFF, IDS_TIP_INSERT_FAVOURITE},
    {IDM_TEXTSLIDE_QUICKTEXT, TEXTSLIDE_IMAGE_QUICKTEXT, TEXTSLIDE_IMAGE_QUICKTEXT_OFF, IDS_TIP_INSERT_QUICKTEXT},
    {IDM_TEXTSLIDE_CONTACT, TEXTSLIDE_IMAGE_CONTACT, TEXTSLIDE_IMAGE_CONTACT_OFF, IDS_TIP_INSERT_CONTACT},
    {IDM_TEXTSLIDE_PIM_ITEM, TEXTSLIDE_IMAGE_PIM_ITEM, TEXTSLIDE_IMAGE_PIM_ITEM_OFF, IDS_TIP_INSERT_PIM_ITEM},
};

// Null for a command that is no insert command, which OnInsert uses as its guard.
const INSERT_BUTTON *InsertButtonOf(UINT command)
{
    for (const INSERT_BUTTON &button : kInsertButtons)
        if (button.command == command)
            return &button;
    return nullptr;
}

// Null when the id has no row; the callers then keep the colour they had.
const TEXT_SLIDE_COLOR *RowOf(const TEXT_SLIDE_COLOR *table, size_t count, UINT command)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].command == command)
            return &table[i];
    return nullptr;
}

// The limit counts WCHARs, as GetWindowTextLengthW does, so a line break uses up two of them.
DWORD SlideCharLimit()
{
    if (!Config_GetDword(SETTING_DWORD_ENABLE_SLIDE_CHARS_LIMIT))
        return kNoLimit;
    return Config_GetDword(SETTING_DWORD_MAX_CHARS_IN_SLIDE);
}

// Only space, CR and LF count as blank; a tab is treated like a letter when GetLinkSpacing decides
// on spaces.
bool IsBlank(WCHAR c)
{
    return c == u' ' || c == u'\r' || c == u'\n';
}

// The input panel's height while it shows; 0 when it is down or cannot be
// asked.
int ShownInputPanelHeight()
{
    SIPINFO sip{};
    // The structure's size has to be filled in before the call, as the system uses it to recognise
    // the structure.
    sip.cbSize = sizeof(sip);
    if (!SHSipInfo(SPI_GETSIPINFO, 0, &sip, 0) || !(sip.fdwFlags & SIPF_ON))
        return 0;
    return sip.rcSipRect.bottom - sip.rcSipRect.top;
}

// Sizes below zero become 0, as when the toolbar and input panel together are taller than the
// client area: 100 - 26 - 80 gives -6 and the window gets height 0.
void Move(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(hwnd, x, y, std::max(width, 0), std::max(height, 0), repaint);
}

}  // namespace

// Colours are COLORREF values, blue in the high byte and red in the low one: 0x241CED is red 0xED,
// green 0x1C, blue 0x24. Each id must lie within the text colour range that OnCommand tests, or
// the row can't be chosen.
const TEXT_SLIDE_COLOR TEXT_COLOR_TABLE[13] = {
    {40766, 0x000000}, {40767, 0xFFFFFF}, {40768, 0x241CED}, {40769, 0x9999FF}, {40770, 0x1D94F7},
    {40771, 0x99CCFF}, {40772, 0x99F7FF}, {40773, 0x4AB539}, {40774, 0x9CD3A3}, {40775, 0xCB8C44},
    {40776, 0xFFCC99}, {40777, 0xCC66CC}, {40778, 0xCCCCCC},
};

// The text colours without black, in the same order but under ids of their own, so that one id
// tells both the colour and what it applies to.
const TEXT_SLIDE_COLOR BACKGROUND_COLOR_TABLE[12] = {
    {40779, 0xFFFFFF}, {40780, 0x241CED}, {40781, 0x9999FF}, {40782, 0x1D94F7}, {40783, 0x99CCFF},
    {40784, 0x99F7FF}, {40785, 0x4AB539}, {40786, 0x9CD3A3}, {40787, 0xCB8C44}, {40788, 0xFFCC99},
    {40789, 0xCC66CC}, {40790, 0xCCCCCC},
};

// TRUE only when the dialog ended with IDOK. The text must not be null, since the dialog reads and
// writes through the pointer without testing it; the model may be null, and then the style is
// neither loaded nor stored.
BOOL TextSlideDlg_Edit(HWND parent, CString *text, CSlideModel *model)
{
    if (!parent || !::IsWindow(parent) || !text)
        return FALSE;
    std::unique_ptr<CTextSlideDlg> dialog(new (std::nothrow) CTextSlideDlg(text));
    if (!dialog)
        return FALSE;
    dialog->m_pModel = model;
    // Has to come before DoModal: OnInitDialog builds the brush and font from these members.
    dialog->LoadSlideStyle();
    const int result = dialog->DoModal(Res_GetStringModule(), IDD_BLANK_FULLSCREEN, parent);
    if (result != IDOK)
        return FALSE;
    dialog->StoreSlideStyle();
    return TRUE;
}

// Window procedure put in front of the edit's own. It keeps the arrow keys from the dialog's
// navigation, turns Return into a line break itself and drops double clicks; the rest goes on to
// the previous procedure.
LRESULT TextSlideEdit_SubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // CreateEdit keeps the edit's former procedure in the window's user data. It is null for a
    // message that arrives between the two calls there, and DefWindowProcW takes that one.
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_GETDLGCODE: {
        const MSG *key = reinterpret_cast<const MSG *>(lParam);
        // The message pointer is null when the dialog manager asks in general rather than about
        // one key; the edit's own answer is used then.
        if (key && (key->wParam == VK_LEFT || key->wParam == VK_UP || key->wParam == VK_RIGHT ||
                    key->wParam == VK_DOWN))
            return DLGC_WANTARROWS;
        break;
    }
    case WM_KEYDOWN:
        if (wParam == VK_RETURN) {
            ::SendMessageW(hwnd, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"\r\n"));
            return 0;
        }
        break;
    // The line break has already been inserted on WM_KEYDOWN. Letting the edit see the WM_CHAR of
    // the same key press would add a second one.
    case WM_KEYUP:
    case WM_CHAR:
        if (wParam == VK_RETURN)
            return 0;
        break;
    case WM_LBUTTONDBLCLK:
        return 0;
    default:
        break;
    }
    return previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam)
                    : DefWindowProcW(hwnd, msg, wParam, lParam);
}

const MSGMAP CTextSlideDlg::s_messageMap = {&CBaseDialog::s_messageMap, kTextSlideEntries};

// The limit is read once here, so a changed setting takes effect the next time the dialog is
// opened.
CTextSlideDlg::CTextSlideDlg(CString *text) : m_charLimit(SlideCharLimit()), m_pText(text) {}

CTextSlideDlg::~CTextSlideDlg()
{
    DetachFromForm();
    m_pModel = nullptr;
    FreeParts();
}

const MSGMAP *CTextSlideDlg::GetMessageMap() const
{
    return &s_messageMap;
}

// Each handle and pointer is cleared once freed, so a second call does nothing. That matters
// because OnCloseRequest frees the parts and the destructor then calls this again.
void CTextSlideDlg::FreeParts()
{
    delete m_pMenuBar;
    m_pMenuBar = nullptr;
    delete m_pToolbar;
    m_pToolbar = nullptr;
    // The edit goes before the font and brush it draws with.
    if (m_hEdit && ::IsWindow(m_hEdit))
        DestroyWindow(m_hEdit);
    m_hEdit = nullptr;
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = nullptr;
    if (m_hBackgroundBrush)
        DeleteObject(m_hBackgroundBrush);
    m_hBackgroundBrush = nullptr;
}

// To be asked after each call that may have run its own message loop: a close request handled in
// that loop can take away the dialog window or the main form.
BOOL CTextSlideDlg::StillOpen() const
{
    return IsWindow() && QVR_Global::GetGlobal()->m_hFormWnd != nullptr;
}

// 0 also when the edit is gone, so callers that go on only for a length above 0 know that the
// window was there.
int CTextSlideDlg::EditLength() const
{
    return m_hEdit && ::IsWindow(m_hEdit) ? GetWindowTextLengthW(m_hEdit) : 0;
}

void CTextSlideDlg::LoadSlideStyle()
{
    if (!m_pModel)
        return;
    const int slide = m_pModel->m_nCurrentSlide;
    m_textColor = m_pModel->GetSlideTextColor(slide);
    m_backgroundColor = m_pModel->GetSlideBackgroundColor(slide);
    m_fontSize = m_pModel->GetSlideFontSize(slide);
}

// Each value is compared with the model's and written only when it differs, along with its flag
// and the modified mark. Changing just the size from 12 to 16 leaves both colours and their flags
// alone, and OK without a change leaves the model unmodified.
void CTextSlideDlg::StoreSlideStyle()
{
    if (!m_pModel)
        return;
    const int slide = m_pModel->m_nCurrentSlide;
    if (m_pModel->GetSlideTextColor(slide) != m_textColor) {
        m_pModel->SetSlideTextColor(slide, m_textColor);
        m_pModel->SetSlideTextColorFlag(slide, TRUE);
        m_pModel->m_bModified = TRUE;
    }
    if (m_pModel->GetSlideBackgroundColor(slide) != m_backgroundColor) {
        m_pModel->SetSlideBackgroundColor(slide, m_backgroundColor, FALSE);
        m_pModel->SetSlideBackgroundFlag(slide, TRUE);
        m_pModel->m_bModified = TRUE;
    }
    if (m_pModel->GetSlideFontSize(slide) != m_fontSize) {
        m_pModel->SetSlideFontSize(slide, m_fontSize);
        m_pModel->SetSlideFontSizeFlag(slide, TRUE);
        m_pModel->m_bModified = TRUE;
    }
}

BOOL CTextSlideDlg::CreateMenuBar()
{
    delete m_pMenuBar;
    m_pMenuBar = new (std::nothrow) CMenuBar;
    return m_pMenuBar && m_pMenuBar->Create(Res_GetStringModule(), m_hWnd, IDM_TEXTSLIDE, nullptr, FALSE, 0, 0);
}

BOOL CTextSlideDlg::CreateToolbar()
{
    delete m_pToolbar;
    m_pToolbar = nullptr;
    const BOOL emoticons = Config_GetDword(SETTING_DWORD_SUPPORT_EMOTICON) != 0;
    const BOOL favourites = Config_GetDword(SETTING_DWORD_SUPPORT_FAVORITE_IE) != 0;
    TBBUTTON buttons[5]{};
    int count = 0;
    // Quick text, contact and item fields are always there.
    for (const INSERT_BUTTON &button : kInsertButtons) {
        // Buttons switched off by a setting leave no gap. With emoticons off and favourites on,
        // favourite, quick text, contact and item fields take places 0 to 3, count ends at 4 and
        // the last tooltip is emptied.
        if ((button.command == IDM_TEXTSLIDE_EMOTICON && !emoticons) ||
            (button.command == IDM_TEXTSLIDE_FAVOURITE && !favourites))
            continue;
        buttons[count] = TBBUTTON{button.image, int(button.command), TBSTATE_ENABLED, TBSTYLE_BUTTON, {0, 0}, 0, 0};
        m_tooltipStrings[count] = Res_LoadUiString(button.tooltip);
        ++count;
    }
    for (int i = count; i < 5; ++i)
        m_tooltipStrings[i].Empty();
    // Taken only once all strings have their final value, since assigning to a string may move its
    // buffer. The pointers refer to the member strings, which therefore must stay unchanged while
    // the toolbar uses them.
    for (int i = 0; i < 5; ++i)
        m_tooltipTexts[i] = m_tooltipStrings[i];

    CResModule *resources = Res_GetProcessModule();
    HINSTANCE library = resources ? resources->GetResourceLibrary() : nullptr;
    auto toolbar = std::unique_ptr<CToolbar>(new (std::nothrow) CToolbar);
    if (!toolbar || !toolbar->Create(m_hWnd, IDC_TEXTSLIDE_TOOLBAR, kToolbarImages, library, IDB_COMPOSE_STRIP,
                                     buttons, count, kToolbarStyle, 0, 0, Ui_ScaleX(kToolbarImageUnits),
                                     Ui_ScaleY(kToolbarImageUnits)))
        return FALSE;
    // The member takes ownership only after Create succeeded; on failure the toolbar is deleted
    // here and m_pToolbar stays null, which the other methods test for.
    m_pToolbar = toolbar.release();
    m_pToolbar->SetToolTips(m_tooltipTexts, count);

    // Sits just above the bottom edge: with a client height of 320, a toolbar of 26 and a lift of
    // 2 its top is at 292. The input panel is not considered yet; OnSettingChange does that.
    RECT client{};
    GetClientRect(&client);
    const int height = m_pToolbar->GetHeight();
    Move(m_pToolbar->m_hToolbar, 0, client.bottom - height - Ui_ScaleY(kToolbarLiftUnits), client.right - client.left,
         height, TRUE);
    return TRUE;
}

// Called after CreateToolbar, because the toolbar's height is taken off the edit's. Windows that
// already exist are kept, and only the brush and font are made anew.
BOOL CTextSlideDlg::CreateEdit()
{
    RECT client{};
    GetClientRect(&client);
    const int toolbarHeight = m_pToolbar ? m_pToolbar->GetHeight() : GetSystemMetrics(SM_CYMENU);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    if (!m_hEdit || !::IsWindow(m_hEdit)) {
        m_hEdit = CreateWindowExW(0, u"Edit", u"", kEditStyle, client.left, client.top, client.right - client.left,
                                  std::max(0, int(client.bottom - client.top) - toolbarHeight), m_hWnd,
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_TEXTSLIDE_EDIT)), instance,
                                  nullptr);
        if (!m_hEdit)
            return FALSE;
        const LONG_PTR previous =
            SetWindowLongPtrW(m_hEdit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TextSlideEdit_SubclassProc));
        // Must follow at once: without the former procedure in the user data the edit's messages
        // would go to DefWindowProcW and it would neither draw nor take text.
        SetWindowLongPtrW(m_hEdit, GWLP_USERDATA, previous);
    }
    // A SIPPREF control makes the system raise and lower the input panel as the focus enters and
    // leaves an edit control. It needs no visible place, so it lies outside the client area, and
    // failing to make it does not fail the dialog.
    if (!m_hSipPref || !::IsWindow(m_hSipPref))
        m_hSipPref = CreateWindowExW(0, SIPPREF_CLASS, u"", WS_CHILD, -10, -10, 5, 5, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_TEXTSLIDE_SIPPREF)),
                                     instance, nullptr);
    ApplyBackground();
    ApplyFont();
    // Posted rather than sent, so that the fitting to the input panel happens after the
    // initialisation under way has finished.
    PostMessage(WM_SETTINGCHANGE, kSettingInputPanel, 0);
    return TRUE;
}

// Call after each change of m_fontSize. If no font can be made the handle is null, and WM_SETFONT
// with null gives the edit the system font.
void CTextSlideDlg::ApplyFont()
{
    if (m_hFont) {
        DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
    CResModule *resources = Res_GetProcessModule();
    if (resources)
        m_hFont = resources->CreateFont(kFontKind, FALSE, m_fontSize, FALSE);
    if (m_hEdit && ::IsWindow(m_hEdit))
        ::SendMessageW(m_hEdit, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
}

void CTextSlideDlg::ApplyBackground()
{
    // The new brush is made before the old one is deleted, so if this fails the edit keeps a valid
    // brush in the former colour.
    HBRUSH brush = CreateSolidBrush(m_backgroundColor);
    if (!brush)
        return;
    if (m_hBackgroundBrush)
        DeleteObject(m_hBackgroundBrush);
    m_hBackgroundBrush = brush;
    if (m_hEdit && ::IsWindow(m_hEdit))
        ::InvalidateRect(m_hEdit, nullptr, FALSE);
}

// Switches both the state and the picture, since the greyed look comes from a separate image in
// the strip. The matching menu items are set on their own in OnInitMenuPopup.
void CTextSlideDlg::EnableInsertCommands(BOOL enable)
{
    if (!m_pToolbar)
        return;
    for (const INSERT_BUTTON &button : kInsertButtons)
        m_pToolbar->SetButtonInfo(button.command, TBIF_STATE | TBIF_IMAGE, 0,
                                  enable ? button.image : button.greyedImage, enable ? TBSTATE_ENABLED : 0, 0, 0, 0,
                                  nullptr, 0);
}

LRESULT CTextSlideDlg::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    Ui_InitScreenDpi();
    m_bPortrait = Ui_IsPortrait();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    // The order counts: the edit's height depends on the toolbar. Whatever was made before a
    // failure is freed by the destructor.
    if (!CreateMenuBar() || !CreateToolbar() || !CreateEdit()) {
        EndDialog(IDCANCEL);
        return 0;
    }
    ::SetFocus(m_hEdit);
    ::SendMessageW(m_hEdit, EM_LIMITTEXT, m_charLimit, 0);

    if (!m_pText->IsEmpty()) {
        // EM_LIMITTEXT restrains typing but not SetWindowTextW, so a longer text is cut by hand:
        // 450 characters under a limit of 300 become the first 300. Without a limit this is never
        // true, so the cast of kNoLimit to int is not reached.
        if (DWORD(m_pText->GetLength()) > m_charLimit)
            *m_pText = m_pText->Left(int(m_charLimit));
        SetWindowTextW(m_hEdit, *m_pText);
        // Selecting the last character and then passing -1 as the start drops the selection and
        // leaves the caret at the end, ready for more typing.
        const int length = m_pText->GetLength();
        ::SendMessageW(m_hEdit, EM_SETSEL, length - 1, length);
        ::SendMessageW(m_hEdit, EM_SETSEL, WPARAM(-1), length);
    } else {
        // Selected, so that the first key replaces it; showing it is no
        // change of the text.
        SetWindowTextW(m_hEdit, Res_LoadUiString(IDS_TEXTSLIDE_PLACEHOLDER));
        ::SendMessageW(m_hEdit, EM_SETSEL, 0, LPARAM(-1));
    }
    // Cleared after the text is set, so an EN_CHANGE caused by filling the edit does not count as
    // the person's change.
    m_bChanged = FALSE;
    // Uses the caller's text and not the edit's length, because the edit may be showing the
    // placeholder, which counts as empty.
    EnableInsertCommands(DWORD(m_pText->GetLength()) < m_charLimit);

    // The end of the text in view.
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_PAGE;
    if (GetScrollInfo(m_hEdit, SB_VERT, &info))
        for (UINT i = 0; i < info.nPage; ++i)
            ::SendMessageW(m_hEdit, EM_SCROLL, SB_PAGEDOWN, 0);
    return 0;
}

// Fits the toolbar and edit to the space the input panel leaves. The toolbar moves only for panel
// and orientation changes; the edit is fitted again for whatever setting changed.
LRESULT CTextSlideDlg::OnSettingChange(WPARAM wParam, LPARAM)
{
    // The message can arrive before the toolbar exists, and without its height there is nothing to
    // lay out.
    if (!m_pToolbar || !m_pToolbar->m_hToolbar)
        return 0;
    if (wParam == kSettingOrientation && Ui_IsPortrait() != m_bPortrait) {
        // A turned screen: the dialog fills the new one first.
        m_bPortrait = Ui_IsPortrait();
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, kInitFlags);
    }
    const int panel = ShownInputPanelHeight();
    RECT client{};
    GetClientRect(&client);
    const int toolbarHeight = m_pToolbar->GetHeight();
    if (wParam == kSettingInputPanel || wParam == kSettingOrientation) {
        Move(m_pToolbar->m_hToolbar, 0,
             client.bottom - panel - client.top - toolbarHeight - Ui_ScaleY(kToolbarLiftUnits),
             client.right - client.left, toolbarHeight, TRUE);
        // Where the panel was, the dialog paints its background again: the
        // toolbar paints after it.
        ::InvalidateRect(m_pToolbar->m_hToolbar, nullptr, TRUE);
    }
    if (m_hEdit && ::IsWindow(m_hEdit)) {
        // With a client height of 268, a toolbar of 26 and a panel of 80 the edit gets 162. As it
        // shrinks the caret may fall below its edge, so it is scrolled back into view next.
        Move(m_hEdit, client.left, client.top, client.right - client.left,
             client.bottom - client.top - toolbarHeight - panel, FALSE);
        ::SendMessageW(m_hEdit, EM_SCROLLCARET, 0, 0);
    }
    return 0;
}

LRESULT CTextSlideDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // The chooser runs its own loop over the dialog: it ends first.
    HWND chooser = FindWindowW(CHOOSECONTACT_CLASS, nullptr);
    // FindWindowW searches all top-level windows, so the parent or owner is compared to leave a
    // chooser belonging to another window alone.
    if (chooser && (::GetParent(chooser) == m_hWnd || GetWindow(chooser, GW_OWNER) == m_hWnd))
        ::SendMessageW(chooser, WM_COMMAND, IDCANCEL, 0);
    // With the pointer cleared, StoreSlideStyle does nothing afterwards, whatever result the
    // dialog ends with.
    m_pModel = nullptr;
    FreeParts();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}

LRESULT CTextSlideDlg::OnOK(WPARAM, LPARAM)
{
    // Without a change the caller's string stays as it is; this also keeps an untouched
    // placeholder from being taken for the slide's text.
    if (m_bChanged && m_hEdit && ::IsWindow(m_hEdit)) {
        const int length = GetWindowTextLengthW(m_hEdit);
        CString text;
        // One more than the length, for the terminating null that GetWindowTextW writes. If the
        // buffer can't be had, the old text is kept.
        LPWSTR buffer = text.GetBuffer(length + 1);
        if (buffer) {
            GetWindowTextW(m_hEdit, buffer, length + 1);
            text.ReleaseBuffer(length);
            *m_pText = text;
        }
    }
    EndDialog(IDOK);
    return 0;
}

LRESULT CTextSlideDlg::OnCancelKey(WPARAM, LPARAM)
{
    // Leaves the edited text uncopied, and TextSlideDlg_Edit stores no style for this result.
    EndDialog(IDCANCEL);
    return 0;
}

LRESULT CTextSlideDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDC_TEXTSLIDE_EDIT) {
        if (HIWORD(wParam) == EN_CHANGE) {
            // Runs for each edit, so the insert buttons turn grey as soon as the limit is reached
            // and come back once something is deleted.
            m_bChanged = TRUE;
            EnableInsertCommands(DWORD(EditLength()) < m_charLimit);
        }
        return 0;
    }
    if (id >= IDM_TEXTSLIDE_TEXT_COLOR_FIRST && id <= IDM_TEXTSLIDE_TEXT_COLOR_LAST) {
        if (const TEXT_SLIDE_COLOR *row = RowOf(TEXT_COLOR_TABLE, std::size(TEXT_COLOR_TABLE), id))
            m_textColor = row->color;
        // Repainting makes the edit ask for its colours again, and OnCtlColorEdit then answers
        // with the new one.
        if (m_hEdit && ::IsWindow(m_hEdit))
            ::InvalidateRect(m_hEdit, nullptr, FALSE);
        return 0;
    }
    if (id >= IDM_TEXTSLIDE_BACKGROUND_FIRST && id <= IDM_TEXTSLIDE_BACKGROUND_LAST) {
        if (const TEXT_SLIDE_COLOR *row = RowOf(BACKGROUND_COLOR_TABLE, std::size(BACKGROUND_COLOR_TABLE), id)) {
            m_backgroundColor = row->color;
            ApplyBackground();
        }
        return 0;
    }
    if (id >= IDM_TEXTSLIDE_SIZE_SMALL && id <= IDM_TEXTSLIDE_SIZE_LARGE) {
        // Small is 10, large 16 and an id between them 12. OnInitMenuPopup maps the sizes back to
        // rows and must be changed along with this.
        m_fontSize = id == IDM_TEXTSLIDE_SIZE_SMALL ? 10 : id == IDM_TEXTSLIDE_SIZE_LARGE ? 16 : 12;
        ApplyFont();
        return 0;
    }
    return CBaseDialog::OnCommand(wParam, lParam);
}

// Brings a popup up to date just before it shows. It runs for each popup separately, and calls by
// command id for items that popup doesn't hold simply find nothing.
LRESULT CTextSlideDlg::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    HMENU menu = reinterpret_cast<HMENU>(wParam);
    if (!menu)
        return 0;
    if (!Config_GetDword(SETTING_DWORD_SUPPORT_EMOTICON))
        DeleteMenu(menu, IDM_TEXTSLIDE_EMOTICON, MF_BYCOMMAND);
    if (!Config_GetDword(SETTING_DWORD_SUPPORT_FAVORITE_IE))
        DeleteMenu(menu, IDM_TEXTSLIDE_FAVOURITE, MF_BYCOMMAND);

    // Until the first change the edit may hold the placeholder, so its length would wrongly enable
    // adding to quick text; the caller's text is measured instead.
    const DWORD length = DWORD(m_bChanged ? EditLength() : m_pText->GetLength());
    EnableMenuItem(menu, IDM_TEXTSLIDE_ADD_QUICKTEXT, MF_BYCOMMAND | (length == 0 ? MF_GRAYED : MF_ENABLED));
    const UINT insertState = length < m_charLimit ? MF_ENABLED : MF_GRAYED;
    for (const INSERT_BUTTON &button : kInsertButtons)
        EnableMenuItem(menu, button.command, MF_BYCOMMAND | insertState);

    // The colour items show their colours; Menu_ReplaceItem finds only the
    // ones this popup holds.
    for (const TEXT_SLIDE_COLOR &row : TEXT_COLOR_TABLE)
        Menu_ReplaceItem(menu, row.command, MF_OWNERDRAW, row.command, reinterpret_cast<LPCWSTR>(UINT_PTR(row.color)));
    // For MF_OWNERDRAW the last argument is no string but a value handed back as itemData;
    // OnDrawItem reads the colour from there.
    for (const TEXT_SLIDE_COLOR &row : BACKGROUND_COLOR_TABLE)
        Menu_ReplaceItem(menu, row.command, MF_OWNERDRAW, row.command, reinterpret_cast<LPCWSTR>(UINT_PTR(row.color)));

    // The row to check when the slide's colour is not in the table; the colour itself is not
    // altered by that.
    UINT textRow = IDM_TEXTSLIDE_TEXT_COLOR_FIRST;
    for (const TEXT_SLIDE_COLOR &row : TEXT_COLOR_TABLE)
        if (row.color == m_textColor) {
            textRow = row.command;
            break;
        }
    UINT backgroundRow = IDM_TEXTSLIDE_BACKGROUND_FIRST;
    for (const TEXT_SLIDE_COLOR &row : BACKGROUND_COLOR_TABLE)
        if (row.color == m_backgroundColor) {
            backgroundRow = row.command;
            break;
        }
    // Sizes other than 10 and 16 show as medium. A slide with size 14 has medium checked but keeps
    // 14 until a size is picked.
    const UINT sizeRow = m_fontSize == 10   ? IDM_TEXTSLIDE_SIZE_SMALL
                         : m_fontSize == 16 ? IDM_TEXTSLIDE_SIZE_LARGE
                                            : IDM_TEXTSLIDE_SIZE_MEDIUM;
    CheckMenuRadioItem(menu, IDM_TEXTSLIDE_TEXT_COLOR_FIRST, IDM_TEXTSLIDE_TEXT_COLOR_LAST, textRow, MF_BYCOMMAND);
    CheckMenuRadioItem(menu, IDM_TEXTSLIDE_BACKGROUND_FIRST, IDM_TEXTSLIDE_BACKGROUND_LAST, backgroundRow,
                       MF_BYCOMMAND);
    CheckMenuRadioItem(menu, IDM_TEXTSLIDE_SIZE_SMALL, IDM_TEXTSLIDE_SIZE_LARGE, sizeRow, MF_BYCOMMAND);
    return 0;
}

// Sizes a colour row from the menu height. With a menu height of 20 and no scaling, a row is 80
// wide and 19 high.
LRESULT CTextSlideDlg::OnMeasureItem(WPARAM, LPARAM lParam)
{
    auto *measure = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
    if (!measure || measure->CtlType != ODT_MENU)
        return FALSE;
    const int menuHeight = GetSystemMetrics(SM_CYMENU);
    measure->itemWidth = UINT(4 * Ui_ScaleX(menuHeight));
    measure->itemHeight = UINT(std::max(0, Ui_ScaleY(menuHeight) - Ui_ScaleY(1)));
    return TRUE;
}

// Draws a colour row from back to front: the menu or highlight background, the check mark if this
// is the current colour, then the swatch beside it.
LRESULT CTextSlideDlg::OnDrawItem(WPARAM, LPARAM lParam)
{
    auto *draw = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
    if (!draw || draw->CtlType != ODT_MENU || !draw->hDC)
        return FALSE;
    const BOOL selected = (draw->itemState & ODS_SELECTED) != 0;
    RECT item = draw->rcItem;
    FillRect(draw->hDC, &item, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (draw->itemState & ODS_CHECKED) {
        CResModule *resources = Res_GetProcessModule();
        HINSTANCE library = resources ? resources->GetResourceLibrary() : nullptr;
        HBITMAP check = library ? LoadBitmapW(library, MAKEINTRESOURCEW(selected ? IDB_MENU_COLOR_CHECK_SELECTED
                                                                                  : IDB_MENU_COLOR_CHECK))
                                : nullptr;
        if (check) {
            BITMAP info{};
            GetObjectW(check, sizeof(info), &info);
            const int height = item.bottom - item.top;
            // Centred in the row: a bitmap 7 high in a row of 19 starts 6 below the top.
            Ui_DrawTransparentBitmap(draw->hDC, item.left + Ui_ScaleX(3), item.top + (height - info.bmHeight) / 2,
                                     check, kCheckTransparent);
            DeleteObject(check);
        }
    }
    // The left margin keeps room for the check mark. Unscaled, a row of 80 by 19 gets a swatch
    // from 12 to 76 across and 3 to 16 down; a row too small for the margins gets none.
    RECT swatch = item;
    swatch.left += Ui_ScaleX(8) + Ui_ScaleX(4);
    swatch.right -= Ui_ScaleX(4);
    swatch.top += Ui_ScaleY(3);
    swatch.bottom -= Ui_ScaleY(3);
    if (swatch.right > swatch.left && swatch.bottom > swatch.top) {
        HBRUSH brush = CreateSolidBrush(COLORREF(draw->itemData));
        if (brush) {
            FillRect(draw->hDC, &swatch, brush);
            DeleteObject(brush);
        }
    }
    return TRUE;
}

LRESULT CTextSlideDlg::OnCtlColorEdit(WPARAM wParam, LPARAM lParam)
{
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (dc && reinterpret_cast<HWND>(lParam) == m_hEdit) {
        // Lets the background brush show behind the letters instead of the device context's own
        // background colour.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, m_textColor);
    }
    // The dialog still owns the returned brush, so it has to outlive the edit's drawing; that is
    // why FreeParts destroys the edit first.
    return reinterpret_cast<LRESULT>(m_hBackgroundBrush);
}

LRESULT CTextSlideDlg::OnSetFocus(WPARAM, LPARAM)
{
    // The dialog has no tab stop of its own: the keys belong to the edit,
    // also when a chooser closes over it.
    if (m_hEdit && ::IsWindow(m_hEdit))
        ::SetFocus(m_hEdit);
    return 0;
}

LRESULT CTextSlideDlg::OnNotify(WPARAM wParam, LPARAM lParam)
{
    if (const auto *header = reinterpret_cast<const NMHDR *>(lParam)) {
        if (int(header->code) == int(TTN_SHOW)) {
            // Remembered so that only a tooltip seen to appear makes the dialog the active window
            // again when it goes.
            m_bTooltipShown = TRUE;
        } else if (int(header->code) == int(TTN_POP) && m_bTooltipShown) {
            m_bTooltipShown = FALSE;
            SetActiveWindow(m_hWnd);
        }
    }
    return DefWindowProc(m_hWnd, WM_NOTIFY, wParam, lParam);
}

// Tells whether a link put at the selection needs a space on either side. In "ab cd" with the
// caret at 2, the "b" before asks for a space and the blank after does not; at 5 both are wanted;
// at 0 only the one after. An empty edit or a fully selected text of several characters keeps the
// defaults: none before, one after.
void CTextSlideDlg::GetLinkSpacing(BOOL *spaceBefore, BOOL *spaceAfter)
{
    BOOL before = FALSE;
    BOOL after = TRUE;
    const int n = EditLength();
    if (n > 0) {
        DWORD start = 0;
        DWORD end = 0;
        ::SendMessageW(m_hEdit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        CString text;
        LPWSTR buffer = text.GetBuffer(n + 1);
        if (buffer) {
            GetWindowTextW(m_hEdit, buffer, n + 1);
            text.ReleaseBuffer(n);
            // Both ends are held within 0 to n. They may equal n, so the character before is read
            // only when s is above 0 and the one at e only when e is below n.
            const int s = int(std::min<DWORD>(start, DWORD(n)));
            const int e = int(std::min<DWORD>(std::max(start, end), DWORD(n)));
            // Caret or selection start at the last character or behind it. Only at n - 1 is there
            // still a character that can make the space after needless.
            if (s >= n - 1) {
                before = s > 0 && !IsBlank(text[s - 1]);
                if (s == n - 1 && IsBlank(text[n - 1]))
                    after = FALSE;
            } else if (e == 0) {
                if (IsBlank(text[0]))
                    after = FALSE;
            } else if (e < n) {
                before = s > 0 && !IsBlank(text[s - 1]);
                if (IsBlank(text[e]))
                    after = FALSE;
            }
        }
    }
    if (spaceBefore)
        *spaceBefore = before;
    if (spaceAfter)
        *spaceAfter = after;
}

// Runs the chooser for the command and puts its text in place of the selection. Nothing happens
// when the limit is already reached.
LRESULT CTextSlideDlg::OnInsert(WPARAM wParam, LPARAM)
{
    const UINT command = LOWORD(wParam);
    if (!InsertButtonOf(command) || !m_hEdit || DWORD(EditLength()) >= m_charLimit)
        return 0;
    CString text;
    BOOL chosen = FALSE;
    switch (command) {
    case IDM_TEXTSLIDE_EMOTICON:
        chosen = EmoticonDlg_Choose(m_hWnd, &text);
        break;
    case IDM_TEXTSLIDE_QUICKTEXT:
        chosen = QuickText_Choose(m_hWnd, &text);
        break;
    case IDM_TEXTSLIDE_FAVOURITE:
        chosen = FavoritesDlg_Choose(m_hWnd, &text);
        break;
    case IDM_TEXTSLIDE_PIM_ITEM: {
        BOOL isTask = FALSE;
        const LONG item = PimItem_Choose(m_hWnd, &isTask);
        // The first chooser ran its own message loop, so the dialog is tested before it serves as
        // parent for the second. An item of 0 means nothing was picked.
        if (item && StillOpen())
            chosen = PoomFields_Choose(m_hWnd, isTask ? POOM_TASKS : POOM_APPOINTMENTS, item, &text);
        break;
    }
    case IDM_TEXTSLIDE_CONTACT: {
        LONG item = 0;
        CString value;
        CString name;
        if (!Contact_ChooseItem(m_hWnd, &item, &value, &name) || !StillOpen())
            break;
        if (!item) {
            // A number or address of no stored contact: the name and the
            // value are the fields offered.
            if (name.IsEmpty() && value.IsEmpty())
                break;
            text = name;
            text += u"\r\n";
            text += value;
        }
        chosen = PoomFields_Choose(m_hWnd, POOM_CONTACTS, item, &text);
        break;
    }
    default:
        break;
    }
    // A close request may have taken the dialog, or the form, meanwhile.
    if (!StillOpen() || !m_hEdit || !::IsWindow(m_hEdit))
        return 0;
    if (chosen && !text.IsEmpty()) {
        // Only links get spaces added. With the caret behind "see" the link goes in with one
        // before and one after; a space the link already has at that end is not doubled. The text
        // is known not to be empty here, so its first and last characters exist.
        if (command == IDM_TEXTSLIDE_FAVOURITE) {
            BOOL before = FALSE;
            BOOL after = FALSE;
            GetLinkSpacing(&before, &after);
            if (before && text[0] != u' ')
                text.Insert(0, u" ");
            if (after && text[text.GetLength() - 1] != u' ')
                text += u" ";
        }
        ::SendMessageW(m_hEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(LPCWSTR(text)));
        ::SendMessageW(m_hEdit, EM_SETSEL, WPARAM(-1), EditLength());
    }
    // Also posted when nothing was chosen, since the input panel may have changed while the
    // chooser was open.
    PostMessage(WM_SETTINGCHANGE, kSettingInputPanel, 0);
    return 0;
}

// Hands over the whole text of the edit, not just the selection, and leaves the edit as it is. A
// length above 0 also proves that the edit window exists.
LRESULT CTextSlideDlg::OnAddToQuickText(WPARAM, LPARAM)
{
    const int length = EditLength();
    if (length == 0)
        return 0;
    CString text;
    LPWSTR buffer = text.GetBuffer(length + 1);
    if (!buffer)
        return 0;
    GetWindowTextW(m_hEdit, buffer, length + 1);
    text.ReleaseBuffer(length);
    QuickText_AddText(m_hWnd, text);
    return 0;
}
