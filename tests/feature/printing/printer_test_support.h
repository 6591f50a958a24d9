#pragma once

#include "core/services/app_settings.h"
#include "feature/printing/data/services/printer/printer_language_driver.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/domain/repositories/printer_profile_repository.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>

#include <memory>
#include <optional>
#include <stdexcept>

// Shared pieces of the printing delivery tests.
namespace zv::testing {

// Printers of configurations nobody set up point at this machine, never at the LAN.
inline void useLoopbackPrinterAddress()
{
    AppSettings settings = AppSettings::current();
    settings.printerDefaultAddress = QStringLiteral("127.0.0.1");
    AppSettings::setCurrent(settings);
}

inline PrinterConfig networkConfig(quint16 port, int maxRetries = 1, int retryDelayMs = 0)
{
    PrinterConfig c;
    c.ipAddress = QStringLiteral("127.0.0.1");
    c.port = port;
    c.maxRetries = maxRetries;
    c.retryDelayMs = retryDelayMs;
    return c;
}

inline ReceiptData sampleReceipt(const QString &number = QStringLiteral("R-0001"))
{
    ReceiptData r;
    r.receiptNumber = number;
    r.id = QStringLiteral("txn-42");
    r.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
    r.items = {ReceiptLineItem{QStringLiteral("Iced coffee"), 2, 2.5, 5.0, std::nullopt},
               ReceiptLineItem{QStringLiteral("Croissant"), 1, 22.0, 22.0, std::nullopt}};
    r.subtotal = 27.0;
    r.total = 27.0;
    r.paymentMethod = PosPaymentMethod::cash;
    r.cashReceived = 30.0;
    r.changeGiven = 3.0;
    return r;
}

// A driver whose bytes (or failure) the test chooses.
class ScriptedDriver final : public PrinterLanguageDriver {
public:
    explicit ScriptedDriver(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    std::optional<QString> failure;
    // How many builds fail with `failure`; below 0, all of them.
    int failures = -1;
    int builds = 0;

    QCoro::Task<QByteArray> buildReceiptBytes(ReceiptData, PrinterConfig, std::optional<ReceiptTemplateEntity>) override
    {
        co_return build();
    }
    QCoro::Task<QByteArray> buildLabelBytes(ProductLabelConfig, PrinterConfig, int) override { co_return build(); }
    QCoro::Task<QByteArray> buildTestPageBytes(PrinterConfig) override { co_return build(); }

private:
    QByteArray build()
    {
        ++builds;
        if (failure && failures != 0) {
            --failures;
            throw std::runtime_error(failure->toStdString());
        }
        return m_bytes;
    }
    QByteArray m_bytes;
};

// Manager options whose pauses are recorded and never waited.
struct RecordedPauses {
    std::shared_ptr<QList<int>> pauses = std::make_shared<QList<int>>();
    PrinterManager::Pause pause()
    {
        auto list = pauses;
        return [list](int ms) -> QCoro::Task<void> {
            list->append(ms);
            co_return;
        };
    }
};

inline PrinterManager::Options quickOptions(RecordedPauses &pauses)
{
    PrinterManager::Options o;
    o.connectTimeoutMs = 5000;
    o.writeTimeoutMs = 10000;
    o.closeDelayMs = 0;
    o.usbDiscoveryMs = 0;
    o.usbListMs = 0;
    o.pause = pauses.pause();
    return o;
}

// Profiles held in memory; `failure` makes every lookup throw. Lookup n (from 1) answers
// only once holds[n - 1] has finished, when there is such a hold.
class FakeProfileRepository final : public PrinterProfileRepository {
public:
    QList<PrinterProfileEntity> profiles;
    std::optional<QString> failure;
    QList<QFuture<void>> holds;
    int lookups = 0;

    QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) override
    {
        ++lookups;
        if (lookups <= holds.size()) {
            QFuture<void> hold = holds.at(lookups - 1);
            co_await hold;
        }
        if (failure)
            throw std::runtime_error(failure->toStdString());
        std::optional<PrinterProfileEntity> best;
        for (const PrinterProfileEntity &p : std::as_const(profiles)) {
            if (p.isDefault && p.config.profile == role && (!best || p.createdAt < best->createdAt))
                best = p;
        }
        co_return best;
    }
    // The print paths only look up defaults.
    // A copy: QCoro moves from an lvalue handed to co_return.
    QCoro::Task<QList<PrinterProfileEntity>> getAllProfiles() override
    {
        co_return QList<PrinterProfileEntity>(profiles);
    }
    QCoro::Task<void> saveProfile(PrinterProfileEntity) override { co_return; }
    QCoro::Task<void> deleteProfile(QString) override { co_return; }
    QCoro::Task<void> setDefaultProfile(QString) override { co_return; }
    QCoro::Task<std::optional<PrinterProfileEntity>> ensureDefaultProfileExists(PrinterConfig, QString) override
    {
        co_return std::nullopt;
    }
};

} // namespace zv::testing
