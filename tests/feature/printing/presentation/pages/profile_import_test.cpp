/*
 * Tests the profile import from plan to stored result. The plain tests call naming, planning,
 * message and file-reading functions directly. The flow tests start an import as a job, answer its
 * dialogs by object name while it runs, then compare the stored profiles and the toasts. They
 * share a fixture in which the cubit writes through FlakySaves into the inherited repository,
 * which the checks read directly. A job that opens a dialog has to be answered before it is waited
 * for, because it finishes only after the answer.
 */
#include "feature/printing/presentation/cubit/printer_profile_cubit.h"
#include "feature/printing/presentation/pages/profile_import.h"
#include "feature/printing/printer_profile_test_support.h"
#include "feature/printing/profile_file_browser_test_support.h"
#include "shared/widgets/app_message.h"
#include "support/screenshot.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitForWindow;
using testing::waitUntil;

// Builds a minimal profile whose two timestamps are equal, so a test can tell afterwards which of
// them the plan rewrote. Tests that compare creation times pass their own milliseconds.
PrinterProfileEntity profile(const QString &id, const QString &name, qint64 createdMs = 1'700'000'000'000)
{
    PrinterProfileEntity p;
    p.id = id;
    p.name = name;
    p.config.ipAddress = QStringLiteral("127.0.0.1");
    p.receiptTemplate = ReceiptTemplateEntity::defaults();
    p.createdAt = ProfileTime::fromMs(createdMs);
    p.updatedAt = ProfileTime::fromMs(createdMs);
    return p;
}

// The set passed in is updated by the call: a returned name counts as taken for the next one. That
// is why the same input gives "Front (Imported )" first and "Front (Imported 2)" second; the first
// suffix carries no number and counting starts at 2.
TEST(ProfileImportPlan, UniqueNamesCountFromABlankSuffixAndBlankNamesBecomeImportedProfile)
{
    QSet<QString> taken{QStringLiteral("Front"), QStringLiteral("Imported Profile")};
    EXPECT_EQ(uniqueImportedName(QStringLiteral("  Front "), taken), QStringLiteral("Front (Imported )"));
    EXPECT_EQ(uniqueImportedName(QStringLiteral("Front"), taken), QStringLiteral("Front (Imported 2)"));
    // Trimming leaves nothing, so the fallback name is used. It is already in the set, so it gets
    // the suffix as well.
    EXPECT_EQ(uniqueImportedName(QStringLiteral("   "), taken), QStringLiteral("Imported Profile (Imported )"));
    // The comparison is case-sensitive: "front" is free although "Front" is taken. The second call
    // finds the "front" that this one recorded.
    EXPECT_EQ(uniqueImportedName(QStringLiteral("front"), taken), QStringLiteral("front"));
    EXPECT_EQ(uniqueImportedName(QStringLiteral("front"), taken), QStringLiteral("front (Imported )"));
}

