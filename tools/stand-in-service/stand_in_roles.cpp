// The store's roles and the permission catalog a role's set is picked from. The catalog
// comes in module groups; three entries have no backend id yet and carry only their code.
#include "stand_in_roles.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <iterator>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Both name and description may hold Khmer text, so seedRoleStore reads them as UTF-8. The code
// goes through fromLatin1 and has to stay plain ASCII.
struct RoleSeed {
    const char *name;
    const char *code;
    const char *description; // empty: none
    bool active;
};

// A row's position matters: the seeder numbers the rows from 1 and derives the id, creation time
// and starting permissions from that number. A row put in the middle shifts all three for the rows
// below it. With 25 rows and a default page of 20, an unfiltered list needs a second page.
const RoleSeed kRoleSeeds[] = {
    {"Store manager · អ្នកគ្រប់គ្រងហាង", "store_manager", "Runs the store day to day", true},
    {"Cashier · អ្នកគិតលុយ", "cashier", "Sells at the counter", true},
    {"Night cashier", "cashier_night", "Evening shift at the counter", true},
    {"Stock keeper · អ្នកថែរក្សាស្តុក", "stock_keeper", "Receives and counts stock", true},
    {"Warehouse lead", "warehouse_lead", "", true},
    {"Online orders · ការបញ្ជាទិញអនឡាញ", "online_orders", "Confirms and ships online orders", true},
    {"Delivery rider · អ្នកដឹកជញ្ជូន", "delivery_rider", "", true},
    {"Accountant · គណនេយ្យករ", "accountant", "Reads reports and the wallet", true},
    {"Marketing · ទីផ្សារ", "marketing", "Promotions and coins", true},
    {"Catalogue editor", "catalogue_editor", "Keeps products, brands and categories", true},
    {"Photographer", "photographer", "Adds product photos", false},
    {"Customer care · សេវាអតិថិជន", "customer_care", "Answers reviews", true},
    {"Shift supervisor", "shift_supervisor", "Opens and closes shifts", true},
    {"Trainee · អ្នកហ្វឹកហាត់", "trainee", "Sees products and sales only", false},
    {"Auditor", "auditor", "Read-only access for the yearly audit", false},
    {"Branch manager Toul Kork", "branch_manager_tk", "", true},
    {"Branch manager Riverside", "branch_manager_rs", "", true},
    {"Weekend helper · ជំនួយការចុងសប្តាហ៍", "weekend_helper", "", true},
    {"Pricing officer", "pricing_officer", "Changes prices", true},
    {"Seasonal staff", "seasonal_staff", "Khmer New Year extra hands", false},
    {"Security · សន្តិសុខ", "security", "", true},
    {"Barista · អ្នកឆុងកាហ្វេ", "barista", "Coffee corner counter", true},
    {"Kitchen · ផ្ទះបាយ", "kitchen", "", true},
    {"Former staff", "former_staff", "Kept for the records", false},
    {"IT support", "it_support", "Printers and terminals", true},
};

// The permission code is built as resource, dot, action, so "sale" and "refund" give
// "sale.refund". The module is not part of the code and only serves to group entries.
struct CatalogSeed {
    const char *module;
    const char *resource;
    const char *action;
    const char *description;
};

