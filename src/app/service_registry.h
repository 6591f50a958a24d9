#pragma once

#include "core/di/service_locator.h"
#include "core/services/app_settings.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace zv {

class BoxStore;
struct HivePrinterProfile;
struct HiveCurrencyAuditLogEntry;
struct HiveExchangeRate;

// The records of the point-of-sale boxes (type ids 71, 72 and 73).
using PrinterProfileRecord = HivePrinterProfile;
using CurrencyAuditLogRecord = HiveCurrencyAuditLogEntry;
using ExchangeRateRecord = HiveExchangeRate;

namespace boxes {
inline const QString searchHistory = QStringLiteral("search_history");
inline const QString imageSearchHistory = QStringLiteral("image_search_history");
inline const QString posDrafts = QStringLiteral("pos_drafts");
inline const QString appUpdatePrefs = QStringLiteral("app_update_prefs");
inline const QString printerProfiles = QStringLiteral("pos_printer_profiles_v1");
inline const QString currencyAuditLogs = QStringLiteral("pos_currency_audit_logs_v1");
inline const QString exchangeRateHistory = QStringLiteral("pos_exchange_rate_history_v1");
} // namespace boxes

// Names of the label role's printer service and state holder.
inline const QString labelPrinterService = QStringLiteral("label_printer_service");
inline const QString labelPrinterCubit = QStringLiteral("label_printer_cubit");

// The composition root: opens the local boxes of `store` (with the store's recoveries) and
// registers every service, repository and state holder in `locator`, in a fixed order.
// Services and repositories are lazy single instances, state holders factories; each box is
// a single instance under its name. Runs once; a box that cannot be opened ends it with the
// box store's failure.
QCoro::Task<> initServiceRegistry(BoxStore &store, ServiceLocator &locator = sl());

// Registers the customer display's window service and controller once; any later call
// changes nothing.
void registerPosCustomerDisplayIfNeeded(ServiceLocator &locator = sl());

// Tells the picture loader the service's address, whose origin the pictures that the service's
// answers name by their path alone come from. The registry calls it on every start; a window
// that starts without the registry calls it itself.
void registerPictureOrigin(const AppSettings &settings = AppSettings::current());

} // namespace zv
