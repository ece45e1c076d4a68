/*
 * Builds small QCP files in memory so that a test can vary one property at a time. MakeQcp joins
 * the chunks first and writes the RIFF header last, because the header's size depends on them.
 * RiffChunk frames each body, and PutLe writes the numbers.
 */
#include "QcpFixture.h"

namespace {

void PutLe(std::string *out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The GUID's fields in file order (first three little-endian).
// (The bytes hold zeros, so each literal is taken whole.)
std::string GuidBytes(QcpCodec codec)
{
    // The count of 16 keeps zero bytes inside a GUID and leaves out the literal's own terminator.
    auto guid = [](const char *bytes) { return std::string(bytes, 16); };
    switch (codec) {
    case QcpCodec::Qcelp1:
        return guid("\x41\x6D\x7F\x5E\x15\xB1\xD0\x11\xBA\x91\x00\x80\x5F\xB4\xB9\x7E");
    case QcpCodec::Qcelp2:
        return guid("\x42\x6D\x7F\x5E\x15\xB1\xD0\x11\xBA\x91\x00\x80\x5F\xB4\xB9\x7E");
    case QcpCodec::Evrc:
        return guid("\x8D\xD4\x89\xE6\x76\x90\xB5\x46\x91\xEF\x73\x6A\x51\x00\xCE\xB4");
    case QcpCodec::Smv:
        return guid("\x75\x2B\x7C\x8D\x97\xA7\x49\xED\x98\x5E\xD5\x3C\x8C\xC7\x5F\x84");
    case QcpCodec::Unknown:
        break;
    }
    // Sixteen equal bytes match none of the GUIDs above, so a reader has to treat the codec as
    // unknown.
    return std::string(16, '\x11');
}

std::string FormatBody(const QcpDesc &desc)
{
    std::string body;
    PutLe(&body, 1, 1);  // major version
    PutLe(&body, 0, 1);  // minor version
    body += GuidBytes(desc.codec);
    PutLe(&body, 1, 2);  // codec version
    std::string name = "test codec";
    name.resize(80, '\0');
    body += name;
    PutLe(&body, 8500, 2);             // average bit rate
    PutLe(&body, desc.packetSize, 2);  // packet size
    PutLe(&body, 160, 2);              // block size
    PutLe(&body, 8000, 2);             // sampling rate
    PutLe(&body, 16, 2);               // sample size
    PutLe(&body, 0, 4);                // rate count
    // The fields add up to 150 bytes, a total that the offsets in the reader test depend on.
    body.append(16 + 20, '\0');        // rate map, reserved words
    return body;
}

}  // namespace

std::string RiffChunk(const char *tag, const std::string &body)
{
    std::string chunk(tag, 4);
    // The size excludes the pad: a body of "abc" is announced as 3 but takes 4 bytes after the
    // header.
    PutLe(&chunk, static_cast<uint32_t>(body.size()), 4);
    chunk += body;
    if (body.size() % 2)
        chunk.push_back('\0');
    return chunk;
}

std::string MakeQcp(const QcpDesc &desc)
{
    std::string chunks = desc.extraChunk + RiffChunk("fmt ", FormatBody(desc));
    if (desc.vratPackets) {
        std::string vrat;
        PutLe(&vrat, 1, 4);
        PutLe(&vrat, *desc.vratPackets, 4);
        chunks += RiffChunk("vrat", vrat);
    }
    chunks += RiffChunk("data", std::string(desc.dataBytes, '\x5A'));
    std::string file = "RIFF";
    // The RIFF size covers the "QLCM" tag as well as the chunks, hence the extra 4.
    PutLe(&file, static_cast<uint32_t>(chunks.size() + 4), 4);
    return file + "QLCM" + chunks;
}
