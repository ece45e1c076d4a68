/*
 * Calculates with attribute values as text and turns path data into points. Interpolate and Add
 * split both strings into numbers and the text between them, require that text to match, work
 * number by number and join the result again; NormaliseColour brings colours into a form where
 * this is possible. For motion, FlattenPath runs a PathReader over the path data to get a
 * polyline, and PointAlong finds a position and direction on it by length.
 */
#include "Values.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vextor {

namespace {

// "translate(10 20)" becomes the gaps "translate(", " " and ")" with the numbers 10 and 20. Split
// adds a last gap even when it is empty, so gaps[0] exists and gaps[i + 1] follows numbers[i].
struct Shape {
    std::vector<std::string> gaps;  // text around the numbers, one more than numbers
    std::vector<double> numbers;
};

bool StartsNumber(const std::string &s, size_t i)
{
    char c = s[i];
    if (std::isdigit(static_cast<unsigned char>(c)))
        return true;
    // A sign or point counts only with a digit behind it, or a sign with a point, as in "-.5".
    if ((c == '-' || c == '+' || c == '.') && i + 1 < s.size()) {
        char d = s[i + 1];
        return std::isdigit(static_cast<unsigned char>(d)) || (c != '.' && d == '.');
    }
    return false;
}

Shape Split(const std::string &s)
{
    Shape shape;
    std::string gap;
    size_t i = 0;
    while (i < s.size()) {
        // A '#' colour or a name's letters are never numbers.
        bool inWord = i > 0 && (std::isalpha(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '#');
        if (!inWord && StartsNumber(s, i)) {
            char *end = nullptr;
            double v = std::strtod(s.c_str() + i, &end);
            size_t used = static_cast<size_t>(end - (s.c_str() + i));
            // StartsNumber looks just one character ahead, so "-.x" gets this far without being a
            // number; its characters then go to the gap one at a time.
            if (used > 0) {
                shape.gaps.push_back(gap);
                gap.clear();
                shape.numbers.push_back(v);
                i += used;
                continue;
            }
        }
        gap += s[i++];
    }
    shape.gaps.push_back(gap);
    return shape;
}

std::string Join(const Shape &shape)
{
    std::string out = shape.gaps[0];
    for (size_t i = 0; i < shape.numbers.size(); i++) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.6g", shape.numbers[i]);
        out += buf;
        out += shape.gaps[i + 1];
    }
    return out;
}

// Removes spaces and commas so that "10,20" and "10 20" count as the same shape.
std::string Squeeze(const std::string &s)
{
    std::string out;
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != ',')
            out += c;
    return out;
}

bool SameShape(const Shape &a, const Shape &b)
{
    if (a.numbers.size() != b.numbers.size())
        return false;
    // Equal counts of numbers mean equal counts of gaps, so b.gaps[i] is in range.
    for (size_t i = 0; i < a.gaps.size(); i++)
        if (Squeeze(a.gaps[i]) != Squeeze(b.gaps[i]))
            return false;
    return true;
}

struct NamedColour {
    const char *name;
    int r, g, b;
};
constexpr NamedColour kColours[] = {
    {"black", 0, 0, 0},       {"silver", 192, 192, 192}, {"gray", 128, 128, 128},  {"grey", 128, 128, 128},
    {"white", 255, 255, 255}, {"maroon", 128, 0, 0},     {"red", 255, 0, 0},       {"purple", 128, 0, 128},
    {"fuchsia", 255, 0, 255}, {"green", 0, 128, 0},      {"lime", 0, 255, 0},      {"olive", 128, 128, 0},
    {"yellow", 255, 255, 0},  {"navy", 0, 0, 128},       {"blue", 0, 0, 255},      {"teal", 0, 128, 128},
    {"aqua", 0, 255, 255},    {"orange", 255, 165, 0},   {"cyan", 0, 255, 255},    {"magenta", 255, 0, 255},
};

std::string Rgb(int r, int g, int b)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "rgb(%d,%d,%d)", r, g, b);
    return buf;
}

