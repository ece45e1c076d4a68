// The slide-show player's timing side: setting one slide up, the show clock
// that starts and ends each item at its time and moves on to the next slide,
// pause and resume, a person's pauses, and stop or restart.
#include "core/framework/UiUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "forms/read/PlayerSite.h"
#include "forms/read/PlayerWnd.h"
#include "forms/read/viewers/ImageView.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/TextViews.h"
#include "media/MediaEngine.h"
#include "media/SvgView.h"
#include "store/MsgContent.h"

namespace {

// LoadFile's flags for a drawing or a video: fitted, without callbacks.
constexpr DWORD kFittedStatic = IMAGEVIEW_LOAD_SVG_FIT | IMAGEVIEW_LOAD_SVG_STATIC;
// WM_HYPERTEXT_ACTIVATE from the text hosts: the person scrolled or opened
// a link's menu; the text asks to end a show that waits for it.
constexpr WPARAM kActivityScrolled = 2;
constexpr WPARAM kActivityEndShow = 3;
// The engine's loop value for a sound played once.
constexpr int kPlayOnce = -1;

// An item's begin on the show clock.
int ItemBegin(const MMS_SLIDE_MEDIA *media, int slideBegin)
{
    return slideBegin + media->begin;
}

// An end not after the slide's begin lasts to the slide's end.
int ItemEnd(const MMS_SLIDE_MEDIA *media, int slideBegin, int slideEnd)
{
    // For a slide from 5000 to 8000, a media end of 2000 gives 7000, while an end of 0 gives 5000,
    // which is not after the begin and so becomes 8000. An end beyond the slide's is not cut back.
    const int end = slideBegin + media->end;
    return end <= slideBegin ? slideEnd : end;
}

// The slot's own part, else its alternative when that is of the kind.
MMS_PART *UsablePart(const MMS_SLIDE_MEDIA *media, uint32_t kind)
{
    // The slot's own part is returned whatever its kind; only the alternative is checked.
    if (media->part)
        return media->part;
    return media->altPart && Media_Kind(media->altPart->type) == kind ? media->altPart : nullptr;
}

// The alternative tried when the slot's own part failed: one of the same
// type word.
MMS_PART *FallbackPart(const MMS_SLIDE_MEDIA *media, const MMS_PART *failed)
{
    // When the part that failed was already the alternative, there is nothing further to try.
    if (failed != media->part || !media->altPart || media->altPart->type != failed->type)
        return nullptr;
    return media->altPart;
}

}  // namespace

// ---- Setting a slide up --------------------------------------------------------------

