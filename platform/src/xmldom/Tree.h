// A parsed document shared by the objects that walk it: the libxml2 tree is
// freed when the last of them lets go.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::xmldom {

class Tree {
public:
    explicit Tree(xmlDocPtr doc) : m_doc(doc) {}
    ~Tree();
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;

    xmlDocPtr Doc() const { return m_doc; }

    // A new element of the document outside its tree. It is freed with the
    // document unless it was appended somewhere by then.
    xmlNodePtr NewElement(const std::string &name);

private:
    xmlDocPtr m_doc;
    std::mutex m_lock;
    std::vector<xmlNodePtr> m_created;
};

using TreeRef = std::shared_ptr<Tree>;

enum class LoadOutcome { Loaded, Unreadable, Malformed, Refused };

// Reads the device file at path and parses it from memory: no network, no
// external entity, no DTD, errors kept quiet. A path naming a URL is
// refused. *tree is set only when the outcome is Loaded.
LoadOutcome LoadTree(LPCWSTR path, TreeRef *tree);

// The same for text already in memory (UTF-8, whatever its declaration
// says). *errorLine, when given, receives the line of the first error of a
// malformed text.
LoadOutcome ParseTree(const std::string &utf8, TreeRef *tree, int *errorLine = nullptr);

// A document with nothing in it, for building one from scratch.
TreeRef EmptyTree();

// The node and its children as XML text (UTF-8); a document node gives its
// children in turn.
std::string Serialise(xmlNodePtr node);

}  // namespace plat::xmldom
