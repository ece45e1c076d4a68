// tessaly-messaging: the platform's messaging application, "\Windows\tmail.exe"
// on the device. One runs per device; it serves the Mail* calls of every
// process of the device through its window "Inbox.MainWnd" until that window
// is closed.
//
//   tessaly-messaging [-RunInBKG] [-call SEQUENCE]
//
// -RunInBKG keeps the window hidden; -call serves the recorded Mail* call of
// that sequence number. A start that finds another host hands its call to
// it and ends; one that finds a host still starting or closing waits for
// its window, or for its end.
//
// Exit codes: 0 after the window was closed, and after a call was handed
// on; 1 when another host held the device for a minute without showing a
// window (the call is journalled as failed); 2 for a bad command line or a
// host that could not start.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

#include "common/HostProcess.h"
#include "messaging/MessagingHost.h"

namespace {

constexpr LPCWSTR kMessagingLock = u"TessalyMessaging";
// A host that holds the device shows its window or ends: it frees the lock
// when it dies. Its start and its close (closing its forms, unloading their
// modules) may take long on a busy device; only one hung for longer is
// given up on.
constexpr auto kHandOverWait = std::chrono::seconds(60);
constexpr auto kHandOverPass = std::chrono::milliseconds(20);
constexpr int kNoHost = 1;
constexpr int kNotStarted = 2;

struct Options {
    bool background = false;
    std::optional<LONGLONG> call;
};

std::optional<Options> ParseOptions(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-RunInBKG") == 0) {
            options.background = true;
        } else if (std::strcmp(argv[i], "-call") == 0 && i + 1 < argc) {
            char *end = nullptr;
            options.call = std::strtoll(argv[++i], &end, 10);
            if (!*argv[i] || *end)
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// Once a host's window takes the call, it goes to it. Until then a start
// waits, in real time, for the host that holds the device to show its
// window, or to end and leave the device free; a closing host's window
// takes no call.
enum class Outcome { HandedOver, HostHere, NoWindow };

Outcome HandOverOrTake(DeviceMutex &lock, const Options &options)
{
    const auto until = std::chrono::steady_clock::now() + kHandOverWait;
    for (;;) {
        if (HWND running = FindWindowW(MAILHOST_WINDOW_CLASS, nullptr)) {
            // A window that does not take the message yet is waited for.
            if (!options.call || PostMessageW(running, WM_MAILHOST_REQUEST, WPARAM(*options.call), 0))
                return Outcome::HandedOver;
        } else if (lock.TryTake()) {
            return Outcome::HostHere;
        }
        if (std::chrono::steady_clock::now() >= until)
            return Outcome::NoWindow;
        std::this_thread::sleep_for(kHandOverPass);
    }
}

int Fail(int code, const char *why)
{
    std::fprintf(stderr, "tessaly-messaging: %s\n", why);
    return code;
}

}  // namespace

int main(int argc, char **argv)
{
    LetGoOfStartersStreams();
    std::optional<Options> options = ParseOptions(argc, argv);
    if (!options)
        return Fail(kNotStarted, "usage: tessaly-messaging [-RunInBKG] [-call SEQUENCE]");
    DeviceMutex lock(kMessagingLock);
    if (!lock.Opened())
        return Fail(kNotStarted, "the device's messaging lock cannot be opened");
    switch (HandOverOrTake(lock, *options)) {
    case Outcome::HandedOver:
        return 0;
    case Outcome::NoWindow:
        // The call's record says S_OK: the journal tells it was not served.
        if (options->call)
            MailHost_AppendJournal("request", nullptr, E_FAIL, 0, *options->call, nullptr);
        return Fail(kNoHost, "the running host shows no window");
    case Outcome::HostHere:
        break;
    }
    MessagingHost host;
    if (!host.Start(options->background, options->call))
        return Fail(kNotStarted, "the host did not start");
    host.Run();
    return 0;
}
