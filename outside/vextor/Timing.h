// SMIL timing of one animation element: offset begins, dur, end,
// repeatCount, repeatDur and fill. Event and sync-base begins never start.
#pragma once

#include <libxml/tree.h>

#include <optional>
#include <string>
#include <vector>

namespace vextor {

constexpr double kIndefinite = -1.0;

// A clock value ("2s", "500ms", "1.5", "00:01.5", "1min", "1h") in ms.
std::optional<double> ParseClockValue(const std::string &text);

struct ActiveState {
    bool applies = false;  // active, or frozen after its end
    double progress = 0;   // 0..1 within the current simple duration
};

class Timing {
public:
    explicit Timing(const xmlNode *element);

    // Where the element stands at time t (ms).
    ActiveState At(double t) const;
    // The end of the last interval; nothing when it never starts or never ends.
    std::optional<double> FiniteEnd() const;

private:
    std::optional<double> ActiveDuration() const;  // kIndefinite when unbounded
    std::optional<double> IntervalEnd(double begin) const;

    std::vector<double> m_begins;
    std::vector<double> m_ends;
    double m_dur = kIndefinite;
    double m_repeatCount = 0;  // 0 unset, kIndefinite indefinite
    double m_repeatDur = 0;    // 0 unset, kIndefinite indefinite
    bool m_freeze = false;
};

}  // namespace vextor
