#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace zv {

// Asks the user for an image file. `done` receives the chosen file's path, or none when the
// user cancels; it may run after `parent` is gone, so it must check what it touches.
class ImagePicker {
public:
    using Done = std::function<void(std::optional<QString>)>;

    virtual ~ImagePicker() = default;
    virtual void pickFromGallery(QWidget *parent, Done done) = 0;
};

// The product's picker: a file dialog over the usual image types, opened without a
// nested event loop.
class FileDialogImagePicker final : public ImagePicker {
public:
    void pickFromGallery(QWidget *parent, Done done) override;
};

} // namespace zv
