#pragma once

#include "core/enums/ecommerce_status.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;
class QWidget;

namespace zv {

struct CurrencySettingsEntity;
struct Product;
struct VideoTileDeps;

// The detail page's sections, each built from the product as it stands. Those that answer the
// user connect through `context` (the page), so nothing runs once it is gone.
namespace product_detail {

QWidget *detailStatsRow(const Product &product);
QWidget *detailPricingSection(const Product &product, const CurrencySettingsEntity &settings);
QWidget *detailOverviewSection(const Product &product, QWidget *toastContext);
QWidget *detailInventorySection(const Product &product);
QWidget *detailShippingSection(const Product &product);
QWidget *detailAdditionalSection(const Product &product);
// The listing switch asks with `onRequest`; turned off, it goes back to what `statusNow` says.
QWidget *detailMarketplaceSection(const Product &product, bool saving, bool publishAllowed, QObject *context,
                                  std::function<void()> onRequest, std::function<std::optional<EcommerceStatus>()> statusNow);
// None without a description.
QWidget *detailDescriptionSection(const Product &product, bool expanded, QObject *context, std::function<void()> onToggle);
// None without pictures or a video; `selectedIndex` is kept within the pictures.
QWidget *detailMediaSection(const Product &product, int &selectedIndex, QWidget *page, std::function<void(int)> onSelect,
                            const std::function<std::optional<QString>()> &accessToken, const VideoTileDeps &videoTile);

} // namespace product_detail
} // namespace zv
