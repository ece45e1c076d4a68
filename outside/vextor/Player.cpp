/*
 * Loads drawings, keeps a clock for the selected one and renders frames into the caller's buffer.
 * A loaded document stays untouched: each frame is made from a copy, since applying animations and
 * rendering both change the tree. Timer ticks reach a player through OnTimer and TimerTable, and
 * then take the same way through Render and DeliverFrame as panning, zooming and focus changes.
 * Each frame also refills the link areas that mouse and key input work on, so input follows what
 * was last drawn.
 */
#include "Player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "Animator.h"
#include "DeviceFile.h"
#include "platform/kernel.h"
#include "platform/user.h"

namespace vextor {

namespace {

constexpr UINT kFrameInterval = 50;

// Two steps double the scale: step 2 gives 2, step 0 gives 1 and step -4 gives 0.25.
double ZoomScale(int step)
{
    return std::pow(2.0, step / 2.0);
}

// Thread timers carry no window, so their procedure finds its player here.
class TimerTable {
public:
    // One table serves all players of the process, hence the mutex around each access.
    static TimerTable &Get()
    {
        static TimerTable table;
        return table;
    }
    void Add(DWORD thread, UINT_PTR id, Player *player)
    {
        std::lock_guard lock(m_mutex);
        m_players[{thread, id}] = player;
    }
    void Remove(DWORD thread, UINT_PTR id)
    {
        std::lock_guard lock(m_mutex);
        m_players.erase({thread, id});
    }
    // Timer procedures run on the thread that set the timer, so the current thread completes the
    // key. The lock is released on return: a callback reached from Tick may stop the timer, which
    // locks the table again.
    Player *Find(UINT_PTR id)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_players.find({GetCurrentThreadId(), id});
        return it == m_players.end() ? nullptr : it->second;
    }

private:
    std::mutex m_mutex;
    std::map<std::pair<DWORD, UINT_PTR>, Player *> m_players;
};

void OnTimer(HWND, UINT, UINT_PTR id, DWORD)
{
    if (Player *player = TimerTable::Get().Find(id))
        player->Tick();
}

// The pixel writes below rely on this check. A frame 100 wide and 50 high needs a stride of at
// least 300 and, with that stride, 15000 bytes. The products are taken in 64 bits so that they
// cannot wrap.
bool UsableFrame(const VX_FRAME_BUFFER *frame)
{
    if (!frame || !frame->pixels || frame->width <= 0 || frame->height <= 0 || frame->bitsPerPixel != 24)
        return false;
    uint64_t row = static_cast<uint64_t>(frame->width) * 3;
    return frame->stride > 0 && static_cast<uint64_t>(frame->stride) >= row &&
           static_cast<uint64_t>(frame->stride) * static_cast<uint64_t>(frame->height) <= frame->byteSize;
}

// Without a fill callback the area becomes white. Just the pixels of a row are written, not the
// padding up to the stride.
void Clear(const VX_DISPLAY &display)
{
    VX_FRAME_BUFFER *frame = display.frame;
    VX_RECT area{0, 0, frame->width, frame->height};
    if (display.fill) {
        display.fill(frame, &area, display.context);
        return;
    }
    for (LONG y = 0; y < frame->height; y++)
        std::memset(frame->pixels + static_cast<size_t>(y) * frame->stride, 0xFF, static_cast<size_t>(frame->width) * 3);
}

// The focused link shows a dark dotted frame around its area.
void Outline(const Pixels &pixels, const LinkArea &link)
{
    // Drops points outside the frame and every second pixel, which makes the dots.
    auto dot = [&pixels](LONG x, LONG y) {
        if (x < 0 || y < 0 || x >= pixels.width || y >= pixels.height || (x + y) % 2)
            return;
        std::memset(pixels.rows + static_cast<size_t>(y) * pixels.stride + static_cast<size_t>(x) * 3, 0x40, 3);
    };
    // The frame lies just outside the area: a link at x 10 with width 20 covers 10 to 29 and gets
    // its sides at 9 and 30.
    LONG left = static_cast<LONG>(link.x) - 1, top = static_cast<LONG>(link.y) - 1;
    LONG right = static_cast<LONG>(link.x + link.width), bottom = static_cast<LONG>(link.y + link.height);
    // The loop bounds are clamped to the frame, so a link zoomed to a huge size costs no more
    // steps than the frame has pixels along that side.
    for (LONG x = std::max<LONG>(left, -1); x <= std::min(right, pixels.width); x++) {
        dot(x, top);
        dot(x, bottom);
    }
    for (LONG y = std::max<LONG>(top, -1); y <= std::min(bottom, pixels.height); y++) {
        dot(left, y);
        dot(right, y);
    }
}

// Reads the frame's size, so the frame must have passed UsableFrame.
Placement PlacementOf(const Drawing &drawing, const VX_DISPLAY &display, const FrameRequest &request)
{
    return {drawing.size,     display.frame->width, display.frame->height, display.option == VX_DISPLAY_FIT,
            request.zoom, request.offsetX,      request.offsetY};
}

}  // namespace

