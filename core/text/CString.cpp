// The standard headers come first: the platform's wide overloads must not be
// visible while <string> declares its own conversions.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "core/text/CString.h"
#include "core/text/StringFunctions.h"

namespace {

// Longest text a block may hold: (n + 7) * 2 bytes must stay within a
// 32-bit signed size, as the header's words are.
constexpr int64_t kMaxLength = (INT32_MAX / 2) - 8;

// Characters a resource text is first loaded into, and the step the buffer
// grows by when the text did not fit.
constexpr int kResourceChunk = 256;

// The header lies directly in front of the characters, so stepping back one CSTRING_DATA from the
// shared empty text gives its block.
CSTRING_DATA *EmptyData()
{
    return reinterpret_cast<CSTRING_DATA *>(CString_EmptyChars()) - 1;
}

// The acquire load pairs with the release half of the decrement in ReleaseData: a caller that sees
// a count of 1 and then writes in place also sees everything former holders did before letting go.
int32_t LoadRefs(CSTRING_DATA *data)
{
    return std::atomic_ref<int32_t>(data->refs).load(std::memory_order_acquire);
}

// Relaxed order is enough because the caller reaches the block through a string that already holds
// a count, so the block cannot be freed during the increment.
void AddRef(CSTRING_DATA *data)
{
    std::atomic_ref<int32_t>(data->refs).fetch_add(1, std::memory_order_relaxed);
}

// A block for n > 0 characters, exactly that size: refs 1, length = alloc = n.
CSTRING_DATA *NewBlock(int64_t n)
{
    // Zero is refused as well as an excessive size, so callers must deal with empty text
    // themselves, usually by switching to the shared empty block.
    if (n <= 0 || n > kMaxLength)
        return nullptr;
    // The seven extra characters cover the header and the terminating NUL.
    auto *data = static_cast<CSTRING_DATA *>(malloc((static_cast<size_t>(n) + 7) * sizeof(WCHAR)));
    if (!data)
        return nullptr;
    data->refs = 1;
    data->length = static_cast<int32_t>(n);
    data->alloc = static_cast<int32_t>(n);
    data->data()[n] = 0;
    return data;
}

// Source and target may overlap, as when Insert and Delete shift text within one block, hence
// memmove. Callers add 1 to the count when the terminating NUL has to travel too.
void CopyChars(WCHAR *to, LPCWSTR from, int64_t count)
{
    if (count > 0)
        memmove(to, from, static_cast<size_t>(count) * sizeof(WCHAR));
}

// The block must not be shared and length must not exceed alloc, because the NUL is written at
// that index.
void SetLength(CSTRING_DATA *data, int length)
{
    data->length = length;
    data->data()[length] = 0;
}

// Characters before the first NUL, looking at no more than max of them.
int BoundedLength(LPCWSTR p, int max)
{
    int n = 0;
    while (n < max && p[n])
        ++n;
    return n;
}

// A null pointer counts as empty text, which lets the operators and Replace take null without a
// check of their own.
int TextLength(LPCWSTR text)
{
    return text ? lstrlenW(text) : 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Block management

BOOL CString::AllocBuffer(int length)
{
    if (length < 0)
        return FALSE;
    if (length == 0) {
        Init();
        return TRUE;
    }
    CSTRING_DATA *data = NewBlock(length);
    if (!data)
        return FALSE;
    // The previous block is not released here. Callers release it first, start from the empty
    // block, or keep their own pointer to it as Append does.
    m_pchData = data->data();
    return TRUE;
}

void CString::Release()
{
    ReleaseData(GetData());
    Init();
}

void CString::ReleaseData(CSTRING_DATA *data)
{
    // A block with a negative count is never counted, so never freed.
    if (data == EmptyData() || LoadRefs(data) < 0)
        return;
    // fetch_sub returns the count before the decrement, so 1 means this was the last holder. The
    // acquire half makes the other holders' earlier accesses complete before the memory is freed.
    if (std::atomic_ref<int32_t>(data->refs).fetch_sub(1, std::memory_order_acq_rel) <= 1)
        free(data);
}

BOOL CString::MakeUnique()
{
    CSTRING_DATA *old = GetData();
    // A negative count passes this test too, so such a block stays in place and is written
    // directly rather than copied.
    if (LoadRefs(old) <= 1)
        return TRUE;
    // NewBlock refuses a size of zero, which would look like a memory failure here; a shared block
    // without text is exchanged for the empty block instead. Callers must therefore expect to hold
    // the empty block after success.
    if (old->length == 0) {
        Release();
        return TRUE;
    }
    CSTRING_DATA *data = NewBlock(old->length);
    if (!data)
        return FALSE;
    // The copy, including the NUL, is made before this string gives up its count, because the
    // other holders may let go meanwhile and the old block would then be freed.
    CopyChars(data->data(), old->data(), old->length + 1);
    ReleaseData(old);
    m_pchData = data->data();
    return TRUE;
}

// Makes room for a text that replaces the present one. A block that is unshared and large enough
// is kept; otherwise the old text is dropped, and if the allocation fails the string is left
// empty.
BOOL CString::PrepareWrite(int length)
{
    CSTRING_DATA *data = GetData();
    if (LoadRefs(data) <= 1 && data->alloc >= length)
        return TRUE;
    Release();
    return AllocBuffer(length);
}

// Returns unshared room for at least minLength characters with the present text kept. The stored
// length does not follow what the caller writes, so ReleaseBuffer has to be called afterwards. On
// failure the result is null and the string is unchanged.
LPWSTR CString::GetBuffer(int minLength)
{
    minLength = std::max(minLength, 0);
    CSTRING_DATA *old = GetData();
    if (LoadRefs(old) <= 1 && old->alloc >= minLength)
        return m_pchData;
    // Taking the larger size means a request below the present length never cuts the text: 3 asked
    // of a shared 10-character string gives a block of 10.
    CSTRING_DATA *data = NewBlock(std::max(minLength, old->length));
    if (!data)
        return nullptr;
    CopyChars(data->data(), old->data(), old->length + 1);
    data->length = old->length;
    ReleaseData(old);
    m_pchData = data->data();
    return m_pchData;
}

void CString::ReleaseBuffer(int newLength)
{
    // The shared empty block must not be written, not even with a NUL, so there is nothing to set
    // when the string holds it.
    if (!MakeUnique() || HoldsEmptyBlock())
        return;
    CSTRING_DATA *data = GetData();
    // A negative or too large length means the text is to be measured. The search stops at alloc,
    // so a buffer filled without a NUL gets the full block length.
    if (newLength < 0 || newLength > data->alloc)
        newLength = BoundedLength(m_pchData, data->alloc);
    SetLength(data, newLength);
}

// Copies count characters from index into a new block for target, with extra characters of spare
// room: count 3 and extra 5 give length 3 and alloc 8. The range is not checked against the text,
// so callers such as Mid clamp it first.
void CString::AllocCopy(CString &target, int count, int index, int extra) const
{
    count = std::max(count, 0);
    extra = std::max(extra, 0);
    if (static_cast<int64_t>(count) + extra == 0) {
        target.Release();
        return;
    }
    CSTRING_DATA *data = NewBlock(static_cast<int64_t>(count) + extra);
    if (!data)
        return;
    CopyChars(data->data(), m_pchData + index, count);
    SetLength(data, count);
    // The old block of target goes only after the copy, so target may be this very string, and a
    // failed allocation above leaves it untouched.
    target.Release();
    target.m_pchData = data->data();
}

void CString::Empty()
{
    if (HoldsEmptyBlock())
        return;
    CSTRING_DATA *data = GetData();
    // A block with a negative count stays attached to its string; only its length is reset.
    if (LoadRefs(data) < 0) {
        SetLength(data, 0);
        return;
    }
    Release();
}

BOOL CString::PointsIntoBlock(LPCWSTR p) const
{
    // Comparing as integers gives a defined order for pointers into unrelated objects. The upper
    // end is inclusive because the terminating NUL at index alloc belongs to the block.
    auto at = reinterpret_cast<uintptr_t>(p);
    auto begin = reinterpret_cast<uintptr_t>(m_pchData);
    return at >= begin && at <= begin + GetData()->alloc * sizeof(WCHAR);
}

// ---------------------------------------------------------------------------
// Construction and assignment

CString::CString()
{
    Init();
}

CString::CString(const CString &other)
{
    CSTRING_DATA *data = other.GetData();
    // Counted blocks are shared without copying any text. A block with a negative count cannot be
    // shared, so the new string gets characters of its own below.
    if (LoadRefs(data) >= 0) {
        AddRef(data);
        m_pchData = other.m_pchData;
        return;
    }
    Init();
    if (data->length > 0 && AllocBuffer(data->length))
        CopyChars(m_pchData, other.m_pchData, data->length);
}

CString::CString(LPCWSTR text)
{
    Init();
    if (!text)
        return;
    // A pointer whose value fits in 16 bits is a resource id made by MAKEINTRESOURCE, not an
    // address. Null would pass this test as well, which is why it is handled first.
    if (IS_INTRESOURCE(text)) {
        if (!LoadString(nullptr, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text))))
            MessageBoxW(nullptr, u"Error Load string", u"Error", MB_OK);
        return;
    }
    int length = lstrlenW(text);
    if (length > 0 && AllocBuffer(length))
        CopyChars(m_pchData, text, length);
}

