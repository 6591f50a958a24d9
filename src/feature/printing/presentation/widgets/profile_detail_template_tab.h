#pragma once

#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QLabel;
class QVBoxLayout;

namespace zv {

class Navigator;
class PrinterProfileCubit;

// The profile's receipt layout as a list, with the way into the template designer.
class ProfileDetailTemplateTab final : public QWidget {
    Q_OBJECT
public:
    ProfileDetailTemplateTab(std::shared_ptr<PrinterProfileCubit> profiles, Navigator *navigator,
                             QWidget *parent = nullptr);
    ~ProfileDetailTemplateTab() override;

    void setProfile(const PrinterProfileEntity &profile);

    // The store's riel rate and step, for the receipt preview's sample riel total.
    void setRielRate(double usdToKhrRate, qint64 rielStep);

private:
    void openDesigner();
    void renderRows();

    std::shared_ptr<PrinterProfileCubit> m_profiles;
    Navigator *m_navigator;
    std::optional<PrinterProfileEntity> m_profile;
    std::optional<std::pair<double, qint64>> m_rielRate;

    QLabel *m_name = nullptr;
    QLabel *m_count = nullptr;
    QVBoxLayout *m_rows = nullptr;
};

} // namespace zv
