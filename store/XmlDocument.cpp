/*
 * Keeps an XML document as one string plus an array of records, and gives a cursor for finding,
 * reading and adding elements. SetDoc stores the text and parses it recursively; an element's
 * record holds offsets into the text and the indexes of its parent, first child and next sibling.
 * Names and attributes are not stored but cut out of the text again on demand. Adding an element
 * splices markup into the text and then moves the offsets behind it, so text and records must
 * change together. Record 0 stands for the document itself, which lets index 0 also mean "no
 * element".
 */
#include "store/XmlDocument.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxText = CXmlString::kMaxLength;

// Shared by every empty string, so that an empty string needs no allocation.
char g_emptyText[1];

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// strchr also finds the terminating NUL of its list, so NUL has to be ruled out first.
bool IsDelimiter(char c) { return c != '\0' && strchr("<>=\\/?!", c) != nullptr; }

// A tag name must survive being indexed again.
bool IsValidName(const char *name)
{
    if (!name || !*name)
        return false;
    for (const char *p = name; *p; ++p) {
        // NextToken would split such a name: an element added as "a b" would be read back as tag
        // "a" followed by an attribute name.
        if (IsSpace(*p) || IsDelimiter(*p) || *p == '"' || *p == '&')
            return false;
    }
    return strlen(name) < kMaxText;
}

// Quotes stay as they are because the result becomes element content, not an attribute value.
// Every '&' is escaped, so data that is already escaped gets a second layer: "&lt;" turns into
// "&amp;lt;".
std::string Escape(const char *data)
{
    std::string out;
    for (const char *p = data; *p; ++p) {
        switch (*p) {
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p; break;
        }
    }
    return out;
}

struct ENTITY {
    const char *name;
    char ch;
};