CString::CString(LPCWSTR chars, int count)
{
    Init();
    // The count alone decides the length, so NULs among the characters are kept as part of the
    // text.
    if (chars && count > 0 && AllocBuffer(count))
        CopyChars(m_pchData, chars, count);
}

CString::CString(WCHAR ch, int repeat)
{
    Init();
    if (repeat > 0 && AllocBuffer(repeat))
        std::fill_n(m_pchData, repeat, ch);
}

CString::CString(LPCSTR ansi)
{
    Init();
    AssignAnsi(ansi);
}

CString::~CString()
{
    ReleaseData(GetData());
}

CString &CString::operator=(const CString &other)
{
    // Equal pointers mean self-assignment or two strings that already share a block; in both cases
    // the counts are right as they are.
    if (m_pchData == other.m_pchData)
        return *this;
    CSTRING_DATA *mine = GetData();
    CSTRING_DATA *theirs = other.GetData();
    // Sharing is ruled out when either side has a negative count: such a source cannot be counted,
    // and such a target should keep its own block. The characters are copied instead. The empty
    // block is exempt on the target side, since leaving it costs nothing.
    if (LoadRefs(theirs) < 0 || (LoadRefs(mine) < 0 && !HoldsEmptyBlock())) {
        AssignCopy(theirs->length, other.m_pchData);
        return *this;
    }
    AddRef(theirs);
    ReleaseData(mine);
    m_pchData = other.m_pchData;
    return *this;
}

