/*
 * Exports one printer profile to a file the user chooses. exportProfile() asks in turn for the
 * format, the folder, the file name and, if the target exists, permission to overwrite; cancelling
 * a step ends the export silently. It then encodes the profile and writes it under a progress
 * dialog, and shows a result dialog with a text preview or, for binary, a size and checksum. The
 * write goes through a temporary file and a backup, so that a failure puts the earlier file back.
 * The name helpers build the suggested file name and tidy the typed one.
 */
#include "feature/printing/presentation/pages/profile_export.h"

#include "shared/widgets/font_size.h"
#include "core/theme/app_theme.h"
#include "feature/printing/presentation/pages/profile_dialog_frame.h"
#include "feature/printing/presentation/pages/profile_file_system.h"
#include "feature/printing/presentation/pages/profile_import.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/plain_label.h"

#include <QDebug>
#include <QDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace zv {

using profile_dialog::button;
using profile_dialog::buttonRow;
using profile_dialog::column;
using profile_dialog::newDialog;
using profile_dialog::titleLabel;

namespace {

const QString kExportTag = QStringLiteral("[ProfileExport]");
// Counted in QString characters after decoding, not in bytes.
constexpr qsizetype kPreviewChars = 1200;

// The format dialog lists these in this order and its answer is used as an index into the array,
// so the order here is also the order on screen.
constexpr std::array<ProfileExportFormat, 5> kFormats{ProfileExportFormat::json, ProfileExportFormat::csv,
                                                      ProfileExportFormat::xml, ProfileExportFormat::yaml,
                                                      ProfileExportFormat::binary};

// Expects lowercased text. Accented and non-Latin letters fail the test as well, so profileSlug()
// turns them into underscores.
bool isSlugChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

Job<std::optional<ProfileExportFormat>> pickExportFormat(QWidget *context)
{
    QList<ChoiceEntry> entries;
    for (ProfileExportFormat format : kFormats)
        entries.append(ChoiceEntry{QStringLiteral("profileExportFormat_") + enumName(format),
                                   profileExportFormatLabel(format),
                                   QLatin1Char('.') + profileExportFormatExtension(format)});
    const QString name = QStringLiteral("profileExportFormatDialog");
    const QString title = QStringLiteral("Export Format");
    const int choice = co_await showChoiceDialog(context, name, title, entries);
    // A negative or out-of-range answer counts as no choice, which also keeps at() below from
    // throwing.
    if (choice < 0 || choice >= int(kFormats.size()))
        co_return std::nullopt;
    co_return kFormats.at(std::size_t(choice));
}

// The texts are taken by value because the coroutine outlives the calling expression's
// temporaries; references could dangle once it waits for the dialog.
Job<std::optional<QString>> pickExportFileName(QWidget *context, QString defaultName, QString extension)
{
    QPointer<QDialog> dialog =
        newDialog(context, QStringLiteral("profileExportNameDialog"), QStringLiteral("Export file name"), 400);
    auto *label = plainLabel(QStringLiteral("File name"), dialog);
    auto *field = new QLineEdit(defaultName, dialog);
    field->setObjectName(QStringLiteral("profileExportNameField"));
    auto *hint = plainLabel(QStringLiteral("Must end with .") + extension, dialog);
    hint->setObjectName(QStringLiteral("profileExportNameHint"));
    hint->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;")
                            .arg(AppTheme::current().scheme().onSurfaceVariant.name()));
    auto *cancel = button(QStringLiteral("Cancel"), QStringLiteral("profileExportNameCancel"), QStringLiteral("text"),
                          dialog);
    auto *proceed = button(QStringLiteral("Continue"), QStringLiteral("profileExportNameContinue"),
                           QStringLiteral("filled"), dialog);
    // Shared between the click handler and the coroutine, so the name can be read after the wait
    // without touching the field or the dialog.
    auto result = std::make_shared<QString>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(proceed, &QPushButton::clicked, dialog, [dialog, field, extension, result] {
        const std::optional<QString> name = normalizeExportFileName(field->text(), extension);
        // Only a blank name is refused: the click then does nothing and the dialog stays open.
        if (!name)
            return;
        *result = *name;
        dialog->accept();
    });
    // Return goes through the Continue button, so both ways apply the same name check.
    QObject::connect(field, &QLineEdit::returnPressed, proceed, &QPushButton::click);
    auto *buttons = buttonRow({cancel, proceed});
    auto *layout = column(dialog);
    layout->addWidget(titleLabel(QStringLiteral("Export file name"), dialog));
    layout->addWidget(label);
    layout->addWidget(field);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    // Held by the coroutine until it ends, so it covers both the accepted and the cancelled exit.
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    field->setFocus();
    const int answer = co_await dialogResult(dialog.data());
    if (answer != QDialog::Accepted)
        co_return std::nullopt;
    co_return *result;
}

