/*
 * Runs the repository and the list bloc against a fake HTTP service, so that what goes over the
 * wire and what comes back are both checked. A test registers an answer for a method and path,
 * calls the repository or adds an event to a bloc, waits for the result, then reads the state and
 * the requests the service recorded. Registering the same route again puts the new answer in place
 * of the old one, which several tests use to change the service's mind halfway. The bloc tests
 * wait on a condition, since answers arrive through the event loop.
 */
#include "core/errors/app_exception.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "feature/warehouse/data/repositories/warehouse_repository_impl.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

// The code is the id in upper case, so w1 gets the code W1 and the name "Warehouse w1". The id
// therefore has to be a string that reads well in both forms.
QJsonObject warehouseJson(const QString &id, bool isDefault = false)
{
    return QJsonObject{{QStringLiteral("_id"), id},
                       {QStringLiteral("name"), QString(QStringLiteral("Warehouse ") + id)},
                       {QStringLiteral("code"), id.toUpper()},
                       {QStringLiteral("store_id"), QStringLiteral("s1")},
                       {QStringLiteral("is_default"), isDefault}};
}

// Ids count up from the given start and the default flag goes to w0 alone: three rows from 0 are
// w0 (default), w1 and w2, while a list that starts above 0 has no default.
QJsonArray warehouseRows(int count, int from = 0)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(warehouseJson(QStringLiteral("w") + QString::number(from + i), from + i == 0));
    return rows;
}

// Gives each test its own service, settings store and repository. The shared stores are
// process-wide, so they are replaced before the test and set back to null after it; otherwise one
// test's values would reach the next.
class WarehouseServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, which could do nothing without the service's
        // address.
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        repo = std::make_shared<WarehouseRepositoryImpl>(std::make_shared<ApiClient>(std::make_shared<AuthService>(), settings));
    }
    void TearDown() override
    {
        // The fixture lets go of its repository, and the client under it, while the shared stores
        // are still set.
        repo.reset();
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<WarehouseRepositoryImpl> repo;
};

TEST_F(WarehouseServiceTest, ListAnswersInEitherShapeGiveTheSameWarehousesAndOtherShapesNone)
{
    const QJsonArray rows = warehouseRows(2);
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"), FakeResponse::ok(rows));
    // The flat answer is kept as the yardstick: the same rows wrapped under "data" beside a "meta"
    // object must parse to an equal list.
    const auto flat = testing::await(repo->getWarehouses(WarehouseListQuery{}));
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), rows}, {QStringLiteral("meta"), QJsonObject{}}}));
    EXPECT_EQ(testing::await(repo->getWarehouses(WarehouseListQuery{})), flat);
    EXPECT_EQ(flat.size(), 2);
    // Rows under a key the repository does not know give an empty list, not an exception.
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("items"), rows}}));
    EXPECT_TRUE(testing::await(repo->getWarehouses(WarehouseListQuery{})).isEmpty());

    // Only the request counts here. The three filters left unset must be missing from the query
    // string, not sent as empty values.
    const WarehouseListQuery query{1, 20, {}, {}, {}, Status::active};
    testing::await(repo->getWarehouses(query));
    EXPECT_EQ(service.requests().last().query.toString(QUrl::FullyDecoded), QStringLiteral("page=1&limit=20&status=active"));
}

TEST_F(WarehouseServiceTest, AListAnswerWithOneBadRowShowsTheOtherRows)
{
    QJsonArray rows = warehouseRows(3);
    QJsonObject bad = rows.at(1).toObject();
    // A number where the code should be text spoils the middle row, so the check covers good rows
    // on both sides of it.
    bad.insert(QStringLiteral("code"), 7);
    rows.replace(1, bad);
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("data"), rows}, {QStringLiteral("meta"), QJsonObject{}}}));
    WarehouseListBloc bloc(repo);
    bloc.add(FetchWarehouses{});
    // Waits for either outcome, so that a failure shows up in the next line as a wrong status and
    // not as a time-out.
    ASSERT_TRUE(testing::waitUntil([&] { return bloc.state().status != WarehouseListStatus::loading && bloc.state().status != WarehouseListStatus::initial; }));
    EXPECT_EQ(bloc.state().status, WarehouseListStatus::success);
    QStringList ids;
    for (const Warehouse &w : bloc.state().list.rows)
        ids.append(w.id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("w0"), QStringLiteral("w2")}));
}