CString &CString::operator=(LPCWSTR text)
{
    AssignCopy(TextLength(text), text);
    return *this;
}

CString &CString::operator=(LPCSTR ansi)
{
    AssignAnsi(ansi);
    return *this;
}

CString &CString::operator=(WCHAR ch)
{
    AssignCopy(1, &ch);
    return *this;
}

void CString::AssignCopy(int count, LPCWSTR chars)
{
    if (count < 0 || !chars)
        count = 0;
    // For a count of 0 an unshared block is kept and merely shortened, while a string on the empty
    // block already has the right content and must not be written.
    if (!PrepareWrite(count) || HoldsEmptyBlock())
        return;
    CopyChars(m_pchData, chars, count);
    SetLength(GetData(), count);
}

void CString::AssignAnsi(LPCSTR ansi)
{
    size_t bytes = ansi ? strlen(ansi) : 0;
    // Checked before the cast, since a larger byte count might not fit an int.
    if (bytes > static_cast<size_t>(kMaxLength))
        return;
    int count = static_cast<int>(bytes);
    if (!PrepareWrite(count) || HoldsEmptyBlock())
        return;
    // The byte count serves as an upper bound for the characters. In a double-byte code page two
    // bytes can become one character, so 3 bytes may give only 2 characters; the real length is
    // measured after the conversion.
    Str_AnsiToWide(m_pchData, ansi ? ansi : "", count + 1);
    SetLength(GetData(), BoundedLength(m_pchData, count));
}

// ---------------------------------------------------------------------------
// Concatenation

BOOL CString::ConcatCopy(int count1, LPCWSTR chars1, int count2, LPCWSTR chars2)
{
    // Joins two texts into a new block, which replaces m_pchData without releasing it, so the
    // string must be on the empty block when this is called. The sum is taken in 64 bits because
    // two int lengths can overflow an int.
    int64_t total = static_cast<int64_t>(count1) + count2;
    if (total == 0)
        return TRUE;
    if (total > kMaxLength || !AllocBuffer(static_cast<int>(total)))
        return FALSE;
    CopyChars(m_pchData, chars1, count1);
    CopyChars(m_pchData + count1, chars2, count2);
    return TRUE;
}

void CString::Append(int count, LPCWSTR chars)
{
    if (count <= 0 || !chars)
        return;
    CSTRING_DATA *old = GetData();
    // Text is added in place when the block is unshared and has room: length 5 and alloc 12 take
    // up to 7 more characters. Otherwise the new block has exactly the joined size, so the next
    // append allocates again.
    if (LoadRefs(old) <= 1 && static_cast<int64_t>(old->alloc) >= static_cast<int64_t>(old->length) + count) {
        CopyChars(m_pchData + old->length, chars, count);
        SetLength(old, old->length + count);
        return;
    }
    // chars may lie in the old block: it is released only after the copy.
    Init();
    if (!ConcatCopy(old->length, old->data(), count, chars)) {
        // Without memory the string takes its old block back and keeps its text.
        m_pchData = old->data();
        return;
    }
    ReleaseData(old);
}

