// An encoded string of the protocol library, as its parsed PDUs carry the
// texts the store files: UTF-8, or bytes of another character set, freed
// with the object. A null text is an absent field. Header only: it uses the
// core library, which test_support does not link.
#pragma once

#include <cstdint>
#include <string>

#include "core/net/Mm1Library.h"
#include "core/text/Charset.h"

class Mm1Encoded {
public:
    explicit Mm1Encoded(const char16_t *text)
        : m_value(text ? Text_ToMm1String(CString(text), TEXT_CODE_UTF8) : nullptr)
    {
    }
    // One that holds no bytes and so cannot be decoded.
    static Mm1Encoded Undecodable() { return Mm1Encoded(Mm1_NewString(nullptr, 0, MM1_MIB_UTF8)); }
    static Mm1Encoded OfCharset(const std::string &bytes, int mibenum)
    {
        return Mm1Encoded(Mm1_NewString(reinterpret_cast<const uint8_t *>(bytes.data()), int(bytes.size()), mibenum));
    }
    Mm1Encoded(Mm1Encoded &&other) noexcept : m_value(other.m_value) { other.m_value = nullptr; }
    Mm1Encoded(const Mm1Encoded &) = delete;
    Mm1Encoded &operator=(const Mm1Encoded &) = delete;
    ~Mm1Encoded() { Mm1_FreeString(m_value); }

    void *Get() const { return m_value; }

private:
    explicit Mm1Encoded(void *value) : m_value(value) {}
    void *m_value;
};
