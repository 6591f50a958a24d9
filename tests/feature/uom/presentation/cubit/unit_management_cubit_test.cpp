/*
 * Runs UnitManagementCubit against a scripted repository and checks the states it emits. The
 * fixture records each state in `seen` and completes a first load before a test begins, so tests
 * that count states clear the list first. A test steers the outcome through the repository's
 * functions and its gate: the functions decide what is answered or thrown, and the gate decides
 * when. The later tests use the gate to let answers arrive out of order or after the cubit was
 * closed.
 */
#include "core/errors/app_exception.h"
#include "core/services/translator.h"
#include "feature/uom/presentation/cubit/unit_management_cubit.h"
#include "support/wait.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace zv {
namespace {

// The char texts are read as Latin-1, so a Khmer name has to come in as a QString through nameKm.
Unit makeUnit(const char *id, const char *name, const char *code, const char *symbol, UnitType type, bool global,
              std::optional<QString> nameKm = std::nullopt)
{
    Unit u;
    u.id = QString::fromLatin1(id);
    u.name = QString::fromLatin1(name);
    u.code = QString::fromLatin1(code);
    u.symbol = QString::fromLatin1(symbol);
    u.unitType = type;
    u.isGlobal = global;
    u.nameKm = std::move(nameKm);
    return u;
}

// Answers from the scripted functions, at once or, with `held` set, once released; a thrown
// exception is a refusal.
class ScriptedUomRepository final : public UomRepository {
public:
    // Both functions run after the wait, so the ones set at the time of release decide the answer,
    // not those set when the call was made.
    std::function<QList<Unit>()> onList = [] { return QList<Unit>(); };
    std::function<void()> onChange = [] {};
    int listCalls = 0;
    int answered = 0;
    bool held = false;
    // Calls that wait on the same object are released together. Putting a new object here gives
    // later calls a gate of their own.
    std::shared_ptr<QObject> gate = std::make_shared<QObject>();

    // Qt emits objectNameChanged only when the name really changes, so each release makes it one
    // character longer: "", "x", "xx".
    void release() { gate->setObjectName(gate->objectName() + u'x'); }

    QCoro::Task<QList<Unit>> getUnits() override
    {
        ++listCalls;
        co_await pass();
        co_return onList();
    }
    QCoro::Task<Unit> createUnit(json::OrderedObject) override
    {
        co_await pass();
        onChange();
        co_return Unit{};
    }
    QCoro::Task<Unit> updateUnit(QString, json::OrderedObject) override
    {
        co_await pass();
        onChange();
        co_return Unit{};
    }
    QCoro::Task<void> deleteUnit(QString) override
    {
        co_await pass();
        onChange();
    }

private:
    QCoro::Task<> pass()
    {
        if (held) {
            // The local reference keeps the gate alive for this call after a test has put another
            // one in `gate`.
            const std::shared_ptr<QObject> g = gate;
            // A release is not remembered: the signal wakes calls that are already waiting, and
            // one made later waits for the next release.
            co_await qCoro(g.get(), &QObject::objectNameChanged);
        }
        // Counted before onList or onChange runs, so a test that sees the count rise still has to
        // give the cubit time to take the answer in.
        ++answered;
    }
};

class UnitManagementCubitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repo->onList = [] {
            // Units 1 and 4 are global, and 2, 3 and 5 are custom. "kg" stands in the code of unit
            // 1 but in the symbol of unit 2, so a search for it shows that both fields are looked
            // at.
            return QList<Unit>{makeUnit("1", "Kilogram", "kg", "kilo", UnitType::weight, true, QStringLiteral("គីឡូក្រាម")),
                               makeUnit("2", "Gram", "G", "Kg", UnitType::weight, false),
                               makeUnit("3", "Litre", "L", "L", UnitType::volume, false),
                               makeUnit("4", "Piece", "PCS", "pcs", UnitType::quantity, true),
                               makeUnit("5", "Sack", "SACK", "sack", UnitType::weight, false)};
        };
        QObject::connect(&cubit, &StateHolder::stateChanged, [this] { seen.append(cubit.state()); });
        testing::await(cubit.load());
    }
    QStringList ids() const
    {
        QStringList out;
        for (const Unit &u : cubit.state().filteredUnits())
            out.append(u.id);
        return out;
    }

    // Declared before the cubit because the cubit's initialiser uses it.
    std::shared_ptr<ScriptedUomRepository> repo = std::make_shared<ScriptedUomRepository>();
    UnitManagementCubit cubit{repo};
    QList<UnitManagementState> seen;
};

