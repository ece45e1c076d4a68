/*
 * Works out, for one animation element, whether it applies at a given time and how far through its
 * simple duration it is. The constructor reads the attributes once into milliseconds and sorted
 * offset lists; At then picks the latest begin that has passed, and IntervalEnd derives that
 * interval's end from the active duration and the end list. Unbounded durations are carried as the
 * negative kIndefinite, so they have to be tested for before any arithmetic or comparison.
 */
#include "Timing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "SvgTree.h"

namespace vextor {

namespace {

std::string Trim(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// Splits at semicolons and drops empty items, so "0s; ;2s;" gives "0s" and "2s".
std::vector<std::string> SplitList(const std::string &text)
{
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        size_t semi = text.find(';', start);
        std::string item = Trim(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (!item.empty())
            items.push_back(item);
        if (semi == std::string::npos)
            return items;
        start = semi + 1;
    }
}

std::optional<double> ParseNumber(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    char *end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // The whole text has to be used up, so trailing characters such as in "3x" make it no number.
    if (end != text.c_str() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// Each part shifts the earlier ones up by 60: "01:30" gives 1, then 1 * 60 + 30 = 90 seconds,
// returned as 90000 ms. More than three parts are refused.
std::optional<double> ParseFullClock(const std::string &text)
{
    double total = 0;
    size_t start = 0;
    int parts = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        auto part = ParseNumber(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (!part || *part < 0)
            return std::nullopt;
        total = total * 60 + *part;
        if (++parts > 3)
            return std::nullopt;
        if (colon == std::string::npos)
            return total * 1000;
        start = colon + 1;
    }
}

// Items that are no clock value, such as event names, are skipped. At and IntervalEnd rely on the
// ascending order.
std::vector<double> OffsetList(const xmlNode *element, const char *name)
{
    std::vector<double> values;
    auto text = Attribute(element, name);
    if (!text)
        return values;
    for (const std::string &item : SplitList(*text))
        if (auto v = ParseClockValue(item))
            values.push_back(*v);
    std::sort(values.begin(), values.end());
    return values;
}

// "indefinite" gives kIndefinite, a valid value itself, anything else 0.
double CountOrDuration(const xmlNode *element, const char *name, bool isCount)
{
    auto text = Attribute(element, name);
    if (!text)
        return 0;
    std::string value = Trim(*text);
    if (value == "indefinite")
        return kIndefinite;
    auto v = isCount ? ParseNumber(value) : ParseClockValue(value);
    // Missing, malformed, zero and negative values all give 0, so the only negative result is
    // kIndefinite.
    return v && *v > 0 ? *v : 0;
}

}  // namespace

std::optional<double> ParseClockValue(const std::string &raw)
{
    std::string text = Trim(raw);
    bool negative = !text.empty() && text[0] == '-';
    // The sign is taken off here and put back at the end; a second one, as in "--2", makes the
    // number negative and is refused.
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text = Trim(text.substr(1));
    std::optional<double> ms;
    if (text.find(':') != std::string::npos) {
        ms = ParseFullClock(text);
    } else {
        static const struct {
            const char *suffix;
            double scale;
        } kUnits[] = {{"ms", 1}, {"min", 60000}, {"h", 3600000}, {"s", 1000}};
        double scale = 1000;
        for (const auto &unit : kUnits) {
            size_t n = std::char_traits<char>::length(unit.suffix);
            if (text.size() > n && text.compare(text.size() - n, n, unit.suffix) == 0) {
                text.resize(text.size() - n);
                scale = unit.scale;
                break;
            }
        }
        auto v = ParseNumber(text);
        if (v && *v >= 0)
            ms = *v * scale;
    }
    if (!ms)
        return std::nullopt;
    return negative ? -*ms : *ms;
}

Timing::Timing(const xmlNode *element)
{
    // Tests for the attribute, not for an empty list: without "begin" the element starts at 0, but
    // with only unusable begins the list stays empty and it never starts.
    if (Attribute(element, "begin"))
        m_begins = OffsetList(element, "begin");
    else
        m_begins.push_back(0);
    m_ends = OffsetList(element, "end");
    double dur = CountOrDuration(element, "dur", false);
    // Keeps m_dur either positive or kIndefinite, so the divisions in At never meet a zero.
    m_dur = dur > 0 ? dur : kIndefinite;
    m_repeatCount = CountOrDuration(element, "repeatCount", true);
    m_repeatDur = CountOrDuration(element, "repeatDur", false);
    auto fill = Attribute(element, "fill");
    m_freeze = fill && Trim(*fill) == "freeze";
}

std::optional<double> Timing::ActiveDuration() const
{
    bool repeats = m_repeatCount != 0 || m_repeatDur != 0;
    if (!repeats)
        return m_dur;
    double byCount = kIndefinite;
    if (m_repeatCount > 0 && m_dur > 0)
        byCount = m_dur * m_repeatCount;
    double byDur = m_repeatDur > 0 ? m_repeatDur : kIndefinite;
    // Unbounded sides are sorted out first, as std::min would choose the -1. With dur 2000,
    // repeatCount 3 and repeatDur 5000 the result is min(6000, 5000) = 5000.
    if (byCount == kIndefinite)
        return byDur;
    if (byDur == kIndefinite)
        return byCount;
    return std::min(byCount, byDur);
}

std::optional<double> Timing::IntervalEnd(double begin) const
{
    std::optional<double> end;
    auto active = ActiveDuration();
    if (active && *active != kIndefinite)
        end = begin + *active;
    // The list ascends, so the first end not before the begin is the one that counts. Begin 1000
    // with 2000 active and ends 500 and 2500 gives min(3000, 2500) = 2500.
    for (double e : m_ends) {
        if (e >= begin) {
            end = end ? std::min(*end, e) : e;
            break;
        }
    }
    return end;
}

ActiveState Timing::At(double t) const
{
    ActiveState state;
    const double *begin = nullptr;
    // The last match is the latest begin, so a new begin restarts the element even while an
    // earlier interval would still run.
    for (const double &b : m_begins)
        if (b <= t)
            begin = &b;
    if (!begin)
        return state;
    auto end = IntervalEnd(*begin);
    double local = t - *begin;
    // The end itself is outside the interval: at t == end the element is already frozen or gone.
    if (end && t >= *end) {
        if (!m_freeze)
            return state;
        local = *end - *begin;
        state.applies = true;
        if (m_dur == kIndefinite) {
            state.progress = 0;
            return state;
        }
        // Frozen at the end of a whole number of repeats shows the last value.
        double within = std::fmod(local, m_dur);
        // With dur 2000, an interval of 4000 leaves a remainder of 0 and shows progress 1, while
        // one of 3000 leaves 1000 and shows 0.5. An interval of length 0 stays at 0.
        state.progress = (within == 0 && local > 0) ? 1.0 : within / m_dur;
        return state;
    }
    state.applies = true;
    state.progress = m_dur == kIndefinite ? 0 : std::fmod(local, m_dur) / m_dur;
    return state;
}

// The last begin is enough because At prefers it over the earlier ones once it has passed.
std::optional<double> Timing::FiniteEnd() const
{
    if (m_begins.empty())
        return std::nullopt;
    return IntervalEnd(m_begins.back());
}

}  // namespace vextor
