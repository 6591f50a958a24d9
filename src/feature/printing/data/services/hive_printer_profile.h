#pragma once

#include "core/storage/box_store.h"
#include "core/storage/record_codec.h"
#include "feature/printing/domain/entities/printer_profile_entity.h"

#include <QByteArray>
#include <QString>

namespace zv {

// Box "pos_printer_profiles_v1", keyed by profile id.
struct HivePrinterProfile {
    static constexpr int typeId = 71;
    QString id{};
    QString name{};
    QString configJson{};
    QString templateJson{};
    bool isDefault = false;
    qint64 createdAtMs = 0;
    qint64 updatedAtMs = 0;

    bool operator==(const HivePrinterProfile &) const = default;
    static HivePrinterProfile fromEntity(const PrinterProfileEntity &profile);
    // Throws RecordFormatError when a JSON text is not an object, json::JsonReadError when
    // it is not a configuration or layout.
    PrinterProfileEntity toEntity() const;
    HivePrinterProfile copyWith(bool newIsDefault, qint64 newUpdatedAtMs) const;
};

class HivePrinterProfileAdapter final : public RecordAdapter<HivePrinterProfile> {
public:
    int typeId() const override { return HivePrinterProfile::typeId; }
    QByteArray write(const HivePrinterProfile &record) const override;
    HivePrinterProfile read(const QByteArray &bytes) const override;
};

} // namespace zv
