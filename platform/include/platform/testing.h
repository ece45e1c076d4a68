// Test support: only tests, tools and hosts include this header.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

// Switches the device root of this process to a host folder (made on first use).
PLATFORM_API void Test_SetDevice(const char *hostFolder);
// The host folder of the current device.
PLATFORM_API std::string Test_GetDevice();

// Driven clock: wall time starts at the given UTC time and it and the tick
// count move only when advanced.
PLATFORM_API void Test_DriveClock(const SYSTEMTIME &utc);
PLATFORM_API void Test_AdvanceClock(ULONGLONG ms);
PLATFORM_API void Test_UseHostClock();

struct TEST_MESSAGE_BOX {
    HWND owner;
    std::u16string text;
    std::u16string caption;
    UINT type;
};
// Every message box this process showed since the last clear, oldest first.
PLATFORM_API std::vector<TEST_MESSAGE_BOX> Test_ReadMessageBoxJournal();
PLATFORM_API void Test_ClearMessageBoxJournal();

struct TEST_LAUNCH {
    std::string time;      // UTC, ISO 8601
    // UTF-8. A program's device path and arguments; for "shell" the file or
    // URL and "verb=V; show=N; directory=D; parameters=P"; for "call"
    // "phone" and the number; for "camera" "camera" and the request's
    // fields, "mode=N; ...; file=F" (Test_ReadCameraJournal reads them), F
    // the picture or clip made (empty when none was).
    std::string program;
    std::string args;
    std::string outcome;   // "started", "journal" or "failed"; requests that start
                           // nothing: "shell", "call" and "camera"
};
// The device's launch journal, oldest first.
PLATFORM_API std::vector<TEST_LAUNCH> Test_ReadLaunchJournal();

// A capture of the camera dialog as its launch-journal line gives it: what
// the caller asked for and the file made (empty when none was).
struct TEST_CAMERA_CALL {
    std::string time;
    DWORD mode;
    DWORD quality;
    DWORD types;
    DWORD width;
    DWORD height;
    DWORD limit;  // seconds
    DWORD budget;
    std::u16string folder;
    std::u16string title;
    std::u16string file;
};
// The camera's lines of the launch journal, oldest first. A field's text
// runs to the next field's key; the title, the caller's text, runs to the
// line's last "; file=".
PLATFORM_API std::vector<TEST_CAMERA_CALL> Test_ReadCameraJournal();

// Makes GetDateFormatW and GetTimeFormatW fail while set.
PLATFORM_API void Test_SetLocaleFormatFailure(bool fail);

// The live objects of the GDI handle table other than stock objects: device
// contexts, bitmaps, brushes, pens, fonts and icons not yet deleted.
PLATFORM_API int Test_CountGdiObjects();

// A module name that then fails to load wherever it would have been found;
// null clears every hidden name.
PLATFORM_API void Test_HideModule(LPCWSTR name);

// Wraps a device file as an installed protected container and gives its
// content URI these remaining counts per right (-1 unlimited, 0 none). A file
// that already is a container keeps its bytes and URI; its rights are replaced.
PLATFORM_API void Test_MarkDrmFile(LPCWSTR path, int play, int display, int forward);
struct TEST_DRM_ERROR {
    HWND owner;
    HRESULT code;
    std::u16string path;
    DWORD flags;
};
PLATFORM_API std::vector<TEST_DRM_ERROR> Test_ReadDrmErrorJournal();
// Stored count of a right of a protected file (-1 unlimited, 0 none); -2
// when the file is no container or its URI has no installed rights.
PLATFORM_API int Test_GetDrmCount(LPCWSTR path, DWORD right);
// Installs a rights object (rights XML as received) for a content URI, as a
// separate delivery would; the URI's earlier rights are replaced. False when
// the object does not parse.
PLATFORM_API bool Test_InstallDrmRights(const std::string &uri, const std::string &rightsXml);
// The content URI of a protected container; empty when the file is none.
PLATFORM_API std::string Test_GetDrmContentUri(LPCWSTR path);
// The bytes of a content container as a sender builds one: `headers` are
// "Name: value" CR LF lines (an "Encryption-Method" line marks encrypted data).
PLATFORM_API std::string Test_BuildDrmContainer(const std::string &contentType, const std::string &uri,
                                                const std::string &headers, const std::string &data);

// From now on CoCreateGuid answers the same sequence of GUIDs for the same
// seed, in this process.
PLATFORM_API void Test_SeedGuids(ULONGLONG seed);

// ---- user notifications and power ----

struct TEST_USER_NOTIFICATION {
    HANDLE handle;
    std::u16string application;
    std::u16string arguments;
    SYSTEMTIME start;  // local, as set
};
// This process's pending user notifications, oldest handle first.
PLATFORM_API std::vector<TEST_USER_NOTIFICATION> Test_ListUserNotifications();

struct TEST_POWER_REQUEST {
    std::string time;   // UTC, ISO 8601
    DWORD processId;
    std::string state;  // UTF-8; empty when none was named
    DWORD flags;
    DWORD options;
};
// The device's power journal: every SetSystemPowerState, oldest first.
PLATFORM_API std::vector<TEST_POWER_REQUEST> Test_ReadPowerJournal();

struct TEST_IDLE_TIMER_RESETS {
    DWORD count;
    SYSTEMTIME last;  // UTC, to the second; all zero when there was none
};
// The device's SystemIdleTimerReset calls, from every process.
PLATFORM_API TEST_IDLE_TIMER_RESETS Test_GetIdleTimerResets();

