// IItem: values by property id in one heap block, changes and removals by
// id, and streams over a field.
#include <cstring>
#include <vector>

#include "PimTest.h"

namespace {

// Adds nothing to PimDevice; it gives these tests a suite name of their own.
class PimProps : public PimDevice {};

// The third member of SYSTEMTIME is the day of the week, which the conversion ignores, so it stays
// 0. No time zone is applied to the fields.
FILETIME FileTimeOf(WORD year, WORD month, WORD day, WORD hour)
{
    SYSTEMTIME st = {year, month, 0, day, hour, 0, 0, 0};
    FILETIME ft = {};
    EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
    return ft;
}

// The moment FileTimeOf gives for the same arguments, as the DATE the typed interfaces take: whole
// days with the time as a fraction, so hour 12 ends in .5 and hour 0 is a whole number.
DATE DateOf(WORD year, WORD month, WORD day, WORD hour)
{
    SYSTEMTIME st = {year, month, 0, day, hour, 0, 0, 0};
    DATE date = 0;
    EXPECT_TRUE(SystemTimeToVariantTime(&st, &date));
    return date;
}

bool SameTime(const FILETIME &a, const FILETIME &b)
{
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A property id carries its type in the low word, and 0x001F is the wide string type. The id is
// therefore well formed, and GetProps has to answer "not found" instead of refusing the call.
constexpr CEPROPID kUnknownText = 0x7777001Fu;

// The order matters: ExpectAppointmentValues addresses the answers by index. Indexes 0, 2, 3 and 4
// are set by SaveAppointment, 1 and 5 are left unset, and 6 is the unknown id.
const CEPROPID kAppointmentIds[] = {PIMPROP_SUBJECT,     PIMPROP_LOCATION, PIMPROP_START,
                                    PIMPROP_BUSYSTATUS,  PIMPROP_REMINDERSET, PIMPROP_END,
                                    kUnknownText};

// An appointment with a subject, a start, a busy status and a reminder flag.
LONG SaveAppointment(IPOutlookApp2 *app)
{
    ComRef<IDispatch> item;
    EXPECT_EQ(S_OK, app->CreateItem(PIM_ITEM_APPOINTMENT, item.Out()));
    ComRef<IAppointment> appt = item.As<IAppointment>(IID_IAppointment);
    EXPECT_EQ(S_OK, appt->put_Subject(Bstr(u"Talk")));
    EXPECT_EQ(S_OK, appt->put_Start(DateOf(2026, 5, 17, 12)));
    EXPECT_EQ(S_OK, appt->put_BusyStatus(PIM_BUSY_TENTATIVE));
    EXPECT_EQ(S_OK, appt->put_ReminderSet(VARIANT_TRUE));
    EXPECT_EQ(S_OK, appt->Save());
    LONG oid = 0;
    EXPECT_EQ(S_OK, appt->get_Oid(&oid));
    return oid;
}

// Answers come back in the order of the ids, found or not, so a missing value still fills its
// place. The val member is read just for the four properties that were set; for the others wFlags
// is the whole answer.
void ExpectAppointmentValues(const CEPROPVAL *v)
{
    for (size_t i = 0; i < std::size(kAppointmentIds); ++i)
        EXPECT_EQ(kAppointmentIds[i], v[i].propid);
    EXPECT_EQ(0, v[0].wFlags);
    EXPECT_EQ(std::u16string(u"Talk"), v[0].val.lpwstr);
    EXPECT_EQ(CEDB_PROPNOTFOUND, v[1].wFlags) << "a text never set";
    EXPECT_EQ(0, v[2].wFlags);
    // The start went in as a DATE and comes out as a FILETIME; both must name the same clock time.
    EXPECT_TRUE(SameTime(FileTimeOf(2026, 5, 17, 12), v[2].val.filetime));
    EXPECT_EQ(0, v[3].wFlags);
    EXPECT_EQ(PIM_BUSY_TENTATIVE, v[3].val.lVal);
    EXPECT_EQ(0, v[4].wFlags);
    // The setter was given VARIANT_TRUE, which is -1, but the record holds a plain TRUE, which is
    // 1.
    EXPECT_EQ(TRUE, v[4].val.boolVal);
    EXPECT_EQ(CEDB_PROPNOTFOUND, v[5].wFlags) << "a date never set";
    EXPECT_EQ(CEDB_PROPNOTFOUND, v[6].wFlags) << "an id no item uses";
}

TEST_F(PimProps, GetPropsAllocatesOnTheCallersHeap)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    ComRef<IItem> item;
    ASSERT_EQ(S_OK, app->GetItemFromOidEx(SaveAppointment(app.Get()), 0, item.Out()));
    const WORD count = WORD(std::size(kAppointmentIds));
    HANDLE heap = GetProcessHeap();

    CEPROPVAL *values = nullptr;
    ULONG bytes = 0;
    // Starting from a null block, GetProps allocates on the heap passed in and reports the size in
    // bytes. The caller owns the block and frees it on that same heap.
    ASSERT_EQ(S_OK, item->GetProps(kAppointmentIds, CEDB_ALLOWREALLOC, count, &values, &bytes, heap));
    ASSERT_NE(nullptr, values);
    ExpectAppointmentValues(values);
    // The text sits in the same block, after the records.
    const BYTE *block = reinterpret_cast<const BYTE *>(values);
    const BYTE *text = reinterpret_cast<const BYTE *>(values[0].val.lpwstr);
    EXPECT_GE(text, block + count * sizeof(CEPROPVAL));
    // sizeof(u"Talk") is 10, four characters and the terminator at two bytes each, so the
    // terminator has to lie inside the reported size too.
    EXPECT_LE(text + sizeof(u"Talk"), block + bytes);
    EXPECT_GE(HeapSize(heap, 0, values), bytes);
    const ULONG needed = bytes;

    // A block too small is grown on the heap.
    ASSERT_TRUE(HeapFree(heap, 0, values));
    // Eight bytes cannot hold seven records. The block may move when it grows, so values must be
    // read again after the call, and bytes must end at the size the first call reported.
    values = static_cast<CEPROPVAL *>(HeapAlloc(heap, 0, 8));
    bytes = 8;
    ASSERT_EQ(S_OK, item->GetProps(kAppointmentIds, CEDB_ALLOWREALLOC, count, &values, &bytes, heap));
    EXPECT_EQ(needed, bytes);
    ExpectAppointmentValues(values);
    ASSERT_TRUE(HeapFree(heap, 0, values));

    // Without leave to allocate: the size needed, then the caller's block filled in place.
    values = nullptr;
    bytes = 0;
    // This is how a caller asks for the size: the call fails, bytes receives what is needed and
    // the null pointer is left alone.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER),
              item->GetProps(kAppointmentIds, 0, count, &values, &bytes, heap));
    EXPECT_EQ(needed, bytes);
    EXPECT_EQ(nullptr, values);
    // The 16 spare bytes show that a block larger than needed is accepted. The text pointers in
    // the records lead into this vector, so it must outlive their use.
    std::vector<BYTE> own(needed + 16);
    values = reinterpret_cast<CEPROPVAL *>(own.data());
    bytes = ULONG(own.size());
    ASSERT_EQ(S_OK, item->GetProps(kAppointmentIds, 0, count, &values, &bytes, heap));
    EXPECT_EQ(reinterpret_cast<CEPROPVAL *>(own.data()), values);
    ExpectAppointmentValues(values);