// Ids come from the position in this table, so a new entry in the middle changes the id of those
// after it. Entries without an id have to stay together at the end, because the seeder recognises
// them by position alone.
const CatalogSeed kCatalogSeeds[] = {
    {"analytics", "analytics", "view", "See the store overview · មើលទិដ្ឋភាពហាង"},
    {"analytics", "analytics", "export", "Export the overview"},
    {"pos", "sale", "view", "See sales"},
    {"pos", "sale", "create", "Sell at the counter · លក់នៅបញ្ជរ"},
    {"pos", "sale", "refund", "Refund a sale"},
    {"pos", "shift", "view", "See shifts"},
    {"pos", "shift", "create", "Open a shift"},
    {"pos", "shift", "update", "Close a shift"},
    {"pos", "terminal", "view", "See terminals"},
    {"pos", "terminal", "manage", "Manage terminals"},
    {"pos", "customer", "view", "See customers"},
    {"pos", "customer", "create", "Add customers"},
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
    {"catalogue", "label", "print", "Print shelf labels"},
    {"inventory", "inventory", "view", "See stock"},
    {"inventory", "inventory", "adjust", "Adjust stock"},
    {"inventory", "inventory", "transfer", "Move stock between warehouses"},
    {"inventory", "warehouse", "view", "See warehouses"},
    {"inventory", "warehouse", "create", "Add warehouses"},
    {"inventory", "warehouse", "update", "Edit warehouses"},
    {"inventory", "warehouse", "delete", "Remove warehouses"},
    {"orders", "order", "view", "See online orders · មើលការបញ្ជាទិញ"},
    {"orders", "order", "process", "Confirm and ship orders · ដំណើរការការបញ្ជាទិញ"},
    {"orders", "order", "manage", "Manage orders"},
    {"orders", "order", "cancel", "Cancel orders · បោះបង់ការបញ្ជាទិញ"},
    {"orders", "review", "view", "See product reviews"},
    {"orders", "review", "reply", "Answer reviews"},
    {"orders", "delivery", "view", "See delivery fees"},
    {"orders", "delivery", "update", "Set delivery fees"},
    {"marketing", "promotion", "view", "See promotions"},
    {"marketing", "promotion", "create", "Create coupons and flash sales"},
    {"marketing", "promotion", "update", "Edit promotions"},
    {"marketing", "promotion", "delete", "End promotions"},
    {"marketing", "coin", "view", "See loyalty coins"},
    {"marketing", "coin", "manage", "Reward coins"},
    {"finance", "wallet", "view", "See the store wallet"},
    {"finance", "wallet", "withdraw", "Ask for a withdrawal"},
    {"reports", "report", "view", "See reports"},
    {"reports", "report", "export", "Export reports"},
    {"staff", "role", "view", "See roles"},
    {"staff", "role", "manage", "Manage roles · គ្រប់គ្រងតួនាទី"},
    {"staff", "user", "view", "See staff"},
    {"staff", "user", "manage", "Manage staff · គ្រប់គ្រងបុគ្គលិក"},
    {"staff", "user", "assign", "Give staff roles and permissions"},
    {"store", "store", "update", "Change the store"},
    {"store", "settings", "manage", "Manage store settings"},
    {"notification", "notification", "view", "Read notifications"},
    // Not yet known to the service: shown, never assignable.
    {"store", "telegram", "manage", "Link a Telegram group"},
    {"finance", "subscription", "view", "See the store's plan"},
    {"reports", "report", "schedule", "Send reports by e-mail"},
};
// Has to equal the number of entries below the "Not yet known" remark in the table. It decides
// which entries get an "_id" and also bounds the range that role permissions are drawn from.
constexpr int kRoleCatalogWithoutId = 3;

// Builds a 24-character id: "67f", one digit for the kind (1 for roles, 2 for permissions) and n
// padded with zeros to 20 digits. Role 1 becomes "67f100000000000000000001". A base of two digits
// would make the id longer than the rest.
QString rolesStandInId(int base, int n)
{
    return QStringLiteral("67f%1%2").arg(base).arg(n, 20, 10, QLatin1Char('0'));
}

// State behind the role handlers of one installed service. A role and its permission set are kept
// apart and joined by role id, so code that removes a role has to clear both.
struct RoleStandInStore {
    QList<QJsonObject> roles;
    QHash<QString, QStringList> permissionIds; // by role id
    QList<QJsonObject> catalog;                 // flat, in seed order
    // Number for the next created role. It starts well above the 25 seeded ones and only counts
    // up, so the id of a deleted role is not handed out again.
    int nextId = 100;

    // Linear search that gives -1 for an unknown id. The index holds only until the list changes,
    // as creating a role puts it in front and moves the others.
    int indexOf(const QString &id) const
    {
        for (int i = 0; i < roles.size(); ++i)
            if (roles[i].value(QLatin1String("_id")).toString() == id)
                return i;
        return -1;
    }
    // Walks the catalog rather than the id list, so the result comes in catalog order and an id
    // listed twice still gives one entry. Ids that match no catalog entry are left out, and a role
    // without a stored set gives an empty array.
    QJsonArray permissionsOf(const QString &roleId) const
    {
        QJsonArray out;
        const QStringList ids = permissionIds.value(roleId);
        for (const QJsonObject &p : catalog)
            if (ids.contains(p.value(QLatin1String("_id")).toString()))
                out.append(p);
        return out;
    }
};