TEST(ProfileImportPlan, CopiesGetTimeAndPositionIdsWithACounterOnAClashAndNeverADefault)
{
    // The whole 16-digit value reappears in the generated ids, so its last digits differ from zero
    // here to show that nothing is cut off.
    const ProfileTime now(1'765'000'000'123'456, false);
    // This stored profile already holds the id that the first copy would get, time plus position
    // 1. The plan then adds a counter, giving "_1_1", while the second copy still takes its plain
    // position id "_2". Its name "Front" also forces both copies to be renamed.
    PrinterProfileEntity clash = profile(QStringLiteral("1765000000123456_1"), QStringLiteral("Front"));
    PrinterProfileEntity a = profile(QStringLiteral("x"), QStringLiteral("Front"));
    a.isDefault = true;
    PrinterProfileEntity b = profile(QStringLiteral("y"), QStringLiteral("Front"));
    const ImportPlan plan = planImportedProfiles({a, b}, {clash}, false, now, QString());
    ASSERT_EQ(plan.profiles.size(), 2);
    EXPECT_EQ(plan.profiles[0].id, QStringLiteral("1765000000123456_1_1"));
    EXPECT_EQ(plan.profiles[1].id, QStringLiteral("1765000000123456_2"));
    EXPECT_EQ(plan.profiles[0].name, QStringLiteral("Front (Imported )"));
    EXPECT_EQ(plan.profiles[1].name, QStringLiteral("Front (Imported 2)"));
    for (const PrinterProfileEntity &p : plan.profiles) {
        EXPECT_FALSE(p.isDefault);
        EXPECT_EQ(p.createdAt, now);
        EXPECT_EQ(p.updatedAt, now);
    }
    EXPECT_FALSE(plan.sanitized);
}

// With overwrite on, a matching id is reused and the name gets no suffix, although the same name
// is already stored. Only updatedAt moves to the current time.
TEST(ProfileImportPlan, OverwriteKeepsIdNameAndCreatedAtAndClearsTheDefaultFlag)
{
    const ProfileTime now(1'765'000'000'000'000, false);
    PrinterProfileEntity existing = profile(QStringLiteral("42"), QStringLiteral("Front"));
    existing.isDefault = true;
    // The incoming creation time differs from the stored one, 1'600'000'000'000 against
    // 1'700'000'000'000 ms, so the check below shows that the planned profile carries the incoming
    // value.
    PrinterProfileEntity incoming = profile(QStringLiteral("42"), QStringLiteral("Front"), 1'600'000'000'000);
    incoming.isDefault = true;
    const ImportPlan plan = planImportedProfiles({incoming}, {existing}, true, now, QString());
    ASSERT_EQ(plan.profiles.size(), 1);
    EXPECT_EQ(plan.profiles[0].id, QStringLiteral("42"));
    EXPECT_EQ(plan.profiles[0].name, QStringLiteral("Front"));
    EXPECT_EQ(plan.profiles[0].createdAt, incoming.createdAt);
    EXPECT_EQ(plan.profiles[0].updatedAt, now);
    EXPECT_FALSE(plan.profiles[0].isDefault);
}

TEST(ProfileImportPlan, UnsafeSettingsAreResetAndTheSuccessMessageSaysSo)
{
    PrinterProfileEntity risky = profile(QStringLiteral("r"), QStringLiteral("Risky"));
    // A TCP port ends at 65535, so 70000 cannot be used. The plan replaces it with 9100 and raises
    // the sanitized flag instead of dropping the profile.
    risky.config.port = 70000;
    const ImportPlan plan = planImportedProfiles({risky}, {}, false, ProfileTime::now(), QString());
    EXPECT_TRUE(plan.sanitized);
    EXPECT_EQ(plan.profiles[0].config.port, 9100);

    // The message is built from the count, the format label and the source name. Notes follow
    // after two spaces, and the reset notice comes last when the final argument is true.
    ProfileDecodeResult decoded;
    decoded.format = ProfileExportFormat::json;
    EXPECT_EQ(importSuccessMessage(1, decoded, QStringLiteral("pasted data"), false),
              QStringLiteral("Imported 1 profile (JSON) from pasted data."));
    decoded.format = ProfileExportFormat::binary;
    decoded.warnings = {QStringLiteral("CRC-32 mismatch")};
    EXPECT_EQ(importSuccessMessage(2, decoded, QStringLiteral("shop.zvp"), true),
              QStringLiteral("Imported 2 profiles (Binary (.zvp)) from shop.zvp.  CRC-32 mismatch  Some settings were "
                             "reset to safe values."));
    // The CRC warning from above is still set, yet the expected text holds only the row error:
    // when there are errors, the first one takes the place of the warning.
    decoded.errors = {QStringLiteral("Row 3: bad port")};
    EXPECT_EQ(importSuccessMessage(2, decoded, QStringLiteral("a.csv"), false),
              QStringLiteral("Imported 2 profiles (Binary (.zvp)) from a.csv.  Row 3: bad port"));
}

// 100000 bytes make two chunks, 65536 and 34464. The progress texts are 64 KB and then 98 KB, as
// 100000 / 1024 is 97.66 and rounds up.
TEST(ProfileImportRead, ReadsInChunksOf64KibAndReportsKilobytes)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(100000, 'x'));
    // Closing flushes the buffered bytes; otherwise the reader could see a shorter file.
    file.close();
    QStringList messages;
    QList<double> fractions;
    // An empty optional is recorded as -1, so a report without a fraction can't be mistaken for
    // real progress.
    ProgressControls controls{[&](std::optional<double> v) { fractions.append(v.value_or(-1)); },
                              [&](const QString &m) { messages.append(m); }};
    const std::optional<QByteArray> bytes =
        testing::await(readProfileFileBytes(localProfileFileSystem(), path, controls));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 100000);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("64 KB / 98 KB"), QStringLiteral("98 KB / 98 KB")}));
    EXPECT_EQ(fractions.last(), 1.0);
    // Kilobytes round to the nearest whole number with halves going up: 512 bytes are 0.5 and give
    // 1, 1535 are 1.499 and give 1, 1536 are exactly 1.5 and give 2.
    EXPECT_EQ(readProgressText(512, 1535), QStringLiteral("1 KB / 1 KB"));
    EXPECT_EQ(readProgressText(1536, 1536), QStringLiteral("2 KB / 2 KB"));
}