CString &CString::operator+=(const CString &other)
{
    Append(other.GetLength(), other.m_pchData);
    return *this;
}

CString &CString::operator+=(LPCWSTR text)
{
    Append(TextLength(text), text);
    return *this;
}

CString &CString::operator+=(WCHAR ch)
{
    Append(1, &ch);
    return *this;
}

CString operator+(const CString &a, const CString &b)
{
    // The result starts on the empty block, as ConcatCopy requires, and stays empty if the joined
    // text cannot be allocated.
    CString result;
    result.ConcatCopy(a.GetLength(), a.m_pchData, b.GetLength(), b.m_pchData);
    return result;
}

CString operator+(const CString &a, LPCWSTR b)
{
    CString result;
    result.ConcatCopy(a.GetLength(), a.m_pchData, TextLength(b), b);
    return result;
}

CString operator+(LPCWSTR a, const CString &b)
{
    CString result;
    result.ConcatCopy(TextLength(a), a, b.GetLength(), b.m_pchData);
    return result;
}

CString operator+(const CString &a, WCHAR ch)
{
    CString result;
    result.ConcatCopy(a.GetLength(), a.m_pchData, 1, &ch);
    return result;
}

// ---------------------------------------------------------------------------
// Text operations

CString CString::Mid(int first, int count) const
{
    first = std::max(first, 0);
    count = std::max(count, 0);
    int length = GetLength();
    if (first >= length)
        return CString();
    // Comparing with what is left after first avoids the sum first + count, which could overflow.
    // For "abcde", Mid(2, 10) is cut to 3 characters and gives "cde".
    count = std::min(count, length - first);
    // Asking for the whole text returns a copy that can share this block instead of duplicating
    // it.
    if (first == 0 && count == length)
        return *this;
    CString result;
    AllocCopy(result, count, first, 0);
    return result;
}

CString CString::Left(int count) const
{
    count = std::clamp(count, 0, GetLength());
    if (count == GetLength())
        return *this;
    CString result;
    AllocCopy(result, count, 0, 0);
    return result;
}

CString CString::Right(int count) const
{
    count = std::clamp(count, 0, GetLength());
    if (count == GetLength())
        return *this;
    CString result;
    // The start is counted back from the end: Right(2) of "hello" copies from index 3 and gives
    // "lo".
    AllocCopy(result, count, GetLength() - count, 0);
    return result;
}

int CString::Find(WCHAR ch, int start) const
{
    start = std::max(start, 0);
    if (start >= GetLength())
        return -1;
    LPCWSTR end = m_pchData + GetLength();
    // The walk ends at the first NUL even when the stored length goes further, so text behind an
    // embedded NUL is not searched and a search for NUL itself gives -1. Only positions where
    // CharNextW stops are compared; the result counts WCHARs, not steps.
    for (LPCWSTR p = m_pchData + start; p < end && *p; p = CharNextW(p)) {
        if (*p == ch)
            return static_cast<int>(p - m_pchData);
    }
    return -1;
}

int CString::ReverseFind(WCHAR ch) const
{
    int found = -1;
    LPCWSTR end = m_pchData + GetLength();
    // Walks forward and remembers the latest match, because the CharNextW steps are only defined
    // from the start of the text.
    for (LPCWSTR p = m_pchData; p < end && *p; p = CharNextW(p)) {
        if (*p == ch)
            found = static_cast<int>(p - m_pchData);
    }
    return found;
}

int CString::Insert(int index, LPCWSTR text)
{
    int length = GetLength();
    int count = TextLength(text);
    if (count == 0)
        return length;
    // GetBuffer may release the block that text points into, and the shift below would move the
    // characters under it, so such a text is copied first.
    if (PointsIntoBlock(text)) {
        CString copy(text, count);
        return Insert(index, copy);
    }
    index = std::clamp(index, 0, length);
    int64_t newLength = static_cast<int64_t>(length) + count;
    // One exact block when this one is shared or too small.
    if (newLength > kMaxLength || !GetBuffer(static_cast<int>(newLength)))
        return -1;
    // The tail moves before the gap is filled, with its NUL. Inserting "XY" at 1 in "abc" moves
    // "bc" and the NUL from index 1 to 3, then writes "XY" to give "aXYbc" with length 5.
    CopyChars(m_pchData + index + count, m_pchData + index, length - index + 1);
    CopyChars(m_pchData + index, text, count);
    GetData()->length = static_cast<int>(newLength);
    return static_cast<int>(newLength);
}

