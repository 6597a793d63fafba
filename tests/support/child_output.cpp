/*
 * Collects a child's whole output by polling: it reads whatever peek reports as waiting, and it
 * waits 10 ms between empty polls until the child has ended.
 */
#include "child_output.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace calm::test {

std::string read_all(ChildProcess& p)
{
    std::string out;
    for (;;) {
        std::uint32_t n = 0;
        EXPECT_TRUE(p.peek(n));
        if (n > 0) {
            char buf[512];
            std::uint32_t got = 0;
            EXPECT_TRUE(p.read(buf, std::min<std::uint32_t>(n, sizeof buf), got));
            out.append(buf, got);
        } else if (p.has_ended()) {
            // Peeks once more after the end so output written just before exit is still read.
            if (p.peek(n) && n == 0)
                return out;
        } else {
            p.wait_for_output(10);
        }
    }
}

} // namespace calm::test
