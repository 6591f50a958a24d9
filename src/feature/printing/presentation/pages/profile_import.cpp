/*
 * Brings printer profiles from a file or pasted text into the profile cubit through a chain of
 * awaited dialogs. Both sources end in importProfilesFromBytes, which decodes, asks which profiles
 * to take and how, plans the records without saving, then saves them and undoes the batch when a
 * save fails. Reading, decoding and saving run as tasks that report through ProgressControls to a
 * modal progress dialog. An unanswered question ends the import quietly, while a failed read,
 * decode or save shows a message.
 */
#include "feature/printing/presentation/pages/profile_import.h"

#include "core/theme/app_theme.h"
#include "feature/printing/data/services/imported_profile_sanitizer.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/profile_dialog_frame.h"
#include "feature/printing/presentation/pages/profile_file_system.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"

#include <QCheckBox>
#include <QCoro/QCoroTimer>
#include <QDebug>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace zv {

using profile_dialog::button;
using profile_dialog::buttonRow;
using profile_dialog::column;
using profile_dialog::newDialog;
using profile_dialog::titleLabel;

namespace {

const QString kImportTag = QStringLiteral("[ProfileImport]");

QString smallPrint()
{
    return QStringLiteral("font-size: 12px;");
}

} // namespace

namespace progress_dialog_detail {

namespace {

// Tapping outside does nothing and Escape does not close it: only the task ends it.
class ProgressDialog final : public QDialog {
public:
    using QDialog::QDialog;

protected:
    // Escape and the window's close button both end in QDialog::reject(), so an empty override
    // blocks both. Code that wants the dialog gone has to hide or delete it, as close() below
    // does.
    void reject() override {}
};

} // namespace

// Builds and opens the dialog and fills `controls` with the two functions a task reports through.
// The bar starts as a busy indicator and the message line stays hidden until the task sets a text.
QDialog *open(QWidget *context, const QString &title, ProgressControls &controls)
{
    auto *dialog = new ProgressDialog(context);
    dialog->setObjectName(QStringLiteral("profileProgressDialog"));
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setMinimumWidth(360);
    auto *bar = new QProgressBar(dialog);
    bar->setObjectName(QStringLiteral("profileProgressBar"));
    bar->setTextVisible(false);
    // Equal minimum and maximum make Qt show a moving busy bar without a value.
    bar->setRange(0, 0);
    auto *message = plainLabel(dialog);
    message->setObjectName(QStringLiteral("profileProgressMessage"));
    message->setStyleSheet(smallPrint());
    message->hide();
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 20, 24, 20);
    layout->addWidget(titleLabel(title, dialog));
    layout->addWidget(bar);
    layout->addWidget(message);

    // The task may outlive the dialog, for example when the page closes, so the functions hold
    // guarded pointers and turn into no-ops once the widgets are gone.
    const QPointer<QProgressBar> barRef(bar);
    const QPointer<QLabel> messageRef(message);
    controls.setProgress = [barRef](std::optional<double> value) {
        if (!barRef)
            return;
        // No value switches back to the busy bar, for work whose length is unknown.
        if (!value) {
            barRef->setRange(0, 0);
            return;
        }
        barRef->setRange(0, 1000);
        // The share is clamped and scaled to thousandths: 0.256 sets 256, and 1.2 is held at 1000.
        barRef->setValue(int(std::lround(std::clamp(*value, 0.0, 1.0) * 1000)));
    };
    controls.setMessage = [messageRef](const QString &text) {
        if (!messageRef)
            return;
        messageRef->setText(text);
        messageRef->setVisible(!text.isEmpty());
    };
    dialog->open();
    return dialog;
}

// Hides at once and deletes later, so the dialog leaves the screen now but is not destroyed under
// a handler that is still running. A dialog already gone with its parent is ignored.
void close(const QPointer<QDialog> &dialog)
{
    if (!dialog)
        return;
    dialog->hide();
    dialog->deleteLater();
}

