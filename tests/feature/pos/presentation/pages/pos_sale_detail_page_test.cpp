#include "core/di/service_locator.h"
#include "core/routing/app_router.h"
#include "feature/pos/presentation/cubit/pos_cubit_fixture.h"
#include "feature/pos/presentation/pages/page_test_support.h"
#include "feature/pos/presentation/pages/pos_sale_detail_page.h"
#include "shared/widgets/custom_app_bar.h"
#include "shared/widgets/permission_page_gate.h"
#include "support/root_permission_grant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zv {
namespace {

using testing::FakeResponse;
using testing::waitUntil;

// Text that does not parse as a JSON object comes out as an empty object, so a typo in a case
// shows up as fallback texts and not as a parse error.
QJsonObject posSaleDetailPageJson(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

const char *kFullSale = R"({
  "sale": {"_id": "65e1", "receipt_number": "R1001", "status": "refunded", "total": 12.5, "subtotal": 14,
           "discount_total": 1.5, "tax_total": 0, "coupon_code": "", "coins_earned": 12,
           "created_at": "2026-03-05T01:00:00Z"},
  "cashier": {"first_name": "Sokha", "user_name": "sokha.c"},
  "terminal": {"name": "Front", "code": "T1"},
  "shift": {"status": "open", "opened_at": "2026-03-05T01:00:00Z"},
  "customer": {"phone_number": "097555101"},
  "payment": {"method": "cash", "cash_received": 20, "change_given": 7.5, "card_last4": null},
  "lines": [
    {"product_id": {"name": "Iced Coffee · កាហ្វេទឹកកក", "sku": "P-1"}, "variant_id": {"sku": "V-1"}, "quantity": 2,
     "unit_price": 1.5, "item_discount_pct": 12.5, "refunded_quantity": 1, "line_total": 2.63},
    {"product_id": "65p2", "unit_price": 4, "refunded_quantity": 0}
  ]})";

// Pages here get the fixture's repository straight from the constructor, so only the route test
// needs the registry.
class PosSaleDetailPageTest : public testing::PosServiceFixture {
protected:
    // The page has no parent, so the returned pointer is its one owner and closing the test's
    // scope deletes it. The receipt is optional because the app bar title depends on whether the
    // caller knew it beforehand.
    std::unique_ptr<PosSaleDetailPage> open(const QString &saleId, std::optional<QString> receipt = std::nullopt)
    {
        auto page = std::make_unique<PosSaleDetailPage>(saleId, receipt, nullptr, repository);
        page->resize(480, 800);
        page->show();
        return page;
    }
    static bool shown(QWidget *page) { return page->findChild<QWidget *>(QStringLiteral("saleDetailBody")) != nullptr; }
    static QString text(QWidget *page, const QString &name)
    {
        auto *label = page->findChild<QLabel *>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // Collects repeated labels, such as one per sale line, in the order findChildren returns them.
    // A line that has no such label leaves no placeholder, so the positions in two of these lists
    // need not match.
    static QStringList texts(QWidget *page, const QString &name)
    {
        QStringList out;
        for (QLabel *l : page->findChildren<QLabel *>(name))
            out.append(l->text());
        return out;
    }

    // Set when the fixture is constructed, before SetUp, and restored when it is destroyed, so the
    // whole test runs at +07:00.
    testing::PhnomPenhZone zone;
};

// Checks one complete answer from top to bottom, including which optional rows appear and which
// are left out.
TEST_F(PosSaleDetailPageTest, AFullSaleShowsHeaderInfoItemsPaymentAndSummary)
{
    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*"), FakeResponse::ok(posSaleDetailPageJson(kFullSale)));
    auto page = open(QStringLiteral("TXN 7/1"), QStringLiteral("R1001"));
    ASSERT_TRUE(waitUntil([&] { return shown(page.get()); }));
    EXPECT_EQ(page->findChild<CustomAppBar *>()->title(), QStringLiteral("Receipt #R1001"));
    ASSERT_EQ(service.requests().size(), 1);
    // The space and the slash of "TXN 7/1" must be sent as %20 and %2F; a plain slash would split
    // the id into two path segments.
    EXPECT_EQ(service.requests().at(0).path, QStringLiteral("pos/sales/TXN%207%2F1"));

    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailStatus")), QStringLiteral("REFUNDED"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTitle")), QStringLiteral("#R1001"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailAmount")), QStringLiteral("$12.50"));
    // 01:00 UTC plus seven hours is 08:00 on the same Thursday.
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTime")), QStringLiteral("Thu, Mar 5, 2026 · 08:00"));

    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Cashier")), QStringLiteral("Sokha"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Terminal")), QStringLiteral("Front (T1)"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Shift")), QStringLiteral("OPEN · opened Mar 5, 08:00"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Customer")), QStringLiteral("097555101"));

    // The heading counts lines, not pieces: there are two lines here, although the first alone has
    // quantity 2.
    EXPECT_TRUE(texts(page.get(), QStringLiteral("saleDetailSectionTitle")).contains(QStringLiteral("Items (2)")));
    EXPECT_EQ(texts(page.get(), QStringLiteral("saleDetailLineName")), (QStringList{QStringLiteral("Iced Coffee · កាហ្វេទឹកកក"), QStringLiteral("Product")}));
    // The variant's SKU wins over the product's P-1. The second line has neither, so it adds no
    // label and the list has one entry.
    EXPECT_EQ(texts(page.get(), QStringLiteral("saleDetailLineSku")), QStringList{QStringLiteral("SKU: V-1")});
    // The discount of 12.5 is shown rounded to 13, and the line without a quantity counts as 1.
    EXPECT_EQ(texts(page.get(), QStringLiteral("saleDetailLineQty")),
              (QStringList{QStringLiteral("2 × $1.50  ·  -13%"), QStringLiteral("1 × $4.00")}));
    // The second line's refunded_quantity of 0 gives no label at all.
    EXPECT_EQ(texts(page.get(), QStringLiteral("saleDetailLineRefunded")), QStringList{QStringLiteral("Refunded: 1")});
    // No line total reads $0.00, never quantity times price.
    EXPECT_EQ(texts(page.get(), QStringLiteral("saleDetailLineTotal")), (QStringList{QStringLiteral("$2.63"), QStringLiteral("$0.00")}));

    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Method")), QStringLiteral("Cash"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Cashreceived")), QStringLiteral("$20.00"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Changegiven")), QStringLiteral("$7.50"));
    // card_last4 is null for this cash sale, so the card row is left out.
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Card")), QStringLiteral("<none>"));

    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTotal_Subtotal")), QStringLiteral("$14.00"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTotal_Discount")), QStringLiteral("-$1.50"));
    // A tax of 0 drops its row, whereas the empty coupon code below keeps its row with an empty
    // text.
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTotal_Tax")), QStringLiteral("<none>"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTotal_Coupon")), QString());
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTotal_Total")), QStringLiteral("$12.50"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTotal_Coinsearned")), QStringLiteral("12"));
}

