/*
 * Reads the payment block of a sale answer into optional fields and turns those fields into text
 * for the sale list and the sale details. tryParse fills a PosSalePaymentEntity; buildListSubtitle
 * and detailRows then pick which fields to show by the payment method the caller passes, not by
 * which fields are present, so details belonging to another method stay hidden.
 * paymentListSubtitle passes the sale's own method and still gives a line when the sale has no
 * payment block. The formatting methods change nothing, so they can be called in any order.
 */
#include "feature/pos/domain/entities/pos_entities.h"

#include "core/utils/json_number.h"
#include "core/utils/json_read.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cmath>

namespace zv {

namespace {

const QString kSeparator = QStringLiteral(" \u00B7 ");

// QString::number ignores the user's locale, so the decimal sign is a point and thousands are not
// grouped: 1234.5 gives "1234.50".
QString posEntitiesMoney(double amount)
{
    return QString::number(amount, 'f', 2);
}

// Letter case is ignored, and absent or unknown text counts as cash, so a split line with an
// unfamiliar method is still listed with its amount.
PosPaymentMethod parseMethod(const std::optional<QString> &text)
{
    const QString lower = text.value_or(QString()).toLower();
    if (lower == QLatin1String("card"))
        return PosPaymentMethod::card;
    if (lower == QLatin1String("qr"))
        return PosPaymentMethod::qr;
    if (lower == QLatin1String("split"))
        return PosPaymentMethod::split;
    return PosPaymentMethod::cash;
}

// Only the length counts: text made of spaces is non-empty here.
bool nonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

PosTerminalStatus posTerminalStatusFromString(const std::optional<QString> &text)
{
    // The presence test must come first, as it keeps an absent text from being dereferenced.
    return text && text->toLower() == QLatin1String("inactive") ? PosTerminalStatus::inactive
                                                               : PosTerminalStatus::active;
}

QString posPaymentMethodLabel(PosPaymentMethod method)
{
    return toWire(method).toUpper();
}

PosCartItemEntity PosCartItemEntity::copyWith(money::Cents newLineTotal, std::optional<qint64> newQty,
                                              std::optional<double> newDiscountPct) const
{
    // Starting from a full copy keeps product, price and names. Nothing is recalculated, so the
    // caller must pass a total that fits the new quantity and discount: at 500 cents each,
    // copyWith(1350, 3) leaves a gross of 1500 and a discount of 150.
    PosCartItemEntity out = *this;
    out.lineTotalCents = newLineTotal;
    out.qty = newQty.value_or(qty);
    out.discountPct = newDiscountPct.value_or(discountPct);
    return out;
}

std::optional<PosSalePaymentEntity> PosSalePaymentEntity::tryParse(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    PosSalePaymentEntity p;
    p.cashReceived = json::toDecimal(o.value(QLatin1String("cash_received")));
    p.changeGiven = json::toDecimal(o.value(QLatin1String("change_given")));
    p.cardLast4 = json::valueText(json::pick(o, "card_last4"));
    p.cardAuthCode = json::valueText(json::pick(o, "card_auth_code"));
    p.bakongPaymentId = json::valueText(json::pick(o, {"bakong_payment_id", "id"}));
    p.bakongTransactionId = json::valueText(json::pick(o, "bakong_transaction_id"));
    p.md5 = json::valueText(json::pick(o, "md5"));
    p.paidAmount = json::toDecimal(json::pick(o, {"paid_amount", "amount"}));
    p.paidCurrency = json::valueText(json::pick(o, {"paid_currency", "currency"}));
    p.paymentStatus = json::valueText(json::pick(o, {"payment_status", "status"}));
    const QJsonValue split = o.value(QLatin1String("split_payments"));
    // Without an array splitPayments stays none, while an empty array gives an empty list.
    // Elements that are not objects are skipped, and a line without a readable amount is kept at
    // 0.
    if (split.isArray()) {
        QList<PosSplitPaymentLine> lines;
        for (const QJsonValue &element : split.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject line = element.toObject();
            lines.append(PosSplitPaymentLine{parseMethod(json::strictString(line, "method")),
                                             json::toDecimal(line.value(QLatin1String("amount"))).value_or(0.0)});
        }
        p.splitPayments = lines;
    }
    return p;
}

std::optional<QString> PosSalePaymentEntity::paidAmountLabel() const
{
    if (!paidAmount)
        return std::nullopt;
    const double amount = *paidAmount;
    // Infinity equals its own truncation, so the finite test keeps it out of the whole-number
    // branch. The test uses the unrounded amount: 2.999 is not whole and gives "3.00".
    QString text = std::isfinite(amount) && amount == std::trunc(amount)
                       ? QString::number(amount, 'f', 0)
                       : posEntitiesMoney(amount);
    const QString currency = paidCurrency.value_or(QString()).trimmed();
    if (!currency.isEmpty())
        text += QLatin1Char(' ') + currency;
    return text;
}

std::optional<QString> PosSalePaymentEntity::transactionHint() const
{
    if (!bakongTransactionId)
        return std::nullopt;
    const QString id = bakongTransactionId->trimmed();
    if (id.isEmpty())
        return std::nullopt;
    // The limit of 10 ensures that cutting really shortens: 11 characters become 9, the ellipsis
    // included.
    if (id.size() > 10)
        return QStringLiteral("\u2026") + id.right(8);
    return id;
}

QString PosSalePaymentEntity::buildListSubtitle(PosPaymentMethod method, const QString &timeText) const
{
    // The method comes first and the time last, whatever is missing between them; 20 received with
    // 3.5 change adds "Received $20.00" and "Change $3.50".
    QStringList parts{posPaymentMethodLabel(method)};
    switch (method) {
    case PosPaymentMethod::cash:
        if (cashReceived)
            parts << QStringLiteral("Received $") + posEntitiesMoney(*cashReceived);
        if (changeGiven && *changeGiven > 0)
            parts << QStringLiteral("Change $") + posEntitiesMoney(*changeGiven);
        break;
    case PosPaymentMethod::card:
        if (nonEmpty(cardLast4))
            parts << QStringLiteral("\u2022\u2022\u2022\u2022 ") + *cardLast4;
        if (nonEmpty(cardAuthCode))
            parts << QStringLiteral("Auth ") + *cardAuthCode;
        break;
    case PosPaymentMethod::qr:
        if (const auto label = paidAmountLabel())
            parts << *label;
        if (const auto hint = transactionHint())
            parts << QStringLiteral("TX ") + *hint;
        break;
    case PosPaymentMethod::split:
        // An empty list would join to an empty part and leave two separators side by side. The
        // lines form one part, joined with " + ".
        if (splitPayments && !splitPayments->isEmpty()) {
            QStringList lines;
            for (const PosSplitPaymentLine &line : *splitPayments)
                lines << posPaymentMethodLabel(line.method) + QStringLiteral(" $") + posEntitiesMoney(line.amount);
            parts << lines.join(QStringLiteral(" + "));
        }
        break;
    }
    parts << timeText;
    return parts.join(kSeparator);
}

QList<std::pair<QString, QString>> PosSalePaymentEntity::detailRows(PosPaymentMethod method) const
{
    // The method row is added unconditionally, so the result is never empty.
    QList<std::pair<QString, QString>> rows{{QStringLiteral("Method"), posPaymentMethodLabel(method)}};
    switch (method) {
    case PosPaymentMethod::cash:
        if (cashReceived)
            rows.append({QStringLiteral("Cash received"), QStringLiteral("$") + posEntitiesMoney(*cashReceived)});
        if (changeGiven && *changeGiven > 0)
            rows.append({QStringLiteral("Change given"), QStringLiteral("$") + posEntitiesMoney(*changeGiven)});
        break;
    case PosPaymentMethod::card:
        if (nonEmpty(cardLast4))
            rows.append({QStringLiteral("Card"), QStringLiteral("\u2022\u2022\u2022\u2022 ") + *cardLast4});
        if (nonEmpty(cardAuthCode))
            rows.append({QStringLiteral("Auth code"), *cardAuthCode});
        break;
    case PosPaymentMethod::qr:
        if (const auto label = paidAmountLabel())
            rows.append({QStringLiteral("Paid amount"), *label});
        if (nonEmpty(paymentStatus))
            rows.append({QStringLiteral("Status"), paymentStatus->toUpper()});
        // The id is shown whole and untrimmed here, unlike the shortened hint in the list
        // subtitle.
        if (nonEmpty(bakongTransactionId))
            rows.append({QStringLiteral("Bakong TX"), *bakongTransactionId});
        if (nonEmpty(bakongPaymentId))
            rows.append({QStringLiteral("Payment ID"), *bakongPaymentId});
        if (nonEmpty(md5))
            rows.append({QStringLiteral("MD5"), *md5});
        break;
    case PosPaymentMethod::split:
        // Two lines with the same method give two rows with the same label, so labels are not
        // unique keys.
        if (splitPayments)
            for (const PosSplitPaymentLine &line : *splitPayments)
                rows.append({posPaymentMethodLabel(line.method), QStringLiteral("$") + posEntitiesMoney(line.amount)});
        break;
    }
    return rows;
}

QString PosSaleEntity::paymentListSubtitle(const QString &timeText) const
{
    if (payment)
        return payment->buildListSubtitle(paymentMethod, timeText);
    // Matches what buildListSubtitle gives when no payment field is set.
    return posPaymentMethodLabel(paymentMethod) + kSeparator + timeText;
}

} // namespace zv
