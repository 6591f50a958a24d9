#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace zv {

// One of Cambodia's 25 provinces. Its two-digit code is the area id of province rules and
// the prefix of every district id beneath it.
struct KhProvinceItem {
    QString code;
    QString nameEn;
    QString nameKm;
    int distanceKm = 0; // from Phnom Penh; 0 for Phnom Penh itself

    bool operator==(const KhProvinceItem &) const = default;
};

// The built-in table, in code order "01" to "25".
const QList<KhProvinceItem> &khProvinces();

// The row whose code equals `code` exactly.
std::optional<KhProvinceItem> findProvinceById(const QString &code);
// The first two characters of an area id (the id itself when shorter).
QString provinceIdOf(const QString &areaId);
// The first four characters of an area id (the id itself when shorter).
QString districtIdOf(const QString &areaId);

} // namespace zv
