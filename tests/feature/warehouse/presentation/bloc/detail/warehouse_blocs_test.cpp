/*
 * Drives the form, detail and list blocs over a fake repository, and checks the functions that
 * turn the zone sheet's input into an event. The fake logs what it was asked, fails where a text
 * is put in one of its fail fields, and holds its answers back while its gate is closed. Tests add
 * an event, wait on the bloc's state or on the fake's log, and compare. The gate is what makes
 * overlaps and late answers repeatable: close it, start the work, change something, then open it.
 */
#include "../../../warehouse_page_fixture.h"

#include "feature/warehouse/presentation/bloc/detail/warehouse_detail_bloc.h"
#include "feature/warehouse/presentation/bloc/form/warehouse_form_bloc.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "feature/warehouse/presentation/widgets/zone_form_sheet.h"
#include "support/wait.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace zv {
namespace {

using testing::waitUntil;

CreateWarehousePayload newWarehouse(const QString &name)
{
    CreateWarehousePayload p;
    p.name = name;
    p.locationId = QStringLiteral("loc-1");
    return p;
}

warehouse::CreateLocationPayload newZone(const QString &name, const QString &code)
{
    warehouse::CreateLocationPayload p;
    p.name = name;
    p.code = code;
    return p;
}

// Keeps the list's order, so comparing the result checks the positions of the zones as well as
// which ones are there.
QStringList zoneIds(const QList<WarehouseLocation> &zones)
{
    QStringList ids;
    for (const WarehouseLocation &z : zones)
        ids.append(z.id);
    return ids;
}

TEST(WarehouseFormBlocTest, EachSavePassesThroughLoadingAndAFailureTextOutlivesTheNextSave)
{
    auto repo = std::make_shared<testing::FakeWarehouseRepository>();
    repo->failSave = QStringLiteral("Code already used");
    WarehouseFormBloc bloc(repo);
    QList<WarehouseFormStatus> seen;
    // Notes the status at each change, so that short-lived states such as loading are not missed
    // by a wait that looks too late.
    QObject::connect(&bloc, &StateHolder::stateChanged, [&] { seen.append(bloc.state().status); });
    bloc.add(CreateWarehouse{newWarehouse(QStringLiteral("A"))});
    // Counts changes: one save gives two, loading and then its outcome, so two saves make four.
    // The second failure is equal to the first, and loading between them is what lets a listener
    // notice it.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    bloc.add(CreateWarehouse{newWarehouse(QStringLiteral("A"))});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 4; }));
    EXPECT_EQ(seen, (QList<WarehouseFormStatus>{WarehouseFormStatus::loading, WarehouseFormStatus::failure,
                                                WarehouseFormStatus::loading, WarehouseFormStatus::failure}));
    repo->failSave.clear();
    UpdateWarehousePayload change;
    change.name = QStringLiteral("Riverside");
    bloc.add(UpdateWarehouse{QStringLiteral("w7"), change});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == WarehouseFormStatus::success; }));
    EXPECT_EQ(bloc.state().createdWarehouse->id, QStringLiteral("w7"));
    // The old text is still there after a success. Whoever shows the message must therefore go by
    // the status, not by whether a text is present.
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Code already used"));
    EXPECT_EQ(repo->updates.first().first, QStringLiteral("w7"));
}

// The repository is declared before the bloc because the bloc's initializer uses it, and members
// are built in the order of their declaration.
struct WarehouseDetailBlocTest : ::testing::Test {
    std::shared_ptr<testing::FakeWarehouseRepository> repo = std::make_shared<testing::FakeWarehouseRepository>();
    WarehouseDetailBloc bloc{repo};

    // Brings the bloc to a loaded state for w1. A failed assertion in here leaves this helper but
    // not the test that called it.
    void load()
    {
        bloc.add(FetchWarehouseDetails{QStringLiteral("w1")});
        ASSERT_TRUE(waitUntil([&] { return bloc.state().status == WarehouseDetailStatus::success; }));
    }
};

