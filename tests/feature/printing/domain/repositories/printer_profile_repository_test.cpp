/*
 * Checks how printer profiles are stored, listed and chosen as the default of a role, through the
 * repository and against the raw records in the box. Most tests seed records with put (id, role,
 * default flag, creation time in milliseconds), call the repository, then read the outcome through
 * record or box->values(). Reading the box directly shows flags, stamps and JSON text as they were
 * written. Receipt and label profiles never stand in for each other, so several tests seed one
 * role as a decoy for the other.
 */
#include "feature/printing/domain/services/default_printer_profiles.h"
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/printer_profile_test_support.h"

namespace zv {
namespace {

using testing::await;

class PrinterProfileStoreTest : public testing::PrinterProfileStoreFixture {};

// Keeps the order of the list, so that comparing ids checks the sorting as well as the membership.
QStringList ids(const QList<PrinterProfileEntity> &profiles)
{
    QStringList out;
    for (const PrinterProfileEntity &p : profiles)
        out.append(p.id);
    return out;
}

TEST_F(PrinterProfileStoreTest, AnEmptyBoxHasNoProfilesAndNoDefaults)
{
    EXPECT_TRUE(await(repository->getAllProfiles()).isEmpty());
    EXPECT_FALSE(await(repository->getDefaultProfile(PrinterProfile::receipt)));
    EXPECT_FALSE(await(repository->getDefaultProfile(PrinterProfile::label)));
}

TEST_F(PrinterProfileStoreTest, SavedProfilesKeepMillisecondTimesAndComeBackOldestFirst)
{
    PrinterProfileEntity later = PrinterProfileEntity::create(PrinterConfig::forRole(PrinterProfile::receipt), QStringLiteral("Later"));
    later.createdAt = *ProfileTime::parseIso(u"2026-02-01T10:00:00.000");
    PrinterProfileEntity first = PrinterProfileEntity::create(PrinterConfig::forRole(PrinterProfile::receipt), QStringLiteral("ហាង"));
    first.createdAt = *ProfileTime::parseIso(u"2026-01-05T08:30:15.123456");
    first.config.port = 9101;
    // The newer profile is saved first, so a list in order of insertion would fail the check
    // below.
    await(repository->saveProfile(later));
    await(repository->saveProfile(first));

    const QList<PrinterProfileEntity> all = await(repository->getAllProfiles());
    // An ASSERT, because the lines below index into the list and must not run on an empty one.
    ASSERT_EQ(ids(all), (QStringList{first.id, later.id}));
    // The source time had six fraction digits; .123456 comes back as .123, cut to whole
    // milliseconds.
    EXPECT_EQ(all[0].createdAt.toIsoString(), QStringLiteral("2026-01-05T08:30:15.123"));
    EXPECT_EQ(all[0].name, QStringLiteral("ហាង"));
    EXPECT_EQ(all[0].config, first.config);
    EXPECT_EQ(all[0].receiptTemplate, ReceiptTemplateEntity::defaults());
    // Saving stamps the update time.
    EXPECT_GE(all[0].updatedAt.msSinceEpoch(), first.updatedAt.msSinceEpoch());
}

TEST_F(PrinterProfileStoreTest, StoredTextsAreTheCompactOrderedJsonOfTheEntities)
{
    PrinterProfileEntity p = put(QStringLiteral("a"), PrinterProfile::receipt, false, 1000);
    const HivePrinterProfile stored = record(QStringLiteral("a"));
    // Compares raw bytes and not parsed values, so a change in key order or spacing fails too.
    EXPECT_EQ(stored.configJson.toUtf8(), p.config.toJson().toJsonText());
    EXPECT_EQ(stored.templateJson.toUtf8(), p.receiptTemplate.toJson().toJsonText());
    // A whole-numbered length keeps its fraction (20.0), while the port below is written as a
    // plain integer.
    EXPECT_TRUE(stored.templateJson.contains(QStringLiteral("\"logoHeightMm\":20.0")));
    EXPECT_TRUE(stored.configJson.contains(QStringLiteral("\"port\":9100")));
}

TEST_F(PrinterProfileStoreTest, TheOldestFlaggedProfileOfARoleIsItsDefault)
{
    // The label is the oldest record of all, so a lookup that ignored the role would return it.
    put(QStringLiteral("label"), PrinterProfile::label, true, 500);
    EXPECT_FALSE(await(repository->getDefaultProfile(PrinterProfile::receipt))) << "a label default never answers";
    put(QStringLiteral("young"), PrinterProfile::receipt, true, 3000);
    put(QStringLiteral("old"), PrinterProfile::receipt, true, 2000);
    // Older than both flagged receipts (1000 against 2000 and 3000), so age alone must not win.
    put(QStringLiteral("unflagged"), PrinterProfile::receipt, false, 1000);
    EXPECT_EQ(await(repository->getDefaultProfile(PrinterProfile::receipt))->id, QStringLiteral("old"));
    EXPECT_EQ(await(repository->getDefaultProfile(PrinterProfile::label))->id, QStringLiteral("label"));
}

TEST_F(PrinterProfileStoreTest, SettingADefaultClearsOnlyTheSameRoleAndStampsOneMillisecond)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    // Two receipt defaults at once: setting a new one has to clear every flag of the role, not
    // just the first found.
    put(QStringLiteral("b"), PrinterProfile::receipt, true, 2000);
    put(QStringLiteral("c"), PrinterProfile::receipt, false, 3000);
    put(QStringLiteral("l"), PrinterProfile::label, true, 4000);
    // The whole record is kept for comparison, so even a fresh update stamp on the label would be
    // noticed.
    const HivePrinterProfile labelBefore = record(QStringLiteral("l"));

