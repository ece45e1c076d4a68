/*
 * Reads and writes the MAPI properties of one stored message. The named getters and setters are
 * thin layers over typed helpers, and property writes end in SetValue, while SetRecipients also
 * replaces the recipient table. The number and text getters give zero or empty text for a property
 * that cannot be read. The per-recipient status string depends on the recipient lists: its
 * characters are matched by position to the entries of the joined To, Cc and Bcc list. Priority
 * and flags are tied as well, since SetPriority also updates PR_MESSAGE_FLAGS.
 */
#include "store/MsgProps.h"

#include <string>

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/files/FileUtils.h"
#include "core/net/MessageTime.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "store/StoreSession.h"

namespace {

// FILETIME units from 1601 to 1970.
const ULONGLONG kUnixEpochUnits = 116444736000000000ULL;
const ULONGLONG kPropUnitsPerSecond = 10000000ULL;

// Indexed by the ids MsgProp_CopyTag takes, so the order must follow those ids. Too few entries
// would still compile and leave zero tags at the end.
const ULONG kCopyTags[MSGPROP_COPY_COUNT] = {
    PR_MESSAGE_SIZE,
    PR_MMS_MSG_STATE,
    PR_MESSAGE_FLAGS,
    PR_MMS_FROM,
    PR_SENDER_EMAIL_ADDRESS,
    PR_MMS_TO,
    PR_MMS_CC,
    PR_MMS_BCC,
    PR_MMS_TO_NAMES,
    PR_MMS_CC_NAMES,
    PR_MMS_BCC_NAMES,
    PR_SUBJECT,
    PR_MESSAGE_CLASS,
    PR_MMS_CONTENT_LOCATION,
    PR_MMS_TRANSACTION_ID,
    PR_MMS_DELIVERY_REPORT,
    PR_MMS_READ_REPORT,
    PR_MMS_EXPIRY_ABSOLUTE,
    PR_MMS_DELIVERY_TIME_ABSOLUTE,
    PR_MMS_OPTION_ABSOLUTE,
    PR_MSG_STATUS,
    PR_MMS_MESSAGE_CLASS,
    PR_MMS_PRIORITY,
    PR_MMS_SENDER_VISIBILITY,
    PR_MMS_OPTION_TEXT,
    PR_MMS_DATE,
    PR_MMS_EXPIRY,
    PR_MMS_DELIVERY_TIME,
    PR_MMS_OPTION_VALUE1,
    PR_MMS_OPTION_VALUE2,
};

// These three tables run in parallel: index 0 is To, 1 is Cc and 2 is Bcc, and SetRecipients
// relies on it.
const ULONG kRecipientTypes[] = {MAPI_TO, MAPI_CC, MAPI_BCC};
const ULONG kAddressTags[] = {PR_MMS_TO, PR_MMS_CC, PR_MMS_BCC};
const ULONG kNameTags[] = {PR_MMS_TO_NAMES, PR_MMS_CC_NAMES, PR_MMS_BCC_NAMES};

// The core's network rules read a message's network through this. Every
// message has these properties, so the reader is set before the first.
BOOL StampedOnGsm(CMsgProps *props)
{
    return (props->GetFlags() & MSGFLAG_GSM) != 0;
}

const struct StampReaderSetter {
    StampReaderSetter() { Net_SetStampReader(StampedOnGsm); }
} g_stampReaderSetter;

bool RemovesCountryCode()
{
    return Config_GetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE) != 0;
}

// Tabs become eight blanks and CR LF pairs one blank, for one-line display.
void FlattenText(CString *text)
{
    text->Replace(u"\t", u"        ");
    text->Replace(u"\r\n", u" ");
}

// The multiplication is done in 64 bits, so even the largest DWORD does not overflow. One second
// gives 116444736010000000, which is then split into its low and high halves.
FILETIME SecondsToFileTime(DWORD seconds)
{
    ULONGLONG units = kUnixEpochUnits + seconds * kPropUnitsPerSecond;
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(units);
    time.dwHighDateTime = static_cast<DWORD>(units >> 32);
    return time;
}

// The recipient arrays of one field, freed with their holder.
class RecipientArrays {
public:
    RecipientArrays() = default;
    ~RecipientArrays()
    {
        Mem_FreePtrArray(m_addresses, m_count);
        Mem_FreePtrArray(m_display, m_count);
    }
    RecipientArrays(const RecipientArrays &) = delete;
    RecipientArrays &operator=(const RecipientArrays &) = delete;

