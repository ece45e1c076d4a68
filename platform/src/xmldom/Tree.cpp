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

// encoding, when given, overrides whatever the text declares.
xmlDocPtr Parse(const std::string &bytes, const char *encoding, int *errorLine)
{
    if (bytes.size() > kMaxFileBytes)
        return nullptr;
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return nullptr;
    ctxt->sax->serror = &IgnoreError;
    xmlDocPtr doc = nullptr;
    {
        ParsingScope scope;
        doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                                kParseOptions);
    }
    if (!doc || !ctxt->wellFormed) {
        if (errorLine)
            *errorLine = ctxt->lastError.line > 0 ? ctxt->lastError.line : ctxt->input ? ctxt->input->line : 0;
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    xmlFreeParserCtxt(ctxt);
    return doc;
}

LoadOutcome Adopt(xmlDocPtr doc, TreeRef *tree)
{
    if (!doc)
        return LoadOutcome::Malformed;
    DropBlankText(reinterpret_cast<xmlNodePtr>(doc));
    *tree = std::make_shared<Tree>(doc);
    return LoadOutcome::Loaded;
}

void AppendDump(xmlBufferPtr buffer, xmlNodePtr node)
{
    xmlNodeDump(buffer, node->doc, node, 0, 0);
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
    return Adopt(Parse(bytes, nullptr, nullptr), tree);
}

LoadOutcome ParseTree(const std::string &utf8, TreeRef *tree, int *errorLine)
{
    InitialiseOnce();
    return Adopt(Parse(utf8, "UTF-8", errorLine), tree);
}

TreeRef EmptyTree()
{
    InitialiseOnce();
    xmlDocPtr doc = xmlNewDoc(reinterpret_cast<const xmlChar *>("1.0"));
    return doc ? std::make_shared<Tree>(doc) : nullptr;
}

Tree::~Tree()
{
    // Created elements never appended are still the document's to free;
    // one appended under another such element goes with it.
    for (xmlNodePtr node : m_created) {
        if (!node->parent)
            xmlFreeNode(node);
    }
    xmlFreeDoc(m_doc);
}

xmlNodePtr Tree::NewElement(const std::string &name)
{
    if (xmlValidateName(reinterpret_cast<const xmlChar *>(name.c_str()), 0) != 0)
        return nullptr;
    xmlNodePtr node = xmlNewDocNode(m_doc, nullptr, reinterpret_cast<const xmlChar *>(name.c_str()), nullptr);
    if (!node)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    m_created.push_back(node);
    return node;
}

std::string Serialise(xmlNodePtr node)
{
    xmlBufferPtr buffer = xmlBufferCreate();
    if (!buffer)
        return {};
    if (node->type == XML_DOCUMENT_NODE) {
        for (xmlNodePtr child = node->children; child; child = child->next)
            AppendDump(buffer, child);
    } else {
        AppendDump(buffer, node);
    }
    std::string text(reinterpret_cast<const char *>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    xmlBufferFree(buffer);
    return text;
}

}  // namespace plat::xmldom
