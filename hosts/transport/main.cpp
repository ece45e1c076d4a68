// tessaly-transport: the transport host. It runs Corvane's transport, once per
// device, on its main thread until it is told to stop (SIGTERM or SIGINT) or
// its transport window is destroyed, then shuts the transport down.
//
// Exit codes: 0 after a clean stop, and also when the transport already runs
// on the device (the repeated starts of a waiting client are harmless); 2
// when the transport did not start.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <thread>

#include "common/HostProcess.h"
#include "corvane/MmsClient.h"

namespace {

constexpr LPCWSTR kCorvane = u"Corvane.dll";
constexpr LPCWSTR kTransportLock = u"TessalyTransport";
constexpr LPCWSTR kTransportClass = u"Ppc_WndCls_MainFrme";
constexpr int kNotStarted = 2;

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    return signals;
}

// The stop signals become a WM_QUIT for the main thread, so the transport is
// shut down by the thread that runs it. Every thread keeps them blocked; this
// one alone takes them.
void ForwardStopSignals(DWORD mainThread)
{
    std::thread([mainThread] {
        const sigset_t signals = StopSignals();
        for (;;) {
            int received = 0;
            if (sigwait(&signals, &received) == 0)
                PostThreadMessageW(mainThread, WM_QUIT, 0, 0);
        }
    }).detach();
}

// Corvane's two transport exports. The library is never freed: the store
// logon of the start-up stays with its module state until the process ends.
struct TransportExports {
    PFN_INIT_TRANSPORT init = nullptr;
    PFN_UNINIT_TRANSPORT uninit = nullptr;
};

bool LoadTransport(TransportExports *exports)
{
    HMODULE corvane = LoadLibraryW(kCorvane);
    if (!corvane)
        return false;
    exports->init = ProcAs<PFN_INIT_TRANSPORT>(GetProcAddressW(corvane, u"InitTransport"));
    exports->uninit = ProcAs<PFN_UNINIT_TRANSPORT>(GetProcAddressW(corvane, u"UnInitTransport"));
    return exports->init && exports->uninit;
}

// Runs the thread's messages until WM_QUIT. A transport window destroyed from
// outside (a WM_CLOSE of another process) ends the loop as a stop does.
void PumpWhileAlive(HWND transport)
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (!IsWindow(transport))
            PostQuitMessage(0);
    }
}

int NotStarted()
{
    std::fprintf(stderr, "tessaly-transport: transport did not start\n");
    return kNotStarted;
}

}  // namespace

int main()
{
    LetGoOfStartersStreams();
    // Before any other thread exists, so that every thread inherits the mask.
    const sigset_t stop = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    // The main thread's queue exists before a stop can be posted to it.
    MSG none;
    PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE);
    ForwardStopSignals(GetCurrentThreadId());

    DeviceMutex lock(kTransportLock);
    if (!lock.Opened())
        return NotStarted();
    if (!lock.TryTake()) {
        std::fprintf(stderr, "tessaly-transport: already running\n");
        return 0;
    }
    TransportExports transport;
    if (!LoadTransport(&transport))
        return NotStarted();
    if (!transport.init()) {
        // A start-up that failed half-way leaves its global object behind.
        transport.uninit();
        return NotStarted();
    }
    PumpWhileAlive(FindWindowW(kTransportClass, u""));
    transport.uninit();
    return 0;
}
