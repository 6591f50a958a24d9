#pragma once

#include "core/utils/job.h"
#include "feature/printing/presentation/pages/profile_file_chooser.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class QProgressBar;
class QPushButton;
class QScrollArea;

namespace zv {

class Navigator;
class PrinterCubit;
class PrinterProfileCubit;
struct PrinterProfileEntity;

// "Printer Profiles": the stored printer profiles oldest first, creating one, and per
// profile set as default, export, delete and open in the detail page; profiles are
// imported from its top bar. The page starts the profile holder's load and closes the
// holder when it goes; the printer holder is only borrowed.
class PrinterSettingsPage final : public QWidget {
    Q_OBJECT
public:
    PrinterSettingsPage(std::shared_ptr<PrinterProfileCubit> profiles, std::shared_ptr<PrinterCubit> printer,
                        Navigator *navigator, ProfileFileServices files = {}, QWidget *parent = nullptr);
    ~PrinterSettingsPage() override;

    // The store's riel rate and step, for the receipt preview's sample riel total.
    void setRielRate(double usdToKhrRate, qint64 rielStep);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void placeNewProfileButton();
    void openCreateDialog();
    void confirmDelete(const PrinterProfileEntity &profile);
    void openProfileDetail(const PrinterProfileEntity &profile);
    void startImport();
    void startExport(const PrinterProfileEntity &profile);
    // Runs a holder operation and toasts its message when it ends in error.
    Job<> runShowingFailure(Job<> operation);

    std::shared_ptr<PrinterProfileCubit> m_profiles;
    std::shared_ptr<PrinterCubit> m_printer;
    QPointer<Navigator> m_navigator;
    ProfileFileServices m_files;
    QScrollArea *m_body;
    QPushButton *m_newProfile;
    std::optional<std::pair<double, qint64>> m_rielRate;
};

} // namespace zv
