#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QLockFile>

namespace zv {

class BoxError : public std::runtime_error {
public:
    enum class Kind { UnknownTypeId, LockHeld, Storage };
    BoxError(Kind kind, const std::string &what) : std::runtime_error(what), m_kind(kind) {}
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Turns one record type into bytes and back; registered with the store under its type id.
class RecordAdapterBase {
public:
    virtual ~RecordAdapterBase() = default;
    virtual int typeId() const = 0;
};

template <class T> class RecordAdapter : public RecordAdapterBase {
public:
    virtual QByteArray write(const T &record) const = 0;
    // Throws when the bytes are not a record of this type.
    virtual T read(const QByteArray &bytes) const = 0;
};

class BoxStore;

// One open box: a SQLite file with one table, mirrored in memory. Entries keep the order in
// which their keys were first written. Every write is its own transaction.
class Box {
public:
    ~Box();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    QString name() const { return m_name; }
    QString filePath() const { return m_filePath; }
    QStringList keys() const;
    bool contains(const QString &key) const { return m_entries.count(key) > 0; }
    int size() const { return static_cast<int>(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    void remove(const QString &key);
    void clear();
    // The next free integer key, as add() uses it.
    QString nextIntKey() const;

protected:
    struct Entry {
        qint64 seq;
        int typeId;
        QByteArray value;
    };
    Box(QString name, QString filePath, QString connection, std::unique_ptr<QLockFile> lock,
        std::map<QString, Entry> entries, qint64 nextSeq, bool damaged);
    void putRaw(const QString &key, int typeId, const QByteArray &value);
    std::optional<QByteArray> getRaw(const QString &key) const;
    QList<std::pair<QString, QByteArray>> ordered() const;

private:
    friend class BoxStore;
    // A box loaded from a damaged file keeps that file aside and writes a fresh one from the
    // records it could read, before its first write.
    void setAsideDamagedFile();

    QString m_name;
    QString m_filePath;
    QString m_connection;
    std::unique_ptr<QLockFile> m_lock;
    std::map<QString, Entry> m_entries;
    qint64 m_nextSeq;
    bool m_damaged;
};

class StringBox final : public Box {
public:
    std::optional<QString> get(const QString &key) const;
    QString value(const QString &key, const QString &fallback = {}) const;
    void put(const QString &key, const QString &value);
    QString add(const QString &value);
    QStringList values() const;

private:
    friend class BoxStore;
    using Box::Box;
};

template <class T> class RecordBox final : public Box {
public:
    std::optional<T> get(const QString &key) const
    {
        auto raw = getRaw(key);
        if (!raw)
            return std::nullopt;
        return m_adapter->read(*raw);
    }
    void put(const QString &key, const T &record) { putRaw(key, m_adapter->typeId(), m_adapter->write(record)); }
    QString add(const T &record)
    {
        const QString key = nextIntKey();
        put(key, record);
        return key;
    }
    QList<T> values() const
    {
        QList<T> out;
        for (const auto &[key, bytes] : ordered())
            out.append(m_adapter->read(bytes));
        return out;
    }

private:
    friend class BoxStore;
    template <class... A>
    RecordBox(std::shared_ptr<RecordAdapter<T>> adapter, A &&...args)
        : Box(std::forward<A>(args)...), m_adapter(std::move(adapter))
    {
    }
    std::shared_ptr<RecordAdapter<T>> m_adapter;
};

// The local store of named boxes. A box is opened once and stays open; opening it again
// returns the same box.
//
// Recoveries of openBox()/openStringBox():
//  - a record box holding a record whose type id has no adapter is deleted from disk
//    (failures to delete ignored) and opened once more, empty;
//  - a box whose lock is held by another running console is opened from the fallback folder, a
//    folder private to this user; it is separate from the normal box and starts empty. A lock
//    that no live process holds (left by a crash, empty or unreadable) is taken over;
//  - a box whose file is damaged opens with every record that can still be read; the records
//    lost are logged, and the damaged file is copied aside (box name + ".damaged-" + time)
//    before the first write replaces it.
// A text box holding a record of any type is not recreated: the failure is passed on.
class BoxStore {
public:
    BoxStore(QString directory, QString fallbackDirectory);
    ~BoxStore();

    // The documents folder's box store of the console, and its private fallback folder.
    static QString defaultDirectory();
    static QString defaultFallbackDirectory();

    QString directory() const { return m_directory; }
    QString fallbackDirectory() const { return m_fallbackDirectory; }

    bool isAdapterRegistered(int typeId) const { return m_adapters.contains(typeId); }
    template <class T> void registerAdapter(std::shared_ptr<RecordAdapter<T>> adapter)
    {
        const int id = adapter->typeId();
        m_adapters.insert(id, adapter);
        m_typed[typeid(T).name()] = std::static_pointer_cast<RecordAdapterBase>(adapter);
    }

    std::shared_ptr<StringBox> openStringBox(const QString &name);
    template <class T> std::shared_ptr<RecordBox<T>> openBox(const QString &name)
    {
        auto base = m_typed.find(typeid(T).name());
        if (base == m_typed.end())
            throw BoxError(BoxError::Kind::Storage, "no adapter for the record type of box " + name.toStdString());
        auto adapter = std::static_pointer_cast<RecordAdapter<T>>(base->second);
        return withRecovery<RecordBox<T>>(name, true, [&](const QString &dir) {
            auto parts = openParts(name, dir, false);
            return std::shared_ptr<RecordBox<T>>(new RecordBox<T>(adapter, std::move(parts.name),
                std::move(parts.filePath), std::move(parts.connection), std::move(parts.lock),
                std::move(parts.entries), parts.nextSeq, parts.damaged));
        });
    }

    // Deletes a box's files (closing it first if this store has it open).
    void deleteBoxFromDisk(const QString &name, const QString &directory = {});

private:
    struct Parts {
        QString name, filePath, connection;
        std::unique_ptr<QLockFile> lock;
        std::map<QString, Box::Entry> entries;
        qint64 nextSeq = 0;
        bool damaged = false;
    };
    Parts openParts(const QString &name, const QString &dir, bool textOnly);
    std::shared_ptr<Box> cached(const QString &name) const;
    void remember(const QString &name, const std::shared_ptr<Box> &box);

    template <class B, class F> std::shared_ptr<B> withRecovery(const QString &name, bool recreate, F open)
    {
        if (auto existing = cached(name))
            return std::static_pointer_cast<B>(existing);
        std::shared_ptr<B> box;
        try {
            box = open(m_directory);
        } catch (const BoxError &e) {
            if (e.kind() == BoxError::Kind::UnknownTypeId && recreate) {
                deleteBoxFromDisk(name, m_directory);
                box = open(m_directory);
            } else if (e.kind() == BoxError::Kind::LockHeld) {
                box = open(m_fallbackDirectory);
            } else {
                throw;
            }
        }
        remember(name, box);
        return box;
    }

    QString m_directory;
    QString m_fallbackDirectory;
    QHash<int, std::shared_ptr<RecordAdapterBase>> m_adapters;
    std::map<std::string, std::shared_ptr<RecordAdapterBase>> m_typed;
    std::map<QString, std::shared_ptr<Box>> m_open;
};

} // namespace zv