TEST_F(WarehouseDetailBlocTest, LoadsTheWarehouseThenItsZonesAndKeepsThemWhenAReloadFails)
{
    repo->zones = {testing::zoneOf(QStringLiteral("z1"), QStringLiteral("Zone A"), std::nullopt)};
    load();
    // The order matters as much as the calls: the warehouse is asked for first and its zones after
    // it.
    EXPECT_EQ(repo->calls, (QStringList{QStringLiteral("get w1"), QStringLiteral("zones w1")}));
    EXPECT_EQ(zoneIds(bloc.state().zones), QStringList{QStringLiteral("z1")});

    // The reload gets its warehouse and fails at the zones. The status turns to failure, yet the
    // earlier warehouse and zones stay in the state, so a page still has something to show.
    repo->failZones = QStringLiteral("Service unavailable");
    bloc.add(FetchWarehouseDetails{QStringLiteral("w1")});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().status == WarehouseDetailStatus::failure; }));
    EXPECT_EQ(bloc.state().errorMessage, QStringLiteral("Service unavailable"));
    EXPECT_TRUE(bloc.state().warehouse);
    EXPECT_EQ(zoneIds(bloc.state().zones), QStringList{QStringLiteral("z1")});
}

TEST_F(WarehouseDetailBlocTest, ZoneChangesEditTheFlatListInPlace)
{
    // Zone b is a child of a while c stands alone, and all three lie side by side in one list with
    // the link held in the parent id.
    repo->zones = {testing::zoneOf(QStringLiteral("a"), QStringLiteral("Zone A"), std::nullopt),
                   testing::zoneOf(QStringLiteral("b"), QStringLiteral("Aisle 1"), QStringLiteral("a"), LocationType::aisle),
                   testing::zoneOf(QStringLiteral("c"), QStringLiteral("Zone C"), std::nullopt)};
    load();
    // Waits until no zone change is under way, so that the next event starts from a settled state.
    const auto settle = [&] { return waitUntil([&] { return !bloc.state().isZoneMutating; }); };

    warehouse::UpdateLocationPayload rename;
    rename.name = QStringLiteral("Zone A · តំបន់ A");
    bloc.add(UpdateZone{QStringLiteral("a"), rename});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().zones.first().name == rename.name; }));
    // The created zone goes to the end of the list under the fake's id new1, after a, b and c.
    bloc.add(CreateZone{QStringLiteral("w1"), newZone(QStringLiteral("Bay 9"), QStringLiteral("B9"))});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().zones.size() == 4; }));
    ASSERT_TRUE(settle());
    bloc.add(DeleteZone{QStringLiteral("a")});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().zones.size() == 3; }));
    // The child stays in the list; the tree no longer reaches it.
    EXPECT_EQ(zoneIds(bloc.state().zones), (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("new1")}));

    // A refused zone change has its own message and leaves the load status at success, so the page
    // is not replaced by an error for one zone that could not be deleted.
    repo->failZoneChange = QStringLiteral("Location still holds stock");
    bloc.add(DeleteZone{QStringLiteral("c")});
    ASSERT_TRUE(waitUntil([&] { return bloc.state().zoneErrorMessage.has_value(); }));
    EXPECT_FALSE(bloc.state().isZoneMutating);
    EXPECT_EQ(bloc.state().zones.size(), 3);
    EXPECT_EQ(bloc.state().status, WarehouseDetailStatus::success);
}

TEST_F(WarehouseDetailBlocTest, OverlappingZoneChangesAllLand)
{
    load();
    // Both creates are held at the gate, so neither has an answer when the other starts.
    repo->gate.close();
    bloc.add(CreateZone{QStringLiteral("w1"), newZone(QStringLiteral("One"), QStringLiteral("Z1"))});
    bloc.add(CreateZone{QStringLiteral("w1"), newZone(QStringLiteral("Two"), QStringLiteral("Z2"))});
    // Two logged creates before any answer show that the second was not queued behind the first.
    ASSERT_TRUE(waitUntil([&] { return repo->zoneCreates.size() == 2; }));
    EXPECT_TRUE(bloc.state().isZoneMutating);
    repo->gate.open();
    // Each answer has to be added to the list as it is by then. If each used the list from its own
    // start, which was empty, the later one would overwrite the earlier and one zone would remain.
    ASSERT_TRUE(waitUntil([&] { return bloc.state().zones.size() == 2; }));
    EXPECT_FALSE(bloc.state().isZoneMutating);
}

