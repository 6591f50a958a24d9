/*
 * The states a coupon holder can show, as a variant of small structs, one per case. Cases with
 * something to tell carry it as a field, and the others are empty, so two of them are equal
 * whenever their case is the same. Listeners ask the variant which case it holds and read the data
 * from that struct.
 */
#pragma once

#include "feature/promotion/domain/entities/coupon_analytics.h"
#include "feature/promotion/domain/entities/promotion.h"
#include "shared/bloc/paged_list.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

namespace zv {

// The coupon list has no query of its own: every page is of the whole list, newest first.
struct CouponListQuery {
    // With no fields, any two queries are equal.
    bool operator==(const CouponListQuery &) const = default;
};
using CouponList = PagedList<Coupon, CouponListQuery>;

namespace coupon_state {
struct Initial {
    bool operator==(const Initial &) const = default;
};
struct Loading {
    bool operator==(const Loading &) const = default;
};
struct Submitting {
    bool operator==(const Submitting &) const = default;
};
struct Success {
    bool operator==(const Success &) const = default;
};
// Holds the whole paged list; the accessors only read through to it, so the reference from
// coupons() is good as long as this state lives.
struct Loaded {
    CouponList list;
    const QList<Coupon> &coupons() const { return list.rows; }
    int page() const { return list.page; }
    bool hasMore() const { return list.hasMore; }
    bool isLoadingMore() const { return list.isLoadingMore(); }
    bool operator==(const Loaded &) const = default;
};
struct AnalyticsLoaded {
    CouponAnalytics analytics;
    bool operator==(const AnalyticsLoaded &) const = default;
};
struct Paused {
    bool operator==(const Paused &) const = default;
};
struct Resumed {
    bool operator==(const Resumed &) const = default;
};
struct BulkGenerated {
    QStringList codes;
    bool operator==(const BulkGenerated &) const = default;
};
// The text is shown to the user as it stands: the coupon wizard puts it in its banner.
struct Error {
    QString message;
    bool operator==(const Error &) const = default;
};
} // namespace coupon_state

using CouponState = std::variant<coupon_state::Initial, coupon_state::Loading, coupon_state::Submitting,
                                 coupon_state::Success, coupon_state::Loaded, coupon_state::AnalyticsLoaded,
                                 coupon_state::Paused, coupon_state::Resumed, coupon_state::BulkGenerated,
                                 coupon_state::Error>;

// "CouponState.loaded(coupons: [...], page: 1, hasMore: true, isLoadingMore: false)".
QString toString(const CouponState &state);
// Cases without data differ by their index alone; `seed` goes in with that index.
size_t qHash(const CouponState &state, size_t seed = 0);

} // namespace zv
