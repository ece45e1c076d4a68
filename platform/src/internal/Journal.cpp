/*
 * Appends events to text files as tab-separated lines and reads them back. The writer flattens
 * tabs and line ends inside fields to blanks, so the reader can split on them without any
 * escaping. The reader says how many fields it expects, and lines of another shape are passed
 * over.
 */
#include "internal/Journal.h"

#include <fcntl.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "internal/Clock.h"
#include "internal/Device.h"
#include "internal/HostFd.h"
#include "internal/Utf.h"
#include "platform/systime.h"

namespace plat {

std::string JournalTime()
{
    uint64_t utc = ClockUtc();
    FILETIME ft = {DWORD(utc), DWORD(utc >> 32)};
    SYSTEMTIME st;
    FileTimeToSystemTime(&ft, &st);
    char text[48];
    snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02uZ", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
             st.wSecond);
    return text;
}

void AppendJournal(const char *name, std::vector<std::string> fields)
{
    std::string line;
    for (std::string &field : fields) {
        for (char &c : field)
            if (c == '\t' || c == '\n' || c == '\r')
                c = ' ';
        line += line.empty() ? field : "\t" + field;
    }
    line += '\n';
    // O_APPEND puts each write at the end of the file as it then is, so the line is built whole
    // before it goes out. A failed open drops the line without telling the caller.
    HostFd fd(open(DeviceFile(name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
    if (fd)
        WriteAll(fd.Get(), line);
}

std::vector<std::vector<std::string>> ReadJournal(const char *name, size_t fields)
{
    std::vector<std::vector<std::string>> lines;
    std::ifstream in(DeviceFile(name));
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> parts;
        std::istringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            parts.push_back(field);
        // getline drops an empty last field.
        if (!line.empty() && line.back() == '\t')
            parts.emplace_back();
        // Two tabs in a row count as an empty field between them, so a blank value does not change
        // a line's shape.
        if (parts.size() == fields)
            lines.push_back(std::move(parts));
    }
    return lines;
}

void JournalLaunch(std::u16string_view program, std::u16string_view args, const char *outcome)
{
    AppendJournal("launch.journal", {JournalTime(), ToUtf8(program), ToUtf8(args), outcome});
}

}  // namespace plat
