/*
 * Replaces emoticon codes in a text by gaps of spaces and draws the animated pictures that belong
 * there. Init loads the set, prepares one animation record per emoticon and works out the gap's
 * width; Create, ReplaceInText and DrawEmoticon depend on it. A picture's decoder is opened at its
 * first draw, so the timer advances just the pictures drawn so far and then invalidates the parent
 * for repainting. Release closes the decoders, drops the set and stops the timer.
 */
#include "forms/toolkit/EmoticonPlayer.h"

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/DibUtils.h"

namespace {

// Decoders fit frames into this box; drawing scales them to the cell.
constexpr int kDecodeBox = 100;
constexpr int kSmallestWindow = 5;

const MSGMAP_ENTRY kEmoticonPlayerEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CEmoticonPlayer::OnTimer>(WM_TIMER),
    MsgMap_End(),
};

// Whether the text holds the code at j, its bytes taken as characters.
bool CodeAt(const CString &text, int j, const BYTE *code, int length)
{
    // Keeps the comparison inside the text when a code's first character stands near the end.
    if (j + length > text.GetLength())
        return false;
    for (int k = 0; k < length; ++k)
        if (text[j + k] != WCHAR(code[k]))
            return false;
    return true;
}

}  // namespace

const MSGMAP CEmoticonPlayer::s_messageMap = {&CBaseWnd::s_messageMap, kEmoticonPlayerEntries};

const MSGMAP *CEmoticonPlayer::GetMessageMap() const
{
    return &s_messageMap;
}

// Rounds cell width over space width to the nearest whole number: a cell of 20 and a space of 3
// give 43 / 6 = 7. Without a measured space it takes a quarter of the cell width. At least one
// space remains, so a replaced code leaves a gap.
int Emoticon_SpacesFor(int cellWidth, int spaceWidth)
{
    int spaces = spaceWidth > 0 ? (2 * cellWidth + spaceWidth) / (2 * spaceWidth) : cellWidth / 4;
    return spaces < 1 ? 1 : spaces;
}

CEmoticonPlayer::CEmoticonPlayer(HWND parent, HINSTANCE module) : m_hParent(parent), m_hModule(module) {}

CEmoticonPlayer::~CEmoticonPlayer()
{
    Release();
}

BOOL CEmoticonPlayer::Init()
{
    m_bEnabled = Config_GetDword(SETTING_DWORD_SUPPORT_EMOTICON) != 0;
    if (!m_bEnabled)
        return FALSE;
    // The set is loaded once. After a failed load the object stays, so a further Init does not try
    // again until Release has dropped it.
    if (!m_pSet) {
        m_pSet = std::make_unique<CEmoticonSet>();
        CString folder;
        Config_GetFolder(SETTING_FOLDER_EMOTICON, &folder);
        m_bLoaded = m_pSet->Load(folder);
    }
    if (!m_bLoaded || !m_pSet->GetFrameSize(&m_cell))
        return FALSE;
    m_nCount = m_pSet->GetCount();
    // Filled only when empty, so a repeated Init keeps the animations that are already open.
    if (m_frames.empty())
        m_frames.assign(size_t(m_nCount), EMOTICON_FRAME{});
    ComputeSpacing();
    return TRUE;
}

BOOL CEmoticonPlayer::Create()
{
    if (!IsLoaded() || !m_bEnabled)
        return FALSE;
    // Created without WS_VISIBLE: its part is to receive the timer messages, while the pictures
    // are drawn into the context given to DrawEmoticon.
    if (!CBaseWnd::Create(EMOTICON_PLAYER_CLASS, u"", WS_CHILD, -1, -1, 2, 2, m_hModule, m_hParent, nullptr,
                          reinterpret_cast<HBRUSH>(INVALID_HANDLE_VALUE)))
        return FALSE;
    m_nTimer = SetTimer(EMOTICON_TIMER_ID, EMOTICON_TIMER_MS, nullptr);
    return m_nTimer != 0;
}

BOOL CEmoticonPlayer::ComputeSpacing()
{
    SIZE space{};
    // Without a parent window the space width stays 0 and Emoticon_SpacesFor uses its fallback.
    HDC dc = ::IsWindow(m_hParent) ? GetDC(m_hParent) : nullptr;
    if (dc) {
        GetTextExtentPoint32W(dc, u" ", 1, &space);
        ReleaseDC(m_hParent, dc);
    }
    m_nSpaces = Emoticon_SpacesFor(m_cell.cx, space.cx);
    return TRUE;
}

BOOL CEmoticonPlayer::IsLoaded() const
{
    return m_pSet && !m_frames.empty() && m_nCount > 0 && m_bLoaded;
}

const EMOTICON_FRAME *CEmoticonPlayer::GetFrame(int index) const
{
    return index >= 0 && index < int(m_frames.size()) ? &m_frames[size_t(index)] : nullptr;
}

bool CEmoticonPlayer::OpenAnimation(EMOTICON_FRAME &record, int index, COLORREF background)
{
    SIZE box{kDecodeBox, kDecodeBox};
    record.decoder = Gif_OpenDecoder(m_pSet->GetPicturePath(index), &box, background);
    if (!record.decoder)
        return false;
    record.frame = Gif_DecodeFrame(record.decoder, 0, nullptr, nullptr);
    // Frame 0 is on show from here, so the first timer tick asks for frame 1.
    record.next = 1;
    if (record.frame)
        return true;
    Gif_CloseDecoder(record.decoder);
    // Clearing the record lets the next draw try to open the picture again, and leaves no pointer
    // to the closed decoder.
    record = EMOTICON_FRAME{};
    return false;
}

