// The demo stores' own profiles, their identity verification, their Bakong merchant accounts
// and the password check that unlocks changing those accounts for five minutes.
#include "stand_in_accounts.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLinearGradient>
#include <QMap>
#include <QPainter>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// The ids double as route segments and as keys in every map of StoreProfiles, so a changed id
// moves the routes, the seeds and the picture addresses together. Riverside is also the store used
// for a caller whose sign-in names none.
const QString kStoreRiverside = QStringLiteral("65a000000000000000000001");
const QString kStoreToulKork = QStringLiteral("65a000000000000000000002");

// One picture as it is served: the bytes go out unchanged under the content type kept beside them.
struct StorePicture {
    QByteArray contentType;
    QByteArray bytes;
};

// One row of the Bakong seed table. An empty fullName or phone makes seedStoreProfiles leave that
// key out of the account, so clients meet accounts both with and without these fields.
struct StoreAccountsSeed {
    const char *id;
    const char *accountId;
    const char *fullName;
    const char *email;
    const char *phone;
    const char *currency;
    bool isDefault;
};

// The last one is unknown to Bakong: its check fails.
const StoreAccountsSeed kStoreBakongSeeds[] = {
    {"67f000000000000000000001", "zvmart_riverside@aclb", "Sok Dara · សុខ ដារ៉ា", "dara@zvmart.local", "012345678", "USD", true},
    {"67f000000000000000000002", "zvmart_riel@wing", "ZV Mart Riel", "finance@zvmart.local", "", "KHR", false},
    {"67f000000000000000000003", "chan_sreyneang@abaa", "", "sreyneang@zvmart.local", "098111222", "USD", false},
};
// Has to stay equal to the account id in the last seed row: bakong/verify compares the request
// with this text, not with the seed table.
const char *const kStoreBakongUnknownAccount = "chan_sreyneang@abaa";

// The state behind the profile and Bakong routes. The handlers hold it through one shared pointer,
// so a change made by one request is seen by the next, and it lives as long as any handler does.
struct StoreProfiles {
    QMap<QString, QJsonObject> stores;
    QHash<QString, StorePicture> pictures; // by "<store id>/<name>"
    QHash<QString, QList<QJsonObject>> accounts; // by store id
    // An entry is not removed when its five minutes pass; storeWindowOpen compares the stored end
    // with the clock, and a new correct password overwrites it.
    QHash<QString, QDateTime> windows;     // password windows by access token
    // Raised before use, so the first number handed out is 101. Uploaded pictures and new Bakong
    // accounts draw from the same counter, so numbers within either kind can have gaps.
    int nextId = 100;
};

// UTC with milliseconds, the same shape as the seeded dates, for example 2026-11-20T09:30:00.000Z,
// so stored times still sort as plain text.
QString storeNow()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// Paints a diagonal gradient with centred white text and returns it as JPEG bytes, so the demo
// needs no image files. Drawing text needs a running QGuiApplication, so this cannot be called
// before one exists.
QByteArray storeDemoPicture(int width, int height, const QColor &from, const QColor &to, const QString &text)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // The text scales with the picture: 64 pixels on the 256 pixel logo, 180 on the 720 pixel
    // banner.
    font.setPixelSize(height / 4);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    // Painting has to be finished before the image is read for saving.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore has to be declared before it and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Builds the starting state: two stores, Riverside's two pictures, and the same three Bakong