void CPlayerWnd::ShowSlide(MMS_SLIDE *slide, int index, int begin, int end, BOOL still, BOOL quiet)
{
    CWaitCursor wait;
    m_bPaused = FALSE;
    m_bHtml = FALSE;
    KillTimer(PLAYER_TIMER_CLOCK);
    if (!slide)
        return;
    // The owner writes its answer through this pointer; nonzero means it shows the slide itself. A
    // still slide then ends in the branch below with no view touched, while a running one goes on
    // but loads nothing.
    int answer = 0;
    SendOwner(WM_MMS_SLIDE_QUERY, reinterpret_cast<WPARAM>(slide), reinterpret_cast<LPARAM>(&answer));
    if (answer && still && !quiet) {
        // The owner shows this slide itself.
        m_nSlide = index;
        m_nSlideEnd = end;
        m_nPosition = begin;
        SendOwner(WM_MMS_SLIDE_CHANGED, WPARAM(index), 0);
        PostOwner(WM_MMS_PLAY_PROGRESS, WPARAM(begin), LPARAM(m_nTotal));
        SendOwner(WM_MMS_SLIDE_SHOWN, reinterpret_cast<WPARAM>(slide), 0);
        return;
    }
    SetFocus();
    SendOwner(WM_MMS_SLIDE_CHANGED, WPARAM(index), 0);
    if (!m_pTextView || !m_pHtmlView || !m_pTiming)
        return;
    // Set before the loading below, because the Load methods take m_nSlideEnd as the end of items
    // that have none of their own and pass it to the owner.
    m_nSlide = index;
    m_nSlideEnd = end;
    m_nPosition = begin;
    m_nLayoutCase = PLAYER_CASE_VISUAL;
    *m_pTiming = PLAYER_TIMING{};
    ShowViews(FALSE, FALSE);
    m_pTextView->Clear();
    m_pHtmlView->Clear();
    GetLayoutCase(slide, &m_nLayoutCase);
    // Unloads the previous slide before anything of the new one is loaded; it also zeroes the
    // visual status, which LoadVisual then fills anew.
    UnloadSlide();
    MeasureContent(slide, m_nLayoutCase);
    PlaceViews(m_rcImage, m_rcText, m_nLayoutCase);
    if (!answer) {
        if (m_pImageView) {
            // Picture and video share one view and one set of visual times, so when a slide fills
            // both slots the video's times stand.
            LoadVisual(slide->media[SLIDE_SLOT_IMAGE], MEDIA_KIND_PICTURE, still, begin);
            LoadVisual(slide->media[SLIDE_SLOT_VIDEO], MEDIA_KIND_VIDEO, still, begin);
        }
        LoadSound(slide->media[SLIDE_SLOT_AUDIO], begin);
        LoadSlideText(slide->media[SLIDE_SLOT_TEXT], begin);
    }
    ShowViews(TRUE, m_bHtml);
    // Runs for still and quiet slides too, before the returns below. A visual that begins later is
    // left to the clock, which a still slide does not have.
    if (m_pImageView && m_pTiming->visualBegin == begin && !m_pTiming->visualStarted)
        StartVisual();
    if (quiet)
        return;
    if (still) {
        PostOwner(WM_MMS_PLAY_PROGRESS, WPARAM(begin), LPARAM(m_nTotal));
        SendOwner(WM_MMS_SLIDE_SHOWN, reinterpret_cast<WPARAM>(slide), 0);
        return;
    }
    // Nothing was loaded for a slide the owner shows, so the clock starts at the slide's end and
    // its first tick moves on, to the next slide or to the end of the show.
    if (answer)
        m_nPosition = m_nSlideEnd;
    if (m_pTiming->soundBegin == begin) {
        StartAudio();
        m_bPaused = FALSE;
        m_pTiming->soundStarted = 1;
    }
    // Read after the loading, so that the time spent reading files does not count as show time.
    m_nLastTick = GetTickCount();
    SetTimer(PLAYER_TIMER_CLOCK, PLAYER_TICK_MS, nullptr);
    SendOwner(WM_MMS_SLIDE_SHOWN, reinterpret_cast<WPARAM>(slide), 0);
}

BOOL CPlayerWnd::LoadVisualPart(const MMS_PART *part, BOOL still)
{
    const bool video = Media_Kind(part->type) == MEDIA_KIND_VIDEO;
    const DWORD flags = video || part->type == MEDIA_TYPE_SVG ? kFittedStatic : 0;
    return m_pImageView->LoadFile(PartPath(part), part->type, &m_nVisualStatus, still, FALSE, flags);
}

void CPlayerWnd::LoadVisual(const MMS_SLIDE_MEDIA *media, uint32_t altKind, BOOL still, int begin)
{
    if (!media)
        return;
    MMS_PART *used = UsablePart(media, altKind);
    if (used) {
        BOOL loaded = LoadVisualPart(used, still);
        if (MMS_PART *fallback = loaded ? nullptr : FallbackPart(media, used)) {
            // The failed part is let go before the same view loads the alternative. LoadSound
            // needs no such step, since LoadAudio unloads first by itself.
            m_pImageView->Unload();
            used = fallback;
            loaded = LoadVisualPart(used, still);
        }
        if (loaded)
            used->shown = 1;
    }
    // The times are set even when no part could be loaded, so the owner still hears of the item's
    // start and end and can show something in its place.
    m_pTiming->visualBegin = ItemBegin(media, begin);
    m_pTiming->visualEnd = ItemEnd(media, begin, m_nSlideEnd);
    m_pTiming->visualStarted = 0;
    const RECT rect = EventRect();
    NotifyOwner(m_nVisualStatus, PLAYER_EVENT_LOADED, PartPath(used), used ? used->type : MEDIA_TYPE_UNKNOWN, begin,
                m_nSlideEnd, &rect, m_hWnd);
}

void CPlayerWnd::LoadSound(const MMS_SLIDE_MEDIA *media, int begin)
{
    if (!media)
        return;
    MMS_PART *used = UsablePart(media, MEDIA_KIND_SOUND);
    // Stays 0 without a usable part or an audio engine; only a file the engine refuses makes it
    // PLAYER_SOUND_FAILED.
    int status = 0;
    if (used) {
        BOOL loaded = LoadAudio(PartPath(used), used->type, &status);
        if (MMS_PART *fallback = loaded ? nullptr : FallbackPart(media, used)) {
            used = fallback;
            loaded = LoadAudio(PartPath(used), used->type, &status);
        }
        if (loaded)
            used->shown = 1;
    }
    m_pTiming->soundBegin = ItemBegin(media, begin);
    m_pTiming->soundEnd = ItemEnd(media, begin, m_nSlideEnd);
    m_pTiming->soundStarted = 0;
    const RECT rect = EventRect();
    NotifyOwner(status, PLAYER_EVENT_LOADED, PartPath(used), used ? used->type : MEDIA_TYPE_UNKNOWN, begin,
                m_nSlideEnd, &rect, m_hWnd);
}

