#pragma once

#include <QImage>

namespace zv::standin {

// The two demo product photos, drawn rather than shipped: a bowl of noodle soup and a glass of
// iced coffee. The start command writes them for trying a photo; the catalogue shows them as the
// pictures of its noodle soup and iced coffee, so a photo search with them finds those products.
QImage standInNoodleSoupPhoto();
QImage standInIcedCoffeePhoto();

} // namespace zv::standin
