#include "frame_motion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace calm {

namespace {

// Residuals beyond this many pixels do not count at all (Tukey's biweight);
// vid.stab's motions are whole pixels, so a good field is off by up to half
// a pixel in each direction.
constexpr double reject_beyond = 2.5;
// The first round takes in fields this many times the typical residual of the
// starting shift, and each round halves that down to reject_beyond: a quick
// turn moves a wide frame's edges many pixels against its middle (0.9 degrees:
// 15 pixels at 1920x1080), which the starting shift, having no turn, cannot
// explain, so a narrow start keeps too few fields to find the turn.
constexpr double first_reach = 3;
constexpr int rounds = 16;
// Below these the frame's motion is unknown: too few fields, or too few that agree.
constexpr int fewest_fields = 4;
constexpr double least_agreeing_share = 0.25;

struct Point
{
    double x, y;
};

double median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The weighted least-squares rigid motion taking p to q (weighted Procrustes).
FrameMotion fit(const std::vector<Point>& p, const std::vector<Point>& q,
                const std::vector<double>& w)
{
    double sw = 0, px = 0, py = 0, qx = 0, qy = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        sw += w[i];
        px += w[i] * p[i].x;
        py += w[i] * p[i].y;
        qx += w[i] * q[i].x;
        qy += w[i] * q[i].y;
    }
    px /= sw, py /= sw, qx /= sw, qy /= sw;
    double dot = 0, cross = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const double ax = p[i].x - px, ay = p[i].y - py;
        const double bx = q[i].x - qx, by = q[i].y - qy;
        dot += w[i] * (ax * bx + ay * by);
        cross += w[i] * (ax * by - ay * bx);
    }
    FrameMotion m;
    m.angle = std::atan2(cross, dot);
    const double c = std::cos(m.angle), s = std::sin(m.angle);
    m.x = qx - (c * px - s * py);
    m.y = qy - (s * px + c * py);
    m.known = true;
    return m;
}

} // namespace

FrameMotion estimate_frame_motion(const FrameMotions& motions, FrameSize size)
{
    const std::size_t n = motions.size();
    if (n < static_cast<std::size_t>(fewest_fields))
        return {};
    const double cx = size.width / 2, cy = size.height / 2;
    std::vector<Point> p(n), q(n);
    std::vector<double> prior(n), w(n);
    std::vector<double> vx(n), vy(n);
    for (std::size_t i = 0; i < n; ++i) {
        const LocalMotion& m = motions[i];
        p[i] = {m.fx - cx, m.fy - cy};
        q[i] = {p[i].x + m.vx, p[i].y + m.vy};
        // Poorly matched fields are the ones most often wrong.
        prior[i] = 1 / ((1 + std::max(0.0, m.match)) * (1 + std::max(0.0, m.match)));
        vx[i] = m.vx;
        vy[i] = m.vy;
    }
    // Start from the shift most fields agree on.
    FrameMotion motion{0, median(vx), median(vy), true};
    std::vector<double> residual(n);
    double reach = 0;
    std::size_t agreeing = 0;
    for (int round = 0; round < rounds; ++round) {
        const double c = std::cos(motion.angle), s = std::sin(motion.angle);
        for (std::size_t i = 0; i < n; ++i)
            residual[i] = std::hypot(q[i].x - (c * p[i].x - s * p[i].y + motion.x),
                                     q[i].y - (s * p[i].x + c * p[i].y + motion.y));
        reach = round == 0 ? std::max(reject_beyond, first_reach * median(residual))
                           : std::max(reject_beyond, reach / 2);
        agreeing = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const double u = residual[i] / reach;
            w[i] = u < 1 ? prior[i] * (1 - u * u) * (1 - u * u) : 0;
            agreeing += u < 1;
        }
        if (agreeing < static_cast<std::size_t>(fewest_fields))
            return {};
        motion = fit(p, q, w);
    }
    if (static_cast<double>(agreeing) < least_agreeing_share * static_cast<double>(n))
        return {};
    return motion;
}

} // namespace calm
