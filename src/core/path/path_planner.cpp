#include "path_planner.h"

#include "banded_matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace calm {

namespace {

// Bending is measured by the third differences: a path that eases from
// still into a pan costs nothing at the start of the pan.
constexpr int order = 3;
constexpr std::array<double, order + 1> difference = {-1, 3, -3, 1};
constexpr std::size_t unknowns_per_frame = 3; // the turn, the shift in x and in y

// What a corner outside the frame costs (Huber's loss): the square of its
// distance out up to soft_zone pixels, from there on border_force for each
// further pixel. Against the corrections' own cost of one per pixel squared
// this keeps the window inside wherever the path has room; where it has
// none, the path gives way at a bounded force instead of following the
// shaking frame's edge. Corners are held border_margin pixels inside.
constexpr double border_force = 1000;
constexpr double soft_zone = 3;
constexpr double border_margin = 1;
constexpr int most_rounds = 100;
// Pixels (and radians) within which a step no longer changes the path.
constexpr double settled_within = 1e-6;

// The correction that holds the first frame's view in every frame.
std::vector<Correction> hold_still(const std::vector<PathPoint>& path, double crop)
{
    std::vector<Correction> corrections;
    corrections.reserve(path.size());
    for (const PathPoint& p : path) {
        // B_n = C_n^-1 applied to the window: R(-a) (o - t)
        const double c = std::cos(p.angle), s = std::sin(p.angle);
        corrections.push_back({-p.angle, -(c * p.x + s * p.y), -(-s * p.x + c * p.y), crop});
    }
    return corrections;
}

// Straying and bending as x^T A x - 2 b^T x over the unknowns (turn, x, y)
// of each frame.
struct Quadratic
{
    BandedMatrix a;
    std::vector<double> b;
};

Quadratic straying_and_bending(const std::vector<PathPoint>& path, FrameSize size,
                               const PlanSettings& settings)
{
    const std::size_t frames = path.size();
    // A turn counts as the pixels it moves the window's corners by.
    const double turn_weight = std::pow(settings.crop * std::hypot(size.width, size.height) / 2, 2);
    const double bending = std::pow(settings.cut_off_frames / (2 * std::numbers::pi), 2 * order);
    Quadratic q{BandedMatrix(unknowns_per_frame * frames, unknowns_per_frame * order + 2),
                std::vector<double>(unknowns_per_frame * frames, 0.0)};
    for (std::size_t n = 0; n < frames; ++n) {
        q.a.at(3 * n, 3 * n) += turn_weight;
        q.a.at(3 * n + 1, 3 * n + 1) += 1;
        q.a.at(3 * n + 2, 3 * n + 2) += 1;
    }
    // bending |D (path + correction)|^2, D the third differences; the shift
    // turns with the frame: U_n = T_n + R(a_n) d_n.
    for (std::size_t j = 0; j + order < frames; ++j) {
        double turn = 0, x = 0, y = 0; // D applied to the real path at row j
        for (std::size_t i = 0; i <= order; ++i) {
            turn += difference[i] * path[j + i].angle;
            x += difference[i] * path[j + i].x;
            y += difference[i] * path[j + i].y;
        }
        for (std::size_t i = 0; i <= order; ++i) {
            const std::size_t n = j + i;
            const double c = std::cos(path[n].angle), s = std::sin(path[n].angle);
            q.b[3 * n] -= bending * turn_weight * difference[i] * turn;
            q.b[3 * n + 1] -= bending * difference[i] * (c * x + s * y); // R(a_n)^T (D T)_j
            q.b[3 * n + 2] -= bending * difference[i] * (-s * x + c * y);
            for (std::size_t k = 0; k <= i; ++k) {
                const std::size_t m = j + k;
                const double weight = bending * difference[i] * difference[k];
                q.a.at(3 * n, 3 * m) += weight * turn_weight;
                // R(a_n)^T R(a_m) = R(a_m - a_n)
                const double d = path[m].angle - path[n].angle;
                q.a.at(3 * n + 1, 3 * m + 1) += weight * std::cos(d);
                q.a.at(3 * n + 2, 3 * m + 2) += weight * std::cos(d);
                q.a.at(3 * n + 2, 3 * m + 1) += weight * std::sin(d);
                if (n != m)
                    q.a.at(3 * n + 1, 3 * m + 2) -= weight * std::sin(d);
            }
        }
    }
    return q;
}

// One coordinate of one corner: g . (turn, x, y) + h, kept within [low, high].
struct CornerBound
{
    std::array<double, 3> g;
    double h;
    double low, high;

