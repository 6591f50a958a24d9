#pragma once

#include "core/utils/job.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/presentation/widgets/variant_section.h"
#include "shared/widgets/bottom_sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QResizeEvent;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace zv {

class CurrencyRepository;
class NumberFieldCheck;

// The sheet that declares attribute axes (Size: S, M, L) and the default price and stock of
// every combination; Generate closes it with them. Every opening starts empty.
class VariantAxisSheet final : public BottomSheet {
    Q_OBJECT
public:
    static inline const QStringList presets{QStringLiteral("Size"), QStringLiteral("Color"),
                                            QStringLiteral("Material"), QStringLiteral("Style")};

    VariantAxisSheet(QWidget *anchor, std::shared_ptr<CurrencyRepository> currency);

    // Opens the sheet and completes when it closes: the choice on Generate, else none.
    static Job<std::optional<VariantAxisChoice>> show(QWidget *context,
                                                      std::shared_ptr<CurrencyRepository> currency);

    // Appends an axis unless one of that name (any letter case) exists.
    void addAxis(const QString &name);
    void removeAxis(int position);
    int axisCount() const { return int(m_axes.size()); }
    QLineEdit *axisName(int position) const { return m_axes.value(position).name; }
    QLineEdit *axisValues(int position) const { return m_axes.value(position).values; }
    QLineEdit *priceField() const { return m_price; }
    QLineEdit *stockField() const { return m_stock; }
    QLabel *stockMessage() const;
    QPushButton *generateButton() const { return m_generateButton; }
    QLabel *priceError() const { return m_priceError; }
    bool presetTaken(const QString &name) const;
    int comboCount() const;
    // Removes the first value equal to `value` from the axis's values.
    void removeValue(int position, const QString &value);
    const CurrencySettingsEntity &settings() const { return m_settings; }
    const std::optional<VariantAxisChoice> &choice() const { return m_choice; }

    Job<> loadCurrencySettings();
    Job<> toggleInputCurrency();
    // Validates and, with at least one complete axis, closes the sheet with the choice.
    void generate();

    static QStringList valuesOf(const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Axis {
        QLineEdit *name = nullptr;
        QLineEdit *values = nullptr;
        QWidget *card = nullptr;
        QWidget *chips = nullptr;
    };

    void refresh();
    void refreshChips(const Axis &axis, int position);
    std::optional<double> typedPriceUsd() const;

    std::shared_ptr<CurrencyRepository> m_currency;
    CurrencySettingsEntity m_settings{};
    bool m_currencyLoaded = false;
    bool m_savingCurrency = false;
    // The dollar amount behind the price text, kept across currency switches until retyped.
    std::optional<double> m_heldUsd;
    bool m_typedSinceSwitch = true;
    QList<Axis> m_axes;
    QLabel *m_combos = nullptr;
    QList<QPushButton *> m_presetChips;
    QLineEdit *m_price = nullptr;
    QLabel *m_pricePrefix = nullptr;
    QToolButton *m_switch = nullptr;
    QLabel *m_priceError = nullptr;
    QLineEdit *m_stock = nullptr;
    NumberFieldCheck *m_stockCheck = nullptr;
    // Price beside stock, or above it on a narrow sheet.
    QBoxLayout *m_defaults = nullptr;
    QLabel *m_axesLabel = nullptr;
    QWidget *m_help = nullptr;
    QVBoxLayout *m_axesColumn = nullptr;
    QPushButton *m_generateButton = nullptr;
    std::optional<VariantAxisChoice> m_choice;
};

} // namespace zv