// Resolves to true only for the Overwrite button; Cancel, Esc and closing the window all mean no.
Job<bool> confirmOverwrite(QWidget *context, QString message)
{
    QPointer<QDialog> dialog =
        newDialog(context, QStringLiteral("profileOverwriteDialog"), QStringLiteral("Overwrite file?"), 400);
    auto *text = plainLabel(message, dialog);
    text->setObjectName(QStringLiteral("profileOverwriteMessage"));
    text->setWordWrap(true);
    auto *cancel = button(QStringLiteral("Cancel"), QStringLiteral("profileOverwriteCancel"), QStringLiteral("text"),
                          dialog);
    auto *confirm = button(QStringLiteral("Overwrite"), QStringLiteral("profileOverwriteConfirm"),
                           QStringLiteral("filled"), dialog);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = buttonRow({cancel, confirm});
    auto *layout = column(dialog);
    layout->addWidget(titleLabel(QStringLiteral("Overwrite file?"), dialog));
    layout->addWidget(text);
    layout->addLayout(buttons);
    const DeleteLaterGuard guard{dialog.data()};
    dialog->open();
    const int answer = co_await dialogResult(dialog.data());
    co_return answer == QDialog::Accepted;
}

void showExportResult(QWidget *context, ProfileExportFormat format, const QString &path,
                      const ProfileEncodeResult &encoded)
{
    auto *dialog =
        newDialog(context, QStringLiteral("profileExportResultDialog"), QStringLiteral("Profile Exported"), 400);
    // Nobody waits for this dialog: the function returns right after open(), so the dialog has to
    // delete itself when closed. The labels hold their own text and need nothing from the
    // arguments later.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString small = QStringLiteral("font-size: 12px;");
    auto *formatLine = plainLabel(QStringLiteral("Format: ") + profileExportFormatLabel(format), dialog);
    formatLine->setObjectName(QStringLiteral("profileExportResultFormat"));
    auto *where = plainLabel(QStringLiteral("Saved to:\n") + path, dialog);
    where->setObjectName(QStringLiteral("profileExportResultPath"));
    where->setStyleSheet(small);
    where->setWordWrap(true);
    where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *layout = column(dialog);
    layout->addWidget(titleLabel(QStringLiteral("Profile Exported"), dialog));
    layout->addWidget(formatLine);
    layout->addWidget(where);
    // Binary output is not readable as text, so it gets a size and checksum line in place of the
    // preview.
    if (format == ProfileExportFormat::binary) {
        auto *summary = plainLabel(exportBinarySummary(encoded.bytes.size(), encoded.crc32), dialog);
        summary->setObjectName(QStringLiteral("profileExportResultBinary"));
        summary->setStyleSheet(small);
        layout->addWidget(summary);
    } else {
        auto *caption = plainLabel(QStringLiteral("Preview (copy to share):"), dialog);
        caption->setStyleSheet(small);
        auto *preview = new QPlainTextEdit(exportPreview(encoded.bytes), dialog);
        preview->setObjectName(QStringLiteral("profileExportResultPreview"));
        preview->setReadOnly(true);
        // Set after setReadOnly(), which installs its own interaction flags. Keyboard selection
        // lets the preview be copied without a mouse.
        preview->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono = fontLargerBy(mono, -1, 7.0);
        preview->setFont(mono);
        preview->setFixedHeight(220);
        layout->addWidget(caption);
        layout->addWidget(preview);
    }
    auto *close = button(QStringLiteral("Close"), QStringLiteral("profileExportResultClose"), QStringLiteral("text"),
                         dialog);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    auto *buttons = buttonRow({close});
    layout->addLayout(buttons);
    dialog->open();
}

} // namespace