void CPlayerWnd::LoadSlideText(const MMS_SLIDE_MEDIA *media, int begin)
{
    if (!media || (!media->part && !media->altPart)) {
        SendOwner(WM_MMS_SLIDE_TEXT, 0, 0);
        return;
    }
    const CString path = PartPath(media->part ? media->part : media->altPart);
    // Sent before the part's kind is checked or the text is loaded, so the owner gets the path
    // even if the text then fails. The pointer is into a local string and ends with this method.
    SendOwner(WM_MMS_SLIDE_TEXT, 1, reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(path)));
    auto background = [this](const MMS_PART *part) { return part->hasBgColor ? part->bgColor : m_crBack; };
    MMS_PART *used = nullptr;
    BOOL loaded = FALSE;
    if (MMS_PART *part = media->part) {
        m_crTextBack = background(part);
        InvalidateRect(nullptr, TRUE);
        // Decides which text view ShowViews reveals and StartText starts. It still holds for the
        // fallback, which has the same type word as the part.
        m_bHtml = Media_Subtype(part->type) == Media_Subtype(MEDIA_TYPE_HTML);
        used = part;
        loaded = LoadText(path, part->type, part->fontColor, m_crTextBack, part->fontSize);
        if (MMS_PART *fallback = loaded ? nullptr : FallbackPart(media, part)) {
            used = fallback;
            loaded = LoadText(PartPath(used), used->type, used->fontColor, background(used), used->fontSize);
        }
    } else if (Media_Kind(media->altPart->type) == MEDIA_KIND_TEXT) {
        used = media->altPart;
        loaded = LoadText(path, used->type, used->fontColor, background(used), used->fontSize);
    }
    if (loaded)
        used->shown = 1;
    m_pTiming->textBegin = ItemBegin(media, begin);
    m_pTiming->textEnd = ItemEnd(media, begin, m_nSlideEnd);
    m_pTiming->textStarted = 0;
    // Text due at the slide's begin starts here, for a still slide as well; a later text waits for
    // UpdateMedia.
    if (m_pTiming->textBegin == begin) {
        StartText();
        m_pTiming->textStarted = 1;
    }
}

BOOL CPlayerWnd::LoadAudio(LPCWSTR path, MEDIA_TYPE, int *status)
{
    if (!m_pAudio)
        return FALSE;
    m_pAudio->UnloadFile();
    if (m_pController && m_pController->IsVoiceMail())
        Engine_AudioSetRender(m_pAudio, 1);
    if (m_pAudio->LoadFile(path, nullptr, 0) < 1) {
        *status = PLAYER_SOUND_FAILED;
        return FALSE;
    }
    *status = 0;
    return TRUE;
}

BOOL CPlayerWnd::LoadText(LPCWSTR path, MEDIA_TYPE type, COLORREF textColor, COLORREF background, int pointSize)
{
    if (Media_Kind(type) != MEDIA_KIND_TEXT || Media_Subtype(type) == MEDIA_SUBTYPE_ANY)
        return FALSE;
    // Read as the measuring reads it, so that what is shown is what was
    // measured.
    CString text;
    // An empty text counts as a failure, so the caller goes on to the alternative. For HTML the
    // text read here serves only as this check: the view is given the path.
    if (!Text_LoadFile(&text, path, TEXT_CODE_UCS2LE) || text.IsEmpty())
        return FALSE;
    if (Media_Subtype(type) == Media_Subtype(MEDIA_TYPE_HTML))
        return m_pHtmlView->SetContent(path, textColor, background, pointSize);
    return m_pTextView->SetContent(text, textColor, background, pointSize);
}

