// A page as the HTML view shows it: paragraphs of styled text and the links
// in them, made from a document's bytes. Nothing the document refers to is
// loaded and nothing in it runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat::htmlview {

enum StyleBits : unsigned {
    kBold = 1,
    kItalic = 2,
    kUnderline = 4,
};

// From `start` to the next run's start the text has one style; `link` is
// the index of the link it belongs to, -1 for none.
struct Run {
    size_t start = 0;
    unsigned style = 0;
    int link = -1;
};

// A line of the page before wrapping.
struct Paragraph {
    std::u16string text;
    std::vector<Run> runs;
};

struct Link {
    std::u16string href;
    std::u16string text;
};

struct Page {
    std::vector<Paragraph> paragraphs;
    std::vector<Link> links;  // in document order

    // The text shown, its paragraphs joined by CR LF.
    std::u16string Text() const;
};

// The encoding a byte-order mark or a meta tag names, else UTF-8.
std::string SniffEncoding(std::string_view bytes);

// The page of an HTML document, malformed or not; empty when the parser
// gives nothing.
Page ParsePage(std::string_view bytes);

}  // namespace plat::htmlview