// Suspends on a zero-length timer, which gives the event loop a turn to paint and handle input
// before the caller goes on.
Job<> nextTurn(QObject *owner)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    Q_UNUSED(owner);
}

} // namespace progress_dialog_detail

// Answers the index of the clicked entry, or -1 when the dialog is dismissed. The meaning of an
// index is the order of `entries`, so a caller that reorders its list must adapt its comparisons
// too.
Job<int> showChoiceDialog(QWidget *context, QString objectName, QString title, QList<ChoiceEntry> entries)
{
    QPointer<QDialog> dialog = newDialog(context, objectName, title);
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(titleLabel(title, dialog));
    // Shared between the click handlers and this coroutine, so the answer stays readable even if
    // the dialog has been destroyed.
    auto chosen = std::make_shared<int>(-1);
    for (int i = 0; i < entries.size(); ++i) {
        const ChoiceEntry &entry = entries.at(i);
        auto *option = new QPushButton(dialog);
        option->setObjectName(entry.objectName);
        option->setFlat(true);
        option->setCursor(Qt::PointingHandCursor);
        option->setMinimumHeight(52);
        auto *texts = new QVBoxLayout(option);
        texts->setContentsMargins(12, 6, 12, 6);
        texts->setSpacing(2);
        auto *main = plainLabel(entry.title, option);
        main->setObjectName(QStringLiteral("choiceTitle"));
        auto *sub = plainLabel(entry.subtitle, option);
        sub->setObjectName(QStringLiteral("choiceSubtitle"));
        sub->setStyleSheet(smallPrint()
                           + QStringLiteral("color: %1;").arg(AppTheme::current().scheme().onSurfaceVariant.name()));
        // The labels lie on top of the button; without this they could take the mouse events meant
        // for it, and a press on the text might not count as a click.
        main->setAttribute(Qt::WA_TransparentForMouseEvents);
        sub->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(main);
        texts->addWidget(sub);
        layout->addWidget(option);
        // The index is stored before accept(), because accept() is what ends the wait below.
        QObject::connect(option, &QPushButton::clicked, dialog, [dialog, chosen, i] {
            *chosen = i;
            dialog->accept();
        });
    }
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    const int answer = co_await dialogResult(dialog.data());
    co_return answer == QDialog::Accepted ? *chosen : -1;
}

// Returns once the dialog is closed, whichever way that happens, so a caller can await it to
// continue after the user has seen the text.
Job<> showMessageDialog(QWidget *context, QString objectName, QString title, QString message)
{
    QPointer<QDialog> dialog = newDialog(context, objectName, title);
    auto *text = plainLabel(message, dialog);
    text->setObjectName(QStringLiteral("messageDialogText"));
    text->setWordWrap(true);
    // Lets the user select and copy the text, which helps with long failure messages and paths.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *ok = button(QStringLiteral("OK"), QStringLiteral("messageDialogOk"), QStringLiteral("text"), dialog);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = buttonRow({ok});
    auto *layout = column(dialog);
    layout->addWidget(titleLabel(title, dialog));
    layout->addWidget(text);
    layout->addLayout(buttons);
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    const int answer = co_await dialogResult(dialog.data());
    Q_UNUSED(answer);
}

// Keeps a free name as it is, otherwise tries numbered variants until one is not in `taken`. With
// "Lab" and its first variant taken, k = 2 gives "Lab (Imported 2)". The search ends because
// `taken` is finite. Names are compared with case, so "lab" and "Lab" do not clash.
QString uniqueImportedName(const QString &name, QSet<QString> &taken)
{
    const QString trimmed = name.trimmed();
    // A blank name is replaced before the comparison, so several unnamed profiles are told apart
    // like any other duplicates.
    const QString base = trimmed.isEmpty() ? QStringLiteral("Imported Profile") : trimmed;
    QString result = base;
    if (taken.contains(result)) {
        for (int k = 1;; ++k) {
            QString candidate = base + QStringLiteral(" (Imported ") + (k == 1 ? QString() : QString::number(k))
                                + QLatin1Char(')');
            candidate.replace(QStringLiteral("Imported  "), QStringLiteral("Imported "));
            if (!taken.contains(candidate)) {
                result = candidate;
                break;
            }
        }
    }
    // Recorded in the caller's set, so two profiles of the same name within one import get
    // different names as well.
    taken.insert(result);
    return result;
}

