/*
 * Maps device program paths to host programs and back, using a text file of "device = host" lines.
 * Both lookups walk the file through ForEachEntry, which reads it afresh on each call and stops at
 * the first match, so earlier entries win. Device paths from the file pass through
 * DeviceProgramPath before they are compared or returned. A file that cannot be opened acts as an
 * empty map.
 */
#include "internal/HostMap.h"

#include <cstdlib>
#include <fstream>
#include <functional>

#include "internal/Utf.h"

namespace plat {
namespace {

std::string Trim(const std::string &s)
{
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Calls visit(device path, host program) for every entry until it answers true;
// '#' starts a comment line.
void ForEachEntry(const std::function<bool(const std::u16string &, const std::string &)> &visit)
{
    const char *file = getenv("TESSALY_HOSTMAP");
    std::ifstream in(file && *file ? file : TESSALY_DEFAULT_HOSTMAP);
    std::string line;
    while (std::getline(in, line)) {
        std::string entry = Trim(line);
        size_t eq = entry.find('=');
        if (entry.empty() || entry[0] == '#' || eq == std::string::npos)
            continue;
        // "Apps/a.exe = /opt/a" gives the device path \Apps\a.exe and the host /opt/a.
        std::u16string device = DeviceProgramPath(FromUtf8(Trim(entry.substr(0, eq))).c_str());
        std::string host = Trim(entry.substr(eq + 1));
        if (!host.empty() && visit(device, host))
            return;
    }
}

}  // namespace

bool SameDevicePath(std::u16string_view a, std::u16string_view b)
{
    return FoldCase(a) == FoldCase(b);
}

std::u16string DeviceProgramPath(LPCWSTR program)
{
    std::u16string path = program ? program : u"";
    if (path.empty())
        return path;
    for (WCHAR &c : path)
        if (c == u'/')
            c = u'\\';
    // A bare name is placed in \Windows, so a.exe becomes \Windows\a.exe; a path with a separator
    // only gains a leading backslash if it lacks one.
    if (path.find(u'\\') == std::u16string::npos)
        return u"\\Windows\\" + path;
    if (path.front() != u'\\')
        path.insert(path.begin(), u'\\');
    return path;
}

std::optional<std::string> HostMapFind(const std::u16string &devicePath)
{
    std::optional<std::string> found;
    ForEachEntry([&](const std::u16string &device, const std::string &host) {
        if (SameDevicePath(device, devicePath))
            found = host;
        return found.has_value();
    });
    return found;
}

std::optional<std::u16string> HostMapDevicePathOf(const std::string &hostFileName)
{
    std::optional<std::u16string> found;
    ForEachEntry([&](const std::u16string &device, const std::string &host) {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole host string is
        // compared.
        if (host.substr(host.rfind('/') + 1) == hostFileName)
            found = device;
        return found.has_value();
    });
    return found;
}

}  // namespace plat