// accounts for each store. Riverside has its profile filled in, while Toul Kork leaves out the
// logo, banner, phone, e-mail and more, so both the full and the sparse case can be shown.
std::shared_ptr<StoreProfiles> seedStoreProfiles()
{
    auto profiles = std::make_shared<StoreProfiles>();
    profiles->stores.insert(kStoreRiverside,
                            QJsonObject{{QStringLiteral("_id"), kStoreRiverside},
                                        {QStringLiteral("name"), QStringLiteral("ZV Mart Riverside")},
                                        {QStringLiteral("code"), QStringLiteral("RVS")},
                                        {QStringLiteral("owner_id"), QStringLiteral("65b000000000000000000001")},
                                        {QStringLiteral("currency_id"), QStringLiteral("USD")},
                                        {QStringLiteral("status"), QStringLiteral("active")},
                                        {QStringLiteral("kyc_status"), QStringLiteral("approved")},
                                        {QStringLiteral("description"),
                                         QStringLiteral("Groceries, coffee and snacks by the river · គ្រឿងទេស កាហ្វេ និងអាហារសម្រន់")},
                                        {QStringLiteral("logo"), QString(QStringLiteral("/media/stores/") + kStoreRiverside + QStringLiteral("/logo-1"))},
                                        {QStringLiteral("banner_url"), QString(QStringLiteral("/media/stores/") + kStoreRiverside + QStringLiteral("/banner-1"))},
                                        {QStringLiteral("address"), QStringLiteral("Sisowath Quay, Daun Penh, Phnom Penh")},
                                        {QStringLiteral("phone"), QStringLiteral("023 456 789")},
                                        {QStringLiteral("contact_email"), QStringLiteral("riverside@zvmart.local")},
                                        {QStringLiteral("is_deleted"), false},
                                        {QStringLiteral("created_at"), QStringLiteral("2025-03-01T08:00:00.000Z")},
                                        {QStringLiteral("updated_at"), QStringLiteral("2026-11-20T09:30:00.000Z")}});
    profiles->stores.insert(kStoreToulKork,
                            QJsonObject{{QStringLiteral("_id"), kStoreToulKork},
                                        {QStringLiteral("name"), QStringLiteral("ZV Mart Toul Kork")},
                                        {QStringLiteral("code"), QStringLiteral("TKK")},
                                        {QStringLiteral("owner_id"), QStringLiteral("65b000000000000000000001")},
                                        {QStringLiteral("status"), QStringLiteral("pending")},
                                        {QStringLiteral("address"), QStringLiteral("Street 289, Toul Kork · ផ្លូវ ២៨៩ ទួលគោក")},
                                        {QStringLiteral("is_deleted"), false},
                                        {QStringLiteral("created_at"), QStringLiteral("2026-06-12T03:15:00.000Z")}});
    // The key is the store's logo address without "/media/stores/", which is what the picture
    // route cuts from the request path. The two have to change together or the picture answers
    // 404.
    profiles->pictures.insert(kStoreRiverside + QStringLiteral("/logo-1"),
                              StorePicture{"image/jpeg", storeDemoPicture(256, 256, QColor(0xF5, 0x7C, 0x00), QColor(0xE6, 0x51, 0x00),
                                                                          QStringLiteral("ZV"))});
    profiles->pictures.insert(kStoreRiverside + QStringLiteral("/banner-1"),
                              StorePicture{"image/jpeg", storeDemoPicture(1280, 720, QColor(0x00, 0x69, 0x5C), QColor(0x00, 0x4D, 0x40),
                                                                          QStringLiteral("ZV Mart Riverside"))});
    for (const QString &store : {kStoreRiverside, kStoreToulKork}) {
        QList<QJsonObject> accounts;
        int n = 0;
        for (const StoreAccountsSeed &seed : kStoreBakongSeeds) {
            ++n;
            QString id = QString::fromLatin1(seed.id);
            // Both stores are seeded from the same rows, so the second gets its own id prefix:
            // 67f0...01 becomes 67f1...01. Without it, one account id would stand for an account
            // in each store.
            if (store == kStoreToulKork)
                id.replace(QStringLiteral("67f0"), QStringLiteral("67f1"));
            // The dates follow the row number: rows 1, 2 and 3 are created in months 02, 03 and
            // 04. The month is written as a zero and one digit, so this holds up to row 8.
            QJsonObject account{{QStringLiteral("_id"), id},
                                {QStringLiteral("store_id"), store},
                                {QStringLiteral("account_id"), QString::fromLatin1(seed.accountId)},
                                {QStringLiteral("email"), QString::fromLatin1(seed.email)},
                                {QStringLiteral("status"), QStringLiteral("active")},
                                {QStringLiteral("currency"), QString::fromLatin1(seed.currency)},
                                {QStringLiteral("is_default"), seed.isDefault},
                                {QStringLiteral("created_at"), QStringLiteral("2026-0%1-05T02:00:00.000Z").arg(n + 1)},
                                {QStringLiteral("updated_at"), QStringLiteral("2026-0%1-05T02:00:00.000Z").arg(n + 1)}};
            // Names can hold Khmer and are read as UTF-8, while the other columns are plain Latin
            // text. An empty one gives no key at all rather than an empty string.
            if (*seed.fullName)
                account.insert(QStringLiteral("full_name"), QString::fromUtf8(seed.fullName));
            if (*seed.phone)
                account.insert(QStringLiteral("phone_number"), QString::fromLatin1(seed.phone));
            accounts.append(account);
        }
        profiles->accounts.insert(store, accounts);
    }
    return profiles;
}

