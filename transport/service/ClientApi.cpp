// The client API's limits, reads, receive request, removal, type tests and
// client registration. The send call is in ClientSend.cpp.
#include "transport/service/ClientApi.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/media/MediaTypes.h"
#include "core/net/TransportStart.h"
#include "core/settings/ClientList.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/OperatorProfile.h"
#include "transport/service/ClientStoreFrame.h"

namespace {

// The message kind of a notification whose message is not retrieved yet.
constexpr int kKindNotification = 3;

// The texts of a stored message in the order they are checked and copied.
struct MessageTexts {
    CString from, to, cc, bcc, subject, appId, packagePath;
};

void ReadTexts(CMMSMessage *message, MessageTexts *texts)
{
    CMsgProps *props = message->GetProps();
    props->GetFrom(&texts->from);
    props->GetRecipients(&texts->to, &texts->cc, &texts->bcc);
    props->GetSubject(&texts->subject);
    props->GetApplicationId(&texts->appId);
    message->GetPackagePath(&texts->packagePath);
}

BOOL TextsFit(const MessageTexts &texts)
{
    for (const CString *text : {&texts.from, &texts.to, &texts.cc, &texts.bcc, &texts.subject, &texts.appId})
        if (text->GetLength() >= MMSAPI_TEXT_CHARS)
            return FALSE;
    return texts.packagePath.GetLength() < MMSAPI_PATH_CHARS;
}

// The text has been checked to fit, its terminator included.
template <size_t N>
void CopyText(const CString &text, WCHAR (&field)[N])
{
    const LPCWSTR chars = text;
    std::copy(chars, chars + text.GetLength(), field);
    field[text.GetLength()] = u'\0';
}

void FillInfo(CMMSMessage *message, const MessageTexts &texts, MMSAPI_MESSAGE_INFO *info)
{
    CopyText(texts.from, info->from);
    CopyText(texts.to, info->to);
    CopyText(texts.cc, info->cc);
    CopyText(texts.bcc, info->bcc);
    CopyText(texts.subject, info->subject);
    CopyText(texts.appId, info->appId);
    CopyText(texts.packagePath, info->packagePath);
    CMsgProps *props = message->GetProps();
    info->size = DWORD(props->GetSize());
    info->date = props->GetDate();
    info->mmsClass = DWORD(props->GetMmsClass());
    info->priority = DWORD(props->GetPriority());
}

// Runs work on the client message with that key, inside a store frame.
template <typename Work>
MMSAPI_RESULT WithClientMessage(DWORD key, Work work)
{
    CClientStoreFrame frame;
    if (!frame.Open())
        return MMSAPI_FAILED;
    std::unique_ptr<CMMSMessage> message = frame.FindByKey(key);
    if (!message)
        return MMSAPI_NOT_FOUND;
    return work(message.get(), frame);
}

BOOL HasPendingNotification()
{
    CClientStoreFrame frame;
    if (!frame.Open())
        return FALSE;
    for (ULONG folder : {PR_MMS_NEWBOX_ENTRYID, PR_STORE_INBOX_ENTRYID})
        if (frame.FindInState(folder, kKindNotification))
            return TRUE;
    return FALSE;
}

// The media filter settings may have changed since the last call. The
// refresh needs the process's global object; one made for it goes again.
void RefreshSupportedTypes()
{
    const std::lock_guard<std::mutex> hold(Client_CallLock());
    const bool existed = QVR_Global::PeekGlobal() != nullptr;
    Media_InitSupportedTypes();
    if (!existed)
        QVR_Global::DestroyGlobal();
}

// A client's text without the ';' that would split its list entry.
CString WithoutSeparators(LPCWSTR text)
{
    CString copy(text ? text : u"");
    copy.Remove(u';');
    return copy;
}

}  // namespace