int CString::Insert(int index, WCHAR ch)
{
    int length = GetLength();
    if (length >= kMaxLength || !GetBuffer(length + 1))
        return -1;
    index = std::clamp(index, 0, length);
    CopyChars(m_pchData + index + 1, m_pchData + index, length - index + 1);
    m_pchData[index] = ch;
    GetData()->length = length + 1;
    return length + 1;
}

int CString::Delete(int index, int count)
{
    int length = GetLength();
    index = std::max(index, 0);
    if (count <= 0 || index >= length)
        return length;
    if (!MakeUnique())
        return length;
    // Limits the count to the characters behind index, so a very large count simply deletes to the
    // end.
    count = std::min(count, length - index);
    // Moves the tail down together with its NUL: deleting 2 at index 1 of "abcde" moves "de" and
    // the NUL from 3 to 1 and leaves "ade".
    CopyChars(m_pchData + index, m_pchData + index + count, length - index - count + 1);
    GetData()->length = length - count;
    return length;
}

namespace {

// Occurrences of sub in each NUL-separated segment of the text.
int CountMatches(LPCWSTR text, int length, LPCWSTR sub, int subCount)
{
    int matches = 0;
    // Str_Find works on NUL-terminated text, so a string with embedded NULs is searched piece by
    // piece; the + 1 steps over the NUL between two pieces.
    for (LPCWSTR segment = text; segment < text + length; segment += lstrlenW(segment) + 1) {
        // Continuing behind the whole match counts occurrences that do not overlap, so "aa" is
        // found once in "aaa". ReplaceMatches advances by the same rule, which keeps the computed
        // size and the rewriting in step.
        for (LPCWSTR p = segment; (p = Str_Find(p, sub)) != nullptr; p += subCount)
            ++matches;
    }
    return matches;
}

// Rewrites every occurrence in place, left to right, never matching inserted
// text again; the block must hold the longer of the old and new texts.
// Returns the new length.
int ReplaceMatches(LPWSTR text, int length, LPCWSTR oldText, int oldCount, LPCWSTR newText, int newCount)
{
    for (LPWSTR segment = text; segment < text + length; segment += lstrlenW(segment) + 1) {
        LPCWSTR found;
        for (LPWSTR p = segment; (found = Str_Find(p, oldText)) != nullptr;) {
            LPWSTR match = text + (found - text);
            LPWSTR tail = match + oldCount;
            // The tail is moved before the new text is written, since a longer replacement would
            // overwrite its first characters. Replacing "-" by "--" in "a-b-c" moves "b-c" from
            // index 2 to 3, and the length goes from 5 to 6.
            CopyChars(match + newCount, tail, (text + length) - tail + 1);
            CopyChars(match, newText, newCount);
            length += newCount - oldCount;
            // Searching resumes behind the inserted text, so a replacement that contains the old
            // text, such as "--" for "-", does not match again.
            p = match + newCount;
        }
    }
    return length;
}

}  // namespace

int CString::Replace(LPCWSTR oldText, LPCWSTR newText)
{
    int oldCount = TextLength(oldText);
    // An empty search text has no position to match and would never advance the search loops.
    if (oldCount == 0)
        return 0;
    if (!newText)
        newText = u"";
    if (PointsIntoBlock(oldText) || PointsIntoBlock(newText)) {
        CString oldCopy(oldText, oldCount);
        CString newCopy(newText, lstrlenW(newText));
        return Replace(oldCopy, newCopy);
    }
    int newCount = lstrlenW(newText);
    int length = GetLength();
    int matches = CountMatches(m_pchData, length, oldText, oldCount);
    if (matches == 0)
        return 0;
    // The size is known before anything is written: 10 characters with 3 matches of a 2-character
    // text replaced by 5 characters need 10 + 3 * 3 = 19. The product is taken in 64 bits so it
    // cannot wrap.
    int64_t newLength = length + static_cast<int64_t>(newCount - oldCount) * matches;
    // The old text must fit while it is rewritten, so a shrinking string
    // keeps a block of its present length (GetBuffer takes the larger).
    if (newLength > kMaxLength || !GetBuffer(static_cast<int>(newLength)))
        return 0;
    GetData()->length = ReplaceMatches(m_pchData, length, oldText, oldCount, newText, newCount);
    return matches;
}

