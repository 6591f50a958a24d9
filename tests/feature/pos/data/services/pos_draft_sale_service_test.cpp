/*
 * Checks how saved carts survive storage and how the service lists, filters, deletes and names
 * them. The model tests turn a small cart into JSON text and back, then damage that text key by
 * key to see what the reader tolerates. The service tests share a fixture that puts a string box
 * in a temporary directory behind the service and gives it a clock the test can move. Some drafts
 * go in through the service and one broken text goes straight into the box, so skipping on load
 * can be told apart from deleting.
 */
#include "core/storage/box_store.h"
#include "core/utils/json_read.h"
#include "core/utils/money.h"
#include "feature/pos/data/services/pos_draft_sale_service.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Builds a cart with one line of quantity 1 whose price, line total, subtotal and total are the
// same cents, so the sums agree. The minute moves only the update time: minute 9 gives 09:09
// against a creation time of 09:00, which is what the ordering test relies on.
PosDraftSaleModel draft(const QString &id, double total, qint64 minute)
{
    PosDraftSaleModel d;
    d.id = id;
    d.createdAt = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
    d.updatedAt = d.createdAt.addSecs(minute * 60);
    const money::Cents cents = money::centsFromDollars(total);
    d.items = {PosCartItemEntity{QStringLiteral("p1"), {}, QStringLiteral("Tea"), {}, {}, 1, cents, 0, cents, {}}};
    d.totalCents = cents;
    d.subtotalCents = cents;
    d.cashierId = QStringLiteral("c1");
    d.terminalId = QStringLiteral("t1");
    return d;
}

// Parses the draft's own JSON, drops one top-level key and prints it again, so the result differs
// from a valid draft by that key alone.
QString stripped(const PosDraftSaleModel &d, const QString &key)
{
    QJsonObject o = QJsonDocument::fromJson(d.toJsonString().toUtf8()).object();
    o.remove(key);
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

TEST(PosDraftSaleModel, JsonKeepsEveryKeyInOrderAndReadsBack)
{
    PosDraftSaleModel d = draft(QStringLiteral("draft_1"), 27, 0);
    d.customer = PosCustomerEntity{QStringLiteral("cu"), QStringLiteral("Alice"), {}, {}, {}, 3, 0.5};
    const QByteArray text = d.toJsonString().toUtf8();
    const QStringList keys{QStringLiteral("id"), QStringLiteral("created_at"), QStringLiteral("updated_at"), QStringLiteral("items"),
                           QStringLiteral("customer"), QStringLiteral("coupon_code"), QStringLiteral("loyalty_points_used"),
                           QStringLiteral("subtotal"), QStringLiteral("discount_amount"), QStringLiteral("tax_amount"),
                           QStringLiteral("total"), QStringLiteral("cashier_id"), QStringLiteral("cashier_name"),
                           QStringLiteral("terminal_id"), QStringLiteral("shift_id"), QStringLiteral("notes")};
    // Starting at -1 makes a missing key fail too: indexOf then returns -1, which is not greater
    // than any earlier position. The quotes and colon in the search text keep "total" from
    // matching inside "subtotal" or "line_total".
    qsizetype at = -1;
    for (const QString &key : keys) {
        const qsizetype next = text.indexOf(QByteArray("\"" + key.toUtf8() + "\":"));
        EXPECT_GT(next, at) << key.toStdString();
        at = next;
    }
    // An unset optional is written as an explicit null instead of being left out, both here and
    // inside the cart line below.
    EXPECT_TRUE(text.contains("\"notes\":null"));
    EXPECT_TRUE(text.contains("{\"product_id\":\"p1\",\"variant_id\":null,\"name\":\"Tea\",\"variant_name\":null,\"sku\":null,\"qty\":1,"));
    EXPECT_EQ(PosDraftSaleModel::fromJsonString(d.toJsonString()), d);
}

TEST(PosDraftSaleModel, ReadingRules)
{
    const PosDraftSaleModel d = draft(QStringLiteral("d"), 5, 0);
    // A draft without items reads as an empty cart, while a missing total or creation time makes
    // the whole read throw.
    EXPECT_TRUE(PosDraftSaleModel::fromJsonString(stripped(d, QStringLiteral("items"))).items.isEmpty());
    EXPECT_THROW(PosDraftSaleModel::fromJsonString(stripped(d, QStringLiteral("total"))), json::JsonReadError);
    EXPECT_THROW(PosDraftSaleModel::fromJsonString(stripped(d, QStringLiteral("created_at"))), json::JsonReadError);

    QJsonObject o = QJsonDocument::fromJson(d.toJsonString().toUtf8()).object();
    // A quantity of 2.9 is cut to 2, not rounded to 3, and with no other picture key present the
    // thumbnail address fills imageUrl. The absent variant and sku keys do not stop the read.
    o.insert(QStringLiteral("items"), QJsonDocument::fromJson(R"([{"product_id": "p", "name": "n", "qty": 2.9,
        "unit_price": 1, "discount_pct": 0, "line_total": 2, "thumbnail_url": "t.png"}])").array());
    const PosDraftSaleModel read = PosDraftSaleModel::fromJson(o);
    EXPECT_EQ(read.items.first().qty, 2);
    EXPECT_EQ(read.items.first().imageUrl, QStringLiteral("t.png"));
    // A customer may be missing altogether, but one that is present with nothing but a name is
    // refused, and the draft with it.
    o.insert(QStringLiteral("customer"), QJsonObject{{QStringLiteral("name"), QStringLiteral("x")}});
    EXPECT_THROW(PosDraftSaleModel::fromJson(o), json::JsonReadError);
}

