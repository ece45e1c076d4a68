// Helpers of the MM1 call tests: PDU bytes written by hand (so the tests do
// not share the library's encoder), encoded strings made and read back, a
// package to send, the current profile pointed at a local server, and a
// fixture holding a protocol session.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/net/Mm1Library.h"
#include "support/TestDevice.h"

namespace mm1_test {

// The content type of MMS messages on the wire.
constexpr const char *kMms = "application/vnd.wap.mms-message";

// A Text-string: the text and its NUL.
inline std::string Text(const std::string &text)
{
    return text + std::string(1, '\0');
}

// A short Value-length before the value.
inline std::string WithLength(const std::string &value)
{
    return std::string(1, char(value.size())) + value;
}

// A Long-integer: its octet count, then big-endian octets.
inline std::string Long(uint64_t value)
{
    std::string octets;
    do {
        octets.insert(octets.begin(), char(value & 0xFF));
        value >>= 8;
    } while (value);
    return std::string(1, char(octets.size())) + octets;
}

// A PDU's header fields, appended in the order given.
class PduBytes {
public:
    explicit PduBytes(uint8_t type) { m_bytes = {char(0x8C), char(type)}; }
    PduBytes &Field(uint8_t code, const std::string &value)
    {
        m_bytes += char(0x80 | code);
        m_bytes += value;
        return *this;
    }
    PduBytes &Token(uint8_t code, uint8_t token) { return Field(code, std::string(1, char(token))); }
    PduBytes &Raw(const std::string &bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    const std::string &Bytes() const { return m_bytes; }
    const uint8_t *Data() const { return reinterpret_cast<const uint8_t *>(m_bytes.data()); }
    int Size() const { return int(m_bytes.size()); }

private:
    std::string m_bytes;
};

// The UTF-16 text of an encoded string the library handed back; "<null>"
// for none, "<charset N>" for a string not in MIBenum 1000.
inline std::u16string Wide(void *s)
{
    if (!s)
        return u"<null>";
    if (Mm1_StringCharset(s) != MM1_MIB_UCS2)
        return u"<charset " + std::u16string(1, char16_t('0' + Mm1_StringCharset(s) % 10)) + u">";
    const uint8_t *bytes = Mm1_StringBytes(s);
    std::u16string text;
    for (int i = 0; i + 1 < Mm1_StringLength(s); i += 2)
        text += char16_t(bytes[i] | (bytes[i + 1] << 8));
    return text;
}

// An encoded string the caller makes: UTF-16LE under MIBenum 1000.
inline void *CallerString(const std::u16string &text)
{
    std::vector<uint8_t> bytes;
    for (char16_t unit : text) {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return Mm1_NewString(bytes.data(), int(bytes.size()), MM1_MIB_UCS2);
}

// A UTF-8 encoded string led by a Quote octet, as a caller may hand a
// subject over; null when the library refused to make it.
inline void *QuotedUtf8(const std::string &text)
{
    void *s = Mm1_NewString(reinterpret_cast<const uint8_t *>(text.data()), int(text.size()), MM1_MIB_UTF8);
    if (!s)
        return nullptr;
    const uint8_t quote = 0x7F;
    if (Mm1_StringInsert(s, &quote, 1, 1))
        return s;
    Mm1_FreeString(s);
    return nullptr;
}

// Writes \parts\a.txt (the text) and \parts\b.bin (the bytes) on the
// device, which must be the process's device, and a package of the two at
// the path, its root \parts\mms.smil when a SMIL document is given; false
// when the library refused a step.
inline bool WriteTwoPartPackage(const TestDevice &device, LPCWSTR path, const std::string &text,
                                const std::string &binary, const std::string &smil = "")
{
    device.WriteFile("parts/a.txt", text);
    device.WriteFile("parts/b.bin", binary);
    MIME_PART_INFO textPart{"text/plain; charset=utf-8", u"\\parts", u"a.txt", u"<a>", u"a.txt", 0};
    MIME_PART_INFO binaryPart{"application/octet-stream", u"\\parts", u"b.bin", nullptr, u"b.bin", 0};
    CMm1MimeHandle writer(Mm1_MimeNewWriter());
    if (!smil.empty()) {
        device.WriteFile("parts/mms.smil", smil);
        if (!Mm1_MimeAddRoot(writer.Get(), u"\\parts", u"mms.smil"))
            return false;
    }
    return Mm1_MimeAddPart(writer.Get(), &textPart) && Mm1_MimeAddPart(writer.Get(), &binaryPart) &&
           Mm1_MimeWritePackage(writer.Get(), path, "com.example.app", nullptr);
}

// Makes a GSM profile with the MMS centre URI (and proxy, when given) the
// current one; what saving it returned (1: saved).
inline int UseProfile(const std::string &mmscUri, const std::string &gateway = "", DWORD port = 0,
                       DWORD wap2 = 1, DWORD maxRecvSize = 0)
{
    MM1_CONFIG cfg;
    Mm1_GetDefaultConfig(MM1_NETWORK_GSM, &cfg);
    std::memset(cfg.profileId, 0, sizeof(cfg.profileId));
    std::memcpy(cfg.profileName, u"Local", sizeof(u"Local"));
    std::strncpy(cfg.mmscUri, mmscUri.c_str(), sizeof(cfg.mmscUri) - 1);
    std::strncpy(cfg.gateway, gateway.c_str(), sizeof(cfg.gateway) - 1);
    cfg.port = port;
    cfg.wap2 = wap2;
    cfg.network = MM1_NETWORK_GSM;
    if (maxRecvSize)
        cfg.maxRecvSize = maxRecvSize;
    return Mm1_SaveProfile(&cfg, 1);
}

}  // namespace mm1_test

namespace mm1_test {

// The transaction id a request PDU carries right after its type, as the
// library writes it; empty when there is none.
inline std::string TransactionIdOf(const std::string &pdu)
{
    if (pdu.size() < 4 || uint8_t(pdu[2]) != 0x98)
        return std::string();
    return std::string(pdu.c_str() + 3);
}

// A confirmation (m-send-conf, m-forward-conf) of the request's
// transaction with a status, an optional text and a Message-ID.
inline std::string Confirmation(uint8_t type, const std::string &transactionId, uint8_t status,
                                const std::string &text = "", const std::string &messageId = "")
{
    PduBytes pdu(type);
    pdu.Field(0x18, Text(transactionId)).Token(0x0D, 0x93).Token(0x12, status);
    if (!text.empty())
        pdu.Field(0x13, Text(text));
    if (!messageId.empty())
        pdu.Field(0x0B, Text(messageId));
    return pdu.Bytes();
}

}  // namespace mm1_test

#include "platform/registry.h"

namespace mm1_test {

// Writes a DWORD setting under HKLM "...\Config\mm1".
inline void SetMm1Setting(LPCWSTR name, DWORD value)
{
    HKEY key = nullptr;
    const LONG created = RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1", 0,
                                         nullptr, 0, 0, nullptr, &key, nullptr);
    ASSERT_EQ(created, ERROR_SUCCESS);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value));
    RegCloseKey(key);
}

}  // namespace mm1_test

namespace mm1_test {

// A fresh device with a protocol session; the session and the encoded
// strings a test made through String() are freed at the end.
class Mm1SessionTest : public DeviceTest {
protected:
    void SetUp() override { session = Mm1_OpenSession(); }
    void TearDown() override
    {
        Mm1_CloseSession(session);
        for (void *s : strings)
            Mm1_FreeString(s);
    }

    void *String(const std::u16string &text)
    {
        strings.push_back(CallerString(text));
        return strings.back();
    }

    // `tessaly pdu decode` of bytes the library sent.
    std::string Decoded(const std::string &pdu)
    {
        const std::string path = device.Root() + "/request.pdu";
        std::ofstream(path, std::ios::binary) << pdu;
        std::string out;
        EXPECT_EQ(RunTool(device.Root(), "tessaly pdu decode " + path, &out), 0) << out;
        return out;
    }

    void *session = nullptr;
    std::vector<void *> strings;
};

}  // namespace mm1_test