// Computes the records to save without touching the cubit. As copies, each gets a new id, a unique
// name and a new creation time. When overwriting, id, name and creation time stay as decoded,
// including for profiles whose id matches nothing existing. The plan keeps the order of
// `imported`.
ImportPlan planImportedProfiles(const QList<PrinterProfileEntity> &imported,
                                const QList<PrinterProfileEntity> &existing, bool overwrite, const ProfileTime &now,
                                const QString &receiptImagesDirectory)
{
    const QString stamp = QString::number(now.microsSinceEpoch);
    QSet<QString> takenNames;
    QSet<QString> takenIds;
    for (const PrinterProfileEntity &profile : existing) {
        // Trimmed because uniqueImportedName compares trimmed names; an existing "Lab " would
        // otherwise not clash with an imported "Lab".
        takenNames.insert(profile.name.trimmed());
        takenIds.insert(profile.id);
    }
    ImportPlan plan;
    int position = 0;
    for (const PrinterProfileEntity &source : imported) {
        ++position;
        PrinterProfileEntity record = source;
        // Cleared in both modes, so an imported record does not arrive marked as the default.
        record.isDefault = false;
        record.updatedAt = now;
        if (!overwrite) {
            // All records of one import share the time stamp, and the position tells them apart:
            // stamp 1700 and the second profile give "1700_2". If that id is taken, the loop tries
            // "1700_2_1", then "1700_2_2".
            const QString first = stamp + QLatin1Char('_') + QString::number(position);
            QString id = first;
            for (int k = 1; takenIds.contains(id); ++k)
                id = first + QLatin1Char('_') + QString::number(k);
            takenIds.insert(id);
            record.id = id;
            record.name = uniqueImportedName(source.name, takenNames);
            record.createdAt = now;
        }
        // Comes last so that the sanitizer sees the record exactly as it will be saved, new id and
        // name included.
        const PrinterProfileEntity safe = sanitizeImportedProfile(record, receiptImagesDirectory);
        // Compared with `record`, not `source`: the new times, ids and names would otherwise count
        // as corrections, and the user would be told about them.
        if (!(safe == record))
            plan.sanitized = true;
        plan.profiles.append(safe);
    }
    return plan;
}

QString readProgressText(qint64 bytesRead, qint64 totalBytes)
{
    // Rounds to the nearest whole KB of 1024 bytes: 1536 bytes show as 2 KB, and 500 bytes as 0
    // KB.
    const auto kb = [](qint64 bytes) { return QString::number(std::llround(double(bytes) / 1024.0)); };
    return kb(bytesRead) + QStringLiteral(" KB / ") + kb(totalBytes) + QStringLiteral(" KB");
}

QString importSuccessMessage(qsizetype count, const ProfileDecodeResult &decoded, const QString &sourceLabel,
                             bool sanitized)
{
    const QString label = profileExportFormatLabel(decoded.format);
    QString message;
    if (count == 1)
        message = QStringLiteral("Imported 1 profile (") + label + QStringLiteral(") from ") + sourceLabel
                  + QLatin1Char('.');
    else
        message = QStringLiteral("Imported ") + QString::number(count) + QStringLiteral(" profiles (") + label
                  + QStringLiteral(") from ") + sourceLabel + QLatin1Char('.');
    // At most one note from decoding is added, and an error takes precedence over a warning.
    // Errors can occur in a success message because an import goes on when at least one profile
    // was decoded.
    if (!decoded.errors.isEmpty())
        message += QStringLiteral("  ") + decoded.errors.first();
    else if (!decoded.warnings.isEmpty())
        message += QStringLiteral("  ") + decoded.warnings.first();
    if (sanitized)
        message += QStringLiteral("  Some settings were reset to safe values.");
    return message;
}

