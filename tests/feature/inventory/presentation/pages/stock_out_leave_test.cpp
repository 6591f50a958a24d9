/*
 * Checks how the stock out page is left when it holds typed input, and how its reason drop-down
 * treats the mouse wheel. SetUp stacks the page over a plain label in a real main window, so a
 * successful leave shows as depth 1 and a cleared page pointer. Esc, the back arrow and popUntil
 * all lead to the same question, found by name inside the window. The tests send real key and
 * wheel events, which depend on the window being active and on the focus being set first.
 */
#include "../stock_form_fixture_test.h"

#include "core/routing/navigator.h"
#include "feature/inventory/presentation/pages/stock_out_page.h"
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"
#include "shared/widgets/sheet_host.h"
#include "shared/widgets/unsaved_input.h"
#include "support/applied_theme.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::stockWarehouseJson;

// The stock out page pushed over another one in a main window at 1024x700, with the sheet host.
class StockOutLeaveTest : public testing::StockFormFixture {
protected:
    void SetUp() override
    {
        StockFormFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
                   FakeResponse::ok(QJsonArray{stockWarehouseJson(QStringLiteral("w2"), QStringLiteral("Toul Kork"))}));
        window.resize(1024, 700);
        auto *stack = new QStackedWidget;
        window.setCentralWidget(stack);
        // The factory yields no page because both pages are built here and handed over with
        // pushPage. The window is passed as the navigator's parent.
        navigator = new Navigator(stack, [](const RouteSettings &) { return nullptr; }, QStringLiteral("/"), &window);
        auto *below = new QLabel(QStringLiteral("Stock"));
        (void)navigator->pushPage(below, RouteSettings{QStringLiteral("/stock"), {}});
        window.show();
        // Keyboard focus needs an active window; without this the key events and focusWidget() in
        // the tests would have nothing to rely on.
        QApplication::setActiveWindow(&window);
        InventoryItem row;
        row.id = QStringLiteral("row-1");
        row.productId = QStringLiteral("p1");
        row.warehouseId = QStringLiteral("w2");
        row.quantity = 8;
        row.productName = QStringLiteral("Iced Coffee");
        page = new StockOutPage(inventory, services, row);
        (void)navigator->pushPage(page, RouteSettings{QStringLiteral("/stock/out"), {}});
        auto *picker = page->findChild<WarehousePickerWidget *>(QStringLiteral("warehousePicker"));
        ASSERT_TRUE(testing::waitUntil([&] { return picker->bloc().state().status == WarehouseListStatus::success; }));
        quantity = page->findChild<QLineEdit *>(QStringLiteral("stockOutQuantity"));
        reason = page->findChild<QComboBox *>(QStringLiteral("stockOutReason"));
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers unchecked.
        ASSERT_TRUE(quantity && reason);
    }
    void TearDown() override
    {
        // Clears the guarded pointer only; it doesn't delete the page.
        page = nullptr;
        StockFormFixture::TearDown();
    }

    // Looked up afresh on each call, and null when no dialog exists. A closed dialog may linger
    // for a while, which is why some callers check isVisible() as well.
    QDialog *asking() const { return window.findChild<QDialog *>(QStringLiteral("discardInputDialog")); }
    bool onTop() const { return navigator->currentPage() == page.data(); }

    testing::AppliedTheme theme;
    QMainWindow window;
    // Hides the fixture's own member of the same name within this class. It takes the window's
    // address, so it must stay declared after it, and is then destroyed before it.
    SheetHost host{&window};
    Navigator *navigator = nullptr;
    // Becomes null by itself when the page is destroyed, which is how the tests see that it has
    // really gone.
    QPointer<StockOutPage> page;
    QLineEdit *quantity = nullptr;
    QComboBox *reason = nullptr;
};

