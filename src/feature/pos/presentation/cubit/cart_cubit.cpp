#include "feature/pos/presentation/cubit/cart_cubit.h"

#include "feature/pos/data/models/pos_draft_sale_model.h"
#include "feature/pos/domain/services/customer_display_controller.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zv {

namespace {

bool finiteAndNotNegative(double value)
{
    return std::isfinite(value) && value >= 0.0;
}

double netOf(double unitPrice, qint64 qty, double discountPct)
{
    const double gross = unitPrice * double(qty);
    return gross - discountPct / 100.0 * gross;
}

QString variantLabel(const PosVariantEntity &variant)
{
    if (variant.attributes.isEmpty())
        return variant.name;
    QStringList values;
    for (const auto &attribute : variant.attributes)
        values.append(attribute.second);
    return values.join(QStringLiteral(", "));
}

} // namespace

CartCubit::CartCubit(std::shared_ptr<CustomerDisplayController> display, QObject *parent)
    : Cubit(CartState{}, parent), m_display(std::move(display))
{
    if (m_display)
        m_display->updateFromCart(state());
}

void CartCubit::publish(const CartState &next)
{
    if (isClosed())
        return;
    emit(next);
    // The display hears every state, also one equal to the current (which emit drops).
    if (m_display)
        m_display->updateFromCart(next);
}

void CartCubit::publishAndRecalculate(const CartState &changed)
{
    publish(changed);
    recalculate();
}

void CartCubit::recalculate()
{
    const CartState current = state();
    if (current.items.isEmpty()) {
        publish(current.withAmounts(0.0, 0.0, 0.0, 0.0)
                    .withStatus(CartStatus::idle)
                    .withCouponError(std::nullopt)
                    .withError(std::nullopt));
        return;
    }
    double subtotal = 0.0;
    double discount = 0.0;
    QList<PosCartItemEntity> lines;
    lines.reserve(current.items.size());
    for (const PosCartItemEntity &line : current.items) {
        if (line.qty < 1 || !finiteAndNotNegative(line.unitPrice) || !finiteAndNotNegative(line.discountPct)) {
            publish(current.withStatus(CartStatus::error).withError(invalidValuesText));
            return;
        }
        const double gross = line.unitPrice * double(line.qty);
        const double net = gross - line.discountPct / 100.0 * gross;
        const double lineDiscount = std::clamp(gross - net, 0.0, gross);
        if (!std::isfinite(gross) || !std::isfinite(net) || !std::isfinite(lineDiscount)) {
            publish(current.withStatus(CartStatus::error).withError(overflowText));
            return;
        }
        lines.append(line.copyWith(net));
        subtotal += gross;
        discount += lineDiscount;
    }
    const double tax = 0.0;
    const double total = subtotal - discount + tax;
    if (!std::isfinite(subtotal) || !std::isfinite(discount) || !std::isfinite(total)) {
        publish(current.withStatus(CartStatus::error).withError(overflowText));
        return;
    }
    const bool hasCoupon = current.couponCode && !current.couponCode->isEmpty();
    publish(current.withItems(std::move(lines))
                .withAmounts(subtotal, discount, tax, total)
                .withStatus(CartStatus::idle)
                .withError(std::nullopt)
                .withCouponError(hasCoupon ? std::optional(couponErrorText) : std::nullopt));
}

