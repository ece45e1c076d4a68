// The SVG player library bound through the platform's loader, a frame the
// tests own, and drawings written into the test device.
#pragma once

#include <string>
#include <vector>

#include "platform/windows.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"
#include "vextor/Vextor.h"

namespace vt {

// The opening of every test drawing, up to its size attributes.
inline const char kHeader[] = "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" ";

// "Vextor.dll" as the system loads it, with every entry bound.
struct Entries {
    VX_CreatePlayerProc CreatePlayer = nullptr;
    VX_ReleasePlayerProc ReleasePlayer = nullptr;
    VX_OpenFileProc OpenFile = nullptr;
    VX_CloseFileProc CloseFile = nullptr;
    VX_SelectFileProc SelectFile = nullptr;
    VX_GetSVGInfoProc GetSVGInfo = nullptr;
    VX_SetDisplayParamProc SetDisplayParam = nullptr;
    VX_GetFirstFrameProc GetFirstFrame = nullptr;
    VX_PlayProc Play = nullptr;
    VX_PauseProc Pause = nullptr;
    VX_PanProc Pan = nullptr;
    VX_InvalidateRectProc InvalidateRect = nullptr;
    VX_SetEventProc SetEvent = nullptr;
    VX_SetCallbackProc SetCallback = nullptr;
    VX_PackProc Pack = nullptr;
    VX_StopProc Stop = nullptr;
    VX_ZoomByPointProc ZoomByPoint = nullptr;
};

class Library {
public:
    Library();
    ~Library();
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    bool Complete() const;
    const Entries &operator*() const { return m_entries; }
    const Entries *operator->() const { return &m_entries; }

private:
    HMODULE m_module;
    Entries m_entries;
};

// A 24-bit top-down frame with the callbacks a view would give: the fill
// paints the background white, frame-ready counts frames.
class Frame {
public:
    Frame(LONG width, LONG height, LONG option = VX_DISPLAY_ACTUAL);

    const VX_DISPLAY *Display() const { return &m_display; }
    VX_CALLBACK_CONTEXT *Context() { return &m_context; }
    // B,G,R of a pixel.
    std::vector<int> Pixel(LONG x, LONG y) const;
    bool IsRed(LONG x, LONG y) const;
    bool IsWhite(LONG x, LONG y) const;
    // The first column of row y that is red, -1 when none.
    LONG FirstRedColumn(LONG y) const;
    LONG Position() const { return m_frame.position; }
    int Frames() const { return m_frames; }
    const std::vector<BYTE> &Bytes() const { return m_pixels; }

private:
    static int Fill(VX_FRAME_BUFFER *frame, const VX_RECT *area, VX_CALLBACK_CONTEXT *context);
    static int Ready(VX_FRAME_BUFFER *frame, VX_CALLBACK_CONTEXT *context);

    std::vector<BYTE> m_pixels;
    VX_FRAME_BUFFER m_frame{};
    VX_CALLBACK_CONTEXT m_context{};
    VX_DISPLAY m_display{};
    int m_frames = 0;
};

// Takes and dispatches every message of this thread that is waiting
// (timer ticks included).
void Pump();

class VextorTest : public DeviceTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a drawing into "\My Documents" and returns its device path.
    std::u16string Place(const std::string &name, const std::string &bytes);

    Library library;
    VX_PLAYER player = nullptr;
};

}  // namespace vt
