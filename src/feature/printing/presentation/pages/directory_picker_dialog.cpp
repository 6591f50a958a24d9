/*
 * Lets the user browse to a folder and accepts it if it still exists and a probe file can be
 * written to it. Browsing and listing belong to the base dialog, whose listing callbacks share one
 * error line with the checks in select(): a new listing clears it, a failed listing or check fills
 * it. A folder that passes goes to choose().
 */
#include "feature/printing/presentation/pages/directory_picker_dialog.h"

#include "core/theme/app_theme.h"
#include "feature/printing/presentation/pages/profile_file_system.h"
#include "shared/widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

namespace zv {

bool isFolderWritable(ProfileFileSystem &files, const QString &folder)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // The time in the name makes it unlikely that the probe lands on a file already there.
    const QString probe = files.join(folder, QStringLiteral(".zv_write_test_") + QString::number(qint64(micros)));
    try {
        files.writeAndFlush(probe, QByteArrayLiteral("ok"));
        // A failed removal also gives false: the folder must allow both steps.
        files.remove(probe);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

DirectoryPickerDialog::DirectoryPickerDialog(QString startFolder, std::shared_ptr<ProfileFileSystem> files,
                                             QWidget *parent)
    : ProfileBrowserDialog(QStringLiteral("Select export folder"), std::move(startFolder), std::move(files), false,
                           parent)
{
    setObjectName(QStringLiteral("directoryPickerDialog"));
    m_error = plainLabel(this);
    m_error->setObjectName(QStringLiteral("directoryPickerError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(
        QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().scheme().error.name()));
    m_error->hide();
    column()->insertWidget(errorSlot(), m_error);

    auto *select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("directoryPickerSelect"));
    select->setProperty("variant", QStringLiteral("filled"));
    buttons()->addWidget(select);
    // this-> is needed, as the local button hides the method of the same name.
    connect(select, &QPushButton::clicked, this, [this] { this->select(); });
    // Last, when m_error exists and virtual calls reach this class's overrides.
    load();
}

QString DirectoryPickerDialog::errorText() const
{
    // isHidden() asks for the label's own flag, so the text is also given while the dialog is not
    // on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void DirectoryPickerDialog::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void DirectoryPickerDialog::listingStarted()
{
    setError({});
}

void DirectoryPickerDialog::listingFailed(const QString &description)
{
    setError(description);
}

void DirectoryPickerDialog::select()
{
    const QString folder = currentFolder();
    // The folder may have gone since it was listed; checked first, this gets a message of its own.
    if (!files().isDirectory(folder)) {
        setError(QStringLiteral("Folder not found."));
        return;
    }
    if (!isFolderWritable(files(), folder)) {
        setError(QStringLiteral("Folder is not writable."));
        return;
    }
    choose(folder);
}

} // namespace zv
