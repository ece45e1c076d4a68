// A parsed document shared by the objects that walk it: the libxml2 tree is
// freed when the last of them lets go.
#pragma once

#include <libxml/tree.h>

#include <memory>

#include "platform/types.h"

namespace plat::xmldom {

class Tree {
public:
    explicit Tree(xmlDocPtr doc) : m_doc(doc) {}
    ~Tree() { xmlFreeDoc(m_doc); }
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;

    xmlDocPtr Doc() const { return m_doc; }

private:
    xmlDocPtr m_doc;
};

using TreeRef = std::shared_ptr<Tree>;

enum class LoadOutcome { Loaded, Unreadable, Malformed, Refused };

// Reads the device file at path and parses it from memory: no network, no
// external entity, no DTD, errors kept quiet. A path naming a URL is
// refused. *tree is set only when the outcome is Loaded.
LoadOutcome LoadTree(LPCWSTR path, TreeRef *tree);

}  // namespace plat::xmldom
