/*
 * Loads and saves a store profile and publishes the progress as StoreState alternatives. A load
 * goes from loading to loaded or error. A save goes through updating to updated, which stays until
 * acknowledgeUpdate turns it into loaded. The verification status comes from loadStore;
 * updateStore carries it along from the state it started in.
 */
#include "feature/store/presentation/cubit/store_cubit.h"

#include "core/errors/error_message.h"
#include "feature/store/domain/repositories/store_repository.h"

#include <QStringBuilder>

namespace zv {

namespace {

struct StoreAndKyc {
    std::optional<StoreModel> store;
    std::optional<KycStatusModel> kyc;
};

// Initial, loading and error hold no profile and give two empty optionals. The results are copies,
// so they stay valid after the next emit.
StoreAndKyc extractStoreKyc(const StoreState &state)
{
    if (const auto *s = std::get_if<StoreLoaded>(&state))
        return {s->store, s->kycStatus};
    if (const auto *s = std::get_if<StoreUpdating>(&state))
        return {s->store, s->kycStatus};
    if (const auto *s = std::get_if<StoreUpdated>(&state))
        return {s->store, s->kycStatus};
    return {};
}

QString storeStateKycText(const std::optional<KycStatusModel> &kyc)
{
    return kyc ? kyc->toString() : QStringLiteral("null");
}

} // namespace

// The outer QString joins the parts at once, while the temporaries from toString still live.
QString storeStateText(const StoreState &state)
{
    if (std::holds_alternative<StoreInitial>(state))
        return QStringLiteral("StoreState.initial()");
    if (std::holds_alternative<StoreLoading>(state))
        return QStringLiteral("StoreState.loading()");
    if (const auto *s = std::get_if<StoreLoaded>(&state))
        return QString(u"StoreState.loaded(store: " % s->store.toString() % u", kycStatus: " % storeStateKycText(s->kycStatus) % u')');
    if (const auto *s = std::get_if<StoreUpdating>(&state))
        return QString(u"StoreState.updating(store: " % s->store.toString() % u", kycStatus: " % storeStateKycText(s->kycStatus) % u')');
    if (const auto *s = std::get_if<StoreUpdated>(&state))
        return QString(u"StoreState.updated(store: " % s->store.toString() % u", kycStatus: " % storeStateKycText(s->kycStatus) % u')');
    // The five other alternatives have returned by now, so std::get finds StoreError here.
    return QString(u"StoreState.error(message: " % std::get<StoreError>(state).message % u')');
}

StoreCubit::StoreCubit(std::shared_ptr<StoreRepository> repository, QObject *parent)
    : Cubit(StoreInitial{}, parent), m_repository(std::move(repository))
{
}

Job<void> StoreCubit::loadStore(QString storeId)
{
    // The local copy keeps the repository alive while the coroutine is suspended.
    std::shared_ptr<StoreRepository> repository = m_repository;
    emit(StoreLoading{});
    // Both reads start now and run side by side; the verification read never fails.
    auto storeRead = repository->getStore(storeId);
    auto kycRead = repository->getKycStatus(storeId);
    // This wait stands outside the try because the read is not expected to throw. A failure of the
    // store read surfaces at its own co_await below.
    std::optional<KycStatusModel> kyc = co_await std::move(kycRead);
    try {
        StoreModel store = co_await std::move(storeRead);
        emit(StoreLoaded{std::move(store), std::move(kyc)});
    } catch (const std::exception &error) {
        emit(StoreError{errorMessage(error)});
    }
}

Job<void> StoreCubit::updateStore(QString storeId, UpdateStorePayload payload)
{
    std::shared_ptr<StoreRepository> repository = m_repository;
    // Taken before the first emit, which replaces the state. Started from error, for example, both
    // parts are empty: the save then shows loading, and its success gives updated without a
    // verification status.
    const StoreAndKyc before = extractStoreKyc(state());
    if (before.store)
        emit(StoreUpdating{*before.store, before.kyc});
    else
        emit(StoreLoading{});
    try {
        StoreModel saved = co_await repository->updateStore(storeId, std::move(payload));
        emit(StoreUpdated{std::move(saved), before.kyc});
    } catch (const std::exception &error) {
        if (before.store)
            emit(StoreLoaded{*before.store, before.kyc});
        emit(StoreError{errorMessage(error)});
    }
}

void StoreCubit::acknowledgeUpdate()
{
    // The pointer looks into the current state; StoreLoaded copies both parts before emit replaces
    // it.
    if (const auto *updated = std::get_if<StoreUpdated>(&state()))
        emit(StoreLoaded{updated->store, updated->kycStatus});
}

} // namespace zv
