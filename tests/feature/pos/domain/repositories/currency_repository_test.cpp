/*
 * Tests for currency settings storage, the rate audit trail and the cubit that edits them, run
 * against real preferences and record boxes in a temporary directory. The repository reads time
 * through a lambda over the fixture's `now`, so a test moves the clock by assigning that field.
 * Settings go through a cache shared by repository instances, which is why tests that want to see
 * the stored text clear it first. The later tests drive the cubit from load through update to
 * save, then look at the preferences and the two boxes for what was or wasn't written.
 */
#include "core/storage/box_store.h"
#include "core/storage/preferences.h"
#include "feature/pos/data/repositories/currency_repository_impl.h"
#include "feature/pos/data/services/pos_hive_storage.h"
#include "feature/pos/presentation/cubit/currency_cubit.h"
#include "support/wait.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zv {
namespace {

class CurrencyRepositoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The cache is static and outlives the fixture, so a rate saved by one test would
        // otherwise answer the first read of the next.
        CurrencyRepositoryImpl::clearSettingsCache();
        store.registerAdapter<HiveCurrencyAuditLogEntry>(std::make_shared<HiveCurrencyAuditLogEntryAdapter>());
        store.registerAdapter<HiveExchangeRate>(std::make_shared<HiveExchangeRateAdapter>());
        audit = store.openBox<HiveCurrencyAuditLogEntry>(QStringLiteral("pos_currency_audit_logs_v1"));
        rates = store.openBox<HiveExchangeRate>(QStringLiteral("pos_exchange_rate_history_v1"));
        // The lambda captures `this` and reads `now` at call time, so later assignments reach the
        // repository without rebuilding it.
        repo = std::make_shared<CurrencyRepositoryImpl>(audit, rates, &prefs, [this] { return now; });
    }
    void TearDown() override { CurrencyRepositoryImpl::clearSettingsCache(); }
    // Goes through saveSettings, so both the preferences and the cache hold the rate afterwards;
    // the other fields keep their defaults.
    void storeRate(double rate)
    {
        CurrencySettingsEntity s;
        s.usdToKhrRate = rate;
        testing::await(repo->saveSettings(s));
    }

    // Declared before `prefs` and `store`, whose initialisers use its path. Members are destroyed
    // in reverse, so the directory is removed last.
    QTemporaryDir dir;
    Preferences prefs{dir.path() + QStringLiteral("/p.ini")};
    BoxStore store{dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback")};
    std::shared_ptr<RecordBox<HiveCurrencyAuditLogEntry>> audit;
    std::shared_ptr<RecordBox<HiveExchangeRate>> rates;
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000);
    std::shared_ptr<CurrencyRepositoryImpl> repo;
};

TEST_F(CurrencyRepositoryTest, SettingsComeFromTheStoreOrTheDefaults)
{
    EXPECT_EQ(testing::await(repo->getSettings()), CurrencySettingsEntity{});

    prefs.setValue(QStringLiteral("currency_settings_v1"), QStringLiteral(R"({"usdToKhrRate": 4000})"));
    // Reads fill the cache too, so without this clear the defaults read above could still be
    // returned.
    CurrencyRepositoryImpl::clearSettingsCache();
    EXPECT_EQ(testing::await(repo->getSettings()).usdToKhrRate, 4000.0);

    // A field of the wrong type, text that isn't JSON and a JSON array each give the full
    // defaults. The stored text must stay as it was: reading doesn't overwrite what it couldn't
    // use.
    for (const QString &text : {QStringLiteral(R"({"khrEnabled": "yes"})"), QStringLiteral("not json"), QStringLiteral("[1]")}) {
        prefs.setValue(QStringLiteral("currency_settings_v1"), text);
        CurrencyRepositoryImpl::clearSettingsCache();
        EXPECT_EQ(testing::await(repo->getSettings()), CurrencySettingsEntity{}) << text.toStdString();
        EXPECT_EQ(prefs.string(QStringLiteral("currency_settings_v1")), text);
    }
}

