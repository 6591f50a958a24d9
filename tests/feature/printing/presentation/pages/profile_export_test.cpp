/*
 * Exercises a printer profile export at three depths: the pure naming and preview functions, the
 * file write that can roll back, and the whole dialog flow. The write and flow tests run on real
 * files in a temporary folder, through a file system whose hook sees each step by name and path
 * and can throw to imitate a failure. In the flow tests the export waits on its dialogs while the
 * test answers them in order: format, name, then overwrite question or result.
 */
#include "feature/printing/presentation/pages/profile_export.h"
#include "feature/printing/profile_file_browser_test_support.h"
#include "shared/widgets/app_message.h"
#include "support/screenshot.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitForWindow;
using testing::waitUntil;

// The default id shows up again as the "_42" ending of the file names expected below.
PrinterProfileEntity named(const QString &name, const QString &id = QStringLiteral("42"))
{
    PrinterProfileEntity p;
    p.id = id;
    p.name = name;
    p.config.ipAddress = QStringLiteral("127.0.0.1");
    p.receiptTemplate = ReceiptTemplateEntity::defaults();
    return p;
}

// A file that cannot be opened gives a marker text, so a lost file is told apart from an empty one
// in a failed comparison.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

TEST(ProfileExportNames, DefaultNamesSlugTheProfileName)
{
    // Letters are lowered, each run of other characters becomes one underscore, and underscores at
    // the ends go. In "Café 5" the é and the space form one run, giving "caf_5". A name with
    // nothing usable, such as "#!?", leaves just the id, without a doubled underscore.
    const struct {
        const char *name;
        ProfileExportFormat format;
        const char *expected;
    } cases[] = {
        {"Front Counter #2", ProfileExportFormat::json, "printer_profile_front_counter_2_42.json"},
        {"  __Bar--Kitchen__ ", ProfileExportFormat::yaml, "printer_profile_bar_kitchen_42.yaml"},
        {"ម៉ាស៊ីនបោះពុម្ព", ProfileExportFormat::binary, "printer_profile_42.zvp"},
        {"#!?", ProfileExportFormat::csv, "printer_profile_42.csv"},
        {"Café 5", ProfileExportFormat::xml, "printer_profile_caf_5_42.xml"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(defaultExportFileName(named(QString::fromUtf8(c.name)), c.format), QString::fromUtf8(c.expected))
            << c.name;
}

TEST(ProfileExportNames, TypedNamesLoseSeparatorsAndGainTheExtensionOnlyWhenMissing)
{
    // Unlike the slug, each forbidden character gets its own underscore, so "a/b:c?" keeps a
    // trailing one before ".json". The extension is compared without case, and a different one
    // counts as part of the name: "report.json" saved as yaml becomes "report.json.yaml". A blank
    // name gives no result at all.
    const struct {
        const char *typed;
        const char *extension;
        std::optional<QString> expected;
    } cases[] = {
        {"a/b:c?", "json", QStringLiteral("a_b_c_.json")},
        {"X.JSON", "json", QStringLiteral("X.JSON")},
        {"  shop  ", "zvp", QStringLiteral("shop.zvp")},
        {"a\\b*c\"d<e>f|g", "csv", QStringLiteral("a_b_c_d_e_f_g.csv")},
        {"report.json", "yaml", QStringLiteral("report.json.yaml")},
        {"   ", "json", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeExportFileName(QString::fromUtf8(c.typed), QString::fromUtf8(c.extension)), c.expected)
            << c.typed;
}

TEST(ProfileExportNames, ResultTextsShowTheChecksumWithEightDigitsAndAShortPreview)
{
    // 0xabcd has four digits, so the expected text proves the padding to eight.
    EXPECT_EQ(exportBinarySummary(512, 0xabcd), QStringLiteral("(binary data — 512 bytes, CRC-32: 0x0000abcd)"));
    EXPECT_EQ(exportPreview(QByteArray(5000, 'y')).size(), 1200);
    EXPECT_EQ(exportPreview("short"), QStringLiteral("short"));
}

class ProfileExportWriteTest : public ::testing::Test {
protected:
    QString target() const { return dir.path() + QStringLiteral("/p.json"); }
    // ASSERT_TRUE returns only from this helper, which is why it must be void. The file is closed
    // when it goes out of scope, so the content is on disk before the write under test starts.
    void writeOld()
    {
        QFile file(target());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    // Both patterns leave out the target itself, so an empty list means the write cleaned up after
    // itself.
    QStringList leftovers() const
    {
        return QDir(dir.path()).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.bak")}, QDir::Files);
    }

    QTemporaryDir dir;
    testing::HookedFileSystem files;
};

TEST_F(ProfileExportWriteTest, AFailureAtAnyReplacingStepLeavesTheOldFileAndNoTemporaryOrBackup)
{
    // These are the steps that can fail while an existing file is replaced. In the last case the
    // new content is already in place when the backup cannot be removed, and the old content must
    // still come back. The hook throws at each remove of the .bak path, so the backup has to
    // disappear without passing through that step.
    const struct {
        const char *step;
        const char *pathEnd;
    } cases[] = {
        {"write", ".json.tmp"},
        {"rename", ".json.tmp"},
        {"remove", ".json.bak"},
    };
    for (const auto &c : cases) {
        writeOld();
        // The hook is replaced on each pass, so one kind of failure is active at a time.
        files.hook = [&](const QString &step, const QString &path) {
            if (step == QLatin1String(c.step) && path.endsWith(QLatin1String(c.pathEnd)))
                throw ProfileFileError(QStringLiteral("injected"));
        };
        EXPECT_THROW(writeFileWithRollback(files, target(), "new"), ProfileFileError) << c.step;
        EXPECT_EQ(contentOf(target()), QByteArrayLiteral("old")) << c.step;
        EXPECT_TRUE(leftovers().isEmpty()) << c.step << " " << leftovers().join(u' ').toStdString();
    }
}

TEST_F(ProfileExportWriteTest, ReplacesTheFileAndRemovesAStaleBackup)
{
    // An empty backup lies beside a target that does not exist yet, so the first write has nothing
    // to save. The second write finds a target and has to make its own backup under the same name.
    QFile stale(target() + QStringLiteral(".bak"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    writeFileWithRollback(files, target(), "first");
    EXPECT_EQ(contentOf(target()), QByteArrayLiteral("first"));
    writeFileWithRollback(files, target(), "second");
    EXPECT_EQ(contentOf(target()), QByteArrayLiteral("second"));
    EXPECT_TRUE(leftovers().isEmpty());

    // The backup is written before anything else is touched.
    QStringList steps;
    // Records without throwing, and keeps just the last path segment so the random temporary
    // folder stays out of the comparison.
    files.hook = [&](const QString &step, const QString &path) { steps.append(step + u' ' + path.section(u'/', -1)); };
    writeFileWithRollback(files, target(), "third");
    // The swap is the rename, reported under its source path. The backup goes last, since it is
    // needed for rollback until the new file is in place. The match is exact, so an extra hooked
    // step fails here.
    EXPECT_EQ(steps, (QStringList{QStringLiteral("readAll p.json"), QStringLiteral("write p.json.bak"),
                                  QStringLiteral("write p.json.tmp"), QStringLiteral("rename p.json.tmp"),
                                  QStringLiteral("remove p.json.bak")}));

    // A missing parent folder is reported as an error.
    EXPECT_THROW(writeFileWithRollback(files, dir.path() + QStringLiteral("/nope/p.json"), "x"), ProfileFileError);
}

class ProfileExportFlowTest : public ::testing::Test {
protected:
    // The services share the fixture's own objects, so a hook set in the middle of a test reaches
    // a running export. Both folder settings point into the temporary folder, which keeps the
    // exported file there.
    void SetUp() override
    {
        files->downloads = dir.path();
        chooser->folder = dir.path();
        services.files = files;
        services.chooser = chooser;
        page.resize(800, 600);
        page.show();
    }
    // Runs even after a failed ASSERT, when a dialog may still be open and could be found by name
    // in the next test.
    void TearDown() override { testing::closeDialogs(); }

    // A failed ASSERT leaves only this helper; the calling test goes on.
    void choose(const QString &dialogName, const QString &button)
    {
        QDialog *dialog = waitForWindow(dialogName);
        ASSERT_NE(dialog, nullptr) << dialogName.toStdString();
        testing::clickChild(dialog, button);
    }
    // Null when the dialog does not appear or has no such field, so callers assert before using
    // it.
    QLineEdit *nameField()
    {
        QDialog *dialog = waitForWindow(QStringLiteral("profileExportNameDialog"));
        return dialog ? dialog->findChild<QLineEdit *>(QStringLiteral("profileExportNameField")) : nullptr;
    }

    // Members are destroyed in reverse order: the page goes first and the folder last.
    QTemporaryDir dir;
    std::shared_ptr<testing::HookedFileSystem> files = std::make_shared<testing::HookedFileSystem>();
    std::shared_ptr<testing::ScriptedChooser> chooser = std::make_shared<testing::ScriptedChooser>();
    ProfileFileServices services;
    QWidget page;
};

TEST_F(ProfileExportFlowTest, ExportsUnderTheDefaultNameAndShowsTheResult)
{
    Job<> running = exportProfile(&page, named(QStringLiteral("Front Counter #2")), services);
    choose(QStringLiteral("profileExportFormatDialog"), QStringLiteral("profileExportFormat_yaml"));
    QLineEdit *field = nameField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("printer_profile_front_counter_2_42.yaml"));
    choose(QStringLiteral("profileExportNameDialog"), QStringLiteral("profileExportNameContinue"));
    QDialog *result = waitForWindow(QStringLiteral("profileExportResultDialog"));
    ASSERT_NE(result, nullptr);
    testing::saveScreenshot(result, QStringLiteral("printer_settings_export_result"));
    const QString path = dir.path() + QStringLiteral("/printer_profile_front_counter_2_42.yaml");
    EXPECT_EQ(result->findChild<QLabel *>(QStringLiteral("profileExportResultFormat"))->text(),
              QStringLiteral("Format: YAML"));
    EXPECT_EQ(result->findChild<QLabel *>(QStringLiteral("profileExportResultPath"))->text(),
              QStringLiteral("Saved to:\n") + path);
    const QString preview =
        result->findChild<QPlainTextEdit *>(QStringLiteral("profileExportResultPreview"))->toPlainText();
    // The preview may be cut short, so it is compared as a prefix of the file.
    EXPECT_TRUE(QString::fromUtf8(contentOf(path)).startsWith(preview));
    EXPECT_LE(preview.size(), 1200);
    // Nothing has closed the result dialog, so the job must finish while it is still showing.
    ASSERT_TRUE(waitUntil([&] { return running.isDone(); }));
}

TEST_F(ProfileExportFlowTest, AnExistingFileIsReplacedOnlyAfterConfirmationAndAFailureIsShown)
{
    const QString path = dir.path() + QStringLiteral("/mine.json");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    // The first pass declines the overwrite, the second accepts it but the rename fails. Both must
    // leave "old", and the second pass needs the file to survive the first, or the question would
    // not appear.
    for (const bool confirm : {false, true}) {
        if (confirm) {
            files->hook = [](const QString &step, const QString &p) {
                if (step == QLatin1String("rename") && p.endsWith(QLatin1String(".tmp")))
                    throw ProfileFileError(QStringLiteral("disk gone"));
            };
        }
        Job<> running = exportProfile(&page, named(QStringLiteral("Mine")), services);
        choose(QStringLiteral("profileExportFormatDialog"), QStringLiteral("profileExportFormat_json"));
        QLineEdit *field = nameField();
        ASSERT_NE(field, nullptr);
        // The typed name gains ".json" and so collides with mine.json.
        field->setText(QStringLiteral("mine"));
        choose(QStringLiteral("profileExportNameDialog"), QStringLiteral("profileExportNameContinue"));
        QDialog *ask = waitForWindow(QStringLiteral("profileOverwriteDialog"));
        ASSERT_NE(ask, nullptr);
        EXPECT_EQ(ask->findChild<QLabel *>(QStringLiteral("profileOverwriteMessage"))->text(),
                  QStringLiteral("This file already exists:\n") + path + QStringLiteral("\n\nOverwrite it?"));
        testing::clickChild(ask, confirm ? QStringLiteral("profileOverwriteConfirm")
                                         : QStringLiteral("profileOverwriteCancel"));
        ASSERT_TRUE(waitUntil([&] { return running.isDone(); }));
        EXPECT_EQ(contentOf(path), QByteArrayLiteral("old"));
    }
    QStringList toasts;
    // Messages are read after both passes, so a single text proves that declining shows none and
    // the failure shows exactly one.
    for (QWidget *toast : AppMessageOverlay::of(AppMessage::anchorFor(&page))->toasts())
        for (QLabel *label : toast->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                toasts.append(label->text());
    EXPECT_EQ(toasts, QStringList{QStringLiteral("Export failed: disk gone")});
    EXPECT_FALSE(testing::windowShown(QStringLiteral("profileExportResultDialog")));
}

} // namespace
} // namespace zv
