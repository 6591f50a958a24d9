#pragma once

#include "feature/pos/domain/entities/printer_config.h"
#include "feature/pos/domain/entities/receipt_template_entity.h"

#include <QDateTime>
#include <QString>

namespace zv {

// A stored printer profile: a configuration with its receipt layout.
struct PrinterProfileEntity {
    QString id{};
    QString name{};
    PrinterConfig config{};
    ReceiptTemplateEntity receiptTemplate{};
    bool isDefault = false;
    QDateTime createdAt{};
    QDateTime updatedAt{};

    bool operator==(const PrinterProfileEntity &) const = default;
};

} // namespace zv
