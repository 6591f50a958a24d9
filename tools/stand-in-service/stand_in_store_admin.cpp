// The administrators' view of every store: the store list with its statuses, each store's
// account assignments, staff accounts and roles, and the platform permission catalog the
// roles are granted from. Only administrators are answered; passwords are never kept.
#include "stand_in_store_admin.h"

#include "stand_in_accounts.h"
#include "stand_in_roles.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// One row of the store table. Its place in the table, counted from 1, is the n used throughout
// this file: it decides the id, the contacts, the logo and how many roles, assignments and staff
// the store gets. Inserting or moving a row therefore changes the data of the rows after it.
struct StoreAdminSeed {
    const char *name;
    const char *code;
    const char *status;
    const char *kyc; // empty: none
};

// The first twelve carry logos (all but every third); the store with no roles and the one
// with many assignments are named below.
const StoreAdminSeed kStoreAdminSeeds[] = {
    {"ZV Mart Riverside · ផ្សារ", "ZV-RIV", "active", "verified"},
    {"ZV Mart Toul Kork", "ZV-TK", "active", "verified"},
    {"Angkor Coffee House · កាហ្វេ", "ACH-01", "active", "verified"},
    {"Mekong Fresh Fruit", "MFF-02", "inactive", "pending"},
    {"Kampot Pepper Farm · ម្រេច", "KPF-03", "active", "verified"},
    {"Phnom Penh Tailors", "PPT-04", "SUSPENDED", "rejected"},
    {"Siem Reap Crafts · សិប្បកម្ម", "SRC-05", "active", "verified"},
    {"Battambang Rice Mill", "BRM-06", "active", "pending"},
    {"Kep Crab Market · ក្តាម", "KCM-07", "inactive", ""},
    {"Tonle Sap Fishery", "TSF-08", "active", "verified"},
    {"Koh Kong Eco Goods", "KKE-09", "suspended", "rejected"},
    {"Sihanoukville Surf Shop · ហាង", "SSS-10", "active", "verified"},
    {"ហាងសុខា", "SOKHA-11", "active", "verified"},
    {"ហាងលក់ទូរស័ព្ទ ដារ៉ា", "DARA-12", "active", "pending"},
    {"Srey Mom Beauty", "SMB-13", "active", "verified"},
    {"ភោជនីយដ្ឋាន មេគង្គ", "MKR-14", "active", "verified"},
    {"Kratie Dolphin Tours", "KDT-15", "inactive", "pending"},
    {"Mondulkiri Honey · ទឹកឃ្មុំ", "MKH-16", "active", "verified"},
    {"Takeo Silk Weavers", "TSW-17", "active", ""},
    {"ហាងនំបុ័ង សុវណ្ណ", "SVB-18", "active", "verified"},
    {"Prey Veng Poultry", "PVP-19", "suspended", "rejected"},
    {"Kampong Cham Rubber", "KCR-20", "active", "pending"},
    {"Pursat Marble Works", "PMW-21", "active", "verified"},
    {"ហាងកុំព្យូទ័រ វិចិត្រ", "VCC-22", "active", "verified"},
    {"Stung Treng Fish Sauce", "STF-23", "inactive", ""},
    {"Chhlong River Snacks", "CRS-24", "active", "pending"},
    {"BKK1 Book Corner", "BBC-25", "active", "verified"},
    {"ហាងកាហ្វេ ស្រីពៅ", "SPC-26", "active", "verified"},
    {"Russian Market Bags", "RMB-27", "active", "verified"},
    {"Orussey Wholesale", "ORW-28", "active", "pending"},
    {"Kandal Organic Veg · បន្លែ", "KOV-29", "active", "verified"},
    {"Pailin Gem Traders", "PGT-30", "suspended", "rejected"},
    {"ហាងគ្រឿងទេស ចាន់ធី", "CTS-31", "active", "verified"},
    {"Koh Rong Dive Gear", "KRD-32", "inactive", "pending"},
    {"Oudong Pottery", "OUP-33", "active", ""},
    {"Sen Sok Pharmacy · ឱសថស្ថាន", "SSP-34", "active", "verified"},
    {"Chbar Ampov Motors", "CAM-35", "active", "verified"},
    {"ហាងសម្លៀកបំពាក់ ណារី", "NRC-36", "active", "pending"},
    {"Toul Tompoung Antiques", "TTA-37", "active", "verified"},
    {"Preah Vihear Cashews", "PVC-38", "active", "verified"},
    {"Banteay Meanchey Sugar", "BMS-39", "inactive", ""},
    {"ហាងផ្កា រស្មី", "RSF-40", "active", "verified"},
    {"Kep Seaside Kitchen", "KSK-41", "active", "pending"},
    {"Ratanakiri Coffee Beans", "RCB-42", "active", "verified"},
    {"Koh Pich Electronics", "KPE-43", "suspended", "verified"},
};
// Counts rows, not logos: with every third one skipped, rows 1, 2, 4, 5, 7, 8, 10 and 11 have a
// logo, eight in all.
constexpr int kStoreAdminLogoCount = 12;
// Both numbers below are positions in the table counted from 1, so they have to follow their store
// if its row moves.
constexpr int kStoreAdminWithoutRoles = 9;      // Kep Crab Market
constexpr int kStoreAdminManyAssignments = 13;  // ហាងសុខា

// One person. Either name may be empty, as in two of the rows, so that clients can be seen coping
// with a single name.
struct AccountSeed {
    const char *first;
    const char *last;
    const char *userName;
};

