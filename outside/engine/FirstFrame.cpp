/*
 * Takes the first frame the video decoder yields, fits it with a FrameFitter used just this once,
 * and copies the result into a bitmap from the callback.
 */
#include "FirstFrame.h"

#include "FittedFrame.h"

PACKED_DIB *FirstFrame_Load(MediaInput &input, const ENGINE_CALLBACKS &callbacks, int boxWidth, int boxHeight) {
    if (!callbacks.pfnAllocDib || !callbacks.pfnYuv420ToRgb24 || boxWidth <= 0 || boxHeight <= 0)
        return nullptr;
    int stream = input.FindStream(AVMEDIA_TYPE_VIDEO);
    // A missing video stream arrives here as -1, which OpenDecoder turns into null.
    CodecContextPtr decoder = input.OpenDecoder(stream);
    FramePtr frame(av_frame_alloc());
    if (!decoder || !frame || !input.NextFrame(decoder.get(), stream, frame.get()))
        return nullptr;
    FrameFitter fitter;
    FittedPicture picture;
    if (!fitter.Fit(frame.get(), callbacks, boxWidth, boxHeight, &picture))
        return nullptr;
    return FittedPicture_ToDib(picture, callbacks);
}