// Fills a new store from the two tables. The catalog comes first, then the roles with ids computed
// by the same numbering, so the starting permissions point at entries that exist. Apart from the
// tables nothing is read, so each call gives the same data.
std::shared_ptr<RoleStandInStore> seedRoleStore()
{
    auto store = std::make_shared<RoleStandInStore>();
    const int seedCount = int(std::size(kCatalogSeeds));
    for (int i = 0; i < seedCount; ++i) {
        const CatalogSeed &seed = kCatalogSeeds[i];
        const QString code = QString::fromLatin1(seed.resource) + u'.' + QString::fromLatin1(seed.action);
        QJsonObject p{{QStringLiteral("permission"), code},
                      {QStringLiteral("action"), QString::fromLatin1(seed.action)},
                      {QStringLiteral("description"), QString::fromUtf8(seed.description)},
                      {QStringLiteral("module"), QString::fromLatin1(seed.module)},
                      {QStringLiteral("resource"), QString::fromLatin1(seed.resource)}};
        // With 60 entries and 3 without id, indexes 0 to 56 get the permission ids 1 to 57, while
        // 57, 58 and 59 are stored without an "_id" key.
        if (i < seedCount - kRoleCatalogWithoutId)
            p.insert(QStringLiteral("_id"), rolesStandInId(2, i + 1));
        store->catalog.append(p);
    }
    // Creation times are fixed and lie four days apart in seed order, so the seeded records look
    // the same on each run.
    const QDateTime start(QDate(2025, 11, 3), QTime(2, 30), Qt::UTC);
    int n = 1;
    for (const RoleSeed &seed : kRoleSeeds) {
        const QString id = rolesStandInId(1, n);
        QJsonObject role{{QStringLiteral("_id"), id},
                         {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                         {QStringLiteral("code"), QString::fromLatin1(seed.code)},
                         {QStringLiteral("status"), seed.active ? QStringLiteral("active") : QStringLiteral("inactive")},
                         {QStringLiteral("store_id"), QStringLiteral("67b100000000000000000001")},
                         {QStringLiteral("created_at"), start.addDays(n * 4).toString(Qt::ISODate)}};
        // Tests the first character, so an empty description leaves the key out of the record
        // instead of storing empty text. The pointer is dereferenced and must not be null.
        if (*seed.description)
            role.insert(QStringLiteral("description"), QString::fromUtf8(seed.description));
        store->roles.append(role);
        // Each role starts with a few permissions of its own, spread over the catalog.
        QStringList ids;
        // Role n gets 3 to 8 ids, starting at 7n and stepping by 5, wrapped to the 57 entries that
        // have one. Role 1 gets four: 8, 13, 18 and 23. Role 8 starts at 57 and wraps to 5. As 5
        // and 57 share no factor, the ids of one role do not repeat.
        for (int k = 0; k < 3 + n % 6; ++k)
            ids.append(rolesStandInId(2, (n * 7 + k * 5) % (seedCount - kRoleCatalogWithoutId) + 1));
        store->permissionIds.insert(id, ids);
        ++n;
    }
    return store;
}

// Takes the second path segment, so "roles/abc/permissions" gives "abc". This counts on a path
// that starts with "roles" and has no slash in front.
QString roleIdOf(const FakeRequest &request)
{
    return request.path.section(u'/', 1, 1);
}

FakeResponse roleNotFound()
{
    return FakeResponse::failure(404, QStringLiteral("Role not found"));
}

// The last seeded store, read by the staff area for role names and permission records.
std::shared_ptr<RoleStandInStore> g_rolesStandInLatest;

// Gives the service a newly seeded store. The handlers hold it through the captured shared
// pointer, which keeps it alive after this function returns and lets a change made by one handler
// show in the others.
void installRoleRoutes(zv::testing::FakeService &service)
{
    const auto store = seedRoleStore();
    // Replaces the store that the free functions below read. Handlers of an earlier service keep
    // the store they captured, so its roles stay separate, but the free functions no longer see
    // them.
    g_rolesStandInLatest = store;

    // Filters first and cuts the page afterwards, so the total in "meta" counts the matches on all
    // pages. The status has to match exactly; the search text is trimmed and may appear in any
    // letter case in the name or the code, but the description is not searched.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("roles"), [store](const FakeRequest &request) {
        const QString q = request.queryValue(QStringLiteral("q")).trimmed();
        const QString status = request.queryValue(QStringLiteral("status"));
        // A missing or non-numeric page reads as 0 and is raised to 1, and so is a negative one.
        const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
        const int limitAsked = request.queryValue(QStringLiteral("limit")).toInt();
        const int limit = limitAsked > 0 ? limitAsked : 20;
        QList<QJsonObject> matching;
        for (const QJsonObject &role : store->roles) {
            if (!status.isEmpty() && role.value(QLatin1String("status")).toString() != status)
                continue;
            if (!q.isEmpty() && !role.value(QLatin1String("name")).toString().contains(q, Qt::CaseInsensitive)
                && !role.value(QLatin1String("code")).toString().contains(q, Qt::CaseInsensitive))
                continue;
            matching.append(role);
        }
        QJsonArray rows;
        // Page 2 with limit 20 over 25 matches covers indexes 20 to 24 and gives five rows; a page
        // past the end gives none. Widening to qsizetype before multiplying keeps large page and
        // limit values from overflowing int.
        for (qsizetype i = qsizetype(page - 1) * limit; i < matching.size() && i < qsizetype(page) * limit; ++i)
            rows.append(matching[i]);
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("data"), rows},
            {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), int(matching.size())},
                                                 {QStringLiteral("page"), page},
                                                 {QStringLiteral("limit"), limit}}}});
    });

    // Checks the name before the code, so a request failing both gets the 422. Nothing is stored
    // until both checks pass, and a refused request uses up no id.
    service.onHandler(QStringLiteral("POST"), QStringLiteral("roles"), [store](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString name = body.value(QLatin1String("name")).toString().trimmed();
        if (name.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("A role needs a name"));
        const QString code = body.value(QLatin1String("code")).toString();
        // Codes are compared exactly. An empty code is exempt, so several roles may go without
        // one.
        for (const QJsonObject &role : store->roles)
            if (!code.isEmpty() && role.value(QLatin1String("code")).toString() == code)
                return FakeResponse::failure(409, QStringLiteral("A role with this code already exists"));
        // "active" stands in only when the body has no status or one that is not text. The role
        // gets no entry in permissionIds, which reads as an empty set until one is saved.
        QJsonObject role{{QStringLiteral("_id"), rolesStandInId(1, store->nextId++)},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("code"), code},
                         {QStringLiteral("status"), body.value(QLatin1String("status")).toString(QStringLiteral("active"))},
                         {QStringLiteral("store_id"), QStringLiteral("67b100000000000000000001")},
                         {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
        if (body.contains(QLatin1String("description")))
            role.insert(QStringLiteral("description"), body.value(QLatin1String("description")));
        // Putting it in front makes a new role the first row of an unfiltered list.
        store->roles.prepend(role);
        return FakeResponse::ok(role);
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("roles/*"), [store](const FakeRequest &request) {
        const int i = store->indexOf(roleIdOf(request));
        return i < 0 ? roleNotFound() : FakeResponse::ok(store->roles[i]);
    });

    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("roles/*"), [store](const FakeRequest &request) {
        const int i = store->indexOf(roleIdOf(request));
        if (i < 0)
            return roleNotFound();
        const QJsonObject body = request.jsonObject();
        // A reference into the list, so the inserts below change the stored role itself. It must
        // not outlive a change to the list's size.
        QJsonObject &role = store->roles[i];
        // Only these four keys are taken over, so a body cannot alter "_id", "store_id" or
        // "created_at". A key that is absent keeps its stored value.
        for (const char *key : {"name", "code", "description", "status"})
            if (body.contains(QLatin1String(key)))
                role.insert(QLatin1String(key), body.value(QLatin1String(key)));
        role.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        return FakeResponse::ok(role);
    });

    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("roles/*"), [store](const FakeRequest &request) {
        const QString id = roleIdOf(request);
        const int i = store->indexOf(id);
        if (i < 0)
            return roleNotFound();
        store->roles.removeAt(i);
        // The set is stored apart from the role; left in place, it would still be returned by
        // standInRolePermissionIds for a role that is gone.
        store->permissionIds.remove(id);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("deleted"), true}});
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("roles/*/permissions"), [store](const FakeRequest &request) {
        const QString id = roleIdOf(request);
        // An empty set and an unknown role look alike in permissionIds, so the role list has to be
        // asked to tell a 404 from an empty answer.
        if (store->indexOf(id) < 0)
            return roleNotFound();
        return FakeResponse::ok(store->permissionsOf(id));
    });

    // Replaces the whole set rather than adding to it. A body without "permission_ids", or with an
    // empty array, clears it. The answer is read back through permissionsOf, so it holds full
    // catalog entries in catalog order, not the ids as sent.
    service.onHandler(QStringLiteral("PUT"), QStringLiteral("roles/*/permissions"), [store](const FakeRequest &request) {
        const QString id = roleIdOf(request);
        if (store->indexOf(id) < 0)
            return roleNotFound();
        QStringList ids;
        for (const QJsonValue &v : request.jsonObject().value(QLatin1String("permission_ids")).toArray())
            ids.append(v.toString());
        store->permissionIds.insert(id, ids);
        return FakeResponse::ok(store->permissionsOf(id));
    });

    // Collects the module and resource names first and fills the groups in a second pass. Entries
    // of one module need not stand together in the table: "telegram" at its end joins the "store"
    // group that began earlier, and "report.schedule" lands beside "report.view".
    service.onHandler(QStringLiteral("GET"), QStringLiteral("permissions/catalog"), [store](const FakeRequest &) {
        // Module groups of resource groups, in the order the catalog first names them.
        QStringList modules;
        // A hash has no dependable order, so the modules are walked through the separate list and
        // the hash is only looked up by name.
        QHash<QString, QStringList> resourcesOf;
        for (const QJsonObject &p : store->catalog) {
            const QString module = p.value(QLatin1String("module")).toString();
            const QString resource = p.value(QLatin1String("resource")).toString();
            if (!modules.contains(module))
                modules.append(module);
            if (!resourcesOf[module].contains(resource))
                resourcesOf[module].append(resource);
        }
        QJsonArray groups;
        for (const QString &module : modules) {
            QJsonArray resources;
            for (const QString &resource : resourcesOf.value(module)) {
                QJsonArray permissions;
                // Takes a copy on purpose, because module and resource are removed from it below.
                // Through a reference to the stored entry this would strip the catalog for later
                // requests.
                for (QJsonObject p : store->catalog) {
                    if (p.value(QLatin1String("module")).toString() != module
                        || p.value(QLatin1String("resource")).toString() != resource)
                        continue;
                    // Inside a module group the entries leave out what the group says.
                    p.remove(QStringLiteral("module"));
                    p.remove(QStringLiteral("resource"));
                    permissions.append(p);
                }
                resources.append(QJsonObject{{QStringLiteral("resource"), resource}, {QStringLiteral("permissions"), permissions}});
            }
            groups.append(QJsonObject{{QStringLiteral("module"), module}, {QStringLiteral("resources"), resources}});
        }
        return FakeResponse::ok(QJsonObject{{QStringLiteral("groups"), groups}});
    });
}