// Serves twice: as the platform's user accounts, and, with ".staff" added to the user name, as the
// staff of the stores. seedStore picks from it by arithmetic, so adding or removing a row gives
// stores other people.
const AccountSeed kStoreAdminAccounts[] = {
    {"Sokha", "Chan", "sokha.chan"},      {"Dara", "Keo", "dara.keo"},          {"Sreymom", "Ly", "sreymom.ly"},
    {"Vicheka", "Heng", "vicheka.h"},     {"Pisey", "Sok", "pisey.sok"},        {"Rithy", "Meas", "rithy.meas"},
    {"សុវណ្ណ", "ពេជ្រ", "sovann.pich"},     {"ចាន់ធី", "សួន", "chanthy.suon"},      {"Bopha", "Nhem", "bopha.nhem"},
    {"Kosal", "Ouk", "kosal.ouk"},        {"Narin", "Tep", "narin.tep"},        {"ស្រីពៅ", "ហ៊ុន", "sreypov.hun"},
    {"Makara", "Lim", "makara.lim"},      {"Sothea", "Prak", "sothea.prak"},    {"Chenda", "Yim", "chenda.yim"},
    {"រស្មី", "ខៀវ", "reaksmey.khiev"},     {"Veasna", "Chea", "veasna.chea"},    {"Theary", "Seng", "theary.seng"},
    {"Piseth", "Mao", "piseth.mao"},      {"Nary", "Kim", "nary.kim"},          {"វិចិត្រ", "ឈឹម", "vichet.chhim"},
    {"Kunthea", "Ros", "kunthea.ros"},    {"Samnang", "Phan", "samnang.phan"},  {"Davy", "Touch", "davy.touch"},
    {"Leakhena", "Ung", "leakhena.ung"},  {"Sambath", "Nou", "sambath.nou"},    {"ដារ៉ា", "សុខ", "dara.sok"},
    {"", "Srun", "srun"},                 {"Mony", "", "mony"},                 {"Channary", "Pov", "channary.pov"},
};

// One ordinary role. An empty description leaves the key out of the role.
struct StoreRoleSeed {
    const char *name;
    const char *code;
    const char *description;
};

// A store takes the first two to six of these, in this order, after its administrator role. The
// sixth is made inactive in seedStore.
const StoreRoleSeed kStoreAdminRoleSeeds[] = {
    {"Store manager · អ្នកគ្រប់គ្រង", "manager", "Runs the store day to day"},
    {"Cashier · អ្នកគិតលុយ", "cashier", "Sells at the counter"},
    {"Stock keeper", "stock_keeper", ""},
    {"Online orders · ការបញ្ជាទិញ", "online_orders", "Confirms and ships online orders"},
    {"Accountant", "accountant", "Reads reports and the wallet"},
    {"Weekend helper", "weekend_helper", ""},
};

// Permissions only the platform grants, on top of the store's own catalog; the last two
// carry ids the service does not assign yet.
const char *const kStoreAdminPlatformSeeds[][4] = {
    {"platform", "store", "view", "67f300000000000000000001"},     {"platform", "store", "update", "67f300000000000000000002"},
    {"platform", "store", "suspend", "67f300000000000000000003"},  {"platform", "kyc", "view", "67f300000000000000000004"},
    {"platform", "kyc", "approve", "67f300000000000000000005"},    {"platform", "kyc", "reject", "67f300000000000000000006"},
    {"platform", "payout", "view", "67f300000000000000000007"},    {"platform", "payout", "approve", "67f300000000000000000008"},
    {"platform", "marketplace", "list", "67f300000000000000000009"}, {"platform", "marketplace", "publish", "67f30000000000000000000a"},
    {"platform", "audit", "read", "67f30000000000000000000b"},     {"platform", "audit", "export", "42"},
    {"platform", "store", "transfer", "legacy-7"},
};

// Rows 1 and 2 get 65a0...01 and 65a0...02, the ids of the two demo stores that the store routes
// also use. From row 3 on, the id is 6607 and the row number padded to 20 digits, 24 characters in
// all.
QString storeAdminStoreId(int n)
{
    if (n <= 2)
        return QStringLiteral("65a00000000000000000000%1").arg(n);
    return QStringLiteral("6607%1").arg(n, 20, 10, QLatin1Char('0'));
}

// Takes the position counted from 1, so row 1 with code ZV-RIV gives "/media/stores/zv-riv-1.png".
// Zero or a number past the table would read outside it.
QString storeAdminLogoPath(int n)
{
    return QStringLiteral("/media/stores/%1-1.png").arg(QString::fromLatin1(kStoreAdminSeeds[n - 1].code).toLower());
}

// Makes a 24 character id: 68, the kind in two digits, then the number in 20. Kind 1 and number 10
// give 6801 and 00000000000000000010. The kind keeps records apart that share a number: 1 to 4 are
// seeded roles, assignments, staff and accounts; 5 to 7 are assignments, staff and roles added by
// requests.
QString storeAdminHex(int kind, int n)
{
    return QStringLiteral("68%1%2").arg(kind, 2, 10, QLatin1Char('0')).arg(n, 20, 10, QLatin1Char('0'));
}

// The state behind the administrator routes, shared by the handlers through one pointer. Stores,
// accounts and the catalog are filled at the start; assignments, staff and roles are filled per
// store by seedStore, and later requests change them in place.
struct StoreAdminStandIn {
    QList<QJsonObject> stores;
    QList<QJsonObject> accounts;
    QList<QJsonObject> catalog; // flat, with module and resource
    QHash<QString, QList<QJsonObject>> assignments; // by store id
    QHash<QString, QList<QJsonObject>> staff;       // by store id
    QHash<QString, QList<QJsonObject>> roles;       // by store id
    // Kept beside the roles instead of inside them, so a role is answered with only a count and
    // its permissions are looked up when asked for. An id without an entry means no permissions.
    QHash<QString, QStringList> rolePermissions;    // by role id
    // Remembers which stores are already filled, so that a store whose roles or assignments were
    // all deleted is not filled again.
    QSet<QString> seededStores;
    // One counter for assignments, staff and roles added by requests. They may not share a number,
    // and the kind in storeAdminHex differs too.
    int next = 1;

