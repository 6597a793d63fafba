#include "analysis_share.h"

#include <algorithm>

namespace calm {

AnalysisShare analysis_share(int cores, int jobs, Beside beside)
{
    const int all = std::max(1, cores);
    if (beside == Beside::nothing)
        return {true, all};
    // One pass at a time: the analysis waits for the transform.
    if (jobs < 2)
        return {false, all};
    return {true, std::max(1, all - 1)};
}

bool split_gains(double frames, double pixels, int runs, double least_work_for_two)
{
    if (runs < 2)
        return false;
    // Each stretch's share of the detection: half of it for two, more with
    // more stretches, while each costs about what the second one does.
    const double gained = 1.0 - 1.0 / runs;
    return frames * pixels * gained >= least_work_for_two / 2;
}

} // namespace calm
