#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QHBoxLayout;
class QVBoxLayout;

namespace zv {

class ProfileFileSystem;

// Whether a file name has one of the profile file extensions (json, csv, xml, yaml, yml,
// zvp, any case). A name whose only dot leads has no extension.
bool isProfileFileName(const QString &name);

struct ProfileFolderListing {
    // Names without the folder part, by UTF-16 code unit (capitals first).
    QStringList folders;
    QStringList files;
};

// One pass over `folder`: every sub-folder and, with `withFiles`, every regular profile file.
// Throws ProfileFileError when the folder cannot be listed.
ProfileFolderListing listProfileFolder(const ProfileFileSystem &files, const QString &folder, bool withFiles);

// The browsers' shared frame: the folder shown, "Up", "Downloads", "Documents", the list,
// and the buttons the kind adds.
class ProfileBrowserDialog : public QDialog {
    Q_OBJECT
public:
    ~ProfileBrowserDialog() override;

    QString currentFolder() const { return m_dir; }
    // What the dialog gave when it was accepted.
    std::optional<QString> chosen() const { return m_chosen; }

protected:
    ProfileBrowserDialog(const QString &title, QString startFolder, std::shared_ptr<ProfileFileSystem> files,
                         bool withFiles, QWidget *parent);

    void load();
    void goTo(const QString &folder);
    void choose(const QString &path);
    // Listing failed: `description` is the failure's text.
    virtual void listingFailed(const QString &description);
    virtual void listingStarted() {}

    ProfileFileSystem &files() const { return *m_files; }
    QVBoxLayout *column() const { return m_column; }
    QHBoxLayout *buttons() const { return m_buttons; }
    // Where the folder browser puts its error line: above the list.
    int errorSlot() const { return m_errorSlot; }

private:
    void render();

    std::shared_ptr<ProfileFileSystem> m_files;
    bool m_withFiles;
    QString m_dir;
    bool m_loading = true;
    ProfileFolderListing m_listing;
    std::optional<QString> m_chosen;

    QLabel *m_path;
    QProgressBar *m_spinner;
    QListWidget *m_list;
    QVBoxLayout *m_column;
    QHBoxLayout *m_buttons;
    int m_errorSlot = 0;
};

// Picks a printer profile file for the import.
class ProfileFilePickerDialog final : public ProfileBrowserDialog {
    Q_OBJECT
public:
    ProfileFilePickerDialog(QString startFolder, std::shared_ptr<ProfileFileSystem> files, QWidget *parent = nullptr);
};

} // namespace zv
