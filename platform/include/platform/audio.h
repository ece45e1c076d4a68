// The sound device: one microphone and one speaker of the device, driven by
// buffers the caller hands over and gets back as they fill or play out.
// Buffers move in sample time on the platform clock, so a driven clock moves
// them too. The microphone is the device folder's "audio/microphone.wav"; the
// speaker keeps what each open output device played as "audio/speaker-<n>.wav".
#pragma once

#include "platform/types.h"

typedef UINT MMRESULT;

struct HWAVEIN__;
typedef HWAVEIN__ *HWAVEIN;
typedef HWAVEIN *LPHWAVEIN;
struct HWAVEOUT__;
typedef HWAVEOUT__ *HWAVEOUT;
typedef HWAVEOUT *LPHWAVEOUT;

#define MMSYSERR_NOERROR 0
#define MMSYSERR_ERROR 1
#define MMSYSERR_BADDEVICEID 2
#define MMSYSERR_INVALHANDLE 5
#define MMSYSERR_NODRIVER 6
#define MMSYSERR_NOMEM 7
#define MMSYSERR_INVALFLAG 10
#define MMSYSERR_INVALPARAM 11

#define WAVERR_BADFORMAT 32
#define WAVERR_STILLPLAYING 33
#define WAVERR_UNPREPARED 34

// Either device, whichever the caller names.
#define WAVE_MAPPER ((UINT)-1)

// How an open device tells its owner; only a window, or no one, is served.
#define CALLBACK_TYPEMASK 0x00070000
#define CALLBACK_NULL 0x00000000
#define CALLBACK_WINDOW 0x00010000

// Posted to the callback window: wParam the device handle; for the data and
// done messages lParam is the buffer's WAVEHDR *.
#define MM_WOM_OPEN 0x3BB
#define MM_WOM_CLOSE 0x3BC
#define MM_WOM_DONE 0x3BD
#define MM_WIM_OPEN 0x3BE
#define MM_WIM_CLOSE 0x3BF
#define MM_WIM_DATA 0x3C0

#define WAVE_FORMAT_PCM 1

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
#pragma pack(pop)
typedef WAVEFORMATEX *LPWAVEFORMATEX;
typedef const WAVEFORMATEX *LPCWAVEFORMATEX;

// dwFlags of a buffer header.
#define WHDR_DONE 0x00000001
#define WHDR_PREPARED 0x00000002
#define WHDR_BEGINLOOP 0x00000004
#define WHDR_ENDLOOP 0x00000008
#define WHDR_INQUEUE 0x00000010

struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;  // input: the bytes the buffer holds when it comes back
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR *lpNext;
    DWORD_PTR reserved;
};
typedef WAVEHDR *LPWAVEHDR;

#define TIME_MS 0x0001
#define TIME_SAMPLES 0x0002

struct MMTIME {
    UINT wType;
    union {
        DWORD ms;
        DWORD sample;
    } u;
};
typedef MMTIME *LPMMTIME;

extern "C" {
// One device each.
PLATFORM_API UINT waveInGetNumDevs();
PLATFORM_API UINT waveOutGetNumDevs();

// The input takes 16-bit PCM, mono, 8000 Hz only; the output 16-bit PCM, one
// or two channels, 8000-48000 Hz. dwCallback is the HWND for CALLBACK_WINDOW.
PLATFORM_API MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                                 DWORD_PTR dwInstance, DWORD fdwOpen);
PLATFORM_API MMRESULT waveInClose(HWAVEIN hwi);
PLATFORM_API MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
PLATFORM_API MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
PLATFORM_API MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh);
// Recording starts at the microphone's first sample each time.
PLATFORM_API MMRESULT waveInStart(HWAVEIN hwi);
// Returns the buffer being filled if it holds anything; empty ones stay queued.
PLATFORM_API MMRESULT waveInStop(HWAVEIN hwi);
// Stops and returns every queued buffer.
PLATFORM_API MMRESULT waveInReset(HWAVEIN hwi);

PLATFORM_API MMRESULT waveOutOpen(LPHWAVEOUT phwo, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                                  DWORD_PTR dwInstance, DWORD fdwOpen);
PLATFORM_API MMRESULT waveOutClose(HWAVEOUT hwo);
PLATFORM_API MMRESULT waveOutPrepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
PLATFORM_API MMRESULT waveOutUnprepareHeader(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
PLATFORM_API MMRESULT waveOutWrite(HWAVEOUT hwo, LPWAVEHDR pwh, UINT cbwh);
PLATFORM_API MMRESULT waveOutPause(HWAVEOUT hwo);
PLATFORM_API MMRESULT waveOutRestart(HWAVEOUT hwo);
// Returns every queued buffer, ends any pause and sets the position to 0.
PLATFORM_API MMRESULT waveOutReset(HWAVEOUT hwo);
// The samples played since the open or the last reset, as TIME_SAMPLES or
// TIME_MS; any other type is answered in TIME_MS.
PLATFORM_API MMRESULT waveOutGetPosition(HWAVEOUT hwo, LPMMTIME pmmt, UINT cbmmt);
}
