// tessaly screenshot: what a process of the device shows, saved as a PNG file
// of the host, found by one of its top-level windows.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/automation.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

// Finds one top-level window by class and optional title, passes it to the automation layer to
// save its process's screen, then prints the host file, the screen size and the owning process id.
// The parser stores the options in one shared object that the handler reads. Failures are told on
// stderr and end in exit code 1.
constexpr const char *kDefaultClass = "Inbox.MainWnd";

struct ScreenshotOptions {
    std::optional<std::string> className;
    std::optional<std::string> title;
    std::string file;
};

std::string WindowName(const ScreenshotOptions &o)
{
    return "class \"" + o.className.value_or(kDefaultClass) + "\"" + (o.title ? " title \"" + *o.title + "\"" : "");
}

int Screenshot(const ScreenshotOptions &options)
{
    std::u16string className = Widen(options.className.value_or(kDefaultClass));
    std::u16string title = Widen(options.title.value_or(""));
    // A null title lets a window of any title match, while an empty string is itself a title to
    // compare. The presence of --title is therefore passed on, not just its text.
    HWND window = FindWindowW(className.c_str(), options.title ? title.c_str() : nullptr);
    if (!window) {
        std::fprintf(stderr, "screenshot: no window of %s\n", WindowName(options).c_str());
        return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Clears the thread's last error, so a failed save that sets no code prints error 0 instead of
    // one left by an earlier call.
    SetLastError(0);
    if (!Auto_SaveProcessScreenshot(window, options.file.c_str())) {
        std::fprintf(stderr, "screenshot: no screen of %s saved to %s (error %lu)\n", WindowName(options).c_str(),
                     options.file.c_str(), (unsigned long)GetLastError());
        return 1;
    }
    // Every process of the device composes at the device's screen size.
    std::printf("%s %dx%d pid %lu\n", options.file.c_str(), GetSystemMetrics(SM_CXSCREEN),
                GetSystemMetrics(SM_CYSCREEN), (unsigned long)pid);
    return 0;
}

}  // namespace

void AddScreenshotCommand(Command &root)
{
    // The handler keeps its own reference, so the addresses given to the parser stay valid after
    // this function returns.
    auto options = std::make_shared<ScreenshotOptions>();
    root.Add("screenshot", "saves what a process of the device shows as a PNG file, found by one of its windows",
             {"[--class CLASS] [--title TITLE] FILE"}, [options](const Command &) { return Screenshot(*options); })
        .Option("--class", "CLASS", std::string("the window's class (") + kDefaultClass + " when not given)",
                &options->className, [](const std::string &name) { return !name.empty(); })
        .Option("--title", "TITLE", "the window's title", &options->title)
        .Argument("FILE", "the PNG file, a path of the host", &options->file);
}
