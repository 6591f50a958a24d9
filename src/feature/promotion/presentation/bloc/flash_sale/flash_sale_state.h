/*
 * The states a flash-sale holder can show, one struct per case, joined in a variant. Equality is
 * defaulted throughout: the variant compares the case first and then its fields, so cases without
 * data are equal whenever the case is. Cases that report a sale carry the sale itself.
 */
#pragma once

#include "feature/promotion/domain/entities/promotion.h"
#include "shared/bloc/paged_list.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <variant>

namespace zv {

// The flash-sale list has no query of its own: every page is of the whole list.
struct FlashSaleListQuery {
    // No fields, so any two queries are equal.
    bool operator==(const FlashSaleListQuery &) const = default;
};
using FlashSaleList = PagedList<FlashSale, FlashSaleListQuery>;

namespace flash_sale_state {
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
// Keeps the full paged list and not just its rows; the accessors read straight from it, and
// sales() gives a reference into this state.
struct Loaded {
    FlashSaleList list;
    const QList<FlashSale> &sales() const { return list.rows; }
    int page() const { return list.page; }
    bool hasMore() const { return list.hasMore; }
    bool isLoadingMore() const { return list.isLoadingMore(); }
    bool operator==(const Loaded &) const = default;
};
struct Stopped {
    FlashSale sale; // as the service returned it
    bool operator==(const Stopped &) const = default;
};
// Apart from Stopped although the data is alike, so a listener can tell which operation ended.
struct Boosted {
    FlashSale sale;
    bool operator==(const Boosted &) const = default;
};
struct Deleted {
    bool operator==(const Deleted &) const = default;
};
struct Error {
    QString message;
    bool operator==(const Error &) const = default;
};
} // namespace flash_sale_state

using FlashSaleState =
    std::variant<flash_sale_state::Initial, flash_sale_state::Loading, flash_sale_state::Submitting,
                 flash_sale_state::Success, flash_sale_state::Loaded, flash_sale_state::Stopped,
                 flash_sale_state::Boosted, flash_sale_state::Deleted, flash_sale_state::Error>;

// "FlashSaleState.loaded(sales: [...], page: 1, hasMore: true, isLoadingMore: false)".
QString toString(const FlashSaleState &state);
// Case index and `seed` first, then the data of the case, if it has some.
size_t qHash(const FlashSaleState &state, size_t seed = 0);

} // namespace zv
