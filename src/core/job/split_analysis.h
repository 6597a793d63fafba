#pragma once
// The analysis pass as several converters at once, one per stretch of the
// clip (analysis_stretches.h), their transforms files merged into calm.trf
// (transforms_merge.h). vid.stab's detection runs on one thread, so on a
// machine with more cores the pass takes a fraction of its time. First a
// listing of the clip's packets (frame_times.h) gives its frames and their
// times without decoding.
//
// Whatever casts doubt on the merge (a listing that cannot be had or read,
// a variable frame rate, a short clip, a merge whose checks fail) leaves
// the pass to the one run over the whole clip: the caller runs it as it
// always did. A converter's failure or Cancel ends every stretch's run and
// is the pass's failure.

#include "core/media/media_info.h"
#include "core/settings/parameters.h"
#include "pass_output.h"
#include "system/environment.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>

namespace calm {

struct SplitAnalysis
{
    const Environment& env;
    std::string converter;
    const MediaInfo& media;
    const Parameters& parameters;
    int runs = 1;       // converters at once, at most
    std::string folder; // the job's, with its trailing separator
    double duration = 0;
    const std::atomic<bool>& cancel;
    // The gauge's first half: the sum of the stretches' progress.
    std::function<void(const ProgressStep&)> show;
};

enum class SplitOutcome {
    merged,     // calm.trf is in the folder
    single_run, // nothing was left behind; the one run is still to do
    failed,     // cancelled, or a converter failed: code says why
};

struct SplitResult
{
    SplitOutcome outcome = SplitOutcome::single_run;
    bool progressed = false;         // some stretch reported progress
    std::optional<long long> frames; // merged: the frames the decoder shows
};

SplitResult analyse_in_stretches(const SplitAnalysis& analysis, std::string& code);

} // namespace calm
