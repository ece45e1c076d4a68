/*
 * Packs six texts into one request and delivers it by one of two routes. If the composer program
 * exists, the texts are serialized to a file in the configured contents folder and the program is
 * started with that file's path; otherwise they go as pointers to the mail compose call. Only the
 * program's presence decides the route, so a failed write or start is reported through handedOff
 * and not retried the other way.
 */
#include "core/net/ComposerLaunch.h"

#include <cstdint>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"

namespace {

constexpr WCHAR kComposerProgram[] = u"Quiller.exe";
constexpr WCHAR kRequestFile[] = u"ReComposer.tmp";
// Bit 0: the messaging host deletes the draft it made when the user
// abandons the compose window.
constexpr DWORD kComposeFlags = 1;

// "Hi" becomes 02 00 00 00 48 00 69 00. Shifting out single bytes fixes this order whatever the
// processor's own is.
void AppendField(std::vector<BYTE> *bytes, const CString &text)
{
    const uint32_t count = uint32_t(text.GetLength());
    for (int shift = 0; shift < 32; shift += 8)
        bytes->push_back(BYTE(count >> shift));
    for (int i = 0; i < text.GetLength(); ++i) {
        bytes->push_back(BYTE(text[i]));
        bytes->push_back(BYTE(text[i] >> 8));
    }
}

std::vector<BYTE> RequestBytes(const COMPOSER_REQUEST &request)
{
    std::vector<BYTE> bytes;
    // This order is the file format: the bytes carry no field names, so a reader can tell the
    // texts apart only by position.
    for (const CString *field : {&request.to, &request.extra, &request.subject, &request.account,
                                 &request.messageClass, &request.body})
        AppendField(&bytes, *field);
    return bytes;
}

CString ComposerPath()
{
    WCHAR windows[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, windows, CSIDL_WINDOWS, FALSE);
    return Path_WithBackslash(windows) + kComposerProgram;
}

CString RequestPath()
{
    CString folder;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    return folder + kRequestFile;
}

// The composer runs on its own: no handle of it is kept.
BOOL StartComposer(const CString &composer, const CString &requestPath)
{
    // The request path is the whole command line, with no program name before it. Success means
    // only that the process started, not that it has read the file.
    return CreateProcessW(composer, requestPath, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr);
}

BOOL CallCompose(const COMPOSER_REQUEST &request)
{
    // The record only points into the request's strings, so the request must outlive the call. The
    // extra text travels in the Bcc field.
    MAILCOMPOSEMESSAGE record{};
    record.cbSize = sizeof record;
    record.dwFlags = kComposeFlags;
    record.pszTo = request.to;
    record.pszCc = nullptr;
    record.pszBcc = request.extra;
    record.pszSubject = request.subject;
    record.pszBody = request.body;
    record.ppszAttachments = nullptr;
    record.cAttachments = 0;
    record.pszAccount = request.account;
    record.pszMsgClass = request.messageClass;
    return SUCCEEDED(MailComposeMessage(&record));
}

BOOL HandOver(const COMPOSER_REQUEST &request)
{
    const CString composer = ComposerPath();
    if (!File_Exists(composer))
        return CallCompose(request);
    // The request is dropped when its file cannot be written: the composer
    // would read an older request or a broken one.
    const CString requestPath = RequestPath();
    if (!Composer_WriteRequestFile(requestPath, request))
        return FALSE;
    return StartComposer(composer, requestPath);
}

}  // namespace

BOOL Composer_WriteRequestFile(LPCWSTR path, const COMPOSER_REQUEST &request)
{
    const std::vector<BYTE> bytes = RequestBytes(request);
    CRT_FILE *file = Crt_wfopen(path, u"wb");
    if (!file)
        return FALSE;
    const bool written = Crt_fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Written data may still sit in the stream's buffer, so a full disk can show up only at the
    // close. Both results must be good.
    const bool closed = Crt_fclose(file) == 0;
    if (written && closed)
        return TRUE;
    File_Delete(path);
    return FALSE;
}

int Msg_LaunchComposer(BOOL, const CString &to, const CString &subject, const CString &account,
                       const CString &messageClass, const CString &body, const CString &extra, BOOL *handedOff)
{
    // The values follow the struct's member order, with extra second, and not the parameter order.
    // All six are CString, so a swap would still compile.
    const COMPOSER_REQUEST request{to, extra, subject, account, messageClass, body};
    const BOOL reached = HandOver(request);
    if (handedOff)
        *handedOff = reached;
    return 1;
}

int Msg_LaunchComposer(const CString &to, const CString &subject, const CString &account,
                       const CString &messageClass, const CString &body, const CString &extra, BOOL *handedOff)
{
    return Msg_LaunchComposer(FALSE, to, subject, account, messageClass, body, extra, handedOff);
}