// Stored pictures go out under the stand-in's own address, known once it listens.
QJsonObject storeOut(QJsonObject store, const QString &origin)
{
    // The store is taken by value, so the stored profile keeps its short address and only the
    // answer carries the full one. "/media/stores/x/logo-1" goes out as the origin, "/api/v1" and
    // that path. A store without a picture reads as empty text here, fails the slash test and
    // stays without the key.
    for (const char *key : {"logo", "banner_url"}) {
        const QString address = store.value(QLatin1String(key)).toString();
        if (address.startsWith(u'/'))
            store.insert(QLatin1String(key), QString(origin + QStringLiteral("/api/v1") + address));
    }
    return store;
}

// Gives the access token after "Bearer ", seven characters with the space, or an empty string when
// the header is absent or has another scheme. The match is case-sensitive.
QString storeBearer(const FakeRequest &r)
{
    const QByteArray header = r.header("authorization");
    return header.startsWith("Bearer ") ? QString::fromUtf8(header.mid(7)) : QString();
}

// The store of the caller: its sign-in's store, else the first demo store.
QString storeOfCaller(const FakeRequest &r)
{
    const QString id = signedInUser(r).value(QStringLiteral("store_id")).toString();
    return id.isEmpty() ? kStoreRiverside : id;
}

// A token without an entry yields an invalid QDateTime, which Qt orders before any valid one, so
// it counts as closed. An empty token is refused before the lookup. The end moment itself still
// counts as open.
bool storeWindowOpen(const StoreProfiles &profiles, const FakeRequest &r)
{
    const QString token = storeBearer(r);
    return !token.isEmpty() && profiles.windows.value(token) >= QDateTime::currentDateTimeUtc();
}

// One shared refusal, so a closed window looks the same on adding a default account, changing an
// account and deleting one.
FakeResponse storeWindowRefusal()
{
    return FakeResponse::failure(403, QStringLiteral("Password verification required"));
}

// The path is split before it is decoded, so an encoded slash inside an id stays part of that id
// instead of cutting it short.
QString storeLastSegment(const FakeRequest &r)
{
    return QUrl::fromPercentEncoding(r.path.section(u'/', -1).toUtf8());
}

// Copies the fields a client may set onto an account, for both adding and changing. Anything else
// in the body, such as _id, store_id or status, is ignored. It does not touch other accounts:
// after it, callers run storeKeepOneDefault if the account is now the default.
void storeApplyAccount(QJsonObject &account, const QJsonObject &body)
{
    // These three change only when the body carries them as text; otherwise the present value
    // stays, which is how a new account keeps its USD currency.
    for (const char *key : {"account_id", "email", "currency"})
        if (body.value(QLatin1String(key)).isString())
            account.insert(QLatin1String(key), body.value(QLatin1String(key)).toString().trimmed());
    // These two are optional and follow the body fully: left out or blank means removed. A client
    // that changes another field has to send them again to keep them.
    for (const char *key : {"phone_number", "full_name"}) {
        const QString text = body.value(QLatin1String(key)).toString().trimmed();
        if (text.isEmpty())
            account.remove(QLatin1String(key));
        else
            account.insert(QLatin1String(key), text);
    }
    if (body.value(QStringLiteral("is_default")).isBool())
        account.insert(QStringLiteral("is_default"), body.value(QStringLiteral("is_default")).toBool());
    account.insert(QStringLiteral("updated_at"), storeNow());
}

