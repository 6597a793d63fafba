#include "system/running_process.h"

#include <sstream>

namespace calm {

unsigned long long start_time_from_stat(const std::string& stat_line)
{
    // "1234 (a (b) c) S 1 1234 ...": state is field 3; the start time is field 22.
    const auto close = stat_line.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(stat_line.substr(close + 1));
    std::string field;
    for (int n = 3; n < 22; ++n)
        if (!(fields >> field))
            return 0;
    unsigned long long started = 0;
    if (!(fields >> started))
        return 0;
    return started;
}

} // namespace calm
