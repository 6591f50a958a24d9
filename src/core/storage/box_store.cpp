#include "core/storage/box_store.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace zv {

namespace {
constexpr int kTextTypeId = 0;

[[noreturn]] void storageError(const QString &what, const QSqlError &error)
{
    throw BoxError(BoxError::Kind::Storage, QString(what % u": " % error.text()).toStdString());
}

QSqlDatabase database(const QString &connection)
{
    return QSqlDatabase::database(connection, false);
}

// Owner-only folder: boxes hold customers' names and phones.
void makePrivateDir(const QString &dir)
{
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

// ---- Box --------------------------------------------------------------------------------------

Box::Box(QString name, QString filePath, QString connection, std::unique_ptr<QLockFile> lock,
         std::map<QString, Entry> entries, qint64 nextSeq)
    : m_name(std::move(name)), m_filePath(std::move(filePath)), m_connection(std::move(connection)),
      m_lock(std::move(lock)), m_entries(std::move(entries)), m_nextSeq(nextSeq)
{
}

Box::~Box()
{
    {
        QSqlDatabase db = database(m_connection);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QList<std::pair<QString, QByteArray>> Box::ordered() const
{
    std::vector<std::pair<qint64, const QString *>> order;
    order.reserve(m_entries.size());
    for (const auto &[key, entry] : m_entries)
        order.emplace_back(entry.seq, &key);
    std::sort(order.begin(), order.end());
    QList<std::pair<QString, QByteArray>> out;
    out.reserve(static_cast<qsizetype>(order.size()));
    for (const auto &[seq, key] : order)
        out.append({*key, m_entries.at(*key).value});
    return out;
}

QStringList Box::keys() const
{
    QStringList out;
    for (const auto &[key, value] : ordered())
        out.append(key);
    return out;
}

QString Box::nextIntKey() const
{
    qint64 next = 0;
    for (const auto &[key, entry] : m_entries) {
        bool ok = false;
        const qint64 n = key.toLongLong(&ok);
        if (ok && n >= next)
            next = n + 1;
    }
    return QString::number(next);
}

std::optional<QByteArray> Box::getRaw(const QString &key) const
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    return it->second.value;
}

void Box::putRaw(const QString &key, int typeId, const QByteArray &value)
{
    auto it = m_entries.find(key);
    const qint64 seq = it != m_entries.end() ? it->second.seq : m_nextSeq;
    QSqlDatabase db = database(m_connection);
    if (!db.transaction())
        storageError(QStringLiteral("cannot write box ") + m_name, db.lastError());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO entries (key, seq, type_id, value) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET type_id = excluded.type_id, value = excluded.value"));
    q.addBindValue(key);
    q.addBindValue(seq);
    q.addBindValue(typeId);
    q.addBindValue(value);
    if (!q.exec() || !db.commit()) {
        const QSqlError error = q.lastError().isValid() ? q.lastError() : db.lastError();
        db.rollback();
        storageError(QStringLiteral("cannot write box ") + m_name, error);
    }
    if (it == m_entries.end()) {
        m_entries.emplace(key, Entry{seq, typeId, value});
        ++m_nextSeq;
    } else {
        it->second.typeId = typeId;
        it->second.value = value;
    }
}

void Box::remove(const QString &key)
{
    if (!contains(key))
        return;
    QSqlDatabase db = database(m_connection);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?"));
    q.addBindValue(key);
    if (!q.exec())
        storageError(QStringLiteral("cannot delete from box ") + m_name, q.lastError());
    m_entries.erase(key);
}

void Box::clear()
{
    QSqlDatabase db = database(m_connection);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM entries")))
        storageError(QStringLiteral("cannot clear box ") + m_name, q.lastError());
    m_entries.clear();
}

// ---- StringBox --------------------------------------------------------------------------------

std::optional<QString> StringBox::get(const QString &key) const
{
    auto raw = getRaw(key);
    if (!raw)
        return std::nullopt;
    return QString::fromUtf8(*raw);
}

QString StringBox::value(const QString &key, const QString &fallback) const
{
    return get(key).value_or(fallback);
}

void StringBox::put(const QString &key, const QString &value)
{
    putRaw(key, kTextTypeId, value.toUtf8());
}

QString StringBox::add(const QString &value)
{
    const QString key = nextIntKey();
    put(key, value);
    return key;
}

QStringList StringBox::values() const
{
    QStringList out;
    for (const auto &[key, bytes] : ordered())
        out.append(QString::fromUtf8(bytes));
    return out;
}

// ---- BoxStore ---------------------------------------------------------------------------------

BoxStore::BoxStore(QString directory, QString fallbackDirectory)
    : m_directory(std::move(directory)), m_fallbackDirectory(std::move(fallbackDirectory))
{
}

BoxStore::~BoxStore() = default;

QString BoxStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/zv-console/boxes");
}

QString BoxStore::defaultFallbackDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/box-fallback");
}

std::shared_ptr<Box> BoxStore::cached(const QString &name) const
{
    auto it = m_open.find(name);
    return it == m_open.end() ? nullptr : it->second;
}

void BoxStore::remember(const QString &name, const std::shared_ptr<Box> &box)
{
    m_open[name] = box;
}

std::shared_ptr<StringBox> BoxStore::openStringBox(const QString &name)
{
    return withRecovery<StringBox>(name, false, [&](const QString &dir) {
        auto parts = openParts(name, dir, true);
        return std::shared_ptr<StringBox>(new StringBox(std::move(parts.name), std::move(parts.filePath),
            std::move(parts.connection), std::move(parts.lock), std::move(parts.entries), parts.nextSeq));
    });
}

BoxStore::Parts BoxStore::openParts(const QString &name, const QString &dir, bool textOnly)
{
    makePrivateDir(dir);
    Parts parts;
    parts.name = name;
    parts.filePath = dir + u'/' + name + QStringLiteral(".sqlite");

    parts.lock = std::make_unique<QLockFile>(dir + u'/' + name + QStringLiteral(".lock"));
    parts.lock->setStaleLockTime(0);
    if (!parts.lock->tryLock(0)) {
        if (parts.lock->error() == QLockFile::LockFailedError)
            throw BoxError(BoxError::Kind::LockHeld, "box " + name.toStdString() + " is locked by another process");
        throw BoxError(BoxError::Kind::Storage, "cannot lock box " + name.toStdString());
    }

    parts.connection = QStringLiteral("zv_box_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), parts.connection);
        db.setDatabaseName(parts.filePath);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        ok = ok && q.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY, "
                                         "seq INTEGER NOT NULL, type_id INTEGER NOT NULL, value BLOB NOT NULL)"));
        ok = ok && q.exec(QStringLiteral("SELECT key, seq, type_id, value FROM entries"));
        QString unknown;
        while (ok && q.next()) {
            const int typeId = q.value(2).toInt();
            const bool known = textOnly ? typeId == kTextTypeId : m_adapters.contains(typeId);
            if (!known && unknown.isEmpty())
                unknown = QString::number(typeId);
            const qint64 seq = q.value(1).toLongLong();
            parts.entries.emplace(q.value(0).toString(), Box::Entry{seq, typeId, q.value(3).toByteArray()});
            parts.nextSeq = std::max(parts.nextSeq, seq + 1);
        }
        if (ok && !unknown.isEmpty()) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(parts.connection);
            parts.lock->unlock();
            throw BoxError(BoxError::Kind::UnknownTypeId,
                           "box " + name.toStdString() + " holds a record of unknown type id " + unknown.toStdString());
        }
        if (!ok)
            db.close();
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(parts.connection);
        throw BoxError(BoxError::Kind::Storage, "cannot open box " + name.toStdString());
    }
    return parts;
}

void BoxStore::deleteBoxFromDisk(const QString &name, const QString &directory)
{
    m_open.erase(name);
    const QString dir = directory.isEmpty() ? m_directory : directory;
    const QString base = dir + u'/' + name;
    for (const QString &suffix : {QStringLiteral(".sqlite"), QStringLiteral(".sqlite-wal"),
                                  QStringLiteral(".sqlite-shm"), QStringLiteral(".lock")})
        QFile::remove(base + suffix);
}

} // namespace zv
