#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv::json {
class OrderedObject;
}

namespace zv {

// One entry of "area_price_rules": a fee for a province, district or commune.
struct AreaRule {
    QString areaType = QStringLiteral("province"); // "province", "district" or "commune"
    QString areaId;
    QString areaName;
    double fee = 0;
    std::optional<bool> codEnabled;      // none: the document's own setting
    std::optional<QString> estimatedDays; // free text, e.g. "2-3"

    // Absent keys take the defaults; a value of the wrong kind throws json::JsonReadError.
    static AreaRule fromJson(const QJsonObject &json);
    // Keys in wire order; "cod_enabled" and "estimated_days" only when set.
    json::OrderedObject toJson() const;

    bool operator==(const AreaRule &) const = default;
};

// What the form holds when it saves.
struct DeliveryFormValues {
    QString platform = QStringLiteral("mobile");
    QString country = QStringLiteral("KH");
    QString deliveryMode = QStringLiteral("base");
    QString baseFee;
    QString freeShippingThreshold;
    bool codEnabled = true;
    QString codFee;
    QString codMinOrder;
    QString codMaxOrder;
    // No screen edits them; a save sends back what was loaded.
    QStringList codAvailableProvinces;
    QList<AreaRule> rules;

    // The fields of a loaded document, with the defaults for absent keys ("1", "25", "0",
    // "5", "200", COD on, no rules).
    static DeliveryFormValues fromDocument(const QJsonObject &document);
    bool operator==(const DeliveryFormValues &) const = default;
};

// The trimmed text as a decimal, or the fallback when it is not one.
double deliveryParseDouble(const QString &text, double fallback);
// "<name> is required" / "<name> must be a valid number ≥ 0"; none when valid (0 included).
std::optional<QString> validatePositiveNumber(const QString &value, const QString &name);
// The COD fee's own texts.
std::optional<QString> validateNonNegativeNumber(const QString &value);
// The COD maximum: a valid amount, and not below the minimum typed beside it.
std::optional<QString> validateCodMaximum(const QString &maximum, const QString &minimum);

// The whole document in wire order; the COD amounts and the rules go out in either mode.
json::OrderedObject buildDeliveryDocument(const DeliveryFormValues &values);

// The rules followed by a province rule at `baseFeeText`'s fee for every province of the table
// that has none yet; district and commune rules do not count.
QList<AreaRule> fillAllProvinces(const QList<AreaRule> &rules, const QString &baseFeeText);
// Distinct province codes among the province rules.
int configuredProvinceCount(const QList<AreaRule> &rules);
bool hasProvinceRule(const QList<AreaRule> &rules);

} // namespace zv
