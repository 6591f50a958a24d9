// The store's staff accounts with their roles and direct permissions. Every write changes
// the records, so a change shows on the next read. Passwords are checked, never kept.
#include "stand_in_roles.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// Plain C strings, because the table holds source literals. The empty string stands for a name
// that was left blank, and seedStaffStore still builds an account from it.
struct StaffSeed {
    const char *firstName;
    const char *lastName;
    // Read back with fromLatin1, while the two names above go through fromUtf8, so this one has to
    // stay plain ASCII.
    const char *userName;
};

// The order matters. A row's position, counted from 1, is the n that decides its id, status,
// contact details, roles and direct permissions, so a row inserted in the middle changes the
// accounts after it. Add new rows at the end. The last two rows cover blanks: number 44 has no
// user name and number 45 has no first name.
const StaffSeed kStaffSeeds[] = {
    {"សុខ", "ចាន់ថា", "sok.chantha"},     {"Dara", "Kim", "dara.kim"},          {"ស្រីពៅ", "ម៉ៅ", "sreypov"},
    {"Vannak", "Chea", "vannak.chea"},    {"បុប្ផា", "លី", "bopha.ly"},          {"Rithy", "Sam", "rithy.sam"},
    {"ចន្ទា", "ហេង", "chanda.heng"},       {"Sophea", "Ouk", "sophea.ouk"},      {"វិចិត្រ", "ពេជ្រ", "vichet"},
    {"Malis", "Tep", "malis.tep"},        {"សុភាព", "យឹម", "sopheap.yim"},      {"Piseth", "Long", "piseth"},
    {"ស្រីនាង", "គង់", "sreyneang"},       {"Kosal", "Nhem", "kosal.nhem"},      {"រតនា", "សេង", "ratana.seng"},
    {"Bunthoeun", "Pich", "bunthoeun"},   {"ធីតា", "អ៊ុំ", "thida.um"},          {"Sokha", "Meas", "sokha.meas"},
    {"វណ្ណា", "ឈុំ", "vanna.chhum"},       {"Channary", "Prak", "channary"},     {"សំណាង", "ខៀវ", "samnang"},
    {"Leakhena", "Sar", "leakhena.sar"},  {"បូរ៉ា", "សុខ", "bora.sok"},          {"Mony", "Keo", "mony.keo"},
    {"ស៊ីណាត", "ប៉ែន", "sinat.pen"},       {"Nimol", "Chhay", "nimol"},          {"រស្មី", "ទូច", "reaksmey"},
    {"Kunthea", "Van", "kunthea.van"},    {"ពិសី", "ណុប", "pisey.nop"},          {"Samphors", "Hun", "samphors"},
    {"សុវណ្ណ", "រស់", "sovann.ros"},       {"Lina", "Chan", "lina.chan"},        {"វាសនា", "អៀម", "veasna.eam"},
    {"Sothea", "Mao", "sothea.mao"},      {"ចិន្តា", "ស៊ុន", "chenda.sun"},      {"Phalla", "Nuon", "phalla"},
    {"សុគន្ធា", "ឡាយ", "sokunthea"},       {"Ratha", "Yin", "ratha.yin"},        {"ម៉ាលីស", "ជា", "malis.chea"},
    {"Visal", "Koy", "visal.koy"},        {"ស្រីល័ក្ខ", "ហ៊ាង", "sreyleak"},      {"Makara", "Soun", "makara"},
    {"ពន្លក", "ឃឹម", "ponlok.khim"},       {"Sreymom", "Lim", ""},               {"", "Touch", "touch"},
};

// Pads n with zeros to 20 digits after a four-character prefix, so an id has 24 characters and a
// given n gives the same id on every run. For n = 7 the tail is nineteen zeros and a 7.
QString staffStandInId(int n)
{
    return QStringLiteral("68a1%1").arg(n, 20, 10, QLatin1Char('0'));
}