// One default per store: the newest default wins.
void storeKeepOneDefault(QList<QJsonObject> &accounts, const QString &defaultId)
{
    // Only clears the flag on the others. The caller has already set it on the account named by
    // defaultId, which is skipped here.
    for (QJsonObject &account : accounts)
        if (account.value(QStringLiteral("_id")).toString() != defaultId)
            account.insert(QStringLiteral("is_default"), false);
}

// Registers reading and changing a store, its verification answer and the pictures. The pictures
// come from the same state that PATCH writes to, so an uploaded logo can be fetched at the address
// in the answer.
void installStoreProfileRoutes(zv::testing::FakeService &service, const std::shared_ptr<StoreProfiles> &profiles)
{
    // The handlers ask the service for its origin on each request instead of copying it now. They
    // are held by that service, so the plain pointer has to stay valid as long as they can be
    // called.
    zv::testing::FakeService *svc = &service;
    // Only the seeded ids: "stores/*" would also answer "stores/revenue" and its neighbours.
    for (const QString &id : {kStoreRiverside, kStoreToulKork}) {
        service.onHandler(QStringLiteral("GET"), QStringLiteral("stores/") + id, [profiles, svc, id](const FakeRequest &) {
            return FakeResponse::ok(storeOut(profiles->stores.value(id), svc->origin()));
        });
        // Matches the seeded profiles: Riverside is approved, and Toul Kork is still pending and
        // answers 404 as a store that has submitted nothing.
        service.onHandler(QStringLiteral("GET"), QStringLiteral("stores/") + id + QStringLiteral("/kyc"), [id](const FakeRequest &) {
            if (id != kStoreRiverside)
                return FakeResponse::failure(404, QStringLiteral("No verification submitted yet"));
            return FakeResponse::ok(QJsonObject{{QStringLiteral("store_id"), id},
                                                {QStringLiteral("status"), QStringLiteral("approved")},
                                                {QStringLiteral("submission_date"), QStringLiteral("2025-03-02T04:00:00.000Z")}});
        });
        // Accepts a JSON body as well as a form with parts. Text parts are merged into the JSON
        // fields, replacing a field of the same name, so that one loop below handles both; picture
        // parts are stored directly.
        service.onHandler(QStringLiteral("PATCH"), QStringLiteral("stores/") + id, [profiles, svc, id](const FakeRequest &r) {
            QJsonObject &store = profiles->stores[id];
            QJsonObject fields = r.jsonObject();
            for (const auto &part : r.parts) {
                if (part.name == QLatin1String("logo") || part.name == QLatin1String("banner")) {
                    // A new address per upload, so that no cached old picture is shown.
                    const QString name = part.name + u'-' + QString::number(++profiles->nextId);
                    // The earlier picture stays under its own key, so an address handed out before
                    // the upload still answers.
                    profiles->pictures.insert(id + u'/' + name,
                                              StorePicture{part.contentType.isEmpty() ? QByteArray("image/jpeg") : part.contentType, part.data});
                    // The form calls the part "banner" but the profile keeps it as "banner_url";
                    // the logo has the same name in both.
                    store.insert(part.name == QLatin1String("logo") ? QStringLiteral("logo") : QStringLiteral("banner_url"),
                                 QString(QStringLiteral("/media/stores/") + id + u'/' + name));
                } else {
                    fields.insert(part.name, QString::fromUtf8(part.data));
                }
            }
            // A request that does not send the name passes, since an absent field is not a string.
            // A name of spaces only is refused.
            if (fields.value(QStringLiteral("name")).isString() && fields.value(QStringLiteral("name")).toString().trimmed().isEmpty())
                return FakeResponse::failure(422, QStringLiteral("The store name is required"));
            // The list is what a client may edit; fields such as code or owner_id are ignored. A
            // field that was not sent keeps its value, while one sent blank is removed from the
            // profile.
            for (const char *key : {"name", "description", "address", "phone", "contact_email", "status"}) {
                if (!fields.contains(QLatin1String(key)))
                    continue;
                const QString text = fields.value(QLatin1String(key)).toString().trimmed();
                if (text.isEmpty())
                    store.remove(QLatin1String(key));
                else
                    store.insert(QLatin1String(key), text);
            }
            store.insert(QStringLiteral("updated_at"), storeNow());
            return FakeResponse::ok(storeOut(store, svc->origin()));
        });
    }
    service.onHandler(QStringLiteral("GET"), QStringLiteral("media/stores/**"), [profiles](const FakeRequest &r) {
        // Drops the first two segments: "media/stores/65a0.../logo-1" becomes "65a0.../logo-1",
        // the key used in pictures.
        const QString key = r.path.section(u'/', 2);
        // constFind leaves the map as it is, so asking for unknown pictures does not fill it with
        // empty entries.
        const auto it = profiles->pictures.constFind(key);
        if (it == profiles->pictures.constEnd())
            return FakeResponse::failure(404, QStringLiteral("No such picture"));
        FakeResponse answer;
        // A picture has no JSON value; its bytes go in raw, with the content type they were stored
        // with.
        answer.json = QJsonValue(QJsonValue::Undefined);
        answer.raw = it->bytes;
        answer.contentType = it->contentType;
        return answer;
    });
}

