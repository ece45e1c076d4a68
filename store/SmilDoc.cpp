/*
 * Holds a parsed presentation in memory and turns SMIL attribute text into numbers and codes.
 * Parse drops the old model once a parser has accepted the new text, then lets that parser fill
 * the record arrays, root layout and body tree. The accessors copy records out of the model, and
 * the static node queries walk containers by their kind tag. Ownership runs downwards: the
 * document frees its arrays and body, a node list its nodes, a container its timing and children.
 * The conversion functions at the end keep no state.
 */
#include "store/SmilDoc.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "core/files/FileUtils.h"
#include "store/SmilParser.h"
#include "store/XmlDocument.h"

namespace {

constexpr WORD kMaxCount = 0xFFFF;
constexpr WORD kRecordGrowBy = 3;
constexpr WORD kNodeGrowBy = 5;

void FreeText(char **text)
{
    free(*text);
    *text = nullptr;
}

void FreeRecord(SMIL_META *record) { Smil_FreeMeta(record); }
void FreeRecord(SMIL_REGION *record) { Smil_FreeRegion(record); }
void FreeRecord(SMIL_TRANSITION *record) { Smil_FreeTransition(record); }

// Room for one more pointer in a 16-bit counted array; FALSE when it is full
// or cannot grow. A received presentation may hold thousands of elements, so
// past the first step the array grows by half its size: growing by a fixed
// step would copy it over and over.
template <typename T>
BOOL MakeRoom(T ***items, WORD *capacity, WORD count, WORD growBy)
{
    // The count is a WORD, so one more record at 0xFFFF would wrap it to 0 and lose track of the
    // whole array.
    if (count == kMaxCount)
        return FALSE;
    if (count < *capacity)
        return TRUE;
    // With a step of 3 the capacity runs 0, 3, 6, 9, 13, 19; with a step of 5 it runs 0, 5, 10,
    // 15, 22.
    int step = *capacity / 2 > growBy ? *capacity / 2 : growBy;
    // Comparing against the limit less the step keeps the sum from passing 0xFFFF, where the cast
    // to WORD would cut it to a small number.
    WORD grown = (WORD)(*capacity > kMaxCount - step ? kMaxCount : *capacity + step);
    // The result goes to a separate pointer because a failed realloc leaves the old block valid;
    // the array then keeps its contents and its capacity.
    void *resized = realloc(*items, grown * sizeof(T *));
    if (!resized)
        return FALSE;
    *items = static_cast<T **>(resized);
    *capacity = grown;
    return TRUE;
}

// The leading unsigned decimal of a text, saturated; a sign or no digit gives 0.
uint64_t LeadingNumber(const char *text)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    uint64_t value = 0;
    // Digits stop counting once the value passes UINT32_MAX. The last multiplication therefore
    // starts from at most UINT32_MAX, so neither it nor a later factor of 1000 can overflow 64
    // bits.
    for (; isdigit((unsigned char)*text); ++text)
        value = value > UINT32_MAX ? value : value * 10 + (uint64_t)(*text - '0');
    return value;
}

DWORD Saturate(uint64_t value)
{
    return value > UINT32_MAX ? UINT32_MAX : (DWORD)value;
}

bool EndsWith(const char *text, size_t length, const char *suffix)
{
    size_t n = strlen(suffix);
    return length >= n && memcmp(text + length - n, suffix, n) == 0;
}

// Up to three decimals as milliseconds: "5" 500, "25" 250, "3456" 345.
uint64_t Milliseconds(const char *decimals)
{
    uint64_t ms = 0;
    int digits = 0;
    for (; digits < 3 && isdigit((unsigned char)decimals[digits]); ++digits)
        ms = ms * 10 + (uint64_t)(decimals[digits] - '0');
    // Pads to three places, so "5s" stops after one digit with 5 and becomes 500, while "25"
    // becomes 250.
    for (; digits < 3; ++digits)
        ms *= 10;
    return ms;
}

// A null name is looked up as "", which matches only in tables whose first entry is empty.
// Comparison is exact, case included.
int IndexOf(const char *name, const char *const *names, int count)
{
    const char *text = name ? name : "";
    for (int i = 0; i < count; ++i) {
        if (strcmp(text, names[i]) == 0)
            return i;
    }
    return -1;
}

