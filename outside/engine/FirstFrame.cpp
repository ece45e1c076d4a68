#include "FirstFrame.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

struct ScaledFrame {
    int width = 0;   // even
    int height = 0;  // even
    std::vector<uint8_t> planes;
    uint8_t *data[4] = {};
    int linesize[4] = {};
};

// Scales to YUV 4:2:0 at the given even size.
bool ScaleToYuv(const AVFrame *frame, ScaledFrame *out) {
    int size = av_image_get_buffer_size(AV_PIX_FMT_YUV420P, out->width, out->height, 1);
    if (size <= 0)
        return false;
    out->planes.resize(static_cast<size_t>(size));
    if (av_image_fill_arrays(out->data, out->linesize, out->planes.data(), AV_PIX_FMT_YUV420P, out->width,
                             out->height, 1) < 0)
        return false;
    SwsContext *sws = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                     out->width, out->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC, nullptr, nullptr,
                                     nullptr);
    if (!sws)
        return false;
    int rows = sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out->data, out->linesize);
    sws_freeContext(sws);
    return rows > 0;
}

bool DecodeFirst(MediaInput &input, AVFrame *frame) {
    int stream = input.FindStream(AVMEDIA_TYPE_VIDEO);
    CodecContextPtr decoder = input.OpenDecoder(stream);
    return decoder && input.NextFrame(decoder.get(), stream, frame) && frame->width > 0 && frame->height > 0;
}

}  // namespace

PACKED_DIB *FirstFrame_Load(MediaInput &input, const ENGINE_CALLBACKS &callbacks, int boxWidth, int boxHeight) {
    if (!callbacks.pfnAllocDib || !callbacks.pfnYuv420ToRgb24 || boxWidth <= 0 || boxHeight <= 0)
        return nullptr;
    FramePtr frame(av_frame_alloc());
    if (!frame || !DecodeFirst(input, frame.get()))
        return nullptr;
    int width = boxWidth, height = boxHeight;
    FitSize(frame->width, frame->height, &width, &height);
    ScaledFrame scaled;
    scaled.width = (width + 1) & ~1;
    scaled.height = (height + 1) & ~1;
    if (!ScaleToYuv(frame.get(), &scaled))
        return nullptr;
    // A bitmap row padded to 4 bytes is not a whole number of pixels for most
    // widths, so the conversion writes a tight buffer first, bottom row first.
    std::vector<BYTE> rgb(static_cast<size_t>(scaled.width) * scaled.height * 3);
    callbacks.pfnYuv420ToRgb24(rgb.data(), scaled.width, scaled.data[0], scaled.data[1], scaled.data[2],
                               scaled.linesize[0], scaled.linesize[1], scaled.width, -scaled.height);
    PACKED_DIB *dib = callbacks.pfnAllocDib(width, height, 24);
    if (!dib)
        return nullptr;
    BYTE *bits = reinterpret_cast<BYTE *>(dib) + dib->header.biSize + dib->header.biClrUsed * sizeof(RGBQUAD);
    size_t dibRow = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    size_t scratchRow = static_cast<size_t>(scaled.width) * 3;
    // The picture's top rows are the scratch buffer's last ones.
    size_t skipped = static_cast<size_t>(scaled.height - height);
    for (int row = 0; row < height; ++row)
        std::memcpy(bits + row * dibRow, rgb.data() + (row + skipped) * scratchRow, static_cast<size_t>(width) * 3);
    return dib;
}
