/*
 * Translates between the stored delivery document and the text the form edits, and checks that
 * text. Loading runs through DeliveryFormValues::fromDocument(), which keeps amounts as text;
 * saving runs through buildDeliveryDocument(), which parses them back to numbers. Building does
 * not validate: an amount that cannot be read goes out as its default, so the validators have to
 * run first. The remaining functions work on the rule list alone and return new values without
 * changing their input.
 */
#include "feature/delivery_config/presentation/pages/delivery_config_rules.h"

#include "core/utils/money.h"
#include "shared/widgets/number_field_check.h"

#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"
#include "feature/delivery_config/domain/entities/cambodia_provinces.h"

#include <QDebug>
#include <QJsonArray>
#include <QSet>

#include <vector>

namespace zv {

AreaRule AreaRule::fromJson(const QJsonObject &json)
{
    AreaRule rule;
    rule.areaType = json::strictString(json, "area_type").value_or(QStringLiteral("province"));
    rule.areaId = json::strictString(json, "area_id").value_or(QString());
    rule.areaName = json::strictString(json, "area_name").value_or(QString());
    rule.fee = json::strictDouble(json, "fee").value_or(0.0);
    // No default here: an absent key stays distinct from false, so toJson() can leave it out
    // again.
    rule.codEnabled = json::strictBool(json, "cod_enabled");
    rule.estimatedDays = json::strictString(json, "estimated_days");
    return rule;
}

json::OrderedObject AreaRule::toJson() const
{
    json::OrderedObject out;
    out.insert(QStringLiteral("area_type"), areaType);
    out.insert(QStringLiteral("area_id"), areaId);
    out.insert(QStringLiteral("area_name"), areaName);
    out.insertDecimal(QStringLiteral("fee"), fee);
    // Tests whether an override exists, not its value, so an explicit false is written too.
    if (codEnabled)
        out.insert(QStringLiteral("cod_enabled"), *codEnabled);
    // Empty text counts as unset: a rule loaded with "" for its days is saved without the key.
    if (estimatedDays && !estimatedDays->isEmpty())
        out.insert(QStringLiteral("estimated_days"), *estimatedDays);
    return out;
}

namespace {
// Only an absent key gets the fallback. A key that is present but has no text form gives an empty
// field, so the user sees a blank rather than an invented amount.
QString deliveryAmountText(const QJsonObject &document, const char *key, const char *fallback)
{
    const QJsonValue value = document.value(QLatin1String(key));
    if (value.isUndefined())
        return QString::fromLatin1(fallback);
    return json::valueText(value).value_or(QString());
}
} // namespace

DeliveryFormValues DeliveryFormValues::fromDocument(const QJsonObject &document)
{
    // The document's platform and country are not read here; both keep the struct's defaults,
    // "mobile" and "KH".
    DeliveryFormValues values;
    // Any mode but "area", a missing or non-text one included, is read as "base".
    values.deliveryMode = document.value(QLatin1String("delivery_mode")).toString() == u"area"
                              ? QStringLiteral("area")
                              : QStringLiteral("base");
    values.baseFee = deliveryAmountText(document, "base_delivery_fee", "1");
    values.freeShippingThreshold = deliveryAmountText(document, "free_shipping_threshold", "25");
    values.codFee = deliveryAmountText(document, "cod_fee", "0");
    values.codMinOrder = deliveryAmountText(document, "cod_min_order", "5");
    values.codMaxOrder = deliveryAmountText(document, "cod_max_order", "200");
    const QJsonValue cod = document.value(QLatin1String("cod_enabled"));
    // An absent key means on, yet a present value that is not a boolean reads as off: the string
    // "true" gives false.
    values.codEnabled = cod.isUndefined() ? true : cod.toBool();
    for (const QJsonValue &code : document.value(QLatin1String("cod_available_provinces")).toArray())
        if (code.isString())
            values.codAvailableProvinces.append(code.toString());
    const QJsonValue rules = document.value(QLatin1String("area_price_rules"));
    if (rules.isArray()) {
        // An element that is not an object is no rule: read as one it would come back blank
        // and be saved as a $0 rule.
        for (const QJsonValue &rule : rules.toArray()) {
            // A rule with a field of the wrong kind throws out of this loop, so the whole document
            // is refused rather than loaded in part.
            if (rule.isObject())
                values.rules.append(AreaRule::fromJson(rule.toObject()));
            else
                qInfo().noquote() << "[DeliveryConfig] skipped an area rule that is not an object";
        }
    }
    return values;
}

double deliveryParseDouble(const QString &text, double fallback)
{
    return money::readTypedNumber(text).value_or(fallback);
}

// The name appears only in the text for a blank field; other problems carry the number reader's
// own wording.
std::optional<QString> validatePositiveNumber(const QString &value, const QString &name)
{
    if (value.trimmed().isEmpty())
        return name + QStringLiteral(" is required");
    const NumberReading reading = readNumber(value, numberRule(NumberKind::money));
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.problem);
}

