// Contacts of the store exported as vCard files: reviewed golden files, read
// back by an independent reader.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ExportFixture.h"

using namespace exporttest;

namespace {

// Bytes with what a line-based text file cannot carry raw: CR, LF, NUL.
std::string Binary(const std::string &magic, size_t size)
{
    std::string bytes = magic;
    // The step of 37 is odd, so any 256 filler bytes in a row hold every byte value once.
    for (size_t i = 0; bytes.size() < size; i++)
        bytes += char((i * 37 + 13) % 256);
    // Overwrites the three bytes after the magic, so size must be at least magic.size() + 3. The
    // tightest use is "GIF89a" with 10: bytes 6 to 8 become CR, LF and NUL, and byte 9 stays
    // filler.
    bytes[magic.size()] = '\r';
    bytes[magic.size() + 1] = '\n';
    bytes[magic.size() + 2] = '\0';
    return bytes;
}

// The eight-byte PNG signature. It contains no NUL, so building the string from a literal keeps
// all of it.
const std::string kPng = "\x89PNG\r\n\x1a\n";

class VCardExportTest : public ExportTest {
protected:
    // Gives back the oid that SetItem and Export take.
    LONG Contact(const std::function<void(IContact *)> &seed) { return Seeded(NewContact(), seed); }

    // Sets string properties by id and, when given, the picture, then saves.
    void SetItem(LONG oid, const std::vector<std::pair<CEPROPID, LPCWSTR>> &texts, const std::string *picture = nullptr)
    {
        // A raw pointer that this method has to release, which it does after the save.
        IItem *item = ItemOf(oid);
        ASSERT_NE(nullptr, item);
        for (const auto &[id, text] : texts) {
            CEPROPVAL value{};
            value.propid = id;
            // The value union holds a non-const pointer, hence the cast for texts that are
            // literals in the tests.
            value.val.lpwstr = const_cast<LPWSTR>(text);
            ASSERT_OK(item->SetProps(0, 1, &value));
        }
        if (picture) {
            IStream *stream = nullptr;
            // The picture is too large for a property value and goes through a stream. The stream
            // is committed and released before the item is saved, so that the save includes the
            // finished picture.
            ASSERT_OK(item->OpenProperty(PIMPROP_PICTURE, GENERIC_READ | GENERIC_WRITE, &stream));
            ULONG written = 0;
            ASSERT_OK(stream->Write(picture->data(), ULONG(picture->size()), &written));
            ASSERT_EQ(picture->size(), written);
            ASSERT_OK(stream->Commit(0));
            stream->Release();
        }
        ASSERT_OK(item->Save());
        item->Release();
    }

