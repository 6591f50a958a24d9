#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace zv {

class Navigator;
class PrinterCubit;
class PrinterProfileCubit;

// One printer profile's settings in three tabs (configuration, connection, receipt
// template). The printer settings page pushes it with the profile's id and the same two
// holders it was given; the page neither closes nor replaces them.
class ProfileDetailPage final : public QWidget {
    Q_OBJECT
public:
    ProfileDetailPage(QString profileId, std::shared_ptr<PrinterProfileCubit> profiles,
                      std::shared_ptr<PrinterCubit> printer, Navigator *navigator, QWidget *parent = nullptr);
    ~ProfileDetailPage() override;

private:
    QString m_profileId;
    std::shared_ptr<PrinterProfileCubit> m_profiles;
    std::shared_ptr<PrinterCubit> m_printer;
    Navigator *m_navigator;
};

} // namespace zv