// An in-memory store whose Nth save fails, behind the real holder.
class FlakySaves final : public PrinterProfileRepository {
public:
    explicit FlakySaves(std::shared_ptr<PrinterProfileRepository> inner) : m_inner(std::move(inner)) {}
    // Counted from 1, so the default 0 matches no save and the store behaves normally.
    int failOnSave = 0;
    int saves = 0;

    QCoro::Task<QList<PrinterProfileEntity>> getAllProfiles() override { return m_inner->getAllProfiles(); }
    QCoro::Task<std::optional<PrinterProfileEntity>> getDefaultProfile(PrinterProfile role) override
    {
        return m_inner->getDefaultProfile(role);
    }
    QCoro::Task<void> saveProfile(PrinterProfileEntity p) override
    {
        // The counter goes up before the comparison, and only the exact number fails. Later saves
        // pass again, which leaves a rollback free to write old profiles back. The method is not a
        // coroutine, so the exception leaves the call itself and no task is returned.
        if (++saves == failOnSave)
            throw std::runtime_error("disk full");
        return m_inner->saveProfile(std::move(p));
    }
    QCoro::Task<void> deleteProfile(QString id) override { return m_inner->deleteProfile(std::move(id)); }
    QCoro::Task<void> setDefaultProfile(QString id) override { return m_inner->setDefaultProfile(std::move(id)); }
    QCoro::Task<std::optional<PrinterProfileEntity>> ensureDefaultProfileExists(PrinterConfig c, QString n) override
    {
        return m_inner->ensureDefaultProfileExists(std::move(c), std::move(n));
    }

private:
    std::shared_ptr<PrinterProfileRepository> m_inner;
};