int CString::Remove(WCHAR ch)
{
    int length = GetLength();
    int removed = 0;
    for (int i = 0; i < length; ++i) {
        if (m_pchData[i] == ch)
            ++removed;
    }
    // Counting first means a string without the character is neither copied nor detached from the
    // block it shares.
    if (removed == 0 || !MakeUnique())
        return 0;
    // Closes the gaps in one pass, since kept never runs ahead of i: removing 'a' from "banana"
    // leaves "bnn" with kept at 3.
    int kept = 0;
    for (int i = 0; i < length; ++i) {
        if (m_pchData[i] != ch)
            m_pchData[kept++] = m_pchData[i];
    }
    m_pchData[kept] = 0;
    GetData()->length = kept;
    return removed;
}

void CString::TrimLeft()
{
    int length = GetLength();
    int skip = 0;
    while (skip < length && Str_IsSpace(m_pchData[skip]))
        ++skip;
    if (skip == 0 || !MakeUnique())
        return;
    // The + 1 brings the NUL along: with two leading spaces in "  ab", 3 characters are moved and
    // the length becomes 2.
    CopyChars(m_pchData, m_pchData + skip, length - skip + 1);
    GetData()->length = length - skip;
}

void CString::TrimRight()
{
    int length = GetLength();
    int keep = length;
    while (keep > 0 && Str_IsSpace(m_pchData[keep - 1]))
        --keep;
    // Nothing to trim returns before MakeUnique, so a shared block stays shared. This also covers
    // the empty string, whose block must not be written.
    if (keep == length || !MakeUnique())
        return;
    SetLength(GetData(), keep);
}

// ---------------------------------------------------------------------------
// Resources

BOOL CString::LoadString(HINSTANCE module, UINT id)
{
    WCHAR chunk[kResourceChunk];
    int loaded = LoadStringW(module, id, chunk, kResourceChunk);
    // LoadStringW cuts a text that does not fit and returns the buffer size less one. A result of
    // 255 may thus be a cut text or one that just fits, so only 254 or less is accepted here.
    if (kResourceChunk - loaded > 1) {
        AssignCopy(loaded, chunk);
        return loaded > 0;
    }
    // Grows until at least one character is left unused, the sign that nothing was cut. A text of
    // 600 characters fills 511 of 512, then fits at size 768. GetBuffer is asked for size - 1
    // because the block adds room for the NUL.
    for (int size = 2 * kResourceChunk;; size += kResourceChunk) {
        LPWSTR buffer = GetBuffer(size - 1);
        if (!buffer)
            return FALSE;
        loaded = LoadStringW(module, id, buffer, size);
        if (size - loaded > 1)
            break;
    }
    ReleaseBuffer(-1);
    return GetLength() > 0;
}

// ---------------------------------------------------------------------------
// Formatting

namespace {

// Measures an upper bound of what the platform's printer makes of a format,
// consuming the arguments exactly as the printer will.
class FormatMeasure {
public:
    // block: the characters the output will replace; a text argument inside
    // them must be read before they are written.
    FormatMeasure(LPCWSTR format, va_list args, const CSTRING_DATA *block) : m_p(format), m_block(block)
    {
        // Works on a copy of the argument list, so the caller's list can still be read from its
        // start when the text is printed.
        va_copy(m_args, args);
        m_aliased = Inside(format);
    }
    ~FormatMeasure() { va_end(m_args); }
    FormatMeasure(const FormatMeasure &) = delete;
    FormatMeasure &operator=(const FormatMeasure &) = delete;

    // The bound, or -1 when it is beyond any block (or scratch memory ran out).
    int64_t Total();
    // Whether the format or a text argument lies in the block.
    bool Aliased() const { return m_aliased; }

private:
    // For text, Short and Long choose between narrow and wide characters; for integers only Int64
    // and Pointer change the type taken from the argument list.
    enum class Size { None, Short, Long, Int64, Pointer };
    struct Field {
        int64_t width = 0;
        int64_t precision = 0;
        // Tells a given precision of 0, which prints no characters of a text, from a missing one,
        // which prints all of it.
        bool hasPrecision = false;
        Size size = Size::None;
    };

    int64_t Conversion();
    int64_t ReadNumber();
    void ReadSize(Field &field);
    int64_t Estimate(WCHAR letter, const Field &field);
    int64_t StringEstimate(bool wide, const Field &field);
    int64_t FixedEstimate(const Field &field);

    // The range covers the header, all alloc characters and the NUL, not just the characters in
    // use, because the output may overwrite the entire room.
    bool Inside(const void *p) const
    {
        auto begin = reinterpret_cast<const BYTE *>(m_block);
        auto end = begin + sizeof(CSTRING_DATA) + (size_t(m_block->alloc) + 1) * sizeof(WCHAR);
        return p >= begin && p < end;
    }

