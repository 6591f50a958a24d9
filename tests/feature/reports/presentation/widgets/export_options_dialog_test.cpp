/*
 * Drives the export dialog through clicks on its named child widgets, with a scripted save dialog
 * and an export action that only records the path and format it receives. A click on export leads
 * to the scripted answer and from there to the action, which the fixture can hold open or make
 * throw. Tests therefore set the answer, gate and failure before that click. Some also store
 * pictures of the dialog at two window sizes.
 */
#include "feature/reports/presentation/widgets/export_options_dialog.h"
#include "feature/reports/data/services/report_export_location_service.h"
#include "core/services/locale_service.h"
#include "core/services/translator.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QEvent>
#include <QFuture>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

namespace zv {
namespace {

QString w(const char *text) { return QString::fromUtf8(text); }

// Ignores the request and returns what `answer` holds when asked; an empty optional plays the user
// cancelling.
class AnsweringSaveDialog final : public SaveFileDialog {
public:
    std::optional<QString> answer;
    QCoro::Task<std::optional<QString>> ask(SaveFileRequest) override { co_return answer; }
};

class ExportDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Preferences::setShared(std::make_shared<Preferences>(dir.filePath(w("shared.ini"))));
        Translator::instance().load();
        LocaleService::instance().updateLocale(QLocale(w("en")));
    }

    // Declaration order matters: `prefs` builds its path from `dir`, and `location` takes `saveAs`
    // and the address of `prefs`, so each must exist before the member that uses it.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath(w("p.ini"))};
    std::shared_ptr<AnsweringSaveDialog> saveAs = std::make_shared<AnsweringSaveDialog>();
    std::shared_ptr<ReportExportLocationService> location =
        std::make_shared<ReportExportLocationService>(saveAs, &prefs);
    QList<std::pair<QString, ExportFormat>> calls;
    // While empty, the action runs through without waiting. Once engaged it has to be started and
    // later finished, since the action stays suspended on its future until then.
    std::optional<QPromise<void>> gate;
    QString failure;

    // The action reads `gate` and `failure` through `this` when it runs, so a test may set them
    // after the dialog is made. With both set, it throws only once the gate is finished.
    std::unique_ptr<ExportOptionsDialog> makeDialog()
    {
        auto action = [this](QString path, ExportFormat format) -> QCoro::Task<void> {
            calls.append({path, format});
            if (gate)
                co_await gate->future();
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
        };
        auto dialog = std::make_unique<ExportOptionsDialog>(w("sales_report"), action, location);
        dialog->show();
        return dialog;
    }

    // A missing widget ends only this helper, because ASSERT returns from the function it stands
    // in; the calling test is marked failed but carries on.
    static void click(QWidget *dialog, const char *name)
    {
        auto *widget = dialog->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(widget, nullptr) << name;
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Leaves the dialog hidden, because changing a widget's parent hides it. A test that checks
    // visibility afterwards has to call `show` again first.
    static void shoot(QWidget *dialog, const char *name)
    {
        for (const QSize size : {QSize(1366, 768), QSize(480, 860)}) {
            QWidget host;
            host.resize(size);
            host.setObjectName(w("exportShotHost"));
            host.setAttribute(Qt::WA_StyledBackground);
            host.setStyleSheet(w("QWidget#exportShotHost { background: #9e9e9e; }"));
            dialog->setParent(&host, Qt::Widget);
            // A dialog 400 wide lands at x = 483 in the 1366 host and at x = 40 in the 480 one.
            // The bound of 0 keeps the top edge in view when the dialog is taller than the host.
            dialog->move((size.width() - dialog->width()) / 2, std::max(0, (size.height() - dialog->sizeHint().height()) / 2));
            dialog->adjustSize();
            host.show();
            dialog->show();
            QCoreApplication::processEvents();
            testing::saveScreenshot(&host, QStringLiteral("export_dialog_%1_%2x%3")
                                               .arg(QString::fromLatin1(name))
                                               .arg(size.width())
                                               .arg(size.height()));
            // The host would delete its children at the end of the loop body, but the dialog
            // belongs to the caller's unique_ptr, so it is detached first.
            dialog->setParent(nullptr, Qt::Dialog);
        }
    }
};

TEST_F(ExportDialogTest, OpensOnCsvAndExportsThroughTheChosenPath)
{
    auto dialog = makeDialog();
    EXPECT_EQ(dialog->width(), 400);
    EXPECT_EQ(dialog->selectedFormat(), ExportFormat::csv);
    EXPECT_TRUE(dialog->findChild<QPushButton *>(w("exportButton"))->isEnabled());
    shoot(dialog.get(), "csv");
    click(dialog.get(), "exportFormatCard_xlsx");
    EXPECT_EQ(dialog->selectedFormat(), ExportFormat::xlsx);
    shoot(dialog.get(), "xlsx");

    // Given without a suffix: the action is expected to receive `.xlsx`, taken from the selected
    // format.
    saveAs->answer = w("/r/data");
    gate.emplace();
    gate->start();
    click(dialog.get(), "exportButton");
    ASSERT_TRUE(testing::waitUntil([&] { return !calls.isEmpty(); }));
    EXPECT_EQ(calls.constFirst(), std::make_pair(w("/r/data.xlsx"), ExportFormat::xlsx));
    // Running: progress shown, every control off, Esc does not close.
    EXPECT_TRUE(dialog->exporting());
    // `isHidden` reads the widget's own flag, so it gives the right answer even while the dialog
    // around it is not on screen.
    EXPECT_FALSE(dialog->findChild<QWidget *>(w("exportProgress"))->isHidden());
    EXPECT_FALSE(dialog->findChild<QPushButton *>(w("exportButton"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QPushButton *>(w("exportCancelButton"))->isEnabled());
    EXPECT_FALSE(dialog->findChild<QWidget *>(w("exportFormatCard_csv"))->isEnabled());
    shoot(dialog.get(), "exporting");
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // A second run while one is going is refused and leaves the first alone.
    testing::await(dialog->performExport());
    EXPECT_EQ(dialog->errorText(), t("reports.export.no_location_error"));
    EXPECT_EQ(calls.size(), 1);

    gate->finish();
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), w("/r/data.xlsx"));
    // The dialog's own `result` hides the base one and returns the path, so the accept code needs
    // the qualified call.
    EXPECT_EQ(dialog->QDialog::result(), QDialog::Accepted);
}

TEST_F(ExportDialogTest, CancelledSaveAsReturnsToChoosingWithoutText)
{
    auto dialog = makeDialog();
    click(dialog.get(), "exportFormatCard_pdf");
    saveAs->answer = std::nullopt;
    click(dialog.get(), "exportButton");
    ASSERT_TRUE(testing::waitUntil([&] { return !dialog->exporting(); }));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->selectedFormat(), ExportFormat::pdf);
    EXPECT_EQ(dialog->errorText(), std::nullopt);
    EXPECT_TRUE(dialog->findChild<QLabel *>(w("exportErrorText"))->isHidden());
    EXPECT_TRUE(calls.isEmpty());
}

