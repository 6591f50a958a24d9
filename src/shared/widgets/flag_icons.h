#pragma once

#include <QPixmap>
#include <QString>

namespace zv {

// The flag of an interface language ("en": the United Kingdom, "km": Cambodia), painted, so
// that it shows without a colour emoji font. Width 1.5 times the height.
QPixmap languageFlag(const QString &language, int height, qreal devicePixelRatio = 2.0);

} // namespace zv
