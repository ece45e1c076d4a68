// The page of an HTML document, over libxml2's HTML parser. The parser is
// told to stay off the network; the page takes only text from the tree, so
// nothing a document points at is ever loaded.
#include "htmlview/HtmlDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/encoding.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "internal/Utf.h"

namespace plat::htmlview {

namespace {

constexpr int kParseOptions = HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_RECOVER;
// A meta tag naming the encoding is looked for this far into the document.
constexpr size_t kSniffBytes = 1024;

bool Named(xmlNodePtr node, std::initializer_list<const char *> names)
{
    const char *name = reinterpret_cast<const char *>(node->name);
    return std::any_of(names.begin(), names.end(), [&](const char *n) { return std::strcmp(name, n) == 0; });
}

bool IsHidden(xmlNodePtr node)
{
    return Named(node, {"script", "style", "head", "object"});
}

bool IsBlock(xmlNodePtr node)
{
    return Named(node, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "li", "ul", "ol", "tr", "table",
                        "blockquote", "hr", "pre"});
}

bool IsCollapsible(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f';
}

std::u16string Attribute(xmlNodePtr node, const char *name)
{
    xmlChar *value = xmlGetProp(node, reinterpret_cast<const xmlChar *>(name));
    if (!value)
        return {};
    std::u16string text = FromUtf8(reinterpret_cast<const char *>(value));
    xmlFree(value);
    return text;
}

bool HasAttribute(xmlNodePtr node, const char *name)
{
    return xmlHasProp(node, reinterpret_cast<const xmlChar *>(name)) != nullptr;
}

void TrimBlanks(std::u16string *text)
{
    while (!text->empty() && IsCollapsible(text->back()))
        text->pop_back();
}

struct Style {
    unsigned bits = 0;
    int link = -1;
    bool pre = false;
};

// Text goes into the open paragraph; a block or a line break closes it.
// Outside pre, runs of white space become one space, and none begins or
// ends a paragraph.
class PageBuilder {
public:
    explicit PageBuilder(Page *page) : m_page(page) {}

    // The tree is walked without recursion: a received document may nest
    // elements as deep as its size allows.
    void Walk(xmlNodePtr first)
    {
        std::vector<Open> open;
        Style style;
        xmlNodePtr node = first;
        while (node) {
            if (Enter(node, &style, &open)) {
                node = node->children;
                continue;
            }
            while (!node->next && !open.empty()) {
                Close(open.back(), &style);
                node = open.back().element;
                open.pop_back();
            }
            node = node->next;
        }
    }

    void Finish()
    {
        EndParagraph(false);
        for (Link &link : m_page->links)
            TrimBlanks(&link.text);
    }

private:
    // An element whose children are being walked, and the style around it.
    struct Open {
        xmlNodePtr element;
        Style outer;
        bool block;
    };

