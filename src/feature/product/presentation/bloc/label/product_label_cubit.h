#pragma once

#include "core/utils/job.h"
#include "feature/product/presentation/bloc/label/product_label_state.h"
#include "shared/bloc/cubit.h"

#include <QString>

#include <memory>
#include <optional>

namespace zv {

class LabelPrintService;
class Preferences;
struct Product;

// The label content of a catalogue product: a product sold in variants is labelled with its
// SKU, others with their barcode (else the SKU).
ProductLabelData labelDataFromProduct(const Product &product);

// The state behind a label screen: loads and stores the installation's one label design,
// holds the label content, checks a label before printing and prints it, once or in copies.
// Nothing here throws to the caller.
class ProductLabelCubit final : public Cubit<ProductLabelState> {
    Q_OBJECT
public:
    // `preferences` null: the shared preferences.
    explicit ProductLabelCubit(std::shared_ptr<LabelPrintService> service, Preferences *preferences = nullptr,
                               QObject *parent = nullptr);

    static inline const QString configKey = QStringLiteral("product_label_config_v1");

    Job<> loadConfig();
    // Reads the label printer's configuration, so that printerDpi() is the printer's.
    Job<> loadPrinter();
    int printerDpi() const;
    // Emits the design, then stores it without waiting.
    void updateConfig(const ProductLabelConfig &config);
    Job<> saveConfig();
    void loadProduct(const Product &product);
    void loadLabelData(const ProductLabelData &data);
    Job<> printLabel();
    Job<> printLabels(int copies);

    // Why the loaded label cannot be printed, or none when it can.
    std::optional<QString> validateLabelForPrint() const;
    // The design with the barcode, price and name texts of the loaded label filled in.
    ProductLabelConfig buildPrintConfig() const;

private:
    Preferences &preferences() const;
    void failWith(std::exception_ptr error);

    std::shared_ptr<LabelPrintService> m_service;
    Preferences *m_preferences;
};

} // namespace zv
