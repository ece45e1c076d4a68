// Attachments of stored messages: made, read back, changed and deleted
// through the message, carried with it, and seen by every process at once.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "StoreFixture.h"

namespace attach_test {

using Numbers = std::vector<LONG>;

// One attachment row of a table as the default columns give it.
struct AttachRow {
    // The value -1, like the name "?", marks a column that was missing or out of place, so a row
    // of the wrong shape cannot equal an expected one.
    LONG number = -1;
    std::u16string name;
    LONG size = -1;
    LONG method = -1;
    bool operator==(const AttachRow &) const = default;
};

// Lets a failed comparison print its rows. Each UTF-16 unit is cut to one char, which is enough
// for the ASCII names used here.
std::ostream &operator<<(std::ostream &os, const AttachRow &row)
{
    return os << "{" << row.number << " " << std::string(row.name.begin(), row.name.end()) << " " << row.size << " "
              << row.method << "}";
}

// Reads up to 100 rows through a new table. A failed call gives the same empty list as a message
// without attachments, so where the difference matters a test calls GetAttachmentTable itself.
std::vector<AttachRow> AttachRows(IMessage *message)
{
    std::vector<AttachRow> found;
    Ref<IMAPITable> table;
    if (FAILED(message->GetAttachmentTable(0, table.out())))
        return found;
    LPSRowSet rows = nullptr;
    if (FAILED(table->QueryRows(100, 0, &rows)))
        return found;
    for (ULONG i = 0; i < rows->cRows; ++i) {
        const SRow &row = rows->aRow[i];
        AttachRow seen;
        // Relies on the default columns being number, file name, size and method in that order. A
        // row with another column count keeps its default marks instead of being read out of
        // bounds.
        if (row.cValues == 4) {
            const SPropValue *v = row.lpProps;
            seen.number = v[0].ulPropTag == PR_ATTACH_NUM ? v[0].Value.l : -1;
            seen.name = v[1].ulPropTag == PR_ATTACH_FILENAME ? v[1].Value.lpszW : u"?";
            seen.size = v[2].ulPropTag == PR_ATTACH_SIZE ? v[2].Value.l : -1;
            seen.method = v[3].ulPropTag == PR_ATTACH_METHOD ? v[3].Value.l : -1;
        }
        found.push_back(seen);
    }
    // The rows can go now because the name was copied into a string of its own and the other
    // values are plain numbers.
    FreeProws(rows);
    return found;
}

// Opens the data as a stream and hands the returned reference to the caller's Ref. The downcast
// holds because IID_IStream is the interface asked for. The result is passed on unchecked, so
// callers test it before they use the stream.
HRESULT OpenData(IAttach *attach, ULONG flags, Ref<IStream> &stream)
{
    IUnknown *unknown = nullptr;
    HRESULT hr = attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, flags, &unknown);
    *stream.out() = static_cast<IStream *>(unknown);
    return hr;
}

// The stored bytes through a read stream; "!" and the result when it fails.
std::string ReadData(IAttach *attach)
{
    Ref<IStream> stream;
    HRESULT hr = OpenData(attach, 0, stream);
    if (FAILED(hr))
        return "!" + std::to_string(unsigned(hr));
    std::string data;
    char buffer[3];  // small, so a read ends inside the data
    ULONG read = 0;
    // A count of zero ends the data. "JPEG data" has 9 bytes, so it takes three full reads and a
    // fourth that returns nothing.
    while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &read)) && read > 0)
        data.append(buffer, read);
    return data;
}

// Replaces the whole value. The explicit Commit returns the result of storing to the caller, which
// a plain release of the stream could not do. Empty data is committed too, leaving an attachment
// with a value of size 0.
HRESULT WriteData(IAttach *attach, const std::string &data)
{
    Ref<IStream> stream;
    HRESULT hr = OpenData(attach, MAPI_MODIFY | MAPI_CREATE, stream);
    if (FAILED(hr))
        return hr;
    ULONG written = 0;
    hr = stream->Write(data.data(), ULONG(data.size()), &written);
    return FAILED(hr) ? hr : stream->Commit(0);
}