    // Gives the place in stores, or -1 for an unknown id. Adding 1 gives back the row number n,
    // because the stores are appended in table order.
    int storeIndex(const QString &id) const
    {
        for (int i = 0; i < stores.size(); ++i)
            if (stores[i].value(QLatin1String("_id")).toString() == id)
                return i;
        return -1;
    }
    // An unknown id gives an empty object, which callers test with isEmpty.
    QJsonObject account(const QString &id) const
    {
        for (const QJsonObject &a : accounts)
            if (a.value(QLatin1String("_id")).toString() == id)
                return a;
        return {};
    }
    // Only ids of exactly 24 hexadecimal digits can be granted. The catalog entries with the ids
    // "42" and "legacy-7" are shown to clients but fall out here, so they reach no seeded role and
    // a request to grant them is refused.
    QStringList assignableIds() const
    {
        static const QRegularExpression hex(QStringLiteral("^[a-fA-F0-9]{24}$"));
        QStringList out;
        for (const QJsonObject &p : catalog) {
            const QString id = p.value(QLatin1String("_id")).toString();
            if (hex.match(id).hasMatch())
                out.append(id);
        }
        return out;
    }
    // A store's assignments, staff and roles, made the first time the store is opened.
    void seedStore(const QString &storeId)
    {
        if (seededStores.contains(storeId))
            return;
        seededStores.insert(storeId);
        // Relies on the store being known, which the guard checks first. The row number drives all
        // the choices below, so a store gets the same data on each run.
        const int n = storeIndex(storeId) + 1;
        const QStringList permissionIds = assignableIds();
        // The list is created here even for the store without roles. The reference stays good
        // through the method, as nothing below adds another store to roles.
        QList<QJsonObject> &storeRoles = roles[storeId];
        if (n != kStoreAdminWithoutRoles) {
            // Role numbers are the row times ten: store 3 has its administrator at 30 and its
            // others from 31. At most six follow, so store 4 starting at 40 cannot collide.
            const QString adminId = storeAdminHex(1, n * 10);
            storeRoles.append(QJsonObject{{QStringLiteral("_id"), adminId},
                                          {QStringLiteral("name"), QStringLiteral("Store administrator · អ្នកគ្រប់គ្រងហាង")},
                                          {QStringLiteral("code"), QStringLiteral("store_admin")},
                                          {QStringLiteral("description"), QStringLiteral("Everything the store may do")},
                                          {QStringLiteral("status"), QStringLiteral("active")},
                                          {QStringLiteral("is_provisioned_admin"), true}});
            // The first 40 ids that can be granted, in catalog order, or all of them when there
            // are fewer.
            rolePermissions.insert(adminId, permissionIds.mid(0, 40));
            // Between two and six: row 5 gives 2, row 4 gives 6. Only stores with six reach the
            // inactive role, which is k equal to 5.
            const int count = 2 + n % 5;
            for (int k = 0; k < count; ++k) {
                const StoreRoleSeed &seed = kStoreAdminRoleSeeds[k % int(std::size(kStoreAdminRoleSeeds))];
                const QString id = storeAdminHex(1, n * 10 + k + 1);
                QJsonObject role{{QStringLiteral("_id"), id},
                                 {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                                 {QStringLiteral("code"), QString::fromLatin1(seed.code)},
                                 {QStringLiteral("status"), k == 5 ? QStringLiteral("inactive") : QStringLiteral("active")},
                                 {QStringLiteral("is_provisioned_admin"), false}};
                if (*seed.description)
                    role.insert(QStringLiteral("description"), QString::fromUtf8(seed.description));
                storeRoles.append(role);
                QStringList ids;
                // Picks three to nine permissions spread over the catalog. For row 1 and k 0 there
                // are four picks, at 5, 8, 11 and 14, wrapped at the end of the list. The
                // remainder needs a list that is not empty, which the platform's own entries
                // ensure.
                for (int j = 0; j < 3 + (n + k) % 7; ++j)
                    ids.append(permissionIds[(n * 5 + k * 11 + j * 3) % permissionIds.size()]);
                // Wrapping round a short list can land on the same permission twice, and
                // permission_count would then count it twice.
                ids.removeDuplicates();
                rolePermissions.insert(id, ids);
            }
        }
        // The first person is the owner, the second the manager and the rest staff; std::min below
        // keeps later people on the last entry.
        const char *const levels[] = {"owner", "manager", "staff", "staff"};
        // One to four people, row 4 giving 1 and row 3 giving 4. The one store with 24 is there to
        // fill more than one page at ordinary page sizes.
        const int assigned = n == kStoreAdminManyAssignments ? 24 : n % 4 + 1;
        for (int k = 0; k < assigned; ++k) {
            // Takes neighbours from the account list, wrapping at its end. With 30 accounts, even
            // 24 assignments are 24 different people, which matters because assign-user refuses
            // someone who is already there.
            const QJsonObject person = accounts[(n * 3 + k) % accounts.size()];
            // The number is the row times 100 plus k, so a store has room for 100 before it would
            // run into the next one's ids. The seventh, fourteenth and twenty-first people are
            // inactive.
            QJsonObject assignment{{QStringLiteral("_id"), storeAdminHex(2, n * 100 + k)},
                                   {QStringLiteral("user"), publicUser(person)},
                                   {QStringLiteral("access_level"), QLatin1String(levels[std::min(k, 3)])},
                                   {QStringLiteral("status"), k % 7 == 6 ? QStringLiteral("inactive") : QStringLiteral("active")}};
            // The owner gets no role, nor does anyone in a store without roles. The others go
            // round the role list, so in a long list some also hold the administrator role at
            // place 0.
            if (!storeRoles.isEmpty() && k > 0)
                assignment.insert(QStringLiteral("role_id"), storeRoles[k % storeRoles.size()].value(QLatin1String("_id")));
            assignments[storeId].append(assignment);
        }
        // Two to four staff accounts. The step of 5 through the 30 people keeps them different
        // within a store.
        for (int k = 0; k < 2 + n % 3; ++k) {
            const AccountSeed &seed = kStoreAdminAccounts[(n * 7 + k * 5) % int(std::size(kStoreAdminAccounts))];
            // The ".staff" ending keeps these user names and e-mails apart from the platform
            // accounts made from the same rows.
            QJsonObject member{{QStringLiteral("_id"), storeAdminHex(3, n * 100 + k)},
                               {QStringLiteral("first_name"), QString::fromUtf8(seed.first)},
                               {QStringLiteral("last_name"), QString::fromUtf8(seed.last)},
                               {QStringLiteral("user_name"), QString(QString::fromLatin1(seed.userName) + QStringLiteral(".staff"))},
                               {QStringLiteral("email"), QString(QString::fromLatin1(seed.userName) + QStringLiteral(".staff@zv.local"))},
                               {QStringLiteral("status"), QStringLiteral("active")}};
            // Place 0 is the administrator role, so the index starts at 1 and staff get ordinary
            // roles only. With four roles, k of 0, 1, 2 and 3 gives places 1, 2, 3 and 1.
            if (storeRoles.size() > 1) {
                const QJsonObject &role = storeRoles[1 + k % (storeRoles.size() - 1)];
                member.insert(QStringLiteral("role"), QJsonObject{{QStringLiteral("_id"), role.value(QLatin1String("_id"))},
                                                                  {QStringLiteral("name"), role.value(QLatin1String("name"))}});
            }
            staff[storeId].append(member);
        }
    }
    // The short form of an account that is placed inside an assignment. Phone, status and display
    // name are left behind, and a key the account lacks stays absent. It is a copy, so the
    // assignment can be answered without another lookup.
    static QJsonObject publicUser(const QJsonObject &account)
    {
        QJsonObject out;
        for (const char *key : {"_id", "first_name", "last_name", "user_name", "email"})
            if (account.contains(QLatin1String(key)))
                out.insert(QLatin1String(key), account.value(QLatin1String(key)));
        return out;
    }
    // Works on its own copy, so the count appears in answers but is not stored and cannot go
    // stale. A role without granted permissions counts 0.
    QJsonObject roleWithCount(QJsonObject role) const
    {
        role.insert(QStringLiteral("permission_count"),
                    int(rolePermissions.value(role.value(QLatin1String("_id")).toString()).size()));
        return role;
    }
    // Walks the catalog rather than the granted ids, so the answer is in catalog order whatever
    // order the ids were saved in, and each entry comes with its module and resource.
    QJsonArray permissionsOf(const QString &roleId) const
    {
        QJsonArray out;
        const QStringList ids = rolePermissions.value(roleId);
        for (const QJsonObject &p : catalog)
            if (ids.contains(p.value(QLatin1String("_id")).toString()))
                out.append(p);
        return out;
    }
};

// Fills stores, accounts and the catalog. What belongs to a single store waits until seedStore
// runs for it, which needs the catalog and accounts made here.
std::shared_ptr<StoreAdminStandIn> seedStoreAdmin()
{
    auto data = std::make_shared<StoreAdminStandIn>();
    const QDateTime opened(QDate(2024, 3, 1), QTime(3, 0), Qt::UTC);
    for (int n = 1; n <= int(std::size(kStoreAdminSeeds)); ++n) {
        const StoreAdminSeed &seed = kStoreAdminSeeds[n - 1];
        const QString code = QString::fromLatin1(seed.code);
        // Stores open nine days apart after 1 March 2024: row 1 on 10 March, row 2 on 19 March.
        QJsonObject store{{QStringLiteral("_id"), storeAdminStoreId(n)},
                          {QStringLiteral("name"), QString::fromUtf8(seed.name)},
                          {QStringLiteral("code"), code},
                          {QStringLiteral("status"), QString::fromLatin1(seed.status)},
                          {QStringLiteral("created_at"), opened.addDays(n * 9).toString(Qt::ISODate)}};
        // Stores with an empty entry have no kyc_status key, so clients also meet the case where
        // verification was not started.
        if (*seed.kyc)
            store.insert(QStringLiteral("kyc_status"), QString::fromLatin1(seed.kyc));
        // The same condition stands in standInAdminStoreLogoPaths; both have to change together,
        // or a store points at a picture that is not in that list.
        if (n <= kStoreAdminLogoCount && n % 3 != 0)
            store.insert(QStringLiteral("logo"), storeAdminLogoPath(n));
        // Contacts in both of the keys the service has used.
        if (n % 2 == 0)
            store.insert(QStringLiteral("contact_email"), QString(code.toLower() + QStringLiteral("@shops.zv.local")));
        else
            store.insert(QStringLiteral("email"), QString(code.toLower() + QStringLiteral("@shops.zv.local")));
        // The number is unique per store: row 1 gets 012000137 and row 2 gets 012000274.
        store.insert(QStringLiteral("phone"), QStringLiteral("0%1").arg(12000000 + n * 137));
        data->stores.append(store);
    }
    int a = 1;
    for (const AccountSeed &seed : kStoreAdminAccounts) {
        const QString userName = QString::fromLatin1(seed.userName);
        // Accounts are numbered from 1 in table order. Numbers 11 and 22 are inactive.
        QJsonObject account{{QStringLiteral("_id"), storeAdminHex(4, a)},
                            {QStringLiteral("first_name"), QString::fromUtf8(seed.first)},
                            {QStringLiteral("last_name"), QString::fromUtf8(seed.last)},
                            {QStringLiteral("user_name"), userName},
                            {QStringLiteral("email"), QString(userName + QStringLiteral("@mail.zv.local"))},
                            {QStringLiteral("phone_number"), QStringLiteral("0%1").arg(97000000 + a * 311)},
                            {QStringLiteral("status"), a % 11 == 0 ? QStringLiteral("inactive") : QStringLiteral("active")}};
        // Trimming removes the space left over when one name is empty, so "" and "Srun" give
        // "Srun".
        const QString display = QString(QString::fromUtf8(seed.first) + u' ' + QString::fromUtf8(seed.last)).trimmed();
        // Every fifth account has no display_name, so clients have to build a name from the other
        // fields.
        if (a % 5 != 0)
            account.insert(QStringLiteral("display_name"), display);
        data->accounts.append(account);
        ++a;
    }
    // The store's catalog comes first and the platform's entries after it. The order matters: the
    // administrator role takes its permissions from the front of this list.
    data->catalog = standInPermissionCatalog();
    // The columns are module, resource, action and id. The permission text joins only the middle
    // two, so the first row becomes "store.view" with "platform" kept in module.
    for (const auto &seed : kStoreAdminPlatformSeeds) {
        const QString resource = QString::fromLatin1(seed[1]);
        const QString action = QString::fromLatin1(seed[2]);
        data->catalog.append(QJsonObject{{QStringLiteral("_id"), QString::fromLatin1(seed[3])},
                                         {QStringLiteral("permission"), QString(resource + u'.' + action)},
                                         {QStringLiteral("module"), QString::fromLatin1(seed[0])},
                                         {QStringLiteral("resource"), resource},
                                         {QStringLiteral("action"), action}});
    }
    return data;
}

// The answer for a caller who is not an administrator. It is given before any lookup, so it does
// not reveal whether the store or record exists.
FakeResponse storeAdminForbidden()
{
    return FakeResponse::failure(403, QStringLiteral("Forbidden"));
}

FakeResponse storeAdminNotFound(const QString &what)
{
    return FakeResponse::failure(404, what + QStringLiteral(" not found"));
}

// Segments count from 0: in "super-admin/stores/X/roles/Y" the store is 2 and the role is 4.
// Decoding happens after the split, so an encoded slash stays inside its segment.
QString storeAdminSegment(const FakeRequest &r, int index)
{
    return QUrl::fromPercentEncoding(r.path.section(u'/', index, index).toUtf8());
}

// Cuts one page out of rows that are already filtered, and reports the totals of the whole list.
// The answer is built by hand because meta stands beside data.
FakeResponse storeAdminPage(const QList<QJsonObject> &rows, const FakeRequest &r)
{
    // A page that is absent, zero or negative means the first one. The limit is held between 1 and
    // 100, which also keeps the division for total_pages away from zero.
    const int page = std::max(1, r.queryValue(QStringLiteral("page")).toInt());
    const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).toInt(), 1, 100);
    QJsonArray data;
    // With 45 rows and a limit of 20, page 3 covers 40 to 44 and total_pages is (45 + 19) / 20 =
    // 3. A page past the end gives an empty list with the same totals. The products are made in
    // qsizetype so that a very large page number does not overflow an int.
    for (qsizetype i = qsizetype(page - 1) * limit; i < rows.size() && i < qsizetype(page) * limit; ++i)
        data.append(rows[i]);
    return FakeResponse::body(
        200, QJsonObject{{QStringLiteral("success"), true},
                         {QStringLiteral("data"), data},
                         {QStringLiteral("meta"), QJsonObject{{QStringLiteral("page"), page},
                                                              {QStringLiteral("limit"), limit},
                                                              {QStringLiteral("total"), int(rows.size())},
                                                              {QStringLiteral("total_pages"), int((rows.size() + limit - 1) / limit)}}}});
}

