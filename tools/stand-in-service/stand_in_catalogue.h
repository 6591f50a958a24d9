#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

namespace zv::standin {

// The seeded point-of-sale catalogue every area of the stand-in shares: products as
// "pos/products" answers them.
const QJsonArray &seededPosProducts();

// The cover picture the catalogue gives a seeded point-of-sale product (its list thumbnail too);
// empty for those shown without a picture.
QString seededPosCover(const QString &productId);

// A seeded category as a product answer embeds it (id, name, parent, icon); empty for an id the
// seeds do not hold.
QJsonObject seededCategoryEmbed(const QString &id);

} // namespace zv::standin
