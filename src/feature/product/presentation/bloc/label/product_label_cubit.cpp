/*
 * Turns a product into label data, keeps the label settings in the preferences and sends labels to
 * the print service, publishing each step as state. loadProduct or loadLabelData has to supply the
 * data before a print. Both print methods then follow the same path: check the data, publish the
 * printing state, load the printer's config, build the settings from the current state, print, and
 * publish success or error. A refusal or a failed result sets the error state directly, while an
 * exception gets there through failWith.
 */
#include "feature/product/presentation/bloc/label/product_label_cubit.h"

#include "core/errors/error_message.h"
#include "core/storage/preferences.h"
#include "feature/printing/domain/services/label_print_service.h"
#include "feature/product/domain/entities/product.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace zv {

namespace {

const QString kLabelCubitTag = QStringLiteral("[LabelCubit]");

QString labelCubitLine(const QString &text)
{
    return kLabelCubitTag + u' ' + text;
}

QString labelCubitTypeName(BarcodeLabelType type)
{
    switch (type) {
    case BarcodeLabelType::code128:
        return QStringLiteral("CODE128");
    case BarcodeLabelType::code39:
        return QStringLiteral("CODE39");
    case BarcodeLabelType::ean13:
        return QStringLiteral("EAN13");
    case BarcodeLabelType::upcA:
        return QStringLiteral("UPCA");
    case BarcodeLabelType::qrCode:
        return QStringLiteral("QRCODE");
    }
    // The switch has no default, so a compiler can warn when a new type is not handled; a value
    // outside the enum gets an empty name.
    return {};
}

QString labelCubitWeightText(const Product &product)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // weights.
    if (!product.weight || !(*product.weight > 0))
        return {};
    const double weight = *product.weight;
    const QString number = weight >= 10 ? QString::number(weight, 'f', 0) : QString::number(weight, 'f', 2);
    return number + u' ' + product.weightUnit.value_or(QStringLiteral("g"));
}

// Rethrowing is the way to reach the text of a stored exception. The pointer must not be null: the
// callers pass one taken in a catch block or checked beforehand.
QString labelCubitExceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

ProductLabelData labelDataFromProduct(const Product &product)
{
    ProductLabelData data;
    data.name = product.name;
    data.price = product.sellingPrice;
    data.currencySymbol = QStringLiteral("$");
    // A product with variants is labelled by its SKU even if it has a barcode. Otherwise the
    // barcode is used, and the SKU only when the barcode is absent.
    if (product.hasVariants.value_or(false) && !product.sku.isEmpty())
        data.barcode = product.sku;
    else
        data.barcode = product.barcode.value_or(product.sku);
    data.sku = product.sku;
    if (product.brand)
        data.brand = product.brand->name;
    // An empty text means there is no usable weight; the field then stays unset and does not
    // become an empty string.
    if (const QString weight = labelCubitWeightText(product); !weight.isEmpty())
        data.weight = weight;
    data.origin = product.countryOfOrigin;
    data.imageUrl = product.imageUrl();
    return data;
}

ProductLabelCubit::ProductLabelCubit(std::shared_ptr<LabelPrintService> service, Preferences *preferences,
                                     QObject *parent)
    : Cubit(ProductLabelState{}, parent), m_service(std::move(service)), m_preferences(preferences)
{
}

// The preferences passed in are not owned and must outlive the cubit; without them the shared
// instance is used.
Preferences &ProductLabelCubit::preferences() const
{
    return m_preferences ? *m_preferences : Preferences::shared();
}

Job<> ProductLabelCubit::loadPrinter()
{
    // The local copy holds the service for the whole wait, even if the cubit goes away meanwhile.
    auto service = m_service;
    if (service)
        co_await service->loadConfig();
}

// Without a service the answer is the default of a freshly made PrinterConfig, so callers get a
// value either way.
int ProductLabelCubit::printerDpi() const
{
    return m_service ? m_service->labelDpi() : PrinterConfig{}.labelDpi;
}

