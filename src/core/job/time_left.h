#pragma once
// How long a running job still needs, from the work its passes have done.
// Each pass's speed is its progress since its first report of progress,
// over the time since then, so the converter's start-up and the encoder's
// delay (the transform reports nothing for its first frames) do not count
// as slowness, and one slow report moves nothing; with sound, the
// transform's speed counts once its reports are past the lead its encoder
// needs (see transform_lead_with_sound). While the analysis runs, the
// transform still to come is counted as the analysis' time (the part done
// and the part left) times the ratio of transform to analysis time
// measured on this machine. In the transform the speed that expectation
// implies gives way to the pass's own as its progress grows. What is told
// never more than halves or doubles from one report to the next. Knows
// nothing of windows or clocks: it is fed the wall-clock times.

#include "pass_output.h"

#include <optional>
#include <string>

namespace calm {

// A transform pass takes this many times as long as the analysis of the
// same clip when nothing was measured yet: H.264 at 1920x1080 on a
// two-core machine took 1.24 times an analysis split over both cores
// (0.9 times one over the whole clip).
inline constexpr double default_transform_cost = 1.25;

// How far, in seconds of the clip, the transform's reports run ahead of
// the video it has finished when the clip has sound: the converter reports
// the furthest of its outputs, and the copied sound is not held back by the
// video encoder's look-ahead, so the pass goes on for that much video after
// its reports have reached the clip's end.
inline constexpr double transform_lead_with_sound = 1.0;

// A measured ratio worth keeping: finite, above 0.01 and at most 100.
bool plausible_transform_cost(double cost);

// The ratio of a job in which both passes ran to their ends, from their
// wall-clock times. Nothing when a pass took under a second (then start-up
// says more than speed) or the ratio is not plausible.
std::optional<double> measured_transform_cost(double analysis_seconds, double transform_seconds);

class TimeLeft
{
  public:
    // duration: the clip's length in seconds. analysis_runs: false when the
    // job reuses kept transforms and runs the transform pass alone.
    // transform_lead: transform_lead_with_sound for a clip with sound, else 0.
    TimeLeft(double duration, bool analysis_runs, double transform_cost, double transform_lead = 0);

    // When a pass's converter started and when the analysis ended; a pass
    // that reports without being started counts from its first report.
    void pass_started(Pass pass, double wall_seconds);
    void pass_ended(Pass pass, double wall_seconds);

    // One progress report: the wall-clock time it arrived, its pass and the
    // converter's time position in the clip. Reports that go back in time,
    // or come from a pass that has already given way, are ignored.
    void sample(double wall_seconds, Pass pass, double media_seconds);

    // Seconds left for the whole job as of the last report; nothing until
    // the analysis (or a transform that runs alone) has shown progress over
    // min_span.
    std::optional<double> seconds_left() const { return told_; }

    static constexpr double min_span = 2.0; // seconds of progress before a speed counts
    // The transform's expected speed counts as much as this share of the
    // clip done at that speed.
    static constexpr double expectation_weight = 0.1;

  private:
    struct Progress
    {
        std::optional<double> started;
        std::optional<double> ended;
        bool reported = false; // of progress past where it counts from
        double first_wall = 0, first_media = 0;
        double last_wall = 0, last_media = 0;
        bool moved = false; // a report past the first one's position
        void take(double wall, double media, double from);
        std::optional<double> speed() const; // clip seconds per second
    };
    std::optional<double> estimate() const;
    std::optional<double> analysis_estimate() const;
    std::optional<double> transform_estimate() const;

    double duration_;
    bool analysis_runs_;
    double transform_cost_;
    double transform_lead_;
    std::optional<Pass> pass_;
    Progress analysis_;
    Progress transform_;
    std::optional<double> now_; // the last report's time
    std::optional<double> told_;
};

// The time left as it is told: below a minute in seconds, in steps of 5 s
// (nearest, halves up, never below 5 s); from a minute on in minutes, to the
// nearest minute (halves up). None for a value that is negative or not finite.
struct RoundedTimeLeft
{
    long long count = 0;
    bool minutes = false;
};
std::optional<RoundedTimeLeft> rounded_time_left(double seconds);

// "about 40 s left", "about 3 min left"; empty when there is nothing to tell.
std::string time_left_text(double seconds);

} // namespace calm