TEST_F(WarehouseServiceTest, SingleRecordsNeedDataAndIdsTravelAsOneSegment)
{
    // The status is 200 but the body has no data, and a single record cannot be made up from that,
    // so the call throws where the list call would have given an empty list.
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses/*"), FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true}}));
    EXPECT_THROW(testing::await(repo->getWarehouse(QStringLiteral("w1"))), std::runtime_error);
    EXPECT_THROW(testing::await(repo->getWarehouse(QString())), ValidationException);

    // The slash in the id must be escaped as %2F; left as it is, a/b would read as two path
    // segments. The body carries just the one field that was set.
    service.on(QStringLiteral("PATCH"), QStringLiteral("warehouses/*"), FakeResponse::ok(warehouseJson(QStringLiteral("a/b"), true)));
    UpdateWarehousePayload payload;
    payload.isDefault = true;
    EXPECT_TRUE(testing::await(repo->updateWarehouse(QStringLiteral("a/b"), payload)).isDefault);
    const FakeRequest patch = service.requests().last();
    EXPECT_EQ(patch.body, QByteArray(R"({"is_default":true})"));
    EXPECT_EQ(patch.path, QStringLiteral("warehouses/a%2Fb"));

    // Null data is a good answer for a delete, in contrast to a single-record read.
    service.on(QStringLiteral("DELETE"), QStringLiteral("warehouses/locations/*"), FakeResponse::ok(QJsonValue()));
    testing::await(repo->deleteLocation(QStringLiteral("l9")));
    EXPECT_EQ(service.requests().last().path, QStringLiteral("warehouses/locations/l9"));
}

TEST_F(WarehouseServiceTest, ListPagesEndOnAShortPageAndAskNoFurther)
{
    // Page 1 is full with 20 rows and later pages are empty, which is how a list of exactly 20
    // warehouses looks to the client.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("warehouses"), [](const FakeRequest &request) {
        const int page = request.queryValue(QStringLiteral("page")).toInt();
        return FakeResponse::ok(page == 1 ? warehouseRows(20) : QJsonArray{});
    });
    WarehouseListBloc bloc(repo);
    bloc.add(FetchWarehouses{1, 20, {}, QStringLiteral("main"), {}, Status::active});
    ASSERT_TRUE(testing::waitUntil([&] { return bloc.state().status == WarehouseListStatus::success; }));
    EXPECT_EQ(bloc.state().list.rows.size(), 20);
    // A full page is taken to mean there may be more, as 20 rows came for a limit of 20.
    EXPECT_TRUE(bloc.state().list.hasMore);
    EXPECT_EQ(bloc.state().list.query.search, QStringLiteral("main"));
    bloc.add(FetchWarehouses{2, 20, {}, QStringLiteral("main"), {}, Status::active});
    // The status may still be success from page 1, so the wait is on the flag that the empty page
    // changes.
    ASSERT_TRUE(testing::waitUntil([&] { return !bloc.state().list.hasMore; }));
    EXPECT_EQ(bloc.state().list.page, 2);
    EXPECT_EQ(bloc.state().list.rows.size(), 20);
    EXPECT_EQ(service.requests().last().query.toString(QUrl::FullyDecoded),
              QStringLiteral("page=2&limit=20&search=main&status=active"));

    service.onHandler(QStringLiteral("GET"), QStringLiteral("warehouses"),
                      [](const FakeRequest &) { return FakeResponse::ok(warehouseRows(7)); });
    // The event asks for 50 rows but the request goes out with the limit 20, and 7 rows against 20
    // mark the end of the list. The wait includes the row count because the old list was already a
    // success.
    bloc.add(FetchWarehouses{1, 50, {}, {}, {}, {}});
    ASSERT_TRUE(testing::waitUntil([&] { return bloc.state().status == WarehouseListStatus::success && bloc.state().list.rows.size() == 7; }));
    EXPECT_FALSE(bloc.state().list.hasMore);
    EXPECT_EQ(service.requests().last().queryValue(QStringLiteral("limit")), QStringLiteral("20"));
    // With the end known, asking for page 2 must send nothing. The pause gives a wrongly sent
    // request time to be counted.
    const int asked = service.countOf(QStringLiteral("GET"), QStringLiteral("warehouses"));
    bloc.add(FetchWarehouses{2, 20, {}, {}, {}, {}});
    testing::spinFor(100);
    EXPECT_EQ(service.countOf(QStringLiteral("GET"), QStringLiteral("warehouses")), asked);
}

TEST_F(WarehouseServiceTest, DeleteAndSetDefaultChangeOnlyTheirCards)
{
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"), FakeResponse::ok(warehouseRows(4)));
    WarehouseListBloc bloc(repo);
    bloc.add(FetchWarehouses{});
    ASSERT_TRUE(testing::waitUntil([&] { return bloc.state().status == WarehouseListStatus::success; }));

    service.on(QStringLiteral("DELETE"), QStringLiteral("warehouses/*"), FakeResponse::ok(QJsonValue()));
    bloc.add(DeleteWarehouse{QStringLiteral("w1")});
    ASSERT_TRUE(testing::waitUntil([&] { return bloc.state().list.rows.size() == 3; }));
    QStringList ids;
    for (const Warehouse &w : bloc.state().list.rows)
        ids.append(w.id);
    EXPECT_EQ(ids, (QStringList{QStringLiteral("w0"), QStringLiteral("w2"), QStringLiteral("w3")}));

    // The rows are now w0, w2 and w3, so index 1 is w2. The answer holds w2's record alone, so the
    // bloc itself has to take the flag from w0.
    service.on(QStringLiteral("PATCH"), QStringLiteral("warehouses/*"), FakeResponse::ok(warehouseJson(QStringLiteral("w2"), true)));
    bloc.add(SetDefaultWarehouse{QStringLiteral("w2")});
    ASSERT_TRUE(testing::waitUntil([&] { return bloc.state().list.rows[1].isDefault; }));
    EXPECT_FALSE(bloc.state().list.rows[0].isDefault);
    EXPECT_FALSE(bloc.state().list.rows[2].isDefault);

    // A refused change leaves the default with w2 and reports through the status and message, with
    // the rows kept.
    service.on(QStringLiteral("PATCH"), QStringLiteral("warehouses/*"), FakeResponse::failure(500, QStringLiteral("down")));
    bloc.add(SetDefaultWarehouse{QStringLiteral("w3")});
    ASSERT_TRUE(testing::waitUntil([&] { return bloc.state().status == WarehouseListStatus::failure; }));
    EXPECT_TRUE(bloc.state().list.rows[1].isDefault);
    EXPECT_FALSE(bloc.state().list.rows[2].isDefault);
    EXPECT_TRUE(bloc.state().errorMessage);
}

TEST_F(WarehouseServiceTest, AHolderClosedDuringAFetchIgnoresTheLateAnswer)
{
    FakeResponse slow = FakeResponse::ok(warehouseRows(3));
    // The answer comes after 200 ms and the test stays for 400, so it does arrive while the test
    // is still running.
    slow.delayMs = 200;
    service.on(QStringLiteral("GET"), QStringLiteral("warehouses"), slow);
    auto bloc = std::make_unique<WarehouseListBloc>(repo);
    bloc->add(FetchWarehouses{});
    // The request must really be out before the bloc is closed, or there would be no late answer
    // to test.
    ASSERT_TRUE(testing::waitUntil([&] { return service.countOf(QStringLiteral("GET"), QStringLiteral("warehouses")) == 1; }));
    bloc->close();
    bloc.reset();
    testing::spinFor(400); // the answer arrives and must find nothing to touch
    SUCCEED();
}

} // namespace
} // namespace zv
