/*
 * Turns one address row into a KhArea and builds the text shown for it.
 */
#include "feature/delivery_config/domain/entities/kh_area.h"

#include "core/utils/json_read.h"

namespace zv {

namespace {
QString khAreaText(const QJsonObject &json, const char *key)
{
    // A missing key ends as an empty string, which label() relies on for nameKm.
    return json::valueText(json.value(QLatin1String(key))).value_or(QString());
}
} // namespace

KhArea KhArea::fromJson(const QJsonObject &json)
{
    return KhArea{khAreaText(json, "id"), khAreaText(json, "name_en"), khAreaText(json, "name_km")};
}

QString KhArea::label() const
{
    if (nameKm.isEmpty())
        return nameEn;
    return nameEn + QStringLiteral(" (") + nameKm + u')';
}

} // namespace zv
