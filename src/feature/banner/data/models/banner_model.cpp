/*
 * Maps banner records between the service's JSON and BannerModel. Reading takes each key through a
 * strict reader: a missing required key, a malformed time or an unknown link type ends the whole
 * read with json::JsonReadError, while an unknown placement or platform falls back to a default.
 * Writing uses only current wire names, so a record read under an old name changes its text when
 * written. The text form and the hash walk the same fields as the JSON, so a new field has to be
 * added to the reader, the writer, toString and qHash together.
 */
#include "feature/banner/data/models/banner_model.h"

#include "core/network/list_answer.h"
#include "core/utils/json_read.h"
#include "core/utils/ordered_json.h"
#include "core/utils/value_hash.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QStringList>

#include <cmath>
#include <limits>

namespace zv {

namespace {

// Older names the service still sends, in the order they are tried after the current ones.
struct BannerOldName {
    const char *wire;
    BannerPlacement value;
};
// Several old names share one placement, so the mapping can't be undone: "product_top" and
// "checkout" both read as productDetailBottom, and toJson then writes that placement's current
// name for either.
constexpr BannerOldName kBannerOldPlacements[] = {
    {"home_top", BannerPlacement::homepageHero},        {"home_middle", BannerPlacement::homepageGrid},
    {"home_bottom", BannerPlacement::homepageStrip},    {"product_top", BannerPlacement::productDetailBottom},
    {"checkout", BannerPlacement::productDetailBottom}, {"sidebar", BannerPlacement::homepageGrid},
};

// Being [[noreturn]], this ends the reading path: callers may use the checked value on the next
// line without an else or a return.
[[noreturn]] void bannerReadFails(const QString &message)
{
    throw json::JsonReadError(message.toStdString());
}

// Reads a number as a double, drops its fraction toward zero and limits it to the qint64 range:
// 3.9 gives 3, -3.9 gives -3, and an absent value gives 0.
qint64 bannerCount(const QJsonObject &json, const char *key)
{
    const std::optional<double> value = json::strictDouble(json, key);
    // NaN would pass both range checks below, since every comparison with it is false, and casting
    // it to an integer is undefined behaviour.
    if (!value || !std::isfinite(*value))
        return 0;
    const double whole = std::trunc(*value);
    // The largest qint64 has no exact double and rounds up to 2^63, which no longer fits. Hence >=
    // here: with > a value of exactly 2^63 would reach the cast.
    if (whole >= double(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    if (whole <= double(std::numeric_limits<qint64>::min()))
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}

// An absent key is a valid "no time", but a text that doesn't parse throws, with the key and the
// text in the message.
std::optional<QDateTime> bannerTime(const QJsonObject &json, const char *key)
{
    const std::optional<QString> text = json::strictString(json, key);
    if (!text)
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        bannerReadFails(QStringLiteral("\"%1\" is not an ISO-8601 time: %2").arg(QLatin1String(key), *text));
    // A text without a zone parses as local time and stays so. One with "Z" or an offset is
    // brought to UTC: 10:00:00+03:00 is held as 07:00:00 UTC.
    if (parsed.timeSpec() != Qt::LocalTime)
        parsed = parsed.toUTC();
    return parsed;
}

// Gives an explicit null for an absent text, so toJson keeps the key instead of dropping it.
QJsonValue bannerOptText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue bannerOptTime(const std::optional<QDateTime> &time)
{
    return time ? QJsonValue(bannerDateTimeText(*time)) : QJsonValue(QJsonValue::Null);
}

QString bannerShown(const std::optional<QString> &text)
{
    return text ? *text : QStringLiteral("null");
}

QString bannerShown(const std::optional<QDateTime> &time)
{
    return time ? bannerDateTimeText(*time) : QStringLiteral("null");
}

// Prints the type name, a dot and the name from identifierOf, not the wire name that toJson
// writes.
template <class E> QString bannerEnumShown(const char *type, E value)
{
    return QLatin1String(type) + u'.' + identifierOf(value);
}

} // namespace

// Current names are tried before the old ones, so a text found in both takes its current meaning.
// A text found in neither becomes homepageHero, which is also the field's default.
BannerPlacement bannerPlacementFromJson(const QString &wire)
{
    if (const auto current = fromWire<BannerPlacement>(wire))
        return *current;
    for (const BannerOldName &old : kBannerOldPlacements)
        if (wire == QLatin1String(old.wire))
            return old.value;
    return BannerPlacement::homepageHero;
}

// Works like the placement reader: current names first, then "mobile" as android and "desktop" as
// web. Anything else becomes BannerPlatform::all.
BannerPlatform bannerPlatformFromJson(const QString &wire)
{
    if (const auto current = fromWire<BannerPlatform>(wire))
        return *current;
    if (wire == QLatin1String("mobile"))
        return BannerPlatform::android;
    if (wire == QLatin1String("desktop"))
        return BannerPlatform::web;
    return BannerPlatform::all;
}

// There is no fallback here, unlike the two readers above; fromJson turns an empty result into a
// failure.
std::optional<BannerLinkType> bannerLinkTypeFromJson(const QString &wire)
{
    return fromWire<BannerLinkType>(wire);
}

// The counterpart of bannerTime: local times get no designator and others get "Z", so a written
// time reads back as the same kind, exact to the millisecond.
QString bannerDateTimeText(const QDateTime &dateTime)
{
    if (dateTime.timeSpec() == Qt::LocalTime)
        return dateTime.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The "Z" is appended by hand, so the conversion to UTC must come first; a time held with an
    // offset would otherwise be labelled with the wrong instant.
    return dateTime.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

// Fills the model key by key, so with several bad values the first one in this order is the one
// reported. No partly filled model gets out, because a failure leaves by exception.
BannerModel BannerModel::fromJson(const QJsonObject &json)
{
    BannerModel b;
    b.id = json::requireString(json, "_id");
    b.title = json::requireString(json, "title");
    b.subtitle = json::strictString(json, "subtitle");
    b.imageUrl = json::requireString(json, "image_url");
    b.thumbnailUrl = json::strictString(json, "thumbnail_url");
    const QString linkType = json::requireString(json, "link_type");
    const auto link = bannerLinkTypeFromJson(linkType);
    if (!link)
        bannerReadFails(QStringLiteral("\"link_type\" is not a link type: ") + linkType);
    b.linkType = *link;
    b.linkRef = json::strictString(json, "link_ref");
    b.placement = bannerPlacementFromJson(json::requireString(json, "placement"));
    // An absent platform stays none, which differs from an unknown text: that one becomes
    // BannerPlatform::all.
    if (const auto platform = json::strictString(json, "platform"))
        b.platform = bannerPlatformFromJson(*platform);
    b.lang = json::strictString(json, "lang");
    b.sortOrder = bannerCount(json, "sort_order");
    // A record without the flag counts as active, in line with the field's default.
    b.isActive = json::strictBool(json, "is_active").value_or(true);
    b.startsAt = bannerTime(json, "starts_at");
    b.endsAt = bannerTime(json, "ends_at");
    b.clickCount = bannerCount(json, "click_count");
    b.impressionCount = bannerCount(json, "impression_count");
    b.createdBy = json::strictString(json, "created_by");
    b.createdAt = bannerTime(json, "created_at");
    b.updatedAt = bannerTime(json, "updated_at");
    return b;
}

QList<BannerModel> BannerModel::fromJsonList(const QJsonArray &list)
{
    return readListRows(list, [](const QJsonObject &o) { return fromJson(o); }, "banner");
}

// Writes all keys, with null for absent values. Enums go out by wire name and times through
// bannerDateTimeText, so fromJson can read the result again.
json::OrderedObject BannerModel::toJson() const
{
    json::OrderedObject o;
    o.insert(QStringLiteral("_id"), id);
    o.insert(QStringLiteral("title"), title);
    o.insert(QStringLiteral("subtitle"), bannerOptText(subtitle));
    o.insert(QStringLiteral("image_url"), imageUrl);
    o.insert(QStringLiteral("thumbnail_url"), bannerOptText(thumbnailUrl));
    o.insert(QStringLiteral("link_type"), toWire(linkType));
    o.insert(QStringLiteral("link_ref"), bannerOptText(linkRef));
    o.insert(QStringLiteral("placement"), toWire(placement));
    // None is written as null, while BannerPlatform::all is written as a wire name of its own.
    // Both branches are wrapped because the conditional needs one common type.
    o.insert(QStringLiteral("platform"), platform ? QJsonValue(toWire(*platform)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("lang"), bannerOptText(lang));
    o.insert(QStringLiteral("sort_order"), sortOrder);
    o.insert(QStringLiteral("is_active"), isActive);
    o.insert(QStringLiteral("starts_at"), bannerOptTime(startsAt));
    o.insert(QStringLiteral("ends_at"), bannerOptTime(endsAt));
    o.insert(QStringLiteral("click_count"), clickCount);
    o.insert(QStringLiteral("impression_count"), impressionCount);
    o.insert(QStringLiteral("created_by"), bannerOptText(createdBy));
    o.insert(QStringLiteral("created_at"), bannerOptTime(createdAt));
    o.insert(QStringLiteral("updated_at"), bannerOptTime(updatedAt));
    return o;
}

QString BannerModel::toString() const
{
    const QStringList fields{
        QStringLiteral("id: ") + id,
        QStringLiteral("title: ") + title,
        QStringLiteral("subtitle: ") + bannerShown(subtitle),
        QStringLiteral("imageUrl: ") + imageUrl,
        QStringLiteral("thumbnailUrl: ") + bannerShown(thumbnailUrl),
        QStringLiteral("linkType: ") + bannerEnumShown("BannerLinkType", linkType),
        QStringLiteral("linkRef: ") + bannerShown(linkRef),
        QStringLiteral("placement: ") + bannerEnumShown("BannerPlacement", placement),
        QStringLiteral("platform: ") + (platform ? bannerEnumShown("BannerPlatform", *platform) : QStringLiteral("null")),
        QStringLiteral("lang: ") + bannerShown(lang),
        QStringLiteral("sortOrder: ") + QString::number(sortOrder),
        QStringLiteral("isActive: ") + (isActive ? QStringLiteral("true") : QStringLiteral("false")),
        QStringLiteral("startsAt: ") + bannerShown(startsAt),
        QStringLiteral("endsAt: ") + bannerShown(endsAt),
        QStringLiteral("clickCount: ") + QString::number(clickCount),
        QStringLiteral("impressionCount: ") + QString::number(impressionCount),
        QStringLiteral("createdBy: ") + bannerShown(createdBy),
        QStringLiteral("createdAt: ") + bannerShown(createdAt),
        QStringLiteral("updatedAt: ") + bannerShown(updatedAt),
    };
    return QStringLiteral("BannerModel(") + fields.join(QStringLiteral(", ")) + u')';
}

// Must agree with operator==: banners that compare equal need equal hashes, so nothing may be
// mixed in here that the comparison ignores. The combiner depends on order, so the same text in
// title or in subtitle hashes differently.
size_t qHash(const BannerModel &b, size_t seed)
{
    // QDateTime compares by instant, so a local and a UTC value for the same moment are equal and
    // must hash alike; hence the milliseconds since the epoch. An absent time gets a fixed value.
    auto timeHash = [](const std::optional<QDateTime> &t) { return t ? ::qHash(t->toMSecsSinceEpoch()) : size_t(0x51); };
    QtPrivate::QHashCombine combine;
    seed = combine(seed, b.id);
    seed = combine(seed, b.title);
    seed = combine(seed, qHashOptional(b.subtitle));
    seed = combine(seed, b.imageUrl);
    seed = combine(seed, qHashOptional(b.thumbnailUrl));
    seed = combine(seed, int(b.linkType));
    seed = combine(seed, qHashOptional(b.linkRef));
    seed = combine(seed, int(b.placement));
    // The shift by one keeps an enumerator with value 0 apart from an absent platform.
    seed = combine(seed, b.platform ? int(*b.platform) + 1 : 0);
    seed = combine(seed, qHashOptional(b.lang));
    seed = combine(seed, b.sortOrder);
    seed = combine(seed, b.isActive);
    seed = combine(seed, timeHash(b.startsAt));
    seed = combine(seed, timeHash(b.endsAt));
    seed = combine(seed, b.clickCount);
    seed = combine(seed, b.impressionCount);
    seed = combine(seed, qHashOptional(b.createdBy));
    seed = combine(seed, timeHash(b.createdAt));
    seed = combine(seed, timeHash(b.updatedAt));
    return seed;
}

} // namespace zv
