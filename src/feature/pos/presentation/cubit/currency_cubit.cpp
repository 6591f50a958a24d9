/*
 * Moves the currency settings between the repository and the state that listeners see. Each
 * operation derives a new CurrencyState from the current one and emits it; loading and saving end
 * in loaded or error, while updateSettings only changes the state and marks it as edited. That
 * mark and the status together decide whether a settingsChanged signal may replace the settings
 * held here. The audit log is read apart from this and leaves the status alone.
 */
#include "feature/pos/presentation/cubit/currency_cubit.h"

#include "core/errors/error_message.h"
#include "feature/pos/domain/repositories/currency_repository.h"

#include <QDebug>

namespace zv {

CurrencyCubit::CurrencyCubit(std::shared_ptr<CurrencyRepository> repository, QObject *parent)
    : Cubit(CurrencyState{}, parent), m_repository(std::move(repository))
{
    // Passing this as the context ends the connection when the cubit is destroyed, so the lambda
    // cannot run on a dead object.
    connect(m_repository.get(), &CurrencyRepository::settingsChanged, this,
            [this] { (void)takeUpSavedSettings(); });
}

// Only a loaded state without edits is refreshed: a load or save under way brings its own result,
// and an idle or failed state waits for loadSettings.
Job<> CurrencyCubit::takeUpSavedSettings()
{
    // Without a loading step: the selling screen keeps its figures while the new ones come.
    if (isClosed() || state().hasUnsavedChanges || state().status != CurrencyStatus::loaded)
        co_return;
    try {
        // The conditions are tested again after this wait, since an edit or a save may have begun
        // meanwhile and must not be overwritten.
        CurrencySettingsEntity settings = co_await m_repository->getSettings();
        if (!state().hasUnsavedChanges && state().status == CurrencyStatus::loaded)
            emit(state().withSettings(std::move(settings)));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] reload error: ") + QString::fromUtf8(e.what());
    }
}

Job<> CurrencyCubit::loadSettings()
{
    emit(state().withStatus(CurrencyStatus::loading).withError(std::nullopt));
    try {
        CurrencySettingsEntity settings = co_await m_repository->getSettings();
        // A load drops unsaved edits: the stored settings replace them and the mark is cleared.
        emit(state().withStatus(CurrencyStatus::loaded).withSettings(settings).withUnsavedChanges(false));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] loadSettings error: ") + QString::fromUtf8(e.what());
        emit(state().withStatus(CurrencyStatus::error).withError(errorMessage(e)));
    }
}

void CurrencyCubit::updateSettings(CurrencySettingsEntity settings)
{
    emit(state().withStatus(CurrencyStatus::loaded).withSettings(std::move(settings)).withUnsavedChanges(true));
}

Job<> CurrencyCubit::saveSettings()
{
    // Copied before the first wait, so the same values are checked, compared and written even if
    // the state changes meanwhile.
    const CurrencySettingsEntity wanted = state().settings;
    emit(state().withStatus(CurrencyStatus::saving).withError(std::nullopt));
    // The writes go on to the end when the holder closes meanwhile: a recorded rate change is
    // always followed by the settings it records.
    auto write = [](std::shared_ptr<CurrencyRepository> repository, CurrencySettingsEntity wanted) -> QCoro::Task<> {
        // Repository and settings arrive as parameters, not captures: parameters live in the
        // coroutine frame, captures in the lambda object, which ends with saveSettings. With 4100
        // stored and 4000 wanted, the audit entry gets 4000, then 4100; equal rates record
        // nothing.
        const CurrencySettingsEntity stored = co_await repository->getSettings();
        if (wanted.usdToKhrRate != stored.usdToKhrRate)
            co_await repository->recordRateChange(author, SupportedCurrency::khr, true, wanted.usdToKhrRate,
                                                  stored.usdToKhrRate);
        co_await repository->saveSettings(wanted);
        qInfo().noquote() << QStringLiteral("[CurrencyCubit] Settings saved by ") + author;
    };
    try {
        // A bad rate is refused before anything is written.
        if (!wanted.hasValidUsdToKhrRate())
            (void)wanted.convertToUsd(0.0);
        co_await write(m_repository, wanted);
        emit(state().withStatus(CurrencyStatus::loaded).withUnsavedChanges(false));
    } catch (const InvalidRateError &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] saveSettings error: ") + QString::fromUtf8(e.what());
        // This error's own text is shown, while others go through errorMessage. Handlers are tried
        // in order, so the specific one stands first.
        emit(state().withStatus(CurrencyStatus::error).withError(QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] saveSettings error: ") + QString::fromUtf8(e.what());
        // The unsaved mark is not touched, so the edits stay in the state for another try.
        emit(state().withStatus(CurrencyStatus::error).withError(errorMessage(e)));
    }
}

Job<> CurrencyCubit::loadAuditLog()
{
    try {
        QList<CurrencyAuditLogEntry> entries = co_await m_repository->getAuditLog();
        qInfo().noquote() << QStringLiteral("[CurrencyCubit] Loaded %1 audit entries").arg(entries.size());
        emit(state().withAuditLog(std::move(entries)));
    } catch (const std::exception &e) {
        // A failure is only logged; the entries loaded earlier stay.
        qWarning().noquote() << QStringLiteral("[CurrencyCubit] loadAuditLog error: ") + QString::fromUtf8(e.what());
    }
}

} // namespace zv
