#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QList>
#include <QString>

#include <optional>

namespace zv {

enum class PosProductStatus { initial, loading, loaded, error, productFound, productNotFound, outOfStock };

struct PosProductState {
    PosProductStatus status = PosProductStatus::initial;
    QList<PosProductEntity> products{};
    QList<PosProductEntity> filteredProducts{};
    QList<PosPromotionEntity> promotions{};
    QList<QString> categories{};
    std::optional<QString> selectedCategoryId{};
    std::optional<QString> searchQuery{};
    std::optional<PosProductEntity> scannedProduct{};
    std::optional<QString> errorMessage{};
    int page = 1;
    bool hasMore = true;
    bool isLoadingMore = false;

    bool operator==(const PosProductState &) const = default;

    PosProductState withStatus(PosProductStatus next) const
    {
        PosProductState out = *this;
        out.status = next;
        return out;
    }
    PosProductState withScan(std::optional<PosProductEntity> product, std::optional<QString> error) const
    {
        PosProductState out = *this;
        out.scannedProduct = std::move(product);
        out.errorMessage = std::move(error);
        return out;
    }
    PosProductState withLoadingMore(bool next) const
    {
        PosProductState out = *this;
        out.isLoadingMore = next;
        return out;
    }
};

} // namespace zv