// A missing key leaves the current config as it is. Unreadable text does the same but logs a
// warning, so a damaged setting does not stop the caller.
Job<> ProductLabelCubit::loadConfig()
{
    try {
        Preferences &store = preferences();
        if (!store.contains(configKey))
            co_return;
        const QByteArray text = store.string(configKey).toUtf8();
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
        // Valid JSON is not enough: "[1]" parses without an error but is an array, and is refused
        // too. The throw leads to the same log line as other failures.
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            throw std::runtime_error("not a JSON object: " + parseError.errorString().toStdString());
        const ProductLabelConfig config = ProductLabelConfig::fromJson(document.object());
        emit(state().copyWith({.config = config}));
        qDebug().noquote() << labelCubitLine(QStringLiteral("Config loaded: ") + labelSizeLabel(config.size));
    } catch (...) {
        qWarning().noquote() << labelCubitLine(QStringLiteral("Failed to load config: "))
                                    + labelCubitExceptionText(std::current_exception());
    }
    co_return;
}

void ProductLabelCubit::updateConfig(const ProductLabelConfig &config)
{
    // The state has to change first, because saveConfig writes whatever config the state holds.
    emit(state().copyWith({.config = config}));
    (void)saveConfig();
}

// Failures are caught and logged here, since updateConfig discards the job and would not see them.
// The new config stays in the state even when it could not be stored.
Job<> ProductLabelCubit::saveConfig()
{
    try {
        preferences().setValue(configKey, QString::fromUtf8(state().config.toJson().toJsonText()));
        qDebug().noquote() << labelCubitLine(QStringLiteral("Config saved"));
    } catch (...) {
        qWarning().noquote() << labelCubitLine(QStringLiteral("Failed to save config: "))
                                    + labelCubitExceptionText(std::current_exception());
    }
    // This is the only coroutine keyword in the body; without it the function would be a plain one
    // that ends without returning its Job.
    co_return;
}

void ProductLabelCubit::loadProduct(const Product &product)
{
    // Status and success flag are reset together with the data, so the outcome of an earlier print
    // is not shown against the new product.
    emit(state().copyWith(
        {.status = ProductLabelStatus::idle, .labelData = labelDataFromProduct(product), .isPrintSuccess = false}));
    qInfo().noquote() << labelCubitLine(QStringLiteral("Product loaded: ") + product.name);
}

void ProductLabelCubit::loadLabelData(const ProductLabelData &data)
{
    emit(state().copyWith({.status = ProductLabelStatus::idle, .labelData = data, .isPrintSuccess = false}));
}

// Returns the reason for a refusal, or nothing when the label may be printed. The label data must
// be present, as it is dereferenced unchecked; both print methods test for it first.
std::optional<QString> ProductLabelCubit::validateLabelForPrint() const
{
    const ProductLabelData &data = *state().labelData;
    // Catches NaN and infinity; zero and negative prices pass.
    if (!std::isfinite(data.price))
        return QStringLiteral("Product price is invalid");
    const ProductLabelConfig &config = state().config;
    // With the barcode hidden its text does not matter, so a code that does not fit the chosen
    // type cannot block the print.
    if (!config.showBarcode)
        return std::nullopt;
    // The text is checked in the form it takes for the chosen type, while the message quotes the
    // raw barcode the user knows.
    const std::optional<QString> text = data.effectiveBarcodeData(config.barcodeType);
    if (!text || text->isEmpty())
        return QStringLiteral("Data \"") + data.barcode + QStringLiteral("\" is invalid for ")
               + labelCubitTypeName(config.barcodeType);
    for (const QChar c : *text) {
        // Refuses the control characters, for instance a tab (0x09) or a line break (0x0A) carried
        // along in pasted text. The check applies to every barcode type, QR codes included.
        if (c.unicode() <= 0x1F || c.unicode() == 0x7F)
            return QStringLiteral("Barcode contains unsupported characters");
    }
    return std::nullopt;
}


// Combines data and settings as they stand in the state at the time of the call, and needs label
// data to be present. The barcode and price taken out below serve the log line only.
ProductLabelConfig ProductLabelCubit::buildPrintConfig() const
{
    const ProductLabelData &data = *state().labelData;
    const ProductLabelConfig &config = state().config;
    const ProductLabelConfig print = labelPrintConfig(data, config);
    const std::optional<QString> barcode = print.barcodeData;
    const QString price = print.priceText.value_or(QString());
    qDebug().noquote() << labelCubitLine(QStringLiteral("buildPrintConfig: barcode=")) + barcode.value_or(QStringLiteral("null"))
                              + QStringLiteral(" price=") + price + QStringLiteral(" name=\"") + data.name + u'"';
    return print;
}

