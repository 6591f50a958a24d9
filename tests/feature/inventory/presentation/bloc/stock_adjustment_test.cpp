/*
 * Checks the stock adjustment form twice over: first the two validators on bare text, then a whole
 * StockAdjustmentPage on top of the fixture's scripted service. In the page tests SetUp scripts
 * the reads and builds the page for one row, fill() writes the fields, press() clicks submit and
 * posts() returns the requests that left. A test that expects an answer to its POST scripts it
 * before pressing, because SetUp scripts GETs alone. Results are read from the request body, the
 * toasts, the error labels and the adjusted counter.
 */
#include "../stock_form_fixture_test.h"
#include "shared/widgets/number_field_check.h"

#include "feature/inventory/presentation/bloc/inventory_cubit.h"
#include "feature/inventory/presentation/pages/stock_adjustment_page.h"
#include "feature/inventory/presentation/widgets/stock_adjustment_form.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace zv {
namespace {

using testing::FakeResponse;

TEST(StockAdjustmentChecks, TheQuantityChangeAndTheReasonAreReadAsTyped)
{
    // A message of nullopt means the text is accepted. Empty text is reported as missing, not as a
    // bad number, and 0 parses but is refused because it changes nothing. A leading plus is
    // allowed. The limits are the same on both sides: 999999999 is above 1000000 and -999999999 is
    // below -1000000, each with its own wording.
    const QList<std::pair<const char *, std::optional<QString>>> quantities{
        {"", QStringLiteral("Required")},         {"1.5", QStringLiteral("Invalid number")},
        {"x", QStringLiteral("Invalid number")},  {"0", QStringLiteral("Cannot be 0")},
        {"+4", std::nullopt},                     {"-5", std::nullopt},
        {"999999999", QStringLiteral("Enter 1000000 or less")},
        {"-999999999", QStringLiteral("Enter -1000000 or more")},
    };
    for (const auto &[text, message] : quantities)
        EXPECT_EQ(stockAdjustmentQuantityError(QString::fromLatin1(text)), message) << text;
    // Nine characters, one short of the minimum.
    EXPECT_EQ(stockAdjustmentReasonError(QStringLiteral("123456789")), QStringLiteral("Min 10 chars required"));
    // One space, six letters and three spaces make exactly 10, so the surrounding spaces count
    // towards the minimum; trimmed, the text would have 6 and fail.
    EXPECT_EQ(stockAdjustmentReasonError(QStringLiteral(" broken   ")), std::nullopt);
}

class StockAdjustmentPageTest : public testing::StockFormFixture {
protected:
    void SetUp() override
    {
        StockFormFixture::SetUp();
        service.on(QStringLiteral("GET"), QStringLiteral("inventory"), FakeResponse::ok(QJsonArray{}));
        // The page is added through host->layout() below, so the layout has to exist first.
        host->setLayout(new QVBoxLayout);
        row.id = QStringLiteral("row-7");
        row.productId = QStringLiteral("p1");
        row.warehouseId = QStringLiteral("w1");
        row.productName = QStringLiteral("Fresh Coconut");
        // The host is the page's parent and deletes it; the page member is a plain pointer that
        // owns nothing.
        page = new StockAdjustmentPage(inventory, services, row, QStringLiteral("u-42"), host.get());
        host->layout()->addWidget(page);
        // A counter, not a flag, so that a second signal would show as 2. With page as the context
        // object the connection ends together with the page.
        QObject::connect(page, &StockAdjustmentPage::adjusted, page, [this] { ++adjusted; });
    }
    void fill(const QString &quantity, const QString &reason, const QString &reference)
    {
        find<QLineEdit>(QStringLiteral("stockAdjustmentQuantity"))->setText(quantity);
        find<QPlainTextEdit>(QStringLiteral("stockAdjustmentReason"))->setPlainText(reason);
        find<QLineEdit>(QStringLiteral("stockAdjustmentReference"))->setText(reference);
    }
    void press() { find<QPushButton>(QStringLiteral("stockAdjustmentSubmit"))->click(); }
    QList<testing::FakeRequest> posts() const { return sent("POST", "inventory/adjustments"); }