// Sets up one import context per test, with a scripted file chooser, a file system that can be
// made to fail and a fixed clock. Tests steer it through chooser, files and flaky, and read the
// outcome with the helpers below.
class ProfileImportFlowTest : public testing::PrinterProfileStoreFixture {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the next lines wrap the inherited repository.
        PrinterProfileStoreFixture::SetUp();
        flaky = std::make_shared<FlakySaves>(repository);
        holder = std::make_shared<PrinterProfileCubit>(flaky, onboardingQuestion());
        // The import should open the file chooser in this folder; one test compares the recorded
        // start folder with it.
        files->downloads = dir.path();
        page.resize(800, 600);
        page.show();
        context.page = &page;
        context.profiles = holder;
        context.services.files = files;
        context.services.chooser = chooser;
        context.services.receiptImagesDirectory = dir.path() + QStringLiteral("/images");
        // A fixed time makes generated ids predictable, such as 1765000000000000_1 for the first
        // copy.
        context.clock = [] { return ProfileTime(1'765'000'000'000'000, false); };
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion can leave a dialog open. Closing it here keeps
        // it from being found by the next test, which looks windows up by name.
        testing::closeDialogs();
        PrinterProfileStoreFixture::TearDown();
    }

    // Reads the repository underneath the cubit, so the result is what was really stored and not
    // what the cubit holds in memory. The order is the store's own, so tests with several profiles
    // sort it first.
    QStringList storedNames()
    {
        QStringList names;
        for (const PrinterProfileEntity &p : testing::await(repository->getAllProfiles()))
            names.append(p.name);
        return names;
    }
    // Collects the non-empty label texts of the toasts anchored to the page. Comparing with a
    // one-entry list therefore also proves that nothing else was announced.
    QStringList toasts()
    {
        QStringList out;
        for (QWidget *toast : AppMessageOverlay::of(AppMessage::anchorFor(&page))->toasts())
            for (QLabel *label : toast->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    out.append(label->text());
        return out;
    }
    // Waits for the failure dialog, copies its text and presses OK so that the import can finish.
    // The text is copied before the click because the dialog may be gone after it. The placeholder
    // makes a text comparison fail readably when no dialog appears.
    QString failedMessage()
    {
        QDialog *dialog = waitForWindow(QStringLiteral("profileImportFailedDialog"));
        if (!dialog)
            return QStringLiteral("<no dialog>");
        const QString text = dialog->findChild<QLabel *>(QStringLiteral("messageDialogText"))->text();
        testing::clickChild(dialog, QStringLiteral("messageDialogOk"));
        return text;
    }
    // The file is flushed and closed when the local QFile goes out of scope, so the returned path
    // can be read at once.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    std::shared_ptr<FlakySaves> flaky;
    std::shared_ptr<PrinterProfileCubit> holder;
    std::shared_ptr<testing::HookedFileSystem> files = std::make_shared<testing::HookedFileSystem>();
    std::shared_ptr<testing::ScriptedChooser> chooser = std::make_shared<testing::ScriptedChooser>();
    QWidget page;
    ProfileImportContext context;
};

// A whitespace-only paste must leave the dialog open and the job running, so the same dialog can
// then be used for the real text.
TEST_F(ProfileImportFlowTest, BlankPasteDoesNothingAndOneProfileImportsWithoutQuestions)
{
    Job<> running = importFromPaste(context);
    QDialog *paste = waitForWindow(QStringLiteral("profilePasteDialog"));
    ASSERT_NE(paste, nullptr);
    auto *text = paste->findChild<QPlainTextEdit *>(QStringLiteral("profilePasteText"));
    text->setPlainText(QStringLiteral("  \n\t "));
    testing::clickChild(paste, QStringLiteral("profilePasteImport"));
    EXPECT_TRUE(paste->isVisible());

    const QByteArray json =
        PrinterProfileSerializer::encodeNow({profile(QStringLiteral("p1"), QStringLiteral("Front"))},
                                            ProfileExportFormat::json)
            .bytes;
    // The added line break and spaces check that surrounding whitespace does not disturb decoding.
    text->setPlainText(QStringLiteral("\n") + QString::fromUtf8(json) + QStringLiteral("  "));
    testing::clickChild(paste, QStringLiteral("profilePasteImport"));
    ASSERT_TRUE(waitUntil([&] { return running.isDone(); }));
    EXPECT_FALSE(testing::windowShown(QStringLiteral("profileSelectDialog")));
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Front")});
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("Imported 1 profile (JSON) from pasted data.")});
}

