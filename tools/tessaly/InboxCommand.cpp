// tessaly inbox: the MMS entries of the Inbox and of the system's own new
// box and report box, as a user of the phone's Inbox sees them, and what the
// user does to one of them: read it, have it downloaded, delete it. The
// transport, when it runs, takes it from there.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/comref.h"
#include "store/MessageOpening.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/StoreSession.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/StoreLogon.h"

namespace {

// Setting CreateMessageFolder, read by bits: whether the new box and the
// report box are folders of their own or the Inbox itself.
constexpr DWORD kNewBoxBit = 0x1;
constexpr DWORD kReportBoxBit = 0x2;

const char *KindName(int kind)
{
    switch (kind) {
    case MMS_KIND_NOTIFICATION: return "notification";
    case MMS_KIND_DELIVERY_REPORT: return "delivery-report";
    case MMS_KIND_READ_REPORT: return "read-report";
    case MMS_KIND_COMPOSED: return "forward";
    case MMS_KIND_SENT_WITHOUT_UI: return "outgoing";
    case MMS_KIND_VOICEMAIL: return "voice-mail";
    default: return "message";
    }
}

// One field of a listing line: tabs and line breaks would split it, and an
// empty text would leave the column blank.
std::string Field(const CString &text)
{
    std::u16string shown(static_cast<LPCWSTR>(text));
    for (char16_t &c : shown) {
        if (c < u' ')
            c = u' ';
    }
    return shown.empty() ? "-" : Narrow(shown);
}

ULONG OwnBox(DWORD bit, ULONG box)
{
    return Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, bit) ? box : PR_STORE_INBOX_ENTRYID;
}

// The folders the listing covers, in its order, each once: the new box and
// the report box are the Inbox itself unless the device keeps them apart.
std::vector<ULONG> ListedFolders()
{
    std::vector<ULONG> tags;
    std::vector<std::vector<BYTE>> seen;
    for (ULONG tag : {ULONG(PR_STORE_INBOX_ENTRYID), OwnBox(kNewBoxBit, PR_MMS_NEWBOX_ENTRYID),
                      OwnBox(kReportBoxBit, PR_MMS_REPORTBOX_ENTRYID)}) {
        SBinary id{};
        if (!Store_GetEntryIdProp(tag, &id))
            continue;
        std::vector<BYTE> bytes(id.lpb, id.lpb + id.cb);
        SBinary_Free(&id);
        if (std::find(seen.begin(), seen.end(), bytes) != seen.end())
            continue;
        seen.push_back(std::move(bytes));
        tags.push_back(tag);
    }
    return tags;
}

// Answers true to stop at the entry it was given.
using EntryVisit = std::function<bool(CMMSMessage *)>;

BOOL VisitOwnEntry(CMMSMessage *candidate, void *visit)
{
    ComRef<IMessage> message(candidate ? candidate->OpenMapiMessage() : nullptr);
    if (!message || !Msg_IsOwnMessageClass(message.Get()) || !candidate->GetProps())
        return FALSE;
    return (*static_cast<EntryVisit *>(visit))(candidate);
}

// The folder's MMS-side entries in table order, until visit stops at one;
// that one is returned, the caller's to keep.
std::unique_ptr<CMMSMessage> ForEachEntry(CStoreHelper *helper, ULONG tag, EntryVisit visit)
{
    return std::unique_ptr<CMMSMessage>(helper->FindMessage(tag, VisitOwnEntry, &visit));
}

// The sender is stored as an address list of one, ended by ';'.
CString Sender(CMsgProps *props)
{
    CString from;
    props->GetFrom(&from);
    while (!from.IsEmpty() && from[from.GetLength() - 1] == u';')
        from = from.Left(from.GetLength() - 1);
    return from;
}

void PrintEntry(CMsgProps *props)
{
    CString subject;
    props->GetSubject(&subject);
    std::printf("%d\t%s\t%s\t%s\t%s\n", props->GetKey(), KindName(props->GetState()),
                (props->GetFlags() & MSGFLAG_READ) ? "read" : "unread", Field(Sender(props)).c_str(),
                Field(subject).c_str());
}

int List(CStoreHelper *helper)
{
    for (ULONG tag : ListedFolders()) {
        ForEachEntry(helper, tag, [](CMMSMessage *entry) {
            PrintEntry(entry->GetProps());
            return false;
        });
    }
    std::printf("unread %lu\n", static_cast<unsigned long>(Config_GetDword(SETTING_DWORD_MMS_UNREAD_COUNT)));
    return 0;
}

