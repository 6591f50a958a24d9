/*
 * Drives AppUpdateService against a fake repository and a real string box in a temporary folder,
 * and checks how it turns a seller record into an update decision. A test publishes a
 * version_config block, builds a service with a chosen installed version, awaits the check and
 * compares the result. Services built in one test share its repository and box, so a skipped
 * version or a scripted failure stays in force until it is replaced or cleared. The last test
 * covers the static version parsing and comparison without the fixture.
 */
#include "core/storage/box_store.h"
#include "feature/app_config/data/services/app_update_service.h"
#include "support/wait.h"

#include "../../app_config_fakes_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Text that does not parse gives a null document and so an empty object: a typo in a literal would
// act as a config with no keys, not as an error.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Each test gets its own folder, box and fake. The service is built on demand, because the
// installed version differs from case to case.
class AppUpdateServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<BoxStore>(dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback"));
        prefs = store->openStringBox(QStringLiteral("app_update_prefs"));
        repo = std::make_shared<testing::FakeAppConfigRepository>();
    }
    // Each call makes a new service over the same repository and box. The callback holds its own
    // copy of the version, so it stays valid after the caller's string is gone.
    std::shared_ptr<AppUpdateService> serviceWith(const QString &installed)
    {
        return std::make_shared<AppUpdateService>(repo, prefs, [installed] { return installed; });
    }
    // Replaces the whole seller record, so nothing from an earlier publish remains.
    void publish(const QJsonObject &versionConfig)
    {
        repo->records.insert(QStringLiteral("seller"), QJsonObject{{QStringLiteral("version_config"), versionConfig}});
    }

    // Members are destroyed in reverse order: the box goes before the store that opened it, and
    // the folder is removed last.
    QTemporaryDir dir;
    std::unique_ptr<BoxStore> store;
    std::shared_ptr<StringBox> prefs;
    std::shared_ptr<testing::FakeAppConfigRepository> repo;
};

