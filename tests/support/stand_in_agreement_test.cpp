#include "stand_in_demo_photos.h"
#include "support/stand_in_http.h"

#include <QBuffer>
#include <QHttpMultiPart>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <tuple>

namespace zv::testing {
namespace {

using StandInAgreementTest = StandInHttpTest;

// Adds the quantities of the product's stock rows: rows of 4 and 3 give 7. A missing list or
// quantity counts as 0, so a product without stock rows gives 0.
double stockOf(const QJsonObject &product)
{
    double total = 0;
    for (const QJsonValue &entry : product.value(QLatin1String("inventories")).toArray())
        total += entry.toObject().value(QLatin1String("quantity")).toDouble();
    return total;
}

// The product list shows the stock that the product's detail and the stock rows show, and the
// thumbnail of its cover (a list row shows no other picture).
TEST_F(StandInAgreementTest, EveryListedProductCarriesTheStockAndCoverOfItsDetail)
{
    const QJsonArray listed = api(QStringLiteral("products?page=1&limit=100"), sellerToken).toArray();
    // A short or empty list would let the loop below pass without proving much, so the test stops
    // here.
    ASSERT_GT(listed.size(), 40);
    // Remembers that the known product was met; otherwise its stock check inside the loop could be
    // skipped without a failure.
    bool icedCoffee = false;
    for (const QJsonValue &row : listed) {
        const QJsonObject product = row.toObject();
        const QString id = product.value(QLatin1String("_id")).toString();
        // One detail request for each listed product, so the time this test takes grows with the
        // seed.
        const QJsonObject detail = api(QStringLiteral("products/detail?id=") + id, sellerToken).toObject();
        EXPECT_EQ(stockOf(product), stockOf(detail)) << id.toStdString();
        const QJsonArray images = detail.value(QLatin1String("images")).toArray();
        // Compared in both directions: a product with pictures must carry the key, and one without
        // pictures must not carry it at all.
        EXPECT_EQ(product.contains(QLatin1String("thumbnail_url")), !images.isEmpty()) << id.toStdString();
        if (!images.isEmpty())
            EXPECT_FALSE(product.value(QLatin1String("thumbnail_url")).toString().isEmpty()) << id.toStdString();
        if (id == u"p-iced-coffee") {
            icedCoffee = true;
            EXPECT_GT(stockOf(product), 0) << "a selling-screen product is in stock in the list";
        }
    }
    EXPECT_TRUE(icedCoffee);
    // A projection without the stock keeps it out.
    const QJsonArray named = api(QStringLiteral("products?page=1&limit=5&projection=_id,name"), sellerToken).toArray();
    ASSERT_FALSE(named.isEmpty());
    // Looks for the key itself, since a stock of 0 would still mean that the field was sent.
    EXPECT_FALSE(named.first().toObject().contains(QLatin1String("inventories")));
}

// A seller's category list is the store's own; the platform's come when asked for, and a
// category created now leads the first page.
TEST_F(StandInAgreementTest, TheStoreCategoryListIsTheStoresOwnWithANewCategoryOnPageOne)
{
    const QJsonArray first = api(QStringLiteral("categories?page=1&limit=10&sort_by=created_at&sort_order=desc"), sellerToken).toArray();
    ASSERT_FALSE(first.isEmpty());
    // The type and the store are checked on each row, so one platform category or one of another
    // store on this page is enough to fail.
    for (const QJsonValue &c : first) {
        EXPECT_EQ(c.toObject().value(QLatin1String("category_type")).toString(), u"store");
        EXPECT_EQ(c.toObject().value(QLatin1String("store_id")).toString(), u"65a000000000000000000001");
    }
    const QJsonArray platform = api(QStringLiteral("categories?page=1&limit=100&category_type=platform"), sellerToken).toArray();
    // The platform list must hold something, or the missing platform rows above would prove
    // nothing about filtering.
    ASSERT_FALSE(platform.isEmpty());
    EXPECT_EQ(platform.first().toObject().value(QLatin1String("category_type")).toString(), u"platform");

    // Only a name is sent; the id comes from the service and is the one looked for at the top of
    // the list.
    const QString created = api(QStringLiteral("categories"), sellerToken, "POST",
                                QJsonObject{{QStringLiteral("name"), QStringLiteral("ផ្លែឈើស្ងួត · Dried Fruit")}})
                                .toObject()
                                .value(QLatin1String("_id"))
                                .toString();
    ASSERT_FALSE(created.isEmpty());
    // The same query as before the creation. It sorts by creation time with the newest first, so
    // the new category has to come before the seeded ones.
    const QJsonArray again = api(QStringLiteral("categories?page=1&limit=10&sort_by=created_at&sort_order=desc"), sellerToken).toArray();
    ASSERT_FALSE(again.isEmpty());
    EXPECT_EQ(again.first().toObject().value(QLatin1String("_id")).toString(), created);
}

// Saving a product's photos by address or id keeps picture records, so it and the list still read.
TEST_F(StandInAgreementTest, SavedPhotosStayPictureRecords)
{
    QJsonObject product;
    // Takes the first product with at least three pictures, because the save below names the
    // second and the third.
    for (const QJsonValue &row : api(QStringLiteral("products?page=1&limit=100"), sellerToken).toArray())
        if (row.toObject().value(QLatin1String("images")).toArray().size() >= 3) {
            product = row.toObject();
            break;
        }
    ASSERT_FALSE(product.isEmpty());
    const QString id = product.value(QLatin1String("_id")).toString();
    const QJsonArray images = product.value(QLatin1String("images")).toArray();
    // One picture is kept by its address and the other by its id, so both ways of naming a picture
    // are tried in a single save.
    const QString second = images.at(1).toObject().value(QLatin1String("url")).toString();
    const QString thirdId = images.at(2).toObject().value(QLatin1String("_id")).toString();
    // The address must be one the service gave out itself, or the save would not be naming a known
    // picture.
    ASSERT_TRUE(second.startsWith(service.origin()));
    // The list sent replaces the old one: the first picture is left out, so two must remain, in
    // the order sent.
    api(QStringLiteral("products/") + id, sellerToken, "PATCH", QJsonObject{{QStringLiteral("images"), QJsonArray{second, thirdId}}});

    const QJsonArray saved =
        api(QStringLiteral("products/detail?id=") + id, sellerToken).toObject().value(QLatin1String("images")).toArray();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.at(0).toObject().value(QLatin1String("url")).toString(), second);
    EXPECT_EQ(saved.at(1).toObject().value(QLatin1String("_id")).toString(), thirdId);
    // This picture was named by its id only, so its address has to come from the record that was
    // kept.
    EXPECT_TRUE(saved.at(1).toObject().value(QLatin1String("url")).toString().startsWith(service.origin() + u'/'));
    // The whole list is read again, because a bare string among the images of a single product
    // would break the reading of its row.
    for (const QJsonValue &row : api(QStringLiteral("products?page=1&limit=100"), sellerToken).toArray())
        for (const QJsonValue &image : row.toObject().value(QLatin1String("images")).toArray())
            EXPECT_TRUE(image.isObject()) << row.toObject().value(QLatin1String("_id")).toString().toStdString();
}

// Creating a product from its draft keeps the variants added to the draft: ids, options, stock.
TEST_F(StandInAgreementTest, CreatingFromTheDraftKeepsItsVariants)
{
    // firstId() is used on lists in this document, so the single draft is wrapped in an array.
    const QString draft = firstId(QJsonArray{api(QStringLiteral("products/draft"), sellerToken, "POST",
                                                 QJsonObject{{QStringLiteral("device_id"), QStringLiteral("till-9")}})});
    ASSERT_FALSE(draft.isEmpty());
    // Price and stock go as text here, and the stock is compared as the number 14 below, so the
    // service has to convert it.
    const QJsonObject added = api(QStringLiteral("products/%1/variants").arg(draft), sellerToken, "POST",
                                  QJsonObject{{QStringLiteral("sku"), QStringLiteral("SILK-KRAMA-BLUE")},
                                              {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("Colour"), QStringLiteral("ខៀវ Blue")}}},
                                              {QStringLiteral("price"), QStringLiteral("6.5")},
                                              {QStringLiteral("stock"), QStringLiteral("14")}})
                                  .toObject();
    const QString variantId = added.value(QLatin1String("_id")).toString();
    ASSERT_FALSE(variantId.isEmpty());

    // The blue variant is sent again without its id and stock, so both must come from the draft.
    // The red one is new and brings its own stock of 3.
    const QJsonObject created =
        api(QStringLiteral("products/") + draft, sellerToken, "POST",
            QJsonObject{{QStringLiteral("name"), QStringLiteral("ក្រមា · Krama Scarf")},
                        {QStringLiteral("selling_price"), 6.5},
                        {QStringLiteral("variants"),
                         QJsonArray{QJsonObject{{QStringLiteral("sku"), QStringLiteral("SILK-KRAMA-BLUE")},
                                                {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("Colour"), QStringLiteral("ខៀវ Blue")}}},
                                                {QStringLiteral("price"), 6.5}},
                                    QJsonObject{{QStringLiteral("sku"), QStringLiteral("SILK-KRAMA-RED")},
                                                {QStringLiteral("attributes"), QJsonObject{{QStringLiteral("Colour"), QStringLiteral("ក្រហម Red")}}},
                                                {QStringLiteral("price"), 6.5},
                                                {QStringLiteral("stock"), 3}}}}})
            .toObject();
    const QJsonArray variants = created.value(QLatin1String("variants")).toArray();
    // Two and not three: the blue variant sent again must join the draft's own and not stand
    // beside it.
    ASSERT_EQ(variants.size(), 2);
    const QJsonObject blue = variants.at(0).toObject(), red = variants.at(1).toObject();
    EXPECT_EQ(blue.value(QLatin1String("_id")).toString(), variantId);
    // The attribute was sent as "Colour" and is answered among the options under the lower-case
    // key.
    EXPECT_EQ(blue.value(QLatin1String("options")).toObject().value(QLatin1String("colour")).toString(), u"ខៀវ Blue");
    EXPECT_EQ(blue.value(QLatin1String("stock_quantity")).toDouble(), 14);
    // The new variant needs an id of its own; sharing the blue one's would make later edits
    // ambiguous.
    EXPECT_FALSE(red.value(QLatin1String("_id")).toString().isEmpty());
    EXPECT_NE(red.value(QLatin1String("_id")).toString(), variantId);
    EXPECT_EQ(red.value(QLatin1String("options")).toObject().value(QLatin1String("colour")).toString(), u"ក្រហម Red");
    EXPECT_EQ(red.value(QLatin1String("stock_quantity")).toDouble(), 3);
}

