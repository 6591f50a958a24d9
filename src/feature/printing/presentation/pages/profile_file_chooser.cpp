/*
 * Lets the user pick a file or a folder in a modal browser and hands the path to an awaiting
 * coroutine. Each pick builds a new dialog over the shared file system, opens it and resumes once
 * it has finished. A set of services is completed by withDefaults, which settles the file system
 * before the chooser because the default chooser is built over it.
 */
#include "feature/printing/presentation/pages/profile_file_chooser.h"

#include "feature/printing/data/services/imported_profile_sanitizer.h"
#include "feature/printing/presentation/pages/directory_picker_dialog.h"
#include "feature/printing/presentation/pages/profile_file_picker_dialog.h"
#include "feature/printing/presentation/pages/profile_file_system.h"
#include "shared/widgets/dialog_result.h"

#include <QPointer>

namespace zv {

namespace {

class BrowserChooser final : public ProfileFileChooser {
public:
    explicit BrowserChooser(std::shared_ptr<ProfileFileSystem> files) : m_files(std::move(files)) {}

    Job<std::optional<QString>> pickProfileFile(QWidget *context, QString startFolder) override
    {
        return run(context, new ProfileFilePickerDialog(startFolder, m_files, context));
    }
    Job<std::optional<QString>> pickExportFolder(QWidget *context, QString startFolder) override
    {
        return run(context, new DirectoryPickerDialog(startFolder, m_files, context));
    }

private:
    // Ends with `context`; a browser gone without an answer answers none.
    static Job<std::optional<QString>> run(QWidget *context, QPointer<ProfileBrowserDialog> dialog)
    {
        const DeleteLaterGuard guard{dialog.data()};
        dialog->open();
        const int answer = co_await dialogResult(dialog.data());
        // The dialog may have been destroyed during the wait, so the pointer is tested again
        // before chosen() is read from it.
        if (answer != QDialog::Accepted || !dialog)
            co_return std::nullopt;
        co_return dialog->chosen();
    }

    std::shared_ptr<ProfileFileSystem> m_files;
};

} // namespace

std::shared_ptr<ProfileFileChooser> browserProfileFileChooser(std::shared_ptr<ProfileFileSystem> files)
{
    return std::make_shared<BrowserChooser>(std::move(files));
}

ProfileFileServices ProfileFileServices::withDefaults() const
{
    ProfileFileServices out = *this;
    if (!out.files)
        out.files = localProfileFileSystem();
    // Uses `out.files`, not `files`: the latter may still be null here, and the browser has to
    // show the same files that import and export then open.
    if (!out.chooser)
        out.chooser = browserProfileFileChooser(out.files);
    if (out.receiptImagesDirectory.isEmpty())
        out.receiptImagesDirectory = defaultReceiptImagesDirectory();
    return out;
}

} // namespace zv
