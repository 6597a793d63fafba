#pragma once
// What the test rigs need of the system they run on; posix/ and windows/
// each hold their own. child_processes() is declared in fake_converter.h.

#include <filesystem>

namespace calm::test {

// A fresh folder under the temporary folder, for one rig; its owner removes it.
std::filesystem::path make_test_root();

} // namespace calm::test
