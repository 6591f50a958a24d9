#pragma once

#include "core/storage/box_store.h"

#include <QByteArray>

namespace zv {

// A record kept as its stored bytes, for a box whose record format is read elsewhere (or
// not yet): opening, listing and rewriting such a box loses nothing.
template <int TypeId> struct RawRecord {
    QByteArray bytes;
    bool operator==(const RawRecord &) const = default;
};

template <int TypeId> class RawRecordAdapter final : public RecordAdapter<RawRecord<TypeId>> {
public:
    int typeId() const override { return TypeId; }
    QByteArray write(const RawRecord<TypeId> &record) const override { return record.bytes; }
    RawRecord<TypeId> read(const QByteArray &bytes) const override { return RawRecord<TypeId>{bytes}; }
};

} // namespace zv
