/*
 * Opens the print mode sheet and checks its answers, the readability of its texts and its fonts.
 * Each test starts a coroutine that awaits the sheet, finds the open sheet among the top-level
 * widgets, acts on it, and waits until the coroutine has stored the answer. The sheet has to be
 * closed before a test or loop round ends, because the coroutine writes into a local variable.
 */
#include "feature/printing/presentation/widgets/receipt_print_mode_sheet.h"

#include "core/theme/app_theme.h"
#include "support/readability.h"
#include "support/screenshot.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

// Waits up to 30 seconds for a visible sheet and returns null if none appears.
ReceiptPrintModeSheet *openSheet()
{
    ReceiptPrintModeSheet *found = nullptr;
    waitUntil(
        [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *s = qobject_cast<ReceiptPrintModeSheet *>(w); s && s->isVisible())
                    found = s;
            }
            return found != nullptr;
        },
        30000);
    return found;
}

TEST(ReceiptPrintModeSheet, ATappedRowAnswersItsActionAndADismissedSheetNone)
{
    for (const auto &[row, action] : {std::pair{"receiptPrintModeThermal", ReceiptPrintAction::thermal},
                                      std::pair{"receiptPrintModePdfPrint", ReceiptPrintAction::pdfPrint},
                                      std::pair{"receiptPrintModePdfShare", ReceiptPrintAction::pdfShare}}) {
        // The outer optional tells whether the sheet has answered at all, the inner one whether an
        // action was chosen. A dismissed sheet therefore gives a set outer and an empty inner
        // value.
        std::optional<std::optional<ReceiptPrintAction>> answer;
        // The lambda is kept in a named variable because its captures live in the closure object,
        // which the suspended coroutine still uses after the call returns.
        auto showingBody = [&]() -> QCoro::Task<> { answer = co_await ReceiptPrintModeSheet::show(nullptr); };
        auto showing = showingBody();
        ReceiptPrintModeSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        auto *button = sheet->findChild<QPushButton *>(QString::fromLatin1(row));
        ASSERT_NE(button, nullptr) << row;
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 30000));
        EXPECT_EQ(*answer, action) << row;
    }

    std::optional<std::optional<ReceiptPrintAction>> answer;
    auto showingBody = [&]() -> QCoro::Task<> { answer = co_await ReceiptPrintModeSheet::show(nullptr); };
    auto showing = showingBody();
    ReceiptPrintModeSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 30000));
    EXPECT_FALSE(answer->has_value());
}

TEST(ReceiptPrintModeSheet, TitlesAndSubtitlesShowWholeOverADeskWindow)
{
    AppTheme::apply(*qApp, AppTheme::light());
    for (const QSize size : {QSize(1366, 768), QSize(1024, 700)}) {
        QWidget page;
        page.resize(size);
        page.show();
        std::optional<std::optional<ReceiptPrintAction>> answer;
        auto showingBody = [&]() -> QCoro::Task<> { answer = co_await ReceiptPrintModeSheet::show(&page); };
        auto showing = showingBody();
        ReceiptPrintModeSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        // Lets pending layout work finish, so that clipping is measured on final sizes.
        QApplication::processEvents();
        for (const char *row : {"receiptPrintModeThermalSubtitle", "receiptPrintModePdfPrintSubtitle",
                                "receiptPrintModePdfShareSubtitle"})
            ASSERT_NE(sheet->findChild<QLabel *>(QString::fromLatin1(row)), nullptr) << row;
        EXPECT_THAT(testing::clippedTexts(sheet), ::testing::IsEmpty());
        EXPECT_THAT(testing::lowContrastTexts(sheet), ::testing::IsEmpty());
        testing::saveScreenshot(sheet, QStringLiteral("print_mode_sheet_%1x%2").arg(size.width()).arg(size.height()));
        sheet->reject();
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 30000));
    }
}

// Font warnings logged while it lives.
QStringList g_fontWarnings;
// Qt takes a plain function pointer as message handler, so the messages go into a global list.
// Other messages are dropped while this handler is installed.
void keepFontWarnings(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (message.contains(QStringLiteral("QFont::")))
        g_fontWarnings.append(message);
}

TEST(ReceiptPrintModeSheet, OpensUnderTheThemeWithoutAFontWarning)
{
    AppTheme::apply(*qApp, AppTheme::light());
    g_fontWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepFontWarnings);
    QWidget page;
    page.resize(1024, 700);
    page.show();
    std::optional<std::optional<ReceiptPrintAction>> answer;
    auto showingBody = [&]() -> QCoro::Task<> { answer = co_await ReceiptPrintModeSheet::show(&page); };
    auto showing = showingBody();
    ReceiptPrintModeSheet *sheet = openSheet();
    // Handles pending events while the handler is still installed, so font warnings raised by them
    // are caught too.
    QApplication::processEvents();
    // Restored before the assertion, because a failed ASSERT returns from the test and would leave
    // the handler in place for later ones.
    qInstallMessageHandler(previous);
    ASSERT_NE(sheet, nullptr);
    EXPECT_THAT(g_fontWarnings, ::testing::IsEmpty());
    const QFont title = sheet->findChild<QLabel *>(QStringLiteral("receiptPrintModeTitle"))->font();
    EXPECT_TRUE(title.bold());
    sheet->reject();
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 30000));
}

} // namespace
} // namespace zv
