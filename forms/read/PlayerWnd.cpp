/*
 * Makes the slide show's window, divides it between a picture view and two text hosts, and passes
 * input on to the owner window. Init stores the borrowed engines and callbacks and makes the first
 * window; from then on an area change runs from SetArea through SetScreenArea to PlaceViews, which
 * moves the views by layout case. A switch between embedded and full screen only sets m_bRecreate,
 * and PlaceViews then makes the window again around the same child views. Coordinates change on
 * the way: callers give the owner's client coordinates, m_rcEmbedded holds screen coordinates, and
 * the views are placed in the player's own client coordinates.
 */
#include "forms/read/PlayerWnd.h"

#include <algorithm>

#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "forms/read/PlayerSite.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FrameworkExt.h"
#include "forms/toolkit/TextViews.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"
#include "platform/shell.h"
#include "store/MsgContent.h"

namespace {

// Made again without its caption, and marked as a window that takes the
// keys in turn.
constexpr DWORD kFrameAddedStyle = WS_TABSTOP;
// With neither WS_CHILD nor WS_POPUP the embedded player is an overlapped top-level window that
// m_hOwner owns, which is why it is placed in screen coordinates. The system gives such a window a
// caption, and CreateFrameWindow takes it off afterwards.
constexpr DWORD kEmbeddedStyle = WS_CLIPCHILDREN;
// The text band's height in lines, and how much of a plain text is measured.
constexpr double kTextBandLines = 3.5;
constexpr int kMeasuredChars = 1200;
// An HTML text beside a picture keeps at least this height.
constexpr int kSmallestHtmlHeight = 50;
// The video engine's state in which nothing of the player's deactivation is
// passed on.
constexpr int kVideoStateKeepsActivation = 7;
// Keys whose release counts as the person's activity on the player.
constexpr WPARAM kActivityKeys[] = {0x15, VK_F6, VK_F7, VK_F10};

// A tap on the window and a click reported by a text host share OnTap, so both pause the show in
// the same way.
const MSGMAP_ENTRY kPlayerEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CPlayerWnd::OnActivate>(WM_ACTIVATE),
    MsgMap_Message<&CPlayerWnd::OnSetFocus>(WM_SETFOCUS),
    MsgMap_Message<&CPlayerWnd::OnCancelMode>(WM_CANCELMODE),
    MsgMap_Message<&CPlayerWnd::OnTap>(WM_LBUTTONDOWN),
    MsgMap_Message<&CPlayerWnd::OnTap>(WM_HYPERTEXT_CLICK),
    MsgMap_Message<&CPlayerWnd::OnKeyDown>(WM_KEYDOWN),
    MsgMap_Message<&CPlayerWnd::OnKeyUp>(WM_KEYUP),
    MsgMap_Message<&CPlayerWnd::OnEraseBkgnd>(WM_ERASEBKGND),
    MsgMap_Message<&CPlayerWnd::OnTimer>(WM_TIMER),
    MsgMap_Message<&CPlayerWnd::OnHyperActivate>(WM_HYPERTEXT_ACTIVATE),
    MsgMap_Message<&CPlayerWnd::OnLink>(WM_HYPERTEXT_LINK),
    MsgMap_Message<&CPlayerWnd::OnLinkFocus>(WM_HYPERTEXT_FOCUS),
    MsgMap_Message<&CPlayerWnd::OnHtmlNotify>(WM_MMS_HTML_NOTIFY),
    MsgMap_Message<&CPlayerWnd::OnHtmlFolder>(WM_MMS_HTML_FOLDER),
    MsgMap_Message<&CPlayerWnd::OnStopRequest>(WM_MMS_PLAYER_STOP),
    MsgMap_End(),
};

HINSTANCE PlayerInstance()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    return global->m_hInstance ? global->m_hInstance : GetModuleHandleW(nullptr);
}