// The moderation queue holds listings of several stores, in every status, over more than one page;
// the seller's own list shows none of the other stores' products.
TEST_F(StandInAgreementTest, ModerationListsSeveralStoresInEveryStatusOverPages)
{
    // Sets drop the repeats, so their sizes count different stores and different statuses, not
    // rows.
    QSet<QString> stores, statuses;
    int total = 0;
    // Reads at most five pages of 20, so a service that ignored the page number could not keep the
    // loop going.
    for (int page = 1; page <= 5; ++page) {
        const QJsonArray rows =
            api(QStringLiteral("super-admin/products?page=%1&limit=20").arg(page), adminToken).toArray();
        total += int(rows.size());
        for (const QJsonValue &row : rows) {
            stores.insert(row.toObject().value(QLatin1String("store")).toObject().value(QLatin1String("name")).toString());
            statuses.insert(row.toObject().value(QLatin1String("ecommerce_status")).toString());
        }
        // A page that is not full is the last one.
        if (rows.size() < 20)
            break;
    }
    // With 20 rows a page, more than 20 means that a second page brought rows too.
    EXPECT_GT(total, 20);
    EXPECT_GE(stores.size(), 3);
    // The sets must be equal, so a missing status fails, and so does one that is not named here.
    EXPECT_EQ(statuses, (QSet<QString>{QStringLiteral("pending"), QStringLiteral("requested"), QStringLiteral("public"),
                                       QStringLiteral("rejected"), QStringLiteral("suspended")}));
    // Only the start of the id is compared, which admits each store whose id begins this way.
    for (const QJsonValue &row : api(QStringLiteral("products?page=1&limit=100"), sellerToken).toArray())
        EXPECT_TRUE(row.toObject().value(QLatin1String("store_id")).toString().startsWith(QLatin1String("65a")))
            << row.toObject().value(QLatin1String("_id")).toString().toStdString();
}

// The demo seller holds every pair that the seller pages' entries and their actions ask for.
TEST_F(StandInAgreementTest, TheDemoSellerHoldsEveryPermissionTheSellerPagesAskFor)
{
    // The permissions of all the account's roles are put together, so it does not matter which
    // role grants a pair.
    QSet<QString> held;
    for (const QJsonValue &role : api(QStringLiteral("users/meta"), sellerToken).toObject().value(QLatin1String("roles")).toArray())
        for (const QJsonValue &grant : role.toObject().value(QLatin1String("permissions")).toArray())
            held.insert(grant.toObject().value(QLatin1String("permission")).toString());
    // Each pair has its own expectation, so one run names all that are missing and does not stop
    // at the first.
    for (const char *pair : {"inventory.view", "inventory.stock-in", "inventory.stock-out", "inventory.manage", "inventory.transfer",
                             "warehouse.manage", "category.manage", "brand.manage", "unit.manage", "review.manage",
                             "order.process", "order.cancel", "order.manage", "wallet.manage", "coin.manage", "coupon.manage",
                             "role.manage", "user.assign", "user.manage", "store.update", "notification.view", "analytics.view"})
        EXPECT_TRUE(held.contains(QLatin1String(pair))) << pair;
}