// Spreads the statuses by remainders, so the mix is the same on every run. The tests overlap and
// the first match wins: 26 fits both the first rule (26 % 11 = 4) and the third (26 % 7 = 5) and
// is invited, while 33 fits the second and third and is suspended.
QString staffStandInStatus(int n)
{
    if (n % 11 == 4)
        return QStringLiteral("invited");
    if (n % 13 == 7)
        return QStringLiteral("suspended");
    if (n % 7 == 5)
        return QStringLiteral("inactive");
    return QStringLiteral("active");
}

struct StaffStandInStore {
    // The order here is the order in which the list route returns accounts. Created accounts go to
    // the front, so positions shift on a create or a delete; keep ids, not indexes, between
    // requests.
    QList<QJsonObject> users;
    QHash<QString, QStringList> roleIds;       // by user id, in the order given
    QHash<QString, QStringList> directIds;     // by user id
    QSet<QString> seededIds;                    // GET users/{id} answers these and the created ones
    // Number for the next created account. It starts far above the 45 seeded ones and only grows,
    // so a new id neither meets a seeded one nor reuses that of a deleted account.
    int next = 1000;

    // Scans the list from the front and gives -1 for an unknown id. Handlers must test for that
    // before they index users.
    int indexOf(const QString &id) const
    {
        for (int i = 0; i < users.size(); ++i)
            if (users[i].value(QLatin1String("_id")).toString() == id)
                return i;
        return -1;
    }
};

// The roles a user holds that still exist: a deleted role leaves its holders with it.
QStringList staffHeldRoles(const StaffStandInStore &store, const QString &userId)
{
    // The stored list keeps the dead role ids; they are filtered out on each read. The order is
    // kept, so when the first role is deleted the next surviving one becomes the main role. An
    // unknown user gives an empty list.
    QStringList held;
    for (const QString &roleId : store.roleIds.value(userId))
        if (standInRole(roleId))
            held.append(roleId);
    return held;
}

QJsonObject staffRoleRef(const QString &roleId)
{
    // Name and code are looked up on each call instead of being copied into the account, so a
    // renamed role shows up at once.
    const std::optional<QJsonObject> role = standInRole(roleId);
    if (!role)
        return QJsonObject{{QStringLiteral("_id"), roleId}, {QStringLiteral("name"), QString()}, {QStringLiteral("code"), QString()}};
    return QJsonObject{{QStringLiteral("_id"), roleId},
                       {QStringLiteral("name"), role->value(QLatin1String("name"))},
                       {QStringLiteral("code"), role->value(QLatin1String("code"))}};
}

// Walks the catalogue and not the ids, so the answer comes in catalogue order whatever the order
// of the ids. An id that is not in the catalogue drops out silently, and a repeated id adds no
// second entry.
QJsonArray staffPermissionsOf(const QStringList &ids)
{
    QJsonArray out;
    for (const QJsonObject &p : standInPermissionCatalog())
        if (ids.contains(p.value(QLatin1String("_id")).toString()))
            out.append(p);
    return out;
}

// The account with its main role (the first it holds) written in.
QJsonObject staffUserOf(const StaffStandInStore &store, int i, const FakeRequest &request)
{
    // A copy, so the role and the full avatar address written below stay out of the stored record.
    // Storing them would freeze a role that can change and a host that belongs to one request.
    QJsonObject user = store.users[i];
    const QStringList roles = staffHeldRoles(store, user.value(QLatin1String("_id")).toString());
    if (!roles.isEmpty())
        user.insert(QStringLiteral("role"), staffRoleRef(roles.first()));
    // An account without a picture gives an empty string here, which fails the slash test below.
    // An avatar value that doesn't begin with a slash, as a PATCH may have set, passes through
    // unchanged.
    const QString avatar = user.value(QLatin1String("avatar_url")).toString();
    const QString host = QString::fromLatin1(request.header("host"));
    if (avatar.startsWith(u'/') && !host.isEmpty())
        user.insert(QStringLiteral("avatar_url"), QString(QStringLiteral("http://") + host + avatar));
    return user;
}

