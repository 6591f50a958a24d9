/*
 * Checks how announced record changes reach a state holder through ChangeFollower. FollowingHolder
 * notes each batch it is handed and then waits at a FollowerGate, so a test can announce more
 * changes while the first take still runs. A test announces, turns the event loop until the batch
 * arrives, opens the gate and reads the batches. The last test needs no loop and looks at
 * RecordChange alone.
 */
#include "shared/bloc/change_follower.h"

#include "shared/bloc/cubit.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

namespace zv {
namespace {

class FollowerGate : public QObject {
    Q_OBJECT
public:
    bool open = false;
    void release()
    {
        // The flag is set before the signal: a take that starts after the release skips the wait,
        // where it would otherwise wait for a signal already gone.
        open = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// A holder whose reread waits at a gate the test opens, so that changes can pile up meanwhile.
class FollowingHolder final : public Cubit<int> {
public:
    explicit FollowingHolder(QList<RecordKind> kinds) : Cubit(0)
    {
        m_changes = new ChangeFollower(this, std::move(kinds),
                                       [this](QList<RecordChange> changes) { return take(std::move(changes)); });
    }
    QList<QList<RecordChange>> batches;
    std::unique_ptr<FollowerGate> gate = std::make_unique<FollowerGate>();
    bool busy() const { return m_changes->isBusy(); }

private:
    Job<> take(QList<RecordChange> changes)
    {
        // Noted before the wait, so a batch counts from the moment it is handed over, even while
        // its job is held at the gate.
        batches.append(changes);
        if (!gate->open)
            co_await qCoro(gate.get(), &FollowerGate::opened);
    }
    ChangeFollower *m_changes;
};

TEST(ChangeFollower, ABurstWhileARereadRunsComesAsOneBatchAndOtherKindsNever)
{
    FollowingHolder holder({RecordKind::order});
    announceChange(RecordKind::order, QStringLiteral("o1"), ChangeType::updated, {QStringLiteral("status")});
    announceChange(RecordKind::order, QStringLiteral("o2"));
    EXPECT_TRUE(holder.batches.isEmpty()) << "handed over on the next turn, not inside the write";
    ASSERT_TRUE(testing::waitUntil([&] { return holder.batches.size() == 1; }));
    EXPECT_EQ(holder.batches.at(0).size(), 2);
    EXPECT_EQ(holder.batches.at(0).at(0).fields, QStringList{QStringLiteral("status")});

    announceChange(RecordKind::order, QStringLiteral("o3"));
    announceChange(RecordKind::product, QStringLiteral("p1"));
    announceChange(RecordKind::order, QStringLiteral("o4"));
    testing::spinFor(20);
    EXPECT_EQ(holder.batches.size(), 1) << "the first reread still runs";
    holder.gate->release();
    ASSERT_TRUE(testing::waitUntil([&] { return !holder.busy(); }));
    ASSERT_EQ(holder.batches.size(), 2);
    ASSERT_EQ(holder.batches.at(1).size(), 2);
    // The product change announced between o3 and o4 is of a kind this holder does not follow, so
    // o4 stands at index 1.
    EXPECT_EQ(holder.batches.at(1).at(1).id, QStringLiteral("o4"));
}

TEST(ChangeFollower, AClosedHolderTakesNothing)
{
    FollowingHolder holder({RecordKind::staffUser});
    holder.close();
    announceChange(RecordKind::staffUser, QStringLiteral("u1"));
    testing::spinFor(20);
    EXPECT_TRUE(holder.batches.isEmpty());
}

TEST(ChangeFollower, AChangeCarriesTheRecordItsWriteAnsweredWith)
{
    const RecordChange change{RecordKind::warehouse, QStringLiteral("w1"), ChangeType::updated, {}, std::any(QStringLiteral("Main"))};
    ASSERT_NE(change.recordAs<QString>(), nullptr);
    EXPECT_EQ(*change.recordAs<QString>(), QStringLiteral("Main"));
    // The record is held as a std::any, so asking for another type than the stored QString gives
    // null instead of a converted value.
    EXPECT_EQ(change.recordAs<int>(), nullptr);
    EXPECT_TRUE(change.touches(QStringLiteral("w1")));
    EXPECT_FALSE(change.touches(QStringLiteral("w2")));
    EXPECT_TRUE((RecordChange{RecordKind::stock, {}, ChangeType::updated, {}, {}}).touches(QStringLiteral("w2"))) << "no id: every record of the kind";
}

} // namespace
} // namespace zv

#include "change_follower_test.moc"