    // The reading position in the format, moved forward by Total and by each of the helpers it
    // calls.
    LPCWSTR m_p;
    va_list m_args;
    const CSTRING_DATA *m_block;
    bool m_aliased = false;
    bool m_failed = false;
};

int64_t FormatMeasure::Total()
{
    int64_t total = 0;
    while (*m_p && !m_failed) {
        // For "ab%d" the literals count 4 and 3 and the number 32, giving a bound of 39.
        if (*m_p != u'%' || m_p[1] == u'%') {
            // Deliberately generous: each literal counts the rest of the format.
            total += lstrlenW(m_p);
            m_p += (*m_p == u'%') ? 2 : 1;
        } else {
            ++m_p;
            total += Conversion();
        }
        // Checked after each step, so the sum stays far from the 64-bit limit however long the
        // format is.
        if (total > kMaxLength)
            return -1;
    }
    return m_failed ? -1 : total;
}

int64_t FormatMeasure::ReadNumber()
{
    int64_t n = 0;
    // The value sticks at one above the longest block while the remaining digits are still
    // consumed, so a huge number neither overflows nor leaves digits behind to be taken for a
    // conversion letter.
    for (; *m_p >= u'0' && *m_p <= u'9'; ++m_p)
        n = std::min<int64_t>(n * 10 + (*m_p - u'0'), kMaxLength + 1);
    return n;
}

int64_t FormatMeasure::Conversion()
{
    Field field;
    int64_t prefix = 0;
    bool widthFromArgument = false;
    // Arguments are taken in the order the printer takes them: width, precision, then the value.
    // Taking one too many or too few here would make each later argument be read with the wrong
    // type.
    for (;; ++m_p) {
        if (*m_p == u'#') {
            prefix = 2;
        } else if (*m_p == u'*') {
            // A negative width is a left-justified one of the same size.
            field.width = std::abs(static_cast<int64_t>(va_arg(m_args, int)));
            // Without this flag ReadNumber would find no digits after the star and reset the width
            // to 0.
            widthFromArgument = true;
        } else if (*m_p != u'-' && *m_p != u'+' && *m_p != u'0' && *m_p != u' ') {
            break;
        }
    }
    if (!widthFromArgument)
        field.width = ReadNumber();
    if (*m_p == u'.') {
        ++m_p;
        field.hasPrecision = true;
        if (*m_p == u'*') {
            ++m_p;
            int precision = va_arg(m_args, int);
            // A negative precision is as if none was given.
            field.hasPrecision = precision >= 0;
            field.precision = std::max(precision, 0);
        } else {
            field.precision = ReadNumber();
        }
    }
    ReadSize(field);
    WCHAR letter = *m_p;
    // A format that ends in the middle of a conversion leaves the position on the NUL, so the loop
    // in Total stops there.
    if (letter)
        ++m_p;
    return prefix + Estimate(letter, field);
}

void FormatMeasure::ReadSize(Field &field)
{
    // The breaks below leave only the switch, so several prefixes in a row are consumed and the
    // last one that sets a size wins. The first other character ends the loop.
    for (;;) {
        switch (*m_p) {
        case u'I':
            if (m_p[1] == u'6' && m_p[2] == u'4') {
                field.size = Size::Int64;
                m_p += 3;
            } else if (m_p[1] == u'3' && m_p[2] == u'2') {
                field.size = Size::Long;
                m_p += 3;
            } else {
                field.size = Size::Pointer;
                ++m_p;
            }
            break;
        case u'l':
            if (m_p[1] == u'l') {
                field.size = Size::Int64;
                m_p += 2;
            } else {
                field.size = Size::Long;
                ++m_p;
            }
            break;
        case u'w':
            field.size = Size::Long;
            ++m_p;
            break;
        case u'h':
            field.size = Size::Short;
            ++m_p;
            break;
        case u'F':
        case u'L':
        case u'N':
            ++m_p;
            break;
        default:
            return;
        }
    }
}

int64_t FormatMeasure::Estimate(WCHAR letter, const Field &field)
{
    switch (letter) {
    case u'c':
    case u'C':
        // The printer ignores a precision on a character, so the bound does too.
        va_arg(m_args, int);
        // The argument was taken as an int because characters are promoted when passed through an
        // ellipsis.
        return std::max<int64_t>(2, field.width);
    case u's':
        // In a wide format plain %s takes wide text and %S narrow text; the h prefix makes the
        // first narrow, and l or w makes the second wide.
        return StringEstimate(field.size != Size::Short, field);
    case u'S':
        return StringEstimate(field.size == Size::Long, field);
    case u'd':
    case u'i':
    case u'u':
    case u'x':
    case u'X':
    case u'o':
        if (field.size == Size::Int64)
            va_arg(m_args, int64_t);
        else if (field.size == Size::Pointer)
            va_arg(m_args, intptr_t);
        else
            va_arg(m_args, int);
        // A sign can stand in front of precision digits.
        return std::max({int64_t{32}, field.width + field.precision, field.precision + 1});
    case u'p':
        va_arg(m_args, void *);
        return std::max<int64_t>(32, field.width + field.precision);
    case u'e':
    case u'E':
    case u'g':
    case u'G':
        va_arg(m_args, double);
        // Sign, leading digit, point and a three-digit exponent besides the precision digits.
        return std::max({int64_t{128}, field.width + field.precision, field.precision + 8});
    case u'f':
        return FixedEstimate(field);
    case u'n':
        va_arg(m_args, void *);
        // This conversion takes a pointer but prints nothing, so its argument has to be skipped
        // all the same.
        return 0;
    default:
        return 0;
    }
}

int64_t FormatMeasure::StringEstimate(bool wide, const Field &field)
{
    int64_t length;
    if (wide) {
        LPCWSTR text = va_arg(m_args, LPCWSTR);
        m_aliased |= text && Inside(text);
        // A null text counts as 6 characters, the length of the "(null)" the printer writes for
        // it.
        length = text ? std::max(lstrlenW(text), 1) : 6;
    } else {
        LPCSTR text = va_arg(m_args, LPCSTR);
        m_aliased |= text && Inside(text);
        length = text ? std::max<int64_t>(static_cast<int64_t>(strlen(text)), 1) : 6;
    }
    // The precision cuts the text before the width pads it: "hello" needs 3 characters with %.3s
    // and 10 with %10.3s.
    if (field.hasPrecision)
        length = std::min(length, field.precision);
    return std::max(length, field.width);
}

// A fixed-point number is printed once with six more decimals than asked,
// which can only be longer than the real output.
int64_t FormatMeasure::FixedEstimate(const Field &field)
{
    double value = va_arg(m_args, double);
    // Beyond this limit no block could hold the output, and within it the casts to int below keep
    // their values.
    if (field.width > kMaxLength || field.precision > kMaxLength) {
        m_failed = true;
        return 0;
    }
    // 309 integer digits of the largest double, sign, point and the decimals.
    size_t size = static_cast<size_t>(std::max(field.width, field.precision + 318)) + 1;
    auto *scratch = static_cast<char *>(malloc(size));
    if (!scratch) {
        m_failed = true;
        return 0;
    }
    // For 1.5 with %.2f this prints 1.50000000 and counts 10 characters where the output has 4.
    int printed = _snprintf(scratch, size, "%*.*f", static_cast<int>(field.width),
                            static_cast<int>(field.precision + 6), value);
    free(scratch);
    return printed < 0 ? static_cast<int64_t>(size) : printed;
}

}  // namespace