TEST_F(UnitManagementCubitTest, SearchAndFiltersActOnTheLoadedList)
{
    // Case is ignored: unit 1 matches by its code "kg" and unit 2 by its symbol "Kg".
    cubit.search(QStringLiteral("KG"));
    EXPECT_EQ(ids(), QStringLiteral("1,2").split(u','));
    cubit.search(QStringLiteral("គីឡូ"));
    EXPECT_EQ(ids(), QStringList{QStringLiteral("1")});
    // The search text is not trimmed, and no unit has a space before "kg".
    cubit.search(QStringLiteral(" kg"));
    EXPECT_TRUE(ids().isEmpty());

    cubit.search(QStringLiteral("a"));
    cubit.setFilter(UnitFilter::custom);
    cubit.setTypeFilter(UnitType::weight);
    // The letter "a" leaves units 1, 2 and 5, custom drops 1, and both others are weights. The two
    // counts below ignore the filters and cover the whole list.
    EXPECT_EQ(ids(), (QStringList{QStringLiteral("2"), QStringLiteral("5")}));
    EXPECT_EQ(cubit.state().globalCount(), 2);
    EXPECT_EQ(cubit.state().customCount(), 3);
    cubit.setTypeFilter(std::nullopt);
    cubit.search(QString());
    // The custom filter is still on after the type and the search were cleared, which keeps units
    // 1 and 4 out.
    EXPECT_EQ(ids(), QStringLiteral("2,3,5").split(u','));
    // The single call is the load in SetUp; searching and filtering ask for nothing.
    EXPECT_EQ(repo->listCalls, 1);
}

TEST_F(UnitManagementCubitTest, EveryCallEmitsEvenWithoutChange)
{
    seen.clear();
    cubit.clearMessages();
    cubit.clearMessages();
    EXPECT_EQ(seen.size(), 2);
}

TEST_F(UnitManagementCubitTest, ChangesReportTheirOutcome)
{
    seen.clear();
    EXPECT_TRUE(testing::await(cubit.createUnit(json::OrderedObject{})));
    ASSERT_GE(seen.size(), 3);
    EXPECT_TRUE(seen.first().loading());
    EXPECT_EQ(seen.last().successMessage, QStringLiteral("Unit created successfully"));
    EXPECT_FALSE(seen.last().loading());
    // One call comes from SetUp and one from the reload that follows a successful change.
    EXPECT_EQ(repo->listCalls, 2);

    EXPECT_TRUE(testing::await(cubit.deleteUnit(QStringLiteral("2"))));
    EXPECT_EQ(cubit.state().successMessage, QStringLiteral("Unit deleted"));
    cubit.clearMessages();
    EXPECT_FALSE(cubit.state().successMessage.has_value());

    // An answer without a unit fails outside the client's family: the generic text shows.
    repo->onChange = [] { throw std::runtime_error("the answer holds no unit"); };
    // The size is taken before the refused create, to show that a failure keeps the loaded list.
    const int before = int(cubit.state().units().size());
    EXPECT_FALSE(testing::await(cubit.createUnit(json::OrderedObject{})));
    EXPECT_EQ(cubit.state().error, t("error.generic"));
    EXPECT_EQ(cubit.state().units().size(), before);
    EXPECT_FALSE(cubit.state().loading());
}

TEST_F(UnitManagementCubitTest, AFailedReloadAfterAChangeShowsBothTexts)
{
    // Set after SetUp has loaded five units, so the change itself succeeds and just the reload
    // fails.
    repo->onList = []() -> QList<Unit> { throw NetworkException(ExceptionInfo{QStringLiteral("offline"), {}, {}, {}, {}}); };
    seen.clear();
    EXPECT_TRUE(testing::await(cubit.updateUnit(QStringLiteral("2"), json::OrderedObject{})));
    ASSERT_GE(seen.size(), 3);
    // The reload's error comes in the last state but one, and the success text then replaces it.
    // The call returns true because the change went through, and the five units loaded earlier
    // stay.
    EXPECT_TRUE(seen[seen.size() - 2].error.has_value());
    EXPECT_EQ(seen.last().successMessage, QStringLiteral("Unit updated successfully"));
    EXPECT_FALSE(seen.last().error.has_value());
    EXPECT_EQ(cubit.state().units().size(), 5);
}

