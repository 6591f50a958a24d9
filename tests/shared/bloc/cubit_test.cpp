/*
 * Checks when Cubit emits a state and how Bloc handles events. CounterCubit and CounterBloc share
 * CounterState, whose equality decides whether an emit counts as a change. The tests drive them
 * directly, read the state back, and close the holder to see that later ticks, sets and events
 * leave it alone.
 */
#include "shared/bloc/bloc.h"
#include "shared/bloc/cubit.h"
#include "support/wait.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

namespace zv {
namespace {

struct CounterState {
    int value = 0;
    QString label;
    bool operator==(const CounterState &) const = default;
};

class CounterCubit : public Cubit<CounterState> {
public:
    CounterCubit() : Cubit(CounterState{}) {}
    void set(int v, const QString &label = {}) { emit(CounterState{v, label}); }
    QTimer *startTicker()
    {
        QTimer *timer = makeTimer(5, false);
        connect(timer, &QTimer::timeout, this, [this] { set(state().value + 1); });
        timer->start();
        return timer;
    }
    void follow(QTimer *source, int *calls)
    {
        // The source timer belongs to the test and keeps firing after close, so only the ended
        // connection can stop the count.
        track(connect(source, &QTimer::timeout, this, [calls] { ++*calls; }));
    }
};

TEST(Cubit, AStateEqualToTheCurrentOneIsNotEmitted)
{
    CounterCubit cubit;
    QSignalSpy spy(&cubit, &StateHolder::stateChanged);
    // Zero with an empty label equals the initial state. Of the four sets in this test only two
    // change anything.
    cubit.set(0);
    EXPECT_EQ(spy.count(), 0);
    cubit.set(1, QStringLiteral("a"));
    cubit.set(1, QStringLiteral("a"));
    EXPECT_EQ(spy.count(), 1);
    cubit.set(1, QStringLiteral("b"));
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(cubit.state().label, QStringLiteral("b"));
}

TEST(Cubit, NothingIsEmittedAfterCloseAndItsTimersAndSubscriptionsStop)
{
    CounterCubit cubit;
    QTimer *ticker = cubit.startTicker();
    QTimer source;
    int calls = 0;
    cubit.follow(&source, &calls);
    source.start(5);
    ASSERT_TRUE(testing::waitUntil([&] { return cubit.state().value >= 2 && calls >= 1; }));

    cubit.close();
    EXPECT_FALSE(ticker->isActive());
    const int frozen = cubit.state().value;
    QSignalSpy spy(&cubit, &StateHolder::stateChanged);
    // Seven above the frozen value, so a state that got through would show in both the spy and the
    // value.
    cubit.set(frozen + 7);
    const int callsAtClose = calls;
    testing::spinFor(30);
    EXPECT_EQ(calls, callsAtClose);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(cubit.state().value, frozen);
    EXPECT_TRUE(cubit.isClosed());
}

struct Increment {
    int by;
};
struct Fail {};
using CounterEvent = std::variant<Increment, Fail>;

class CounterBloc : public Bloc<CounterEvent, CounterState> {
public:
    CounterBloc() : Bloc(CounterState{}) {}

protected:
    Job<> onEvent(CounterEvent event) override
    {
        if (std::holds_alternative<Fail>(event))
            throw std::runtime_error("handler failed");
        emit(CounterState{state().value + std::get<Increment>(event).by, {}});
        co_return;
    }
};

TEST(Bloc, EventsReachTheHandlerAndAFailingHandlerDoesNotEscape)
{
    CounterBloc bloc;
    bloc.add(Increment{2});
    bloc.add(Fail{});
    bloc.add(Increment{3});
    // 0 + 2 + 3: the failing event changes nothing and does not keep the next one from its
    // handler. No loop is turned here, so the handlers have run by the time add returns.
    EXPECT_EQ(bloc.state().value, 5);
    bloc.close();
    bloc.add(Increment{10});
    EXPECT_EQ(bloc.state().value, 5);
}

} // namespace
} // namespace zv
