#pragma once
// Fix: check the loaded video, ask for the output file, refuse the source
// itself, confirm replacing a file, then show the progress window, which
// runs the job.

#include "core/media/media_info.h"
#include "system/dialogs.h"
#include "system/environment.h"

#include <atomic>
#include <string_view>

class QWidget;

namespace calm {

class ProgressDialog;

struct FixContext
{
    Environment& env;
    QWidget* owner; // the main window: every box here belongs to it
    const MediaInfo& media;
    SaveDialogState& save_dialog;
    std::atomic<bool>& cancel_flag;
    ProgressDialog& progress;
};

void run_fix(FixContext& fix);

// Clears the name, sets the types the source offers and selects the first one.
void prepare_save_dialog(SaveDialogState& dialog, std::string_view source);

} // namespace calm