    // Paths are relative to the device's root and use forward slashes: "My Documents/ring.wav"
    // here is "\My Documents\ring.wav" to the device.
    void SaveHostFile(const std::string &devicePath, const std::string &bytes)
    {
        device.WriteFile(devicePath, bytes);
    }
};

// Pairs a text setter of IContact with its argument, so a contact can be written as a table.
// Setters that take something other than a BSTR, such as the dates, do not fit and are called
// directly.
struct TextPut {
    HRESULT (IContact::*put)(BSTR);
    LPCWSTR text;
};

void PutAll(IContact *item, std::initializer_list<TextPut> puts)
{
    for (const TextPut &p : puts)
        Put(item, p.put, p.text);
}

void SeedFullContact(IContact *c)
{
    // The home address has no state while the other two have one, so an empty field in the middle
    // of an address is covered. The body holds both a line break and a '=', so its line has to be
    // quoted-printable with the '=' escaped as "=3D", or the reader would not get the same text
    // back.
    PutAll(c, {{&IContact::put_FileAs, u"Ola Nordmann"},
               {&IContact::put_Title, u"Dr."},
               {&IContact::put_FirstName, u"Ola"},
               {&IContact::put_MiddleName, u"Johan"},
               {&IContact::put_LastName, u"Nordmann"},
               {&IContact::put_Suffix, u"jr."},
               {&IContact::put_JobTitle, u"Engineer"},
               {&IContact::put_Department, u"Research"},
               {&IContact::put_CompanyName, u"Nordlys AS"},
               {&IContact::put_OfficeLocation, u"B2-14"},
               {&IContact::put_WebPage, u"http://nordlys.example.no"},
               {&IContact::put_BusinessTelephoneNumber, u"+47 22 11 00 00"},
               {&IContact::put_Business2TelephoneNumber, u"+47 22 11 00 01"},
               {&IContact::put_HomeTelephoneNumber, u"+47 21 00 00 00"},
               {&IContact::put_Home2TelephoneNumber, u"+47 21 00 00 01"},
               {&IContact::put_MobileTelephoneNumber, u"+47 900 00 000"},
               {&IContact::put_CarTelephoneNumber, u"+47 901 00 000"},
               {&IContact::put_PagerNumber, u"+47 902 00 000"},
               {&IContact::put_RadioTelephoneNumber, u"+47 903 00 000"},
               {&IContact::put_BusinessFaxNumber, u"+47 22 11 00 09"},
               {&IContact::put_HomeFaxNumber, u"+47 21 00 00 09"},
               {&IContact::put_AssistantTelephoneNumber, u"+47 22 11 00 02"},
               {&IContact::put_AssistantName, u"Eva"},
               {&IContact::put_BusinessAddressStreet, u"Fjordveien 2"},
               {&IContact::put_BusinessAddressCity, u"Bergen"},
               {&IContact::put_BusinessAddressState, u"Vestland"},
               {&IContact::put_BusinessAddressPostalCode, u"5003"},
               {&IContact::put_BusinessAddressCountry, u"Norway"},
               {&IContact::put_HomeAddressStreet, u"Storgata 1"},
               {&IContact::put_HomeAddressCity, u"Oslo"},
               {&IContact::put_HomeAddressPostalCode, u"0155"},
               {&IContact::put_HomeAddressCountry, u"Norway"},
               {&IContact::put_OtherAddressStreet, u"Postboks 7"},
               {&IContact::put_OtherAddressCity, u"Trondheim"},
               {&IContact::put_OtherAddressState, u"Tr\u00f8ndelag"},
               {&IContact::put_OtherAddressPostalCode, u"7400"},
               {&IContact::put_OtherAddressCountry, u"Norway"},
               {&IContact::put_Email1Address, u"ola@nordlys.example.no"},
               {&IContact::put_Email2Address, u"ola@hjemme.example.no"},
               {&IContact::put_Email3Address, u"ola.n@work.example.no"},
               {&IContact::put_Spouse, u"Kari"},
               {&IContact::put_Children, u"Per and P\u00e5l"},
               {&IContact::put_Categories, u"Friends"},
               {&IContact::put_Body, u"Met at the conference.\r\nLikes coffee=strong"}});
    // Dates are numbers and not strings, so they stay outside the table.
    ASSERT_OK(c->put_Birthday(Date(1980, 5, 17)));
    ASSERT_OK(c->put_Anniversary(Date(2005, 6, 18)));
}

TEST_F(VCardExportTest, FullContact)
{
    std::string picture = Binary(kPng, 200);
    std::string sound = Binary("RIFF", 120);
    // The sound file must exist before the export, which reads it through the ring tone path; a
    // missing one makes the export fail.
    SaveHostFile("My Documents/ring.wav", sound);
    LONG oid = Contact(SeedFullContact);
    // These values are set by property id, after the contact has been created, along with the
    // picture.
    SetItem(oid,
            {{PIMPROP_NICKNAME, u"Olav"},
             {PIMPROP_IM1, u"ola@im.example"},
             {PIMPROP_IM2, u"ola2@im.example"},
             {PIMPROP_COMPANY_TEL, u"+47 22 11 00 10"},
             {PIMPROP_RINGTONE, u"\\My Documents\\ring.wav"}},
            &picture);
    std::string bytes;
    ASSERT_TRUE(Export(POOM_CONTACTS, oid, &bytes));
    ExpectGolden(bytes, "contact_full.vcf");
    // The reader compares the decoded photo with this copy and the decoded sound with the ring
    // tone file itself, and prints "same" for a match. The paths are quoted because of the blank
    // in "My Documents".
    SaveHostFile("My Documents/picture.expected", picture);
    // The name parts come in vCard order: family, given, middle, prefix, suffix. That differs from
    // the order in which they were seeded.
    EXPECT_EQ("N ['Nordmann', 'Ola', 'Johan', 'Dr.', 'jr.']\n"
              "FN 'Ola Nordmann'\n"
              "NOTE 'Met at the conference.\\r\\nLikes coffee=strong'\n"
              "PHOTO same\n"
              "SOUND same\n",
              Read("vcard", "'" + device.Host("My Documents/picture.expected") + "' '" +
                                device.Host("My Documents/ring.wav") + "'"));
}

TEST_F(VCardExportTest, HomeAddressOfOnlyACityWithoutTelephonesOrValidBirthday)
{
    LONG oid = Contact([](IContact *c) {
        // The other address fields are set to empty strings and not left unset, so the export
        // meets values that exist but hold nothing.
        PutAll(c, {{&IContact::put_FileAs, u"Kari Hansen"},
                   {&IContact::put_FirstName, u"Kari"},
                   {&IContact::put_LastName, u"Hansen"},
                   {&IContact::put_HomeAddressStreet, u""},
                   {&IContact::put_HomeAddressCity, u"Oslo"},
                   {&IContact::put_HomeAddressState, u""},
                   {&IContact::put_HomeAddressPostalCode, u""},
                   {&IContact::put_HomeAddressCountry, u""}});
        // A DATE counts days from 30 December 1899, so this one is negative (-179). The setter
        // still accepts it, which leaves the export to deal with it.
        ASSERT_OK(c->put_Birthday(Date(1899, 7, 4)));
    });
    std::string bytes;
    ASSERT_TRUE(Export(POOM_CONTACTS, oid, &bytes));
    ExpectGolden(bytes, "contact_oslo.vcf");
    EXPECT_EQ("N ['Hansen', 'Kari', '', '', '']\n"
              "FN 'Kari Hansen'\n",
              Read("vcard"));
}

TEST_F(VCardExportTest, CompanyWithDepartment)
{
    LONG oid = Contact([](IContact *c) {
        // The semicolon separates fields in a structured vCard value, so a company name ending in
        // two of them could push the department into a later field. The golden file pins the bytes
        // that result.
        PutAll(c, {{&IContact::put_FileAs, u"Nordlys AS"},
                   {&IContact::put_CompanyName, u"Nordlys AS;;"},
                   {&IContact::put_Department, u"Research"},
                   {&IContact::put_BusinessTelephoneNumber, u"+47 22 11 00 00"}});
    });
    std::string bytes;
    ASSERT_TRUE(Export(POOM_CONTACTS, oid, &bytes));
    ExpectGolden(bytes, "contact_company.vcf");
    // No first or last name was set, so the reader finds no N line, only the FN.
    EXPECT_EQ("FN 'Nordlys AS'\n", Read("vcard"));
}

// Notes synchronised from elsewhere end their lines with a bare line feed: it
// is encoded as the same line break as CR LF, so the card stays whole.
TEST_F(VCardExportTest, NoteWithBareLineFeedsReadsBackWhole)
{
    // Each case gives the stored note, the exact bytes of its line and the text the reader must
    // return. Every break comes back as CR LF: "a\r\nb\nc\n" mixes both kinds and yields three
    // "=0D=0A". In the last case the leading break alone makes the line quoted-printable, which is
    // why "x=1" turns into "x=3D1".
    struct {
        LPCWSTR note;
        const char *line;
        const char *read;
    } cases[] = {
        {u"line one\nline two", "NOTE;ENCODING=QUOTED-PRINTABLE:line one=0D=0A=\r\nline two\r\n",
         "NOTE 'line one\\r\\nline two'\n"},
        {u"a\r\nb\nc\n", "NOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0A=\r\nb=0D=0A=\r\nc=0D=0A=\r\n\r\n",
         "NOTE 'a\\r\\nb\\r\\nc\\r\\n'\n"},
        {u"\nx=1", "NOTE;ENCODING=QUOTED-PRINTABLE:=0D=0A=\r\nx=3D1\r\n", "NOTE '\\r\\nx=1'\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        LONG oid = Contact([&c](IContact *item) {
            PutAll(item, {{&IContact::put_FileAs, u"Synced"}, {&IContact::put_Body, c.note}});
        });
        std::string bytes;
        ASSERT_TRUE(Export(POOM_CONTACTS, oid, &bytes));
        // Searching with the preceding CR LF and the following TEL line shows that the note starts
        // a line of its own and that nothing stands between it and the next property. The TEL line
        // is there, empty, although the contact has no number.
        EXPECT_NE(std::string::npos, bytes.find("\r\n" + std::string(c.line) + "TEL;PREF;WORK:\r\n")) << bytes;
        EXPECT_EQ("FN 'Synced'\n" + std::string(c.read), Read("vcard"));
    }
}

