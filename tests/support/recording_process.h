#pragma once
// Real child processes that leave a note of each command line they ran, for
// the tests that see which converter runs a job made with the real converter
// (on Windows too, where no shell script can stand in front of it).

#include "system/process.h"

#include <memory>
#include <string>
#include <vector>

namespace calm::test {

class RecordedRuns
{
  public:
    // Starts real processes, as an empty factory does, noting each one here;
    // this object must outlive them.
    ProcessFactory factory();
    // The command lines since the last call, in the order they started:
    // the line handed to the system where one was, else the arguments joined
    // by blanks.
    std::vector<std::string> take();

  private:
    friend class RecordingProcess;
    std::vector<std::string> lines_;
};

} // namespace calm::test
