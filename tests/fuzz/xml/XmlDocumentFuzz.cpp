// The XML document class over received text: indexing, a walk over every
// element reading its tag and attributes as the SMIL reader does, and
// elements added as the SMIL writer adds them.
#include <cstdint>
#include <string>

#include "store/XmlDocument.h"

namespace {

void ReadElement(const CXmlDocument &xml, int index)
{
    xml.GetTagName(index);
    xml.GetAttrib(index, "");
    xml.GetAttrib(index, "id");
    xml.GetAttrib(index, "src");
}

// Every child of the current element, and theirs, through the cursor.
void WalkChildren(CXmlDocument &xml, int depth)
{
    while (xml.FindChildElem()) {
        ReadElement(xml, xml.GetCurrentChild());
        if (depth < CXmlDocument::kMaxDepth && xml.IntoElem()) {
            WalkChildren(xml, depth + 1);
            xml.OutOfElem();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Received text ends at its first NUL, as it does for the readers.
    const std::string text(reinterpret_cast<const char *>(data), size);
    CXmlDocument xml;
    if (!xml.SetDoc(text.c_str()))
        return 0;
    for (int index = 0; xml.GetPos(index + 1); index++)
        ReadElement(xml, index + 1);
    xml.ResetPos();
    while (xml.FindElem()) {
        ReadElement(xml, xml.GetCurrentElem());
        WalkChildren(xml, 1);
    }
    xml.ResetPos();
    if (xml.FindElem() && xml.AddChildElem("par", "1000ms") && xml.IntoElem() && xml.AddChildElem("img")) {
        xml.OutOfElem();
        xml.AddElem("body");
    }
    return 0;
}