// The second staff account signs in to its one store and holds only the counter's permissions.
TEST_F(StandInAgreementTest, TheDemoCashierHoldsOnlyTheCountersPermissions)
{
    // The stores are looked up without a token, as the sign-in page has to do it before there is a
    // session.
    const QJsonObject stores = api(QStringLiteral("auth/user-stores?identifier=cashier@zv.local"), {}).toObject();
    EXPECT_TRUE(stores.value(QLatin1String("found")).toBool());
    // With one store there is nothing to choose, and the sign-in below names that store.
    ASSERT_EQ(stores.value(QLatin1String("stores")).toArray().size(), 1);
    const QByteArray token = signIn(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("cashier@zv.local")},
                                                {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                                                {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000001")}});
    ASSERT_FALSE(token.isEmpty());
    // Collected as for the demo seller, but with the cashier's token, so the answer has to depend
    // on who asks.
    QSet<QString> held;
    for (const QJsonValue &role : api(QStringLiteral("users/meta"), token).toObject().value(QLatin1String("roles")).toArray())
        for (const QJsonValue &grant : role.toObject().value(QLatin1String("permissions")).toArray())
            held.insert(grant.toObject().value(QLatin1String("permission")).toString());
    // These pairs show that the account can work at all; without them an empty role would pass the
    // checks that follow.
    for (const char *pair : {"sale.create", "product.view", "inventory.view"})
        EXPECT_TRUE(held.contains(QLatin1String(pair))) << pair;
    // A sample of the pairs that must be absent; the comparison of sizes below adds that the
    // owner's first role alone holds more.
    for (const char *pair : {"inventory.stock-in", "inventory.manage", "product.update", "role.manage", "wallet.manage"})
        EXPECT_FALSE(held.contains(QLatin1String(pair))) << pair;
    // The owner keeps the owner's role beside the cashier.
    EXPECT_GT(api(QStringLiteral("users/meta"), sellerToken).toObject().value(QLatin1String("roles")).toArray().first()
                  .toObject().value(QLatin1String("permissions")).toArray().size(),
              qsizetype(held.size()));
    // A wrong password or another store is refused.
    const Fetched wrong = fetch(QUrl(service.baseUrl() + QStringLiteral("auth/login")), {}, "POST",
                                QJsonDocument(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("cashier@zv.local")},
                                                          {QStringLiteral("password"), QStringLiteral("nope")}})
                                    .toJson());
    // Wrong credentials answer 401, while a correct password for a store that is not the account's
    // own answers 403, so the two cases can be told apart.
    EXPECT_EQ(wrong.status, 401);
    const Fetched other = fetch(QUrl(service.baseUrl() + QStringLiteral("auth/login")), {}, "POST",
                                QJsonDocument(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("011223344")},
                                                          {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                                                          {QStringLiteral("store_id"), QStringLiteral("65a000000000000000000002")}})
                                    .toJson());
    EXPECT_EQ(other.status, 403);
}

