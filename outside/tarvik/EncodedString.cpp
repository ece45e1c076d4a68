/*
 * Keeps a text as one heap block with its length and charset number, and exposes it to C callers
 * as an opaque pointer. Create checks and copies the input, Insert builds a larger block and swaps
 * it in, and the destructor frees the block. The C functions accept a null string and answer it
 * with zero, null or no action.
 */
#include "EncodedString.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "TarvikCalls.h"

namespace mm1 {

namespace {

constexpr int kTerminatorBytes = 2;

// A zeroed block for count bytes and the terminator; null when too large.
uint8_t *AllocateText(int count)
{
    // Checked by subtraction, because adding the terminator to a count near INT_MAX would
    // overflow.
    if (count < 0 || count > INT_MAX - kTerminatorBytes)
        return nullptr;
    return static_cast<uint8_t *>(std::calloc(size_t(count) + kTerminatorBytes, 1));
}

bool ValidBytes(const uint8_t *bytes, int count)
{
    // A null pointer is valid with a count of 0, which makes an empty string.
    return count >= 0 && (bytes || count == 0);
}

}  // namespace

EncodedString::EncodedString(uint8_t *storage, int count, int mibenum)
    : m_bytes(storage), m_count(count), m_mibenum(mibenum)
{
}

EncodedString::~EncodedString()
{
    std::free(m_bytes);
}

EncodedString *EncodedString::Create(const uint8_t *bytes, int count, int mibenum)
{
    if (!ValidBytes(bytes, count))
        return nullptr;
    uint8_t *storage = AllocateText(count);
    if (!storage)
        return nullptr;
    if (count > 0)
        std::memcpy(storage, bytes, size_t(count));
    // The object owns the block only once constructed, so a failed allocation here must free it by
    // hand.
    auto *s = new (std::nothrow) EncodedString(storage, count, mibenum);
    if (!s)
        std::free(storage);
    return s;
}

bool EncodedString::Insert(const uint8_t *bytes, int count, bool atFront)
{
    // m_count never exceeds INT_MAX - 2, so the right side stays at 0 or above and the sum below
    // cannot overflow.
    if (!ValidBytes(bytes, count) || count > INT_MAX - kTerminatorBytes - m_count)
        return false;
    // A fresh block, so bytes taken from this string itself stay valid while copied.
    uint8_t *storage = AllocateText(m_count + count);
    if (!storage)
        return false;
    // With "cd" held and "ab" put in front, the old text lands at offset 2 and the new at 0,
    // giving "abcd".
    uint8_t *mine = atFront ? storage + count : storage;
    uint8_t *theirs = atFront ? storage : storage + m_count;
    if (m_count > 0)
        std::memcpy(mine, m_bytes, size_t(m_count));
    if (count > 0)
        std::memcpy(theirs, bytes, size_t(count));
    // Pointers handed out by Bytes() earlier are dangling from here on.
    std::free(m_bytes);
    m_bytes = storage;
    m_count += count;
    return true;
}

}  // namespace mm1

using namespace mm1;

extern "C" {

void *Tarvik_NewString(const uint8_t *bytes, int count, int mibenum)
{
    return EncodedString::Create(bytes, count, mibenum);
}

void Tarvik_FreeString(void *s)
{
    delete static_cast<EncodedString *>(s);
}

int Tarvik_StringCharset(void *s)
{
    return s ? static_cast<EncodedString *>(s)->Charset() : 0;
}

const uint8_t *Tarvik_StringBytes(void *s)
{
    return s ? static_cast<EncodedString *>(s)->Bytes() : nullptr;
}

int Tarvik_StringLength(void *s)
{
    return s ? static_cast<EncodedString *>(s)->Length() : 0;
}

int Tarvik_StringInsert(void *s, const uint8_t *bytes, int count, int atFront)
{
    if (!s)
        return 0;
    return static_cast<EncodedString *>(s)->Insert(bytes, count, atFront != 0) ? 1 : 0;
}

}  // extern "C"
