/*
 * Translates between the product list's tab keys, optional ProductStatus members and API values
 * through the EnumNames table; an API value without a member becomes its own tab key.
 */
#include "core/enums/product_status.h"

namespace zv {

std::optional<ProductStatus> productStatusFromTabKey(const QString &tabKey)
{
    if (tabKey == u"all")
        return std::nullopt;
    return fromIdentifier<ProductStatus>(tabKey);
}

QString productStatusTabKeyFromApiValue(const std::optional<QString> &apiValue)
{
    if (!apiValue || apiValue->isEmpty())
        return QStringLiteral("all");
    if (const auto status = fromWire<ProductStatus>(*apiValue))
        return identifierOf(*status);
    return *apiValue;
}

} // namespace zv