// Repeats the time checks of the full sale with the machine in a zone where a local-time
// conversion would even change the date.
TEST_F(PosSaleDetailPageTest, TimesAreTheStoresWhateverTheMachinesZone)
{
    // Replaces the fixture's zone until the end of this test. St. John's is at -03:30 on that day,
    // so a page using the machine's zone would show 21:30 on March 4 instead of 08:00 on March 5.
    const testing::MachineZone machine("America/St_Johns");
    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*"), FakeResponse::ok(posSaleDetailPageJson(kFullSale)));
    auto page = open(QStringLiteral("65e1"), QStringLiteral("R1001"));
    ASSERT_TRUE(waitUntil([&] { return shown(page.get()); }));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTime")), QStringLiteral("Thu, Mar 5, 2026 · 08:00"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Shift")), QStringLiteral("OPEN · opened Mar 5, 08:00"));
}

TEST_F(PosSaleDetailPageTest, StatusNamesAndLabelsFollowTheirFallbacks)
{
    // Status matching is case-sensitive: "Voided" is not recognised and falls back to COMPLETED. A
    // cashier object with content but no usable name shows a dash, while an empty one drops the
    // row. An unknown payment method such as "bank" is shown as it came.
    struct Case {
        const char *answer;
        const char *label;
        const char *want;
    } cases[] = {
        {R"({"sale":{"status":"voided"}})", "saleDetailStatus", "VOIDED"},
        {R"({"sale":{"status":"Voided"}})", "saleDetailStatus", "COMPLETED"},
        {R"({"sale":{}})", "saleDetailStatus", "COMPLETED"},
        {R"({"cashier":{"first_name":"Dara","last_name":"Keo"}})", "saleDetailValue_Cashier", "Dara Keo"},
        {R"({"cashier":{"first_name":" ","user_name":"dara.k"}})", "saleDetailValue_Cashier", "dara.k"},
        {R"({"cashier":{"role":"x"}})", "saleDetailValue_Cashier", "—"},
        {R"({"cashier":{}})", "saleDetailValue_Cashier", "<none>"},
        {R"({"terminal":{"code":"T1"}})", "saleDetailValue_Terminal", "(T1)"},
        {R"({"shift":{"status":"open"}})", "saleDetailValue_Shift", "OPEN"},
        {R"({"payment":{"method":"qr"}})", "saleDetailValue_Method", "KHQR / Bakong"},
        {R"({"payment":{"method":"split"}})", "saleDetailValue_Method", "Split payment"},
        {R"({"payment":{"method":"bank"}})", "saleDetailValue_Method", "bank"},
        {R"({"payment":{"method":"card","card_last4":"4242","payment_status":"approved"}})", "saleDetailValue_Card", "•••• 4242"},
        {R"({"payment":{"payment_status":"approved"}})", "saleDetailValue_Status", "approved"},
        {R"({"sale":{"discount_total":0}})", "saleDetailTotal_Discount", "<none>"},
        {R"({"sale":{"tax_total":0.5}})", "saleDetailTotal_Tax", "$0.50"},
        {R"({"sale":{"coins_earned":0}})", "saleDetailTotal_Coinsearned", "<none>"},
    };
    // Every case opens a fresh page, so no label of an earlier answer can satisfy a later one. The
    // answer text is streamed into each check because the line number alone would not tell which
    // case failed.
    for (const Case &c : cases) {
        service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*"), FakeResponse::ok(posSaleDetailPageJson(c.answer)));
        auto page = open(QStringLiteral("s-1"));
        ASSERT_TRUE(waitUntil([&] { return shown(page.get()); })) << c.answer;
        EXPECT_EQ(text(page.get(), QLatin1String(c.label)), QString::fromUtf8(c.want)) << c.answer;
    }
}

