/*
 * Reads rights XML into grants and converts dates to seconds since 1601. ParseDrmRights walks the
 * libxml2 tree from rights through agreement to permission, adding to one result object on the
 * way. A permission with anything not understood in it is dropped while the others stay; the text
 * as a whole fails when it is empty, too large or not XML, has another root element or holds no
 * agreement. Grant dates and DrmNow share one unit, so they compare directly. Strings are copied
 * out of the tree before it is freed.
 */
#include "shell/DrmRights.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <memory>
#include <mutex>

#include "internal/Clock.h"
#include "platform/shell.h"
#include "shell/DrmText.h"

namespace plat {
namespace {

// A rights object is a few hundred bytes; far larger text is not one.
constexpr size_t kMaxRightsBytes = 64 * 1024;
// No network, no DTD loading, no entity substitution.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
constexpr int64_t kUnitsPerSecond = 10000000;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDaysTo1970 = 134774;

struct DocFree {
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using DocPtr = std::unique_ptr<xmlDoc, DocFree>;

bool Named(const xmlNode *node, const char *name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST name);
}

const xmlNode *Child(const xmlNode *parent, const char *name)
{
    // A null parent gives null, so lookups can be chained without a test at each step.
    for (const xmlNode *child = parent ? parent->children : nullptr; child; child = child->next) {
        if (Named(child, name))
            return child;
    }
    return nullptr;
}

// Only the element's own text: entity references are not expanded.
std::string TextOf(const xmlNode *node)
{
    std::string text;
    for (const xmlNode *child = node->children; child; child = child->next) {
        if ((child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) && child->content)
            text += reinterpret_cast<const char *>(child->content);
    }
    return std::string(TrimText(text));
}

bool ParseCount(const std::string &text, int *count)
{
    // INT_MAX, 2147483647, has ten digits, so longer text is refused, and ten digits cannot
    // overflow the long long below.
    if (text.empty() || text.size() > 10)
        return false;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    // Zero is refused as well, so a permission with a count of 0 is dropped.
    if (value <= 0 || value > INT_MAX)
        return false;
    *count = int(value);
    return true;
}

bool ParseWindow(const xmlNode *datetime, DrmGrant *grant)
{
    for (const xmlNode *child = datetime->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // Any element other than start and end leaves `edge` null and fails the window. An edge
        // that is absent keeps its 0, open on that side.
        int64_t *edge = Named(child, "start") ? &grant->notBefore : Named(child, "end") ? &grant->notAfter : nullptr;
        if (!edge || !ParseDrmDateTime(TextOf(child), edge))
            return false;
    }
    return true;
}

// False when a constraint this device cannot enforce limits the permission.
bool ParseConstraint(const xmlNode *constraint, DrmGrant *grant)
{
    for (const xmlNode *child = constraint->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        // A repeated count overwrites the one before. On failure the grant may be half filled, so
        // the caller must throw it away.
        if (Named(child, "count")) {
            if (!ParseCount(TextOf(child), &grant->remaining))
                return false;
        } else if (!Named(child, "datetime") || !ParseWindow(child, grant)) {
            return false;
        }
    }
    return true;
}

DWORD RightOf(const xmlNode *node)
{
    static const std::pair<const char *, DWORD> kRights[] = {
        {"play", FDRRF_PLAY}, {"display", FDRRF_DISPLAY}, {"execute", FDRRF_EXECUTE}, {"print", FDRRF_PRINT}};
    for (const auto &[name, right] : kRights) {
        if (Named(node, name))
            return right;
    }
    return 0;
}

bool HasGrant(const DrmRightsObject &rights, DWORD right)
{
    for (const DrmGrant &grant : rights.grants) {
        if (grant.right == right)
            return true;
    }
    return false;
}

void ParsePermission(const xmlNode *permission, DrmRightsObject *rights)
{
    for (const xmlNode *child = permission->children; child; child = child->next) {
        DWORD right = child->type == XML_ELEMENT_NODE ? RightOf(child) : 0;
        // The first usable grant of a right wins, across all agreements of the object. A dropped
        // permission was not recorded, so a later one for the same right still gets its chance.
        if (!right || HasGrant(*rights, right))
            continue;
        DrmGrant grant;
        grant.right = right;
        bool usable = true;
        // A permission without child elements passes untouched: unlimited count, no dates. The
        // loop stops at the first element that is no constraint or holds one that cannot be
        // enforced.
        for (const xmlNode *inner = child->children; inner && usable; inner = inner->next) {
            if (inner->type == XML_ELEMENT_NODE)
                usable = Named(inner, "constraint") && ParseConstraint(inner, &grant);
        }
        if (usable)
            rights->grants.push_back(grant);
    }
}

void ParseAgreement(const xmlNode *agreement, DrmRightsObject *rights)
{
    const xmlNode *uid = Child(Child(Child(agreement, "asset"), "context"), "uid");
    // The first uid with text names the asset; later agreements do not replace it.
    if (uid && rights->assetUid.empty())
        rights->assetUid = TextOf(uid);
    for (const xmlNode *child = agreement->children; child; child = child->next) {
        if (Named(child, "permission"))
            ParsePermission(child, rights);
    }
}

DocPtr ReadDocument(std::string_view xml)
{
    static std::once_flag once;
    // Threads may arrive here together; the parser library must be set up once, before the first
    // read.
    std::call_once(once, [] { xmlInitParser(); });
    // The cast to int is exact because ParseDrmRights has already limited the size. Text that
    // cannot be parsed gives a null document.
    return DocPtr(xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, kParseOptions));
}

bool Digits(std::string_view text, size_t at, size_t count, int *value)
{
    *value = 0;
    // The caller guarantees that the text reaches to at + count; there is no bounds test here.
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        *value = *value * 10 + (text[i] - '0');
    }
    return true;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    // January and February count as the end of the year before, which puts the leap day last. For
    // 1970-01-01 the year becomes 1969: era 4, year of era 369, day of year 306 and day of era
    // 135080. 4 * 146097 + 135080 is 719468, and taking off that constant leaves day 0.
    year -= month <= 2;
    int64_t era = (year >= 0 ? year : year - 399) / 400;
    int64_t yearOfEra = year - era * 400;
    int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int DaysInMonth(int year, int month)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Century years are leap years only when 400 divides them: February has 28 days in 1900 and 29
    // in 2000.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

bool ParseDrmRights(std::string_view xml, DrmRightsObject *rights)
{
    if (xml.empty() || xml.size() > kMaxRightsBytes)
        return false;
    DocPtr doc = ReadDocument(xml);
    const xmlNode *root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root || !Named(root, "rights"))
        return false;
    DrmRightsObject parsed;
    bool agreed = false;
    for (const xmlNode *child = root->children; child; child = child->next) {
        if (!Named(child, "agreement"))
            continue;
        agreed = true;
        ParseAgreement(child, &parsed);
    }
    // An agreement whose permissions were all dropped still counts, so success can come with an
    // empty list of grants.
    if (!agreed)
        return false;
    *rights = std::move(parsed);
    return true;
}

bool ParseDrmDateTime(std::string_view text, int64_t *seconds)
{
    // The "Z" changes nothing in the result: a text without it is read as UTC too.
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z'))
        text.remove_suffix(1);
    int year, month, day, hour, minute, second;
    // The length test must stay first, since the fixed positions and Digits read without looking
    // at the size.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't') ||
        text[13] != ':' || text[16] != ':' || !Digits(text, 0, 4, &year) || !Digits(text, 5, 2, &month) ||
        !Digits(text, 8, 2, &day) || !Digits(text, 11, 2, &hour) || !Digits(text, 14, 2, &minute) ||
        !Digits(text, 17, 2, &second))
        return false;
    // The month is checked before DaysInMonth uses it as an index. Years from 1601 on keep the
    // result from going negative.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    // 1970-01-01T00:00:00 has 0 + 134774 days, which makes 11644473600 seconds.
    int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
    *seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    return true;
}

int64_t DrmNow()
{
    // Parts of a second are cut off, matching the whole seconds of the parsed dates.
    return int64_t(ClockUtc() / kUnitsPerSecond);
}

}  // namespace plat
