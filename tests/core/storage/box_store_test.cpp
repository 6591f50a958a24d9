/*
 * Exercises the box store against real files in a temporary directory: written data must survive a
 * reopen, and a box that can't be opened normally is deleted, refused, redirected or salvaged
 * depending on the cause. A restart is played by letting one store and its boxes go out of scope
 * before another is made over the same folders; two stores alive together stand for two consoles.
 * Helpers create the trouble on disk by overwriting blocks of a closed box file or by forging a
 * lock file with a chosen pid. Log lines go through a Qt message handler into a global list, so
 * the salvage test can compare what was loaded with what was reported lost.
 */
#include "core/storage/box_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

struct Note {
    QString text;
    int stars = 0;
};

// Stores a note as its text, the byte 0x1f and the stars in decimal, so {"two", 2} becomes "two",
// 0x1f, "2". The text must not contain 0x1f itself, or reading would cut it there and take the
// stars from the wrong part.
class NoteAdapter final : public RecordAdapter<Note> {
public:
    // The id can be chosen so that one store can write records under an id that a later store has
    // not registered.
    explicit NoteAdapter(int id = 71) : m_id(id) {}
    int typeId() const override { return m_id; }
    QByteArray write(const Note &n) const override { return n.text.toUtf8() + '\x1f' + QByteArray::number(n.stars); }
    Note read(const QByteArray &b) const override
    {
        // value() gives an empty array for a missing part, so bytes without a separator read as a
        // note with zero stars instead of an index out of range.
        const auto parts = b.split('\x1f');
        return Note{QString::fromUtf8(parts.value(0)), parts.value(1).toInt()};
    }

private:
    int m_id;
};

// Global because a Qt message handler is a plain function pointer and has no object in which to
// keep the lines.
QStringList g_boxStoreLog;
void collect(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_boxStoreLog.append(message);
}

// Captures every log line written while it lives.
struct BoxStoreLogCapture {
    // The handler to put back on destruction. Captures should not be nested, since an inner one
    // empties the list the outer one is still filling.
    QtMessageHandler previous;
    BoxStoreLogCapture() : previous(qInstallMessageHandler(collect)) { g_boxStoreLog.clear(); }
    ~BoxStoreLogCapture() { qInstallMessageHandler(previous); }
};

class BoxStoreTest : public ::testing::Test {
protected:
    // A member of the fixture, so it outlives the stores local to a test body, and the folder is
    // removed after they have closed their files.
    QTemporaryDir dir;
    QString boxes() const { return dir.path() + QStringLiteral("/boxes"); }
    QString fallback() const { return dir.path() + QStringLiteral("/fallback"); }
    // Each call builds a separate store over the same two folders, with an adapter for Note
    // registered under the given id.
    std::unique_ptr<BoxStore> makeStore(int adapterId = 71)
    {
        auto store = std::make_unique<BoxStore>(boxes(), fallback());
        store->registerAdapter<Note>(std::make_shared<NoteAdapter>(adapterId));
        return store;
    }
};