// Registers the password check and the Bakong account routes. A client first posts to
// auth/verify-password, which opens a window for its token; PUT and DELETE need that window, and
// POST needs it only for a new default account.
void installStoreBakongRoutes(zv::testing::FakeService &service, const std::shared_ptr<StoreProfiles> &profiles)
{
    service.onHandler(QStringLiteral("POST"), QStringLiteral("auth/verify-password"), [profiles](const FakeRequest &r) {
        // Read on every request, so the environment variable can change while the service runs.
        const QString demo = qEnvironmentVariable("ZV_STAND_IN_DEMO_PASSWORD", QStringLiteral("Demo1234!"));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // A wrong password is an ordinary answer with verified set to false, not an error status.
        // Its expiry is the present moment, and a window opened earlier for the token is left
        // alone.
        if (r.jsonObject().value(QStringLiteral("password")).toString() != demo)
            return FakeResponse::ok(QJsonObject{{QStringLiteral("verified"), false},
                                                {QStringLiteral("expires_at"), now.toString(Qt::ISODateWithMs)}});
        // 300 seconds from now. Entering the password again starts the five minutes afresh instead
        // of adding to them.
        const QDateTime until = now.addSecs(5 * 60);
        const QString token = storeBearer(r);
        // The window belongs to a token, so without one there is nothing to record it under.
        if (!token.isEmpty())
            profiles->windows.insert(token, until);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("verified"), true},
                                            {QStringLiteral("expires_at"), until.toString(Qt::ISODateWithMs)}});
    });
    service.onHandler(QStringLiteral("GET"), QStringLiteral("store/bakong/accounts"), [profiles](const FakeRequest &r) {
        const QList<QJsonObject> &accounts = profiles->accounts[storeOfCaller(r)];
        // Zero, a negative number or text that is not a number counts as 1, and 500 is cut to 100.
        const int limit = std::clamp(r.queryValue(QStringLiteral("limit")).toInt(), 1, 100);
        QJsonArray data;
        for (int i = 0; i < accounts.size() && i < limit; ++i)
            data.append(accounts.at(i));
        return FakeResponse::ok(data);
    });
    service.onHandler(QStringLiteral("POST"), QStringLiteral("store/bakong/accounts"), [profiles](const FakeRequest &r) {
        const QJsonObject body = r.jsonObject();
        // A new default account takes the store's KHQR payments: it needs the password window.
        if (body.value(QStringLiteral("is_default")).toBool() && !storeWindowOpen(*profiles, r))
            return storeWindowRefusal();
        // The account id needs at least three characters after trimming, the e-mail only an at
        // sign.
        if (body.value(QStringLiteral("account_id")).toString().trimmed().size() < 3
            || !body.value(QStringLiteral("email")).toString().contains(u'@'))
            return FakeResponse::failure(422, QStringLiteral("Account ID and e-mail are required"));
        const QString store = storeOfCaller(r);
        QList<QJsonObject> &accounts = profiles->accounts[store];
        // Compares the trimmed id because storeApplyAccount stores it trimmed; " a@b " and "a@b"
        // are therefore the same account. Only the caller's own store is searched, so two stores
        // may link the same one.
        for (const QJsonObject &account : accounts)
            if (account.value(QStringLiteral("account_id")).toString() == body.value(QStringLiteral("account_id")).toString().trimmed())
                return FakeResponse::failure(409, QStringLiteral("This Bakong account is already linked"));
        // The counter is padded to five digits, so 101 ends the id as 00101. The prefix 67f2 keeps
        // new accounts apart from the seeded 67f0 and 67f1 ones. USD and the cleared default flag
        // are starting values that the body may replace next.
        QJsonObject account{{QStringLiteral("_id"), QStringLiteral("67f2000000000000000%1").arg(++profiles->nextId, 5, 10, QLatin1Char('0'))},
                            {QStringLiteral("store_id"), store},
                            {QStringLiteral("status"), QStringLiteral("active")},
                            {QStringLiteral("currency"), QStringLiteral("USD")},
                            {QStringLiteral("is_default"), false},
                            {QStringLiteral("created_at"), storeNow()}};
        storeApplyAccount(account, body);
        accounts.append(account);
        // Runs after the append and spares the new id, so the account just added is the one that
        // stays default.
        if (account.value(QStringLiteral("is_default")).toBool())
            storeKeepOneDefault(accounts, account.value(QStringLiteral("_id")).toString());
        return FakeResponse::ok(account);
    });
    service.onHandler(QStringLiteral("PUT"), QStringLiteral("store/bakong/accounts/*"), [profiles](const FakeRequest &r) {
        if (!storeWindowOpen(*profiles, r))
            return storeWindowRefusal();
        QList<QJsonObject> &accounts = profiles->accounts[storeOfCaller(r)];
        const QString id = storeLastSegment(r);
        for (QJsonObject &account : accounts) {
            if (account.value(QStringLiteral("_id")).toString() != id)
                continue;
            // Works on the stored account through the reference, so the change is kept without
            // writing it back.
            storeApplyAccount(account, r.jsonObject());
            const QJsonObject changed = account;
            if (changed.value(QStringLiteral("is_default")).toBool())
                storeKeepOneDefault(accounts, id);
            return FakeResponse::ok(changed);
        }
        return FakeResponse::failure(404, QStringLiteral("Bakong account not found"));
    });
    service.onHandler(QStringLiteral("DELETE"), QStringLiteral("store/bakong/accounts/*"), [profiles](const FakeRequest &r) {
        if (!storeWindowOpen(*profiles, r))
            return storeWindowRefusal();
        QList<QJsonObject> &accounts = profiles->accounts[storeOfCaller(r)];
        const QString id = storeLastSegment(r);
        // Comparing the sizes before and after tells whether the id was there at all, which
        // decides between 404 and success.
        const auto before = accounts.size();
        accounts.erase(std::remove_if(accounts.begin(), accounts.end(),
                                      [&](const QJsonObject &a) { return a.value(QStringLiteral("_id")).toString() == id; }),
                       accounts.end());
        if (accounts.size() == before)
            return FakeResponse::failure(404, QStringLiteral("Bakong account not found"));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("id"), id}});
    });
    // Keeps no state and needs no window; the outcome depends only on the account id, so the same
    // id gives the same answer each time.
    service.onHandler(QStringLiteral("POST"), QStringLiteral("bakong/verify"), [](const FakeRequest &r) {
        FakeResponse answer = r.jsonObject().value(QStringLiteral("account_id")).toString() == QLatin1String(kStoreBakongUnknownAccount)
                                  ? FakeResponse::failure(422, QStringLiteral("Bakong does not know this account"))
                                  : FakeResponse::ok(QJsonObject{{QStringLiteral("verified"), true}});
        // The national system takes a moment; the demo shows each check in turn.
        answer.delayMs = 350;
        return answer;
    });
}

// Seeds the state once and hands the same pointer to both installers. Calling it again for another
// service gives that one its own fresh stores.
void installStoreRoutes(zv::testing::FakeService &service)
{
    auto profiles = seedStoreProfiles();
    installStoreProfileRoutes(service, profiles);
    installStoreBakongRoutes(service, profiles);
}

// Has to stay below the id strings: objects of one file are initialised from top to bottom, and
// the installer named here reads those ids when it seeds.
const RouteArea storeArea{"store", installStoreRoutes};

} // namespace

} // namespace zv::standin
