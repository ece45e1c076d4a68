// Advise sinks see the changes of every process of the device.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "StoreFixture.h"

namespace {

// Owns copies of one notification's ids and tags, so a test can read them after OnNotify has
// returned.
struct Seen {
    ULONG event;
    ULONG objType;
    Bytes id, parent, oldId, oldParent;
    std::vector<ULONG> tags;
};

// A null pointer gives an empty id, whatever the count says, so an absent old parent compares as
// empty.
Bytes Copy(const BYTE *p, ULONG cb)
{
    return p ? Bytes(p, p + cb) : Bytes();
}

// Lives on the test's stack. Release only counts and never deletes, so a test must unadvise the
// sink before it goes out of scope, and can read refs to see whether the store still holds it.
class RecordingSink : public IMAPIAdviseSink {
public:
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }
    ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) override
    {
        std::lock_guard lock(mutex);
        ++calls;
        for (ULONG i = 0; i < count; ++i) {
            const OBJECT_NOTIFICATION &o = notifications[i].info.obj;
            Seen seen{notifications[i].ulEventType, o.ulObjType, Copy(o.lpEntryID, o.cbEntryID),
                      Copy(o.lpParentID, o.cbParentID), Copy(o.lpOldID, o.cbOldID),
                      Copy(o.lpOldParentID, o.cbOldParentID), {}};
            if (o.lpPropTagArray)
                seen.tags.assign(o.lpPropTagArray->aulPropTag,
                                 o.lpPropTagArray->aulPropTag + o.lpPropTagArray->cValues);
            events.push_back(seen);
        }
        // Runs with the mutex still held. The callback must not call Events or WaitFor, which take
        // the same non-recursive mutex and would deadlock.
        if (onNotify)
            onNotify();
        return 0;
    }

    std::vector<Seen> Events()
    {
        std::lock_guard lock(mutex);
        return events;
    }
    // Polls for up to a second of real time until `count` events arrived.
    bool WaitFor(size_t count)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (std::chrono::steady_clock::now() < end) {
            if (Events().size() >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One last look after the deadline catches an event that arrived during the final sleep.
        // More events than asked for also count as success, so tests check the exact number
        // themselves.
        return Events().size() >= count;
    }

    std::atomic<ULONG> refs{1};
    int calls = 0;
    std::function<void()> onNotify;

private:
    std::mutex mutex;
    std::vector<Seen> events;
};

// A helper process of the device: waits for a byte, runs a step, answers.
class Helper {
public:
    explicit Helper(std::function<void(int step)> work)
    {
        if (pipe(m_go) != 0 || pipe(m_done) != 0)
            return;
        // The child stays in this constructor, serving steps until its pipe ends, and then leaves
        // through _exit, so it never runs the rest of the test or the destructors of the objects
        // it copied.
        m_pid = fork();
        if (m_pid != 0) {
            Close(m_go[0]);
            Close(m_done[1]);
            return;
        }
        // The child must drop its own copy of the write end. While it held one, read would never
        // report the end of the pipe and the loop would not finish.
        Close(m_go[1]);
        Close(m_done[0]);
        char step = 0;
        while (read(m_go[0], &step, 1) == 1) {
            work(step);
            if (write(m_done[1], &step, 1) != 1)
                break;
        }
        _exit(0);
    }
    ~Helper()
    {
        // Closing the pipe comes before waitpid, because the end of the pipe is what lets the
        // child exit. In the other order both would wait for each other.
        Close(m_go[1]);
        Close(m_done[0]);
        int status = 0;
        if (m_pid > 0)
            waitpid(m_pid, &status, 0);
    }
    // Blocks until the child has finished the step and echoed its number. If the child exits
    // early, for instance after a failed logon, the read meets the end of the pipe and this
    // returns false.
    bool Run(char step)
    {
        char answer = 0;
        return write(m_go[1], &step, 1) == 1 && read(m_done[0], &answer, 1) == 1 && answer == step;
    }
    bool Started() const { return m_pid > 0; }

private:
    static void Close(int &fd)
    {
        if (fd >= 0)
            close(fd);
        // The mark makes a second Close do nothing and lets the destructor run after a pipe that
        // could not be made.
        fd = -1;
    }

    int m_go[2] = {-1, -1};
    int m_done[2] = {-1, -1};
    pid_t m_pid = -1;
};

}  // namespace

