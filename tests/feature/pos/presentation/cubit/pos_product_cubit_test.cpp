/*
 * Drives PosProductCubit and CustomerCubit through a real repository against canned HTTP answers,
 * then checks both the resulting state and the requests that reached the service. The product
 * tests cover paging, search, overlapping loads, barcode scans and failures; the customer test
 * follows a lookup through linking, a failed lookup and clearing. Loads, scans and lookups have to
 * be awaited before the state is read, and some tests hold one back so that two calls overlap.
 */
#include "feature/pos/presentation/cubit/customer_cubit.h"
#include "feature/pos/presentation/cubit/pos_product_cubit.h"
#include "pos_cubit_fixture.h"

#include <QJsonArray>

namespace zv {
namespace {

using testing::FakeRequest;
using testing::FakeResponse;

const QString kProducts = QStringLiteral("pos/products");
const QString kPromotions = QStringLiteral("pos/promotions/active");

// Without a category the key is left out altogether, so the answer carries no category rather than
// an empty one.
QJsonObject productJson(const QString &id, std::optional<QString> category = std::nullopt, int stock = 3)
{
    QJsonObject o{{QStringLiteral("_id"), id}, {QStringLiteral("name"), QString(QStringLiteral("នំបុ័ង ") + id)},
                  {QStringLiteral("price"), 1.25}, {QStringLiteral("stock"), stock}};
    if (category)
        o.insert(QStringLiteral("primary_category_id"), *category);
    return o;
}

// categories may be shorter than n: QList::value returns a default, here nullopt, past the end, so
// 20 products with four entries leave the last sixteen uncategorised.
QJsonArray productsNamed(const QString &prefix, int n, const QList<std::optional<QString>> &categories = {})
{
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(productJson(prefix + QString::number(i), categories.value(i)));
    return out;
}

class PosProductCubitTest : public testing::PosServiceFixture {
protected:
    void SetUp() override
    {
        PosServiceFixture::SetUp();
        products = std::make_unique<PosProductCubit>(repository);
        // Set up for all product tests because loading products fills the promotions as well; the
        // single entry is what the paging test counts.
        service.on(QStringLiteral("GET"), kPromotions,
                   FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("promo")},
                                                           {QStringLiteral("name"), QStringLiteral("Happy hour")}}}));
    }
    // Leaves the promotion calls out, so sizes and indexes in the tests refer to product list
    // requests alone.
    QList<FakeRequest> productRequests() const { return service.requestsTo(QStringLiteral("GET"), kProducts); }
    std::unique_ptr<PosProductCubit> products;
};

TEST_F(PosProductCubitTest, PagesOnWithCategoriesInFirstSeenOrder)
{
    const QString c1 = QStringLiteral("c1"), c2 = QStringLiteral("c2"), c3 = QStringLiteral("c3");
    service.onHandler(QStringLiteral("GET"), kProducts, [&](const FakeRequest &r) {
        if (r.queryValue(QStringLiteral("page")) == QLatin1String("1"))
            return FakeResponse::ok(productsNamed(QStringLiteral("a"), 20, {c2, std::nullopt, c1, c2}));
        return FakeResponse::ok(productsNamed(QStringLiteral("b"), 5, {c3, c1}));
    });
    testing::await(products->loadProducts(c2));
    // Held by reference, so the later checks on s see the state after further pages have landed.
    const PosProductState &s = products->state();
    EXPECT_EQ(s.status, PosProductStatus::loaded);
    EXPECT_EQ(s.products().size(), 20);
    EXPECT_EQ(s.filteredProducts, s.products());
    EXPECT_EQ(s.promotions.size(), 1);
    // From c2, none, c1, c2 the missing and the repeated entry drop out, and c2 stays ahead of c1
    // because it was seen first.
    EXPECT_EQ(s.categories, (QList<QString>{c2, c1}));
    EXPECT_TRUE(s.hasMore()); // a full page without a paging block
    EXPECT_EQ(productRequests().value(0).queryValue(QStringLiteral("category_id")), c2);

    // Two calls in a row fetch one page.
    auto first = products->loadMoreProducts();
    // Issued while the first call is still pending, so it must fall away without asking for page 2
    // again or for page 3.
    auto second = products->loadMoreProducts();
    testing::await(std::move(first));
    testing::await(std::move(second));
    ASSERT_EQ(productRequests().size(), 2);
    EXPECT_EQ(productRequests().value(1).queryValue(QStringLiteral("page")), QStringLiteral("2"));
    EXPECT_EQ(s.products().size(), 25);
    EXPECT_EQ(s.filteredProducts.size(), 25);
    // Page 2 brings c3 and c1: c3 goes to the end and c1 keeps its place.
    EXPECT_EQ(s.categories, (QList<QString>{c2, c1, c3}));
    EXPECT_EQ(s.page(), 2);
    // Five rows are fewer than the 20 of a full page, which marks the end of the list.
    EXPECT_FALSE(s.hasMore());
    EXPECT_FALSE(s.isLoadingMore());
    EXPECT_EQ(s.status, PosProductStatus::loaded);

    testing::await(products->loadMoreProducts()); // nothing more to fetch
    EXPECT_EQ(productRequests().size(), 2);
}

