/*
 * Covers parsing of a sale's payment data and the text built from it, plus terminal status parsing
 * and cart line copies. JSON literals go through the payment helper into an entity, which then
 * yields a one-line list subtitle or labelled detail rows. Both outputs are chosen by the payment
 * method passed in, not by which fields happen to be filled. Parsing is lenient, so much of what
 * is checked is which value takes the place of a missing or unreadable one.
 */
#include "core/utils/json_read.h"
#include "feature/pos/domain/entities/pos_entities.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace zv {
namespace {

// Dereferences the optional unchecked, which holds because object() returns an object even for
// malformed text. A broken literal thus gives a default entity, not a crash.
PosSalePaymentEntity payment(const char *json)
{
    return *PosSalePaymentEntity::tryParse(QJsonDocument::fromJson(QByteArray(json)).object());
}

using Rows = QList<std::pair<QString, QString>>;

TEST(PosSalePayment, TryParseReadsObjectsOnly)
{
    EXPECT_FALSE(PosSalePaymentEntity::tryParse(QJsonValue(QStringLiteral("x"))));
    EXPECT_FALSE(PosSalePaymentEntity::tryParse(QJsonArray{}));
    EXPECT_EQ(payment("{}"), PosSalePaymentEntity{});

    // The short keys id, amount, currency and status stand in for the longer names used in the
    // tests below, and a numeric string is accepted as an amount.
    const PosSalePaymentEntity p = payment(
        R"({"id": "b1", "transaction_id": "t", "amount": "2.5", "currency": "USD", "status": "paid",
            "split_payments": [{"method": "CARD", "amount": "x"}, {"amount": 3}, 7]})");
    EXPECT_EQ(p.bakongPaymentId, QStringLiteral("b1"));
    // transaction_id is not accepted as a short form of bakong_transaction_id, so the field stays
    // unset.
    EXPECT_EQ(p.bakongTransactionId, std::nullopt);
    EXPECT_EQ(p.paidAmount, 2.5);
    EXPECT_EQ(p.paidCurrency, QStringLiteral("USD"));
    EXPECT_EQ(p.paymentStatus, QStringLiteral("paid"));
    ASSERT_TRUE(p.splitPayments);
    // The bare 7 is dropped because it is no object, while incomplete objects are kept: the amount
    // "x" becomes 0 and a missing method becomes cash.
    ASSERT_EQ(p.splitPayments->size(), 2);
    EXPECT_EQ(p.splitPayments->at(0), (PosSplitPaymentLine{PosPaymentMethod::card, 0.0}));
    EXPECT_EQ(p.splitPayments->at(1), (PosSplitPaymentLine{PosPaymentMethod::cash, 3.0}));
}

TEST(PosSalePayment, ListSubtitlesPerMethod)
{
    struct Row {
        PosPaymentMethod method;
        const char *json;
        QString expected;
    };
    // Absent parts vanish along with their separator, and the time comes last. Zero change is left
    // out. A QR amount with a currency prints as 4100 KHR, without one as 2.50. The 11-character
    // transaction id is cut to an ellipsis and its last 8 characters, whereas 10 characters still
    // fit whole; a blank id counts as absent. An empty split list leaves just method and time.
    const Row rows[] = {
        {PosPaymentMethod::cash, R"({"cash_received": 20, "change_given": 4.5})",
         QStringLiteral("CASH · Received $20.00 · Change $4.50 · 14:05")},
        {PosPaymentMethod::cash, R"({"cash_received": 5, "change_given": 0})", QStringLiteral("CASH · Received $5.00 · 14:05")},
        {PosPaymentMethod::card, R"({})", QStringLiteral("CARD · 14:05")},
        {PosPaymentMethod::card, R"({"card_last4": "4242", "card_auth_code": "A1"})",
         QStringLiteral("CARD · •••• 4242 · Auth A1 · 14:05")},
        {PosPaymentMethod::qr, R"({"paid_amount": 4100, "paid_currency": " KHR ", "bakong_transaction_id": "abcdefghijk"})",
         QStringLiteral("QR · 4100 KHR · TX …defghijk · 14:05")},
        {PosPaymentMethod::qr, R"({"amount": 2.5, "bakong_transaction_id": "abcdefghij"})",
         QStringLiteral("QR · 2.50 · TX abcdefghij · 14:05")},
        {PosPaymentMethod::qr, R"({"bakong_transaction_id": "   "})", QStringLiteral("QR · 14:05")},
        {PosPaymentMethod::split, R"({"split_payments": []})", QStringLiteral("SPLIT · 14:05")},
        {PosPaymentMethod::split, R"({"split_payments": [{"method": "cash", "amount": 3}, {"method": "card", "amount": 2.5}]})",
         QStringLiteral("SPLIT · CASH $3.00 + CARD $2.50 · 14:05")},
    };
    for (const Row &row : rows) {
        // All rows share one EXPECT, so the trace is what tells which JSON failed.
        SCOPED_TRACE(row.json);
        EXPECT_EQ(payment(row.json).buildListSubtitle(row.method, QStringLiteral("14:05")), row.expected);
    }
    // A sale without payment details must still give a subtitle, built from its own method and the
    // time.
    PosSaleEntity bare;
    bare.paymentMethod = PosPaymentMethod::card;
    EXPECT_EQ(bare.paymentListSubtitle(QStringLiteral("09:00")), QStringLiteral("CARD · 09:00"));
}

