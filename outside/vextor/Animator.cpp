/*
 * Turns a drawing with timed elements into a still one. For each animation element, Timing gives
 * its progress at the asked time, Target finds the element it changes, and an Animation builds
 * keyframes, picks or interpolates a value and writes it as an attribute. Values are written
 * straight into the tree, so a later element reads as its base what an earlier one wrote. Removal
 * waits until all have been applied, because targets are found through parents and references.
 */
#include "Animator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "SvgTree.h"
#include "Timing.h"
#include "Values.h"

namespace vextor {

namespace {

constexpr const char *kAnimationNames[] = {"animate", "set", "animateColor", "animateTransform", "animateMotion"};

// Also used to refuse an animation as a target, so the list of names decides what is applied, what
// is removed and what cannot be written to.
bool IsAnimation(const xmlNode *node)
{
    for (const char *name : kAnimationNames)
        if (IsSvgElement(node, name))
            return true;
    return false;
}

// Walks depth first along the siblings, which gives document order. Text and comment nodes are
// passed over.
void Collect(xmlNode *first, std::vector<xmlNode *> *out)
{
    for (xmlNode *node = first; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        // Animations never nest: what lies inside one is not collected, so
        // removing them frees nothing twice.
        if (IsAnimation(node))
            out->push_back(node);
        else
            Collect(node->children, out);
    }
}

// The search starts at the root's children, so the root itself is never in the list. A document
// without a root gives an empty list.
std::vector<xmlNode *> Animations(const xmlDoc *doc)
{
    std::vector<xmlNode *> list;
    xmlNode *root = xmlDocGetRootElement(doc);
    if (root)
        Collect(root->children, &list);
    return list;
}

// Splits at semicolons, trims each item and drops blank ones: " 0; 10 ;;20;" gives "0", "10" and
// "20".
std::vector<std::string> SplitValues(const std::string &text)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t semi = text.find(';', start);
        std::string item = text.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        size_t a = item.find_first_not_of(" \t\r\n");
        if (a != std::string::npos)
            items.push_back(item.substr(a, item.find_last_not_of(" \t\r\n") - a + 1));
        if (semi == std::string::npos)
            return items;
        start = semi + 1;
    }
}

// Without a reference the animation works on its parent. A reference must have the form "#id"; a
// lone "#" or anything outside the document gives null, and the caller then skips the element.
xmlNode *Target(xmlNode *animation)
{
    auto href = Href(animation);
    if (!href)
        return animation->parent;
    if (href->size() < 2 || (*href)[0] != '#')
        return nullptr;
    // This finds just the attributes libxml2 has registered as IDs, hence the walk over the tree
    // below.
    xmlAttr *id = xmlGetID(animation->doc, reinterpret_cast<const xmlChar *>(href->c_str() + 1));
    if (id)
        return id->parent;
    // Documents without a DTD have only "id" attributes: look them up.
    std::vector<xmlNode *> stack{xmlDocGetRootElement(animation->doc)};
    // Each stack entry is the head of a sibling list, possibly null. A whole level is searched
    // before its children, so with duplicate ids a later sibling wins over an element nested in an
    // earlier one.
    while (!stack.empty()) {
        xmlNode *node = stack.back();
        stack.pop_back();
        for (; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE)
                continue;
            if (Attribute(node, "id") == href->substr(1))
                return node;
            stack.push_back(node->children);
        }
    }
    return nullptr;
}

// The times belong to the values by index and count as valid when both lists have the same length.
struct Keyframes {
    std::vector<std::string> values;
    std::vector<double> keyTimes;
    bool discrete = false;
};