    double value(const std::vector<double>& x, std::size_t frame) const
    {
        return g[0] * x[3 * frame] + g[1] * x[3 * frame + 1] + g[2] * x[3 * frame + 2] + h;
    }
};

// Output corner o goes to crop (o + turn J o) + shift, J o = (-o_y, o_x):
// the turn linearised, which errs inwards.
std::array<CornerBound, 8> corner_bounds(FrameSize size, double crop)
{
    const double left = -(size.width / 2), top = -(size.height / 2);
    const double right = left + size.width - 1, bottom = top + size.height - 1;
    std::array<CornerBound, 8> bounds{};
    std::size_t i = 0;
    for (const double ox : {left, right})
        for (const double oy : {top, bottom}) {
            bounds[i++] = {
                {-crop * oy, 1, 0}, crop * ox, left + border_margin, right - border_margin};
            bounds[i++] = {
                {crop * ox, 0, 1}, crop * oy, top + border_margin, bottom - border_margin};
        }
    return bounds;
}

// How far out a value lies: negative below, positive above, 0 inside.
double out_by(double v, const CornerBound& bound)
{
    return v > bound.high ? v - bound.high : v < bound.low ? v - bound.low : 0;
}

double border_cost(double out)
{
    const double e = std::abs(out);
    return e <= soft_zone ? border_force / (2 * soft_zone) * e * e
                          : border_force * (e - soft_zone / 2);
}

// The frames whose window must stay inside: all but the ends' mirror images.
struct Framed
{
    std::size_t first, end;
};

double energy(const Quadratic& q, const std::array<CornerBound, 8>& bounds, Framed framed,
              const std::vector<double>& x)
{
    double e = q.a.quadratic_form(x);
    for (std::size_t i = 0; i < x.size(); ++i)
        e -= 2 * q.b[i] * x[i];
    for (std::size_t n = framed.first; n < framed.end; ++n)
        for (const CornerBound& bound : bounds)
            e += border_cost(out_by(bound.value(x, n), bound));
    return e;
}

// The minimum of the cost as it is around x: each corner outside the frame
// by up to soft_zone pulled back by a spring, each one further out by a
// constant force.
bool newton_target(const Quadratic& q, const std::array<CornerBound, 8>& bounds, Framed framed,
                   const std::vector<double>& x, std::vector<double>& target)
{
    BandedMatrix a = q.a;
    target = q.b;
    const double spring = border_force / (2 * soft_zone);
    for (std::size_t n = framed.first; n < framed.end; ++n)
        for (const CornerBound& bound : bounds) {
            const double out = out_by(bound.value(x, n), bound);
            if (out == 0)
                continue;
            if (std::abs(out) > soft_zone) {
                for (std::size_t r = 0; r < 3; ++r)
                    target[3 * n + r] -= border_force / 2 * (out > 0 ? 1 : -1) * bound.g[r];
                continue;
            }
            const double limit = out > 0 ? bound.high : bound.low;
            for (std::size_t r = 0; r < 3; ++r) {
                target[3 * n + r] += spring * bound.g[r] * (limit - bound.h);
                for (std::size_t c = 0; c <= r; ++c)
                    a.at(3 * n + r, 3 * n + c) += spring * bound.g[r] * bound.g[c];
            }
        }
    return a.solve(target);
}

// The path with its mirror image about each end before and after it
// (C_-k = 2 C_0 - C_k), so that the path plans through its first and last
// frames as through any other instead of swinging freely there.
std::vector<PathPoint> mirrored_at_the_ends(const std::vector<PathPoint>& path, std::size_t length)
{
    std::vector<PathPoint> extended;
    extended.reserve(path.size() + 2 * length);
    const auto mirror = [](const PathPoint& end, const PathPoint& p) {
        return PathPoint{2 * end.angle - p.angle, 2 * end.x - p.x, 2 * end.y - p.y};
    };
    for (std::size_t k = length; k > 0; --k)
        extended.push_back(mirror(path.front(), path[k]));
    extended.insert(extended.end(), path.begin(), path.end());
    for (std::size_t k = 1; k <= length; ++k)
        extended.push_back(mirror(path.back(), path[path.size() - 1 - k]));
    return extended;
}

} // namespace

std::vector<Correction> plan_corrections(const std::vector<PathPoint>& real_path, FrameSize size,
                                         const PlanSettings& settings)
{
    if (settings.cut_off_frames <= 0)
        return hold_still(real_path, settings.crop);
    if (real_path.empty())
        return {};
    const std::size_t mirrored = std::min(
        real_path.size() - 1, static_cast<std::size_t>(std::lround(settings.cut_off_frames)));
    const auto path = mirrored_at_the_ends(real_path, mirrored);
    const Framed framed{mirrored, mirrored + real_path.size()};
    const Quadratic q = straying_and_bending(path, size, settings);
    const auto bounds = corner_bounds(size, settings.crop);
    // Newton's steps on a convex cost that is quadratic piece by piece,
    // each shortened until the cost falls.
    std::vector<double> x(q.b.size(), 0.0), target, trial(x.size());
    double cost = energy(q, bounds, framed, x);
    for (int round = 0; round < most_rounds; ++round) {
        if (!newton_target(q, bounds, framed, x, target))
            break;
        double moved = 0;
        for (std::size_t i = 0; i < x.size(); ++i)
            moved = std::max(moved, std::abs(target[i] - x[i]));
        // Where the target is where it stands, the cost is at its least.
        if (moved < settled_within)
            break;
        bool fell = false;
        for (double step = 1; step > 1e-3 && !fell; step /= 2) {
            for (std::size_t i = 0; i < x.size(); ++i)
                trial[i] = x[i] + step * (target[i] - x[i]);
            const double trial_cost = energy(q, bounds, framed, trial);
            if (trial_cost < cost) {
                fell = true;
                cost = trial_cost;
                x.swap(trial);
            }
        }
        if (!fell)
            break;
    }
    std::vector<Correction> corrections;
    corrections.reserve(real_path.size());
    for (std::size_t n = framed.first; n < framed.end; ++n)
        corrections.push_back({x[3 * n], x[3 * n + 1], x[3 * n + 2], settings.crop});
    return corrections;
}

BorderShown border_shown(const std::vector<Correction>& corrections, FrameSize size)
{
    BorderShown shown;
    if (corrections.empty())
        return shown;
    for (const Correction& c : corrections) {
        const double share = outside_share(c, size);
        shown.mean_share += share;
        shown.frame_share += share > 0;
    }
    shown.mean_share /= static_cast<double>(corrections.size());
    shown.frame_share /= static_cast<double>(corrections.size());
    return shown;
}

} // namespace calm