// The service refuses the cashier's writes that need a pair the cashier lacks, with 403 and its
// message in English and Khmer, and changes nothing; the owner's same writes go through, and
// the counter's own work stays open to the cashier.
TEST_F(StandInAgreementTest, TheCashiersWritesWithoutTheirPairAreRefusedAndChangeNothing)
{
    // This sign-in names no store; the account has just one, so the token still belongs to it.
    const QByteArray cashier = signIn(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("cashier@zv.local")},
                                                  {QStringLiteral("password"), QStringLiteral("Demo1234!")}});
    ASSERT_FALSE(cashier.isEmpty());
    // Both ids are read with the cashier's own token, so reading sales and products has to stay
    // open to the account whose writes are refused.
    const QString saleId = firstId(api(QStringLiteral("pos/reports/sales?page=1&limit=5"), cashier));
    const QString productId = firstId(api(QStringLiteral("products?page=1&limit=5"), cashier));
    // Without real ids a refusal could come from an unknown sale or product and not from the
    // missing permission.
    ASSERT_FALSE(productId.isEmpty());
    ASSERT_FALSE(saleId.isEmpty()) << "the day has sales";
    // One refused write: its method, path and body, and the exact English message that is
    // expected.
    const struct {
        const char *method;
        QString path;
        QJsonObject body;
        const char *message;
    } refused[] = {
        {"POST", QStringLiteral("pos/sales/%1/refund").arg(saleId),
         QJsonObject{{QStringLiteral("reason"), QStringLiteral("Wrong item")}}, "You do not have permission to refund sales"},
        {"PATCH", QStringLiteral("products/") + productId, QJsonObject{{QStringLiteral("name"), QStringLiteral("Renamed")}},
         "You do not have permission to edit products"},
        {"POST", QStringLiteral("inventory/stock-in"), QJsonObject{{QStringLiteral("product_id"), productId}},
         "You do not have permission to receive stock"},
        {"POST", QStringLiteral("categories"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Snacks")}},
         "You do not have permission to manage categories"},
        {"POST", QStringLiteral("roles"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Night shift")}},
         "You do not have permission to manage roles"},
        {"POST", QStringLiteral("users"), QJsonObject{{QStringLiteral("email"), QStringLiteral("new@zv.local")}},
         "You do not have permission to manage staff"},
        {"POST", QStringLiteral("my/wallet/withdrawals"), QJsonObject{{QStringLiteral("amount"), 10}},
         "You do not have permission to withdraw"},
        {"PATCH", QStringLiteral("stores/65a000000000000000000001"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Mine")}},
         "You do not have permission to change the store"},
        {"POST", QStringLiteral("pos/terminals"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Till 9")}},
         "You do not have permission to manage terminals"},
        {"POST", QStringLiteral("sale-orders/o1/cancel"), QJsonObject{}, "You do not have permission to cancel orders"},
    };
    for (const auto &c : refused) {
        // Puts the path into each failure message of this round, since the expectations below do
        // not name it themselves.
        SCOPED_TRACE(c.path.toStdString());
        service.clearRequests();
        const Fetched f = fetch(QUrl(service.baseUrl() + c.path), cashier, c.method,
                                QJsonDocument(c.body).toJson(QJsonDocument::Compact));
        EXPECT_EQ(f.status, 403);
        const QJsonObject answer = QJsonDocument::fromJson(f.body).object();
        EXPECT_EQ(answer.value(QLatin1String("message")).toString(), QLatin1String(c.message));
        EXPECT_FALSE(answer.value(QLatin1String("message_kh")).toString().isEmpty());
        // The default is true, so an answer that leaves `success` out fails as well.
        EXPECT_FALSE(answer.value(QLatin1String("success")).toBool(true));
    }
    // Nothing changed: the sale is still refundable by the owner, the product keeps its name.
    const Fetched owner = fetch(QUrl(service.baseUrl() + QStringLiteral("pos/sales/%1/refund").arg(saleId)), sellerToken,
                                "POST", QJsonDocument(QJsonObject{{QStringLiteral("reason"), QStringLiteral("Wrong item")}}).toJson());
    // The same refund that the cashier was refused: success here shows that the request itself was
    // sound and that the refused try did not use the sale up.
    EXPECT_EQ(owner.status, 200) << owner.body.toStdString();
    // Read back by id, as a refusal could still have been answered after the product was changed.
    EXPECT_NE(api(QStringLiteral("products/detail?id=") + productId, cashier).toObject().value(QLatin1String("name")).toString(),
              QStringLiteral("Renamed"));
    // The counter's own work is the cashier's: the inbox's read marks go through.
    const Fetched readAll = fetch(QUrl(service.baseUrl() + QStringLiteral("notifications/read-all")), cashier, "PUT");
    EXPECT_EQ(readAll.status, 200);
}

// Payouts and wallet movements reach only the accounts that may see the wallet.
TEST_F(StandInAgreementTest, TheInboxKeepsThePayoutsFromAccountsWithoutTheWallet)
{
    const QByteArray cashier = signIn(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("cashier@zv.local")},
                                                  {QStringLiteral("password"), QStringLiteral("Demo1234!")}});
    // Gathers the different notification types that a token sees. This answer is a page object
    // with its rows under a further `data`, so it is unwrapped once more than a plain list.
    auto types = [&](const QByteArray &token) {
        QSet<QString> out;
        const QJsonValue page = api(QStringLiteral("notifications?page=1&limit=100"), token);
        for (const QJsonValue &entry : page.toObject().value(QLatin1String("data")).toArray())
            out.insert(entry.toObject().value(QLatin1String("type")).toString());
        return out;
    };
    const QSet<QString> owner = types(sellerToken);
    const QSet<QString> counter = types(cashier);
    // The owner must see the payout entries; otherwise their absence from the cashier's inbox
    // would say nothing about filtering.
    EXPECT_TRUE(owner.contains(QStringLiteral("payment_received")));
    EXPECT_TRUE(owner.contains(QStringLiteral("wallet_withdrawal")));
    // A top-up is checked only for its absence here; the owner's inbox is not required to hold
    // one.
    for (const char *type : {"payment_received", "wallet_withdrawal", "wallet_topup"})
        EXPECT_FALSE(counter.contains(QLatin1String(type))) << type;
    // The cashier still gets orders, so an inbox that is empty or wholly hidden does not pass.
    EXPECT_TRUE(counter.contains(QStringLiteral("new_order_seller")));
    // The unread count is the cashier's own inbox's.
    const int ownerUnread = api(QStringLiteral("notifications/unread-count"), sellerToken).toObject().value(QLatin1String("total")).toInt();
    const int cashierUnread = api(QStringLiteral("notifications/unread-count"), cashier).toObject().value(QLatin1String("total")).toInt();
    // Strictly less: a count taken over the owner's inbox for both accounts would be equal and
    // fail.
    EXPECT_LT(cashierUnread, ownerUnread);
}

// A draft the creation page opened and left stays out of the catalogue's list; the drafts tab
// finds it.
TEST_F(StandInAgreementTest, AnOpenDraftIsNotInTheProductList)
{
    // Only a device is sent, so the draft has not been given a name.
    const QString draft = api(QStringLiteral("products/draft"), sellerToken, "POST",
                              QJsonObject{{QStringLiteral("device_id"), QStringLiteral("till-9")}})
                              .toObject()
                              .value(QLatin1String("_id"))
                              .toString();
    ASSERT_FALSE(draft.isEmpty());
    // Sorted with the newest first, so a draft that slipped in would be on this page and not
    // beyond its 100 rows.
    const QJsonArray listed =
        api(QStringLiteral("products?page=1&limit=100&sort_by=created_at&sort_order=desc"), sellerToken).toArray();
    ASSERT_FALSE(listed.isEmpty());
    // The newest listed product has a name, which a draft that was just opened was never given.
    EXPECT_FALSE(listed.first().toObject().value(QLatin1String("name")).toString().isEmpty());
    for (const QJsonValue &row : listed)
        EXPECT_NE(row.toObject().value(QLatin1String("_id")).toString(), draft);
    // The drafts must show it, or a draft that was simply never stored would pass the check above.
    bool found = false;
    for (const QJsonValue &row : api(QStringLiteral("products?page=1&limit=100&status=draft"), sellerToken).toArray())
        found = found || row.toObject().value(QLatin1String("_id")).toString() == draft;
    EXPECT_TRUE(found);
}

// The demo's iced-coffee photo finds the catalogue's iced coffee, which the stock rows hold too,
// with the list's thumbnail.
TEST_F(StandInAgreementTest, TheDemoPhotoFindsAProductThatTheStockRowsHold)
{
    QByteArray jpeg;
    {
        // The inner scope closes the buffer, so `jpeg` is complete before it becomes the body of
        // the form part.
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        standin::standInIcedCoffeePhoto().save(&buffer, "JPEG", 90);
    }
    // The picture travels as a form part, while api() is given JSON bodies here, so the request is
    // built and its answer unwrapped by hand.
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"image\"; filename=\"iced-coffee.jpg\""));
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("image/jpeg"));
    file.setBody(jpeg);
    multipart->append(file);
    QNetworkRequest request(QUrl(service.baseUrl() + QStringLiteral("products/search-by-image")));
    request.setRawHeader("Authorization", "Bearer " + sellerToken);
    QNetworkReply *reply = network.post(request, multipart);
    // The reply takes the multipart as its child, which keeps it alive while it is sent and
    // deletes it along with the reply.
    multipart->setParent(reply);
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    const QJsonArray hits = QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("data")).toArray();
    reply->deleteLater();
    ASSERT_FALSE(hits.isEmpty());
    // A hit wraps its product in an object, and only the first hit counts: the right product in
    // second place would fail.
    const QString found = hits.first().toObject().value(QLatin1String("product")).toObject().value(QLatin1String("_id")).toString();
    EXPECT_EQ(found, u"p-iced-coffee");

    // The stock rows show the thumbnail the product list shows.
    QHash<QString, QJsonValue> listed;
    // Thumbnails by product id. A product without one is stored with an undefined value, which
    // reads as an empty string in the comparison below.
    for (const QJsonValue &row : api(QStringLiteral("products?page=1&limit=100"), sellerToken).toArray())
        listed.insert(row.toObject().value(QLatin1String("_id")).toString(), row.toObject().value(QLatin1String("thumbnail_url")));
    bool stocked = false;
    for (const QJsonValue &row : api(QStringLiteral("inventory?page=1&limit=100"), sellerToken).toArray()) {
        const QJsonObject o = row.toObject();
        const QJsonObject held = o.value(QLatin1String("product")).toObject();
        // Stock rows of products that are not on the list's page, such as drafts, have nothing to
        // be compared with and are passed over.
        if (listed.contains(held.value(QLatin1String("_id")).toString()))
            EXPECT_EQ(held.value(QLatin1String("thumbnail_url")).toString(),
                      listed.value(held.value(QLatin1String("_id")).toString()).toString())
                << held.value(QLatin1String("_id")).toString().toStdString();
        const QJsonValue product = o.value(QLatin1String("product_id"));
        // The field may be a plain id or an object that holds the id, so both forms are read.
        const QString id = product.isObject() ? product.toObject().value(QLatin1String("_id")).toString() : product.toString();
        // Either place may name the product: the row's `product_id` or its embedded product. Once
        // true, the flag stays true.
        stocked = stocked || id == found || o.value(QLatin1String("product")).toObject().value(QLatin1String("_id")).toString() == found;
    }
    EXPECT_TRUE(stocked) << found.toStdString();
}