// A new attachment by value with a name and data; its number.
ULONG AddFile(IMessage *message, const std::u16string &name, const std::string &data)
{
    Ref<IAttach> attach;
    // Stands for no number at all, so a failed CreateAttach cannot pass for attachment 0.
    ULONG number = ~0u;
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one. The null check below stops the rest instead.
    EXPECT_EQ(S_OK, message->CreateAttach(nullptr, 0, &number, attach.out()));
    if (!attach)
        return number;
    EXPECT_EQ(S_OK, SetText(attach.get(), PR_ATTACH_FILENAME, name));
    EXPECT_EQ(S_OK, SetLong(attach.get(), PR_ATTACH_METHOD, ATTACH_BY_VALUE));
    EXPECT_EQ(S_OK, WriteData(attach.get(), data));
    return number;
}

ULARGE_INTEGER Bytes64(ULONGLONG count)
{
    ULARGE_INTEGER size{};
    size.QuadPart = count;
    return size;
}

// Drops the result of the call, so a failure shows only as an empty Ref. A caller that cannot be
// sure of the number must test it before use.
Ref<IAttach> Open(IMessage *message, ULONG number)
{
    Ref<IAttach> attach;
    message->OpenAttach(number, nullptr, MAPI_BEST_ACCESS, attach.out());
    return attach;
}

class AttachmentTest : public StoreTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first, since the folder and the message are made in the store it
        // provides. A failed ASSERT here keeps the test body from running with null members.
        StoreTest::SetUp();
        drafts = Folder(PR_STORE_DRAFTS_ENTRYID);
        ASSERT_TRUE(drafts);
        message = NewMessage(drafts.get());
        ASSERT_TRUE(message);
    }

    Ref<IMAPIFolder> drafts;
    Ref<IMessage> message;
};