// The position in each of these tables is the code that is returned, so the order must stay that
// of the SMIL_ELEM_*, SMIL_CONTAINER_*, SMIL_FILL_* and SMIL_FIT_* enums.
const char *const kElementNames[] = {"", "img", "text", "audio", "ref", "video", "animation", "textstream"};
const char *const kContainerNames[] = {"seq", "par"};
const char *const kFillNames[] = {"", "remove", "freeze", "hold", "transition", "auto", "default"};
const char *const kFitNames[] = {"hidden", "fill", "meet", "slice", "scroll"};

}  // namespace

// ---------------------------------------------------------------------------
// Records

void Smil_FreeMeta(SMIL_META *meta)
{
    FreeText(&meta->name);
    FreeText(&meta->content);
}

void Smil_FreeRootLayout(SMIL_ROOT_LAYOUT *layout)
{
    FreeText(&layout->background);
    *layout = {};
}

void Smil_FreeRegion(SMIL_REGION *region)
{
    FreeText(&region->id);
    FreeText(&region->background);
    *region = {};
}

void Smil_FreeTransition(SMIL_TRANSITION *transition)
{
    FreeText(&transition->id);
    FreeText(&transition->type);
    FreeText(&transition->subtype);
    FreeText(&transition->fadeColor);
    *transition = {};
}

// Frees the eight texts through their addresses, then zeroes the numbers too. A text field added
// to the struct must be added to this list, or the final reset would drop its pointer unfreed.
void Smil_FreeMediaAttrs(SMIL_MEDIA_ATTRS *attrs)
{
    for (char **text : {&attrs->region, &attrs->src, &attrs->alt, &attrs->transIn, &attrs->transOut,
                        &attrs->fontName, &attrs->fontColor, &attrs->backgroundColor})
        FreeText(text);
    *attrs = {};
}

// The array takes ownership only when this returns TRUE. Room is made before the pointer is
// stored, so a failure changes neither the count nor the stored records.
template <typename T>
BOOL CSmilRecordArray<T>::Add(T *record)
{
    if (!record || !MakeRoom(&m_records, &m_capacity, m_count, kRecordGrowBy))
        return FALSE;
    m_records[m_count++] = record;
    return TRUE;
}

template <typename T>
const T *CSmilRecordArray<T>::At(int index) const
{
    return index >= 0 && index < m_count ? m_records[index] : nullptr;
}

// Frees a record's texts before the record itself, since the structs have no destructors.
// Resetting the three fields leaves an empty array that can be filled again, which Parse relies
// on.
template <typename T>
void CSmilRecordArray<T>::Clear()
{
    for (WORD i = 0; i < m_count; ++i) {
        FreeRecord(m_records[i]);
        delete m_records[i];
    }
    free(m_records);
    m_records = nullptr;
    m_capacity = 0;
    m_count = 0;
}

// The member bodies are visible only in this source file, so each record type used elsewhere has
// to be instantiated here. A new type also needs a FreeRecord overload above the template.
template class CSmilRecordArray<SMIL_META>;
template class CSmilRecordArray<SMIL_REGION>;
template class CSmilRecordArray<SMIL_TRANSITION>;

// ---------------------------------------------------------------------------
// Nodes

CSmilTimeContainer::CSmilTimeContainer(BYTE type, CSmilNode *parent)
    : CSmilNode(SMIL_NODE_CONTAINER, parent), containerType(type), timing(nullptr), children(nullptr)
{
}

// Deleting the child list deletes the nodes in it, so removing a container removes its whole
// subtree. Both pointers may be null.
CSmilTimeContainer::~CSmilTimeContainer()
{
    delete timing;
    delete children;
}

CSmilMediaElement::CSmilMediaElement(int type, CSmilNode *parent)
    : CSmilNode(SMIL_NODE_MEDIA, parent), attrs{}, elementType(type)
{
}

CSmilMediaElement::~CSmilMediaElement() { Smil_FreeMediaAttrs(&attrs); }

// Nodes are deleted through the virtual destructor of CSmilNode, while the pointer array came from
// realloc and goes back through free.
CSmilNodeList::~CSmilNodeList()
{
    for (WORD i = 0; i < count; ++i)
        delete nodes[i];
    free(nodes);
}

