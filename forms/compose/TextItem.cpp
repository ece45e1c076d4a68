/*
 * Turns a slide's text file into a string and paints it as a panel. SetContent reads and decodes
 * the file once, and OnDraw works from the kept string and media type without going back to the
 * disk. Painting goes through an off-screen buffer and takes one of three forms: the web page
 * mark, the start of the text, or the prompt when there is no text. Mouse, key and focus handling
 * is inherited from the slide item.
 */
#include "forms/compose/TextItem.h"

#include <string>

#include "core/files/FileUtils.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "forms/toolkit/Theme.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

namespace {

constexpr int kGreyText = 20;
constexpr int kPlainText = 21;
constexpr int kFocusColour = 17;
constexpr int kShownCharacters = 80;
// The colour key of the web page bitmap: pixels of this colour are left out when it is drawn.
constexpr COLORREF kTransparent = 0xFF00FF;

// These handlers are inherited; the class declares none of them itself.
const MSGMAP_ENTRY kTextItemEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CTextItem::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CTextItem::OnKillFocus>(WM_KILLFOCUS),
    MsgMap_Message<&CTextItem::OnTap>(WM_LBUTTONDOWN),
    MsgMap_Message<&CTextItem::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CTextItem::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CTextItem::OnGesture>(WM_GESTURE),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CTextItem::s_messageMap = {&CSlideItem::s_messageMap, kTextItemEntries};

const MSGMAP *CTextItem::GetMessageMap() const
{
    return &s_messageMap;
}

CTextItem::CTextItem(BOOL disabled, int composeKind, BOOL rendererFlag)
    : CSlideItem(disabled, composeKind, SLIDEITEM_MENU_TEXT), m_nRendererFlag(rendererFlag)
{
    m_nTapCommand = IDM_SLIDEITEM_TEXT;
}

CTextItem::~CTextItem()
{
    if (m_hHtmlBitmap)
        DeleteObject(m_hHtmlBitmap);
}

BOOL CTextItem::OnCreate()
{
    LoadEmoticons();
    CResModule *resources = Res_GetProcessModule();
    // The bitmap is optional: without the library or the resource the handle stays null, creation
    // still succeeds, and OnDraw shows the web page caption without its mark.
    if (HMODULE library = resources ? resources->GetResourceLibrary() : nullptr)
        m_hHtmlBitmap = SHLoadImageResource(library, IDB_SLIDEITEM_HTML);
    return TRUE;
}

BOOL CTextItem::SetContent(const CString &path, MEDIA_TYPE type)
{
    // Done first so that the previous text is gone even when the new file turns out empty or
    // unreadable. Both of those cases still return TRUE and leave the string empty.
    Reset();
    m_strPath = path;
    m_nMediaType = type;
    if (path.IsEmpty())
        return TRUE;
    std::string bytes;
    if (!File_ReadAll(path, &bytes) || bytes.size() <= 2)
        return TRUE;
    // Past the byte-order mark; an odd last byte pairs with a zero.
    const size_t units = (bytes.size() - 2 + 1) / 2;
    // A file of 7 bytes has 5 after the mark, which gives 3 units, so the buffer grows to 8 bytes
    // and the loop can read a full pair for the last unit.
    bytes.resize(2 + units * 2, '\0');
    std::u16string text(units, u'\0');
    // The low byte comes first: 41 00 gives U+0041. The casts to BYTE keep a byte above 7F from
    // being sign-extended and spilling ones into the high half.
    for (size_t i = 0; i < units; ++i)
        text[i] = char16_t(BYTE(bytes[2 + 2 * i]) | (BYTE(bytes[3 + 2 * i]) << 8));
    // The text ends at the first zero unit, or at the end of the file when it has none.
    const size_t end = text.find(u'\0');
    m_strText = CString(text.c_str(), int(end == std::u16string::npos ? text.size() : end));
    return TRUE;
}

BOOL CTextItem::RemoveContent()
{
    return Reset();
}

BOOL CTextItem::SetAttribute(DWORD value, int which)
{
    switch (which) {
    case SLIDEITEM_ATTR_TEXT_COLOUR:
        m_crText = COLORREF(value);
        return TRUE;
    case SLIDEITEM_ATTR_ENABLED:
        // The attribute says enabled while the member says disabled, so a value of 0 stores TRUE.
        m_bDisabled = !value;
        return TRUE;
    default:
        return CSlideItem::SetAttribute(value, which);
    }
}

BOOL CTextItem::Reset()
{
    // The text colour is left alone, so a colour set earlier also applies to the next text.
    m_strText.Empty();
    return CSlideItem::Reset();
}

// The frame, and a line along the top while focused.
void CTextItem::DrawFocusFrame(HDC dc)
{
    CSlideItem::DrawFocusFrame(dc);
    if (!HasFocus())
        return;
    RECT client{};
    GetClientRect(&client);
    RECT top{client.left, client.top, client.right, client.top + 2};
    if (HBRUSH brush = CreateSolidBrush(COLORREF(Theme_GetValue(kFocusColour)))) {
        FillRect(dc, &top, brush);
        DeleteObject(brush);
    }
}

BOOL CTextItem::OnDraw(HDC dc, PAINTSTRUCT *)
{
    DRAW_BUFFER buffer;
    if (!BeginBuffer(dc, &buffer))
        return FALSE;
    DrawFocusFrame(buffer.dc);
    // Two pixels on each side stay free, which keeps the content off the two-pixel focus line at
    // the top.
    const RECT inner{buffer.client.left + 2, buffer.client.top + 2, buffer.client.right - 2,
                     buffer.client.bottom - 2};

    if (m_nMediaType == MEDIA_TYPE_HTML) {
        if (m_hHtmlBitmap) {
            BITMAP info{};
            GetObjectW(m_hHtmlBitmap, sizeof info, &info);
            // In portrait the mark is centred: an inner height of 100 and a bitmap of 40 put it 30
            // below the inner top. In landscape it stays near the top.
            const int y = Ui_IsPortrait() ? inner.top + (inner.bottom - inner.top - info.bmHeight) / 2
                                          : inner.top + Ui_ScaleY(5);
            Ui_DrawTransparentBitmap(buffer.dc, inner.left + Ui_ScaleX(5), y, m_hHtmlBitmap, kTransparent);
        }
        SetTextColor(buffer.dc, m_crText);
        CEmoticonTextRenderer::DrawText(buffer.dc, inner.left, inner.top, inner.right, inner.bottom,
                                        Res_LoadUiString(IDS_SLIDEITEM_HTML_TEXT), DT_CENTER, FALSE, 0xFFFFFF,
                                        m_nRendererFlag);
    } else if (!m_strText.IsEmpty()) {
        const CString shown = m_strText.Left(kShownCharacters);
        SetTextColor(buffer.dc, m_crText);
        CEmoticonTextRenderer::DrawText(buffer.dc, inner.left, inner.top, inner.right, inner.bottom, shown,
                                        DT_CENTER, TRUE, m_crBack, m_nRendererFlag);
    } else {
        const CString prompt = Res_LoadUiString(IDS_SLIDEITEM_NO_TEXT);
        RECT measured = inner;
        // DT_CALCRECT draws nothing and only sets the rectangle to the wrapped text's size. A
        // prompt 30 high in an inner height of 100 then starts 35 down, since DrawTextW does not
        // centre several lines vertically by itself.
        DrawTextW(buffer.dc, prompt, -1, &measured, DT_CALCRECT | DT_WORDBREAK);
        const int height = measured.bottom - measured.top;
        RECT block{inner.left, inner.top + (inner.bottom - inner.top - height) / 2, inner.right, 0};
        block.bottom = block.top + height;
        SetTextColor(buffer.dc, COLORREF(Theme_GetValue(m_bDisabled ? kGreyText : kPlainText)));
        DrawTextW(buffer.dc, prompt, -1, &block, DT_CENTER | DT_WORDBREAK);
    }
    // Each of the three forms above must reach this call, because it ends the buffer that
    // BeginBuffer opened.
    EndBuffer(dc, &buffer);
    return TRUE;
}