// Lowercases the text and turns each run of other characters into one underscore, with none left
// at the ends. " Kitchen & Bar #2 " becomes "kitchen_bar_2", while "***" becomes an empty string,
// which defaultExportFileName() has to handle.
QString profileSlug(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    QString out;
    bool inRun = false;
    for (QChar c : lower) {
        if (isSlugChar(c)) {
            out.append(c);
            inRun = false;
        } else if (!inRun) {
            out.append(QLatin1Char('_'));
            inRun = true;
        }
    }
    while (out.contains(QStringLiteral("__")))
        out.replace(QStringLiteral("__"), QStringLiteral("_"));
    // Runs are down to one underscore by now, so removing one character at each end is enough; a
    // lone "_" already goes here.
    if (out.startsWith(QLatin1Char('_')))
        out.remove(0, 1);
    if (out.endsWith(QLatin1Char('_')))
        out.chop(1);
    return out;
}

// The id keeps two profiles with the same slug apart. Name "Front Desk", id "p1" and extension
// "json" give "printer_profile_front_desk_p1.json"; an empty slug gives "printer_profile_p1.json".
QString defaultExportFileName(const PrinterProfileEntity &profile, ProfileExportFormat format)
{
    const QString slug = profileSlug(profile.name);
    const QString stem = slug.isEmpty() ? QStringLiteral("printer_profile") : QStringLiteral("printer_profile_") + slug;
    return stem + QLatin1Char('_') + profile.id + QLatin1Char('.') + profileExportFormatExtension(format);
}

