#pragma once
// Choosing the output of a job: the save dialog's list of types built from
// the source's name, the question before replacing a file, the test that
// keeps the source from being chosen as its own output, and the temporary
// file the converter writes into so the chosen name only ever holds a
// finished video.

#include <functional>
#include <string>
#include <string_view>

namespace calm {

// The source's own type first ("*.MP4|*.mp4|" for .Mp4), then every listed
// type but that one. The default extension keeps the source's letter case.
struct SaveTypes
{
    std::string filter;
    std::string default_ext;
};

SaveTypes save_types(std::string_view source);

// "clip.mp4" becomes "<folder>/clip-steady.mp4", the source's own folder
// when folder is empty; a name without extension gets "-steady" alone.
std::string default_target(const std::string& source, const std::string& folder);

// Equal texts, or two names of one file (same device and inode): a link,
// a relative form. Names of files that do not exist only match as texts.
bool same_file(const std::string& a, const std::string& b);

// A file, not a folder, stands at the path.
bool file_exists(const std::string& path);

// Whether anything stands at the path, a dangling link included.
bool path_exists(const std::string& path);

// Whether a file name (without its folder) is one that TemporaryOutput
// makes: ".calm-", eight hexadecimal digits, then the target's extension.
bool is_temporary_output_name(std::string_view file_name);

// A new, empty file beside the target that keeps the target's extension
// (so the converter picks the same format) under a name no other file has.
// It is removed again unless commit() renamed it over the target.
class TemporaryOutput
{
  public:
    explicit TemporaryOutput(std::string target);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    // Tells note each name before the file is made (note may refuse, with
    // the reason): a program killed between the two leaves the name where
    // its clean-up finds it, not a file nothing names. False, with the
    // reason, when no such file could be made.
    using Note = std::function<bool(const std::string& path, std::string& reason)>;
    bool create(std::string& reason, const Note& note = {});
    const std::string& path() const { return path_; }
    // Puts the file in the target's place in one step; false, with the
    // reason, when it failed. Without replace a target that stands there
    // (it may have appeared while the converter wrote) is left alone and
    // target_appeared() says so.
    bool commit(std::string& reason, bool replace = true);
    bool target_appeared() const { return target_appeared_; }
    void discard();

  private:
    std::string target_;
    std::string path_;
    bool target_appeared_ = false;
};

} // namespace calm
