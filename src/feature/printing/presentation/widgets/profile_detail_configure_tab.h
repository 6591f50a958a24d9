#pragma once

#include "core/utils/job.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QWidget>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace zv {

class PrinterCubit;
class PrinterProfileCubit;

// The profile's name, paper, command language, receipt output, label DPI, auto-print and
// retries. Edits stay in the tab until "Save".
class ProfileDetailConfigureTab final : public QWidget {
    Q_OBJECT
public:
    ProfileDetailConfigureTab(std::shared_ptr<PrinterProfileCubit> profiles, std::shared_ptr<PrinterCubit> printer,
                              QWidget *parent = nullptr);
    ~ProfileDetailConfigureTab() override;

    // The resolved profile, on every rebuild of the page. A configuration that differs from
    // the last one given replaces the working one and clears the edits' mark.
    void setProfile(const PrinterProfileEntity &profile);
    bool isDirty() const { return m_dirty; }
    const PrinterConfig &workingConfig() const { return m_config; }

private:
    void change(const PrinterConfig &config);
    void setDirty(bool dirty);
    void render();
    void save();
    Job<> saveProfile(PrinterProfileEntity profile);

    std::shared_ptr<PrinterProfileCubit> m_profiles;
    std::shared_ptr<PrinterCubit> m_printer;
    std::optional<PrinterProfileEntity> m_profile;
    PrinterConfig m_config;
    bool m_dirty = false;

    QLineEdit *m_name = nullptr;
    QComboBox *m_paper = nullptr;
    QComboBox *m_language = nullptr;
    QWidget *m_receiptOnly = nullptr;
    QComboBox *m_output = nullptr;
    QLabel *m_outputNote = nullptr;
    QComboBox *m_dpi = nullptr;
    QCheckBox *m_autoPrint = nullptr;
    QLabel *m_retriesLine = nullptr;
    QSlider *m_retries = nullptr;
    QLabel *m_delayLine = nullptr;
    QSlider *m_delay = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace zv