// The log gets the exception's own text, while the state gets the message that errorMessage makes
// of it for the screen.
void ProductLabelCubit::failWith(std::exception_ptr error)
{
    qCritical().noquote() << labelCubitLine(QStringLiteral("Print failed: ")) + labelCubitExceptionText(error);
    emit(state().copyWith(
        {.status = ProductLabelStatus::error, .errorMessage = errorMessage(error), .isPrintSuccess = false}));
}

Job<> ProductLabelCubit::printLabel()
{
    // A call without data is only logged; no state is emitted. It has to come before the
    // validation, which dereferences the data.
    if (!state().labelData) {
        qWarning().noquote() << labelCubitLine(QStringLiteral("printLabel called without label data"));
        co_return;
    }
    if (const std::optional<QString> refusal = validateLabelForPrint()) {
        emit(state().copyWith({.status = ProductLabelStatus::error, .errorMessage = refusal, .isPrintSuccess = false}));
        co_return;
    }
    // Copied because another product may be loaded during the waits below; the closing log line
    // still names the label that was asked for.
    const QString name = state().labelData->name;
    qInfo().noquote() << labelCubitLine(QStringLiteral("Printing label for: ") + name);
    emit(state().copyWith({.status = ProductLabelStatus::printing, .isPrintSuccess = false}));
    // The print runs on after the screen closes; only the state it would set is dropped.
    auto service = m_service;
    // Holds an exception until the catch block has ended; it stays null when none was thrown, and
    // failWith is then skipped.
    std::exception_ptr failure;
    try {
        co_await service->loadConfig();
        const PrintResult result = co_await service->printProductLabel(buildPrintConfig());
        if (result.success) {
            emit(state().copyWith({.status = ProductLabelStatus::success, .isPrintSuccess = true}));
            qInfo().noquote() << labelCubitLine(QStringLiteral("Label printed for: ") + name);
        } else {
            // The service can also fail without throwing. Its own message is then shown as it is,
            // with "Print failed" when it gives none.
            emit(state().copyWith({.status = ProductLabelStatus::error,
                                   .errorMessage = result.message.value_or(QStringLiteral("Print failed")),
                                   .isPrintSuccess = false}));
            qCritical().noquote() << labelCubitLine(QStringLiteral("Print failed: ")) + result.message.value_or(QString());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        failWith(failure);
}

// Prints the copies one after another and stops at the first failure. Missing data or a count
// below 1 returns without touching the state.
Job<> ProductLabelCubit::printLabels(int copies)
{
    if (!state().labelData || copies < 1)
        co_return;
    if (const std::optional<QString> refusal = validateLabelForPrint()) {
        emit(state().copyWith({.status = ProductLabelStatus::error, .errorMessage = refusal, .isPrintSuccess = false}));
        co_return;
    }
    qInfo().noquote() << labelCubitLine(QStringLiteral("Printing ") + QString::number(copies)
                                        + QStringLiteral(" label(s) for: ") + state().labelData->name);
    emit(state().copyWith({.status = ProductLabelStatus::printing, .isPrintSuccess = false}));
    auto service = m_service;
    std::exception_ptr failure;
    try {
        co_await service->loadConfig();
        // Built once before the loop, so all copies carry the same content even if the config or
        // product changes while they print.
        const ProductLabelConfig settings = buildPrintConfig();
        for (int copy = 1; copy <= copies; ++copy) {
            const PrintResult result = co_await service->printProductLabel(settings);
            if (!result.success) {
                // If the third of five copies fails without a message, the text is "Print failed
                // on copy 3 of 5"; the two copies before it are already printed.
                const QString message = result.message.value_or(QStringLiteral("Print failed on copy ")
                                                                + QString::number(copy) + QStringLiteral(" of ")
                                                                + QString::number(copies));
                emit(state().copyWith(
                    {.status = ProductLabelStatus::error, .errorMessage = message, .isPrintSuccess = false}));
                qCritical().noquote() << labelCubitLine(QStringLiteral("Print failed on copy ") + QString::number(copy)
                                                        + QStringLiteral(": ") + result.message.value_or(QString()));
                // Leaves the whole job, so the remaining copies are not sent and the success state
                // below is not reached.
                co_return;
            }
        }
        // Reached only after the last copy has succeeded; until then the state stays at printing,
        // with no progress per copy.
        emit(state().copyWith({.status = ProductLabelStatus::success, .isPrintSuccess = true}));
        qInfo().noquote() << labelCubitLine(QStringLiteral("Printed ") + QString::number(copies)
                                            + QStringLiteral(" label(s) successfully"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        failWith(failure);
}

} // namespace zv
