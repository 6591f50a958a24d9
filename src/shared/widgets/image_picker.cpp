#include "shared/widgets/image_picker.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <memory>

namespace zv {

void FileDialogImagePicker::pickFromGallery(QWidget *parent, Done done)
{
    auto *dialog = new QFileDialog(parent, QStringLiteral("Choose an image"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Answered once: either a file or, on any other close, none.
    auto answer = std::make_shared<Done>(std::move(done));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, answer](int result) {
        if (!*answer)
            return;
        const Done reply = std::exchange(*answer, Done{});
        const QStringList files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            reply(files.constFirst());
        else
            reply(std::nullopt);
    });
    dialog->open();
}

} // namespace zv
