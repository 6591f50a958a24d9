#pragma once

#include "core/utils/job.h"
#include "feature/delivery_config/presentation/pages/delivery_config_rules.h"

#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace zv {

class CustomTextField;
class DeliveryCodToggle;
class DeliveryModeOption;
class DeliveryConfigCubit;
class DeliveryConfigRepository;
class PrimaryElevatedButton;

// The working area of the delivery page: scope, pricing mode, base fee, the area rules and
// the COD rules, saved as one document. A different document handed in refills every field
// but the platform and the country.
class DeliveryConfigForm final : public QWidget {
    Q_OBJECT
public:
    DeliveryConfigForm(DeliveryConfigCubit *cubit, std::shared_ptr<DeliveryConfigRepository> repository,
                       QWidget *parent = nullptr);
    ~DeliveryConfigForm() override;

    void setDocument(const QJsonObject &document);
    DeliveryFormValues values() const;
    const QList<AreaRule> &rules() const { return m_rules; }

    // Validates the fields on screen, then saves and tells the outcome in a toast.
    Job<> submit();

    void addRule(const AreaRule &rule);
    void updateRule(int index, const AreaRule &rule);
    void removeRule(int index);
    void fillAll();
    void clearAll();
    // The rule dialog for a new rule (index -1) or for the rule at `index`.
    QPointer<QDialog> openRuleDialog(int index);

private:
    void build();
    void refresh();
    void renderRules();
    void onSaveState();
    void updatePreview();

    DeliveryConfigCubit *m_cubit;
    std::shared_ptr<DeliveryConfigRepository> m_repository;
    std::optional<QJsonObject> m_document;
    QString m_platform = QStringLiteral("mobile");
    QString m_country = QStringLiteral("KH");
    QString m_mode = QStringLiteral("base");
    bool m_codEnabled = true;
    QStringList m_codProvinces;
    QList<AreaRule> m_rules;

    QButtonGroup *m_platformGroup = nullptr;
    QComboBox *m_countryBox = nullptr;
    DeliveryModeOption *m_modeBase = nullptr;
    DeliveryModeOption *m_modeArea = nullptr;
    QLabel *m_modeNote = nullptr;
    QLabel *m_preview = nullptr;
    QLabel *m_previewShipping = nullptr;
    CustomTextField *m_baseFee = nullptr;
    QLabel *m_baseFeeNote = nullptr;
    CustomTextField *m_threshold = nullptr;
    QWidget *m_areaCard = nullptr;
    QPushButton *m_fillAll = nullptr;
    QToolButton *m_clearAll = nullptr;
    QLabel *m_provinceCount = nullptr;
    QVBoxLayout *m_ruleList = nullptr;
    DeliveryCodToggle *m_codToggle = nullptr;
    QCheckBox *m_codSwitch = nullptr;
    QWidget *m_codFields = nullptr;
    CustomTextField *m_codFee = nullptr;
    CustomTextField *m_codMin = nullptr;
    CustomTextField *m_codMax = nullptr;
    PrimaryElevatedButton *m_saveButton = nullptr;
};

// The base fee and threshold as the preview line reads them.
QString deliveryPreviewText(const QString &baseFee, const QString &threshold);

} // namespace zv