// A counter sale takes its quantity off the shelf: the selling screen, the stock rows and the
// movement history all show it.
TEST_F(StandInAgreementTest, ACounterSaleTakesItsStockFromTheShelf)
{
    // Reads the stock anew at each call. The -1 keeps a missing product apart from one that is
    // sold out, and it fails the first check below.
    const auto posStock = [&] {
        for (const QJsonValue &row : api(QStringLiteral("pos/products?page=1&limit=100"), sellerToken).toArray())
            if (row.toObject().value(QLatin1String("_id")).toString() == u"p-iced-coffee")
                return row.toObject().value(QLatin1String("stock_qty")).toInt();
        return -1;
    };
    const int before = posStock();
    // The sale takes 2, so more than that must be there for the subtraction to show in full.
    ASSERT_GT(before, 2);
    // The sale is booked on a shift of its own, opened here, so the shift summary read later
    // concerns this test's takings.
    const QString shiftId = api(QStringLiteral("pos/shifts/open"), sellerToken, "POST",
                                QJsonObject{{QStringLiteral("terminal_id"), QStringLiteral("t-agreement")},
                                            {QStringLiteral("cashier_id"), QStringLiteral("u-agreement")},
                                            {QStringLiteral("opening_float"), 10.0}})
                                .toObject()
                                .value(QLatin1String("_id"))
                                .toString();
    ASSERT_FALSE(shiftId.isEmpty());
    // Two pieces at 1.5 make the total of 3.0, the amount by which the cash takings must fall
    // after the refund.
    const QJsonObject sale = api(QStringLiteral("pos/sales"), sellerToken, "POST",
                                 QJsonObject{{QStringLiteral("terminal_id"), QStringLiteral("t-agreement")},
                                             {QStringLiteral("shift_id"), shiftId},
                                             {QStringLiteral("payment_method"), QStringLiteral("cash")},
                                             {QStringLiteral("total"), 3.0},
                                             {QStringLiteral("items"), QJsonArray{QJsonObject{
                                                                           {QStringLiteral("product_id"), QStringLiteral("p-iced-coffee")},
                                                                           {QStringLiteral("quantity"), 2},
                                                                           {QStringLiteral("unit_price"), 1.5}}}}})
                                 .toObject();
    // The stock falls by the quantity of the line: from 40 it would go to 38.
    EXPECT_EQ(posStock(), before - 2);
    const QJsonArray history = api(QStringLiteral("inventory/transactions?page=1&limit=5"), sellerToken).toArray();
    ASSERT_FALSE(history.isEmpty());
    // The first row is taken as the latest movement, so this read must come before the refund adds
    // another.
    const QJsonObject newest = history.first().toObject();
    EXPECT_EQ(newest.value(QLatin1String("transaction_type")).toString(), u"OUT");
    EXPECT_EQ(newest.value(QLatin1String("quantity")).toInt(), 2);
    // The movement carries the receipt number of the sale, which ties it to this sale and not to
    // an earlier one of the same quantity.
    EXPECT_EQ(newest.value(QLatin1String("reference_id")).toString(), sale.value(QLatin1String("receipt_number")).toString());

    // Asks for the summary at each call, as the figures before and after the refund are compared.
    const auto takings = [&] {
        return api(QStringLiteral("pos/shifts/%1/summary").arg(shiftId), sellerToken).toObject();
    };
    // Must be read before the refund, or there would be no difference left to measure.
    const QJsonObject sold = takings();

    // A refund puts it back, and the shift's Z report no longer counts it.
    api(QStringLiteral("pos/sales/%1/refund").arg(sale.value(QLatin1String("_id")).toString()), sellerToken, "POST",
        QJsonObject{{QStringLiteral("reason"), QStringLiteral("Wrong item")}});
    // Back to exactly the first figure, so a refund that returned too little or was applied twice
    // fails.
    EXPECT_EQ(posStock(), before);
    const QJsonObject back = api(QStringLiteral("inventory/transactions?page=1&limit=5"), sellerToken).toArray().first().toObject();
    // The goods come back as a movement of their own, which now leads the history.
    EXPECT_EQ(back.value(QLatin1String("transaction_type")).toString(), u"IN");
    EXPECT_EQ(back.value(QLatin1String("quantity")).toInt(), 2);
    const QJsonObject refunded = takings();
    // One sale fewer and 3.0 less cash, measured against the figures before the refund and not
    // against fixed numbers.
    EXPECT_EQ(refunded.value(QLatin1String("total_sales_count")).toInt(), sold.value(QLatin1String("total_sales_count")).toInt() - 1);
    EXPECT_DOUBLE_EQ(refunded.value(QLatin1String("cash_sales")).toDouble(), sold.value(QLatin1String("cash_sales")).toDouble() - 3.0);
}

// The nearly sold-out coconut has the three left that the README promises.
TEST_F(StandInAgreementTest, TheFreshCoconutHasThreeLeft)
{
    const QJsonObject coconut = api(QStringLiteral("pos/products/barcode/8851234500048"), sellerToken).toObject();
    // A fixed figure, so reseeding this product or selling it in the seed breaks the test on
    // purpose of its promise.
    EXPECT_EQ(coconut.value(QLatin1String("stock_qty")).toInt(), 3);
}