std::optional<QString> validateNonNegativeNumber(const QString &value)
{
    if (value.trimmed().isEmpty())
        return QStringLiteral("COD fee is required");
    const NumberReading reading = readNumber(value, numberRule(NumberKind::money));
    return reading.ok() ? std::nullopt : std::optional<QString>(reading.problem);
}

// Equal limits pass: with a minimum of 5, a maximum of 5 is accepted and 4 is refused. A minimum
// that cannot be read skips the comparison, as only the maximum is judged here.
std::optional<QString> validateCodMaximum(const QString &maximum, const QString &minimum)
{
    if (const std::optional<QString> problem = validatePositiveNumber(maximum, QStringLiteral("Max order")))
        return problem;
    const NumberReading low = readNumber(minimum, numberRule(NumberKind::money));
    const NumberReading high = readNumber(maximum, numberRule(NumberKind::money));
    if (low.value && high.value && *low.value > *high.value)
        return QStringLiteral("Max order must not be below the min order");
    return std::nullopt;
}

json::OrderedObject buildDeliveryDocument(const DeliveryFormValues &values)
{
    json::OrderedObject doc;
    doc.insert(QStringLiteral("platform"), values.platform);
    doc.insert(QStringLiteral("country"), values.country);
    doc.insert(QStringLiteral("delivery_mode"), values.deliveryMode);
    // The fallbacks in this function repeat the defaults of fromDocument() and have to change
    // together with them. A blank threshold, for example, is saved as 25.
    doc.insertDecimal(QStringLiteral("base_delivery_fee"), deliveryParseDouble(values.baseFee, 1));
    doc.insertDecimal(QStringLiteral("free_shipping_threshold"), deliveryParseDouble(values.freeShippingThreshold, 25));
    doc.insert(QStringLiteral("cod_enabled"), values.codEnabled);
    doc.insertDecimal(QStringLiteral("cod_fee"), deliveryParseDouble(values.codFee, 0));
    doc.insertDecimal(QStringLiteral("cod_min_order"), deliveryParseDouble(values.codMinOrder, 5));
    doc.insertDecimal(QStringLiteral("cod_max_order"), deliveryParseDouble(values.codMaxOrder, 200));
    doc.insert(QStringLiteral("cod_available_provinces"), QJsonArray::fromStringList(values.codAvailableProvinces));
    std::vector<json::OrderedObject> rules;
    rules.reserve(std::size_t(values.rules.size()));
    for (const AreaRule &rule : values.rules)
        rules.push_back(rule.toJson());
    doc.insert(QStringLiteral("area_price_rules"), rules);
    return doc;
}

// Existing rules keep their order and their own fees; only the added ones take the base fee. With
// a base fee of "1.5" each new rule costs 1.5, and with unreadable text it costs 1. A second run
// adds nothing, since each province of the table is then present.
QList<AreaRule> fillAllProvinces(const QList<AreaRule> &rules, const QString &baseFeeText)
{
    const double fee = deliveryParseDouble(baseFeeText, 1);
    QSet<QString> present;
    for (const AreaRule &rule : rules)
        if (rule.areaType == u"province")
            present.insert(rule.areaId);
    QList<AreaRule> out = rules;
    for (const KhProvinceItem &province : khProvinces()) {
        if (present.contains(province.code))
            continue;
        AreaRule rule;
        rule.areaType = QStringLiteral("province");
        rule.areaId = province.code;
        rule.areaName = province.nameEn;
        rule.fee = fee;
        out.append(rule);
    }
    return out;
}

// Two rules for the same province count once, while a province rule with a blank id still counts
// as a code of its own.
int configuredProvinceCount(const QList<AreaRule> &rules)
{
    QSet<QString> codes;
    for (const AreaRule &rule : rules)
        if (rule.areaType == u"province")
            codes.insert(rule.areaId);
    return int(codes.size());
}

bool hasProvinceRule(const QList<AreaRule> &rules)
{
    return configuredProvinceCount(rules) > 0;
}

} // namespace zv
