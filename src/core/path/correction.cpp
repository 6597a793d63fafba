/*
 * Measures how much of a corrected output frame falls outside its source. The window's four
 * corners are mapped through the correction into source coordinates, and the resulting
 * quadrilateral is clipped against the frame's four edges, one edge per pass. The area that
 * survives is compared with the area of the whole mapped window.
 */
#include "correction.h"

#include <array>
#include <cmath>
#include <vector>

namespace calm {

namespace {

struct Vertex
{
    double x, y;
};

double area(const std::vector<Vertex>& polygon)
{
    double twice = 0;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vertex& a = polygon[i];
        const Vertex& b = polygon[(i + 1) % polygon.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    // The shoelace sum, whose absolute value serves either winding order.
    return std::abs(twice) / 2;
}

// The part of the polygon on the side of one edge where inside(v) holds
// (Sutherland and Hodgman); cross(a, b) is where the edge meets a -> b.
template <class Inside, class Cross>
std::vector<Vertex> clip(const std::vector<Vertex>& polygon, Inside inside, Cross cross)
{
    std::vector<Vertex> kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Vertex& a = polygon[i];
        const Vertex& b = polygon[(i + 1) % polygon.size()];
        if (inside(a))
            kept.push_back(a);
        // A vertex on the boundary counts as inside; where an edge crosses the boundary, the
        // crossing point follows a.
        if (inside(a) != inside(b))
            kept.push_back(cross(a, b));
    }
    return kept;
}

std::vector<Vertex> clip_x(const std::vector<Vertex>& polygon, double limit, bool below)
{
    return clip(
        polygon, [=](const Vertex& v) { return below ? v.x <= limit : v.x >= limit; },
        [=](const Vertex& a, const Vertex& b) {
            // The denominator is never zero, because this is called only when a and b lie on
            // different sides of the limit.
            const double t = (limit - a.x) / (b.x - a.x);
            return Vertex{limit, a.y + t * (b.y - a.y)};
        });
}

std::vector<Vertex> clip_y(const std::vector<Vertex>& polygon, double limit, bool below)
{
    return clip(
        polygon, [=](const Vertex& v) { return below ? v.y <= limit : v.y >= limit; },
        [=](const Vertex& a, const Vertex& b) {
            const double t = (limit - a.y) / (b.y - a.y);
            return Vertex{a.x + t * (b.x - a.x), limit};
        });
}

} // namespace

double outside_share(const Correction& correction, FrameSize size)
{
    // Integer halving puts the centre where vid.stab puts it: 1920 gives left -960 and right 959,
    // and a width of 5 gives -2 to 2.
    const double left = -(size.width / 2), top = -(size.height / 2);
    const double right = left + size.width - 1, bottom = top + size.height - 1;
    const double c = correction.crop * std::cos(correction.angle);
    const double s = correction.crop * std::sin(correction.angle);
    std::vector<Vertex> window;
    for (const auto& [ox, oy] :
         std::array<Vertex, 4>{{{left, top}, {right, top}, {right, bottom}, {left, bottom}}})
        window.push_back({c * ox - s * oy + correction.x, s * ox + c * oy + correction.y});
    const double whole = area(window);
    // A zero crop or an empty frame size maps the window to no area, which counts as nothing
    // outside.
    if (whole <= 0)
        return 0;
    auto inside = clip_x(window, left, false);
    inside = clip_x(inside, right, true);
    inside = clip_y(inside, top, false);
    inside = clip_y(inside, bottom, true);
    // Fewer than three vertices left means the window and the frame do not overlap, so the whole
    // picture is outside; rounding specks below 1e-12 count as none.
    const double share = inside.size() < 3 ? 1 : 1 - area(inside) / whole;
    return share < 1e-12 ? 0 : share;
}

} // namespace calm
