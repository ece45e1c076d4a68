/*
 * Asks the audio engine, the video engine or the GIF decoder for a playing time. The two engine
 * paths prepare DRM first and turn failure into SMIL_NO_MEASUREMENT; the GIF path passes the
 * decoder's answer on unchanged.
 */
#include "store/SmilMeasure.h"

#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "media/GifAnim.h"
#include "media/MediaEngine.h"

namespace {

// Measuring a protected file must never use up one of its counts.
void PrepareMeasureDrm(LPCWSTR path)
{
    if (Drm_CheckFile(path, FALSE, nullptr) != DRM_CHECK_NONE)
        Drm_SetOpenOptions(FALSE, nullptr, FALSE);
}

}  // namespace

LONG SmilMeasure_SoundLength(LPCWSTR path)
{
    QVR_AudioEngine *engine = QVR_Global::InitAudioInstance();
    if (!engine)
        return SMIL_NO_MEASUREMENT;
    // Has to precede the engine call, which takes no DRM options as arguments.
    PrepareMeasureDrm(path);
    int ms = engine->GetAudioFileDuration(path);
    // Zero is kept as a real length.
    return ms < 0 ? SMIL_NO_MEASUREMENT : ms;
}

LONG SmilMeasure_VideoLength(LPCWSTR path)
{
    QVR_VideoEngine *engine = QVR_Global::InitVideoInstance();
    if (!engine)
        return SMIL_NO_MEASUREMENT;
    PrepareMeasureDrm(path);
    int ms = 0;
    if (!engine->GetVideoInfo(path, nullptr, nullptr, &ms, 0))
        return SMIL_NO_MEASUREMENT;
    return ms;
}

LONG SmilMeasure_GifPlayTime(LPCWSTR path)
{
    return Gif_GetDurationMs(path);
}
