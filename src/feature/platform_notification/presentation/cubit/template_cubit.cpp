/*
 * Keeps the template list and saves, deletes and reloads its entries. Create and update both run
 * through submit, which reports on formStatus and formError, while loading and deleting report on
 * status and error, so a failed save does not mark the list as failed. After each successful
 * change the whole list is fetched again instead of being patched locally.
 */
#include "feature/platform_notification/presentation/cubit/template_cubit.h"

#include "core/errors/error_message.h"
#include "feature/platform_notification/domain/repositories/platform_notification_repository.h"

#include <QDebug>

#include <exception>

namespace zv {

namespace {

const QString kTemplateCubitTag = QStringLiteral("[TemplateCubit]");

} // namespace

TemplateCubit::TemplateCubit(std::shared_ptr<PlatformNotificationRepository> repository, QObject *parent)
    : Cubit(TemplateState{}, parent), m_repository(std::move(repository))
{
}

Job<> TemplateCubit::load()
{
    TemplateState loading = state().next();
    loading.status = ViewStatus::loading;
    emit(loading);
    const auto repository = m_repository;
    std::optional<QString> failure;
    QList<NotificationTemplate> templates;
    try {
        templates = co_await repository->getTemplates();
    } catch (const std::exception &e) {
        qInfo().noquote() << kTemplateCubitTag << "load failed:" << QString::fromUtf8(e.what());
        failure = errorMessage(e);
    }
    // Built on the state after the wait, so a form status changed meanwhile survives. A failed
    // load keeps the templates already shown.
    TemplateState done = state().next();
    if (failure) {
        done.status = ViewStatus::failure;
        done.error = failure;
    } else {
        done.status = ViewStatus::success;
        done.templates = templates;
    }
    emit(done);
}

Job<bool> TemplateCubit::create(TemplatePayload payload)
{
    const auto repository = m_repository;
    // The lambda captures copies, not references: submit calls it later, from its own coroutine,
    // and it must own what it passes on.
    co_return co_await submit([repository, payload]() { return repository->createTemplate(payload); });
}

Job<bool> TemplateCubit::update(QString id, TemplatePayload payload)
{
    const auto repository = m_repository;
    co_return co_await submit([repository, id, payload]() { return repository->updateTemplate(id, payload); });
}

// `action` is taken by value so that its captures live as long as this coroutine. It is called
// inside the try, so an exception from starting the call is handled like one from the call itself.
Job<bool> TemplateCubit::submit(std::function<QCoro::Task<NotificationTemplate>()> action)
{
    TemplateState saving = state().next();
    saving.formStatus = ViewStatus::loading;
    emit(saving);
    std::optional<QString> failure;
    try {
        co_await action();
    } catch (const std::exception &e) {
        qInfo().noquote() << kTemplateCubitTag << "save failed:" << QString::fromUtf8(e.what());
        failure = errorMessage(e);
    }
    TemplateState done = state().next();
    if (failure) {
        done.formStatus = ViewStatus::failure;
        done.formError = failure;
        emit(done);
        co_return false;
    }
    // Emitted before the reload, so the form is finished without waiting for the list.
    done.formStatus = ViewStatus::success;
    emit(done);
    // Its outcome is not examined: a failed reload appears in status and error, and the save still
    // returns true.
    co_await load();
    co_return true;
}

Job<> TemplateCubit::remove(QString id)
{
    // No state is emitted until the delete returns; the loading status first appears with the
    // reload.
    const auto repository = m_repository;
    std::optional<QString> failure;
    try {
        co_await repository->deleteTemplate(id);
    } catch (const std::exception &e) {
        qInfo().noquote() << kTemplateCubitTag << "delete failed:" << QString::fromUtf8(e.what());
        failure = errorMessage(e);
    }
    if (failure) {
        TemplateState failed = state().next();
        // A failed delete uses the list's status, not the form's, and leaves the templates as they
        // were.
        failed.status = ViewStatus::failure;
        failed.error = failure;
        emit(failed);
        co_return;
    }
    co_await load();
}

Job<UploadedImage> TemplateCubit::uploadImage(QString filePath)
{
    // Emits no state and catches nothing, so a caller must handle the exception itself.
    const auto repository = m_repository;
    co_return co_await repository->uploadImage(filePath);
}

} // namespace zv