BOOL CSmilNodeList::Add(CSmilNode *node)
{
    if (!node || !MakeRoom(&nodes, &capacity, count, kNodeGrowBy))
        return FALSE;
    nodes[count++] = node;
    return TRUE;
}

CSmilNode *CSmilNodeList::At(int index) const
{
    return index >= 0 && index < count ? nodes[index] : nullptr;
}

// ---------------------------------------------------------------------------
// CSmilDoc

CSmilDoc::~CSmilDoc() { Free(); }

// Leaves an empty model with null pointers, so it can run again from the destructor. It does not
// touch m_bParsed; Parse sets that after refilling.
void CSmilDoc::Free()
{
    if (rootLayout) {
        Smil_FreeRootLayout(rootLayout);
        delete rootLayout;
        rootLayout = nullptr;
    }
    regions.Clear();
    metas.Clear();
    transitions.Clear();
    delete body;
    body = nullptr;
}

BOOL CSmilDoc::Parse(const char *text)
{
    std::unique_ptr<CSmilParser> parser(new (std::nothrow) CSmilParser);
    if (!parser || !parser->SetDoc(text))
        return FALSE;
    // The old model goes only after SetDoc has accepted the text, which is what keeps it intact on
    // a failed parse.
    Free();
    parser->ReadMetas(metas);
    rootLayout = parser->ReadRootLayout();
    parser->ReadRegions(regions);
    parser->ReadTransitions(transitions);
    body = parser->ReadBody();
    m_bParsed = TRUE;
    return TRUE;
}

int CSmilDoc::GetMetaCount() const
{
    return m_bParsed ? metas.Count() : -1;
}

// The copied pointers stay valid until the next successful Parse or the end of the document; a
// caller must not free them.
BOOL CSmilDoc::GetMeta(int index, SMIL_META *out) const
{
    const SMIL_META *meta = metas.At(index);
    if (!meta || !out)
        return FALSE;
    *out = *meta;
    return TRUE;
}

BOOL CSmilDoc::GetRootLayout(SMIL_ROOT_LAYOUT *out) const
{
    if (!out)
        return FALSE;
    *out = rootLayout ? *rootLayout : SMIL_ROOT_LAYOUT{};
    return TRUE;
}

int CSmilDoc::GetRegionCount() const
{
    return m_bParsed ? regions.Count() : -1;
}

BOOL CSmilDoc::GetRegion(int index, SMIL_REGION *out) const
{
    const SMIL_REGION *region = regions.At(index);
    if (!region || !out)
        return FALSE;
    *out = *region;
    return TRUE;
}

int CSmilDoc::GetTransitionCount() const
{
    return m_bParsed ? transitions.Count() : -1;
}

BOOL CSmilDoc::GetTransition(int index, SMIL_TRANSITION *out) const
{
    const SMIL_TRANSITION *transition = transitions.At(index);
    if (!transition || !out)
        return FALSE;
    *out = *transition;
    return TRUE;
}

int CSmilDoc::GetBodyItemCount() const
{
    if (!m_bParsed)
        return -1;
    return body ? body->Count() : 0;
}

CSmilNode *CSmilDoc::GetBodyItem(int index) const
{
    return body ? body->At(index) : nullptr;
}

namespace {

// The cast is valid because the node constructors set nodeKind to match the class. Changing that
// public field on a live node would break it.
const CSmilTimeContainer *AsContainer(const CSmilNode *node)
{
    if (!node || node->nodeKind != SMIL_NODE_CONTAINER)
        return nullptr;
    return static_cast<const CSmilTimeContainer *>(node);
}

// Gives null alike for a null node, a media element, a container without children and an index out
// of range, so callers need one check only.
const CSmilNode *ChildOf(const CSmilNode *node, int index)
{
    const CSmilTimeContainer *container = AsContainer(node);
    return container && container->children ? container->children->At(index) : nullptr;
}

}  // namespace

int CSmilDoc::GetContainerType(const CSmilNode *node)
{
    const CSmilTimeContainer *container = AsContainer(node);
    return container ? container->containerType : -1;
}

BOOL CSmilDoc::GetTiming(const CSmilNode *node, SMIL_TIMING *out)
{
    const CSmilTimeContainer *container = AsContainer(node);
    if (!container || !out)
        return FALSE;
    *out = container->timing ? *container->timing : SMIL_TIMING{};
    return TRUE;
}

