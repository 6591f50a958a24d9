/*
 * Lets the user choose files through a Qt file dialog and hands the paths to a callback. Each pick
 * opens its dialog and returns at once; the answer comes later, from the dialog's finished signal.
 * The single-file picks turn an empty list into no value, while the picture list is cut to the
 * caller's limit. A picker that only offers single picks still gets a working pickImages from the
 * base class.
 */
#include "shared/widgets/image_picker.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <algorithm>
#include <memory>

namespace zv {

namespace {

// Opens a file dialog and answers once: the chosen files, or none on any other close.
void imagePickerOpenDialog(QWidget *parent, const QString &title, QStandardPaths::StandardLocation where,
                           const QString &filter, bool many, std::function<void(QStringList)> done)
{
    auto *dialog = new QFileDialog(parent, title, QStandardPaths::writableLocation(where), filter);
    // The dialog frees itself after closing, so no caller holds or deletes it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(many ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // The callback sits behind a shared pointer so that the handler can empty it, although a
    // lambda's own captures are const.
    auto answer = std::make_shared<std::function<void(QStringList)>>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        if (!*answer)
            return;
        // Emptied before the call, so a repeated signal, even one raised from within the reply,
        // finds nothing left to run.
        const auto reply = std::exchange(*answer, {});
        reply(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList{});
    });
    dialog->open();
}

const QString &imagePickerImageFilter()
{
    static const QString filter = QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)");
    return filter;
}

} // namespace

void ImagePicker::pickImages(QWidget *parent, int quality, int limit, DoneMany done)
{
    // Goes through the virtual pickImage and so yields at most one path. With a limit of 0 the
    // user is still asked, but the list comes back empty.
    pickImage(parent, PickSource::gallery, quality, [done = std::move(done), limit](std::optional<QString> path) {
        done(path && limit > 0 ? QStringList{*path} : QStringList{});
    });
}

void FileDialogImagePicker::pickFromGallery(QWidget *parent, Done done)
{
    imagePickerOpenDialog(parent, QStringLiteral("Choose an image"), QStandardPaths::PicturesLocation,
                          imagePickerImageFilter(), false, [done = std::move(done)](const QStringList &files) {
        if (files.isEmpty())
            done(std::nullopt);
        else
            done(files.constFirst());
    });
}

void FileDialogImagePicker::pickImages(QWidget *parent, int quality, int limit, DoneMany done)
{
    (void)quality;
    imagePickerOpenDialog(parent, QStringLiteral("Choose images"), QStandardPaths::PicturesLocation,
                          imagePickerImageFilter(), true, [done = std::move(done), limit](const QStringList &files) {
        // A negative limit becomes 0, because mid reads a negative length as everything up to the
        // end. Five files with a limit of 3 give the first three.
        done(files.mid(0, std::max(0, limit)));
    });
}

void FileDialogImagePicker::pickVideo(QWidget *parent, PickSource source, Done done)
{
    (void)source;
    imagePickerOpenDialog(parent, QStringLiteral("Choose a video"), QStandardPaths::MoviesLocation,
                          QStringLiteral("Videos (*.mp4 *.mov *.avi)"), false,
                          [done = std::move(done)](const QStringList &files) {
        if (files.isEmpty())
            done(std::nullopt);
        else
            done(files.constFirst());
    });
}

} // namespace zv
