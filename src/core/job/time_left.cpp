#include "time_left.h"

#include <algorithm>
#include <cmath>

namespace calm {

bool plausible_transform_cost(double cost)
{
    return std::isfinite(cost) && cost > 0.01 && cost <= 100.0;
}

std::optional<double> measured_transform_cost(double analysis_seconds, double transform_seconds)
{
    if (!(analysis_seconds >= 1.0) || !(transform_seconds >= 1.0))
        return std::nullopt;
    const double cost = transform_seconds / analysis_seconds;
    if (!plausible_transform_cost(cost))
        return std::nullopt;
    return cost;
}

TimeLeft::TimeLeft(double duration, bool analysis_runs, double transform_cost,
                   double transform_lead)
    : duration_(duration), analysis_runs_(analysis_runs),
      transform_cost_(plausible_transform_cost(transform_cost) ? transform_cost
                                                               : default_transform_cost),
      transform_lead_(std::isfinite(transform_lead) ? std::max(0.0, transform_lead) : 0.0)
{
}

void TimeLeft::Progress::take(double wall, double media, double from)
{
    // Progress counts from the first report past `from`: before it the
    // converter was starting, or its encoder was filling up (while the
    // sound ran ahead by the lead, at the speed of decoding alone).
    if (!reported) {
        if (!(media > from))
            return;
        reported = true;
        first_wall = wall;
        first_media = media;
    }
    last_wall = wall;
    last_media = media;
    moved = moved || media > first_media;
}

std::optional<double> TimeLeft::Progress::speed() const
{
    const double span = last_wall - first_wall;
    if (!reported || !moved || span < min_span)
        return std::nullopt;
    const double speed = (last_media - first_media) / span;
    if (!(speed > 0.0) || !std::isfinite(speed))
        return std::nullopt;
    return speed;
}

void TimeLeft::pass_started(Pass pass, double wall_seconds)
{
    if (!std::isfinite(wall_seconds) || (pass == Pass::analysis && !analysis_runs_))
        return;
    (pass == Pass::analysis ? analysis_ : transform_).started = wall_seconds;
    if (pass == Pass::transform)
        pass_ = pass;
}

void TimeLeft::pass_ended(Pass pass, double wall_seconds)
{
    if (std::isfinite(wall_seconds))
        (pass == Pass::analysis ? analysis_ : transform_).ended = wall_seconds;
}

void TimeLeft::sample(double wall_seconds, Pass pass, double media_seconds)
{
    if (!std::isfinite(wall_seconds) || !std::isfinite(media_seconds))
        return;
    if (pass == Pass::analysis && !analysis_runs_)
        return;
    if (pass_ && pass == Pass::analysis && *pass_ == Pass::transform)
        return;
    if (now_ && wall_seconds < *now_)
        return;
    now_ = wall_seconds;
    pass_ = pass;
    if (pass == Pass::analysis)
        analysis_.take(wall_seconds, media_seconds, 0);
    else
        transform_.take(wall_seconds, media_seconds, transform_lead_);
    const auto estimate = pass == Pass::analysis ? analysis_estimate() : transform_estimate();
    if (!estimate)
        return;
    if (!told_) {
        told_ = estimate;
        return;
    }
    // A single report never turns the told time upside down; below a second
    // it may grow as from a second.
    told_ = std::clamp(*estimate, *told_ / 2, std::max(*told_, 1.0) * 2);
}

std::optional<double> TimeLeft::analysis_estimate() const
{
    const auto speed = analysis_.speed();
    if (!speed || !(duration_ > 0.0) || !std::isfinite(duration_))
        return std::nullopt;
    const double left = std::max(0.0, duration_ - analysis_.last_media) / *speed;
    const double started = analysis_.started.value_or(analysis_.first_wall);
    // The transform's share as the ratio says, of the analysis as a whole.
    const double analysis = analysis_.last_wall - started + left;
    return left + transform_cost_ * analysis;
}

std::optional<double> TimeLeft::transform_estimate() const
{
    if (!(duration_ > 0.0) || !std::isfinite(duration_))
        return std::nullopt;
    const double now = now_.value_or(0);
    const double started =
        transform_.started.value_or(transform_.reported ? transform_.first_wall : now);
    // What is left, in seconds of the clip: the video still to be
    // finished, beyond the reports' lead.
    const double left = std::max(0.0, duration_ - transform_.last_media) + transform_lead_;
    // The speed the ratio expects: the clip and the lead in the transform's
    // expected time, its ratio times the analysis' time.
    std::optional<double> expected;
    if (analysis_runs_ && analysis_.started) {
        const double analysis = analysis_.ended.value_or(started) - *analysis_.started;
        if (analysis > 0)
            expected = (duration_ + transform_lead_) / (transform_cost_ * analysis);
    }
    if (!transform_.reported)
        return expected ? std::optional<double>(std::max(0.0, left / *expected - (now - started)))
                        : std::nullopt;
    if (!expected) {
        const auto speed = transform_.speed();
        return speed ? std::optional<double>(left / *speed) : std::nullopt;
    }
    // The expectation counts as a share of the clip done at its speed, so
    // the pass's own speed counts the more, the more of the clip it has done.
    const double seen = transform_.last_media - transform_.first_media;
    const double prior = expectation_weight * duration_;
    const double speed =
        (seen + prior) / (transform_.last_wall - transform_.first_wall + prior / *expected);
    return left / speed;
}

std::optional<RoundedTimeLeft> rounded_time_left(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0)
        return std::nullopt;
    seconds = std::min(seconds, 1e9); // keeps the counts below within range
    const double steps = std::floor(seconds / 5.0 + 0.5);
    const long long rounded = std::max(1LL, static_cast<long long>(steps)) * 5;
    if (rounded < 60)
        return RoundedTimeLeft{rounded, false};
    const auto minutes = static_cast<long long>(std::floor(seconds / 60.0 + 0.5));
    return RoundedTimeLeft{std::max(1LL, minutes), true};
}

std::string time_left_text(double seconds)
{
    const auto left = rounded_time_left(seconds);
    if (!left)
        return {};
    return "about " + std::to_string(left->count) + (left->minutes ? " min left" : " s left");
}

} // namespace calm
