/*
 * Exercises the stock-out page for a stock row that already names product and warehouse: a
 * quantity, a reason and remarks are entered, and the tests compare field messages, toasts and the
 * posted body. A test may change the row member first, because open() passes it to the page and
 * then waits for the warehouse list. On a press the two fields are checked together, then the
 * warehouse, and only then is a request sent. The recorded counter follows the page's signal, so
 * it stays at zero when the service refuses.
 */
#include "../stock_form_fixture_test.h"
#include "shared/widgets/number_field_check.h"

#include "feature/inventory/presentation/bloc/stock_out/stock_out_cubit.h"
#include "feature/inventory/presentation/pages/stock_out_page.h"
#include "feature/inventory/presentation/widgets/warehouse_picker_widget.h"
#include "feature/warehouse/presentation/bloc/list/warehouse_list_bloc.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::stockRowJson;
using testing::stockWarehouseJson;

class StockOutFormTest : public testing::StockFormFixture {
protected:
    void SetUp() override
    {
        StockFormFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("warehouses"),
                   FakeResponse::ok(QJsonArray{stockWarehouseJson(QStringLiteral("w1"), QStringLiteral("Riverside")),
                                               stockWarehouseJson(QStringLiteral("w2"), QStringLiteral("Toul Kork"))}));
        service.on(QStringLiteral("POST"), QStringLiteral("inventory/stock-out"),
                   FakeResponse::ok(stockRowJson(QStringLiteral("p1"), QStringLiteral("w2"), 3)));
        host->setLayout(new QVBoxLayout);
        row.id = QStringLiteral("row-1");
        row.productId = QStringLiteral("p1");
        // This is the second warehouse in the answer above, so a page that just took the first one
        // would show up as w1 in the body.
        row.warehouseId = QStringLiteral("w2");
        row.quantity = 8;
        row.productName = QStringLiteral("Iced Coffee");
    }
    StockOutPage *open()
    {
        auto *page = new StockOutPage(inventory, services, row, host.get());
        host->layout()->addWidget(page);
        QObject::connect(page, &StockOutPage::recorded, page, [this] { ++recorded; });
        auto *picker = find<WarehousePickerWidget>(QStringLiteral("warehousePicker"));
        // The row's warehouse can be matched only against a loaded list, so a press before this
        // point could find none selected.
        EXPECT_TRUE(testing::waitUntil([&] { return picker->bloc().state().status == WarehouseListStatus::success; }));
        return page;
    }
    // Replaces the whole content of both fields, unlike typed keys, so calling it again leaves
    // nothing of the earlier round.
    void fill(const QString &quantity, const QString &remarks)
    {
        find<QLineEdit>(QStringLiteral("stockOutQuantity"))->setText(quantity);
        find<QPlainTextEdit>(QStringLiteral("stockOutRemarks"))->setPlainText(remarks);
    }
    void press() { find<QPushButton>(QStringLiteral("stockOutSubmit"))->click(); }
    // Serves both error labels; one that is hidden gives an empty string even if it still holds
    // old text.
    QString message(const char *name) const
    {
        auto *label = find<QLabel>(QString::fromLatin1(name));
        return label->isVisibleTo(host.get()) ? label->text() : QString();
    }

    InventoryItem row;
    int recorded = 0;
};

TEST_F(StockOutFormTest, AnUntouchedReasonIsASaleAndTheRemarksGoOutTrimmedOnce)
{
    open();
    fill(QStringLiteral("2"), QStringLiteral(" ok "));
    press();
    // No event loop turn lies between the two clicks, so the second comes before any answer to the
    // first and must not cause another post.
    press();
    ASSERT_TRUE(testing::waitUntil([&] { return recorded == 1; }));
    testing::spinFor(50);
    const auto posts = sent("POST", "inventory/stock-out");
    ASSERT_EQ(posts.size(), 1);
    // The reason box was never touched, yet sale is sent, and the blanks around ok are gone. Key
    // order is fixed because QJsonObject sorts its keys.
    EXPECT_EQ(QJsonDocument(posts.first().jsonObject()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"product_id":"p1","quantity":2,"reason":"sale","remarks":"ok","warehouse_id":"w2"})"));
    EXPECT_TRUE(toastShown(QStringLiteral("Stock-out recorded successfully")));
}