RECT CPlayerWnd::EventRect() const
{
    RECT rect{};
    switch (m_nLayoutCase) {
    case PLAYER_CASE_VISUAL:
    case PLAYER_CASE_VIDEO:
        ::GetClientRect(m_hWnd, &rect);
        break;
    case PLAYER_CASE_TEXT_PICTURE:
    case PLAYER_CASE_TEXT_VIDEO:
        if (m_pImageView && m_pImageView->m_hWnd) {
            ::GetWindowRect(m_pImageView->m_hWnd, &rect);
            // Both corners go from screen to the player's client coordinates. With the client
            // area's origin at (0, 26) on the screen, a view at (0, 26)-(240, 146) becomes (0,
            // 0)-(240, 120).
            MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&rect), 2);
        }
        break;
    default:
        break;
    }
    return rect;
}

int CPlayerWnd::NotifyOwner(int status, int code, LPCWSTR path, MEDIA_TYPE type, int begin, int end,
                            const RECT *rect, HWND window)
{
    // A nonzero answer means the owner handles the event itself; on 0 the caller goes on with its
    // own view. A plainly loaded visual, or a player without a callback, gives 0 without asking.
    if (!m_pfnEvent || status == IMAGEVIEW_LOADED)
        return 0;
    PLAYER_EVENT event{code, window, rect ? *rect : RECT{}, CString(path ? path : u""), type, status, begin, end};
    int answer = m_pfnEvent(&event, m_pCallbackContext);
    // A video without its first frame still plays in the player's own view.
    if (code >= PLAYER_EVENT_PAUSED && code <= PLAYER_EVENT_UNLOADED && status == IMAGEVIEW_NO_FRAME)
        answer = 0;
    // A failed sound is left out because it must not take the slide's picture away. A video
    // without its first frame is moved aside but stays loaded, since the player's own view still
    // has to play it.
    if (code == PLAYER_EVENT_LOADED && answer && status != PLAYER_SOUND_FAILED && m_pImageView) {
        // The owner shows the item's place itself.
        RECT parking = kPlayerParking;
        m_pImageView->MoveNoRedraw(&parking);
        if (status != IMAGEVIEW_NO_FRAME)
            m_pImageView->Unload();
    }
    return answer;
}

// ---- Starting and ending items -------------------------------------------------------

void CPlayerWnd::StartVisual()
{
    // The view is played only when the owner did not take the start, and callers check that there
    // is a view. A refusal is kept in m_nVisualStatus, so the later events of this slide carry it
    // too.
    if (!NotifyOwner(m_nVisualStatus, PLAYER_EVENT_STARTED, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr, m_hWnd) &&
        m_pImageView->Play() == IMAGEVIEW_NOT_ALLOWED) {
        m_nVisualStatus = IMAGEVIEW_NOT_ALLOWED;
        NotifyOwner(m_nVisualStatus, PLAYER_EVENT_STARTED, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr, m_hWnd);
        ::InvalidateRect(m_pImageView->m_hWnd, nullptr, TRUE);
    }
    // Set even after a refusal; otherwise UpdateMedia would try the start again at every tick.
    m_pTiming->visualStarted = 1;
}

void CPlayerWnd::StartText()
{
    if (m_bHtml)
        m_pHtmlView->Start();
    else
        m_pTextView->Start();
}

void CPlayerWnd::StartAudio()
{
    const int state = Engine_AudioGetState(m_pAudio);
    // A sound that is already playing, or an engine with nothing loaded, is left as it is.
    if (state != ENGINE_AUDIO_LOADED && state != ENGINE_AUDIO_PAUSED)
        return;
    if (m_pController && m_pController->IsVoiceMail())
        Engine_AudioSetSpeaker(m_pAudio, m_pController->GetSpeakerMode());
    Audio_PlayFullVolume(m_pAudio, kPlayOnce);
}

void CPlayerWnd::UpdateMedia()
{
    PLAYER_TIMING &t = *m_pTiming;
    const int p = m_nPosition;
    if (m_pImageView) {
        // Both ends count, so an item may start on a tick exactly at its end. One whose whole span
        // falls between two ticks is not started.
        if (!t.visualStarted && t.visualBegin <= p && p <= t.visualEnd) {
            StartVisual();
        } else if (t.visualStarted && p > t.visualEnd) {
            // Only a visual that ends before its slide is taken away. In a slide from 0 to 5000,
            // one ending at 3000 goes at the first tick past 3000; one lasting to 5000 stays until
            // the next slide's UnloadSlide, so there is no blank moment between slides.
            if (p <= m_nTotal && t.visualEnd < m_nSlideEnd &&
                !NotifyOwner(m_nVisualStatus, PLAYER_EVENT_UNLOADED, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr,
                             m_hWnd)) {
                m_pImageView->Unload();
                ::InvalidateRect(m_pImageView->m_hWnd, nullptr, TRUE);
            }
            t.visualStarted = 0;
        }
    }
    if (!t.soundStarted && t.soundBegin <= p && p <= t.soundEnd) {
        StartAudio();
        t.soundStarted = 1;
    } else if (t.soundStarted && p > t.soundEnd) {
        Engine_AudioStop(m_pAudio);
        t.soundStarted = 0;
    }
    if (!t.textStarted && t.textBegin <= p && p <= t.textEnd) {
        StartText();
        t.textStarted = 1;
    } else if (t.textStarted && p > t.textEnd && p <= m_nTotal && m_pTextView->IsFinished()) {
        m_pTextView->Clear();
        t.textStarted = 0;
    }
}