TEST(PosDraftSaleModel, Summary)
{
    EXPECT_EQ(draft(QStringLiteral("d"), 5, 0).summary(), QStringLiteral("1 item \u2013 $5.00"));
    PosDraftSaleModel three = draft(QStringLiteral("d"), 27, 0);
    // Still one cart line, now of quantity 3: the summary counts pieces, not lines, and takes its
    // amount from the stored total, which stays at 27.00.
    three.items.first().qty = 3;
    EXPECT_EQ(three.summary(), QStringLiteral("3 items \u2013 $27.00"));
}

class PosDraftSaleServiceTest : public ::testing::Test {
protected:
    // Members are built in this order and each needs the one before: the directory holds the
    // store, the store opens the box, the box feeds the service.
    QTemporaryDir dir;
    BoxStore store{dir.path() + QStringLiteral("/boxes"), dir.path() + QStringLiteral("/fallback")};
    std::shared_ptr<StringBox> box = store.openStringBox(QStringLiteral("pos_drafts"));
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1700000000000);
    // The clock reads the member on each call, so a test moves the service's time by assigning to
    // now.
    PosDraftSaleService service{box, [this] { return now; }};
};

TEST_F(PosDraftSaleServiceTest, ListsReadableDraftsNewestFirstAndFiltered)
{
    PosDraftSaleModel alice = draft(QStringLiteral("a"), 27, 1);
    alice.customer = PosCustomerEntity{QStringLiteral("cu"), QStringLiteral("Alice"), {}, {}, {}, 0, 0};
    PosDraftSaleModel newer = draft(QStringLiteral("b"), 5, 9);
    PosDraftSaleModel otherTill = draft(QStringLiteral("c"), 5, 5);
    otherTill.terminalId = QStringLiteral("t2");
    for (const auto &d : {alice, newer, otherTill})
        testing::await(service.saveDraft(d));
    // Written past the service because saveDraft takes a complete model; this text lacks its total
    // and cannot be read back.
    box->put(QStringLiteral("broken"), stripped(newer, QStringLiteral("total")));

    const auto ids = [](const QList<PosDraftSaleModel> &drafts) {
        QStringList out;
        for (const auto &d : drafts)
            out << d.id;
        return out;
    };
    // Draft c belongs to the other terminal and drops out; b, updated at minute 9, comes before a
    // at minute 1.
    EXPECT_EQ(ids(service.loadDrafts(QStringLiteral("c1"), QStringLiteral("t1"))), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
    // Both nullopt and an empty string switch a filter off, so c at minute 5 now stands between
    // the two.
    EXPECT_EQ(ids(service.loadDrafts(std::nullopt, QString())),
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    // The search text matches part of the amount, here 27.00, and below part of the customer's
    // name regardless of case.
    EXPECT_EQ(ids(service.loadDrafts(QStringLiteral("c1"), QStringLiteral("t1"), QStringLiteral("27.0"))), QStringList{QStringLiteral("a")});
    EXPECT_EQ(ids(service.loadDrafts(QStringLiteral("c1"), QStringLiteral("t1"), QStringLiteral("ALI"))), QStringList{QStringLiteral("a")});
    EXPECT_TRUE(service.loadDrafts(QStringLiteral("c9"), std::nullopt).isEmpty());
    // The unreadable entry was passed over in the lists above but must stay stored.
    EXPECT_TRUE(box->contains(QStringLiteral("broken")));

    testing::await(service.deleteDraft(QStringLiteral("a")));
    // Deleting an id that was never saved has to finish quietly.
    testing::await(service.deleteDraft(QStringLiteral("missing")));
    EXPECT_FALSE(box->contains(QStringLiteral("a")));
}

TEST_F(PosDraftSaleServiceTest, DraftIdsDoNotCollide)
{
    const QString first = service.newDraftId();
    EXPECT_EQ(first, QStringLiteral("draft_1700000000000"));
    // The first id was never saved, so the service has to remember what it handed out to avoid
    // repeating it within the same millisecond.
    const QString second = service.newDraftId();
    EXPECT_NE(second, first);
    EXPECT_TRUE(second.startsWith(QStringLiteral("draft_1700000000000_")));
    now = now.addMSecs(1);
    // This id is taken in the box, not handed out by the service, so the box has to be consulted
    // as well; the clash is solved with the suffix _1.
    testing::await(service.saveDraft(draft(QStringLiteral("draft_1700000000001"), 1, 0)));
    EXPECT_EQ(service.newDraftId(), QStringLiteral("draft_1700000000001_1"));
}

} // namespace
} // namespace zv
