// The compose window's commands on the slide show as a whole: moving between
// slides and the slide menu of the counter, adding and deleting slides,
// removing media, the background colours with their owner-drawn swatches,
// timing, layout and preview, and the state of the menus and of the
// toolbar's next button.
#include "forms/compose/ComposeWindow.h"

#include <algorithm>

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/CreationMode.h"
#include "forms/compose/SlideLayoutDlg.h"
#include "forms/compose/SlideTimingDlg.h"
#include "forms/compose/TextItem.h"
#include "forms/read/ReadView.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/SlideModel.h"

const COMPOSE_BACKGROUND_COLOR COMPOSE_BACKGROUND_COLORS[kComposeBackgroundColorCount] = {
    {IDM_COMPOSE_BACKGROUND_FIRST, 0xFFFFFF}, {IDM_COMPOSE_BACKGROUND_2, 0x241CED},
    {IDM_COMPOSE_BACKGROUND_3, 0x9999FF},     {IDM_COMPOSE_BACKGROUND_4, 0x1D94F7},
    {IDM_COMPOSE_BACKGROUND_5, 0x99CCFF},     {IDM_COMPOSE_BACKGROUND_6, 0x99F7FF},
    {IDM_COMPOSE_BACKGROUND_7, 0x4AB539},     {IDM_COMPOSE_BACKGROUND_8, 0x9CD3A3},
    {IDM_COMPOSE_BACKGROUND_9, 0xCB8C44},     {IDM_COMPOSE_BACKGROUND_10, 0xFFCC99},
    {IDM_COMPOSE_BACKGROUND_11, 0xCC66CC},    {IDM_COMPOSE_BACKGROUND_LAST, 0xCCCCCC},
};

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kCheckKey = 0xC0C0C0;
constexpr UINT kCaptureSubMenu = 5;
constexpr UINT kCancelPosition = 9;
constexpr UINT kMessageOptionsPosition = 4;
// All four hidden: the sending options dialog would show nothing to change.
constexpr DWORD kSendOptionsHidden = 0x2000000 | 0x800000 | 0x1000000 | 0x10;
constexpr DWORD kCapturePhoto = 0x1;
constexpr DWORD kCaptureVideo = 0x2;
// Slide commands run from 40155 on, one per slide; past 256 slides they
// would reach the link and colour commands above them.
constexpr int kSlideCommandCount = 256;

BOOL Setting(int id)
{
    return Config_GetDword(id) != 0;
}

COLORREF BackgroundColorOf(UINT command)
{
    for (const COMPOSE_BACKGROUND_COLOR &row : COMPOSE_BACKGROUND_COLORS)
        if (row.command == command)
            return row.color;
    return kWhite;
}

void Grey(HMENU menu, UINT command, BOOL grey)
{
    EnableMenuItem(menu, command, MF_BYCOMMAND | (grey ? MF_GRAYED : MF_ENABLED));
}

BOOL IsRecipientEdit(HWND focus, const CComposeHeaderDlg *header)
{
    if (!focus || !header || !header->IsWindow() || !IsWindowEnabled(focus))
        return FALSE;
    for (int id : {IDC_HEADER_TO, IDC_HEADER_CC, IDC_HEADER_BCC})
        if (GetDlgItem(header->m_hWnd, id) == focus)
            return TRUE;
    return FALSE;
}

}  // namespace

BOOL CComposeWindow::IsSlideLimitReached() const
{
    const int count = m_pSlideModel ? m_pSlideModel->GetSlideCount() : 0;
    if (count >= int(Config_GetDword(SETTING_DWORD_MAX_SLIDES)))
        return TRUE;
    return Setting(SETTING_DWORD_IS_SUPPORT_CDMA) && m_nMessageMode == MESSAGE_MODE_VIDEO &&
           count >= int(Config_GetDword(SETTING_DWORD_VIDRA_SLIDE_COUNT_LIMIT));
}

