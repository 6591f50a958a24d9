#include "feature/printing/presentation/widgets/receipt_print_mode_sheet.h"
#include "support/wait.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::waitUntil;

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
        std::optional<std::optional<ReceiptPrintAction>> answer;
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

} // namespace
} // namespace zv