// The value at progress p, or nothing when there is no value.
std::optional<std::string> ValueAt(const Keyframes &k, double p)
{
    size_t n = k.values.size();
    if (n == 0)
        return std::nullopt;
    if (n == 1)
        return k.values[0];
    std::vector<double> times = k.keyTimes;
    // Missing or mismatched times are replaced by even ones. Three values get 0, 0.5 and 1 when
    // interpolated, but 0, 1/3 and 2/3 when discrete, so that the last one also has a share of the
    // time.
    if (times.size() != n) {
        times.clear();
        size_t segments = k.discrete ? n : n - 1;
        for (size_t i = 0; i < n; i++)
            times.push_back(static_cast<double>(i) / static_cast<double>(segments));
    }
    // The last value whose time has been reached holds: with times 0, 1/3 and 2/3, progress 0.5
    // gives the second.
    if (k.discrete) {
        size_t index = 0;
        for (size_t i = 0; i < n; i++)
            if (times[i] <= p)
                index = i;
        return k.values[index];
    }
    if (p >= times.back())
        return k.values.back();
    for (size_t i = 0; i + 1 < n; i++) {
        if (p < times[i + 1]) {
            double span = times[i + 1] - times[i];
            // With times 0, 0.5 and 1, progress 0.75 lies in the second segment at f = 0.5. A
            // segment without length counts as finished, which avoids dividing by zero, and
            // progress before the first time is clamped to the first value.
            double f = span > 0 ? (p - times[i]) / span : 1.0;
            auto v = Interpolate(k.values[i], k.values[i + 1], std::max(0.0, f));
            // Values that cannot be interpolated switch over halfway through the segment.
            return v ? v : (f < 0.5 ? k.values[i] : k.values[i + 1]);
        }
    }
    return k.values.back();
}

// Holds borrowed pointers into the tree, so it must not outlive the document or the removal of the
// animation elements.
class Animation {
public:
    Animation(xmlNode *element, xmlNode *target) : m_element(element), m_target(target) {}

    void Apply(double progress)
    {
        if (IsSvgElement(m_element, "animateMotion"))
            ApplyMotion(progress);
        else if (IsSvgElement(m_element, "animateTransform"))
            ApplyTransform(progress);
        else
            ApplyAttribute(progress);
    }

private:
    std::string AttributeName() const { return Attribute(m_element, "attributeName").value_or(""); }

    // Colours pass through NormaliseColour before they become keyframes, so that both ends of a
    // segment, and the base, went through the same conversion.
    bool IsColour(const std::string &name) const
    {
        return IsSvgElement(m_element, "animateColor") || name == "fill" || name == "stroke" ||
               name == "stop-color" || name == "flood-color" || name == "lighting-color" || name == "color";
    }

    // A "values" list takes precedence over from, to and by, and "to" over "by". A missing "from"
    // starts at the base. When nothing usable is given, or Add finds no sum, the frames stay empty
    // and the target is left as it is.
    Keyframes Frames(const std::string &base, bool colour) const
    {
        Keyframes k;
        auto norm = [colour](const std::string &v) { return colour ? NormaliseColour(v) : v; };
        auto calcMode = Attribute(m_element, "calcMode");
        k.discrete = IsSvgElement(m_element, "set") || (calcMode && *calcMode == "discrete");
        if (auto values = Attribute(m_element, "values")) {
            for (const std::string &v : SplitValues(*values))
                k.values.push_back(norm(v));
            if (auto times = Attribute(m_element, "keyTimes"))
                for (const std::string &t : SplitValues(*times))
                    k.keyTimes.push_back(std::atof(t.c_str()));
            return k;
        }
        auto from = Attribute(m_element, "from");
        auto to = Attribute(m_element, "to");
        auto by = Attribute(m_element, "by");
        // One keyframe is enough here: ValueAt returns a single value at any progress.
        if (IsSvgElement(m_element, "set")) {
            if (to)
                k.values.push_back(norm(*to));
            return k;
        }
        std::string start = norm(from.value_or(base));
        if (to) {
            k.values = {start, norm(*to)};
        } else if (by) {
            auto sum = Add(start, norm(*by));
            if (sum)
                k.values = {start, *sum};
        }
        return k;
    }

    void ApplyAttribute(double progress)
    {
        std::string name = AttributeName();
        // What a drawing refers to is never animated: the reference is where
        // it could reach outside.
        if (name.empty() || name.find("href") != std::string::npos)
            return;
        bool colour = IsColour(name);
        std::string base = Attribute(m_target, name.c_str()).value_or("");
        if (colour)
            base = NormaliseColour(base);
        if (auto v = ValueAt(Frames(base, colour), progress))
            SetAttribute(m_target, name.c_str(), *v);
    }