struct TEST_POWER_REQUIREMENT {
    HANDLE handle;        // as its own process holds it
    std::u16string device;
    int state;            // a CEDEVICE_POWER_STATE, D0-D4
    DWORD flags;
    DWORD processId;
    std::string time;     // UTC, ISO 8601, when it was set
};
// The power requirements held on the device, from every live process, oldest
// first.
PLATFORM_API std::vector<TEST_POWER_REQUIREMENT> Test_ReadPowerRequirements();

// ---- message store ----

// Makes the device's message store hold stores of these display names (the
// first of them named "SMS" in any case gets the folders). Only before the
// device's first logon; false afterwards or when a name is empty.
PLATFORM_API bool Test_CreateMessageStores(const std::vector<std::u16string> &names);
// Waits until every store change committed so far has reached this process's
// advise sinks; false when that took longer than `timeoutMs`.
PLATFORM_API bool Test_WaitForStoreNotifications(DWORD timeoutMs = 5000);
// Places the key cursor of the store "SMS": the next object gets the first
// free key after `key`.
PLATFORM_API void Test_SetStoreKeyCursor(ULONG key);

struct TEST_MAIL_CALL {
    LONGLONG sequence;
    std::string time;       // UTC, ISO 8601
    DWORD processId;
    std::string call;       // "MailSwitchToFolder", "MailDisplayMessage", "MailComposeMessage",
                            // "MailHost_ChooseCommand"
    std::string arguments;  // UTF-8
    HRESULT result;
};
// The device's recorded Mail* calls in sequence order.
PLATFORM_API std::vector<TEST_MAIL_CALL> Test_ReadMailCalls();
// The sequence of the last Mail* call this thread recorded (the key of
// MailHost_ReadRequest); 0 when it recorded none or its record failed.
PLATFORM_API LONGLONG Test_LastMailCallSequence();

// ---- push spool ----

// The push spool's one writer, for tests, tools and the MMS centre: checks
// that the octets are one WSP Push PDU and puts them into the push spool of
// the device at the host folder deviceFolder (the current device when null
// or empty) under a temporary name, then renames them in. *spoolName is the
// spool file's name. ERROR_INVALID_DATA when the octets are not a
// well-formed push, ERROR_INSUFFICIENT_BUFFER when they are over
// PUSH_MAX_BYTES, ERROR_PATH_NOT_FOUND when the device folder does not
// exist, a host error otherwise.
PLATFORM_API DWORD Test_SubmitPush(const char *deviceFolder, const std::string &push, std::string *spoolName);
// A connectionless WSP push (PDU type Push) of an MMS PDU, its Content-Type
// and X-Wap-Application-Id the well-known codes 0xBE and 0x84.
PLATFORM_API std::string Test_WrapMmsPush(const std::string &mmsPdu, BYTE transactionId);

// ---- call log ----

// Adds a call of type IOM_* to the device's call log, ended when it started
// (UTC), as the phone would. False for another type or when the log could
// not be written.
PLATFORM_API bool Test_AddCallLogEntry(DWORD type, LPCWSTR number, LPCWSTR name, const FILETIME &start);

// ---- connection manager ----

struct GUID;

struct TEST_CONNMGR_CALL {
    std::string time;         // UTC, ISO 8601
    DWORD processId;
    std::string call;         // "request" or "release"
    std::string destination;  // the braced GUID asked for
    DWORD params;             // the request's fields, for a release too
    DWORD flags;
    DWORD priority;
    BOOL exclusive;
    BOOL disabled;
    ULONG maxConnLatency;
    LONG cacheTime;           // a release's; 0 for a request
    HRESULT result;           // what the call answered
};
// The device's connection manager journal: every request that got past the
// argument checks and every release, oldest first.
PLATFORM_API std::vector<TEST_CONNMGR_CALL> Test_ReadConnMgrJournal();
// Moves every open connection of this process to a destination (to any for
// null) that is waiting, connected or suspended to status, with the signals,
// posts and count changes of a real change; a connection so moved no longer
// waits for its outcome. Returns how many changed; none for a status that is
// not defined.
PLATFORM_API DWORD Test_ConnMgrSetStatus(const GUID *destination, DWORD status);

// The device's microphone ("audio/microphone.wav" in the device folder):
// these 8000 Hz mono samples from the start of every recording, then silence.
// Null samples take the file away, so recordings are silent.
PLATFORM_API void Test_SetMicrophone(const int16_t *samples, size_t count);
// Makes a device file's sound the microphone: an 8- or 16-bit PCM WAVE file,
// mono or stereo, of 8000-48000 Hz, mixed to mono and resampled to 8000 Hz.
// FALSE, and the microphone unchanged, for any other file.
PLATFORM_API BOOL Test_SetMicrophoneFromWave(LPCWSTR path);
// Takes the microphone away (no input device: waveInGetNumDevs 0, waveInOpen
// MMSYSERR_NODRIVER) or gives it back, for every process of the device.
PLATFORM_API void Test_SetMicrophonePresent(bool present);
struct TEST_SPEAKER_TAKE {
    DWORD rate;
    WORD channels;
    std::vector<int16_t> samples;  // interleaved
};
// What each output device played from its open to its close, read from the
// device folder in the order the devices were opened, whichever process
// played them.
PLATFORM_API std::vector<TEST_SPEAKER_TAKE> Test_ReadSpeakerTakes();
