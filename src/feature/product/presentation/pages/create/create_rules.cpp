/*
 * Decides whether the draft may move on or be created, and supplies small checks and conversions
 * for the creation pages. The small predicates at the top each test one condition, and
 * validateStep, step0FieldErrors and canCreateNow combine them differently: first failure, marks
 * per field, and a plain yes or no. A changed predicate therefore affects all of its users. The
 * functions keep no state and work from their arguments, apart from the video checks, which also
 * read the file.
 */
#include "feature/product/presentation/pages/create/create_rules.h"

#include "core/services/translator.h"
#include "feature/category/data/models/category_model.h"
#include "feature/product/presentation/bloc/product_create/product_create_state.h"
#include "shared/widgets/video_source.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace zv::create_page {

namespace {

// A name must be held as text and contain more than spaces; a number stored under the key does not
// count.
bool createRulesHasName(const OrderedVariantMap &data)
{
    const QVariant name = data.value(QStringLiteral("name"));
    return name.metaType().id() == QMetaType::QString && !name.toString().trimmed().isEmpty();
}

// One photo from any of three places is enough: the picture used for analysis, the files picked
// now, or the list already in the draft.
bool createRulesHasImage(const OrderedVariantMap &data, const QList<PickedFile> &images)
{
    if (pickedFileFrom(data.value(QStringLiteral("analysis_image_file"))))
        return true;
    if (!images.isEmpty())
        return true;
    const QVariant list = data.value(QStringLiteral("images"));
    return list.metaType().id() == QMetaType::QVariantList && !list.toList().isEmpty();
}

bool createRulesIsNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool createRulesHasVariants(const OrderedVariantMap &data)
{
    const QVariant v = data.value(QStringLiteral("hasVariants"));
    return v.metaType().id() == QMetaType::Bool && v.toBool();
}

// Rule 3 of the step check: a present non-number passes.
bool createRulesPriceFails(const OrderedVariantMap &data)
{
    // With variants on the single selling price is not used, so it cannot fail the step.
    if (createRulesHasVariants(data))
        return false;
    if (!data.contains(QStringLiteral("selling_price")))
        return true;
    const QVariant price = data.value(QStringLiteral("selling_price"));
    if (!price.isValid() || price.isNull())
        return true;
    // Written as not greater than 0 so that NaN fails too; a test for 0 or less would let it
    // through.
    return createRulesIsNumber(price) && !(price.toDouble() > 0);
}

// A compare-at, cost or base price below 0 is refused as well: the service would store it.
bool createRulesNegativePrice(const OrderedVariantMap &data)
{
    // Zero and absent values pass, as does text. This check does not look at the variant flag, so
    // a negative leftover price counts with variants on as well.
    for (const char *key : {"compare_at_price", "cost_price", "base_price"}) {
        const QVariant price = data.value(QLatin1String(key));
        if (createRulesIsNumber(price) && price.toDouble() < 0)
            return true;
    }
    return false;
}

} // namespace

// The keys stand in step order, and stepCount must not exceed their number. A step outside the
// range gives an empty string.
QString stepLabelKey(int step)
{
    static const char *const keys[] = {"product.edit.steps.basic_info", "product.edit.steps.inventory",
                                       "product.edit.steps.shipping", "product.edit.steps.additional",
                                       "product.edit.steps.review"};
    if (step < 0 || step >= stepCount)
        return {};
    return QString::fromLatin1(keys[step]);
}

// Accepts either the chosen category object or a non-blank id, so a draft that carries only the id
// still passes.
bool hasPrimaryCategory(const OrderedVariantMap &data)
{
    if (data.value(QStringLiteral("selected_primary_category")).metaType() == QMetaType::fromType<CategoryModel>())
        return true;
    const QVariant id = data.value(QStringLiteral("primary_category_id"));
    return id.metaType().id() == QMetaType::QString && !id.toString().trimmed().isEmpty();
}

// Only step 0 has conditions; the others always pass. The checks run in a fixed order and the
// first failure is returned as a translation key, so with both name and photo missing the name is
// reported.
std::optional<QString> validateStep(int step, const OrderedVariantMap &data, const QList<PickedFile> &images)
{
    if (step != 0)
        return std::nullopt;
    if (!createRulesHasName(data))
        return QStringLiteral("product.create.validation.name_required");
    if (!createRulesHasImage(data, images))
        return QStringLiteral("product.create.validation.images_required");
    if (createRulesPriceFails(data))
        return QStringLiteral("product.create.validation.selling_price_gt0");
    if (createRulesNegativePrice(data))
        return QStringLiteral("product.edit.pricing.price_negative");
    if (!hasPrimaryCategory(data))
        return QStringLiteral("product.create.validation.primary_category_required");
    // A link the player cannot take would be saved under a card that says it is invalid.
    if (const QString video = data.value(QStringLiteral("video_url")).toString();
        !video.trimmed().isEmpty() && !video_source::isPlayableReference(video))
        return QStringLiteral("shared_widgets.video_tile.invalid_url");
    return std::nullopt;
}

// Collects the failures together instead of stopping at the first, under short names that mark the
// fields. Negative prices and the video link have no mark here.
QSet<QString> step0FieldErrors(const OrderedVariantMap &data, const QList<PickedFile> &images)
{
    QSet<QString> errors;
    if (!createRulesHasName(data))
        errors.insert(QStringLiteral("name"));
    if (!createRulesHasImage(data, images))
        errors.insert(QStringLiteral("images"));
    if (createRulesPriceFails(data))
        errors.insert(QStringLiteral("price"));
    if (!hasPrimaryCategory(data))
        errors.insert(QStringLiteral("category"));
    return errors;
}