TEST_F(CurrencyRepositoryTest, SavedSettingsAreCachedForFiveMinutes)
{
    storeRate(4200);
    // Written past the repository, so the stored rate (4300) and the cached one (4200) differ and
    // the result shows which was read.
    prefs.setValue(QStringLiteral("currency_settings_v1"), QStringLiteral(R"({"usdToKhrRate": 4300})"));
    // The limit is inclusive: at exactly 300 seconds the cached 4200 still answers, and one second
    // later the store is read again.
    now = now.addSecs(300);
    EXPECT_EQ(testing::await(repo->getSettings()).usdToKhrRate, 4200.0);
    now = now.addSecs(1);
    EXPECT_EQ(testing::await(repo->getSettings()).usdToKhrRate, 4300.0);
    // The cache is shared by every instance.
    CurrencyRepositoryImpl other(audit, rates, &prefs, [this] { return now; });
    // The read at 301 seconds put 4300 into the cache afresh, so a second instance gets 4300 and
    // not the 1 stored here.
    prefs.setValue(QStringLiteral("currency_settings_v1"), QStringLiteral(R"({"usdToKhrRate": 1})"));
    EXPECT_EQ(testing::await(other.getSettings()).usdToKhrRate, 4300.0);
}

TEST_F(CurrencyRepositoryTest, ReadingTheCacheLeavesItWhole)
{
    CurrencySettingsEntity s;
    s.usdToKhrRate = 4150;
    s.lastRateUpdateAt = QDateTime(QDate(2026, 12, 1), QTime(8, 30), QTimeZone::utc());
    testing::await(repo->saveSettings(s));
    // Two reads in a row must be equal, which would fail if the first one moved or altered the
    // cached object.
    const CurrencySettingsEntity first = testing::await(repo->getSettings());
    EXPECT_EQ(first.lastRateUpdateAt, s.lastRateUpdateAt);
    EXPECT_EQ(testing::await(repo->getSettings()), first) << "a second read from the cache";
}

TEST_F(CurrencyRepositoryTest, RateChangeWritesOneAuditEntryAndOneHistoryRecord)
{
    // The new rate is passed before the old one, while the audit entry lists old before new.
    testing::await(repo->recordRateChange(QStringLiteral("cashier"), SupportedCurrency::khr, true, 4150, 4100));
    // The audit id is the clock in microseconds, 1700000000000 ms times 1000, whereas the history
    // key below uses plain milliseconds.
    const QString id = QStringLiteral("1700000000000000");
    ASSERT_EQ(audit->keys(), QStringList{id});
    const CurrencyAuditLogEntry entry = audit->get(id)->toEntity();
    EXPECT_EQ(entry, (CurrencyAuditLogEntry{id, SupportedCurrency::khr, 4100, 4150, true, QStringLiteral("cashier"), now, std::nullopt}));
    ASSERT_EQ(rates->keys(), QStringList{QStringLiteral("USD:KHR:1700000000000")});
    EXPECT_EQ(rates->get(rates->keys().first())->rate, 4150.0);
}

TEST_F(CurrencyRepositoryTest, AuditLogIsTheNewestHundredNewestFirst)
{
    const QDateTime start = now;
    // Even steps land at 300, 298, down to 152 seconds and odd ones at 1, 3, up to 149, so the 150
    // times are distinct. The newest hundred are the 75 even steps plus the odd ones from 101 to
    // 149.
    for (int i = 0; i < 150; ++i) {
        // Written out of time order, so the order comes from changedAt.
        now = start.addSecs(i % 2 ? i : 300 - i);
        testing::await(repo->recordRateChange(QStringLiteral("cashier"), SupportedCurrency::khr, true, 4000 + i, 4000));
    }
    const QList<CurrencyAuditLogEntry> log = testing::await(repo->getAuditLog());
    ASSERT_EQ(log.size(), 100);
    for (qsizetype i = 1; i < log.size(); ++i)
        EXPECT_GE(log[i - 1].changedAt, log[i].changedAt);
    // The newest entry comes from step 0, the first one written, so insertion order can't produce
    // this result.
    EXPECT_EQ(log.first().changedAt, start.addSecs(300));
}

