/*
 * Keeps, in the registry, the Transaction-ID of each send that is still unconfirmed, under a
 * digest of the message. AttemptDigest turns the message into hex text, PendingTransactionId maps
 * that text to a stored or new id, and ForgetPendingSend removes the entry once the outcome is
 * settled. The two registry calls hold g_pendingLock from start to end, so looking up and storing
 * are one step among the threads of a process. A stored id is checked when read back, and one that
 * fails is replaced under the same digest.
 */
#include "PendingSend.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <random>

#include "Mm1Clock.h"
#include "RegistryKey.h"

namespace mm1 {

namespace {

constexpr LPCWSTR kPendingKey = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\PendingSend";
constexpr LPCWSTR kTransactionIdValue = u"TransactionId";
constexpr LPCWSTR kSinceValue = u"Since";
constexpr DWORD kKeepSeconds = 7 * 24 * 3600;
constexpr size_t kIdDigits = 16;

// Sends of one process take and drop entries one at a time.
std::mutex g_pendingLock;

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX *context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestContextDeleter>;

// Widens char by char without a code page, which is right only for ASCII such as hex digests and
// our own ids.
std::u16string Wide(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

// A character outside ASCII becomes "?", which is no hex digit, so IsOwnTransactionId then rejects
// the whole id.
std::string Narrow(const std::u16string &text)
{
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Only an id of our own shape is reused: the registry is open to every
// program of the device.
bool IsOwnTransactionId(const std::string &id)
{
    if (id.size() != kIdDigits + 1 || id[0] != 'T')
        return false;
    for (size_t i = 1; i < id.size(); ++i)
        if (!IsHexDigit(id[i]))
            return false;
    return true;
}

// An entry first sent more than seven days ago; one dated in the future
// (the clock was set back) counts as fresh.
bool IsStale(const RegistryKey &entry, DWORD now)
{
    // An entry with no readable date counts as stale, since its age could never be told and it
    // would otherwise stay for good.
    std::optional<DWORD> since = entry.ReadDword(kSinceValue);
    if (!since)
        return true;
    // The first test keeps the unsigned subtraction from wrapping round. An age of exactly 604800
    // seconds is still kept; 604801 is stale.
    return *since <= now && now - *since > kKeepSeconds;
}

void DropStale(const RegistryKey &pending, DWORD now)
{
    // Names are gathered first and deleted afterwards: deleting during the enumeration would shift
    // the indexes and skip entries.
    std::vector<std::u16string> stale;
    for (DWORD i = 0;; ++i) {
        std::optional<std::u16string> name = pending.SubKeyName(i);
        if (!name)
            break;
        if (IsStale(pending.OpenSubKey(*name), now))
            stale.push_back(*name);
    }
    for (const std::u16string &name : stale)
        pending.DeleteSubKey(name);
}

std::optional<std::string> StoredTransactionId(const RegistryKey &pending, const std::u16string &name)
{
    RegistryKey entry = pending.OpenSubKey(name);
    std::optional<std::u16string> id = entry ? entry.ReadText(kTransactionIdValue) : std::nullopt;
    if (!id || !IsOwnTransactionId(Narrow(*id)))
        return std::nullopt;
    return Narrow(*id);
}

void StoreTransactionId(const RegistryKey &pending, const std::u16string &name, const std::string &id, DWORD now)
{
    RegistryKey entry = pending.CreateSubKey(name);
    // The date goes in first, and the id only when that worked: an entry without a date would be
    // dropped as stale on the next call.
    if (entry && entry.WriteDword(kSinceValue, now))
        entry.WriteText(kTransactionIdValue, Wide(id));
}

}  // namespace

std::string NewTransactionId()
{
    std::random_device random;
    // Room for "T", 16 digits and the closing NUL, 18 chars in all.
    char id[kIdDigits + 2];
    std::snprintf(id, sizeof(id), "T%08X%08X", unsigned(random()), unsigned(random()));
    return id;
}

std::optional<std::string> AttemptDigest(const std::vector<std::span<const uint8_t>> &parts)
{
    DigestContext context(EVP_MD_CTX_new());
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    for (std::span<const uint8_t> part : parts) {
        uint8_t length[8];
        // Least significant byte first whatever the machine's byte order: a length of 300 gives 2C
        // 01 and six zero bytes. With the lengths hashed, "ab" + "c" and "a" + "bc" differ.
        for (size_t i = 0; i < sizeof(length); ++i)
            length[i] = uint8_t(uint64_t(part.size()) >> (8 * i));
        if (EVP_DigestUpdate(context.get(), length, sizeof(length)) != 1 ||
            EVP_DigestUpdate(context.get(), part.data(), part.size()) != 1)
            return std::nullopt;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &size) != 1)
        return std::nullopt;
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof(pair), "%02x", digest[i]);
        hex += pair;
    }
    return hex;
}

std::string PendingTransactionId(const std::string &digest)
{
    std::lock_guard<std::mutex> hold(g_pendingLock);
    const DWORD now = NowUtc();
    RegistryKey pending = RegistryKey::Create(HKEY_LOCAL_MACHINE, kPendingKey);
    // Without the registry the send still gets an id, but nothing remembers it, so a repeat goes
    // out under another one.
    if (!pending)
        return NewTransactionId();
    DropStale(pending, now);
    const std::u16string name = Wide(digest);
    if (std::optional<std::string> earlier = StoredTransactionId(pending, name))
        return *earlier;
    std::string id = NewTransactionId();
    StoreTransactionId(pending, name, id, now);
    return id;
}

void ForgetPendingSend(const std::string &digest)
{
    std::lock_guard<std::mutex> hold(g_pendingLock);
    // Opened rather than created, so that forgetting leaves no empty key behind when nothing was
    // ever pending.
    if (RegistryKey pending = RegistryKey::Open(HKEY_LOCAL_MACHINE, kPendingKey))
        pending.DeleteSubKey(Wide(digest));
}

}  // namespace mm1
