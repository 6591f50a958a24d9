#pragma once

#include "core/utils/job.h"
#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/product_label_data.h"
#include "feature/product/domain/entities/product.h"
#include "feature/product/presentation/bloc/label/product_label_state.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace zv {

class LabelPrinterStatusCard;
class PrinterCubit;
class PrinterProfileRepository;
class ProductLabelCubit;

// The margin a quick print uses: 0.5 mm on 19 mm stock and on 25 mm stock up to 32 mm wide,
// at most 1.0 mm on other 25 mm stock, and on taller stock the current margin up to the
// stock's default (the default when the current one is no number).
double recommendedQuickPrintMarginMm(LabelSize size, double currentMarginMm);
// The design with barcode, price and name shown, the recommended margin and a barcode of at
// least 120 dots.
ProductLabelConfig normalizedQuickPrintConfig(const ProductLabelConfig &config);
// "Code 128", "Code 39", "EAN-13", "UPC-A", "QR Code".
QString quickPrintBarcodeTypeName(BarcodeLabelType type);
// The label of one variant: "<product> – <variant>", its price and SKU, nothing else.
ProductLabelData variantLabelData(const Product &product, const ProductVariant &variant);
// Why the loaded label's barcode cannot be made in the design's symbology, or none.
std::optional<QString> quickPrintBarcodeMessage(const ProductLabelState &state);

// The body of the quick print-label sheet: variant chips, the label as it prints, copies, the
// label printer and the print button.
class PrintLabelSheetBody final : public QWidget {
    Q_OBJECT
public:
    using PrinterFactory = std::function<std::shared_ptr<PrinterCubit>()>;
    // Opens the designer for the product after the sheet has closed.
    using DesignerOpener = std::function<void(QWidget *opener, const Product &product)>;

    PrintLabelSheetBody(Product product, QWidget *opener, std::shared_ptr<ProductLabelCubit> cubit,
                        PrinterFactory printerFactory, std::shared_ptr<PrinterProfileRepository> profiles,
                        DesignerOpener openDesigner, QWidget *parent = nullptr);
    ~PrintLabelSheetBody() override;

    ProductLabelCubit &cubit() const { return *m_cubit; }
    // Null until the printer card is first built.
    PrinterCubit *printer() const { return m_printer.get(); }
    int quantity() const { return m_quantity; }

Q_SIGNALS:
    void closeRequested();

private:
    Job<> firstLoad();
    void applyQuickPrintDefaults();
    void loadLabelForCurrentSelection();
    void onLabelState();
    void render();
    void chooseSize(LabelSize size);
    void chooseType(BarcodeLabelType type);
    void setQuantity(int value);
    void openDesigner();
    bool hasVariants() const;

    Product m_product;
    QPointer<QWidget> m_opener;
    std::shared_ptr<ProductLabelCubit> m_cubit;
    PrinterFactory m_printerFactory;
    std::shared_ptr<PrinterProfileRepository> m_profiles;
    DesignerOpener m_openDesigner;
    std::shared_ptr<PrinterCubit> m_printer;
    int m_quantity = 1;
    std::optional<QString> m_selectedVariantId;
    ProductLabelStatus m_lastStatus = ProductLabelStatus::idle;

    QVBoxLayout *m_list = nullptr;
    QWidget *m_variantChips = nullptr;
    QWidget *m_previewLoading = nullptr;
    QWidget *m_previewContent = nullptr;
    QWidget *m_previewCanvas = nullptr;
    QComboBox *m_sizeBox = nullptr;
    QComboBox *m_typeBox = nullptr;
    QLabel *m_barcodeMessage = nullptr;
    QWidget *m_stepper = nullptr;
    LabelPrinterStatusCard *m_card = nullptr;
    QPushButton *m_print = nullptr;
};

// The quick print-label sheet, opened from a product card's label icon (or the product page).
class PrintLabelSheet {
public:
    // Completes when the sheet has closed; bound to `opener`.
    static Job<> show(QWidget *opener, Product product);
};

} // namespace zv
