#include "system/process.h"

#include <cstdint>
#include <cstdio>

namespace calm {

std::string ExitStatus::describe() const
{
    if (!known)
        return "unknown exit status";
    if (signalled)
        return "stopped by signal " + std::to_string(value);
    if (value < 0) {
        // A Windows status code such as 0xC0000005 reads as a negative number.
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<std::uint32_t>(value));
        return std::string("exit status ") + hex;
    }
    return "exit status " + std::to_string(value);
}

} // namespace calm
