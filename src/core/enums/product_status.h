#pragma once

#include "core/enums/enum_names.h"

#include <QString>

#include <optional>

namespace zv {

enum class ProductStatus { active, inactive, draft, archived, pendingReview, rejected, outOfStock, discounted };

template <> struct EnumNames<ProductStatus> {
    static constexpr auto names = std::to_array<EnumName<ProductStatus>>({
        {ProductStatus::active, "active", "active"},
        {ProductStatus::inactive, "inactive", "inactive"},
        {ProductStatus::draft, "draft", "draft"},
        {ProductStatus::archived, "archived", "archived"},
        {ProductStatus::pendingReview, "pendingReview", "pending_review"},
        {ProductStatus::rejected, "rejected", "rejected"},
        {ProductStatus::outOfStock, "outOfStock", "out_of_stock"},
        {ProductStatus::discounted, "discounted", "discounted"},
    });
};

// The product list's status tabs are the members' identifiers, plus "all" for no filter.
// The API value of a member is its wire name (toWire).

// "all", or a key that is no identifier (they are case-sensitive), gives none.
std::optional<ProductStatus> productStatusFromTabKey(const QString &tabKey);
// "all" for a missing or empty value; the identifier of the member with that API value;
// otherwise the value unchanged.
QString productStatusTabKeyFromApiValue(const std::optional<QString> &apiValue);

} // namespace zv
