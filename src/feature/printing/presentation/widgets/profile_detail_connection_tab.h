#pragma once

#include "core/utils/job.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QWidget>

#include <memory>
#include <optional>

class QPushButton;

namespace zv {

class PrinterCubit;
class PrinterDevicePicker;
class PrinterProfileCubit;

// How the printer is reached: the device picker, a connection test, a test print and
// saving the chosen connection. Tests run on the connection as typed, saved or not.
class ProfileDetailConnectionTab final : public QWidget {
    Q_OBJECT
public:
    ProfileDetailConnectionTab(std::shared_ptr<PrinterProfileCubit> profiles, std::shared_ptr<PrinterCubit> printer,
                               QWidget *parent = nullptr);
    ~ProfileDetailConnectionTab() override;

    void setProfile(const PrinterProfileEntity &profile);
    // The pending configuration when there is one, else the profile's.
    PrinterConfig shownConfig() const;
    bool hasPending() const { return m_pending.has_value(); }
    // Asked as the page goes back: a connection typed or picked but not saved is kept (saved
    // as the page goes). A typed port that cannot be saved keeps the page, with the reason
    // under its field; an untouched one never does.
    bool keepTypedConnection();

private:
    // What the test buttons try: the connection shown in the picker, named as the profile.
    std::optional<PrinterConfig> testedConfig();
    void render();
    void save();
    Job<> saveConnection(PrinterProfileEntity profile);

    std::shared_ptr<PrinterProfileCubit> m_profiles;
    std::shared_ptr<PrinterCubit> m_printer;
    std::optional<PrinterProfileEntity> m_profile;
    std::optional<PrinterConfig> m_pending;

    PrinterDevicePicker *m_picker = nullptr;
    QPushButton *m_test = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_save = nullptr;
};

} // namespace zv