TEST_F(PosProductCubitTest, SearchTrimsAndBlankSearchSendsNoQuery)
{
    // 19 rows are one short of a full page, so hasMore must come out false below.
    service.on(QStringLiteral("GET"), kProducts, FakeResponse::ok(productsNamed(QStringLiteral("p"), 19)));
    testing::await(products->searchProducts(QStringLiteral("  kafe ")));
    EXPECT_EQ(productRequests().last().queryValue(QStringLiteral("q")), QStringLiteral("kafe"));
    EXPECT_EQ(products->state().searchQuery(), QStringLiteral("kafe"));
    EXPECT_FALSE(products->state().hasMore());

    testing::await(products->searchProducts(QStringLiteral("   ")));
    EXPECT_FALSE(productRequests().last().query.hasQueryItem(QStringLiteral("q")));
    EXPECT_FALSE(products->state().searchQuery().has_value());
}

TEST_F(PosProductCubitTest, TheNewestLoadWins)
{
    service.onHandler(QStringLiteral("GET"), kProducts, [](const FakeRequest &r) {
        const QString q = r.queryValue(QStringLiteral("q"));
        FakeResponse answer = FakeResponse::ok(productsNamed(q, 20));
        if (q == QLatin1String("ab"))
            answer.delayMs = 500; // "ab" answers after "abc"
        return answer;
    });
    auto older = products->searchProducts(QStringLiteral("ab"));
    // Both searches are in flight at once. The older answer is delayed by 500 ms so that it
    // arrives last and would overwrite the newer list if the cubit accepted it.
    auto newer = products->searchProducts(QStringLiteral("abc"));
    testing::await(std::move(newer));
    // A further page of the newest load is fine; the older load's first page must not land.
    testing::await(std::move(older));
    EXPECT_EQ(products->state().status, PosProductStatus::loaded);
    EXPECT_EQ(products->state().searchQuery(), QStringLiteral("abc"));
    ASSERT_EQ(products->state().products().size(), 20);
    // Product ids start with the query, so abc0 shows whose rows landed; the size of 20 would be
    // the same for either search.
    EXPECT_EQ(products->state().products()[0].id, QStringLiteral("abc0"));

    // A further page asked for before a new load is dropped as well.
    service.onHandler(QStringLiteral("GET"), kProducts, [](const FakeRequest &r) {
        FakeResponse answer = FakeResponse::ok(productsNamed(r.queryValue(QStringLiteral("q")) + QStringLiteral("-"), 20));
        if (r.queryValue(QStringLiteral("page")) == QLatin1String("2"))
            answer.delayMs = 500;
        return answer;
    });
    // Starts page 2 of abc, which the new search then overtakes. Were its late answer appended,
    // the list would hold 40 rows instead of 20.
    auto more = products->loadMoreProducts();
    testing::await(products->searchProducts(QStringLiteral("xyz")));
    testing::await(std::move(more));
    EXPECT_EQ(products->state().products().size(), 20);
    EXPECT_EQ(products->state().page(), 1);
    EXPECT_EQ(products->state().products()[0].id, QStringLiteral("xyz-0"));
}

TEST_F(PosProductCubitTest, ScanOutcomes)
{
    // The product has stock 5 but its scanned variant has 0, so the variant's stock must decide
    // for this scan to end as outOfStock.
    QJsonObject variantOnly = productJson(QStringLiteral("shirt"), std::nullopt, 5);
    variantOnly.insert(QStringLiteral("variant"), QJsonObject{{QStringLiteral("_id"), QStringLiteral("v1")},
                                                             {QStringLiteral("name"), QStringLiteral("Red")},
                                                             {QStringLiteral("stock_qty"), 0}});
    service.onHandler(QStringLiteral("GET"), QStringLiteral("pos/products/barcode/*"), [&](const FakeRequest &r) {
        const QString code = r.path.section(u'/', -1);
        if (code == QLatin1String("shirt-red"))
            return FakeResponse::ok(variantOnly);
        if (code == QLatin1String("tea"))
            return FakeResponse::ok(productJson(QStringLiteral("tea")));
        if (code == QLatin1String("broken"))
            return FakeResponse::failure(500, QStringLiteral("database down"));
        return FakeResponse::failure(404, QStringLiteral("Product not found"));
    });

    auto found = testing::await(products->scanBarcode(QStringLiteral("tea")));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(products->state().status, PosProductStatus::productFound);
    products->clearScanResult();
    EXPECT_EQ(products->state().status, PosProductStatus::loaded);
    EXPECT_FALSE(products->state().scannedProduct.has_value());

    // No product is returned, yet scannedProduct stays set so that the state still tells which
    // item ran out.
    EXPECT_FALSE(testing::await(products->scanBarcode(QStringLiteral("shirt-red"))).has_value());
    EXPECT_EQ(products->state().status, PosProductStatus::outOfStock);
    EXPECT_EQ(products->state().scannedProduct->id, QStringLiteral("shirt"));

    // The request uses the trimmed code 123, while the message keeps the scanned text with its
    // spaces, hence the two blanks after the colon.
    EXPECT_FALSE(testing::await(products->scanBarcode(QStringLiteral(" 123 "))).has_value());
    EXPECT_EQ(service.requests().last().path, QStringLiteral("pos/products/barcode/123"));
    EXPECT_EQ(products->state().status, PosProductStatus::productNotFound);
    EXPECT_EQ(products->state().errorMessage, QStringLiteral("Product not found for barcode:  123 "));

    // A 404 shows up in the state alone, but a 500 both sets the error state and reaches the
    // caller as an exception.
    EXPECT_THROW(testing::await(products->scanBarcode(QStringLiteral("broken"))), AppException);
    EXPECT_EQ(products->state().status, PosProductStatus::error);
    EXPECT_EQ(products->state().errorMessage, t("error.server"));

    // A blank code must end before the network, so the request count is taken here and compared
    // after the call.
    const qsizetype sent = service.requests().size();
    EXPECT_FALSE(testing::await(products->scanBarcode(QStringLiteral("  "))).has_value());
    EXPECT_EQ(service.requests().size(), sent);
    products->clearScanResult(); // in error: nothing to clear
    EXPECT_EQ(products->state().status, PosProductStatus::error);
}

