#include "feature/inventory/domain/entities/inventory_item.h"

namespace zv {

bool InventoryItem::isExpiringSoon(const QDateTime &now) const
{
    if (!expiryDate)
        return false;
    // Milliseconds, so that "30 days 23 hours" is 30 whole days and "-10 hours" is 0.
    const qint64 ms = now.msecsTo(*expiryDate);
    const qint64 days = ms / (24LL * 60 * 60 * 1000);
    return days >= 0 && days <= 30;
}

bool InventoryItem::isDraftProduct() const
{
    return productStatus.value_or(QString()).toLower() == QLatin1String("draft");
}

} // namespace zv