    // The keyframes hold just the arguments, which are wrapped in the type: "10,5" becomes
    // "translate(10,5)". A missing "from" starts at "0", since the target's own transform is no
    // argument list.
    void ApplyTransform(double progress)
    {
        std::string name = Attribute(m_element, "attributeName").value_or("transform");
        std::string type = Attribute(m_element, "type").value_or("translate");
        auto v = ValueAt(Frames("0", false), progress);
        if (!v)
            return;
        std::string value = type + "(" + *v + ")";
        auto additive = Attribute(m_element, "additive");
        auto base = Attribute(m_target, name.c_str());
        // A sum goes behind the existing transform and so acts inside its coordinates: "scale(2)"
        // becomes "scale(2) translate(10)". Otherwise the old transform is replaced.
        if (additive && *additive == "sum" && base)
            value = *base + " " + value;
        SetAttribute(m_target, name.c_str(), value);
    }

    // Tries an mpath child first, then the "path" attribute, then points made from the keyframes,
    // where "0,0;100,50" gives a line of two points.
    std::vector<Point> MotionPath() const
    {
        for (xmlNode *child = m_element->children; child; child = child->next) {
            if (!IsSvgElement(child, "mpath"))
                continue;
            xmlNode *path = Target(child);
            // An mpath without a reference resolves to its parent, which is this animation and not
            // a path.
            if (path && path != m_element)
                return FlattenPath(Attribute(path, "d").value_or(""));
        }
        if (auto d = Attribute(m_element, "path"))
            return FlattenPath(*d);
        std::vector<Point> line;
        Keyframes k = Frames("0,0", false);
        for (const std::string &v : k.values) {
            std::vector<double> n = Numbers(v);
            if (n.size() >= 2)
                line.push_back({n[0], n[1]});
        }
        return line;
    }

    void ApplyMotion(double progress)
    {
        std::vector<Point> line = MotionPath();
        if (line.empty())
            return;
        double angle = 0;
        Point at = PointAlong(line, progress, &angle);
        char buf[128];
        std::snprintf(buf, sizeof buf, "translate(%.6g,%.6g)", at.x, at.y);
        std::string value = buf;
        std::string rotate = Attribute(m_element, "rotate").value_or("0");
        // A number is a fixed angle; text that is no number reads as 0 and adds no rotation.
        double turn = rotate == "auto" ? angle : rotate == "auto-reverse" ? angle + 180 : std::atof(rotate.c_str());
        if (turn != 0) {
            std::snprintf(buf, sizeof buf, " rotate(%.6g)", turn);
            value += buf;
        }
        // The motion stands in front of the target's own transform, so the shape is first
        // transformed as before, then turned, then moved.
        if (auto base = Attribute(m_target, "transform"))
            value += " " + *base;
        SetAttribute(m_target, "transform", value);
    }

    xmlNode *m_element;
    xmlNode *m_target;
};

}  // namespace

void ApplyAnimations(xmlDoc *doc, double t)
{
    for (xmlNode *element : Animations(doc)) {
        ActiveState state = Timing(element).At(t);
        xmlNode *target = Target(element);
        if (state.applies && target && !IsAnimation(target))
            Animation(element, target).Apply(state.progress);
    }
    // Unlinking comes first because xmlFreeNode does not detach a node from its parent and
    // siblings.
    for (xmlNode *element : Animations(doc)) {
        xmlUnlinkNode(element);
        xmlFreeNode(element);
    }
}

// Ends of 2000 and 5000 beside an endless animation give 5000. It must see the tree before
// ApplyAnimations, which removes the elements it measures.
double PlayTime(const xmlDoc *doc)
{
    double end = 0;
    for (xmlNode *element : Animations(doc)) {
        auto e = Timing(element).FiniteEnd();
        if (e && *e > end)
            end = *e;
    }
    return end;
}

}  // namespace vextor
