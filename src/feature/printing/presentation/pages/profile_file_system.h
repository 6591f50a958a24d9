#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

namespace zv {

// A failure of the local file system, with its description.
class ProfileFileError : public std::runtime_error {
public:
    explicit ProfileFileError(const QString &description);
    QString description() const { return QString::fromUtf8(what()); }
};

// One entry of a folder listing: its name without the folder part.
struct ProfileFolderEntry {
    QString name;
    bool isDirectory = false;
    // Only regular files count as files: a FIFO or a device would block a read.
    bool isRegularFile = false;
};

// A file opened for reading in chunks.
class ProfileFileReader {
public:
    virtual ~ProfileFileReader() = default;
    // At most `maxBytes`; empty at the end. Throws ProfileFileError.
    virtual QByteArray read(qint64 maxBytes) = 0;
    virtual void close() = 0;
};

// What the profile import, export and browsers need of the local file system. Every
// operation that can fail throws ProfileFileError; tests swap in one that fails on purpose.
class ProfileFileSystem {
public:
    virtual ~ProfileFileSystem() = default;

    virtual bool exists(const QString &path) const = 0;
    virtual bool isDirectory(const QString &path) const = 0;
    virtual bool isRegularFile(const QString &path) const = 0;
    virtual qint64 size(const QString &path) const = 0;
    // One level, no descent; throws with the failure's description.
    virtual QList<ProfileFolderEntry> list(const QString &folder) const = 0;
    // The parent folder; the folder itself at a root.
    virtual QString parent(const QString &folder) const = 0;
    virtual QString join(const QString &folder, const QString &name) const = 0;
    virtual QString fileName(const QString &path) const = 0;

    virtual std::unique_ptr<ProfileFileReader> openRead(const QString &path) = 0;
    virtual QByteArray readAll(const QString &path) = 0;
    // Creates or replaces the file and flushes it to disk.
    virtual void writeAndFlush(const QString &path, const QByteArray &bytes) = 0;
    // Replaces `to` when it exists, in one step.
    virtual void renameOver(const QString &from, const QString &to) = 0;
    virtual void remove(const QString &path) = 0;

    // Empty when the platform cannot tell.
    virtual QString downloadsFolder() const = 0;
    virtual QString documentsFolder() const = 0;

    // Downloads, or Documents when Downloads is unknown; empty when neither is known.
    QString startFolder() const;
};

// The machine's own file system and standard folders.
std::shared_ptr<ProfileFileSystem> localProfileFileSystem();

} // namespace zv
