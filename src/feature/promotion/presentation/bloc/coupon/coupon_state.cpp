/*
 * Turns a coupon state into readable text and into a hash. Both functions visit the variant and
 * choose a branch at compile time from the type of the current case, so they must be kept in step
 * with the union in coupon_state.h. The hash starts from the case's index and mixes in the data of
 * the cases that carry some.
 */
#include "feature/promotion/presentation/bloc/coupon/coupon_state.h"

#include <type_traits>

namespace zv {

namespace {

// An empty list gives "[]" and two coupons "[a, b]", as join() puts the separator between entries
// and not after the last.
QString couponStateList(const QList<Coupon> &coupons)
{
    QStringList parts;
    for (const Coupon &coupon : coupons)
        parts << coupon.toString();
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

} // namespace

QString toString(const CouponState &state)
{
    using promotion_text::flag;
    return std::visit(
        [](const auto &s) -> QString {
            using S = std::decay_t<decltype(s)>;
            // The closing else stands for Error and reads s.message: a case added to the union
            // without a branch here fails to compile, unless it has a message, and then it prints
            // as an error.
            if constexpr (std::is_same_v<S, coupon_state::Initial>)
                return QStringLiteral("CouponState.initial()");
            else if constexpr (std::is_same_v<S, coupon_state::Loading>)
                return QStringLiteral("CouponState.loading()");
            else if constexpr (std::is_same_v<S, coupon_state::Submitting>)
                return QStringLiteral("CouponState.submitting()");
            else if constexpr (std::is_same_v<S, coupon_state::Success>)
                return QStringLiteral("CouponState.success()");
            else if constexpr (std::is_same_v<S, coupon_state::Loaded>)
                return QStringLiteral("CouponState.loaded(coupons: ") + couponStateList(s.coupons())
                    + QStringLiteral(", page: ") + QString::number(s.page()) + QStringLiteral(", hasMore: ")
                    + flag(s.hasMore()) + QStringLiteral(", isLoadingMore: ") + flag(s.isLoadingMore()) + u')';
            else if constexpr (std::is_same_v<S, coupon_state::AnalyticsLoaded>)
                return QStringLiteral("CouponState.analyticsLoaded(analytics: ") + s.analytics.toString() + u')';
            else if constexpr (std::is_same_v<S, coupon_state::Paused>)
                return QStringLiteral("CouponState.paused()");
            else if constexpr (std::is_same_v<S, coupon_state::Resumed>)
                return QStringLiteral("CouponState.resumed()");
            else if constexpr (std::is_same_v<S, coupon_state::BulkGenerated>)
                return QStringLiteral("CouponState.bulkGenerated(codes: [") + s.codes.join(QStringLiteral(", "))
                    + QStringLiteral("])");
            else
                return QStringLiteral("CouponState.error(message: ") + s.message + u')';
        },
        state);
}

size_t qHash(const CouponState &state, size_t seed)
{
    using ::qHash;
    // The index keeps cases without data apart: Paused (6) and Resumed (7) have nothing else to
    // hash. The using line is needed because this namespace's own qHash hides Qt's global
    // overloads for plain numbers.
    const size_t kind = qHash(state.index(), seed);
    return std::visit(
        [kind](const auto &s) -> size_t {
            using S = std::decay_t<decltype(s)>;
            // A new case with data needs its own branch: the last else compiles for it too, but
            // hashes by kind alone.
            if constexpr (std::is_same_v<S, coupon_state::Loaded>)
                return qHashMulti(kind, qHashRange(s.coupons().begin(), s.coupons().end()), s.page(), s.hasMore(),
                                  s.isLoadingMore());
            else if constexpr (std::is_same_v<S, coupon_state::AnalyticsLoaded>)
                return qHash(s.analytics, kind);
            else if constexpr (std::is_same_v<S, coupon_state::BulkGenerated>)
                return qHash(s.codes, kind);
            else if constexpr (std::is_same_v<S, coupon_state::Error>)
                return qHash(s.message, kind);
            else
                return kind;
        },
        state);
}

} // namespace zv
