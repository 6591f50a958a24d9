#pragma once

#include <QJsonArray>

namespace zv::standin {

// The seeded point-of-sale catalogue every area of the stand-in shares: products as
// "pos/products" answers them.
const QJsonArray &seededPosProducts();

} // namespace zv::standin