    // Both calls must be refused before the block is touched: values still points into the vector,
    // which the heap does not own and could not reallocate.
    EXPECT_EQ(E_INVALIDARG, item->GetProps(nullptr, CEDB_ALLOWREALLOC, 1, &values, &bytes, heap));
    EXPECT_EQ(E_INVALIDARG, item->GetProps(kAppointmentIds, CEDB_ALLOWREALLOC, 0, &values, &bytes, heap));
}

// Two calls go to one item, a good one and a refused one, and a single Save follows. The outcome
// is read from a contact opened afresh, so it shows what reached the store.
TEST_F(PimProps, SetPropsChangesAndRemovesAllOrNothing)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    LONG oid = SaveContact(app.Get(), u"Ann", {{&IContact::put_MobileTelephoneNumber, u"+4791234567"}});
    ComRef<IItem> item;
    ASSERT_EQ(S_OK, app->GetItemFromOidEx(oid, 0, item.Out()));

    // Zeroed records have wFlags 0, which means "set this value"; only the first is turned into a
    // removal.
    CEPROPVAL changes[3] = {};
    changes[0].propid = PIMPROP_MOBILE_TEL;
    changes[0].wFlags = CEDB_PROPDELETE;
    changes[1].propid = PIMPROP_BIRTHDAY;
    changes[1].val.filetime = FileTimeOf(1970, 2, 3, 0);
    changes[2].propid = PIMPROP_RINGTONE;
    changes[2].val.lpwstr = const_cast<LPWSTR>(u"\\My Documents\\ring.wav");
    ASSERT_EQ(S_OK, item->SetProps(0, 3, changes));

    // A type the store does not keep refuses the whole call.
    CEPROPVAL refused[2] = {};
    // The valid change comes first. If entries were applied one at a time, the file-as name would
    // already be "Changed" when the second entry failed, and the Save below would store it.
    refused[0].propid = PIMPROP_FILEAS;
    refused[0].val.lpwstr = const_cast<LPWSTR>(u"Changed");
    refused[1].propid = 0x12340048u;
    EXPECT_EQ(E_INVALIDARG, item->SetProps(0, 2, refused));
    ASSERT_EQ(S_OK, item->Save());

    ComRef<IContact> contact = Open<IContact>(app.Get(), oid, IID_IContact);
    ASSERT_TRUE(contact);
    // Through the typed interface a removed text reads as an empty string with a success code,
    // since Read would give "<failed>" otherwise. GetProps below tells the same field apart as not
    // found.
    EXPECT_EQ(u"", Read(contact.Get(), &IContact::get_MobileTelephoneNumber));
    EXPECT_EQ(u"Ann", Read(contact.Get(), &IContact::get_FileAs));
    DATE birthday = 0;
    EXPECT_EQ(S_OK, contact->get_Birthday(&birthday));
    // Comparing doubles exactly works here because midnight is a whole number of days.
    EXPECT_EQ(DateOf(1970, 2, 3, 0), birthday);
    ComRef<IItem> again = contact.As<IItem>(IID_IItem);
    CEPROPID ids[] = {PIMPROP_MOBILE_TEL, PIMPROP_RINGTONE};
    CEPROPVAL *values = nullptr;
    ULONG bytes = 0;
    // With a null heap the block comes from the process heap, which is where it is freed.
    ASSERT_EQ(S_OK, again->GetProps(ids, CEDB_ALLOWREALLOC, 2, &values, &bytes, nullptr));
    EXPECT_EQ(CEDB_PROPNOTFOUND, values[0].wFlags);
    EXPECT_EQ(0, values[1].wFlags);
    EXPECT_EQ(std::u16string(u"\\My Documents\\ring.wav"), values[1].val.lpwstr);
    HeapFree(GetProcessHeap(), 0, values);
}