QJsonObject staffDetailOf(const StaffStandInStore &store, int i, const FakeRequest &request)
{
    const QString id = store.users[i].value(QLatin1String("_id")).toString();
    // Starts from the direct permissions and adds those of every role still held, skipping the
    // ones already there. The order built here doesn't reach the client, since staffPermissionsOf
    // sorts by the catalogue.
    QStringList effective = store.directIds.value(id);
    for (const QString &roleId : staffHeldRoles(store, id))
        for (const QString &p : standInRolePermissionIds(roleId))
            if (!effective.contains(p))
                effective.append(p);
    QJsonObject detail{{QStringLiteral("user"), staffUserOf(store, i, request)},
                       {QStringLiteral("permissions"), staffPermissionsOf(effective)}};
    const QStringList roles = staffHeldRoles(store, id);
    if (!roles.isEmpty()) {
        // This block describes the main role alone, while the top-level permissions join the
        // direct ones with those of all held roles. An account with two roles can therefore show
        // permissions at the top that are missing here.
        QJsonObject role = staffRoleRef(roles.first());
        role.insert(QStringLiteral("permissions"), staffPermissionsOf(standInRolePermissionIds(roles.first())));
        detail.insert(QStringLiteral("role"), role);
    }
    return detail;
}

QJsonArray staffRolesOf(const StaffStandInStore &store, const QString &id)
{
    QJsonArray out;
    for (const QString &roleId : staffHeldRoles(store, id))
        out.append(staffRoleRef(roleId));
    return out;
}

// Builds the whole store from the seed table by arithmetic on n, without random numbers or the
// clock, so each start gives the same accounts. The caller shares the result among its route
// handlers.
std::shared_ptr<StaffStandInStore> seedStaffStore()
{
    auto store = std::make_shared<StaffStandInStore>();
    const QList<QJsonObject> roles = standInRoles();
    QStringList assignable;
    // Catalogue entries without an id are left out, as a direct permission is stored by its id.
    for (const QJsonObject &p : standInPermissionCatalog())
        if (p.contains(QLatin1String("_id")))
            assignable.append(p.value(QLatin1String("_id")).toString());
    // A fixed start keeps the timestamps stable. Account n is created n * 9 days later and updated
    // two days after that, so account 1 falls on days 9 and 11.
    const QDateTime start(QDate(2025, 3, 5), QTime(3, 0), Qt::UTC);
    int n = 0;
    for (const StaffSeed &seed : kStaffSeeds) {
        const QString id = staffStandInId(++n);
        const QString userName = QString::fromLatin1(seed.userName);
        QJsonObject user{{QStringLiteral("_id"), id},
                         {QStringLiteral("first_name"), QString::fromUtf8(seed.firstName)},
                         {QStringLiteral("last_name"), QString::fromUtf8(seed.lastName)},
                         {QStringLiteral("user_name"), userName},
                         {QStringLiteral("status"), staffStandInStatus(n)},
                         {QStringLiteral("created_at"), start.addDays(n * 9).toString(Qt::ISODate)},
                         {QStringLiteral("updated_at"), start.addDays(n * 9 + 2).toString(Qt::ISODate)}};
        // Numbers 3, 9, 15 and so on get no email key at all, so that clients meet accounts
        // without one. Number 44 has no user name, and its address is built from staff44 instead.
        if (n % 6 != 3)
            user.insert(QStringLiteral("email"),
                        QString((userName.isEmpty() ? QStringLiteral("staff%1").arg(n) : userName) + QStringLiteral("@zvmart.local")));
        // Every third account has no phone. The ranges keep the groups at three digits: account 1
        // gets 011 207 113, from 10 + 1, 200 + 7 and 100 + 13.
        if (n % 3 != 0)
            user.insert(QStringLiteral("phone_number"), QStringLiteral("0%1 %2 %3").arg(10 + n % 8).arg(200 + n * 7).arg(100 + n * 13 % 900));
        // Account 6 gets avatar-2.png, as 6 % 4 = 2. The path is relative to the host and matches
        // the media route at the end of installStaffRoutes; staffUserOf puts the host in front.
        if (n % 5 == 1)
            user.insert(QStringLiteral("avatar_url"), QStringLiteral("/media/staff/avatar-%1.png").arg(n % 4));
        // One account still has to change the password it was given.
        user.insert(QStringLiteral("must_change_password"), n == 2 || staffStandInStatus(n) == u"invited");
        store->users.append(user);
        store->seededIds.insert(id);
        QStringList held;
        // The empty check also protects the remainders below from a division by zero. Accounts 8,
        // 17, 26, 35 and 44 end up with no role.
        if (!roles.isEmpty() && n % 9 != 8) {
            held.append(roles[(n - 1) % roles.size()].value(QLatin1String("_id")).toString());
            if (n % 4 == 0)
                held.append(roles[(n * 3) % roles.size()].value(QLatin1String("_id")).toString());
        }
        // The two picks can land on the same role: with nine roles, account 4 gets index 3 both
        // times, from 3 % 9 and 12 % 9.
        held.removeDuplicates();
        store->roleIds.insert(id, held);
        QStringList direct;
        // Gives none to three direct permissions, by n % 4. The steps of 11 can meet again after
        // the remainder, for example when the list has 11 entries, hence the clean-up after the
        // loop.
        for (int k = 0; k < n % 4 && !assignable.isEmpty(); ++k)
            direct.append(assignable[(n * 5 + k * 11) % assignable.size()]);
        direct.removeDuplicates();
        store->directIds.insert(id, direct);
    }
    return store;
}

