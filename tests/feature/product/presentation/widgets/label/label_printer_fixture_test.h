/*
 * Gives the label widget tests a thermal printer service whose surroundings the test controls: a
 * fake plug-in, profiles held in memory and a preferences file in a temporary directory. The rig's
 * constructor joins them and hands the service a plain pointer to the rig's preferences, so the
 * rig has to outlive whatever still holds the service. Tests reach in through the public members
 * to seed profiles, set what the plug-in finds or read stored settings.
 */
#pragma once

#include "core/storage/preferences.h"
#include "feature/printing/data/services/printer/fake_printer_plugin.h"
#include "feature/printing/data/services/printer/printer_manager.h"
#include "feature/printing/data/services/printer/thermal_printer_service.h"
#include "feature/printing/domain/repositories/printer_profile_repository.h"
#include "feature/printing/presentation/cubit/printer_cubit.h"
#include "feature/printing/printer_test_support.h"

#include <QTemporaryDir>

#include <memory>

namespace zv::testing {

// Profiles in memory that keep what is saved, so a test can read the default label profile back.
class StoredProfileRepository final : public PrinterProfileRepository {
public:
    QList<PrinterProfileEntity> profiles;
    int saves = 0;

    QCoro::Task<QList<PrinterProfileEntity>> getAllProfiles() override { co_return QList<PrinterProfileEntity>(profiles); }
    QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) override
    {
        for (const PrinterProfileEntity &p : std::as_const(profiles))
            if (p.isDefault && p.config.profile == role)
                co_return p;
        co_return std::nullopt;
    }
    QCoro::Task<void> saveProfile(PrinterProfileEntity profile) override
    {
        ++saves;
        // A known id is replaced in place and an unknown one is appended, so saving the same
        // profile twice leaves one entry while saves reads 2.
        for (PrinterProfileEntity &p : profiles) {
            if (p.id == profile.id) {
                p = profile;
                co_return;
            }
        }
        profiles.append(profile);
    }
    QCoro::Task<void> deleteProfile(QString) override { co_return; }
    QCoro::Task<void> setDefaultProfile(QString) override { co_return; }
    QCoro::Task<std::optional<PrinterProfileEntity>> ensureDefaultProfileExists(PrinterConfig, QString) override
    {
        co_return std::nullopt;
    }
};

// The label printer's service over a fake plug-in and preferences of the test's own.
struct LabelPrinterRig {
    LabelPrinterRig()
    {
        useLoopbackPrinterAddress();
        PrinterManager::Options options = quickOptions(pauses);
        options.plugin = plugin;
        service = std::make_shared<ThermalPrinterService>(profiles, PrinterProfile::label,
                                                          std::make_shared<PrinterManager>(options), &prefs);
    }

    // The order of these members matters: the directory must exist before the preferences file
    // inside it, and the profiles, plug-in and pauses before the constructor body uses them.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<StoredProfileRepository> profiles = std::make_shared<StoredProfileRepository>();
    std::shared_ptr<FakePrinterPlugin> plugin = std::make_shared<FakePrinterPlugin>();
    RecordedPauses pauses;
    std::shared_ptr<ThermalPrinterService> service;
};

} // namespace zv::testing