RECT ScreenRect()
{
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// The part a slot shows: its own, else its alternative.
const MMS_PART *SlotPart(const MMS_SLIDE *slide, int slot)
{
    // A missing slide and an empty slot give the same null result, so callers can ask about any
    // slot without checking the slide first.
    const MMS_SLIDE_MEDIA *media = slide ? slide->media[slot] : nullptr;
    if (!media)
        return nullptr;
    return media->part ? media->part : media->altPart;
}

// ExtTextOutW with ETO_OPAQUE and no text paints the rectangle in the background colour, so no
// brush has to be made and freed. The previous colour is put back because the device context
// belongs to the caller.
void FillRect(HDC dc, const RECT &rect, COLORREF colour)
{
    const COLORREF previous = SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, previous);
}

// DestroyWindow takes a window's children with it. A view moved to the desktop first survives the
// old frame, and Attach puts it into the new one.
void Detach(CBaseWnd *view)
{
    if (view && view->IsWindow())
        SetParent(view->m_hWnd, nullptr);
}

void Attach(CBaseWnd *view, HWND parent)
{
    if (view && view->IsWindow())
        SetParent(view->m_hWnd, parent);
}

}  // namespace

// Names the base class's map as the parent of this one, for messages that have no entry here.
const MSGMAP CPlayerWnd::s_messageMap = {&CBaseWnd::s_messageMap, kPlayerEntries};

CPlayerWnd::CPlayerWnd() = default;

CPlayerWnd::~CPlayerWnd()
{
    UnloadAll();
}

const MSGMAP *CPlayerWnd::GetMessageMap() const
{
    return &s_messageMap;
}

// ---- Making the window --------------------------------------------------------------

BOOL CPlayerWnd::Init(HWND owner, int left, int top, int right, int bottom, QVR_AudioEngine *audio,
                      QVR_VideoEngine *video, CSvgView *svg, int total, LPCWSTR folder, const int *regions,
                      CPlayerSite *controller, PFN_PLAYER_EVENT onEvent, PFN_PLAYER_LAYOUT onLayout, void *context,
                      COLORREF background)
{
    if (!regions || !controller)
        return FALSE;
    // All of this is stored before the window is made, because OnCreate runs during
    // CreateFrameWindow and already reads m_pVideo, m_pSvg and m_crBack.
    m_hOwner = owner;
    m_pAudio = audio;
    m_pVideo = video;
    m_pSvg = svg;
    m_nTotal = total;
    m_strFolder = folder ? folder : u"";
    // Eight numbers are read: left, top, right and bottom of the picture region, then the same for
    // the text region. They are copied, so the caller's array may go after the call.
    std::copy(regions, regions + 8, m_rcRegions);
    m_pController = controller;
    m_pfnEvent = onEvent;
    m_pfnLayout = onLayout;
    m_pCallbackContext = context;
    m_crBack = background;
    m_pTiming = std::make_unique<PLAYER_TIMING>();
    // The owner's area is in its client coordinates; the player is a
    // window of its own on the screen.
    const RECT area{left, top, right, bottom};
    // Only the member is mapped to the screen. The local area stays in client coordinates because
    // SetArea maps it itself, and a mapped one would be shifted twice.
    m_rcEmbedded = area;
    MapWindowPoints(m_hOwner, nullptr, reinterpret_cast<POINT *>(&m_rcEmbedded), 2);
    // A player without a window would show nothing and answer nothing: it
    // is no player.
    if (!CreateFrameWindow(m_bFullScreen) || !IsWindow())
        return FALSE;
    SetArea(&area, regions, FALSE);
    return TRUE;
}

