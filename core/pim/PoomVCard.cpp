// Contacts as vCard 2.1 files, in a fixed property order.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/pim/Poom.h"
#include "platform/comref.h"

namespace {

// A read that returns fewer bytes than this marks the end of the data, so the read loops below ask
// for full blocks.
constexpr DWORD kBlockSize = 4096;
// Base64 characters per line of a PHOTO or SOUND value.
constexpr size_t kBase64Line = 76;

using ContactText = HRESULT (IContact::*)(BSTR *);

// Takes the getter as a member pointer, so one function serves the contact's text properties. A
// null string from a successful getter becomes empty text. On failure *out keeps its old content,
// so callers that reuse a variable must check the result before using it.
bool ReadText(IContact *contact, ContactText get, CString *out)
{
    Bstr value;
    if (FAILED((contact->*get)(value.Out())))
        return false;
    *out = value.Get() ? static_cast<LPCWSTR>(value.Get()) : u"";
    return true;
}

// The fields of one postal address.
struct AddressFields {
    // Each member names a getter, not a value; the text is read only when BuildAddress or its
    // callers run it on a contact.
    ContactText street;
    ContactText city;
    ContactText region;
    ContactText postalCode;
    ContactText country;
};

constexpr AddressFields kWorkAddress = {&IContact::get_BusinessAddressStreet, &IContact::get_BusinessAddressCity,
                                        &IContact::get_BusinessAddressState, &IContact::get_BusinessAddressPostalCode,
                                        &IContact::get_BusinessAddressCountry};
constexpr AddressFields kHomeAddress = {&IContact::get_HomeAddressStreet, &IContact::get_HomeAddressCity,
                                        &IContact::get_HomeAddressState, &IContact::get_HomeAddressPostalCode,
                                        &IContact::get_HomeAddressCountry};
constexpr AddressFields kOtherAddress = {&IContact::get_OtherAddressStreet, &IContact::get_OtherAddressCity,
                                         &IContact::get_OtherAddressState, &IContact::get_OtherAddressPostalCode,
                                         &IContact::get_OtherAddressCountry};

// ADR value and label of one address. The ADR value starts as given (its
// leading fields); the label starts as the street.
BOOL BuildAddress(IContact *contact, const AddressFields &fields, CString adr, const CString &street, CString *adrOut,
                  CString *labelOut)
{
    // Example: street "Main St", city "Town", region "NY", code "10001" and country "USA", with
    // adr starting as ";;Main St", give the ADR value ";;Main St;Town;NY;10001;USA" and the label
    // "Main St", "Town,NY 10001" and "USA" on three lines.
    CString label = street;
    CString part;
    bool cityRead = ReadText(contact, fields.city, &part);
    // The separator goes in even when the field cannot be read, because ADR components are told
    // apart by position alone. The text itself is added only after a successful read, since part
    // would otherwise still hold the previous field.
    adr += u";";
    if (cityRead) {
        adr += part;
        label += u"\r\n" + part;
    }
    bool regionRead = ReadText(contact, fields.region, &part);
    adr += u";";
    if (regionRead) {
        adr += part;
        // The region shares the city's line when the city was read and starts a line of its own
        // otherwise.
        label += (cityRead ? u"," : u"\r\n") + part;
    }
    adr += u";";
    if (ReadText(contact, fields.postalCode, &part)) {
        adr += part;
        // An empty code is left out of the label so that no stray blank or line break is added for
        // it.
        if (!part.IsEmpty())
            label += ((cityRead || regionRead) ? u" " : u"\r\n") + part;
    }
    adr += u";";
    if (ReadText(contact, fields.country, &part)) {
        adr += part;
        label += u"\r\n" + part;
    }
    // An address with no text consists of six semicolons here and trims to nothing, which makes
    // the result FALSE.
    Str_TrimTrailingSemicolons(adr);
    // Without a street the label starts with the line break put before the next field, so leading
    // breaks are skipped.
    int lead = 0;
    while (lead < label.GetLength() && (label[lead] == u'\r' || label[lead] == u'\n'))
        lead++;
    *adrOut = adr;
    *labelOut = label.Mid(lead);
    // Both outputs are already set at this point, even when the result is FALSE; callers go by the
    // result, not by the strings.
    return !adrOut->IsEmpty() && !labelOut->IsEmpty();
}

// Builds an address without an office location: the two ADR components before the street stay
// empty, hence the leading ";;". The street is read here because it starts both the ADR value and
// the label.
BOOL BuildPlainAddress(IContact *contact, const AddressFields &fields, CString *adr, CString *label)
{
    if (!contact || !adr || !label)
        return FALSE;
    CString street;
    bool streetRead = ReadText(contact, fields.street, &street);
    return BuildAddress(contact, fields, streetRead ? u";;" + street : CString(u";;"), street, adr, label);
}

// Turns each three bytes into four characters of six bits, padding a short last group with '='. A
// single byte 0x4D gives the group 0x4D0000, the digits 19 and 16, and so "TQ==".
std::string Base64(const std::vector<BYTE> &data)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Rounds up to whole groups: 4 bytes make (4 + 2) / 3 = 2 groups, or 8 characters.
    text.reserve((data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        size_t left = data.size() - i;
        uint32_t group = uint32_t(data[i]) << 16;
        if (left > 1)
            group |= uint32_t(data[i + 1]) << 8;
        if (left > 2)
            group |= data[i + 2];
        text += digits[(group >> 18) & 63];
        text += digits[(group >> 12) & 63];
        text += left > 1 ? digits[(group >> 6) & 63] : '=';
        text += left > 2 ? digits[group & 63] : '=';
    }
    return text;
}

// The size is compared first, because std::equal walks the whole magic and would otherwise run
// past the end of short data.
bool StartsWith(const std::vector<BYTE> &data, std::initializer_list<BYTE> magic)
{
    return data.size() >= magic.size() && std::equal(magic.begin(), magic.end(), data.begin());
}

// The picture's format from its first bytes; null when it is none of these.
LPCWSTR PictureType(const std::vector<BYTE> &data)
{
    if (StartsWith(data, {0xFF, 0xD8, 0xFF}))
        return u"JPEG";
    // Four bytes are enough for both GIF87a and GIF89a.
    if (StartsWith(data, {'G', 'I', 'F', '8'}))
        return u"GIF";
    if (StartsWith(data, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
        return u"PNG";
    if (StartsWith(data, {'B', 'M'}))
        return u"BMP";
    return nullptr;
}

// The file's bytes, read in blocks until one comes back short.
bool ReadSoundFile(LPCWSTR path, std::vector<BYTE> *data)
{
    CRT_FILE *file = Crt_wfopen(path, u"rb");
    if (!file)
        return false;
    BYTE block[kBlockSize];
    size_t got = 0;
    // A file of exactly 8192 bytes takes three reads: two full ones and one that returns 0 and
    // ends the loop.
    do {
        got = Crt_fread(block, 1, sizeof block, file);
        data->insert(data->end(), block, block + got);
    } while (got == sizeof block);
    Crt_fclose(file);
    return true;
}

// The picture property's bytes; an empty picture when the stream cannot be
// opened, false when a read fails.
bool ReadPicture(IItem *item, std::vector<BYTE> *data)
{
    ComRef<IStream> stream;
    // A contact without a picture is a normal case, so a null item or an unopened stream counts as
    // success with no bytes added.
    if (!item || FAILED(item->OpenProperty(PIMPROP_PICTURE, GENERIC_READ, stream.Out())) || !stream)
        return true;
    BYTE block[kBlockSize];
    ULONG got = 0;
    bool ok = true;
    do {
        // Cleared before each read so that a count from the previous block is not taken for this
        // one.
        got = 0;
        ok = SUCCEEDED(stream->Read(block, sizeof block, &got));
        if (ok)
            data->insert(data->end(), block, block + got);
    } while (ok && got == sizeof block);
    return ok;
}

// Writes the lines of one vCard file.
class CardWriter {
public:
    // Keeps a reference and a file pointer without closing the file; both must outlive the writer.
    // The methods return false when a write fails, while a property that cannot be read is skipped
    // and counts as success.
    CardWriter(QVR_Poom &poom, CRT_FILE *file) : m_poom(poom), m_file(file) {}

    // The newline is part of the printed count, so even an empty line reports more than 0 when it
    // is written.
    bool Line(LPCWSTR line) { return Crt_fwprintf(m_file, u"%s\n", line) > 0; }
    bool Value(LPCWSTR name, LPCWSTR params, LPCWSTR value, BOOL quotedPrintable = FALSE)
    {
        return m_poom.WriteStringBlock(m_file, name, params, value, quotedPrintable, FALSE) != FALSE;
    }
    bool NonEmpty(LPCWSTR name, LPCWSTR params, const CString &value, BOOL quotedPrintable = FALSE)
    {
        // Empty text is success with nothing written, which lets callers chain calls with && and
        // stop only at a failed write.
        return value.IsEmpty() || Value(name, params, value, quotedPrintable);
    }
    // A property of the contact interface, skipped when it cannot be read.
    bool Field(IContact *contact, ContactText get, LPCWSTR name, LPCWSTR params, bool evenEmpty = false)
    {
        // evenEmpty concerns only a property that was read and is empty; one that cannot be read
        // is skipped either way.
        CString value;
        if (!ReadText(contact, get, &value))
            return true;
        return evenEmpty ? Value(name, params, value) : NonEmpty(name, params, value);
    }
    // A string property read by id through the item.
    bool ItemField(IItem *item, CEPROPID id, LPCWSTR name, LPCWSTR params)
    {
        CString value;
        if (FAILED(m_poom.GetItemProps(item, id, value)))
            return true;
        return NonEmpty(name, params, value);
    }
    bool Date(IContact *contact, HRESULT (IContact::*get)(DATE *), LPCWSTR name)
    {
        // Starts as "no date", so a getter that succeeds without setting the value also leads to
        // the property being skipped.
        DATE date = PIM_NO_DATE;
        SYSTEMTIME st;
        if (FAILED((contact->*get)(&date)) || date == PIM_NO_DATE || !VariantTimeToSystemTime(date, &st))
            return true;
        // Dates outside 1900 to 2999 are left out and do not fail the export.
        if (st.wYear < 1900 || st.wYear > 2999 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wDay > 31)
            return true;
        CString text;
        return Value(name, nullptr, m_poom.FormatTimeString(st, text, FALSE, FALSE));
    }
    // A binary value: base64 on continuation lines, ended by an empty line.
    bool Binary(LPCWSTR header, const std::vector<BYTE> &data)
    {
        if (!Line(header))
            return false;
        std::string text = Base64(data);
        // 100 bytes encode to 136 characters, written as one line of 76 and one of 60. The leading
        // space marks a continuation line, and append stops at the end of the text for the last
        // piece.
        for (size_t at = 0; at < text.size(); at += kBase64Line) {
            // Appended piece by piece: gcc 12 at -O3 takes a literal put
            // before a temporary string for an overflowing copy.
            std::string line = " ";
            line.append(text, at, kBase64Line);
            line += '\n';
            if (Crt_fprintf(m_file, "%s", line.c_str()) <= 0)
                return false;
        }
        return Line(u"");
    }

private:
    QVR_Poom &m_poom;
    CRT_FILE *m_file;
};

// One row of the tables passed to WriteFields; the members are the arguments of CardWriter::Field.
struct TextLine {
    ContactText get;
    LPCWSTR name;
    LPCWSTR params;
    bool evenEmpty;
};

// Writes the rows in table order, so the order of a table is the order of properties in the file.
// Stops at the first failed write.
bool WriteFields(CardWriter &out, IContact *contact, std::initializer_list<TextLine> lines)
{
    for (const TextLine &line : lines)
        if (!out.Field(contact, line.get, line.name, line.params, line.evenEmpty))
            return false;
    return true;
}

bool WriteIdentity(CardWriter &out, IContact *contact, IItem *item)
{
    CString name;
    // The result is not needed: a name without text comes back empty and NonEmpty skips it.
    VCard_BuildName(contact, &name);
    if (!out.NonEmpty(u"N", nullptr, name) || !out.Field(contact, &IContact::get_FileAs, u"FN", nullptr) ||
        !out.ItemField(item, PIMPROP_NICKNAME, u"NICKNAME", nullptr))
        return false;
    CString company;
    if (ReadText(contact, &IContact::get_CompanyName, &company)) {
        // Semicolons separate the parts of an ORG value, so trailing ones would only add empty
        // parts.
        Str_TrimTrailingSemicolons(company);
        if (!out.NonEmpty(u"ORG", nullptr, company))
            return false;
    }
    CString department;
    // The leading semicolon puts the department in the second part of ORG with the company part
    // empty, as in ";Sales". The body is entered only when one of the two writes fails.
    if (ReadText(contact, &IContact::get_Department, &department) && !department.IsEmpty() &&
        (!out.Value(u"DEPT", nullptr, department) || !out.Value(u"ORG", nullptr, u";" + department)))
        return false;
    if (!out.Field(contact, &IContact::get_JobTitle, u"TITLE", nullptr))
        return false;
    CString note;
    // Notes can span several lines; quoted-printable keeps their line breaks from ending the
    // property.
    return !ReadText(contact, &IContact::get_Body, &note) || out.NonEmpty(u"NOTE", nullptr, note, TRUE);
}

// An address that was not built counts as written. Both values are sent as quoted-printable; the
// label holds line breaks between its parts.
bool WriteAddress(CardWriter &out, LPCWSTR kind, BOOL built, const CString &adr, const CString &label)
{
    return !built || (out.Value(u"ADR", kind, adr, TRUE) && out.Value(u"LABEL", kind, label, TRUE));
}

// The two strings are reused for the three addresses, so each must be written before the next is
// built.
bool WriteAddresses(CardWriter &out, IContact *contact, bool officeLocationWritten)
{
    CString adr;
    CString label;
    BOOL built = VCard_BuildWorkAddress(contact, &adr, &label, officeLocationWritten);
    if (!WriteAddress(out, u"WORK", built, adr, label))
        return false;
    built = VCard_BuildHomeAddress(contact, &adr, &label);
    if (!WriteAddress(out, u"HOME", built, adr, label))
        return false;
    built = VCard_BuildOtherAddress(contact, &adr, &label);
    return WriteAddress(out, u"POSTAL", built, adr, label);
}

// No ringtone is success, but a named file that cannot be opened makes the whole export fail. The
// file is read completely before the property's header is written.
bool WriteSound(CardWriter &out, QVR_Poom &poom, IItem *item)
{
    CString path;
    if (FAILED(poom.GetItemProps(item, PIMPROP_RINGTONE, path)) || path.IsEmpty())
        return true;
    std::vector<BYTE> data;
    return ReadSoundFile(path, &data) && out.Binary(u"SOUND;ENCODING=BASE64:", data);
}

bool WritePhoto(CardWriter &out, IItem *item)
{
    std::vector<BYTE> data;
    if (!ReadPicture(item, &data))
        return false;
    // Covers both a missing picture and an empty stream; no PHOTO header is written for either.
    if (data.empty())
        return true;
    // With an unknown format the TYPE parameter is omitted and the bytes are still written. A JPEG
    // gets the header "PHOTO;ENCODING=BASE64;TYPE=JPEG:".
    LPCWSTR type = PictureType(data);
    CString header = u"PHOTO;ENCODING=BASE64";
    if (type)
        header += CString(u";TYPE=") + type;
    header += u":";
    return out.Binary(header, data);
}

// Writes the properties between BEGIN and END and returns false at the first failure, leaving a
// partial card that ExportVCard reports to Export_FinishFile.
bool WriteContact(CardWriter &out, QVR_Poom &poom, IContact *contact, IItem *item)
{
    if (!out.Line(u"BEGIN:VCARD") || !out.Line(u"VERSION:2.1") || !WriteIdentity(out, contact, item))
        return false;
    CString office;
    // Set before anything is written from it: true when there is office text. It decides both
    // whether the office property follows the phone numbers and whether the work address carries
    // the office.
    bool officeWritten = ReadText(contact, &IContact::get_OfficeLocation, &office) && !office.IsEmpty();
    // The main work and home numbers are written even when empty; the other rows appear only when
    // they have text.
    if (!WriteFields(out, contact,
                     {{&IContact::get_BusinessTelephoneNumber, u"TEL", u"PREF;WORK", true},
                      {&IContact::get_Business2TelephoneNumber, u"TEL", u"WORK", false},
                      {&IContact::get_HomeTelephoneNumber, u"TEL", u"PREF;HOME", true},
                      {&IContact::get_Home2TelephoneNumber, u"TEL", u"HOME", false},
                      {&IContact::get_MobileTelephoneNumber, u"TEL", u"CELL", false},
                      {&IContact::get_CarTelephoneNumber, u"TEL", u"CAR", false},
                      {&IContact::get_PagerNumber, u"TEL", u"PAGER", false},
                      {&IContact::get_RadioTelephoneNumber, u"TEL", u"RADIO", false},
                      {&IContact::get_BusinessFaxNumber, u"TEL", u"WORK;FAX", false},
                      {&IContact::get_HomeFaxNumber, u"TEL", u"HOME;FAX", false},
                      {&IContact::get_AssistantTelephoneNumber, u"X-MICROSOFT-ASST_TEL", nullptr, false},
                      {&IContact::get_AssistantName, u"X-MICROSOFT-ASSISTANT", nullptr, false}}) ||
        (officeWritten && !out.Value(u"X-MICROSOFT-OFFICELOC", nullptr, office)))
        return false;
    if (!WriteAddresses(out, contact, officeWritten) ||
        !out.Field(contact, &IContact::get_WebPage, u"URL", nullptr) ||
        !out.Date(contact, &IContact::get_Birthday, u"BDAY") ||
        !out.Date(contact, &IContact::get_Anniversary, u"ANNIVERSARY"))
        return false;
    if (!WriteFields(out, contact,
                     {{&IContact::get_Spouse, u"SPOUSE", nullptr, false},
                      {&IContact::get_Children, u"CHILDREN", nullptr, false},
                      {&IContact::get_Categories, u"CATEGORIES", nullptr, false},
                      {&IContact::get_Email1Address, u"EMAIL", u"PREF", false},
                      {&IContact::get_Email2Address, u"EMAIL", u"HOME", false},
                      {&IContact::get_Email3Address, u"EMAIL", u"WORK", false}}))
        return false;
    // The three ids share one property name and parameter, so only their order tells them apart in
    // the file.
    for (CEPROPID id : {PIMPROP_IM1, PIMPROP_IM2, PIMPROP_IM3})
        if (!out.ItemField(item, id, u"EMAIL", u"IM"))
            return false;
    if (!out.ItemField(item, PIMPROP_COMPANY_TEL, u"TEL", u"COMPANY"))
        return false;
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString revision;
    if (!out.Value(u"REV", nullptr, poom.FormatTimeString(now, revision, TRUE, TRUE)))
        return false;
    return WriteSound(out, poom, item) && WritePhoto(out, item) && out.Line(u"END:VCARD");
}

}  // namespace

// Cuts only at the end, so empty components in the middle keep their place: "Doe;John;;;" becomes
// "Doe;John", while "Doe;;;Dr" stays. Text of semicolons alone becomes empty.
void Str_TrimTrailingSemicolons(CString &text)
{
    int length = text.GetLength();
    while (length > 0 && text[length - 1] == u';')
        length--;
    if (length < text.GetLength())
        text = text.Left(length);
}

// Joins last name, first name, middle name, title and suffix in that order. A part that cannot be
// read leaves its place empty: "Doe", "John" and the suffix "Jr" alone give "Doe;John;;;Jr". *name
// is set even when the result is FALSE for an empty name.
BOOL VCard_BuildName(IContact *contact, CString *name)
{
    if (!contact || !name)
        return FALSE;
    CString text;
    CString part;
    bool first = true;
    for (ContactText get : {&IContact::get_LastName, &IContact::get_FirstName, &IContact::get_MiddleName,
                            &IContact::get_Title, &IContact::get_Suffix}) {
        if (!first)
            text += u";";
        first = false;
        if (ReadText(contact, get, &part))
            text += part;
    }
    Str_TrimTrailingSemicolons(text);
    *name = text;
    return !name->IsEmpty();
}

BOOL VCard_BuildWorkAddress(IContact *contact, CString *adr, CString *label, BOOL withOfficeLocation)
{
    if (!withOfficeLocation)
        return BuildPlainAddress(contact, kWorkAddress, adr, label);
    // This branch reads from the contact before BuildAddress, so it needs the check that
    // BuildPlainAddress makes for the other one.
    if (!contact || !adr || !label)
        return FALSE;
    CString office;
    ReadText(contact, &IContact::get_OfficeLocation, &office);
    CString street;
    bool streetRead = ReadText(contact, kWorkAddress.street, &street);
    // The office takes the second ADR component, just before the street: "Room 5" and "Main St"
    // start the value as ";Room 5;Main St". An office that cannot be read stays empty and gives
    // ";;". The label gets the street without the office.
    CString start = u";" + office + u";";
    return BuildAddress(contact, kWorkAddress, streetRead ? start + street : start, street, adr, label);
}

BOOL VCard_BuildHomeAddress(IContact *contact, CString *adr, CString *label)
{
    return BuildPlainAddress(contact, kHomeAddress, adr, label);
}

BOOL VCard_BuildOtherAddress(IContact *contact, CString *adr, CString *label)
{
    return BuildPlainAddress(contact, kOtherAddress, adr, label);
}

BOOL QVR_Poom::ExportVCard(IContact *contact, IItem *item, LPCWSTR path)
{
    // Checked before the file is opened, because mode "w" empties an existing file.
    if (!contact || !path)
        return FALSE;
    CRT_FILE *file = Crt_wfopen(path, u"w");
    if (!file)
        return FALSE;
    CardWriter out(*this, file);
    // The card is written while the arguments are evaluated, so Export_FinishFile gets the file
    // with the outcome of all writes.
    return Export_FinishFile(file, path, WriteContact(out, *this, contact, item));
}

// Writes a card from a name and a number without a contact. One of the two is enough: N is written
// even when empty, TEL only when there is a number.
BOOL QVR_Poom::ExportSimpleVcard(const CString &name, const CString &mobile, LPCWSTR path)
{
    if (!path || (name.IsEmpty() && mobile.IsEmpty()))
        return FALSE;
    CRT_FILE *file = Crt_wfopen(path, u"w");
    if (!file)
        return FALSE;
    CardWriter out(*this, file);
    bool written = out.Line(u"BEGIN:VCARD") && out.Line(u"VERSION:2.1") && out.Value(u"N", nullptr, name) &&
                   out.NonEmpty(u"TEL", u"CELL;VOICE", mobile) && out.Line(u"END:VCARD");
    return Export_FinishFile(file, path, written);
}
