// A small XML reader and writer over one 8-bit text held in memory. The
// elements are indexed once into a flat array of position records; a caller
// walks them with a two-level cursor (a current element and a current child),
// reads tag names and attributes, and adds elements. No tree of objects, no
// validation, no namespaces, no DTDs.
#pragma once

#include "platform/windows.h"

// Owned NUL-terminated text on the C heap; never null (empty is a one-byte
// buffer). An allocation failure leaves the string empty.
class CXmlString {
public:
    // Offsets into a text are 32-bit: longer text is not taken.
    static constexpr int kMaxLength = 0x3FFFFFFF;

    CXmlString(const char *text = nullptr);
    CXmlString(const char *chars, int count);
    CXmlString(const CXmlString &other);
    CXmlString &operator=(const CXmlString &other);
    virtual ~CXmlString();

    const char *c_str() const { return m_text; }
    int GetLength() const { return m_length; }
    bool IsEmpty() const { return m_text[0] == '\0'; }
    bool operator==(const char *text) const;
    char operator[](int index) const;   // NUL outside the text

    // -1 when the text is shorter than from + 1 or the character is absent.
    int Find(char ch, int from = 0) const;
    int Find(const char *text, int from = 0) const;
    // count -1 = to the end; count <= 0 or start past the end gives "".
    CXmlString Mid(int start, int count = -1) const;
    // Grows with `fill` or truncates.
    void SetLength(int length, char fill = ' ');
    void Append(const char *chars, int count);
    // Replaces `count` characters at `start` with `text`; FALSE (and nothing
    // changed) when the range is outside the text or memory runs out.
    BOOL Replace(int start, int count, const char *text, int textLength);

private:
    void Assign(const char *chars, int count);
    void Clear();

    char *m_text;
    int m_length;   // kept so that scanning a long text stays linear
};

// One indexed element. Offsets are into the document text.
struct XML_ELEMENT_POS {
    int tagStart;     // the "<" of the start tag
    int tagEnd;       // the ">" that ends the start tag
    int contentEnd;   // the "<" of the end tag; tagEnd - 1 for "<x/>"
    int endTagEnd;    // the ">" of the end tag; tagEnd for "<x/>"
    int nextStart;    // the first "<" after the element, or the text's end
    int parent;       // 0 = top level
    int firstChild;   // 0 = none
    int nextSibling;  // 0 = none
};

// The growable array of position records. Record 0 is the virtual root.
class CXmlPosArray {
public:
    CXmlPosArray() = default;
    ~CXmlPosArray();
    CXmlPosArray(const CXmlPosArray &) = delete;
    CXmlPosArray &operator=(const CXmlPosArray &) = delete;

    // New records are zeroed. FALSE when memory runs out (nothing changes).
    BOOL SetSize(int size);
    int GetSize() const { return m_size; }
    XML_ELEMENT_POS &operator[](int index) { return m_records[index]; }
    const XML_ELEMENT_POS &operator[](int index) const { return m_records[index]; }

private:
    XML_ELEMENT_POS *m_records = nullptr;
    int m_size = 0;
    int m_capacity = 0;
    int m_growBy = 0;
};

class CXmlDocument {
public:
    // Elements nested deeper than this do not index: received text must not
    // exhaust the stack.
    static constexpr int kMaxDepth = 64;

    CXmlDocument() = default;
    virtual ~CXmlDocument() = default;
    CXmlDocument(const CXmlDocument &) = delete;
    CXmlDocument &operator=(const CXmlDocument &) = delete;

    // Replaces the text (null = empty) and indexes it; 1 when a top-level
    // element was found. Only the first top-level element is indexed. On
    // failure the text is kept and the index is empty.
    BOOL SetDoc(const char *text);
    const CXmlString &GetDoc() const { return m_strDoc; }

    void ResetPos();
    // Moves the current element to its next sibling with that tag (any tag
    // for null or ""); from the top level when there is no current element.
    // Clears the child.
    BOOL FindElem(const char *name = nullptr);
    // Moves the child to the next child of the current element (the first
    // top-level element when there is none) with that tag.
    BOOL FindChildElem(const char *name = nullptr);
    // The child (the first child when none is selected) becomes the current
    // element.
    BOOL IntoElem();
    // The current element becomes the child, its parent the current element.
    BOOL OutOfElem();

    int GetCurrentElem() const { return m_iPos; }
    int GetCurrentChild() const { return m_iPosChild; }
    int GetDepth() const { return m_nDepth; }
    // Null for an index that is not an indexed element.
    const XML_ELEMENT_POS *GetPos(int index) const;

    // "" for index 0 or an index that is not an element.
    CXmlString GetTagName(int index) const;
    // The unescaped double-quoted value; "" when absent. An empty name
    // matches the first attribute.
    CXmlString GetAttrib(int index, const char *name) const;

    // Adds "<name>data</name>" (or "<name/>" without data) CR LF after the
    // current element; a second top-level element is refused. It becomes the
    // current element.
    BOOL AddElem(const char *name, const char *data = nullptr);
    // Adds a child after the current child (after the last child when none is
    // selected); it becomes the current child.
    BOOL AddChildElem(const char *name, const char *data = nullptr);

private:
    struct TOKEN {
        int start;
        int end;      // inclusive; end < start for ""
        int next;
        bool quoted;
    };

    bool NextToken(int from, TOKEN *token) const;
    bool TokenIs(const TOKEN &token, const char *text) const;
    bool IsValid(int index) const { return index > 0 && index < m_iPosFree; }
    bool IsEmptyElem(int index) const;
    int TopElem() const;
    bool TagIs(int index, const char *name) const;
    int FindFrom(const char *text, int from) const;
    int NextStart(int from) const;

    void ClearIndex();
    int TakePos();
    int ParseElem(int parent, int depth);
    int SkipMarkup(const TOKEN &token) const;
    int ParseEndTag(int iPos);
    int ParseChildren(int iPos, int depth);

    int LastChild(int parent) const;
    int Insert(int parent, int after, const char *name, const char *data);
    void ShiftOffsets(int from, int delta);

    CXmlString m_strDoc;
    int m_nDepth = 0;
    CXmlPosArray m_aPos;
    int m_iPos = 0;
    int m_iPosChild = 0;
    int m_iPosFree = 1;
};
