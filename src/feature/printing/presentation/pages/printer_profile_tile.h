#pragma once

#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QFrame>

class QToolButton;

namespace zv {

// "NETWORK · mm80 · 192.168.1.50:9100": the address is shown for every connection type.
QString printerProfileSubtitle(const PrinterConfig &config);

// One row of the printer settings page: connection icon, name with its "Default" badge,
// subtitle and the menu "Set as Default", "Export", "Delete".
class PrinterProfileTile final : public QFrame {
    Q_OBJECT
public:
    explicit PrinterProfileTile(PrinterProfileEntity profile, QWidget *parent = nullptr);

    const PrinterProfileEntity &profile() const { return m_profile; }
    QToolButton *menuButton() const { return m_menuButton; }

Q_SIGNALS:
    void tapped();
    void setDefaultRequested();
    void exportRequested();
    void deleteRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    PrinterProfileEntity m_profile;
    QToolButton *m_menuButton;
};

} // namespace zv