void CComposeWindow::RefreshSlideViews()
{
    if (!CanAct())
        return;
    RefreshPanels();
    if (IsWindow())
        SendMessage(WM_MMS_SELECTION_CHANGED, WPARAM(GetNavigationState()), 0);
}

LRESULT CComposeWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Every slide can be chosen from the slide menu, however long the show;
    // the map knows only the first 21.
    const UINT id = LOWORD(wParam);
    const int index = int(id) - IDM_COMPOSE_GOTO_SLIDE_FIRST;
    if (index >= 0 && index < kSlideCommandCount && m_pSlideModel && index < m_pSlideModel->GetSlideCount())
        return OnSlideNavigate(wParam, lParam);
    return CComposerFrame::OnCommand(wParam, lParam);
}

LRESULT CComposeWindow::OnSlideNavigate(WPARAM wParam, LPARAM)
{
    if (!CanAct(FALSE, TRUE))
        return 0;
    CSlideModel *model = m_pSlideModel;
    const UINT command = LOWORD(wParam);
    const int current = model->m_nCurrentSlide;
    if (command == IDM_COMPOSE_PREVIOUS_SLIDE) {
        if (current <= 0)
            return 0;
        if (model->IsLastSlide()) {
            BOOL deleted = FALSE;
            // Empty slides at the end go as the user walks back over them.
            while (m_pSlideModel && m_pSlideModel->IsCurrentSlideEmpty() && m_pSlideModel->m_nCurrentSlide > 0) {
                if (!DeleteSlide(m_pSlideModel->m_nCurrentSlide) || !m_pSlideModel)
                    break;
                --m_pSlideModel->m_nCurrentSlide;
                deleted = TRUE;
            }
            if (!CanAct(FALSE, TRUE))
                return 0;
            if (!deleted)
                --m_pSlideModel->m_nCurrentSlide;
        } else {
            --model->m_nCurrentSlide;
        }
    } else if (command == IDM_COMPOSE_NEXT_SLIDE) {
        if (!model->IsLastSlide()) {
            ++model->m_nCurrentSlide;
        } else {
            if (!model->CanAddSlide() || IsSlideLimitReached())
                return 0;
            if (!InsertSlideAfterCurrent())
                return 0;
        }
    } else {
        const int index = int(command) - IDM_COMPOSE_GOTO_SLIDE_FIRST;
        if (index < 0 || index >= model->GetSlideCount() || index == current)
            return 0;
        model->m_nCurrentSlide = index;
    }
    RefreshSlideViews();
    return 0;
}