std::unique_ptr<Drawing> LoadDrawing(LPCWSTR path)
{
    auto bytes = ReadDeviceFile(path);
    if (!bytes)
        return nullptr;
    auto drawing = std::make_unique<Drawing>();
    // Taken before inflation replaces the bytes: this is the stored size, not the inflated one.
    drawing->fileSize = static_cast<LONG>(bytes->size());
    if (IsGzip(*bytes)) {
        bytes = Gunzip(*bytes);
        if (!bytes)
            return nullptr;
    }
    drawing->doc = ParseDrawing(*bytes);
    if (!drawing->doc)
        return nullptr;
    auto size = DrawingSize(drawing->doc.get());
    if (!size)
        return nullptr;
    drawing->size = *size;
    drawing->playTime = PlayTime(drawing->doc.get());
    return drawing;
}

// The order matters: animations are applied to the copy before it is rendered, and the background
// is cleared before the drawing is blended over it. If rendering fails, the frame stays cleared,
// the caller's links are not filled and frameReady is not called.
bool DeliverFrame(const Drawing &drawing, const VX_DISPLAY &display, const FrameRequest &request)
{
    VX_FRAME_BUFFER *frame = display.frame;
    if (!UsableFrame(frame))
        return false;
    DocPtr copy = CopyDrawing(drawing.doc.get());
    if (!copy)
        return false;
    ApplyAnimations(copy.get(), request.time);
    Clear(display);
    const Placement placement = PlacementOf(drawing, display, request);
    Pixels pixels{frame->pixels, frame->width, frame->height, frame->stride};
    std::vector<LinkArea> links;
    if (!RenderFrame(copy.get(), placement, pixels, &links))
        return false;
    if (request.focus >= 0 && static_cast<size_t>(request.focus) < links.size())
        Outline(pixels, links[static_cast<size_t>(request.focus)]);
    // Moved out after Outline has used the list, and before frameReady, so that the callback
    // already finds the new links and position.
    if (request.links)
        *request.links = std::move(links);
    frame->position = static_cast<LONG>(request.time);
    if (display.frameReady)
        display.frameReady(frame, display.context);
    return true;
}

// Takes the player out of the timer table, so that no later tick finds a destroyed one.
Player::~Player() { StopTimer(); }

// The handle is the Drawing's address. It stays valid when m_files grows, since that moves the
// owning pointers and not the drawings. A failed load leaves the current drawing selected.
VX_FILE Player::Open(LPCWSTR path)
{
    std::unique_ptr<Drawing> drawing = LoadDrawing(path);
    if (!drawing)
        return nullptr;
    Show(drawing.get());
    m_files.push_back(std::move(drawing));
    return m_current;
}

void Player::Show(Drawing *drawing)
{
    // Must come before the resets, because stopping stores the time played in m_position.
    StopTimer();
    m_current = drawing;
    m_position = 0;
    m_zoomStep = 0;
    m_offsetX = m_offsetY = 0;
    m_links.clear();
    m_focus = m_pressed = -1;
}