TEST_F(StockOutFormTest, TheFieldsAreCheckedBeforeTheWarehouseAndExpiryIsSentAsExpired)
{
    // This id is not in the warehouse list, so the picker ends with no selection and the warehouse
    // check has something to refuse.
    row.warehouseId = QStringLiteral("w-gone");
    open();
    // Both fields are wrong at once, and both messages are expected after a single press: the
    // first faulty field does not end the check. The warehouse is missing too, but its toast has
    // to wait until the fields are in order.
    fill(QStringLiteral("0"), QStringLiteral("   "));
    press();
    EXPECT_EQ(message("stockOutQuantityError"), QStringLiteral("Must be a positive number"));
    EXPECT_EQ(message("stockOutRemarksError"), QStringLiteral("Remarks is required"));
    EXPECT_FALSE(toastShown(QStringLiteral("Please select a warehouse")));
    fill(QStringLiteral("1"), QStringLiteral("spoiled"));
    press();
    EXPECT_TRUE(toastShown(QStringLiteral("Please select a warehouse")));
    testing::spinFor(20);
    EXPECT_TRUE(sent("POST", "inventory/stock-out").isEmpty());

    auto *picker = find<WarehousePickerWidget>(QStringLiteral("warehousePicker"));
    picker->showPicker();
    picker->sheet()->findChild<QPushButton *>(QStringLiteral("warehouseRow_w1"))->click();
    auto *reason = find<QComboBox>(QStringLiteral("stockOutReason"));
    // Selected by the text the user sees. The body must carry expired and not the label Expiry, so
    // the check below covers the step from one to the other.
    reason->setCurrentIndex(reason->findText(QStringLiteral("Expiry")));
    press();
    ASSERT_TRUE(testing::waitUntil([&] { return recorded == 1; }));
    const QJsonObject body = sent("POST", "inventory/stock-out").first().jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("reason")).toString(), QStringLiteral("expired"));
    EXPECT_EQ(body.value(QStringLiteral("warehouse_id")).toString(), QStringLiteral("w1"));
}

TEST_F(StockOutFormTest, ARefusalIsToastedAndTheFormStaysFilled)
{
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/stock-out"),
               FakeResponse::failure(400, QStringLiteral("Not enough stock")));
    StockOutPage *page = open();
    // 99 is more than the 8 in the row and still goes out. The page leaves that judgement to the
    // service, whose own message is the one toasted.
    fill(QStringLiteral("99"), QStringLiteral("count"));
    press();
    ASSERT_TRUE(testing::waitUntil([&] { return std::holds_alternative<StockOutFailure>(page->cubit().state()); }));
    EXPECT_TRUE(toastShown(QStringLiteral("Not enough stock")));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("stockOutSubmit"))->isEnabled());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("stockOutQuantity"))->text(), QStringLiteral("99"));
    EXPECT_EQ(recorded, 0);
}

// A message shown follows the field as it is corrected, says what is wrong with a huge
// quantity, and the product card names the row's code as a SKU.
TEST_F(StockOutFormTest, AShownMessageFollowsTheCorrectedFieldAndTheCardNamesTheSku)
{
    row.variantSku = QStringLiteral("TSHIRT-L");
    open();
    EXPECT_EQ(find<QLabel>(QStringLiteral("seedSkuChip"))->text(), QStringLiteral("SKU: TSHIRT-L"));
    auto *quantity = find<QLineEdit>(QStringLiteral("stockOutQuantity"));
    // A number of 400 digits is beyond even a double, whose largest value has 309, so reading it
    // as a number first would overflow. The user should still be told the limit, as for 2000000.
    const QString huge(400, u'9');
    // The one number rule's words for a quantity past its bound.
    const QString tooLarge = readNumber(QStringLiteral("2000000"), numberRule(NumberKind::quantity)).problem;
    // Guards the table below: if the rule had no complaint, tooLarge would be empty and the first
    // two cases would expect no message at all.
    ASSERT_TRUE(tooLarge.contains(u"or less")) << tooLarge.toStdString();
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("2000000"), tooLarge},
        {huge, tooLarge},
        {QStringLiteral("-3"), QStringLiteral("Must be a positive number")},
    };
    for (const auto &[typed, shown] : cases) {
        // Remarks are emptied in each round, so their message is still showing when it is needed
        // after the loop.
        fill(typed, QString());
        press();
        EXPECT_EQ(message("stockOutQuantityError"), shown) << typed.left(12).toStdString();
    }
    ASSERT_EQ(message("stockOutRemarksError"), QStringLiteral("Remarks is required"));
    // Corrected, each field's message goes as it is typed, before any press.
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("3"));
    EXPECT_EQ(message("stockOutQuantityError"), QString());
    QTest::keyClicks(find<QPlainTextEdit>(QStringLiteral("stockOutRemarks")), QStringLiteral("cracked"));
    EXPECT_EQ(message("stockOutRemarksError"), QString());
    EXPECT_TRUE(sent("POST", "inventory/stock-out").isEmpty());
}

} // namespace
} // namespace zv