    await(repository->setDefaultProfile(QStringLiteral("c")));

    const HivePrinterProfile a = record(QStringLiteral("a"));
    const HivePrinterProfile b = record(QStringLiteral("b"));
    const HivePrinterProfile c = record(QStringLiteral("c"));
    EXPECT_FALSE(a.isDefault);
    EXPECT_FALSE(b.isDefault);
    EXPECT_TRUE(c.isDefault);
    EXPECT_EQ(record(QStringLiteral("l")), labelBefore);
    // The cleared records and the new default share one time, taken once for the whole change.
    EXPECT_EQ(a.updatedAtMs, c.updatedAtMs);
    EXPECT_EQ(b.updatedAtMs, c.updatedAtMs);
    // Seeded times lie seconds after the epoch, so a stamp from the real clock is far larger.
    EXPECT_GT(c.updatedAtMs, 3000);
    // The creation time must survive, since it decides which profile counts as the oldest.
    EXPECT_EQ(c.createdAtMs, 3000);

    // The default set again stays the default, with a new stamp.
    await(repository->setDefaultProfile(QStringLiteral("c")));
    EXPECT_TRUE(record(QStringLiteral("c")).isDefault);
}

TEST_F(PrinterProfileStoreTest, AnUnknownIdChangesNothing)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    const QList<HivePrinterProfile> before = box->values();
    // No exception is expected here: an unknown id is quietly ignored by both calls.
    await(repository->setDefaultProfile(QStringLiteral("missing")));
    await(repository->deleteProfile(QStringLiteral("missing")));
    EXPECT_EQ(box->values(), before);
}

TEST_F(PrinterProfileStoreTest, OverlappingSetDefaultCallsAreAllAppliedInCallOrder)
{
    makeRepository(true);
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    put(QStringLiteral("b"), PrinterProfile::receipt, false, 2000);
    put(QStringLiteral("c"), PrinterProfile::receipt, false, 3000);

    // Both tasks are created before either is awaited. QCoro tasks start running at once, so the
    // second call begins while the first may still be suspended.
    QCoro::Task<void> first = repository->setDefaultProfile(QStringLiteral("b"));
    QCoro::Task<void> second = repository->setDefaultProfile(QStringLiteral("c"));
    await(std::move(first));
    await(std::move(second));

    EXPECT_FALSE(record(QStringLiteral("a")).isDefault);
    // If the second call worked from records read before the first had written, b could keep its
    // flag beside c.
    EXPECT_FALSE(record(QStringLiteral("b")).isDefault);
    EXPECT_TRUE(record(QStringLiteral("c")).isDefault);
    EXPECT_GT(record(QStringLiteral("b")).updatedAtMs, 2000) << "b was made the default before c took over";
    EXPECT_EQ(await(repository->getDefaultProfile(PrinterProfile::receipt))->id, QStringLiteral("c"));
}

TEST_F(PrinterProfileStoreTest, EnsuringADefaultReturnsTheExistingOneAndWritesNothing)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, false, 1000);
    put(QStringLiteral("b"), PrinterProfile::receipt, true, 2000);
    const QList<HivePrinterProfile> before = box->values();
    const auto ensured = await(repository->ensureDefaultProfileExists(receiptDefaultConfig(), QStringLiteral("Default Printer")));
    // Profile a is older but not flagged; an existing flag wins over age.
    EXPECT_EQ(ensured->id, QStringLiteral("b"));
    EXPECT_EQ(box->values(), before);
}

