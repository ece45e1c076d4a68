#include "FittedFrame.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// The source fitted into the box, never enlarged, each side at least 1 (the
// rule the picture code fits every picture by).
void FitSize(int width, int height, int *boxWidth, int *boxHeight) {
    double f = std::min(static_cast<double>(*boxWidth) / width, static_cast<double>(*boxHeight) / height);
    f = std::min(f, 1.0);
    *boxWidth = std::max(1, static_cast<int>(width * f + 0.5));
    *boxHeight = std::max(1, static_cast<int>(height * f + 0.5));
}

size_t DibRowBytes(int width) {
    return (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
}

}  // namespace

FrameFitter::~FrameFitter() {
    sws_freeContext(m_scaler);
}

bool FrameFitter::Fit(const AVFrame *frame, const ENGINE_CALLBACKS &callbacks, int boxWidth, int boxHeight,
                      FittedPicture *out) {
    if (!callbacks.pfnYuv420ToRgb24 || boxWidth <= 0 || boxHeight <= 0 || frame->width <= 0 || frame->height <= 0)
        return false;
    int width = boxWidth, height = boxHeight;
    FitSize(frame->width, frame->height, &width, &height);
    // The colour conversion takes whole 2 x 2 blocks: the frame is scaled to
    // even sides and the odd last row or column cut off afterwards.
    const int evenWidth = (width + 1) & ~1;
    const int evenHeight = (height + 1) & ~1;
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                    evenWidth, evenHeight, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                    nullptr);
    int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, evenWidth, evenHeight, 1);
    if (!m_scaler || size <= 0)
        return false;
    std::vector<uint8_t> planes(static_cast<size_t>(size));
    uint8_t *data[4] = {};
    int linesize[4] = {};
    if (av_image_fill_arrays(data, linesize, planes.data(), AV_PIX_FMT_YUV420P, evenWidth, evenHeight, 1) < 0 ||
        sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, data, linesize) <= 0)
        return false;
    // A bitmap row padded to 4 bytes is not a whole number of pixels for most
    // widths, so the conversion writes a tight buffer first, bottom row first.
    std::vector<BYTE> rgb(static_cast<size_t>(evenWidth) * evenHeight * 3);
    callbacks.pfnYuv420ToRgb24(rgb.data(), evenWidth, data[0], data[1], data[2], linesize[0], linesize[1], evenWidth,
                               -evenHeight);
    const size_t rowBytes = DibRowBytes(width);
    const size_t scratchRow = static_cast<size_t>(evenWidth) * 3;
    // The picture's top rows are the scratch buffer's last ones.
    const size_t skipped = static_cast<size_t>(evenHeight - height);
    out->width = width;
    out->height = height;
    out->rows.assign(rowBytes * height, 0);
    for (int row = 0; row < height; ++row)
        std::memcpy(out->rows.data() + row * rowBytes, rgb.data() + (row + skipped) * scratchRow,
                    static_cast<size_t>(width) * 3);
    return true;
}

PACKED_DIB *FittedPicture_ToDib(const FittedPicture &picture, const ENGINE_CALLBACKS &callbacks) {
    if (picture.Empty() || !callbacks.pfnAllocDib)
        return nullptr;
    PACKED_DIB *dib = callbacks.pfnAllocDib(picture.width, picture.height, 24);
    if (!dib)
        return nullptr;
    BYTE *bits = reinterpret_cast<BYTE *>(dib) + dib->header.biSize + dib->header.biClrUsed * sizeof(RGBQUAD);
    std::memcpy(bits, picture.rows.data(), picture.rows.size());
    return dib;
}