constexpr ENTITY kEntities[] = {
    {"&lt;", '<'}, {"&amp;", '&'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'},
};

// Decodes in a single pass and does not look at its own output again, so "&amp;lt;" gives "&lt;"
// and not "<". An '&' that starts none of the five entities is copied unchanged, as in "&#65;".
// The length check comes before memcmp because the slice ends in the middle of the document.
std::string Unescape(const char *text, int length)
{
    std::string out;
    for (int i = 0; i < length;) {
        const ENTITY *found = nullptr;
        if (text[i] == '&') {
            for (const ENTITY &entity : kEntities) {
                int n = (int)strlen(entity.name);
                if (n <= length - i && memcmp(text + i, entity.name, n) == 0) {
                    found = &entity;
                    break;
                }
            }
        }
        if (found) {
            out += found->ch;
            i += (int)strlen(found->name);
        } else {
            out += text[i++];
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// CXmlString

CXmlString::CXmlString(const char *text) : m_text(g_emptyText), m_length(0)
{
    // A text of kMaxText characters or more is not cut short; the string stays empty.
    size_t length = text ? strlen(text) : 0;
    if (length < kMaxText)
        Assign(text, (int)length);
}

CXmlString::CXmlString(const char *chars, int count) : m_text(g_emptyText), m_length(0)
{
    Assign(chars, count);
}

CXmlString::CXmlString(const CXmlString &other) : m_text(g_emptyText), m_length(0)
{
    Assign(other.m_text, other.m_length);
}

CXmlString &CXmlString::operator=(const CXmlString &other)
{
    if (this != &other)
        Assign(other.m_text, other.m_length);
    return *this;
}

CXmlString::~CXmlString() { Clear(); }

void CXmlString::Clear()
{
    // The shared empty buffer is static and must never reach free.
    if (m_text != g_emptyText)
        free(m_text);
    m_text = g_emptyText;
    m_length = 0;
}

// The copy is made before the old buffer is freed, so chars may point into this string's own text.
// When memory runs short the string ends up empty rather than keeping its old value.
void CXmlString::Assign(const char *chars, int count)
{
    if (!chars || count <= 0) {
        Clear();
        return;
    }
    char *text = static_cast<char *>(malloc((size_t)count + 1));
    if (text) {
        memcpy(text, chars, count);
        text[count] = '\0';
    }
    Clear();
    if (!text)
        return;
    m_text = text;
    m_length = count;
}

bool CXmlString::operator==(const char *text) const
{
    return strcmp(m_text, text ? text : "") == 0;
}

char CXmlString::operator[](int index) const
{
    return index >= 0 && index < m_length ? m_text[index] : '\0';
}

int CXmlString::Find(char ch, int from) const
{
    if (from < 0 || m_length < from + 1)
        return -1;
    const void *p = memchr(m_text + from, ch, m_length - from);
    return p ? (int)(static_cast<const char *>(p) - m_text) : -1;
}

int CXmlString::Find(const char *text, int from) const
{
    // A start at or past the end finds nothing, so an empty string gives -1 even when the text
    // looked for is empty.
    if (!text || from < 0 || m_length < from + 1)
        return -1;
    const char *p = strstr(m_text + from, text);
    return p ? (int)(p - m_text) : -1;
}

CXmlString CXmlString::Mid(int start, int count) const
{
    if (start < 0 || start >= m_length)
        return CXmlString();
    // A count of -1 means up to the end, and a longer count is cut to what is left: Mid(3, 10) on
    // a string of 5 characters gives the last 2.
    if (count == -1 || count > m_length - start)
        count = m_length - start;
    return CXmlString(m_text + start, count);
}

// Shrinking cuts in place, growing pads with fill in a new buffer. A length below 1, a length of
// kMaxText or more, or failed memory empties the string.
void CXmlString::SetLength(int length, char fill)
{
    if (length <= 0) {
        Clear();
        return;
    }
    // Here length is at least 1, so m_length is too and the terminator cannot land in the shared
    // empty buffer.
    if (length <= m_length) {
        m_text[length] = '\0';
        m_length = length;
        return;
    }
    if ((size_t)length >= kMaxText) {
        Clear();
        return;
    }
    char *text = static_cast<char *>(malloc((size_t)length + 1));
    if (!text) {
        Clear();
        return;
    }
    memcpy(text, m_text, m_length);
    memset(text + m_length, fill, length - m_length);
    text[length] = '\0';
    Clear();
    m_text = text;
    m_length = length;
}

void CXmlString::Append(const char *chars, int count)
{
    // The result of Replace is dropped: when the joined text would be too long or memory fails,
    // the string simply stays as it was.
    Replace(m_length, 0, chars, count);
}

// Puts text in place of count characters at start; on FALSE the string is unchanged. With "abcd",
// start 1, count 2 and text "X", the new length is 4 - 2 + 1 = 3 and the result "aXd".
BOOL CXmlString::Replace(int start, int count, const char *text, int textLength)
{
    if (start < 0 || count < 0 || count > m_length - start || textLength < 0 ||
        (textLength > 0 && !text))
        return FALSE;
    // Computed in 64 bits so that the sum cannot overflow before it is compared with the limit.
    int64_t length = (int64_t)m_length - count + textLength;
    if ((size_t)length >= kMaxText)
        return FALSE;
    if (length == 0) {
        Clear();
        return TRUE;
    }
    char *joined = static_cast<char *>(malloc((size_t)length + 1));
    if (!joined)
        return FALSE;
    memcpy(joined, m_text, start);
    memcpy(joined + start, text, textLength);
    memcpy(joined + start + textLength, m_text + start + count, m_length - start - count);
    joined[length] = '\0';
    Clear();
    m_text = joined;
    m_length = (int)length;
    return TRUE;
}

// ---------------------------------------------------------------------------
// CXmlPosArray

CXmlPosArray::~CXmlPosArray() { free(m_records); }

BOOL CXmlPosArray::SetSize(int size)
{
    if (size < 0)
        return FALSE;
    if (size > m_capacity) {
        // Without a set step the array grows by an eighth of its size, but by at least 4 and at
        // most 1024 records. Going from 8 to 9 records at capacity 8 therefore gives a capacity of
        // 12.
        int grow = m_growBy ? m_growBy : std::max(4, std::min(1024, m_size / 8));
        int64_t capacity = std::max<int64_t>(size, (int64_t)m_capacity + grow);
        if (capacity > INT_MAX / (int64_t)sizeof(XML_ELEMENT_POS))
            return FALSE;
        // The records may move here, so a pointer or reference to one must not be kept across a
        // call that can grow the array.
        void *records = realloc(m_records, (size_t)capacity * sizeof(XML_ELEMENT_POS));
        if (!records)
            return FALSE;
        m_records = static_cast<XML_ELEMENT_POS *>(records);
        m_capacity = (int)capacity;
    }
    // Slots that come into use are zeroed even when an earlier, larger size had filled them.
    if (size > m_size)
        memset(m_records + m_size, 0, (size_t)(size - m_size) * sizeof(XML_ELEMENT_POS));
    m_size = size;
    return TRUE;
}

// ---------------------------------------------------------------------------
// CXmlDocument: tokens

bool CXmlDocument::NextToken(int from, TOKEN *token) const
{
    // A token's end is inclusive and next is where the following search starts. In <p id="7">, the
    // tokens after '<' are p, id, = and a quoted 7 with start 7, end 7 and next 9.
    const char *text = m_strDoc.c_str();
    int length = m_strDoc.GetLength();
    int i = std::max(from, 0);
    while (i < length && IsSpace(text[i]))
        ++i;
    if (i >= length)
        return false;
    if (text[i] == '"') {
        // The quotes themselves are left out, so "" gives an end one below its start, which is a
        // length of 0. A quote that is never closed runs to the end of the document.
        int quote = m_strDoc.Find('"', i + 1);
        int close = quote < 0 ? length : quote;
        *token = {i + 1, close - 1, std::min(close + 1, length), true};
        return true;
    }
    if (IsDelimiter(text[i])) {
        *token = {i, i, i + 1, false};
        return true;
    }
    int j = i;
    while (j < length && !IsSpace(text[j]) && !IsDelimiter(text[j]) && text[j] != '"')
        ++j;
    *token = {i, j - 1, j, false};
    return true;
}

bool CXmlDocument::TokenIs(const TOKEN &token, const char *text) const
{
    size_t length = (size_t)(token.end - token.start + 1);
    return strlen(text) == length && memcmp(m_strDoc.c_str() + token.start, text, length) == 0;
}

namespace {

// The delimiter a token consists of, or NUL.
char DelimiterOf(const CXmlString &doc, int start, int end, bool quoted)
{
    // The quoted flag matters: an attribute value that is just ">" must not be taken for the end
    // of the tag.
    if (quoted || start != end || !IsDelimiter(doc[start]))
        return '\0';
    return doc[start];
}

}  // namespace

// Tells "<p/>" from "<p></p>". In the first, contentEnd is the '/' right before the closing '>';
// in the second, it lies behind tagEnd.
bool CXmlDocument::IsEmptyElem(int index) const
{
    return m_aPos[index].tagEnd == m_aPos[index].contentEnd + 1;
}

int CXmlDocument::FindFrom(const char *text, int from) const
{
    return m_strDoc.Find(text, from);
}

// The next '<' at or after from, or the document's length when there is none, so the result can
// serve as an insertion point either way.
int CXmlDocument::NextStart(int from) const
{
    int lt = m_strDoc.Find('<', from);
    return lt < 0 ? m_strDoc.GetLength() : lt;
}

// ---------------------------------------------------------------------------
// CXmlDocument: indexing

void CXmlDocument::ClearIndex()
{
    m_iPosFree = 1;
    if (m_aPos.GetSize() > 0)
        m_aPos[0] = {};
}

// Hands out the next free record, cleared because a discarded document or a record given back may
// have left values in it. Growing can move the array, which is why the parser works with indexes
// and not with references.
int CXmlDocument::TakePos()
{
    int size = m_aPos.GetSize();
    if (m_iPosFree >= size && !m_aPos.SetSize(std::max(size + size / 2, 8)))
        return -1;
    m_aPos[m_iPosFree] = {};
    return m_iPosFree++;
}

// A failed parse leaves the text in place but the index empty, so the cursor methods then find no
// element. Parsing stops after the first top-level element; what follows it stays in the text
// without a record.
BOOL CXmlDocument::SetDoc(const char *text)
{
    m_strDoc = CXmlString(text);
    ResetPos();
    // A starting guess of one record per 64 characters, so 6400 characters give 108. TakePos
    // enlarges the array when a document has more elements.
    int wanted = m_strDoc.GetLength() / 64 + 8;
    if (m_aPos.GetSize() < wanted && !m_aPos.SetSize(wanted)) {
        ClearIndex();
        return FALSE;
    }
    ClearIndex();
    int top = ParseElem(0, 1);
    if (top > 0) {
        m_aPos[0].firstChild = top;
        return TRUE;
    }
    ClearIndex();
    return FALSE;
}

// Past a processing instruction, comment, CDATA section or declaration that
// starts at the token; -1 when it never ends.
int CXmlDocument::SkipMarkup(const TOKEN &token) const
{
    if (m_strDoc[token.start] == '?') {
        int end = FindFrom("?>", token.next);
        return end < 0 ? -1 : end + 2;
    }
    // The character behind '!' decides what closes the markup. For "<!-- x -->" it is '-', the
    // "-->" is found at 7, and the result is 10, the first position behind the comment.
    char after = m_strDoc[token.next];
    const char *close = after == '[' ? "]]>" : after == '-' ? "-->" : ">";
    int end = FindFrom(close, token.next);
    return end < 0 ? -1 : end + (int)strlen(close);
}

// A record index, 0 when the parent's end tag came first, -1 on error.
int CXmlDocument::ParseElem(int parent, int depth)
{
    int iPos = TakePos();
    if (iPos < 0)
        return -1;
    m_aPos[iPos].parent = parent;
    // While an element's children are being parsed, its contentEnd serves as the scan position. It
    // moves forward from '<' to '<' and finally rests on the start of the element's end tag.
    int scan = m_aPos[parent].contentEnd;
    TOKEN name;
    for (;;) {
        int lt = m_strDoc.Find('<', scan);
        if (lt < 0)
            return -1;
        m_aPos[parent].contentEnd = lt;
        m_aPos[iPos].tagStart = lt;
        if (!NextToken(lt + 1, &name) || name.quoted)
            return -1;
        char delimiter = DelimiterOf(m_strDoc, name.start, name.end, name.quoted);
        if (delimiter == '/') {
            // This '<' belongs to the parent's end tag, so the record just taken goes back. The
            // parent's contentEnd already points at it, where ParseEndTag picks it up.
            m_iPosFree = iPos;
            return 0;
        }
        if (delimiter != '?' && delimiter != '!')
            break;
        scan = SkipMarkup(name);
        if (scan < 0)
            return -1;
    }
    // Any other delimiter cannot name an element.
    if (DelimiterOf(m_strDoc, name.start, name.end, name.quoted) || depth > kMaxDepth)
        return -1;
    int gt = m_strDoc.Find('>', name.end + 1);
    if (gt < 0)
        return -1;
    m_aPos[iPos].tagEnd = gt;
    if (m_strDoc[gt - 1] == '/') {
        m_aPos[iPos].contentEnd = gt - 1;
        m_aPos[iPos].endTagEnd = gt;
    } else {
        // For "<a>x</a>" contentEnd starts at 3 and is moved to 4 by the search for a child;
        // ParseEndTag then sets endTagEnd to 7.
        m_aPos[iPos].contentEnd = gt + 1;
        if (ParseChildren(iPos, depth) < 0 || ParseEndTag(iPos) < 0)
            return -1;
    }
    m_aPos[iPos].nextStart = NextStart(m_aPos[iPos].endTagEnd);
    return iPos;
}

// Links children in document order until ParseElem reports the end tag (0) or an error (-1), and
// passes that value on. Each child's end becomes the scan position for the next one.
int CXmlDocument::ParseChildren(int iPos, int depth)
{
    int previous = 0;
    for (;;) {
        int child = ParseElem(iPos, depth + 1);
        if (child <= 0)
            return child;
        if (previous)
            m_aPos[previous].nextSibling = child;
        else
            m_aPos[iPos].firstChild = child;
        previous = child;
        m_aPos[iPos].contentEnd = m_aPos[child].endTagEnd + 1;
    }
}

// The end tag's name must equal the start tag's byte for byte, so case counts. Anything between
// the name and the closing '>' is skipped.
int CXmlDocument::ParseEndTag(int iPos)
{
    int lt = m_strDoc.Find('<', m_aPos[iPos].contentEnd);
    if (lt < 0)
        return -1;
    m_aPos[iPos].contentEnd = lt;
    TOKEN slash, name, tag;
    if (!NextToken(lt + 1, &slash) || DelimiterOf(m_strDoc, slash.start, slash.end, slash.quoted) != '/')
        return -1;
    if (!NextToken(slash.next, &name) || name.quoted || !NextToken(m_aPos[iPos].tagStart + 1, &tag))
        return -1;
    int length = name.end - name.start + 1;
    if (length != tag.end - tag.start + 1 ||
        memcmp(m_strDoc.c_str() + name.start, m_strDoc.c_str() + tag.start, length) != 0)
        return -1;
    TOKEN token;
    for (int from = name.next; NextToken(from, &token); from = token.next) {
        if (DelimiterOf(m_strDoc, token.start, token.end, token.quoted) == '>') {
            m_aPos[iPos].endTagEnd = token.start;
            return 0;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------
// CXmlDocument: cursor and reading

void CXmlDocument::ResetPos()
{
    // With m_iPos at 0 the cursor stands before the top element. m_iPosChild is the current child
    // of the m_iPos element, or 0 when no child has been chosen yet.
    m_iPos = 0;
    m_iPosChild = 0;
    m_nDepth = 0;
}

int CXmlDocument::TopElem() const
{
    return m_aPos.GetSize() > 0 ? m_aPos[0].firstChild : 0;
}

// A null or empty name matches any element, which lets the Find methods step through all siblings.
bool CXmlDocument::TagIs(int index, const char *name) const
{
    if (!name || !*name)
        return true;
    TOKEN token;
    return NextToken(m_aPos[index].tagStart + 1, &token) && !token.quoted && TokenIs(token, name);
}

// Starts behind the current element, so repeated calls visit matching siblings in turn. On FALSE
// the cursor does not move.
BOOL CXmlDocument::FindElem(const char *name)
{
    int i = m_iPos ? m_aPos[m_iPos].nextSibling : TopElem();
    for (; i; i = m_aPos[i].nextSibling) {
        if (TagIs(i, name)) {
            m_iPos = i;
            m_iPosChild = 0;
            return TRUE;
        }
    }
    return FALSE;
}

// Searches behind the current child, or from the first child when none is current. Before any
// FindElem the top element is used, and it becomes the current element only on a match.
BOOL CXmlDocument::FindChildElem(const char *name)
{
    int elem = m_iPos ? m_iPos : TopElem();
    if (!elem || IsEmptyElem(elem))
        return FALSE;
    int i = m_iPosChild ? m_aPos[m_iPosChild].nextSibling : m_aPos[elem].firstChild;
    for (; i; i = m_aPos[i].nextSibling) {
        if (TagIs(i, name)) {
            m_iPos = elem;
            m_iPosChild = i;
            return TRUE;
        }
    }
    return FALSE;
}

// Makes the current child the main position, falling back to the first child when none was chosen.
// FindElem then works among that child's siblings.
BOOL CXmlDocument::IntoElem()
{
    int elem = m_iPos ? m_iPos : TopElem();
    int child = m_iPosChild ? m_iPosChild : elem ? m_aPos[elem].firstChild : 0;
    if (!child)
        return FALSE;
    m_iPos = child;
    m_iPosChild = 0;
    ++m_nDepth;
    return TRUE;
}

// The element just left becomes the current child of its parent, so a following FindChildElem goes
// on behind it. Depth 0 refuses, which keeps the cursor off record 0.
BOOL CXmlDocument::OutOfElem()
{
    if (m_nDepth == 0 || !m_iPos)
        return FALSE;
    m_iPosChild = m_iPos;
    m_iPos = m_aPos[m_iPos].parent;
    --m_nDepth;
    return TRUE;
}

// The pointer leads into the record array, so it must not be used after a call that adds elements
// or loads another document.
const XML_ELEMENT_POS *CXmlDocument::GetPos(int index) const
{
    return IsValid(index) ? &m_aPos[index] : nullptr;
}

CXmlString CXmlDocument::GetTagName(int index) const
{
    TOKEN token;
    if (!IsValid(index) || !NextToken(m_aPos[index].tagStart + 1, &token))
        return CXmlString();
    return m_strDoc.Mid(token.start, token.end - token.start + 1);
}

// The unescaped value of the named attribute; a null or empty name asks for the first one. A
// missing attribute and an empty value both come back as an empty string.
CXmlString CXmlDocument::GetAttrib(int index, const char *name) const
{
    TOKEN token;
    if (!IsValid(index) || !NextToken(m_aPos[index].tagStart + 1, &token))
        return CXmlString();
    const char *wanted = name ? name : "";
    bool seenName = false;
    int match = -1;
    for (int n = 1, from = token.next; NextToken(from, &token); ++n, from = token.next) {
        if (token.quoted) {
            // Tokens are counted from 1 behind the tag name, and a value stands two after its
            // name. In <p id="7">, id is 1, the equals sign 2 and the quoted 7 is 3, so it belongs
            // to id.
            if (match >= 0 && n == match + 2) {
                std::string value = Unescape(m_strDoc.c_str() + token.start, token.end - token.start + 1);
                return CXmlString(value.c_str(), (int)value.size());
            }
            continue;
        }
        char delimiter = DelimiterOf(m_strDoc, token.start, token.end, token.quoted);
        if (delimiter == '/' || delimiter == '>')
            break;
        if (delimiter)
            continue;
        bool first = !seenName;
        seenName = true;
        if (*wanted ? TokenIs(token, wanted) : first)
            match = n;
    }
    return CXmlString();
}

// ---------------------------------------------------------------------------
// CXmlDocument: adding elements

int CXmlDocument::LastChild(int parent) const
{
    int last = 0;
    for (int i = m_aPos[parent].firstChild; i; i = m_aPos[i].nextSibling)
        last = i;
    return last;
}

// Moves every stored offset at or behind from after the text there has shifted by delta. Record 0
// is left out; Insert sets its contentEnd itself.
void CXmlDocument::ShiftOffsets(int from, int delta)
{
    for (int i = 1; i < m_iPosFree; ++i) {
        XML_ELEMENT_POS &pos = m_aPos[i];
        for (int *offset : {&pos.tagStart, &pos.tagEnd, &pos.contentEnd, &pos.endTagEnd, &pos.nextStart}) {
            if (*offset >= from)
                *offset += delta;
        }
    }
}

// Writes the element into the text and links its record; the new index, or
// 0 when nothing changed.
int CXmlDocument::Insert(int parent, int after, const char *name, const char *data)
{
    int iNew = TakePos();
    if (iNew < 0)
        return 0;
    std::string escaped = data && *data ? Escape(data) : std::string();
    std::string elem = std::string("<") + name;
    elem += escaped.empty() ? "/>\r\n" : ">" + escaped + "</" + name + ">\r\n";

    std::string text = elem;
    int at, removed = 0, elemOffset = 0;
    bool openUp = false;
    if (after) {
        // The next '<' after the sibling, so a line break or text behind that sibling stays in
        // front of the new element.
        at = m_aPos[after].nextStart;
    } else if (m_aPos[parent].firstChild) {
        at = m_aPos[m_aPos[parent].firstChild].tagStart;
    } else if (parent && IsEmptyElem(parent)) {
        // "<p/>" becomes "<p>" CR LF, the element, "</p>".
        at = m_aPos[parent].contentEnd;
        removed = 1;
        // Only the '/' is replaced; the old '>' stays and closes the new end tag. Adding c to
        // "<p/>" puts 12 characters at 2 in place of 1, giving <p>, CR LF, <c/>, CR LF, </p>.
        text = ">\r\n" + elem + "</" + GetTagName(parent).c_str();
        elemOffset = 3;
        openUp = true;
    } else {
        at = m_aPos[parent].contentEnd;
    }
    if ((size_t)m_strDoc.GetLength() + text.size() >= kMaxText ||
        !m_strDoc.Replace(at, removed, text.c_str(), (int)text.size())) {
        // Nothing else has been changed yet, so giving the record back is enough to undo the
        // attempt.
        m_iPosFree = iNew;
        return 0;
    }
    int delta = (int)text.size() - removed;
    ShiftOffsets(at + removed, delta);
    // ShiftOffsets has just pushed this offset behind the new element, but the next '<' after the
    // sibling is now the new element itself.
    if (after)
        m_aPos[after].nextStart = at;
    if (openUp) {
        // The shift moved tagEnd along with the old '>', which now ends the end tag. In the "<p/>"
        // example tagEnd goes back to 2 and contentEnd becomes 2 + 3 + 6 = 11, the '<' of "</p>".
        m_aPos[parent].tagEnd = at;
        m_aPos[parent].contentEnd = at + 3 + (int)elem.size();
    }

    XML_ELEMENT_POS &pos = m_aPos[iNew];
    int nameLength = (int)strlen(name);
    // The offsets follow from the lengths, giving what a parse would find. For "<c>x</c>" placed
    // at 0, tagEnd is 2, contentEnd 4 and endTagEnd 7.
    pos.tagStart = at + elemOffset;
    if (escaped.empty()) {
        pos.tagEnd = pos.tagStart + nameLength + 2;
        pos.contentEnd = pos.tagEnd - 1;
        pos.endTagEnd = pos.tagEnd;
    } else {
        pos.tagEnd = pos.tagStart + nameLength + 1;
        pos.contentEnd = pos.tagEnd + 1 + (int)escaped.size();
        pos.endTagEnd = pos.contentEnd + 2 + nameLength;
    }
    // Needs the spliced text, so it has to come after Replace.
    pos.nextStart = NextStart(pos.endTagEnd);
    pos.parent = parent;
    if (after) {
        pos.nextSibling = m_aPos[after].nextSibling;
        m_aPos[after].nextSibling = iNew;
    } else {
        pos.nextSibling = m_aPos[parent].firstChild;
        m_aPos[parent].firstChild = iNew;
    }
    // Keeps record 0 as ParseElem leaves it, with contentEnd on the '<' of the top element.
    if (!parent)
        m_aPos[0].contentEnd = pos.tagStart;
    return iNew;
}

// Adds a sibling right behind the current element and makes it current. With no current element,
// or on the top one, it can only create the top element of a document that has none.
BOOL CXmlDocument::AddElem(const char *name, const char *data)
{
    if (!IsValidName(name))
        return FALSE;
    int parent = m_iPos ? m_aPos[m_iPos].parent : 0;
    int iNew;
    if (parent == 0) {
        // A document has one top-level element.
        if (TopElem())
            return FALSE;
        // Text from a SetDoc that failed to parse may still be here, and the new element must
        // start at offset 0.
        m_strDoc = CXmlString();
        ClearIndex();
        iNew = Insert(0, 0, name, data);
    } else {
        iNew = Insert(parent, m_iPos, name, data);
    }
    if (!iNew)
        return FALSE;
    m_iPos = iNew;
    m_iPosChild = 0;
    return TRUE;
}

// Inserts behind the current child, or behind the last child when none is current. The new element
// becomes the current child, so repeated calls append in the order they are made, all under the
// same parent.
BOOL CXmlDocument::AddChildElem(const char *name, const char *data)
{
    int elem = m_iPos ? m_iPos : TopElem();
    if (!IsValidName(name) || !elem)
        return FALSE;
    int after = m_iPosChild ? m_iPosChild : LastChild(elem);
    int iNew = Insert(elem, after, name, data);
    if (!iNew)
        return FALSE;
    m_iPos = elem;
    m_iPosChild = iNew;
    return TRUE;
}
