// The answer to a retrieve as it arrives, turned into a package file: the
// PDU's header fields are gathered until its Content-Type, then a multipart
// body streams into a temporary file beside the package path; any other
// body is kept and written as a one-part multipart/mixed at the end. The
// package takes its path only when everything went well.
#pragma once

#include <optional>
#include <string>

#include "platform/types.h"
#include "wsp/MmsPdu.h"

namespace mm1 {

class RetrieveStream {
public:
    explicit RetrieveStream(std::u16string packagePath);
    ~RetrieveStream();
    RetrieveStream(const RetrieveStream &) = delete;
    RetrieveStream &operator=(const RetrieveStream &) = delete;

    // A chunk of the answer: 0, or the result code that ends the transfer.
    int Take(const uint8_t *bytes, size_t count);

    // After the whole answer came: the PDU's header fields (none when the
    // answer was not an MMS PDU with a Content-Type, or its fields did not
    // read cleanly).
    std::optional<mms::Pdu> Fields() const;
    // Writes the package in its place: 0, kBadBody when the body makes no
    // valid package, MM1_RESULT_NO_SPACE when writing failed, else
    // MM1_RESULT_FAILED.
    static constexpr int kBadBody = 1;
    int Commit();

private:
    bool FindBody();
    int StartFile();
    int OpenFile();
    int Write(std::span<const uint8_t> bytes);
    wsp::Bytes Lead() const;
    void CloseFile();
    void Discard();

    std::u16string m_path;
    std::u16string m_temporary;
    wsp::Bytes m_head;  // the fields; the whole answer while not streaming
    std::optional<size_t> m_bodyStart;
    std::optional<mms::Pdu> m_fields;
    bool m_multipart = false;
    bool m_notMms = false;
    HANDLE m_file = nullptr;
};

}  // namespace mm1
