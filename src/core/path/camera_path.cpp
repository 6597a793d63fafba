/*
 * Builds the camera path frame by frame, either by chaining each motion onto the place reached so
 * far or by taking each motion as the place itself.
 */
#include "camera_path.h"

#include <cmath>

namespace calm {

std::vector<PathPoint> camera_path(const std::vector<FrameMotion>& motions)
{
    std::vector<PathPoint> path;
    path.reserve(motions.size());
    PathPoint at;
    for (std::size_t n = 0; n < motions.size(); ++n) {
        const FrameMotion& m = motions[n];
        // Frame 0 stays at the origin, and an unknown motion leaves the place as it was.
        if (n > 0 && m.known) {
            // C_n = C_{n-1} M_n
            const double c = std::cos(at.angle), s = std::sin(at.angle);
            // The motion's shift is turned by the angle reached so far before it is added, while
            // the angles simply sum.
            at = {at.angle + m.angle, at.x + c * m.x - s * m.y, at.y + s * m.x + c * m.y};
        }
        path.push_back(at);
    }
    return path;
}

std::vector<PathPoint> camera_path_from_reference(const std::vector<FrameMotion>& motions)
{
    std::vector<PathPoint> path;
    path.reserve(motions.size());
    PathPoint at;
    for (const FrameMotion& m : motions) {
        // Before the first known motion, frames sit at the origin.
        if (m.known)
            at = {m.angle, m.x, m.y};
        path.push_back(at);
    }
    return path;
}

} // namespace calm
