/*
 * Turns an MMS answer that arrives in pieces into a package file. Take gathers bytes in m_head
 * until FindBody can read the Content-Type; from then on a multipart body goes straight to a
 * temporary file, while any other body stays in memory. Commit completes that file, reads it back
 * to check it and moves it to its final path. Until then the final path is untouched, and the
 * destructor removes a temporary file that is still open. Fields gives the decoded header fields,
 * also for answers without a body.
 */
#include "RetrieveStream.h"

#include <algorithm>
#include <string_view>

#include "DeviceFile.h"
#include "platform/files.h"
#include "platform/kernel.h"
#include "tarvik/Tarvik.h"
#include "wsp/PackageFile.h"

namespace mm1 {

namespace {

constexpr std::u16string_view kTemporarySuffix = u".part~";
// Header fields longer than this are no MMS answer.
constexpr size_t kLargestHead = 64 * 1024;

bool IsOpen(HANDLE file)
{
    return file && file != INVALID_HANDLE_VALUE;
}

}  // namespace

RetrieveStream::RetrieveStream(std::u16string packagePath)
    : m_path(std::move(packagePath)), m_temporary(m_path + std::u16string(kTemporarySuffix))
{
}

RetrieveStream::~RetrieveStream()
{
    Discard();
}

int RetrieveStream::Take(const uint8_t *bytes, size_t count)
{
    // Once a multipart body has begun, pieces bypass m_head, so memory use does not grow with the
    // message.
    if (m_bodyStart && m_multipart)
        return Write({bytes, count});
    if (m_notMms)
        return 0;
    m_head.insert(m_head.end(), bytes, bytes + count);
    if (m_bodyStart)
        return 0;  // a body that is not multipart is kept whole
    // Decoding starts again from the first byte with each piece, as a field may be split between
    // two; the limit below bounds that repeated work.
    if (FindBody())
        return m_multipart ? StartFile() : 0;
    if (m_head.size() > kLargestHead) {
        // No MMS answer: the rest is not kept, and the caller sees the
        // answer's HTTP status.
        m_notMms = true;
        m_head.clear();
    }
    return 0;
}

int RetrieveStream::StartFile()
{
    // The fields are known: the body so far goes to the file, the head
    // keeps only the fields.
    int result = OpenFile();
    if (result == 0)
        result = Write(Lead());
    if (result == 0)
        result = Write(std::span<const uint8_t>(m_head).subspan(*m_bodyStart));
    // Only after the writes, since the last one reads the body bytes out of m_head.
    m_head.resize(*m_bodyStart);
    return result;
}

// The fields end with Content-Type: its value read, the body begins.
bool RetrieveStream::FindBody()
{
    mms::DecodedPdu decoded = mms::DecodePdu(m_head);
    for (const mms::HeaderField &field : decoded.fields) {
        if (field.code != mms::kFieldContentType)
            continue;
        // The + 1 steps over the field's code octet to its value. With the field at offset 40 and
        // a value of 5 octets, the body starts at 46.
        wsp::Decoder in(std::span<const uint8_t>(m_head).subspan(field.offset + 1));
        std::optional<wsp::ContentType> type = wsp::DecodeContentType(in);
        // The value may not have arrived in full yet; Take tries again with the next piece.
        if (!type)
            return false;
        m_bodyStart = field.offset + 1 + in.Position();
        m_multipart = mms::IsMultipart(*type);
        decoded.pdu.contentType = std::move(type);
        decoded.pdu.body.clear();
        m_fields = std::move(decoded.pdu);
        return true;
    }
    return false;
}

std::optional<mms::Pdu> RetrieveStream::Fields() const
{
    if (m_notMms)
        return std::nullopt;
    if (m_fields)
        return m_fields;
    // An answer without a body: a status PDU, say.
    mms::DecodedPdu decoded = mms::DecodePdu(m_head);
    if (decoded.error)
        return std::nullopt;
    return std::move(decoded.pdu);
}

// Builds the start of the package file, up to and including the content type; the multipart body
// follows it byte for byte. It needs m_fields with a content type, which FindBody sets together.
wsp::Bytes RetrieveStream::Lead() const
{
    wsp::Encoder out;
    out.Append(package::kMagic);
    out.Octet(package::kVersion);
    if (m_fields->applicId) {
        out.Octet(package::kFieldApplicId);
        out.TextString(*m_fields->applicId);
    }
    if (m_fields->replyApplicId) {
        out.Octet(package::kFieldReplyApplicId);
        out.TextString(*m_fields->replyApplicId);
    }
    out.Octet(package::kFieldContentType);
    wsp::EncodeContentType(out, *m_fields->contentType);
    return out.Data();
}

int RetrieveStream::OpenFile()
{
    // Opened without sharing, and a file left under the same temporary name is overwritten.
    m_file = CreateFileW(m_temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!IsOpen(m_file)) {
        m_file = nullptr;
        return MM1_RESULT_FAILED;
    }
    return 0;
}

int RetrieveStream::Write(std::span<const uint8_t> bytes)
{
    while (!bytes.empty()) {
        // At most 1 MiB a call, which also keeps the count within a DWORD: 2.5 MiB goes out as 1,
        // 1 and 0.5.
        const DWORD chunk = DWORD(std::min<size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(m_file, bytes.data(), chunk, &written, nullptr) || written != chunk)
            return MM1_RESULT_NO_SPACE;
        bytes = bytes.subspan(chunk);
    }
    return 0;
}

void RetrieveStream::CloseFile()
{
    if (IsOpen(m_file))
        CloseHandle(m_file);
    m_file = nullptr;
}

void RetrieveStream::Discard()
{
    // After Commit has closed the file this does nothing, so the destructor cannot touch a
    // finished package.
    if (!IsOpen(m_file))
        return;
    CloseFile();
    DeleteFileW(m_temporary.c_str());
}

int RetrieveStream::Commit()
{
    // Without a Content-Type there is no body to keep, as with a bare status answer or one that is
    // not MMS.
    if (!m_fields || !m_bodyStart)
        return kBadBody;
    if (!m_multipart) {
        // One part: the answer's own content type and body.
        wsp::MultipartEntry entry;
        entry.type = *m_fields->contentType;
        // Only a view into m_head, which must stay unchanged until EncodePackage has copied the
        // bytes.
        entry.data = std::span<const uint8_t>(m_head).subspan(*m_bodyStart);
        package::PackageImage image{m_fields->applicId, m_fields->replyApplicId, {}, {entry}};
        image.type.media = "multipart/mixed";
        wsp::Bytes file = package::EncodePackage(image);
        int result = OpenFile();
        if (result == 0)
            result = Write(file);
        // The file is left open here, and Discard closes and deletes it later.
        if (result != 0)
            return result;
    }
    // Must come before the read, as the file was opened without sharing.
    CloseFile();
    std::optional<std::vector<uint8_t>> written = device_file::Read(m_temporary);
    if (!written || !package::DecodePackage(*written)) {
        DeleteFileW(m_temporary.c_str());
        // A file that reads but does not decode means a bad body from the sender; one that cannot
        // be read is a local failure.
        return written ? kBadBody : MM1_RESULT_FAILED;
    }
    if (!MoveFileExW(m_temporary.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileW(m_temporary.c_str());
        return MM1_RESULT_FAILED;
    }
    return 0;
}

}  // namespace mm1
