/*
 * Turns indexed XML text into model records and a tree of body nodes. The readers share one cursor
 * in m_xml: a GoTo method rewinds it to the root and enters a section, FindChildElem selects the
 * next child, and the attribute helpers read whichever child is selected. The public readers
 * rewind first, so they can run in any order after SetDoc, but one must finish before another
 * starts. The body is read by recursion, with ReadContainer stepping into an element and back out
 * around ReadChildren.
 */
#include "store/SmilParser.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The leading decimal integer, held within int.
int ParseInt(const char *text)
{
    // Attrib gives null for an absent or empty attribute, so both count as 0.
    if (!text)
        return 0;
    // strtol stops at the first character that is not a digit, so "176px" gives 176, and text
    // without leading digits gives 0.
    long value = strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
}

// "1" and "1.0" give 1; "0.5" gives the integer after the point, 5.
BYTE ParseProgress(const char *text)
{
    if (!text)
        return 0;
    // A nonzero integer part gives 1 whatever follows, so "2.7" is 1 too; only a zero integer part
    // goes on to the point.
    if (ParseInt(text) != 0)
        return 1;
    const char *point = strchr(text, '.');
    return point ? (BYTE)ParseInt(point + 1) : 0;
}

// A plain cast would wrap 70000 to 4464; this gives 65535, and -5 becomes 0.
WORD ClampToWord(int value)
{
    return (WORD)(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}

}  // namespace

CSmilParser::CSmilParser()
{
    m_xml.AddElem("smil");
    m_xml.AddChildElem("head");
    m_xml.AddChildElem("body");
}

BOOL CSmilParser::SetDoc(const char *text)
{
    return m_xml.SetDoc(text);
}

BOOL CSmilParser::GoToHead()
{
    // Without the rewind the search would go on from wherever the previous reader left the cursor.
    m_xml.ResetPos();
    return m_xml.FindElem() && m_xml.FindChildElem("head") && m_xml.IntoElem();
}

BOOL CSmilParser::GoToBody()
{
    m_xml.ResetPos();
    return m_xml.FindElem() && m_xml.FindChildElem("body") && m_xml.IntoElem();
}

BOOL CSmilParser::GoToLayout()
{
    // GoToHead leaves the cursor inside head, so layout is looked for among head's own children.
    return GoToHead() && m_xml.FindChildElem("layout") && m_xml.IntoElem();
}

char *CSmilParser::Attrib(const char *name) const
{
    CXmlString value = m_xml.GetAttrib(m_xml.GetCurrentChild(), name);
    if (value.IsEmpty())
        return nullptr;
    // The copy comes from malloc: a caller either hands it to a record or releases it with free,
    // not delete.
    return strndup(value.c_str(), kMaxAttribute);
}

char *CSmilParser::Attrib(const char *name, const char *fallback) const
{
    char *value = Attrib(name);
    // A first attribute that is present but empty also falls through to the second name.
    return value ? value : Attrib(fallback);
}

int CSmilParser::IntAttrib(const char *name) const
{
    char *value = Attrib(name);
    int number = ParseInt(value);
    // free accepts the null of an absent attribute.
    free(value);
    return number;
}

DWORD CSmilParser::TimeAttrib(const char *name) const
{
    char *value = Attrib(name);
    DWORD time = Smil_ParseTime(value);
    free(value);
    return time;
}

WORD CSmilParser::LengthAttrib(const char *name) const
{
    char *value = Attrib(name);
    WORD length = Smil_ParseLength(value);
    free(value);
    return length;
}

void CSmilParser::ReadMetas(CSmilRecordArray<SMIL_META> &metas)
{
    if (!GoToHead())
        return;
    // Each pass moves to the next child, so a failed allocation skips one meta and the loop still
    // ends.
    while (m_xml.FindChildElem("meta")) {
        SMIL_META *meta = new (std::nothrow) SMIL_META{};
        if (!meta)
            continue;
        meta->name = Attrib("name");
        meta->content = Attrib("content");
        // Add did not take the record, so its strings are released before the struct that points
        // to them.
        if (!metas.Add(meta)) {
            Smil_FreeMeta(meta);
            delete meta;
        }
    }
}

