// The animation elements of a drawing applied at one time: each one that is
// active (or frozen) writes its value into its target, in document order,
// then every animation element leaves the tree.
#pragma once

#include <libxml/tree.h>

namespace vextor {

void ApplyAnimations(xmlDoc *doc, double t);
// The end of the last finite animation in ms; 0 for a still drawing or
// one whose animations never end.
double PlayTime(const xmlDoc *doc);

}  // namespace vextor
