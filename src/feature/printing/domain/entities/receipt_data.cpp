/*
 * Hashes receipts and their lines over the same fields that their operator== compares, so equal
 * receipts get equal hashes. Each step feeds its result into the next as the seed, which makes the
 * order of the items count.
 */
#include "feature/printing/domain/entities/receipt_data.h"

#include <QHashFunctions>

namespace zv {

namespace {

template <typename T>
size_t hashOpt(const std::optional<T> &v, size_t seed)
{
    // The flag keeps an absent value apart from a present zero, such as no cash received and 0.0.
    return v ? qHashMulti(seed, true, *v) : qHashMulti(seed, false);
}

} // namespace

size_t qHash(const ReceiptLineItem &item, size_t seed)
{
    seed = qHashMulti(seed, item.name, item.qty, item.unitPrice, item.lineTotal);
    return hashOpt(item.itemDiscountPct, seed);
}

size_t qHash(const ReceiptData &r, size_t seed)
{
    seed = qHashMulti(seed, r.receiptNumber, r.id, r.createdAt);
    for (const ReceiptLineItem &item : r.items)
        seed = qHash(item, seed);
    seed = qHashMulti(seed, r.items.size(), r.subtotal, r.discount, r.tax, r.total, int(r.paymentMethod));
    seed = hashOpt(r.cashReceived, seed);
    seed = hashOpt(r.changeGiven, seed);
    seed = hashOpt(r.customerName, seed);
    seed = hashOpt(r.cashierName, seed);
    seed = hashOpt(r.couponCode, seed);
    seed = hashOpt(r.loyaltyPointsUsed, seed);
    seed = hashOpt(r.loyaltyPointsEarned, seed);
    return hashOpt(r.khrTotal, seed);
}

} // namespace zv