    BOOL Split(const CString &addresses, const CString &display)
    {
        int count = Addr_CountList(addresses);
        // An empty list counts as success and leaves both arrays null, which Mapi_AddRecipients
        // skips.
        if (count == 0)
            return TRUE;
        if (!Addr_SplitToArray(&m_addresses, addresses, count))
            return FALSE;
        // Set only after the address split succeeded, because the destructor frees both arrays by
        // this count.
        m_count = count;
        // A display list shorter than the addresses leaves the names empty.
        if (!Addr_SplitToArray(&m_display, display, count))
            m_display = nullptr;
        return TRUE;
    }
    int Count() const { return m_count; }
    WCHAR **Addresses() const { return m_addresses; }
    // Without a usable display list the addresses serve as names, so there is a name array
    // whenever there are addresses.
    WCHAR **Display() const { return m_display ? m_display : m_addresses; }

private:
    WCHAR **m_addresses = nullptr;
    WCHAR **m_display = nullptr;
    int m_count = 0;
};

// The To, Cc and Bcc forms of one kind of list; a null out is skipped.
void GetCleanFields(const CMsgProps &props, const ULONG (&tags)[3], CString *to, CString *cc, CString *bcc)
{
    CString *outs[] = {to, cc, bcc};
    for (int i = 0; i < 3; ++i) {
        if (outs[i])
            props.GetCleanString(tags[i], outs[i]);
    }
}

// Each entry's property array is an allocation of its own, so it is freed before the block that
// holds the pointer to it.
void FreeAdrList(ADRLIST *list)
{
    if (!list)
        return;
    for (ULONG i = 0; i < list->cEntries; ++i)
        MAPIFreeBuffer(list->aEntries[i].rgPropVals);
    MAPIFreeBuffer(list);
}

}  // namespace

ULONG MsgProp_CopyTag(int id)
{
    if (id < 0 || id >= MSGPROP_COPY_COUNT)
        return 0;
    return kCopyTags[id];
}

// Delivery values 128 to 134 become '0' to '6', read values 128 and 129 become '7' and '8', and
// the rest 'N'. So 130 gives '2' for a delivery report but 'N' for a read report. The two
// character ranges must stay apart, because GetReportSummary tells the report kinds by them.
WCHAR MsgProp_RecipientStatusChar(BYTE status, BOOL isDelivery)
{
    if (isDelivery && status >= 128 && status <= 134)
        return static_cast<WCHAR>(u'0' + (status - 128));
    if (!isDelivery && (status == 128 || status == 129))
        return static_cast<WCHAR>(u'7' + (status - 128));
    return u'N';
}

// Fills one row per address at *index and moves the index on, so the To, Cc and Bcc calls can
// share one list; the caller must have allocated room for their total. A field without addresses
// succeeds before list is even looked at. The rows point at the caller's strings, which must live
// until the list has been used.
BOOL Mapi_AddRecipients(ULONG type, WCHAR **addresses, WCHAR **names, int count, LPCWSTR addressType,
                        ADRLIST *list, int *index)
{
    if (!addresses || !names || count <= 0)
        return TRUE;
    if (!list || !index)
        return FALSE;
    for (int i = 0; i < count; ++i) {
        SPropValue *values = nullptr;
        if (MAPIAllocateBuffer(4 * sizeof(SPropValue), reinterpret_cast<LPVOID *>(&values)) != S_OK || !values)
            return FALSE;
        values[0].ulPropTag = PR_RECIPIENT_TYPE;
        values[0].Value.l = static_cast<LONG>(type);
        values[1].ulPropTag = PR_ADDRTYPE;
        values[1].Value.lpszW = const_cast<LPWSTR>(addressType);
        values[2].ulPropTag = PR_EMAIL_ADDRESS;
        values[2].Value.lpszW = addresses[i];
        values[3].ulPropTag = PR_DISPLAY_NAME;
        values[3].Value.lpszW = names[i];
        ADRENTRY &entry = list->aEntries[*index];
        entry.cValues = 4;
        entry.rgPropVals = values;
        ++*index;
        ++list->cEntries;
    }
    return TRUE;
}

// m_pMessage can be null afterwards, and SetValue and SetRecipients then return FALSE. The entry
// id is kept for GetKey and GetEntryId, and the destructor does not free it.
CMsgProps::CMsgProps(ULONG cbEntryId, BYTE *lpbEntryId)
    : m_pMessage(Store_OpenMessage(cbEntryId, lpbEntryId)), m_cbEntryId(cbEntryId), m_lpbEntryId(lpbEntryId)
{
}

CMsgProps::~CMsgProps()
{
    if (m_pMessage)
        m_pMessage->Release();
}

