/*
 * Sets up a fake service: installRoutes clears the shared sales, hooks in the answer filter and
 * the permission gate, and then adds the sign-in routes and those of each registered area. Areas
 * register themselves by constructing a RouteArea, which only stores their install function until
 * then. The sign-in handlers share one seed object, so a changed password or profile name shows in
 * later requests. A sign-in without a known store hands the demo account a temporary token, which
 * the store selection trades for a real one. Each real access token is passed to recordIssuedToken
 * along with its user before the answer goes out.
 */
#include "stand_in_routes.h"
#include "stand_in_permission_gate.h"

#include "stand_in_accounts.h"
#include "stand_in_media.h"
#include "stand_in_sales_store.h"

#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QUuid>

#include <map>
#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// The seeded sign-in data. The demo password can be replaced through the environment.
// The platform administrator's account: no store of its own, same password as the demo account.
struct AdminSeed {
    QString email = QStringLiteral("admin@zv.local");
    QString phone = QStringLiteral("098765432");
    // The e-mail matches in any letter case, the phone number only digit for digit. Blanks around
    // the identifier are dropped first.
    bool is(const QString &identifier) const
    {
        const QString id = identifier.trimmed();
        return id.compare(email, Qt::CaseInsensitive) == 0 || id == phone;
    }
    // Each call issues new random tokens, so signing in twice gives two separate ones. The user
    // record has no "store_id", unlike those of the other two accounts.
    QJsonObject signedIn() const
    {
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject user{{QStringLiteral("_id"), QStringLiteral("65b000000000000000000002")},
                               {QStringLiteral("user_name"), QStringLiteral("admin")},
                               {QStringLiteral("first_name"), QStringLiteral("Sokha")},
                               {QStringLiteral("last_name"), QStringLiteral("Chan")},
                               {QStringLiteral("email"), email},
                               {QStringLiteral("phone_number"), phone},
                               {QStringLiteral("user_type"), QStringLiteral("admin")}};
        recordIssuedToken(token, QStringLiteral("admin"), user);
        return QJsonObject{{QStringLiteral("access_token"), token},
                           {QStringLiteral("refresh_token"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {QStringLiteral("user"), user}};
    }
};

// The demo store's cashier: one store, only the counter's permissions (the users area answers them).
struct CashierSeed {
    QString email = QStringLiteral("cashier@zv.local");
    QString phone = QStringLiteral("011223344");
    // Repeats the first entry of SignInSeed::stores, and the two have to be kept alike by hand.
    // The login compares a requested store with this "_id".
    QJsonObject store{{QStringLiteral("_id"), QStringLiteral("65a000000000000000000001")},
                      {QStringLiteral("name"), QStringLiteral("ZV Mart Riverside")},
                      {QStringLiteral("code"), QStringLiteral("RVS")},
                      {QStringLiteral("status"), QStringLiteral("active")}};
    bool is(const QString &identifier) const
    {
        const QString id = identifier.trimmed();
        return id.compare(email, Qt::CaseInsensitive) == 0 || id == phone;
    }
    // The store comes from the account itself, so no store id is passed in; the login handler
    // refuses a different one before it calls this.
    QJsonObject signedIn() const
    {
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject user{{QStringLiteral("_id"), kLimitedStaffId},
                               {QStringLiteral("user_name"), QStringLiteral("cashier")},
                               {QStringLiteral("first_name"), QStringLiteral("ស្រីមុំ")},
                               {QStringLiteral("last_name"), QStringLiteral("Keo")},
                               {QStringLiteral("email"), email},
                               {QStringLiteral("phone_number"), phone},
                               {QStringLiteral("store_id"), store.value(QStringLiteral("_id")).toString()},
                               {QStringLiteral("user_type"), QStringLiteral("store")}};
        recordIssuedToken(token, QStringLiteral("store"), user);
        return QJsonObject{{QStringLiteral("access_token"), token},
                           {QStringLiteral("refresh_token"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {QStringLiteral("user"), user}};
    }
};

// State of the sign-in routes, created anew on each install. A password reset, changed names and
// open temporary tokens therefore last until the next install and no longer.
struct SignInSeed {
    AdminSeed admin;
    CashierSeed staff;
    QString email = QStringLiteral("demo@zv.local");
    QString phone = QStringLiteral("012345678");
    // The fallback applies only while the variable is unset. The login checks all three accounts
    // against this one value.
    QString password = qEnvironmentVariable("ZV_STAND_IN_DEMO_PASSWORD", QStringLiteral("Demo1234!"));
    QString code = QStringLiteral("123456"); // every e-mailed code of the stand-in
    QJsonArray stores{
        QJsonObject{{QStringLiteral("_id"), QStringLiteral("65a000000000000000000001")},
                    {QStringLiteral("name"), QStringLiteral("ZV Mart Riverside")},
                    {QStringLiteral("code"), QStringLiteral("RVS")},
                    {QStringLiteral("status"), QStringLiteral("active")}},
        QJsonObject{{QStringLiteral("_id"), QStringLiteral("65a000000000000000000002")},
                    {QStringLiteral("name"), QStringLiteral("ZV Mart Toul Kork")},
                    {QStringLiteral("code"), QStringLiteral("TKK")},
                    {QStringLiteral("status"), QStringLiteral("active")}}};
    // Tokens given out by a login that still has to choose a store. Each one leaves the set when
    // it is used.
    QSet<QString> tempTokens;
    QString firstName = QStringLiteral("Demo");
    QString lastName = QStringLiteral("Seller");

    bool isDemo(const QString &identifier) const
    {
        const QString id = identifier.trimmed();
        return id.compare(email, Qt::CaseInsensitive) == 0 || id == phone;
    }
    // Empty text matches no store, which is how a login without "store_id" ends up at the store
    // selection.
    bool hasStore(const QString &id) const
    {
        for (const QJsonValue &store : stores)
            if (store.toObject().value(QStringLiteral("_id")).toString() == id)
                return true;
        return false;
    }
    // Built on demand because the names can change through the profile route; a stored copy would
    // go on showing the old ones.
    QJsonObject user(const QString &storeId) const
    {
        return QJsonObject{{QStringLiteral("_id"), QStringLiteral("65b000000000000000000001")},
                           {QStringLiteral("user_name"), QStringLiteral("demo")},
                           {QStringLiteral("first_name"), firstName},
                           {QStringLiteral("last_name"), lastName},
                           {QStringLiteral("email"), email},
                           {QStringLiteral("phone_number"), phone},
                           {QStringLiteral("store_id"), storeId},
                           {QStringLiteral("user_type"), QStringLiteral("store")}};
    }
    // Does not check the store id. Callers either ask hasStore first or pass the id of the first
    // seeded store.
    QJsonObject signedIn(const QString &storeId) const
    {
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        recordIssuedToken(token, QStringLiteral("store"), user(storeId));
        return QJsonObject{{QStringLiteral("access_token"), token},
                           {QStringLiteral("refresh_token"), QUuid::createUuid().toString(QUuid::WithoutBraces)},
                           {QStringLiteral("user"), user(storeId)}};
    }
};

// A missing key and a value that is not text both read as empty text, so a code sent as a JSON
// number does not match.
QString field(const FakeRequest &request, const char *key)
{
    return request.jsonObject().value(QLatin1String(key)).toString();
}

// The handlers outlive this function, so each captures the shared pointer by value and keeps the
// seed alive.
void installSignInRoutes(zv::testing::FakeService &service)
{
    auto seed = std::make_shared<SignInSeed>();
    const QString get = QStringLiteral("GET"), post = QStringLiteral("POST"), patch = QStringLiteral("PATCH");

    // An unknown identifier is a normal answer with found set to false, not an error. The
    // administrator is found but has no stores, so a caller has to look at the flag and not at the
    // empty list.
    service.onHandler(get, QStringLiteral("auth/user-stores"), [seed](const FakeRequest &request) {
        if (seed->admin.is(request.queryValue(QStringLiteral("identifier"))))
            return FakeResponse::ok(QJsonObject{{QStringLiteral("found"), true}, {QStringLiteral("stores"), QJsonArray{}}});
        if (seed->staff.is(request.queryValue(QStringLiteral("identifier"))))
            return FakeResponse::ok(QJsonObject{{QStringLiteral("found"), true}, {QStringLiteral("stores"), QJsonArray{seed->staff.store}}});
        const bool found = seed->isDemo(request.queryValue(QStringLiteral("identifier")));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("found"), found},
                                            {QStringLiteral("stores"), found ? seed->stores : QJsonArray{}}});
    });
    // Tries the administrator, then the cashier, then the demo account. An unknown identifier and
    // a wrong password end in the same 401 text, so the answer does not tell which of them was
    // wrong.
    service.onHandler(post, QStringLiteral("auth/login"), [seed](const FakeRequest &request) {
        if (seed->admin.is(field(request, "identifier"))) {
            if (field(request, "password") != seed->password)
                return FakeResponse::failure(401, QStringLiteral("Invalid email or password"));
            return FakeResponse::ok(seed->admin.signedIn());
        }
        if (seed->staff.is(field(request, "identifier"))) {
            if (field(request, "password") != seed->password)
                return FakeResponse::failure(401, QStringLiteral("Invalid email or password"));
            const QString storeId = field(request, "store_id");
            // With a single store there is nothing to choose, so a missing store id signs the
            // cashier straight in. Only a different id is refused.
            if (!storeId.isEmpty() && storeId != seed->staff.store.value(QStringLiteral("_id")).toString())
                return FakeResponse::failure(403, QStringLiteral("You are not a member of this store"));
            return FakeResponse::ok(seed->staff.signedIn());
        }
        if (!seed->isDemo(field(request, "identifier")) || field(request, "password") != seed->password)
            return FakeResponse::failure(401, QStringLiteral("Invalid email or password"));
        const QString storeId = field(request, "store_id");
        // A known store completes the sign-in in one step. Without one, or with an id that is not
        // in the list, the answer asks for a choice and carries the temporary token for it.
        if (seed->hasStore(storeId))
            return FakeResponse::ok(seed->signedIn(storeId));
        const QString temp = QUuid::createUuid().toString(QUuid::WithoutBraces);
        seed->tempTokens.insert(temp);
        return FakeResponse::ok(QJsonObject{{QStringLiteral("store_select_required"), true},
                                            {QStringLiteral("temp_token"), temp},
                                            {QStringLiteral("stores"), seed->stores}});
    });
    service.onHandler(post, QStringLiteral("auth/select-store"), [seed](const FakeRequest &request) {
        const QString storeId = field(request, "store_id");
        // Removing reports whether the token was present, so one call both checks it and uses it
        // up. This happens before the store is looked at, so after a 404 a new login is needed.
        if (!seed->tempTokens.remove(field(request, "temp_token")))
            return FakeResponse::failure(401, QStringLiteral("Sign-in expired, please sign in again"));
        if (!seed->hasStore(storeId))
            return FakeResponse::failure(404, QStringLiteral("Store not found"));
        return FakeResponse::ok(seed->signedIn(storeId));
    });
    // Nothing is sent or stored here. The later steps compare with the fixed code of the seed, so
    // they do not depend on this call having been made.
    service.onHandler(post, QStringLiteral("auth/forgot-password"), [seed](const FakeRequest &request) {
        if (!seed->isDemo(field(request, "identifier")))
            return FakeResponse::failure(404, QStringLiteral("No account for this email or phone number"));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("Reset code sent")}});
    });
    // Leaves no trace of the success, which is why the reset below takes the code again and checks
    // it itself.
    service.onHandler(post, QStringLiteral("auth/verify-reset-otp"), [seed](const FakeRequest &request) {
        if (field(request, "code") != seed->code)
            return FakeResponse::failure(400, QStringLiteral("Invalid or expired code"));
        return FakeResponse::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("Code verified")}});
    });
    service.onHandler(patch, QStringLiteral("auth/reset-password"), [seed](const FakeRequest &request) {
        if (!seed->isDemo(field(request, "identifier")) || field(request, "code") != seed->code)
            return FakeResponse::failure(400, QStringLiteral("Invalid or expired code"));
        // Changes the value shared by all three accounts, so the administrator and the cashier
        // sign in with the new password too.
        seed->password = field(request, "new_password");
        return FakeResponse::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("Password reset")}});
    });
    service.onHandler(post, QStringLiteral("auth/register/store"), [](const FakeRequest &) {
        return FakeResponse::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("Verification code sent")}});
    });
    // Signs in the demo account at its first store, whatever details were sent when registering,
    // as the registration route keeps none of them.
    service.onHandler(post, QStringLiteral("auth/verify-otp"), [seed](const FakeRequest &request) {
        if (field(request, "code") != seed->code)
            return FakeResponse::failure(400, QStringLiteral("Invalid or expired code"));
        return FakeResponse::ok(seed->signedIn(seed->stores.first().toObject().value(QStringLiteral("_id")).toString()));
    });
    service.on(post, QStringLiteral("auth/resend-verification"),
               FakeResponse::ok(QJsonObject{{QStringLiteral("message"), QStringLiteral("Verification email sent")}}));
    // Both names are overwritten, so the body has to carry both even if only one changes. The
    // answer is a complete new sign-in with its own tokens and the updated user.
    service.onHandler(patch, QStringLiteral("my/profile"), [seed](const FakeRequest &request) {
        seed->firstName = field(request, "first_name");
        seed->lastName = field(request, "last_name");
        return FakeResponse::ok(seed->signedIn(seed->stores.first().toObject().value(QStringLiteral("_id")).toString()));
    });
}

} // namespace

namespace {
// The map lives inside the function because RouteArea objects in other source files may be
// constructed before this file's own globals. The first call creates it, whichever file that comes
// from.
std::map<QString, std::function<void(zv::testing::FakeService &)>> &areas()
{
    static std::map<QString, std::function<void(zv::testing::FakeService &)>> registered;
    return registered;
}
} // namespace

// Only stores the function. A second area with the same name replaces the first, so names have to
// be unique.
RouteArea::RouteArea(const char *name, std::function<void(zv::testing::FakeService &)> install)
{
    areas()[QString::fromLatin1(name)] = std::move(install);
}

void installRoutes(zv::testing::FakeService &service)
{
    // The fake answers "health" itself. A new stand-in starts without sales, as its shifts do.
    SalesStore::shared().clear();
    // The origin is asked for when an answer passes through the filter, not at install time, so it
    // may still be unknown here.
    service.setAnswerFilter([&service](const QJsonValue &body) { return withOwnOrigin(body, service.origin()); });
    service.setRequestGate(&refusedForPermission);
    installSignInRoutes(service);
    // The map is sorted by name, so areas install alphabetically and not in the order they
    // registered, which can differ from build to build.
    for (const auto &[name, install] : areas())
        install(service);
}

} // namespace zv::standin
