// A decoded video frame fitted into a box, never enlarged, as the rows of a
// 24-bit bitmap. Every picture the engine gives or draws is made here, with
// the instance's colour callback, so a first frame, a played frame and a
// captured one have the same colours.
#pragma once

#include <vector>

#include "MediaInput.h"

struct SwsContext;

struct FittedPicture {
    int width = 0;
    int height = 0;
    std::vector<BYTE> rows;  // bottom row first, each padded to 4 bytes

    bool Empty() const { return rows.empty(); }
};

class FrameFitter {
public:
    FrameFitter() = default;
    ~FrameFitter();
    FrameFitter(const FrameFitter &) = delete;
    FrameFitter &operator=(const FrameFitter &) = delete;

    // False when the box is empty, the colour callback is missing or the
    // frame does not scale.
    bool Fit(const AVFrame *frame, const ENGINE_CALLBACKS &callbacks, int boxWidth, int boxHeight,
             FittedPicture *out);

private:
    SwsContext *m_scaler = nullptr;  // kept between frames of one size
};

// A copy in a bitmap from the allocation callback; null without it.
PACKED_DIB *FittedPicture_ToDib(const FittedPicture &picture, const ENGINE_CALLBACKS &callbacks);
