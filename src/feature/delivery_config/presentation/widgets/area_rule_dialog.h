#pragma once

#include "core/utils/job.h"
#include "feature/delivery_config/domain/entities/cambodia_provinces.h"
#include "feature/delivery_config/domain/entities/kh_area.h"
#include "feature/delivery_config/presentation/pages/delivery_config_rules.h"

#include <QDialog>

#include <memory>
#include <optional>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv {

class ArcSpinner;
class NumberFieldCheck;
class DeliveryConfigRepository;

// Adds or edits one area rule: a province, district and commune cascade, the fee, the
// estimated days and the COD override. It hands the rule to `saved` and stays open; the
// opener closes it. Address answers for a province or district no longer chosen, or that
// arrive after it closed, are dropped.
class AreaRuleDialog final : public QDialog {
    Q_OBJECT
public:
    AreaRuleDialog(std::shared_ptr<DeliveryConfigRepository> repository, std::optional<AreaRule> existing,
                   QWidget *parent = nullptr);
    ~AreaRuleDialog() override;

    QString areaType() const { return m_areaType; }
    std::optional<KhProvinceItem> province() const { return m_province; }
    std::optional<KhArea> district() const { return m_district; }
    std::optional<KhArea> commune() const { return m_commune; }
    const QList<KhArea> &districts() const { return m_districts; }
    const QList<KhArea> &communes() const { return m_communes; }
    bool isLoadingDistricts() const { return m_loadingDistricts; }
    bool isLoadingCommunes() const { return m_loadingCommunes; }

    QString resolvedAreaId() const;
    QString resolvedAreaName() const;
    bool isValid() const;

    void setAreaType(const QString &type);
    void chooseProvince(std::optional<KhProvinceItem> province);
    void chooseDistrict(std::optional<KhArea> district);
    void chooseCommune(std::optional<KhArea> commune);

Q_SIGNALS:
    void saved(const zv::AreaRule &rule);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(bool editing);
    void refresh();
    void save();
    Job<> loadDistricts(KhProvinceItem province, std::optional<QString> selectId, std::optional<QString> communeId);
    Job<> loadCommunes(KhArea district, std::optional<QString> selectId);
    void restoreCascade(const AreaRule &rule);

    std::shared_ptr<DeliveryConfigRepository> m_repository;
    QString m_areaType = QStringLiteral("province");
    std::optional<KhProvinceItem> m_province;
    QList<KhArea> m_districts;
    QList<KhArea> m_communes;
    std::optional<KhArea> m_district;
    std::optional<KhArea> m_commune;
    bool m_loadingDistricts = false;
    bool m_loadingCommunes = false;
    std::optional<bool> m_codOverride;
    // Every new province or district choice drops the answers still in flight for an older one.
    Newest m_districtLoads;
    Newest m_communeLoads;
    bool m_refreshing = false;
    bool m_finished = false;

    QButtonGroup *m_typeGroup = nullptr;
    QComboBox *m_provinceBox = nullptr;
    QLabel *m_distance = nullptr;
    QWidget *m_districtRow = nullptr;
    ArcSpinner *m_districtSpinner = nullptr;
    QComboBox *m_districtBox = nullptr;
    QWidget *m_communeRow = nullptr;
    ArcSpinner *m_communeSpinner = nullptr;
    QComboBox *m_communeBox = nullptr;
    QLineEdit *m_fee = nullptr;
    QLabel *m_feeDollar = nullptr;
    void placeFeeDollar();
    NumberFieldCheck *m_feeCheck = nullptr;
    QLineEdit *m_days = nullptr;
    QButtonGroup *m_codGroup = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace zv
