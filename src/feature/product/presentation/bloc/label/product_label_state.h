#pragma once

#include "feature/printing/domain/entities/product_label_config.h"
#include "feature/printing/domain/entities/product_label_data.h"

#include <QString>

#include <optional>

namespace zv {

enum class ProductLabelStatus { idle, printing, success, error };

struct ProductLabelStateChanges {
    std::optional<ProductLabelStatus> status{};
    std::optional<ProductLabelData> labelData{};
    std::optional<ProductLabelConfig> config{};
    std::optional<QString> errorMessage{};
    std::optional<bool> isPrintSuccess{};
};

// One label screen: what it shows, how it is designed, and how the last print went.
struct ProductLabelState {
    ProductLabelStatus status = ProductLabelStatus::idle;
    std::optional<ProductLabelData> labelData{};
    ProductLabelConfig config{};
    // Kept after later successes; shown only while the status is error.
    std::optional<QString> errorMessage{};
    bool isPrintSuccess = false;

    bool operator==(const ProductLabelState &) const = default;

    // An absent change keeps the field, so content and message are never cleared.
    ProductLabelState copyWith(const ProductLabelStateChanges &changes) const
    {
        ProductLabelState next = *this;
        if (changes.status)
            next.status = *changes.status;
        if (changes.labelData)
            next.labelData = changes.labelData;
        if (changes.config)
            next.config = *changes.config;
        if (changes.errorMessage)
            next.errorMessage = changes.errorMessage;
        if (changes.isPrintSuccess)
            next.isPrintSuccess = *changes.isPrintSuccess;
        return next;
    }
};

} // namespace zv
