#pragma once

#include "core/utils/job.h"
#include "feature/printing/data/services/printer_profile_serializer.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"
#include "feature/printing/presentation/pages/profile_file_chooser.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace zv {

class PrinterProfileCubit;
class ProfileFileSystem;

// What a task run under the progress dialog may change: the bar (none: indeterminate) and
// the small line under it. Calls after the dialog has gone do nothing.
struct ProgressControls {
    std::function<void(std::optional<double>)> setProgress;
    std::function<void(const QString &)> setMessage;
};

namespace progress_dialog_detail {
QDialog *open(QWidget *context, const QString &title, ProgressControls &controls);
void close(const QPointer<QDialog> &dialog);
// One turn of the event loop for `owner`'s work, so that what it has just shown is painted.
Job<> nextTurn(QObject *owner);
} // namespace progress_dialog_detail

// Runs `task` under a modal progress dialog that a tap outside cannot close, and closes it
// when the task ends, whatever the outcome. No minimum time and no time-out.
template <class T>
Job<T> runProgressDialog(QWidget *context, QString title, std::function<QCoro::Task<T>(ProgressControls)> task)
{
    ProgressControls controls;
    const QPointer<QDialog> dialog = progress_dialog_detail::open(context, title, controls);
    // The task starts once the dialog is up.
    co_await progress_dialog_detail::nextTurn(context);
    std::exception_ptr failure;
    std::optional<T> result;
    try {
        T value = co_await task(controls);
        result.emplace(std::move(value));
    } catch (...) {
        failure = std::current_exception();
    }
    progress_dialog_detail::close(dialog);
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*result);
}

// One entry of a simple choice dialog.
struct ChoiceEntry {
    QString objectName;
    QString title;
    QString subtitle;
};
// The chosen entry's index; -1 when dismissed.
Job<int> showChoiceDialog(QWidget *context, QString objectName, QString title, QList<ChoiceEntry> entries);
// A dialog with a title, the message and "OK"; completes when it is closed.
Job<> showMessageDialog(QWidget *context, QString objectName, QString title, QString message);

enum class ImportMode { copy, overwrite };

struct ImportPlan {
    // In the order they are saved.
    QList<PrinterProfileEntity> profiles;
    // Whether making a profile safe changed any setting.
    bool sanitized = false;
};

// The trimmed name, "Imported Profile" when blank, with " (Imported )", " (Imported 2)", ...
// while it is taken; the result joins `taken`.
QString uniqueImportedName(const QString &name, QSet<QString> &taken);

// The records an import saves: in copy mode new ids ("<now µs>_<position>", "_k" on a
// clash) and unique names; in overwrite mode the file's ids, names and createdAt. None is a
// default, and each is made safe to store.
ImportPlan planImportedProfiles(const QList<PrinterProfileEntity> &imported,
                                const QList<PrinterProfileEntity> &existing, bool overwrite, const ProfileTime &now,
                                const QString &receiptImagesDirectory);

// The file in chunks of 64 KiB with progress; a file that grew is cut at its first length,
// and an empty one is not opened. None on any failure. It serves no page: a plain task that
// reads to its end.
using ReadProfileFileBytes = std::function<QCoro::Task<std::optional<QByteArray>>(
    std::shared_ptr<ProfileFileSystem> files, QString path, ProgressControls controls)>;
extern const ReadProfileFileBytes readProfileFileBytes;

// "<read> KB / <total> KB", each rounded half away from zero.
QString readProgressText(qint64 bytesRead, qint64 totalBytes);

// "Imported 1 profile (JSON) from pasted data." with the first error, else the first
// warning, and the safe-values note appended.
QString importSuccessMessage(qsizetype count, const ProfileDecodeResult &decoded, const QString &sourceLabel,
                             bool sanitized);

// The printer settings page's import, from a file or pasted text. Its steps end with the page.
struct ProfileImportContext {
    QObject *lifetimeOwner() const { return page.data(); }

    QPointer<QWidget> page;
    std::shared_ptr<PrinterProfileCubit> profiles;
    // With defaults filled in.
    ProfileFileServices services;
    std::function<ProfileTime()> clock = [] { return ProfileTime::now(); };
};

Job<> showImportDialog(ProfileImportContext context);
Job<> importFromPaste(ProfileImportContext context);
Job<> importFromFile(ProfileImportContext context);
Job<> importProfilesFromBytes(ProfileImportContext context, QByteArray bytes, QString sourceLabel);

} // namespace zv
