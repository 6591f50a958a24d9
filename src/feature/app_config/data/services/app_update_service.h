#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class AppConfigRepository;
class StringBox;

enum class UpdateDecision { none, optional, force };

struct UpdateCheckResult {
    UpdateDecision decision = UpdateDecision::none;
    QString currentVersion;
    std::optional<QString> latestVersion;
    std::optional<QString> releaseNotes;
    bool operator==(const UpdateCheckResult &) const = default;
};

// Compares the console's own version with the version block that administrators publish
// in the seller app's configuration record.
class AppUpdateService {
public:
    inline static const QString skippedVersionKey = QStringLiteral("seller_skipped_version");
    // The installed version as the platform reports it; throws when it cannot be read.
    using VersionReader = std::function<QString()>;

    // Without a reader, the application's version (QCoreApplication::applicationVersion).
    AppUpdateService(std::shared_ptr<AppConfigRepository> repository, std::shared_ptr<StringBox> prefs,
                     VersionReader installedVersion = {});

    // A failed configuration request gives `none`; fails (no prompt either) when the
    // installed version cannot be read or the version block holds values of the wrong kind.
    QCoro::Task<UpdateCheckResult> checkForSellerUpdate();
    // Remembers `version` as the one the user does not want to hear about again.
    QCoro::Task<> skipVersion(QString version);
    // The store links of the record are the mobile apps' own: nothing is opened here.
    QCoro::Task<bool> launchStore();

    // Negative when `a` is older, 0 when equal, positive when newer.
    static qint64 compareVersions(const QString &a, const QString &b);
    // The numeric parts before any "-" or "+": each piece's first run of digits 0-9, else 0.
    static QList<qint64> parseParts(const QString &version);

private:
    QString ensurePackageInfo();

    std::shared_ptr<AppConfigRepository> m_repository;
    std::shared_ptr<StringBox> m_prefs;
    VersionReader m_readVersion;
    std::optional<QString> m_installedVersion;
};

} // namespace zv
