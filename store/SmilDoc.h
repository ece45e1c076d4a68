// The presentation of a message ("mms.smil") as read from its XML: the head
// (meta data, root layout, regions, transitions) and the body, a tree of time
// containers and media elements. Text in the model is 8-bit (UTF-8 passes
// through untouched), NUL-terminated and owned by the model on the C heap.
#pragma once

#include "platform/windows.h"

// Media element types.
enum {
    SMIL_ELEM_NONE = 0,
    SMIL_ELEM_IMG = 1,
    SMIL_ELEM_TEXT = 2,
    SMIL_ELEM_AUDIO = 3,
    SMIL_ELEM_REF = 4,
    SMIL_ELEM_VIDEO = 5,
    SMIL_ELEM_ANIMATION = 6,
    SMIL_ELEM_TEXTSTREAM = 7,
};

// Time container types.
enum {
    SMIL_CONTAINER_SEQ = 0,
    SMIL_CONTAINER_PAR = 1,
};

// Fill codes.
enum {
    SMIL_FILL_NONE = 0,
    SMIL_FILL_REMOVE = 1,
    SMIL_FILL_FREEZE = 2,
    SMIL_FILL_HOLD = 3,
    SMIL_FILL_TRANSITION = 4,
    SMIL_FILL_AUTO = 5,
    SMIL_FILL_DEFAULT = 6,
};

// Fit codes.
enum {
    SMIL_FIT_HIDDEN = 0,
    SMIL_FIT_FILL = 1,
    SMIL_FIT_MEET = 2,
    SMIL_FIT_SLICE = 3,
    SMIL_FIT_SCROLL = 4,
};

// Body node kinds.
enum {
    SMIL_NODE_MEDIA = 1,
    SMIL_NODE_CONTAINER = 2,
};

// Length codes: bit 14 set = pixels, clear = percent; the value is in the low
// 14 bits.
enum : WORD {
    SMIL_LENGTH_PIXELS = 0x4000,
    SMIL_LENGTH_VALUE_MASK = 0x3FFF,
};

struct SMIL_META {
    char *name;
    char *content;
};

struct SMIL_ROOT_LAYOUT {
    WORD width;
    WORD height;
    char *background;
};

struct SMIL_REGION {
    char *id;
    WORD top;       // length codes
    WORD left;
    WORD width;
    WORD height;
    char *background;
    BYTE fit;       // SMIL_FIT_*
    BYTE zIndex;
};

struct SMIL_TRANSITION {
    char *id;
    char *type;
    char *subtype;
    DWORD dur;      // ms
    BYTE startProgress;
    BYTE endProgress;
    BYTE reverse;
    char *fadeColor;
};

struct SMIL_TIMING {
    DWORD dur;      // times in ms
    DWORD repeatDur;
    DWORD repeatCount;
    DWORD begin;
    DWORD end;
    DWORD fill;     // SMIL_FILL_*
    DWORD reserved;
};

struct SMIL_MEDIA_ATTRS {
    char *region;
    char *src;
    char *alt;
    DWORD dur;      // times in ms
    DWORD repeatDur;
    DWORD repeatCount;
    DWORD begin;
    DWORD end;
    DWORD fill;     // SMIL_FILL_*
    DWORD clipBegin;
    DWORD clipEnd;
    char *transIn;
    char *transOut;
    char *fontName;
    char *fontColor;
    char *backgroundColor;
    int fontSize;
};

// Free the texts a record owns and zero it; the record itself stays.
void Smil_FreeMeta(SMIL_META *meta);
void Smil_FreeRootLayout(SMIL_ROOT_LAYOUT *layout);
void Smil_FreeRegion(SMIL_REGION *region);
void Smil_FreeTransition(SMIL_TRANSITION *transition);
void Smil_FreeMediaAttrs(SMIL_MEDIA_ATTRS *attrs);

// An owning array of heap records (each made with new) with a 16-bit count:
// it starts with room for 3, grows by half its size and holds at most 0xFFFF
// records.
template <typename T>
class CSmilRecordArray {
public:
    CSmilRecordArray() = default;
    ~CSmilRecordArray() { Clear(); }
    CSmilRecordArray(const CSmilRecordArray &) = delete;
    CSmilRecordArray &operator=(const CSmilRecordArray &) = delete;

    // FALSE when the array is full or cannot grow; the caller keeps the record.
    BOOL Add(T *record);
    WORD Count() const { return m_count; }
    // Null for an index out of range.
    const T *At(int index) const;
    void Clear();

private:
    T **m_records = nullptr;
    WORD m_capacity = 0;
    WORD m_count = 0;
};

class CSmilNodeList;

// A node of the body: a media element or a time container.
class CSmilNode {
public:
    virtual ~CSmilNode() = default;
    CSmilNode(const CSmilNode &) = delete;
    CSmilNode &operator=(const CSmilNode &) = delete;