// A property that cannot be read gives 0, the same as a stored 0. asBoolean must match the type of
// the tag, as Value is a union and the wrong member would be read.
int CMsgProps::GetLong(ULONG tag, BOOL asBoolean) const
{
    SPropValue *value = nullptr;
    if (!Mapi_GetOneProp(m_pMessage, tag, &value))
        return 0;
    int result = asBoolean ? value->Value.b : value->Value.l;
    MAPIFreeBuffer(value);
    return result;
}

BOOL CMsgProps::SetLong(ULONG tag, int value, BOOL asBoolean)
{
    SPropValue prop = {};
    prop.ulPropTag = tag;
    if (asBoolean)
        prop.Value.b = static_cast<unsigned short>(value);
    else
        prop.Value.l = value;
    return SetValue(&prop);
}

CString *CMsgProps::GetString(ULONG tag, CString *out) const
{
    // Emptied first so that a failed read cannot leave old text behind; out itself must not be
    // null.
    out->Empty();
    SPropValue *value = nullptr;
    if (!Mapi_GetOneProp(m_pMessage, tag, &value))
        return out;
    if (value->Value.lpszW)
        *out = value->Value.lpszW;
    MAPIFreeBuffer(value);
    return out;
}

// The cleaning changes only the copy in out; the stored text stays as it was. FALSE covers both a
// missing property and an empty one.
BOOL CMsgProps::GetCleanString(ULONG tag, CString *out) const
{
    if (GetString(tag, out)->IsEmpty())
        return FALSE;
    FlattenText(out);
    if (RemovesCountryCode())
        Addr_StripCountryCode(out);
    return TRUE;
}

BOOL CMsgProps::SetString(ULONG tag, LPCWSTR text)
{
    if (!text)
        return FALSE;
    SPropValue prop = {};
    prop.ulPropTag = tag;
    prop.Value.lpszW = const_cast<LPWSTR>(text);
    return SetValue(&prop);
}

BOOL CMsgProps::SetValue(const SPropValue *value)
{
    if (!m_pMessage || !value)
        return FALSE;
    return SUCCEEDED(m_pMessage->SetProps(1, value, nullptr));
}

// PR_MESSAGE_FLAGS is copied as a whole word, with none of the merging SetFlags does. In kCopyTags
// the flags come before the priority, so a copy in table order writes the priority bits last.
BOOL CMsgProps::CopyOne(ULONG tag, const CMsgProps *from)
{
    SPropValue *value = nullptr;
    if (!from || !Mapi_GetOneProp(from->m_pMessage, tag, &value))
        return FALSE;
    // The priority carries its flag bits along.
    BOOL done = tag == PR_MMS_PRIORITY ? SetPriority(value->Value.l) : SetValue(value);
    MAPIFreeBuffer(value);
    return done;
}

// A checksum of the entry id: equal ids give equal keys, but two different messages can share one.
int CMsgProps::GetKey()
{
    return Crc16_Ccitt(m_lpbEntryId, static_cast<int>(m_cbEntryId));
}

BOOL CMsgProps::IsValid()
{
    return TRUE;
}

int CMsgProps::GetSize()
{
    return GetLong(PR_MESSAGE_SIZE, FALSE);
}

BOOL CMsgProps::SetSize(int size)
{
    return SetLong(PR_MESSAGE_SIZE, size, FALSE);
}

// A stored value outside the listed kinds reads as MMS_KIND_MESSAGE.
int CMsgProps::GetState()
{
    int state = GetLong(PR_MMS_MSG_STATE, FALSE);
    switch (state) {
    case MMS_KIND_MESSAGE:
    case MMS_KIND_NOTIFICATION:
    case MMS_KIND_DELIVERY_REPORT:
    case MMS_KIND_READ_REPORT:
    case MMS_KIND_COMPOSED:
    case MMS_KIND_SENT_WITHOUT_UI:
    case MMS_KIND_VOICEMAIL:
        return state;
    default:
        return MMS_KIND_MESSAGE;
    }
}

// States 1 and 7 clear the pending bit, 3 and 6 set it, and others leave it as it is. The status
// is written first, and if that fails the state is not changed.
BOOL CMsgProps::SetState(int state)
{
    DWORD status = GetMsgStatus();
    if (state == 1 || state == 7)
        status &= ~MSGSTATUS_PENDING;
    else if (state == 3 || state == 6)
        status |= MSGSTATUS_PENDING;
    if (!SetMsgStatus(status))
        return FALSE;
    return SetLong(PR_MMS_MSG_STATE, state, FALSE);
}

DWORD CMsgProps::GetFlags()
{
    return static_cast<DWORD>(GetLong(PR_MESSAGE_FLAGS, FALSE));
}