struct FoundEntry {
    std::unique_ptr<CMMSMessage> message;
    ULONG folder = 0;
};

FoundEntry FindEntry(CStoreHelper *helper, int key)
{
    FoundEntry found;
    for (ULONG tag : ListedFolders()) {
        found.message =
            ForEachEntry(helper, tag, [key](CMMSMessage *entry) { return entry->GetProps()->GetKey() == key; });
        if (found.message) {
            found.folder = tag;
            break;
        }
    }
    return found;
}

int Read(CMMSMessage *message)
{
    const MSG_READ_REPORT report = Msg_MarkOpened(message);
    std::printf("read %d\n", message->GetProps()->GetKey());
    if (report == MSG_READ_REPORT_REQUESTED)
        std::printf("read report requested\n");
    else if (report == MSG_READ_REPORT_PENDING)
        std::printf("read report pending: transport not running\n");
    return 0;
}

// The store sink of a running transport sees the flag and queues the
// download. A transport started later does not look for the flag, so the
// user is told to ask again then.
int Retrieve(CMMSMessage *message)
{
    CMsgProps *props = message->GetProps();
    if (props->GetState() != MMS_KIND_NOTIFICATION) {
        std::fprintf(stderr, "inbox: %d is not a notification\n", props->GetKey());
        return 1;
    }
    if (!props->SetInitFlag(TRUE)) {
        std::fprintf(stderr, "inbox: cannot request the download of %d\n", props->GetKey());
        return 1;
    }
    std::printf("retrieve requested %d\n", props->GetKey());
    if (!Wnd_FindMainFrame())
        std::printf("retrieve pending: transport not running\n");
    return 0;
}

int Delete(CStoreHelper *helper, const FoundEntry &entry)
{
    CMsgProps *props = entry.message->GetProps();
    const int key = props->GetKey();
    SBinary id{};
    if (!props->GetEntryId(&id)) {
        std::fprintf(stderr, "inbox: cannot delete %d\n", key);
        return 1;
    }
    ENTRYLIST list{1, &id};
    const HRESULT hr = helper->CopyMessages(entry.folder, &list, PR_IPM_WASTEBASKET_ENTRYID, MESSAGE_MOVE);
    SBinary_Free(&id);
    if (FAILED(hr)) {
        std::fprintf(stderr, "inbox: cannot delete %d\n", key);
        return 1;
    }
    std::printf("deleted %d\n", key);
    return 0;
}

int Act(CStoreHelper *helper, const std::string &action, const std::string &keyText)
{
    int key = 0;
    FoundEntry entry;
    if (ParseMessageKey(keyText, &key))
        entry = FindEntry(helper, key);
    if (!entry.message) {
        std::fprintf(stderr, "inbox: no entry with key %s\n", keyText.c_str());
        return 1;
    }
    if (action == "read")
        return Read(entry.message.get());
    if (action == "retrieve")
        return Retrieve(entry.message.get());
    return Delete(helper, entry);
}

int WithStore(const std::function<int(CStoreHelper *)> &work)
{
    ScopedLogon logon;
    if (!logon.Store()) {
        std::fprintf(stderr, "inbox: no store SMS\n");
        return 1;
    }
    CStoreHelper helper(logon.Store());
    return work(&helper);
}

}  // namespace

void AddInboxCommand(Command &root)
{
    Command &inbox = root.Add("inbox", "lists the Inbox as the messaging application shows it", {""},
                              [](const Command &) { return WithStore(List); });
    const struct {
        const char *word;
        const char *about;
    } actions[] = {
        {"read", "marks an entry read, asking for its read report when the sender wants one"},
        {"retrieve", "asks the transport to download a notification's message"},
        {"delete", "moves an entry to Deleted Items"},
    };
    for (const auto &action : actions) {
        auto key = std::make_shared<std::string>();
        const std::string word = action.word;
        inbox
            .Add(word, action.about, {"KEY"},
                 [word, key](const Command &) {
                     return WithStore([&](CStoreHelper *helper) { return Act(helper, word, *key); });
                 })
            .Argument("KEY", "the entry's key", key.get());
    }
    AddInboxMenuCommand(inbox);
}