// An existing picture view is the sign that the window is being made again. The order then
// matters: views out, owner told with a null window, old frame destroyed, new frame made, and
// OnCreate puts the views back.
BOOL CPlayerWnd::CreateFrameWindow(BOOL fullScreen)
{
    // The views outlive the window they are in.
    if (m_pImageView) {
        Detach(m_pImageView.get());
        Detach(m_pTextView.get());
        Detach(m_pHtmlView.get());
        NotifyOwner(m_nVisualStatus, PLAYER_EVENT_WINDOW, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr, nullptr);
    }
    if (m_hWnd) {
        // Its going is no deactivation the owner should hear of.
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hWnd);
        // Cleared so that the IsWindow test after CreateEx speaks of the new window and not of the
        // one just destroyed.
        m_hWnd = nullptr;
    }
    const RECT place = fullScreen ? ScreenRect() : m_rcEmbedded;
    const BOOL made = CreateEx(WS_EX_CAPTIONOKBTN, PLAYER_CLASS, u"", fullScreen ? WS_POPUP : kEmbeddedStyle,
                               place.left, place.top, place.right - place.left, place.bottom - place.top,
                               PlayerInstance(), m_hOwner, nullptr);
    if (!IsWindow()) {
        m_hWnd = nullptr;
        return FALSE;
    }
    const LONG style = GetWindowLongW(m_hWnd, GWL_STYLE);
    SetWindowLongW(m_hWnd, GWL_STYLE, LONG((DWORD(style) & ~DWORD(WS_CAPTION)) | kFrameAddedStyle));
    SetForegroundWindow(m_hWnd);
    SetFocus();
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return made;
}

// Serves both the first window and every later one: a view that exists is attached, a missing one
// is created. A view goes into its member only after its Create succeeded, so a null member means
// there is no such view, and the layout methods test for that.
BOOL CPlayerWnd::OnCreate()
{
    // A copy, since Create takes a pointer it could write through. The rectangle is 2 by 2 pixels
    // at the top left corner, so a parked view is tiny but not empty.
    RECT parking = kPlayerParking;
    BOOL result = TRUE;
    if (m_pTextView) {
        Attach(m_pTextView.get(), m_hWnd);
    } else {
        auto view = std::make_unique<CTextHyperViewWnd>();
        if (!view->Create(m_hWnd, &parking, 0, m_crBack))
            return FALSE;
        m_pTextView = std::move(view);
    }
    SetFocus();
    if (m_pImageView) {
        Attach(m_pImageView.get(), m_hWnd);
        // The counterpart of the null window reported in CreateFrameWindow: the owner now gets the
        // new handle in place of the old one.
        NotifyOwner(m_nVisualStatus, PLAYER_EVENT_WINDOW, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr, m_hWnd);
    } else {
        auto view = std::make_unique<CImageView>();
        result = view->Create(m_hWnd, &parking, m_pVideo, m_pSvg, m_crBack);
        if (result)
            m_pImageView = std::move(view);
    }
    if (m_pHtmlView) {
        Attach(m_pHtmlView.get(), m_hWnd);
    } else {
        auto view = std::make_unique<CTextXMLViewWnd>();
        result = view->Create(m_hWnd, &parking);
        if (result)
            m_pHtmlView = std::move(view);
    }
    return result;
}

// The picture view goes before the video and drawing objects it was created with. The engines and
// the drawing view are borrowed, so their files are closed and the pointers dropped, but nothing
// is deleted. The destructor calls this too; after an earlier call it finds null pointers and
// skips the unloading.
void CPlayerWnd::UnloadAll()
{
    m_pImageView.reset();
    m_pTextView.reset();
    if (m_pAudio)
        m_pAudio->UnloadFile();
    if (m_pVideo)
        Engine_VideoUnloadFile(m_pVideo);
    m_pAudio = nullptr;
    m_pVideo = nullptr;
    m_pHtmlView.reset();
    if (m_pSvg)
        m_pSvg->CloseFile();
    m_pSvg = nullptr;
    m_pTiming.reset();
    m_nSlide = -1;
    m_pController = nullptr;
    m_nPosition = 0;
    m_nSlideEnd = 0;
    m_bPaused = FALSE;
}

// ---- Area and layout ----------------------------------------------------------------

void CPlayerWnd::SetArea(const RECT *area, const int *regions, BOOL fullScreen)
{
    if (!area || !regions)
        return;
    RECT onScreen = *area;
    // Full screen needs no mapping: the width and height are used there, not the position.
    if (!fullScreen)
        MapWindowPoints(m_hOwner, nullptr, reinterpret_cast<POINT *>(&onScreen), 2);
    SetScreenArea(onScreen, regions, fullScreen);
}

