#include "pass_use.h"

namespace calm {

PassUse::PassUse(Pass pass, double duration, const std::atomic<bool>& cancel,
                 std::function<void(const ProgressStep&)> show, std::vector<std::string> names,
                 int niceness, std::string watched)
    : pass_(pass), duration_(duration), cancel_(cancel), show_(std::move(show)),
      names_(std::move(names)), niceness_(niceness), watched_(std::move(watched)),
      output_(pass, duration, names_)
{
    output_.watch(watched_);
}

void PassUse::started()
{
    output_ = PassOutput(pass_, duration_, names_);
    output_.watch(watched_);
}

Verdict PassUse::chunk(std::string_view chunk, std::string& code)
{
    const auto taken = output_.take(chunk);
    if (!taken.failure.empty()) {
        code = taken.failure;
        return Verdict::end_failure;
    }
    if (taken.progress) {
        progressed_ = true;
        show_(*taken.progress);
    }
    return Verdict::go_on;
}

// Only a converter that ended well counts: an error status means the pass
// did not do its work, whatever it printed before.
bool PassUse::ended(const ExitStatus& status, std::string& code)
{
    if (status.clean())
        return true;
    code = output_.failure_reason(status);
    return false;
}

} // namespace calm
