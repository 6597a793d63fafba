#pragma once
// A temporary program folder with the scripted fake converter installed as
// its converter, the log of what the converter was given, and an Environment
// pointing there.

#include "recording_dialogs.h"
#include "system/environment.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace calm::test {

struct LoggedRun
{
    std::string cwd;
    std::vector<std::string> argv;
};

class FakeConverter
{
  public:
    // with_converter false leaves calm/client.exe missing.
    explicit FakeConverter(bool with_converter = true);
    ~FakeConverter();
    FakeConverter(const FakeConverter&) = delete;
    FakeConverter& operator=(const FakeConverter&) = delete;

    void script(const std::string& text) const;
    // Puts the real converter (Debian's; on Windows the one the installer
    // brings) where the fake one would be, for the rigs that run whole jobs
    // and real footage.
    void use_real_converter() const;
    std::vector<LoggedRun> runs() const;
    void clear_log() const;

    std::filesystem::path root() const { return root_; }
    std::string program_folder() const; // with trailing separator
    std::string converter() const;      // path of client.exe
    std::string settings_file() const;  // the user's calmview.ini
    // The private folders made in the runtime folder, sorted.
    std::vector<std::string> runtime_entries() const;

    RecordingDialogs dialogs;
    Environment env;

  private:
    std::filesystem::path root_;
};

// Handles pending window events; set by the window tests' main, empty in
// tests without windows. The fake's pump and wait_until call it.
extern std::function<void()> event_pump;

// Children of this process that still exist, zombies included.
std::vector<int> child_processes();

// Handles pending events while pred() is false, up to timeout_ms.
bool wait_until(const std::function<bool()>& pred, int timeout_ms = 5000);

// A job's converters in the fake's script words, for a clip of `frames`
// frames: the analysis file, whole, as "write calm.trf " takes it;
std::string whole_transforms(int frames);
// and the rule that answers the check of the steadied copy, which comes
// first in a script: a copy of one video of this size and duration, its
// frames counted. `streams` are more stream lines, after the video's.
std::string copy_check_rule(int frames, const std::string& size = "320x240",
                            const std::string& duration = "00:00:10.00",
                            const std::string& streams = "");

std::string read_file(const std::filesystem::path& p);
// The names of the files in a folder, sorted.
std::vector<std::string> file_names_in(const std::filesystem::path& folder);
void write_file(const std::filesystem::path& p, const std::string& bytes);

} // namespace calm::test