LRESULT CComposeWindow::OnSlideMenu(WPARAM, LPARAM lParam)
{
    if (!CanAct(FALSE, TRUE) || !m_bEditMode || IsForwardWithoutDownload() || !m_pSlideCounter ||
        !m_pSlideCounter->IsWindow())
        return 0;
    const POINT tapped{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT counter{};
    ::GetWindowRect(m_pSlideCounter->m_hWnd, &counter);
    if (tapped.x < counter.left || tapped.x >= counter.right || tapped.y < counter.top || tapped.y >= counter.bottom)
        return 0;

    if (m_hPopupMenu) {
        DestroyMenu(m_hPopupMenu);
        m_hPopupMenu = nullptr;
    }
    CResModule *resources = Res_GetProcessModule();
    m_hPopupMenu = resources ? resources->LoadMenu(IDM_FORMS_CONTEXT) : nullptr;
    HMENU slides = m_hPopupMenu ? GetSubMenu(m_hPopupMenu, IDM_FORMS_CONTEXT_SLIDES) : nullptr;
    if (!slides)
        return 0;
    while (GetMenuItemCount(slides) > 0)
        DeleteMenu(slides, 0, MF_BYPOSITION);
    const CString format = Res_LoadUiString(IDS_COMPOSE_SLIDE_ITEM);
    const int count = std::min(m_pSlideModel->GetSlideCount(), kSlideCommandCount);
    if (!format.IsEmpty()) {
        for (int i = 0; i < count; ++i) {
            CString text;
            text.Format(format, i + 1);
            AppendMenuW(slides, MF_STRING, IDM_COMPOSE_GOTO_SLIDE_FIRST + i, text);
        }
        if (count > 0)
            CheckMenuRadioItem(slides, 0, UINT(count - 1), UINT(m_pSlideModel->m_nCurrentSlide), MF_BYPOSITION);
    }
    m_bTrackingPopup = TRUE;
    const UINT chosen = UINT(TrackPopupMenuEx(slides, TPM_RETURNCMD | TPM_BOTTOMALIGN, counter.left, counter.top,
                                              m_hWnd, nullptr));
    m_bTrackingPopup = FALSE;
    if (chosen && CanAct(FALSE, TRUE))
        SendMessage(WM_COMMAND, WPARAM(chosen), 0);
    return 0;
}

LRESULT CComposeWindow::OnAddSlide(WPARAM, LPARAM)
{
    if (!CanAct(FALSE, TRUE))
        return 0;
    const DWORD maxSlides = Config_GetDword(SETTING_DWORD_MAX_SLIDES);
    if (m_pSlideModel->GetSlideCount() < int(maxSlides)) {
        if (InsertSlideAfterCurrent())
            RefreshSlideViews();
        return 0;
    }
    CString text;
    text.Format(Res_LoadUiString(IDS_COMPOSE_SLIDE_LIMIT), int(maxSlides));
    if (CMMSGlobal *global = Forms_GetMMSGlobal())
        global->MessageBoxW(m_hWnd, LPCWSTR(text), MB_OK);
    return 0;
}

LRESULT CComposeWindow::OnDeleteSlide(WPARAM, LPARAM)
{
    if (!CanAct(FALSE, TRUE))
        return 0;
    if (!DeleteSlide(m_pSlideModel->m_nCurrentSlide) || !CanAct(FALSE, TRUE))
        return 0;
    if (m_pSlideModel->m_nCurrentSlide >= m_pSlideModel->GetSlideCount() && m_pSlideModel->m_nCurrentSlide > 0)
        --m_pSlideModel->m_nCurrentSlide;
    RefreshSlideViews();
    AfterMediaChange();
    return 0;
}

LRESULT CComposeWindow::OnRemoveMedia(WPARAM wParam, LPARAM)
{
    if (!CanAct(FALSE, TRUE))
        return 0;
    const int slide = m_pSlideModel->m_nCurrentSlide;
    switch (LOWORD(wParam)) {
    case IDM_COMPOSE_REMOVE_VISUAL:
        RemoveMediaFromSlide(slide, MEDIA_KIND_PICTURE, TRUE, TRUE);
        if (m_pSlideModel)
            RemoveMediaFromSlide(slide, MEDIA_KIND_VIDEO, TRUE, TRUE);
        break;
    case IDM_COMPOSE_REMOVE_SOUND:
        RemoveMediaFromSlide(slide, MEDIA_KIND_SOUND, TRUE, TRUE);
        break;
    case IDM_COMPOSE_REMOVE_TEXT:
        RemoveMediaFromSlide(slide, MEDIA_KIND_TEXT, TRUE, TRUE);
        break;
    default:
        return 0;
    }
    if (!CanAct(FALSE, TRUE))
        return 0;
    RefreshSlideViews();
    AfterMediaChange();
    return 0;
}

LRESULT CComposeWindow::OnBackgroundColor(WPARAM wParam, LPARAM)
{
    if (!CanAct())
        return 0;
    const COLORREF color = BackgroundColorOf(LOWORD(wParam));
    if (m_pSlideModel) {
        m_pSlideModel->SetBackgroundColor(color);
        m_pSlideModel->m_bModified = TRUE;
        m_pSlideModel->SetSlideBackgroundColor(m_pSlideModel->m_nCurrentSlide, color, TRUE);
    }
    RefreshSlideViews();
    if (IsWindow())
        InvalidateRect(nullptr, TRUE);
    return 0;
}

LRESULT CComposeWindow::OnMeasureItem(WPARAM, LPARAM lParam)
{
    auto *measure = reinterpret_cast<MEASUREITEMSTRUCT *>(lParam);
    if (!measure || measure->CtlType != ODT_MENU)
        return 0;
    const int menuHeight = GetSystemMetrics(SM_CYMENU);
    measure->itemWidth = UINT(4 * Ui_ScaleX(menuHeight));
    measure->itemHeight = UINT(Ui_ScaleY(menuHeight) - Ui_ScaleY(1));
    return TRUE;
}

LRESULT CComposeWindow::OnDrawItem(WPARAM, LPARAM lParam)
{
    const auto *draw = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
    if (!draw || draw->CtlType != ODT_MENU || !draw->hDC)
        return 0;
    const BOOL selected = (draw->itemState & ODS_SELECTED) != 0;
    RECT item = draw->rcItem;
    FillRect(draw->hDC, &item, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (draw->itemState & ODS_CHECKED) {
        CResModule *resources = Res_GetProcessModule();
        if (HBITMAP check = resources ? resources->LoadBitmap(selected ? IDB_MENU_COLOR_CHECK_SELECTED
                                                                       : IDB_MENU_COLOR_CHECK)
                                      : nullptr) {
            BITMAP info{};
            GetObjectW(check, sizeof(info), &info);
            const int y = item.top + ((item.bottom - item.top) - info.bmHeight) / 2;
            Ui_DrawTransparentBitmap(draw->hDC, item.left + Ui_ScaleX(3), y, check, kCheckKey);
            DeleteObject(check);
        }
    }
    const RECT swatch{item.left + Ui_ScaleX(8) + Ui_ScaleX(4), item.top + Ui_ScaleY(3), item.right - Ui_ScaleX(4),
                      item.bottom - Ui_ScaleY(3)};
    HBRUSH brush = CreateSolidBrush(COLORREF(draw->itemData));
    FillRect(draw->hDC, &swatch, brush);
    DeleteObject(brush);
    return TRUE;
}

LRESULT CComposeWindow::OnInitMenuPopup(WPARAM wParam, LPARAM)
{
    const auto menu = reinterpret_cast<HMENU>(wParam);
    if (!menu || !CanAct(FALSE, TRUE))
        return 0;
    CSlideModel *model = m_pSlideModel;
    const int count = model->GetSlideCount();
    const BOOL cdma = Setting(SETTING_DWORD_IS_SUPPORT_CDMA);

    // 1. The slide limit.
    const BOOL allowed = !IsSlideLimitReached();

    // 2. The video message and the MMS of a CDMA phone name their items.
    if (cdma && m_nMessageMode == MESSAGE_MODE_VIDEO) {
        Ui_SetMenuItemText(menu, IDM_COMPOSE_INSERT_VISUAL, Res_LoadUiString(IDS_COMPOSE_INSERT_VIDEO));
        Ui_SetMenuItemText(menu, IDM_COMPOSE_REMOVE_VISUAL, Res_LoadUiString(IDS_COMPOSE_REMOVE_VIDEO));
        Grey(menu, IDM_COMPOSE_CHANGE_TEMPLATE, TRUE);
        Grey(menu, IDM_COMPOSE_SAVE_TEMPLATE, TRUE);
        DeleteMenu(menu, IDM_COMPOSE_INSERT_SOUND, MF_BYCOMMAND);
        DeleteMenu(menu, IDM_COMPOSE_REMOVE_SOUND, MF_BYCOMMAND);
    } else if (cdma && m_nMessageMode == MESSAGE_MODE_MMS) {
        Ui_SetMenuItemText(menu, IDM_COMPOSE_INSERT_VISUAL, Res_LoadUiString(IDS_COMPOSE_INSERT_PICTURE));
        Ui_SetMenuItemText(menu, IDM_COMPOSE_REMOVE_VISUAL, Res_LoadUiString(IDS_COMPOSE_REMOVE_PICTURE));
    }

    // 3. Adding and deleting slides.
    Grey(menu, IDM_COMPOSE_ADD_SLIDE, !(model->CanAddSlide() && allowed));
    Grey(menu, IDM_COMPOSE_DELETE_SLIDE, count < 2 && !model->HasMedia(FALSE));

    // 4. What the current slide holds.
    const MMS_SLIDE *slide = model->GetCurrentSlide();
    const BOOL hasVideo = model->HasVideo(nullptr);
    Grey(menu, IDM_COMPOSE_REMOVE_VISUAL, !model->HasImage(nullptr) && !hasVideo);
    Grey(menu, IDM_COMPOSE_REMOVE_SOUND, !model->HasAudio(nullptr));
    Grey(menu, IDM_COMPOSE_REMOVE_TEXT, !(slide && slide->media[SLIDE_SLOT_TEXT]));
    Grey(menu, IDM_COMPOSE_INSERT_SOUND, hasVideo);

    // 5. Contacts and the call log fill a recipient field, or write a
    // number or name into the slide text while its panel has the focus
    // (the insert command serves both, so both keep the items usable).
    const HWND focus = ::GetFocus();
    const HWND textPanel = m_pTextItem && m_pTextItem->IsWindow() ? m_pTextItem->GetHwnd() : nullptr;
    const BOOL textFocused = textPanel && focus && (focus == textPanel || ::IsChild(textPanel, focus));
    const BOOL pickable = IsRecipientEdit(focus, m_pHeader) || textFocused;
    Grey(menu, IDM_COMPOSE_INSERT_CONTACT, !pickable);
    Grey(menu, IDM_COMPOSE_INSERT_CALL_LOG, !pickable);

    // 6. Captures the device allows.
    const DWORD capture = Config_GetDword(SETTING_DWORD_CAPTURE_ENABLE);
    const QVR_Global *global = QVR_Global::PeekGlobal();
    const BOOL photoAllowed = (capture & kCapturePhoto) && global && global->m_bAllowPicture;
    const BOOL videoAllowed = (capture & kCaptureVideo) && global && global->m_bAllowVideo;
    if (!videoAllowed)
        DeleteMenu(menu, IDM_COMPOSE_CAPTURE_VIDEO, MF_BYCOMMAND);
    if (!photoAllowed)
        DeleteMenu(menu, IDM_COMPOSE_CAPTURE_PHOTO, MF_BYCOMMAND);
    const BOOL sensor = Camera_HasSensor();
    if (!(photoAllowed && sensor) && !(videoAllowed && sensor) &&
        GetMenuItemID(menu, int(kCancelPosition)) == UINT(IDM_COMPOSE_CANCEL))
        DeleteMenu(menu, kCaptureSubMenu, MF_BYPOSITION);

    // 7. The background colours.
    if (Setting(SETTING_DWORD_NEED_INSERT_ROOT_LAYOUT)) {
        for (const COMPOSE_BACKGROUND_COLOR &row : COMPOSE_BACKGROUND_COLORS)
            Menu_ReplaceItem(menu, row.command, MF_OWNERDRAW, row.command,
                             reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(row.color)));
        const COLORREF background = model->GetBackgroundColor();
        UINT checked = IDM_COMPOSE_BACKGROUND_FIRST;
        for (const COMPOSE_BACKGROUND_COLOR &row : COMPOSE_BACKGROUND_COLORS)
            if (row.color == background) {
                checked = row.command;
                break;
            }
        CheckMenuRadioItem(menu, IDM_COMPOSE_BACKGROUND_FIRST, IDM_COMPOSE_BACKGROUND_LAST, checked, MF_BYCOMMAND);
    } else if (GetMenuItemID(menu, int(kMessageOptionsPosition)) == UINT(IDM_COMPOSE_MESSAGE_OPTIONS)) {
        DeleteMenu(menu, 0, MF_BYPOSITION);
        DeleteMenu(menu, 0, MF_BYPOSITION);
    }

    // 8. Room left for a capture.
    DWORD room = 0;
    Grey(menu, IDM_COMPOSE_CAPTURE_PHOTO, !SlideModel_GetPhotoRoom(model, &room));
    Grey(menu, IDM_COMPOSE_CAPTURE_VIDEO, !SlideModel_GetVideoRoom(model, &room));

    // 9. A template is chosen before media come in.
    if (Setting(SETTING_DWORD_RESTRICT_USE_TEMPLATE) && m_nMessageMode != MESSAGE_MODE_VIDEO && model->HasMedia(TRUE))
        Grey(menu, IDM_COMPOSE_CHANGE_TEMPLATE, TRUE);

    // 10. Nothing left to set in the sending options.
    if ((Config_GetDword(SETTING_DWORD_HIDE_DLG_CONTROL) & kSendOptionsHidden) == kSendOptionsHidden)
        Grey(menu, IDM_COMPOSE_SEND_OPTIONS, TRUE);
    return 0;
}

LRESULT CComposeWindow::OnSelectionChanged(WPARAM wParam, LPARAM lParam)
{
    if (!CanAct() || !m_pToolbar)
        return 0;
    if (lParam && m_pSlideModel && m_pSlideModel->IsLastSlide()) {
        const BOOL hasMedia =
            m_pSlideModel->HasImage(nullptr) || m_pSlideModel->HasVideo(nullptr) || m_pSlideModel->HasAudio(nullptr);
        const BOOL enable = (hasMedia || wParam) &&
                            m_pSlideModel->GetSlideCount() < int(Config_GetDword(SETTING_DWORD_MAX_SLIDES));
        m_pToolbar->SetButtonInfo(IDM_COMPOSE_NEXT_SLIDE, TBIF_IMAGE, 0,
                                  enable ? COMPOSE_IMAGE_ADD_SLIDE : COMPOSE_IMAGE_NEXT_SLIDE, 0, 0, 0, 0, nullptr, 0);
        ::SendMessageW(m_pToolbar->m_hToolbar, TB_ENABLEBUTTON, IDM_COMPOSE_NEXT_SLIDE, enable);
        return 0;
    }
    UpdateSlideCounter(IsForwardWithoutDownload());
    return 0;
}

LRESULT CComposeWindow::OnSlideTiming(WPARAM, LPARAM)
{
    if (!CanAct(TRUE, TRUE))
        return 0;
    const int result =
        SlideTiming_Show(m_pMessage, m_hWnd, HINSTANCE(Res_GetStringModule()), m_pSlideModel, &m_bSignatureLast);
    if (result != IDOK || !CanAct(TRUE, TRUE))
        return 0;
    RefreshSlideViews();
    UpdateSizeText();
    return 0;
}

LRESULT CComposeWindow::OnSlideLayout(WPARAM, LPARAM)
{
    if (!CanAct(FALSE, TRUE))
        return 0;
    const int layout = SlideLayout_Choose(HINSTANCE(Res_GetStringModule()), m_hWnd, m_nLayout);
    if (!CanAct(FALSE, TRUE) || layout == m_nLayout)
        return 0;
    m_nLayout = layout;
    ApplyLayout();
    return 0;
}

LRESULT CComposeWindow::OnPreview(WPARAM, LPARAM)
{
    if (!CanAct(TRUE, TRUE))
        return 0;
    const HWND focus = ::GetFocus();
    m_pSlideModel->FreezeSlideBackgrounds();
    SipShowIM(SIPF_OFF);
    if (m_pHeader && m_pHeader->IsHeaderChanged())
        m_pHeader->SaveToMessage(FALSE);
    m_pMessage->UpdateSize(DWORD(m_pSlideModel->GetMessageSize()));
    const BOOL shown = CReadView::ShowMessage(m_pMessage, m_hWnd, HINSTANCE(Res_GetStringModule()), 1);
    if (!CanAct(TRUE, TRUE))
        return 0;
    if (shown) {
        RefreshVisualPanel();
        if (m_pHeader && m_pHeader->IsHeaderChanged())
            m_pHeader->SaveToMessage(FALSE);
    }
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    ScrollToFocusArea();
    return 0;
}
