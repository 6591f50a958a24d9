#include "core/storage/box_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

struct Note {
    QString text;
    int stars = 0;
};

class NoteAdapter final : public RecordAdapter<Note> {
public:
    explicit NoteAdapter(int id = 71) : m_id(id) {}
    int typeId() const override { return m_id; }
    QByteArray write(const Note &n) const override { return n.text.toUtf8() + '\x1f' + QByteArray::number(n.stars); }
    Note read(const QByteArray &b) const override
    {
        const auto parts = b.split('\x1f');
        return Note{QString::fromUtf8(parts.value(0)), parts.value(1).toInt()};
    }

private:
    int m_id;
};

class BoxStoreTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString boxes() const { return dir.path() + QStringLiteral("/boxes"); }
    QString fallback() const { return dir.path() + QStringLiteral("/fallback"); }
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
        drafts->put(QStringLiteral("b"), QStringLiteral("second, edited"));
        drafts->put(QStringLiteral("gone"), QStringLiteral("x"));
        drafts->remove(QStringLiteral("gone"));
        auto notes = store->openBox<Note>(QStringLiteral("notes"));
        EXPECT_EQ(notes->add(Note{QStringLiteral("one"), 1}), QStringLiteral("0"));
        EXPECT_EQ(notes->add(Note{QStringLiteral("two"), 2}), QStringLiteral("1"));
        EXPECT_EQ(store->openStringBox(QStringLiteral("pos_drafts")).get(), drafts.get());
    }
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
    auto holder = makeStore();
    holder->openStringBox(QStringLiteral("pos_drafts"))->put(QStringLiteral("k"), QStringLiteral("held"));

    auto second = makeStore();
    auto box = second->openStringBox(QStringLiteral("pos_drafts"));
    EXPECT_TRUE(box->filePath().startsWith(fallback()));
    EXPECT_TRUE(box->isEmpty());
    box->put(QStringLiteral("k"), QStringLiteral("fallback"));
    EXPECT_EQ(holder->openStringBox(QStringLiteral("pos_drafts"))->value(QStringLiteral("k")), QStringLiteral("held"));

    const QFileDevice::Permissions perms = QFileInfo(fallback()).permissions();
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther));
}

} // namespace
} // namespace zv