TEST_F(ProfileImportFlowTest, ReadOrDecodeProblemsEndInTheirMessages)
{
    // A 0-byte file goes to the decoder as empty bytes.
    chooser->file = writeFile(QStringLiteral("empty.json"), {});
    // This case ends in a dialog, so the job is kept and answered before waiting. The later cases
    // end in a toast and can simply be awaited.
    Job<> empty = importFromFile(context);
    EXPECT_TRUE(failedMessage().startsWith(QLatin1String("JSON parse error: ")));
    ASSERT_TRUE(waitUntil([&] { return empty.isDone(); }));

    // Toasts from earlier cases may still be showing, so only the last one counts. The empty check
    // is needed because last() must not be called on an empty list.
    const auto lastToast = [&] { return toasts().isEmpty() ? QString() : toasts().last(); };
    chooser->file = dir.path() + QStringLiteral("/missing.json");
    testing::await(importFromFile(context));
    EXPECT_EQ(lastToast(), QStringLiteral("File not found: ") + dir.path() + QStringLiteral("/missing.json"));
    chooser->file = writeFile(QStringLiteral("locked.json"), "{}");
    // Fails only the read step. The file itself exists, so the message is the one for a failed
    // read and not the one for a missing file.
    files->hook = [](const QString &step, const QString &) {
        if (step == QLatin1String("read"))
            throw ProfileFileError(QStringLiteral("denied"));
    };
    testing::await(importFromFile(context));
    EXPECT_EQ(lastToast(), QStringLiteral("Failed to read file: ") + dir.path() + QStringLiteral("/locked.json"));
    // Without this reset the next case would still run with the failing hook.
    files->hook = {};
    QFile big(writeFile(QStringLiteral("big.json"), {}));
    // One byte over the limit is the smallest size that must be refused. Resizing reaches it
    // without building the content in memory.
    ASSERT_TRUE(big.resize(PrinterProfileSerializer::maxDecodeBytes + 1));
    chooser->file = big.fileName();
    testing::await(importFromFile(context));
    EXPECT_EQ(lastToast(), QStringLiteral("File too large: ") + big.fileName());
    EXPECT_EQ(chooser->startFolders.first(), dir.path());
    EXPECT_TRUE(storedNames().isEmpty());
}

// The input is a valid JSON array, but neither entry is an object. No profile comes out, and only
// the error for index 0 is shown.
TEST_F(ProfileImportFlowTest, ErrorsWithoutProfilesShowTheFirstError)
{
    Job<> running =
        importProfilesFromBytes(context, QByteArrayLiteral("[1, 2]"), QStringLiteral("pasted data"));
    EXPECT_EQ(failedMessage(), QStringLiteral("Profile [0]: not a JSON object"));
    ASSERT_TRUE(waitUntil([&] { return running.isDone(); }));
    EXPECT_TRUE(storedNames().isEmpty());
}

