/*
 * Keeps named key-value boxes, each an SQLite file that is read whole into memory when opened.
 * Reads are answered from that map; a write goes to the database first and reaches the map once
 * SQLite has accepted it, so the two stay in step. Opening takes a lock file, gathers the records
 * that can still be read and marks a damaged box; the next write then copies the old file aside
 * and rebuilds it from memory. Insertion order lives in a sequence number stored with each record,
 * since the map is sorted by key.
 */
#include "core/storage/box_store.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <sqlite3.h>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace zv {

namespace {
// The type id StringBox writes, and the one id openStringBox() accepts on loading.
constexpr int kTextTypeId = 0;

[[noreturn]] void storageError(const QString &what, const QSqlError &error)
{
    throw BoxError(BoxError::Kind::Storage, QString(what % u": " % error.text()).toStdString());
}

QSqlDatabase database(const QString &connection)
{
    // The false keeps the lookup from opening the connection as a side effect. Handles of one name
    // share one connection, so closing one closes it for the others.
    return QSqlDatabase::database(connection, false);
}

// Owner-only folder: boxes hold customers' names and phones.
void makePrivateDir(const QString &dir)
{
    QDir().mkpath(dir);
    // Set on each open, because mkpath() leaves the mode of an existing folder alone.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString newConnectionName()
{
    // Qt registers connections by name for the whole process, and adding a name again replaces the
    // earlier connection; a fresh UUID keeps the boxes apart.
    return QStringLiteral("zv_box_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The text primary key gives the index that loadRows() reads by name and the conflict target that
// putRaw() needs. The table also keeps SQLite's implicit rowid, by which damaged files are
// salvaged.
constexpr auto kCreateTable = "CREATE TABLE IF NOT EXISTS entries (key TEXT PRIMARY KEY, "
                              "seq INTEGER NOT NULL, type_id INTEGER NOT NULL, value BLOB NOT NULL)";
constexpr auto kSelectRows = "SELECT rowid, key, seq, type_id, value FROM entries";

struct Row {
    QString key;
    qint64 seq;
    int typeId;
    QByteArray value;
};

// `first` is the column of the key; seq, type_id and value must follow it in the order of
// kSelectRows.
Row rowOf(const QSqlQuery &q, int first)
{
    return Row{q.value(first).toString(), q.value(first + 1).toLongLong(), q.value(first + 2).toInt(),
               q.value(first + 3).toByteArray()};
}

// Reads rows in the query's order until the end or the first unreadable page. False when
// it stopped on an error.
bool scanRows(QSqlDatabase &db, const QString &sql, std::map<qint64, Row> &rows)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql))
        return false;
    while (q.next())
        rows.emplace(q.value(0).toLongLong(), rowOf(q, 1));
    // next() returns false at the end and on an error alike; the last error tells them apart.
    return !q.lastError().isValid();
}

struct Loaded {
    std::map<qint64, Row> rows; // by row id
    bool damaged = false;
};

// Every record that can still be read. A damaged page ends a plain scan, so the rows past it
// are read from the end backwards and then one by one; the ones that cannot be read are logged.
Loaded loadRows(QSqlDatabase &db, const QString &name)
{
    Loaded loaded;
    const QString select = QString::fromLatin1(kSelectRows);
    if (scanRows(db, select + QStringLiteral(" ORDER BY rowid"), loaded.rows)) {
        // A damaged index or free page would still break the next write.
        QSqlQuery check(db);
        // quick_check answers with a single "ok" when it finds nothing wrong. Any other answer, or
        // a check that cannot run, counts as damage.
        loaded.damaged = !(check.exec(QStringLiteral("PRAGMA quick_check")) && check.next()
                           && check.value(0).toString() == QStringLiteral("ok"));
        if (loaded.damaged)
            qWarning().noquote() << QStringLiteral("[BoxStore] box %1 is damaged; all %2 records could be read")
                                        .arg(name).arg(loaded.rows.size());
        return loaded;
    }
    loaded.damaged = true;
    // The highest row id the forward scan reached, or 0 when it read nothing, so that probing
    // starts at row 1.
    const qint64 last = loaded.rows.empty() ? 0 : loaded.rows.rbegin()->first;

    std::map<qint64, Row> tail;
    // The result is ignored, because whatever the scan gathered before it stopped is of use.
    scanRows(db, select + QStringLiteral(" ORDER BY rowid DESC"), tail);
    qint64 end = 0; // first row id not to probe
    const bool tailRead = !tail.empty();
    if (tailRead) {
        // Lowest row id read from the end. If the forward scan gave rows 1 to 40 and this one 100
        // down to 61, last is 40 and end is 61, so rows 41 to 60 are probed singly. It must be
        // read before the merge below empties tail.
        end = tail.begin()->first;
    } else {
        // The last page is gone as well: the key index still names the rows that existed.
        QSqlQuery index(db);
        index.setForwardOnly(true);
        // INDEXED BY forces the read through the key index, whose entries carry the row ids, so
        // the damaged table pages are not needed. The end becomes one past the highest id found.
        if (index.exec(QStringLiteral("SELECT rowid FROM entries INDEXED BY sqlite_autoindex_entries_1")))
            while (index.next())
                end = std::max(end, index.value(0).toLongLong() + 1);
        // When the index names nothing beyond the last row read, end is last + 1 and the probe
        // loop does not run.
        end = std::max(end, last + 1);
    }
    // A row found by both scans keeps the copy from the forward one, as merge() does not
    // overwrite.
    loaded.rows.merge(tail);

    QList<std::pair<qint64, qint64>> lost;
    QSqlQuery probe(db);
    probe.setForwardOnly(true);
    probe.prepare(select + QStringLiteral(" WHERE rowid = ?"));
    for (qint64 rowid = last + 1; rowid < end; ++rowid) {
        probe.bindValue(0, rowid);
        const bool ran = probe.exec();
        if (ran && probe.next()) {
            loaded.rows.emplace(rowid, rowOf(probe, 1));
            continue;
        }
        if (ran && !probe.lastError().isValid())
            continue; // deleted long ago
        // Joins neighbouring ids to keep the log short: 41, 42, 43 and 50 become the ranges 41-43
        // and 50-50, counted below as 3 + 1 = 4 lost rows.
        if (!lost.isEmpty() && lost.last().second == rowid - 1)
            lost.last().second = rowid;
        else
            lost.append({rowid, rowid});
    }
    qint64 lostCount = 0;
    for (const auto &[first, lastLost] : std::as_const(lost)) {
        lostCount += lastLost - first + 1;
        qWarning().noquote() << (first == lastLost
                                     ? QStringLiteral("[BoxStore] box %1: row %2 is unreadable").arg(name).arg(first)
                                     : QStringLiteral("[BoxStore] box %1: rows %2-%3 are unreadable")
                                           .arg(name).arg(first).arg(lastLost));
    }
    if (!tailRead)
        qWarning().noquote() << QStringLiteral("[BoxStore] box %1: the records past the last readable one may be lost")
                                    .arg(name);
    qWarning().noquote() << QStringLiteral("[BoxStore] box %1 is damaged: %2 records read, %3 unreadable; "
                                           "the file is set aside before the next write")
                                .arg(name).arg(loaded.rows.size()).arg(lostCount);
    return loaded;
}

// Writes the records into a new box file at `path`.
bool writeFreshFile(const QString &path, const std::vector<Row> &rows)
{
    // Leftovers of an earlier attempt have to go first: CREATE TABLE IF NOT EXISTS would keep
    // their rows, and the inserts could collide with their keys.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    const QString connection = newConnectionName();
    bool ok = false;
    {
        // The handle and the query live in this inner block because removeDatabase() must not run
        // while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        // One transaction covers all the inserts, which spares a disk sync per row. From here on
        // the first failed step leaves ok false and skips the rest, and the partial file is
        // deleted at the end.
        ok = ok && q.exec(QString::fromLatin1(kCreateTable)) && db.transaction();
        ok = ok && q.prepare(QStringLiteral("INSERT INTO entries (key, seq, type_id, value) VALUES (?, ?, ?, ?)"));
        for (auto it = rows.begin(); ok && it != rows.end(); ++it) {
            q.bindValue(0, it->key);
            q.bindValue(1, it->seq);
            q.bindValue(2, it->typeId);
            q.bindValue(3, it->value);
            ok = q.exec();
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    if (!ok)
        QFile::remove(path);
    return ok;
}

// Each box is a connection of its own. SQLite reserves a slab of small-allocation memory and a
// bulk of cache pages per connection up front; without them a box holds what its few pages need.
// Has no effect once SQLite has started (a connection opened before the first store).
void boxStoreTuneSqliteOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_LOOKASIDE, 0, 0);
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    });
}

} // namespace

