#include "stabilization_job.h"

#include "analysis_cache.h"
#include "analysis_check.h"
#include "analysis_share.h"
#include "commands.h"
#include "copy_check.h"
#include "core/converter/runner.h"
#include "core/media/timecode.h"
#include "core/passes/steady_path_step.h"
#include "core/text/path_name.h"
#include "job_folder.h"
#include "pass_use.h"
#include "split_analysis.h"
#include "target.h"
#include "time_left.h"
#include "transform_streams.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace calm {

StabilizationJob::StabilizationJob(const Environment& env, JobRequest request,
                                   const std::atomic<bool>& cancel, JobObserver& observer,
                                   AnalysisCache* cache)
    : env_(env), request_(std::move(request)), cancel_(cancel), observer_(observer), cache_(cache),
      converter_(converter_path(env)), started_(std::chrono::steady_clock::now())
{
}

StabilizationJob::~StabilizationJob() = default;

double StabilizationJob::elapsed() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

void StabilizationJob::show(const ProgressStep& step)
{
    ProgressStep shown = step;
    // Without an analysis pass the transform alone spans the gauge.
    if (reused_ && step.pass == calm::Pass::transform)
        shown.gauge = step.share;
    observer_.progressed(shown);
    time_left_->sample(elapsed(), step.pass, step.seconds);
    observer_.time_left(time_left_->seconds_left());
}

bool StabilizationJob::analyse()
{
    // Cancel pressed before the job began: no converter is started at all.
    if (cancel_)
        return false;
    duration_ = seconds_from_clock(request_.media.duration);
    // Both passes run in the job's own folder, where calm.trf is written and
    // read; it goes with the folder on every way out, and nothing of the
    // job's but the output ever reaches the target's folder.
    folder_ = std::make_unique<JobFolder>();
    if (!folder_->create(env_.runtime_folder, code_))
        return false;
    const std::string trf = folder_->path() + analysis_file_name;
    const std::string& source = request_.media.filename;
    const std::string filters = analysis_filters(request_.media, request_.parameters);
    const auto key = cache_ ? analysis_key(source, request_.parameters, filters, converter_,
                                           analysis_stream_option(request_.media))
                            : std::nullopt;
    const double cost = cache_ ? cache_->transform_cost() : default_transform_cost;
    reused_ = key && reuse_kept(*key, trf);
    const auto& streams = request_.media.streams.streams;
    const bool sound = std::any_of(streams.begin(), streams.end(), [](const MediaStream& s) {
        return s.kind == StreamKind::audio;
    });
    time_left_ = std::make_unique<TimeLeft>(duration_, !reused_, cost,
                                            sound ? transform_lead_with_sound : 0.0);
    if (reused_)
        return true;

    const auto started = elapsed();
    time_left_->pass_started(Pass::analysis, started);
    auto show_step = [this](const ProgressStep& step) { show(step); };
    const SplitResult split =
        analyse_in_stretches({env_, converter_, request_.media, request_.parameters,
                              analysis_runs(), folder_->path(), duration_, cancel_, show_step},
                             code_);
    if (split.outcome == SplitOutcome::failed || cancel_)
        return false;
    analysis_progressed_ = split.progressed;
    // The frames the decoder showed: the listing's, or the one run's closing report.
    std::optional<long long> counted = split.frames;
    if (split.outcome == SplitOutcome::single_run) {
        PassUse analysis(calm::Pass::analysis, duration_, cancel_, show_step, {source});
        if (!run_converter(analysis,
                           analysis_command(converter_, request_.media, request_.parameters), code_,
                           env_, folder_->path()) ||
            cancel_)
            return false;
        analysis_progressed_ = analysis.progressed();
        counted = analysis.frames();
    }
    analysis_seconds_ = elapsed() - started;
    time_left_->pass_ended(Pass::analysis, elapsed());
    // Neither used nor kept unless whole.
    std::string why;
    const auto frames = checked_analysis(trf, counted, why);
    if (!frames) {
        code_ = "The analysis failed: " + why;
        return false;
    }
    source_frames_ = *frames;
    // Only an analysis that ended well and was counted is kept; one that
    // showed no progress may not have read the clip at all.
    if (key && analysis_progressed_ && counted)
        cache_->keep(*key, trf, *frames);
    return true;
}