TEST_F(ExportDialogTest, AFailingActionShowsItsTextAndAllowsAnotherTry)
{
    auto dialog = makeDialog();
    saveAs->answer = w("/r/out.csv");
    failure = w("disk full");
    click(dialog.get(), "exportButton");
    ASSERT_TRUE(testing::waitUntil([&] { return dialog->errorText().has_value(); }));
    EXPECT_EQ(*dialog->errorText(), t("reports.export.export_failed", {{"error", w("disk full")}}));
    EXPECT_TRUE(dialog->errorText()->contains(w("disk full")));
    EXPECT_EQ(dialog->findChild<QLabel *>(w("exportErrorText"))->text(), *dialog->errorText());
    EXPECT_FALSE(dialog->exporting());
    EXPECT_TRUE(dialog->findChild<QPushButton *>(w("exportButton"))->isEnabled());
    shoot(dialog.get(), "error");
    // Without this the dialog would still be hidden from the screenshot, and the check after the
    // cancel click would pass even if the click did nothing.
    dialog->show();
    click(dialog.get(), "exportCancelButton");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), std::nullopt);
}

TEST_F(ExportDialogTest, EveryTextFitsItsPlaceInEachLanguage)
{
    for (const char *language : {"en", "km", "ar"}) {
        Translator::instance().setLanguage(w(language));
        auto dialog = makeDialog();
        QCoreApplication::processEvents();
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            // With wrapping, the height of 10000 leaves room for any number of lines, so only an
            // unbreakable piece can exceed the width: a 130 pixel word in a 100 pixel label gives
            // 130 and fails.
            const int width = label->contentsRect().width();
            // A wrapped text longer than its width has a piece that cannot break.
            const QRect needed = label->wordWrap()
                                     ? label->fontMetrics().boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, label->text())
                                     : label->fontMetrics().boundingRect(label->text());
            EXPECT_LE(needed.width(), width) << language << " " << label->text().toStdString();
            EXPECT_LE(needed.height(), label->contentsRect().height()) << language << " " << label->text().toStdString();
        }
    }
    Translator::instance().setLanguage(w("en"));
}

TEST_F(ExportDialogTest, ALanguageSwitchReachesTheOpenDialog)
{
    auto dialog = makeDialog();
    Translator::instance().setLanguage(w("km"));
    const QString exportText = t("reports.common.export");
    const QString pdfHint = t("reports.export.format_pdf_hint");
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(dialog.get(), &change);
    QCoreApplication::processEvents();
    Translator::instance().setLanguage(w("en"));
    // Guards the checks below: if both languages had the same word, they would pass for a dialog
    // that ignored the event.
    EXPECT_NE(exportText, t("reports.common.export"));
    EXPECT_EQ(dialog->findChild<QPushButton *>(w("exportButton"))->text(), exportText);
    EXPECT_EQ(dialog->findChild<QLabel *>(w("exportFormatCard_pdf_hint"))->text(), pdfHint);
}

} // namespace
} // namespace zv