// ---- Box --------------------------------------------------------------------------------------

Box::Box(QString name, QString filePath, QString connection, std::unique_ptr<QLockFile> lock,
         std::map<QString, Entry> entries, qint64 nextSeq, bool damaged)
    : m_name(std::move(name)), m_filePath(std::move(filePath)), m_connection(std::move(connection)),
      m_lock(std::move(lock)), m_entries(std::move(entries)), m_nextSeq(nextSeq), m_damaged(damaged)
{
}

// putRaw(), remove() and clear() call this before they write. It copies the damaged file, builds a
// new one from the records in memory and renames that into place; until the rename the box's file
// stays under its own name. On failure it throws with m_damaged still set, so the next write tries
// again.
void Box::setAsideDamagedFile()
{
    if (!m_damaged)
        return;
    const QString base = QFileInfo(m_filePath).absolutePath() + u'/' + m_name + QStringLiteral(".damaged-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    // A second rebuild within the same second finds the name taken and gets "-2", the next one
    // "-3".
    for (int n = 2; QFile::exists(aside); ++n)
        aside = base + u'-' + QString::number(n);

    QSqlDatabase db = database(m_connection);
    // Closing lets SQLite fold its write-ahead log into the main file, so that the copy is
    // complete, and releases the file before it is replaced.
    db.close();
    const QString wal = m_filePath + QStringLiteral("-wal");
    bool ok = QFile::copy(m_filePath, aside);
    // A log the close could not fold in belongs to the copy.
    if (ok && QFile::exists(wal))
        ok = QFile::copy(wal, aside + QStringLiteral("-wal"));
    // With ok false the rebuild and the rename are skipped, so the damaged file is not replaced
    // unless a full copy of it exists.
    if (!ok) {
        QFile::remove(aside);
        QFile::remove(aside + QStringLiteral("-wal"));
    }
    const QString fresh = m_filePath + QStringLiteral(".rebuilt");
    std::vector<Row> rows;
    rows.reserve(m_entries.size());
    // The sequence numbers are carried over, so the insertion order survives, while row ids are
    // handed out anew in key order.
    for (const auto &[key, entry] : m_entries)
        rows.push_back(Row{key, entry.seq, entry.typeId, entry.value});
    ok = ok && writeFreshFile(fresh, rows);
    if (ok) {
        // The log and shared-memory file belong to the old database. They must be gone before the
        // new file takes its name, or SQLite could apply the old log to it.
        QFile::remove(wal);
        QFile::remove(m_filePath + QStringLiteral("-shm"));
        std::error_code error;
        // This rename replaces an existing target, which QFile::rename() refuses to do. The
        // error_code form reports a failure without throwing, so that the connection is still
        // reopened below.
        std::filesystem::rename(std::filesystem::path(fresh.toStdU16String()),
                                std::filesystem::path(m_filePath.toStdU16String()), error);
        ok = !error;
    }
    // Reopened whether or not the swap worked, since the box goes on using this connection. The
    // journal mode is set again because a rebuilt file starts in SQLite's default mode.
    const bool reopened = db.open() && QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    if (!ok || !reopened) {
        QFile::remove(fresh);
        throw BoxError(BoxError::Kind::Storage, "cannot set aside the damaged file of box " + m_name.toStdString());
    }
    m_damaged = false;
    qWarning().noquote() << QStringLiteral("[BoxStore] box %1: the damaged file is kept as %2").arg(m_name, aside);
}

// The lock is a member, so it is released after this body, when the database is already closed and
// its file can pass to another process.
Box::~Box()
{
    {
        QSqlDatabase db = database(m_connection);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

// Sorts pairs of sequence number and key pointer, which avoids copying values during the sort; the
// pointers hold because the map does not change meanwhile. Key "b" with seq 4 and key "a" with seq
// 7 come out as b, a.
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

// Gives one more than the highest non-negative whole-number key: "0", "7" and "name" give "8", and
// a box with no such key gives "0". Text keys fail the conversion and negative numbers fail the
// comparison. Once the highest key is removed, its number is given out again.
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
    // An existing key keeps its number and so its place in the order; a new one takes the next
    // number, which is advanced only after the commit.
    const qint64 seq = it != m_entries.end() ? it->second.seq : m_nextSeq;
    // Must run before the transaction, as it closes and replaces the file. It leaves m_entries
    // alone, so `it` stays valid.
    setAsideDamagedFile();
    QSqlDatabase db = database(m_connection);
    if (!db.transaction())
        storageError(QStringLiteral("cannot write box ") + m_name, db.lastError());
    QSqlQuery q(db);
    // The update leaves seq out, to match the entry in memory, which keeps its old number.
    q.prepare(QStringLiteral("INSERT INTO entries (key, seq, type_id, value) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT(key) DO UPDATE SET type_id = excluded.type_id, value = excluded.value"));
    q.addBindValue(key);
    q.addBindValue(seq);
    q.addBindValue(typeId);
    q.addBindValue(value);
    if (!q.exec() || !db.commit()) {
        // Taken before the rollback, which may replace the last error. When the insert worked and
        // the commit failed, the query has no error and the database's is used.
        const QSqlError error = q.lastError().isValid() ? q.lastError() : db.lastError();
        db.rollback();
        storageError(QStringLiteral("cannot write box ") + m_name, error);
    }
    // Memory changes only from here on, so a write that threw leaves the box showing its former
    // value.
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
    // A key that is not there costs neither a write nor a rebuild of a damaged file.
    if (!contains(key))
        return;
    setAsideDamagedFile();
    QSqlDatabase db = database(m_connection);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM entries WHERE key = ?"));
    q.addBindValue(key);
    // A lone statement is a transaction of its own in SQLite, so it needs no explicit one.
    if (!q.exec())
        storageError(QStringLiteral("cannot delete from box ") + m_name, q.lastError());
    m_entries.erase(key);
}

void Box::clear()
{
    setAsideDamagedFile();
    QSqlDatabase db = database(m_connection);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM entries")))
        storageError(QStringLiteral("cannot clear box ") + m_name, q.lastError());
    // m_nextSeq is not reset, so later records go on from the old numbering.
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
    // The fallback stands in for a missing key only; a stored empty text is returned as it is.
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
    boxStoreTuneSqliteOnce();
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
    // The lambda opens the box in whichever folder it is given; the true limits the box to records
    // of kTextTypeId.
    return withRecovery<StringBox>(name, false, [&](const QString &dir) {
        auto parts = openParts(name, dir, true);
        return std::shared_ptr<StringBox>(new StringBox(std::move(parts.name), std::move(parts.filePath),
            std::move(parts.connection), std::move(parts.lock), std::move(parts.entries), parts.nextSeq,
            parts.damaged));
    });
}

// Takes the lock, opens the connection and reads the records, then hands the pieces to the caller
// to build a box from. The lock comes before the database, so that a process without it does not
// touch the file. The kind of BoxError tells a held lock, an unknown record type and a storage
// failure apart.
BoxStore::Parts BoxStore::openParts(const QString &name, const QString &dir, bool textOnly)
{
    makePrivateDir(dir);
    Parts parts;
    parts.name = name;
    parts.filePath = dir + u'/' + name + QStringLiteral(".sqlite");

    parts.lock = std::make_unique<QLockFile>(dir + u'/' + name + QStringLiteral(".lock"));
    // Zero turns off expiry by age, since a box may stay open for long and its lock must not pass
    // for abandoned. Qt still takes over a lock whose process has died.
    parts.lock->setStaleLockTime(0);
    bool locked = parts.lock->tryLock(0);
    qint64 ownerPid = 0;
    QString ownerHost, ownerApp;
    if (!locked && parts.lock->error() == QLockFile::LockFailedError
        && !parts.lock->getLockInfo(&ownerPid, &ownerHost, &ownerApp)) {
        // Empty or unreadable: a crash before its owner wrote it, or a damaged file. Qt's own
        // check of a live owner needs the pid, so it would keep such a lock for ever; removal
        // still fails while a live process holds the file.
        qInfo().noquote() << QStringLiteral("[BoxStore] box %1: taking over an unreadable lock").arg(name);
        locked = parts.lock->removeStaleLockFile() && parts.lock->tryLock(0);
    }
    if (!locked) {
        // Other lock errors, such as a folder that cannot be written, are storage failures and not
        // a sign of a second process.
        if (parts.lock->error() == QLockFile::LockFailedError)
            throw BoxError(BoxError::Kind::LockHeld, "box " + name.toStdString() + " is locked by another process");
        throw BoxError(BoxError::Kind::Storage, "cannot lock box " + name.toStdString());
    }

    parts.connection = newConnectionName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), parts.connection);
        db.setDatabaseName(parts.filePath);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // The records live in memory once read; the file's page cache only serves the writes.
        ok = ok && q.exec(QStringLiteral("PRAGMA cache_size=-128"));
        ok = ok && q.exec(QString::fromLatin1(kCreateTable));
        QString unknown;
        if (ok) {
            Loaded loaded = loadRows(db, name);
            parts.damaged = loaded.damaged;
            for (auto &[rowid, row] : loaded.rows) {
                // Loading goes on past an unknown type, and the first such id is kept for the
                // message; the box is refused after the loop.
                const bool known = textOnly ? row.typeId == kTextTypeId : m_adapters.contains(row.typeId);
                if (!known && unknown.isEmpty())
                    unknown = QString::number(row.typeId);
                // Stays above each stored number, so that records added later sort last.
                parts.nextSeq = std::max(parts.nextSeq, row.seq + 1);
                // If damage left one key in two rows, emplace() keeps the one with the lower row
                // id.
                parts.entries.emplace(std::move(row.key), Box::Entry{row.seq, row.typeId, std::move(row.value)});
            }
        }
        if (ok && !unknown.isEmpty()) {
            // This throw happens while db is still in scope, so the handle is emptied by hand
            // before the connection is removed. The lock goes last, so that its next holder finds
            // the file closed.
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
        // No explicit unlock is needed: parts is destroyed by the throw, and its QLockFile
        // releases the lock.
        throw BoxError(BoxError::Kind::Storage, "cannot open box " + name.toStdString());
    }
    return parts;
}

void BoxStore::deleteBoxFromDisk(const QString &name, const QString &directory)
{
    // Forgetting the box first closes its connection and frees its lock, provided no caller still
    // holds it; that has to come before its files are deleted.
    m_open.erase(name);
    // An empty directory means the store's main one, so a box in the fallback folder needs that
    // folder passed in. Copies set aside as ".damaged-..." are left in place.
    const QString dir = directory.isEmpty() ? m_directory : directory;
    const QString base = dir + u'/' + name;
    for (const QString &suffix : {QStringLiteral(".sqlite"), QStringLiteral(".sqlite-wal"),
                                  QStringLiteral(".sqlite-shm"), QStringLiteral(".lock")})
        QFile::remove(base + suffix);
}

} // namespace zv
