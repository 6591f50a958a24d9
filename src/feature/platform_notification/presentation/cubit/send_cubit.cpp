#include "feature/platform_notification/presentation/cubit/send_cubit.h"

#include "core/errors/error_message.h"
#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"

#include <QDebug>
#include <QPointer>

#include <exception>

namespace zv {

namespace {

const QString kSendCubitTag = QStringLiteral("[SendCubit]");

} // namespace

SendCubit::SendCubit(std::shared_ptr<PlatformNotificationRepository> repository, QObject *parent)
    : Cubit(SendState{}, parent), m_repository(std::move(repository))
{
}

QCoro::Task<> SendCubit::previewAudience(SendNotificationRequest request)
{
    const quint64 serial = ++m_estimateSerial;
    SendState estimating = state().next();
    estimating.estimating = true;
    emit(estimating);
    const auto repository = m_repository;
    QPointer<SendCubit> self(this);
    AudienceEstimate estimate;
    try {
        estimate = co_await repository->previewAudience(request);
    } catch (const std::exception &e) {
        qInfo().noquote() << kSendCubitTag << "estimate failed:" << QString::fromUtf8(e.what());
        estimate = AudienceEstimate{};
    }
    if (!self || serial != self->m_estimateSerial)
        co_return;
    SendState done = self->state().next();
    done.estimating = false;
    done.estimate = estimate;
    self->emit(done);
}

QCoro::Task<std::optional<PlatformNotification>> SendCubit::send(SendNotificationRequest request)
{
    SendState sending = state().next();
    sending.status = ViewStatus::loading;
    emit(sending);
    const auto repository = m_repository;
    QPointer<SendCubit> self(this);
    std::optional<PlatformNotification> created;
    std::optional<QString> failure;
    try {
        created = co_await repository->send(request);
    } catch (const std::exception &e) {
        qInfo().noquote() << kSendCubitTag << "send failed:" << QString::fromUtf8(e.what());
        failure = errorMessage(e);
    }
    if (!self)
        co_return created;
    SendState done = self->state().next();
    if (failure) {
        done.status = ViewStatus::failure;
        done.error = failure;
    } else {
        done.status = ViewStatus::success;
        done.sent = created;
    }
    self->emit(done);
    co_return created;
}

QCoro::Task<UploadedImage> SendCubit::uploadImage(QString filePath)
{
    const auto repository = m_repository;
    co_return co_await repository->uploadImage(filePath);
}

} // namespace zv