int Hex(char c)
{
    if (std::isdigit(static_cast<unsigned char>(c)))
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// Lets a name and a hex colour be interpolated with each other, since both become three decimal
// numbers. Text that is no known colour comes back trimmed.
std::string NormaliseColour(const std::string &raw)
{
    size_t a = raw.find_first_not_of(" \t\r\n");
    size_t b = raw.find_last_not_of(" \t\r\n");
    if (a == std::string::npos)
        return raw;
    std::string v = raw.substr(a, b - a + 1);
    if (v.size() == 4 || v.size() == 7) {
        if (v[0] == '#') {
            // Six entries cover the longer form. After the first bad digit the rest stay unset,
            // and they are not read because ok is false.
            int d[6];
            bool ok = true;
            for (size_t i = 1; i < v.size(); i++)
                ok = ok && (d[i - 1] = Hex(v[i])) >= 0;
            // A short digit stands for itself doubled, which is a factor of 17: "#f80" gives 15 *
            // 17 = 255, 8 * 17 = 136 and 0.
            if (ok && v.size() == 4)
                return Rgb(d[0] * 17, d[1] * 17, d[2] * 17);
            if (ok)
                return Rgb(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]);
        }
    }
    for (const NamedColour &c : kColours)
        if (strcasecmp(v.c_str(), c.name) == 0)
            return Rgb(c.r, c.g, c.b);
    return v;
}

// The result takes its separators from a: "translate(0,0)" to "translate(10 20)" at 0.5 gives
// "translate(5,10)". Texts without numbers have nothing between them and give nothing.
std::optional<std::string> Interpolate(const std::string &a, const std::string &b, double p)
{
    Shape sa = Split(a);
    Shape sb = Split(b);
    if (!SameShape(sa, sb) || sa.numbers.empty())
        return std::nullopt;
    bool integers = a.rfind("rgb(", 0) == 0;
    for (size_t i = 0; i < sa.numbers.size(); i++) {
        double v = sa.numbers[i] + (sb.numbers[i] - sa.numbers[i]) * p;
        // Colour channels stay whole numbers: halfway from 0 to 255 is 127.5, written as 128.
        sa.numbers[i] = integers ? std::lround(v) : v;
    }
    return Join(sa);
}

// Unlike Interpolate, this accepts texts without numbers, in which case a is returned as it is.
// Sums are neither rounded nor limited, colours included.
std::optional<std::string> Add(const std::string &a, const std::string &b)
{
    Shape sa = Split(a);
    Shape sb = Split(b);
    if (!SameShape(sa, sb))
        return std::nullopt;
    for (size_t i = 0; i < sa.numbers.size(); i++)
        sa.numbers[i] += sb.numbers[i];
    return Join(sa);
}

std::vector<double> Numbers(const std::string &text) { return Split(text).numbers; }

namespace {

// Reads path data command by command, holding the current point, the start of the subpath and the
// last control point. It keeps a reference to the string, which must outlive it.
class PathReader {
public:
    explicit PathReader(const std::string &d) : m_d(d) {}

    std::vector<Point> Read()
    {
        char command = 0;
        while (SkipSpace()) {
            // Without a letter the previous command repeats with new numbers. Numbers before any
            // command end the reading.
            if (std::isalpha(static_cast<unsigned char>(m_d[m_pos])))
                command = m_d[m_pos++];
            else if (!command)
                break;
            // Bad data ends the reading, but the points gathered so far are kept.
            if (!Step(command))
                break;
            // Further pairs after a move are lines, so "M0 0 10 0" draws to (10, 0).
            if (command == 'M')
                command = 'L';
            else if (command == 'm')
                command = 'l';
        }
        return m_line;
    }

private:
    bool SkipSpace()
    {
        while (m_pos < m_d.size() && (std::isspace(static_cast<unsigned char>(m_d[m_pos])) || m_d[m_pos] == ','))
            m_pos++;
        return m_pos < m_d.size();
    }

    bool Number(double *v)
    {
        if (!SkipSpace())
            return false;
        char *end = nullptr;
        *v = std::strtod(m_d.c_str() + m_pos, &end);
        size_t used = static_cast<size_t>(end - (m_d.c_str() + m_pos));
        if (used == 0)
            return false;
        m_pos += used;
        return true;
    }

    bool Numbers(double *v, int n)
    {
        for (int i = 0; i < n; i++)
            if (!Number(&v[i]))
                return false;
        return true;
    }

    void LineTo(Point p)
    {
        m_line.push_back(p);
        m_current = p;
    }

    void Curve(Point c1, Point c2, Point end)
    {
        // Copied because LineTo moves m_current at each of the 16 steps, while the formula needs
        // the original start. At i = 16, t is 1 and the point is the end itself.
        Point start = m_current;
        for (int i = 1; i <= 16; i++) {
            double t = i / 16.0, u = 1 - t;
            LineTo({u * u * u * start.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x,
                    u * u * u * start.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y});
        }
        m_control = c2;
    }