bool Player::Close(VX_FILE file)
{
    for (auto it = m_files.begin(); it != m_files.end(); ++it) {
        if (it->get() != file)
            continue;
        // The drawing is deselected before it is destroyed, which also stops the timer. No other
        // open drawing takes its place.
        if (m_current == file)
            Show(nullptr);
        m_files.erase(it);
        return true;
    }
    return false;
}

bool Player::Select(VX_FILE file)
{
    for (const auto &drawing : m_files) {
        if (drawing.get() != file)
            continue;
        // Selecting the drawing already shown keeps its position, zoom and running timer.
        if (m_current != drawing.get())
            Show(drawing.get());
        return true;
    }
    return false;
}

bool Player::GetInfo(VX_SVG_INFO *info) const
{
    if (!m_current)
        return false;
    if (info->mask & VX_INFO_WIDTH)
        info->width = static_cast<LONG>(m_current->size.width + 0.5);
    if (info->mask & VX_INFO_HEIGHT)
        info->height = static_cast<LONG>(m_current->size.height + 0.5);
    if (info->mask & VX_INFO_PLAYTIME)
        info->playTime = static_cast<LONG>(m_current->playTime + 0.5);
    if (info->mask & VX_INFO_FILESIZE)
        info->fileSize = m_current->fileSize;
    return true;
}

// The description is copied, but its frame stays the caller's. The old link areas belong to the
// former frame; nothing is drawn until the next render.
bool Player::SetDisplay(const VX_DISPLAY &display)
{
    m_display = display;
    m_links.clear();
    return true;
}

// Needs a message loop on the calling thread, since a timer without a window delivers its ticks
// there. A second call while playing changes nothing.
bool Player::Play()
{
    if (!m_current || !m_display)
        return false;
    if (m_timer)
        return true;
    UINT_PTR id = SetTimer(nullptr, 0, kFrameInterval, OnTimer);
    if (!id)
        return false;
    m_timer = id;
    m_timerThread = GetCurrentThreadId();
    TimerTable::Get().Add(m_timerThread, id, this);
    // The start is dated back by the time already played: resuming at 1500 with the tick count at
    // 10000 sets 8500, so Position again gives 1500.
    m_startTick = GetTickCount() - static_cast<DWORD>(m_position);
    Render();
    return true;
}

bool Player::Pause()
{
    if (!m_current)
        return false;
    m_position = Position();
    StopTimer();
    return true;
}

bool Player::Stop()
{
    if (!m_current)
        return false;
    StopTimer();
    // Set after StopTimer, which would otherwise overwrite it with the time played.
    m_position = 0;
    if (m_display)
        Render();
    return true;
}

void Player::Tick()
{
    if (!m_current || !m_display)
        return;
    Render();
}

// Needs a current drawing and a display; the callers check both. The links are cleared first, so a
// failed frame leaves none to click.
bool Player::Render()
{
    m_links.clear();
    return DeliverFrame(*m_current, *m_display,
                        {static_cast<double>(Position()), ZoomScale(m_zoomStep), m_offsetX, m_offsetY, m_focus, &m_links});
}

LONG Player::Position() const
{
    if (!m_timer)
        return m_position;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 are 512
    // ms.
    return static_cast<LONG>(GetTickCount() - m_startTick);
}

void Player::StopTimer()
{
    if (!m_timer)
        return;
    // Read while m_timer is still set; afterwards Position would return the old stored value.
    m_position = Position();
    // Forgotten first: a timer of another thread cannot be killed from here,
    // and its ticks then find no player.
    TimerTable::Get().Remove(m_timerThread, m_timer);
    KillTimer(nullptr, m_timer);
    m_timer = 0;
}

// Movements add up in frame pixels and are kept even when no frame can be drawn yet.
bool Player::Pan(int dx, int dy)
{
    // Kept far inside LONG whatever the caller adds up.
    constexpr double kLimit = 1 << 24;
    m_offsetX = std::clamp(m_offsetX + dx, -kLimit, kLimit);
    m_offsetY = std::clamp(m_offsetY + dy, -kLimit, kLimit);
    return Redraw();
}

