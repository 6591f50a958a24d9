/*
 * Answers users/meta with the caller's role and its permissions, and lets other code ask through
 * signedInHolds whether the caller holds one resource and action pair. Both read the same constant
 * grant tables and sort callers in the same order: administrator, then limited staff, then
 * everyone else as the demo store owner. What a client is told and what is enforced agree only
 * while the two keep that order and those tables in step. No state is kept: each answer is built
 * anew from the tables and the request.
 */
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One permission row. Resource and action together are the key that grants() looks for; module and
// description are only passed on in the answer. The module need not equal the resource: exporting
// reports is listed under reports, yet its pair is analytics and export.
struct Grant {
    const char *module;
    const char *resource;
    const char *action;
    const char *description;
};

// Every pair the seller shell's rail, home grids and shortcuts ask for, so that the demo store
// owner sees every store entry.
const Grant kStoreOwnerGrants[] = {
    {"analytics", "analytics", "view", "See the store overview · មើលទិដ្ឋភាពហាង"},
    {"notification", "notification", "view", "Read notifications"},
    {"pos", "sale", "create", "Sell at the counter · លក់នៅបញ្ជរ"},
    {"pos", "sale", "view", "See sales"},
    {"pos", "sale", "refund", "Refund a sale"},
    {"pos", "terminal", "view", "See terminals"},
    {"pos", "terminal", "manage", "Manage terminals"},
    {"catalogue", "product", "view", "See products · មើលផលិតផល"},
    {"catalogue", "product", "create", "Add products"},
    {"catalogue", "product", "update", "Edit products · កែផលិតផល"},
    {"catalogue", "product", "delete", "Delete products"},
    {"catalogue", "product", "publish", "Put products on the marketplace"},
    {"catalogue", "category", "view", "See categories"},
    {"catalogue", "category", "manage", "Manage categories · គ្រប់គ្រងប្រភេទ"},
    {"catalogue", "brand", "view", "See brands"},
    {"catalogue", "brand", "manage", "Manage brands · គ្រប់គ្រងម៉ាក"},
    {"catalogue", "unit", "view", "See units"},
    {"catalogue", "unit", "manage", "Manage units"},
    {"inventory", "inventory", "view", "See stock"},
    {"inventory", "warehouse", "view", "See warehouses"},
    {"inventory", "warehouse", "manage", "Manage warehouses and zones · គ្រប់គ្រងឃ្លាំង"},
    {"inventory", "inventory", "transfer", "Move stock between warehouses"},
    {"inventory", "inventory", "stock-in", "Receive stock · បញ្ចូលស្តុក"},
    {"inventory", "inventory", "stock-out", "Take stock out · បញ្ចេញស្តុក"},
    {"inventory", "inventory", "manage", "Adjust stock counts"},
    {"orders", "order", "view", "See online orders · មើលការបញ្ជាទិញ"},
    {"orders", "order", "process", "Confirm and ship orders · ដំណើរការការបញ្ជាទិញ"},
    {"orders", "order", "manage", "Manage orders"},
    {"orders", "order", "cancel", "Cancel orders · បោះបង់ការបញ្ជាទិញ"},
    {"orders", "review", "view", "See product reviews"},
    {"marketing", "promotion", "view", "See promotions"},
    {"marketing", "coin", "view", "See loyalty coins"},
    {"marketing", "coin", "manage", "Run coin promotions and reward coins · ផ្ដល់កាក់"},
    {"finance", "wallet", "view", "See the store wallet"},
    {"finance", "wallet", "manage", "Request withdrawals · ស្នើដកប្រាក់"},
    {"reports", "report", "view", "See reports"},
    {"staff", "role", "view", "See roles"},
    {"staff", "role", "manage", "Manage roles · គ្រប់គ្រងតួនាទី"},
    {"staff", "user", "assign", "Give staff roles and permissions"},
    {"staff", "user", "view", "See staff"},
    {"staff", "user", "manage", "Manage staff · គ្រប់គ្រងបុគ្គលិក"},
    {"store", "store", "update", "Change the store"},
    {"store", "settings", "manage", "Manage store settings"},
    {"orders", "review", "manage", "Answer product reviews · ឆ្លើយតបការវាយតម្លៃ"},
    {"reports", "analytics", "export", "Export reports · នាំចេញរបាយការណ៍"},
    {"marketing", "coupon", "manage", "Manage coupons · គ្រប់គ្រងគូប៉ុង"},
    {"marketing", "flash_sale", "manage", "Manage flash sales · គ្រប់គ្រងការលក់បន្ទាន់"},
};

// The demo cashier: the counter, the catalogue and the stock to look at, nothing more.
const Grant kCashierGrants[] = {
    {"notification", "notification", "view", "Read notifications"},
    {"pos", "sale", "create", "Sell at the counter · លក់នៅបញ្ជរ"},
    {"pos", "sale", "view", "See sales"},
    {"pos", "terminal", "view", "See terminals"},
    {"catalogue", "product", "view", "See products · មើលផលិតផល"},
    {"inventory", "inventory", "view", "See stock"},
    {"orders", "order", "view", "See online orders · មើលការបញ្ជាទិញ"},
};

