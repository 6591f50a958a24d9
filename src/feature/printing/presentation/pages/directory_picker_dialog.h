#pragma once

#include "feature/printing/presentation/pages/profile_file_picker_dialog.h"

#include <functional>

namespace zv {

// Whether a file can be written into `folder`: writes ".zv_write_test_" and the time in
// microseconds with the content "ok", flushed, then deletes it. Any failure gives false.
bool isFolderWritable(ProfileFileSystem &files, const QString &folder);

// Picks a writable folder for the export; its own folder is chosen with "Select".
class DirectoryPickerDialog final : public ProfileBrowserDialog {
    Q_OBJECT
public:
    DirectoryPickerDialog(QString startFolder, std::shared_ptr<ProfileFileSystem> files, QWidget *parent = nullptr);

    // The line under the buttons; empty when none is shown.
    QString errorText() const;

protected:
    void listingStarted() override;
    void listingFailed(const QString &description) override;

private:
    void select();
    void setError(const QString &text);

    QLabel *m_error;
};

} // namespace zv