// The catalog in module groups of resource groups; an entry leaves out what its group says,
// except the platform's own entries, which name their module themselves.
QJsonObject storeAdminGroupedCatalog(const QList<QJsonObject> &catalog)
{
    // The lists keep the order in which modules and resources first appear in the catalog. The
    // hash alone would give no fixed order, so it is only used for looking up.
    QStringList modules;
    QHash<QString, QStringList> resourcesOf;
    for (const QJsonObject &p : catalog) {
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
            // Each entry is a copy, because keys are removed from it for the answer while the
            // catalog keeps them for the other methods. The catalog is read again for each
            // resource, which is fine at this size.
            for (QJsonObject p : catalog) {
                if (p.value(QLatin1String("module")).toString() != module || p.value(QLatin1String("resource")).toString() != resource)
                    continue;
                if (module != u"platform")
                    p.remove(QStringLiteral("module"));
                p.remove(QStringLiteral("resource"));
                permissions.append(p);
            }
            resources.append(QJsonObject{{QStringLiteral("resource"), resource}, {QStringLiteral("permissions"), permissions}});
        }
        groups.append(QJsonObject{{QStringLiteral("module"), module}, {QStringLiteral("resources"), resources}});
    }
    return QJsonObject{{QStringLiteral("permission_catalog"), QJsonObject{{QStringLiteral("groups"), groups}}}};
}

