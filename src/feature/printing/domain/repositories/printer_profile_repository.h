#pragma once

#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

namespace zv {

// The printer profiles kept on this machine. A failure of the profile store (or of reading a
// stored profile) passes to the caller.
class PrinterProfileRepository {
public:
    virtual ~PrinterProfileRepository() = default;

    // Every stored profile, oldest createdAt first.
    virtual QCoro::Task<QList<PrinterProfileEntity>> getAllProfiles() = 0;
    // Of the default profiles of `role`, the one created first; none when there is none.
    virtual QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) = 0;
    // Inserts or replaces the profile under its id, stamping updatedAt; other flags stay.
    virtual QCoro::Task<void> saveProfile(PrinterProfileEntity profile) = 0;
    // A missing id is no error.
    virtual QCoro::Task<void> deleteProfile(QString id) = 0;
    // Makes the profile the only default of its role; an unknown id changes nothing. Calls
    // made while one runs wait for it, then apply their own id.
    virtual QCoro::Task<void> setDefaultProfile(QString id) = 0;
    // The role's default after the call: the existing one, else the oldest profile of the
    // role flagged, else a new profile made from `config` and `name`. Overlapping calls
    // run one after the other.
    virtual QCoro::Task<std::optional<PrinterProfileEntity>> ensureDefaultProfileExists(PrinterConfig config,
                                                                                        QString name) = 0;
};

} // namespace zv