// Constructing this object registers the install function under its name at program start; the
// routes are added later, when installRoutes runs. Areas are installed in name order, so one that
// reads the roles while installing needs a name sorting after "roles".
const RouteArea rolesArea{"roles", installRoleRoutes};

} // namespace

// Gives a copy of the role as it is now, including changes made through the routes. The result is
// empty for an unknown id and also before the first install.
std::optional<QJsonObject> standInRole(const QString &id)
{
    if (!g_rolesStandInLatest)
        return std::nullopt;
    const int i = g_rolesStandInLatest->indexOf(id);
    return i < 0 ? std::nullopt : std::optional<QJsonObject>(g_rolesStandInLatest->roles[i]);
}

// The list is a snapshot: roles created, changed or deleted afterwards do not show in it. Before
// the first install it is empty.
QList<QJsonObject> standInRoles()
{
    return g_rolesStandInLatest ? g_rolesStandInLatest->roles : QList<QJsonObject>{};
}

QList<QJsonObject> standInPermissionCatalog()
{
    return g_rolesStandInLatest ? g_rolesStandInLatest->catalog : QList<QJsonObject>{};
}

// Gives the ids as they were stored, in that order and without checking them against the catalog.
// An unknown role and a role without permissions both give an empty list.
QStringList standInRolePermissionIds(const QString &roleId)
{
    return g_rolesStandInLatest ? g_rolesStandInLatest->permissionIds.value(roleId) : QStringList{};
}

} // namespace zv::standin