// What a seller creates belongs to the store the seller signed in to, not to the first seeded one.
TEST_F(StandInAgreementTest, CreatedCategoriesBrandsAndProductsCarryTheSignedInStore)
{
    // The other store of the same seller. The token signed for it is what tells the service where
    // new records belong.
    const QString tk = QStringLiteral("65a000000000000000000002");
    const QByteArray token = signIn(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("demo@zv.local")},
                                                {QStringLiteral("password"), QStringLiteral("Demo1234!")},
                                                {QStringLiteral("store_id"), tk}});
    ASSERT_FALSE(token.isEmpty());
    // None of the three bodies sent below names a store, so the id in each answer has to come from
    // the session.
    const QJsonObject category = api(QStringLiteral("categories"), token, "POST",
                                     QJsonObject{{QStringLiteral("name"), QStringLiteral("នំខ្មែរ · Khmer Cakes")}})
                                     .toObject();
    // The answer of the creation itself is checked; the record is not read again from a list.
    EXPECT_EQ(category.value(QLatin1String("store_id")).toString(), tk);
    const QJsonObject brand =
        api(QStringLiteral("brands"), token, "POST", QJsonObject{{QStringLiteral("name"), QStringLiteral("Tonle Sap Crafts")}})
            .toObject();
    EXPECT_EQ(brand.value(QLatin1String("store_id")).toString(), tk);
    const QJsonObject draft =
        api(QStringLiteral("products/draft"), token, "POST", QJsonObject{{QStringLiteral("device_id"), QStringLiteral("till-2")}})
            .toObject();
    EXPECT_EQ(draft.value(QLatin1String("store_id")).toString(), tk);
}

// A product search matches a variant's barcode, and a product just begun has no rating.
TEST_F(StandInAgreementTest, SearchFindsAVariantBarcodeAndANewProductIsUnrated)
{
    QString productId, barcode;
    for (const QJsonValue &row : api(QStringLiteral("products?page=1&limit=100"), sellerToken).toArray()) {
        for (const QJsonValue &variant : row.toObject().value(QLatin1String("variants")).toArray()) {
            const QString own = variant.toObject().value(QLatin1String("barcode")).toString();
            // The variant's barcode must differ from the product's own, or the search could find
            // the product without looking at its variants.
            if (!own.isEmpty() && own != row.toObject().value(QLatin1String("barcode")).toString()) {
                productId = row.toObject().value(QLatin1String("_id")).toString();
                barcode = own;
                // This leaves only the variants of one product; the check after the loop ends the
                // outer one.
                break;
            }
        }
        if (!barcode.isEmpty())
            break;
    }
    ASSERT_FALSE(barcode.isEmpty()) << "the seed has variants with barcodes of their own";
    const QJsonArray found = api(QStringLiteral("products?page=1&limit=20&search=") + barcode, sellerToken).toArray();
    // Exactly one hit, so a search that ignored its term and gave the whole list does not pass.
    ASSERT_EQ(found.size(), 1) << barcode.toStdString();
    EXPECT_EQ(found.first().toObject().value(QLatin1String("_id")).toString(), productId);

    const QJsonObject draft = api(QStringLiteral("products/draft"), sellerToken, "POST",
                                  QJsonObject{{QStringLiteral("device_id"), QStringLiteral("till-1")}})
                                  .toObject();
    // A missing field reads as 0 too, so both an absent rating and one of zero count as unrated.
    EXPECT_EQ(draft.value(QLatin1String("rating_avg")).toDouble(), 0);
    EXPECT_EQ(draft.value(QLatin1String("rating_count")).toDouble(), 0);
}

// Every code the console shows finds its product, whole and only its own: the SKU, the shop code,
// the EAN and a variant's SKU and barcode; and every stock row's codes find the row's product.
TEST_F(StandInAgreementTest, EveryShownCodeFindsItsOwnProductOnly)
{
    // The lower-case repeat shows that case does not matter, and the last two entries lead from a
    // variant's code to the product that holds it.
    const struct {
        const char *code;
        const char *product;
    } cases[] = {
        {"ICED-COFFEE", "p-iced-coffee"}, {"iced-coffee", "p-iced-coffee"}, {"1001", "p-iced-coffee"},
        {"8851234500017", "p-iced-coffee"}, {"8851235003418", "p-tshirt"},  {"TSHIRT-L", "p-tshirt"},
    };
    for (const auto &c : cases) {
        const QJsonArray found =
            api(QStringLiteral("products?page=1&limit=20&search=") + QLatin1String(c.code), sellerToken).toArray();
        // The count comes first: the product in first place with others behind it would not be an
        // exact match.
        ASSERT_EQ(found.size(), 1) << c.code;
        EXPECT_EQ(found.first().toObject().value(QLatin1String("_id")).toString(), QLatin1String(c.product)) << c.code;
    }
    // A piece of a code is no code.
    EXPECT_TRUE(api(QStringLiteral("products?page=1&limit=20&search=885123450001"), sellerToken).toArray().isEmpty());

    // One search follows for each code of each stock row, so this loop sends many requests.
    for (const QJsonValue &value : api(QStringLiteral("inventory?page=1&limit=500"), sellerToken).toArray()) {
        const QJsonObject row = value.toObject();
        const QString productId = row.value(QLatin1String("product_id")).toString();
        // Takes the SKU of the row's product and that of its variant; a row without a variant adds
        // an empty code.
        QStringList codes{row.value(QLatin1String("product")).toObject().value(QLatin1String("sku")).toString()};
        codes << row.value(QLatin1String("product_variant")).toObject().value(QLatin1String("sku")).toString();
        for (const QString &code : codes) {
            // An empty code would be no search at all, and the draft is left out because the
            // product list does not show drafts.
            if (code.isEmpty() || productId == u"p-draft-lotus-tea")
                continue;
            QStringList ids;
            // All the ids found are kept, so that a failure can print what came back in place of
            // the product.
            for (const QJsonValue &hit : api(QStringLiteral("products?page=1&limit=20&search=") + code, sellerToken).toArray())
                ids << hit.toObject().value(QLatin1String("_id")).toString();
            // A short code may also be a piece of other names ("ICE"), never missing its own product.
            EXPECT_TRUE(ids.contains(productId)) << code.toStdString() << " " << ids.join(u',').toStdString();
        }
    }
}

// On hand and reserved of a product (a variant when given) over every warehouse's stock row.
QPair<int, int> stockAndReserved(const QJsonArray &rows, const QString &productId, const QString &variantId)
{
    // Sums both numbers over the matching rows: (5, 1) in one warehouse and (2, 0) in another give
    // (7, 1). Without a matching row the result is (0, 0).
    QPair<int, int> out{0, 0};
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        // A row without a variant reads as an empty id, so an empty `variantId` matches just the
        // rows of the product itself and does not add those of its variants.
        if (row.value(QLatin1String("product_id")).toString() == productId
            && row.value(QLatin1String("variant_id")).toString() == variantId) {
            out.first += row.value(QLatin1String("quantity")).toInt();
            out.second += row.value(QLatin1String("quantity_reserved")).toInt();
        }
    }
    return out;
}