// Merges the request into the stored word by a different rule for each half. In the upper half a
// group is taken from the request or kept, and bits outside the three groups come out zero. In the
// lower half bits are only added, apart from MSGFLAG_READ: 0x0001 stored and 0x0008 requested give
// 0x0009, or 0x0008 with clearRead. setRead is applied last and wins over clearRead. Other lower
// bits have to be cleared through WriteFlags.
BOOL CMsgProps::SetFlags(DWORD flags, BOOL clearRead, BOOL setRead)
{
    const DWORD current = GetFlags();
    const DWORD requested = flags >> 16;
    const DWORD kept = current >> 16;
    DWORD high = 0;
    // A group is replaced only by a request that names some bit of it.
    for (DWORD group : {MSGFLAGS_GROUP_PRIORITY, MSGFLAGS_GROUP_KIND, MSGFLAGS_GROUP_STATE})
        high |= (requested & group) ? (requested & group) : (kept & group);
    DWORD low = (current | flags) & 0xFFFF;
    if (clearRead)
        low &= ~MSGFLAG_READ;
    if (setRead)
        low |= MSGFLAG_READ;
    return WriteFlags(high << 16 | low);
}

// Replaces the whole word, so callers start from GetFlags and change only their own bits.
BOOL CMsgProps::WriteFlags(DWORD flags)
{
    return SetLong(PR_MESSAGE_FLAGS, static_cast<int>(flags), FALSE);
}

DWORD CMsgProps::GetTimestamp()
{
    SPropValue *value = nullptr;
    if (!Mapi_GetOneProp(m_pMessage, PR_MMS_TIMESTAMP, &value))
        return 0;
    FILETIME stored = value->Value.ft;
    MAPIFreeBuffer(value);
    SYSTEMTIME time;
    // A CDMA network stamps its own UTC, moved to its zone afterwards.
    if (Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP) && Net_UsesCdmaRules(this)) {
        if (!FileTimeToSystemTime(&stored, &time))
            return 0;
        return Time_CdmaUtcSecondsToLocal(Time_SystemTimeToSeconds(&time, this), this);
    }
    // Otherwise the system's zone setting moves the time from UTC to local, so the result depends
    // on that setting.
    FILETIME local;
    if (!FileTimeToLocalFileTime(&stored, &local) || !FileTimeToSystemTime(&local, &time))
        return 0;
    return Time_SystemTimeToSeconds(&time, this);
}

BOOL CMsgProps::SetFileTime(ULONG tag, DWORD seconds)
{
    SPropValue prop = {};
    prop.ulPropTag = tag;
    prop.Value.ft = SecondsToFileTime(seconds);
    return SetValue(&prop);
}

// The seconds count from 1970 and are stored unshifted; GetTimestamp applies the zone on reading.
BOOL CMsgProps::SetTimestamp(DWORD seconds)
{
    return SetFileTime(PR_MMS_TIMESTAMP, seconds);
}

// Positions in this list index the status string, so GetRecipientStatus and SetRecipientStatus
// must both build it here. Changing how it is joined would attach stored marks to the wrong
// recipients.
CString CMsgProps::AllRecipients()
{
    CString to, cc, bcc;
    GetRecipients(&to, &cc, &bcc);
    CString all = to + u";" + cc + u";" + bcc;
    Addr_NormalizeList(&all, TRUE);
    return all;
}

WCHAR CMsgProps::GetRecipientStatus(LPCWSTR address)
{
    if (!address || !address[0])
        return u'N';
    CString key(address);
    Addr_GetMatchKey(&key);
    int found = 0;
    int position = Addr_FindInList(key, AllRecipients(), &found);
    CString status;
    GetString(PR_MMS_RECIPIENT_STATUS, &status);
    // An address that is not in the list and a status string too short for its position both
    // answer 'N', like an unknown status value.
    if (!found || position < 0 || position >= status.GetLength())
        return u'N';
    return status[position];
}

// Rewrites the whole status string with the mark of one address changed. With recipients "a;b;c"
// and "0" stored, the string is padded to "0NN", and delivery status 129 for c then makes it
// "0N1". An address that is not in the list changes no mark, though the padded string is still
// written.
BOOL CMsgProps::SetRecipientStatus(LPCWSTR address, BYTE status, BOOL isDelivery)
{
    if (!address)
        return FALSE;
    const CString all = AllRecipients();
    CString key(address);
    Addr_GetMatchKey(&key);
    CString stored;
    GetString(PR_MMS_RECIPIENT_STATUS, &stored);
    std::u16string text(static_cast<LPCWSTR>(stored), stored.GetLength());
    // A string made before the recipients changed, or by someone else, may be
    // short: pad it so every recipient has its character.
    const size_t recipients = static_cast<size_t>(Addr_CountList(all));
    if (text.size() < recipients)
        text.append(recipients - text.size(), u'N');
    const WCHAR mark = MsgProp_RecipientStatusChar(status, isDelivery);
    size_t position = 0;
    // position counts entries while start walks characters: for "a;b;c" start is 0, 2 and 4 at
    // positions 0, 1 and 2. There is no early exit, so an address listed twice gets the mark at
    // both places.
    for (int start = 0; start < all.GetLength(); ++position) {
        int end = all.Find(u';', start);
        if (end < 0)
            end = all.GetLength();
        CString entry = all.Mid(start, end - start);
        Addr_GetMatchKey(&entry);
        if (position < text.size() && lstrcmpiW(entry, key) == 0)
            text[position] = mark;
        start = end + 1;
    }
    return SetString(PR_MMS_RECIPIENT_STATUS, text.c_str());
}

