#include "system/process.h"

namespace calm {

std::string ExitStatus::describe() const
{
    if (!known)
        return "unknown exit status";
    if (signalled)
        return "stopped by signal " + std::to_string(value);
    return "exit status " + std::to_string(value);
}

} // namespace calm
