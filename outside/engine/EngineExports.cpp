// The entries of "Engine.dll" the core library calls. An instance handle is
// the address of an EngineInstance; the release entries take the address of
// the caller's handle word and clear it.
#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "AmrRecorder.h"
#include "FirstFrame.h"
#include "MediaInput.h"
#include "SoundDecoder.h"
#include "SoundLength.h"
#include "SoundPlayer.h"
#include "VideoPlayer.h"

#define ENGINE_ENTRY extern "C" __attribute__((visibility("default")))

namespace {

// Larger raw AMR or MIDI files are not read whole.
constexpr int64_t kWholeFileLimit = 16 * 1024 * 1024;
constexpr int kMagicBytes = 16;

// A sound kept open between load and unload: the container FFmpeg reads, or
// the plain file of a sound timed by hand.
struct LoadedSound {
    std::unique_ptr<EngineSource> file;
    std::unique_ptr<MediaInput> media;
};

struct EngineInstance {
    ENGINE_CALLBACKS callbacks = {};
    LoadedSound loaded;
    SoundPlayer player;
    VideoPlayer video{callbacks};
};

EngineInstance *FromHandle(ULONG_PTR handle) {
    return reinterpret_cast<EngineInstance *>(handle);
}

int Release(ULONG_PTR *handleWord) {
    if (!handleWord)
        return 0;
    delete FromHandle(*handleWord);
    *handleWord = 0;
    return 1;
}

int Initialise(ULONG_PTR handle, const ENGINE_CALLBACKS *callbacks) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance || !callbacks)
        return 0;
    instance->callbacks = *callbacks;
    return 1;
}

std::string Head(EngineSource &source) {
    std::string head(kMagicBytes, '\0');
    int n = source.Read(reinterpret_cast<uint8_t *>(head.data()), kMagicBytes);
    head.resize(n > 0 ? static_cast<size_t>(n) : 0);
    source.Seek(0, SEEK_SET);
    return head;
}

// The two kinds FFmpeg times wrongly or not at all are read by hand.
int64_t HandTimedLength(EngineSource &source, bool *handled) {
    std::string head = Head(source);
    *handled = Amr_HasMagic(head) || Midi_HasMagic(head);
    if (!*handled)
        return -1;
    std::string bytes;
    if (!source.ReadAll(&bytes, kWholeFileLimit))
        return -1;
    return Amr_HasMagic(head) ? Amr_DurationMs(bytes) : Midi_DurationMs(bytes);
}

// Decodes the whole stream and counts its samples; -1 when nothing decodes.
int64_t DecodedLengthMs(MediaInput &input, int stream, AVCodecContext *decoder, bool countAll) {
    FramePtr frame(av_frame_alloc());
    if (!frame || !input.NextFrame(decoder, stream, frame.get()))
        return -1;
    if (!countAll)
        return 0;
    int64_t samples = frame->nb_samples;
    while (input.NextFrame(decoder, stream, frame.get()))
        samples += frame->nb_samples;
    int rate = decoder->sample_rate;
    return rate > 0 ? av_rescale(samples, 1000, rate) : -1;
}

// The stream's own length, else its decoded samples; -1 when it does not
// decode at all.
int64_t ContainerSoundLength(MediaInput &input) {
    int stream = input.FindStream(AVMEDIA_TYPE_AUDIO);
    CodecContextPtr decoder = input.OpenDecoder(stream);
    if (!decoder)
        return -1;
    int64_t own = input.StreamDurationMs(stream);
    int64_t decoded = DecodedLengthMs(input, stream, decoder.get(), own < 0);
    if (decoded < 0)
        return -1;
    return own >= 0 ? own : decoded;
}

// Length of the sound; the opened sound is handed out through `keep` when
// the caller wants it.
int64_t SoundLength(EngineInstance &instance, LPCWSTR path, EngineUse use, LoadedSound *keep) {
    std::unique_ptr<EngineSource> source = EngineSource::Open(path, instance.callbacks, use);
    if (!source)
        return -1;
    bool handled = false;
    int64_t length = HandTimedLength(*source, &handled);
    if (handled) {
        if (length >= 0 && keep)
            keep->file = std::move(source);
        return length;
    }
    std::unique_ptr<MediaInput> input = MediaInput::Open(std::move(source));
    if (!input)
        return -1;
    length = ContainerSoundLength(*input);
    if (length >= 0 && keep)
        keep->media = std::move(input);
    return length;
}

