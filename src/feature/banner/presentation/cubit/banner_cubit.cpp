/*
 * Holds the banner list and the progress of saves, and turns repository calls into states. A load
 * or delete moves the list status, while a create or update moves the form status, so a failed
 * save leaves the shown list alone. Successful writes reload the list, and changes announced from
 * elsewhere refresh it quietly. Writes made here are marked as own, so that this holder doesn't
 * also follow their notices.
 */
#include "feature/banner/presentation/cubit/banner_cubit.h"

#include "core/errors/error_message.h"
#include "feature/banner/domain/repositories/banner_repository.h"
#include "shared/bloc/change_follower.h"

#include <QStringList>

#include <exception>

namespace zv {

// The array is indexed by the enum's value, so its order must match BannerStatus; a new status
// needs its name at the same position.
QString bannerStatusText(BannerStatus status)
{
    static const char *const names[] = {"initial", "loading", "success", "failure"};
    return QStringLiteral("BannerStatus.") + QLatin1String(names[int(status)]);
}

QString BannerState::toString() const
{
    QStringList list;
    for (const BannerModel &banner : banners)
        list.append(banner.toString());
    auto shown = [](const std::optional<QString> &text) { return text ? *text : QStringLiteral("null"); };
    return QStringLiteral("BannerState(status: ") + bannerStatusText(status) + QStringLiteral(", banners: [")
        + list.join(QStringLiteral(", ")) + QStringLiteral("], errorMessage: ") + shown(errorMessage)
        + QStringLiteral(", formStatus: ") + bannerStatusText(formStatus) + QStringLiteral(", formErrorMessage: ")
        + shown(formErrorMessage) + u')';
}

BannerCubit::BannerCubit(std::shared_ptr<BannerRepository> repository, QObject *parent)
    : Cubit(BannerState{}, parent), m_repository(std::move(repository))
{
    // Subscribes to banner records only; each batch of changes ends up in takeChanges.
    m_changes = new ChangeFollower(this, {RecordKind::banner},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); });
}

Job<> BannerCubit::loadBanners(std::optional<BannerListQuery> query)
{
    // The local copy keeps the repository alive while the request is suspended, independent of
    // this object's member.
    auto repository = m_repository;
    // Only the status and the failure text change here: the banners of the last load stay in the
    // state while the new ones are fetched.
    emit(state().withStatus(BannerStatus::loading, std::nullopt));
    std::exception_ptr failure;
    QList<BannerModel> banners;
    try {
        banners = co_await repository->getBanners(query.value_or(kDefaultBannerListQuery));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        emit(state().withStatus(BannerStatus::failure, errorMessage(failure)));
    else
        emit(state().withStatus(BannerStatus::success).withBanners(std::move(banners)));
}

// The shared course of create and update: form status to loading, send, then either failure and
// false, or success, a reload and true. A reload that fails shows in the list status but doesn't
// change the answer, since the save itself went through.
Job<bool> BannerCubit::save(std::function<QCoro::Task<>()> send)
{
    emit(state().withFormStatus(BannerStatus::loading, std::nullopt));
    std::exception_ptr failure;
    try {
        // This holder reads its own save back; the notice tells the other pages.
        const auto own = m_changes->ownWrite();
        // The own-write marker lives to the end of the try block, so it covers exactly the sending
        // and is gone before the reload starts.
        co_await send();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit(state().withFormStatus(BannerStatus::failure, errorMessage(failure)));
        co_return false;
    }
    emit(state().withFormStatus(BannerStatus::success));
    co_await loadBanners();
    co_return true;
}

Job<bool> BannerCubit::createBanner(BannerCreateRequest request)
{
    auto repository = m_repository;
    // Captures of a coroutine lambda live in the lambda object, not in its frame. They are copies,
    // and save keeps the function as its parameter until the sending has finished.
    auto send = [repository, request]() -> QCoro::Task<> { (void)co_await repository->createBanner(request); };
    co_return co_await save(send);
}

Job<bool> BannerCubit::updateBanner(QString id, BannerUpdateRequest request)
{
    auto repository = m_repository;
    auto send = [repository, id, request]() -> QCoro::Task<> { (void)co_await repository->updateBanner(id, request); };
    co_return co_await save(send);
}

// Reports through the list status rather than the form status, because no form is involved. After
// a success the reload sets the final status.
Job<> BannerCubit::deleteBanner(QString id)
{
    auto repository = m_repository;
    emit(state().withStatus(BannerStatus::loading, std::nullopt));
    std::exception_ptr failure;
    try {
        const auto own = m_changes->ownWrite();
        co_await repository->deleteBanner(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        emit(state().withStatus(BannerStatus::failure, errorMessage(failure)));
        co_return;
    }
    co_await loadBanners();
}

bool BannerCubit::followingChange() const
{
    return m_changes->isBusy();
}

// A banner changed elsewhere (a form with a holder of its own): the list is read again without
// the loading view.
Job<> BannerCubit::takeChanges(QList<RecordChange> changes)
{
    (void)changes;
    // Only a list already on show is refreshed. During a load, after a failure or before the first
    // load the notice is dropped, so it can't replace those states.
    if (state().status != BannerStatus::success)
        co_return;
    auto repository = m_repository;
    try {
        QList<BannerModel> banners = co_await repository->getBanners(kDefaultBannerListQuery);
        // Replaces the banners alone; the status and both failure texts keep their values, so the
        // view doesn't flicker through loading.
        emit(state().withBanners(std::move(banners)));
    } catch (const std::exception &) {
        // What is shown stays; the next load says what failed.
    }
}

} // namespace zv
