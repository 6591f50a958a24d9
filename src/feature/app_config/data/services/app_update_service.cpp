/*
 * Decides whether the installed version should be offered or forced to update, using the version
 * block of the seller record. A check reads the installed version, fetches the record, validates
 * the block, and then tests for a forced update, an up-to-date install and a skipped version, in
 * that order. skipVersion stores the text that a later check compares with the latest version.
 * Versions are compared as lists of numbers, not as text.
 */
#include "feature/app_config/data/services/app_update_service.h"

#include "core/storage/box_store.h"
#include "feature/app_config/domain/repositories/app_config_repository.h"
#include "feature/app_config/domain/rules/app_config_rules.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonObject>

#include <stdexcept>

namespace zv {

namespace {

// Absent and null give nothing; anything but text is a fault of the record.
std::optional<QString> optionalText(const QJsonObject &object, const char *key)
{
    const QJsonValue v = object.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        throw std::runtime_error(std::string("version_config.") + key + " is not text");
    return v.toString();
}

} // namespace

AppUpdateService::AppUpdateService(std::shared_ptr<AppConfigRepository> repository, std::shared_ptr<StringBox> prefs,
                                   VersionReader installedVersion)
    : m_repository(std::move(repository)), m_prefs(std::move(prefs)), m_readVersion(std::move(installedVersion))
{
    // Calling an empty std::function throws, so a missing reader is replaced here once.
    if (!m_readVersion)
        m_readVersion = [] { return QCoreApplication::applicationVersion(); };
}

QString AppUpdateService::ensurePackageInfo()
{
    if (!m_installedVersion) {
        const QString version = m_readVersion();
        if (version.trimmed().isEmpty())
            throw std::runtime_error("the installed version is unknown");
        // Stored only after the blank check, so a failed read is tried again on the next call.
        m_installedVersion = version;
    }
    return *m_installedVersion;
}

QCoro::Task<UpdateCheckResult> AppUpdateService::checkForSellerUpdate()
{
    UpdateCheckResult none;
    // Stands outside the try block: an unknown installed version fails the check instead of ending
    // as "no update".
    none.currentVersion = ensurePackageInfo().trimmed();
    QJsonObject record;
    try {
        record = co_await m_repository->getConfig(appconfig::sellerTarget);
    } catch (const std::exception &e) {
        qInfo().noquote() << QStringLiteral("[AppUpdateService] no update check: ") + QString::fromUtf8(e.what());
        co_return none;
    } catch (...) {
        co_return none;
    }
    // An absent block, or one that is not an object, becomes an empty object and ends below as no
    // update.
    const QJsonObject version = record.value(QLatin1String("version_config")).toObject();
    std::optional<QString> latest = optionalText(version, "latest_version");
    std::optional<QString> minimum = optionalText(version, "min_supported_version");
    const std::optional<QString> notes = optionalText(version, "release_notes");
    const QJsonValue force = version.value(QLatin1String("force_update"));
    // Checked before the test for a latest version, so a value of the wrong kind fails the check
    // even when no version is published.
    if (!force.isUndefined() && !force.isNull() && !force.isBool())
        throw std::runtime_error("version_config.force_update is not a boolean");
    if (latest)
        latest = latest->trimmed();
    if (minimum)
        minimum = minimum->trimmed();
    if (!latest || latest->isEmpty())
        co_return none;

    // A minimum newer than the latest version cannot be met by any update: it counts as the latest.
    if (minimum && !minimum->isEmpty() && compareVersions(*minimum, *latest) > 0) {
        qWarning().noquote() << QStringLiteral("[AppUpdateService] minimum version %1 is above the latest %2; the latest is used")
                                    .arg(*minimum, *latest);
        // With minimum 3.0 and latest 2.1 the minimum becomes 2.1, so an install at 2.1 is not
        // below it.
        minimum = latest;
    }
    UpdateCheckResult result{UpdateDecision::optional, none.currentVersion, latest, notes};
    const bool belowMinimum = minimum && !minimum->isEmpty() && compareVersions(none.currentVersion, *minimum) < 0;
    // Comes before the skip test, so a remembered skip cannot silence a forced update.
    if (belowMinimum || force.toBool(false)) {
        result.decision = UpdateDecision::force;
        co_return result;
    }
    if (compareVersions(none.currentVersion, *latest) >= 0)
        co_return none;
    // The match is on exact text, so publishing a different latest version brings the prompt back.
    // Without a preferences box no skip is known.
    if (m_prefs && m_prefs->get(skippedVersionKey) == *latest)
        co_return none;
    co_return result;
}

QCoro::Task<> AppUpdateService::skipVersion(QString version)
{
    // An empty version leaves an earlier skip in place.
    if (version.isEmpty() || !m_prefs)
        co_return;
    m_prefs->put(skippedVersionKey, version);
}

QCoro::Task<bool> AppUpdateService::launchStore()
{
    co_return false;
}

QList<qint64> AppUpdateService::parseParts(const QString &version)
{
    // Cuts at whichever mark comes first: "1.4.0-beta+7" is read as "1.4.0".
    qsizetype cut = version.size();
    for (QChar mark : {QLatin1Char('-'), QLatin1Char('+')}) {
        const qsizetype at = version.indexOf(mark);
        if (at >= 0)
            cut = std::min(cut, at);
    }
    QList<qint64> parts;
    for (const QString &piece : version.left(cut).split(QLatin1Char('.'))) {
        // Finds the first run of ASCII digits in the piece, so "v2.10.x" gives 2, 10 and 0.
        qsizetype start = 0;
        while (start < piece.size() && !(piece[start] >= QLatin1Char('0') && piece[start] <= QLatin1Char('9')))
            ++start;
        qsizetype end = start;
        while (end < piece.size() && piece[end] >= QLatin1Char('0') && piece[end] <= QLatin1Char('9'))
            ++end;
        bool ok = false;
        const qint64 number = piece.mid(start, end - start).toLongLong(&ok);
        // The conversion fails for a piece without digits and for a number too large for qint64;
        // both count as 0, which keeps the later parts in position.
        parts.append(ok ? number : 0);
    }
    return parts;
}

qint64 AppUpdateService::compareVersions(const QString &a, const QString &b)
{
    const QList<qint64> pa = parseParts(a);
    const QList<qint64> pb = parseParts(b);
    for (qsizetype i = 0; i < std::max(pa.size(), pb.size()); ++i) {
        // The shorter list is padded with zeros, so "1.2" equals "1.2.0".
        const qint64 x = i < pa.size() ? pa[i] : 0;
        const qint64 y = i < pb.size() ? pb[i] : 0;
        // Parts are never negative, so the difference cannot overflow. "1.10" against "1.9" gives
        // 1, where a text comparison would order them the other way.
        if (x != y)
            return x - y;
    }
    return 0;
}

} // namespace zv
