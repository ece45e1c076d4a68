// tessaly screenshot: what a process of the device shows, saved as a PNG file
// of the host, found by one of its top-level windows.
#include <cstdio>
#include <string>

#include "platform/automation.h"
#include "tools/tessaly/Commands.h"

namespace {

constexpr const char *kDefaultClass = "Inbox.MainWnd";

struct ScreenshotOptions {
    std::string className = kDefaultClass;
    bool hasTitle = false;
    std::string title;
    std::string file;
};

bool ParseScreenshotArgs(const Args &args, ScreenshotOptions *options)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if ((arg == "--class" || arg == "--title") && i + 1 < args.size()) {
            if (arg == "--class")
                options->className = args[++i];
            else {
                options->hasTitle = true;
                options->title = args[++i];
            }
        } else if (arg.rfind("--", 0) != 0 && options->file.empty())
            options->file = arg;
        else
            return false;
    }
    return !options->file.empty() && !options->className.empty();
}

std::string WindowName(const ScreenshotOptions &o)
{
    return "class \"" + o.className + "\"" + (o.hasTitle ? " title \"" + o.title + "\"" : "");
}

}  // namespace

int RunScreenshotCommand(const Args &args)
{
    ScreenshotOptions options;
    if (!ParseScreenshotArgs(args, &options)) {
        std::fprintf(stderr, "usage: tessaly screenshot [--class CLASS] [--title TITLE] FILE\n");
        return 2;
    }
    std::u16string className = Widen(options.className);
    std::u16string title = Widen(options.title);
    HWND window = FindWindowW(className.c_str(), options.hasTitle ? title.c_str() : nullptr);
    if (!window) {
        std::fprintf(stderr, "screenshot: no window of %s\n", WindowName(options).c_str());
        return 1;
    }
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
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
