/*
 * Stores printer profiles in a record box and looks after the default flag of each printer role.
 * Reads convert the records to entities and use the creation time to settle order and ties. The
 * two methods that move the default flag hold m_flagLock from their first read to their last
 * write, because they can be suspended in between.
 */
#include "feature/printing/data/repositories/printer_profile_repository_impl.h"

#include "feature/printing/data/services/hive_printer_profile.h"

#include <algorithm>

namespace zv {

namespace {

// The stable sort keeps profiles with equal creation times in the box's order.
void sortOldestFirst(QList<PrinterProfileEntity> &profiles)
{
    std::stable_sort(profiles.begin(), profiles.end(),
                     [](const PrinterProfileEntity &a, const PrinterProfileEntity &b) { return a.createdAt < b.createdAt; });
}

} // namespace

PrinterProfileRepositoryImpl::PrinterProfileRepositoryImpl(std::shared_ptr<RecordBox<HivePrinterProfile>> box,
                                                           WritePause pause)
    : m_box(std::move(box)), m_pause(std::move(pause))
{
}

// Runs the optional hook ahead of a flag write; without a hook it goes straight on.
QCoro::Task<void> PrinterProfileRepositoryImpl::pause()
{
    if (m_pause)
        co_await m_pause();
}

QCoro::Task<QList<PrinterProfileEntity>> PrinterProfileRepositoryImpl::getAllProfiles()
{
    QList<PrinterProfileEntity> out;
    for (const HivePrinterProfile &record : m_box->values())
        out.append(record.toEntity());
    sortOldestFirst(out);
    co_return out;
}

// If several profiles of the role are flagged, the oldest wins: of creation times 100 and 200, the
// one at 100. The result is empty when none is flagged.
QCoro::Task<std::optional<PrinterProfileEntity>> PrinterProfileRepositoryImpl::getDefaultProfile(PrinterProfile role)
{
    std::optional<PrinterProfileEntity> best;
    for (const HivePrinterProfile &record : m_box->values()) {
        if (!record.isDefault)
            continue;
        PrinterProfileEntity profile = record.toEntity();
        if (profile.config.profile != role)
            continue;
        if (!best || profile.createdAt < best->createdAt)
            best = std::move(profile);
    }
    co_return best;
}

QCoro::Task<void> PrinterProfileRepositoryImpl::saveProfile(PrinterProfileEntity profile)
{
    // The save time replaces whatever updatedAt the caller passed in.
    const PrinterProfileEntity stamped = profile.copyWith({.updatedAt = ProfileTime::now()});
    m_box->put(stamped.id, HivePrinterProfile::fromEntity(stamped));
    co_return;
}

QCoro::Task<void> PrinterProfileRepositoryImpl::deleteProfile(QString id)
{
    m_box->remove(id);
    co_return;
}

QCoro::Task<void> PrinterProfileRepositoryImpl::setDefaultProfile(QString id)
{
    auto guard = co_await m_flagLock.acquire();
    const std::optional<HivePrinterProfile> target = m_box->get(id);
    // Checked before any flag is cleared, so an unknown id leaves the current default in place.
    if (!target)
        co_return;
    const qint64 nowMs = ProfileTime::now().msSinceEpoch();
    const PrinterProfile role = target->toEntity().config.profile;
    // A separate list, since the loop writes to the box and may be suspended between records.
    const QList<HivePrinterProfile> snapshot = m_box->values();
    for (const HivePrinterProfile &record : snapshot) {
        if (!record.isDefault || record.toEntity().config.profile != role)
            continue;
        co_await pause();
        m_box->put(record.id, record.copyWith(false, nowMs));
    }
    co_await pause();
    // Comes last, so the old defaults are cleared before the new one is set. If the target was
    // itself flagged, the loop cleared it too, and this write sets it again.
    m_box->put(id, target->copyWith(true, nowMs));
}

// Returns the role's default if there is one, otherwise flags its oldest profile, and creates one
// from config and name only when the role has none.
QCoro::Task<std::optional<PrinterProfileEntity>>
PrinterProfileRepositoryImpl::ensureDefaultProfileExists(PrinterConfig config, QString name)
{
    // A second call waits here and then finds the profile the first one made, instead of adding
    // another.
    auto guard = co_await m_flagLock.acquire();
    const PrinterProfile role = config.profile;
    QList<PrinterProfileEntity> all = co_await getAllProfiles();
    // The list is sorted oldest first, so the first match is the role's oldest profile.
    const auto oldest = std::find_if(all.cbegin(), all.cend(),
                                     [role](const PrinterProfileEntity &p) { return p.config.profile == role; });
    if (oldest != all.cend()) {
        std::optional<PrinterProfileEntity> current = co_await getDefaultProfile(role);
        if (current)
            co_return current;
        co_await pause();
        const PrinterProfileEntity flagged = oldest->copyWith({.isDefault = true, .updatedAt = ProfileTime::now()});
        m_box->put(flagged.id, HivePrinterProfile::fromEntity(flagged));
        co_return flagged;
    }
    co_await pause();
    // One reading of the clock gives the new profile equal creation and update times.
    const ProfileTime now = ProfileTime::now();
    const PrinterProfileEntity made =
        PrinterProfileEntity::create(config, name).copyWith({.isDefault = true, .createdAt = now, .updatedAt = now});
    m_box->put(made.id, HivePrinterProfile::fromEntity(made));
    co_return made;
}

} // namespace zv
