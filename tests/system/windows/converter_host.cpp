// Starts the program named by its argument as the program starts a
// converter, says so on its output and waits to be killed.
#include "system/process.h"

#include <cstdio>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    auto converter = calm::make_child_process();
    if (!converter->create_pipe() || !converter->start({argv[1]}, ""))
        return 1;
    std::puts("started");
    std::fflush(stdout);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