void CPlayerWnd::SetScreenArea(const RECT &area, const int *regions, BOOL fullScreen)
{
    // The change is only noted here. PlaceViews makes the new window just before it places the
    // views, so they are moved inside the frame they will stay in.
    if (fullScreen != m_bFullScreen) {
        m_bRecreate = TRUE;
        m_bFullScreen = fullScreen;
    }
    // Full screen leaves the embedded rectangle alone, so the way back still knows where the
    // player was.
    if (!fullScreen)
        m_rcEmbedded = area;
    const int width = area.right - area.left, height = area.bottom - area.top;
    m_nLineHeight = Ui_GetTextLineHeight(m_hWnd);
    // With a line height of 15 the band is 52.5, cut to 52. In an area 200 high, text on top takes
    // 0 to 52 and the picture 53 to 200; text below starts at int(147.5) = 147 and the picture
    // ends at 146. Equal region tops put the text below.
    const int band = int(m_nLineHeight * kTextBandLines);
    // Only which region is higher counts, not their sizes.
    const bool textFirst = regions[5] < regions[1];
    if (textFirst) {
        m_rcText = RECT{0, 0, width, band};
        m_rcImage = RECT{0, band + 1, width, height};
    } else {
        m_rcText = RECT{0, int(height - m_nLineHeight * kTextBandLines), width, height};
        m_rcImage = RECT{0, 0, width, m_rcText.top - 1};
    }
    PlaceViews(m_rcImage, m_rcText, m_nLayoutCase);
    InvalidateRect(nullptr, FALSE);
}

