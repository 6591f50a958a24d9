#pragma once

#include "feature/pos/domain/entities/pos_entities.h"

#include <QVariantMap>

namespace zv {

// The query of the receipt endpoint; the format is always json.
struct PosReceiptQueryDto {
    PosReceiptFormat format = PosReceiptFormat::json;

    bool operator==(const PosReceiptQueryDto &) const = default;
    QVariantMap toQuery() const { return {{QStringLiteral("format"), toWire(format)}}; }
};

} // namespace zv