BOOL CEmoticonPlayer::DrawEmoticon(HDC dc, const RECT *rect, int index, COLORREF background)
{
    if (m_frames.empty() || !m_pSet || index < 0 || index >= m_nCount)
        return FALSE;
    EMOTICON_FRAME &record = m_frames[size_t(index)];
    // The background counts only when the decoder is opened; later draws keep the colour of the
    // first until the animation is closed.
    if (!record.decoder && !OpenAnimation(record, index, background))
        return FALSE;
    if (!record.frame)
        return FALSE;
    int width = record.frame->header.biWidth;
    int height = record.frame->header.biHeight;
    double factor = 0;
    // A frame of 100 x 50 in a cell of 20 x 20 becomes 20 x 10 and is drawn 5 pixels below the
    // cell's top. A frame smaller than the cell keeps its size.
    Image_ScaleToFit(&width, &height, rect->right - rect->left, rect->bottom - rect->top, &factor);
    RECT area;
    area.left = rect->left + (rect->right - rect->left - width) / 2;
    area.top = rect->top + (rect->bottom - rect->top - height) / 2;
    area.right = area.left + width;
    area.bottom = area.top + height;
    return Dib_DrawScaled(dc, &area, record.frame);
}

LRESULT CEmoticonPlayer::OnTimer(WPARAM, LPARAM)
{
    for (EMOTICON_FRAME &record : m_frames) {
        if (!record.decoder)
            continue;
        PACKED_DIB *frame = Gif_DecodeFrame(record.decoder, record.next, nullptr, nullptr);
        ++record.next;
        // Past the last frame the animation starts again.
        if (!frame) {
            // Frame 0 is decoded right below, so the following tick continues with 1. A picture
            // with a single frame takes this path at each tick.
            record.next = 1;
            frame = Gif_DecodeFrame(record.decoder, 0, nullptr, nullptr);
        }
        // A picture that no longer decodes is opened afresh at its next draw.
        if (!frame) {
            Gif_CloseDecoder(record.decoder);
            record = EMOTICON_FRAME{};
            continue;
        }
        record.frame = frame;
    }
    ::InvalidateRect(m_hParent, nullptr, TRUE);
    return 0;
}

BOOL CEmoticonPlayer::ReplaceInText(CString *text, HWND window, RECT *rect, CGrowArray *positions, int *count)
{
    *count = 0;
    // Without a loaded set the text is left as it is, which counts as success with no
    // replacements.
    if (!IsLoaded())
        return TRUE;
    if (text->IsEmpty())
        return FALSE;
    if (rect) {
        ::GetClientRect(window, rect);
        if (rect->right - rect->left < kSmallestWindow || rect->bottom - rect->top < kSmallestWindow)
            return FALSE;
    }
    CString spaces(u' ', m_nSpaces);
    // Searches the whole text for one code before turning to the next, so where codes overlap the
    // one earlier in the set wins. The positions are therefore appended by code, not in text
    // order.
    for (int i = 0; i < m_nCount; ++i) {
        const BYTE *code = nullptr;
        int length = m_pSet->GetCode(i, &code);
        // A code that never matches is never looked for.
        if (length == 0)
            continue;
        for (int j = text->Find(WCHAR(code[0])); j >= 0; j = text->Find(WCHAR(code[0]), j)) {
            if (!CodeAt(*text, j, code, length)) {
                // Steps past the character that did not match; otherwise Find would return the
                // same place for ever.
                if (++j >= text->GetLength())
                    break;
                continue;
            }
            // Gaps recorded earlier but lying further right move with the text. With a code of 3
            // characters at 2 and a gap of 5 spaces, a position of 10 becomes 12.
            for (int k = 0; k < positions->GetCount(); ++k) {
                auto *earlier = reinterpret_cast<EMOTICON_POSITION *>(positions->GetAt(k));
                if (earlier->position > j)
                    earlier->position += m_nSpaces - length;
            }
            EMOTICON_POSITION position{j, i, 0};
            if (positions->Append(&position) < 0)
                return FALSE;
            ++*count;
            text->Delete(j, length);
            text->Insert(j, spaces);
            // Continues behind the new gap, so the inserted spaces are not searched.
            j += m_nSpaces;
            if (j >= text->GetLength())
                break;
        }
    }
    return TRUE;
}

BOOL CEmoticonPlayer::StopAnimations()
{
    // The records themselves stay, so a later DrawEmoticon opens its picture again from frame 0.
    CloseAnimations();
    return TRUE;
}

void CEmoticonPlayer::CloseAnimations()
{
    for (EMOTICON_FRAME &record : m_frames) {
        if (record.decoder)
            Gif_CloseDecoder(record.decoder);
        record = EMOTICON_FRAME{};
    }
}

void CEmoticonPlayer::Release()
{
    // Comes before the clearing, because the records hold the decoder pointers needed to close
    // them.
    CloseAnimations();
    m_frames.clear();
    m_pSet.reset();
    m_nCount = 0;
    m_bLoaded = FALSE;
    // The value -1 marks that no timer is set, so the destructor can run Release again after an
    // explicit call.
    if (m_nTimer != UINT_PTR(-1)) {
        KillTimer(m_nTimer);
        m_nTimer = UINT_PTR(-1);
    }
}
