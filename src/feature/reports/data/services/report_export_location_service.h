#pragma once

#include "core/storage/preferences.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace QCoro {
template <typename T> class Task;
}

namespace zv {

// The folder of the last chosen export file.
inline const Pref<QString> lastExportDirPref{"last_export_dir", QString()};

struct SaveFileRequest {
    QString suggestedName;
    QString directory; // empty: the dialog's own choice
    QString filter;    // such as "CSV (*.csv)"
    QString extension; // without the dot; added to a typed name before the dialog's replace question
};

// The system's save-as dialog: the chosen path, or none when the user cancels.
class SaveFileDialog {
public:
    virtual ~SaveFileDialog() = default;
    virtual QCoro::Task<std::optional<QString>> ask(SaveFileRequest request) = 0;
};

// QFileDialog opened window-modal with open(), so the event loop keeps running.
class QtSaveFileDialog final : public SaveFileDialog {
public:
    explicit QtSaveFileDialog(QWidget *parent = nullptr) : m_parent(parent) {}
    QCoro::Task<std::optional<QString>> ask(SaveFileRequest request) override;

private:
    QWidget *m_parent;
};

// Proposes the export file's name, asks where to save it (in the folder used last, the user's
// documents at first) and normalises the chosen path. A name that gains the extension here and
// then names a file that exists is asked for again, so that no file is replaced unasked.
class ReportExportLocationService {
public:
    using Clock = std::function<QDateTime()>;

    explicit ReportExportLocationService(std::shared_ptr<SaveFileDialog> dialog, Preferences *preferences = nullptr,
                                         Clock clock = {});

    // The path to write, or none when the user cancels (an empty answer counts as a cancel).
    QCoro::Task<std::optional<QString>> resolveExportPath(QString baseName, QString extension,
                                                          std::optional<QString> mimeType);

    static QString suggestedFileName(const QString &baseName, const QString &extension, const QDateTime &now);
    static std::optional<QString> mimeTypeForExtension(const QString &extension);
    // The chosen path with ".<extension>" added unless it already ends so (any case).
    static QString withExtension(const QString &path, const QString &extension);

private:
    void rememberDirectory(const QString &path);
    Preferences &preferences() const;

    std::shared_ptr<SaveFileDialog> m_dialog;
    Preferences *m_preferences;
    Clock m_clock;
};

} // namespace zv
