/*
 * Answers reads and writes of the app configuration from two in-memory records, one for the
 * customer app and one for the seller app. Installing the routes seeds a store that the GET and
 * PUT handlers share through a shared_ptr, so a PUT shows in the next GET. Nothing is written to
 * disk; a new install starts from the seeds again.
 */
#include "stand_in_accounts.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"

#include <QHash>
#include <QJsonObject>

#include <memory>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// The console's own version (project() in the top CMakeLists.txt): the seller app's latest
// version starts there, so no prompt shows until an administrator raises it.
const QString consoleVersion = QStringLiteral("0.1.0");

// Both records share the look and location fields. Any app type other than "customer" takes the
// seller branch, so a third type needs a branch of its own.
QJsonObject seededRecord(const QString &appType)
{
    QJsonObject record{{QStringLiteral("platform"), QStringLiteral("mobile")},
                       {QStringLiteral("country"), QStringLiteral("KH")},
                       {QStringLiteral("app_type"), appType},
                       {QStringLiteral("primary_color"), QStringLiteral("#FFB300")},
                       {QStringLiteral("appbar_color"), QStringLiteral("#FFB300")},
                       {QStringLiteral("appbar_text_color"), QStringLiteral("#FFFFFF")},
                       {QStringLiteral("location_default"), QStringLiteral("Phnom Penh")},
                       {QStringLiteral("theme_mode"), QStringLiteral("light")}};
    if (appType == QLatin1String("customer")) {
        record.insert(QStringLiteral("otp_provider"), QStringLiteral("firebase"));
        record.insert(QStringLiteral("campaign_name"), QStringLiteral("Khmer New Year · ចូលឆ្នាំខ្មែរ"));
        record.insert(QStringLiteral("campaign_badge"), QStringLiteral("SALE"));
        record.insert(QStringLiteral("version_config"),
                      QJsonObject{{QStringLiteral("force_update"), false},
                                  {QStringLiteral("latest_version"), QStringLiteral("2.4.0")},
                                  {QStringLiteral("release_notes"), QStringLiteral("Faster checkout · ទូទាត់លឿនជាងមុន")}});
    } else {
        record.insert(QStringLiteral("version_config"),
                      QJsonObject{{QStringLiteral("force_update"), false},
                                  {QStringLiteral("latest_version"), consoleVersion},
                                  {QStringLiteral("release_notes"),
                                   QStringLiteral("Receipt printing fixes for Sokha Mart · កែលម្អការបោះពុម្ពវិក្កយបត្រ")}});
    }
    return record;
}

struct AppConfigStore {
    // The two keys double as the list of accepted app types: both handlers test contains() first,
    // so a PUT can replace a record but never add one.
    QHash<QString, QJsonObject> records{{QStringLiteral("customer"), seededRecord(QStringLiteral("customer"))},
                                        {QStringLiteral("seller"), seededRecord(QStringLiteral("seller"))}};
};

void installAppConfigRoutes(zv::testing::FakeService &service)
{
    auto store = std::make_shared<AppConfigStore>();
    service.onHandler(QStringLiteral("GET"), QStringLiteral("app/config"), [store](const FakeRequest &request) {
        const QString appType = request.queryValue(QStringLiteral("app_type"));
        if (!store->records.contains(appType))
            return FakeResponse::failure(404, QStringLiteral("App config not found"));
        return FakeResponse::ok(store->records.value(appType));
    });
    service.onHandler(QStringLiteral("PUT"), QStringLiteral("admin/app-config/"), [store](const FakeRequest &request) {
        if (!isAdministrator(request))
            return FakeResponse::failure(403, QStringLiteral("Only platform administrators can change the app configuration"));
        const QJsonObject body = request.jsonObject();
        // A body without app_type, or with one that is not a string, gives an empty string here
        // and so ends in the 422 below.
        const QString appType = body.value(QStringLiteral("app_type")).toString();
        if (!store->records.contains(appType))
            return FakeResponse::failure(422, QStringLiteral("app_type must be customer or seller"));
        // The body replaces the whole record and is not merged: a PUT that leaves out
        // version_config also removes it from later GET answers.
        store->records.insert(appType, body);
        return FakeResponse::ok(body);
    });
}

} // namespace

// Holds the function, not its result: the records are seeded when installAppConfigRoutes runs,
// with a separate store for each call.
const RouteArea appConfigArea{"app_config", installAppConfigRoutes};

} // namespace zv::standin