TEST_F(StockOutLeaveTest, EscClosesAnOpenDropDownAloneAndThePageAsksBeforeTypedInputIsLost)
{
    quantity->setFocus();
    QTest::keyClicks(quantity, QStringLiteral("5"));
    reason->showPopup();
    ASSERT_TRUE(testing::waitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    QWidget *popup = QApplication::activePopupWidget();
    // The key goes to the widget with focus inside the popup, or to the popup itself if none has
    // it.
    QTest::keyClick(popup->focusWidget() ? popup->focusWidget() : popup, Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([] { return QApplication::activePopupWidget() == nullptr; }));
    // Lets queued events run first, so that a delayed leave or question would show up in the two
    // checks below.
    QApplication::processEvents();
    EXPECT_TRUE(onTop()) << "Esc over the open drop-down left the page";
    EXPECT_EQ(asking(), nullptr);

    // Esc on the page: asked, not left; Enter keeps editing.
    QApplication::setActiveWindow(&window);
    quantity->setFocus();
    QTest::keyClick(quantity, Qt::Key_Escape);
    ASSERT_TRUE(testing::waitUntil([&] { return asking() && asking()->isVisible(); }));
    EXPECT_FALSE(asking()->isWindow()) << "the question is asked inside the window";
    EXPECT_TRUE(onTop());
    // Enter is sent to whatever has focus, so this also checks that the dialog opens with the
    // focus where Enter means staying.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(testing::waitUntil([&] { return !asking() || !asking()->isVisible(); }));
    EXPECT_TRUE(onTop());
    EXPECT_EQ(quantity->text(), QStringLiteral("5"));

    // The back arrow asks the same; Discard leaves.
    page->findChild<QAbstractButton *>(QStringLiteral("customAppBarBack"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return asking() && asking()->isVisible(); }));
    asking()->findChild<QPushButton *>(QStringLiteral("discardInputConfirm"))->click();
    ASSERT_TRUE(testing::waitUntil([&] { return page.isNull(); }));
    EXPECT_EQ(navigator->depth(), 1);
}

TEST_F(StockOutLeaveTest, ARailMoveAsksAndAnUntouchedPageLeavesAtOnce)
{
    quantity->setFocus();
    QTest::keyClicks(quantity, QStringLiteral("12"));
    // The pop stops at /stock, the route right below, so it would remove just this page if the
    // typed 12 didn't hold it back.
    navigator->popUntil([](const RouteSettings &route) { return route.name == QStringLiteral("/stock"); });
    ASSERT_TRUE(testing::waitUntil([&] { return asking() && asking()->isVisible(); }));
    EXPECT_TRUE(onTop());
    asking()->reject();
    ASSERT_TRUE(testing::waitUntil([&] { return !asking(); }));
    EXPECT_TRUE(onTop());
    EXPECT_EQ(quantity->text(), QStringLiteral("12"));

    // Once saved (or never touched), the page goes without a question.
    markInputSaved(page);
    navigator->popUntil([](const RouteSettings &route) { return route.name == QStringLiteral("/stock"); });
    ASSERT_TRUE(testing::waitUntil([&] { return page.isNull(); }));
    EXPECT_EQ(asking(), nullptr);
}

TEST_F(StockOutLeaveTest, TheWheelOverTheJustChosenReasonScrollsThePageAndKeepsTheReason)
{
    window.resize(1024, 300);
    QApplication::processEvents();
    auto *scroll = page->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    // Without room to scroll, the bar would stay at 0 and the last check could not pass.
    ASSERT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the form must be taller than the window";
    // Focus is given on purpose: a plain QComboBox steps through its entries on the wheel, and the
    // reason must hold even while focused.
    reason->setFocus();
    reason->setCurrentIndex(1);
    const QString chosen = reason->currentText();
    for (int notch = 0; notch < 3; ++notch) {
        const QPointF at(reason->width() / 2.0, reason->height() / 2.0);
        // An angle delta of -120 is one notch down, so the loop turns the wheel by -360 in all.
        // The event is sent to the drop-down itself; Qt passes a wheel event on to the parent when
        // the receiver ignores it, which is how the scroll area can get it.
        QWheelEvent wheel(at, reason->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(reason, &wheel);
    }
    EXPECT_EQ(reason->currentText(), chosen);
    EXPECT_GT(scroll->verticalScrollBar()->value(), 0);
}

} // namespace
} // namespace zv
