/*
 * Declares a wizard step that edits its own copy of the product's edit data and hands each change
 * to the callback it was given. Amounts are stored in dollars; the currency settings only decide
 * how they are typed and shown.
 */
#pragma once

#include "core/utils/job.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/presentation/pages/edit/edit_step_widgets.h"

#include <memory>

class QToolButton;

namespace zv {
class CurrencyRepository;
namespace create_page {
class CSwitchRow;
}
}

namespace zv::edit_wizard {

// Step 2 of the editing wizard: the five prices typed in dollars or riel, a live preview with
// the discount and the margin, and the coin payment settings.
class EditPricingStep final : public EditStepScrollView {
    Q_OBJECT
public:
    EditPricingStep(const OrderedVariantMap &editData, EditChange onChanged, std::shared_ptr<CurrencyRepository> currency,
                    QWidget *parent = nullptr);
    void setEditData(const OrderedVariantMap &editData);

    const CurrencySettingsEntity &settings() const { return m_settings; }
    bool settingsLoaded() const { return m_settingsLoaded; }
    Job<> loadCurrencySettings();
    Job<> setPriceInputCurrency(SupportedCurrency currency);

private:
    OrderedVariantMap coinConfig() const;
    void patchCoinConfig(const QString &key, const QVariant &value);
    void send(const QString &key, const QVariant &value, bool redraw);
    void applyCurrencyModeToFields();
    void render();
    void renderPreview();

    OrderedVariantMap m_data;
    EditChange m_onChanged;
    std::shared_ptr<CurrencyRepository> m_currency;
    // Holds defaults until a load succeeds; m_settingsLoaded tells the two states apart.
    CurrencySettingsEntity m_settings{};
    bool m_settingsLoaded = false;
    // Passed by pointer to the currency switch; while it is true the currency buttons are
    // disabled.
    bool m_savingCurrency = false;
    QLabel *m_rate;
    QList<EField *> m_prices;
    // Parallel to m_prices: the same index gives a field and its button.
    QList<QToolButton *> m_currencyButtons;
    QWidget *m_previewSlot;
    create_page::CSwitchRow *m_cash;
    create_page::CSwitchRow *m_coin;
    QWidget *m_coinDependent;
    EField *m_coinPrice;
    create_page::CSwitchRow *m_earnOnCoin;
    create_page::CSwitchRow *m_earnOnCash;
    EField *m_earnRate;
};

} // namespace zv::edit_wizard
