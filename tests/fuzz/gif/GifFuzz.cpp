// A received GIF shown on its slide, then played: its frame count, loop and
// play time read, and its first frames composed one over another as the
// slide player shows them.
#include "media/GifAnim.h"
#include "PictureFuzz.h"

namespace {

constexpr LPCWSTR kPicture = u"\\Fuzz\\picture.gif";
// Enough frames to compose over each other's disposal, few enough for speed.
constexpr int kFramesPlayed = 4;

void Play()
{
    Gif_GetFrameCount(kPicture);
    Gif_GetDurationMs(kPicture);
    int loopPresent = 0, loopCount = 0;
    Gif_GetLoopInfo(kPicture, &loopPresent, &loopCount);
    SIZE box = kSlideBox;
    GIF_DECODER *decoder = Gif_OpenDecoder(kPicture, &box, IMAGE_BACKGROUND_WHITE);
    if (!decoder)
        return;
    int error = 0, delay = 0, n = 0;
    while (n < kFramesPlayed && Gif_DecodeFrame(decoder, n, &error, &delay))
        n++;
    Gif_CloseDecoder(decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzPicture(data, size, kPicture, MEDIA_TYPE_GIF);
    Play();
    return 0;
}