TEST_F(StoreTest, ASinkSeesAnotherProcessChangesInOrder)
{
    Bytes messageId;
    // Runs in the child, which logs on anew for each step. Its results reach the parent only
    // through the store and the echoed byte.
    Helper helper([&](int step) {
        Ref<IMAPISession> session;
        Ref<IMsgStore> store;
        if (!LogonStore(session, store))
            _exit(2);
        Ref<IMAPIFolder> drafts = FolderOf(store.get(), PR_STORE_DRAFTS_ENTRYID);
        Ref<IMAPIFolder> inbox = FolderOf(store.get(), PR_STORE_INBOX_ENTRYID);
        // Four changes in a fixed order: created in drafts, flags modified, moved from drafts to
        // inbox, and moved by the submit from inbox to outbox. The parent checks its events
        // against this sequence.
        if (step == 1) {
            Ref<IMessage> message;
            drafts->CreateMessage(nullptr, 0, message.out());
            SetLong(message.get(), PR_MESSAGE_FLAGS, 0x01000021);
            Bytes id = EntryId(message.get());
            SBinary bin{ULONG(id.size()), id.data()};
            ENTRYLIST list{1, &bin};
            drafts->CopyMessages(&list, nullptr, inbox.get(), 0, nullptr, MESSAGE_MOVE);
            message->SubmitMessage(0);
            return;
        }
        Ref<IMAPIFolder> outbox = FolderOf(store.get(), PR_IPM_OUTBOX_ENTRYID);
        Ref<IMAPITable> table;
        outbox->GetContentsTable(0, table.out());
        std::vector<Bytes> ids = TableIds(table.get());
        SBinary bin{ULONG(ids.at(0).size()), ids.at(0).data()};
        ENTRYLIST list{1, &bin};
        outbox->DeleteMessages(&list, 0, nullptr, 0);
    });
    ASSERT_TRUE(helper.Started());

    RecordingSink sink;
    ULONG connection = 0;
    Bytes something = EntryId(store.get());
    EXPECT_EQ(E_INVALIDARG, store->Advise(ULONG(something.size()), something.data(), 0x7C, &sink, &connection));
    ASSERT_EQ(S_OK, store->Advise(0, nullptr, fnevObjectCreated | fnevObjectDeleted | fnevObjectModified |
                                                  fnevObjectMoved, &sink, &connection));
    EXPECT_NE(0u, connection);
    // One reference is the sink's own starting count and the other is held by the store for the
    // connection.
    EXPECT_EQ(2u, sink.refs.load());

    ASSERT_TRUE(helper.Run(1));
    ASSERT_TRUE(sink.WaitFor(4));
    std::vector<Seen> seen = sink.Events();
    Bytes drafts = GetProp(store.get(), PR_STORE_DRAFTS_ENTRYID).bin;
    Bytes inbox = GetProp(store.get(), PR_STORE_INBOX_ENTRYID).bin;
    Bytes outbox = GetProp(store.get(), PR_IPM_OUTBOX_ENTRYID).bin;
    ASSERT_EQ(4u, seen.size());
    EXPECT_EQ(fnevObjectCreated, seen[0].event);
    EXPECT_EQ(MAPI_MESSAGE, seen[0].objType);
    EXPECT_EQ(drafts, seen[0].parent);
    EXPECT_EQ(fnevObjectModified, seen[1].event);
    EXPECT_EQ(std::vector<ULONG>{PR_MESSAGE_FLAGS}, seen[1].tags);
    EXPECT_EQ(fnevObjectMoved, seen[2].event);
    EXPECT_EQ(drafts, seen[2].oldParent);
    EXPECT_EQ(inbox, seen[2].parent);
    EXPECT_EQ(fnevObjectMoved, seen[3].event);
    EXPECT_EQ(inbox, seen[3].oldParent);
    EXPECT_EQ(outbox, seen[3].parent);
    // The message keeps its entry id through both moves, so one id ties the four events together.
    for (const Seen &s : seen)
        EXPECT_EQ(seen[0].id, s.id);

    // What the helper wrote reads here.
    Ref<IMessage> message = OpenAs<IMessage>(seen[0].id, MAPI_MESSAGE);
    ASSERT_TRUE(message);
    EXPECT_EQ(0x01000021, GetProp(message.get(), PR_MESSAGE_FLAGS).l);

    ASSERT_TRUE(helper.Run(2));
    // The sink keeps its earlier events, so the deletion is the fifth and sits at index 4.
    ASSERT_TRUE(sink.WaitFor(5));
    seen = sink.Events();
    EXPECT_EQ(fnevObjectDeleted, seen[4].event);
    EXPECT_EQ(seen[0].id, seen[4].id);

    ASSERT_EQ(S_OK, store->Unadvise(connection));
    EXPECT_EQ(1u, sink.refs.load());
    EXPECT_EQ(MAPI_E_NOT_FOUND, store->Unadvise(connection));
    NewMessage(Folder(PR_STORE_INBOX_ENTRYID).get());
    EXPECT_TRUE(Test_WaitForStoreNotifications(2000));
    // Leaves time for a stray late call before the count is checked. The new inbox message must
    // not raise it above 5.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(5u, sink.Events().size());
}

TEST_F(StoreTest, ASinkMayUnadviseItselfAndSeesOnlyItsEvents)
{
    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    RecordingSink created, quitter;
    ULONG createdConnection = 0, quitterConnection = 0;
    ASSERT_EQ(S_OK, store->Advise(0, nullptr, fnevObjectCreated, &created, &createdConnection));
    ASSERT_EQ(S_OK, store->Advise(0, nullptr, fnevObjectModified, &quitter, &quitterConnection));
    EXPECT_NE(createdConnection, quitterConnection);
    // Unadvise is called from inside the sink's own OnNotify, so the store has to allow a
    // connection to end while it is being served.
    quitter.onNotify = [&] { store->Unadvise(quitterConnection); };

    Ref<IMessage> message = NewMessage(inbox.get());
    ASSERT_EQ(S_OK, SetLong(message.get(), PR_MESSAGE_SIZE, 1));
    // The first change must be delivered before the second is made. Otherwise the quitter would
    // not yet have left, and the second change would not test that it had.
    ASSERT_TRUE(Test_WaitForStoreNotifications(2000));
    ASSERT_EQ(S_OK, SetLong(message.get(), PR_MESSAGE_SIZE, 2));
    ASSERT_TRUE(Test_WaitForStoreNotifications(2000));

    EXPECT_EQ(1u, created.Events().size());
    EXPECT_EQ(1u, quitter.Events().size());
    EXPECT_EQ(1u, quitter.refs.load());
    // Still connected, so its own count and the store's reference remain, while the quitter is
    // back to its own.
    EXPECT_EQ(2u, created.refs.load());
    EXPECT_EQ(S_OK, store->Unadvise(createdConnection));
}
