/*
 * Carries out file operations on the local disk with Qt and std::filesystem and turns their error
 * codes into ProfileFileError. Callers hold the abstract interface, and localProfileFileSystem
 * gives them one shared instance that keeps no state between calls. Reading in chunks goes through
 * a separate reader object, which owns the open file until it is closed or destroyed. Paths travel
 * as QString and are converted to native form where std::filesystem needs them.
 */
#include "feature/printing/presentation/pages/profile_file_system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

namespace zv {

// The text is stored as UTF-8, and description() decodes it as UTF-8, so non-Latin file names
// survive the trip.
ProfileFileError::ProfileFileError(const QString &description) : std::runtime_error(description.toStdString()) {}

QString ProfileFileSystem::startFolder() const
{
    const QString downloads = downloadsFolder();
    return downloads.isEmpty() ? documentsFolder() : downloads;
}

namespace {

class LocalReader final : public ProfileFileReader {
public:
    // Opening in the constructor means a reader exists only with its file open; a failure throws
    // before the caller gets one.
    explicit LocalReader(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw ProfileFileError(m_file.errorString());
    }
    QByteArray read(qint64 maxBytes) override
    {
        const QByteArray chunk = m_file.read(maxBytes);
        // An empty chunk can mean the end of the file or a failed read, and the error code tells
        // them apart.
        if (chunk.isEmpty() && m_file.error() != QFileDevice::NoError)
            throw ProfileFileError(m_file.errorString());
        return chunk;
    }
    void close() override { m_file.close(); }

private:
    QFile m_file;
};

std::filesystem::path nativePath(const QString &path)
{
    // Passing UTF-16 keeps names outside the local 8-bit code page intact on Windows, which a
    // narrow string would not.
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdU16String());
}

class LocalFileSystem final : public ProfileFileSystem {
public:
    bool exists(const QString &path) const override { return QFileInfo::exists(path); }
    bool isDirectory(const QString &path) const override { return QFileInfo(path).isDir(); }
    bool isRegularFile(const QString &path) const override { return QFileInfo(path).isFile(); }
    qint64 size(const QString &path) const override
    {
        // QFileInfo reports size 0 for a missing file, so existence is checked first to keep it
        // apart from an empty one.
        const QFileInfo info(path);
        if (!info.exists())
            throw ProfileFileError(QStringLiteral("No such file: ") + path);
        return info.size();
    }

    QList<ProfileFolderEntry> list(const QString &folder) const override
    {
        const QFileInfo info(folder);
        if (!info.isDir())
            throw ProfileFileError(QStringLiteral("Not a folder: ") + folder);
        if (!info.isReadable())
            throw ProfileFileError(QStringLiteral("Permission denied: ") + folder);
        // QDir hides a folder it cannot read as an empty one: try the system's listing for
        // its error first.
        std::error_code error;
        std::filesystem::directory_iterator probe(nativePath(folder), error);
        if (error)
            throw ProfileFileError(QString::fromStdString(error.message()) + QStringLiteral(": ") + folder);
        QList<ProfileFolderEntry> out;
        const QDir dir(folder);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        // isDir() and isFile() follow symbolic links, so a link to a folder is listed as a folder.
        for (const QFileInfo &entry : entries)
            out.append(ProfileFolderEntry{entry.fileName(), entry.isDir(), entry.isFile()});
        return out;
    }

    QString parent(const QString &folder) const override
    {
        // By the path alone: a root is its own parent.
        return QFileInfo(QDir::cleanPath(folder)).absolutePath();
    }
    QString join(const QString &folder, const QString &name) const override
    {
        return QDir::cleanPath(folder + QLatin1Char('/') + name);
    }
    QString fileName(const QString &path) const override { return QFileInfo(path).fileName(); }

    std::unique_ptr<ProfileFileReader> openRead(const QString &path) override
    {
        return std::make_unique<LocalReader>(path);
    }
    QByteArray readAll(const QString &path) override
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw ProfileFileError(file.errorString());
        // QFile::readAll returns whatever it got before a failure, so the error is checked
        // afterwards to avoid passing on a partial file.
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw ProfileFileError(file.errorString());
        return bytes;
    }
    void writeAndFlush(const QString &path, const QByteArray &bytes) override
    {
        // QSaveFile syncs to disk on commit and never leaves half a file under `path`.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw ProfileFileError(file.errorString());
        if (file.write(bytes) != bytes.size()) {
            // Copied before cancelWriting() so that the text still describes the failed write.
            const QString why = file.errorString();
            file.cancelWriting();
            throw ProfileFileError(why);
        }
        // Data reaches `path` only here; if the commit fails, an existing file there keeps its
        // content.
        if (!file.commit())
            throw ProfileFileError(file.errorString());
    }
    void renameOver(const QString &from, const QString &to) override
    {
        std::error_code error;
        // std::filesystem::rename replaces an existing target, whereas QFile::rename refuses to.
        std::filesystem::rename(nativePath(from), nativePath(to), error);
        if (error)
            throw ProfileFileError(QString::fromStdString(error.message()) + QStringLiteral(": ") + from);
    }
    void remove(const QString &path) override
    {
        QFile file(path);
        // Removing a missing file fails as well and throws, so a caller unsure of it has to ask
        // exists() first.
        if (!file.remove())
            throw ProfileFileError(file.errorString());
    }

    QString downloadsFolder() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    QString documentsFolder() const override
    {
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
};

} // namespace

std::shared_ptr<ProfileFileSystem> localProfileFileSystem()
{
    // Created on the first call and shared from then on; the initialisation of a local static is
    // thread-safe.
    static const std::shared_ptr<ProfileFileSystem> local = std::make_shared<LocalFileSystem>();
    return local;
}

} // namespace zv
