// Animation values: interpolation between two values of the same shape
// (numbers inside the same text, colours as rgb()), and points along a
// motion path.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vextor {

// Colour names and #rgb/#rrggbb become "rgb(r,g,b)"; other text is kept.
std::string NormaliseColour(const std::string &value);
// The value a fraction p of the way from a to b; nothing when they differ
// in shape and cannot be interpolated.
std::optional<std::string> Interpolate(const std::string &a, const std::string &b, double p);
// a + b, number by number; nothing when their shapes differ.
std::optional<std::string> Add(const std::string &a, const std::string &b);
std::vector<double> Numbers(const std::string &text);

struct Point {
    double x = 0;
    double y = 0;
};

// A path's outline as a polyline (curves flattened, arcs as chords).
std::vector<Point> FlattenPath(const std::string &d);
// The point a fraction p of the polyline's length along it, and its
// direction in degrees.
Point PointAlong(const std::vector<Point> &line, double p, double *angle);

}  // namespace vextor
