/*
 * Draws the sound panel and holds the path and media type of the sound on it. Messages are matched
 * against the table below first and then against CSlideItem's, to which the map is chained.
 * SetContent stores what OnDraw later reads, and an empty path is what makes OnDraw show the
 * invitation.
 */
#include "forms/compose/AudioItem.h"

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/EmoticonText.h"
#include "forms/toolkit/Theme.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kGreyText = 20;
constexpr int kVideoMessageKind = 1;

const MSGMAP_ENTRY kAudioItemEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CAudioItem::OnSize>(WM_SIZE),
    MsgMap_Message<&CAudioItem::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CAudioItem::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CAudioItem::OnTap>(WM_LBUTTONDOWN),
    MsgMap_Message<&CAudioItem::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CAudioItem::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CAudioItem::OnGesture>(WM_GESTURE),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CAudioItem::s_messageMap = {&CSlideItem::s_messageMap, kAudioItemEntries};

const MSGMAP *CAudioItem::GetMessageMap() const
{
    return &s_messageMap;
}

CAudioItem::CAudioItem(BOOL disabled, int composeKind)
    : CSlideItem(disabled || composeKind == kVideoMessageKind, composeKind, SLIDEITEM_MENU_SOUND)
{
    m_nTapCommand = IDM_SLIDEITEM_SOUND;
}

BOOL CAudioItem::SetContent(const CString &path, MEDIA_TYPE type)
{
    // Reset has to run before the two assignments: it is also what RemoveContent uses to drop the
    // content, so after them it would take the new sound away.
    Reset();
    m_strPath = path;
    m_nMediaType = type;
    return TRUE;
}

BOOL CAudioItem::RemoveContent()
{
    return Reset();
}

BOOL CAudioItem::SetAttribute(DWORD value, int which)
{
    if (which == SLIDEITEM_ATTR_ENABLED) {
        // Stored inverted: a value of 1 clears the flag, 0 sets it.
        m_bDisabled = !value;
        return TRUE;
    }
    return CSlideItem::SetAttribute(value, which);
}

BOOL CAudioItem::OnDraw(HDC dc, PAINTSTRUCT *)
{
    DRAW_BUFFER buffer;
    if (!BeginBuffer(dc, &buffer))
        return FALSE;
    RECT text = buffer.client;
    CString caption;
    if (!m_strPath.IsEmpty()) {
        DrawSmallIcon(buffer.dc, IDI_SLIDEITEM_SOUND, buffer.client.left, buffer.client.top + Ui_ScaleY(2));
        // The caption is centred in what the icon leaves free, not in the whole panel.
        text.left += Ui_ScaleX(20);
        caption = m_strPath;
    } else {
        caption = Res_LoadUiString(IDS_SLIDEITEM_NO_SOUND);
    }
    SetTextColor(buffer.dc, m_bDisabled ? COLORREF(Theme_GetValue(kGreyText)) : COLORREF(0));
    Ui_DrawTextEllipsis(buffer.dc, &text, caption, -1, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    DrawFocusFrame(buffer.dc);
    EndBuffer(dc, &buffer);
    return TRUE;
}