int ClampMs(int64_t ms) {
    return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

// The loaded sound's samples, decoded at its first play; the file stays open
// as a container until the sound is unloaded.
bool DecodeLoaded(EngineInstance &instance) {
    if (instance.player.HasSamples())
        return true;
    LoadedSound &loaded = instance.loaded;
    std::unique_ptr<EngineSource> source =
        loaded.media ? MediaInput::Close(std::move(loaded.media)) : std::move(loaded.file);
    if (source && source->Seek(0, SEEK_SET) != 0)
        source.reset();
    loaded.media = MediaInput::Open(std::move(source));
    PcmSound pcm;
    if (!loaded.media || !Pcm_Decode(*loaded.media, kPcmMaxPlayFrames, &pcm))
        return false;
    instance.player.SetSamples(std::move(pcm));
    return true;
}

AmrRecorder *RecorderFromHandle(ULONG_PTR handle) {
    return reinterpret_cast<AmrRecorder *>(handle);
}

std::unique_ptr<MediaInput> OpenVideo(EngineInstance &instance, LPCWSTR path) {
    return MediaInput::Open(EngineSource::Open(path, instance.callbacks, ENGINE_USE_MEASURE));
}

}  // namespace

ENGINE_ENTRY ULONG_PTR GetAudioEngine() {
    return reinterpret_cast<ULONG_PTR>(new (std::nothrow) EngineInstance());
}

ENGINE_ENTRY ULONG_PTR GetVideoEngine() {
    return reinterpret_cast<ULONG_PTR>(new (std::nothrow) EngineInstance());
}

ENGINE_ENTRY int Audio_Init(ULONG_PTR handle, LPCWSTR, HINSTANCE, const ENGINE_CALLBACKS *callbacks) {
    return Initialise(handle, callbacks);
}

ENGINE_ENTRY int Video_Init(ULONG_PTR handle, LPCWSTR, HINSTANCE, const ENGINE_CALLBACKS *callbacks) {
    return Initialise(handle, callbacks);
}

ENGINE_ENTRY int UnInit(ULONG_PTR *handleWord) {
    return Release(handleWord);
}

ENGINE_ENTRY int DestroyVideoEngine(ULONG_PTR *handleWord) {
    return Release(handleWord);
}

ENGINE_ENTRY int Audio_GetEngineType() {
    // It decodes QCELP and EVRC, so callers probe QCELP sounds for EVRC.
    return ENGINE_TYPE_EVRC_PROBE;
}

ENGINE_ENTRY int Audio_GetAudioFileDuration(ULONG_PTR handle, LPCWSTR path) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance)
        return -1;
    int64_t ms = SoundLength(*instance, path, ENGINE_USE_MEASURE, nullptr);
    return ms < 0 ? -1 : ClampMs(ms);
}

// The window hears the playback of the sound; the sound stays open until it
// is unloaded or replaced.
ENGINE_ENTRY int Audio_LoadFile(ULONG_PTR handle, LPCWSTR path, HWND window, int) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance)
        return 0;
    instance->player.SetLoaded(false, nullptr);
    instance->loaded = LoadedSound();
    int64_t ms = SoundLength(*instance, path, ENGINE_USE_PLAY, &instance->loaded);
    instance->player.SetLoaded(ms >= 0, window);
    return ms < 0 ? 0 : ClampMs(ms);
}

ENGINE_ENTRY int Audio_UnloadFile(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    if (instance) {
        instance->player.SetLoaded(false, nullptr);
        instance->loaded = LoadedSound();
    }
    return 1;
}

ENGINE_ENTRY int Audio_Play(ULONG_PTR handle, int startMs, int repeats, int notify, int volume) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance || !instance->player.Loaded() || !DecodeLoaded(*instance))
        return 0;
    return instance->player.Play(startMs, repeats, notify != 0, volume) ? 1 : 0;
}

ENGINE_ENTRY int Audio_Pause(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    return instance && instance->player.Pause() ? 1 : 0;
}

ENGINE_ENTRY int Audio_Stop(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance)
        return 0;
    instance->player.Stop();
    return 1;
}

ENGINE_ENTRY int Audio_GetState(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    return instance ? instance->player.State() : ENGINE_AUDIO_EMPTY;
}

// Only AMR-NB is recorded, through the encoder module; the type of 0 asks
// for a kind there is no encoder for.
ENGINE_ENTRY ULONG_PTR GetRecordEngine(int type) {
    if (type == 0)
        return 0;
    return reinterpret_cast<ULONG_PTR>(AmrRecorder::Create().release());
}

ENGINE_ENTRY int Record_Start(ULONG_PTR handle, LPCWSTR path, HWND window, int limit, int) {
    AmrRecorder *recorder = RecorderFromHandle(handle);
    return recorder && recorder->Start(path, window, limit) ? 1 : 0;
}

