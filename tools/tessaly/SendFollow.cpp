#include "tools/tessaly/SendFollow.h"
#include "tools/tessaly/StoreLogon.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "core/framework/Global.h"
#include "core/framework/TransportMessages.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/MmsMessage.h"
#include "store/StoreFinders.h"
#include "store/StoreSession.h"
#include "tools/common/Utf8.h"

namespace {

constexpr auto kLookInterval = std::chrono::milliseconds(250);
// Any bit the transport sets while it holds, runs, retries or fails a job.
constexpr DWORD kTransportStateBits = 0x00FF0000;
constexpr DWORD kStateSendFailed = 0x80000;
constexpr DWORD kMostAttempts = 5;
constexpr WPARAM kJobSend = 1;
// A message may be between two folders for the length of one look.
constexpr int kLooksGoneBeforeVerdict = 2;

enum class Verdict { Pending, Sent, Failed, Gone };

struct Look {
    Verdict verdict = Verdict::Pending;
    CString messageId;
};

// The store as this command reads it, through the command's own logon.
class FollowedStore {
public:
    FollowedStore()
    {
        if (m_logon.Store())
            m_helper = std::make_unique<CStoreHelper>(m_logon.Store());
    }

    bool IsOpen() const { return m_helper != nullptr; }

    std::unique_ptr<CMMSMessage> Find(ULONG folder, int key)
    {
        return std::unique_ptr<CMMSMessage>(
            m_helper->FindMessage(folder, Msg_KeyEquals, reinterpret_cast<void *>(intptr_t(key))));
    }

private:
    ScopedLogon m_logon;
    std::unique_ptr<CStoreHelper> m_helper;
};

// As many attempts as the transport makes: TryDefault when it is 0 to 4,
// else 5.
int AttemptLimit()
{
    const DWORD tries = Config_GetDword(SETTING_DWORD_TRY_DEFAULT);
    return int(tries < kMostAttempts ? tries : kMostAttempts);
}

// A send that failed and will be tried again also carries the failed bit
// for a while; only one whose attempts are used has failed for good.
bool HasFailedForGood(CMsgProps *props)
{
    return (props->GetFlags() & kStateSendFailed) && props->GetRetryCount() >= AttemptLimit();
}

Look Sent(CMMSMessage *message)
{
    Look look{Verdict::Sent, CString()};
    message->GetProps()->GetMessageId(&look.messageId);
    return look;
}

// Outbox, then the folders it leaves the Outbox for, in that order, so
// that a move between two looks is seen in its new folder.
Look LookAtOutboxRoad(FollowedStore &store, int key)
{
    if (store.Find(PR_IPM_OUTBOX_ENTRYID, key))
        return {};
    if (auto sent = store.Find(PR_IPM_SENTMAIL_ENTRYID, key))
        return Sent(sent.get());
    if (auto draft = store.Find(PR_STORE_DRAFTS_ENTRYID, key))
        return {HasFailedForGood(draft->GetProps()) ? Verdict::Failed : Verdict::Pending, CString()};
    return {Verdict::Gone, CString()};
}

// Whether the transport still holds a send job for the key. A transport
// too busy to answer in time is taken to hold it, and so is one that is not
// running: nobody can say the job is gone until it answers.
bool TransportHoldsJob(int key)
{
    const HWND transport = Wnd_FindMainFrame();
    if (!transport)
        return true;
    SetLastError(ERROR_SUCCESS);
    const LRESULT held = SendMessageW(transport, WM_MMS_IS_JOB_QUEUED, kJobSend, LPARAM(key));
    return held != 0 || GetLastError() == ERROR_TIMEOUT;
}

// A client's message gets one attempt: it is sent once it carries a
// Message-ID, and failed once the transport took it and holds it no more.
Look LookAtClientRoad(FollowedStore &store, int key)
{
    auto message = store.Find(PR_IPM_SUBTREE_ENTRYID, key);
    if (!message)
        return {Verdict::Gone, CString()};
    Look look = Sent(message.get());
    if (!look.messageId.IsEmpty())
        return look;
    const bool taken = (message->GetProps()->GetFlags() & kTransportStateBits) != 0;
    return {taken && !TransportHoldsJob(key) ? Verdict::Failed : Verdict::Pending, CString()};
}

// A message sent from the Outbox is deleted there when Sent Items are not
// kept; any other message that leaves the store was not sent.
Verdict GoneVerdict(SendRoad road, int key)
{
    if (road == SendRoad::Outbox && !Config_GetDword(SETTING_DWORD_SAVE_SENT))
        return Verdict::Sent;
    std::fprintf(stderr, "send: %d is no longer in the store\n", key);
    return Verdict::Failed;
}

int Report(Verdict verdict, int key, const CString &messageId)
{
    switch (verdict) {
    case Verdict::Sent:
        if (messageId.IsEmpty())
            std::printf("sent %d\n", key);
        else
            std::printf("sent %d Message-ID %s\n", key, Utf8(messageId).c_str());
        return SEND_EXIT_SENT;
    case Verdict::Failed:
        std::printf("failed %d\n", key);
        return SEND_EXIT_FAILED;
    default:
        std::printf("pending %d\n", key);
        return SEND_EXIT_PENDING;
    }
}

}  // namespace

int Send_Follow(int key, SendRoad road, int seconds)
{
    FollowedStore store;
    if (!store.IsOpen()) {
        std::fprintf(stderr, "send: no store SMS\n");
        return SEND_EXIT_FAILED;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int gone = 0;
    for (;;) {
        Look look = road == SendRoad::Outbox ? LookAtOutboxRoad(store, key) : LookAtClientRoad(store, key);
        if (look.verdict == Verdict::Gone && ++gone >= kLooksGoneBeforeVerdict)
            look.verdict = GoneVerdict(road, key);
        else if (look.verdict != Verdict::Gone)
            gone = 0;
        if (look.verdict == Verdict::Sent || look.verdict == Verdict::Failed)
            return Report(look.verdict, key, look.messageId);
        if (std::chrono::steady_clock::now() >= until)
            return Report(Verdict::Pending, key, CString());
        std::this_thread::sleep_for(kLookInterval);
    }
}

bool Send_FindRoad(int key, SendRoad *road)
{
    FollowedStore store;
    if (!store.IsOpen())
        return false;
    if (store.Find(PR_IPM_SUBTREE_ENTRYID, key)) {
        *road = SendRoad::Client;
        return true;
    }
    for (ULONG folder : {PR_IPM_OUTBOX_ENTRYID, PR_IPM_SENTMAIL_ENTRYID, PR_STORE_DRAFTS_ENTRYID}) {
        if (store.Find(folder, key)) {
            *road = SendRoad::Outbox;
            return true;
        }
    }
    return false;
}
