#pragma once
// How many converters an analysis pass runs at once, given the machine's
// cores and what else the batch runs. Alone, the analysis takes every core
// (split_analysis.h). Beside a transform it takes one core fewer: the
// transform's encoder keeps more than one core busy, and an analysis on
// every core would leave it only what the stretches do not use, so the
// pipelined batch would be no faster than one pass after another.

namespace calm {

// What the batch runs while the analysis starts.
enum class Beside {
    nothing,
    transform, // a transform runs, or a clip waits for one
};

struct AnalysisShare
{
    bool start = true; // false: wait until what runs beside has ended
    int runs = 1;      // converters at once, at most
};

// cores: the machine's; jobs: passes the batch may run at once (-j).
AnalysisShare analysis_share(int cores, int jobs, Beside beside);

// Whether `runs` stretches at once beat one run over a clip of this many
// frames of this many pixels. The split pays for a listing of the clip's
// packets, a converter more per stretch and the frames decoded after each
// seek; it gains a share of the detection, which grows with the frames and
// their size, the more so the more stretches share it. least_work_for_two:
// the least frames times pixels for which two stretches gain.
bool split_gains(double frames, double pixels, int runs, double least_work_for_two);

// The figure for this program on the machines it was measured on (`make
// bench`, a short light clip against a long heavy one): 1920x1080 for
// about 7 s at 25 frames a second, 1280x720 for about 15 s.
inline constexpr double measured_least_split_work = 3.5e8;

} // namespace calm