void CartCubit::addItem(const PosProductEntity &product, qint64 qty, const std::optional<PosVariantEntity> &variant)
{
    if (refusesChange())
        return;
    if (isClosed() || qty <= 0)
        return;
    const std::optional<QString> variantId = variant ? std::optional(variant->id) : std::nullopt;
    QList<PosCartItemEntity> items = state().items;
    const auto sameLine = std::find_if(items.begin(), items.end(), [&](const PosCartItemEntity &line) {
        return line.productId == product.id && line.variantId.value_or(QString()) == variantId.value_or(QString());
    });
    if (sameLine == items.end()) {
        PosCartItemEntity line;
        line.productId = product.id;
        line.variantId = variantId;
        line.name = product.name;
        line.variantName = variant ? std::optional(variantLabel(*variant)) : std::nullopt;
        line.sku = variant && variant->sku ? variant->sku : product.sku;
        line.qty = qty;
        line.unitPrice = variant ? variant->price : product.price;
        line.discountPct = 0.0;
        line.lineTotal = double(qty) * line.unitPrice;
        line.imageUrl = product.imageUrl;
        items.prepend(line);
    } else {
        const qint64 newQty = sameLine->qty + qty;
        *sameLine = sameLine->copyWith(netOf(sameLine->unitPrice, newQty, sameLine->discountPct), newQty);
    }
    publishAndRecalculate(state().withItems(std::move(items)));
}

void CartCubit::updateItemQty(qsizetype index, qint64 qty)
{
    if (refusesChange())
        return;
    if (isClosed() || index < 0 || index >= state().items.size())
        return;
    if (qty <= 0) {
        removeItem(index);
        return;
    }
    QList<PosCartItemEntity> items = state().items;
    const PosCartItemEntity &line = items.at(index);
    items[index] = line.copyWith(netOf(line.unitPrice, qty, line.discountPct), qty);
    publishAndRecalculate(state().withItems(std::move(items)));
}

void CartCubit::removeItem(qsizetype index)
{
    if (refusesChange())
        return;
    if (isClosed() || index < 0 || index >= state().items.size())
        return;
    QList<PosCartItemEntity> items = state().items;
    items.removeAt(index);
    publishAndRecalculate(state().withItems(std::move(items)));
}

void CartCubit::setItemDiscount(qsizetype index, double percentage)
{
    if (refusesChange())
        return;
    if (isClosed() || index < 0 || index >= state().items.size())
        return;
    // NaN would survive a clamp; it is left to the recalculation to refuse.
    const double pct = std::isnan(percentage) ? percentage : std::clamp(percentage, 0.0, 100.0);
    QList<PosCartItemEntity> items = state().items;
    const PosCartItemEntity &line = items.at(index);
    items[index] = line.copyWith(netOf(line.unitPrice, line.qty, pct), std::nullopt, pct);
    publishAndRecalculate(state().withItems(std::move(items)));
}

void CartCubit::linkCustomer(const PosCustomerEntity &customer)
{
    if (refusesChange())
        return;
    if (isClosed())
        return;
    publishAndRecalculate(state().withCustomer(customer));
}

void CartCubit::unlinkCustomer()
{
    if (refusesChange())
        return;
    if (isClosed())
        return;
    publishAndRecalculate(state().withCustomer(std::nullopt).withLoyaltyPointsUsed(0));
}

void CartCubit::loadFromDraft(const PosDraftSaleModel &draft)
{
    if (refusesChange())
        return;
    if (isClosed())
        return;
    CartState loaded;
    loaded.items = draft.items;
    loaded.customer = draft.customer;
    loaded.couponCode = draft.couponCode;
    loaded.loyaltyPointsUsed = draft.loyaltyPointsUsed;
    loaded.subtotal = draft.subtotal;
    loaded.discountAmount = draft.discountAmount;
    loaded.taxAmount = draft.taxAmount;
    loaded.total = draft.total;
    publishAndRecalculate(loaded);
}

void CartCubit::clearCart()
{
    if (refusesChange())
        return;
    publish(CartState{});
}

void CartCubit::restore(const CartState &kept)
{
    if (refusesChange() || isClosed())
        return;
    publishAndRecalculate(kept.withStatus(CartStatus::idle).withError(std::nullopt));
}

void CartCubit::setFrozen(bool frozen)
{
    m_frozen = frozen;
}

bool CartCubit::refusesChange()
{
    if (!m_frozen)
        return false;
    Q_EMIT refusedWhileFrozen();
    return true;
}

} // namespace zv
