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

} // namespace calm
