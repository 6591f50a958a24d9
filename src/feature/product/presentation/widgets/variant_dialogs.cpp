/*
 * Puts up the dialogs the variant section asks for and hands each answer back as a coroutine
 * result. Confirmation, text entry and image picking are put together here from shared widgets,
 * while the two sheets are opened through their own show functions. In the optional results
 * nullopt means that the user left without an answer, which a caller can tell from an empty text.
 * Widgets used after a co_await are held in a QPointer, because the context may go away while the
 * coroutine is suspended.
 */
#include "feature/product/presentation/widgets/variant_dialogs.h"

#include "core/services/translator.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/variant_axis_sheet.h"
#include "feature/product/presentation/widgets/variant_edit_sheet.h"
#include "shared/widgets/number_field_check.h"
#include "shared/widgets/confirm_action.h"
#include "shared/widgets/custom_upload_widget.h"
#include "shared/widgets/dialog_result.h"
#include "shared/widgets/image_picker.h"
#include "shared/widgets/plain_label.h"

#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QFileInfo>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace zv {

// Every ask of the section (deleting one or several variants, generating many) is the one
// confirmation, with Cancel as its default.
Job<bool> variantConfirm(QWidget *context, QString title, QString message, QString yes)
{
    ConfirmRequest ask;
    ask.title = std::move(title);
    ask.message = std::move(message);
    ask.confirmText = std::move(yes);
    ask.destructive = true;
    const ConfirmAnswer answer = co_await confirmAction(context, std::move(ask));
    co_return answer.confirmed;
}

// Opens a one-field dialog without blocking and suspends until it is answered. Apply and Return
// give the text exactly as typed, neither trimmed nor converted, even when a decimal was asked
// for; Cancel gives nullopt.
Job<std::optional<QString>> variantAskText(QWidget *context, VariantTextPrompt prompt)
{
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("variantTextDialog"));
    dialog->setWindowTitle(prompt.title);
    auto *column = new QVBoxLayout(dialog);
    auto *heading = plainLabel(prompt.title, dialog);
    heading->setProperty("role", QStringLiteral("dialogTitle"));
    auto *label = plainLabel(prompt.label, dialog);
    auto *fieldBox = new QWidget(dialog);
    auto *line = new QHBoxLayout(fieldBox);
    line->setContentsMargins(0, 0, 0, 0);
    if (!prompt.prefix.isEmpty())
        line->addWidget(plainLabel(prompt.prefix, fieldBox));
    auto *field = new QLineEdit(fieldBox);
    field->setObjectName(QStringLiteral("variantTextField"));
    line->addWidget(field, 1);
    // A number asked for is read as the variant rows read a price: letters or a sign are said
    // under the field and the dialog stays.
    NumberFieldCheck *check = nullptr;
    if (prompt.decimal) {
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        check = new NumberFieldCheck(field, NumberRule{0, 1e12, false, true}, fieldBox);
    }
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(t("common.cancel"), dialog);
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *apply = new QPushButton(t("common.apply"), dialog);
    apply->setObjectName(QStringLiteral("variantTextApply"));
    apply->setProperty("variant", QStringLiteral("filled"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(apply);
    column->addWidget(heading);
    column->addWidget(label);
    column->addWidget(fieldBox);
    column->addLayout(buttons);
    // Apply and Return share this step, so both pass the number check. Without a check the dialog
    // accepts at once, an empty text included.
    const auto accept = [dialog = dialog.data(), check] {
        if (!check || check->check().ok())
            dialog->accept();
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(apply, &QPushButton::clicked, dialog, accept);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, accept);
    field->setFocus();
    DeleteLaterGuard guard{dialog};
    dialog->open();
    const int answer = co_await dialogResult(dialog.data());
    // The context may have been destroyed during the wait and have taken the dialog with it, so
    // the pointer is tested before the field, a child of the dialog, is read.
    if (answer != QDialog::Accepted || !dialog)
        co_return std::nullopt;
    co_return field->text();
}

// Runs in two steps, the source choice and then the file picker. The picker answers through a
// callback, which the promise turns into a future that the coroutine can await.
Job<std::optional<PickedFile>> variantPickImage(QWidget *context)
{
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QFuture<std::optional<QString>> answer = promise->future();
    // The first call decides the answer and later calls are dropped. The lambda shares ownership
    // of the promise, so a callback that outlives this coroutine still has a valid one to test.
    auto settle = [promise](std::optional<QString> path) {
        if (promise->future().isFinished())
            return;
        promise->addResult(std::move(path));
        promise->finish();
    };
    QPointer<QWidget> held(context);
    // Tells a dismissed source choice from a made one. Without the flag the coroutine would go on
    // to await an answer that no callback is going to deliver.
    auto called = std::make_shared<bool>(false);
    // The chosen source is ignored: the gallery picker opens for whichever one is passed.
    auto pick = [held, settle, called](MediaSource) -> QCoro::Task<> {
        *called = true;
        // With the context gone there is no parent for the picker, so the answer is settled here
        // to let the waiting coroutine end.
        if (!held) {
            settle(std::nullopt);
            co_return;
        }
        FileDialogImagePicker picker;
        picker.pickFromGallery(held, settle);
        co_return;
    };
    co_await showImageSourceModal(context, pick);
    // Dismissing the source choice calls nothing: no file.
    if (!*called)
        co_return std::nullopt;
    const std::optional<QString> path = co_await answer;
    // An empty path counts as no file. Otherwise the display name is the last part of the path:
    // /tmp/red.png gives red.png.
    if (!path || path->isEmpty())
        co_return std::nullopt;
    co_return PickedFile{*path, QFileInfo(*path).fileName()};
}

Job<std::optional<VariantAxisChoice>> variantOpenAxisSheet(QWidget *context, std::shared_ptr<CurrencyRepository> currency)
{
    return VariantAxisSheet::show(context, std::move(currency));
}

Job<std::optional<VariantEditModel>> variantOpenEditSheet(QWidget *context, VariantEditRequest request,
                                                          std::shared_ptr<CurrencyRepository> currency)
{
    return VariantEditSheet::show(context, std::move(request), std::move(currency));
}

} // namespace zv