    InventoryItem row;
    StockAdjustmentPage *page = nullptr;
    int adjusted = 0;
};

TEST_F(StockAdjustmentPageTest, AnAcceptedAdjustmentNamesTheUserAndClosesOnlyOnceAnswered)
{
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/adjustments"), FakeResponse::ok(QJsonObject{}));
    auto *type = find<QComboBox>(QStringLiteral("stockAdjustmentType"));
    type->setCurrentIndex(type->findText(QStringLiteral("DAMAGE")));
    fill(QStringLiteral("-5"), QStringLiteral("Dropped on the floor"), QStringLiteral("  "));
    // Both clicks happen before the event loop runs again, so the second one meets a submission
    // still in flight and must not start another.
    press();
    press();
    EXPECT_EQ(adjusted, 0) << "nothing is confirmed before the answer";
    ASSERT_TRUE(testing::waitUntil([&] { return adjusted == 1; }));
    // The extra 50 ms give a second request time to turn up; counted at once, the posts could be 1
    // merely because the other was late.
    testing::spinFor(50);
    ASSERT_EQ(posts().size(), 1);
    const QJsonObject body = posts().first().jsonObject();
    EXPECT_EQ(body.value(QStringLiteral("user_id")).toString(), QStringLiteral("u-42"));
    EXPECT_EQ(body.value(QStringLiteral("quantity_change")).toInt(), -5);
    // The combo shows DAMAGE while the body carries the lower case form.
    EXPECT_EQ(body.value(QStringLiteral("type")).toString(), QStringLiteral("damage"));
    // The reference goes out as typed, even when it is nothing but two spaces.
    EXPECT_EQ(body.value(QStringLiteral("reference_number")).toString(), QStringLiteral("  "));
    EXPECT_EQ(body.value(QStringLiteral("inventory_item_id")).toString(), QStringLiteral("row-7"));
    EXPECT_TRUE(toastShown(QStringLiteral("Adjustment submitted")));
}

TEST_F(StockAdjustmentPageTest, ARefusedAdjustmentShowsItsTextAndStaysOpenEachTime)
{
    service.on(QStringLiteral("POST"), QStringLiteral("inventory/adjustments"),
               FakeResponse::failure(422, QStringLiteral("Row is locked for counting")));
    fill(QStringLiteral("3"), QStringLiteral("found in back room"), QString());
    for (int attempt = 1; attempt <= 2; ++attempt) {
        press();
        // Waiting for isSubmitting to fall matters for the second round: a press during a running
        // submission sends nothing, and the count would stay at 1.
        ASSERT_TRUE(testing::waitUntil([&] { return int(posts().size()) == attempt && !page->cubit().state().isSubmitting; }));
        // Toasts are counted because the first one is still there in round two; asking whether the
        // text is shown would pass without a new toast.
        ASSERT_TRUE(testing::waitUntil([&] { return toasts().count(QStringLiteral("Row is locked for counting")) == attempt; }));
    }
    EXPECT_EQ(adjusted, 0);
    EXPECT_FALSE(toastShown(QStringLiteral("Adjustment submitted")));
    // QJsonValue::isNull() is false for a missing key, so an empty reference has to be sent as an
    // explicit null.
    EXPECT_TRUE(posts().first().jsonObject().value(QStringLiteral("reference_number")).isNull());
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("stockAdjustmentQuantity"))->text(), QStringLiteral("3"));
}

TEST_F(StockAdjustmentPageTest, AnInvalidFormSendsNothing)
{
    // "too short" has 9 characters, so both fields are wrong and one press must report both
    // instead of stopping at the first.
    fill(QStringLiteral("0"), QStringLiteral("too short"), QString());
    press();
    testing::spinFor(20);
    EXPECT_TRUE(posts().isEmpty());
    EXPECT_EQ(find<QLabel>(QStringLiteral("stockAdjustmentQuantityError"))->text(), QStringLiteral("Cannot be 0"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("stockAdjustmentReasonError"))->text(), QStringLiteral("Min 10 chars required"));

    // A huge change says what is wrong; corrected, each message goes as the field is typed.
    auto *quantity = find<QLineEdit>(QStringLiteral("stockAdjustmentQuantity"));
    auto *quantityError = find<QLabel>(QStringLiteral("stockAdjustmentQuantityError"));
    // The expected text comes from the shared number rule, so this test follows the rule's
    // wording. The assertion after it makes sure the rule really refuses 2000000 for being too
    // large.
    const QString tooLarge = readNumber(QStringLiteral("2000000"), numberRule(NumberKind::quantity)).problem;
    ASSERT_TRUE(tooLarge.contains(u"or less")) << tooLarge.toStdString();
    quantity->setText(QStringLiteral("2000000"));
    press();
    EXPECT_EQ(quantityError->text(), tooLarge);
    // With everything selected the typed keys replace the old number; otherwise they would be
    // added to 2000000.
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("-4"));
    // isVisibleTo() asks whether the label itself is hidden inside the page, so the answer doesn't
    // depend on the page being on screen.
    EXPECT_FALSE(quantityError->isVisibleTo(page)) << quantityError->text().toStdString();
    auto *reasonError = find<QLabel>(QStringLiteral("stockAdjustmentReasonError"));
    ASSERT_TRUE(reasonError->isVisibleTo(page));
    // Six more characters bring the reason from 9 to 15, wherever the cursor stands.
    QTest::keyClicks(find<QPlainTextEdit>(QStringLiteral("stockAdjustmentReason")), QStringLiteral(" today"));
    EXPECT_FALSE(reasonError->isVisibleTo(page)) << reasonError->text().toStdString();
    EXPECT_TRUE(posts().isEmpty());
}

} // namespace
} // namespace zv