// A transfer shows in both warehouses' histories, and a warehouse code is taken once.
TEST_F(StandInAgreementTest, ATransferShowsInBothWarehousesAndAWarehouseCodeIsTakenOnce)
{
    // Counts the transfers of one warehouse whose reference starts with "TRF"; each comparison
    // adds 1 or 0.
    const auto movementsOf = [&](const char *warehouse) {
        int n = 0;
        for (const QJsonValue &m : api(QStringLiteral("inventory/transactions?page=1&limit=500&transaction_type=TRANSFER&warehouse_id=")
                                           + QLatin1String(warehouse),
                                       sellerToken)
                                       .toArray())
            n += m.toObject().value(QLatin1String("reference_id")).toString().startsWith(u"TRF");
        return n;
    };
    // Moves 3 pieces of a single product, so one movement is expected on each side.
    api(QStringLiteral("warehouses/transfer-stock"), sellerToken, "POST",
        QJsonObject{{QStringLiteral("source_warehouse_id"), QStringLiteral("wh-main")},
                    {QStringLiteral("destination_warehouse_id"), QStringLiteral("wh-toul-kork")},
                    {QStringLiteral("location_id"), QStringLiteral("WH-MAIN-Z1-A1-B1-S1-01")},
                    {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("product_id"), QStringLiteral("p-iced-coffee")},
                                                                     {QStringLiteral("quantity"), 3}}}}});
    // The count is not taken before the transfer, so the seed must hold no such reference for
    // these two warehouses.
    EXPECT_EQ(movementsOf("wh-main"), 1);
    EXPECT_EQ(movementsOf("wh-toul-kork"), 1);

    // Creating and changing a warehouse are tried with the same body, whose code belongs to
    // another warehouse in both cases.
    for (const auto &[method, path] : {std::pair<QByteArray, QString>{"POST", QStringLiteral("warehouses")},
                                       std::pair<QByteArray, QString>{"PATCH", QStringLiteral("warehouses/wh-cold")}}) {
        const Fetched taken = fetch(QUrl(service.baseUrl() + path), sellerToken, method,
                                    QJsonDocument(QJsonObject{{QStringLiteral("name"), QStringLiteral("ឃ្លាំងថ្មី · New Store Room")},
                                                              {QStringLiteral("location_id"), QStringLiteral("loc-riverside")},
                                                              {QStringLiteral("code"), QStringLiteral("wh-main")}})
                                        .toJson(QJsonDocument::Compact));
        // The clash is answered as a conflict, 409, on both routes.
        EXPECT_EQ(taken.status, 409) << path.toStdString();
    }
    // Its own code again is no clash.
    api(QStringLiteral("warehouses/wh-cold"), sellerToken, "PATCH", QJsonObject{{QStringLiteral("code"), QStringLiteral("COLD-01")}});
}

