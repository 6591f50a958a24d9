#include "feature/reports/data/services/report_export_location_service.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zv {
namespace {

QString u(const char *text) { return QString::fromUtf8(text); }

// Answers the save-as dialog with a scripted path (none: cancelled) and records what it was asked.
class ScriptedSaveDialog final : public SaveFileDialog {
public:
    std::optional<QString> answer;
    QList<std::optional<QString>> firstAnswers; // given before `answer`, one per question
    QList<SaveFileRequest> asked;
    QCoro::Task<std::optional<QString>> ask(SaveFileRequest request) override
    {
        asked.append(request);
        co_return firstAnswers.isEmpty() ? answer : firstAnswers.takeFirst();
    }
};

class ExportLocationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(u("p.ini"))};
    std::shared_ptr<ScriptedSaveDialog> dialog = std::make_shared<ScriptedSaveDialog>();
    ReportExportLocationService service{dialog, &prefs, [] { return QDateTime(QDate(2024, 1, 31), QTime(23, 5, 9)); }};

    std::optional<QString> resolve(const char *extension, std::optional<QString> answer)
    {
        dialog->answer = std::move(answer);
        return testing::await(service.resolveExportPath(u("sales_report"), u(extension),
                                                        ReportExportLocationService::mimeTypeForExtension(u(extension))));
    }
};

TEST_F(ExportLocationTest, NamesAndMimeTypes)
{
    const QDateTime at(QDate(2024, 1, 31), QTime(23, 5, 9));
    EXPECT_EQ(ReportExportLocationService::suggestedFileName(u("sales_report"), u("csv"), at),
              u("sales_report_20240131_230509.csv"));
    EXPECT_EQ(ReportExportLocationService::suggestedFileName(u("shift_report"), u(".xlsx"), at),
              u("shift_report_20240131_230509.xlsx"));
    EXPECT_EQ(ReportExportLocationService::mimeTypeForExtension(u("XLSX")),
              u("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    EXPECT_EQ(ReportExportLocationService::mimeTypeForExtension(u("pdf")), u("application/pdf"));
    EXPECT_EQ(ReportExportLocationService::mimeTypeForExtension(u("txt")), std::nullopt);
}

TEST_F(ExportLocationTest, ChosenPathsGainTheExtensionUnlessTheyEndWithIt)
{
    EXPECT_EQ(resolve("pdf", u("/r/march")), u("/r/march.pdf"));
    EXPECT_EQ(resolve("pdf", u("/r/March.PDF")), u("/r/March.PDF"));
    EXPECT_EQ(resolve("xlsx", u("/r/data.csv")), u("/r/data.csv.xlsx"));
    ASSERT_FALSE(dialog->asked.isEmpty());
    EXPECT_EQ(dialog->asked.constLast().filter, u("XLSX (*.xlsx)"));
    EXPECT_EQ(dialog->asked.constLast().suggestedName, u("sales_report_20240131_230509.xlsx"));
}

TEST_F(ExportLocationTest, TheNextDialogOpensInTheFolderUsedLastAndCancelsRememberNothing)
{
    EXPECT_EQ(resolve("csv", u("/e/x/a.csv")), u("/e/x/a.csv"));
    EXPECT_EQ(resolve("csv", std::nullopt), std::nullopt);
    EXPECT_EQ(dialog->asked.constLast().directory, u("/e/x"));
    EXPECT_EQ(lastExportDirPref.get(prefs), u("/e/x"));
    // An empty answer is a cancel: nothing to write into the working folder, nothing remembered.
    EXPECT_EQ(resolve("csv", u("")), std::nullopt);
    EXPECT_EQ(lastExportDirPref.get(prefs), u("/e/x"));
    // A bare name has no folder to remember.
    EXPECT_EQ(resolve("csv", u("bare")), u("bare.csv"));
    EXPECT_EQ(lastExportDirPref.get(prefs), u("/e/x"));
}

TEST_F(ExportLocationTest, TheFirstDialogOpensInTheDocumentsAndAddsTheExtensionItself)
{
    EXPECT_EQ(resolve("pdf", std::nullopt), std::nullopt);
    ASSERT_EQ(dialog->asked.size(), 1);
    EXPECT_EQ(dialog->asked.at(0).directory, QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(dialog->asked.at(0).extension, u("pdf"));
}

// "march" where march.pdf exists is asked again as march.pdf, which the dialog then questions;
// a name that exists only without the extension replaces nothing and is not asked again.
TEST_F(ExportLocationTest, ANameThatGainsTheExtensionOfAnExistingFileIsAskedAgain)
{
    QFile existing(dir.filePath(u("march.pdf")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    dialog->firstAnswers = {dir.filePath(u("march"))};
    EXPECT_EQ(resolve("pdf", dir.filePath(u("march.pdf"))), dir.filePath(u("march.pdf")));
    ASSERT_EQ(dialog->asked.size(), 2);
    EXPECT_EQ(dialog->asked.at(1).suggestedName, u("march.pdf"));
    EXPECT_EQ(dialog->asked.at(1).directory, dir.path());

    dialog->asked.clear();
    dialog->firstAnswers = {dir.filePath(u("march"))};
    EXPECT_EQ(resolve("pdf", std::nullopt), std::nullopt); // cancelled at the second question
    EXPECT_EQ(dialog->asked.size(), 2);

    dialog->asked.clear();
    EXPECT_EQ(resolve("csv", dir.filePath(u("march"))), dir.filePath(u("march.csv")));
    EXPECT_EQ(dialog->asked.size(), 1);
}

// The system dialog is given the extension as its default suffix, so that it adds it to a
// typed name before its own question about replacing a file.
TEST(ExportSaveDialog, TheSystemDialogAddsTheExtensionBeforeItsReplaceQuestion)
{
    QtSaveFileDialog save;
    QString suffix;
    QTimer::singleShot(0, [&suffix] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *fileDialog = qobject_cast<QFileDialog *>(w); fileDialog && fileDialog->isVisible()) {
                suffix = fileDialog->defaultSuffix();
                fileDialog->reject();
            }
    });
    SaveFileRequest request;
    request.suggestedName = u("march.pdf");
    request.filter = u("PDF (*.pdf)");
    request.extension = u("pdf");
    EXPECT_EQ(testing::await(save.ask(request)), std::nullopt);
    EXPECT_EQ(suffix, u("pdf"));
}

} // namespace
} // namespace zv
