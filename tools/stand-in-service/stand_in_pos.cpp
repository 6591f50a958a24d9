/*
 * Answers the point of sale's reads: a paged and searchable product list, a lookup by scanned
 * code, and one fixed promotion. The products come from the seeded catalogue on each request, and
 * the current figures of the service's stock store are laid over copies of them, so nothing is
 * written here. The handlers keep a reference to the service, which must outlive them.
 */
#include "stand_in_catalogue.h"
#include "stand_in_stock.h"
#include "stand_in_routes.h"

#include "support/fake_service.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace zv::standin {

namespace {

using zv::testing::FakeRequest;
using zv::testing::FakeResponse;

// An empty query matches every product. Otherwise the product's own fields match on any part of
// their text, ignoring case.
bool matchesQuery(const QJsonObject &product, const QString &query)
{
    if (query.isEmpty())
        return true;
    for (const char *key : {"name", "sku", "barcode", "shop_code"})
        if (product.value(QLatin1String(key)).toString().contains(query, Qt::CaseInsensitive))
            return true;
    // A variant's barcode has to equal the query exactly, so typing part of it does not bring up
    // the product.
    for (const QJsonValue &variant : product.value(QLatin1String("variants")).toArray())
        if (variant.toObject().value(QLatin1String("barcode")).toString() == query)
            return true;
    return false;
}

// Falls back for text that is missing, not a number, zero or negative, and caps the rest. With
// fallback 20 and most 100, "abc" and "0" give 20 and "500" gives 100.
int positiveInt(const QString &text, int fallback, int most)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok && value > 0 ? std::min(value, most) : fallback;
}

// A page of the catalogue, filtered by category and search text, with its paging block.
FakeResponse productPage(const FakeRequest &request, const StockStore &stock)
{
    const QString category = request.queryValue(QStringLiteral("category_id"));
    const QString query = request.queryValue(QStringLiteral("q")).trimmed();
    const int page = positiveInt(request.queryValue(QStringLiteral("page")), 1, 100000);
    const int limit = positiveInt(request.queryValue(QStringLiteral("limit")), 20, 100);
    QJsonArray matching;
    for (const QJsonValue &value : seededPosProducts()) {
        const QJsonObject product = value.toObject();
        if (!category.isEmpty() && product.value(QLatin1String("category_id")).toString() != category)
            continue;
        // Stock is added just to products that passed the filters, and before paging, so "total"
        // counts the whole match.
        if (matchesQuery(product, query))
            matching.append(withPosStock(stock, product));
    }
    QJsonArray slice;
    // Pages count from 1: page 3 with limit 20 starts at index 40. A start past the end leaves the
    // slice empty and still answers 200.
    const qsizetype first = qsizetype(page - 1) * limit;
    for (qsizetype i = first; i < matching.size() && i < first + limit; ++i)
        slice.append(matching.at(i));
    const qsizetype total = matching.size();
    // The page count rounds up: 41 matches at 20 a page give (41 + 19) / 20 = 3, and no matches
    // give 0.
    const QJsonObject meta{{QStringLiteral("page"), page},
                           {QStringLiteral("limit"), limit},
                           {QStringLiteral("total"), double(total)},
                           {QStringLiteral("total_pages"), double((total + limit - 1) / limit)}};
    return FakeResponse::body(200, QJsonObject{{QStringLiteral("success"), true},
                                               {QStringLiteral("data"), slice},
                                               {QStringLiteral("meta"), meta}});
}

// A product by its barcode or shop code; a variant's barcode answers its product with that
// variant under "variant".
FakeResponse productByBarcode(const FakeRequest &request, const StockStore &stock)
{
    // The code is the last part of the path.
    const QString code = request.path.section(u'/', -1).trimmed();
    for (const QJsonValue &value : seededPosProducts()) {
        QJsonObject product = withPosStock(stock, value.toObject());
        // The product's own codes are tried before its variants, so a code shared by both answers
        // without "variant".
        if (product.value(QLatin1String("barcode")).toString() == code
            || product.value(QLatin1String("shop_code")).toString() == code)
            return FakeResponse::ok(product);
        for (const QJsonValue &variant : product.value(QLatin1String("variants")).toArray()) {
            if (variant.toObject().value(QLatin1String("barcode")).toString() == code) {
                // Goes into this request's copy; the seeded product stays as it was.
                product.insert(QStringLiteral("variant"), variant);
                return FakeResponse::ok(product);
            }
        }
    }
    return FakeResponse::failure(404, QStringLiteral("Product not found"));
}

void installPosCatalogueRoutes(zv::testing::FakeService &service)
{
    const QString get = QStringLiteral("GET");
    service.onHandler(get, QStringLiteral("pos/products"),
                      [&service](const FakeRequest &request) { return productPage(request, *stockStoreOf(service)); });
    service.onHandler(get, QStringLiteral("pos/products/barcode/*"), [&service](const FakeRequest &request) {
        return productByBarcode(request, *stockStoreOf(service));
    });
    service.on(get, QStringLiteral("pos/promotions/active"),
               FakeResponse::ok(QJsonArray{QJsonObject{
                   {QStringLiteral("_id"), QStringLiteral("promo-water")},
                   {QStringLiteral("name"), QStringLiteral("Water week · សប្ដាហ៍ទឹកសុទ្ធ")},
                   {QStringLiteral("type"), QStringLiteral("percentage")},
                   {QStringLiteral("value"), 10},
                   {QStringLiteral("min_purchase"), 0},
                   {QStringLiteral("applicable_product_ids"), QJsonArray{QStringLiteral("p-water")}}}}));
}

// Pairs the area's name with its installer, which nothing else here calls.
const RouteArea posArea{"pos", installPosCatalogueRoutes};

} // namespace

} // namespace zv::standin
