/*
 * Settles the path an export is written to. resolveExportPath builds a dated name, a filter and a
 * start folder, asks through the SaveFileDialog it was given, adds a missing extension and stores
 * the folder before it returns the path. QtSaveFileDialog answers with a real QFileDialog and
 * awaits its finished signal, so the caller's thread is not blocked. The helpers strip a leading
 * dot from the extension first, so "csv" and ".csv" act alike.
 */
#include "feature/reports/data/services/report_export_location_service.h"
#include "core/utils/store_clock.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

#include <utility>

namespace zv {

namespace {

// Removes one dot only: ".csv" gives "csv", and "csv" comes back unchanged.
QString exportLocationBareExtension(QString extension)
{
    if (extension.startsWith(QLatin1Char('.')))
        extension.remove(0, 1);
    return extension;
}

} // namespace

QCoro::Task<std::optional<QString>> QtSaveFileDialog::ask(SaveFileRequest request)
{
    const QString start = request.directory.isEmpty() ? request.suggestedName
                                                      : QDir(request.directory).filePath(request.suggestedName);
    // A parent widget deletes its child dialogs, and that can happen while the coroutine waits.
    // The QPointer then turns null, which is checked after the wait before the dialog is touched.
    QPointer<QFileDialog> dialog = new QFileDialog(m_parent, QString(), start, request.filter);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The extension is added to a typed name before the dialog checks whether it exists, so
    // that replacing a file is always asked.
    dialog->setDefaultSuffix(request.extension);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // The selected files are read before this, and the dialog is released for an accepted and a
    // cancelled answer alike. It is deleteLater and not delete because the wait can resume while
    // the dialog is still emitting finished.
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.constFirst();
}

// An empty clock is replaced by the store's, so m_clock can be called without a check. Null
// preferences stay null here and are resolved at each use.
ReportExportLocationService::ReportExportLocationService(std::shared_ptr<SaveFileDialog> dialog,
                                                         Preferences *preferences, Clock clock)
    : m_dialog(std::move(dialog)), m_preferences(preferences),
      m_clock(clock ? std::move(clock) : Clock([] { return StoreClock::now(); }))
{
}

Preferences &ReportExportLocationService::preferences() const
{
    return m_preferences ? *m_preferences : Preferences::shared();
}

// The time goes down to the second, so two exports of one base name within the same second are
// offered the same name. The stamp has no colons or slashes, which file names may not allow.
QString ReportExportLocationService::suggestedFileName(const QString &baseName, const QString &extension,
                                                       const QDateTime &now)
{
    return baseName + QLatin1Char('_') + now.toString(QStringLiteral("yyyyMMdd_HHmmss")) + QLatin1Char('.') +
           exportLocationBareExtension(extension);
}

// Case and a leading dot do not matter, so ".XLSX" is found too. An unknown extension gives none
// and not some general type.
std::optional<QString> ReportExportLocationService::mimeTypeForExtension(const QString &extension)
{
    const QString e = exportLocationBareExtension(extension).toLower();
    if (e == QLatin1String("xlsx"))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    if (e == QLatin1String("csv"))
        return QStringLiteral("text/csv");
    if (e == QLatin1String("json"))
        return QStringLiteral("application/json");
    if (e == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    return std::nullopt;
}

// The dot is part of the test: with "csv", the path "mycsv" becomes "mycsv.csv", while "a.CSV"
// stays as it is.
QString ReportExportLocationService::withExtension(const QString &path, const QString &extension)
{
    const QString e = exportLocationBareExtension(extension);
    if (path.toLower().endsWith(QLatin1Char('.') + e.toLower()))
        return path;
    return path + QLatin1Char('.') + e;
}

void ReportExportLocationService::rememberDirectory(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    // A bare file name has "." as its folder, which would mean a different place whenever the
    // working folder changes, so it is not stored.
    if (folder.isEmpty() || folder == QLatin1String("."))
        return;
    lastExportDirPref.set(folder, preferences());
}

QCoro::Task<std::optional<QString>> ReportExportLocationService::resolveExportPath(QString baseName, QString extension,
                                                                                   std::optional<QString> mimeType)
{
    Q_UNUSED(mimeType);
    const QString ext = exportLocationBareExtension(extension);
    SaveFileRequest request;
    request.suggestedName = suggestedFileName(baseName, ext, m_clock());
    request.filter = ext.toUpper() + QStringLiteral(" (*.") + ext + QLatin1Char(')');
    request.extension = ext;
    request.directory = lastExportDirPref.get(preferences());
    if (request.directory.isEmpty())
        request.directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Runs until a path is settled or the user cancels. Say "jan" comes back and "jan.csv" exists:
    // the dialog opens again with "jan.csv" proposed in that folder. Accepting it returns a name
    // that already has its extension, so the path equals the answer and the loop ends.
    for (;;) {
        const std::optional<QString> chosen = co_await m_dialog->ask(request);
        // An empty answer is a cancel too: nothing is written into the working folder.
        if (!chosen || chosen->isEmpty())
            co_return std::nullopt;
        const QString path = withExtension(*chosen, ext);
        if (path != *chosen && QFileInfo::exists(path)) {
            // The dialog asked about the name without the extension; this one it never saw.
            const QFileInfo target(path);
            request.directory = target.path();
            request.suggestedName = target.fileName();
            continue;
        }
        // Reached for a settled path only, so a cancel leaves the stored folder as it was.
        rememberDirectory(path);
        co_return path;
    }
}

} // namespace zv
