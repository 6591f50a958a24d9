/*
 * Carries out the changes to a product's variant list as coroutines: generating variants from
 * attribute combinations, adding, editing and deleting them, bulk edits, and picture uploads. The
 * operations share m_variants, the selection, the upload marks and the busy flags, and render and
 * propagate follow a change to show it and hand it to the owner. With a product id the repository
 * is called as well; without one the list alone changes. The list can change at a co_await, so
 * code that resumes finds its row again by local id instead of keeping an index. A failed service
 * call ends as a toast, not as an exception from the operation.
 */
#include "feature/product/presentation/widgets/variant_section.h"

#include "core/services/translator.h"
#include "core/theme/app_theme.h"
#include "core/utils/job.h"
#include "core/utils/money.h"
#include "feature/pos/domain/repositories/currency_repository.h"
#include "feature/product/presentation/widgets/price_input.h"
#include "feature/product/presentation/widgets/variant_amounts.h"
#include "feature/product/presentation/widgets/variant_dialogs.h"
#include "feature/product/presentation/widgets/variant_row.h"
#include "feature/product/presentation/widgets/variant_section_rules.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/app_network_image.h"
#include "shared/widgets/arc_spinner.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/svg_icon.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QJsonValue>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace zv {

// Works out the combinations the list lacks, then takes one of two paths. Without a product id the
// records are made in one go in memory; with one, each is created on the service in turn, and a
// failure costs only that combination.
Job<> VariantManagementSection::generateVariants(VariantAxisChoice choice)
{
    // A total above zero means a run is under way, so a second call ends here instead of sharing
    // its counters.
    if (choice.axes.isEmpty() || m_generateTotal > 0)
        co_return;
    // Taken against the present list, so attributes the list already holds are not made twice.
    // When nothing is left the call ends before any question or redraw.
    const QList<OrderedVariantMap> fresh = variantFreshCombinations(choice.axes, m_variants);
    if (fresh.isEmpty())
        co_return;
    // The limit itself passes without a question: 100 new variants start at once, 101 ask first.
    if (fresh.size() > generateAskAbove) {
        const bool yes = co_await m_deps.confirm(
            this, t("product.edit.variants.generate_many_title"),
            t("product.edit.variants.generate_many_message", {{"count", QString::number(fresh.size())}}),
            t("product.edit.variants.generate_many_yes"));
        if (!yes)
            co_return;
    }
    // Tested after the question, so a product id that arrived while the dialog was open sends the
    // run to the service.
    if (!apiEnabled()) {
        for (const OrderedVariantMap &combo : fresh) {
            VariantEditModel record;
            record.localId = newLocalId();
            record.price = choice.defaultPrice;
            record.stock = choice.defaultStock;
            record.attributes = combo;
            record.imageIds = QStringList();
            // The default price is noted as already committed, so leaving the new row's price
            // field untouched is an equal commit.
            m_committedCents.insert(record.localId, money::centsFromDollars(record.price));
            m_variants.append(record);
        }
        render();
        propagate();
        co_return;
    }
    // The copies hold for the whole run: the repository stays alive across the awaits, and all
    // creations go to the same product even if setProductId is called meanwhile.
    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    m_bulkBusy = true;
    m_stopGenerating = false;
    m_generateDone = 0;
    // Set before render, since generating() reads this total. It must return to zero at the end,
    // or later runs would stop at the first check.
    m_generateTotal = int(fresh.size());
    render();
    int unreported = 0;
    bool madeAny = false;
    for (const OrderedVariantMap &combo : fresh) {
        // The stop request is read only between creations. One already sent is awaited to its end,
        // and its variant is kept in the list.
        if (m_stopGenerating)
            break;
        std::optional<ProductVariant> created;
        std::exception_ptr failure;
        try {
            // Built in the order of the combination's entries, so the service receives the axes in
            // the order they were chosen.
            json::OrderedObject attributes;
            for (const auto &[name, value] : combo.entries())
                attributes.insert(name, QJsonValue::fromVariant(value));
            created = co_await repository->createVariant(attributes, productId, choice.defaultPrice, choice.defaultStock);
        } catch (...) {
            failure = std::current_exception();
        }
        // Counts attempts, not successes, so the progress reaches the total even when some
        // creations fail.
        ++m_generateDone;
        if (failure) {
            notify(AppMessageType::error, t("product.edit.variants.create_failed", {{"error", variantFailureText(failure)}}));
            renderHeader();
            continue;
        }
        const VariantEditModel record = variantFromCreated(*created, combo, choice.defaultStock);
        madeAny = true;
        m_committedCents.insert(record.localId, money::centsFromDollars(record.price));
        m_variants.append(record);
        // Only the new row is drawn; the others have not changed.
        renderHeader();
        placeRows(false);
        // With 45 successful creations the owner is told after the 20th and the 40th, and the last
        // 5 are reported after the loop. Failures do not count towards the 20.
        if (++unreported >= generateReportEvery) {
            unreported = 0;
            propagate();
        }
    }
    // The run's state is cleared before the redraw, so the section is drawn as idle again, also
    // after a stop.
    m_bulkBusy = false;
    m_generateDone = 0;
    m_generateTotal = 0;
    m_stopGenerating = false;
    render();
    // Zero here means the last batch was reported inside the loop, as with exactly 40 successes,
    // or that nothing was made.
    if (unreported > 0)
        propagate();
    if (madeAny)
        savedOnService(true);
}