bool Player::ZoomByPoint(int x, int y, int step)
{
    if (!m_current || !m_display || !UsableFrame(m_display->frame) || step < -VX_ZOOM_STEPS || step > VX_ZOOM_STEPS)
        return false;
    // The point's distance from where the unmoved drawing starts grows with
    // the scale; the offset takes up the difference.
    const RectD unmoved = DrawingArea(PlacementOf(*m_current, *m_display, {}));
    // Going from step 0 to 2 at x = 100, with the unmoved drawing at 0 and no offset, gives ratio
    // 2 and offset -100: the point formerly at 100 scales to 200 and lands on 100 again.
    const double ratio = ZoomScale(step) / ZoomScale(m_zoomStep);
    m_offsetX = (x - unmoved.x) * (1 - ratio) + m_offsetX * ratio;
    m_offsetY = (y - unmoved.y) * (1 - ratio) + m_offsetY * ratio;
    m_zoomStep = step;
    return Render();
}

bool Player::Redraw()
{
    if (!m_current || !m_display)
        return false;
    return Render();
}

int Player::LinkAt(int x, int y) const
{
    // The last link drawn lies on top.
    for (size_t i = m_links.size(); i-- > 0;)
        if (m_links[i].Contains(x, y))
            return static_cast<int>(i);
    return -1;
}

// Ignores an index of -1 or one past the present list, as the focus can be after a redraw with
// fewer links. The text passed is valid during the callback.
void Player::Raise(int link)
{
    if (!m_eventCallback || link < 0 || static_cast<size_t>(link) >= m_links.size())
        return;
    // The callback may redraw, which rebuilds the list: pass a copy.
    std::u16string target = m_links[static_cast<size_t>(link)].target;
    m_eventCallback(m_eventContext, VX_EVENT_LINK, reinterpret_cast<WPARAM>(target.c_str()));
}

// Returns whether the message is of a kind handled here, not whether it had an effect. A click
// counts when press and release hit the same link index.
bool Player::Input(UINT message, int xOrKey, int y)
{
    if (!m_current)
        return false;
    int count = static_cast<int>(m_links.size());
    switch (message) {
    case WM_LBUTTONDOWN:
        m_pressed = LinkAt(xOrKey, y);
        return true;
    case WM_LBUTTONUP: {
        int link = LinkAt(xOrKey, y);
        bool same = link >= 0 && link == m_pressed;
        m_pressed = -1;
        if (same)
            Raise(link);
        return true;
    }
    case WM_MOUSEMOVE:
        return true;
    // Focus moves in a circle: with three links, next goes from 2 to 0, and previous goes from 0,
    // or from no focus, to 2. Without links the movement keys do nothing, which also keeps the
    // modulo from dividing by zero.
    case WM_KEYDOWN:
        if (xOrKey == VX_KEY_ACTIVATE)
            Raise(m_focus);
        else if (count && (xOrKey == VX_KEY_NEXT || xOrKey == VX_KEY_DOWN))
            MoveFocus((m_focus + 1) % count);
        else if (count && xOrKey == VX_KEY_PREVIOUS)
            MoveFocus(m_focus <= 0 ? count - 1 : m_focus - 1);
        return true;
    default:
        return false;
    }
}

void Player::MoveFocus(int link)
{
    m_focus = link;
    if (m_display)
        Render();
}

void Player::SetEventCallback(VX_EVENTPROC callback, VX_CALLBACK_CONTEXT *context)
{
    m_eventCallback = callback;
    m_eventContext = context;
}

// Writes the loaded document as plain text, even if it came from a gzip file, and without the
// effects of time, zoom or pan. Empty text counts as a failure before the target file is touched.
bool Player::Pack(LPCWSTR target) const
{
    if (!m_current)
        return false;
    std::string text = SerialiseDrawing(m_current->doc.get());
    return !text.empty() && WriteDeviceFile(target, text);
}

}  // namespace vextor