TEST_F(VCardExportTest, PictureTypeFromItsFirstBytes)
{
    // The sizes vary the end of the base64 data: 300 and 57 bytes divide by three and need no
    // padding (57 bytes give 76 characters), while 10 and 4096 leave one byte over and end in
    // "==".
    struct {
        std::string picture;
        const char *header;
    } cases[] = {
        {Binary("\xff\xd8\xff\xe0", 300), "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n"},
        {Binary("GIF89a", 10), "PHOTO;ENCODING=BASE64;TYPE=GIF:\r\n"},
        {Binary("BM", 57), "PHOTO;ENCODING=BASE64;TYPE=BMP:\r\n"},
        // A picture of exactly one read block, of no known kind.
        {Binary("????", 4096), "PHOTO;ENCODING=BASE64:\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        // A new contact for each case, so no picture is left from the one before.
        LONG oid = Contact([](IContact *item) { Put(item, &IContact::put_FileAs, u"Pic"); });
        SetItem(oid, {}, &c.picture);
        std::string bytes;
        ASSERT_TRUE(Export(POOM_CONTACTS, oid, &bytes));
        // The header's line ends right after the colon, and the data begins on the next line with
        // a blank, which marks it as a continuation. For an unknown kind the TYPE parameter is
        // absent altogether.
        EXPECT_NE(std::string::npos, bytes.find("\r\n" + std::string(c.header) + " ")) << bytes;
        SaveHostFile("My Documents/picture.expected", c.picture);
        EXPECT_EQ("FN 'Pic'\nPHOTO same\n", Read("vcard", "'" + device.Host("My Documents/picture.expected") + "'"));
    }
}

TEST_F(VCardExportTest, RingToneFileDeletedFailsAndLeavesNoFile)
{
    SaveHostFile("My Documents/gone.wav", "RIFF");
    LONG oid = Contact([](IContact *c) { Put(c, &IContact::put_FileAs, u"Tone"); });
    SetItem(oid, {{PIMPROP_RINGTONE, u"\\My Documents\\gone.wav"}});
    // The file goes only after its path has been stored, so the contact refers to a sound that can
    // no longer be read. The whole export has to fail then, not just leave out the sound.
    ASSERT_TRUE(DeleteFileW(u"\\My Documents\\gone.wav"));
    std::string bytes;
    EXPECT_FALSE(Export(POOM_CONTACTS, oid, &bytes));
}

TEST_F(VCardExportTest, SimpleVCard)
{
    QVR_Poom poom(POOM_CONTACTS);
    // A number without a name is enough. The reader then sees an N line with five empty parts and
    // no FN.
    ASSERT_TRUE(poom.ExportSimpleVcard(CString(), CString(u"+4790000000"), kOut));
    ExpectGolden(device.ReadFile(kOutHost), "simple_noname.vcf");
    EXPECT_EQ("N ['', '', '', '', '']\n", Read("vcard"));

    // The first export's file has to go, or the last check would find it and say nothing about the
    // two refused calls.
    ASSERT_TRUE(DeleteFileW(kOut));
    // Neither name nor number is refused, and so is a null path even with both given.
    EXPECT_FALSE(poom.ExportSimpleVcard(CString(), CString(), kOut));
    EXPECT_FALSE(poom.ExportSimpleVcard(CString(u"Per"), CString(u"1"), nullptr));
    EXPECT_FALSE(OutExists());
}

}  // namespace
