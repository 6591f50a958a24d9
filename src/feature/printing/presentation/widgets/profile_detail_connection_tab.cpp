/*
 * Builds a tab that tests, test-prints and saves the connection of one printer profile. A choice
 * reported by the device picker becomes the pending configuration, which takes precedence over the
 * profile's own until a save succeeds. Tests and saves read the picker itself, so text typed but
 * not yet reported counts too. Nothing can be tested or saved until setProfile has supplied a
 * profile, which is also when the picker is created. Saving stores the profile first and then, for
 * the receipt role, hands the configuration to the printer cubit.
 */
#include "feature/printing/presentation/widgets/profile_detail_connection_tab.h"

#include "core/errors/error_message.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "shared/widgets/sale_icons.h"
#include "feature/printing/presentation/widgets/printer_device_picker.h"
#include "feature/printing/presentation/widgets/profile_detail_icons.h"
#include "shared/widgets/app_message.h"
#include "shared/widgets/custom_buttons.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zv {

namespace {

QPushButton *connectionTabButton(const QString &text, const QString &objectName, const QString &variant, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setProperty("variant", variant);
    b->setMinimumHeight(44);
    return b;
}

} // namespace

ProfileDetailConnectionTab::ProfileDetailConnectionTab(std::shared_ptr<PrinterProfileCubit> profiles,
                                                       std::shared_ptr<PrinterCubit> printer, QWidget *parent)
    : QWidget(parent), m_profiles(std::move(profiles)), m_printer(std::move(printer))
{
    setObjectName(QStringLiteral("profileConnectionTab"));
    m_test = connectionTabButton(QStringLiteral("Test Connection"), QStringLiteral("profileTestConnection"),
                                 QStringLiteral("outlined"), this);
    m_print = connectionTabButton(QStringLiteral("Print Test"), QStringLiteral("profilePrintTest"),
                                  QStringLiteral("outlined"), this);
    // The colour is drawn into the pixmap here, once, so a later palette change does not recolour
    // these icons.
    m_test->setIcon(QIcon(profileDetailIcon(ProfileDetailIcon::cable, palette().color(QPalette::ButtonText), 18,
                                            devicePixelRatioF())));
    m_print->setIcon(QIcon(saleIcon(SaleIcon::print, palette().color(QPalette::ButtonText), 18, devicePixelRatioF())));
    m_save = connectionTabButton(QStringLiteral("Save Settings"), QStringLiteral("profileSaveConnection"),
                                 QStringLiteral("filled"), this);
    m_save->setIcon(QIcon(profileDetailIcon(ProfileDetailIcon::save, Qt::white, 18, devicePixelRatioF())));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(12);
    auto *tests = new QHBoxLayout;
    tests->setContentsMargins(16, 0, 16, 0);
    tests->setSpacing(12);
    tests->addWidget(m_test, 1);
    tests->addWidget(m_print, 1);
    column->addLayout(tests);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(16, 0, 16, 0);
    saveRow->addWidget(m_save);
    column->addLayout(saveRow);

    // An empty result means the picker refused the typed values, so the click starts no job. The
    // same holds for the test print below.
    connect(m_test, &QPushButton::clicked, this, [this] {
        if (const std::optional<PrinterConfig> tested = testedConfig())
            (void)m_printer->checkConnectionFor(*tested);
    });
    connect(m_print, &QPushButton::clicked, this, [this] {
        if (const std::optional<PrinterConfig> tested = testedConfig())
            (void)m_printer->printTestPage(*tested);
    });
    connect(m_save, &QPushButton::clicked, this, &ProfileDetailConnectionTab::save);
    // A job started elsewhere on the same cubit also changes this state, so the buttons follow the
    // printer and not just the clicks made here.
    connect(m_printer.get(), &PrinterCubit::stateChanged, this, &ProfileDetailConnectionTab::render);
    render();
}

ProfileDetailConnectionTab::~ProfileDetailConnectionTab() = default;

PrinterConfig ProfileDetailConnectionTab::shownConfig() const
{
    // setProfile replaces m_profile but leaves m_pending alone, so an unsaved choice survives a
    // rebuild of the page.
    if (m_pending)
        return *m_pending;
    return m_profile ? m_profile->config : PrinterConfig{};
}

std::optional<PrinterConfig> ProfileDetailConnectionTab::testedConfig()
{
    // The picker knows what is typed at this moment, while shownConfig knows just the last
    // reported choice or the stored configuration.
    std::optional<PrinterConfig> tested = m_picker ? m_picker->shownConnection() : shownConfig();
    // The test page names the profile, not the configuration's own default name.
    if (tested && m_profile)
        tested = tested->copyWith({.name = m_profile->name});
    return tested;
}

void ProfileDetailConnectionTab::setProfile(const PrinterProfileEntity &profile)
{
    m_profile = profile;
    if (!m_picker) {
        // The picker fills its network texts once, from the first configuration it is given.
        m_picker = new PrinterDevicePicker(shownConfig(), m_printer, [this](const PrinterConfig &config) {
            m_pending = config;
            render();
        }, this);
        // Index 0 puts the picker above the button rows the constructor laid out, and the stretch
        // gives it the spare height. The cast relies on the constructor having installed a
        // QVBoxLayout.
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, m_picker, 1);
    }
    render();
}

