/*
 * These tests follow a recorded sale from the service's answer to a reprinted receipt.
 * readSaleReceiptAnswer first brings the answer to one sale and its lines; reprintLine,
 * reprintCashierName and buildReprintReceipt then fill the receipt, falling back to the sale as
 * listed in the history. The table tests call these functions on literal JSON, while
 * StandInReprintTest sends sales through a real client to a local service and checks the receipt,
 * the printed rows and the shift report. The last test fixes the refund rule, which compares
 * calendar dates in the store's zone.
 */
#include "core/utils/store_clock.h"
#include "core/network/api_client.h"
#include "core/services/auth_service.h"
#include "core/storage/preferences.h"
#include "core/storage/secure_storage.h"
#include "core/utils/ordered_json.h"
#include "feature/pos/data/repositories/pos_repository_impl.h"
#include "feature/pos/domain/entities/currency_settings_entity.h"
#include "feature/pos/domain/entities/pos_entities.h"
#include "feature/pos/presentation/cubit/sale_history_cubit.h"
#include "feature/pos/presentation/pages/page_test_support.h"
#include "feature/pos/presentation/pages/sale_receipt_answer.h"
#include "feature/printing/data/services/printer/drivers/esc_pos_driver.h"
#include "feature/printing/esc_pos_printout.h"
#include "stand_in_routes.h"
#include "support/fake_service.h"
#include "support/wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace zv {
namespace {

// Text that does not parse gives an empty object and no error, so a typo in a test's JSON shows up
// as missing values.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// The fallback sale. Its values differ from those in the answers, so an assertion can tell which
// source a receipt field came from.
PosSaleEntity listedSale()
{
    PosSaleEntity sale;
    sale.id = QStringLiteral("65e0001");
    sale.saleId = QStringLiteral("TXN-1");
    sale.receiptNumber = QStringLiteral("R-LISTED");
    sale.total = 7.5;
    sale.createdAt = QDateTime(QDate(2028, 2, 15), QTime(10, 30));
    return sale;
}

// The rate is riel per dollar and the step is the multiple that the riel total is rounded to. A
// rate of 0 or enabled = false leaves the receipt without a riel total.
CurrencySettingsEntity rielAt(double rate, int step, bool enabled = true)
{
    CurrencySettingsEntity settings;
    settings.usdToKhrRate = rate;
    settings.khrRoundingStep = step;
    settings.khrEnabled = enabled;
    return settings;
}

TEST(SaleReceiptAnswer, TheThreeShapesOfAnAnswerReadAlike)
{
    // In order: sale and lines wrapped in "data", the same pair at the root, and the sale's own
    // fields at the root with its lines under "items".
    const char *shapes[] = {
        R"({"data":{"sale":{"receipt_number":"R1","total":3},"lines":[{"product_name":"Tea"}]}})",
        R"({"sale":{"receipt_number":"R1","total":3},"lines":[{"product_name":"Tea"}]})",
        R"({"receipt_number":"R1","total":3,"items":[{"product_name":"Tea"}]})",
    };
    for (const char *shape : shapes) {
        const SaleReceiptAnswer read = readSaleReceiptAnswer(json(shape));
        EXPECT_EQ(read.sale.value(QStringLiteral("receipt_number")).toString(), QStringLiteral("R1")) << shape;
        // at(0) below needs an entry, so a wrong count stops the test instead of reading past the
        // end.
        ASSERT_EQ(read.lines.size(), 1) << shape;
        EXPECT_EQ(read.lines.at(0).toObject().value(QStringLiteral("product_name")).toString(), QStringLiteral("Tea"));
    }
    // Root lines win over the sale's items; a "data" that is no object leaves the answer as root.
    EXPECT_EQ(readSaleReceiptAnswer(json(R"({"lines":[1,2],"sale":{"items":[1]}})")).lines.size(), 2);
    EXPECT_EQ(readSaleReceiptAnswer(json(R"({"data":"x","items":[1]})")).lines.size(), 1);
    // An "items" value that is not an array counts as no lines.
    EXPECT_TRUE(readSaleReceiptAnswer(json(R"({"sale":{"items":"no"}})")).lines.isEmpty());
}

// The variant's own price wins over unit_price, and without a line_total the amount is price times
// quantity. The third case shows both: quantity 2.9 is cut to 2, the variant's price of 4 replaces
// 9, and the amount is 4 * 2 = 8. A missing quantity counts as 1 and a missing name becomes
// "Item".
TEST(SaleReceiptAnswer, ASheetLineFallsBackForQuantityPriceAndAmount)
{
    struct Case {
        const char *line;
        SaleDetailsLine want;
    } cases[] = {
        {R"({"product_name":"Tea","quantity":2,"unit_price":1.5})", {2, QStringLiteral("Tea"), {}, 1.5, 3.0}},
        {R"({"product_name":"Tea","unit_price":1.5,"line_total":9})", {1, QStringLiteral("Tea"), {}, 1.5, 9.0}},
        {R"({"product_id":{"name":"Shirt"},"product_name":"x","quantity":2.9,"unit_price":9,
             "variant_id":{"price":4,"options":{"colour":"Red","size":"XL"}}})",
         {2, QStringLiteral("Shirt"), QStringLiteral("Red, XL"), 4.0, 8.0}},
        {R"({"product_id":{"sku":"S"},"variant_id":{}})", {1, QStringLiteral("Item"), {}, 0.0, 0.0}},
        {R"({})", {1, QStringLiteral("Item"), {}, 0.0, 0.0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(saleDetailsLine(json(c.line)), c.want) << c.line;
}

// The receipt's line rule differs from the details sheet's in how it writes variants: a
// variant_name is added as " (Large)" with a space, while option values are joined as "(Red,XL)"
// without any. "quantity" wins over "qty", and "line_total" over "total", which in turn wins over
// the computed amount: 3 * 2 would be 6, but the Soap line keeps its total of 5. A discount
// percentage is kept when positive; 0 and -5 both become none.
TEST(SaleReprint, LinesTakeNamesVariantsQuantitiesAndPricesByTheLineRule)
{
    struct Case {
        const char *line;
        ReceiptLineItem want;
    } cases[] = {
        {R"({"product_name":" Tea ","variant_name":"Large","qty":2,"unit_price":1.5})",
         {QStringLiteral("Tea (Large)"), 2, 1.5, 3.0, std::nullopt}},
        {R"({"name":"Shirt","unit_price":9,"variant_id":{"price":4,"options":{"colour":"Red","size":"XL"}}})",
         {QStringLiteral("Shirt(Red,XL)"), 1, 4.0, 4.0, std::nullopt}},
        {R"({"product_id":{"name":"Soap"},"quantity":3,"qty":7,"unit_price":2,"total":5,"item_discount_pct":0})",
         {QStringLiteral("Soap"), 3, 2.0, 5.0, std::nullopt}},
        {R"({"product_id":{},"product_name":"ignored","line_total":8,"total":5,"item_discount_pct":10})",
         {QStringLiteral("Item"), 1, 0.0, 8.0, 10.0}},
        {R"({"product_name":"Rice","variant_id":{"options":{}},"unit_price":2,"item_discount_pct":-5})",
         {QStringLiteral("Rice"), 1, 2.0, 2.0, std::nullopt}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reprintLine(json(c.line)), c.want) << c.line;
}

// A cashier_id that is an object decides the result alone: first and last name joined, then
// user_name when both are empty, then nothing. The separate "cashier" object is read when
// cashier_id is a plain id, as in the "65b1" case.
TEST(SaleReprint, TheCashierIsTheNamedUserOrTheCashierObjectsName)
{
    struct Case {
        const char *sale;
        std::optional<QString> want;
    } cases[] = {
        {R"({"cashier_id":{"first_name":"Dara"}})", QStringLiteral("Dara")},
        {R"({"cashier_id":{"first_name":"Dara","last_name":"Keo"}})", QStringLiteral("Dara Keo")},
        {R"({"cashier_id":{"first_name":"","last_name":"","user_name":"dara.k"}})", QStringLiteral("dara.k")},
        {R"({"cashier_id":{},"cashier":{"name":"not used"}})", std::nullopt},
        {R"({"cashier_id":"65b1","cashier":{"name":"Sokha"}})", QStringLiteral("Sokha")},
        {R"({})", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(reprintCashierName(json(c.sale)), c.want) << c.sale;
}

// The comparison is case-sensitive, so "QR" is not recognised and ends as cash, the same result as
// a sale with no method at all.
TEST(SaleReprint, PaymentMethodComesFromThePaymentBeforeTheSaleAndOnlyInLowerCase)
{
    struct Case {
        const char *answer;
        PosPaymentMethod want;
    } cases[] = {
        {R"({"sale":{"payment":{"method":"qr"},"payment_method":"cash"}})", PosPaymentMethod::qr},
        {R"({"sale":{"payment":{"method":"QR"}}})", PosPaymentMethod::cash},
        {R"({"sale":{"payment_method":"split"}})", PosPaymentMethod::split},
        {R"({"sale":{"payment":{"method":"card"}}})", PosPaymentMethod::card},
        {R"({"sale":{}})", PosPaymentMethod::cash},
    };
    for (const Case &c : cases)
        EXPECT_EQ(buildReprintReceipt(json(c.answer), listedSale(), rielAt(4100, 100)).paymentMethod, c.want) << c.answer;
}

TEST(SaleReprint, AnAnswerWithoutValuesFallsBackToTheListedSale)
{
    // The sale here holds nothing but its items, so every other field of the receipt has to come
    // from the listed sale or a default.
    const ReceiptData receipt = buildReprintReceipt(json(R"({"sale":{"items":[1,{"name":"Tea"}]}})"), listedSale(), rielAt(4100, 100));
    EXPECT_EQ(receipt.receiptNumber, QStringLiteral("R-LISTED"));
    EXPECT_EQ(receipt.id, QStringLiteral("TXN-1"));
    EXPECT_EQ(receipt.createdAt, listedSale().createdAt);
    EXPECT_EQ(receipt.total, 7.5);
    // The listed sale replaces the total, but subtotal, discount and tax stay 0 and are not worked
    // out from it.
    EXPECT_EQ(receipt.subtotal, 0.0);
    EXPECT_EQ(receipt.discount, 0.0);
    EXPECT_EQ(receipt.tax, 0.0);
    ASSERT_EQ(receipt.items.size(), 1); // the entry that is no object is skipped
    EXPECT_EQ(receipt.items.at(0).name, QStringLiteral("Tea"));
    // Values that neither source has stay unset, so the receipt can tell "no cash recorded" from
    // an amount of zero.
    EXPECT_FALSE(receipt.cashReceived);
    EXPECT_FALSE(receipt.customerName);
    EXPECT_FALSE(receipt.cashierName);
}

// Coupon and points are present in the answer on purpose: the receipt must leave them unset
// although the service sends them.
TEST(SaleReprint, FillsEveryFieldButCouponAndPoints)
{
    // The expected local times below depend on the machine's zone, so it is set for the length of
    // the test.
    testing::PhnomPenhZone zone;
    const ReceiptData receipt = buildReprintReceipt(json(R"({"data":{"sale":{
        "_id":"65e9","id":"other","receipt_number":"R1001","created_at":"2026-03-05T01:00:00Z",
        "subtotal":1.5,"discount_total":0.27,"tax_total":0,"total":1.23,"coupon_code":"TET10",
        "loyalty_points_used":20,"coins_earned":3,"customer":{"name":"Srey Mom"},
        "payment":{"method":"cash","cash_received":5,"change_given":3.77}},"lines":[]}})"),
                                                    listedSale(), rielAt(4100, 100));
    EXPECT_EQ(receipt.receiptNumber, QStringLiteral("R1001"));
    // "_id" wins over "id", which holds "other" here.
    EXPECT_EQ(receipt.id, QStringLiteral("65e9"));
    // Printed as the store's time, whatever zone the machine keeps.
    EXPECT_EQ(receipt.createdAt.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QStringLiteral("2026-03-05 08:00"));
    EXPECT_EQ(receipt.createdAt.timeZone(), StoreClock::zone());
    EXPECT_EQ(receipt.subtotal, 1.5);
    EXPECT_EQ(receipt.discount, 0.27);
    EXPECT_EQ(receipt.total, 1.23);
    EXPECT_EQ(receipt.cashReceived, 5.0);
    EXPECT_EQ(receipt.changeGiven, 3.77);
    EXPECT_EQ(receipt.customerName, QStringLiteral("Srey Mom"));
    // 1.23 * 4100 = 5043 riel, which the step of 100 brings to 5000.
    EXPECT_EQ(receipt.khrTotal, 5000.0);
    EXPECT_FALSE(receipt.couponCode);
    EXPECT_FALSE(receipt.loyaltyPointsUsed);
    EXPECT_FALSE(receipt.loyaltyPointsEarned);

    // The same total without a riel amount, first because riel is switched off and then because
    // the rate is 0.
    const QJsonObject answer = json(R"({"sale":{"total":1.23}})");
    EXPECT_FALSE(buildReprintReceipt(answer, listedSale(), rielAt(4100, 100, false)).khrTotal);
    EXPECT_FALSE(buildReprintReceipt(answer, listedSale(), rielAt(0, 100)).khrTotal);
}

// A time with an offset is converted to local time, whereas one without is taken as it stands.
// Text that is no date, and a JSON number, give no value.
TEST(SaleReprint, ATimeWithoutOffsetIsAlreadyLocal)
{
    testing::PhnomPenhZone zone;
    const std::optional<QDateTime> plain = localIsoDateTime(QJsonValue(QStringLiteral("2026-03-05T01:00:00")));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->toString(QStringLiteral("HH:mm")), QStringLiteral("01:00"));
    const std::optional<QDateTime> offset = localIsoDateTime(QJsonValue(QStringLiteral("2026-03-05T01:00:00+09:00")));
    ASSERT_TRUE(offset);
    // 01:00 at +09:00 is 16:00 UTC on the 4th, and seven hours later that is 23:00 in Phnom Penh,
    // so the day changes as well as the hour.
    EXPECT_EQ(offset->toString(QStringLiteral("dd HH:mm")), QStringLiteral("04 23:00"));
    EXPECT_FALSE(localIsoDateTime(QJsonValue(QStringLiteral("yesterday"))));
    EXPECT_FALSE(localIsoDateTime(QJsonValue(12345)));
}

// The stand-in service's own routes behind the real client, signed in as its demo seller.
class StandInReprintTest : public ::testing::Test {
protected:
    // Runs in dependency order: the service must be up before its base URL goes into the settings,
    // and the client needs those settings before it can sign in. The repository shares that
    // client, so the session saved in auth at the end also covers its calls. A failed assertion
    // here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        standin::installRoutes(service);
        ASSERT_TRUE(service.start());
        Preferences::setShared(std::make_shared<Preferences>(dir.path() + QStringLiteral("/p.ini")));
        SecureStorage::setShared(std::make_shared<InMemorySecureStorage>());
        AppSettings settings;
        settings.apiBaseUrl = service.baseUrl();
        settings.serviceToken = QStringLiteral("svc");
        client = std::make_shared<ApiClient>(auth, settings);
        repository = std::make_shared<PosRepositoryImpl>(client);
        const auto signedIn = testing::await(client->post<QJsonValue>(
            QStringLiteral("auth/login"),
            QJsonObject{{QStringLiteral("identifier"), QStringLiteral("demo@zv.local")},
                        {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                        {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}}));
        // The data is checked before it is read, so a refused sign-in fails here and not later as
        // a puzzling repository error.
        ASSERT_TRUE(signedIn.data && signedIn.data->isObject());
        testing::await(auth->saveAuthResponse(signedIn.data->toObject()));
    }
    // The shared stores are global and would outlive this fixture. They are reset while the
    // temporary directory holding the preferences file still exists.
    void TearDown() override
    {
        Preferences::setShared(nullptr);
        SecureStorage::setShared(nullptr);
    }