// Confirming an order holds its lines back, completing it takes them off the shelf with an OUT
// movement, and cancelling a confirmed one gives them back.
TEST_F(StandInAgreementTest, AnOrdersMovesHoldBackShipAndGiveBackItsStock)
{
    // Stock is fetched again at each call, as each step below changes it.
    const auto rows = [&] { return api(QStringLiteral("inventory?page=1&limit=500"), sellerToken).toArray(); };
    // Gives product, variant and quantity of an order's first line. An order line holds product
    // and variant as objects, while the stock rows hold plain ids; a line without a variant gives
    // an empty id, which matches stock rows without one.
    const auto firstLine = [&](const QString &orderId) {
        const QJsonObject line =
            api(QStringLiteral("sale-orders/") + orderId, sellerToken).toObject().value(QLatin1String("lines")).toArray().first().toObject();
        return std::tuple{line.value(QLatin1String("product_id")).toObject().value(QLatin1String("_id")).toString(),
                          line.value(QLatin1String("variant_id")).toObject().value(QLatin1String("_id")).toString(),
                          line.value(QLatin1String("quantity")).toInt()};
    };
    // Two drafts with one line each: so-0001 and so-0007.
    for (const char *orderId : {"so-0001", "so-0007"}) {
        const auto [product, variant, quantity] = firstLine(QLatin1String(orderId));
        // Taken before the confirmation; each later figure in this round is worked out from it.
        const QPair<int, int> before = stockAndReserved(rows(), product, variant);
        // There must be more on hand than the line asks for, so that the order can be held back
        // and shipped in full.
        ASSERT_GT(before.first, quantity) << orderId;
        api(QStringLiteral("sale-orders/%1/confirm").arg(QLatin1String(orderId)), sellerToken, "PATCH", QJsonObject{});
        // Confirming leaves the goods on hand and raises only the reserved count: with 10 on hand,
        // none reserved and a line of 2, (10, 0) becomes (10, 2).
        EXPECT_EQ(stockAndReserved(rows(), product, variant), qMakePair(before.first, before.second + quantity)) << orderId;
        // The first order is completed and the second cancelled, so both ways out of the confirmed
        // state are covered.
        if (QLatin1String(orderId) == QLatin1String("so-0001")) {
            api(QStringLiteral("sale-orders/so-0001/status"), sellerToken, "PATCH",
                QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")}});
            // Shipping takes the quantity off both counts: (10, 2) becomes (8, 0), so the
            // reservation ends together with the stock.
            EXPECT_EQ(stockAndReserved(rows(), product, variant), qMakePair(before.first - quantity, before.second)) << orderId;
            const QJsonArray outs = api(QStringLiteral("inventory/transactions?page=1&limit=5&transaction_type=OUT"), sellerToken).toArray();
            ASSERT_FALSE(outs.isEmpty());
            // The latest OUT movement must carry the quantity of the line that was just shipped.
            EXPECT_EQ(outs.first().toObject().value(QLatin1String("quantity")).toInt(), quantity);
        } else {
            api(QStringLiteral("sale-orders/so-0007/cancel"), sellerToken, "POST",
                QJsonObject{{QStringLiteral("reason"), QStringLiteral("អតិថិជនបោះបង់ · Customer changed their mind")}});
            // Cancelling undoes only the reservation: (10, 2) goes back to (10, 0).
            EXPECT_EQ(stockAndReserved(rows(), product, variant), before) << orderId;
        }
    }
}

// A SKU or barcode names one product of the store: the seed holds each once, and a save that
// would give another product's (or variant's) code is refused, while a product's own code is not.
TEST_F(StandInAgreementTest, ASkuOrBarcodeOfAnotherProductIsRefused)
{
    // Maps each code to the product that holds it. SKUs and barcodes share the map, so a SKU that
    // equals another product's barcode counts as a clash too.
    QHash<QString, QString> holder;
    for (const QJsonValue &value : api(QStringLiteral("products?page=1&limit=100"), sellerToken).toArray()) {
        const QJsonObject p = value.toObject();
        // The product and its variants are treated alike, as each of them may carry codes.
        QList<QJsonObject> carriers{p};
        for (const QJsonValue &v : p.value(QLatin1String("variants")).toArray())
            carriers << v.toObject();
        for (const QJsonObject &c : carriers)
            for (const char *kind : {"sku", "barcode"}) {
                // Upper case folds the spellings together, so codes that differ only in case count
                // as the same.
                const QString code = c.value(QLatin1String(kind)).toString().toUpper();
                if (code.isEmpty())
                    continue;
                const QString id = p.value(QLatin1String("_id")).toString();
                // An unseen code falls back to this product's id and passes. A known code passes
                // only for the same product, so a variant may repeat its own product's code.
                EXPECT_EQ(holder.value(code, id), id) << code.toStdString() << " twice";
                holder.insert(code, p.value(QLatin1String("_id")).toString());
            }
    }
    // Gives only the HTTP status; a refusal is an expected result here, so fetch() is used and not
    // api().
    const auto status = [&](const QByteArray &method, const QString &path, const QJsonObject &body) {
        return fetch(QUrl(service.baseUrl() + path), sellerToken, method, QJsonDocument(body).toJson(QJsonDocument::Compact)).status;
    };
    // One draft serves for all the creations below. The refused ones must leave it usable, since
    // the last line creates the product from it.
    const QString draft = api(QStringLiteral("products/draft"), sellerToken, "POST",
                              QJsonObject{{QStringLiteral("device_id"), QStringLiteral("till-9")}})
                              .toObject()
                              .value(QLatin1String("_id"))
                              .toString();
    const QJsonObject named{{QStringLiteral("name"), QStringLiteral("កាហ្វេខ្មៅ · Black Coffee")}};
    // Takes the object by value, so `named` stays as it is and each case adds just its own field.
    const auto with = [](QJsonObject o, const char *key, const QJsonValue &value) {
        o.insert(QLatin1String(key), value);
        return o;
    };
    // The SKU is that of the iced coffee in lower case, so the check must ignore case.
    EXPECT_EQ(status("POST", QStringLiteral("products/") + draft, with(named, "sku", QStringLiteral("iced-coffee"))), 409);
    // This barcode belongs to a variant of another product, not to a product itself.
    EXPECT_EQ(status("POST", QStringLiteral("products/") + draft, with(named, "barcode", QStringLiteral("8851235003418"))), 409);
    // Both variants are new, but they share one barcode, so the clash lies inside the request
    // itself.
    EXPECT_EQ(status("POST", QStringLiteral("products/") + draft,
                     with(named, "variants",
                          QJsonArray{QJsonObject{{QStringLiteral("sku"), QStringLiteral("BLACK-S")}, {QStringLiteral("barcode"), QStringLiteral("1")}},
                                     QJsonObject{{QStringLiteral("sku"), QStringLiteral("BLACK-M")}, {QStringLiteral("barcode"), QStringLiteral("1")}}})),
              409);
    EXPECT_EQ(status("PATCH", QStringLiteral("products/p-iced-tea"), QJsonObject{{QStringLiteral("barcode"), QStringLiteral("8851234500017")}}), 409);
    // The SKU is held by a variant of the same product: siblings may not share a code either.
    EXPECT_EQ(status("POST", QStringLiteral("products/p-tshirt/variants"), QJsonObject{{QStringLiteral("sku"), QStringLiteral("TSHIRT-M")}}), 409);
    EXPECT_EQ(status("PATCH", QStringLiteral("products/p-tshirt/variants/p-tshirt-l"), QJsonObject{{QStringLiteral("barcode"), QStringLiteral("8851235003418")}}), 409);
    // Its own codes again, and a free one, are saved.
    EXPECT_EQ(status("PATCH", QStringLiteral("products/p-iced-coffee"),
                     QJsonObject{{QStringLiteral("sku"), QStringLiteral("ICED-COFFEE")}, {QStringLiteral("barcode"), QStringLiteral("8851234500017")}}),
              200);
    EXPECT_EQ(status("PATCH", QStringLiteral("products/p-tshirt/variants/p-tshirt-l"), QJsonObject{{QStringLiteral("barcode"), QStringLiteral("8851235003425")}}), 200);
    // Last, because it turns the draft into a product; it also shows that the refusals above came
    // from the codes and not from the draft.
    EXPECT_EQ(status("POST", QStringLiteral("products/") + draft, with(named, "sku", QStringLiteral("BLACK-COFFEE"))), 200);
}

// A unit's name says one unit: a new or renamed unit may not take another's name, in any case
// or spacing, a global unit's neither; keeping its own name is no clash.
TEST_F(StandInAgreementTest, AUnitNameIsTakenOnce)
{
    // Returns the status alone, since both refusals and successes are compared by number.
    const auto status = [&](const QByteArray &method, const QString &path, const QJsonObject &body) {
        return fetch(QUrl(service.baseUrl() + path), sellerToken, method, QJsonDocument(body).toJson(QJsonDocument::Compact)).status;
    };
    // Symbol and type are the same for each unit, so the cases differ only in name and code.
    const auto unit = [](const char *name, const char *code) {
        return QJsonObject{{QStringLiteral("name"), QLatin1String(name)}, {QStringLiteral("code"), QLatin1String(code)},
                           {QStringLiteral("symbol"), QStringLiteral("u")}, {QStringLiteral("unit_type"), QStringLiteral("pack")}};
    };
    // Spaces around the name and its letter case must not make it a new one. The code differs from
    // the name, so the refusal has to come from the name.
    EXPECT_EQ(status("POST", QStringLiteral("units"), unit(" bundle ", "BDL2")), 409);
    EXPECT_EQ(status("POST", QStringLiteral("units"), unit("KILOGRAM", "KG2")), 409);
    // This name is free and is answered with 201; the renaming below relies on it being taken from
    // here on.
    EXPECT_EQ(status("POST", QStringLiteral("units"), unit("Bowl", "BOWL")), 201);
    QString sack;
    // The seeded unit is found by its code, because its id is not known beforehand.
    for (const QJsonValue &u : api(QStringLiteral("units?include_global=true"), sellerToken).toArray())
        if (u.toObject().value(QLatin1String("code")).toString() == u"SACK")
            sack = u.toObject().value(QLatin1String("_id")).toString();
    ASSERT_FALSE(sack.isEmpty());
    // Clashes with the "Bowl" created above, again in another case, so a unit added at run time
    // counts like a seeded one.
    EXPECT_EQ(status("PUT", QStringLiteral("units/") + sack, QJsonObject{{QStringLiteral("name"), QStringLiteral("bowl")}}), 409);
    // A unit that is compared with itself would be refused here; its own name has to be left out
    // of the check.
    EXPECT_EQ(status("PUT", QStringLiteral("units/") + sack, QJsonObject{{QStringLiteral("name"), QStringLiteral("Sack")}}), 200);
}

} // namespace
} // namespace zv::testing
