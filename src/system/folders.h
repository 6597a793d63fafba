#pragma once
// Where the program lives and where its converter is found.

#include <string>

namespace calm {

// Folder of the running executable, with its trailing separator.
std::string program_folder();

// <program folder>/../lib/calmora, normalised, without a trailing separator.
std::string system_folder_for(const std::string& program_folder);

// Folder part of a path, with its trailing separator; empty when it has none.
std::string folder_of(const std::string& path);

// Whether a name says where it is without a working folder: "/..." on Linux;
// "C:\...", "C:/...", "\\server\..." or "\..." on Windows.
bool is_absolute_name(const std::string& name);

// Whether this user may make new files in the folder: it exists, and
// neither its permissions nor a read-only medium stand in the way.
bool folder_takes_new_files(const std::string& folder);

// The process's working folder; empty when it cannot be read.
std::string working_folder();

} // namespace calm
