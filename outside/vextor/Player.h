// One player: the drawings it has open, the selected one, where it shows
// them, its clock and its link focus.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "Renderer.h"
#include "SvgTree.h"
#include "vextor/Vextor.h"

namespace vextor {

struct Drawing {
    DocPtr doc;
    SizeD size;
    double playTime = 0;
    LONG fileSize = 0;
};

// The drawing of a device file (inflated when gzip-compressed); null when it
// cannot be read, parsed or sized.
std::unique_ptr<Drawing> LoadDrawing(LPCWSTR path);

class Player {
public:
    Player() = default;
    ~Player();
    Player(const Player &) = delete;
    Player &operator=(const Player &) = delete;

    VX_FILE Open(LPCWSTR path);
    bool Close(VX_FILE file);
    bool Select(VX_FILE file);
    bool GetInfo(VX_SVG_INFO *info) const;
    bool SetDisplay(const VX_DISPLAY &display);
    bool Play();
    bool Pause();
    // The clock back at 0, stopped, and that frame shown.
    bool Stop();
    bool Pan(int dx, int dy);
    // Scales the fitted drawing by the square root of 2 per step (-4..4,
    // absolute), keeping the drawing's point under (x, y) where it is.
    bool ZoomByPoint(int x, int y, int step);
    bool Redraw();
    bool Input(UINT message, int xOrKey, int y);
    void SetEventCallback(VX_EVENTPROC callback, VX_CALLBACK_CONTEXT *context);
    bool Pack(LPCWSTR target) const;

    // The timer's tick: the frame at the time played since Play.
    void Tick();

private:
    // Makes `drawing` the shown one, from its start, unzoomed and unpanned.
    void Show(Drawing *drawing);
    LONG Position() const;
    bool Render();
    void MoveFocus(int link);
    void StopTimer();
    int LinkAt(int x, int y) const;
    void Raise(int link);

    std::vector<std::unique_ptr<Drawing>> m_files;
    Drawing *m_current = nullptr;
    std::optional<VX_DISPLAY> m_display;
    UINT_PTR m_timer = 0;
    DWORD m_timerThread = 0;
    DWORD m_startTick = 0;
    LONG m_position = 0;
    int m_zoomStep = 0;
    double m_offsetX = 0;
    double m_offsetY = 0;
    std::vector<LinkArea> m_links;
    int m_pressed = -1;
    int m_focus = -1;
    VX_EVENTPROC m_eventCallback = nullptr;
    VX_CALLBACK_CONTEXT *m_eventContext = nullptr;
};

struct FrameRequest {
    double time = 0;  // ms
    double zoom = 1;
    double offsetX = 0;
    double offsetY = 0;
    int focus = -1;                       // the link drawn with a focus frame
    std::vector<LinkArea> *links = nullptr;  // receives the links' areas
};

// Renders `drawing` into the display's frame and runs its callbacks.
bool DeliverFrame(const Drawing &drawing, const VX_DISPLAY &display, const FrameRequest &request);

}  // namespace vextor