// Answers the bytes, an empty array for an empty file, or none on a failure. The lambda captures
// nothing and takes its arguments by value: parameters live in the coroutine's frame across
// suspensions, while captures would live in the lambda object.
const ReadProfileFileBytes readProfileFileBytes =
    [](std::shared_ptr<ProfileFileSystem> files, QString path,
       ProgressControls controls) -> QCoro::Task<std::optional<QByteArray>> {
    // Declared outside the try block so that the handler can close a reader that failed midway.
    std::unique_ptr<ProfileFileReader> reader;
    try {
        const qint64 length = files->size(path);
        // An empty file counts as read, not as failed; it also keeps the length used as a divisor
        // below from being zero.
        if (length < 1)
            co_return QByteArray();
        reader = files->openRead(path);
        QByteArray bytes;
        bytes.reserve(length);
        while (bytes.size() < length) {
            // Each request is capped at 65536 bytes and at what remains, so 150000 bytes are asked
            // for as 65536, 65536 and 18928 when the reads are full. A file that grows meanwhile
            // is not read past the length measured at the start.
            const QByteArray chunk = reader->read(std::min<qint64>(65536, length - bytes.size()));
            // The file may have become shorter since it was measured; the loop then ends with the
            // bytes read so far instead of running forever.
            if (chunk.isEmpty())
                break;
            bytes.append(chunk);
            controls.setProgress(double(bytes.size()) / double(length));
            controls.setMessage(readProgressText(bytes.size(), length));
            // Lets the bar move between chunks.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
        reader->close();
        co_return bytes;
    } catch (const std::exception &error) {
        qWarning().noquote() << kImportTag << "Reading" << path << "failed:" << error.what();
        if (reader)
            reader->close();
        co_return std::nullopt;
    }
};

namespace {

// Result of a batch: either all profiles were saved, or `saved` stays false and the ones already
// written have been undone through the cubit.
struct ImportSaveOutcome {
    bool saved = false;
    // The holder's message when a save failed; empty otherwise.
    QString failure;
};

// Saves the plan one by one; when a save leaves the holder in error, the profiles saved
// before it are restored (overwrite) or deleted, last first. Not bound to the page: an import
// cut short by the page closing still undoes what it saved.
const auto saveImportedProfiles = [](std::shared_ptr<PrinterProfileCubit> profiles, QList<PrinterProfileEntity> planned,
                                     QHash<QString, PrinterProfileEntity> existingById, bool overwrite,
                                     ProgressControls controls) -> QCoro::Task<ImportSaveOutcome> {
    QHash<QString, PrinterProfileEntity> backups;
    QList<PrinterProfileEntity> saved;
    const qsizetype count = planned.size();
    ImportSaveOutcome outcome;
    for (qsizetype i = 0; i < count; ++i) {
        const PrinterProfileEntity &profile = planned.at(i);
        controls.setMessage(profile.name);
        controls.setProgress(double(i) / double(count));
        // Kept before the save replaces the record. A profile whose id is new has no backup, and
        // that absence later selects deletion instead of restoring.
        if (overwrite && existingById.contains(profile.id))
            backups.insert(profile.id, existingById.value(profile.id));
        co_await profiles->saveProfile(profile);
        // The outcome of a save is read from the cubit's state after the wait. A closed cubit also
        // counts as a failure, possibly with an empty message.
        if (profiles->state().status == PrinterProfileStatus::error || profiles->isClosed()) {
            // Copied before the undo below, whose own saves and deletions go through the same
            // cubit and may change its state.
            outcome.failure = profiles->state().errorMessage.value_or(QString());
            break;
        }
        // Added only after the checks, so the profile that failed is not itself part of the undo.
        saved.append(profile);
    }
    if (saved.size() == count) {
        controls.setProgress(1.0);
        outcome.saved = true;
        co_return outcome;
    }
    // Suppose A is new, B replaces an existing profile and the third save fails: B is saved back
    // from its backup first, then A is deleted.
    for (qsizetype i = saved.size() - 1; i >= 0; --i) {
        const QString id = saved.at(i).id;
        if (overwrite && backups.contains(id)) {
            const PrinterProfileEntity backup = backups.value(id);
            co_await profiles->saveProfile(backup);
        } else {
            co_await profiles->deleteProfile(id); // no ask: undoes this import's own save
        }
    }
    co_return outcome;
};

bool pageGone(const ProfileImportContext &context)
{
    return context.page.isNull();
}

// Runs the chunked read under a progress dialog and passes its result through, so none still means
// that reading failed.
Job<std::optional<QByteArray>> readFileBytesWithProgress(ProfileImportContext context, QString path)
{
    std::shared_ptr<ProfileFileSystem> files = context.services.files;
    std::function<QCoro::Task<std::optional<QByteArray>>(ProgressControls)> task =
        [files, path](ProgressControls controls) { return readProfileFileBytes(files, path, std::move(controls)); };
    const QString title = QStringLiteral("Reading file…");
    std::optional<QByteArray> result = co_await runProgressDialog(context.page.data(), title, task);
    co_return result;
}

Job<std::optional<ProfileDecodeResult>> decodeWithProgress(ProfileImportContext context, QByteArray bytes)
{
    // Captures of a lambda coroutine live in the function object, not in the coroutine's frame, so
    // that object has to exist for as long as the task runs. The bytes are captured by value for
    // the same reason.
    std::function<QCoro::Task<std::optional<ProfileDecodeResult>>(ProgressControls)> task =
        [bytes](ProgressControls controls) -> QCoro::Task<std::optional<ProfileDecodeResult>> {
        try {
            controls.setMessage(QStringLiteral("Decoding profile data"));
            const auto setProgress = controls.setProgress;
            const PrinterProfileSerializer::Progress onProgress = [setProgress](double value) { setProgress(value); };
            ProfileDecodeResult decoded = co_await PrinterProfileSerializer::decode(bytes, onProgress);
            co_return decoded;
        } catch (const std::exception &error) {
            qWarning().noquote() << kImportTag << "Decoding failed:" << error.what();
            co_return std::nullopt;
        }
    };
    const QString title = QStringLiteral("Importing…");
    std::optional<ProfileDecodeResult> result = co_await runProgressDialog(context.page.data(), title, task);
    co_return result;
}

Job<std::optional<QList<PrinterProfileEntity>>> pickProfilesToImport(QWidget *page,
                                                                    QList<PrinterProfileEntity> profiles)
{
    // With one profile or none there is nothing to choose, so the list goes back unchanged and no
    // dialog appears.
    if (profiles.size() < 2)
        co_return profiles;
    QPointer<QDialog> dialog =
        newDialog(page, QStringLiteral("profileSelectDialog"), QStringLiteral("Select profiles to import"));
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    // Holds one box per profile in the same order; the index is what links a tick back to its
    // profile after the dialog closes.
    QList<QCheckBox *> boxes;
    for (const PrinterProfileEntity &profile : profiles) {
        auto *row = new QWidget(list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *box = new QCheckBox(row);
        box->setObjectName(QStringLiteral("profileSelectBox"));
        // All boxes start ticked, so confirming at once imports everything.
        box->setChecked(true);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *name = plainLabel(profile.name, row);
        name->setObjectName(QStringLiteral("profileSelectName"));
        auto *id = plainLabel(QStringLiteral("ID: ") + profile.id, row);
        id->setObjectName(QStringLiteral("profileSelectId"));
        id->setStyleSheet(smallPrint());
        texts->addWidget(name);
        texts->addWidget(id);
        line->addWidget(box);
        line->addLayout(texts, 1);
        rows->addWidget(row);
        boxes.append(box);
    }
    rows->addStretch();
    auto *scroll = new QScrollArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of `list`, which was created without a parent.
    scroll->setWidget(list);
    // About 44 pixels a row plus 8: two profiles give 96, eight reach 360, and a longer list
    // scrolls.
    scroll->setMinimumHeight(std::min<int>(int(profiles.size()) * 44 + 8, 360));
    auto *cancel = button(QStringLiteral("Cancel"), QStringLiteral("profileSelectCancel"), QStringLiteral("text"),
                          dialog);
    auto *import = button(QStringLiteral("Import"), QStringLiteral("profileSelectImport"),
                          QStringLiteral("filled"), dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(import, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = buttonRow({cancel, import});
    auto *layout = column(dialog);
    layout->addWidget(titleLabel(QStringLiteral("Select profiles to import"), dialog));
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    const int answer = co_await dialogResult(dialog.data());
    // The boxes are destroyed with the dialog, so their states may be read only while it still
    // exists.
    if (answer != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    // With every box cleared this stays an empty list, which differs from the none of a cancelled
    // dialog; the caller ends the import for both.
    QList<PrinterProfileEntity> chosen;
    for (qsizetype i = 0; i < profiles.size(); ++i)
        if (boxes.at(i)->isChecked())
            chosen.append(profiles.at(i));
    co_return chosen;
}

// Asks only when a chosen profile shares an id with an existing one. Without a clash the answer is
// copy, so the profiles get new ids in that case too.
Job<std::optional<ImportMode>> pickImportMode(QWidget *page, bool hasConflicts)
{
    if (!hasConflicts)
        co_return ImportMode::copy;
    const QString name = QStringLiteral("profileImportModeDialog");
    const QString title = QStringLiteral("Import options");
    const QList<ChoiceEntry> entries{
        ChoiceEntry{QStringLiteral("profileImportModeCopy"), QStringLiteral("Import as copies"),
                    QStringLiteral("Keeps existing profiles; creates new IDs")},
        ChoiceEntry{QStringLiteral("profileImportModeOverwrite"), QStringLiteral("Overwrite existing"),
                    QStringLiteral("Replaces profiles that share the same ID")}};
    const int choice = co_await showChoiceDialog(page, name, title, entries);
    if (choice < 0)
        co_return std::nullopt;
    // Index 0 is the first entry above, "Import as copies"; the order of the list and this test
    // have to change together.
    co_return choice == 0 ? ImportMode::copy : ImportMode::overwrite;
}

Job<> showImportFailed(QWidget *page, QString message)
{
    const QString name = QStringLiteral("profileImportFailedDialog");
    const QString title = QStringLiteral("Import failed");
    co_await showMessageDialog(page, name, title, message);
}

} // namespace

// Asks for the source and awaits the whole import from it, so this job ends when the import does.
// A dismissed dialog gives -1, which matches neither branch.
Job<> showImportDialog(ProfileImportContext context)
{
    if (pageGone(context))
        co_return;
    const QString name = QStringLiteral("profileImportSourceDialog");
    const QString title = QStringLiteral("Import Profile");
    const QList<ChoiceEntry> entries{ChoiceEntry{QStringLiteral("profileImportFromFile"),
                                                 QStringLiteral("Import from file"),
                                                 QStringLiteral("JSON, CSV, XML, YAML, .zvp")},
                                     ChoiceEntry{QStringLiteral("profileImportFromPaste"), QStringLiteral("Paste data"),
                                                 QStringLiteral("Import from clipboard/text")}};
    QWidget *page = context.page.data();
    const int choice = co_await showChoiceDialog(page, name, title, entries);
    if (choice == 0)
        co_await importFromFile(context);
    else if (choice == 1)
        co_await importFromPaste(context);
}

// Takes text from a dialog and feeds it to the same path as a file. The dialog closes with a text
// or by being cancelled.
Job<> importFromPaste(ProfileImportContext context)
{
    if (pageGone(context))
        co_return;
    QPointer<QDialog> dialog =
        newDialog(context.page.data(), QStringLiteral("profilePasteDialog"), QStringLiteral("Paste Profile Data"));
    auto *label = plainLabel(QStringLiteral("Profile data"), dialog);
    auto *text = new QPlainTextEdit(dialog);
    text->setObjectName(QStringLiteral("profilePasteText"));
    text->setMinimumHeight(text->fontMetrics().lineSpacing() * 8 + 12);
    text->setMinimumWidth(440);
    auto *cancel = button(QStringLiteral("Cancel"), QStringLiteral("profilePasteCancel"), QStringLiteral("text"),
                          dialog);
    auto *import = button(QStringLiteral("Import"), QStringLiteral("profilePasteImport"),
                          QStringLiteral("filled"), dialog);
    // Kept outside the dialog, so the text can be read after the wait without going through its
    // widgets.
    auto pasted = std::make_shared<QString>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(import, &QPushButton::clicked, dialog, [dialog, text, pasted] {
        const QString trimmed = text->toPlainText().trimmed();
        // Blank input leaves the dialog open, so an accepted dialog always comes with a non-empty
        // text.
        if (trimmed.isEmpty())
            return;
        *pasted = trimmed;
        dialog->accept();
    });
    auto *buttons = buttonRow({cancel, import});
    auto *layout = column(dialog);
    layout->addWidget(titleLabel(QStringLiteral("Paste Profile Data"), dialog));
    layout->addWidget(label);
    layout->addWidget(text, 1);
    layout->addLayout(buttons);
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    text->setFocus();
    const int answer = co_await dialogResult(dialog.data());
    if (answer != QDialog::Accepted)
        co_return;
    // Encoded as UTF-8 so that pasted text goes through the same byte decoder as file content.
    const QByteArray bytes = pasted->toUtf8();
    const QString source = QStringLiteral("pasted data");
    co_await importProfilesFromBytes(context, bytes, source);
}

// Lets the user pick a file, checks it, reads it and passes the bytes on. The checks run from
// cheap to costly, and the size is tested before any content is loaded. Each failed check shows a
// message naming the path and ends the import.
Job<> importFromFile(ProfileImportContext context)
{
    if (pageGone(context))
        co_return;
    std::shared_ptr<ProfileFileSystem> files = context.services.files;
    const QString start = files->startFolder();
    if (start.isEmpty())
        co_return;
    QWidget *page = context.page.data();
    std::optional<QString> picked = co_await context.services.chooser->pickProfileFile(page, start);
    if (!picked)
        co_return;
    const QString path = *picked;
    // Tested again after the pick, since the file may have been removed since the folder was
    // listed.
    if (!files->exists(path)) {
        AppMessage::error(context.page.data(), QStringLiteral("File not found: ") + path);
        co_return;
    }
    if (!files->isRegularFile(path)) {
        AppMessage::error(context.page.data(), QStringLiteral("Failed to read file: ") + path);
        co_return;
    }
    qint64 length = 0;
    // The file can still disappear between the checks above and this call, and size() throws then.
    try {
        length = files->size(path);
    } catch (const std::exception &) {
        AppMessage::error(context.page.data(), QStringLiteral("Failed to read file: ") + path);
        co_return;
    }
    // Checked before reading, so an oversized file never fills memory. A file of exactly the limit
    // is accepted.
    if (length > PrinterProfileSerializer::maxDecodeBytes) {
        AppMessage::error(context.page.data(), QStringLiteral("File too large: ") + path);
        co_return;
    }
    std::optional<QByteArray> bytes = co_await readFileBytesWithProgress(context, path);
    if (!bytes) {
        AppMessage::error(context.page.data(), QStringLiteral("Failed to read file: ") + path);
        co_return;
    }
    // Messages name the source by its file name alone, without the folder.
    const QString source = files->fileName(path);
    const QByteArray content = *bytes;
    co_await importProfilesFromBytes(context, content, source);
}

// Common end of both sources: decode, choose, pick a mode, plan, save, report. Nothing is written
// before the save step, so leaving any earlier dialog changes no stored profile.
Job<> importProfilesFromBytes(ProfileImportContext context, QByteArray bytes, QString sourceLabel)
{
    if (pageGone(context))
        co_return;
    std::optional<ProfileDecodeResult> decoded = co_await decodeWithProgress(context, bytes);
    if (!decoded) {
        const QString message = QStringLiteral("Invalid or corrupted profile data.");
        QWidget *failedPage = context.page.data();
        co_await showImportFailed(failedPage, message);
        co_return;
    }
    // Ends the import only when errors left no profile at all. If some were decoded, it goes on
    // with those and the first error is added to the success message.
    if (decoded->hasErrors() && decoded->profiles.isEmpty()) {
        const QString message = decoded->errors.first();
        QWidget *failedPage = context.page.data();
        co_await showImportFailed(failedPage, message);
        co_return;
    }
    const QList<PrinterProfileEntity> decodedProfiles = decoded->profiles;
    QWidget *page = context.page.data();
    std::optional<QList<PrinterProfileEntity>> chosen = co_await pickProfilesToImport(page, decodedProfiles);
    if (!chosen || chosen->isEmpty())
        co_return;

    const QList<PrinterProfileEntity> current = context.profiles->state().profiles;
    // Existing profiles by id: used here to find clashes, and later by the save step as the source
    // of its backups.
    QHash<QString, PrinterProfileEntity> existingById;
    for (const PrinterProfileEntity &profile : current)
        existingById.insert(profile.id, profile);
    const bool hasConflicts = std::any_of(chosen->cbegin(), chosen->cend(), [&](const PrinterProfileEntity &p) {
        return existingById.contains(p.id);
    });
    std::optional<ImportMode> mode = co_await pickImportMode(page, hasConflicts);
    if (!mode)
        co_return;
    const bool overwrite = *mode == ImportMode::overwrite;
    // Names and ids are read from the state after the last question, so a profile added while the
    // dialogs were open is taken into account.
    const ImportPlan plan = planImportedProfiles(*chosen, context.profiles->state().profiles, overwrite,
                                                 context.clock(), context.services.receiptImagesDirectory);

    const std::shared_ptr<PrinterProfileCubit> holder = context.profiles;
    const QList<PrinterProfileEntity> planned = plan.profiles;
    // The task captures its own copies and a shared owner of the cubit, and nothing of the page,
    // because saving and undoing may go on after the page is gone.
    std::function<QCoro::Task<ImportSaveOutcome>(ProgressControls)> task =
        [holder, planned, existingById, overwrite](ProgressControls controls) -> QCoro::Task<ImportSaveOutcome> {
        ImportSaveOutcome outcome = co_await saveImportedProfiles(holder, planned, existingById, overwrite, controls);
        co_return outcome;
    };
    ImportSaveOutcome outcome;
    // An exception leaves `saved` false and supplies the text, so it is shown in the same way as a
    // failure reported by the cubit.
    try {
        const QString title = QStringLiteral("Saving profiles…");
        ImportSaveOutcome ran = co_await runProgressDialog(page, title, task);
        outcome = ran;
    } catch (const std::exception &error) {
        outcome.failure = QString::fromUtf8(error.what());
    }
    if (!outcome.saved) {
        // The holder's text says why; the import itself would stay silent.
        const QString message = outcome.failure;
        co_await showImportFailed(page, message);
        co_return;
    }
    // Counts the planned profiles, which equals the number saved, since this point is reached only
    // when the whole batch succeeded.
    AppMessage::success(context.page.data(),
                        importSuccessMessage(plan.profiles.size(), *decoded, sourceLabel, plan.sanitized));
}

} // namespace zv