TEST_F(CurrencyRepositoryTest, CubitSavesAndAuditsOnlyARateChange)
{
    storeRate(4100);
    CurrencyCubit cubit(repo);
    testing::await(cubit.loadSettings());
    EXPECT_EQ(cubit.state().status, CurrencyStatus::loaded);

    // Saving with the rate unchanged must leave both boxes empty.
    testing::await(cubit.saveSettings());
    EXPECT_TRUE(audit->isEmpty());
    EXPECT_TRUE(rates->isEmpty());

    cubit.updateSettings(cubit.state().settings.copyWith({.usdToKhrRate = 4150.0}));
    EXPECT_TRUE(cubit.state().hasUnsavedChanges);
    testing::await(cubit.saveSettings());
    EXPECT_EQ(cubit.state().status, CurrencyStatus::loaded);
    EXPECT_FALSE(cubit.state().hasUnsavedChanges);
    ASSERT_EQ(audit->size(), 1);
    EXPECT_EQ(audit->values().first().oldRate, 4100.0);
    EXPECT_EQ(audit->values().first().newRate, 4150.0);
    EXPECT_EQ(rates->size(), 1);
    // Forces the next read to come from the preferences, which shows that the save reached them
    // and not just the cache.
    CurrencyRepositoryImpl::clearSettingsCache();
    EXPECT_EQ(testing::await(repo->getSettings()).usdToKhrRate, 4150.0);

    testing::await(cubit.loadAuditLog());
    EXPECT_EQ(cubit.state().auditLog.size(), 1);
}

TEST_F(CurrencyRepositoryTest, ASaveIsAnnouncedAndTakenUpByAnotherHolderOfTheSettings)
{
    storeRate(4100);
    // Both cubits share one repository, whose settingsChanged signal is how a save by `page`
    // reaches `selling`.
    CurrencyCubit selling(repo);
    testing::await(selling.loadSettings());
    int announced = 0;
    QObject::connect(repo.get(), &CurrencyRepository::settingsChanged, [&announced] { ++announced; });
    CurrencyCubit page(repo);
    testing::await(page.loadSettings());
    page.updateSettings(page.state().settings.copyWith({.usdToKhrRate = 4150}));
    testing::await(page.saveSettings());
    EXPECT_EQ(announced, 1);
    // Polled because `selling` may take up the new settings only after the save itself has
    // finished.
    ASSERT_TRUE(testing::waitUntil([&] { return selling.state().settings.usdToKhrRate == 4150; }));
    EXPECT_EQ(selling.state().status, CurrencyStatus::loaded);

    // A refused rate writes nothing and announces nothing.
    page.updateSettings(page.state().settings.copyWith({.usdToKhrRate = 0}));
    testing::await(page.saveSettings());
    EXPECT_EQ(announced, 1);
}

TEST_F(CurrencyRepositoryTest, CubitNeverStoresABadRate)
{
    storeRate(4100);
    const QString storedText = prefs.string(QStringLiteral("currency_settings_v1"));
    CurrencyCubit cubit(repo);
    testing::await(cubit.loadSettings());
    struct Row {
        double rate;
        const char *text;
    };
    // The text is how the error message must print the rate: whole numbers keep one decimal, so 0
    // becomes "0.0".
    const Row rows[] = {{std::nan(""), "NaN"}, {std::numeric_limits<double>::infinity(), "Infinity"}, {0, "0.0"}, {-1, "-1.0"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text);
        cubit.updateSettings(cubit.state().settings.copyWith({.usdToKhrRate = row.rate}));
        testing::await(cubit.saveSettings());
        EXPECT_EQ(cubit.state().status, CurrencyStatus::error);
        EXPECT_EQ(cubit.state().errorMessage, QStringLiteral("Invalid USD\u2192KHR rate: ") + QString::fromLatin1(row.text));
        // Comparing the raw text shows that the refused save rewrote nothing, not even equal
        // settings in another form.
        EXPECT_EQ(prefs.string(QStringLiteral("currency_settings_v1")), storedText);
        EXPECT_TRUE(audit->isEmpty());
        EXPECT_TRUE(rates->isEmpty());
    }
    // The repository refuses bad rates by itself, so callers that bypass the cubit are held to the
    // same rule.
    CurrencySettingsEntity bad;
    bad.usdToKhrRate = 0;
    EXPECT_THROW(testing::await(repo->saveSettings(bad)), InvalidRateError);
    EXPECT_THROW(testing::await(repo->recordRateChange(QStringLiteral("cashier"), SupportedCurrency::khr, true, -5, 4100)),
                 InvalidRateError);
    EXPECT_TRUE(audit->isEmpty());
}

} // namespace
} // namespace zv