int StabilizationJob::analysis_runs() const
{
    const int runs = request_.analysis_runs > 0 ? request_.analysis_runs : env_.analysis_runs;
    // The clip's frames, and their size as the detection sees them.
    const MediaStream* video = request_.media.streams.main_video();
    const double rate = video && video->frame_rate > 0 ? video->frame_rate : 25;
    const FrameSize size = analysed_frame_size(request_.media, request_.parameters);
    return split_gains(duration_ * rate, double(size.width) * size.height, runs,
                       env_.least_split_work)
               ? runs
               : 1;
}

bool StabilizationJob::reuse_kept(const AnalysisKey& key, const std::string& trf)
{
    const auto frames = cache_->fetch(key, trf);
    if (!frames)
        return false;
    std::string why;
    if (checked_analysis(trf, *frames, why)) {
        source_frames_ = *frames;
        return true;
    }
    // A kept analysis that is not whole is run again, and kept anew.
    cache_->forget(key);
    std::error_code ec;
    std::filesystem::remove(as_path(trf), ec);
    return false;
}

bool StabilizationJob::transform()
{
    if (cancel_ || !folder_)
        return false;
    if (!plan_camera_path(folder_->path(), filtered_frame_size(request_.media),
                          analysed_frame_size(request_.media, request_.parameters),
                          request_.parameters, code_))
        return false;
    // The converter writes beside the target; the target itself is only
    // touched by the final rename.
    TemporaryOutput output(request_.target);
    if (!output.create(code_, [this](const std::string& path, std::string& reason) {
            return folder_->record_output(path, reason);
        }))
        return false;
    const std::string& source = request_.media.filename;
    PassUse transform(
        calm::Pass::transform, duration_, cancel_, [this](const ProgressStep& step) { show(step); },
        {source, output.path()}, request_.transform_niceness);
    const auto started = elapsed();
    time_left_->pass_started(Pass::transform, started);
    if (!run_converter(
            transform,
            transform_command(converter_, request_.media, output.path(), request_.parameters),
            code_, env_, folder_->path()) ||
        cancel_)
        return false;
    // Some progress must have been seen in the passes that ran.
    if (!transform.progressed() && (reused_ || !analysis_progressed_))
        return false;
    if (cache_ && !reused_)
        if (const auto cost = measured_transform_cost(analysis_seconds_, elapsed() - started))
            cache_->record_transform_cost(*cost);
    TemporaryOutput covered(request_.target);
    if (!kept_covers(request_.media, request_.target).empty() && !add_covers(output, covered))
        return false;
    TemporaryOutput& finished = covered.path().empty() ? output : covered;
    // Whatever the converters said, only a copy that holds what was planned is kept.
    if (!check_copy({env_, converter_, folder_->path(), cancel_, request_.transform_niceness},
                    planned_copy(request_.media, request_.target, source_frames_), finished.path(),
                    code_) ||
        cancel_)
        return false;
    if (!finished.commit(code_, request_.replace)) {
        target_appeared_ = finished.target_appeared();
        return false;
    }
    folder_.reset();
    return true;
}

bool StabilizationJob::add_covers(const TemporaryOutput& transformed, TemporaryOutput& covered)
{
    if (!covered.create(code_, [&](const std::string& path, std::string& reason) {
            return folder_->record_output(path, reason, transformed.path());
        }))
        return false;
    // Quick copies: the gauge stays where the transform left it.
    PassUse step(
        calm::Pass::transform, duration_, cancel_, [](const ProgressStep&) {},
        {transformed.path(), request_.media.filename, covered.path(), folder_->path()},
        request_.transform_niceness);
    for (const auto& line : cover_commands(converter_, request_.media, transformed.path(),
                                           covered.path(), folder_->path()))
        if (!run_converter(step, line, code_, env_, folder_->path()) || cancel_)
            return false;
    return true;
}

} // namespace calm
