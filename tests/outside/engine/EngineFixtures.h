// The engine loaded through the platform's loader, an instance of it with a
// chosen callback table, and the media files its tests read, made once per
// run with opencore-amrnb and the ffmpeg program.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "media/MediaEngine.h"
#include "support/AudioSignals.h"
#include "support/PictureCompare.h"
#include "support/TestDevice.h"

class EngineLibrary {
public:
    // Loaded once for the whole program, as a host keeps it.
    static const EngineLibrary &Shared();
    EngineLibrary();
    ~EngineLibrary();
    EngineLibrary(const EngineLibrary &) = delete;
    EngineLibrary &operator=(const EngineLibrary &) = delete;

    bool Loaded() const { return m_module != nullptr; }
    template <typename T>
    T Entry(LPCWSTR name) const {
        return reinterpret_cast<T>(reinterpret_cast<void *>(GetProcAddressW(m_module, name)));
    }

private:
    HMODULE m_module;
};

// One initialised instance; released through "UnInit" on destruction.
class EngineInstance {
public:
    EngineInstance(const EngineLibrary &library, bool video, const ENGINE_CALLBACKS &callbacks);
    ~EngineInstance();
    EngineInstance(const EngineInstance &) = delete;
    EngineInstance &operator=(const EngineInstance &) = delete;

    int Duration(LPCWSTR path) const;
    int Load(LPCWSTR path) const;
    int Unload() const;
    int Info(LPCWSTR path, int *width, int *height, int *duration) const;
    PACKED_DIB *FirstFrame(LPCWSTR path, int boxWidth, int boxHeight) const;
    // The entry named, called with this instance and the arguments.
    template <typename Result, typename... Args>
    Result Call(LPCWSTR entry, Args... args) const {
        return m_library.Entry<Result (*)(ULONG_PTR, Args...)>(entry)(m_handle, args...);
    }

private:
    const EngineLibrary &m_library;
    bool m_video;
    ULONG_PTR m_handle = 0;
};

// The callback table a video instance gets from the core, without DRM.
ENGINE_CALLBACKS VideoCallbacks();

// Media files by name ("one_second.amr", "two_seconds.3gp", "clip.3gp" with
// a sound track, ...), made once.
class MediaFixtures {
public:
    static const std::string &Bytes(const std::string &name);
    // Host folder holding them, for comparisons with the ffmpeg program.
    static const std::string &Folder();
};

// A 1 s raw AMR-NB file: 50 frames of MR122 from opencore-amrnb.
std::string MakeAmrSecond();
// A format-0 MIDI file of `quarters` quarter notes at 120 bpm, then the rest
// at the given tempo (microseconds a quarter) for as many quarters again.
std::string MakeMidi(int quarters, int secondTempo, int ticksPerQuarter);

// A message the engine posted to the window it was given.
struct EngineNote {
    UINT message;
    DWORD wParam;  // receivers read the low 32 bits
    LPARAM lParam;
    bool operator==(const EngineNote &) const = default;
};
void PrintTo(const EngineNote &note, std::ostream *out);

// A device on the driven clock with a window the engine reports to. The
// engine's own sound-device window lives on this thread, so the clock moves
// in steps with the thread's messages dispatched after each.
class EngineOwnerTest : public DeviceTest {
protected:
    EngineOwnerTest();
    ~EngineOwnerTest() override;

    HWND Owner() const { return m_owner; }
    // Moves the clock by ms in steps of at most 100 ms, dispatching between.
    void Advance(int ms);
    // Dispatches what is queued; the engine's notices to the owner are kept
    // for Notes.
    void Pump();
    // The owner's notices since the last call, oldest first.
    std::vector<EngineNote> Notes();

    const EngineLibrary &library = EngineLibrary::Shared();

private:
    HWND m_owner = nullptr;
    std::vector<EngineNote> m_notes;
};
