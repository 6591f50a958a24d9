#pragma once

#include <QJsonObject>
#include <QString>

namespace zv {

// A district or a commune as the address endpoints list it.
struct KhArea {
    QString id;
    QString nameEn;
    QString nameKm;

    // Every field as its text form, empty when absent.
    static KhArea fromJson(const QJsonObject &json);
    // "Chamkar Mon (ចំការមន)", or the English name alone without a Khmer one.
    QString label() const;

    bool operator==(const KhArea &) const = default;
};

} // namespace zv