// A block that is not full marks the end. A value of 8209 bytes takes reads of 4096, 4096 and 17;
// an exact multiple of 4096 takes one more read, which must succeed with 0 bytes.
std::vector<BYTE> ReadAll(IStream *stream)
{
    std::vector<BYTE> all;
    BYTE block[4096];
    ULONG read = 0;
    do {
        EXPECT_EQ(S_OK, stream->Read(block, sizeof block, &read));
        all.insert(all.end(), block, block + read);
    } while (read == sizeof block);
    return all;
}

// Opens the item anew each time, so it sees what was saved and not what an open item holds. A
// picture that was never set must still open, as an empty stream.
std::vector<BYTE> StoredPicture(IPOutlookApp2 *app, LONG oid)
{
    ComRef<IItem> item;
    EXPECT_EQ(S_OK, app->GetItemFromOidEx(oid, 0, item.Out()));
    ComRef<IStream> stream;
    EXPECT_EQ(S_OK, item->OpenProperty(PIMPROP_PICTURE, GENERIC_READ, stream.Out()));
    return stream ? ReadAll(stream.Get()) : std::vector<BYTE>{};
}

// Writes bytes over a stream in blocks of 4096, as a picture file is copied.
void WriteBlocks(IStream *stream, const std::vector<BYTE> &bytes)
{
    // For 8209 bytes the writes are 4096, 4096 and 17. A failed ASSERT leaves only this helper, so
    // the calling test goes on after it.
    for (size_t at = 0; at < bytes.size(); at += 4096) {
        ULONG n = ULONG(std::min<size_t>(4096, bytes.size() - at));
        ULONG written = 0;
        ASSERT_EQ(S_OK, stream->Write(bytes.data() + at, n, &written));
        ASSERT_EQ(n, written);
    }
}