// Returns null for blank input. For the extension "json", " a/b:c " becomes "a_b_c.json",
// "menu.txt" becomes "menu.txt.json" and "menu.JSON" stays as typed, since the ending is compared
// without regard to case.
std::optional<QString> normalizeExportFileName(const QString &typed, const QString &extension)
{
    QString name = typed.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    // These are the characters Windows does not allow in a file name. Replacing the slashes also
    // keeps a typed path a single file name inside the chosen folder.
    for (QChar &c : name) {
        switch (c.unicode()) {
        case '\\':
        case '/':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    const QString suffix = QLatin1Char('.') + extension.toLower();
    if (!name.toLower().endsWith(suffix))
        name += suffix;
    return name;
}

// Writes the bytes so that the target ends up either new or as it was. For "menu.json" the old
// content goes to "menu.json.bak" and the new to "menu.json.tmp", which is then renamed over the
// target. The folder must already exist; it is not created here.
void writeFileWithRollback(ProfileFileSystem &files, const QString &target, const QByteArray &bytes)
{
    const QString folder = QFileInfo(target).absolutePath();
    if (!files.isDirectory(folder))
        throw ProfileFileError(QStringLiteral("Directory not found: ") + folder);
    // Both helpers sit beside the target, so the renames stay within one folder and do not have to
    // cross file systems.
    const QString temporary = target + QStringLiteral(".tmp");
    const QString backup = target + QStringLiteral(".bak");
    const bool existed = files.exists(target);
    if (existed) {
        // Flushed before the target is touched, so a crash can always fall back to it.
        const QByteArray earlier = files.readAll(target);
        files.writeAndFlush(backup, earlier);
    }
    // A failure before this point goes straight to the caller with the target untouched; from here
    // on it is rolled back first.
    try {
        files.writeAndFlush(temporary, bytes);
        // Replaces the target in one step: there is never a moment without a file.
        files.renameOver(temporary, target);
        // Also clears a backup left behind by an earlier run, even when there was no target this
        // time.
        if (files.exists(backup))
            files.remove(backup);
    } catch (const std::exception &failure) {
        const QString why = QString::fromUtf8(failure.what());
        if (files.exists(temporary)) {
            // A failed cleanup is swallowed so that it neither stops the restore below nor hides
            // the first error.
            try {
                files.remove(temporary);
            } catch (const std::exception &) {
            }
        }
        // Without a target at the start, a .bak found here is a leftover from before and must not
        // be put in its place.
        if (existed && files.exists(backup)) {
            try {
                files.renameOver(backup, target);
            } catch (const std::exception &restore) {
                qWarning().noquote() << kExportTag << "Restoring" << target << "failed:" << restore.what();
            }
        }
        // The caller gets the message of the original failure; a failed restore is only logged.
        throw ProfileFileError(why);
    }
}

// The checksum is padded to eight hex digits: 2048 bytes with a checksum of 0x1a2b read "(binary
// data — 2048 bytes, CRC-32: 0x00001a2b)".
QString exportBinarySummary(qsizetype byteCount, quint32 crc32)
{
    return QStringLiteral("(binary data — ") + QString::number(byteCount) + QStringLiteral(" bytes")
           + QStringLiteral(", CRC-32: 0x") + QStringLiteral("%1").arg(crc32, 8, 16, QLatin1Char('0')) + QLatin1Char(')');
}

// Decodes before cutting, so the limit cannot split a UTF-8 sequence. A text of 1500 three-byte
// letters shows 1200 of them, not 400.
QString exportPreview(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).left(kPreviewChars);
}

// The profile and services are taken by value, so they stay valid while the coroutine waits, even
// if the caller's profile changes or goes away.
Job<> exportProfile(QWidget *context, PrinterProfileEntity profile, ProfileFileServices services)
{
    const ProfileFileServices ready = services.withDefaults();
    std::optional<ProfileExportFormat> format = co_await pickExportFormat(context);
    if (!format)
        co_return;
    // From here on a std::exception ends the export with a log line and a toast, while cancelling
    // leaves without either.
    try {
        const QString start = ready.files->startFolder();
        if (start.isEmpty())
            co_return;
        std::optional<QString> folder = co_await ready.chooser->pickExportFolder(context, start);
        if (!folder)
            co_return;
        const QString extension = profileExportFormatExtension(*format);
        const QString defaultName = defaultExportFileName(profile, *format);
        std::optional<QString> fileName = co_await pickExportFileName(context, defaultName, extension);
        if (!fileName)
            co_return;
        const QString target = ready.files->join(*folder, *fileName);
        if (ready.files->exists(target)) {
            const QString message =
                QStringLiteral("This file already exists:\n") + target + QStringLiteral("\n\nOverwrite it?");
            const bool confirmed = co_await confirmOverwrite(context, message);
            if (!confirmed)
                co_return;
        }
        const std::shared_ptr<ProfileFileSystem> files = ready.files;
        const ProfileExportFormat chosen = *format;
        // The captures live in the function object, not in the coroutine's frame, so that object
        // has to outlast the run. Here it is a local that stays until the await below has
        // finished.
        std::function<QCoro::Task<ProfileEncodeResult>(ProgressControls)> task =
            [files, profile, chosen, target](ProgressControls controls) -> QCoro::Task<ProfileEncodeResult> {
            controls.setMessage(QStringLiteral("Encoding ") + profile.name);
            const auto setProgress = controls.setProgress;
            const PrinterProfileSerializer::Progress onProgress = [setProgress](double value) {
                // Encoding fills the first 85% of the bar, so an encoder at 0.5 shows 0.425; the
                // rest is left for the write.
                setProgress(0.85 * value);
            };
            const QList<PrinterProfileEntity> single{profile};
            ProfileEncodeResult encoded = co_await PrinterProfileSerializer::encode(single, chosen, onProgress);
            controls.setMessage(QStringLiteral("Writing file"));
            // No fraction is reported during the write, which runs as one call without progress
            // steps.
            controls.setProgress(std::nullopt);
            writeFileWithRollback(*files, target, encoded.bytes);
            controls.setProgress(1.0);
            co_return encoded;
        };
        const QString title = QStringLiteral("Exporting…");
        ProfileEncodeResult encoded = co_await runProgressDialog(context, title, task);
        showExportResult(context, chosen, target, encoded);
    } catch (const std::exception &failure) {
        qWarning().noquote() << kExportTag << "Export failed:" << failure.what();
        AppMessage::error(context, QStringLiteral("Export failed: ") + QString::fromUtf8(failure.what()));
    }
}

} // namespace zv