ENGINE_ENTRY int Record_Stop(ULONG_PTR handle) {
    AmrRecorder *recorder = RecorderFromHandle(handle);
    if (!recorder)
        return 0;
    recorder->Stop();
    return 1;
}

ENGINE_ENTRY int DestroyRecordEngine(ULONG_PTR *handleWord) {
    if (!handleWord)
        return 0;
    delete RecorderFromHandle(*handleWord);
    *handleWord = 0;
    return 1;
}

ENGINE_ENTRY int Video_GetVideoInfo(ULONG_PTR handle, LPCWSTR path, int *width, int *height, int *duration, int) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance)
        return 0;
    std::unique_ptr<MediaInput> input = OpenVideo(*instance, path);
    int stream = input ? input->FindStream(AVMEDIA_TYPE_VIDEO) : -1;
    if (stream < 0)
        return 0;
    const AVCodecParameters *parameters = input->Format()->streams[stream]->codecpar;
    if (parameters->width <= 0 || parameters->height <= 0)
        return 0;
    if (width)
        *width = parameters->width;
    if (height)
        *height = parameters->height;
    if (duration)
        *duration = ClampMs(std::max<int64_t>(0, input->StreamDurationMs(stream)));
    return 1;
}

ENGINE_ENTRY PACKED_DIB *Video_LoadFirstFrame(ULONG_PTR handle, LPCWSTR path, const int *box) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance || !box)
        return nullptr;
    std::unique_ptr<MediaInput> input = OpenVideo(*instance, path);
    return input ? FirstFrame_Load(*input, instance->callbacks, box[0], box[1]) : nullptr;
}

ENGINE_ENTRY int Video_LoadFile(ULONG_PTR handle, LPCWSTR path, int) {
    EngineInstance *instance = FromHandle(handle);
    return instance ? instance->video.Load(path) : ENGINE_VIDEO_BAD_FILE;
}

ENGINE_ENTRY int Video_UnloadFile(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance)
        return 0;
    instance->video.Unload();
    return 1;
}

ENGINE_ENTRY int Video_SetEngine(ULONG_PTR handle, HWND window, int left, int top, int right, int bottom) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance)
        return 0;
    instance->video.Bind(window, RECT{left, top, right, bottom});
    return 1;
}

ENGINE_ENTRY int Video_ResetRegion(ULONG_PTR handle, HWND window, int left, int top, int right, int bottom) {
    return Video_SetEngine(handle, window, left, top, right, bottom);
}

ENGINE_ENTRY int Video_SetConfig(ULONG_PTR handle, int key, DWORD value) {
    EngineInstance *instance = FromHandle(handle);
    if (!instance || key != ENGINE_VIDEO_CONFIG_BACKGROUND)
        return 0;
    instance->video.SetBackground(value);
    return 1;
}

ENGINE_ENTRY HWND Video_GetParentWnd(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    return instance ? instance->video.Window() : nullptr;
}

ENGINE_ENTRY int Video_Play(ULONG_PTR handle, int volume) {
    EngineInstance *instance = FromHandle(handle);
    return instance && instance->video.Play(std::clamp(volume, 0, 100)) ? 1 : 0;
}

// The value is the caller's own; the caller tells its window of the pause.
ENGINE_ENTRY int Video_Pause(ULONG_PTR handle, int) {
    EngineInstance *instance = FromHandle(handle);
    return instance && instance->video.Pause() ? 1 : 0;
}

ENGINE_ENTRY int Video_Stop(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    return instance && instance->video.Stop() ? 1 : 0;
}

ENGINE_ENTRY int Video_GetState(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    return instance ? instance->video.State() : ENGINE_VIDEO_EMPTY;
}

// The caller frees it through the instance's free callback.
ENGINE_ENTRY PACKED_DIB *Video_CaptureCurrentFrame(ULONG_PTR handle) {
    EngineInstance *instance = FromHandle(handle);
    return instance ? instance->video.Capture() : nullptr;
}

ENGINE_ENTRY int Video_GetEngineType() {
    return ENGINE_VIDEO_TYPE_PLAIN;
}

// This engine keeps no flags: the value is left as the caller set it.
ENGINE_ENTRY int Video_GetFlag(ULONG_PTR, int, DWORD *) {
    return 0;
}

// Sounds play on the audio instance's own player, never the video one.
ENGINE_ENTRY int Audio_IsUseVideoPlayer(ULONG_PTR) {
    return 0;
}