TEST_F(PimProps, PictureStreamReplacesTheValueOnCommit)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    LONG oid = SaveContact(app.Get(), u"Ann", {});
    EXPECT_TRUE(StoredPicture(app.Get(), oid).empty());

    // Two full blocks and a rest of 17 bytes. Adding i >> 8 keeps the blocks from being alike:
    // byte 0 is 0 but byte 4096 is 16, so a swapped or repeated block would show.
    std::vector<BYTE> picture(8192 + 17);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = BYTE(i * 7 + (i >> 8));
    {
        ComRef<IItem> item;
        ASSERT_EQ(S_OK, app->GetItemFromOidEx(oid, 0, item.Out()));
        ComRef<IStream> stream;
        ASSERT_EQ(S_OK, item->OpenProperty(PIMPROP_PICTURE, GENERIC_READ | GENERIC_WRITE, stream.Out()));
        WriteBlocks(stream.Get(), picture);
        STATSTG stat = {};
        // STATFLAG_NONAME leaves the name out, so there is no string to free. The size must
        // already count the written bytes before Commit.
        EXPECT_EQ(S_OK, stream->Stat(&stat, STATFLAG_NONAME));
        EXPECT_EQ(picture.size(), stat.cbSize.QuadPart);
        // Both steps are needed in this order: Commit hands the stream's bytes to the item, and
        // Save then stores the item.
        ASSERT_EQ(S_OK, stream->Commit(STGC_DEFAULT));
        ASSERT_EQ(S_OK, item->Save());
    }
    EXPECT_EQ(picture, StoredPicture(app.Get(), oid));

    // A shorter picture replaces the whole old one; written data that was
    // never committed is not kept.
    const std::vector<BYTE> small = {0x89, 'P', 'N', 'G', 0, '\r', '\n'};
    {
        ComRef<IItem> item;
        ASSERT_EQ(S_OK, app->GetItemFromOidEx(oid, 0, item.Out()));
        ComRef<IStream> stream;
        ASSERT_EQ(S_OK, item->OpenProperty(PIMPROP_PICTURE, GENERIC_READ | GENERIC_WRITE, stream.Out()));
        // After these 7 bytes the value must be 7 bytes long, with no tail of the earlier 8209
        // behind them.
        WriteBlocks(stream.Get(), small);
        ASSERT_EQ(S_OK, stream->Commit(STGC_DEFAULT));
        // This stream is still open, with 8209 bytes written, when Save runs. Save must keep the
        // committed 7 bytes and not collect these.
        ComRef<IStream> uncommitted;
        ASSERT_EQ(S_OK, item->OpenProperty(PIMPROP_PICTURE, GENERIC_READ | GENERIC_WRITE, uncommitted.Out()));
        WriteBlocks(uncommitted.Get(), picture);
        ASSERT_EQ(S_OK, item->Save());
    }
    EXPECT_EQ(small, StoredPicture(app.Get(), oid));

    ComRef<IItem> item;
    ASSERT_EQ(S_OK, app->GetItemFromOidEx(oid, 0, item.Out()));
    CEPROPID id = PIMPROP_PICTURE;
    CEPROPVAL *values = nullptr;
    ULONG bytes = 0;
    ASSERT_EQ(S_OK, item->GetProps(&id, CEDB_ALLOWREALLOC, 1, &values, &bytes, nullptr));
    // The picture contains a zero byte, so its length has to come from dwCount and cannot be found
    // by looking for an end.
    ASSERT_EQ(small.size(), values->val.blob.dwCount);
    EXPECT_EQ(0, std::memcmp(small.data(), values->val.blob.lpb, small.size()));
    HeapFree(GetProcessHeap(), 0, values);
}