// Stricter than validateStep on the price: a selling price held as text passes there but not here,
// where it must be a number above 0 unless variants are on.
bool canCreateNow(const OrderedVariantMap &data, const QList<PickedFile> &images)
{
    if (!createRulesHasName(data) || !createRulesHasImage(data, images) || !hasPrimaryCategory(data)
        || createRulesNegativePrice(data))
        return false;
    if (createRulesHasVariants(data))
        return true;
    const QVariant price = data.value(QStringLiteral("selling_price"));
    return createRulesIsNumber(price) && price.toDouble() > 0;
}

// Turns a fraction into a whole percentage: 0.456 gives 46, 1.2 is held at 100, and no value gives
// 0.
int percentOf(std::optional<double> fraction)
{
    const double f = fraction.value_or(0.0);
    // Handled before rounding, as lround has no defined result for these. Positive infinity gives
    // 100, NaN and negative infinity give 0.
    if (!std::isfinite(f))
        return f > 0 ? 100 : 0;
    return int(std::lround(std::clamp(f * 100.0, 0.0, 100.0)));
}

QString busyLabel(std::optional<double> uploadProgress)
{
    // Only a missing value means no upload; a progress of 0.0 already shows the upload text with
    // 0.
    if (!uploadProgress)
        return t("product.create.creating");
    return t("product.edit.saving.uploading", {{"pct", QString::number(percentOf(uploadProgress))}});
}

// Counts 1024 x 1024 bytes to the megabyte: 157286400 bytes reads 150.0MB. The limit in the text
// is fixed, so it must be changed along with maxVideoBytes.
QString videoTooLargeText(qint64 bytes)
{
    return QStringLiteral("Video is ") + QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1)
           + QStringLiteral("MB — maximum allowed is 100MB.");
}

// Returns text ready to show, not a translation key. The name and size are judged first, and the
// file is opened only when both pass.
std::optional<QString> videoFileRefusal(const PickedFile &file)
{
    const qsizetype dot = file.name.lastIndexOf(QLatin1Char('.'));
    // Without a dot the whole name is taken as the extension. "clip.MOV" gives "mov".
    const QString extension = (dot < 0 ? file.name : file.name.mid(dot + 1)).toLower();
    if (extension != QLatin1String("mp4") && extension != QLatin1String("mov") && extension != QLatin1String("avi"))
        return QStringLiteral("Only MP4, MOV, and AVI videos are allowed.");
    // The size given with the file wins over the one on disk. A missing file without a given size
    // counts as 0 bytes here and is then refused by the header check.
    const qint64 size = file.size.value_or(QFileInfo(file.path).size());
    if (size > maxVideoBytes)
        return videoTooLargeText(size);
    if (!verifyVideoHeader(file))
        return QStringLiteral("File type verification failed. Please choose a valid video file.");
    return std::nullopt;
}

bool verifyVideoHeaderBytes(const QByteArray &head)
{
    const QByteArray bytes = head.left(16);
    // An AVI header needs 12 bytes: RIFF, a four-byte length, then the AVI mark. MP4 and MOV carry
    // ftyp near the start, so 16 bytes are enough for both.
    if (bytes.size() < 12)
        return false;
    if (bytes.startsWith("RIFF") && bytes.contains("AVI"))
        return true;
    return bytes.contains("ftyp");
}

bool verifyVideoHeader(const PickedFile &file)
{
    QFile f(file.path);
    // A file that cannot be opened gets the same answer as one of the wrong type.
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return verifyVideoHeaderBytes(f.read(16));
}

// Maps the analysis stages to the step to highlight, 0 to 4. Waiting, failed and unknown stages
// show 0, the same as no progress at all.
int activeStep(const std::optional<AnalysisProgress> &progress)
{
    if (!progress)
        return 0;
    switch (progress->stage) {
    case AnalysisStage::preflight:
    case AnalysisStage::rag:
    case AnalysisStage::vision:
    case AnalysisStage::visionCached:
        return 1;
    case AnalysisStage::textEnhance:
    case AnalysisStage::singleStage:
        return 2;
    case AnalysisStage::dbMatch:
    case AnalysisStage::persist:
        return 3;
    case AnalysisStage::completed:
        return 4;
    case AnalysisStage::queued:
    case AnalysisStage::failed:
    case AnalysisStage::unknown:
        return 0;
    }
    // Reached only by a value outside the listed stages. With no default case, compilers can warn
    // when a new stage is not handled above.
    return 0;
}

QColor hexToColor(const QString &text)
{
    QString hex = text;
    const qsizetype hash = hex.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        hex.remove(hash, 1);
    bool ok = false;
    // The FF prefix makes six digits opaque: "#43A047" becomes FF43A047. Eight digits already
    // bring an alpha, and the mask below drops the extra prefix: "8043A047" keeps alpha 80.
    const qulonglong value = QString(QStringLiteral("FF") + hex).toULongLong(&ok, 16);
    if (!ok)
        return QColor(0x9E, 0x9E, 0x9E);
    const auto v = quint32(value & 0xFFFFFFFFULL);
    return QColor(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF), int((v >> 24) & 0xFF));
}

// Both limits are inclusive: 70 is green, 69 and 40 are orange, and 39 takes the caller's error
// colour.
QColor confidenceColor(int confidence, const QColor &error)
{
    if (confidence >= 70)
        return QColor(0x43, 0xA0, 0x47);
    if (confidence >= 40)
        return QColor(0xF5, 0x7C, 0x00);
    return error;
}

} // namespace zv::create_page
