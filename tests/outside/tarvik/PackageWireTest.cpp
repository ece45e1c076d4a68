// The package body on the wire, checked by an independent decoder: tshark
// reads an m-send-req made of minimal headers and the package's bytes.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "PackageTestUtil.h"

namespace {

// The shell's own lookup answers: its exit status is 0 just when the name resolves, and the
// redirections keep the path out of the test log.
bool HaveTshark()
{
    return std::system("command -v tshark >/dev/null 2>&1") == 0;
}

// The command's standard output; its stderr is dropped.
std::string Output(const std::string &command)
{
    return HostOutput(command + " 2>/dev/null");
}

// Emits the lowest byte first whatever the host's byte order, so the capture file reads the same
// everywhere: 252 becomes FC 00 00 00.
void PutLe32(std::string &out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

void PutLe16(std::string &out, uint16_t v)
{
    out += char(v & 0xFF);
    out += char(v >> 8);
}

// One record of link type 252 (exported PDU) that hands the PDU to the
// MMS dissector by its heuristic name.
std::string Pcap(const std::string &pdu)
{
    // The explicit length 4 keeps the NUL bytes that a plain literal would stop at. The tag 0x000D
    // and the length 8 are big-endian, unlike the file headers below; 8 is the size of "mmse_wsp",
    // and four zero bytes end the tag list before the PDU starts.
    std::string record = std::string("\x00\x0D\x00\x08", 4) + "mmse_wsp" + std::string(4, '\0') + pdu;
    std::string file;
    // From here to the link type runs the 24-byte pcap file header: magic, version 2.4, two zero
    // words, the snapshot length and 252. Writing the magic little-endian tells tshark to read the
    // other header numbers that way.
    PutLe32(file, 0xA1B2C3D4);
    PutLe16(file, 2);
    PutLe16(file, 4);
    PutLe32(file, 0);
    PutLe32(file, 0);
    PutLe32(file, 262144);
    PutLe32(file, 252);
    // The record header has a zero timestamp, then the captured and the original length, which are
    // equal because nothing is cut off.
    PutLe32(file, 0);
    PutLe32(file, 0);
    PutLe32(file, uint32_t(record.size()));
    PutLe32(file, uint32_t(record.size()));
    return file + record;
}

// Minimal m-send-req headers: type, transaction id, version, From
// (insert-address token), To.
const std::string kSendReqHeaders =
    std::string("\x8C\x80\x98T1\x00\x8D\x93\x89\x01\x81\x97", 12) + "+15550001/TYPE=PLMN" + std::string(1, '\0');

class PackageWireTest : public PackageTest {
protected:
    // A skip raised in SetUp keeps the test body from running, so a machine without tshark reports
    // skipped tests rather than failures.
    void SetUp() override
    {
        PackageTest::SetUp();
        if (!HaveTshark())
            GTEST_SKIP() << "tshark is not installed";
    }

    // Writes the parts (and the root) into a package and decodes the
    // m-send-req carrying it; *fields gets the malformed-flag output.
    std::string Decode(const std::vector<std::pair<MIME_PART_INFO, std::string>> &parts, bool withRoot,
                       std::string *malformed)
    {
        std::u16string src = Folder("src");
        void *writer = calls.newWriter();
        EXPECT_NE(writer, nullptr);
        if (withRoot) {
            device.WriteFile("src/mms.smil", "<smil><body/></smil>");
            EXPECT_EQ(calls.addRoot(writer, src.c_str(), u"mms.smil"), 1);
        }
        // The binding copies each pair, so the folder can be filled in although the caller's list
        // is const and leaves it null.
        for (auto [info, bytes] : parts) {
            device.WriteFile("src/" + Narrow(info.fileName), bytes);
            info.folder = src.c_str();
            EXPECT_EQ(calls.addPart(writer, &info), 1);
        }
        EXPECT_EQ(calls.write(writer, u"\\pkg.dat", "com.example.app", "com.example.reply"), 1);
        calls.free(writer);
        std::string package = device.ReadFile("pkg.dat");
        std::string pcap = device.Root() + "/wire.pcap";
        // The first five bytes, "TSPK" and the version, belong to the package file and not to the
        // message, so the PDU continues with the Content-Type header that follows them. The
        // temporary stream closes at the end of this statement, so the capture is complete on disk
        // before tshark opens it.
        std::ofstream(pcap, std::ios::binary) << Pcap(kSendReqHeaders + package.substr(5));
        *malformed = Output("tshark -r '" + pcap + "' -T fields -e _ws.malformed");
        return Output("tshark -r '" + pcap + "' -T json --no-duplicate-keys");
    }
};

// Whether tshark's JSON holds "key": "value".
bool HasField(const std::string &json, const std::string &key, const std::string &value)
{
    // Matches tshark's spacing exactly, with one space after the colon, and the case of the value
    // counts. The value must be given as JSON escapes it, so the id <p1> in quotes is looked for
    // as \"<p1>\" with its backslashes.
    return json.find("\"" + key + "\": \"" + value + "\"") != std::string::npos;
}

TEST_F(PackageWireTest, RelatedBodyDecodesWithRootStartAndEveryPartHeader)
{
    std::string malformed;
    std::string json = Decode(
        {
            {{"image/jpeg", nullptr, u"photo.jpg", u"<p1>", nullptr, 0}, std::string("\xFF\xD8\xFF\xD9", 4)},
            {{"text/plain;charset=utf_8", nullptr, u"text_0.txt", u"<t1>", u"text_0.txt", 0}, "Hello"},
            {{"audio/amr", nullptr, u"voice.amr", nullptr, nullptr, 0}, "#!AMR\n"},
        },
        true, &malformed);
    ASSERT_FALSE(json.empty()) << "tshark printed nothing";
    // tshark prints a line for the frame even when the field is absent, so line ends alone mean
    // that nothing was malformed.
    EXPECT_EQ(malformed.find_first_not_of("\r\n"), std::string::npos) << malformed;
    EXPECT_TRUE(HasField(json, "mmse.message_type", "0x80")) << json;
    EXPECT_NE(json.find("application/vnd.wap.multipart.related"), std::string::npos);
    EXPECT_TRUE(HasField(json, "wsp.parameter.upart.type", "application/smil")) << json;
    EXPECT_TRUE(HasField(json, "wsp.parameter.start", "<mms.smil>")) << json;
    for (const char *type : {"application/smil", "image/jpeg", "text/plain", "audio/amr"})
        EXPECT_TRUE(HasField(json, "wsp.header.content_type", type)) << type;
    // The part was given as "utf_8"; the decoder shows its own name for the character set.
    EXPECT_TRUE(HasField(json, "wsp.parameter.charset", "UTF-8")) << json;
    // tshark shows a quoted Content-ID with its quotes.
    for (const char *id : {"<mms.smil>", "<p1>", "<t1>"})
        EXPECT_TRUE(HasField(json, "wsp.header.content_id", "\\\"" + std::string(id) + "\\\"")) << id;
    // The photo was added without a location, so its file name is expected here.
    for (const char *location : {"mms.smil", "photo.jpg", "text_0.txt", "voice.amr"})
        EXPECT_TRUE(HasField(json, "wsp.header.content_location", location)) << location;
}

TEST_F(PackageWireTest, CardOnlyBodyIsMixed)
{
    std::string malformed;
    std::string json = Decode({{{"text/x-vcard", nullptr, u"jane.vcf", nullptr, nullptr, 0},
                                "BEGIN:VCARD\r\nVERSION:2.1\r\nEND:VCARD\r\n"}},
                              false, &malformed);
    ASSERT_FALSE(json.empty()) << "tshark printed nothing";
    EXPECT_EQ(malformed.find_first_not_of("\r\n"), std::string::npos) << malformed;
    EXPECT_NE(json.find("application/vnd.wap.multipart.mixed"), std::string::npos);
    EXPECT_EQ(json.find("multipart.related"), std::string::npos);
    // The capital C is the decoder's spelling, since the part was added as "text/x-vcard".
    EXPECT_TRUE(HasField(json, "wsp.header.content_type", "text/x-vCard")) << json;
}

}  // namespace