int CSmilDoc::GetChildCount(const CSmilNode *node)
{
    const CSmilTimeContainer *container = AsContainer(node);
    if (!container)
        return -1;
    return container->children ? container->children->Count() : 0;
}

int CSmilDoc::GetChildKind(const CSmilNode *node, int index)
{
    const CSmilNode *child = ChildOf(node, index);
    return child ? child->nodeKind : -1;
}

// Either output may be null, which allows a plain test of the child's kind. The texts in attrs
// still belong to the node.
BOOL CSmilDoc::GetMediaChild(const CSmilNode *container, int *elementType, SMIL_MEDIA_ATTRS *attrs,
                             int index)
{
    const CSmilNode *child = ChildOf(container, index);
    if (!child || child->nodeKind != SMIL_NODE_MEDIA)
        return FALSE;
    const CSmilMediaElement *media = static_cast<const CSmilMediaElement *>(child);
    if (elementType)
        *elementType = media->elementType;
    if (attrs)
        *attrs = media->attrs;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Files and units

CSmilDoc *Smil_ParseFile(LPCWSTR path)
{
    std::string text;
    if (!File_ReadAll(path, &text, DWORD(CXmlString::kMaxLength) - 1))
        return nullptr;
    std::unique_ptr<CSmilDoc> doc(new (std::nothrow) CSmilDoc);
    if (!doc || !doc->Parse(text.c_str()))
        return nullptr;
    // The caller owns the returned document and must delete it.
    return doc.release();
}

DWORD Smil_ParseTime(const char *text)
{
    if (!text)
        return 0;
    size_t length = strlen(text);
    // This test comes first because "ms" also ends in "s". Decimals are ignored here, so "1.5ms"
    // gives 1.
    if (length > 2 && EndsWith(text, length, "ms"))
        return Saturate(LeadingNumber(text));
    const char *point = strchr(text, '.');
    uint64_t seconds = LeadingNumber(text);
    // Decimals count only with the unit written out: "1.5s" gives 1 * 1000 + 500, but "2.5" gives
    // 2000.
    uint64_t ms = EndsWith(text, length, "s") && point ? Milliseconds(point + 1) : 0;
    return Saturate(seconds * 1000 + ms);
}

WORD Smil_ParseLength(const char *text)
{
    const char *value = text ? text : "";
    uint64_t number = LeadingNumber(value);
    // Values above 16383 are held at that limit, so they cannot spill into the unit bit. "120px"
    // gives 120 + 0x4000 = 0x4078, and a null or empty text gives 0 pixels.
    WORD code = (WORD)(number > SMIL_LENGTH_VALUE_MASK ? (uint64_t)SMIL_LENGTH_VALUE_MASK : number);
    bool percent = EndsWith(value, strlen(value), "%");
    return percent ? code : (WORD)(code | SMIL_LENGTH_PIXELS);
}

// Codes from Smil_ParseLength have bit 15 clear, so they take case 0 or the default. With a base
// of 176, code 50 gives 88 and code 0x4078 gives 120, whatever the base.
int Smil_ResolveLength(WORD code, int base)
{
    switch (code >> 14) {
    case 0:
        return (int)((int64_t)base * (code & SMIL_LENGTH_VALUE_MASK) / 100);
    case 2:
        return code | SMIL_LENGTH_PIXELS;
    default:
        return code & 0xBFFF;
    }
}

// A null or empty name gives SMIL_ELEM_NONE, not -1, because the table starts with "".
int Smil_ElementTypeFromName(const char *name)
{
    return IndexOf(name, kElementNames, (int)std::size(kElementNames));
}

int Smil_ContainerTypeFromName(const char *name)
{
    return IndexOf(name, kContainerNames, (int)std::size(kContainerNames));
}

// Unknown names share the code of an absent one, so a caller cannot tell them apart.
DWORD Smil_FillFromName(const char *name)
{
    int fill = IndexOf(name, kFillNames, (int)std::size(kFillNames));
    return fill < 0 ? (DWORD)SMIL_FILL_NONE : (DWORD)fill;
}

BYTE Smil_FitFromName(const char *name)
{
    int fit = IndexOf(name, kFitNames, (int)std::size(kFitNames));
    return fit < 0 ? (BYTE)SMIL_FIT_MEET : (BYTE)fit;
}
