#pragma once
// One stabilization job, without any window: the analysis pass writes the
// camera motion into calm.trf in the job's private folder, on every core
// where it can (split_analysis.h), else in one converter run (or the
// transforms kept from an earlier analysis of the same clip with the same
// analysis settings are used), the transform pass writes the steadied video
// into a temporary file beside the target (where the target keeps the
// source's covers, a quick step copies it with them into a second one), and
// only a job that succeeded renames it over the target. A job succeeds when
// every converter ended by itself with status 0, no failure text appeared
// and progress was seen. The progress window and `calmora --fix` are two
// views of it; it tells them how far it is through a JobObserver, on the
// thread that runs it.

#include "core/media/media_info.h"
#include "core/settings/parameters.h"
#include "pass_output.h"
#include "system/environment.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace calm {

class AnalysisCache;
struct AnalysisKey;
class JobFolder;
class TemporaryOutput;
class TimeLeft;

class JobObserver
{
  public:
    virtual ~JobObserver() = default;
    // The label and the gauge across the whole job.
    virtual void progressed(const ProgressStep& step) = 0;
    // The seconds left for the whole job, once they can be estimated.
    virtual void time_left(std::optional<double> seconds) = 0;
};

struct JobRequest
{
    MediaInfo media;    // the source is media.filename
    std::string target; // replaced only by a job that succeeded
    Parameters parameters;
    // Steps of niceness below the program's own for the transform's
    // converter: a pipelined batch runs the next clip's analysis beside it.
    int transform_niceness = 0;
    // Converters the analysis pass may run at once; 0: the environment's
    // analysis_runs. A batch gives fewer while a transform runs beside it.
    int analysis_runs = 0;
    // A target that stands when the job ends is replaced only when this is
    // set: the user agreed to replace it.
    bool replace = true;
};

class StabilizationJob
{
  public:
    // cache may be null: every job then runs its analysis.
    StabilizationJob(const Environment& env, JobRequest request, const std::atomic<bool>& cancel,
                     JobObserver& observer, AnalysisCache* cache);
    ~StabilizationJob();
    StabilizationJob(const StabilizationJob&) = delete;
    StabilizationJob& operator=(const StabilizationJob&) = delete;

    // The analysis pass, or the kept transforms. False when the job failed
    // (code() says why) or was cancelled.
    bool analyse();
    // The transform pass and the final rename; only after analyse() succeeded.
    bool transform();
    bool run() { return analyse() && transform(); }

    const std::string& code() const { return code_; }
    bool reused_analysis() const { return reused_; }
    // The job ended without replacing a target that appeared meanwhile.
    bool target_appeared() const { return target_appeared_; }

  private:
    void show(const ProgressStep& step);
    // The kept analysis put at trf, when it is whole; one that is not is
    // dropped from the cache.
    bool reuse_kept(const AnalysisKey& key, const std::string& trf);
    // Converters the analysis runs at once: one where splitting gains nothing.
    int analysis_runs() const;
    // The cover step: the transformed file and the source's covers copied
    // into covered. False when it failed (code() says why) or was cancelled.
    bool add_covers(const TemporaryOutput& transformed, TemporaryOutput& covered);
    double elapsed() const;

    const Environment& env_;
    JobRequest request_;
    const std::atomic<bool>& cancel_;
    JobObserver& observer_;
    AnalysisCache* cache_;
    std::string converter_;
    double duration_ = 0;
    std::string code_;
    bool reused_ = false;
    bool analysis_progressed_ = false;
    bool target_appeared_ = false;
    double analysis_seconds_ = 0;
    long long source_frames_ = 0; // as the analysis counted them
    std::unique_ptr<JobFolder> folder_;
    std::unique_ptr<TimeLeft> time_left_;
    std::chrono::steady_clock::time_point started_;
};

} // namespace calm
