#pragma once
// The words the program was started with, as the program holds names.

#include <string>
#include <vector>

namespace calm {

// argv after the program's own name. On Windows argv is in the user's code
// page, which cannot hold every name; the words come from the wide command
// line instead, and only those still in argv (the toolkit takes its own
// options out of it). On Linux argv's bytes as they are.
std::vector<std::string> program_arguments(int argc, char** argv);

} // namespace calm