BOOL CMsgProps::GetFrom(CString *out)
{
    return GetCleanString(PR_MMS_FROM, out);
}

// Fills three properties from one text. PR_MMS_FROM keeps the text as given, since GetFrom cleans
// it on reading, while the sender name and the address get forms built from a cleaned copy. The
// result does not cover the write of the sender name.
BOOL CMsgProps::SetFrom(LPCWSTR text)
{
    if (!text)
        return FALSE;
    CString copy(text);
    if (RemovesCountryCode())
        Addr_StripCountryCode(&copy);
    Addr_ShowAlphaTag(&copy);
    CString nameForm, fullForm;
    Addr_FormatWithContactNames(copy, &nameForm, FALSE, TRUE);
    Addr_FormatWithContactNames(copy, &fullForm, TRUE, TRUE);
    SetSenderName(nameForm.IsEmpty() ? static_cast<LPCWSTR>(copy) : static_cast<LPCWSTR>(nameForm));
    BOOL fromStored = SetString(PR_MMS_FROM, text);
    BOOL addressStored = SetString(PR_SENDER_EMAIL_ADDRESS, fullForm);
    return fromStored && addressStored;
}

CString *CMsgProps::GetSenderName(CString *out)
{
    return GetString(PR_SENDER_NAME, out);
}

BOOL CMsgProps::SetSenderName(LPCWSTR text)
{
    if (!text)
        return FALSE;
    CString name;
    name.Format(u"%s", text);
    if (RemovesCountryCode())
        Addr_StripCountryCode(&name);
    return SetString(PR_SENDER_NAME, name);
}

// A null argument skips its field, and a missing property comes back as empty text; the result is
// TRUE either way.
BOOL CMsgProps::GetRecipients(CString *to, CString *cc, CString *bcc)
{
    GetCleanFields(*this, kAddressTags, to, cc, bcc);
    return TRUE;
}

BOOL CMsgProps::GetRecipientNames(CString *to, CString *cc, CString *bcc)
{
    GetCleanFields(*this, kNameTags, to, cc, bcc);
    return TRUE;
}

// Stores the address and name texts first, then builds the recipient table from the same split
// lists. A null list is stored as empty text, so each call replaces all three fields and leaving
// one out clears it.
BOOL CMsgProps::SetRecipients(LPCWSTR to, LPCWSTR cc, LPCWSTR bcc)
{
    if (!m_pMessage)
        return FALSE;
    LPCWSTR lists[] = {to, cc, bcc};
    CString addresses[3], display[3];
    for (int i = 0; i < 3; ++i) {
        CString names;
        // The To list alone passes GetKindral, so SetKindral has to come before this call to have
        // an effect.
        if (lists[i])
            Addr_SplitRecipientList(lists[i], &addresses[i], &display[i], &names, FALSE, i == 0 ? GetKindral() : FALSE);
        SetString(kAddressTags[i], addresses[i]);
        SetString(kNameTags[i], names);
    }
    RecipientArrays arrays[3];
    ULONG total = 0;
    for (int i = 0; i < 3; ++i) {
        if (!arrays[i].Split(addresses[i], display[i]))
            return FALSE;
        total += static_cast<ULONG>(arrays[i].Count());
    }
    ADRLIST *list = nullptr;
    if (MAPIAllocateBuffer(CbNewADRLIST(total), reinterpret_cast<LPVOID *>(&list)) != S_OK || !list)
        return FALSE;
    int index = 0;
    BOOL built = TRUE;
    for (int i = 0; i < 3 && built; ++i) {
        built = Mapi_AddRecipients(kRecipientTypes[i], arrays[i].Addresses(), arrays[i].Display(), arrays[i].Count(),
                                   u"SMTP", list, &index);
    }
    // The table is replaced, so it always matches the lists just stored.
    BOOL done = built && SUCCEEDED(m_pMessage->ModifyRecipients(0, list));
    // Frees the rows but not the strings they point at; those belong to arrays, which lives until
    // the function returns.
    FreeAdrList(list);
    return done;
}

