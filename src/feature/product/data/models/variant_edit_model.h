#pragma once

#include "feature/product/domain/entities/ordered_variant_map.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace zv {

// One variant while a product is created or edited: a value record, changed by copying.
// The three chunked-upload fields are carried and compared only.
struct VariantEditModel {
    QString localId{};
    std::optional<QString> id{};
    std::optional<QString> sku{};
    std::optional<QString> barcode{};
    double price = 0.0;
    double stock = 0.0;
    // Axis name to option value, in the order the axes were written.
    std::optional<OrderedVariantMap> attributes{};
    std::optional<QStringList> imageIds{};
    QVariant image{};
    double uploadProgress = 0.0;
    bool isUploading = false;
    bool uploadFailed = false;
    std::optional<QString> uploadId{};
    int uploadNextChunk = 0;
    int uploadTotalChunks = 0;
    QVariant imageFile{};
    std::optional<double> coinPrice{};
    std::optional<bool> coinEnabled{};
    std::optional<bool> cashEnabled{};
    std::optional<QString> hsCode{};
    std::optional<double> inventoryCount{};
    bool isActive = true;
    std::optional<int> sortOrder{};

    // A record from the map form the detail page seeds the editor with. A value of another
    // kind than the field's (a number under "sku", a real under "sortOrder") counts as absent.
    static VariantEditModel fromLegacyMap(const OrderedVariantMap &map);
    static VariantEditModel fromLegacyMap(const QVariantMap &map);

    // "VariantEditModel(localId: a1, id: a1, ...)", every field in declaration order.
    QString toString() const;

    bool operator==(const VariantEditModel &) const = default;
};

size_t qHash(const VariantEditModel &model, size_t seed = 0);

// A loose number: reals and whole numbers as they are, decimal text parsed (0 when it does not
// parse), anything else 0.
double variantNumberReading(const QVariant &value);

} // namespace zv

Q_DECLARE_METATYPE(zv::VariantEditModel)