    // Members are destroyed from the bottom up, so the repository and client go before the service
    // they talk to, and the directory goes last.
    QTemporaryDir dir;
    testing::FakeService service;
    std::shared_ptr<AuthService> auth = std::make_shared<AuthService>();
    std::shared_ptr<ApiClient> client;
    std::shared_ptr<PosRepository> repository;
};

// The sale is sent with product and variant ids alone, so the names on the receipt have to come
// back from the service. The test then checks the receipt data and the printer bytes made from it.
TEST_F(StandInReprintTest, AReceiptReprintedFromHistoryNamesItsItemsAtTheirDiscountedPricesAndItsCashier)
{
    const PosShiftEntity shift = testing::await(
        repository->openShift(QStringLiteral("65b000000000000000000001"), QStringLiteral("66a000000000000000000001"), 20.0));
    // Builds one request line. A null variant leaves variant_id out altogether instead of sending
    // an empty one.
    const auto line = [](const char *product, const char *variant, int qty, double price, double pct) {
        QJsonObject out{{QStringLiteral("product_id"), QString::fromLatin1(product)},
                        {QStringLiteral("qty"), qty},
                        {QStringLiteral("unit_price"), price},
                        {QStringLiteral("discount_pct"), pct}};
        if (variant)
            out.insert(QStringLiteral("variant_id"), QString::fromLatin1(variant));
        return out;
    };
    json::OrderedObject sale;
    sale.insert(QStringLiteral("terminal_id"), QStringLiteral("66a000000000000000000001"));
    sale.insert(QStringLiteral("shift_id"), shift.id);
    sale.insert(QStringLiteral("line_items"), QJsonArray{line("p-num-pang", nullptr, 3, 2.25, 10),
                                                         line("p-tshirt", "p-tshirt-m", 1, 6.0, 0)});
    sale.insert(QStringLiteral("payment_method"), QStringLiteral("cash"));
    // 3 * 2.25 + 6.00 = 12.75. Ten percent of the first line's 6.75 is 0.675, sent as 0.68, which
    // leaves a total of 12.07.
    sale.insert(QStringLiteral("subtotal"), 12.75);
    sale.insert(QStringLiteral("discount_amount"), 0.68);
    sale.insert(QStringLiteral("total"), 12.07);
    sale.insert(QStringLiteral("cash_received"), 20.0);
    const PosSaleEntity recorded = testing::await(repository->createSale(sale));
    // The receipt is fetched by this id, so an empty one would make the rest of the test
    // meaningless.
    ASSERT_FALSE(recorded.saleId.isEmpty());

    const QJsonValue answer = testing::await(repository->getReceipt(recorded.saleId, PosReceiptQueryDto{}));
    ASSERT_TRUE(answer.isObject());
    const ReceiptData receipt = buildReprintReceipt(answer.toObject(), recorded, rielAt(4100, 100));
    ASSERT_EQ(receipt.items.size(), 2);
    EXPECT_EQ(receipt.items.at(0).name, QStringLiteral("Num Pang · នំបុ័ង"));
    // The shirt's size is appended without a space, as for option values in the line rule.
    EXPECT_EQ(receipt.items.at(1).name, QStringLiteral("Cotton T-Shirt · អាវយឺត(M)"));
    EXPECT_EQ(receipt.cashierName, QStringLiteral("Demo Seller"));

    // As the cashier sees it on paper: the lines at their discounted prices, the cashier line.
    const QStringList rows = testing::readPrintout(EscPosDriver().receiptBytes(receipt, PrinterConfig{}, std::nullopt)).texts();
    // Compares the end of a row once its padding is trimmed, so whatever stands before the
    // quantity does not matter.
    const auto rowEndingWith = [&rows](const QString &end) {
        return std::any_of(rows.cbegin(), rows.cend(), [&end](const QString &row) { return row.trimmed().endsWith(end); });
    };
    // The unit price stays at 2.25 and the discount shows in the amount: 6.75 - 0.68 = 6.07. On
    // failure all rows are written out, joined by a bar.
    EXPECT_TRUE(rowEndingWith(QStringLiteral("3    $2.25    $6.07"))) << rows.join(u'|').toStdString();
    EXPECT_TRUE(rowEndingWith(QStringLiteral("1    $6.00    $6.00"))) << rows.join(u'|').toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Cashier : Demo Seller"))) << rows.join(u'|').toStdString();
}

// Reads the summary twice, once while the shift is open and once after closing. The shift is
// closed by its terminal but looked up by its own id, so the report must stay reachable after the
// close.
TEST_F(StandInReprintTest, TheZReportCountsTheShiftsSalesAndTheCountedCashAgainstTheDrawer)
{
    const QString terminal = QStringLiteral("66a000000000000000000005");
    const PosShiftEntity shift =
        testing::await(repository->openShift(QStringLiteral("65b000000000000000000001"), terminal, 100.0));
    // Records a sale of one unit priced at the total, so line and sale agree. Each sale carries
    // 20.0 as cash received, card sales included; the report must count what was sold and not what
    // was handed over.
    const auto sell = [&](const char *method, double total) {
        json::OrderedObject sale;
        sale.insert(QStringLiteral("terminal_id"), terminal);
        sale.insert(QStringLiteral("shift_id"), shift.id);
        sale.insert(QStringLiteral("line_items"),
                    QJsonArray{QJsonObject{{QStringLiteral("product_id"), QStringLiteral("p-num-pang")},
                                           {QStringLiteral("qty"), 1},
                                           {QStringLiteral("unit_price"), total}}});
        sale.insert(QStringLiteral("payment_method"), QString::fromLatin1(method));
        sale.insert(QStringLiteral("total"), total);
        sale.insert(QStringLiteral("cash_received"), 20.0);
        testing::await(repository->createSale(sale));
    };
    sell("cash", 12.07);
    sell("cash", 2.25);
    sell("card", 6.0);
    const PosZReportEntity open = testing::await(repository->getShiftSummary(shift.id));
    EXPECT_EQ(open.totalSalesCount, 3);
    // 12.07 + 2.25 = 14.32; the card sale's 6.0 is kept apart and does not count towards the
    // drawer.
    EXPECT_DOUBLE_EQ(open.cashSales, 14.32);
    EXPECT_DOUBLE_EQ(open.cardSales, 6.0);
    EXPECT_DOUBLE_EQ(open.openingFloat, 100.0);
    ASSERT_FALSE(open.topProducts.isEmpty());

    // Counted as float plus cash takings: no variance; fifty cents short: -0.50.
    testing::await(repository->closeShift(terminal, 113.82));
    const PosZReportEntity closed = testing::await(repository->getShiftSummary(shift.id));
    EXPECT_DOUBLE_EQ(closed.closingCash, 113.82);
    // The drawer should hold 100.00 + 14.32 = 114.32, and 113.82 was counted. A shortage is
    // negative.
    EXPECT_DOUBLE_EQ(closed.cashVariance, -0.5);
}

// The rule compares dates and not elapsed time. Times built without a zone are local to the
// machine, hence the fixed zone at the start.
TEST(SaleRefundRule, OnlySalesOfTodaysDateInTheStoresZoneMayBeRefunded)
{
    testing::PhnomPenhZone zone;
    const QTimeZone store = SaleHistoryCubit::storeZone();
    const QDateTime now(QDate(2028, 2, 15), QTime(12, 0));
    EXPECT_TRUE(isRefundAllowed(QDateTime(QDate(2028, 2, 15), QTime(0, 0)), now, store));
    // Later than "now" but on the same date, so still allowed.
    EXPECT_TRUE(isRefundAllowed(QDateTime(QDate(2028, 2, 15), QTime(23, 59)), now, store));
    EXPECT_FALSE(isRefundAllowed(QDateTime(QDate(2028, 2, 14), QTime(23, 59)), now, store));
    // Same day and month a year earlier: the year counts too.
    EXPECT_FALSE(isRefundAllowed(QDateTime(QDate(2027, 2, 15), QTime(12, 0)), now, store));
    // 16:59 UTC on the 14th is 23:59 in Phnom Penh: still yesterday.
    EXPECT_FALSE(isRefundAllowed(QDateTime(QDate(2028, 2, 14), QTime(16, 59), Qt::UTC), now, store));
    // One minute after the case above it is midnight in Phnom Penh, so the 15th has begun.
    EXPECT_TRUE(isRefundAllowed(QDateTime(QDate(2028, 2, 14), QTime(17, 0), Qt::UTC), now, store));
    // A sale without a valid time cannot be shown to be from today and is refused.
    EXPECT_FALSE(isRefundAllowed(QDateTime(), now, store));
    // A machine on UTC still tells the store's dates.
    testing::MachineZone utc("UTC");
    // 21:34 UTC is 04:34 on the 16th at the store. A sale at 17:05 UTC was made at 00:05 that same
    // day and may be refunded, while one at 16:55 UTC was made at 23:55 on the 15th and may not,
    // although all three share one UTC date.
    const QDateTime earlyAtTheStore(QDate(2026, 12, 15), QTime(21, 34), Qt::UTC);
    EXPECT_TRUE(isRefundAllowed(QDateTime(QDate(2026, 12, 15), QTime(17, 5), Qt::UTC), earlyAtTheStore, store));
    EXPECT_FALSE(isRefundAllowed(QDateTime(QDate(2026, 12, 15), QTime(16, 55), Qt::UTC), earlyAtTheStore, store));
}

} // namespace
} // namespace zv