// Draws a 96 by 96 portrait: a pale head and shoulders on a background chosen by n. Numbers
// outside 0 to 3 are clamped, so the colour lookup stays inside its array.
QByteArray staffAvatarPng(int n)
{
    static const QColor colours[] = {QColor(0x42, 0x85, 0xF4), QColor(0xEF, 0x6C, 0x00), QColor(0x2E, 0x7D, 0x32),
                                     QColor(0x8E, 0x24, 0xAA)};
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(colours[std::clamp(n, 0, 3)]);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 215));
    painter.drawEllipse(QRectF(30, 14, 36, 36));
    // The ellipse reaches down to 120 on an image 96 high, so its lower part is cut off and the
    // rest reads as shoulders.
    painter.drawEllipse(QRectF(12, 56, 72, 64));
    // Drawing has to be finished before the image is encoded below.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A missing key, or a value that isn't an array, gives an empty list. For grant and revoke that
// means no change; for the PUT of permissions it clears the direct ones.
QStringList staffIdsOf(const QJsonObject &body, const char *key)
{
    QStringList out;
    for (const QJsonValue &v : body.value(QLatin1String(key)).toArray())
        out.append(v.toString());
    return out;
}

FakeResponse staffNotFound()
{
    return FakeResponse::failure(404, QStringLiteral("User not found"));
}

// Segments count from 0: the id is segment 1 in users/ID/status and segment 2 in
// roles/users/ID/grant. A path that is too short gives an empty string.
QString staffIdAt(const FakeRequest &request, int segment)
{
    return request.path.section(u'/', segment, segment);
}

