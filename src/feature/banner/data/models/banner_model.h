#pragma once

#include "core/enums/banner_enums.h"
#include "core/enums/enum_names.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace zv {

namespace json {
class OrderedObject;
}

// Readers of the three banner enums. Placements and platforms also accept the names the
// service used before; an unknown text falls back rather than failing.
BannerPlacement bannerPlacementFromJson(const QString &wire);
BannerPlatform bannerPlatformFromJson(const QString &wire);
// Exact wire names only; anything else is none.
std::optional<BannerLinkType> bannerLinkTypeFromJson(const QString &wire);

// A marketplace banner as the service keeps it.
struct BannerModel {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QString imageUrl;
    std::optional<QString> thumbnailUrl;
    BannerLinkType linkType = BannerLinkType::url;
    std::optional<QString> linkRef;
    BannerPlacement placement = BannerPlacement::homepageHero;
    std::optional<BannerPlatform> platform; // none: every platform
    std::optional<QString> lang;
    qint64 sortOrder = 0;
    bool isActive = true;
    // A time read with a zone designator is held in UTC, one without in local time.
    std::optional<QDateTime> startsAt;
    std::optional<QDateTime> endsAt;
    qint64 clickCount = 0;
    qint64 impressionCount = 0;
    std::optional<QString> createdBy;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    bool operator==(const BannerModel &) const = default;

    // Throws json::JsonReadError when a required key is missing or a value has the wrong kind.
    static BannerModel fromJson(const QJsonObject &json);
    // Every element must read; the first that does not fails the whole list.
    static QList<BannerModel> fromJsonList(const QJsonArray &list);
    // All nineteen keys in their fixed order, null where a value is absent.
    json::OrderedObject toJson() const;
    QString toString() const;
};

size_t qHash(const BannerModel &banner, size_t seed = 0);

// A time as the banner record writes it: UTC with "Z", local time without a designator.
QString bannerDateTimeText(const QDateTime &dateTime);

} // namespace zv