// A cancelled sheet leaves the list as it was. Otherwise this completes only when the whole
// generation run has, because it awaits it.
Job<> VariantManagementSection::openAxisSheet()
{
    const std::optional<VariantAxisChoice> choice = co_await m_deps.openAxisSheet(this, m_deps.currency);
    if (!choice)
        co_return;
    co_await generateVariants(*choice);
}

// Asks once for the whole selection, then removes it in two passes: rows the service never stored
// go at once, and stored rows go one by one as the service confirms each.
Job<> VariantManagementSection::bulkDeleteSelected()
{
    if (m_selected.isEmpty())
        co_return;
    const bool yes = co_await m_deps.confirm(
        this, t("product.edit.variants.delete_variants_title"),
        t("product.edit.variants.delete_variants_message", {{"count", QString::number(m_selected.size())}}),
        t("product.edit.variants.delete_all"));
    if (!yes)
        co_return;
    QList<std::pair<QString, QString>> remote;
    QStringList local;
    // Walks a copy of the selection, so the loop does not depend on m_selected. A selected id with
    // no row left counts as local, where removing it from the list matches nothing.
    for (const QString &localId : QStringList(m_selected)) {
        const qsizetype i = indexOf(localId);
        const QString id = i < 0 ? QString() : m_variants[i].id.value_or(QString());
        if (id.isEmpty())
            local.append(localId);
        else
            remote.append({localId, id});
    }
    for (const QString &localId : local) {
        m_variants.removeIf([&localId](const VariantEditModel &v) { return v.localId == localId; });
        dropRow(localId);
    }
    render();
    propagate();
    if (remote.isEmpty())
        co_return;
    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    m_bulkBusy = true;
    render();
    bool deletedAny = false;
    for (const auto &[localId, id] : remote) {
        std::exception_ptr failure;
        try {
            co_await repository->deleteVariant(productId, id); // no ask: asked above through variantConfirm, the one confirmation
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            notify(AppMessageType::error, t("product.edit.variants.delete_failed_generic", {{"error", variantFailureText(failure)}}));
            // The row stays in the list when the service refuses, and the loop goes on with the
            // next one.
            continue;
        }
        const QString gone = localId;
        m_variants.removeIf([&gone](const VariantEditModel &v) { return v.localId == gone; });
        dropRow(gone);
        // Redrawn after each deletion so that rows vanish as they go, while the owner gets the
        // shortened list once, after the loop.
        render();
        deletedAny = true;
    }
    propagate();
    if (deletedAny)
        savedOnService();
    m_bulkBusy = false;
    render();
}

