#include "xmldom/Tree.h"

#include <libxml/parser.h>
#include <libxml/xmlIO.h>

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "files/WholeFile.h"
#include "platform/files.h"
#include "platform/kernel.h"

namespace plat::xmldom {

namespace {

// Larger files are not read: a folder or settings document is a few KB.
constexpr DWORD kMaxFileBytes = 16u * 1024u * 1024u;

// What the parser may do: no network, and nothing that pulls in another
// file (no entity substitution, no DTD loading, no XInclude).
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

// Set while this thread parses a document, so the process-wide entity
// loader refuses every external resource for it and only for it.
thread_local bool t_parsingDocument = false;
std::atomic<xmlExternalEntityLoader> g_previousLoader{nullptr};

xmlParserInputPtr RefuseWhileParsing(const char *url, const char *id, xmlParserCtxtPtr ctxt)
{
    xmlExternalEntityLoader previous = g_previousLoader.load();
    if (t_parsingDocument || !previous)
        return nullptr;
    return previous(url, id, ctxt);
}

void IgnoreError(void *, xmlErrorPtr) {}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        g_previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&RefuseWhileParsing);
    });
}

class ParsingScope {
public:
    ParsingScope() { t_parsingDocument = true; }
    ~ParsingScope() { t_parsingDocument = false; }
    ParsingScope(const ParsingScope &) = delete;
    ParsingScope &operator=(const ParsingScope &) = delete;
};

// A device path never holds ':'; a text with one names a URL ("file:",
// "http:") or something else that is not a device file.
bool IsDevicePath(std::u16string_view path)
{
    return !path.empty() && path.find(u':') == std::u16string_view::npos;
}

bool IsBlank(const xmlChar *text)
{
    for (; text && *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\r' && *text != '\n')
            return false;
    }
    return true;
}

// The document keeps no white-space-only text, as a DOM that does not
// preserve white space reads it. Entity references are not entered: their
// children belong to the entity's declaration.
void DropBlankText(xmlNodePtr parent)
{
    xmlNodePtr child = parent->children;
    while (child) {
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE && IsBlank(child->content)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            DropBlankText(child);
        }
        child = next;
    }
}

xmlDocPtr Parse(const std::string &bytes)
{
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    ctxt->sax->serror = &IgnoreError;
    xmlDocPtr doc = nullptr;
    {
        ParsingScope scope;
        doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                kParseOptions);
    }
    if (doc && !ctxt->wellFormed) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

}  // namespace

LoadOutcome LoadTree(LPCWSTR path, TreeRef *tree)
{
    if (!path || !IsDevicePath(path))
        return path && *path ? LoadOutcome::Refused : LoadOutcome::Unreadable;
    std::string bytes;
    if (!files::ReadWholeFile(path, kMaxFileBytes, &bytes))
        return LoadOutcome::Unreadable;
    InitialiseOnce();
    xmlDocPtr doc = Parse(bytes);
    if (!doc)
        return LoadOutcome::Malformed;
    DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    *tree = std::make_shared<Tree>(doc);
    return LoadOutcome::Loaded;
}

}  // namespace plat::xmldom