// Covers the page when the answer is a success but holds no sale to read.
TEST_F(PosSaleDetailPageTest, AnEmptyAnswerShowsASaleWithEveryFallback)
{
    // The body is a JSON string, not an object, so the page must cope with a wrong type and not
    // just with missing keys.
    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*"), FakeResponse::ok(QJsonValue(QStringLiteral("not a sale"))));
    auto page = open(QStringLiteral("s-1"));
    ASSERT_TRUE(waitUntil([&] { return shown(page.get()); }));
    // No receipt number was passed in and none came back, so the general title is used.
    EXPECT_EQ(page->findChild<CustomAppBar *>()->title(), QStringLiteral("Sale Detail"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTitle")), QStringLiteral("POS Sale"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailStatus")), QStringLiteral("COMPLETED"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailAmount")), QStringLiteral("$0.00"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailTime")), QStringLiteral("<none>"));
    EXPECT_EQ(text(page.get(), QStringLiteral("saleDetailValue_Method")), QStringLiteral("Cash"));
    // The comparison is exact: with no lines in the answer there is no items heading, not one that
    // reads "Items (0)".
    EXPECT_EQ(texts(page.get(), QStringLiteral("saleDetailSectionTitle")),
              (QStringList{QStringLiteral("Payment"), QStringLiteral("Summary")}));
}

TEST_F(PosSaleDetailPageTest, AFailureOffersARetryAndABlankIdAsksNothing)
{
    // The first request gets the 404 and the second the sale, so the page can only show its body
    // if the retry really asks again.
    service.onSequence(QStringLiteral("GET"), QStringLiteral("pos/sales/*"),
                       {FakeResponse::failure(404, QStringLiteral("Sale not found")), FakeResponse::ok(posSaleDetailPageJson(kFullSale))});
    auto page = open(QStringLiteral("s-404"));
    QWidget *error = nullptr;
    // The predicate also stores the view it finds in `error`, which the lines below use; it is
    // non-null once this assertion has passed.
    ASSERT_TRUE(waitUntil([&] { return (error = page->findChild<QWidget *>(QStringLiteral("errorView"))) && error->isVisible(); }));
    EXPECT_TRUE(texts(error, QStringLiteral("statusMessage")).contains(QStringLiteral("Could not load this sale. Please try again.")));
    QTest::mouseClick(error->findChild<QPushButton *>(QStringLiteral("errorViewRetry")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shown(page.get()); }));
    EXPECT_EQ(service.requests().size(), 2);

    // Forgets the two requests above, so the empty list checked at the end speaks for the blank id
    // alone.
    service.clearRequests();
    auto blank = open(QStringLiteral("  "));
    ASSERT_TRUE(waitUntil([&] { return blank->findChild<QWidget *>(QStringLiteral("errorView")) != nullptr; }));
    // Gives a request sent with a delay time to arrive before its absence is checked.
    testing::spinFor(100);
    EXPECT_TRUE(service.requests().isEmpty());
}

