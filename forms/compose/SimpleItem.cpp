/*
 * Holds one media file's path, type and, for pictures and videos, a preview bitmap, and paints
 * them as a passive panel. SetContent clears the old content before taking the new, and OnRelayout
 * loads the preview again from the stored path and type. OnDraw chooses by kind between the
 * preview and a line of icon, protection mark and file name. The item owns m_pPreview, so each
 * path that replaces it frees the old bitmap first.
 */
#include "forms/compose/SimpleItem.h"

#include "core/files/PathUtils.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/MediaHelpers.h"
#include "resources/tessaly_res.h"

namespace {

const MSGMAP_ENTRY kSimpleItemEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CSimpleItem::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CSimpleItem::OnRelayout>(WM_MMS_ORIENTATION_CHANGED),
    MsgMap_End(),
};

bool IsVisualKind(MEDIA_TYPE type)
{
    const uint32_t kind = Media_Kind(type);
    return kind == MEDIA_KIND_PICTURE || kind == MEDIA_KIND_VIDEO;
}

}  // namespace

UINT SlideItem_PlaceholderIcon(MEDIA_TYPE type)
{
    // Tested before the kind, so a playable type gets the playable icon whatever its kind.
    if (Media_IsPlayableType(type))
        return IDI_SLIDEITEM_PLAYABLE;
    switch (Media_Kind(type)) {
    case MEDIA_KIND_PICTURE:
        return type == MEDIA_TYPE_SVG ? IDI_SLIDEITEM_SVG : IDI_SLIDEITEM_PICTURE;
    case MEDIA_KIND_SOUND:
        return IDI_SLIDEITEM_SOUND;
    case MEDIA_KIND_TEXT:
        return type == MEDIA_TYPE_HTML ? IDI_SLIDEITEM_HTML : IDI_SLIDEITEM_TEXT;
    case MEDIA_KIND_VIDEO:
        return IDI_SLIDEITEM_VIDEO;
    case MEDIA_KIND_PIM:
        if (type == MEDIA_TYPE_VCALENDAR)
            return IDI_SLIDEITEM_VCALENDAR;
        return type == MEDIA_TYPE_VCARD ? IDI_SLIDEITEM_VCARD : IDI_SLIDEITEM_OTHER;
    case MEDIA_KIND_OTHER:
        return IDI_SLIDEITEM_OTHER;
    // OnDraw treats this icon like 0 and paints neither icon nor name.
    case 0xFFFF:
        return IDI_SLIDEITEM_NO_TYPE;
    default:
        return 0;
    }
}

const MSGMAP CSimpleItem::s_messageMap = {&CSlideItem::s_messageMap, kSimpleItemEntries};

const MSGMAP *CSimpleItem::GetMessageMap() const
{
    return &s_messageMap;
}

CSimpleItem::CSimpleItem() : CSlideItem(FALSE, 0, SLIDEITEM_MENU_NONE) {}

CSimpleItem::~CSimpleItem()
{
    Image_FreeDib(m_pPreview);
}

BOOL CSimpleItem::RemoveContent()
{
    Image_FreeDib(m_pPreview);
    // Cleared because the destructor and the next RemoveContent free this pointer again.
    m_pPreview = nullptr;
    m_strPath.Empty();
    m_nMediaType = SLIDEITEM_NO_TYPE;
    return TRUE;
}

BOOL CSimpleItem::SetContent(const CString &path, MEDIA_TYPE type)
{
    RemoveContent();
    m_strPath = path;
    m_nMediaType = type;
    if (IsVisualKind(type))
        m_pPreview = LoadPreview(path, type);
    return TRUE;
}

LRESULT CSimpleItem::OnRelayout(WPARAM wParam, LPARAM)
{
    // Any other value leaves the present preview in place.
    if (wParam != 0x3002)
        return 0;
    Image_FreeDib(m_pPreview);
    m_pPreview = IsVisualKind(m_nMediaType) ? LoadPreview(m_strPath, m_nMediaType) : nullptr;
    return 0;
}

BOOL CSimpleItem::OnDraw(HDC dc, PAINTSTRUCT *)
{
    DRAW_BUFFER buffer;
    if (!BeginBuffer(dc, &buffer))
        return FALSE;
    // Leaves a two-pixel margin on each side: a client area from 0 to 100 is drawn from 2 to 98.
    const RECT inner{buffer.client.left + 2, buffer.client.top + 2, buffer.client.right - 2,
                     buffer.client.bottom - 2};
    if (IsVisualKind(m_nMediaType)) {
        DrawPreviewOrIcon(buffer.dc, inner, m_pPreview, m_strPath, m_nMediaType);
    } else if (const UINT icon = SlideItem_PlaceholderIcon(m_nMediaType); icon && icon != IDI_SLIDEITEM_NO_TYPE) {
        int x = inner.left + Ui_ScaleX(8);
        const int top = inner.top + Ui_ScaleY(5);
        DrawSmallIcon(buffer.dc, icon, x, top);
        // The mark pushes the name to the right. Before scaling, the name starts 8 + 24 = 32 from
        // the inner left edge, or 8 + 20 + 24 = 52 when a mark is drawn.
        if (Drm_CheckFile(m_strPath, FALSE, nullptr)) {
            x += Ui_ScaleX(20);
            DrawSmallIcon(buffer.dc, Drm_CanUse(m_strPath) ? IDI_SLIDEITEM_DRM_USABLE : IDI_SLIDEITEM_DRM_LOCKED, x,
                          top);
        }
        CString name;
        Path_SplitDirAndFile(m_strPath, nullptr, &name);
        RECT line{x + Ui_ScaleX(24), inner.top + Ui_ScaleY(3), inner.right, inner.top + Ui_ScaleY(23)};
        SetTextColor(buffer.dc, 0);
        Ui_DrawTextEllipsis(buffer.dc, &line, name, -1, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    EndBuffer(dc, &buffer);
    return TRUE;
}
