/*
 * Declares a bottom sheet that edits one variant through ordinary Qt widgets. The request goes in
 * through the constructor, and the outcome is kept as an optional model that starts out empty.
 * Image picking, scanning, currency work and submitting are methods that return a Job, while
 * attribute edits are plain calls that work on a list of rows. Accessors hand out the widgets and
 * state, so the form can be read and driven from outside the class.
 */
#pragma once

#include "core/utils/job.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "shared/widgets/bottom_sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zv {

// Forward declarations are enough here, because the class holds these types only through a
// shared_ptr and raw pointers. Code that calls into them needs the full headers.
class CurrencyRepository;
class NumberFieldCheck;

// The sheet that adds one variant or edits one: image, codes, attributes, price, stock, coin
// price, HS code and, for a stored variant, active flag and sort order. With a product id it
// stores the change itself (a new variant is created, a stored one updated) and closes with
// what the service answered; a failure stays in the sheet with every input kept.
class VariantEditSheet final : public BottomSheet {
    Q_OBJECT
public:
    // A colour name with its value packed as alpha, red, green, blue from the top byte down:
    // 0xFFF44336 is fully opaque with red F4, green 43 and blue 36.
    struct Swatch {
        const char *name;
        unsigned argb;
    };
    static constexpr Swatch swatches[] = {{"Red", 0xFFF44336},    {"Orange", 0xFFFF9800}, {"Yellow", 0xFFFFC107},
                                          {"Green", 0xFF4CAF50},  {"Teal", 0xFF009688},   {"Blue", 0xFF2196F3},
                                          {"Purple", 0xFF9C27B0}, {"Pink", 0xFFE91E63},   {"White", 0xFFFFFFFF},
                                          {"Black", 0xFF212121},  {"Brown", 0xFF795548}};
    // Being inline, this is one list shared by all sources that include the header, not a copy in
    // each.
    static inline const QStringList presets{QStringLiteral("Size"), QStringLiteral("Color"), QStringLiteral("Material"),
                                            QStringLiteral("Style"), QStringLiteral("Weight")};

    // Pickers the sheet opens, each bound to the widget it is given; the defaults open the real ones.
    struct Pickers {
        // With the `{}` default of the constructor both functions start empty, and calling an
        // empty std::function throws, so each must be filled or tested before use. The optional in
        // the answer lets a picker finish without a value.
        std::function<Job<std::optional<PickedFile>>(QWidget *)> pickImage;
        std::function<Job<std::optional<QString>>(QWidget *)> scanBarcode;
    };

    VariantEditSheet(QWidget *anchor, VariantEditRequest request, std::shared_ptr<CurrencyRepository> currency,
                     Pickers pickers = {});

    static Job<std::optional<VariantEditModel>> show(QWidget *context, VariantEditRequest request,
                                                     std::shared_ptr<CurrencyRepository> currency);

    // True as soon as the request carries an existing model; whether that model is stored is a
    // separate question, answered by isStored().
    bool isEditing() const { return m_request.existing.has_value(); }
    bool isStored() const;
    bool saving() const { return m_saving; }
    // Returns a reference to the member, as settings() and imageFile() do, so a caller that needs
    // the value after the sheet is gone must copy it.
    const std::optional<VariantEditModel> &result() const { return m_result; }
    const CurrencySettingsEntity &settings() const { return m_settings; }

    QLabel *titleLabel() const { return m_title; }
    QPushButton *submitButton() const { return m_submit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QLineEdit *skuField() const { return m_sku; }
    QLineEdit *barcodeField() const { return m_barcode; }
    QLineEdit *priceField() const { return m_price; }
    QLineEdit *stockField() const { return m_stock; }
    QLineEdit *coinPriceField() const { return m_coinPrice; }
    QLineEdit *hsCodeField() const { return m_hsCode; }
    QLineEdit *sortOrderField() const { return m_sortOrder; }
    QCheckBox *coinSwitch() const { return m_coinSwitch; }
    QCheckBox *activeSwitch() const { return m_activeSwitch; }
    QLabel *priceError() const { return m_priceError; }
    QLabel *imageError() const { return m_imageError; }
    QLabel *submitError() const { return m_submitError; }
    QWidget *activeRow() const { return m_activeRow; }

    int attributeCount() const { return int(m_rows.size()); }
    // QList::value() answers an out-of-range position with a default row, so this returns null
    // instead of failing: with two rows, position 2 gives null. Callers must check before using
    // the pointer, and the same holds for attributeValue().
    QLineEdit *attributeName(int position) const { return m_rows.value(position).name; }
    QLineEdit *attributeValue(int position) const { return m_rows.value(position).value; }
    bool swatchesShown(int position) const;
    void chooseSwatch(int position, const QString &name);
    bool presetTaken(const QString &name) const;
    void addPreset(const QString &name);
    void addCustom();
    void removeAttribute(int position);
    // A picked file, checked as the picker's answer is.
    void acceptImage(const PickedFile &file);
    void clearImage();
    const std::optional<PickedFile> &imageFile() const { return m_imageFile; }

    Job<> loadCurrencySettings();
    Job<> toggleInputCurrency();
    Job<> pickImage();
    Job<> scanBarcode();
    Job<> submit();

    // Overridden together with closeEvent(), so that both ways of leaving the sheet pass through
    // this class.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The null defaults are part of the contract: they are what attributeName() and
    // attributeValue() hand back for a position that has no row.
    struct AttributeRow {
        QLineEdit *name = nullptr;
        QLineEdit *value = nullptr;
        QWidget *box = nullptr;
        QWidget *swatches = nullptr;
    };

    void addRow(const QString &name, const QString &value);
    void refresh();
    void refreshImage();
    // The optional keeps "no price to use" apart from a price of 0.
    std::optional<double> typedPriceUsd() const;
    OrderedVariantMap collectAttributes() const;

    VariantEditRequest m_request;
    std::shared_ptr<CurrencyRepository> m_currency;
    Pickers m_pickers;
    CurrencySettingsEntity m_settings{};
    bool m_currencyLoaded = false;
    bool m_savingCurrency = false;
    std::optional<double> m_heldUsd;
    bool m_typedSinceSwitch = true;
    bool m_stockEdited = false;
    bool m_saving = false;
    std::optional<PickedFile> m_imageFile;
    std::optional<VariantEditModel> m_result;

    // The widget pointers start null, so an accessor gives null until its widget has been made.
    QLabel *m_title = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_imageBox = nullptr;
    QToolButton *m_imageClear = nullptr;
    QLabel *m_imageError = nullptr;
    QLineEdit *m_sku = nullptr;
    QLineEdit *m_barcode = nullptr;
    QList<QPushButton *> m_presetChips;
    QLabel *m_attributesHelp = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    QList<AttributeRow> m_rows;
    QLabel *m_pricePrefix = nullptr;
    QLineEdit *m_price = nullptr;
    QToolButton *m_switch = nullptr;
    QLabel *m_priceError = nullptr;
    QLineEdit *m_stock = nullptr;
    QCheckBox *m_coinSwitch = nullptr;
    QLineEdit *m_coinPrice = nullptr;
    QLineEdit *m_hsCode = nullptr;
    QWidget *m_activeRow = nullptr;
    QCheckBox *m_activeSwitch = nullptr;
    QLineEdit *m_sortOrder = nullptr;
    NumberFieldCheck *m_stockCheck = nullptr;
    NumberFieldCheck *m_coinPriceCheck = nullptr;
    NumberFieldCheck *m_sortOrderCheck = nullptr;
    QLabel *m_submitError = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_submit = nullptr;
};

} // namespace zv