// Three rounds over the same route: the wrong permissions, nobody signed in, and the right
// permission. Finally the route is asked for without its argument.
TEST_F(PosSaleDetailPageTest, ANotificationRouteBuildsThePageForItsSaleBehindTheSalesPair)
{
    // The route builds the page itself and is handed no repository, so the page has to find one in
    // the registry.
    sl().registerSingleton<PosRepository>(repository);
    service.on(QStringLiteral("GET"), QStringLiteral("pos/sales/*"), FakeResponse::ok(posSaleDetailPageJson(kFullSale)));
    const RouteSettings route{QStringLiteral("/pos-sale-detail"),
                              QVariantMap{{QStringLiteral("saleId"), QStringLiteral("s-2")},
                                          {QStringLiteral("receiptNumber"), QStringLiteral("R-9")}}};
    {
        // Without ("sale", "view") the gate refuses and the sale is never asked for.
        testing::RootPermissionGrant grant({{QStringLiteral("sale"), QStringLiteral("create")},
                                            {QStringLiteral("order"), QStringLiteral("view")}});
        AppRouter router;
        // The router asks for the holder through this function, which captures `grant` by
        // reference; `grant` is declared first so that it outlives the router.
        registerPosSaleDetailRoute(router, [&grant] { return grant.holder(); });
        std::unique_ptr<QWidget> built(router.onGenerateRoute(route));
        auto *gate = qobject_cast<PermissionPageGate *>(built.get());
        ASSERT_NE(gate, nullptr);
        built->show();
        EXPECT_TRUE(gate->isRefused());
        // A refused gate builds no content, which is stronger than hiding it: a page that was
        // built could already have asked for the sale.
        EXPECT_EQ(gate->content(), nullptr);
        EXPECT_EQ(built->findChild<PosSaleDetailPage *>(), nullptr);
        EXPECT_TRUE(built->findChild<QWidget *>(QStringLiteral("permissionPageRefusal"))->isVisible());
        testing::spinFor(50);
        EXPECT_TRUE(service.requests().isEmpty());
    }
    {
        // No holder at all (signed out): refused too.
        AppRouter router;
        registerPosSaleDetailRoute(router, [] { return nullptr; });
        std::unique_ptr<QWidget> built(router.onGenerateRoute(route));
        auto *gate = qobject_cast<PermissionPageGate *>(built.get());
        ASSERT_NE(gate, nullptr);
        EXPECT_TRUE(gate->isRefused());
    }
    testing::RootPermissionGrant grant({{QStringLiteral("sale"), QStringLiteral("view")}});
    AppRouter router;
    registerPosSaleDetailRoute(router, [&grant] { return grant.holder(); });
    std::unique_ptr<QWidget> built(router.onGenerateRoute(route));
    auto *gate = qobject_cast<PermissionPageGate *>(built.get());
    ASSERT_NE(gate, nullptr);
    auto *page = qobject_cast<PosSaleDetailPage *>(gate->content());
    ASSERT_NE(page, nullptr);
    built->show();
    // Both route arguments reach the page: the id here and the receipt number in the title below,
    // before any answer has been waited for.
    EXPECT_EQ(page->saleId(), QStringLiteral("s-2"));
    EXPECT_EQ(page->findChild<CustomAppBar *>()->title(), QStringLiteral("Receipt #R-9"));
    ASSERT_TRUE(waitUntil([&] { return shown(page); }));
    EXPECT_EQ(service.requests().at(0).path, QStringLiteral("pos/sales/s-2"));

    // Without a saleId the router still returns a widget, but it is neither a permission gate nor
    // a detail page.
    std::unique_ptr<QWidget> withoutId(router.onGenerateRoute(RouteSettings{QStringLiteral("/pos-sale-detail"), QVariantMap{}}));
    EXPECT_EQ(qobject_cast<PermissionPageGate *>(withoutId.get()), nullptr);
    EXPECT_EQ(withoutId->findChild<PosSaleDetailPage *>(), nullptr);
    // Takes back the registration made at the top of this test, so that the registry does not keep
    // this fixture's repository.
    sl().unregister<PosRepository>();
}

} // namespace
} // namespace zv
