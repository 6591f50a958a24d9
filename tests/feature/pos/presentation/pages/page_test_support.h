#pragma once

#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/pos/presentation/call_gate.h"
#include "support/machine_zone.h"
#include "support/toast_texts.h"

#include <QApplication>
#include <QWidget>

// Shared pieces of the sale and currency page tests.
namespace zv::testing {

// Runs a test in Cambodia's zone (+07:00, no daylight saving) and restores the zone after.
class PhnomPenhZone : public MachineZone {
public:
    PhnomPenhZone() : MachineZone("Asia/Phnom_Penh") {}
};

// Settings and audit log in memory; saving refuses an unusable rate like the real store.
class MemoryCurrencyRepository final : public CurrencyRepository {
public:
    CurrencySettingsEntity stored;
    QList<CurrencyAuditLogEntry> log;
    QDateTime now = QDateTime(QDate(2028, 3, 5), QTime(9, 7));
    int saves = 0;
    // Every call waits while it is closed.
    CallGate gate;

    QCoro::Task<CurrencySettingsEntity> getSettings() override
    {
        co_await gate.wait();
        // An explicit copy: GCC 12 moves from a member named in co_return.
        CurrencySettingsEntity copy = stored;
        co_return copy;
    }
    QCoro::Task<> saveSettings(CurrencySettingsEntity settings) override
    {
        co_await gate.wait();
        if (!settings.hasValidUsdToKhrRate())
            throw InvalidRateError("USD to KHR rate must be a finite number above 0");
        ++saves;
        stored = settings;
        co_return;
    }
    QCoro::Task<> recordRateChange(QString changedBy, SupportedCurrency currency, bool isManual, double newRate,
                                   double oldRate) override
    {
        co_await gate.wait();
        CurrencyAuditLogEntry entry;
        entry.id = QString::number(log.size() + 1);
        entry.currency = currency;
        entry.oldRate = oldRate;
        entry.newRate = newRate;
        entry.isManual = isManual;
        entry.changedBy = changedBy;
        entry.changedAt = now;
        log.prepend(entry);
        co_return;
    }
    QCoro::Task<QList<CurrencyAuditLogEntry>> getAuditLog() override
    {
        co_await gate.wait();
        QList<CurrencyAuditLogEntry> copy = log;
        co_return copy;
    }
};

template <class T> T *visibleTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<T *>(w); found && found->isVisible())
            return found;
    }
    return nullptr;
}

} // namespace zv::testing

namespace zv::testing {

inline QWidget *visibleWindowNamed(const QString &objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == objectName && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace zv::testing
