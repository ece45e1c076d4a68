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
    std::string program;   // device path, UTF-8
    std::string args;      // UTF-8
    std::string outcome;   // "started", "journal" or "failed"
};
// The device's launch journal, oldest first.
PLATFORM_API std::vector<TEST_LAUNCH> Test_ReadLaunchJournal();

// Makes GetDateFormatW and GetTimeFormatW fail while set.
PLATFORM_API void Test_SetLocaleFormatFailure(bool fail);

// A module name that then fails to load wherever it would have been found;
// null clears every hidden name.
PLATFORM_API void Test_HideModule(LPCWSTR name);

// Marks a device file as DRM protected with remaining counts per right
// (-1 unlimited, 0 none).
PLATFORM_API void Test_MarkDrmFile(LPCWSTR path, int play, int display, int forward);
struct TEST_DRM_ERROR {
    HWND owner;
    HRESULT code;
    std::u16string path;
    DWORD flags;
};
PLATFORM_API std::vector<TEST_DRM_ERROR> Test_ReadDrmErrorJournal();
// Remaining count of a right of a protected file; -2 when the file is not marked.
PLATFORM_API int Test_GetDrmCount(LPCWSTR path, DWORD right);

// From now on CoCreateGuid answers the same sequence of GUIDs for the same
// seed, in this process.
PLATFORM_API void Test_SeedGuids(ULONGLONG seed);
