#pragma once

#include "core/utils/job.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace zv {

class ProfileFileSystem;

// Where profile import and export let the user pick a file or a folder. The page uses the
// program's own browsers; tests hand back paths without opening them.
class ProfileFileChooser {
public:
    virtual ~ProfileFileChooser() = default;
    // The chosen profile file's full path; none when cancelled.
    virtual Job<std::optional<QString>> pickProfileFile(QWidget *context, QString startFolder) = 0;
    // The chosen writable folder's full path; none when cancelled.
    virtual Job<std::optional<QString>> pickExportFolder(QWidget *context, QString startFolder) = 0;
};

// The browsers of this module over `files`.
std::shared_ptr<ProfileFileChooser> browserProfileFileChooser(std::shared_ptr<ProfileFileSystem> files);

// What import and export reach files through. Empty members take the machine's own: the
// local file system, the browsers over it, and the receipt images folder.
struct ProfileFileServices {
    std::shared_ptr<ProfileFileSystem> files;
    std::shared_ptr<ProfileFileChooser> chooser;
    // Imported image paths must lie inside it.
    QString receiptImagesDirectory;

    ProfileFileServices withDefaults() const;
};

} // namespace zv
