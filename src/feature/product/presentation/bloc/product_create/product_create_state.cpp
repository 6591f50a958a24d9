/*
 * Reads, copies, prints and hashes the state of the product creation wizard. A change goes through
 * copyWith, which leaves the current state untouched and returns a new one. The image and
 * AI-filled readers pull typed values out of productData, where inputs sit as loosely typed
 * variants, so they check the stored type first. The helpers in the unnamed namespace turn
 * variants, optionals and hashes into stable text for toString and into an order-free number for
 * qHash.
 */
#include "feature/product/presentation/bloc/product_create/product_create_state.h"

#include <QHashFunctions>
#include <QStringList>
#include <QVariantList>

#include <algorithm>

namespace zv {

namespace {

// The overload is chosen by the value type of the hash being printed, so createStateHashText needs
// no branch per type. Doubles keep six significant digits: 0.3333333 shows as "0.333333".
QString createStateText(const QString &v) { return v; }
QString createStateText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
QString createStateText(double v) { return QString::number(v); }
QString createStateText(qint64 v) { return QString::number(v); }

// Recursive: a list or map calls this again for its elements, so nested data prints in full. The
// custom types are tested before the final toString(), which has no text for a type without a
// registered conversion. A list of one picked file and one URL text prints as "[PickedFile(path),
// url]".
QString createStateVariantText(const QVariant &value)
{
    if (auto file = pickedFileFrom(value))
        return QStringLiteral("PickedFile(") + file->path + QLatin1Char(')');
    if (value.metaType().id() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &v : value.toList())
            parts.append(createStateVariantText(v));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (auto map = orderedMapFrom(value)) {
        QStringList parts;
        for (const auto &[k, v] : map->entries())
            parts.append(k + QStringLiteral(": ") + createStateVariantText(v));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.metaType() == QMetaType::fromType<Product>())
        return QStringLiteral("Product(") + value.value<Product>().id + QLatin1Char(')');
    // An invalid variant would otherwise print as empty text and look like a cleared input.
    if (!value.isValid() || value.isNull())
        return QStringLiteral("null");
    return value.toString();
}

template <class V> QString createStateHashText(const QHash<QString, V> &hash)
{
    // QHash iterates in an unspecified order, so the keys are sorted to give equal hashes equal
    // text: {b: true, a: false} prints as "{a: false, b: true}".
    QStringList keys = hash.keys();
    std::sort(keys.begin(), keys.end());
    QStringList parts;
    for (const QString &k : keys)
        parts.append(k + QStringLiteral(": ") + createStateText(hash.value(k)));
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// Only a present value reaches the text function, so the function never has to deal with an absent
// one.
template <class T, class F> QString createStateOptional(const std::optional<T> &value, F text)
{
    return value ? text(*value) : QStringLiteral("null");
}

template <class V> size_t createStateHashOf(const QHash<QString, V> &hash, size_t seed)
{
    // Order-free: the same entries hash alike whatever the insertion order.
    size_t sum = 0;
    // Entries are hashed with a fixed seed of 0 and added up. Addition does not depend on order,
    // and the unsigned sum may wrap around without harm. The caller's seed is mixed in once at the
    // end.
    for (auto it = hash.begin(); it != hash.end(); ++it)
        sum += qHashMulti(0, it.key(), it.value());
    return qHashMulti(seed, sum);
}

} // namespace

QString toString(ProductCreateStatus status)
{
    switch (status) {
    case ProductCreateStatus::initial:
        return QStringLiteral("ProductCreateStatus.initial");
    case ProductCreateStatus::loading:
        return QStringLiteral("ProductCreateStatus.loading");
    case ProductCreateStatus::success:
        return QStringLiteral("ProductCreateStatus.success");
    case ProductCreateStatus::failure:
        return QStringLiteral("ProductCreateStatus.failure");
    }
    // Reached only by a value outside the four enumerators. With no default case, a compiler can
    // warn when an enumerator is added but not handled here.
    return {};
}

// The type must match exactly and no conversion is tried, so a URL text or an invalid variant
// gives nullopt.
std::optional<PickedFile> pickedFileFrom(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<PickedFile>())
        return value.value<PickedFile>();
    return std::nullopt;
}

// URL texts are skipped, so positions differ from those in imagesRaw(): for [file A, URL, file B],
// B is at index 1 here and at index 2 there. Don't use an index from one list in the other.
QList<PickedFile> ProductCreateState::images() const
{
    QList<PickedFile> files;
    for (const QVariant &entry : imagesRaw())
        if (auto file = pickedFileFrom(entry))
            files.append(*file);
    return files;
}

QVariantList ProductCreateState::imagesRaw() const
{
    const QVariant images = productData.value(QStringLiteral("images"));
    // Only an actual QVariantList passes; a QStringList under this key counts as no list.
    if (images.metaType().id() != QMetaType::QVariantList)
        return {};
    return images.toList();
}

QSet<QString> ProductCreateState::aiFilledKeys() const
{
    const QVariant filled = productData.value(QStringLiteral("_ai_filled"));
    QSet<QString> keys;
    // Both list types are accepted, as toList() also converts a QStringList. Anything else, a
    // missing list included, means that no key is marked. Duplicates merge in the set and the
    // order is lost.
    if (filled.metaType().id() != QMetaType::QVariantList && filled.metaType().id() != QMetaType::QStringList)
        return keys;
    for (const QVariant &k : filled.toList())
        keys.insert(k.toString());
    return keys;
}

// Starts from a full copy, so whatever Changes has no entry for, such as failureCount and the
// variant upload maps, carries over unchanged.
ProductCreateState ProductCreateState::copyWith(const Changes &c) const
{
    ProductCreateState s = *this;
    if (c.status)
        s.status = *c.status;
    if (c.currentStep)
        s.currentStep = *c.currentStep;
    if (c.productData)
        s.productData = *c.productData;
    // These fields are optional in the state itself, so a plain std::optional in Changes could not
    // tell "keep" from "clear".
    c.errorMessage.applyTo(s.errorMessage);
    c.mediaMessage.applyTo(s.mediaMessage);
    c.uploadProgress.applyTo(s.uploadProgress);
    c.createdProduct.applyTo(s.createdProduct);
    c.draftId.applyTo(s.draftId);
    if (c.isDraftLoading)
        s.isDraftLoading = *c.isDraftLoading;
    // A given map replaces the old one whole; nothing is merged. To change one path, copy the
    // state's map, edit the copy and pass that, or the entries of the other paths are lost. An
    // empty map clears them all.
    if (c.mediaUploadProgressByPath)
        s.mediaUploadProgressByPath = *c.mediaUploadProgressByPath;
    if (c.mediaUploadingByPath)
        s.mediaUploadingByPath = *c.mediaUploadingByPath;
    if (c.mediaUploadFailedByPath)
        s.mediaUploadFailedByPath = *c.mediaUploadFailedByPath;
    if (c.mediaUploadIdByPath)
        s.mediaUploadIdByPath = *c.mediaUploadIdByPath;
    if (c.mediaUploadNextChunkByPath)
        s.mediaUploadNextChunkByPath = *c.mediaUploadNextChunkByPath;
    if (c.mediaUploadTotalChunksByPath)
        s.mediaUploadTotalChunksByPath = *c.mediaUploadTotalChunksByPath;
    if (c.isAnalyzing)
        s.isAnalyzing = *c.isAnalyzing;
    if (c.isAnalysisApplied)
        s.isAnalysisApplied = *c.isAnalysisApplied;
    c.analysisResult.applyTo(s.analysisResult);
    c.analysisError.applyTo(s.analysisError);
    c.analysisMessage.applyTo(s.analysisMessage);
    c.analysisProgress.applyTo(s.analysisProgress);
    return s;
}

QString ProductCreateState::toString() const
{
    // Lambdas rather than createStateText, because the name of an overloaded function can't be
    // deduced as a template argument.
    const auto text = [](const QString &v) { return v; };
    const auto number = [](double v) { return QString::number(v); };
    QStringList parts;
    // The zv:: qualifier is needed: inside this member, the plain name toString finds the member
    // function and hides the free ones.
    parts << QStringLiteral("status: ") + zv::toString(status)
          << QStringLiteral("currentStep: ") + QString::number(currentStep)
          << QStringLiteral("productData: ") + createStateVariantText(QVariant::fromValue(productData))
          << QStringLiteral("errorMessage: ") + createStateOptional(errorMessage, text)
          << QStringLiteral("mediaMessage: ") + createStateOptional(mediaMessage, text)
          << QStringLiteral("uploadProgress: ") + createStateOptional(uploadProgress, number)
          << QStringLiteral("createdProduct: ")
                 + createStateOptional(createdProduct, [](const Product &p) {
                       return QStringLiteral("Product(") + p.id + QLatin1Char(')');
                   })
          << QStringLiteral("draftId: ") + createStateOptional(draftId, text)
          << QStringLiteral("isDraftLoading: ") + createStateText(isDraftLoading)
          << QStringLiteral("mediaUploadProgressByPath: ") + createStateHashText(mediaUploadProgressByPath)
          << QStringLiteral("mediaUploadingByPath: ") + createStateHashText(mediaUploadingByPath)
          << QStringLiteral("mediaUploadFailedByPath: ") + createStateHashText(mediaUploadFailedByPath)
          << QStringLiteral("mediaUploadIdByPath: ") + createStateHashText(mediaUploadIdByPath)
          << QStringLiteral("mediaUploadNextChunkByPath: ") + createStateHashText(mediaUploadNextChunkByPath)
          << QStringLiteral("mediaUploadTotalChunksByPath: ") + createStateHashText(mediaUploadTotalChunksByPath)
          << QStringLiteral("variantUploadProgressByLocalId: ") + createStateHashText(variantUploadProgressByLocalId)
          << QStringLiteral("variantUploadingByLocalId: ") + createStateHashText(variantUploadingByLocalId)
          << QStringLiteral("variantUploadFailedByLocalId: ") + createStateHashText(variantUploadFailedByLocalId)
          << QStringLiteral("isAnalyzing: ") + createStateText(isAnalyzing)
          << QStringLiteral("isAnalysisApplied: ") + createStateText(isAnalysisApplied)
          << QStringLiteral("analysisResult: ")
                 + createStateOptional(analysisResult, [](const ProductAnalysisResult &r) {
                       return QStringLiteral("ProductAnalysisResult(confidence: ") + QString::number(r.confidence)
                              + QLatin1Char(')');
                   })
          << QStringLiteral("analysisError: ") + createStateOptional(analysisError, text)
          << QStringLiteral("analysisMessage: ") + createStateOptional(analysisMessage, text)
          << QStringLiteral("analysisProgress: ")
                 + createStateOptional(analysisProgress, [](const AnalysisProgress &p) {
                       return QStringLiteral("AnalysisProgress(") + zv::toString(p.stage) + QLatin1Char(')');
                   });
    return QStringLiteral("ProductCreateState(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// An absent text and an empty one hash alike, although operator== tells them apart; that is only a
// collision. A field added here must also take part in operator==, or equal states could get
// different hashes.
size_t qHash(const ProductCreateState &s, size_t seed)
{
    // Fields outside the hash only make equal states collide more, never differ.
    seed = qHashMulti(seed, int(s.status), s.currentStep, s.productData, s.errorMessage.value_or(QString()),
                      s.mediaMessage.value_or(QString()), s.draftId.value_or(QString()), s.isDraftLoading,
                      s.isAnalyzing, s.isAnalysisApplied, s.analysisError.value_or(QString()),
                      s.analysisMessage.value_or(QString()));
    // The seed is chained from map to map, so it matters which map holds an entry: {a: true} under
    // uploading and under failed lead to different inputs.
    seed = createStateHashOf(s.mediaUploadProgressByPath, seed);
    seed = createStateHashOf(s.mediaUploadingByPath, seed);
    seed = createStateHashOf(s.mediaUploadFailedByPath, seed);
    seed = createStateHashOf(s.mediaUploadIdByPath, seed);
    seed = createStateHashOf(s.mediaUploadNextChunkByPath, seed);
    return createStateHashOf(s.mediaUploadTotalChunksByPath, seed);
}

} // namespace zv