TEST_F(PosProductCubitTest, AFailedFirstPageKeepsTheListAndAFailedFurtherPageIsSilent)
{
    service.on(QStringLiteral("GET"), kProducts, FakeResponse::ok(productsNamed(QStringLiteral("p"), 20)));
    testing::await(products->loadProducts());
    // Replaces the earlier answer for the same route, so page 1 has succeeded and the requests
    // that follow fail.
    service.on(QStringLiteral("GET"), kProducts, FakeResponse::failure(500, QStringLiteral("down")));
    testing::await(products->loadMoreProducts());
    EXPECT_EQ(products->state().status, PosProductStatus::loaded);
    EXPECT_FALSE(products->state().isLoadingMore());
    EXPECT_EQ(products->state().page(), 1);
    EXPECT_FALSE(products->state().errorMessage.has_value());

    // A refresh asks for the first page again. Its failure is shown, unlike that of page 2, but
    // the 20 rows already loaded remain.
    testing::await(products->refreshProducts());
    EXPECT_EQ(products->state().status, PosProductStatus::error);
    EXPECT_EQ(products->state().errorMessage, t("error.server"));
    EXPECT_EQ(products->state().products().size(), 20);
}

class CustomerCubitTest : public testing::PosServiceFixture {};

TEST_F(CustomerCubitTest, LooksUpLinksAndClears)
{
    CustomerCubit customers(repository);
    // With both arguments empty there is nothing to look up, so no request goes out and the state
    // still equals a fresh one.
    testing::await(customers.lookupCustomer(QString(), QString()));
    EXPECT_TRUE(service.requests().isEmpty());
    EXPECT_EQ(customers.state(), CustomerState{});

    service.on(QStringLiteral("GET"), QStringLiteral("pos/customers/lookup"),
               FakeResponse::ok(QJsonArray{QJsonObject{{QStringLiteral("_id"), QStringLiteral("c1")},
                                                       {QStringLiteral("name"), QStringLiteral("សុខា")}}}));
    testing::await(customers.lookupCustomer(QString(), QStringLiteral("012345678")));
    EXPECT_EQ(customers.state().status, CustomerStatus::found);
    ASSERT_EQ(customers.state().results.size(), 1);
    // The empty name is left out of the query rather than sent as a blank filter.
    EXPECT_FALSE(service.requests().last().query.hasQueryItem(QStringLiteral("name")));

    customers.linkCustomer(customers.state().results[0]);
    EXPECT_EQ(customers.state().status, CustomerStatus::linked);

    service.on(QStringLiteral("GET"), QStringLiteral("pos/customers/lookup"), FakeResponse::failure(500, QStringLiteral("x")));
    testing::await(customers.lookupCustomer(QStringLiteral("Dara"), QString()));
    EXPECT_EQ(customers.state().status, CustomerStatus::error);
    EXPECT_EQ(customers.state().errorMessage, t("error.server"));
    // A failed lookup must not undo the link made before it.
    ASSERT_TRUE(customers.state().linkedCustomer.has_value());

    // Resets the status and the error while the linked customer survives.
    customers.clearResults();
    EXPECT_EQ(customers.state().status, CustomerStatus::initial);
    EXPECT_FALSE(customers.state().errorMessage.has_value());
    EXPECT_EQ(customers.state().linkedCustomer->id, QStringLiteral("c1"));
}

} // namespace
} // namespace zv
