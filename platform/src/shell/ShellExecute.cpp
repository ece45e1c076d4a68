// Opening files with the shell. Files handed to the shell are often what a
// message brought, programs included, so the shell here starts nothing: it
// checks the request and records it in the launch journal.
#include <string>

#include "internal/Journal.h"
#include "internal/Utf.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "platform/shell.h"

namespace {

std::u16string TextOf(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

bool IsLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsSchemeChar(char16_t c)
{
    return IsLetter(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

// "scheme:rest", the scheme a letter then letters, digits, '+', '-' or '.'.
// A one-letter scheme would be a drive, which device paths never have.
bool IsUrl(const std::u16string &file)
{
    size_t colon = file.find(u':');
    if (colon == std::u16string::npos || colon < 2 || !IsLetter(file[0]))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        if (!IsSchemeChar(file[i]))
            return false;
    }
    return true;
}

std::u16string RequestText(const SHELLEXECUTEINFOW &info)
{
    return u"verb=" + TextOf(info.lpVerb) + u"; show=" + plat::FromUtf8(std::to_string(info.nShow)) +
           u"; directory=" + TextOf(info.lpDirectory) + u"; parameters=" + TextOf(info.lpParameters);
}

BOOL Refuse(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

}  // namespace

extern "C" PLATFORM_API BOOL ShellExecuteExW(SHELLEXECUTEINFOW *info)
{
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFOW))
        return Refuse(ERROR_INVALID_PARAMETER);
    std::u16string file = TextOf(info->lpFile);
    if (file.empty())
        return Refuse(ERROR_INVALID_PARAMETER);
    if (!IsUrl(file) && GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        return Refuse(ERROR_FILE_NOT_FOUND);
    plat::JournalLaunch(file, RequestText(*info), "shell");
    info->hInstApp = reinterpret_cast<HINSTANCE>(uintptr_t(SHELLEXECUTE_DONE));
    info->hProcess = nullptr;
    return TRUE;
}