TEST_F(AppUpdateServiceTest, DecidesFromInstalledLatestMinimumForceAndSkipped)
{
    // force_update wins even at the latest version (1.4.0 on 1.4.0), but does nothing when the
    // latest version is blank or absent. A skip silences only that version: with 1.3.1 skipped,
    // 1.3.2 still prompts, and a minimum of 1.3.0 forces 1.2.0 despite the skip. For 0.0.9 with
    // latest 0.1.0 and minimum 9.9.9, the minimum counts as 0.1.0, which is still higher, so the
    // update is forced.
    const struct {
        const char *installed;
        QJsonObject config;
        const char *skipped;
        UpdateDecision decision;
    } rows[] = {
        {"1.4.0", obj(R"({"latest_version":"1.4.0","force_update":true})"), "", UpdateDecision::force},
        {"1.0.0", obj(R"({"latest_version":"  ","force_update":true})"), "", UpdateDecision::none},
        {"1.0.0", obj(R"({"force_update":true})"), "", UpdateDecision::none},
        {"1.3.0", obj(R"({"latest_version":"1.3"})"), "", UpdateDecision::none},
        {"1.3.0+7", obj(R"({"latest_version":"1.3.1"})"), "", UpdateDecision::optional},
        {"1.3.1-beta", obj(R"({"latest_version":"1.3.1"})"), "", UpdateDecision::none},
        {"1.10.0", obj(R"({"latest_version":"1.9.9"})"), "", UpdateDecision::none},
        {"1.9.9", obj(R"({"latest_version":"1.10.0"})"), "", UpdateDecision::optional},
        {"v2.1", obj(R"({"latest_version":"2.1"})"), "", UpdateDecision::none},
        // A minimum above the latest counts as the latest: a console at the latest is not held.
        {" 1.1.9 ", obj(R"({"latest_version":"1.1.9","min_supported_version":"1.2.0"})"), "", UpdateDecision::none},
        {"0.1.0", obj(R"({"latest_version":"0.1.0","min_supported_version":"9.9.9"})"), "", UpdateDecision::none},
        {"0.0.9", obj(R"({"latest_version":"0.1.0","min_supported_version":"9.9.9"})"), "", UpdateDecision::force},
        {"1.2.0", obj(R"({"latest_version":"1.3.0","min_supported_version":""})"), "", UpdateDecision::optional},
        {"1.2.0", obj(R"({"latest_version":"1.3.1"})"), "1.3.1", UpdateDecision::none},
        {"1.2.0", obj(R"({"latest_version":"1.3.2"})"), "1.3.1", UpdateDecision::optional},
        {"1.2.0", obj(R"({"latest_version":" 1.3.1 "})"), "1.3.1", UpdateDecision::none},
        {"1.2.0", obj(R"({"latest_version":"1.3.1","min_supported_version":"1.3.0"})"), "1.3.1", UpdateDecision::force},
        {"1.2.0", obj(R"({"latest_version":"1.3.1","force_update":null})"), "", UpdateDecision::optional},
    };
    for (const auto &row : rows) {
        publish(row.config);
        // Written for every row, since the box outlives the row and an earlier skip would
        // otherwise decide later ones.
        prefs->put(AppUpdateService::skippedVersionKey, QString::fromUtf8(row.skipped));
        const UpdateCheckResult result = testing::await(serviceWith(QString::fromUtf8(row.installed))->checkForSellerUpdate());
        const std::string where =
            std::string(row.installed) + " " + QJsonDocument(row.config).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(result.decision, row.decision) << where;
        // Only outer spaces go: " 1.1.9 " is reported as "1.1.9", while "1.3.0+7" keeps its build
        // suffix.
        EXPECT_EQ(result.currentVersion, QString::fromUtf8(row.installed).trimmed()) << where;
        // Without a prompt the result names no version and no notes, so callers must not read them
        // before looking at the decision.
        if (row.decision == UpdateDecision::none) {
            EXPECT_FALSE(result.latestVersion) << where;
            EXPECT_FALSE(result.releaseNotes) << where;
        } else {
            EXPECT_EQ(result.latestVersion, row.config.value(QStringLiteral("latest_version")).toString().trimmed()) << where;
        }
    }
    // One load per check, also for rows whose config has no usable latest version.
    EXPECT_EQ(repo->loads.count(QStringLiteral("seller")), int(std::size(rows)));
}

// Unlike the version strings, the notes keep their leading space and trailing line break.
TEST_F(AppUpdateServiceTest, ReleaseNotesTravelAsSent)
{
    publish(obj(R"({"latest_version":"2.0.0","release_notes":" Faster sync\n"})"));
    const UpdateCheckResult result = testing::await(serviceWith(QStringLiteral("1.0.0"))->checkForSellerUpdate());
    EXPECT_EQ(result, (UpdateCheckResult{UpdateDecision::optional, QStringLiteral("1.0.0"), QStringLiteral("2.0.0"),
                                         QStringLiteral(" Faster sync\n")}));
}

