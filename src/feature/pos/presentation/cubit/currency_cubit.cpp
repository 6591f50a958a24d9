#include "feature/pos/presentation/cubit/currency_cubit.h"

#include "core/errors/error_message.h"
#include "core/utils/async.h"
#include "feature/pos/domain/repositories/currency_repository.h"

#include <QCoro/QCoroTask>
#include <QDebug>
#include <QPointer>

namespace zv {

CurrencyCubit::CurrencyCubit(std::shared_ptr<CurrencyRepository> repository, QObject *parent)
    : Cubit(CurrencyState{}, parent), m_repository(std::move(repository))
{
    connect(m_repository.get(), &CurrencyRepository::settingsChanged, this,
            [this] { detach(takeUpSavedSettings(), QStringLiteral("CurrencyCubit")); });
}

QCoro::Task<void> CurrencyCubit::takeUpSavedSettings()
{
    // Without a loading step: the selling screen keeps its figures while the new ones come.
    if (isClosed() || state().hasUnsavedChanges || state().status != CurrencyStatus::loaded)
        co_return;
    QPointer<CurrencyCubit> self(this);
    try {
        CurrencySettingsEntity settings = co_await m_repository->getSettings();
        if (self && !isClosed() && !state().hasUnsavedChanges && state().status == CurrencyStatus::loaded)
            emit(state().withSettings(std::move(settings)));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] reload error: ") + QString::fromUtf8(e.what());
    }
}

QCoro::Task<void> CurrencyCubit::loadSettings()
{
    emit(state().withStatus(CurrencyStatus::loading).withError(std::nullopt));
    QPointer<CurrencyCubit> self(this);
    try {
        CurrencySettingsEntity settings = co_await m_repository->getSettings();
        if (self)
            emit(state().withStatus(CurrencyStatus::loaded).withSettings(settings).withUnsavedChanges(false));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] loadSettings error: ") + QString::fromUtf8(e.what());
        if (self)
            emit(state().withStatus(CurrencyStatus::error).withError(errorMessage(e)));
    }
}

void CurrencyCubit::updateSettings(CurrencySettingsEntity settings)
{
    emit(state().withStatus(CurrencyStatus::loaded).withSettings(std::move(settings)).withUnsavedChanges(true));
}

QCoro::Task<void> CurrencyCubit::saveSettings()
{
    const CurrencySettingsEntity wanted = state().settings;
    emit(state().withStatus(CurrencyStatus::saving).withError(std::nullopt));
    QPointer<CurrencyCubit> self(this);
    try {
        // A bad rate is refused before anything is written.
        if (!wanted.hasValidUsdToKhrRate())
            (void)wanted.convertToUsd(0.0);
        const CurrencySettingsEntity stored = co_await m_repository->getSettings();
        if (wanted.usdToKhrRate != stored.usdToKhrRate)
            co_await m_repository->recordRateChange(author, SupportedCurrency::khr, true, wanted.usdToKhrRate,
                                                    stored.usdToKhrRate);
        co_await m_repository->saveSettings(wanted);
        qInfo().noquote() << QStringLiteral("[CurrencyCubit] Settings saved by ") + author;
        if (self)
            emit(state().withStatus(CurrencyStatus::loaded).withUnsavedChanges(false));
    } catch (const InvalidRateError &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] saveSettings error: ") + QString::fromUtf8(e.what());
        if (self)
            emit(state().withStatus(CurrencyStatus::error).withError(QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] saveSettings error: ") + QString::fromUtf8(e.what());
        if (self)
            emit(state().withStatus(CurrencyStatus::error).withError(errorMessage(e)));
    }
}

QCoro::Task<void> CurrencyCubit::loadAuditLog()
{
    QPointer<CurrencyCubit> self(this);
    try {
        QList<CurrencyAuditLogEntry> entries = co_await m_repository->getAuditLog();
        qInfo().noquote() << QStringLiteral("[CurrencyCubit] Loaded %1 audit entries").arg(entries.size());
        if (self)
            emit(state().withAuditLog(std::move(entries)));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] loadAuditLog error: ") + QString::fromUtf8(e.what());
    }
}

} // namespace zv
