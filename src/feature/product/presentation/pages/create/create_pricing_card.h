#pragma once

#include "core/utils/job.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/product/domain/entities/ordered_variant_map.h"
#include "feature/product/domain/repositories/product_repository.h"
#include "feature/product/presentation/widgets/variant_section.h"

#include <QHash>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QToolButton;

namespace zv {
class CurrencyRepository;
}

namespace zv::create_page {

class CField;
class CreateCard;

// What the price card reaches outside itself.
struct CreatePricingDeps {
    std::shared_ptr<CurrencyRepository> currency;
    // The variant editor's own services (the registered product repository among them).
    VariantSectionDeps variants;
};

// The price card of the first step: the variant switch, then either the variant editor or
// the selling, compare-at and cost prices with the coin settings. Prices are stored in US
// dollars and typed in the device's price input currency, which the card can switch.
class CreatePricingCard final : public QWidget {
    Q_OBJECT
public:
    using OnUpdate = std::function<void(const QString &, const QVariant &)>;
    using OnVariantImage = std::function<void(const QString &localId, const PickedFile &file)>;

    CreatePricingCard(CreatePricingDeps deps, OnUpdate onUpdate, OnVariantImage onVariantImage,
                      QWidget *parent = nullptr);

    void setInputs(const OrderedVariantMap &data, const QString &draftId, bool hasPriceError);

    const CurrencySettingsEntity &settings() const { return m_settings; }
    bool settingsLoaded() const { return m_settingsLoaded; }
    bool savingCurrency() const { return m_savingCurrency; }
    QToolButton *currencyButton(int field) const;
    CField *priceField(int field) const;
    Job<> loadCurrencySettings();
    Job<> toggleInputCurrency();
    Job<> setPriceInputCurrency(SupportedCurrency currency);
    VariantManagementSection *variantSection() const { return m_variants; }

private:
    void refresh();
    void refreshCoins();
    void patchCoin(const QString &key, const QVariant &value);

    CreatePricingDeps m_deps;
    OnUpdate m_onUpdate;
    OnVariantImage m_onVariantImage;
    CurrencySettingsEntity m_settings{};
    bool m_settingsLoaded = false;
    bool m_savingCurrency = false;
    OrderedVariantMap m_data;
    QString m_draftId;
    bool m_hasPriceError = false;

    CreateCard *m_card;
    QCheckBox *m_variantSwitch;
    QWidget *m_variantHost;
    QPointer<VariantManagementSection> m_variants;
    QWidget *m_priceBlock;
    QList<CField *> m_priceFields;
    QList<QToolButton *> m_currencyButtons;
    QCheckBox *m_coinEnabled;
    CField *m_coinPrice;
    QCheckBox *m_earnOnCash;
    CField *m_earnRate;
};

// The coin section's number as shown: shortest form, a whole number with ".0"; empty when absent.
QString coinNumberText(const QVariant &value);

} // namespace zv::create_page