extern "C" MMSAPI_RESULT MMSAPI_GetMMSSetting(MMSAPI_SETTING *setting)
{
    if (!setting || setting->cbSize != sizeof(MMSAPI_SETTING))
        return MMSAPI_BAD_ARGUMENT;
    if (setting->flags & MMSAPI_SETTING_MAX_RECIPIENTS)
        setting->maxRecipients = Config_GetDword(SETTING_DWORD_MAX_RECIPIENTS);
    if (setting->flags & MMSAPI_SETTING_MAX_RECIPIENTS_AGAIN)
        setting->maxRecipientsAgain = Config_GetDword(SETTING_DWORD_MAX_RECIPIENTS);
    if (setting->flags & MMSAPI_SETTING_MAX_SEND_SIZE)
        setting->maxSendSize = Config_GetMaxSendSize();
    return MMSAPI_OK;
}

extern "C" MMSAPI_RESULT MMSAPI_GetMessageInfo(DWORD key, MMSAPI_MESSAGE_INFO *info)
{
    if (!info || key == 0 || info->cbSize != sizeof(MMSAPI_MESSAGE_INFO))
        return MMSAPI_BAD_ARGUMENT;
    return WithClientMessage(key, [info](CMMSMessage *message, CClientStoreFrame &) {
        MessageTexts texts;
        ReadTexts(message, &texts);
        if (!TextsFit(texts))
            return MMSAPI_TEXT_TOO_LONG;
        FillInfo(message, texts, info);
        return MMSAPI_OK;
    });
}

extern "C" BOOL MMSAPI_IsSupportedType(LPCWSTR contentType)
{
    RefreshSupportedTypes();
    return Mime_IsSupportedType(contentType);
}

extern "C" BOOL MMSAPI_IsSupportedCharset(LPCWSTR charset)
{
    RefreshSupportedTypes();
    return Mime_IsSupportedCharset(charset);
}

extern "C" MMSAPI_RESULT MMSAPI_RecvAllMessage()
{
    if (!HasPendingNotification())
        return MMSAPI_NOT_FOUND;
    Inbox_EnsureRunning();
    HWND transport = Wnd_FindMainFrame();
    if (!transport)
        return MMSAPI_FAILED;
    if (IsWindow(transport))
        PostMessageW(transport, WM_MMS_SEND_RECEIVE, 0, 0);
    return MMSAPI_OK;
}

extern "C" MMSAPI_RESULT MMSAPI_RemoveMessageFromBackup(DWORD key)
{
    if (key == 0)
        return MMSAPI_BAD_ARGUMENT;
    // What the deletions come to is not the client's concern.
    return WithClientMessage(key, [](CMMSMessage *message, CClientStoreFrame &frame) {
        message->DeletePartFolder();
        CString package;
        File_Delete(*message->GetPackagePath(&package));
        SBinary id = {};
        if (message->GetProps()->GetEntryId(&id)) {
            ENTRYLIST list = {1, &id};
            frame.Helper()->DeleteMessages(PR_IPM_SUBTREE_ENTRYID, &list);
            SBinary_Free(&id);
        }
        return MMSAPI_OK;
    });
}

extern "C" MMSAPI_RESULT MMSAPI_RegisterClient(LPCWSTR dllPath, LPCWSTR appId)
{
    const CString path = WithoutSeparators(dllPath);
    const CString id = WithoutSeparators(appId);
    if (path.IsEmpty() || id.IsEmpty())
        return MMSAPI_BAD_ARGUMENT;
    if (Config_GetClientDll(id, nullptr))
        return MMSAPI_REGISTERED;
    // A path the list cannot hold, or a list grown past what can be read back.
    return Config_RegisterClient(path, id) ? MMSAPI_OK : MMSAPI_FAILED;
}

extern "C" MMSAPI_RESULT MMSAPI_UnRegisterClient(LPCWSTR appId)
{
    const CString id = WithoutSeparators(appId);
    if (id.IsEmpty())
        return MMSAPI_BAD_ARGUMENT;
    Config_UnregisterClient(id);
    return MMSAPI_OK;
}