BOOL CPlayerWnd::TextStillRunning()
{
    // Only the plain text view is asked, so an HTML text does not hold a slide or the show.
    return m_pTextView && !m_pTextView->IsFinished();
}

LRESULT CPlayerWnd::OnTimer(WPARAM wParam, LPARAM)
{
    // A clock tick already queued when the show paused arrives here and must not move the show.
    // The idle timer's tick goes through the controller instead, so that its mode and backlight
    // follow.
    if (m_bPaused) {
        if (wParam == PLAYER_TIMER_IDLE) {
            KillIdleTimer();
            if (m_pController)
                m_pController->Play(FALSE);
        } else {
            KillTimer(PLAYER_TIMER_CLOCK);
        }
        return 0;
    }
    if (wParam != PLAYER_TIMER_CLOCK || !m_pTiming)
        return 0;
    UpdateMedia();
    // Tested before the slide's end because on the last slide both can be true, and the other
    // branch would ask for a slide that is not there.
    if (m_nPosition >= m_nTotal) {
        if (m_pController)
            m_pController->ReleaseBacklight();
        // Progress stays one short of the total while the last text is still running; the total
        // itself goes out with WM_MMS_PLAY_END.
        SendOwner(WM_MMS_PLAY_PROGRESS, WPARAM(m_nTotal - 1), LPARAM(m_nTotal));
        // The last text is read to its end before the show ends.
        if (TextStillRunning())
            return 0;
        KillTimer(PLAYER_TIMER_CLOCK);
        PostOwner(WM_MMS_PLAY_END, WPARAM(m_nTotal), LPARAM(m_nTotal));
        PostMessage(WM_MMS_PLAYER_STOP, 0, 0);
        return 0;
    }
    if (m_nPosition >= m_nSlideEnd) {
        SendOwner(WM_MMS_PLAY_PROGRESS, WPARAM(m_nSlideEnd), LPARAM(m_nTotal));
        // The clock keeps ticking but m_nPosition is not advanced, so each tick comes back here
        // until the text has finished.
        if (TextStillRunning())
            return 0;
        // Stopped before the move; ShowSlide starts it again for a running slide, and past the
        // last slide it stays off.
        KillTimer(PLAYER_TIMER_CLOCK);
        if (m_pController)
            m_pController->GoToSlide(m_nSlide + 1, FALSE);
        return 0;
    }
    SendOwner(WM_MMS_PLAY_PROGRESS, WPARAM(m_nPosition), LPARAM(m_nTotal));
    const DWORD now = GetTickCount();
    // Moves by the time that really passed, not by PLAYER_TICK_MS, so late ticks do not slow the
    // show. The unsigned difference also holds when the tick count wraps: from 0xFFFFFFF0 to 0x10
    // is 32 ms.
    m_nPosition += int(now - m_nLastTick);
    m_nLastTick = now;
    return 0;
}

// ---- Pause, resume, stop -------------------------------------------------------------

void CPlayerWnd::Pause(int value)
{
    // Set first, so that OnTimer drops a tick that comes in from here on.
    m_bPaused = TRUE;
    Engine_AudioPause(m_pAudio);
    if (m_pImageView &&
        !NotifyOwner(m_nVisualStatus, PLAYER_EVENT_PAUSED, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr, m_hWnd))
        m_pImageView->Pause(value);
    KillTimer(PLAYER_TIMER_CLOCK);
    SendOwner(WM_MMS_PLAY_PAUSED, WPARAM(m_nPosition), LPARAM(m_nTotal));
}