BOOL CMsgProps::SetFromMe(BOOL fromMe)
{
    DWORD flags = GetFlags();
    return WriteFlags(fromMe ? flags | MSGFLAG_FROMME : flags & ~MSGFLAG_FROMME);
}

// The stored bit has the opposite sense: sent means that MSGFLAG_UNSENT is off.
BOOL CMsgProps::SetSent(BOOL sent)
{
    DWORD flags = GetFlags();
    return WriteFlags(sent ? flags & ~MSGFLAG_UNSENT : flags | MSGFLAG_UNSENT);
}

// Only flattened, not read through GetCleanString, which could apply the country code removal to
// ordinary text.
CString *CMsgProps::GetSubject(CString *out)
{
    FlattenText(GetString(PR_SUBJECT, out));
    return out;
}

BOOL CMsgProps::SetSubject(LPCWSTR text)
{
    return SetString(PR_SUBJECT, text);
}

CString *CMsgProps::GetContentLocation(CString *out)
{
    return GetString(PR_MMS_CONTENT_LOCATION, out);
}

BOOL CMsgProps::SetContentLocation(LPCWSTR text)
{
    return SetString(PR_MMS_CONTENT_LOCATION, text);
}

CString *CMsgProps::GetTransactionId(CString *out)
{
    return GetString(PR_MMS_TRANSACTION_ID, out);
}

BOOL CMsgProps::SetTransactionId(LPCWSTR text)
{
    return SetString(PR_MMS_TRANSACTION_ID, text);
}

CString *CMsgProps::GetMessageId(CString *out)
{
    return GetString(PR_MMS_MESSAGE_ID, out);
}

BOOL CMsgProps::SetMessageId(LPCWSTR text)
{
    return SetString(PR_MMS_MESSAGE_ID, text);
}

CString *CMsgProps::GetMessageClass(CString *out)
{
    return GetString(PR_MESSAGE_CLASS, out);
}

BOOL CMsgProps::SetMessageClass(LPCWSTR text)
{
    return SetString(PR_MESSAGE_CLASS, text);
}

CString *CMsgProps::GetOptionText(CString *out)
{
    return GetString(PR_MMS_OPTION_TEXT, out);
}

BOOL CMsgProps::SetOptionText(LPCWSTR text)
{
    return SetString(PR_MMS_OPTION_TEXT, text);
}

int CMsgProps::GetRetryCount()
{
    return GetLong(PR_MMS_RETRY_COUNT, FALSE);
}

BOOL CMsgProps::SetRetryCount(int count)
{
    return SetLong(PR_MMS_RETRY_COUNT, count, FALSE);
}

int CMsgProps::GetRetryCountdown()
{
    return GetLong(PR_MMS_RETRY_COUNTDOWN, FALSE);
}

BOOL CMsgProps::SetRetryCountdown(int minutes)
{
    return SetLong(PR_MMS_RETRY_COUNTDOWN, minutes, FALSE);
}

CString *CMsgProps::GetSubjectPrefix(CString *out)
{
    return GetString(PR_SUBJECT_PREFIX, out);
}

BOOL CMsgProps::SetSubjectPrefix(LPCWSTR text)
{
    return SetString(PR_SUBJECT_PREFIX, text);
}

CString *CMsgProps::GetApplicationId(CString *out)
{
    return GetString(PR_MMS_APPLICATION_ID, out);
}

BOOL CMsgProps::SetApplicationId(LPCWSTR text)
{
    return SetString(PR_MMS_APPLICATION_ID, text);
}

BOOL CMsgProps::GetInitFlag()
{
    return GetLong(PR_MMS_INIT_FLAG, TRUE);
}

BOOL CMsgProps::SetInitFlag(BOOL flag)
{
    return SetLong(PR_MMS_INIT_FLAG, flag, TRUE);
}

DWORD CMsgProps::GetMsgStatus()
{
    return static_cast<DWORD>(GetLong(PR_MSG_STATUS, FALSE));
}

BOOL CMsgProps::SetMsgStatus(DWORD status)
{
    return SetLong(PR_MSG_STATUS, static_cast<int>(status), FALSE);
}

int CMsgProps::GetReportStatus()
{
    return GetLong(PR_MMS_REPORT_STATUS, FALSE);
}

BOOL CMsgProps::SetReportStatus(int status)
{
    return SetLong(PR_MMS_REPORT_STATUS, status, FALSE);
}