    // Takes the node in; true when its children are to be walked next, in
    // the style it set.
    bool Enter(xmlNodePtr node, Style *style, std::vector<Open> *open)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            Text(FromUtf8(reinterpret_cast<const char *>(node->content ? node->content : BAD_CAST "")), *style);
            return false;
        }
        if (node->type != XML_ELEMENT_NODE || IsHidden(node))
            return false;
        if (Named(node, {"br"})) {
            EndParagraph(true);
            return false;
        }
        if (Named(node, {"img"})) {
            std::u16string alt = Attribute(node, "alt");
            if (!alt.empty())
                Text(u"[" + alt + u"]", *style);
            return false;
        }
        Open entered{node, *style, IsBlock(node)};
        if (entered.block)
            EndParagraph(false);
        *style = Inner(node, *style);
        if (!node->children) {
            Close(entered, style);
            return false;
        }
        open->push_back(entered);
        return true;
    }

    void Close(const Open &element, Style *style)
    {
        if (element.block)
            EndParagraph(false);
        *style = element.outer;
    }

    Style Inner(xmlNodePtr node, Style style)
    {
        if (Named(node, {"b", "strong", "h1", "h2", "h3"}))
            style.bits |= kBold;
        if (Named(node, {"i", "em"}))
            style.bits |= kItalic;
        if (Named(node, {"pre"}))
            style.pre = true;
        if (Named(node, {"a"}) && HasAttribute(node, "href")) {
            m_page->links.push_back(Link{Attribute(node, "href"), {}});
            style.link = int(m_page->links.size() - 1);
            style.bits |= kUnderline;
        }
        return style;
    }

    void Text(std::u16string_view text, const Style &style)
    {
        for (char16_t c : text) {
            if (style.pre)
                Preformatted(c, style);
            else if (IsCollapsible(c))
                Blank(style);
            else
                Append(c, style);
        }
    }

    void Preformatted(char16_t c, const Style &style)
    {
        if (c == u'\n')
            EndParagraph(true);
        else if (c != u'\r')
            Append(c == u'\t' ? u' ' : c, style);
    }

    // The space is written only when text follows it on the line, in the
    // style of the text it followed.
    void Blank(const Style &style)
    {
        if (m_current.text.empty() || m_pendingSpace)
            return;
        m_pendingSpace = true;
        m_spaceStyle = style;
    }

    void Append(char16_t c, const Style &style)
    {
        if (m_pendingSpace) {
            m_pendingSpace = false;
            Put(u' ', m_spaceStyle);
        }
        Put(c, style);
    }

    void Put(char16_t c, const Style &style)
    {
        std::vector<Run> &runs = m_current.runs;
        if (runs.empty() || runs.back().style != style.bits || runs.back().link != style.link)
            runs.push_back(Run{m_current.text.size(), style.bits, style.link});
        m_current.text.push_back(c);
        if (style.link >= 0)
            m_page->links[size_t(style.link)].text.push_back(c);
    }

    // A forced end (a line break) keeps an empty line.
    void EndParagraph(bool forced)
    {
        m_pendingSpace = false;
        if (m_current.text.empty() && !forced)
            return;
        m_page->paragraphs.push_back(std::move(m_current));
        m_current = Paragraph{};
    }

    Page *m_page;
    Paragraph m_current;
    bool m_pendingSpace = false;
    Style m_spaceStyle;
};

bool KnownEncoding(const std::string &name)
{
    xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(name.c_str());
    if (!handler)
        return false;
    xmlCharEncCloseFunc(handler);
    return true;
}

std::string Lowered(std::string_view bytes)
{
    std::string lowered(bytes);
    for (char &c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lowered;
}

// The charset a meta tag names: <meta charset="x"> or the content of
// <meta http-equiv="Content-Type" content="text/html; charset=x">.
std::string MetaCharset(std::string_view bytes)
{
    std::string head = Lowered(bytes.substr(0, std::min(bytes.size(), kSniffBytes)));
    for (size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 1)) {
        size_t end = head.find('>', meta);
        size_t charset = head.find("charset", meta);
        if (charset == std::string::npos || (end != std::string::npos && charset > end))
            continue;
        size_t at = head.find_first_not_of(" \t\r\n=\"'", charset + 7);
        if (at == std::string::npos)
            return {};
        size_t stop = head.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789._:-", at);
        return std::string(bytes.substr(at, (stop == std::string::npos ? head.size() : stop) - at));
    }
    return {};
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

}  // namespace

std::u16string Page::Text() const
{
    std::u16string text;
    for (const Paragraph &paragraph : paragraphs) {
        if (&paragraph != &paragraphs.front())
            text += u"\r\n";
        text += paragraph.text;
    }
    return text;
}

std::string SniffEncoding(std::string_view bytes)
{
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return "UTF-8";
    if (bytes.starts_with("\xFF\xFE"))
        return "UTF-16LE";
    if (bytes.starts_with("\xFE\xFF"))
        return "UTF-16BE";
    std::string named = MetaCharset(bytes);
    return !named.empty() && KnownEncoding(named) ? named : "UTF-8";
}

Page ParsePage(std::string_view bytes)
{
    Page page;
    if (bytes.empty())
        return page;
    InitialiseOnce();
    std::string encoding = SniffEncoding(bytes);
    htmlDocPtr doc = htmlReadMemory(bytes.data(), int(bytes.size()), nullptr, encoding.c_str(), kParseOptions);
    if (!doc)
        return page;
    PageBuilder builder(&page);
    builder.Walk(doc->children);
    builder.Finish();
    xmlFreeDoc(doc);
    return page;
}

}  // namespace plat::htmlview