void CString::Format(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::AppendFormat(LPCWSTR format, ...)
{
    CString piece;
    va_list args;
    va_start(args, format);
    // The piece is a separate string, so the arguments may point into this one, which stays
    // unchanged until the piece is appended.
    piece.FormatV(format, args);
    va_end(args);
    *this += piece;
}

void CString::FormatV(LPCWSTR format, va_list args)
{
    if (!format)
        return;
    FormatMeasure measure(format, args, GetData());
    // Measuring comes before GetBuffer, which may release the block that the format or an argument
    // lies in.
    int64_t estimate = measure.Total();
    if (estimate < 0)
        return;
    // A text that reads from this string is printed into a block of its own;
    // otherwise the string's own room is reused.
    CString copy;
    // Printing a string's own characters back into it, as in "%s!" with its own text, would
    // overwrite them while they are still being read.
    CString &target = measure.Aliased() ? copy : *this;
    LPWSTR buffer = target.GetBuffer(static_cast<int>(estimate));
    if (!buffer)
        return;
    // Nothing can be printed into the shared empty block, and nothing needs to be.
    if (!target.HoldsEmptyBlock()) {
        va_list printArgs;
        va_copy(printArgs, args);
        // The size passed includes the NUL, for which each block has room beyond its alloc
        // characters.
        int printed = _vsnwprintf(buffer, static_cast<size_t>(estimate) + 1, format, printArgs);
        va_end(printArgs);
        // A negative result means the output was cut or failed, and the printer may then leave out
        // the NUL that ReleaseBuffer looks for.
        if (printed < 0)
            buffer[estimate] = 0;
        // The length is measured up to the first NUL, so a NUL printed through %c ends the string
        // there.
        target.ReleaseBuffer(-1);
    }
    // The assignment normally just shares the new block, and the count falls back to one when copy
    // is destroyed.
    if (&target == &copy)
        *this = copy;
}