TEST_F(PimProps, StreamAccessRules)
{
    ComRef<IPOutlookApp2> app = LoggedOn();
    LONG oid = SaveContact(app.Get(), u"Ann", {});
    ComRef<IItem> item;
    ASSERT_EQ(S_OK, app->GetItemFromOidEx(oid, 0, item.Out()));

    ComRef<IStream> reader;
    ASSERT_EQ(S_OK, item->OpenProperty(PIMPROP_FILEAS, GENERIC_READ, reader.Out()));
    std::vector<BYTE> text = ReadAll(reader.Get());
    // The stream holds the characters without a terminator: "Ann" is 6 bytes, which makes 3
    // characters.
    EXPECT_EQ(std::u16string(u"Ann"),
              std::u16string(reinterpret_cast<const char16_t *>(text.data()), text.size() / sizeof(char16_t)));
    // Starts at 99 so that the 0 checked below must have been stored by the refused Write.
    ULONG written = 99;
    EXPECT_EQ(STG_E_ACCESSDENIED, reader->Write("x", 1, &written));
    EXPECT_EQ(0u, written);
    EXPECT_TRUE(reader.As<ISequentialStream>(IID_ISequentialStream));

    // A text field written through a stream is the text the contact shows.
    ComRef<IStream> writer;
    ASSERT_EQ(S_OK, item->OpenProperty(PIMPROP_FILEAS, GENERIC_READ | GENERIC_WRITE, writer.Out()));
    const char16_t name[] = u"Ann Berg";
    // sizeof name is 18 with the terminator, so 16 bytes are written. The count pointer may be
    // null.
    ASSERT_EQ(S_OK, writer->Write(name, sizeof name - sizeof(char16_t), nullptr));
    ASSERT_EQ(S_OK, writer->Commit(STGC_DEFAULT));
    ASSERT_EQ(S_OK, item->Save());
    // The temporary reference returned by Open lives until the end of the whole statement, so the
    // raw pointer stays valid while Read uses it.
    EXPECT_EQ(u"Ann Berg", Read(Open<IContact>(app.Get(), oid, IID_IContact).Get(), &IContact::get_FileAs));

    // Neither no access at all nor writing alone will do: GENERIC_READ has to be among the flags.
    // The output pointer stays null on refusal.
    for (DWORD access : {0u, GENERIC_WRITE}) {
        ComRef<IStream> none;
        EXPECT_EQ(E_INVALIDARG, item->OpenProperty(PIMPROP_PICTURE, access, none.Out())) << access;
        EXPECT_FALSE(none);
    }
    ComRef<IStream> none;
    // The busy status is a number, and even reading it through a stream is refused.
    EXPECT_EQ(E_INVALIDARG, item->OpenProperty(PIMPROP_BUSYSTATUS, GENERIC_READ, none.Out()));
}

}  // namespace