void CPlayerWnd::MoveToRect(RECT *rect)
{
    if (!rect)
        return;
    RECT place = *rect;
    if (!m_bFullScreen)
        MapWindowPoints(m_hOwner, nullptr, reinterpret_cast<POINT *>(&place), 2);
    if (IsWindow())
        MoveWindow(m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
    InvalidateRect(nullptr, FALSE);
}

// The case is both input and output: a caller that wants a fresh answer must set it to
// PLAYER_CASE_VISUAL first, since any other value is kept.
void CPlayerWnd::GetLayoutCase(const MMS_SLIDE *slide, int *layoutCase) const
{
    if (!slide || !layoutCase || *layoutCase != PLAYER_CASE_VISUAL)
        return;
    const bool text = SlotPart(slide, SLIDE_SLOT_TEXT) != nullptr;
    const bool picture = SlotPart(slide, SLIDE_SLOT_IMAGE) != nullptr;
    const bool video = SlotPart(slide, SLIDE_SLOT_VIDEO) != nullptr;
    const bool engineVideo = video && m_pVideo;
    // Text with a video the engine can play wins over a picture in the same slide. With text,
    // picture and video the result is 3 when m_pVideo is set and 2 when it is null. Without text,
    // a picture or a video without engine leaves the case at 0.
    if (text)
        *layoutCase = engineVideo ? PLAYER_CASE_TEXT_VIDEO : (picture || video) ? PLAYER_CASE_TEXT_PICTURE
                                                                                : PLAYER_CASE_TEXT;
    else if (engineVideo)
        *layoutCase = PLAYER_CASE_VIDEO;
}

void CPlayerWnd::MeasureContent(const MMS_SLIDE *slide, int layoutCase)
{
    // In the other cases the sizes of an earlier slide stay in the members, so they mean something
    // only for the two cases measured here.
    if ((layoutCase != PLAYER_CASE_TEXT_PICTURE && layoutCase != PLAYER_CASE_TEXT_VIDEO) || !m_pImageView ||
        !m_pTextView || !m_pHtmlView)
        return;
    m_szVisual = SIZE{};
    m_szTextPortrait = TEXT_EXTENT{};
    m_szTextLandscape = TEXT_EXTENT{};
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    const MMS_PART *text = SlotPart(slide, SLIDE_SLOT_TEXT);
    const bool html = text && Media_Subtype(text->type) == Media_Subtype(MEDIA_TYPE_HTML);
    if (text && !html) {
        CString content;
        Text_LoadFile(&content, PartPath(text), TEXT_CODE_UCS2LE);
        // Cutting the text bounds the measuring work for a long message; only the measured copy is
        // shortened.
        content = content.Left(kMeasuredChars);
        const int margin = Ui_ScaleX(6);
        // Taking the shorter side for the width and two fifths of the longer side for the height
        // gives the same limits however the screen is turned. On a 240 by 320 screen with a margin
        // of 6, the width is 234 and the limit 2 * 314 / 5 = 125.
        const int width = std::min(screenWidth, screenHeight) - margin;
        int limit = 2 * (std::max(screenWidth, screenHeight) - margin) / 5;
        if (Ui_GetScreenLayoutClass() == 5)
            limit -= Ui_ScaleX(4);
        HT_MEASURE portrait{}, landscape{};
        m_pTextView->Measure(content, text->fontSize, width, limit, &portrait, &landscape);
        m_szTextPortrait = TEXT_EXTENT{portrait.widest, portrait.height, portrait.singleLine};
        m_szTextLandscape = TEXT_EXTENT{landscape.widest, landscape.height, landscape.singleLine};
    } else if (html) {
        // HTML is not measured: it claims the whole screen, with the sides swapped for the turned
        // screen.
        m_szTextPortrait = TEXT_EXTENT{screenWidth, screenHeight, FALSE};
        m_szTextLandscape = TEXT_EXTENT{screenHeight, screenWidth, FALSE};
    }
    const MMS_PART *visual =
        SlotPart(slide, layoutCase == PLAYER_CASE_TEXT_PICTURE ? SLIDE_SLOT_IMAGE : SLIDE_SLOT_VIDEO);
    if (visual)
        CImageView::GetContentSize(PartPath(visual), visual->type, &m_szVisual);
    // Leaves at least 100 pixels of screen height beside the picture for the HTML text. On a
    // screen 320 high a picture of 400 is reported as 220; its width is not changed with it.
    if (html && Ui_IsPortrait())
        m_szVisual.cy = std::min<LONG>(m_szVisual.cy, screenHeight - 100);
}

// The rectangles come by value, so the layout callback and the corrections below change copies and
// leave m_rcImage and m_rcText as they were.
void CPlayerWnd::PlaceViews(RECT picture, RECT text, int layoutCase)
{
    // This must come before the client rectangle is read and the views are moved, as both have to
    // refer to the new window. The flag is cleared at the end so that one change of mode makes one
    // new window.
    if (m_bRecreate) {
        const RECT place = m_bFullScreen ? ScreenRect() : m_rcEmbedded;
        CreateFrameWindow(m_bFullScreen);
        SHFullScreen(m_hWnd, m_bFullScreen ? SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON : SHFS_SHOWTASKBAR);
        SetForegroundWindow(m_hWnd);
        if (IsWindow())
            MoveWindow(m_hWnd, place.left, place.top, place.right - place.left, place.bottom - place.top, TRUE);
        m_bRecreate = FALSE;
    }
    if (!m_pTextView || !m_pHtmlView)
        return;
    RECT client{};
    GetClientRect(&client);
    // The callback's rectangles place the views inside this window, so the
    // window it divides is given in the window's own coordinates.
    const RECT area = m_bFullScreen ? ScreenRect() : m_rcEmbedded;
    // Only the size of the area is kept: an embedded rectangle of {10, 40, 230, 240} is handed
    // over as {0, 0, 220, 200}.
    RECT window{0, 0, area.right - area.left, area.bottom - area.top};
    if (m_pfnLayout) {
        // The regions are handed over as copies, so a callback that writes to them does not alter
        // m_rcRegions. The measured sizes, in contrast, are the members themselves.
        RECT pictureRegion{m_rcRegions[0], m_rcRegions[1], m_rcRegions[2], m_rcRegions[3]};
        RECT textRegion{m_rcRegions[4], m_rcRegions[5], m_rcRegions[6], m_rcRegions[7]};
        m_pfnLayout(&picture, &text, &window, &pictureRegion, &textRegion, &m_szTextPortrait, &m_szTextLandscape,
                    &m_szVisual, m_pCallbackContext);
    }
    // Painting fills the text's side from it; without a callback the
    // player's own division stands.
    if (layoutCase == PLAYER_CASE_TEXT_PICTURE || layoutCase == PLAYER_CASE_TEXT_VIDEO)
        m_rcPicture = picture;
    RECT parking = kPlayerParking;
    // A status other than 0 means the visual did not load well. The view then stays where it is,
    // while the notice below still gives the owner the rectangle the visual would have had.
    auto placePicture = [&](const RECT &rect) {
        if (m_pImageView && m_nVisualStatus == 0)
            m_pImageView->MoveNoRedraw(&rect);
    };
    auto placed = [&](const RECT &rect) {
        NotifyOwner(m_nVisualStatus, PLAYER_EVENT_PLACED, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, &rect, m_hWnd);
    };
    switch (layoutCase) {
    case PLAYER_CASE_VISUAL:
        m_pTextView->Move(&parking, layoutCase);
        m_pHtmlView->Move(&parking, layoutCase);
        placePicture(client);
        placed(client);
        break;
    // Both text hosts get the whole client area; ShowViews decides which of them is seen.
    case PLAYER_CASE_TEXT:
        if (m_pImageView)
            m_pImageView->MoveNoRedraw(&parking);
        m_pHtmlView->Move(&client, layoutCase);
        m_pTextView->Move(&client, layoutCase);
        break;
    case PLAYER_CASE_TEXT_PICTURE:
        if (m_bHtml && text.bottom - text.top < kSmallestHtmlHeight) {
            // Moves the border between the two up until the text has its height. With a picture
            // from 0 to 170 and text from 171 to 200, the text is 29 high; the border becomes 170
            // - 171 + 200 - 50 = 149, and the text is then 51 high.
            const int border = picture.bottom - text.top + text.bottom - kSmallestHtmlHeight;
            picture.bottom = border;
            text.top = border;
        }
        placePicture(picture);
        placed(picture);
        m_pTextView->Move(&text, layoutCase);
        m_pHtmlView->Move(&text, layoutCase);
        break;
    case PLAYER_CASE_TEXT_VIDEO:
        placePicture(picture);
        m_pTextView->Move(&text, layoutCase);
        m_pHtmlView->Move(&text, layoutCase);
        placed(picture);
        break;
    case PLAYER_CASE_VIDEO:
        m_pTextView->Move(&parking, layoutCase);
        m_pHtmlView->Move(&text, layoutCase);
        placePicture(client);
        placed(client);
        break;
    default:
        break;
    }
}

// At most one text host is visible at a time, while the picture view is shown whichever kind of
// text the slide has.
void CPlayerWnd::ShowViews(BOOL show, BOOL html)
{
    if (!m_pImageView || !m_pTextView || !m_pHtmlView)
        return;
    if (!show) {
        m_pHtmlView->ShowWindow(SW_HIDE);
        m_pTextView->ShowWindow(SW_HIDE);
        m_pImageView->Show(FALSE);
        return;
    }
    m_pHtmlView->ShowWindow(html ? SW_SHOW : SW_HIDE);
    m_pTextView->ShowWindow(html ? SW_HIDE : SW_SHOW);
    m_pImageView->Show(TRUE);
    // OnSetFocus picks the text host by m_bHtml and not by the html argument, so the member must
    // already agree with it or the keys go to the hidden host.
    SetFocus();
}

// ---- Painting ------------------------------------------------------------------------

LRESULT CPlayerWnd::OnPaint(WPARAM, LPARAM)
{
    if (!IsWindow())
        return 0;
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(m_hWnd, &ps);
    if ((m_nLayoutCase == PLAYER_CASE_TEXT_PICTURE || m_nLayoutCase == PLAYER_CASE_TEXT_VIDEO) && m_pImageView &&
        m_pTextView) {
        // The text's side of the window takes the text's background, so the
        // text does not stand in a box of another colour.
        RECT textRect{};
        // The text view reports its place in screen coordinates, while m_rcPicture is in client
        // coordinates; mapping makes the two comparable.
        m_pTextView->GetWindowRect(&textRect);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&textRect), 2);
        const RECT &picture = m_rcPicture;
        const int pictureWidth = picture.right - picture.left, pictureHeight = picture.bottom - picture.top;
        RECT client{};
        GetClientRect(&client);
        RECT fill{};
        bool filled = true;
        // The fill reaches from the picture's inner edge to the far edge of the window. In
        // portrait, with a client area of 240 by 200 and a picture 140 high above the text, it is
        // {0, 140, 240, 200}. In landscape the same is done with widths. When the two overlap in
        // the tested direction, nothing is filled.
        if (Ui_IsPortrait() && textRect.top >= picture.bottom)
            fill = RECT{client.left, client.top + pictureHeight, client.right, client.bottom};
        else if (Ui_IsPortrait() && picture.top >= textRect.bottom)
            fill = RECT{client.left, client.top, client.right, client.bottom - pictureHeight};
        else if (!Ui_IsPortrait() && textRect.left >= picture.right)
            fill = RECT{client.left + pictureWidth, client.top, client.right, client.bottom};
        else if (!Ui_IsPortrait() && picture.left >= textRect.right)
            fill = RECT{client.left, client.top, client.right - pictureWidth, client.bottom};
        else
            filled = false;
        if (filled)
            FillRect(dc, fill, m_crTextBack);
    }
    // BeginPaint and EndPaint run even when nothing is filled, because they validate the window;
    // otherwise WM_PAINT would keep coming.
    EndPaint(m_hWnd, &ps);
    return 0;
}

