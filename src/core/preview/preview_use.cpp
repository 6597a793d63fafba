/*
 * Keeps the first kept_output bytes of the converter's output and records its exit status; every
 * chunk also feeds the failure reason.
 */
#include "preview_use.h"

#include <algorithm>

namespace calm {

Verdict PreviewUse::chunk(std::string_view chunk, std::string&)
{
    output_.take(chunk);
    // Room is zero once the text is full.
    const std::size_t room = kept_output - std::min(kept_output, text_.size());
    text_.append(chunk.substr(0, std::min(room, chunk.size())));
    return Verdict::go_on;
}

bool PreviewUse::ended(const ExitStatus& status, std::string&)
{
    status_ = status;
    return true;
}

} // namespace calm