// Gives the selected variants numbered SKUs from one typed prefix. The list changes first, for all
// of them, and the service is then updated variant by variant; a failed update does not take the
// new SKU out of the list.
Job<> VariantManagementSection::bulkEditSku()
{
    if (m_selected.isEmpty())
        co_return;
    const std::optional<QString> typed = co_await m_deps.askText(
        this, VariantTextPrompt{t("product.edit.variants.bulk_set_sku_title", {{"count", QString::number(m_selected.size())}}),
                                t("product.edit.variants.bulk_sku_prefix_label"), QString(), false});
    if (!typed || typed->trimmed().isEmpty())
        co_return;
    // The codes are handed out in list order, not in the order of selection: with A, B and C
    // listed and C then A selected, A gets the first code and C the second.
    const QStringList skus = variantBulkSkus(*typed, m_selected.size());
    qsizetype next = 0;
    for (VariantEditModel &variant : m_variants)
        if (m_selected.contains(variant.localId) && next < skus.size())
            variant.sku = skus.at(next++);
    render();
    propagate();
    if (!apiEnabled())
        co_return;
    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    m_bulkBusy = true;
    render();
    int failed = 0;
    QStringList failedIds;
    // Iterates over a copy because m_variants may be changed during an await, which would
    // invalidate the loop's iterators.
    for (const VariantEditModel &variant : QList<VariantEditModel>(m_variants)) {
        const QString id = variant.id.value_or(QString());
        // The selection is read afresh on each turn, so a row deselected during the run is not
        // sent. A variant without a service id has nothing to update there.
        if (!m_selected.contains(variant.localId) || id.isEmpty())
            continue;
        try {
            VariantChanges changes;
            changes.sku = variant.sku.value_or(QString());
            co_await repository->updateVariant(productId, id, changes);
        } catch (...) {
            ++failed;
            failedIds.append(variant.localId);
        }
    }
    m_bulkBusy = false;
    if (failed == 0) {
        notify(AppMessageType::success, t("product.edit.variants.skus_updated", {{"count", QString::number(m_selected.size())}}));
        savedOnService(true);
        // Cleared only after the message above has taken its count from it.
        m_selected.clear();
    } else {
        // The ones that failed stay selected, for another try.
        m_selected = failedIds;
        notify(AppMessageType::error, t("product.edit.variants.bulk_update_failed", {{"count", QString::number(failed)}}));
    }
    render();
}

// Sets one price on all selected variants. It is typed in the currency shown, turned into dollars
// once, and that dollar amount is used for the list, the fields and the service alike.
Job<> VariantManagementSection::bulkEditPrice()
{
    if (m_selected.isEmpty()) {
        notify(AppMessageType::info, t("product.edit.variants.select_one_first"));
        co_return;
    }
    const std::optional<QString> typed = co_await m_deps.askText(
        this, VariantTextPrompt{t("product.edit.variants.bulk_set_price_title", {{"count", QString::number(m_selected.size())}}),
                                t("product.edit.variants.bulk_new_price_label"), variantCurrencyPrefix(m_settings), true});
    if (!typed)
        co_return;
    const std::optional<double> usd = priceToUsd(*typed);
    // Text that yields no price, or one below zero, ends here before anything has changed. Zero is
    // accepted.
    if (!usd || *usd < 0)
        co_return;
    for (VariantEditModel &variant : m_variants)
        if (m_selected.contains(variant.localId)) {
            variant.price = *usd;
            // The committed amount moves with the price: at 12.50 dollars the row holds 1250
            // cents, so a later commit of the same text is not sent again.
            m_committedCents.insert(variant.localId, money::centsFromDollars(*usd));
            // Rows are built in portions, so a variant may have no row yet. The lookup then gives
            // null and only the record is changed.
            if (VariantRow *row = m_rows.value(variant.localId))
                row->price->setText(priceText(*usd));
        }
    render();
    propagate();
    if (!apiEnabled())
        co_return;
    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    int failed = 0;
    QStringList failedIds;
    for (const QString &localId : QStringList(m_selected)) {
        // Looked up on every turn, since positions may shift while the previous update is awaited.
        const qsizetype i = indexOf(localId);
        const QString id = i < 0 ? QString() : m_variants[i].id.value_or(QString());
        if (id.isEmpty())
            continue;
        // The mark covers one row for the length of its own request and is taken off below after
        // success and failure alike.
        setUploadingMark(localId, true);
        try {
            VariantChanges changes;
            changes.price = *usd;
            co_await repository->updateVariant(productId, id, changes);
        } catch (...) {
            ++failed;
            failedIds.append(localId);
        }
        setUploadingMark(localId, false);
    }
    if (failed == 0) {
        notify(AppMessageType::success, t("product.edit.variants.prices_updated"));
        savedOnService(true);
        m_selected.clear();
    } else {
        // The failures become the selection, so running the action again sends only those.
        m_selected = failedIds;
        notify(AppMessageType::error, t("product.edit.variants.bulk_update_failed", {{"count", QString::number(failed)}}));
    }
    render();
}