void installStaffRoutes(zv::testing::FakeService &service)
{
    // The handlers capture this pointer by value, so they work on one shared store, which lives as
    // long as any of them does.
    const auto store = seedStaffStore();

    service.onHandler(QStringLiteral("GET"), QStringLiteral("users"), [store](const FakeRequest &request) {
        const QString search = request.queryValue(QStringLiteral("search")).trimmed();
        const QString status = request.queryValue(QStringLiteral("status"));
        // A missing or unreadable page converts to 0 and is raised to 1. A limit of 0 or less
        // becomes 20.
        const int page = std::max(1, request.queryValue(QStringLiteral("page")).toInt());
        const int asked = request.queryValue(QStringLiteral("limit")).toInt();
        const int limit = asked > 0 ? asked : 20;
        // Collects the positions of every match first, because the total in the answer counts all
        // matches and not just the page sent.
        QList<int> matching;
        for (int i = 0; i < store->users.size(); ++i) {
            const QJsonObject &u = store->users[i];
            if (!status.isEmpty() && u.value(QLatin1String("status")).toString() != status)
                continue;
            if (!search.isEmpty()) {
                bool hit = false;
                // One field containing the text is enough, whatever its case. A field the account
                // lacks reads as an empty string and doesn't match.
                for (const char *key : {"first_name", "last_name", "user_name", "email"})
                    hit = hit || u.value(QLatin1String(key)).toString().contains(search, Qt::CaseInsensitive);
                if (!hit)
                    continue;
            }
            matching.append(i);
        }
        QJsonArray rows;
        // The casts widen the product before it is formed, so a large page times a large limit
        // doesn't overflow an int. With 45 matches and a limit of 20, page 3 sends positions 40 to
        // 44; a page past the end sends no rows.
        for (qsizetype k = qsizetype(page - 1) * limit; k < matching.size() && k < qsizetype(page) * limit; ++k)
            rows.append(staffUserOf(*store, matching[k], request));
        return FakeResponse::ok(QJsonObject{
            {QStringLiteral("data"), rows},
            {QStringLiteral("meta"), QJsonObject{{QStringLiteral("total"), int(matching.size())},
                                                 {QStringLiteral("page"), page},
                                                 {QStringLiteral("limit"), limit}}}});
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("users"), [store](const FakeRequest &request) {
        const QJsonObject body = request.jsonObject();
        const QString email = body.value(QLatin1String("email")).toString().trimmed();
        const QString userName = body.value(QLatin1String("username")).toString().trimmed();
        const QString roleId = body.value(QLatin1String("role_id")).toString();
        // The checks run from the form of the input to clashes with other accounts, and nothing is
        // stored until all have passed. The request says username and phone where the record says
        // user_name and phone_number.
        if (body.value(QLatin1String("first_name")).toString().trimmed().isEmpty() || email.isEmpty() || userName.isEmpty())
            return FakeResponse::failure(422, QStringLiteral("Name, e-mail and user name are required"));
        if (body.value(QLatin1String("password")).toString().size() < 8)
            return FakeResponse::failure(422, QStringLiteral("The password needs at least 8 characters"));
        if (!standInRole(roleId))
            return FakeResponse::failure(422, QStringLiteral("Unknown role"));
        // Some accounts have no e-mail or user name, and these read as empty strings. They can't
        // clash here, because empty input was turned away above.
        for (const QJsonObject &u : store->users) {
            if (u.value(QLatin1String("email")).toString().compare(email, Qt::CaseInsensitive) == 0)
                return FakeResponse::failure(409, QStringLiteral("This e-mail is already used"));
            if (u.value(QLatin1String("user_name")).toString().compare(userName, Qt::CaseInsensitive) == 0)
                return FakeResponse::failure(409, QStringLiteral("This user name is already taken"));
        }
        const QString id = staffStandInId(store->next++);
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        QJsonObject user{{QStringLiteral("_id"), id},
                         {QStringLiteral("first_name"), body.value(QLatin1String("first_name"))},
                         {QStringLiteral("last_name"), body.value(QLatin1String("last_name"))},
                         {QStringLiteral("user_name"), userName},
                         {QStringLiteral("email"), email},
                         {QStringLiteral("status"), body.value(QLatin1String("status")).toString(QStringLiteral("active"))},
                         {QStringLiteral("must_change_password"), body.value(QLatin1String("must_change_password")).toBool()},
                         {QStringLiteral("created_at"), now},
                         {QStringLiteral("updated_at"), now}};
        if (body.contains(QLatin1String("phone")))
            user.insert(QStringLiteral("phone_number"), body.value(QLatin1String("phone")));
        // The new account goes to the front, which is why the answer below reads index 0. The id
        // must also enter the set and both maps, or GET users/{id} would not find the account.
        store->users.prepend(user);
        store->seededIds.insert(id);
        store->roleIds.insert(id, {roleId});
        store->directIds.insert(id, {});
        return FakeResponse::ok(staffUserOf(*store, 0, request));
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("users/*"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 1);
        const int i = store->seededIds.contains(id) ? store->indexOf(id) : -1;
        return i < 0 ? staffNotFound() : FakeResponse::ok(staffDetailOf(*store, i, request));
    });

    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("users/*"), [store](const FakeRequest &request) {
        const int i = store->indexOf(staffIdAt(request, 1));
        if (i < 0)
            return staffNotFound();
        // Only keys present in the body are applied, so a client can send just what changed. Other
        // keys, such as email or status, are ignored here.
        const QJsonObject body = request.jsonObject();
        // A reference into the list, so the edits land in the store. It holds as long as nothing
        // is added to or removed from users before the last use.
        QJsonObject &user = store->users[i];
        for (const char *key : {"first_name", "last_name", "avatar_url"})
            if (body.contains(QLatin1String(key)))
                user.insert(QLatin1String(key), body.value(QLatin1String(key)));
        if (body.contains(QLatin1String("phone"))) {
            const QString phone = body.value(QLatin1String("phone")).toString();
            // An empty phone removes the key, which matches the seeded accounts that have no
            // phone. A value that isn't a string also reads as empty.
            if (phone.isEmpty())
                user.remove(QStringLiteral("phone_number"));
            else
                user.insert(QStringLiteral("phone_number"), phone);
        }
        user.insert(QStringLiteral("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
        return FakeResponse::ok(staffUserOf(*store, i, request));
    });

    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("users/*"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 1);
        const int i = store->indexOf(id);
        if (i < 0)
            return staffNotFound();
        // The account's entries in the two maps and the id set go with it, so that no roles or
        // permissions stay behind for an id that no longer exists.
        store->users.removeAt(i);
        store->roleIds.remove(id);
        store->directIds.remove(id);
        store->seededIds.remove(id);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("deleted"), true}});
    });

    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("users/*/status"), [store](const FakeRequest &request) {
        const int i = store->indexOf(staffIdAt(request, 1));
        if (i < 0)
            return staffNotFound();
        const QString status = request.jsonObject().value(QLatin1String("status")).toString();
        static const QStringList known{QStringLiteral("active"), QStringLiteral("inactive"), QStringLiteral("invited"),
                                       QStringLiteral("suspended")};
        // The match is exact, including case. A missing status reads as an empty string and is
        // refused as well.
        if (!known.contains(status))
            return FakeResponse::failure(422, QStringLiteral("Unknown status"));
        store->users[i].insert(QStringLiteral("status"), status);
        return FakeResponse::ok(staffDetailOf(*store, i, request));
    });

    service.onHandler(QStringLiteral("PATCH"), QStringLiteral("users/*/reset-password"), [store](const FakeRequest &request) {
        const int i = store->indexOf(staffIdAt(request, 1));
        if (i < 0)
            return staffNotFound();
        const QJsonObject body = request.jsonObject();
        if (body.value(QLatin1String("new_password")).toString().size() < 8)
            return FakeResponse::failure(422, QStringLiteral("The password needs at least 8 characters"));
        // A missing flag counts as false, so a reset that doesn't send it clears the demand to
        // change the password.
        store->users[i].insert(QStringLiteral("must_change_password"), body.value(QLatin1String("must_change_password")).toBool());
        return FakeResponse::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("Password reset")}});
    });

    service.onHandler(QStringLiteral("PUT"), QStringLiteral("users/*/permissions"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 1);
        if (store->indexOf(id) < 0)
            return staffNotFound();
        // Replaces the whole direct list instead of adding to it. Permissions that come from roles
        // are not touched and don't appear in the answer.
        store->directIds.insert(id, staffIdsOf(request.jsonObject(), "permission_ids"));
        return FakeResponse::ok(staffPermissionsOf(store->directIds.value(id)));
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("roles/users/*"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 2);
        return store->indexOf(id) < 0 ? staffNotFound() : FakeResponse::ok(staffRolesOf(*store, id));
    });

    // The staff who hold a role, as the role's deletion names them.
    service.onHandler(QStringLiteral("GET"), QStringLiteral("roles/*/users"), [store](const FakeRequest &request) {
        const QString roleId = staffIdAt(request, 1);
        if (!standInRole(roleId))
            return FakeResponse::failure(404, QStringLiteral("Role not found"));
        // Looks at every role an account holds, not just its main one, so someone who has this
        // role second is listed too.
        QJsonArray rows;
        for (int i = 0; i < store->users.size(); ++i)
            if (staffHeldRoles(*store, store->users[i].value(QLatin1String("_id")).toString()).contains(roleId))
                rows.append(staffUserOf(*store, i, request));
        return FakeResponse::ok(rows);
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("roles/users/*/grant"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 2);
        if (store->indexOf(id) < 0)
            return staffNotFound();
        // The index operator creates a missing entry, so the account check has to come first or an
        // unknown id would gain a list. New roles go to the end, which keeps the main role; for an
        // account without roles the first one granted becomes the main role.
        QStringList &held = store->roleIds[id];
        for (const QString &roleId : staffIdsOf(request.jsonObject(), "role_ids")) {
            if (!standInRole(roleId))
                return FakeResponse::failure(422, QStringLiteral("Unknown role"));
            if (!held.contains(roleId))
                held.append(roleId);
        }
        return FakeResponse::ok(staffRolesOf(*store, id));
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("roles/users/*/revoke"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 2);
        if (store->indexOf(id) < 0)
            return staffNotFound();
        // Ids the account doesn't hold are passed over. Revoking the first role makes the next one
        // left the main role.
        for (const QString &roleId : staffIdsOf(request.jsonObject(), "role_ids"))
            store->roleIds[id].removeAll(roleId);
        return FakeResponse::ok(staffRolesOf(*store, id));
    });

    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("roles/users/*"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 2);
        if (store->indexOf(id) < 0)
            return staffNotFound();
        // Empties the list but leaves the direct permissions as they are.
        store->roleIds[id].clear();
        return FakeResponse::ok(QJsonArray{});
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("permissions/users/*/direct"), [store](const FakeRequest &request) {
        // Shows direct permissions alone; the joined set with those from roles comes from GET
        // users/{id}.
        const QString id = staffIdAt(request, 2);
        return store->indexOf(id) < 0 ? staffNotFound() : FakeResponse::ok(staffPermissionsOf(store->directIds.value(id)));
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("permissions/users/*/direct/grant"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 2);
        if (store->indexOf(id) < 0)
            return staffNotFound();
        // Already held ids are skipped, so repeating a grant changes nothing.
        QStringList &direct = store->directIds[id];
        for (const QString &p : staffIdsOf(request.jsonObject(), "permission_ids"))
            if (!direct.contains(p))
                direct.append(p);
        return FakeResponse::ok(staffPermissionsOf(direct));
    });

    service.onHandler(QStringLiteral("POST"), QStringLiteral("permissions/users/*/direct/revoke"), [store](const FakeRequest &request) {
        const QString id = staffIdAt(request, 2);
        if (store->indexOf(id) < 0)
            return staffNotFound();
        // Takes away the direct grant alone. If a held role also gives the permission, the account
        // still has it in GET users/{id}.
        for (const QString &p : staffIdsOf(request.jsonObject(), "permission_ids"))
            store->directIds[id].removeAll(p);
        return FakeResponse::ok(staffPermissionsOf(store->directIds.value(id)));
    });

    service.onHandler(QStringLiteral("GET"), QStringLiteral("/media/staff/**"), [](const FakeRequest &request) {
        // Takes the number from the file name: avatar-2.png gives 2.png after the last dash, then
        // 2 before the dot. A name without a readable number gives 0, the first colour, so this
        // route has no not-found answer.
        const QString name = request.path.section(u'/', -1);
        FakeResponse answer;
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.contentType = "image/png";
        answer.raw = staffAvatarPng(name.section(u'-', -1).section(u'.', 0, 0).toInt());
        return answer;
    });
}

const RouteArea kStaffArea{"staff", installStaffRoutes};

} // namespace

} // namespace zv::standin
