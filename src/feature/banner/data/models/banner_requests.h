#pragma once

#include "core/enums/banner_enums.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace zv {

struct MultipartForm;

// The banner list's filter; either part may be left open.
struct BannerListQuery {
    std::optional<BannerPlacement> placement;
    std::optional<BannerPlatform> platform;

    bool operator==(const BannerListQuery &) const = default;
    // "placement" and "platform" by wire name, each only when set.
    QJsonObject toJson() const;
    // The same as query items, placement first.
    QList<std::pair<QString, QString>> toQueryItems() const;
};

inline constexpr BannerListQuery kDefaultBannerListQuery{};

// What the banner form sends. Files are local paths; optional texts are none, never empty.
struct BannerCreateRequest {
    QString image;
    std::optional<QString> thumbnail;
    QString title;
    std::optional<QString> subtitle;
    BannerLinkType linkType = BannerLinkType::url;
    std::optional<QString> linkRef;
    BannerPlacement placement = BannerPlacement::homepageHero;
    std::optional<BannerPlatform> platform;
    bool isActive = true;
    std::optional<QString> startsAt; // already in the service's UTC text form
    std::optional<QString> endsAt;

    bool operator==(const BannerCreateRequest &) const = default;
};

// As a new banner, except that the image is sent only when a new one was picked.
struct BannerUpdateRequest {
    std::optional<QString> image;
    std::optional<QString> thumbnail;
    QString title;
    std::optional<QString> subtitle;
    BannerLinkType linkType = BannerLinkType::url;
    std::optional<QString> linkRef;
    BannerPlacement placement = BannerPlacement::homepageHero;
    std::optional<BannerPlatform> platform;
    bool isActive = true;
    std::optional<QString> startsAt;
    std::optional<QString> endsAt;

    bool operator==(const BannerUpdateRequest &) const = default;
};

// The last component of a path, whichever separator it uses.
QString bannerFileName(const QString &path);

// The files first (image, thumbnail), then the fields in their fixed order; fields left out
// are absent, never empty. The files are read here: one that cannot be read throws
// UnknownException, so nothing is sent.
MultipartForm bannerForm(const BannerCreateRequest &request);
MultipartForm bannerForm(const BannerUpdateRequest &request);

} // namespace zv