// Failing to load and having no version object both end quietly in none, in contrast to the
// malformed values in the next test.
TEST_F(AppUpdateServiceTest, AFailedRequestOrAMissingBlockGivesNoPrompt)
{
    repo->loadFailures.insert(QStringLiteral("seller"), std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_EQ(testing::await(serviceWith(QStringLiteral("1.0.0"))->checkForSellerUpdate()).decision, UpdateDecision::none);
    // The fake looks at failures before records, so a failure left in place would hide the cases
    // below.
    repo->loadFailures.clear();
    // A string, an array and null: none is an object, so each counts as no version config.
    for (const QJsonValue &block : {QJsonValue(QStringLiteral("2.0.0")), QJsonValue(QJsonArray{}), QJsonValue()}) {
        repo->records.insert(QStringLiteral("seller"), QJsonObject{{QStringLiteral("version_config"), block}});
        EXPECT_EQ(testing::await(serviceWith(QStringLiteral("1.0.0"))->checkForSellerUpdate()).decision,
                  UpdateDecision::none);
    }
}

// Once version_config is an object, a field of the wrong type throws instead of being ignored. A
// null force_update is accepted, as the decision table shows.
TEST_F(AppUpdateServiceTest, ValuesOfTheWrongKindOrAnUnknownInstalledVersionFailTheCheck)
{
    for (const char *config : {R"({"latest_version":2})", R"({"latest_version":"2.0","min_supported_version":1})",
                               R"({"latest_version":"2.0","release_notes":[]})",
                               R"({"latest_version":"2.0","force_update":"yes"})"}) {
        publish(obj(config));
        EXPECT_ANY_THROW(testing::await(serviceWith(QStringLiteral("1.0.0"))->checkForSellerUpdate())) << config;
    }
    // The config is valid here, so the missing installed version is what makes the check throw.
    publish(obj(R"({"latest_version":"2.0"})"));
    EXPECT_ANY_THROW(testing::await(serviceWith(QString())->checkForSellerUpdate()));
}

TEST_F(AppUpdateServiceTest, TheInstalledVersionIsReadOnce)
{
    // The two checks must run on one service, because a new one from serviceWith would read the
    // version again.
    int reads = 0;
    AppUpdateService service(repo, prefs, [&reads] {
        ++reads;
        return QStringLiteral("1.0.0");
    });
    publish(obj(R"({"latest_version":"2.0"})"));
    testing::await(service.checkForSellerUpdate());
    testing::await(service.checkForSellerUpdate());
    EXPECT_EQ(reads, 1);
}

TEST_F(AppUpdateServiceTest, SkippingStoresTheVersionAndTheStoreOpensNothing)
{
    const auto service = serviceWith(QStringLiteral("1.0.0"));
    // A null version is ignored and leaves the key unset.
    testing::await(service->skipVersion(QString()));
    EXPECT_FALSE(prefs->get(AppUpdateService::skippedVersionKey));
    testing::await(service->skipVersion(QStringLiteral("1.3.1")));
    // The key is spelled out here, so changing the constant, which would lose skips already
    // stored, fails the test.
    EXPECT_EQ(prefs->get(QStringLiteral("seller_skipped_version")), QStringLiteral("1.3.1"));
    EXPECT_FALSE(testing::await(service->launchStore()));
}

TEST(AppUpdateVersions, PartsAndComparison)
{
    // The text is cut at the first - or +, then split at dots, and each piece gives its first run
    // of ASCII digits: "v2.x1y22" becomes 2 and 1. A piece with no such digits, or with a number
    // too large for qint64, becomes 0.
    const struct {
        const char *version;
        QList<qint64> parts;
    } parts[] = {
        {"1.2.3", {1, 2, 3}},        {"1.2.3-beta.4", {1, 2, 3}}, {"1.2+5.6", {1, 2}}, {"v2.x1y22", {2, 1}},
        {"1.x", {1, 0}},             {"", {0}},                   {"1..2", {1, 0, 2}}, {"99999999999999999999.1", {0, 1}},
        {"១.2", {0, 2}},
    };
    for (const auto &row : parts)
        EXPECT_EQ(AppUpdateService::parseParts(QString::fromUtf8(row.version)), row.parts) << row.version;
    // Missing parts count as 0, so 1.3 equals 1.3.0.
    EXPECT_EQ(AppUpdateService::compareVersions(QStringLiteral("1.3.0"), QStringLiteral("1.3")), 0);
    EXPECT_LT(AppUpdateService::compareVersions(QStringLiteral("1.9.9"), QStringLiteral("1.10.0")), 0);
    EXPECT_GT(AppUpdateService::compareVersions(QStringLiteral("2"), QStringLiteral("1.99.99")), 0);
    // The result is the difference of the first parts that differ, 7 - 3 = 4, so callers should
    // test its sign and not expect 1 or -1.
    EXPECT_EQ(AppUpdateService::compareVersions(QStringLiteral("1.2.7"), QStringLiteral("1.2.3")), 4);
}

} // namespace
} // namespace zv
