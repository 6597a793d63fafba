#pragma once
// The console the program was started from. A Windows program with windows
// of its own gets no console, so `calmora --fix`, --help and --version would
// write into nothing; this joins the console of the shell that started it.
// On Linux the terminal is there already and nothing is done.

namespace calm {

// Standard output and error that already lead somewhere (a file, a pipe)
// stay where they lead.
void use_parent_console();

} // namespace calm