int CMsgProps::GetMmsClass()
{
    return GetLong(PR_MMS_MESSAGE_CLASS, FALSE);
}

BOOL CMsgProps::SetMmsClass(int mmsClass)
{
    return SetLong(PR_MMS_MESSAGE_CLASS, mmsClass, FALSE);
}

int CMsgProps::GetSenderVisibility()
{
    return GetLong(PR_MMS_SENDER_VISIBILITY, FALSE);
}

BOOL CMsgProps::SetSenderVisibility(int visibility)
{
    return SetLong(PR_MMS_SENDER_VISIBILITY, visibility, FALSE);
}

int CMsgProps::GetOptionByte()
{
    return GetLong(PR_MMS_OPTION_BYTE, FALSE);
}

BOOL CMsgProps::SetOptionByte(int value)
{
    return SetLong(PR_MMS_OPTION_BYTE, value, FALSE);
}

int CMsgProps::GetPriority()
{
    return GetLong(PR_MMS_PRIORITY, FALSE);
}

// For 130 the old priority bits are cleared from the upper half, MSGFLAGS_PRIORITY_HIGH is put in,
// and SetFlags receives this with the current lower half, which therefore stays unchanged. The
// number itself is stored afterwards, and only that write decides the result.
BOOL CMsgProps::SetPriority(int priority)
{
    const DWORD current = GetFlags();
    DWORD high = (current >> 16) & ~MSGFLAGS_GROUP_PRIORITY;
    if (priority == 128)
        high |= MSGFLAGS_PRIORITY_LOW;
    else if (priority == 129)
        high |= MSGFLAGS_PRIORITY_NORMAL;
    else if (priority == 130)
        high |= MSGFLAGS_PRIORITY_HIGH;
    SetFlags(high << 16 | (current & 0xFFFF), FALSE, FALSE);
    return SetLong(PR_MMS_PRIORITY, priority, FALSE);
}

DWORD CMsgProps::GetDate()
{
    return static_cast<DWORD>(GetLong(PR_MMS_DATE, FALSE));
}

// Stored as a signed long; the casts keep all 32 bits, so values above 2147483647 survive the
// round trip through GetDate.
BOOL CMsgProps::SetDate(DWORD seconds)
{
    return SetLong(PR_MMS_DATE, static_cast<int>(seconds), FALSE);
}

DWORD CMsgProps::GetExpiry()
{
    return static_cast<DWORD>(GetLong(PR_MMS_EXPIRY, FALSE));
}

BOOL CMsgProps::SetExpiry(DWORD seconds)
{
    return SetLong(PR_MMS_EXPIRY, static_cast<int>(seconds), FALSE);
}

DWORD CMsgProps::GetDeliveryTime()
{
    return static_cast<DWORD>(GetLong(PR_MMS_DELIVERY_TIME, FALSE));
}

BOOL CMsgProps::SetDeliveryTime(DWORD seconds)
{
    return SetLong(PR_MMS_DELIVERY_TIME, static_cast<int>(seconds), FALSE);
}

DWORD CMsgProps::GetOptionValue1()
{
    return static_cast<DWORD>(GetLong(PR_MMS_OPTION_VALUE1, FALSE));
}

BOOL CMsgProps::SetOptionValue1(DWORD value)
{
    return SetLong(PR_MMS_OPTION_VALUE1, static_cast<int>(value), FALSE);
}

DWORD CMsgProps::GetOptionValue2()
{
    return static_cast<DWORD>(GetLong(PR_MMS_OPTION_VALUE2, FALSE));
}

BOOL CMsgProps::SetOptionValue2(DWORD value)
{
    return SetLong(PR_MMS_OPTION_VALUE2, static_cast<int>(value), FALSE);
}

BOOL CMsgProps::GetDeliveryReport()
{
    return GetLong(PR_MMS_DELIVERY_REPORT, TRUE);
}

BOOL CMsgProps::SetDeliveryReport(BOOL wanted)
{
    return SetLong(PR_MMS_DELIVERY_REPORT, wanted, TRUE);
}

BOOL CMsgProps::GetReadReport()
{
    return GetLong(PR_MMS_READ_REPORT, TRUE);
}

BOOL CMsgProps::SetReadReport(BOOL wanted)
{
    return SetLong(PR_MMS_READ_REPORT, wanted, TRUE);
}

BOOL CMsgProps::GetExpiryAbsolute()
{
    return GetLong(PR_MMS_EXPIRY_ABSOLUTE, TRUE);
}

BOOL CMsgProps::SetExpiryAbsolute(BOOL absolute)
{
    return SetLong(PR_MMS_EXPIRY_ABSOLUTE, absolute, TRUE);
}