TEST(PosSalePayment, DetailRowsShowOnlyTheSaleMethodsFields)
{
    // Holds cash, card and QR fields at once, so a row leaking in from another method would show
    // up in the comparisons.
    const PosSalePaymentEntity p = payment(
        R"({"cash_received": 10, "change_given": 0, "card_last4": "4242", "paid_amount": 12, "paid_currency": "USD",
            "payment_status": "paid", "bakong_transaction_id": "tx", "bakong_payment_id": "pid", "md5": "m"})");
    // Zero change gets no row here either, as in the subtitle.
    EXPECT_EQ(p.detailRows(PosPaymentMethod::cash),
              (Rows{{QStringLiteral("Method"), QStringLiteral("CASH")}, {QStringLiteral("Cash received"), QStringLiteral("$10.00")}}));
    // Row order is part of the comparison. The status is shown in upper case although it is stored
    // as "paid".
    EXPECT_EQ(p.detailRows(PosPaymentMethod::qr),
              (Rows{{QStringLiteral("Method"), QStringLiteral("QR")},
                    {QStringLiteral("Paid amount"), QStringLiteral("12 USD")},
                    {QStringLiteral("Status"), QStringLiteral("PAID")},
                    {QStringLiteral("Bakong TX"), QStringLiteral("tx")},
                    {QStringLiteral("Payment ID"), QStringLiteral("pid")},
                    {QStringLiteral("MD5"), QStringLiteral("m")}}));
    EXPECT_EQ(payment("{}").detailRows(PosPaymentMethod::card), (Rows{{QStringLiteral("Method"), QStringLiteral("CARD")}}));
}

TEST(PosEntities, TerminalStatusAndCartLineCopies)
{
    EXPECT_EQ(posTerminalStatusFromString(QStringLiteral("ACTIVE")), PosTerminalStatus::active);
    EXPECT_EQ(posTerminalStatusFromString(std::nullopt), PosTerminalStatus::active);
    // Unknown text and a missing value both count as active, so a new status word has to be added
    // to the parser before it has any effect. Matching ignores case.
    EXPECT_EQ(posTerminalStatusFromString(QStringLiteral("paused")), PosTerminalStatus::active);
    EXPECT_EQ(posTerminalStatusFromString(QStringLiteral("Inactive")), PosTerminalStatus::inactive);

    // Initialised by position, so adding or reordering a field in the entity shifts these values.
    const PosCartItemEntity line{QStringLiteral("p"), QStringLiteral("v"), QStringLiteral("Tea"), {}, {}, 2, 150, 10, 270, {}};
    const PosCartItemEntity copy = line.copyWith(900);
    // copyWith takes the total as given and does not recompute it from quantity and price. Putting
    // the old total back restores equality, which shows the other fields were carried over.
    EXPECT_EQ(copy.lineTotalCents, 900);
    EXPECT_EQ(copy.copyWith(line.lineTotalCents), line);
    EXPECT_EQ(line.copyWith(100, 5, 0.0).qty, 5);
    EXPECT_EQ(line.grossCents(), 300);
    // Gross is 2 × 150 = 300, and the total of 270 leaves a discount of 30.
    EXPECT_EQ(line.discountCents(), 30);
}

} // namespace
} // namespace zv
