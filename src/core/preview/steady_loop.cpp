/*
 * Makes the steady preview's loop. It runs the analysis, plans the camera path between the runs,
 * then runs the transform, all in the request's folder without the window's pump. Both raw files
 * are read into memory up to max_frames frames and trimmed to the same whole number of frames. The
 * rate is taken from what the analysis run said of its output. A guard declared before the first
 * run removes every loop file on each return.
 */
#include "steady_loop.h"

#include "core/converter/runner.h"
#include "core/passes/steady_path_step.h"
#include "core/passes/vidstab_filters.h"
#include "core/text/path_name.h"
#include "loop_commands.h"
#include "preview_use.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace calm {

namespace {

std::string before_file(const std::string& folder)
{
    return folder + "before.yuv";
}

std::string after_file(const std::string& folder)
{
    return folder + "after.yuv";
}

// Every way out of a making removes what its runs wrote.
struct LoopFilesGuard
{
    // This must outlive the guard; make_steady_loop binds it to request.folder.
    const std::string& folder;
    ~LoopFilesGuard()
    {
        // Removal errors, including files that were never written, are ignored, so the destructor
        // throws nothing.
        std::error_code ec;
        for (const auto& f : loop_files(folder))
            std::filesystem::remove(as_path(f), ec);
    }
};

// Returns an empty vector when the file cannot be opened or its size is unknown. It reads at most
// limit bytes, and gcount trims the vector when fewer arrive.
std::vector<unsigned char> read_whole(const std::string& path, std::size_t limit)
{
    std::ifstream in(as_path(path), std::ios::binary);
    std::vector<unsigned char> bytes;
    std::error_code ec;
    const auto size = std::filesystem::file_size(as_path(path), ec);
    if (!in || ec)
        return bytes;
    bytes.resize(std::min<std::size_t>(size, limit));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// True only when the runner succeeded and the converter exited cleanly. A cancelled run clears
// code. Otherwise the runner's code is kept, or the converter's own reason is used when the runner
// gave none.
bool run(const CommandLine& command, PreviewUse& use, const Environment& env,
         const std::string& folder, std::string& code)
{
    if (run_converter(use, command, code, env, folder) && !use.failed())
        return true;
    // Ended on purpose: nothing to tell.
    if (const auto* cancel = use.cancel_flag(); cancel && *cancel) {
        code.clear();
        return false;
    }
    if (code.empty() && use.failed())
        code = use.reason();
    return false;
}

} // namespace

const unsigned char* SteadyLoop::before_frame(int i) const
{
    // The caller keeps 0 <= i < frames; i is not checked here.
    return before.data() + static_cast<std::size_t>(i) * yuv420_frame_bytes(width, height);
}

const unsigned char* SteadyLoop::after_frame(int i) const
{
    return after.data() + static_cast<std::size_t>(i) * yuv420_frame_bytes(width, height);
}

std::vector<std::string> loop_files(const std::string& folder)
{
    return {before_file(folder), after_file(folder), folder + analysis_file_name,
            folder + steady_path_file_name};
}

bool make_steady_loop(const LoopRequest& request, const Environment& env,
                      const std::atomic<bool>& cancel, SteadyLoop& loop, std::string& code)
{
    // Nothing of the window's may run from here: no pump.
    Environment quiet = env;
    // With the pump cleared, nothing of the window's runs from this thread, so the function may
    // run on a thread of its own.
    quiet.pump = nullptr;
    const std::string& folder = request.folder;
    LoopFilesGuard guard{folder};
    const std::string program = converter_path(env);

    PreviewUse analysis(&cancel, PreviewBound::silence);
    if (!run(loop_analysis_command(program, request.media, request.parameters, request.window,
                                   request.size, before_file(folder)),
             analysis, quiet, folder, code))
        return false;
    const FrameSize size{request.size.width, request.size.height};
    // Both runs see the same frames, so one size serves for both the analysed and the rendered
    // frames.
    if (!plan_camera_path(folder, size, size, request.parameters, code))
        return false;
    PreviewUse transform(&cancel, PreviewBound::silence);
    if (!run(loop_transform_command(program, request.parameters, request.size, before_file(folder),
                                    after_file(folder)),
             transform, quiet, folder, code))
        return false;
    // A flag set as the last run ends clean still discards the loop.
    if (cancel)
        return false;

    const std::size_t frame_bytes = yuv420_frame_bytes(request.size.width, request.size.height);
    // For example, 243 frames of 206,832 bytes.
    const std::size_t limit = frame_bytes * static_cast<std::size_t>(request.size.max_frames);
    loop.width = request.size.width;
    loop.height = request.size.height;
    loop.after = read_whole(after_file(folder), limit);
    loop.before = read_whole(before_file(folder), limit);
    // Only whole frames present in both files count. If before holds 100.5 frames and after holds
    // 98, the loop has 98.
    loop.frames = static_cast<int>(std::min(loop.before.size(), loop.after.size()) / frame_bytes);
    if (loop.frames == 0) {
        code = "the converter made no frames of the loop";
        return false;
    }
    // Drops any partial trailing frame so both buffers hold exactly frames frames.
    loop.before.resize(frame_bytes * loop.frames);
    loop.after.resize(frame_bytes * loop.frames);
    loop.rate = output_frame_rate(analysis.text());
    if (loop.rate <= 0)
        loop.rate = request.window.length > 0 ? loop.frames / request.window.length : 25;
    return true;
}

} // namespace calm