BOOL CMsgProps::GetDeliveryTimeAbsolute()
{
    return GetLong(PR_MMS_DELIVERY_TIME_ABSOLUTE, TRUE);
}

BOOL CMsgProps::SetDeliveryTimeAbsolute(BOOL absolute)
{
    return SetLong(PR_MMS_DELIVERY_TIME_ABSOLUTE, absolute, TRUE);
}

BOOL CMsgProps::GetOptionAbsolute()
{
    return GetLong(PR_MMS_OPTION_ABSOLUTE, TRUE);
}

BOOL CMsgProps::SetOptionAbsolute(BOOL absolute)
{
    return SetLong(PR_MMS_OPTION_ABSOLUTE, absolute, TRUE);
}

// "000" gives 32, "77" gives 64, and "NN" or an empty string gives 0. Characters that differ give
// 128, even in "01", where both are delivery marks.
int CMsgProps::GetReportSummary()
{
    CString status;
    GetString(PR_MMS_RECIPIENT_STATUS, &status);
    const int length = status.GetLength();
    for (int i = 1; i < length; ++i) {
        if (status[i] != status[0])
            return 128;
    }
    if (length == 0)
        return 0;
    if (status[0] >= u'0' && status[0] <= u'6')
        return 32;
    if (status[0] == u'7' || status[0] == u'8')
        return 64;
    return 0;
}

// The status string is emptied, not filled with 'N'; SetRecipientStatus pads it again when the
// next report is stored. Until then GetReportSummary returns 0 and GetRecipientStatus 'N'. Only
// the second write decides the result.
BOOL CMsgProps::ResetReports()
{
    WriteFlags(GetFlags() & ~MSGFLAGS_REPORT_SUMMARY);
    return SetString(PR_MMS_RECIPIENT_STATUS, u"");
}

BOOL CMsgProps::GetEntryId(SBinary *out)
{
    SBinary own = {m_cbEntryId, m_lpbEntryId};
    return SBinary_Copy(out, &own);
}

BOOL CMsgProps::GetParentEntryId(SBinary *out)
{
    SPropValue *value = nullptr;
    if (!Mapi_GetOneProp(m_pMessage, PR_PARENT_ENTRYID, &value))
        return FALSE;
    // Copied before the free, because the id's bytes are part of the property value just read.
    BOOL copied = SBinary_Copy(out, &value->Value.bin);
    MAPIFreeBuffer(value);
    return copied;
}

// On failure *out stays as it was, so a caller that must notice has to fill it beforehand.
SYSTEMTIME *CMsgProps::GetModificationTime(SYSTEMTIME *out)
{
    SPropValue *value = nullptr;
    if (!out || !Mapi_GetOneProp(m_pMessage, PR_LAST_MODIFICATION_TIME, &value))
        return out;
    FILETIME local;
    SYSTEMTIME time;
    if (FileTimeToLocalFileTime(&value->Value.ft, &local) && FileTimeToSystemTime(&local, &time))
        *out = time;
    MAPIFreeBuffer(value);
    return out;
}

BOOL CMsgProps::SetDeliveryTimeStamp(DWORD seconds)
{
    return SetFileTime(PR_MESSAGE_DELIVERY_TIME, seconds);
}

int CMsgProps::GetExtraValue()
{
    return GetLong(PR_MMS_EXTRA_VALUE, FALSE);
}

BOOL CMsgProps::SetExtraValue(int value)
{
    return SetLong(PR_MMS_EXTRA_VALUE, value, FALSE);
}

BOOL CMsgProps::GetExtraFlag()
{
    return GetLong(PR_MMS_EXTRA_FLAG, TRUE);
}

BOOL CMsgProps::SetExtraFlag(BOOL flag)
{
    return SetLong(PR_MMS_EXTRA_FLAG, flag, TRUE);
}

BOOL CMsgProps::GetKindral()
{
    return GetLong(PR_MMS_KINDRAL, TRUE);
}

// The flag can be raised here but not lowered, and SetRecipients reads it when it splits the To
// list.
BOOL CMsgProps::SetKindral()
{
    return SetLong(PR_MMS_KINDRAL, TRUE, TRUE);
}

BOOL CMsgProps::GetAppIdPresent()
{
    return GetLong(PR_MMS_APPID_PRESENT, TRUE);
}

BOOL CMsgProps::SetAppIdPresent()
{
    return SetLong(PR_MMS_APPID_PRESENT, TRUE, TRUE);
}

// Stores one blank instead of an empty string, so an IsEmpty test on the property's text does not
// see it as empty.
BOOL CMsgProps::ClearSenderAddress()
{
    return SetString(PR_SENDER_EMAIL_ADDRESS, u" ");
}