    bool Step(char command)
    {
        bool rel = std::islower(static_cast<unsigned char>(command));
        Point base = rel ? m_current : Point{};
        // Seven is the most that a command takes, for the arc.
        double v[7];
        switch (std::toupper(static_cast<unsigned char>(command))) {
        case 'M':
            if (!Numbers(v, 2))
                return false;
            m_current = m_start = {base.x + v[0], base.y + v[1]};
            m_line.push_back(m_current);
            m_control = m_current;
            return true;
        case 'L':
            if (!Numbers(v, 2))
                return false;
            LineTo({base.x + v[0], base.y + v[1]});
            break;
        case 'H':
            if (!Numbers(v, 1))
                return false;
            LineTo({(rel ? m_current.x : 0) + v[0], m_current.y});
            break;
        case 'V':
            if (!Numbers(v, 1))
                return false;
            LineTo({m_current.x, (rel ? m_current.y : 0) + v[0]});
            break;
        case 'C':
            if (!Numbers(v, 6))
                return false;
            Curve({base.x + v[0], base.y + v[1]}, {base.x + v[2], base.y + v[3]}, {base.x + v[4], base.y + v[5]});
            return true;
        case 'S': {
            if (!Numbers(v, 4))
                return false;
            // Mirrors the last control point at the current point, so the curve goes on smoothly:
            // control (8, 4) and current (10, 4) give (12, 4).
            Point c1{2 * m_current.x - m_control.x, 2 * m_current.y - m_control.y};
            Curve(c1, {base.x + v[0], base.y + v[1]}, {base.x + v[2], base.y + v[3]});
            return true;
        }
        case 'Q':
            if (!Numbers(v, 4))
                return false;
            Quadratic({base.x + v[0], base.y + v[1]}, {base.x + v[2], base.y + v[3]});
            return true;
        case 'T': {
            if (!Numbers(v, 2))
                return false;
            Point c{2 * m_current.x - m_control.x, 2 * m_current.y - m_control.y};
            Quadratic(c, {base.x + v[0], base.y + v[1]});
            return true;
        }
        case 'A':
            if (!Numbers(v, 7))
                return false;
            // The radii, rotation and flags are read only to get past them; just the end point is
            // used.
            LineTo({base.x + v[5], base.y + v[6]});
            break;
        case 'Z':
            LineTo(m_start);
            break;
        default:
            return false;
        }
        // Reached by commands that draw straight lines. With the control point on the current
        // point, a following S or T mirrors it onto itself.
        m_control = m_current;
        return true;
    }

    // Raises the quadratic curve to the cubic of the same outline, whose control points lie two
    // thirds of the way from each end to c.
    void Quadratic(Point c, Point end)
    {
        Point start = m_current;
        Curve({start.x + 2.0 / 3 * (c.x - start.x), start.y + 2.0 / 3 * (c.y - start.y)},
              {end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)}, end);
        // Must follow Curve, which leaves its cubic control point here; T needs the quadratic one
        // to mirror.
        m_control = c;
    }

    const std::string &m_d;
    size_t m_pos = 0;
    Point m_current;
    Point m_start;
    Point m_control;
    std::vector<Point> m_line;
};

}  // namespace

std::vector<Point> FlattenPath(const std::string &d) { return PathReader(d).Read(); }

// On (0,0), (10,0), (10,10) with p = 0.75 the wanted length is 15 of 20: the first segment takes
// 10, and half of the second gives (10, 5) at 90 degrees. On a corner the segment that ends there
// sets the angle.
Point PointAlong(const std::vector<Point> &line, double p, double *angle)
{
    *angle = 0;
    if (line.empty())
        return {};
    double total = 0;
    for (size_t i = 1; i < line.size(); i++)
        total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    double want = total * std::clamp(p, 0.0, 1.0);
    for (size_t i = 1; i < line.size(); i++) {
        double dx = line[i].x - line[i - 1].x, dy = line[i].y - line[i - 1].y;
        double length = std::hypot(dx, dy);
        // A segment without length has no direction and would divide by zero below.
        if (length == 0)
            continue;
        *angle = std::atan2(dy, dx) * 180 / M_PI;
        // Rounding can leave slightly more than the last segment's length, so that segment takes
        // the rest, with its fraction held to 1.
        if (want <= length || i + 1 == line.size()) {
            double f = std::min(want / length, 1.0);
            return {line[i - 1].x + dx * f, line[i - 1].y + dy * f};
        }
        want -= length;
    }
    // Reached when no segment ended the walk, for example when there is one point or all points
    // coincide.
    return line.back();
}

}  // namespace vextor
