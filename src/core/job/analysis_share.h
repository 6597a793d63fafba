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

} // namespace calm