// Seeds the state and registers all the administrator routes. Routes with a store in the path go
// through guarded; the store list, the user search, the user-stores routes and the permission
// catalog have no store id there, so they check for an administrator themselves.
void installStoreAdminRoutes(zv::testing::FakeService &service)
{
    const auto data = seedStoreAdmin();
    const QString get = QStringLiteral("GET");
    const QString post = QStringLiteral("POST");
    const QString patch = QStringLiteral("PATCH");
    const QString put = QStringLiteral("PUT");
    const QString del = QStringLiteral("DELETE");
    // Every route here: administrators only, and a store that exists (seeded on first use).
    auto guarded = [data](std::function<FakeResponse(const FakeRequest &, const QString &)> handle) {
        // Wraps a handler in three steps: refuse anyone else, answer 404 for an unknown store,
        // then fill the store if this is its first use. The handler can therefore rely on a known
        // id and seeded lists. The store id is read from segment 2, so a guarded route has to have
        // it there.
        return [data, handle](const FakeRequest &r) {
            if (!isAdministrator(r))
                return storeAdminForbidden();
            const QString storeId = storeAdminSegment(r, 2);
            if (data->storeIndex(storeId) < 0)
                return storeAdminNotFound(QStringLiteral("Store"));
            data->seedStore(storeId);
            return handle(r, storeId);
        };
    };

    service.onHandler(get, QStringLiteral("super-admin/stores"), [data](const FakeRequest &r) {
        if (!isAdministrator(r))
            return storeAdminForbidden();
        const QString search = r.queryValue(QStringLiteral("search")).trimmed();
        const QString status = r.queryValue(QStringLiteral("status"));
        QList<QJsonObject> hits;
        for (const QJsonObject &store : std::as_const(data->stores)) {
            // The stored status is lowered before comparing because one seeded store has it as
            // "SUSPENDED"; a filter of "suspended" finds that one too. The filter itself is
            // compared as sent, so it has to be in lower case.
            if (!status.isEmpty() && store.value(QLatin1String("status")).toString().toLower() != status)
                continue;
            // A store stays if either its name or its code contains the text, whatever the case.
            if (!search.isEmpty() && !store.value(QLatin1String("name")).toString().contains(search, Qt::CaseInsensitive)
                && !store.value(QLatin1String("code")).toString().contains(search, Qt::CaseInsensitive))
                continue;
            hits.append(store);
        }
        return storeAdminPage(hits, r);
    });
    service.onHandler(patch, QStringLiteral("super-admin/stores/*/status"), guarded([data](const FakeRequest &r, const QString &id) {
        const QString status = r.jsonObject().value(QLatin1String("status")).toString();
        // Only these three lower-case words are accepted, so a store seeded as "SUSPENDED" is
        // written in lower case once it is changed here.
        if (status != u"active" && status != u"inactive" && status != u"suspended")
            return FakeResponse::failure(422, QStringLiteral("Unknown store status"));
        // The index cannot be -1 here, since guarded has already found the store. The reference
        // changes the stored object, so the list shows the new status at once.
        QJsonObject &store = data->stores[data->storeIndex(id)];
        store.insert(QStringLiteral("status"), status);
        // The administrator's reason is kept beside the store's own texts, never over them.
        const QString reason = r.jsonObject().value(QLatin1String("reason")).toString().trimmed();
        // The reason belongs to the latest change: a change without one removes the earlier reason
        // instead of leaving it beside a status it does not explain.
        if (reason.isEmpty())
            store.remove(QStringLiteral("status_reason"));
        else
            store.insert(QStringLiteral("status_reason"), reason);
        return FakeResponse::ok(store);
    }));

    service.onHandler(get, QStringLiteral("super-admin/stores/*/users"), guarded([data](const FakeRequest &r, const QString &id) {
        return storeAdminPage(data->assignments.value(id), r);
    }));
    service.onHandler(post, QStringLiteral("super-admin/stores/*/assign-user"), guarded([data](const FakeRequest &r, const QString &id) {
        const QJsonObject body = r.jsonObject();
        const QJsonObject person = data->account(body.value(QLatin1String("user_id")).toString());
        if (person.isEmpty())
            return storeAdminNotFound(QStringLiteral("User"));
        // A person can be assigned to a store once. Ids are compared, so two people with the same
        // name do not block each other.
        for (const QJsonObject &existing : data->assignments.value(id))
            if (existing.value(QLatin1String("user")).toObject().value(QLatin1String("_id")) == person.value(QLatin1String("_id")))
                return FakeResponse::failure(409, QStringLiteral("The user already works in this store"));
        // The access level falls back to "staff" when the body has none or it is not text. The
        // user is stored in the short form, as in the seeded assignments.
        QJsonObject assignment{{QStringLiteral("_id"), storeAdminHex(5, data->next++)},
                               {QStringLiteral("user"), StoreAdminStandIn::publicUser(person)},
                               {QStringLiteral("access_level"), body.value(QLatin1String("access_level")).toString(QStringLiteral("staff"))},
                               {QStringLiteral("status"), QStringLiteral("active")}};
        if (body.contains(QLatin1String("role_id")))
            assignment.insert(QStringLiteral("role_id"), body.value(QLatin1String("role_id")));
        // Put first so that the new assignment is on page 1, where the administrator sees it
        // without paging.
        data->assignments[id].prepend(assignment);
        return FakeResponse::ok(assignment);
    }));
    // The user-stores path names no store, so the lists of the stores filled so far are searched.
    // The pointer leads into the stored list and is good only until that list changes, so it is
    // used at once and not kept.
    auto findAssignment = [data](const QString &assignmentId) -> QJsonObject * {
        for (auto it = data->assignments.begin(); it != data->assignments.end(); ++it)
            for (QJsonObject &a : it.value())
                if (a.value(QLatin1String("_id")).toString() == assignmentId)
                    return &a;
        return nullptr;
    };
    service.onHandler(patch, QStringLiteral("super-admin/user-stores/*"), [findAssignment](const FakeRequest &r) {
        if (!isAdministrator(r))
            return storeAdminForbidden();
        QJsonObject *assignment = findAssignment(storeAdminSegment(r, 2));
        if (!assignment)
            return storeAdminNotFound(QStringLiteral("Assignment"));
        const QJsonObject body = r.jsonObject();
        // Only the keys that were sent are changed. The user and the id of an assignment cannot be
        // altered here.
        for (const char *key : {"access_level", "status"})
            if (body.contains(QLatin1String(key)))
                assignment->insert(QLatin1String(key), body.value(QLatin1String(key)));
        if (body.contains(QLatin1String("role_id"))) {
            // Sending role_id as null or empty takes the role away, whereas leaving it out keeps
            // the present one.
            if (body.value(QLatin1String("role_id")).toString().isEmpty())
                assignment->remove(QStringLiteral("role_id"));
            else
                assignment->insert(QStringLiteral("role_id"), body.value(QLatin1String("role_id")));
        }
        return FakeResponse::ok(*assignment);
    });
    service.onHandler(del, QStringLiteral("super-admin/user-stores/*"), [data](const FakeRequest &r) {
        if (!isAdministrator(r))
            return storeAdminForbidden();
        const QString assignmentId = storeAdminSegment(r, 2);
        // Searches as findAssignment does, but needs the list and the place in it to remove the
        // entry, not just a pointer. It returns right after the removal, so the loop does not go
        // on over a list that has changed.
        for (auto it = data->assignments.begin(); it != data->assignments.end(); ++it)
            for (qsizetype i = 0; i < it.value().size(); ++i)
                if (it.value()[i].value(QLatin1String("_id")).toString() == assignmentId) {
                    it.value().removeAt(i);
                    return FakeResponse::ok(QJsonObject{{QStringLiteral("deleted"), true}});
                }
        return storeAdminNotFound(QStringLiteral("Assignment"));
    });
    service.onHandler(get, QStringLiteral("super-admin/users"), [data](const FakeRequest &r) {
        if (!isAdministrator(r))
            return storeAdminForbidden();
        const QString search = r.queryValue(QStringLiteral("search")).trimmed();
        QList<QJsonObject> hits;
        for (const QJsonObject &account : std::as_const(data->accounts)) {
            // An empty search matches every account. A key that an account lacks reads as empty
            // text and cannot match, so someone without a display name is still found through the
            // other fields.
            bool match = search.isEmpty();
            for (const char *key : {"display_name", "first_name", "last_name", "user_name", "email", "phone_number"})
                match = match || account.value(QLatin1String(key)).toString().contains(search, Qt::CaseInsensitive);
            if (match)
                hits.append(account);
        }
        return storeAdminPage(hits, r);
    });

    service.onHandler(get, QStringLiteral("super-admin/stores/*/staff-users"), guarded([data](const FakeRequest &r, const QString &id) {
        return storeAdminPage(data->staff.value(id), r);
    }));
    service.onHandler(post, QStringLiteral("super-admin/stores/*/staff-users"), guarded([data](const FakeRequest &r, const QString &id) {
        const QJsonObject body = r.jsonObject();
        const QString email = body.value(QLatin1String("email")).toString().trimmed();
        const QString userName = body.value(QLatin1String("username")).toString().trimmed();
        // The password is only measured here, and no later step reads it. The body calls the user
        // name "username", while the stored account calls it "user_name".
        if (email.isEmpty() || userName.isEmpty() || body.value(QLatin1String("password")).toString().size() < 8)
            return FakeResponse::failure(422, QStringLiteral("E-mail, user name and a password of 8 characters are required"));
        // Compared without regard to case, so "A@x" and "a@x" count as one address. The search
        // covers this store's staff only.
        for (const QJsonObject &member : data->staff.value(id))
            if (member.value(QLatin1String("email")).toString().compare(email, Qt::CaseInsensitive) == 0)
                return FakeResponse::failure(409, QStringLiteral("This e-mail is already in use"));
        const QString roleId = body.value(QLatin1String("role_id")).toString();
        QJsonObject role;
        // Looking only in this store's roles keeps a role id of another store from being used. The
        // role's name is needed as well, for the copy in the staff account. A store with no roles
        // has to be given one before staff can be added.
        for (const QJsonObject &candidate : data->roles.value(id))
            if (candidate.value(QLatin1String("_id")).toString() == roleId)
                role = candidate;
        if (role.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Choose a role of this store"));
        // An absent first or last name gives an undefined value, which QJsonObject does not store,
        // so the key is simply left out.
        QJsonObject member{{QStringLiteral("_id"), storeAdminHex(6, data->next++)},
                           {QStringLiteral("first_name"), body.value(QLatin1String("first_name"))},
                           {QStringLiteral("last_name"), body.value(QLatin1String("last_name"))},
                           {QStringLiteral("user_name"), userName},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("status"), QStringLiteral("active")},
                           {QStringLiteral("must_change_password"), true},
                           {QStringLiteral("role"), QJsonObject{{QStringLiteral("_id"), roleId},
                                                                {QStringLiteral("name"), role.value(QLatin1String("name"))}}}};
        if (body.contains(QLatin1String("phone")))
            member.insert(QStringLiteral("phone"), body.value(QLatin1String("phone")));
        // New staff go to the front, like new assignments, so that they are on the first page.
        data->staff[id].prepend(member);
        return FakeResponse::ok(member);
    }));
    service.onHandler(patch, QStringLiteral("super-admin/stores/*/staff-users/*/role"), guarded([data](const FakeRequest &r, const QString &id) {
        // In this path the staff id is segment 4 and the word "role" is segment 5.
        const QString staffId = storeAdminSegment(r, 4);
        const QString roleId = r.jsonObject().value(QLatin1String("role_id")).toString();
        QJsonObject role;
        for (const QJsonObject &candidate : data->roles.value(id))
            if (candidate.value(QLatin1String("_id")).toString() == roleId)
                role = candidate;
        if (role.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Choose a role of this store"));
        for (QJsonObject &member : data->staff[id])
            if (member.value(QLatin1String("_id")).toString() == staffId) {
                // Replaces the whole role object, so the id and the name change together.
                member.insert(QStringLiteral("role"), QJsonObject{{QStringLiteral("_id"), roleId},
                                                                  {QStringLiteral("name"), role.value(QLatin1String("name"))}});
                return FakeResponse::ok(member);
            }
        return storeAdminNotFound(QStringLiteral("Staff account"));
    }));

    // Gives what a form for assigning people needs in one answer: every role of the store without
    // paging, and the access levels to choose from.
    service.onHandler(get, QStringLiteral("super-admin/stores/*/access-meta"), guarded([data](const FakeRequest &, const QString &id) {
        QJsonArray roles;
        for (const QJsonObject &role : data->roles.value(id))
            roles.append(data->roleWithCount(role));
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("roles"), roles},
            {QStringLiteral("access_levels"), QJsonArray{QStringLiteral("owner"), QStringLiteral("manager"), QStringLiteral("staff")}}});
    }));
    // The same roles as access-meta, but in pages. Counts are added to the rows before the page is
    // cut.
    service.onHandler(get, QStringLiteral("super-admin/stores/*/roles"), guarded([data](const FakeRequest &r, const QString &id) {
        QList<QJsonObject> rows;
        for (const QJsonObject &role : data->roles.value(id))
            rows.append(data->roleWithCount(role));
        return storeAdminPage(rows, r);
    }));
    service.onHandler(post, QStringLiteral("super-admin/stores/*/roles"), guarded([data](const FakeRequest &r, const QString &id) {
        const QString name = r.jsonObject().value(QLatin1String("name")).toString().trimmed();
        if (name.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("A role needs a name"));
        // The code is made from the name: "Shift lead (night)" becomes "shift_lead_night_" and,
        // once empty sections are dropped, "shift_lead_night". A name written only in Khmer leaves
        // nothing, so it gets "role_" and a number from the counter instead.
        QString code = name.toLower();
        code.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
        code = code.section(u'_', 0, -1, QString::SectionSkipEmpty);
        QJsonObject role{{QStringLiteral("_id"), storeAdminHex(7, data->next++)},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("code"), code.isEmpty() ? QStringLiteral("role_%1").arg(data->next) : code},
                         {QStringLiteral("status"), QStringLiteral("active")},
                         {QStringLiteral("is_provisioned_admin"), false}};
        // No entry is made in rolePermissions, so the new role counts 0 permissions until a PUT
        // grants some.
        data->roles[id].append(role);
        return FakeResponse::ok(data->roleWithCount(role));
    }));
    // Returns the stored role, so that callers can change it in place, or null when this store has
    // no such role. Another store's role id gives null too. The pointer is good only until the
    // store's role list changes.
    auto roleAt = [data](const QString &storeId, const QString &roleId) -> QJsonObject * {
        for (QJsonObject &role : data->roles[storeId])
            if (role.value(QLatin1String("_id")).toString() == roleId)
                return &role;
        return nullptr;
    };
    service.onHandler(get, QStringLiteral("super-admin/stores/*/roles/*"), guarded([data, roleAt](const FakeRequest &r, const QString &id) {
        QJsonObject *role = roleAt(id, storeAdminSegment(r, 4));
        return role ? FakeResponse::ok(data->roleWithCount(*role)) : storeAdminNotFound(QStringLiteral("Role"));
    }));
    service.onHandler(patch, QStringLiteral("super-admin/stores/*/roles/*"), guarded([data, roleAt](const FakeRequest &r, const QString &id) {
        QJsonObject *role = roleAt(id, storeAdminSegment(r, 4));
        if (!role)
            return storeAdminNotFound(QStringLiteral("Role"));
        const QJsonObject body = r.jsonObject();
        // The name is needed in every change, even when only the status or the description is to
        // be altered.
        if (body.value(QLatin1String("name")).toString().trimmed().isEmpty())
            return FakeResponse::failure(422, QStringLiteral("A role needs a name"));
        const bool locked = role->value(QLatin1String("is_provisioned_admin")).toBool();
        // The administrator role may be sent back with its own code, as a form that posts all its
        // fields does; only a different code is refused. The check comes before any field is
        // written, so a refusal changes nothing.
        if (locked && body.contains(QLatin1String("code")) && body.value(QLatin1String("code")) != role->value(QLatin1String("code")))
            return FakeResponse::failure(422, QStringLiteral("The administrator role keeps its code"));
        // The id and is_provisioned_admin are not in the list, so a request cannot turn an
        // ordinary role into the protected one or the reverse.
        for (const char *key : {"name", "code", "description", "status"})
            if (body.contains(QLatin1String(key)))
                role->insert(QLatin1String(key), body.value(QLatin1String(key)));
        return FakeResponse::ok(data->roleWithCount(*role));
    }));
    service.onHandler(del, QStringLiteral("super-admin/stores/*/roles/*"), guarded([data](const FakeRequest &r, const QString &id) {
        const QString roleId = storeAdminSegment(r, 4);
        QList<QJsonObject> &storeRoles = data->roles[id];
        for (qsizetype i = 0; i < storeRoles.size(); ++i) {
            if (storeRoles[i].value(QLatin1String("_id")).toString() != roleId)
                continue;
            // The administrator role is protected by its flag and not by its code or place.
            if (storeRoles[i].value(QLatin1String("is_provisioned_admin")).toBool())
                return FakeResponse::failure(422, QStringLiteral("The administrator role cannot be deleted"));
            storeRoles.removeAt(i);
            // Removes the role's permissions along with it, so no entry is left behind under an id
            // that no longer exists.
            data->rolePermissions.remove(roleId);
            return FakeResponse::ok(QJsonObject{{QStringLiteral("deleted"), true}});
        }
        return storeAdminNotFound(QStringLiteral("Role"));
    }));
    service.onHandler(get, QStringLiteral("super-admin/stores/*/roles/*/permissions"),
                      guarded([data, roleAt](const FakeRequest &r, const QString &id) {
                          const QString roleId = storeAdminSegment(r, 4);
                          // The check matters because permissionsOf gives an empty list for an
                          // unknown id, which would look like a role that has nothing granted.
                          if (!roleAt(id, roleId))
                              return storeAdminNotFound(QStringLiteral("Role"));
                          // Here the list sits in an object under "data", while the PUT below
                          // answers with the list itself.
                          return FakeResponse::ok(QJsonObject{{QStringLiteral("data"), data->permissionsOf(roleId)}});
                      }));
    service.onHandler(put, QStringLiteral("super-admin/stores/*/roles/*/permissions"),
                      guarded([data, roleAt](const FakeRequest &r, const QString &id) {
                          const QString roleId = storeAdminSegment(r, 4);
                          if (!roleAt(id, roleId))
                              return storeAdminNotFound(QStringLiteral("Role"));
                          const QStringList known = data->assignableIds();
                          QStringList ids;
                          // The ids are gathered and checked before anything is stored, so one
                          // unknown id leaves the earlier permissions as they were. Known means
                          // assignable: "42" is refused although the catalog shows it.
                          for (const QJsonValue &v : r.jsonObject().value(QLatin1String("permission_ids")).toArray()) {
                              if (!known.contains(v.toString()))
                                  return FakeResponse::failure(422, QStringLiteral("Unknown permission ") + v.toString());
                              ids.append(v.toString());
                          }
                          // Replaces the whole set instead of adding to it. An empty list, or a
                          // body without one, takes every permission from the role.
                          data->rolePermissions.insert(roleId, ids);
                          return FakeResponse::ok(data->permissionsOf(roleId));
                      }));
    service.onHandler(get, QStringLiteral("super-admin/permission-catalog"), [data](const FakeRequest &r) {
        if (!isAdministrator(r))
            return storeAdminForbidden();
        // Grouped from the full catalog, so the entries that cannot be granted are listed as well.
        return FakeResponse::ok(storeAdminGroupedCatalog(data->catalog));
    });
}

// Stands after the seed tables and the installer it names; the state is made when that installer
// runs, not when this object is built.
const RouteArea storeAdminArea{"store_admin", installStoreAdminRoutes};

} // namespace

// The logo addresses that seedStoreAdmin gives to stores, eight of them, in table order. It lies
// outside the unnamed namespace so that other files can call it, and it works from the seed table
// alone, without the routes being installed.
QStringList standInAdminStoreLogoPaths()
{
    QStringList out;
    for (int n = 1; n <= kStoreAdminLogoCount; ++n)
        if (n % 3 != 0)
            out.append(storeAdminLogoPath(n));
    return out;
}

} // namespace zv::standin