void CPlayerWnd::Resume()
{
    m_bPaused = FALSE;
    // At the slide's end there is nothing to resume: the first tick moves on to the next slide.
    const bool inSlide = m_nPosition < m_nSlideEnd;
    // Only a sound that was playing when the show paused goes on: one that
    // ended, or has yet to begin, is the clock's to start.
    if (m_pAudio && inSlide && m_pTiming && m_pTiming->soundStarted &&
        Engine_AudioGetState(m_pAudio) == ENGINE_AUDIO_PAUSED)
        Audio_PlayFullVolume(m_pAudio, kPlayOnce);
    if (m_pImageView && inSlide &&
        !NotifyOwner(m_nVisualStatus, PLAYER_EVENT_RESUMED, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr, m_hWnd))
        m_pImageView->Resume();
    // Taken afresh, or the whole pause would be added to the position at the first tick.
    m_nLastTick = GetTickCount();
    KillIdleTimer();
    SetTimer(PLAYER_TIMER_CLOCK, PLAYER_TICK_MS, nullptr);
    SendOwner(WM_MMS_PLAY_RESUMED, 0, 0);
}

void CPlayerWnd::Stop(BOOL restart)
{
    KillTimer(PLAYER_TIMER_CLOCK);
    KillIdleTimer();
    if (!m_pTextView || !m_pHtmlView)
        return;
    if (m_pAudio)
        m_pAudio->UnloadFile();
    if (m_pImageView) {
        // A restart unloads the visual because slide 0 is loaded next; a plain stop keeps it
        // loaded and only stops it.
        const int code = restart ? PLAYER_EVENT_UNLOADED : PLAYER_EVENT_STOPPED;
        if (!NotifyOwner(m_nVisualStatus, code, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr, m_hWnd)) {
            if (restart)
                m_pImageView->Unload();
            else
                m_pImageView->Stop();
        }
    }
    int reported = m_nTotal;
    if (restart) {
        m_pTextView->Clear();
        m_pHtmlView->Clear();
        // The controller answers with ShowSlide for slide 0, which sets the slide, position and
        // end again. That is why those fields are cleared only afterwards.
        if (m_pController)
            m_pController->Restart();
        reported = 0;
    }
    m_nSlide = -1;
    m_nPosition = 0;
    m_nSlideEnd = 0;
    m_nLastTick = 0;
    m_bPaused = FALSE;
    // The current division stands: the rectangles speak for the regions.
    const int regions[8] = {m_rcImage.left, m_rcImage.top, m_rcImage.right, m_rcImage.bottom,
                            m_rcText.left,  m_rcText.top,  m_rcText.right,  m_rcText.bottom};
    SetScreenArea(m_rcEmbedded, regions, FALSE);
    m_bRecreate = FALSE;
    if (m_pController)
        m_pController->SetStopped();
    // Reports the total after a plain stop and 0 after a restart, which lets the owner tell the
    // two apart.
    PostOwner(WM_MMS_PLAY_DONE, WPARAM(reported), LPARAM(m_nTotal));
}

void CPlayerWnd::UnloadSlide()
{
    if (m_pAudio)
        m_pAudio->UnloadFile();
    if (m_pVideo)
        Engine_VideoUnloadFile(m_pVideo);
    if (m_pSvg)
        m_pSvg->CloseFile();
    if (m_pImageView &&
        !NotifyOwner(m_nVisualStatus, PLAYER_EVENT_UNLOADED, nullptr, MEDIA_TYPE_UNKNOWN, 0, 0, nullptr, m_hWnd))
        m_pImageView->Unload();
    // Cleared only after the event above, which has to carry the old slide's status.
    m_nVisualStatus = 0;
    m_bPaused = FALSE;
}

LRESULT CPlayerWnd::OnHyperActivate(WPARAM wParam, LPARAM lParam)
{
    if (wParam == kActivityScrolled) {
        // With a setting of 0 no timer is started, and a show paused by scrolling waits until it
        // is played again.
        const DWORD idle = Config_GetDword(SETTING_DWORD_PLAYER_IDLE_TIME);
        // The state is read before the Pause below changes it. Scrolling again during such a pause
        // finds the timer still set and starts the wait over; a show paused in another way has no
        // timer, so scrolling does not make it resume by itself.
        if (idle && lParam && m_pController &&
            (m_pController->GetState() == PLAY_STATE_PLAYING || m_nIdleTimer)) {
            KillIdleTimer();
            StartIdleTimer(idle);
        }
        if (m_pController)
            m_pController->Pause(0);
    } else if (wParam == kActivityEndShow && m_bPaused && m_nPosition >= m_nTotal) {
        // Only a show paused at or past its total ends this way; anywhere else the request is
        // ignored.
        Stop(FALSE);
    }
    return 0;
}
