/*
 * Gives a flash-sale state as text and as a hash. Each function visits the variant and settles the
 * branch by the type of the case at compile time, so a change to the union in flash_sale_state.h
 * has to be followed here. Both read the list of a Loaded state through its accessors.
 */
#include "feature/promotion/presentation/bloc/flash_sale/flash_sale_state.h"

#include <QStringList>

#include <type_traits>

namespace zv {

namespace {

// No sales give "[]"; two give "[a, b]", with the separator only between them.
QString flashSaleStateList(const QList<FlashSale> &sales)
{
    QStringList parts;
    for (const FlashSale &sale : sales)
        parts << sale.toString();
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString toString(const FlashSaleState &state)
{
    using promotion_text::flag;
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            // Error has no test of its own but is what remains at the end. A new case left out of
            // this chain fails to compile if it has no message, and prints as an error if it has
            // one.
            if constexpr (std::is_same_v<S, flash_sale_state::Initial>)
                return QStringLiteral("FlashSaleState.initial()");
            else if constexpr (std::is_same_v<S, flash_sale_state::Loading>)
                return QStringLiteral("FlashSaleState.loading()");
            else if constexpr (std::is_same_v<S, flash_sale_state::Submitting>)
                return QStringLiteral("FlashSaleState.submitting()");
            else if constexpr (std::is_same_v<S, flash_sale_state::Success>)
                return QStringLiteral("FlashSaleState.success()");
            else if constexpr (std::is_same_v<S, flash_sale_state::Loaded>)
                return QStringLiteral("FlashSaleState.loaded(sales: ") + flashSaleStateList(s.sales())
                    + QStringLiteral(", page: ") + QString::number(s.page()) + QStringLiteral(", hasMore: ")
                    + flag(s.hasMore()) + QStringLiteral(", isLoadingMore: ") + flag(s.isLoadingMore()) + u')';
            else if constexpr (std::is_same_v<S, flash_sale_state::Stopped>)
                return QStringLiteral("FlashSaleState.stopped(sale: ") + s.sale.toString() + u')';
            else if constexpr (std::is_same_v<S, flash_sale_state::Boosted>)
                return QStringLiteral("FlashSaleState.boosted(sale: ") + s.sale.toString() + u')';
            else if constexpr (std::is_same_v<S, flash_sale_state::Deleted>)
                return QStringLiteral("FlashSaleState.deleted()");
            else
                return QStringLiteral("FlashSaleState.error(message: ") + s.message + u')';
        },
        state);
}

size_t qHash(const FlashSaleState &state, size_t seed)
{
    using ::qHash;
    // Brings Stopped (5) and Boosted (6) apart even when both hold the same sale, and is the whole
    // hash of a case without data. Qt's global qHash has to be named above, as the one in this
    // namespace hides it.
    const size_t kind = qHash(state.index(), seed);
    return std::visit(
        [kind](const auto &s) -> size_t {
            using S = std::decay_t<decltype(s)>;
            // The rows count in their order. A new case with data must be added here, since the
            // final else would accept it and leave its data out of the hash.
            if constexpr (std::is_same_v<S, flash_sale_state::Loaded>)
                return qHashMulti(kind, qHashRange(s.sales().begin(), s.sales().end()), s.page(), s.hasMore(),
                                  s.isLoadingMore());
            else if constexpr (std::is_same_v<S, flash_sale_state::Stopped> || std::is_same_v<S, flash_sale_state::Boosted>)
                return qHash(s.sale, kind);
            else if constexpr (std::is_same_v<S, flash_sale_state::Error>)
                return qHash(s.message, kind);
            else
                return kind;
        },
        state);
}

} // namespace zv