TEST_F(AttachmentTest, AttachmentsAreMadeReadBackAndDeletedWithNumbersNeverReused)
{
    EXPECT_TRUE(AttachRows(message.get()).empty());
    EXPECT_EQ(0, GetProp(message.get(), PR_HASATTACH).b);

    EXPECT_EQ(0u, AddFile(message.get(), u"a.jpg", "JPEG data"));
    EXPECT_EQ(1u, AddFile(message.get(), u"b.txt", ""));
    EXPECT_EQ(1, GetProp(message.get(), PR_HASATTACH).b);
    // The sizes are the byte counts of the data, 9 for "JPEG data" and 0 for the empty file. The
    // last 1 is ATTACH_BY_VALUE, as AddFile sets it.
    EXPECT_EQ((std::vector<AttachRow>{{0, u"a.jpg", 9, 1}, {1, u"b.txt", 0, 1}}), AttachRows(message.get()));

    Ref<IAttach> first = Open(message.get(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ("JPEG data", ReadData(first.get()));
    // Data written as empty reads back as empty. That differs from data never written, where
    // opening the stream fails with MAPI_E_NOT_FOUND.
    EXPECT_EQ("", ReadData(Open(message.get(), 1).get()));
    Prop data = GetProp(first.get(), PR_ATTACH_DATA_BIN);
    EXPECT_EQ(Bytes({'J', 'P', 'E', 'G', ' ', 'd', 'a', 't', 'a'}), data.bin);
    // Number and size are the store's to give.
    EXPECT_EQ(MAPI_E_COMPUTED, SetLong(first.get(), PR_ATTACH_NUM, 5));
    EXPECT_EQ(MAPI_E_COMPUTED, SetLong(first.get(), PR_ATTACH_SIZE, 5));
    EXPECT_EQ(MAPI_E_COMPUTED, SetLong(message.get(), PR_HASATTACH, 0));

    ASSERT_EQ(S_OK, message->DeleteAttach(0, 0, nullptr, 0));
    EXPECT_EQ(MAPI_E_NOT_FOUND, message->DeleteAttach(0, 0, nullptr, 0));
    Ref<IAttach> gone;
    EXPECT_EQ(MAPI_E_NOT_FOUND, message->OpenAttach(0, nullptr, 0, gone.out()));
    // The object still held reads nothing of the row that went.
    EXPECT_EQ(MAPI_E_NOT_FOUND, GetProps(first.get()));
    EXPECT_EQ(MAPI_E_NOT_FOUND, SetLong(first.get(), PR_ATTACH_METHOD, 1));
    Ref<IStream> stream;
    EXPECT_EQ(MAPI_E_NOT_FOUND, OpenData(first.get(), 0, stream));

    // Deleting the newest one still gives its number to no one else.
    ASSERT_EQ(S_OK, message->DeleteAttach(1, 0, nullptr, 0));
    EXPECT_EQ(0, GetProp(message.get(), PR_HASATTACH).b);
    // The message has no attachments at this point, so a number taken from the row count or the
    // highest row left would be 0. The answer 2 shows that the message remembers the numbers it
    // has given out.
    EXPECT_EQ(2u, AddFile(message.get(), u"c.amr", "#!AMR"));
    EXPECT_EQ((std::vector<AttachRow>{{2, u"c.amr", 5, 1}}), AttachRows(message.get()));
}

TEST_F(AttachmentTest, TheTableTakesOtherColumnsAndReadsRowsWhenHandedOut)
{
    AddFile(message.get(), u"a.jpg", "12345");
    AddFile(message.get(), u"b.gif", "12");
    Ref<IMAPITable> table;
    ASSERT_EQ(S_OK, message->GetAttachmentTable(0, table.out()));
    // PR_SUBJECT is no attachment property. It still gets its place in the row, with the type in
    // its tag changed to PT_ERROR, so the columns stay in the order asked for.
    SizedSPropTagArray<3> columns{3, {PR_ATTACH_DATA_BIN, PR_ATTACH_NUM, PR_SUBJECT}};
    ASSERT_EQ(S_OK, table->SetColumns(columns.get(), 0));
    LPSRowSet rows = nullptr;
    // Takes one row only, which leaves the table standing before the second attachment, number 1.
    ASSERT_EQ(S_OK, table->QueryRows(1, 0, &rows));
    ASSERT_EQ(1u, rows->cRows);
    ASSERT_EQ(3u, rows->aRow[0].cValues);
    const SPropValue *v = rows->aRow[0].lpProps;
    EXPECT_EQ(PR_ATTACH_DATA_BIN, v[0].ulPropTag);
    EXPECT_EQ("12345", std::string(reinterpret_cast<char *>(v[0].Value.bin.lpb), v[0].Value.bin.cb));
    EXPECT_EQ(0, v[1].Value.l);
    EXPECT_EQ(CHANGE_PROP_TYPE(PR_SUBJECT, PT_ERROR), v[2].ulPropTag);
    FreeProws(rows);
    // A row deleted after the first read is skipped.
    ASSERT_EQ(S_OK, message->DeleteAttach(1, 0, nullptr, 0));
    ASSERT_EQ(S_OK, table->QueryRows(5, 0, &rows));
    // The table was opened while both rows existed. Running out of rows is a success with a count
    // of 0, not an error.
    EXPECT_EQ(0u, rows->cRows);
    FreeProws(rows);
}

TEST_F(AttachmentTest, TheDataStreamReadsOrReplacesAndRefusesEverythingElse)
{
    Ref<IAttach> attach;
    ULONG number = 0;
    ASSERT_EQ(S_OK, message->CreateAttach(nullptr, 0, &number, attach.out()));
    // Nothing written yet: there are no bytes to read.
    Ref<IStream> stream;
    EXPECT_EQ(MAPI_E_NOT_FOUND, OpenData(attach.get(), 0, stream));

    struct Refused {
        ULONG tag;
        const IID *iid;
        ULONG flags;
    };
    // Each entry breaks one condition: the wrong property, the wrong interface, no interface,
    // MAPI_MODIFY or MAPI_CREATE without the other, and the wrong property type.
    for (const Refused &r : {Refused{PR_ATTACH_FILENAME, &IID_IStream, 0},
                             Refused{PR_ATTACH_DATA_BIN, &IID_ISequentialStream, 0},
                             Refused{PR_ATTACH_DATA_BIN, nullptr, 0},
                             Refused{PR_ATTACH_DATA_BIN, &IID_IStream, MAPI_MODIFY},
                             Refused{PR_ATTACH_DATA_BIN, &IID_IStream, MAPI_CREATE},
                             Refused{CHANGE_PROP_TYPE(PR_ATTACH_DATA_BIN, PT_UNICODE), &IID_IStream, 0}}) {
        // A non-null start value proves that a refused call clears the pointer rather than leaving
        // it alone.
        IUnknown *unknown = reinterpret_cast<IUnknown *>(1);
        EXPECT_EQ(MAPI_E_NO_SUPPORT, attach->OpenProperty(r.tag, r.iid, 0, r.flags, &unknown)) << std::hex << r.tag;
        EXPECT_EQ(nullptr, unknown);
    }

    // The last release of a written stream stores its bytes.
    ASSERT_EQ(S_OK, OpenData(attach.get(), MAPI_MODIFY | MAPI_CREATE, stream));
    // The 20 bytes are the text without its terminating zero, and the count of bytes written may
    // be null.
    ASSERT_EQ(S_OK, stream->Write("a longer first value", 20, nullptr));
    stream.Reset();
    EXPECT_EQ("a longer first value", ReadData(attach.get()));

    // A read stream keeps what it opened on and writes nothing.
    Ref<IStream> reader;
    // Opened while the long value is stored and read only at the end of the test, after "new" has
    // replaced it, so it must hold its own view of the old bytes.
    ASSERT_EQ(S_OK, OpenData(attach.get(), 0, reader));
    // Starts at 7 so that the check for 0 shows the refused write set it.
    ULONG written = 7;
    EXPECT_EQ(STG_E_ACCESSDENIED, reader->Write("x", 1, &written));
    EXPECT_EQ(0u, written);

    // A new value replaces the whole old one, on Commit.
    ASSERT_EQ(S_OK, OpenData(attach.get(), MAPI_MODIFY | MAPI_CREATE, stream));
    ASSERT_EQ(S_OK, stream->Write("new", 3, nullptr));
    // Written but not yet committed, so other readers must still get the old value.
    EXPECT_EQ("a longer first value", ReadData(attach.get()));
    ASSERT_EQ(S_OK, stream->Commit(0));
    EXPECT_EQ("new", ReadData(attach.get()));
    EXPECT_EQ(3, GetProp(attach.get(), PR_ATTACH_SIZE).l);
    stream.Reset();
    // Releasing the stream after its Commit must leave the value as it was committed.
    EXPECT_EQ("new", ReadData(attach.get()));

    char buffer[32] = {};
    ULONG read = 0;
    ASSERT_EQ(S_OK, reader->Read(buffer, sizeof buffer, &read));
    EXPECT_EQ("a longer first value", std::string(buffer, read));
}

TEST_F(AttachmentTest, DataOverSixtyFourMegabytesIsRefused)
{
    // The limit itself is allowed: 67108864 bytes pass and one more is refused, both for the
    // stream's size and for a value set as a property.
    constexpr ULONG kLimit = 64u * 1024u * 1024u;
    Ref<IAttach> attach;
    ULONG number = 0;
    ASSERT_EQ(S_OK, message->CreateAttach(nullptr, 0, &number, attach.out()));
    Ref<IStream> stream;
    ASSERT_EQ(S_OK, OpenData(attach.get(), MAPI_MODIFY | MAPI_CREATE, stream));
    EXPECT_EQ(S_OK, stream->SetSize(Bytes64(kLimit)));
    EXPECT_EQ(MAPI_E_NOT_ENOUGH_MEMORY, stream->SetSize(Bytes64(kLimit + 1ull)));
    // Shrinks the stream again. SetSize does not move the position, so the write that follows
    // starts at 0 and fills exactly these 4 bytes.
    EXPECT_EQ(S_OK, stream->SetSize(Bytes64(4)));
    ASSERT_EQ(S_OK, stream->Write("abcd", 4, nullptr));
    // A write that would pass the limit writes nothing.
    std::vector<BYTE> big(kLimit - 3, 'x');
    ULONG written = 1;
    // The position is 4 and the buffer holds the limit less 3, so the write would end one byte
    // past the limit. It is refused as a whole rather than cut short.
    EXPECT_EQ(MAPI_E_NOT_ENOUGH_MEMORY, stream->Write(big.data(), ULONG(big.size()), &written));
    EXPECT_EQ(0u, written);
    ASSERT_EQ(S_OK, stream->Commit(0));
    EXPECT_EQ("abcd", ReadData(attach.get()));

    big.resize(size_t(kLimit) + 1);
    SPropValue value{};
    value.ulPropTag = PR_ATTACH_DATA_BIN;
    value.Value.bin = SBinary{ULONG(big.size()), big.data()};
    // Goes around the stream, so the property path has to keep the same limit and leave the stored
    // "abcd" untouched.
    EXPECT_EQ(MAPI_E_NOT_ENOUGH_MEMORY, attach->SetProps(1, &value, nullptr));
    EXPECT_EQ("abcd", ReadData(attach.get()));
    // A small value set as a property is the data too.
    value.Value.bin.cb = 2;
    // Only the count was lowered. The pointer still leads into the big buffer, whose first two
    // bytes are "xx".
    EXPECT_EQ(S_OK, attach->SetProps(1, &value, nullptr));
    EXPECT_EQ("xx", ReadData(attach.get()));
}

TEST_F(AttachmentTest, CopyMoveAndSubmitCarryThemAndDeletingTheMessageRemovesThem)
{
    AddFile(message.get(), u"a.jpg", "first");
    AddFile(message.get(), u"b.jpg", "second");
    // Removes number 0 so that the remaining row is number 1. A copy that numbered its attachments
    // afresh would show 0 and fail the comparison.
    ASSERT_EQ(S_OK, message->DeleteAttach(0, 0, nullptr, 0));
    const std::vector<AttachRow> rows{{1, u"b.jpg", 6, 1}};
    Bytes id = EntryId(message.get());
    SBinary bin{ULONG(id.size()), id.data()};
    ENTRYLIST list{1, &bin};

    Ref<IMAPIFolder> inbox = Folder(PR_STORE_INBOX_ENTRYID);
    // Without MESSAGE_MOVE the original stays in drafts, and the copy gets an entry id of its own,
    // which is read from the inbox below.
    ASSERT_EQ(S_OK, drafts->CopyMessages(&list, nullptr, inbox.get(), 0, nullptr, 0));
    std::vector<Bytes> copies = Contents(inbox.get());
    ASSERT_EQ(1u, copies.size());
    Ref<IMessage> copy = OpenAs<IMessage>(copies[0], MAPI_MESSAGE);
    ASSERT_TRUE(copy);
    EXPECT_EQ(rows, AttachRows(copy.get()));
    EXPECT_EQ("second", ReadData(Open(copy.get(), 1).get()));
    // The copy numbers on from where its original was; the two are apart.
    EXPECT_EQ(2u, AddFile(copy.get(), u"c.jpg", "third"));
    ASSERT_EQ(S_OK, copy->DeleteAttach(1, 0, nullptr, 0));
    EXPECT_EQ(rows, AttachRows(message.get()));

    Ref<IMAPIFolder> sent = Folder(PR_IPM_SENTMAIL_ENTRYID);
    ASSERT_EQ(S_OK, drafts->CopyMessages(&list, nullptr, sent.get(), 0, nullptr, MESSAGE_MOVE));
    // A move keeps the entry id, so the id taken in drafts still opens the message in its new
    // folder.
    EXPECT_EQ(rows, AttachRows(OpenAs<IMessage>(id, MAPI_MESSAGE).get()));
    // The object opened before the move still serves the message, and submitting it moves it on to
    // the outbox.
    ASSERT_EQ(S_OK, message->SubmitMessage(0));
    EXPECT_EQ(1u, Contents(Folder(PR_IPM_OUTBOX_ENTRYID).get()).size());
    EXPECT_EQ(rows, AttachRows(OpenAs<IMessage>(id, MAPI_MESSAGE).get()));

    // Held across the deletion of its message, to show that an attachment object left over reports
    // MAPI_E_NOT_FOUND instead of old data.
    Ref<IAttach> held = Open(message.get(), 1);
    ASSERT_EQ(S_OK, Folder(PR_IPM_OUTBOX_ENTRYID)->DeleteMessages(&list, 0, nullptr, 0));
    EXPECT_EQ(MAPI_E_NOT_FOUND, GetProps(held.get()));
    Ref<IMAPITable> table;
    EXPECT_EQ(MAPI_E_NOT_FOUND, message->GetAttachmentTable(0, table.out()));
    Ref<IAttach> made;
    ULONG number = 0;
    EXPECT_EQ(MAPI_E_NOT_FOUND, message->CreateAttach(nullptr, 0, &number, made.out()));
    // The copy keeps its own.
    EXPECT_EQ((std::vector<AttachRow>{{2, u"c.jpg", 5, 1}}), AttachRows(copy.get()));
}

// Records the message modifications of the store.
class ModifiedSink : public IMAPIAdviseSink {
public:
    HRESULT QueryInterface(REFIID, void **out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are fixed numbers, because the sink lives on the test's stack and is never
    // deleted through Release. The test must unadvise it before it goes out of scope.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    ULONG OnNotify(ULONG count, LPNOTIFICATION notifications) override
    {
        std::lock_guard lock(m_mutex);
        for (ULONG i = 0; i < count; ++i) {
            const OBJECT_NOTIFICATION &o = notifications[i].info.obj;
            // Other events are dropped here, so the list length is the number of message
            // modifications alone.
            if (notifications[i].ulEventType == fnevObjectModified && o.ulObjType == MAPI_MESSAGE)
                m_ids.emplace_back(o.lpEntryID, o.lpEntryID + o.cbEntryID);
        }
        return 0;
    }
    // Waits up to a second for `count` modifications.
    std::vector<Bytes> WaitFor(size_t count)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (;;) {
            {
                // The lock ends with the inner block, before the sleep. Held through it, it would
                // keep OnNotify from adding the events being waited for.
                std::lock_guard lock(m_mutex);
                // On a timeout the ids gathered so far are returned, so a missing event shows up
                // in the caller's comparison.
                if (m_ids.size() >= count || std::chrono::steady_clock::now() > end)
                    return m_ids;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    std::mutex m_mutex;
    std::vector<Bytes> m_ids;
};

TEST_F(AttachmentTest, EveryChangeNotifiesTheMessageModified)
{
    ModifiedSink sink;
    ULONG connection = 0;
    // The fixture made the message before this point and the mask takes modifications only, so the
    // count starts with CreateAttach.
    ASSERT_EQ(S_OK, store->Advise(0, nullptr, fnevObjectModified, &sink, &connection));
    Ref<IAttach> attach;
    ULONG number = 0;
    ASSERT_EQ(S_OK, message->CreateAttach(nullptr, 0, &number, attach.out()));          // 1
    ASSERT_EQ(S_OK, SetText(attach.get(), PR_ATTACH_FILENAME, u"a.jpg"));                // 2
    ASSERT_EQ(S_OK, WriteData(attach.get(), "data"));                                    // 3
    attach.Reset();
    ASSERT_EQ(S_OK, message->DeleteAttach(number, 0, nullptr, 0));                      // 4
    const Bytes id = EntryId(message.get());
    // Compares count and ids together: four entries, each naming the message and not the
    // attachment. WriteData must add just one of them, although it both commits and releases its
    // stream.
    EXPECT_EQ(std::vector<Bytes>(4, id), sink.WaitFor(4));
    store->Unadvise(connection);
}

// Uses a device of its own instead of the fixture, and logs on in each process separately.
TEST(AttachmentProcesses, AnotherProcessSeesAttachmentsAtOnce)
{
    TestDevice device;
    Ref<IMAPISession> session;
    Ref<IMsgStore> store;
    ASSERT_TRUE(LogonStore(session, store));
    Ref<IMAPIFolder> drafts = FolderOf(store.get(), PR_STORE_DRAFTS_ENTRYID);
    Ref<IMessage> message;
    ASSERT_EQ(S_OK, drafts->CreateMessage(nullptr, 0, message.out()));
    AddFile(message.get(), u"a.jpg", "shared bytes");
    const Bytes id = EntryId(message.get());

    // The other process reads what this one wrote, then adds one of its own.
    pid_t child = fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
        // The child opens its own session and store rather than using the copies it inherited. It
        // leaves through _exit on each path, so the destructors of the parent's objects do not run
        // a second time.
        Ref<IMAPISession> otherSession;
        Ref<IMsgStore> otherStore;
        if (!LogonStore(otherSession, otherStore))
            _exit(2);
        ULONG type = 0;
        IUnknown *unknown = nullptr;
        if (FAILED(otherStore->OpenEntry(ULONG(id.size()), const_cast<BYTE *>(id.data()), nullptr, MAPI_MODIFY, &type,
                                         &unknown)))
            _exit(3);
        // Takes over the reference that OpenEntry returned. The cast relies on the id being that
        // of a message.
        Ref<IMessage> seen(static_cast<IMessage *>(unknown));
        if (AttachRows(seen.get()) != std::vector<AttachRow>{{0, u"a.jpg", 12, 1}})
            _exit(4);
        if (ReadData(Open(seen.get(), 0).get()) != "shared bytes")
            _exit(5);
        // Only the exit status reaches the parent, so each failing step has its own code: 2 logon,
        // 3 open, 4 rows, 5 data, 6 the new number.
        _exit(AddFile(seen.get(), u"b.txt", "from the child") == 1 ? 0 : 6);
    }
    int status = 0;
    // Waiting for the child to end guarantees that its attachment has been written before the
    // parent looks.
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(0, WEXITSTATUS(status));
    // Read through the message object opened before the fork, without reopening it. The sizes are
    // the byte counts of "shared bytes", 12, and "from the child", 14.
    EXPECT_EQ((std::vector<AttachRow>{{0, u"a.jpg", 12, 1}, {1, u"b.txt", 14, 1}}), AttachRows(message.get()));
    EXPECT_EQ("from the child", ReadData(Open(message.get(), 1).get()));
}

}  // namespace attach_test
