#pragma once

#include <QJsonArray>

namespace zv::standin {

// The seeded point-of-sale catalogue every area of the stand-in shares: products as
// "pos/products" answers them, and their categories.
const QJsonArray &seededPosProducts();
const QJsonArray &seededCategories();

} // namespace zv::standin