TEST_F(BoxStoreTest, ValuesAndRecordsSurviveClosingAndReopeningTheStore)
{
    {
        auto store = makeStore();
        auto drafts = store->openStringBox(QStringLiteral("pos_drafts"));
        drafts->put(QStringLiteral("b"), QStringLiteral("second"));
        drafts->put(QStringLiteral("a"), QStringLiteral("first"));
        // Writing an existing key again replaces its value but keeps its place, which is why the
        // order expected after reopening is b, a.
        drafts->put(QStringLiteral("b"), QStringLiteral("second, edited"));
        drafts->put(QStringLiteral("gone"), QStringLiteral("x"));
        drafts->remove(QStringLiteral("gone"));
        auto notes = store->openBox<Note>(QStringLiteral("notes"));
        EXPECT_EQ(notes->add(Note{QStringLiteral("one"), 1}), QStringLiteral("0"));
        EXPECT_EQ(notes->add(Note{QStringLiteral("two"), 2}), QStringLiteral("1"));
        // Opening a box that is already open in the same store must hand out the same object, so
        // the pointers are compared.
        EXPECT_EQ(store->openStringBox(QStringLiteral("pos_drafts")).get(), drafts.get());
    }
    // The boxes and the first store are gone by now, so what follows can only come from disk.
    auto store = makeStore();
    auto drafts = store->openStringBox(QStringLiteral("pos_drafts"));
    EXPECT_EQ(drafts->keys(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    EXPECT_EQ(drafts->value(QStringLiteral("b")), QStringLiteral("second, edited"));
    EXPECT_FALSE(drafts->contains(QStringLiteral("gone")));
    auto notes = store->openBox<Note>(QStringLiteral("notes"));
    ASSERT_EQ(notes->size(), 2);
    EXPECT_EQ(notes->values().at(1).text, QStringLiteral("two"));
    EXPECT_EQ(notes->get(QStringLiteral("0"))->stars, 1);
}

TEST_F(BoxStoreTest, ARecordBoxHoldingAnUnknownTypeIdIsDeletedAndOpenedEmpty)
{
    {
        auto store = makeStore(99);
        store->openBox<Note>(QStringLiteral("pos_printer_profiles_v1"))->add(Note{QStringLiteral("old"), 1});
    }
    // The record on disk carries id 99 and this store knows only 71, so the box has to come back
    // empty and still accept new records.
    auto store = makeStore(71);
    auto box = store->openBox<Note>(QStringLiteral("pos_printer_profiles_v1"));
    EXPECT_TRUE(box->isEmpty());
    box->add(Note{QStringLiteral("new"), 2});
    EXPECT_EQ(box->values().at(0).text, QStringLiteral("new"));
}

TEST_F(BoxStoreTest, ATextBoxHoldingARecordIsNotRecreatedAndTheFailureIsPassedOn)
{
    {
        auto store = makeStore();
        store->openBox<Note>(QStringLiteral("search_history"))->add(Note{QStringLiteral("r"), 1});
    }
    // This store does have id 71 registered, yet opening the file as a text box must still fail
    // with UnknownTypeId, and the file must stay where it is.
    auto store = makeStore();
    try {
        store->openStringBox(QStringLiteral("search_history"));
        FAIL() << "expected a failure";
    } catch (const BoxError &e) {
        EXPECT_EQ(e.kind(), BoxError::Kind::UnknownTypeId);
    }
    EXPECT_TRUE(QFile::exists(boxes() + QStringLiteral("/search_history.sqlite")));
}

TEST_F(BoxStoreTest, ABoxLockedElsewhereOpensFromThePrivateFallbackFolder)
{
    // Stays in scope for the whole test, because the second store has to find the box in use.
    auto holder = makeStore();
    holder->openStringBox(QStringLiteral("pos_drafts"))->put(QStringLiteral("k"), QStringLiteral("held"));

    auto second = makeStore();
    auto box = second->openStringBox(QStringLiteral("pos_drafts"));
    EXPECT_TRUE(box->filePath().startsWith(fallback()));
    EXPECT_TRUE(box->isEmpty());
    box->put(QStringLiteral("k"), QStringLiteral("fallback"));
    // The same key was written in both places; the holder still reading its own value shows that
    // the two boxes share no file.
    EXPECT_EQ(holder->openStringBox(QStringLiteral("pos_drafts"))->value(QStringLiteral("k")), QStringLiteral("held"));

    const QFileDevice::Permissions perms = QFileInfo(fallback()).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

// Overwrites whole pages in the middle of a closed box file, as a failing disk would.
QByteArray damageMiddlePages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return {};
    QByteArray bytes = file.readAll();
    const qsizetype page = 4096;
    const qsizetype pages = bytes.size() / page;
    // Up to three blocks from the middle are overwritten and the last block is spared: with 20
    // pages these are 10, 11 and 12. A file of fewer than three pages is left unchanged.
    for (qsizetype p = pages / 2; p < pages / 2 + 3 && p < pages - 1; ++p)
        bytes.replace(p * page, page, QByteArray(page, '\xa5'));
    file.seek(0);
    file.write(bytes);
    // The contents after the damage, so that a caller can compare a later copy byte for byte.
    return bytes;
}

QStringList damagedCopies(const QString &dir, const QString &box)
{
    return QDir(dir).entryList({box + QStringLiteral(".damaged-*")}, QDir::Files);
}

TEST_F(BoxStoreTest, ADamagedBoxKeepsEveryReadableRecordAndIsCopiedAsideBeforeTheFirstWrite)
{
    const int total = 1000;
    {
        auto store = makeStore();
        auto notes = store->openBox<Note>(QStringLiteral("notes"));
        // Each record takes about 50 bytes, so a thousand of them fill roughly 50 kB and good
        // records remain on both sides of the damaged blocks.
        for (int i = 0; i < total; ++i)
            notes->add(Note{QStringLiteral("note %1 ").arg(i) + QString(40, u'x'), i});
    }
    const QString file = boxes() + QStringLiteral("/notes.sqlite");
    // With a write-ahead log still beside the file, part of the data could sit outside the bytes
    // that are about to be damaged.
    ASSERT_FALSE(QFile::exists(file + QStringLiteral("-wal")));
    const QByteArray damaged = damageMiddlePages(file);
    ASSERT_FALSE(damaged.isEmpty());

    // Installed before the box is opened, since the lost rows are reported while it loads.
    BoxStoreLogCapture capture;
    auto store = makeStore();
    auto notes = store->openBox<Note>(QStringLiteral("notes"));

    // Keys were written in order, so key i sits in row i + 1; every row left out must be logged.
    QSet<int> loaded;
    for (const QString &key : notes->keys())
        loaded.insert(key.toInt());
    QSet<int> logged;
    // Matches a single row or a range. "rows 401-403" puts keys 400, 401 and 402 into the logged
    // set, and "row 7" puts in key 6.
    static const QRegularExpression rows(QStringLiteral("rows? (\\d+)(?:-(\\d+))?"));
    for (const QString &line : std::as_const(g_boxStoreLog)) {
        if (!line.contains(QStringLiteral("notes")))
            continue;
        for (auto it = rows.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const int first = m.captured(1).toInt();
            const int last = m.captured(2).isEmpty() ? first : m.captured(2).toInt();
            for (int row = first; row <= last; ++row)
                logged.insert(row - 1);
        }
    }
    // Together these checks account for each key once: the loaded and logged sets don't overlap
    // and their sizes add up to the total, so 820 loaded keys would need 180 logged ones.
    EXPECT_LT(loaded.size(), total);
    EXPECT_GT(loaded.size(), total / 2);
    EXPECT_TRUE(loaded.contains(0));
    EXPECT_TRUE(loaded.contains(total - 1));
    EXPECT_FALSE(loaded.intersects(logged));
    EXPECT_EQ(loaded.size() + logged.size(), total);
    // value_or turns a missing record into a failed comparison with zero stars, not an access to
    // an empty optional.
    EXPECT_EQ(notes->get(QStringLiteral("999")).value_or(Note{}).stars, 999);

    // Reading leaves the file alone; the first write sets it aside untouched.
    EXPECT_TRUE(damagedCopies(boxes(), QStringLiteral("notes")).isEmpty());
    const QString added = notes->add(Note{QStringLiteral("after"), 1});
    const QStringList copies = damagedCopies(boxes(), QStringLiteral("notes"));
    ASSERT_EQ(copies.size(), 1);
    QFile copy(boxes() + u'/' + copies.first());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), damaged);
    // A second write must not make another copy, so the count stays at one.
    notes->remove(QStringLiteral("0"));
    EXPECT_EQ(damagedCopies(boxes(), QStringLiteral("notes")).size(), 1);

    // The box file now holds what was readable plus the writes, and opens clean.
    const int expected = notes->size();
    // Both references have to go before the box is opened again, or the next store would meet a
    // file still in use.
    notes.reset();
    store.reset();
    // Drops the loss reports of the first opening, which would otherwise fail the last check of
    // this test.
    g_boxStoreLog.clear();
    // The store is a temporary that dies at the end of this statement, so the box is used on its
    // own from here on.
    auto reopened = makeStore()->openBox<Note>(QStringLiteral("notes"));
    EXPECT_EQ(reopened->size(), expected);
    EXPECT_EQ(reopened->get(added)->text, QStringLiteral("after"));
    EXPECT_FALSE(reopened->contains(QStringLiteral("0")));
    EXPECT_EQ(reopened->keys().first(), QStringLiteral("1"));
    EXPECT_TRUE(g_boxStoreLog.filter(QStringLiteral("notes")).isEmpty()) << g_boxStoreLog.join(u'\n').toStdString();
}