LRESULT CPlayerWnd::OnEraseBkgnd(WPARAM wParam, LPARAM)
{
    RECT client{};
    GetClientRect(&client);
    FillRect(reinterpret_cast<HDC>(wParam), client, m_crBack);
    // Non-zero tells the system that the background is done, so it does not erase again with the
    // class brush.
    return 1;
}

// ---- Input and the owner -------------------------------------------------------------

void CPlayerWnd::SendOwner(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (::IsWindow(m_hOwner))
        ::SendMessageW(m_hOwner, msg, wParam, lParam);
}

// Unlike SendOwner this returns at once, so the owner deals with the message after the player's
// handler may have finished.
void CPlayerWnd::PostOwner(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (::IsWindow(m_hOwner))
        PostMessageW(m_hOwner, msg, wParam, lParam);
}

// The text host that raised the notice gets the owner's own answer back, or 0 when the owner's
// window is gone.
LRESULT CPlayerWnd::ForwardToOwner(UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::IsWindow(m_hOwner) ? ::SendMessageW(m_hOwner, msg, wParam, lParam) : 0;
}

LRESULT CPlayerWnd::OnLink(WPARAM wParam, LPARAM lParam)
{
    return ForwardToOwner(WM_HYPERTEXT_LINK, wParam, lParam);
}

