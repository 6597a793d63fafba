/*
 * prepare_save_dialog fills the save dialog with a suggested target and the source's file types.
 * run_fix makes its checks in order: a loaded name, an existing source, a video stream, a chosen
 * target that is not the source, and consent to replace. Each failed check shows a message owned
 * by fix.owner and returns before anything is written. Only once all pass does it reset the
 * progress window, clear the cancel flag and run that window modally.
 */
#include "fix.h"

#include "core/job/target.h"
#include "gui/widgets/gauge.h"
#include "progress_dialog.h"
#include "system/folders.h"
#include "text.h"

#include <QCoreApplication>
#include <QLabel>

namespace calm {

void prepare_save_dialog(SaveDialogState& dialog, const std::string& source,
                         const std::string& fallback_folder)
{
    auto types = save_types(source);
    // A card or a disc mounted read-only would only refuse the target later.
    const std::string folder = folder_of(source);
    // An empty fallback gives the target in the source's own folder.
    const std::string target = default_target(source, "");
    // A bare source name has an empty folder, so the working folder "." is tested instead.
    if (folder_takes_new_files(folder.empty() ? std::string(".") : folder))
        dialog.file_name = target;
    else if (!fallback_folder.empty())
        dialog.file_name = default_target(source, fallback_folder);
    else
        dialog.file_name = target.substr(folder_of(target).size());
    dialog.filter = std::move(types.filter);
    dialog.default_ext = std::move(types.default_ext);
    // Always the first type, whatever was chosen last time.
    dialog.filter_index = 0;
}

void run_fix(FixContext& fix)
{
    Dialogs& dialogs = *fix.env.dialogs;
    const std::string& source = fix.media.filename;
    if (source.empty()) {
        dialogs.message(
            fix.owner,
            from_qstring(QCoreApplication::translate("calm::Fix", "Please load file at first!")),
            from_qstring(QCoreApplication::translate("calm::Fix", "Error")), Icon::error);
        return;
    }
    if (!file_exists(source)) {
        dialogs.message(
            fix.owner,
            filled(QCoreApplication::translate("calm::Fix", "Can not locate the source file: %1"),
                   source),
            from_qstring(QCoreApplication::translate("calm::Fix", "Error")), Icon::error);
        return;
    }
    // The converter would write a copy of the audio and call it done.
    if (fix.media.no_video) {
        dialogs.message(fix.owner,
                        filled(QCoreApplication::translate(
                                   "calm::Fix", "The file has no video stream to stabilize.\r%1"),
                               source),
                        from_qstring(QCoreApplication::translate("calm::Fix", "Error")),
                        Icon::error);
        return;
    }
    prepare_save_dialog(fix.save_dialog, source, fix.env.home_folder);
    // A cancelled dialog ends the fix without a message.
    if (!dialogs.save_file(fix.owner, fix.save_dialog))
        return;
    const std::string& target = fix.save_dialog.file_name;
    if (same_file(target, source)) {
        dialogs.message(fix.owner,
                        from_qstring(QCoreApplication::translate(
                            "calm::Fix", "The target file name is as same as source file")),
                        from_qstring(QCoreApplication::translate("calm::Fix", "Error")),
                        Icon::error);
        return;
    }
    const bool replace = path_exists(target);
    if (replace &&
        !dialogs.confirm(fix.owner,
                         filled(QCoreApplication::translate(
                                    "calm::Fix", "%1 already exists.\rDo you want to replace it?"),
                                target),
                         from_qstring(QCoreApplication::translate("calm::Fix", "Confirm"))))
        return;
    // The progress window is told whether an existing file is being replaced.
    fix.progress.reset(replace);
    // A cancel left from an earlier job must not stop this one at once.
    fix.cancel_flag = false;
    fix.progress.exec();
}

} // namespace calm
