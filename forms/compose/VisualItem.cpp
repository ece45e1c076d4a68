/*
 * Shows a slide's picture or video as a thumbnail, or an empty-state bitmap with an invitation
 * line when nothing is set. SetContent loads the preview and keeps the path and type, which
 * OnRelayout uses to load it again and OnDraw to pick an icon when the preview is not valid.
 * OnSize keeps the inner rectangle that drawing relies on, so it has to run before the first
 * paint.
 */
#include "forms/compose/VisualItem.h"

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kGreyText = 20;
constexpr int kBandUnits = 25;
constexpr COLORREF kTransparent = 0xFF00FF;

const MSGMAP_ENTRY kVisualItemEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CVisualItem::OnSize>(WM_SIZE),
    MsgMap_Message<&CVisualItem::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CVisualItem::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CVisualItem::OnTap>(WM_LBUTTONDOWN),
    MsgMap_Message<&CVisualItem::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CVisualItem::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CVisualItem::OnGesture>(WM_GESTURE),
    MsgMap_Message<&CVisualItem::OnRelayout>(WM_MMS_ORIENTATION_CHANGED),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CVisualItem::s_messageMap = {&CSlideItem::s_messageMap, kVisualItemEntries};

const MSGMAP *CVisualItem::GetMessageMap() const
{
    return &s_messageMap;
}

CVisualItem::CVisualItem(BOOL disabled, int composeKind) : CSlideItem(disabled, composeKind, SLIDEITEM_MENU_VISUAL)
{
    m_nTapCommand = IDM_SLIDEITEM_VISUAL;
}

CVisualItem::~CVisualItem()
{
    Image_FreeDib(m_pPreview);
    if (m_hEmptyBitmap)
        DeleteObject(m_hEmptyBitmap);
}

void CVisualItem::LoadEmptyBitmap()
{
    // This runs again when the enabled attribute changes, so the previous bitmap has to be
    // released here.
    if (m_hEmptyBitmap)
        DeleteObject(m_hEmptyBitmap);
    CResModule *resources = Res_GetProcessModule();
    m_hEmptyBitmap =
        resources ? resources->LoadBitmap(m_bDisabled ? IDB_SLIDEITEM_EMPTY_DISABLED : IDB_SLIDEITEM_EMPTY) : nullptr;
}

BOOL CVisualItem::OnCreate()
{
    LoadEmptyBitmap();
    // Called by hand so that m_rcInner is set before the first draw; OnSize reads the client area
    // and ignores its parameters.
    OnSize(0, 0);
    return TRUE;
}

BOOL CVisualItem::SetContent(const CString &path, MEDIA_TYPE type)
{
    // Reset has to come first: it frees the old preview, whose pointer the next line overwrites.
    Reset();
    m_pPreview = LoadPreview(path, type);
    m_strPath = path;
    m_nMediaType = type;
    return TRUE;
}

BOOL CVisualItem::RemoveContent()
{
    return Reset();
}

BOOL CVisualItem::SetAttribute(DWORD value, int which)
{
    if (which == SLIDEITEM_ATTR_ENABLED) {
        m_bDisabled = !value;
        LoadEmptyBitmap();
        return TRUE;
    }
    return CSlideItem::SetAttribute(value, which);
}

BOOL CVisualItem::Reset()
{
    Image_FreeDib(m_pPreview);
    m_pPreview = nullptr;
    return CSlideItem::Reset();
}

LRESULT CVisualItem::OnSize(WPARAM, LPARAM)
{
    RECT client{};
    GetClientRect(&client);
    // A margin of 2 pixels, not scaled: a client area of 100 by 60 gives 2, 2, 98, 58.
    m_rcInner = RECT{client.left + 2, client.top + 2, client.right - 2, client.bottom - 2};
    return 0;
}

LRESULT CVisualItem::OnRelayout(WPARAM wParam, LPARAM)
{
    if (wParam != 0x3002)
        return 0;
    Image_FreeDib(m_pPreview);
    m_pPreview = m_strPath.IsEmpty() ? nullptr : LoadPreview(m_strPath, m_nMediaType);
    return 0;
}

BOOL CVisualItem::OnDraw(HDC dc, PAINTSTRUCT *)
{
    DRAW_BUFFER buffer;
    if (!BeginBuffer(dc, &buffer))
        return FALSE;
    // A path without a valid preview still counts as content, so a file that gave no thumbnail
    // shows its icon and not the invitation.
    if (Dib_IsValid(m_pPreview) || !m_strPath.IsEmpty())
        DrawPreviewOrIcon(buffer.dc, m_rcInner, m_pPreview, m_strPath, m_nMediaType);
    else
        DrawEmpty(buffer.dc, buffer.client);
    DrawFocusFrame(buffer.dc);
    EndBuffer(dc, &buffer);
    return TRUE;
}

// The bitmap centred above a band at the bottom that invites an insert.
void CVisualItem::DrawEmpty(HDC dc, const RECT &client)
{
    const int band = Ui_ScaleY(kBandUnits);
    if (m_hEmptyBitmap) {
        BITMAP info{};
        GetObjectW(m_hEmptyBitmap, sizeof info, &info);
        // Centred in the inner width: from 2 to 98 with a bitmap 40 wide, x is 2 + (96 - 40) / 2 =
        // 30. The height is reduced by the band first.
        const int x = m_rcInner.left + (m_rcInner.right - m_rcInner.left - info.bmWidth) / 2;
        const int y = m_rcInner.top + (m_rcInner.bottom - band - m_rcInner.top - info.bmHeight) / 2;
        Ui_DrawTransparentBitmap(dc, x, y, m_hEmptyBitmap, kTransparent);
    }

    UINT textId = 0;
    // A ban on video wins over the compose kind. Other kinds leave textId at 0, and the bitmap
    // then stands without a line.
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && !global->m_bAllowVideo)
        textId = IDS_SLIDEITEM_INSERT_PICTURE;
    else if (m_nComposeKind == 0)
        textId = IDS_SLIDEITEM_INSERT_VISUAL;
    else if (m_nComposeKind == 1)
        textId = IDS_SLIDEITEM_INSERT_VIDEO;
    if (!textId)
        return;
    RECT text{m_rcInner.left, client.bottom - band + Ui_ScaleY(4), m_rcInner.right, m_rcInner.bottom};
    // Both edges move up by the same amount, so the line keeps its height.
    if (Ui_IsPortrait()) {
        text.top -= Ui_ScaleY(10);
        text.bottom -= Ui_ScaleY(10);
    }
    SetTextColor(dc, m_bDisabled ? COLORREF(Theme_GetValue(kGreyText)) : COLORREF(0));
    Ui_DrawTextEllipsis(dc, &text, Res_LoadUiString(textId), -1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