// A holder that ends (closed by its page, or gone with it) while its request is in flight
// takes no answer, good or bad: no state, nothing touched.
TEST(WarehouseHoldersTest, AnAnswerAfterTheHolderEndedIsDropped)
{
    using Repository = testing::FakeWarehouseRepository;
    using Start = std::function<std::unique_ptr<StateHolder>(std::shared_ptr<Repository>)>;
    // Wraps an event in a function that makes the bloc and adds the event. The common return type
    // lets a single loop below run three kinds of bloc.
    const auto list = [](WarehouseListEvent event) -> Start {
        // The event is captured by value because the function is stored in the table and called
        // long after this one has returned.
        return [event](std::shared_ptr<Repository> repo) {
            auto bloc = std::make_unique<WarehouseListBloc>(std::move(repo));
            bloc->add(event);
            return bloc;
        };
    };
    const auto detail = [](WarehouseDetailEvent event) -> Start {
        return [event](std::shared_ptr<Repository> repo) {
            auto bloc = std::make_unique<WarehouseDetailBloc>(std::move(repo));
            bloc->add(event);
            return bloc;
        };
    };
    const auto form = [](WarehouseFormEvent event) -> Start {
        return [event](std::shared_ptr<Repository> repo) {
            auto bloc = std::make_unique<WarehouseFormBloc>(std::move(repo));
            bloc->add(event);
            return bloc;
        };
    };
    const QString w1 = QStringLiteral("w1");
    struct Case {
        const char *what;
        Start start;
    };
    // Nine actions, each run with a good and a bad answer and with the holder closed or destroyed,
    // make 36 runs.
    const Case cases[] = {
        {"list, first page", list(FetchWarehouses{1, WarehouseListBloc::pageSize, std::nullopt, std::nullopt, std::nullopt, std::nullopt})},
        {"list, delete", list(DeleteWarehouse{w1})},
        {"list, set default", list(SetDefaultWarehouse{w1})},
        {"detail, load", detail(FetchWarehouseDetails{w1})},
        {"detail, create zone", detail(CreateZone{w1, newZone(QStringLiteral("Bay 9"), QStringLiteral("B9"))})},
        {"detail, update zone", detail(UpdateZone{QStringLiteral("z1"), {}})},
        {"detail, delete zone", detail(DeleteZone{QStringLiteral("z1")})},
        {"form, create", form(CreateWarehouse{newWarehouse(QStringLiteral("A"))})},
        {"form, update", form(UpdateWarehouse{w1, {}})},
    };
    for (const Case &c : cases) {
        for (const bool fails : {false, true}) {
            for (const bool destroy : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (fails ? ", failing" : ", answering") + (destroy ? ", destroyed" : ", closed"));
                auto repo = std::make_shared<Repository>();
                if (fails) {
                    const QString refused = QStringLiteral("Service unavailable");
                    // Whichever call a case makes, its fail text is set. The one for the zones is
                    // not, since a load that lost its holder at the first answer should not get
                    // that far.
                    repo->failList = repo->failSave = repo->failGet = repo->failZoneChange = repo->failDelete = refused;
                }
                // Closed before the event is added, so that no answer can come before the holder
                // has ended.
                repo->gate.close();
                // The test keeps its own share of the repository, which therefore outlives a
                // destroyed holder and can still be questioned.
                std::unique_ptr<StateHolder> holder = c.start(repo);
                // Attached after the start, so it counts changes from this point on. It holds its
                // own record and can be read once the holder is gone.
                QSignalSpy changes(holder.get(), &StateHolder::stateChanged);
                if (destroy)
                    holder.reset();
                else
                    holder->close();
                repo->gate.open();
                // Waits for at least one passage, so that a second one is caught by the exact
                // check that follows.
                ASSERT_TRUE(waitUntil([&] { return *repo->gate.passed >= 1; }));
                EXPECT_EQ(*repo->gate.passed, 1) << "nothing is asked after the answer";
                EXPECT_EQ(changes.count(), 0);
            }
        }
    }
}

// ---- the zone sheet's rules ----

