#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QWidget;

namespace zv {

// Where a picked image comes from. The desk has no camera of its own: both open the files.
enum class PickSource { camera, gallery };

// Asks the user for image or video files. `done` receives the chosen paths, or none when the
// user cancels; it may run after `parent` is gone, so it must check what it touches. Files
// come as they are: the quality asked for is recorded, never applied.
class ImagePicker {
public:
    using Done = std::function<void(std::optional<QString>)>;
    using DoneMany = std::function<void(QStringList)>;

    virtual ~ImagePicker() = default;
    virtual void pickFromGallery(QWidget *parent, Done done) = 0;
    // One image from the source, at the quality (0 to 100) the caller would like.
    virtual void pickImage(QWidget *parent, PickSource source, int quality, Done done)
    {
        (void)source;
        (void)quality;
        pickFromGallery(parent, std::move(done));
    }
    // Up to `limit` images, in the order chosen; an empty list when cancelled.
    virtual void pickImages(QWidget *parent, int quality, int limit, DoneMany done);
    virtual void pickVideo(QWidget *parent, PickSource source, Done done)
    {
        (void)parent;
        (void)source;
        done(std::nullopt);
    }
};

// The product's picker: a file dialog over the usual image (or video) types, opened without
// a nested event loop.
class FileDialogImagePicker final : public ImagePicker {
public:
    void pickFromGallery(QWidget *parent, Done done) override;
    void pickImages(QWidget *parent, int quality, int limit, DoneMany done) override;
    void pickVideo(QWidget *parent, PickSource source, Done done) override;
};

} // namespace zv