LRESULT CPlayerWnd::OnLinkFocus(WPARAM wParam, LPARAM lParam)
{
    return ForwardToOwner(WM_HYPERTEXT_FOCUS, wParam, lParam);
}

LRESULT CPlayerWnd::OnHtmlNotify(WPARAM wParam, LPARAM lParam)
{
    return ForwardToOwner(WM_MMS_HTML_NOTIFY, wParam, lParam);
}

LRESULT CPlayerWnd::OnHtmlFolder(WPARAM wParam, LPARAM lParam)
{
    return ForwardToOwner(WM_MMS_HTML_FOLDER, wParam, lParam);
}

LRESULT CPlayerWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    PostOwner(WM_COMMAND, wParam, lParam);
    return 0;
}

LRESULT CPlayerWnd::OnActivate(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) != WA_INACTIVE)
        return 0;
    // The timer stops even when the deactivation is then kept from the owner, so the show does not
    // play on by itself after a pause by tap.
    KillIdleTimer();
    // While the video engine holds the screen in that state, losing the
    // activation is its doing, not the person's.
    QVR_VideoEngine *video = QVR_Global::InitVideoInstance();
    if (video && Engine_VideoGetState(video) == kVideoStateKeepsActivation)
        return 1;
    PostOwner(WM_MMS_PLAYER_INPUT, wParam, lParam);
    PostOwner(WM_ACTIVATE, wParam, lParam);
    return 0;
}

