// tessaly messaging stop: ends the device's messaging host as a user closes
// it, by closing its window; the host closes its forms on the way out.
#include <chrono>
#include <cstdio>
#include <thread>

#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

// How long the host may take to close its forms and end, in real time.
constexpr auto kStopWait = std::chrono::seconds(5);
constexpr auto kStopPoll = std::chrono::milliseconds(20);

int Stop()
{
    HWND host = FindWindowW(MAILHOST_WINDOW_CLASS, nullptr);
    if (!host)
        return 0;
    PostMessageW(host, WM_CLOSE, 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + kStopWait;
    while (IsWindow(host)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            std::fprintf(stderr, "messaging: the host did not end within 5 s\n");
            return 1;
        }
        std::this_thread::sleep_for(kStopPoll);
    }
    return 0;
}

}  // namespace

void AddMessagingCommand(Command &root)
{
    Command &messaging = root.Add("messaging", "the device's messaging host", {});
    messaging.Add("stop", "closes the messaging host as a user closes it, its forms first", {""},
                  [](const Command &) { return Stop(); });
}
