// The messaging host's logon to the device's store "SMS": the drafts it
// makes for compose requests, the messages and folders requests name, and
// what becomes of a form's message when the form closes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/comref.h"
#include "platform/windows.h"

class MailStore {
public:
    MailStore() = default;
    ~MailStore();
    MailStore(const MailStore &) = delete;
    MailStore &operator=(const MailStore &) = delete;

    HRESULT Logon();

    // A new message in Drafts of this class, not yet sent.
    HRESULT NewDraft(const std::u16string &msgClass, ComRef<IMessage> *draft);
    HRESULT OpenMessage(const std::vector<BYTE> &entryId, ComRef<IMessage> *message);
    HRESULT OpenFolder(const std::vector<BYTE> &entryId, ComRef<IMAPIFolder> *folder);
    // Whether the message lies in the store's folder of that id property
    // (PR_STORE_DRAFTS_ENTRYID and the like).
    bool InFolder(IMessage *message, ULONG folderTag);
    // The entry id of the store's folder of that id property.
    HRESULT StoreFolderId(ULONG folderTag, std::vector<BYTE> *id);

    // The device file at the path as a new attachment of the message, by
    // value and named by the path's last element. A file that cannot be
    // read adds nothing.
    HRESULT AttachFile(IMessage *message, const std::u16string &path);

    // To Deleted Items, or gone for good.
    HRESULT MoveToDeletedItems(IMessage *message);
    HRESULT Delete(IMessage *message);

private:
    HRESULT OpenStoreFolder(ULONG idTag, ComRef<IMAPIFolder> *folder);
    HRESULT OpenParent(IMessage *message, ComRef<IMAPIFolder> *folder, std::vector<BYTE> *id);

    ComRef<IMAPISession> m_session;
    ComRef<IMsgStore> m_store;
};

// One property of an object as text or bytes; nothing when it is missing.
std::optional<std::u16string> TextProp(IMAPIProp *object, ULONG tag);
std::optional<std::vector<BYTE>> BinaryProp(IMAPIProp *object, ULONG tag);
