#include "stand_in_catalogue.h"

#include <QJsonObject>

namespace zv::standin {

// A first small catalogue; the selling screen's seed replaces it.
const QJsonArray &seededPosProducts()
{
    static const QJsonArray products{
        QJsonObject{{QStringLiteral("_id"), QStringLiteral("p-iced-coffee")},
                    {QStringLiteral("name"), QStringLiteral("Iced Coffee · កាហ្វេទឹកកក")},
                    {QStringLiteral("barcode"), QStringLiteral("8851234500011")},
                    {QStringLiteral("price"), 1.5},
                    {QStringLiteral("stock_qty"), 120},
                    {QStringLiteral("category_id"), QStringLiteral("c-drinks")}},
        QJsonObject{{QStringLiteral("_id"), QStringLiteral("p-num-pang")},
                    {QStringLiteral("name"), QStringLiteral("Num Pang · នំបុ័ង")},
                    {QStringLiteral("barcode"), QStringLiteral("8851234500028")},
                    {QStringLiteral("price"), 2.25},
                    {QStringLiteral("stock_qty"), 40},
                    {QStringLiteral("category_id"), QStringLiteral("c-food")}}};
    return products;
}

const QJsonArray &seededCategories()
{
    static const QJsonArray categories{
        QJsonObject{{QStringLiteral("_id"), QStringLiteral("c-drinks")}, {QStringLiteral("name"), QStringLiteral("Drinks")}},
        QJsonObject{{QStringLiteral("_id"), QStringLiteral("c-food")}, {QStringLiteral("name"), QStringLiteral("Food")}}};
    return categories;
}

} // namespace zv::standin