// Two loads overlap (a pull while a change reloads, say) and the older answers last, with the
// list as it stood before: the newer load's answer stays.
TEST_F(UnitManagementCubitTest, AnOlderLoadAnsweringLastIsDropped)
{
    repo->held = true;
    int answers = 0;
    // `answers` numbers the lists in the order they are released, not asked for: the newer load is
    // let through first and gets "n", the older one then gets "o".
    repo->onList = [&answers] {
        return ++answers == 1 ? QList<Unit>{makeUnit("n", "Bundle", "BDL", "bdl", UnitType::pack, false, QStringLiteral("បាច់"))}
                              : QList<Unit>{makeUnit("o", "Sack", "SACK", "sack", UnitType::weight, false)};
    };
    // release() opens the current gate alone, so the older one is kept here to be opened by hand
    // later.
    const std::shared_ptr<QObject> older = repo->gate;
    (void)cubit.load();
    repo->gate = std::make_shared<QObject>();
    (void)cubit.load();
    repo->release();
    ASSERT_TRUE(testing::waitUntil([&] { return answers == 1; }));
    older->setObjectName(QStringLiteral("open"));
    ASSERT_TRUE(testing::waitUntil([&] { return repo->answered == 2; }));
    // The second answer is counted before the cubit receives it. The pause lets it arrive, so that
    // the checks below would see "o" if it were taken.
    testing::spinFor(20);
    ASSERT_EQ(cubit.state().units().size(), 1);
    EXPECT_EQ(cubit.state().units().first().id, QStringLiteral("n"));
    EXPECT_FALSE(cubit.state().loading());
}

TEST_F(UnitManagementCubitTest, AClosedHolderEmitsNothing)
{
    cubit.close();
    seen.clear();
    testing::await(cubit.load());
    EXPECT_FALSE(testing::await(cubit.createUnit(json::OrderedObject{})));
    EXPECT_TRUE(seen.isEmpty());
}

// The page went and closed its holder while a request was out: the late answer reaches nothing.
TEST(UnitManagementCubitLifetime, AnAnswerAfterCloseEmitsNothingAndAsksNoMore)
{
    struct Case {
        const char *name;
        std::function<void(UnitManagementCubit &)> start;
    };
    // The task is dropped on purpose. A QCoro coroutine runs on without its task object, just as a
    // request does when nobody waits for it.
    const Case cases[] = {
        {"load", [](UnitManagementCubit &c) { (void)c.load(); }},
        {"silent load", [](UnitManagementCubit &c) { (void)c.load(true); }},
        {"create", [](UnitManagementCubit &c) { (void)c.createUnit(json::OrderedObject{}); }},
        {"update", [](UnitManagementCubit &c) { (void)c.updateUnit(QStringLiteral("2"), json::OrderedObject{}); }},
        {"delete", [](UnitManagementCubit &c) { (void)c.deleteUnit(QStringLiteral("2")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto repo = std::make_shared<ScriptedUomRepository>();
        repo->held = true;
        UnitManagementCubit cubit{repo};
        c.start(cubit);
        // Already 1 for the two loads and 0 for the changes. It must stay there, since a change
        // answered after close may not start a reload.
        const int asked = repo->listCalls;
        // The spy starts after the request, so the loading state emitted at the start is not
        // counted.
        QSignalSpy spy(&cubit, &StateHolder::stateChanged);
        cubit.close();
        repo->release();
        ASSERT_TRUE(testing::waitUntil([&] { return repo->answered == 1; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(repo->listCalls, asked) << "no reload after a change answered late";
        EXPECT_FALSE(cubit.state().successMessage || cubit.state().error);
    }
}

} // namespace
} // namespace zv