    int nodeKind;             // SMIL_NODE_*
    CSmilNode *parentNode;    // null at the top of the body

protected:
    CSmilNode(int kind, CSmilNode *parent) : nodeKind(kind), parentNode(parent) {}
};

class CSmilTimeContainer : public CSmilNode {
public:
    CSmilTimeContainer(BYTE type, CSmilNode *parent);
    ~CSmilTimeContainer() override;

    BYTE containerType;       // SMIL_CONTAINER_*
    SMIL_TIMING *timing;      // owned; null when no timing attribute was given
    CSmilNodeList *children;  // owned; null when empty
};

class CSmilMediaElement : public CSmilNode {
public:
    CSmilMediaElement(int type, CSmilNode *parent);
    ~CSmilMediaElement() override;

    SMIL_MEDIA_ATTRS attrs;   // its texts are owned
    int elementType;          // SMIL_ELEM_*
};

// An owning list of nodes with a 16-bit count: capacity starts at 5, grows by
// half its size and stops at 0xFFFF.
class CSmilNodeList {
public:
    CSmilNodeList() = default;
    virtual ~CSmilNodeList();
    CSmilNodeList(const CSmilNodeList &) = delete;
    CSmilNodeList &operator=(const CSmilNodeList &) = delete;

    // FALSE when the list is full or cannot grow; the caller keeps the node.
    BOOL Add(CSmilNode *node);
    WORD Count() const { return count; }
    // Null for an index out of range.
    CSmilNode *At(int index) const;

    WORD count = 0;
    CSmilNode **nodes = nullptr;
    WORD capacity = 0;
};

// The accessors hand out shallow copies: their texts stay owned by the model.
class CSmilDoc {
public:
    CSmilDoc() = default;
    virtual ~CSmilDoc();
    CSmilDoc(const CSmilDoc &) = delete;
    CSmilDoc &operator=(const CSmilDoc &) = delete;

    // 1 when the text was indexed as XML and the model rebuilt from it; 0
    // leaves the model as it was.
    BOOL Parse(const char *text);

    // The counts are -1 while no document was parsed.
    int GetMetaCount() const;
    BOOL GetMeta(int index, SMIL_META *out) const;
    // Always 1; zeros and no background when the document has none.
    BOOL GetRootLayout(SMIL_ROOT_LAYOUT *out) const;
    int GetRegionCount() const;
    BOOL GetRegion(int index, SMIL_REGION *out) const;
    int GetTransitionCount() const;
    BOOL GetTransition(int index, SMIL_TRANSITION *out) const;
    // 0 without a body.
    int GetBodyItemCount() const;
    CSmilNode *GetBodyItem(int index) const;

    // Node queries: -1 (or 0 for the BOOL ones) for a null node or the wrong
    // kind of node.
    static int GetContainerType(const CSmilNode *node);
    // Zeros when the container has no timing.
    static BOOL GetTiming(const CSmilNode *node, SMIL_TIMING *out);
    static int GetChildCount(const CSmilNode *node);
    // SMIL_NODE_*, -1 for a bad index.
    static int GetChildKind(const CSmilNode *node, int index);
    // 1 when child `index` of the container is a media element.
    static BOOL GetMediaChild(const CSmilNode *container, int *elementType,
                              SMIL_MEDIA_ATTRS *attrs, int index);

    SMIL_ROOT_LAYOUT *rootLayout = nullptr;
    CSmilRecordArray<SMIL_REGION> regions;
    CSmilRecordArray<SMIL_META> metas;
    CSmilRecordArray<SMIL_TRANSITION> transitions;
    CSmilNodeList *body = nullptr;

private:
    void Free();
    BOOL m_bParsed = FALSE;
};

// Reads and parses a file through the stream layer; null when it cannot be
// read or is not XML.
CSmilDoc *Smil_ParseFile(LPCWSTR path);

// "500ms" 500, "1.5s" 1500, "5s" and "5" 5000, "2.5" 2000; null gives 0.
DWORD Smil_ParseTime(const char *text);
// A length code: "50%" percent, "120" and "120px" pixels.
WORD Smil_ParseLength(const char *text);
// Percent codes become base * value / 100; pixel codes give their pixels.
int Smil_ResolveLength(WORD code, int base);

// Code lookups of attribute and element names (case-sensitive unless said).
// -1 for a name that is not a media element.
int Smil_ElementTypeFromName(const char *name);
// -1 for a name that is not a time container.
int Smil_ContainerTypeFromName(const char *name);
DWORD Smil_FillFromName(const char *name);
// Anything unknown ("Meet" included) is SMIL_FIT_MEET.
BYTE Smil_FitFromName(const char *name);
