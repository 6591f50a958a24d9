/*
 * Runs the product detail view and the edit wizard inside it. Events enter through onEvent, and a
 * handler copies the current state, alters the copy and emits it whole. Repository calls are
 * awaited between a busy state and a result state, and the state is read afresh after the wait
 * because it may have moved on. Edits gather in editData and reach the product only through the
 * service's answer to a save. Refused saves and failed requests raise failureCount, so the count
 * moves even when the message stays the same; the quiet reread after a followed change only logs
 * its failure.
 */
#include "feature/product/presentation/bloc/product_detail/product_detail_bloc.h"

#include "core/errors/error_message.h"
#include "core/services/translator.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/bloc/product_detail/product_edit_payload.h"
#include "shared/bloc/change_follower.h"

#include <QDebug>

#include <algorithm>
#include <exception>
#include <utility>

namespace zv {

// The callback captures this, so the follower must not call it once the bloc is gone.
ProductDetailBloc::ProductDetailBloc(std::shared_ptr<ProductRepository> repository, QObject *parent)
    : Bloc(ProductDetailState{}, parent), m_repository(std::move(repository)),
      m_changes(new ChangeFollower(this, {RecordKind::product},
                                   [this](QList<RecordChange> changes) { return takeChanges(std::move(changes)); }))
{
}

// Tells whether the follower is still busy with changes, which is separate from the loading and
// saving statuses in the state.
bool ProductDetailBloc::followingChange() const
{
    return m_changes->isBusy();
}

// The product an edit answered with is put in place; a change without it (variants, photos,
// stock) has the product read again without the loading view. A working copy being edited here
// is left alone: its own save decides.
Job<> ProductDetailBloc::takeChanges(QList<RecordChange> changes)
{
    if (state().status != ProductDetailStatus::loaded || !state().product || state().isEditing)
        co_return;
    // A copy, not a reference: the emits below replace the state, and the id is still needed after
    // the wait.
    const QString id = state().product->id;
    bool reread = false;
    for (const RecordChange &change : std::as_const(changes)) {
        // A removal is passed over here, so the product on show stays as it is.
        if (change.type == ChangeType::removed || !change.touches(id))
            continue;
        // The record must be this very product. A change that touches the id but carries another
        // record, or none, falls through to the reread.
        if (const auto *product = change.recordAs<Product>(); product && product->id == id) {
            auto next = state();
            next.product = *product;
            emit(std::move(next));
            continue;
        }
        // Only a flag is set, so several such changes share one request. With one change carrying
        // the product and two without it, the product is emitted once and then read once.
        reread = true;
    }
    if (!reread)
        co_return;
    try {
        Product product = co_await m_repository->getProductById(ProductDetailQuery{id, std::nullopt});
        // During the wait the user may have begun editing, or another product may have been
        // loaded. The answer is dropped then, as it would overwrite newer work or show the wrong
        // product.
        auto next = state();
        if (next.status != ProductDetailStatus::loaded || next.isEditing || !next.product || next.product->id != id)
            co_return;
        next.product = std::move(product);
        emit(std::move(next));
    } catch (const std::exception &e) {
        // The product on show is still usable, so the status and the error message are left alone.
        qInfo().noquote() << QStringLiteral("[ProductDetailBloc] quiet reread failed:") << QString::fromUtf8(e.what());
    }
}

// The event is taken by value, so it lives in the coroutine's frame. The get_if pointers point
// into that copy and stay valid while a handler is awaited.
Job<> ProductDetailBloc::onEvent(ProductDetailEvent event)
{
    if (const auto *load = std::get_if<ProductDetailLoad>(&event))
        co_await onLoad(load->query);
    else if (std::holds_alternative<ProductDetailEditToggled>(event))
        onEditToggled();
    else if (const auto *step = std::get_if<ProductDetailStepChanged>(&event))
        onStepChanged(step->step);
    else if (const auto *field = std::get_if<ProductDetailFieldUpdated>(&event))
        onFieldUpdated(field->key, field->value);
    else if (std::holds_alternative<ProductDetailSaved>(event))
        co_await onSaved();
    else if (std::holds_alternative<ProductDetailDiscarded>(event))
        co_await onDiscarded();
    else if (const auto *status = std::get_if<ProductDetailStatusChanged>(&event))
        co_await onStatusChanged(status->newStatus);
    else if (std::holds_alternative<ProductDetailDeleted>(event))
        co_await onDeleted();
    else if (std::holds_alternative<ProductDetailMarketplaceListingRequested>(event))
        co_await onMarketplaceListingRequested();
}

// The query is a copy for the same reason: onDiscarded passes a temporary. Only the status and the
// error are reset at first, so a product loaded earlier stays in the state during the wait and
// after a failure.
Job<> ProductDetailBloc::onLoad(ProductDetailQuery query)
{
    auto loading = state();
    loading.status = ProductDetailStatus::loading;
    loading.errorMessage.reset();
    emit(std::move(loading));
    try {
        Product product = co_await m_repository->getProductById(query);
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.product = std::move(product);
        emit(std::move(next));
    } catch (...) {
        auto next = state();
        next.status = ProductDetailStatus::error;
        next.errorMessage = errorMessage(std::current_exception());
        ++next.failureCount;
        emit(std::move(next));
    }
}

// Opening needs a loaded product and does nothing without one. Closing drops the working copy and
// sends nothing.
void ProductDetailBloc::onEditToggled()
{
    auto next = state();
    if (!next.isEditing) {
        if (!next.product)
            return;
        next.isEditing = true;
        // The wizard works on this copy, so the product itself stays as loaded until a save
        // succeeds.
        next.editData = productEditDataFrom(*next.product);
        next.errorMessage.reset();
        next.successMessage.reset();
    } else {
        next.isEditing = false;
        next.editData = {};
        // A refusal made inside the wizard is not shown again on the detail it closes to.
        next.errorMessage.reset();
    }
    // Both directions end on the first step with nothing unsaved.
    next.currentEditStep = 0;
    next.hasUnsavedChanges = false;
    emit(std::move(next));
}

void ProductDetailBloc::onStepChanged(int step)
{
    auto next = state();
    // Steps count from 0, so the last one is editSteps - 1. A step of -1 becomes 0, and a step
    // past the end becomes the last.
    next.currentEditStep = std::clamp(step, 0, ProductDetailState::editSteps - 1);
    emit(std::move(next));
}

// An ordinary key overwrites its value and marks the edit as unsaved, even when the new value
// equals the old one.
void ProductDetailBloc::onFieldUpdated(const QString &key, const QVariant &value)
{
    auto next = state();
    if (key == QLatin1String("edit_saved_at_once")) {
        // What the service took as it was made (a kind: "variants", "photos") is no unsaved
        // change: it is gathered, so that a discard can say what it keeps.
        QStringList kinds = next.editData.value(key).toStringList();
        if (!kinds.contains(value.toString()))
            kinds.append(value.toString());
        // The kinds are kept without duplicates: "photos", "variants", "photos" leaves ["photos",
        // "variants"]. hasUnsavedChanges keeps its earlier value.
        next.editData.insert(key, kinds);
        emit(std::move(next));
        return;
    }
    next.editData.insert(key, value);
    next.hasUnsavedChanges = true;
    emit(std::move(next));
}

// The checks run in a fixed order: name, primary category, prices, other fields. The first refusal
// ends the save before any request, moves the wizard to the step concerned and leaves the edit
// open with its data, so one save reports one problem at a time.
Job<> ProductDetailBloc::onSaved()
{
    if (!state().product)
        co_return;
    // A cleared name would be left out of the update and the old one kept: refused on its step.
    if (productEditNameBlank(state().editData)) {
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.currentEditStep = 0;
        next.editData.insert(QStringLiteral("name_missing"), true);
        next.errorMessage = t("product.create.validation.name_required");
        ++next.failureCount;
        next.successMessage.reset();
        emit(std::move(next));
        co_return;
    }
    if (!productEditHasPrimaryCategory(state().editData)) {
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.currentEditStep = 0;
        // The flag travels in the edit data beside the message, as name_missing does above.
        next.editData.insert(QStringLiteral("primary_category_missing"), true);
        next.errorMessage = t("product.edit.validation.primary_category_required");
        ++next.failureCount;
        emit(std::move(next));
        co_return;
    }
    // Prices are refused on the pricing step, before anything is sent.
    if (const std::optional<QString> refusal = productEditPriceRefusal(state().editData, *state().product)) {
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.currentEditStep = 2;
        next.errorMessage = *refusal;
        ++next.failureCount;
        next.successMessage.reset();
        emit(std::move(next));
        co_return;
    }
    // Unlike the checks above, this one brings its own step, since the refused field may sit on
    // different steps.
    if (const std::optional<EditFieldRefusal> refusal = productEditFieldRefusal(state().editData)) {
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.currentEditStep = refusal->step;
        next.errorMessage = refusal->message;
        ++next.failureCount;
        next.successMessage.reset();
        emit(std::move(next));
        co_return;
    }
    // Leaving the loaded status also makes takeChanges ignore changes that arrive during the save.
    // The progress set here is cleared on both outcomes.
    auto saving = state();
    saving.status = ProductDetailStatus::saving;
    saving.uploadProgress = 0.0;
    emit(std::move(saving));
    try {
        // Product and payload are locals, so they outlive the wait whatever happens to the state
        // meanwhile.
        const Product loaded = *state().product;
        const ProductWizardPayload payload = productPayloadFromEditData(state().editData, loaded);
        Product product = co_await m_repository->updateProduct(loaded.id, payload);
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        // The service's answer becomes the product, not the local edit data, so values the service
        // adjusted are shown as stored.
        next.product = std::move(product);
        next.isEditing = false;
        next.currentEditStep = 0;
        next.hasUnsavedChanges = false;
        next.editData = {};
        next.uploadProgress.reset();
        next.errorMessage.reset();
        next.successMessage = QStringLiteral("Product updated successfully");
        emit(std::move(next));
    } catch (...) {
        // isEditing and editData are left untouched, so the user keeps the input and can save
        // again. The status returns to loaded because the old product is still valid to show.
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.errorMessage = errorMessage(std::current_exception());
        ++next.failureCount;
        next.uploadProgress.reset();
        next.successMessage.reset();
        emit(std::move(next));
    }
}

Job<> ProductDetailBloc::onDiscarded()
{
    auto next = state();
    // What the service took during the edit stays: the product is read again to show it.
    const bool keptOnService = !next.editData.value(QStringLiteral("edit_saved_at_once")).toStringList().isEmpty();
    // The kept kinds had to be read above, before this clears the edit data that holds them.
    next.isEditing = false;
    next.editData = {};
    next.currentEditStep = 0;
    next.hasUnsavedChanges = false;
    // A refusal made inside the wizard is not shown again on the detail it closes to.
    next.errorMessage.reset();
    emit(std::move(next));
    // Runs after the wizard has closed, so the reload starts from a state without the edit. With
    // nothing kept, the product in the state is still current and no request is made.
    if (keptOnService && state().product)
        co_await onLoad(ProductDetailQuery{state().product->id, std::nullopt});
}

// The new status is not shown ahead of the answer, so a failure has nothing to undo: the old
// product simply stays.
Job<> ProductDetailBloc::onStatusChanged(ProductStatus status)
{
    if (!state().product)
        co_return;
    auto saving = state();
    saving.status = ProductDetailStatus::saving;
    saving.uploadProgress = 0.0;
    emit(std::move(saving));
    try {
        Product product = co_await m_repository->updateProductStatus(state().product->id, status);
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.product = std::move(product);
        next.uploadProgress.reset();
        next.errorMessage.reset();
        next.successMessage = QStringLiteral("Status updated to ") + identifierOf(status);
        emit(std::move(next));
    } catch (...) {
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.errorMessage = errorMessage(std::current_exception());
        ++next.failureCount;
        next.uploadProgress.reset();
        next.successMessage.reset();
        emit(std::move(next));
    }
}

// Does nothing without a product. Progress is cleared rather than set to 0.0 as in a save.
Job<> ProductDetailBloc::onDeleted()
{
    if (!state().product)
        co_return;
    auto saving = state();
    saving.status = ProductDetailStatus::saving;
    saving.uploadProgress.reset();
    saving.errorMessage.reset();
    saving.successMessage.reset();
    emit(std::move(saving));
    try {
        co_await m_repository->deleteProduct(state().product->id);
        auto next = state();
        // The product stays in the state, but the deleted status keeps takeChanges from updating
        // or rereading it.
        next.status = ProductDetailStatus::deleted;
        next.successMessage = QStringLiteral("Product deleted successfully");
        next.errorMessage.reset();
        emit(std::move(next));
    } catch (...) {
        auto next = state();
        // The product is still there after a failed delete, so the view returns to it with the
        // error.
        next.status = ProductDetailStatus::loaded;
        next.errorMessage = errorMessage(std::current_exception());
        ++next.failureCount;
        next.successMessage.reset();
        emit(std::move(next));
    }
}

// The product itself decides whether a listing can be requested; if not, the event is ignored
// without a message.
Job<> ProductDetailBloc::onMarketplaceListingRequested()
{
    if (!state().product || !state().product->canRequestMarketplaceListing())
        co_return;
    auto saving = state();
    saving.status = ProductDetailStatus::saving;
    saving.errorMessage.reset();
    emit(std::move(saving));
    try {
        Product product = co_await m_repository->requestMarketplaceListing(state().product->id);
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        // The answer replaces the product, so the check above runs on the updated one at the next
        // request.
        next.product = std::move(product);
        next.errorMessage.reset();
        emit(std::move(next));
    } catch (...) {
        auto next = state();
        next.status = ProductDetailStatus::loaded;
        next.errorMessage = errorMessage(std::current_exception());
        ++next.failureCount;
        next.successMessage.reset();
        emit(std::move(next));
    }
}

} // namespace zv