TEST_F(PrinterProfileStoreTest, EnsuringADefaultFlagsTheOldestOfTheRoleWhenNoneIsFlagged)
{
    put(QStringLiteral("label"), PrinterProfile::label, true, 500);
    put(QStringLiteral("young"), PrinterProfile::receipt, false, 3000);
    // Stored after the younger one, so that creation time and not insertion order has to select
    // it.
    put(QStringLiteral("old"), PrinterProfile::receipt, false, 2000);
    const auto ensured = await(repository->ensureDefaultProfileExists(receiptDefaultConfig(), QStringLiteral("Default Printer")));
    EXPECT_EQ(ensured->id, QStringLiteral("old"));
    EXPECT_TRUE(record(QStringLiteral("old")).isDefault);
    EXPECT_EQ(record(QStringLiteral("old")).createdAtMs, 2000);
    EXPECT_FALSE(record(QStringLiteral("young")).isDefault);
    // Still the three seeded records: an existing profile was flagged and none was added.
    EXPECT_EQ(box->size(), 3);
}

TEST_F(PrinterProfileStoreTest, EnsuringADefaultOfAnEmptyRoleMakesANewProfileWithTheDefaultTemplate)
{
    // A receipt default does not satisfy the label role, so a second record has to appear.
    put(QStringLiteral("r"), PrinterProfile::receipt, true, 500);
    const auto ensured = await(repository->ensureDefaultProfileExists(labelDefaultConfig(), QStringLiteral("Default Label Printer")));
    ASSERT_TRUE(ensured);
    EXPECT_EQ(box->size(), 2);
    // Read back from the box, so the checks cover what was stored and not just the returned
    // entity.
    const PrinterProfileEntity stored = record(ensured->id).toEntity();
    EXPECT_EQ(stored.name, QStringLiteral("Default Label Printer"));
    EXPECT_TRUE(stored.isDefault);
    EXPECT_EQ(stored.config, labelDefaultConfig());
    EXPECT_EQ(stored.config.printerLanguage, PrinterLanguage::tsc);
    EXPECT_EQ(stored.receiptTemplate.elements.size(), 30);
    EXPECT_EQ(stored.createdAt, stored.updatedAt);
    // The id is sixteen digits, a hyphen and at least one more digit, as in 1234567890123456-7.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{16}-\\d+$")).match(stored.id).hasMatch()) << stored.id.toStdString();
}

TEST_F(PrinterProfileStoreTest, OnboardingDefaultsAndAHolderLoadingAtOnceMakeOneDefaultPrinter)
{
    makeRepository(true);
    // Onboarding has just been marked seen; its hook and two loads of a holder run together.
    markOnboardingSeen();
    PrinterProfileCubit holder(repository, onboardingQuestion());

    // All three are started before the first await, so each may look for a default before another
    // has stored one.
    QCoro::Task<void> onboarding = ensureDefaultPrinterProfiles(repository);
    Job<> load = holder.loadProfiles();
    Job<> secondLoad = holder.loadProfiles();
    await(std::move(onboarding));
    await(std::move(load));
    await(std::move(secondLoad));

    const QList<PrinterProfileEntity> all = await(repository->getAllProfiles());
    QStringList names;
    for (const PrinterProfileEntity &p : all)
        names.append(p.name + QLatin1Char('/') + enumName(p.config.profile) + QLatin1Char('/') + (p.isDefault ? u"default" : u"-"));
    // Matching the full list also rules out duplicates: a second default made by a racing call
    // would add a row.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Default Printer/receipt/default"),
                                  QStringLiteral("Default Label Printer/label/default")}));
}

TEST_F(PrinterProfileStoreTest, AnUnreadableRecordFailsTheListAndAFlaggedOneTheDefault)
{
    // Flagged, so that the default lookup has to decode this very record.
    put(QStringLiteral("a"), PrinterProfile::receipt, true, 1000);
    HivePrinterProfile broken = record(QStringLiteral("a"));
    broken.configJson = QStringLiteral("not json");
    // Written straight to the box, past the repository, which would have stored valid JSON.
    box->put(QStringLiteral("a"), broken);
    EXPECT_ANY_THROW(await(repository->getAllProfiles()));
    EXPECT_ANY_THROW(await(repository->getDefaultProfile(PrinterProfile::receipt)));
}

} // namespace
} // namespace zv
