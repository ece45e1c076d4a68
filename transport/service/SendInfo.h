// MM1_SEND_INFO as a send or a forward hands it to the protocol library,
// built from a stored message's header fields; the holder frees its encoded
// strings.
#pragma once

#include <memory>
#include <vector>

#include "core/text/CString.h"
#include "tarvik/Tarvik.h"

class CMsgProps;

// The WSP Quote octet, put in front of a text-string whose first byte is
// 0x80 or more.
constexpr BYTE WSP_TEXT_QUOTE = 0x7F;
// Text_ToMm1String's kind for addresses: UCS-2.
constexpr int MM1_ADDRESS_KIND = 1;

class CMm1SendInfo {
public:
    CMm1SendInfo() = default;
    CMm1SendInfo(const CMm1SendInfo &) = delete;
    CMm1SendInfo &operator=(const CMm1SendInfo &) = delete;

    // Fills the record from the message's fields and the send settings; 0
    // when the message has no fields or a text cannot be encoded.
    BOOL Build(CMsgProps *props);

    const MM1_SEND_INFO *Get() const { return &m_info; }
    // What went into the record, for the send log.
    const CString &Subject() const { return m_subject; }
    const CString &From() const { return m_from; }
    const CString &List(int index) const { return m_lists[index]; }

private:
    struct StringDeleter {
        void operator()(void *s) const;
    };
    using Encoded = std::unique_ptr<void, StringDeleter>;

    // Encodes a non-empty text and keeps it; false when encoding failed.
    bool Encode(const CString &text, int kind, void **field);
    bool EncodeSubject(CMsgProps *props);
    bool EncodeLists(CMsgProps *props);
    bool Stamp(CMsgProps *props);
    void CopyOptions(CMsgProps *props);

    MM1_SEND_INFO m_info{};
    CString m_subject;
    CString m_from;
    CString m_lists[3];
    std::vector<Encoded> m_owned;
};
