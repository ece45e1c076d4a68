// Reads the SMIL subset used by MMS out of an indexed XML text into the
// records of the model. Elements it does not know are passed over.
#pragma once

#include "store/SmilDoc.h"
#include "store/XmlDocument.h"

class CSmilParser {
public:
    // Attribute values longer than this are cut.
    static constexpr int kMaxAttribute = 255;

    // Starts with the skeleton "<smil><head/><body/></smil>".
    CSmilParser();
    virtual ~CSmilParser() = default;
    CSmilParser(const CSmilParser &) = delete;
    CSmilParser &operator=(const CSmilParser &) = delete;

    // 1 when the text indexes as XML.
    BOOL SetDoc(const char *text);
    const CXmlDocument &GetXml() const { return m_xml; }

    // Each starts from the root element, whatever its name, and leaves no
    // child selected.
    BOOL GoToHead();
    BOOL GoToBody();
    BOOL GoToLayout();

    // Records that cannot be added are freed; reading goes on.
    void ReadMetas(CSmilRecordArray<SMIL_META> &metas);
    void ReadTransitions(CSmilRecordArray<SMIL_TRANSITION> &transitions);
    void ReadRegions(CSmilRecordArray<SMIL_REGION> &regions);
    // Null when there is none.
    SMIL_ROOT_LAYOUT *ReadRootLayout();
    // Null when the body holds no container or media element.
    CSmilNodeList *ReadBody();

private:
    // The current child's attribute as owned text; null when absent or empty.
    char *Attrib(const char *name) const;
    // The first of two attribute names that is present.
    char *Attrib(const char *name, const char *fallback) const;
    int IntAttrib(const char *name) const;
    DWORD TimeAttrib(const char *name) const;
    WORD LengthAttrib(const char *name) const;

    CSmilNodeList *ReadChildren(CSmilNode *parent);
    CSmilNode *ReadNode(CSmilNode *parent);
    CSmilNode *ReadMedia(int type, CSmilNode *parent);
    CSmilNode *ReadContainer(BYTE type, CSmilNode *parent);
    SMIL_TIMING *ReadTiming();

    CXmlDocument m_xml;
};