// The name for the question is read from the list before the wait. The index is not used
// afterwards: deleteVariant looks the row up again and does nothing if it has gone meanwhile.
Job<> VariantManagementSection::confirmDelete(QString localId)
{
    const qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    const bool yes = co_await m_deps.confirm(
        this, t("product.edit.variants.delete_variant_title"),
        t("product.edit.variants.delete_variant_message", {{"name", variantAttrString(m_variants[i].attributes)}}),
        t("common.delete"));
    if (!yes)
        co_return;
    co_await deleteVariant(localId);
}

// Deletes on the service first and in the list second, so a refused deletion leaves the record and
// its row in place. A variant with no service id is removed without a call. It asks nothing
// itself; the question belongs to the caller.
Job<> VariantManagementSection::deleteVariant(QString localId)
{
    qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    // Copied out because it is needed again at the end, when the record no longer exists, to tell
    // whether the service was involved.
    const QString id = m_variants[i].id.value_or(QString());
    if (!id.isEmpty()) {
        setUploadingMark(localId, true);
        std::exception_ptr failure;
        try {
            co_await m_deps.repository->deleteVariant(m_productId, id); // no ask: confirmDelete asked through the one confirmation
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The row survives a failure, so its mark has to come off for it to be usable again.
            setUploadingMark(localId, false);
            notify(AppMessageType::error, t("product.edit.variants.delete_failed", {{"error", variantFailureText(failure)}}));
            co_return;
        }
    }
    m_variants.removeIf([&localId](const VariantEditModel &v) { return v.localId == localId; });
    dropRow(localId);
    render();
    propagate();
    if (!id.isEmpty())
        savedOnService();
}

// Puts the picked picture on the variant first, then decides who takes it: the service for a
// stored variant, the owner's handler when there is no product id, or nobody, in which case the
// toast says so.
Job<> VariantManagementSection::pickAndUploadImage(QString localId)
{
    std::optional<PickedFile> file;
    try {
        file = co_await m_deps.pickImage(this);
    } catch (...) {
        notify(AppMessageType::info, QStringLiteral("Could not pick image."));
        co_return;
    }
    if (!file)
        co_return;
    // Checked by file name before the record is touched, so a refused type leaves the earlier
    // picture in place.
    if (!variantImageExtensionAllowed(file->name)) {
        notify(AppMessageType::info, QStringLiteral("Only JPEG, PNG and WebP images are allowed."));
        co_return;
    }
    // Found again by local id: the list may have changed while the picker was open.
    const qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    m_variants[i].imageFile = QVariant::fromValue(*file);
    render();
    propagate();
    // Only a stored variant's picture is uploaded; the toast says so rather than promise a later upload.
    if (apiEnabled()) {
        if (!m_variants[i].id.value_or(QString()).trimmed().isEmpty())
            co_await uploadVariantImage(localId, *file);
        else
            notify(AppMessageType::info, t("product.edit.variants.image_kept_not_uploaded"));
        co_return;
    }
    if (m_onUploadImage && !localId.isEmpty()) {
        // The owner's handler runs here and then, not after an await: it may take the section down.
        QPointer<VariantManagementSection> alive(this);
        m_onUploadImage(localId, *file);
        if (!alive)
            co_return;
    }
    notify(AppMessageType::info, t("product.edit.variants.image_kept_not_uploaded"));
}

