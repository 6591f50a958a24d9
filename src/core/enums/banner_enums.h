/*
 * Ties a banner's placement, platform and link type to the texts the service uses for them. Each
 * enum is paired with a table that the lookups in enum_names.h scan row by row, in both
 * directions. A member added without its row still compiles, but toWire then gives an empty text
 * for it.
 */
#pragma once

#include "core/enums/enum_names.h"

namespace zv {

enum class BannerPlacement { homepageHero, homepageGrid, homepageStrip, categoryTop, categoryDealStrip, searchTop, productDetailBottom };

template <> struct EnumNames<BannerPlacement> {
    // The two spellings are not interchangeable: fromWire finds homepageHero under
    // "homepage_hero", while "homepageHero" gives none.
    static constexpr auto names = std::to_array<EnumName<BannerPlacement>>({
        {BannerPlacement::homepageHero, "homepageHero", "homepage_hero"},
        {BannerPlacement::homepageGrid, "homepageGrid", "homepage_grid"},
        {BannerPlacement::homepageStrip, "homepageStrip", "homepage_strip"},
        {BannerPlacement::categoryTop, "categoryTop", "category_top"},
        {BannerPlacement::categoryDealStrip, "categoryDealStrip", "category_deal_strip"},
        {BannerPlacement::searchTop, "searchTop", "search_top"},
        {BannerPlacement::productDetailBottom, "productDetailBottom", "product_detail_bottom"},
    });
};

enum class BannerPlatform { all, ios, android, web };

template <> struct EnumNames<BannerPlatform> {
    // "all" is a member of its own; an empty text gives none, not all.
    static constexpr auto names = std::to_array<EnumName<BannerPlatform>>({
        {BannerPlatform::all, "all", "all"},
        {BannerPlatform::ios, "ios", "ios"},
        {BannerPlatform::android, "android", "android"},
        {BannerPlatform::web, "web", "web"},
    });
};

enum class BannerLinkType { product, category, store, url, flashSale };

template <> struct EnumNames<BannerLinkType> {
    // Only flashSale differs on the wire, as "flash_sale".
    static constexpr auto names = std::to_array<EnumName<BannerLinkType>>({
        {BannerLinkType::product, "product", "product"},
        {BannerLinkType::category, "category", "category"},
        {BannerLinkType::store, "store", "store"},
        {BannerLinkType::url, "url", "url"},
        {BannerLinkType::flashSale, "flashSale", "flash_sale"},
    });
};

} // namespace zv
