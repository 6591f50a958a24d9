/*
 * Runs one RoleDetailCubit over two RoleSource implementations and compares the HTTP requests they
 * make. The fixture scripts the answers for a base path, then the test drives load, update, assign
 * and delete in that order on the same role. After a press it reads and empties the request log,
 * so an expectation covers just the requests sent since the previous read. Skipping a read would
 * let those requests spill into the next expectation.
 */
#include "../../store_admin_fixture.h"

#include "feature/permission/data/repositories/roles_repository_impl.h"
#include "feature/permission/presentation/bloc/role_detail_cubit.h"
#include "feature/store_management/data/repositories/store_role_source.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zv::store_admin {
namespace {

// Pads n with zeros to 21 digits after "65f", which makes an id of 24 hex characters: n = 1 gives
// "65f", twenty zeros and a 1.
QString roleSourceHexId(int n)
{
    return QStringLiteral("65f%1").arg(n, 21, 10, QLatin1Char('0'));
}

// One role page holder over each source, the same presses on both: the store's own roles
// answer a new permission set themselves and send an emptied text as empty; a store's roles
// for the administrators leave a blank text out, read the set again after sending it, and
// give back a status the page cannot show.
class RoleSourceRequestsTest : public testing::StoreAdminServiceFixture {
protected:
    // Answers every role request under `base` ("roles" or "super-admin/stores/s1/roles").
    void script(const QString &base)
    {
        // The status "archived" is loaded as RoleStatus::inactive, and that gap is what makes the
        // two update bodies differ. PATCH answers with this same role, so the name sent in an
        // update does not come back.
        const QJsonObject role{{QStringLiteral("_id"), QStringLiteral("r1")},
                               {QStringLiteral("name"), QStringLiteral("Cashier · អ្នកគិតលុយ")},
                               {QStringLiteral("code"), QStringLiteral("cashier")},
                               {QStringLiteral("description"), QStringLiteral("Sells at the counter")},
                               {QStringLiteral("status"), QStringLiteral("archived")}};
        const QJsonArray permissions{QJsonObject{{QStringLiteral("_id"), roleSourceHexId(1)},
                                                 {QStringLiteral("permission"), QStringLiteral("order.view")},
                                                 {QStringLiteral("module"), QStringLiteral("orders")},
                                                 {QStringLiteral("resource"), QStringLiteral("order")},
                                                 {QStringLiteral("action"), QStringLiteral("view")}}};
        for (const char *method : {"GET", "PATCH"})
            service.on(QLatin1String(method), base + QStringLiteral("/r1"), testing::FakeResponse::ok(role));
        for (const char *method : {"GET", "PUT"})
            service.on(QLatin1String(method), base + QStringLiteral("/r1/permissions"), testing::FakeResponse::ok(permissions));
        service.on(QStringLiteral("DELETE"), base + QStringLiteral("/r1"), testing::FakeResponse::ok(QJsonValue()));
    }
    // The requests sent since the last call, as "METHOD path body".
    QStringList sent()
    {
        QStringList out;
        // A request without a body would end in a blank; trimming it lets expectations read "GET
        // roles/r1/permissions".
        for (const testing::FakeRequest &r : service.requests())
            out.append(QString(r.method + u' ' + r.path + u' ' + QString::fromUtf8(r.body)).trimmed());
        service.clearRequests();
        return out;
    }
};

TEST_F(RoleSourceRequestsTest, EachSourceSendsItsOwnRequestsForTheSamePresses)
{
    struct Case {
        const char *name;
        QString base;
        // Called inside the loop, so a case starts with a fresh source and a fresh cubit and
        // carries no state over from the one before.
        std::function<std::shared_ptr<RoleSource>()> make;
        QString updateBody;
        bool readsSetAgain;
    };
    const Case cases[] = {
        {"store's roles", QStringLiteral("roles"), [this] { return std::make_shared<RolesRepositoryImpl>(client); },
         QStringLiteral(R"({"name":"Lead","code":"cashier","description":"","status":"inactive"})"), false},
        {"administrators' store roles", QStringLiteral("super-admin/stores/s1/roles"),
         [this] { return std::make_shared<StoreRoleSource>(repo, QStringLiteral("s1")); },
         QStringLiteral(R"({"name":"Lead","code":"cashier","status":"archived"})"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The routes of the previous base are dropped, so a source that asked under the other path
        // would find no scripted answer.
        service.clearRoutes();
        service.clearRequests();
        script(c.base);
        RoleDetailCubit cubit(c.make());
        testing::await(cubit.load(QStringLiteral("r1")));
        ASSERT_TRUE(std::holds_alternative<RoleDetailLoaded>(cubit.state()));
        EXPECT_EQ(roleDetailDataOf(cubit.state())->role.status, RoleStatus::inactive);
        EXPECT_EQ(sent().size(), 2);

        // The edit as the page's dialog makes it: the description emptied, the status left.
        testing::await(cubit.updateRole(QStringLiteral("r1"), RoleUpdateInput{QStringLiteral("Lead"), QStringLiteral("cashier"),
                                                                               QString(), QStringLiteral("inactive")}));
        ASSERT_TRUE(std::holds_alternative<RoleDetailActionSuccess>(cubit.state()));
        // The dialog passes "inactive" in both cases. The first source sends it on, while the
        // second sends back "archived", the status the role was loaded with. The emptied
        // description is "" in one body and absent from the other.
        EXPECT_EQ(sent(), (QStringList{QStringLiteral("PATCH %1/r1 %2").arg(c.base, c.updateBody),
                                       QStringLiteral("GET %1/r1/permissions").arg(c.base)}));

        testing::await(cubit.assignPermissions(QStringLiteral("r1"), {QStringLiteral(" %1 ").arg(roleSourceHexId(2)),
                                                                      QStringLiteral("order.export"), roleSourceHexId(1)}));
        ASSERT_TRUE(std::holds_alternative<RoleDetailActionSuccess>(cubit.state()));
        // Three entries go in and two ids come out: the blanks around id 2 are trimmed,
        // "order.export" is dropped because it is not an id, and the remaining order is kept.
        QStringList assign{QStringLiteral(R"(PUT %1/r1/permissions {"permission_ids":["%2","%3"]})").arg(c.base, roleSourceHexId(2), roleSourceHexId(1))};
        if (c.readsSetAgain)
            assign.append(QStringLiteral("GET %1/r1/permissions").arg(c.base));
        EXPECT_EQ(sent(), assign);
        // The set shown comes from the scripted answer, which holds one permission, and not from
        // the two ids that were sent.
        EXPECT_EQ(roleDetailDataOf(cubit.state())->permissions.size(), 1);

        testing::await(cubit.deleteRole(QStringLiteral("r1")));
        // The whole log is compared, so a reload of the deleted role or its permissions would fail
        // here.
        EXPECT_EQ(sent(), QStringList{QStringLiteral("DELETE %1/r1").arg(c.base)});
    }
}

} // namespace
} // namespace zv::store_admin