// The frame keeps no focus for itself but hands it to the host of the current kind of text.
// Without either host the focus stays here.
LRESULT CPlayerWnd::OnSetFocus(WPARAM, LPARAM)
{
    if (m_bHtml && m_pHtmlView)
        ::SetFocus(m_pHtmlView->m_hWnd);
    else if (m_pTextView)
        ::SetFocus(m_pTextView->m_hWnd);
    return 0;
}

LRESULT CPlayerWnd::OnCancelMode(WPARAM wParam, LPARAM lParam)
{
    // Brings the taskbar back before the owner hears of it; the call to the owner waits until it
    // has answered.
    SHFullScreen(m_hWnd, SHFS_SHOWTASKBAR);
    SendOwner(WM_MMS_PLAYER_INPUT, wParam, lParam);
    return 0;
}

LRESULT CPlayerWnd::OnTap(WPARAM wParam, LPARAM lParam)
{
    PostOwner(WM_LBUTTONDOWN, wParam, lParam);
    const DWORD idle = Config_GetDword(SETTING_DWORD_PLAYER_IDLE_TIME);
    // An idle time of 0 turns the pause by tap off. A running idle timer means an earlier tap
    // paused the show, so another tap starts the wait again: with 5000 ms, taps at 0 s and 3 s let
    // it play on at 8 s. A show paused in another way has no such timer and is left alone.
    if (idle && m_pController && (m_pController->GetState() == PLAY_STATE_PLAYING || m_nIdleTimer)) {
        KillIdleTimer();
        m_pController->Pause(0);
        StartIdleTimer(idle);
    }
    return 0;
}

LRESULT CPlayerWnd::OnKeyDown(WPARAM wParam, LPARAM lParam)
{
    SendOwner(WM_KEYDOWN, wParam, lParam);
    return DefWindowProc(m_hWnd, WM_KEYDOWN, wParam, lParam);
}

LRESULT CPlayerWnd::OnKeyUp(WPARAM wParam, LPARAM lParam)
{
    // The activity notice is posted for the listed keys, while the release itself is sent for
    // every key. A sent message does not wait in the queue, so the owner normally sees WM_KEYUP
    // first.
    if (std::find(std::begin(kActivityKeys), std::end(kActivityKeys), wParam) != std::end(kActivityKeys))
        PostOwner(WM_MMS_PLAYER_INPUT, wParam, lParam);
    SendOwner(WM_KEYUP, wParam, lParam);
    return 0;
}

LRESULT CPlayerWnd::OnStopRequest(WPARAM, LPARAM)
{
    Stop(FALSE);
    return 0;
}

void CPlayerWnd::StartIdleTimer(DWORD idleMs)
{
    // The id is kept only if the timer was really set, so a non-zero m_nIdleTimer stands for a
    // running timer, as OnTap and KillIdleTimer assume.
    m_nIdleTimer = SetTimer(PLAYER_TIMER_IDLE, idleMs, nullptr) ? PLAYER_TIMER_IDLE : 0;
}

void CPlayerWnd::KillIdleTimer()
{
    if (m_nIdleTimer)
        KillTimer(PLAYER_TIMER_IDLE);
    m_nIdleTimer = 0;
}

CString CPlayerWnd::PartPath(const MMS_PART *part) const
{
    // The folder and the file name are joined as they are, with no separator added here. A null
    // part gives an empty path.
    return part ? m_strFolder + MmsPart_GetFileName(part) : CString();
}
