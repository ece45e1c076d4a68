/*
 * Keeps a slide show's place and state for the read view and drives one CPlayerWnd with them.
 * Start makes the player for a message; Play, Pause and Stop change the mode, and GoToSlide works
 * out a slide's begin and end on the show clock and hands them to ShowSlide. Control also comes
 * back from the player through CPlayerSite: its clock calls GoToSlide at a slide's end, and its
 * Stop calls Restart and SetStopped. The message is borrowed and has to outlive the show, since
 * the slides are looked up in it again at each call.
 */
#include "forms/read/PlayController.h"

#include "forms/toolkit/FormMessages.h"
#include "platform/kernel.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/MsgProps.h"

namespace {

// The message kind of a voice-mail message.
constexpr int kKindVoiceMail = 8;
// The display's backlight, held at full power while a show plays.
constexpr char16_t kBacklight[] = u"BKL1:";

}  // namespace

CPlayController::~CPlayController()
{
    Reset();
}

CMsgContent *CPlayController::Content() const
{
    return m_pMessage ? m_pMessage->GetContent(FALSE) : nullptr;
}

BOOL CPlayController::Start(HWND owner, const RECT *area, CMMSMessage *message, QVR_AudioEngine *audio,
                            QVR_VideoEngine *video, CSvgView *svg, PFN_PLAYER_EVENT onEvent,
                            PFN_PLAYER_LAYOUT onLayout, void *context)
{
    if (!owner || !message)
        return FALSE;
    if (m_pPlayer)
        Reset();
    m_hOwner = owner;
    m_pMessage = message;
    CMsgContent *content = Content();
    if (!content)
        return FALSE;
    m_nCurrent = 0;
    // Zeroed because GetRegionRects writes only the kinds it finds; a content without a text
    // region leaves regions[4..7] at 0.
    int regions[8] = {};
    GetRegionRects(content, regions);
    auto player = std::make_unique<CPlayerWnd>();
    m_nTotal = Slide_GetTotalDuration(content);
    CString folder;
    message->GetPartFolder(&folder);
    const RECT place = area ? *area : RECT{};
    if (!player->Init(owner, place.left, place.top, place.right, place.bottom, audio, video, svg, m_nTotal, folder,
                      regions, this, onEvent, onLayout, context, content->background))
        return FALSE;
    // Stored only once Init succeeded, so a failed start frees the new player here and leaves the
    // controller without one.
    m_pPlayer = std::move(player);
    m_nState = PLAY_STATE_READY;
    return TRUE;
}

void CPlayController::GetRegionRects(const CMsgContent *content, int *out)
{
    if (!content || !out || !content->regions)
        return;
    for (int i = 0; i < content->regionCount; ++i) {
        const MMS_REGION &region = content->regions[i];
        // Every kind but the picture goes to the text half, and of two regions of one kind the
        // later one stands.
        int *edges = region.kind == MMS_REGION_IMAGE ? out : out + 4;
        edges[0] = region.left;
        edges[1] = region.top;
        edges[2] = region.right;
        edges[3] = region.bottom;
    }
}

MMS_SLIDE *CPlayController::GetSlide(int index) const
{
    CMsgContent *content = Content();
    if (index < 0 || !content)
        return nullptr;
    LIST_NODE *node = content->m_slides.FindIndex(index);
    return node ? static_cast<MMS_SLIDE *>(node->data) : nullptr;
}

void CPlayController::GoToSlide(int index, BOOL quiet)
{
    if (index < 0)
        return;
    MMS_SLIDE *slide = GetSlide(index);
    if (!slide) {
        if (IsWindow(m_hOwner))
            PostMessageW(m_hOwner, WM_MMS_PLAY_DONE, 0, 0);
        return;
    }
    // The begin moves by one slide's duration, so index has to be the current slide or a
    // neighbour. With slides of 5000 and 3000 ms, going from 0 to 1 adds 5000 and gives 5000 to
    // 8000; going back takes slide 0's own 5000 off again. The same index leaves the begin alone.
    if (m_nCurrent >= 0 && m_nCurrent < index) {
        const MMS_SLIDE *current = GetSlide(m_nCurrent);
        if (!current)
            return;
        m_nSlideBegin += current->duration;
    } else if (index < m_nCurrent) {
        m_nSlideBegin -= slide->duration;
    }
    const int end = m_nSlideBegin + slide->duration;
    if (m_pPlayer) {
        if (m_nMode == PLAY_MODE_RUNNING) {
            m_pPlayer->ShowSlide(slide, index, m_nSlideBegin, end, FALSE, FALSE);
        } else {
            m_pPlayer->ShowSlide(slide, index, m_nSlideBegin, end, TRUE, quiet);
            // A move while paused also ends up here, so the next Play sets the new slide up from
            // its beginning instead of resuming the old one.
            m_nMode = PLAY_MODE_FROM_SLIDE;
        }
    }
    m_nState = PLAY_STATE_PLAYING;
    m_nCurrent = index;
}