TEST_F(ProfileImportFlowTest, SelectionAndClashAskAndACorruptChecksumIsReportedAfterSuccess)
{
    put(QStringLiteral("a"), PrinterProfile::receipt, false, 1000);
    // The cubit has to know the stored profile "a" before the import starts, so that the incoming
    // id "a" counts as a clash and the mode question appears.
    testing::await(holder->loadProfiles());
    QByteArray zvp = PrinterProfileSerializer::encodeNow({profile(QStringLiteral("a"), QStringLiteral("Profile a")),
                                                          profile(QStringLiteral("b"), QStringLiteral("Back")),
                                                          profile(QStringLiteral("c"), QStringLiteral("Bar"))},
                                                         ProfileExportFormat::binary)
                         .bytes;
    // XOR with a non-zero value always changes the byte, whatever it was. The profiles still
    // decode, so the mismatch ends up as a note after the success text and does not stop the
    // import.
    zvp[zvp.size() - 1] = char(zvp.at(zvp.size() - 1) ^ 0x5a);
    chooser->file = writeFile(QStringLiteral("shop.zvp"), zvp);
    Job<> running = importFromFile(context);

    QDialog *select = waitForWindow(QStringLiteral("profileSelectDialog"));
    ASSERT_NE(select, nullptr);
    const QList<QCheckBox *> boxes = select->findChildren<QCheckBox *>(QStringLiteral("profileSelectBox"));
    ASSERT_EQ(boxes.size(), 3);
    testing::saveScreenshot(select, QStringLiteral("printer_settings_import_selection"));
    // The boxes start ticked: clearing only the third leaves two profiles to import, "a" and "b".
    boxes[2]->setChecked(false);
    testing::clickChild(select, QStringLiteral("profileSelectImport"));
    QDialog *mode = waitForWindow(QStringLiteral("profileImportModeDialog"));
    ASSERT_NE(mode, nullptr);
    testing::saveScreenshot(mode, QStringLiteral("printer_settings_import_mode"));
    testing::clickChild(mode, QStringLiteral("profileImportModeCopy"));
    ASSERT_TRUE(waitUntil([&] { return running.isDone(); }));

    QStringList names = storedNames();
    names.sort();
    // Only the clashing name gets a suffix; "Back" was free and stays as it is. The ids below are
    // new for both copies, since copy mode reuses neither incoming id.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Back"), QStringLiteral("Profile a"),
                                  QStringLiteral("Profile a (Imported )")}));
    QStringList ids;
    for (const PrinterProfileEntity &p : testing::await(repository->getAllProfiles()))
        ids.append(p.id);
    ids.sort();
    EXPECT_EQ(ids, (QStringList{QStringLiteral("1765000000000000_1"), QStringLiteral("1765000000000000_2"),
                                QStringLiteral("a")}));
    ASSERT_EQ(toasts().size(), 1);
    EXPECT_TRUE(toasts().first().startsWith(
        QLatin1String("Imported 2 profiles (Binary (.zvp)) from shop.zvp.  CRC-32 mismatch: stored=0x")))
        << toasts().first().toStdString();
}

// The first of the five profiles overwrites the stored p1, the second is new, and the third save
// throws. Undoing this takes two different actions: p2 must be removed and p1 must get its old
// content back.
TEST_F(ProfileImportFlowTest, AFailedThirdSaveRollsBackTheFirstTwoAndRestoresOverwrittenOnes)
{
    // The profile as stored before the import is kept for comparing name and creation time after
    // the rollback.
    const PrinterProfileEntity original = put(QStringLiteral("p1"), PrinterProfile::receipt, false, 1000);
    testing::await(holder->loadProfiles());
    QList<PrinterProfileEntity> incoming;
    for (int i = 1; i <= 5; ++i)
        incoming.append(profile(QStringLiteral("p%1").arg(i), QStringLiteral("New %1").arg(i)));
    flaky->failOnSave = 3;
    Job<> running = importProfilesFromBytes(
        context, PrinterProfileSerializer::encodeNow(incoming, ProfileExportFormat::json).bytes,
        QStringLiteral("five.json"));
    QDialog *select = waitForWindow(QStringLiteral("profileSelectDialog"));
    ASSERT_NE(select, nullptr);
    testing::clickChild(select, QStringLiteral("profileSelectImport"));
    QDialog *mode = waitForWindow(QStringLiteral("profileImportModeDialog"));
    ASSERT_NE(mode, nullptr);
    testing::clickChild(mode, QStringLiteral("profileImportModeOverwrite"));

    EXPECT_FALSE(failedMessage().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return running.isDone(); }));
    // A failed import must not announce success as well.
    EXPECT_TRUE(toasts().isEmpty());
    const QList<PrinterProfileEntity> left = testing::await(repository->getAllProfiles());
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].id, QStringLiteral("p1"));
    EXPECT_EQ(left[0].name, original.name);
    EXPECT_EQ(left[0].createdAt, original.createdAt);
}

} // namespace
} // namespace zv
