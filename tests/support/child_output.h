#pragma once
// Everything a child writes until it ends, read as the runner reads it.

#include "system/process.h"

#include <string>

namespace calm::test {

std::string read_all(ChildProcess& p);

} // namespace calm::test