// Brings the buttons and the picker in line with the state. It has to cope with a missing profile
// and a missing picker, because the constructor calls it before either exists.
void ProfileDetailConnectionTab::render()
{
    const PrinterJobStatus status = m_printer->state().status;
    const bool busy = status == PrinterJobStatus::connecting || status == PrinterJobStatus::printing;
    const bool ready = m_profile.has_value();
    m_test->setEnabled(ready && !busy);
    m_print->setEnabled(ready && !busy);
    // Saves what the tab shows, typed address and port included: no Connect press first.
    setButtonWaitingFor(m_save, !ready ? QString()
                                : busy ? QStringLiteral("Wait for the printer to finish, then save")
                                       : QString());
    // The call above is given no waiting reason for a missing profile, so that case is switched
    // off separately, after it.
    if (!ready)
        m_save->setEnabled(false);
    if (m_picker)
        m_picker->setConfig(shownConfig());
}

void ProfileDetailConnectionTab::save()
{
    if (!m_profile)
        return;
    // A port out of range is refused under its field by the picker.
    const std::optional<PrinterConfig> shown = m_picker ? m_picker->shownConnection() : std::optional(shownConfig());
    if (!shown)
        return;
    (void)saveConnection(m_profile->copyWith({.config = *shown}));
}

bool ProfileDetailConnectionTab::keepTypedConnection()
{
    // Before the first setProfile there is nothing typed to lose, so the page may go.
    if (!m_profile || !m_picker)
        return true;
    const std::optional<PrinterConfig> shown = m_picker->shownConnection();
    // The picker refused the port. The page may still go if the text matches the stored port: with
    // 9100 stored, "99999" gives false and keeps the page, while an unchanged "9100" gives true.
    if (!shown)
        return m_picker->portText().trimmed() == QString::number(m_profile->config.port);
    // Nothing differs from what is stored, so no save is started.
    if (*shown == m_profile->config)
        return true;
    // Saved without the tab, which goes with the page; the profiles holder outlives both. A
    // failure is told in the window the page was in.
    (void)[](PrinterProfileCubit *, std::shared_ptr<PrinterProfileCubit> profiles, std::shared_ptr<PrinterCubit> printer,
             PrinterProfileEntity kept, QPointer<QWidget> window) -> Job<> {
        // The lambda captures nothing and takes what it needs as parameters. Those are copied into
        // the coroutine frame, whereas captures would vanish with the temporary lambda at the end
        // of the statement. The shared pointers keep both cubits alive until the job ends.
        co_await profiles->saveProfile(kept);
        if (profiles->state().status == PrinterProfileStatus::error) {
            const QString reason = profiles->state().errorMessage.value_or(QStringLiteral("Save failed."));
            qWarning().noquote() << "[ProfileDetail] the typed connection was not kept:" << reason;
            // The window may be closed while the save is running; the QPointer is then null and
            // the log line alone tells of the failure.
            if (window)
                AppMessage::error(window, QStringLiteral("%1: the connection was not saved. %2").arg(kept.name, reason));
            co_return;
        }
        // Other roles have no part in the printer cubit's configuration, so for them the stored
        // profile is enough.
        if (kept.config.profile != PrinterProfile::receipt)
            co_return;
        try {
            co_await printer->updateConfig(kept.printerConfig());
        } catch (const std::exception &e) {
            qWarning().noquote() << "[ProfileDetail] the receipt printer kept its old connection:" << errorMessage(e);
            if (window)
                AppMessage::error(window, QStringLiteral("%1: the receipt printer kept its old connection. %2")
                                              .arg(kept.name, errorMessage(e)));
        }
    }(m_profiles.get(), m_profiles, m_printer, m_profile->copyWith({.config = *shown}), QPointer<QWidget>(window()));
    // True whatever becomes of the save, since its outcome is not awaited here.
    return true;
}

Job<> ProfileDetailConnectionTab::saveConnection(PrinterProfileEntity profile)
{
    // Local copies in the coroutine frame keep both cubits alive across the suspensions below.
    const std::shared_ptr<PrinterProfileCubit> profiles = m_profiles;
    const std::shared_ptr<PrinterCubit> printer = m_printer;
    co_await profiles->saveProfile(profile);
    // A failed save is read from the cubit's state, while a failed updateConfig below arrives as
    // an exception; both have to be handled.
    if (profiles->state().status == PrinterProfileStatus::error) {
        // The pending configuration stays; the holder's reason is worth telling.
        AppMessage::error(this, profiles->state().errorMessage.value_or(QStringLiteral("Save failed.")));
        co_return;
    }
    const PrinterConfig saved = profile.printerConfig();
    if (saved.profile == PrinterProfile::receipt) {
        try {
            co_await printer->updateConfig(saved);
        } catch (const std::exception &e) {
            // The profile is already stored at this point, but the printer cubit did not take the
            // configuration. Returning here keeps m_pending, so the choice is still shown and can
            // be saved again.
            AppMessage::error(this, errorMessage(e));
            co_return;
        }
    }
    // A reachable printer answers with a test page, an unreachable one with the toast.
    (void)printer->checkConnectionFor(saved);
    // Reached once every awaited step has succeeded. Clearing comes before render so that
    // shownConfig reads the profile again.
    m_pending.reset();
    render();
    AppMessage::success(this, QStringLiteral("Connection settings saved."));
}

} // namespace zv