TEST(ZoneSheetRulesTest, BuildsTheBodyThatReachesTheService)
{
    // Serves twice below: as the parent of a new zone, and as an edited zone that has no
    // temperature range.
    WarehouseLocation bay = testing::zoneOf(QStringLiteral("bay1"), QStringLiteral("Bay 1"), QStringLiteral("a1"), LocationType::bay);
    WarehouseLocation chilled = testing::zoneOf(QStringLiteral("cold"), QStringLiteral("Chiller"), std::nullopt);
    chilled.temperatureZone = TemperatureZone{35, 46, TemperatureUnit::fahrenheit};
    // One sheet submission and the JSON it must lead to. With no edited zone a create is expected,
    // otherwise an update.
    struct Case {
        const char *what;
        std::optional<WarehouseLocation> parent, editing;
        ZoneSheetInput input;
        QJsonObject body;
    };
    // Name and code come with stray blanks and a small letter. The expected body has "Shelf North"
    // and "A1", so the blanks go and the code is put in capitals.
    const auto input = [](const char *min, const char *max) {
        return ZoneSheetInput{QStringLiteral("  Shelf North "), QStringLiteral(" a1 "), LocationType::shelf,
                              QString::fromLatin1(min), QString::fromLatin1(max)};
    };
    const QJsonObject base{{QStringLiteral("name"), QStringLiteral("Shelf North")},
                           {QStringLiteral("code"), QStringLiteral("A1")},
                           {QStringLiteral("type"), QStringLiteral("shelf")}};
    const auto with = [&](std::initializer_list<std::pair<const char *, QJsonValue>> extra) {
        QJsonObject o = base;
        for (const auto &[k, v] : extra)
            o.insert(QLatin1String(k), v);
        return o;
    };
    const auto range = [](double min, double max, const char *unit) {
        return QJsonObject{{QStringLiteral("min"), min}, {QStringLiteral("max"), max}, {QStringLiteral("unit"), QLatin1String(unit)}};
    };
    // A range is sent when both ends read as numbers: "4" with a blank gives none, and neither
    // does "2,5" with "8". The order of the ends is not checked at this level, so 9 and -1.5 pass
    // through. A new range is in celsius, while an edit keeps the zone's unit. Emptying both ends
    // of an existing range sends null to remove it; emptying one leaves the field out.
    const Case cases[] = {
        {"top level, one temperature", std::nullopt, std::nullopt, input("4", " "), base},
        {"decimal comma", std::nullopt, std::nullopt, input("2,5", "8"), base},
        {"under a bay, min above max", bay, std::nullopt, input(" 9 ", "-1.5"),
         with({{"parent_id", QStringLiteral("bay1")}, {"temperature_zone", range(9, -1.5, "celsius")}})},
        {"edit keeps fahrenheit", std::nullopt, chilled, input("33", "40"), with({{"temperature_zone", range(33, 40, "fahrenheit")}})},
        {"edit with both emptied", std::nullopt, chilled, input("", "  "), with({{"temperature_zone", QJsonValue::Null}})},
        {"edit with one emptied", std::nullopt, chilled, input("", "40"), base},
        {"edit of a zone without a range", std::nullopt, bay, input("", ""), base},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto event = zoneSheetEvent(QStringLiteral("w1"), c.parent, c.editing, c.input);
        QJsonObject body;
        if (const auto *create = std::get_if<CreateZone>(&event)) {
            EXPECT_FALSE(c.editing);
            EXPECT_EQ(create->warehouseId, QStringLiteral("w1"));
            // A create may carry unset fields as nulls, which are dropped before comparing. The
            // update body below is compared as it is, because there a null has a meaning.
            body = withoutNulls(create->payload.toJson());
        } else {
            const auto &update = std::get<UpdateZone>(event);
            EXPECT_EQ(update.zoneId, c.editing->id);
            body = update.payload.body();
        }
        EXPECT_EQ(body, c.body);
    }
}

TEST(ZoneSheetRulesTest, ReadsAndWritesTemperatures)
{
    EXPECT_EQ(zoneTemperatureOf(QStringLiteral(" -18.5 ")), -18.5);
    // A decimal comma does not count as a number, and neither do infinity or 1e999, which is too
    // large for a double. Blank text gives no value either, which is how the sheet tells an empty
    // field from zero.
    for (const char *unreadable : {"", "  ", "2,5", "abc", "inf", "1e999"})
        EXPECT_FALSE(zoneTemperatureOf(QString::fromLatin1(unreadable))) << unreadable;
    // Writes at least one decimal and keeps further ones: 2 becomes 2.0, while 8.25 stays as it
    // is.
    EXPECT_EQ(zoneTemperatureText(2), QStringLiteral("2.0"));
    EXPECT_EQ(zoneTemperatureText(-0.5), QStringLiteral("-0.5"));
    EXPECT_EQ(zoneTemperatureText(8.25), QStringLiteral("8.25"));
}

} // namespace
} // namespace zv
