/*
 * Formats a debug line, converts it to the ANSI code page and appends it to a log file that is
 * opened and closed for each line. Transport_LogLine only packs its arguments for
 * Transport_LogLineV, which checks the setting, formats into a fixed buffer and passes the text
 * through AnsiLine to AppendToLog.
 */
#include "transport/service/DebugLog.h"

#include <string>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/CString.h"
#include "platform/holders.h"

namespace {

constexpr UINT kAnsiCodePage = 1252;

// The line in the ANSI code page with "\r\n" after it; empty when it cannot
// be converted.
std::string AnsiLine(LPCWSTR line)
{
    const int bytes = WideCharToMultiByte(kAnsiCodePage, 0, line, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return std::string();
    std::string ansi(size_t(bytes), '\0');
    if (WideCharToMultiByte(kAnsiCodePage, 0, line, -1, ansi.data(), bytes, nullptr, nullptr) != bytes)
        return std::string();
    // The length -1 made the count include the terminator, which is dropped here: "ab" gives 3
    // bytes, is cut to 2 and leaves with 4. An empty line still yields "\r\n", so an empty result
    // always means failure.
    ansi.resize(size_t(bytes) - 1);
    return ansi + "\r\n";
}

BOOL AppendToLog(LPCWSTR fileName, BOOL startNew, const std::string &line)
{
    CString path;
    Config_GetFolder(SETTING_FOLDER_DEBUG, &path);
    path += fileName;
    FileHandle file(CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                startNew ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return FALSE;
    // OPEN_ALWAYS leaves the position at the start, where a write would overwrite older lines.
    SetFilePointer(file.Get(), 0, nullptr, FILE_END);
    DWORD written = 0;
    const BOOL whole = WriteFile(file.Get(), line.data(), DWORD(line.size()), &written, nullptr) &&
                       written == line.size();
    // A short write leaves the rest in the file's buffers; they go out now.
    if (!whole)
        FlushFileBuffers(file.Get());
    return whole && file.Close();
}

}  // namespace

BOOL Transport_LogLineV(LPCWSTR fileName, BOOL startNew, LPCWSTR format, va_list args)
{
    if (!Config_GetDword(SETTING_DWORD_ENABLE_DEBUG) || !fileName || !format)
        return FALSE;
    WCHAR line[TRANSPORT_LOG_LINE_CHARS];
    if (_vsnwprintf(line, TRANSPORT_LOG_LINE_CHARS - 1, format, args) < 0)
        return FALSE;
    // A text of exactly 1023 units fills the count and is left without a terminator by
    // _vsnwprintf; a longer one returned a negative value above.
    line[TRANSPORT_LOG_LINE_CHARS - 1] = 0;
    const std::string ansi = AnsiLine(line);
    return !ansi.empty() && AppendToLog(fileName, startNew, ansi);
}

BOOL Transport_LogLine(LPCWSTR fileName, BOOL startNew, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const BOOL written = Transport_LogLineV(fileName, startNew, format, args);
    va_end(args);
    return written;
}