void CPlayController::Play(BOOL quiet)
{
    if (!m_pPlayer)
        return;
    if (m_nMode == PLAY_MODE_FROM_SLIDE) {
        // Set before GoToSlide, which reads the mode to choose between a running and a still
        // slide. A quiet call keeps the old mode and gets the still one.
        if (!quiet)
            m_nMode = PLAY_MODE_RUNNING;
        GoToSlide(m_nCurrent, quiet);
    } else if (m_nMode == PLAY_MODE_PAUSED) {
        m_nMode = PLAY_MODE_RUNNING;
        m_pPlayer->Resume();
    }
    m_nState = PLAY_STATE_PLAYING;
    // A content without slides plays nothing: the display may dim.
    if (m_bKeepBacklight && !quiet && GetSlide(m_nCurrent))
        HoldBacklight();
}

void CPlayController::Pause(int value)
{
    if (m_nMode != PLAY_MODE_RUNNING)
        return;
    m_nState = PLAY_STATE_PAUSED;
    m_nMode = PLAY_MODE_PAUSED;
    if (m_pPlayer)
        m_pPlayer->Pause(value);
    ReleaseBacklight();
}

void CPlayController::Stop(BOOL restart)
{
    // The player goes first because its Stop can call back into Restart and SetStopped; the fields
    // below then get their final values whatever those calls left.
    if (m_pPlayer)
        m_pPlayer->Stop(restart);
    m_nMode = PLAY_MODE_FROM_SLIDE;
    m_nCurrent = 0;
    m_nSlideBegin = 0;
    m_nState = PLAY_STATE_STOPPED;
    ReleaseBacklight();
}

void CPlayController::Restart()
{
    Rewind();
    // The end of 0 serves only this still view: the mode is now PLAY_MODE_FROM_SLIDE, so the next
    // Play goes through GoToSlide and passes the real end. A content without slides gives null, on
    // which ShowSlide returns early.
    if (m_pPlayer)
        m_pPlayer->ShowSlide(GetSlide(0), 0, 0, 0, TRUE, FALSE);
}

void CPlayController::Rewind()
{
    m_nMode = PLAY_MODE_FROM_SLIDE;
    m_nCurrent = 0;
    m_nSlideBegin = 0;
}

void CPlayController::Reset()
{
    m_pPlayer.reset();
    m_nSlideBegin = 0;
    m_nCurrent = 0;
    m_pMessage = nullptr;
    m_nMode = PLAY_MODE_FROM_SLIDE;
    m_nState = PLAY_STATE_NONE;
    ReleaseBacklight();
}

void CPlayController::SetStopped()
{
    m_nState = PLAY_STATE_STOPPED;
}

BOOL CPlayController::Relayout(const RECT *area, BOOL fullScreen)
{
    CMsgContent *content = Content();
    if (!m_pPlayer || !content)
        return FALSE;
    int regions[8] = {};
    GetRegionRects(content, regions);
    m_pPlayer->SetArea(area, regions, fullScreen);
    return TRUE;
}

void CPlayController::MovePlayer(RECT *rect)
{
    if (rect && m_pPlayer)
        m_pPlayer->MoveToRect(rect);
}

BOOL CPlayController::IsFullScreen() const
{
    return m_pPlayer ? m_pPlayer->IsFullScreen() : FALSE;
}

HWND CPlayController::GetPlayerWindow() const
{
    return m_pPlayer ? m_pPlayer->m_hWnd : nullptr;
}

void CPlayController::SetOption(int option, int value)
{
    // Clearing the option does not let go of a backlight already held; that waits for the next
    // pause, stop, reset or end of the show.
    if (option == PLAY_OPTION_KEEP_BACKLIGHT)
        m_bKeepBacklight = value;
}

BOOL CPlayController::IsVoiceMail()
{
    CMsgProps *props = m_pMessage ? m_pMessage->GetProps() : nullptr;
    return props && props->GetState() == kKindVoiceMail;
}

void CPlayController::HoldBacklight()
{
    // One handle at a time: a second request would overwrite the first, which could then not be
    // released. After a failed request the handle is null, so the next Play tries again.
    if (m_hPower)
        return;
    m_hPower = SetPowerRequirement(kBacklight, D0, POWER_NAME, nullptr, 0);
}

void CPlayController::ReleaseBacklight()
{
    if (!m_hPower)
        return;
    ReleasePowerRequirement(m_hPower);
    m_hPower = nullptr;
}
