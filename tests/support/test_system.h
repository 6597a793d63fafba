#pragma once
// What the test rigs need of the system they run on; posix/ and windows/
// each hold their own. child_processes() is declared in fake_converter.h.

#include <filesystem>
#include <string>

namespace calm::test {

// A fresh folder under the temporary folder, for one rig; its owner removes it.
std::filesystem::path make_test_root();

// Gives a file a second name: a symbolic link where a user may make one, a hard
// link on Windows, where symbolic links need rights a user lacks.
void make_another_name(const std::filesystem::path& file, const std::filesystem::path& name);

// Puts the real converter where a rig's converter goes: a symbolic link on
// Linux, a copy on Windows (a link there needs rights, a hard link one disk).
void place_converter(const std::filesystem::path& converter, const std::filesystem::path& at);

// A folder this user cannot make files in, with its trailing separator:
// one under root made read-only, or, for a user whom permissions do not
// stop, a process's own folder in /proc; on Windows, where a user's folders
// are the user's to write, one that is not there.
std::string read_only_folder(const std::filesystem::path& root);

// A settings file's text in the form the Linux rules write it, so one expected
// text serves both systems: Windows' profile functions write UTF-16 with CRLF
// and keep no blank lines.
std::string comparable_settings_text(const std::string& text);

// Whether the process with this id still runs.
bool process_runs(int id);

// How a converter that the fake's "signal 9" ended is described.
std::string killed_converter_status();

// The system's words for a folder that is not there, as a reason quotes them.
std::string no_such_folder_words();

} // namespace calm::test