// The contents a lock of this process has, with its pid line replaced.
QByteArray lockContents(const QString &path, qint64 pid)
{
    // Takes a real lock, reads the file while it is held and then swaps the first line, where
    // QLockFile keeps the pid. The other lines stay as Qt wrote them for this process, so the pid
    // alone makes the difference between the dead and the live case.
    QLockFile probe(path);
    if (!probe.tryLock(0))
        return {};
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QList<QByteArray> lines = file.readAll().split('\n');
    probe.unlock();
    lines[0] = QByteArray::number(pid);
    return lines.join('\n');
}

TEST_F(BoxStoreTest, ALockNoLiveProcessHoldsIsTakenOverAndOnlyALiveOneSendsToTheFallback)
{
    const QString lockPath = boxes() + QStringLiteral("/pos_drafts.lock");
    const QByteArray ownPid = lockContents(dir.path() + QStringLiteral("/probe.lock"), QCoreApplication::applicationPid());
    const QByteArray deadPid = lockContents(dir.path() + QStringLiteral("/probe.lock"), 2147483646);
    ASSERT_FALSE(ownPid.isEmpty());
    struct Case {
        const char *name;
        QByteArray lock;
        bool takenOver;
    };
    const Case cases[] = {
        {"empty", QByteArray(), true},
        {"garbage", QByteArray("\x01\x02 not a lock\n\xff"), true},
        {"dead pid", deadPid, true},
        {"live pid", ownPid, false},
    };
    {
        // Seeds the box once; the cases that take over the lock must find this value, while the
        // live case must not reach it.
        auto store = makeStore();
        store->openStringBox(QStringLiteral("pos_drafts"))->put(QStringLiteral("k"), QStringLiteral("kept"));
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        {
            // No store is open at this point, so the forged lock replaces whatever the previous
            // case left. The inner scope closes the file, which flushes it before the store looks
            // at it.
            QFile lock(lockPath);
            ASSERT_TRUE(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            lock.write(c.lock);
        }
        auto store = makeStore();
        auto box = store->openStringBox(QStringLiteral("pos_drafts"));
        if (c.takenOver) {
            EXPECT_TRUE(box->filePath().startsWith(boxes()));
            EXPECT_EQ(box->value(QStringLiteral("k")), QStringLiteral("kept"));
            // The lock is ours now: another console is sent to the fallback folder.
            auto other = makeStore()->openStringBox(QStringLiteral("pos_drafts"));
            EXPECT_TRUE(other->filePath().startsWith(fallback()));
        } else {
            EXPECT_TRUE(box->filePath().startsWith(fallback()));
            EXPECT_TRUE(QFile::exists(lockPath));
        }
    }
}

} // namespace
} // namespace zv