void CSmilParser::ReadTransitions(CSmilRecordArray<SMIL_TRANSITION> &transitions)
{
    if (!GoToHead())
        return;
    while (m_xml.FindChildElem("transition")) {
        SMIL_TRANSITION *transition = new (std::nothrow) SMIL_TRANSITION{};
        if (!transition)
            continue;
        transition->id = Attrib("id");
        transition->type = Attrib("type");
        transition->subtype = Attrib("subtype");
        transition->dur = TimeAttrib("dur");
        // The pointer is reused for endProgress, so each text is parsed and freed before the next
        // is read.
        char *progress = Attrib("startProgress");
        transition->startProgress = ParseProgress(progress);
        free(progress);
        progress = Attrib("endProgress");
        transition->endProgress = ParseProgress(progress);
        free(progress);
        char *direction = Attrib("direction");
        // The null test must come first, since strcmp cannot take null. The match is exact:
        // "Reverse" leaves the flag unset.
        transition->reverse = direction && strcmp(direction, "reverse") == 0;
        free(direction);
        transition->fadeColor = Attrib("fadeColor");
        if (!transitions.Add(transition)) {
            Smil_FreeTransition(transition);
            delete transition;
        }
    }
}

SMIL_ROOT_LAYOUT *CSmilParser::ReadRootLayout()
{
    // Only the first root-layout counts; the caller owns the returned record.
    if (!GoToLayout() || !m_xml.FindChildElem("root-layout"))
        return nullptr;
    SMIL_ROOT_LAYOUT *layout = new (std::nothrow) SMIL_ROOT_LAYOUT{};
    if (!layout)
        return nullptr;
    // Read as plain integers, not through Smil_ParseLength as the region edges are; a missing size
    // is 0.
    layout->width = ClampToWord(IntAttrib("width"));
    layout->height = ClampToWord(IntAttrib("height"));
    layout->background = Attrib("backgroundColor", "background-color");
    return layout;
}

void CSmilParser::ReadRegions(CSmilRecordArray<SMIL_REGION> &regions)
{
    if (!GoToLayout())
        return;
    while (m_xml.FindChildElem("region")) {
        SMIL_REGION *region = new (std::nothrow) SMIL_REGION{};
        if (!region)
            continue;
        region->id = Attrib("id");
        region->width = LengthAttrib("width");
        region->height = LengthAttrib("height");
        region->left = LengthAttrib("left");
        region->top = LengthAttrib("top");
        region->background = Attrib("backgroundColor", "background-color");
        char *fit = Attrib("fit");
        region->fit = Smil_FitFromName(fit);
        free(fit);
        region->zIndex = (BYTE)IntAttrib("z-index");
        if (!regions.Add(region)) {
            Smil_FreeRegion(region);
            delete region;
        }
    }
}

CSmilNodeList *CSmilParser::ReadBody()
{
    if (!GoToBody())
        return nullptr;
    CSmilNodeList *items = ReadChildren(nullptr);
    if (!items)
        return nullptr;
    bool looseMedia = false;
    // One loose medium is enough to wrap the whole list, containers included, which keeps document
    // order: img, par, img becomes one seq with three children.
    for (int i = 0; i < items->Count(); ++i)
        looseMedia = looseMedia || items->At(i)->nodeKind == SMIL_NODE_MEDIA;
    if (!looseMedia)
        return items;

    // Media outside any container play one after another.
    CSmilTimeContainer *seq = new (std::nothrow) CSmilTimeContainer(SMIL_CONTAINER_SEQ, nullptr);
    CSmilNodeList *body = seq ? new (std::nothrow) CSmilNodeList : nullptr;
    // The seq has no children yet, so deleting it does not touch items, which is freed on its own.
    if (!body || !body->Add(seq)) {
        delete body;
        delete seq;
        delete items;
        return nullptr;
    }
    // The nodes were read with a null parent, which must now name the seq that holds them.
    for (int i = 0; i < items->Count(); ++i)
        items->At(i)->parentNode = seq;
    seq->children = items;
    return body;
}