// The platform administrator's own entries need no pair; the overview and the inbox do.
const Grant kAdministratorGrants[] = {
    {"analytics", "analytics", "view", "See the overview"},
    {"notification", "notification", "view", "Read notifications"},
    {"marketing", "banner", "manage", "Manage marketplace banners · គ្រប់គ្រងបដាផ្សាយ"},
};

// Turns a grant table into the JSON list a role carries. The array is taken by reference so that
// its length N is known to the compiler, and a table can gain rows without a count to update.
template <std::size_t N> QJsonArray permissionsOf(const Grant (&grants)[N], int idBase)
{
    QJsonArray out;
    // Ids run upward from idBase, so the bases must lie further apart than the tables are long.
    // The owner's 47 rows take 1 to 47, the cashier's 800 to 806 and the administrator's 900 to
    // 902. An id belongs to a row of one table, not to a pair: notification.view is 2 for the
    // owner and 800 for the cashier.
    int n = idBase;
    for (const Grant &grant : grants) {
        // Resource and action are plain keys and are read as Latin-1; the description holds Khmer
        // and has to be read as UTF-8.
        const QString resource = QString::fromLatin1(grant.resource);
        const QString action = QString::fromLatin1(grant.action);
        // The permission text joins the two keys with a dot, such as sale.create. The explicit
        // QString matters where Qt's string builder is switched on, since + then gives a helper
        // type instead of a string.
        out.append(QJsonObject{{QStringLiteral("_id"), QStringLiteral("67a0000000000000000%1").arg(n++, 5, 10, QLatin1Char('0'))},
                               {QStringLiteral("permission"), QString(resource + u'.' + action)},
                               {QStringLiteral("module"), QString::fromLatin1(grant.module)},
                               {QStringLiteral("resource"), resource},
                               {QStringLiteral("action"), action},
                               {QStringLiteral("description"), QString::fromUtf8(grant.description)}});
    }
    return out;
}

// Looks for the exact pair, case included. There are no wildcards and no ranking of actions: a
// role with order.manage does not hold order.cancel unless that row is listed too.
template <std::size_t N> bool grants(const Grant (&list)[N], const QString &resource, const QString &action)
{
    for (const Grant &grant : list)
        if (resource == QLatin1String(grant.resource) && action == QLatin1String(grant.action))
            return true;
    // A pair that no row names is refused, so a new permission must be added to a table before any
    // role holds it.
    return false;
}

// Wraps a permission list in a role object. The name is read as UTF-8 because two of the role
// names carry Khmer; id and code are plain text.
QJsonObject role(const char *id, const char *name, const char *code, const QJsonArray &permissions)
{
    return QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(id)},
                       {QStringLiteral("name"), QString::fromUtf8(name)},
                       {QStringLiteral("code"), QString::fromLatin1(code)},
                       {QStringLiteral("description"), QStringLiteral("Seeded role")},
                       {QStringLiteral("permissions"), permissions}};
}

void installUserRoutes(zv::testing::FakeService &service)
{
    service.onHandler(QStringLiteral("GET"), QStringLiteral("users/meta"), [](const FakeRequest &request) {
        // The administrator test comes first, so it decides for a caller that would pass both
        // tests. signedInHolds tests in the same order.
        if (isAdministrator(request)) {
            // The permissions travel inside the role. The list beside the roles is sent empty in
            // all three answers, so a client has to read them from the role.
            return FakeResponse::ok(QJsonObject{
                {QStringLiteral("roles"),
                 QJsonArray{role("67b000000000000000000002", "Platform administrator", "platform_admin",
                                 permissionsOf(kAdministratorGrants, 900))}},
                {QStringLiteral("permissions"), QJsonArray{}}});
        }
        // The cashier gets the short table: product.view is in it, product.update is not.
        if (isLimitedStaff(request)) {
            return FakeResponse::ok(QJsonObject{
                {QStringLiteral("roles"), QJsonArray{role("67b000000000000000000003", "Cashier · អ្នកគិតលុយ", "cashier",
                                                          permissionsOf(kCashierGrants, 800))}},
                {QStringLiteral("permissions"), QJsonArray{}}});
        }
        // Tokens issued before a restart of the stand-in are unknown; they count as the demo owner.
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("roles"),
             QJsonArray{role("67b000000000000000000001", "Store owner · ម្ចាស់ហាង", "store_owner",
                             permissionsOf(kStoreOwnerGrants, 1))}},
            {QStringLiteral("permissions"), QJsonArray{}}});
    });
}

const RouteArea usersArea{"users", installUserRoutes};

} // namespace

// The check behind the list that users/meta sends. For a cashier, sale and create give true, while
// sale and refund give false, because the refund row stands only in the owner's table.
bool signedInHolds(const zv::testing::FakeRequest &request, const QString &resource, const QString &action)
{
    // Each caller is measured against one table only. The administrator does not inherit the
    // owner's grants, so product.view is false here.
    if (isAdministrator(request))
        return grants(kAdministratorGrants, resource, action);
    if (isLimitedStaff(request))
        return grants(kCashierGrants, resource, action);
    // As users/meta answers: any other caller counts as the demo owner.
    return grants(kStoreOwnerGrants, resource, action);
}

} // namespace zv::standin
