#pragma once
// Fix: check the loaded video, ask for the output file, refuse the source
// itself, confirm replacing a file, then show the progress window, which
// runs the job.

#include "core/media/media_info.h"
#include "system/dialogs.h"
#include "system/environment.h"

#include <atomic>
#include <string>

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

// Suggests the name calmora --fix gives the target (clip-steady.mp4) in the
// source's folder, or in fallback_folder when that folder takes no new
// files; sets the types the source offers and selects the first one.
void prepare_save_dialog(SaveDialogState& dialog, const std::string& source,
                         const std::string& fallback_folder);

} // namespace calm