// The current element's containers and media elements, in order.
CSmilNodeList *CSmilParser::ReadChildren(CSmilNode *parent)
{
    CSmilNodeList *list = nullptr;
    while (m_xml.FindChildElem()) {
        CSmilNode *node = ReadNode(parent);
        if (!node)
            continue;
        // Created at the first usable node, so an element with none gives null rather than an
        // empty list. After a failed allocation the next node tries again.
        if (!list)
            list = new (std::nothrow) CSmilNodeList;
        if (!list || !list->Add(node))
            delete node;
    }
    return list;
}

CSmilNode *CSmilParser::ReadNode(CSmilNode *parent)
{
    CXmlString tag = m_xml.GetTagName(m_xml.GetCurrentChild());
    int type = Smil_ElementTypeFromName(tag.c_str());
    // Media types are above 0, while 0 is accepted as a container type, hence the two different
    // tests.
    if (type > 0)
        return ReadMedia(type, parent);
    int container = Smil_ContainerTypeFromName(tag.c_str());
    // An unknown element is not entered, so media nested inside it are skipped too.
    return container < 0 ? nullptr : ReadContainer((BYTE)container, parent);
}

CSmilNode *CSmilParser::ReadMedia(int type, CSmilNode *parent)
{
    CSmilMediaElement *media = new (std::nothrow) CSmilMediaElement(type, parent);
    if (!media)
        return nullptr;
    SMIL_MEDIA_ATTRS &attrs = media->attrs;
    attrs.src = Attrib("src");
    attrs.region = Attrib("region");
    attrs.alt = Attrib("alt");
    attrs.dur = TimeAttrib("dur");
    attrs.begin = TimeAttrib("begin");
    attrs.end = TimeAttrib("end");
    attrs.repeatDur = TimeAttrib("repeatDur");
    attrs.repeatCount = (DWORD)IntAttrib("repeatCount");
    char *fill = Attrib("fill");
    attrs.fill = Smil_FillFromName(fill);
    free(fill);
    attrs.clipBegin = TimeAttrib("clipBegin");
    attrs.clipEnd = TimeAttrib("clipEnd");
    attrs.transIn = Attrib("transIn");
    attrs.transOut = Attrib("transOut");
    attrs.fontName = Attrib("fontName");
    // The spellings "fontcolor", "background-color" and "fontsize" are those the SMIL writer puts
    // on text elements.
    attrs.fontColor = Attrib("fontcolor");
    attrs.backgroundColor = Attrib("background-color");
    attrs.fontSize = IntAttrib("fontsize");
    return media;
}

CSmilNode *CSmilParser::ReadContainer(BYTE type, CSmilNode *parent)
{
    CSmilTimeContainer *container = new (std::nothrow) CSmilTimeContainer(type, parent);
    if (!container)
        return nullptr;
    // Has to come before IntoElem, which moves the cursor off this element and its attributes.
    container->timing = ReadTiming();
    // The index holds the nesting to a fixed depth, so this recursion is
    // bounded whatever the text.
    if (m_xml.IntoElem()) {
        container->children = ReadChildren(container);
        // Puts the cursor back on the parent's level, so that the calling ReadChildren loop goes
        // on with the next sibling.
        m_xml.OutOfElem();
    }
    return container;
}

// Null when no timing attribute has a value.
SMIL_TIMING *CSmilParser::ReadTiming()
{
    // Filled on the stack first, so that nothing is allocated for a container without timing.
    SMIL_TIMING timing{};
    timing.dur = TimeAttrib("dur");
    timing.repeatDur = TimeAttrib("repeatDur");
    timing.repeatCount = (DWORD)IntAttrib("repeatCount");
    timing.begin = TimeAttrib("begin");
    timing.end = TimeAttrib("end");
    char *fill = Attrib("fill");
    timing.fill = Smil_FillFromName(fill);
    free(fill);
    // An attribute that parses to 0 looks the same as an absent one here.
    if (!timing.dur && !timing.repeatDur && !timing.repeatCount && !timing.begin && !timing.end &&
        !timing.fill)
        return nullptr;
    return new (std::nothrow) SMIL_TIMING(timing);
}