// Sends a picture in three stages, opening the upload, sending the chunks in order and completing
// it, and completion yields the file id the variant then holds. Checks that need no service come
// first, so a rejected file leaves record and marks unchanged.
Job<> VariantManagementSection::uploadVariantImage(QString localId, PickedFile file)
{
    if (!apiEnabled())
        co_return;
    qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    const QString backendId = m_variants[i].id.value_or(QString()).trimmed();
    // The size is checked before the file is read, so a huge file is never loaded.
    const QFileInfo info(file.path);
    // A missing file passes this test and is reported by the failed open below, with the system's
    // own error text.
    if (info.exists() && info.size() > kVariantImageMaxBytes) {
        notify(AppMessageType::error, t("product.edit.variants.image_too_large"));
        co_return;
    }
    QByteArray bytes;
    QFile handle(file.path);
    if (!handle.open(QIODevice::ReadOnly)) {
        notify(AppMessageType::error, QStringLiteral("Upload failed: ") + handle.errorString());
        co_return;
    }
    // One byte more than allowed is requested, so a file that grew after the size check is still
    // caught: exactly the maximum passes, one byte above it is refused, and no more than that is
    // read.
    bytes = handle.read(kVariantImageMaxBytes + 1);
    handle.close();
    if (bytes.size() > kVariantImageMaxBytes) {
        notify(AppMessageType::error, t("product.edit.variants.image_too_large"));
        co_return;
    }
    if (backendId.isEmpty()) {
        notify(AppMessageType::error, t("product.edit.variants.image_upload_no_id"));
        co_return;
    }
    // The index from the top still holds, as nothing has been awaited since.
    m_variants[i].imageFile = QVariant::fromValue(file);
    uploadingMarks().insert(localId, true);
    progressMarks().insert(localId, 0.0);
    // A new attempt wipes the failure mark of the last one.
    failedMarks().remove(localId);
    render();

    std::shared_ptr<ProductRepository> repository = m_deps.repository;
    const QString productId = m_productId;
    std::exception_ptr failure;
    QString fileId;
    try {
        const qint64 chunks = variantChunkCount(bytes.size());
        const QString uploadId = co_await repository->initVariantUpload(variantContentType(file.name), file.name,
                                                                          productId, chunks, bytes.size(), backendId);
        for (qint64 c = 0; c < chunks; ++c) {
            // The offset is the chunk number times the chunk size. The last chunk may be shorter,
            // because mid stops at the end of the data.
            co_await repository->uploadVariantChunk(bytes.mid(c * kVariantChunkBytes, kVariantChunkBytes), c, productId,
                                                    uploadId, backendId);
            // Counts finished chunks: with four, the mark goes 0.25, 0.5, 0.75, 1.0. The uploading
            // mark stays on after 1.0, until the service has also completed the file.
            progressMarks().insert(localId, double(c + 1) / double(chunks));
            render();
        }
        fileId = co_await repository->completeVariantUpload(productId, uploadId, backendId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        uploadingMarks().remove(localId);
        failedMarks().insert(localId, true);
        render();
        notify(AppMessageType::error, QStringLiteral("Upload failed: ") + variantFailureText(failure));
        co_return;
    }
    uploadingMarks().remove(localId);
    progressMarks().insert(localId, 1.0);
    // The index from before the awaits may now point at another variant, so the row is found again
    // before the file id is written.
    i = indexOf(localId);
    if (i < 0) {
        render();
        co_return; // deleted meanwhile
    }
    VariantEditModel &variant = m_variants[i];
    variant.image = fileId;
    variant.imageIds = QStringList{fileId};
    variant.uploadProgress = 1.0;
    variant.isUploading = false;
    variant.imageFile = QVariant::fromValue(file);
    render();
    propagate();
}

// Opens the sheet with no existing variant and appends what it returns. The record joins the list
// before its picture is dealt with, because uploadVariantImage finds the variant through the list.
Job<> VariantManagementSection::openAddVariantSheet()
{
    VariantEditRequest request;
    if (apiEnabled()) {
        request.productId = m_productId;
        request.repository = m_deps.repository;
    }
    request.openingStock = m_openingStock;
    const std::optional<VariantEditModel> returned = co_await m_deps.openEditSheet(this, request, m_deps.currency);
    if (!returned)
        co_return;
    VariantEditModel record = *returned;
    if (!apiEnabled()) {
        // Without a service the record always gets a new local id, whatever the sheet put there.
        record.localId = newLocalId();
        record.imageIds = QStringList();
    } else if (record.localId.isEmpty() || indexOf(record.localId) >= 0) {
        // The sheet stored it: its id is the local id, unless another row holds that already.
        record.localId = newLocalId();
    }
    m_committedCents.insert(record.localId, money::centsFromDollars(record.price));
    m_variants.append(record);
    render();
    propagate();
    if (apiEnabled())
        savedOnService();
    const bool hasFile = variantSectionIsFile(record.imageFile);
    if (!hasFile)
        co_return;
    // Copied from the local record, so the upload does not rely on a position in m_variants.
    const PickedFile file = record.imageFile.value<PickedFile>();
    if (apiEnabled()) {
        // Stays on for the whole picture upload. uploadVariantImage reports its own failures, so
        // the flag is cleared after those too.
        m_addingVariant = true;
        render();
        co_await uploadVariantImage(record.localId, file);
        m_addingVariant = false;
        render();
    } else if (m_onUploadImage) {
        m_onUploadImage(record.localId, file);
    }
}

// Opens the sheet on a copy of the variant and merges the result into the row that holds the same
// local id by then. The record keeps its own local id and service id; those of the returned record
// are not taken over.
Job<> VariantManagementSection::openEditVariantSheet(QString localId)
{
    qsizetype i = indexOf(localId);
    if (i < 0)
        co_return;
    VariantEditRequest request;
    request.existing = m_variants[i];
    if (apiEnabled()) {
        request.productId = m_productId;
        request.repository = m_deps.repository;
    }
    request.openingStock = m_openingStock;
    const std::optional<VariantEditModel> returned = co_await m_deps.openEditSheet(this, request, m_deps.currency);
    if (!returned)
        co_return;
    // The row may have moved or been deleted while the sheet was open; if deleted, the returned
    // values are dropped.
    i = indexOf(localId);
    if (i < 0)
        co_return;
    // What the sheet returned is what the row shows, cleared fields too.
    VariantEditModel &variant = m_variants[i];
    // Read before the merge below overwrites imageFile, as the check at the end compares against
    // it.
    const QString pictureBefore =
        variantSectionIsFile(variant.imageFile) ? variant.imageFile.value<PickedFile>().path : QString();
    variant.price = returned->price;
    variant.stock = returned->stock;
    variant.isActive = returned->isActive;
    variant.attributes = returned->attributes;
    variant.sku = returned->sku;
    variant.barcode = returned->barcode;
    variant.hsCode = returned->hsCode;
    variant.imageFile = returned->imageFile;
    // This and the later guarded fields are optional: an absent value means the sheet had nothing
    // to say, so the present one stays instead of being cleared.
    if (returned->imageIds)
        variant.imageIds = returned->imageIds;
    variant.coinEnabled = returned->coinEnabled;
    if (returned->coinPrice)
        variant.coinPrice = returned->coinPrice;
    if (returned->cashEnabled)
        variant.cashEnabled = returned->cashEnabled;
    if (returned->sortOrder)
        variant.sortOrder = returned->sortOrder;
    m_committedCents.insert(localId, money::centsFromDollars(variant.price));
    if (VariantRow *row = m_rows.value(localId)) {
        row->price->setText(priceText(variant.price));
        // The field shows whole units while the record keeps the exact figure: a stock of 2.5 is
        // shown as 3.
        row->stock->setText(QString::number(money::roundHalfUp(variant.stock)));
    }
    render();
    propagate();
    if (apiEnabled())
        savedOnService();
    // The picture the variant already had was handed on when it was picked: only a new one goes.
    if (!variantSectionIsFile(variant.imageFile) || variant.imageFile.value<PickedFile>().path == pictureBefore)
        co_return;
    const PickedFile file = variant.imageFile.value<PickedFile>();
    // The service takes the picture only when both the product and the variant have an id there.
    // In the other cases it goes to the owner's handler, if one is set.
    if (apiEnabled() && !variant.id.value_or(QString()).trimmed().isEmpty())
        co_await uploadVariantImage(localId, file);
    else if (m_onUploadImage && !localId.isEmpty())
        m_onUploadImage(localId, file);
}

} // namespace zv
