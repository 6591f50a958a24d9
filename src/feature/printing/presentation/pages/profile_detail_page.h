#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace zv {

class CustomAppBar;
class Navigator;
class PrinterCubit;
class PrinterProfileCubit;
class ProfileDetailConfigureTab;
class ProfileDetailConnectionTab;
class ProfileDetailTemplateTab;
enum class PrinterJobStatus;

// One printer profile's settings in three tabs (configuration, connection, receipt
// template). The printer settings page pushes it with the profile's id and the same two
// holders it was given; the page neither closes nor replaces them.
class ProfileDetailPage final : public QWidget {
    Q_OBJECT
public:
    ProfileDetailPage(QString profileId, std::shared_ptr<PrinterProfileCubit> profiles,
                      std::shared_ptr<PrinterCubit> printer, Navigator *navigator, QWidget *parent = nullptr);
    ~ProfileDetailPage() override;

    // The store's riel rate and step, for the receipt preview's sample riel total.
    void setRielRate(double usdToKhrRate, qint64 rielStep);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void onPrinterState();

    QString m_profileId;
    std::shared_ptr<PrinterProfileCubit> m_profiles;
    std::shared_ptr<PrinterCubit> m_printer;
    Navigator *m_navigator;

    CustomAppBar *m_appBar = nullptr;
    QTabBar *m_tabs = nullptr;
    QLabel *m_statusDot = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_notFound = nullptr;
    QStackedWidget *m_pages = nullptr;
    ProfileDetailConfigureTab *m_configure = nullptr;
    ProfileDetailConnectionTab *m_connection = nullptr;
    ProfileDetailTemplateTab *m_template = nullptr;
    std::optional<PrinterJobStatus> m_lastStatus;
    // The navigator holding the back guard, once set.
    QPointer<Navigator> m_guardedBy;
};

} // namespace zv
