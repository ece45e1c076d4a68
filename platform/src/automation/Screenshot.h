// The process's screen image, shared by the screenshot calls and the socket
// server that composes it for other processes of the device.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/Pixels.h"

namespace plat::automation {

struct ScreenImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<plat::gdi::Rgb> pixels;  // rows top first
};

// The desktop with this process's visible top-level windows over it, bottom
// to top, at the screen's size.
ScreenImage ComposeProcessScreen();
// Paints what is pending on the calling thread's windows first, so the image
// shows what that thread has been asked to draw.
ScreenImage PaintAndComposeProcessScreen();
// The image as a PNG file at a host path (UTF-8).
bool WritePng(const char *hostPath, const ScreenImage &image);

}  // namespace plat::automation
