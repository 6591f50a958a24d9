/*
 * Drives a send and its audience estimate, which share one SendState but use separate fields. Each
 * job rebuilds its result from the current state after waiting, so an estimate that finishes
 * during a send leaves the send's status alone. A failed send is reported as text in the state,
 * whereas a failed estimate only becomes zero.
 */
#include "feature/platform_notification/presentation/cubit/send_cubit.h"

#include "core/errors/error_message.h"
#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {

const QString kSendCubitTag = QStringLiteral("[SendCubit]");

} // namespace

SendCubit::SendCubit(std::shared_ptr<PlatformNotificationRepository> repository, QObject *parent)
    : Cubit(SendState{}, parent), m_repository(std::move(repository))
{
}

Job<> SendCubit::previewAudience(SendNotificationRequest request)
{
    SendState estimating = state().next();
    estimating.estimating = true;
    emit(estimating);
    const auto repository = m_repository;
    AudienceEstimate estimate;
    try {
        // Going through m_estimates is what ties this call to the newest-wins rule; awaited
        // directly, a slow older answer could replace a newer estimate.
        estimate = co_await m_estimates.start(repository->previewAudience(request));
    } catch (const std::exception &e) {
        qInfo().noquote() << kSendCubitTag << "estimate failed:" << QString::fromUtf8(e.what());
        // Shown as an audience of 0; the state's error and status are not set.
        estimate = AudienceEstimate{};
    }
    SendState done = state().next();
    done.estimating = false;
    done.estimate = estimate;
    emit(done);
}

Job<std::optional<PlatformNotification>> SendCubit::send(SendNotificationRequest request)
{
    SendState sending = state().next();
    sending.status = ViewStatus::loading;
    emit(sending);
    const auto repository = m_repository;
    std::optional<PlatformNotification> created;
    std::optional<QString> failure;
    try {
        // Stays empty when the call throws, which is how the caller learns of the failure from the
        // return value.
        created = co_await repository->send(request);
    } catch (const std::exception &e) {
        qInfo().noquote() << kSendCubitTag << "send failed:" << QString::fromUtf8(e.what());
        failure = errorMessage(e);
    }
    SendState done = state().next();
    if (failure) {
        done.status = ViewStatus::failure;
        done.error = failure;
    } else {
        done.status = ViewStatus::success;
        // Set on success only. After a failure next() still carries the previous send, so read
        // `sent` together with the status.
        done.sent = created;
    }
    emit(done);
    co_return created;
}

Job<UploadedImage> SendCubit::uploadImage(QString filePath)
{
    const auto repository = m_repository;
    co_return co_await repository->uploadImage(filePath);
}

} // namespace zv
