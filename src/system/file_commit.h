#pragma once
// Putting a finished file in its place under its final name, in one step
// that no other program can come between.

#include <string>

namespace calm {

enum class CommitResult { done, target_exists, failed };

// Moves `from` to `to` in the same folder. With replace, a file at `to` is
// replaced and its permission bits pass to the new one. Without it, a file
// at `to` (made by another program meanwhile, or one that a file system
// blind to letter case takes for the same name) is left alone and
// target_exists is answered; a rename that refuses to replace does this,
// and where the file system has none, a hard link, and where it has no
// links either, the name claimed by an exclusive create first. On failure
// reason says why.
CommitResult move_into_place(const std::string& from, const std::string& to, bool replace,
                             std::string& reason);

enum class NewFile { made, name_taken, failed };

// Makes an empty file under `path`, a name no file holds yet, in one step:
// an existing file is never taken over (name_taken). On failure reason holds
// the system's words.
NewFile make_new_file(const std::string& path, std::string& reason);

} // namespace calm
