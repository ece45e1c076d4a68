// The client API's send call: a package that a client made becomes a
// message of the store's IPM subtree root, out of the user's folders, and
// the transport is asked to send it. A message that cannot be made whole is
// taken out again: a client is never told its message is on its way when
// the transport could only fail it.
#include <algorithm>
#include <memory>
#include <new>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/TransportMessages.h"
#include "core/net/TransportStart.h"
#include "store/MessageText.h"
#include "transport/service/ClientApi.h"
#include "transport/service/ClientStoreFrame.h"

namespace {

constexpr DWORD kSendFlagUnsent = 0x8;
// The kind the transport sends a client's message as.
constexpr int kSendKindNew = 1;

// A text of another program's record counts only when it ends in its field.
template <size_t N>
bool EndsInField(const WCHAR (&field)[N])
{
    return std::find(field, field + N, u'\0') != field + N;
}

bool IsWellFormed(const MMSAPI_SEND_INFO &info)
{
    return info.cbSize == sizeof(MMSAPI_SEND_INFO) && EndsInField(info.to) && EndsInField(info.cc) &&
           EndsInField(info.bcc) && EndsInField(info.subject);
}

bool IsFile(LPCWSTR path)
{
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The id the caller gave, trimmed, else the one the package names. FALSE
// when memory runs out.
BOOL ResolveApplicationId(LPCWSTR given, LPCWSTR packagePath, CString *id)
{
    *id = CString(given ? given : u"");
    id->TrimLeft();
    id->TrimRight();
    return !id->IsEmpty() || Package_ReadApplicationId(packagePath, id);
}

// The message being made in the IPM subtree root. Unless it is kept, it
// goes again with its package copy and part folder.
class CClientMessage {
public:
    explicit CClientMessage(CClientStoreFrame *frame) : m_pFrame(frame) {}
    ~CClientMessage()
    {
        if (!m_bKept)
            Discard();
        SBinary_Free(&m_id);
    }
    CClientMessage(const CClientMessage &) = delete;
    CClientMessage &operator=(const CClientMessage &) = delete;

    BOOL Create();
    BOOL Write(const MMSAPI_SEND_INFO &info, LPCWSTR packagePath, const CString &appId);
    // The message stays; its key.
    DWORD Keep()
    {
        m_bKept = true;
        return DWORD(m_message->GetProps()->GetKey());
    }

private:
    BOOL CopyPackage(LPCWSTR source);
    void Discard();

    CClientStoreFrame *m_pFrame;
    std::unique_ptr<CMMSMessage> m_message;
    SBinary m_id = {};
    bool m_bBound = false;
    bool m_bKept = false;
};

BOOL CClientMessage::Create()
{
    IMessage *stored = nullptr;
    if (m_pFrame->Helper()->CreateMessage(PR_IPM_SUBTREE_ENTRYID, &stored) != S_OK || !stored)
        return FALSE;
    m_message.reset(new (std::nothrow) CMMSMessage());
    if (Mapi_GetEntryId(stored, &m_id) && m_message)
        m_bBound = m_message->OpenFromMapi(stored, nullptr, 0);
    stored->Release();
    return m_bBound;
}

BOOL CClientMessage::Write(const MMSAPI_SEND_INFO &info, LPCWSTR packagePath, const CString &appId)
{
    CMsgProps *props = m_message->GetProps();
    return props->SetFlags(kSendFlagUnsent, FALSE, FALSE) && props->SetState(kSendKindNew) &&
           props->SetSize(int(File_GetSize(packagePath))) && props->SetAppIdPresent() &&
           props->SetApplicationId(appId) && CopyPackage(packagePath) && props->SetDate(info.date) &&
           props->SetSubject(info.subject) && props->SetDeliveryTimeAbsolute(info.deliveryTimeAbsolute) &&
           props->SetDeliveryTime(info.deliveryTime) && props->SetExpiryAbsolute(info.expiryAbsolute) &&
           props->SetExpiry(info.expiry) && props->SetMmsClass(int(info.mmsClass)) &&
           props->SetPriority(int(info.priority)) && props->SetReadReport(FALSE) &&
           props->SetDeliveryReport(FALSE) && props->SetSenderVisibility(int(info.senderVisibility)) &&
           props->SetRecipients(info.to, info.cc, info.bcc);
}

BOOL CClientMessage::CopyPackage(LPCWSTR source)
{
    CString target, folder;
    m_message->GetPackagePath(&target);
    return Path_SplitDirAndFile(target, &folder, nullptr) && Path_CreateDirectoryTree(folder) &&
           File_Copy(source, target, FALSE);
}

void CClientMessage::Discard()
{
    if (m_bBound) {
        m_message->DeletePartFolder();
        CString package;
        File_Delete(*m_message->GetPackagePath(&package));
    }
    m_message.reset();
    if (m_id.cb == 0)
        return;
    ENTRYLIST list = {1, &m_id};
    m_pFrame->Helper()->DeleteMessages(PR_IPM_SUBTREE_ENTRYID, &list);
}

}  // namespace

extern "C" MMSAPI_RESULT MMSAPI_SendMessage(const MMSAPI_SEND_INFO *info, LPCWSTR packagePath, LPCWSTR appId,
                                            DWORD *key)
{
    if (!info || !packagePath || !key || !IsWellFormed(*info))
        return MMSAPI_BAD_ARGUMENT;
    if (!IsFile(packagePath))
        return MMSAPI_NOT_FOUND;
    CString id;
    if (!ResolveApplicationId(appId, packagePath, &id))
        return MMSAPI_FAILED;
    Inbox_EnsureRunning();
    const HWND transport = Wnd_FindMainFrame();
    if (!transport)
        return MMSAPI_FAILED;
    *key = 0;
    CClientStoreFrame frame;
    if (!frame.Open())
        return MMSAPI_FAILED;
    CClientMessage message(&frame);
    if (!message.Create() || !message.Write(*info, packagePath, id))
        return MMSAPI_NOT_CREATED;
    *key = message.Keep();
    // A transport that has gone since finds the message at a later request.
    if (IsWindow(transport))
        PostMessageW(transport, WM_MMS_SEND_RECEIVE, 1, LPARAM(*key));
    return MMSAPI_OK;
}
